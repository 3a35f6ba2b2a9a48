// The run loop in-process, on small asset folders of its own: walkthroughs played scene by
// scene, the time limits and the guard against a frozen game, quitting, and what reaches the
// standard streams.
#include "app/run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/flow/loading_in_game.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;
using engine::Component;
using nlohmann::json;

// Loads the scene `to` when a press on its collider is released.
class Door : public Component {
 public:
  std::string to;
  void OnMouseUp() override { world().scenes().LoadScene(to); }
};

// Hands over to `to` through the loading scene when a press on its collider is released.
class HandOver : public Component {
 public:
  std::string to;
  void OnMouseUp() override {
    // The target is stored before the loading scene is asked for, so it is already in place when
    // that scene comes up and hands over.
    game::LoadingInGame::sceneToBeLoad(world()) = to;
    world().scenes().LoadScene(game::LoadingInGame::kSceneName);
  }
};

// Stops game time, as a game stuck on a pause would.
class Freezer : public Component {
 public:
  void Awake() override { world().time().SetTimeScale(0); }
};

// Writes the frame count and game time to the preferences every frame; quits at `quitAt`.
class Clock : public Component {
 public:
  int quitAt = 0;
  // Each frame overwrites the values of the one before, so after a run the preferences hold the
  // number of the last frame, which the tests read as the run's length. A `quitAt` of 0 leaves the
  // game running.
  void Update() override {
    const int frame = static_cast<int>(world().time().frameCount());
    world().prefs().SetInt("frames", frame);
    world().prefs().SetString("time", std::to_string(world().time().time()));
    if (quitAt > 0 && frame >= quitAt) world().Quit();
  }
};

class Grumbler : public Component {
 public:
  void Start() override {
    world().log().Warning("the oven is cold");
    world().log().Info("preheating");
  }
};

// Scene files use these strings: the type's name under "type" and a field's name as a key beside
// it. A type left out here, like "Toaster" in the last test, makes its scene fail to load.
void RegisterTypes(engine::Registry& r) {
  r.Add<Door>("Door").Field("to", &Door::to);
  r.Add<HandOver>("HandOver").Field("to", &HandOver::to);
  r.Add<game::LoadingInGame>("LoadingInGame")
      .Op("loadTheScene", &game::LoadingInGame::loadTheScene);
  r.Add<Freezer>("Freezer");
  r.Add<Clock>("Clock").Field("quitAt", &Clock::quitAt);
  r.Add<Grumbler>("Grumbler");
}

json Scene(json extra) {
  json objects = json::array({{{"id", "camera"},
                               {"tag", "MainCamera"},
                               {"position", {0, 0, -10}},
                               {"components", {{{"type", "Camera"}}}}}});
  for (auto& o : extra) objects.push_back(std::move(o));
  return {{"objects", objects}};
}

// The id is the name a walkthrough taps. Brace depth decides the JSON: pairs in braces make an
// object, one more level an array, so the components of DoorTo("Go", "Oven") are
// [{"type":"BoxCollider"},{"type":"Door","to":"Oven"}].
json DoorTo(const char* id, const char* to) {
  return {{"id", id}, {"components", {{{"type", "BoxCollider"}}, {{"type", "Door"}, {"to", to}}}}};
}

// Starts with two scenes whose doors lead to one another, Counter being listed first and so played
// first; a test overwrites the files it wants different before RunIt. Options and the data folder
// carry over between the runs of one test, so a changed option stays until it is set back.
class RunTest : public ::testing::Test {
 protected:
  RunTest() {
    RegisterTypes(registry);
    options.headless = true;
    options.assets = assets.path();
    options.dataDir = data.path() / "data";
    Write("project.json", json{{"scenes", {"Counter", "Oven"}}});
    Write("scenes/Counter.json", Scene({DoorTo("Go", "Oven")}));
    Write("scenes/Oven.json", Scene({DoorTo("Back", "Counter")}));
  }
  void Write(const std::string& file, const json& content) {
    const auto path = assets.path() / file;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << content.dump(1);
  }
  int RunIt() {
    // Both streams are emptied first, so a check after a second run can't be met by text from the
    // first.
    out.str("");
    err.str("");
    return app::Run(options, registry, out, err);
  }
  // The stored preferences after the run.
  engine::PrefStore Prefs() { return engine::PrefStore(options.dataDir / "prefs.json", log); }

  testing_support::TempFolder assets, data;
  engine::Registry registry;
  engine::Log log;
  app::Options options;
  std::ostringstream out, err;
};

// At 60 frames a second the gaps are the wait plus three frames: 33 frames from 0.02 to 0.57, then
// 63 to 1.62. Coming back to Counter, already played, ends the run with 0.
TEST_F(RunTest, AutoplayPlaysEachScenesWalkthroughUntilTheRunComesBackRound) {
  Write("walkthroughs/Counter.json", json::parse(R"([{"wait": 0.5}, {"tap": "Go"}])"));
  Write("walkthroughs/Oven.json", json::parse(R"([{"wait": 1}, {"tap": "Back"}])"));
  options.autoplay = options.trace = true;
  EXPECT_EQ(RunIt(), 0) << err.str();
  // Counter's taps land at 0.52 s, the press in one frame and the release in the next, and the
  // scene it asks for comes in the frame after; Oven's likewise one second after it began.
  EXPECT_EQ(out.str(), "scene Counter t=0.02\nscene Oven t=0.57\nscene Counter t=1.62\n");
}

TEST_F(RunTest, AutoplayPlaysTheLoadingScenesWalkthroughEachTimeItComes) {
  auto handOverTo = [](const char* id, const char* to) {
    return json{{"id", id},
                {"components", {{{"type", "BoxCollider"}}, {{"type", "HandOver"}, {"to", to}}}}};
  };
  Write("project.json", json{{"scenes", {"Counter", "LoadingInGame", "Oven"}}});
  Write("scenes/Counter.json", Scene({handOverTo("Go", "Oven")}));
  Write("scenes/Oven.json", Scene({handOverTo("Back", "Counter")}));
  Write("scenes/LoadingInGame.json",
        Scene({{{"id", "loading"}, {"components", {{{"type", "LoadingInGame"}}}}}}));
  Write("walkthroughs/Counter.json", json::parse(R"([{"wait": 0.5}, {"tap": "Go"}])"));
  Write("walkthroughs/Oven.json", json::parse(R"([{"wait": 0.5}, {"tap": "Back"}])"));
  // The loading scene goes on without a touch, but a scene without a walkthrough file fails an
  // autoplay, so it gets one with no steps.
  Write("walkthroughs/LoadingInGame.json", json::array());
  options.autoplay = options.trace = true;
  EXPECT_EQ(RunIt(), 0) << err.str();
  std::vector<std::string> scenes;
  std::istringstream lines(out.str());
  // The times are cut off because the order of scenes is what counts: the loading scene coming a
  // second time does not end the run, while Counter's return does.
  for (std::string line; std::getline(lines, line);)
    scenes.push_back(line.substr(0, line.find(" t=")));
  EXPECT_EQ(scenes, (std::vector<std::string>{"scene Counter", "scene LoadingInGame", "scene Oven",
                                              "scene LoadingInGame", "scene Counter"}))
      << out.str();
}

TEST_F(RunTest, AutoplayFailsOnAFailingStepAMissingWalkthroughOrAStall) {
  options.autoplay = true;
  Write("walkthroughs/Counter.json", json::parse(R"([{"tap": "Go"}])"));
  // "Door" is a component type, while the object is called "Back", so the second step finds
  // nothing to tap. Steps are counted from 1.
  Write("walkthroughs/Oven.json", json::parse(R"([{"wait": 0.2}, {"tap": "Door"}])"));
  EXPECT_EQ(RunIt(), 1);
  EXPECT_NE(
      err.str().find(R"(walkthrough Oven: step 2 {"tap":"Door"}: no active object named "Door")"),
      std::string::npos)
      << err.str();

  fs::remove(assets.path() / "walkthroughs/Oven.json");
  EXPECT_EQ(RunIt(), 1);
  EXPECT_NE(err.str().find("there is no walkthrough for scene Oven"), std::string::npos)
      << err.str();

  // Without a tap Counter is not left, so Oven's missing walkthrough plays no part and the stall
  // is what gets reported.
  Write("walkthroughs/Counter.json", json::parse(R"([{"wait": 0.2}])"));
  EXPECT_EQ(RunIt(), 1);
  EXPECT_NE(err.str().find("the walkthrough of Counter is over but no other scene became active"),
            std::string::npos)
      << err.str();

  // Counter still just waits, so Oven is not reached; its misspelt step is reported all the same,
  // which shows that walkthroughs are read before their scene comes up.
  Write("walkthroughs/Oven.json", json::parse(R"([{"wait": 0.2}, {"wiat": 1}])"));
  EXPECT_EQ(RunIt(), 1);
  EXPECT_NE(err.str().find(R"(Oven.json: step 2 {"wiat":1}: unknown step)"), std::string::npos)
      << err.str();
}

TEST_F(RunTest, SecondsCountGameTimeAndAFrozenGameStopsAfterTheRealTimeGuard) {
  Write("scenes/Counter.json", Scene({{{"id", "clock"}, {"components", {{{"type", "Clock"}}}}}}));
  options.seconds = 1;
  EXPECT_EQ(RunIt(), 0) << err.str();
  EXPECT_EQ(Prefs().GetInt("frames"), 60);

  // A script that is done early does not end a run with a time limit.
  std::ofstream(data.path() / "script.json") << R"([{"wait": 0.1}])";
  options.script = data.path() / "script.json";
  options.seconds = 2;
  EXPECT_EQ(RunIt(), 0) << err.str();
  EXPECT_EQ(Prefs().GetInt("frames"), 120);
  // Without one, it does.
  options.seconds.reset();
  EXPECT_EQ(RunIt(), 0) << err.str();
  // 0.1 s at 60 frames a second is 6 frames; the count starts again with each run although the
  // preferences are kept.
  EXPECT_EQ(Prefs().GetInt("frames"), 6);

  // With the script left in, its own wait would fail and name its step, as in the next test; here
  // the guard of the time limit has to speak.
  options.script.clear();
  Write("scenes/Counter.json",
        Scene({{{"id", "clock"}, {"components", {{{"type", "Clock"}}, {{"type", "Freezer"}}}}}}));
  options.seconds = 3;
  EXPECT_EQ(RunIt(), 1);
  EXPECT_NE(
      err.str().find("game time stands still: 0.02 of 3.00 game seconds passed in 60.02 real"),
      std::string::npos)
      << err.str();
  // The first frame still moved game time by 1/60 s, shown as 0.02; then 3600 frames, 60 s of real
  // time, went by with none. 3601 / 60 gives the 60.02 of the message, so this headless run counts
  // real time by frames too.
  EXPECT_EQ(Prefs().GetInt("frames"), 3601);
}

TEST_F(RunTest, AScriptWaitingOnGameTimeThatStandsStillFailsNamingTheStep) {
  // As a back press would leave it behind the exit panel: paused, with nobody to close it.
  Write("scenes/Counter.json",
        Scene({{{"id", "clock"}, {"components", {{{"type", "Clock"}}, {{"type", "Freezer"}}}}}}));
  std::ofstream(data.path() / "script.json") << R"([{"back": true}, {"wait": 2}])";
  options.script = data.path() / "script.json";
  // A limit of 30 s must not change the outcome: the script's guard reports in both cases. The
  // wait is measured from its own start, after the freeze, hence 0.00 where the run's limit
  // counted 0.02.
  for (const std::optional<double> seconds : {std::optional<double>{}, std::optional<double>{30}}) {
    SCOPED_TRACE(seconds ? "with --seconds" : "without --seconds");
    options.seconds = seconds;
    EXPECT_EQ(RunIt(), 1);
    EXPECT_NE(err.str().find("script " + options.script.string() +
                             R"(: step 2 {"wait":2}: game time stands still: 0.00 of 2.00 game )"
                             "seconds passed in 60.0"),
              std::string::npos)
        << err.str();
  }
}

TEST_F(RunTest, TheGameQuittingEndsTheRunAndSavesThePreferences) {
  Write("scenes/Counter.json",
        Scene({{{"id", "clock"}, {"components", {{{"type", "Clock"}, {"quitAt", 10}}}}}}));
  options.frames = 1000;
  EXPECT_EQ(RunIt(), 0) << err.str();
  EXPECT_EQ(Prefs().GetInt("frames"), 10);
  // The frame limit now falls before `quitAt`, so it is the limit that ends the run, with the same
  // exit code and the preferences saved as well.
  options.frames = 4;
  EXPECT_EQ(RunIt(), 0) << err.str();
  EXPECT_EQ(Prefs().GetInt("frames"), 4);
}

TEST_F(RunTest, TheLogReachesStandardErrorWithInformationOnlyWhenVerbose) {
  Write("scenes/Counter.json", Scene({{{"id", "g"}, {"components", {{{"type", "Grumbler"}}}}}}));
  fs::create_directories(options.dataDir);
  std::ofstream(options.dataDir / "prefs.json") << "{not json";
  options.frames = 3;
  EXPECT_EQ(RunIt(), 0);
  // The warning logged while the world was being made is not lost.
  EXPECT_NE(err.str().find("warning: prefs: cannot read "), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("warning: the oven is cold\n"), std::string::npos) << err.str();
  EXPECT_EQ(err.str().find("preheating"), std::string::npos) << err.str();
  EXPECT_TRUE(fs::exists(options.dataDir / "prefs.json.bad"));

  options.verbose = true;
  EXPECT_EQ(RunIt(), 0);
  EXPECT_NE(err.str().find("info: preheating\n"), std::string::npos) << err.str();
}

TEST_F(RunTest, AFirstSceneThatDoesNotLoadFailsTheRun) {
  Write("scenes/Counter.json", Scene({{{"id", "x"}, {"components", {{{"type", "Toaster"}}}}}}));
  // A run that reaches its time limit returns 0, so the 1 below has to come from the failed load.
  options.seconds = 5;
  EXPECT_EQ(RunIt(), 1);
  EXPECT_NE(err.str().find("error: scene 'Counter' was not loaded"), std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("the first scene, Counter, could not be loaded"), std::string::npos);
}

}  // namespace
