// --check-scenes on the sprites and sounds: an asset folder with one of each kind of mistake
// (a drawing's unknown member or shape, a tone out of range, damaged picture and sound files,
// paths that leave the folder, a name defined in two files) gets one line for each, naming
// the file, the sprite or sound and what is wrong; what is right gets none.
#include "platform/backend/asset_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/backend/scene_check.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "tests/support/harness.h"
#include "tests/support/wav_file.h"

namespace {

void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A mono 16-bit WAV file whose data chunk claims `claimed` bytes and holds `held`.
std::string Wav16(std::uint32_t claimed, std::uint32_t held) {
  return testing_support::MonoWav(16, claimed, held, '\0');
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(AssetCheck, EveryMistakeInTheSpriteAndSoundFilesIsOneLine) {
  testing_support::TempFolder assets;
  const auto& root = assets.path();
  Write(root / "project.json", R"({"scenes": ["Kitchen"]})");
  // The scene names a refused sprite: it still loads (the sprite draws as a magenta box).
  Write(root / "scenes/Kitchen.json", R"({"objects": [
    {"id": "cake", "components": [{"type": "SpriteRenderer", "sprite": "Star"}]},
    {"id": "bell", "components": [{"type": "AudioSource", "clip": "Beep"}]}]})");
  const std::string png = Read(DOVRENNA_TEST_FIXTURES "/window/pictures/halves.png");
  ASSERT_FALSE(png.empty());
  Write(root / "pictures/halves.png", png);
  Write(root / "pictures/broken.png", png.substr(0, png.size() / 2));
  Write(root / "sounds/chime.wav", Wav16(800, 800));
  Write(root / "sounds/crunch.wav", Wav16(800, 300));
  std::filesystem::create_symlink("/etc/hostname", root / "pictures/linked.png");

  Write(root / "sprites.json", R"({
    "Plate": {"size": [128, 128], "draw": {"shape": "circle", "colour": "#ffffff"}},
    "Star": {"draw": {"shape": "star"}},
    "Photo": {"file": "pictures/broken.png"},
    "Halves": {"file": "pictures/halves.png"},
    "Secret": {"file": "../../../../etc/passwd"},
    "Linked": {"file": "pictures/linked.png"}})");
  Write(root / "sprites/Kitchen.json", R"({
    "Cake": {"size": [128, 128], "draw": {"layers": [
      {"box": [8, 72, 112, 48], "shape": "roundrect", "color": "#f6c28b"},
      {"box": [44, 16, 40, 40], "emoji": "🍓", "rotate": 10}]}},
    "Plate": {"draw": {}},
    "Bowl": {"size": [96, 96], "draw": {"layers": [{"emoji": "🥣"}, {"box": [0, 0, 9, 9], "fill": 1}]}}})");
  Write(root / "sounds.json", R"({
    "Beep": {"tone": {"freq": 99999}},
    "Crunch": {"file": "sounds/crunch.wav"},
    "Passwd": {"file": "/etc/passwd"},
    "Ding": {"file": "sounds/chime.wav"},
    "Chime": {"notes": [{"note": "E5", "length": 0.2}, {"note": ["C5", "G5"], "length": 0.4}]}})");
  Write(root / "sounds/Kitchen.json", R"({
    "Beep": {"notes": [{"freq": 440}]},
    "Whoosh": {"sweep": {"from": 300, "to": 3000, "length": 0.5, "shape": "noise"}},
    "Gong": {"notes": [{"note": "C4", "decay": 2}]}})");

  engine::Registry registry;
  engine::Resources resources(root);
  const auto problems = backend::CheckScenes(registry, resources);
  const std::vector<std::string> expected = {
      R"(sprites.json: sprite "Linked": the path "pictures/linked.png" leads out of the asset folder through a link)",
      R"(sprites.json: sprite "Plate": unknown member "colour" of "draw")",
      R"(sprites.json: sprite "Secret": the path "../../../../etc/passwd" leaves the asset folder)",
      R"(sprites.json: sprite "Star": "shape" is one of "rect", "roundrect", "circle", "ellipse")",
      R"(sprites/Kitchen.json: sprite "Bowl": layer 1: unknown member "fill" of a layer)",
      R"(sprites/Kitchen.json: sprite "Plate" is already defined in sprites.json)",
      R"(sounds.json: sound "Beep": tone: "freq" is a number from 20 to 20000)",
      R"(sounds.json: sound "Crunch": the sound file sounds/crunch.wav: the sound data is cut short: the file ends 500 bytes early)",
      R"(sounds.json: sound "Passwd": the path "/etc/passwd" is absolute; paths are relative to the asset folder)",
      R"(sounds/Kitchen.json: sound "Beep" is already defined in sounds.json)",
      R"(sounds/Kitchen.json: sound "Gong": note 0: unknown member "decay")",
  };
  // The damaged picture is found by decoding it, after what the loader found.
  const std::string photo =
      R"(sprites.json: sprite "Photo": the picture file pictures/broken.png is a damaged picture ()";
  ASSERT_EQ(problems.size(), expected.size() + 1) << Joined(problems);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(problems[i], expected[i]);
  EXPECT_EQ(problems.back().rfind(photo, 0), 0u) << problems.back();
  EXPECT_EQ(resources.FindClip("Ding")->length, 0.05f);
  EXPECT_FLOAT_EQ(resources.FindClip("Chime")->length, 0.6f);
}

TEST(AssetCheck, DecodingFindsWhatTheHeadersHide) {
  // A picture file whose name promises a PNG but holds no picture, and a JPEG cut short.
  testing_support::TempFolder assets;
  const auto& root = assets.path();
  Write(root / "project.json", R"({"scenes": []})");
  Write(root / "pictures/notes.png", "a shopping list");
  Write(root / "pictures/cut.jpg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10));
  Write(root / "pictures/cake.gif", "GIF89a");  // read by the window only; it exists
  Write(root / "sprites.json", R"({
    "Notes": {"file": "pictures/notes.png"},
    "Cut": {"file": "pictures/cut.jpg"},
    "Gif": {"file": "pictures/cake.gif"}})");
  const engine::Resources resources(root);
  EXPECT_TRUE(resources.problems().empty());
  const auto problems = backend::CheckAssetFiles(resources);
  ASSERT_EQ(problems.size(), 2u) << Joined(problems);
  EXPECT_EQ(
      problems[0].rfind(
          R"(sprites.json: sprite "Cut": the picture file pictures/cut.jpg is a damaged picture)",
          0),
      0u)
      << problems[0];
  EXPECT_EQ(
      problems[1],
      R"(sprites.json: sprite "Notes": the picture file pictures/notes.png is not a PNG or JPEG picture)");
}

}  // namespace
