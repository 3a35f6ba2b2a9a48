// The sprite and sound tables: the main files and the scenes' own files read in name order, a
// name defined twice, entries the loader refuses (kept, and listed once with their file), clip
// lengths, the palette's named colours, and file paths that must stay inside the asset folder.
#include "platform/engine/resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/wav_file.h"

namespace {

// The parent folders are made first, because a file stream does not create them. Binary mode keeps
// the bytes as given, which the WAV files need, and the stream is a temporary, so the file is
// closed when the call returns.
void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A mono 8-bit WAV file of `frames` frames at 8000 frames a second.
std::string Wav8(std::uint32_t frames) {
  // Samples of 8-bit WAV files are unsigned, so 0x80 is the middle of their range, which is
  // silence.
  return testing_support::MonoWav(8, frames, frames, static_cast<char>(0x80));
}

// Gives each test its own temporary asset folder. The project lists only the scene Kitchen, yet
// the tests get entries from Oven.json and Batter.json, so a table file is read whether or not a
// listed scene has its name.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { Write(root() / "project.json", R"({"scenes": ["Kitchen"]})"); }
  const std::filesystem::path& root() const { return folder.path(); }
  testing_support::TempFolder folder;
};

TEST_F(ResourcesTest, EveryTableFileIsReadAndANameDefinedTwiceKeepsItsFirstFile) {
  Write(root() / "sprites.json", R"({"Bowl": {"size": [64, 32], "draw": {"color": "#ffffff"}}})");
  // Oven.json is written before Batter.json, yet Batter's Tray wins below: the order comes from
  // the file names, not from when the files were made.
  Write(root() / "sprites/Oven.json", R"({"Tray": {"draw": {}}, "Bowl": {"draw": {}}})");
  Write(root() / "sprites/Batter.json",
        R"({"Whisk": {"draw": {"emoji": "🥄"}}, "Tray": {"ppu": 50, "draw": {}}})");
  // The exact list of problems below has no line for this file, so one without a .json ending is
  // passed over in silence.
  Write(root() / "sprites/notes.txt", "not a table");
  Write(root() / "sounds.json", R"({"Ding": {"tone": {"length": 0.2}}})");
  Write(root() / "sounds/Oven.json", R"({"Ding": {"notes": [{"freq": 440}]},
      "Chime": {"notes": [{"note": "C5", "length": 0.3}, {"rest": 0.1}, {"note": ["E5", "G5"]}]},
      "Whoosh": {"sweep": {"from": 300, "to": 3000, "length": 0.6, "shape": "noise"}},
      "Pop": {"file": "sounds/pop.wav"}})");
  // 4000 frames at 8000 a second last 0.5 s, the length expected of Pop.
  Write(root() / "sounds/pop.wav", Wav8(4000));

  const engine::Resources resources(root());
  for (const char* name : {"Bowl", "Tray", "Whisk"}) EXPECT_NE(resources.FindSprite(name), nullptr);
  EXPECT_EQ(resources.FindSprite("Bowl")->sizePixels, (engine::Vector2{64, 32}));
  EXPECT_EQ(resources.FindSprite("Bowl")->definedIn, "sprites.json");
  EXPECT_EQ(resources.FindSprite("Tray")->definedIn, "sprites/Batter.json") << "names in order";
  EXPECT_EQ(resources.FindSprite("Tray")->pixelsPerUnit, 50);
  EXPECT_EQ(resources.FindClip("Ding")->length, 0.2f);
  // Lengths add up over the notes: 0.3 for C5, 0.1 for the rest and 0.25 for the chord, which
  // gives no length of its own and counts once for its two notes.
  EXPECT_FLOAT_EQ(resources.FindClip("Chime")->length, 0.65f);
  EXPECT_FLOAT_EQ(resources.FindClip("Whoosh")->length, 0.6f);
  EXPECT_FLOAT_EQ(resources.FindClip("Pop")->length, 0.5f);
  // The whole list is compared, so an extra line or another order fails too. A repeat is filed
  // under the later file and names the one that was kept.
  EXPECT_EQ(resources.problems(),
            (std::vector<std::string>{
                R"(sprites/Oven.json: sprite "Bowl" is already defined in sprites.json)",
                R"(sprites/Oven.json: sprite "Tray" is already defined in sprites/Batter.json)",
                R"(sounds/Oven.json: sound "Ding" is already defined in sounds.json)",
            }));
}

TEST_F(ResourcesTest, AWrongEntryIsKeptAndListedOnceWithItsFileAndName) {
  // Each entry has one fault except Fine. Cake's first layer is right and its second has the
  // misspelt member, reported as layer 1 because layers count from 0.
  Write(root() / "sprites.json", R"({
    "Cake": {"size": [128, 128], "draw": {"layers": [{"emoji": "🎂"}, {"colr": "#ffffff"}]}},
    "Flat": {"size": [0, 10], "draw": {}},
    "Heavy": {"ppu": -1, "draw": {}},
    "Fancy": {"draw": {}, "glow": true},
    "Ghost": {"file": "pictures/none.png"},
    "Secret": {"file": "../../../../etc/passwd"},
    "Root": {"file": "/etc/hostname"},
    "Fine": {"draw": {"shape": "circle"}}})");
  Write(root() / "sounds.json", R"({
    "Loud": {"tone": {"volume": 3}},
    "Tune": {"notes": [{"note": "C5"}, {"note": "X5"}]},
    "Away": {"file": "../outside.wav"},
    "Cut": {"file": "sounds/cut.wav"}})");
  std::string cut = Wav8(4000);
  // Drops the last 1000 bytes while the header, written for 4000 frames, stays as it was, so the
  // loader can tell how much is missing.
  cut.resize(cut.size() - 1000);
  Write(root() / "sounds/cut.wav", cut);

  const engine::Resources resources(root());
  // Within a file the lines follow the entries' names, not their places in the text: Fancy comes
  // before Flat although it is written after it. nlohmann::json keeps object members sorted by
  // key.
  const std::vector<std::string> expected = {
      R"(sprites.json: sprite "Cake": layer 1: unknown member "colr" of a layer)",
      R"(sprites.json: sprite "Fancy": unknown member "glow" of a sprite)",
      R"(sprites.json: sprite "Flat": "size" is [width, height] in pixels, above 0)",
      R"(sprites.json: sprite "Ghost": the picture file pictures/none.png does not exist)",
      R"(sprites.json: sprite "Heavy": "ppu" (pixels a world unit) is a number above 0)",
      R"(sprites.json: sprite "Root": the path "/etc/hostname" is absolute; paths are relative to the asset folder)",
      R"(sprites.json: sprite "Secret": the path "../../../../etc/passwd" leaves the asset folder)",
      R"(sounds.json: sound "Away": the path "../outside.wav" leaves the asset folder)",
      R"(sounds.json: sound "Cut": the sound file sounds/cut.wav: the sound data is cut short: the file ends 1000 bytes early)",
      R"(sounds.json: sound "Loud": tone: "volume" is a number from 0 to 1)",
      R"(sounds.json: sound "Tune": note 1: "note": "X5" is not a note name such as "C5", "F#4" or "Bb3")",
  };
  EXPECT_EQ(resources.problems(), expected);
  // Kept, so that scenes naming them still load; each carries its own problem.
  ASSERT_NE(resources.FindSprite("Cake"), nullptr);
  EXPECT_EQ(resources.FindSprite("Cake")->problem, "layer 1: unknown member \"colr\" of a layer");
  EXPECT_EQ(resources.FindSprite("Fine")->problem, "");
  ASSERT_NE(resources.FindClip("Cut"), nullptr);
  // A clip whose file was refused has length 0, not the 0.5 s its header promises.
  EXPECT_EQ(resources.FindClip("Cut")->length, 0);
}

TEST_F(ResourcesTest, SpritesNameThePalettesColoursAndAWrongNameIsSaid) {
  // Two usable colours and three refused ones: #oops has a name starting with the sign that marks
  // digits, mud gives a word as its value, and fog has five digits where six or eight are needed.
  Write(root() / "palette.json", R"({"strawberry": "#ff8fb8", "strawberryEdge": "#d9487a",
      "#oops": "#000000", "mud": "brown", "fog": "#12345"})");
  Write(root() / "sprites.json", R"({
    "Cake": {"draw": {"color": "strawberry", "layers": [
      {"shape": "circle", "color": "#ffffff", "outline": "strawberryEdge"},
      {"text": "1", "textColor": "strawberry"}]}},
    "Mud": {"draw": {"layers": [{"emoji": "🍓"}, {"color": "mud"}]}},
    "Typo": {"draw": {"outline": "strawbery"}}})");

  const engine::Resources resources(root());
  ASSERT_NE(resources.FindColour("strawberry"), nullptr);
  EXPECT_EQ(*resources.FindColour("strawberry"), "#ff8fb8");
  // A refused colour is left out of the table, unlike a refused sprite or clip. A sprite naming it
  // is then reported as well, so the one bad colour gives two lines below.
  EXPECT_EQ(resources.FindColour("mud"), nullptr);
  // Every reader of the entry sees the digits.
  const nlohmann::json& cake = resources.FindSprite("Cake")->picture.get()["draw"];
  EXPECT_EQ(cake["color"], "#ff8fb8");
  EXPECT_EQ(cake["layers"][0]["outline"], "#d9487a");
  EXPECT_EQ(cake["layers"][0]["color"], "#ffffff");
  EXPECT_EQ(cake["layers"][1]["textColor"], "#ff8fb8");
  EXPECT_EQ(resources.FindSprite("Cake")->problem, "");
  EXPECT_EQ(
      resources.problems(),
      (std::vector<std::string>{
          R"(palette.json: colour "#oops": a colour's name is a word that does not begin with '#')",
          R"(palette.json: colour "fog": a colour is "#rrggbb" or "#rrggbbaa")",
          R"(palette.json: colour "mud": a colour is "#rrggbb" or "#rrggbbaa")",
          R"(sprites.json: sprite "Mud": layer 1: "color": no colour "mud" in the palette (palette.json))",
          R"(sprites.json: sprite "Typo": "outline": no colour "strawbery" in the palette (palette.json))",
      }));
}

TEST_F(ResourcesTest, PathsStayInsideTheirFolderThroughLinksToo) {
  Write(root() / "pictures/cake.png", "x");
  // A link inside the folder to a place outside it: the path pictures/etc/passwd has no .. in it,
  // and only following the link shows where it leads.
  std::filesystem::create_directory_symlink("/etc", root() / "pictures/etc");
  std::filesystem::create_symlink(root() / "pictures/cake.png", root() / "pictures/same.png");

  EXPECT_EQ(engine::FileInside(root(), "pictures/cake.png"), root() / "pictures/cake.png");
  EXPECT_NO_THROW(engine::FileInside(root(), "pictures/same.png")) << "a link that stays inside";
  EXPECT_NO_THROW(engine::FileInside(root(), "pictures/new.png")) << "need not exist";
  struct Case {
    const char* path;
    const char* message;
  };
  // In pictures/../../x.png the first .. only returns to the asset folder and the second leaves
  // it, so the path has to be judged as a whole and not by its start.
  for (const auto& c : std::vector<Case>{
           {"", "a path is empty"},
           {"/etc/passwd", "is absolute"},
           {"../x.png", "leaves the asset folder"},
           {"pictures/../../x.png", "leaves the asset folder"},
           {"pictures/etc/passwd", "leads out of the asset folder through a link"},
       }) {
    try {
      engine::FileInside(root(), c.path);
      ADD_FAILURE() << c.path;
    } catch (const engine::AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }

  // A prefab is kept inside the resources the same way.
  Write(root() / "outside.json", R"({"objects": []})");
  std::filesystem::create_directories(root() / "resources");
  // The target lies in the asset folder but outside resources, so prefabs are bound to the
  // narrower folder. LoadPrefab answers with null and a message, where FileInside throws.
  std::filesystem::create_symlink(root() / "outside.json", root() / "resources/Linked.json");
  const engine::Resources resources(root());
  std::string error;
  EXPECT_EQ(resources.LoadPrefab("Linked", &error), nullptr);
  EXPECT_EQ(error, "resource path \"Linked\" is not inside the resources");
}

}  // namespace
