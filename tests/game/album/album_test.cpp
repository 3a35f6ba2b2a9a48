// The cake album: the picture a whole run adds, numbering and the cap, and files that are not
// the album's. (The home page's album page: shipped_album_page_test.cpp.)
#include "game/album/album.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/drawing.h"
#include "platform/engine/log.h"
#include "platform/engine/pixels.h"
#include "platform/raster/png.h"
#include "tests/game/album/shipped_cake.h"
#include "tests/support/harness.h"
#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;
using album::Album;
using album_test::ShippedCake;
using album::Part;

void WriteBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A small valid PNG of one colour.
std::string TinyPng(engine::Color color) {
  raster::Pixmap p(8, 5);
  p.Fill(color);
  return raster::EncodePng(p);
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

engine::Color ColorAt(const engine::PixelImage& image, float x, float y) {
  const int px = static_cast<int>(x), py = static_cast<int>(y);
  const auto* p = &image.rgba[(static_cast<std::size_t>(py) * image.width + px) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool Near(engine::Color a, engine::Color b) {
  constexpr float kTolerance = 3 / 255.0f;
  return std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance &&
         std::abs(a.b - b.b) <= kTolerance;
}

// The picture pixel showing the point (x, y) of a part's sprite of `size` pixels.
engine::Vector2 PicturePoint(Part part, engine::Vector2 size, float x, float y) {
  const engine::Rect box = album::PartBox(part, size);
  return {box.x + x / size.x * box.width, box.y + y / size.y * box.height};
}

// Every sprite of the shipped assets whose name starts with `prefix`, with the colour a
// member of its drawing names (the drawing's own, or its first layer's).
std::vector<engine::Color> ColoursOf(const engine::Resources& assets, const std::string& prefix,
                                     bool firstLayer, bool outline) {
  std::vector<engine::Color> colours;
  for (const auto& [name, sprite] : assets.sprites()) {
    if (!name.starts_with(prefix)) continue;
    const auto drawing = engine::ParsePicture(sprite.picture).drawing;
    const engine::DrawingPart& part =
        firstLayer && !drawing.layers.empty()
            ? static_cast<const engine::DrawingPart&>(drawing.layers.front())
            : static_cast<const engine::DrawingPart&>(drawing);
    colours.push_back(outline ? part.outline : part.color);
  }
  return colours;
}

bool OneOf(engine::Color c, const std::vector<engine::Color>& colours) {
  return std::any_of(colours.begin(), colours.end(), [&](auto o) { return Near(c, o); });
}

// The program's whole run, headless, adds the next picture after those present, and its
// pixels show a cake of the game, its box and its gifts where the album draws them.
TEST(Album, AWholeRunAddsOnePictureOfTheFinishedCake) {
  testing_support::TempFolder data;
  WriteBytes(data.path() / "album" / "0007.png", TinyPng({0, 0, 1, 1}));
  const auto run = testing_support::RunProgram(
      {"--headless", "--autoplay", "--seed", "5", "--data-dir", data.path().string()});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Names(data.path() / "album"), (std::vector<std::string>{"0007.png", "0008.png"}));

  std::string why;
  const auto picture = engine::DecodePicture(ReadBytes(data.path() / "album" / "0008.png"), &why);
  ASSERT_TRUE(picture) << why;
  ASSERT_EQ(picture->width, album::kPictureWidth);
  ASSERT_EQ(picture->height, album::kPictureHeight);

  const engine::Resources assets(DOVRENNA_SOURCE_ASSETS);
  struct Place {
    const char* what;
    Part part;
    engine::Vector2 size, at;  // the sprite's size, and a point of it only it covers
    std::vector<engine::Color> colours;
  };
  const std::vector<Place> places{
      // The foot of the cake's side, left of its fruit: the cake's own colour.
      {"cake", Part::Cake, {360, 320}, {40, 275}, ColoursOf(assets, "Scene6Cake", true, false)},
      // The lower half of the cream's first dollop on the rim, under no decoration.
      {"cream", Part::Cream, {360, 320}, {54, 192}, ColoursOf(assets, "Scene6Cream", true, false)},
      // The box's upper left field, beside the ribbon.
      {"box", Part::Box, {420, 340}, {60, 100}, ColoursOf(assets, "Scene7Box4_", false, false)},
      // The rings of the two gifts.
      {"first gift",
       Part::FirstItem,
       {150, 150},
       {75, 4},
       ColoursOf(assets, "Scene7Gift", false, true)},
      {"second gift",
       Part::SecondItem,
       {150, 150},
       {75, 4},
       ColoursOf(assets, "Scene7Gift", false, true)},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.what);
    ASSERT_FALSE(place.colours.empty());
    const auto at = PicturePoint(place.part, place.size, place.at.x, place.at.y);
    const auto c = ColorAt(*picture, at.x, at.y);
    EXPECT_TRUE(OneOf(c, place.colours))
        << "at " << at.x << ", " << at.y << ": " << c.r << " " << c.g << " " << c.b;
  }
  // Away from every part: the backdrop of the album's pictures.
  const auto* backdrop = assets.FindSprite(album::kBackdropSprite);
  ASSERT_NE(backdrop, nullptr);
  EXPECT_TRUE(
      Near(ColorAt(*picture, 480, 40), engine::ParsePicture(backdrop->picture).drawing.color));
}

// A cake of shipped sprites, as a finale hands it over.
// The fifty-first picture removes the oldest; what is not the album's stays where it is.
TEST(Album, KeepsTheNewestFiftyAndRemovesTheOldestFirst) {
  testing_support::TempFolder data;
  const fs::path folder = data.path() / "album";
  for (int n = 1; n <= album::kAlbumSize; ++n)
    WriteBytes(folder / Album::FileName(n), TinyPng({0.5f, 0.5f, 0.5f, 1}));
  WriteBytes(folder / "notes.txt", "grown-ups' notes");
  const engine::Resources assets(DOVRENNA_SOURCE_ASSETS);
  engine::Log log;
  {
    Album pictures(folder, assets, log);
    pictures.Keep(ShippedCake(assets));
  }  // leaving waits for the picture
  const auto names = Names(folder);
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.ends_with(".png"); }),
            album::kAlbumSize);
  EXPECT_FALSE(fs::exists(folder / "0001.png"));
  EXPECT_TRUE(fs::exists(folder / "0002.png"));
  EXPECT_TRUE(fs::exists(folder / "0051.png"));
  EXPECT_TRUE(fs::exists(folder / "notes.txt"));
  // Nothing half-written is left beside the pictures.
  for (const auto& name : names) EXPECT_FALSE(name.starts_with(".")) << name;

  // One more, in a new launch, goes on from the highest number.
  {
    Album pictures(folder, assets, log);
    pictures.Keep(ShippedCake(assets));
  }
  EXPECT_FALSE(fs::exists(folder / "0002.png"));
  EXPECT_TRUE(fs::exists(folder / "0052.png"));
  EXPECT_EQ(Album(folder, assets, log).List().front().number, 52);
}

// The album draws and packs its picture a band of rows at a time; the file holds what the
// picture drawn whole holds (the bands' sums may round a last bit otherwise, no more).
TEST(Album, APictureKeptBandByBandIsThePictureDrawnWhole) {
  testing_support::TempFolder data;
  const engine::Resources assets(DOVRENNA_SOURCE_ASSETS);
  engine::Log log;
  const album::Cake cake = ShippedCake(assets);
  {
    Album pictures(data.path(), assets, log);
    pictures.Keep(cake);
  }
  std::string why;
  const auto kept = engine::DecodePicture(ReadBytes(data.path() / "0001.png"), &why);
  ASSERT_TRUE(kept) << why;

  std::array<std::optional<engine::Sprite>, 7> parts;
  const std::array<const engine::Sprite*, 7> from{cake.layers[0], cake.layers[1], cake.layers[3],
                                                  cake.layers[2], cake.box,       cake.items[0],
                                                  cake.items[1]};
  for (std::size_t i = 0; i < from.size(); ++i) parts[i] = *from[i];
  const auto* backdrop = assets.FindSprite(album::kBackdropSprite);
  ASSERT_NE(backdrop, nullptr);
  raster::FontGlyphs glyphs;
  const auto whole = album::Compose(parts, *backdrop, assets.root(), glyphs, log).ToRgba8();
  ASSERT_EQ(whole.size(), kept->rgba.size());
  int most = 0;
  for (std::size_t i = 0; i < whole.size(); ++i)
    most = std::max(most, std::abs(int{whole[i]} - int{kept->rgba[i]}));
  EXPECT_LE(most, 1);
  for (const auto& line : log.Lines()) EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
}

// What is in the album folder but not one of its pictures, and pictures that cannot be
// read, are skipped with a warning each; nothing throws.
TEST(Album, ForeignAndDamagedFilesAreSkippedWithAWarning) {
  testing_support::TempFolder data;
  const fs::path folder = data.path() / "album";
  WriteBytes(folder / "0001.png", TinyPng({1, 0, 0, 1}));
  const std::string good = TinyPng({0, 1, 0, 1});
  WriteBytes(folder / "0004.png", good);
  fs::create_symlink("/etc/hostname", folder / "0009.png");
  fs::create_directories(folder / "0010.png");
  struct Foreign {
    const char* name;
    std::string bytes;
  };
  for (const Foreign& f : std::vector<Foreign>{{"holiday.jpg", "\xff\xd8\xff"},
                                               {"12.png", good},
                                               {"0004.png.bak", good},
                                               {"00x5.png", good}})
    WriteBytes(folder / f.name, f.bytes);
  struct Damaged {
    int number;
    std::string bytes;
    const char* said;
  };
  const std::vector<Damaged> damaged{
      {2, "not a picture at all", "not a PNG or JPEG picture"},
      {3, good.substr(0, good.size() / 2), "a damaged picture"},
      {5, "", "not a PNG or JPEG picture"},
  };
  for (const auto& d : damaged) WriteBytes(folder / Album::FileName(d.number), d.bytes);

  const engine::Resources assets(DOVRENNA_SOURCE_ASSETS);
  engine::Log log;
  Album pictures(folder, assets, log);
  std::vector<int> listed;
  for (const auto& entry : pictures.List()) listed.push_back(entry.number);
  EXPECT_EQ(listed, (std::vector<int>{9, 5, 4, 3, 2, 1}));
  for (const char* name : {"holiday.jpg", "12.png", "0004.png.bak", "00x5.png", "0010.png"})
    EXPECT_EQ(log.Count(std::string(name) + " is not a picture of the album"), 1u) << name;
  pictures.List();  // said once per name
  EXPECT_EQ(log.Count("holiday.jpg is not a picture of the album"), 1u);

  for (const auto& d : damaged) {
    SCOPED_TRACE(d.number);
    EXPECT_EQ(pictures.Load(d.number).get(), nullptr);
    EXPECT_TRUE(log.Contains(Album::FileName(d.number) + " is " + d.said)) << log.Tail(1)[0].text;
  }
  // A link out of the album is not followed; a picture gone since the listing is missing.
  EXPECT_EQ(pictures.Load(9).get(), nullptr);
  EXPECT_TRUE(
      log.Contains("0009.png cannot be read: the path \"0009.png\" leads out of the "
                   "album's folder in the data folder through a link"));
  EXPECT_EQ(pictures.Load(77).get(), nullptr);
  EXPECT_TRUE(log.Contains("0077.png is missing"));
  const auto fine = pictures.Load(4).get();
  ASSERT_NE(fine, nullptr);
  EXPECT_EQ(fine->width, 8);

  // An album path that is a file is an empty album, said once.
  WriteBytes(data.path() / "file-album", "x");
  Album odd(data.path() / "file-album", assets, log);
  EXPECT_TRUE(odd.List().empty());
  EXPECT_TRUE(log.Contains("is not a folder; the album is empty"));
}

}  // namespace
