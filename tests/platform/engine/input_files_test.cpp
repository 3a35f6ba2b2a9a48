// The engine's input files refuse what they cannot use: JSON nested deeper than the cap (a
// document that would overflow the stack when copied or printed), with the place of the
// problem, and project settings whose screen or sorting layers make no sense.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/json_input.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

// `depth` lists, one inside the other, around `inner`.
std::string Nested(std::size_t depth, const std::string& inner = "1") {
  // Opening and closing brackets balance, so Nested(2) is "[[1]]". The text is valid JSON at any
  // depth when `inner` is, which leaves depth as the only reason to refuse it.
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Makes the missing folders first, since opening a file does not create them. An existing file is
// replaced, and the temporary stream closes at the end of the statement, so the text is on disk
// before the next line reads it.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

TEST(JsonInput, NestingIsCappedAndAFailureSaysWhereItWas) {
  // The cap is inclusive: exactly kMaxJsonDepth levels pass, and the first case below, one level
  // more, is refused.
  EXPECT_NO_THROW(engine::ParseJsonInput(Nested(engine::kMaxJsonDepth)));
  struct Case {
    std::string text;
    bool tooDeep;
    const char* path;     // where the reading stopped
    const char* problem;  // a fragment of what()
  };
  // Paths join members with dots and put list indexes in brackets. Long ones stop after six steps
  // and end in "...": the first row shows six indexes, the second two members and four indexes.
  // 1e400 is well-formed JSON but too large for a double, so it is refused with its place. A text
  // that ends early names the member whose value was awaited, and an empty text has an empty path.
  const std::vector<Case> cases = {
      {Nested(engine::kMaxJsonDepth + 1), true, "[0][0][0][0][0][0]...", "nested more than 64"},
      {R"({"remoteConfig": {"payload": )" + Nested(100000) + "}}", true,
       "remoteConfig.payload[0][0][0][0]...", "nested more than 64"},
      {R"({"a": [1, {"b": 2, "c": 1e400}]})", false, "a[1].c", "number overflow parsing '1e400'"},
      {R"([{"wait": 1}, {"tap": "Play"}, {"wait": 1e400}])", false, "[2].wait", "1e400"},
      {R"({"objects": [{"id": "a"}, {"id": )", false, "objects[1].id", "unexpected end of input"},
      {"", false, "", "unexpected end of input"},
  };
  for (const auto& c : cases) {
    // Only the start of the text labels a failure, because one row is over 200,000 characters
    // long.
    SCOPED_TRACE(c.text.substr(0, 60));
    try {
      engine::ParseJsonInput(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const engine::JsonInputError& e) {
      EXPECT_EQ(e.tooDeep(), c.tooDeep);
      EXPECT_EQ(e.PathText(), c.path);
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
      // rfind with position 0 can match only at the start, so this checks how the description
      // begins: "nested" for the depth cap, "not valid JSON: " for the rest.
      EXPECT_EQ(e.Describe().rfind(c.tooDeep ? "nested" : "not valid JSON: ", 0), 0u)
          << e.Describe();
    }
  }
}

// A downloaded body is data, not words for the log: whatever it is cut off in (a string
// without its end, a member's name), the message quotes at most an excerpt of it.
TEST(JsonInput, AFailureQuotesOnlyAnExcerptOfWhatItRead) {
  const std::string body(1900000, 'a');
  // The long run sits in a different place each time: in a string that never ends, in a member's
  // name before a broken list, and in a name that is part of the path to the bad word "tru". Each
  // could carry the body into the message by its own route.
  const std::vector<std::string> texts = {
      R"({"Version": 2, "AppsList-Android": [{"AppTitle": ")" + body,
      R"({")" + body + R"(": [1, }})",
      R"({"x": 1, ")" + body + R"(": {"y": tru}})",
  };
  for (const auto& text : texts) {
    try {
      engine::ParseJsonInput(text);
      ADD_FAILURE() << "accepted";
    } catch (const engine::JsonInputError& e) {
      // The body is 1,900,000 characters, so a description under 1000 cannot hold it. The failure
      // text is cut as well, to keep the test's own log short.
      EXPECT_LT(e.Describe().size(), 1000u) << e.Describe().substr(0, 200);
      EXPECT_NE(e.Describe().find(" ... "), std::string::npos) << e.Describe().substr(0, 400);
    }
  }
  EXPECT_EQ(engine::InputExcerpt("short"), "short");
  // The input is 100 + 2 + 100 = 202 bytes, with a two-byte character in the middle. The result
  // keeps both ends, and the limit of 60 covers the whole of it, the mark for the cut included.
  const std::string cut =
      engine::InputExcerpt(std::string(100, 'x') + "\xc3\xa9" + std::string(100, 'y'), 60);
  EXPECT_LE(cut.size(), 60u);
  EXPECT_EQ(cut.substr(0, 3), "xxx");
  EXPECT_EQ(cut.substr(cut.size() - 3), "yyy");
}

class InputFiles : public ::testing::Test {
 protected:
  // Gives each test a minimal valid project. `assets` is already built when this body runs, so
  // root() can be used here.
  InputFiles() { Write(root() / "project.json", R"({"scenes": ["Deep"]})"); }
  const fs::path& root() { return assets.path(); }
  // The message of the AssetError that reading the asset folder throws; empty when none.
  std::string AssetProblem() {
    try {
      engine::Resources resources(root());
      return "";
    } catch (const engine::AssetError& e) {
      return e.what();
    }
  }
  testing_support::TempFolder assets;
};

TEST_F(InputFiles, SceneAndPrefabFilesNestedTooDeeplyAreRefusedNamingTheFile) {
  // The scene is well formed apart from its depth, and the list sits inside a component's field,
  // so the error has a real path to report.
  Write(
      root() / "scenes/Deep.json",
      R"({"objects": [{"id": "a", "components": [{"type": "X", "f": )" + Nested(100000) + "}]}]}");
  Write(root() / "resources/Prefabs/Deep.json", R"({"objects": )" + Nested(100000) + "}");
  testing_support::TestWorld tw{{.assets = root()}};
  try {
    tw->scenes().Document("Deep");
    ADD_FAILURE() << "the scene was read";
  } catch (const engine::SceneError& e) {
    // The path stops at f[0], the sixth step, though the list goes on for 100,000 levels.
    EXPECT_EQ(std::string(e.what()).rfind("scene Deep: nested more than 64 levels deep (at "
                                          "objects[0].components[0].f[0]",
                                          0),
              0u)
        << e.what();
  }
  // Unlike the scene, the prefab does not throw: LoadPrefab returns null and puts the reason, with
  // the file's full path, in `error`.
  std::string error;
  EXPECT_EQ(tw.resources().LoadPrefab("Prefabs/Deep", &error), nullptr);
  EXPECT_NE(error.find((root() / "resources/Prefabs/Deep.json").string() +
                       ": nested more than 64 levels deep"),
            std::string::npos)
      << error;
}

TEST_F(InputFiles, AProjectRefusesAScreenOrLayersThatMakeNoSense) {
  // The unchanged project must pass first, or the refusals below would prove nothing. No scene
  // file is written in this test, so a listed scene without a file is no problem at this stage.
  EXPECT_EQ(AssetProblem(), "");
  struct Case {
    const char* members;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {R"("screen": [0, 0])", "\"screen\" must be [width, height] in whole pixels"},
      {R"("screen": [-1280, 720])", "\"screen\" must be"},
      {R"("screen": [1280, 1000000])", "each from 1 to 16384"},
      {R"("screen": [1280.5, 720])", "\"screen\" must be"},
      {R"("screen": [1280])", "\"screen\" must be"},
      {R"("sortingLayers": [])", "\"sortingLayers\" must be a list of at least one layer name"},
      {R"("sortingLayers": "Default")", "\"sortingLayers\" must be a list"},
      {R"("bannerStrip": -1)", "\"bannerStrip\" must be a whole number of pixels"},
      {R"("bannerStrip": 721)", "from 0 to the screen's height"},
      {R"("bannerStrip": 49.5)", "\"bannerStrip\" must be"},
  };
  for (const auto& c : cases) {
    // Each row replaces the whole project file, so a bad member never carries over to the next
    // row.
    Write(root() / "project.json", std::string(R"({"scenes": ["Deep"], )") + c.members + "}");
    const std::string problem = AssetProblem();
    EXPECT_EQ(problem.rfind((root() / "project.json").string() + ": ", 0), 0u)
        << c.members << ": " << problem;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.members << ": " << problem;
  }
  // The far ends of the ranges are allowed: sides of 16384 and 1, and a single sorting layer.
  Write(root() / "project.json",
        R"({"scenes": ["Deep"], "screen": [16384, 1], "sortingLayers": ["Back"]})");
  EXPECT_EQ(AssetProblem(), "");
  Write(root() / "project.json", R"({"scenes": )" + Nested(100000) + "}");
  EXPECT_NE(AssetProblem().find("project.json: nested more than 64 levels deep"),
            std::string::npos);
}

}  // namespace
