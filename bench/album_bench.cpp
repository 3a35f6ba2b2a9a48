// The cake album at the finale: what the frame pays to hand a cake over (copies of seven
// sprites), and what the album's thread then spends drawing the picture, encoding it and
// putting it on disk. The first picture of a launch also opens the font library and the
// fonts, measured on its own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "game/album/album.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/raster/font_glyphs.h"
#include "platform/raster/png.h"

namespace {

namespace fs = std::filesystem;

const engine::Resources& Assets() {
  static const engine::Resources assets(DOVRENNA_SOURCE_ASSETS);
  return assets;
}

album::Cake ShippedCake() {
  const auto& a = Assets();
  album::Cake cake;
  cake.layers = {a.FindSprite("Scene6Cake1"), a.FindSprite("Scene6Shape1_0"),
                 a.FindSprite("Scene6Deco1_0"), a.FindSprite("Scene6Cream2")};
  cake.box = a.FindSprite("Scene7Box4_0");
  cake.items = {a.FindSprite("Scene7Gift0"), a.FindSprite("Scene7Gift7")};
  return cake;
}

std::array<std::optional<engine::Sprite>, 7> Parts() {
  const auto cake = ShippedCake();
  std::array<std::optional<engine::Sprite>, 7> parts;
  const std::array<const engine::Sprite*, 7> from{cake.layers[0], cake.layers[1], cake.layers[3],
                                                  cake.layers[2], cake.box,       cake.items[0],
                                                  cake.items[1]};
  for (std::size_t i = 0; i < from.size(); ++i) parts[i] = *from[i];
  return parts;
}

// A new set of fonts and its first emoji: the font library's start and the emoji font's
// opening (the library itself is opened once a process, by the first of these).
void BM_AlbumFirstGlyph(benchmark::State& state) {
  engine::Log log;
  for (auto _ : state) {
    raster::FontGlyphs glyphs;
    benchmark::DoNotOptimize(glyphs.Emoji("🍓", log));
  }
}
BENCHMARK(BM_AlbumFirstGlyph)->Unit(benchmark::kMillisecond)->Iterations(1000);

void BM_AlbumCompose(benchmark::State& state) {
  engine::Log log;
  raster::FontGlyphs glyphs;
  const auto parts = Parts();
  const auto* backdrop = Assets().FindSprite(album::kBackdropSprite);
  const std::optional<engine::Sprite> back =
      backdrop ? std::optional<engine::Sprite>(*backdrop) : std::nullopt;
  for (auto _ : state)
    benchmark::DoNotOptimize(album::Compose(parts, back, Assets().root(), glyphs, log));
}
BENCHMARK(BM_AlbumCompose)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_AlbumEncode(benchmark::State& state) {
  engine::Log log;
  raster::FontGlyphs glyphs;
  const auto picture = album::Compose(Parts(), std::nullopt, Assets().root(), glyphs, log);
  for (auto _ : state) benchmark::DoNotOptimize(raster::EncodePng(picture));
}
BENCHMARK(BM_AlbumEncode)->Unit(benchmark::kMillisecond)->Iterations(120);

// A whole picture as the first of a launch makes it: a new album with fonts of its own, the
// emoji font opened, the glyphs drawn, the picture composed, encoded and written (flushed to
// disk) into a fresh folder. Only the font library's own loading, once a process, is not in
// it; the first iteration pays that.
void BM_AlbumFirstPicture(benchmark::State& state) {
  const fs::path root =
      fs::temp_directory_path() / ("dovrenna-album-first-" + std::to_string(::getpid()));
  engine::Log log;
  const auto cake = ShippedCake();
  int n = 0;
  album::Timing sum;
  for (auto _ : state) {
    const fs::path folder = root / std::to_string(++n);
    album::Album pictures(folder, Assets(), log);
    pictures.Keep(cake);
    pictures.Wait();
    const auto t = pictures.lastTiming();
    sum = {sum.compose + t.compose, sum.encode + t.encode, sum.write + t.write};
  }
  fs::remove_all(root);
  // The album thread's own figures, each a picture on average (ms).
  state.counters["compose_ms"] = sum.compose / n;
  state.counters["encode_ms"] = sum.encode / n;
  state.counters["write_ms"] = sum.write / n;
}
BENCHMARK(BM_AlbumFirstPicture)->Unit(benchmark::kMillisecond)->Iterations(50);
// The same, counting the album thread's processor time with the rest of the process.
BENCHMARK(BM_AlbumFirstPicture)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->MeasureProcessCPUTime();

// The frame's share: Keep returns once the cake is queued; the album's thread does the rest
// (waited for outside the timing).
void BM_AlbumHandOver(benchmark::State& state) {
  const fs::path folder =
      fs::temp_directory_path() / ("dovrenna-album-bench-" + std::to_string(::getpid()));
  engine::Log log;
  {
    album::Album pictures(folder, Assets(), log);
    const auto cake = ShippedCake();
    for (auto _ : state) {
      pictures.Keep(cake);
      state.PauseTiming();
      pictures.Wait();
      state.ResumeTiming();
    }
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_AlbumHandOver)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
