// The dovrenna program as a player or a build script runs it: the trace of a headless run on
// the shipped assets, the scene check on them and on a broken copy, scripts and exit codes.
#include "tests/support/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::TempFolder;

using Outcome = testing_support::ProgramOutcome;
using testing_support::ReadText;
using testing_support::RunProgram;

// These tests start the real program through RunProgram and judge it by its exit code, its two
// output streams and the files it leaves. Exit code 0 means the run or check went well, 1 that a
// script step failed or the scene check found something, and 2 that the run could not start. Each
// test gets a fresh fixture and so its own temporary folder, where Script puts the script file and
// Headless points the data folder.
class Program : public ::testing::Test {
 protected:
  // Each call overwrites the same script.json, so a script must be used before the next is
  // written. The unnamed stream closes at the end of its statement, which puts the text on disk
  // before the path is returned.
  fs::path Script(const std::string& text) {
    const auto file = data.path() / "script.json";
    std::ofstream(file) << text;
    return file;
  }
  Outcome Headless(std::vector<std::string> args) {
    // Goes in front of the test's own arguments. The data folder lies inside the temporary one,
    // which keeps the run out of the player's real data.
    args.insert(args.begin(), {"--headless", "--data-dir", (data.path() / "data").string()});
    return RunProgram(args);
  }
  TempFolder data;
};

TEST_F(Program, AHeadlessRunTracesTheStartupSceneOnceAndEndsWell) {
  const auto o = Headless({"--seconds", "2", "--trace"});
  EXPECT_EQ(o.code, 0) << o.err;
  // regex_match has to cover the whole output, so a second trace line fails the test. The time
  // must read 0.xx, so the scene has to arrive within the first second.
  EXPECT_TRUE(std::regex_match(o.out, std::regex("scene Startup t=0\\.\\d\\d\n"))) << o.out;
  EXPECT_EQ(o.err, "");
  // The fixture never makes this folder, so finding it shows that the program did.
  EXPECT_TRUE(fs::is_directory(data.path() / "data"));
}

TEST_F(Program, TheSceneCheckPassesOnTheShippedAssetsAndNamesEveryBreakage) {
  auto o = RunProgram({"--check-scenes"});
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(o.out, "");

  TempFolder copy;
  // Without the recursive flag only the top-level files would be copied, and scenes/ would be
  // missing.
  fs::copy(DOVRENNA_SOURCE_ASSETS, copy.path(), fs::copy_options::recursive);
  const auto sceneFile = copy.path() / "scenes" / "Startup.json";
  json scene = json::parse(ReadText(sceneFile));
  auto& objects = scene["objects"];
  // In these nested braces a list made up only of pairs that start with a string becomes a JSON
  // object, and other lists become arrays. The extra layer around the onClick entry therefore
  // makes an array of one object.
  const auto button = [](const char* id, json target) {
    return json{{"id", id},
                {"parent", "canvas"},
                {"components",
                 {{{"type", "RectTransform"}},
                  {{"type", "Button"}, {"onClick", {{{"target", target}, {"op", "Bake"}}}}}}}};
  };
  // The two buttons fail for different reasons: "title" exists but its Text has no operation
  // "Bake", while "nobody" is the id of no object.
  objects.push_back(button("go", {{"ref", "title"}, {"type", "Text"}}));
  objects.push_back(button("stop", {{"ref", "nobody"}}));
  // Returns a reference into the objects array, so use it within the same statement: a later
  // push_back may move the array's elements and leave it dangling.
  const auto byId = [&](const char* id) -> json& {
    for (auto& object : objects)
      if (object["id"] == id) return object;
    throw std::runtime_error(std::string("the shipped Startup scene has no ") + id);
  };
  byId("canvas")["components"].push_back({{"type", "Whisk"}});
  byId("camera")["components"][0]["zoom"] = 3;
  // Holds a real carriage return and line feed. The expected line below is a raw string with a
  // backslash form of both, so the report must escape them and stay on one line.
  byId("ads")["components"][0]["PrivacyPolicy"] = "https://dovrenna.com/privacy\r\nX-Injected: 1";
  objects.push_back({{"id", "back"}, {"components", {{{"type", "StaticRef"}}}}});
  std::ofstream(sceneFile) << scene.dump(2);

  o = RunProgram({"--check-scenes", "--assets", copy.path().string()});
  EXPECT_EQ(o.code, 1);
  const std::vector<std::string> expected = {
      R"(scene Startup: object "go" (go), component Button, field onClick: entry 0: no operation "Bake" on Text)",
      R"(scene Startup: object "canvas" (Canvas), component Whisk: unknown component type)",
      R"(scene Startup: object "camera" (Main Camera), component Camera, field zoom: no such field)",
      R"(scene Startup: object "stop" (stop), component Button, field onClick: entry 0: no object with id "nobody")",
      R"(scene Startup: object "ads" (AdsManager), component AdsManager: "PrivacyPolicy": the address "https://dovrenna.com/privacy\r\nX-Injected: 1" is not an http, https or market address without control characters or blanks)",
      R"(scene Startup: object "back" (back), component StaticRef: "ExitPanal" is empty: the back key has no exit panel to open)",
  };
  for (const auto& line : expected)
    EXPECT_NE(o.out.find(line + "\n"), std::string::npos) << line << "\nin\n" << o.out;
  // Six breakages and six lines in all: nothing further is reported, and no message is split over
  // two lines. The order of the lines is left open.
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 6) << o.out;
}

TEST_F(Program, AScriptEndsTheRunWhenItIsDoneOrWhenAStepFails) {
  // No --seconds or --frames is given, so it is the end of the script that ends the run.
  auto o = Headless({"--script", Script(R"([{"until_scene": "Startup", "timeout": 1},
                                             {"tap": "Title"}, {"wait": 0.5}])")
                                     .string()});
  EXPECT_EQ(o.code, 0) << o.err;

  // The wait comes first, so the failing tap is step 2: steps are counted from 1, and the message
  // repeats the step's text.
  o = Headless({"--script", Script(R"([{"wait": 0.5}, {"tap": "Nowhere"}])").string()});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find(R"(step 2 {"tap":"Nowhere"}: no active object named "Nowhere")"),
            std::string::npos)
      << o.err;

  // An unknown step ends with code 1, like a failed tap, whereas a script file that cannot be read
  // ends with 2.
  o = Headless({"--script", Script(R"([{"wait": 1}, {"dance": true}])").string()});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find(R"(step 2 {"dance":true}: unknown step)"), std::string::npos) << o.err;

  o = Headless({"--script", (data.path() / "absent.json").string()});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("cannot be read"), std::string::npos) << o.err;
}

TEST_F(Program, TheServicesFollowTheProfileAndTheScriptSwitchesTheNetwork) {
  const auto profile = data.path() / "offline.json";
  std::ofstream(profile) << R"({"device": {"networkReachable": false}})";
  auto o = Headless({"--profile", profile.string(), "--script",
                     Script(R"([{"wait": 0.2}, {"network": true}, {"wait": 0.2}])").string()});
  EXPECT_EQ(o.code, 0) << o.err;
  // The switch is a call to the device, so it is in the run's event log.
  const auto events = ReadText(data.path() / "data" / "events.jsonl");
  // The search text includes the key order and the spacing, so a change in how the log is written
  // breaks this check even if the call is still logged.
  EXPECT_NE(events.find(R"("svc": "device", "call": "SetNetworkReachable", "reachable": true)"),
            std::string::npos)
      << events;

  // Overwrites the first profile with one whose fill rate is refused. The error has to give the
  // full dotted path to the field, and the code is 2 because the run does not start.
  std::ofstream(profile) << R"({"admob": {"formats": {"interstitial": {"fillRate": 1.5}}}})";
  o = Headless({"--profile", profile.string(), "--frames", "1"});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("admob.formats.interstitial.fillRate"), std::string::npos) << o.err;
}

TEST_F(Program, ExitCodesOfRunsThatCannotStart) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
    const char* environment = "";
  };
  // Script and profile files that cannot be used, each named in the message.
  const auto file = [&](const char* name, const std::string& text) {
    std::ofstream(data.path() / name) << text;
    return (data.path() / name).string();
  };
  const std::string notJson = file("notjson.json", "tap Play");
  // 1e400 is well-formed but too big for a double, whose limit is about 1.8e308, so reading the
  // number fails. The 1e300 further down does fit and is stopped by the limit on total time
  // instead.
  const std::string huge = file("huge.json", R"([{"wait": 1e400}])");
  // The brackets balance, so only the depth is wrong: 100000 levels against a limit of 64. A
  // reader that recursed for each level could run out of stack here.
  const std::string deep = file("deep.json", std::string(100000, '[') + std::string(100000, ']'));
  // Past a script's limits: a day of time in all, and 16 MiB of text (read no further).
  const std::string forever = file("forever.json", R"([{"wait": 1e300}])");
  // The blanks alone fill the limit and the two brackets take the file 2 bytes past it. It would
  // otherwise be a valid empty array, so size is the one reason to refuse it.
  const std::string large =
      file("large.json", "[" + std::string(backend::kMaxScriptBytes, ' ') + "]");
  const std::string folder = (data.path() / "folder.json").string();
  fs::create_directory(folder);
  // These rows go straight to RunProgram, not through Headless, so the headless switch and the
  // data folder are added here.
  const auto run = [&](const char* option, const std::string& path) {
    return std::vector<std::string>{"--headless", "--data-dir", (data.path() / "data").string(),
                                    option, path};
  };
  // Rows with "\nusage:" also check that the usage text follows a command-line error at once. The
  // same huge.json is tried as a script and as a profile: the script error names the step and key,
  // the profile error just the file.
  const std::vector<Case> cases = {
      {run("--script", notJson),
       "dovrenna: script " + notJson + ": the script is not valid JSON: "},
      {run("--script", huge),
       "dovrenna: script " + huge + ": step 1 at \"wait\": the script is not valid JSON: "},
      {run("--script", deep),
       "dovrenna: script " + deep + ": step 1: the script is nested more than 64 levels deep"},
      {run("--script", forever),
       "dovrenna: script " + forever +
           ": step 1 {\"wait\":1e+300}: the script's times add up to more than 86400 s"},
      {run("--script", large),
       "dovrenna: script " + large +
           " cannot be read: it is larger than 16 MiB, the most a script may be\n"},
      {run("--script", folder), "dovrenna: script " + folder + " cannot be read: it is a folder\n"},
      {run("--profile", folder),
       "dovrenna: profile " + folder + " cannot be read: it is a folder\n"},
      {run("--profile", huge), "dovrenna: profile " + huge + " is not valid JSON: "},
      {{"--frames", "ten"}, "dovrenna: --frames: \"ten\" is not a whole number 1 or more\nusage:"},
      {{"--bogus"}, "dovrenna: unknown option --bogus\nusage: dovrenna"},
      {{"--headless", "--screenshot", "shot.png"}, "--screenshot is a picture of the window"},
      {{"--seconds", "1"},
       "dovrenna: no display to open the window on (try --headless)\n",
       "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "},
      {{"--headless", "--assets", "/nonexistent/assets"}, "project.json: cannot be opened\n"},
  };
  for (const auto& c : cases) {
    const auto o = RunProgram(c.args, c.environment);
    EXPECT_EQ(o.code, 2) << c.args.back();
    EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    // Nothing may reach standard output when a run cannot start, so anyone reading the trace from
    // there never gets an error mixed in.
    EXPECT_EQ(o.out, "");
  }
  // Assets without walkthroughs give autoplay nothing to play.
  TempFolder bare;
  fs::copy(DOVRENNA_SOURCE_ASSETS, bare.path(), fs::copy_options::recursive);
  fs::remove_all(bare.path() / "walkthroughs");
  const auto none = RunProgram({"--headless", "--autoplay", "--assets", bare.path().string()});
  EXPECT_EQ(none.code, 2);
  EXPECT_NE(none.err.find("--autoplay has nothing to play"), std::string::npos) << none.err;

  const auto help = RunProgram({"--help"});
  EXPECT_EQ(help.code, 0);
  // rfind with position 0 can match only at the very start, so this is a starts-with check.
  // Asked-for help goes to standard output with code 0, while usage after an error goes to
  // standard error.
  EXPECT_EQ(help.out.rfind("usage: dovrenna", 0), 0u);
}

}  // namespace
