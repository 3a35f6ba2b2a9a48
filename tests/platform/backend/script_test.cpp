// Scripted input: validation of whole scripts, every step performed through the backend's
// raw input and seen by the game as a player's fingers and keys, and run-time failures.
#include "platform/backend/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/input.h"
#include "tests/support/harness.h"

namespace {

using backend::Script;
using backend::ScriptError;
using engine::Component;
using nlohmann::json;

// Counts what reaches it as a player would cause it: presses on its collider, drags (it
// follows the finger, as a draggable ingredient does), releases, button clicks wired to it,
// the back key, the most fingers down at once and the app's pauses.
class Probe : public Component {
 public:
  // Off unless the scene sets it: Box stays where it is when pressed, while Cream moves with the
  // finger.
  bool follows = false;
  // The first five only go up, one for each event. `mostTouches` is a maximum over the frames seen
  // so far, so it still holds the peak after the fingers have lifted.
  int downs = 0, drags = 0, ups = 0, clicks = 0, backs = 0, mostTouches = 0;
  std::vector<bool> pauses;
  std::vector<double> pauseTimes;  // real time of each pause change

  void OnMouseDown() override { ++downs; }
  void OnMouseDrag() override {
    // Counted before the test of `follows`, so a probe that stays put still records its drags.
    ++drags;
    if (!follows) return;
    const auto* camera = world().mainCamera();
    // The object's centre jumps to the finger, with no offset kept from where it was grabbed, so a
    // drag that ends on Bowl's centre leaves Cream exactly there. Setting the local position is
    // enough because Cream has no parent, and z is held at 0, so only x and y follow.
    const engine::Vector3 p = camera->ScreenToWorldPoint(world().input().mousePosition());
    transform().localPosition = {p.x, p.y, 0};
  }
  void OnMouseUp() override { ++ups; }
  void Update() override {
    // GetKeyDown answers for the frame in which the key goes down, so a key held for several
    // frames adds one to the count.
    if (world().input().GetKeyDown(engine::KeyCode::Escape)) ++backs;
    mostTouches = std::max(mostTouches, world().input().touchCount());
  }
  void OnApplicationPause(bool paused) override {
    // The two vectors grow together: entry i of `pauseTimes` belongs to entry i of `pauses`, and
    // the difference of two entries is the length of a stay in the background.
    pauses.push_back(paused);
    pauseTimes.push_back(world().time().realtimeSinceStartup());
  }
  void Clicked() { ++clicks; }
};

// Loads the scene named in `next` once `after` seconds of game time have passed.
class SceneTimer : public Component {
 public:
  std::string next;
  float after = 0;
  void Update() override {
    // An empty `next` keeps the timer idle, as it is when the scene is loaded; a test sets the two
    // fields afterwards. Clearing `next` after the load makes it a single request, where otherwise
    // each later Update would ask for the scene again.
    if (!next.empty() && world().time().time() >= after) {
      world().scenes().LoadScene(next);
      next.clear();
    }
  }
};

void RegisterTypes(engine::Registry& r) {
  // "Clicked" must be registered as an operation because the Play button in the scene text finds
  // it by that name on Box's probe.
  r.Add<Probe>("Probe").Field("follows", &Probe::follows).Op("Clicked", &Probe::Clicked);
  r.Add<SceneTimer>("SceneTimer")
      .Field("next", &SceneTimer::next)
      .Field("after", &SceneTimer::after);
}

// A camera showing x in [-8.9, 8.9] and y in [-5, 5]; a box to tap, a draggable, a target,
// an inactive and an off-screen object, and a UI button wired to the box's probe.
constexpr const char* kScene = R"({"objects": [
  {"id": "camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"id": "Box", "position": [-3, 0, 0],
   "components": [{"type": "BoxCollider", "size": [1, 1, 0]}, {"type": "Probe"}]},
  {"id": "Cream", "position": [-6, -3, 0],
   "components": [{"type": "BoxCollider", "size": [1, 1, 0]}, {"type": "Probe", "follows": true}]},
  {"id": "Bowl", "position": [5, 2, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 0]}]},
  {"id": "Asleep", "active": false, "components": [{"type": "BoxCollider"}]},
  {"id": "Away", "position": [30, 0, 0], "components": [{"type": "BoxCollider"}]},
  {"id": "canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}]},
  {"id": "Play", "parent": "canvas",
   "components": [{"type": "RectTransform", "anchoredPosition": [0, -250], "sizeDelta": [200, 80]},
                  {"type": "Image"},
                  {"type": "Button", "onClick": [{"target": {"ref": "Box", "type": "Probe"},
                                                  "op": "Clicked"}]}]},
  {"id": "timer", "components": [{"type": "SceneTimer"}]}
]})";

// Each test gets its own world with the scene freshly loaded, so the probes' counts start at 0.
// Tests that measure time or frames still take a starting value and compare differences.
class ScriptTest : public ::testing::Test {
 protected:
  // The name matters: once a test has moved on to "Home", it waits for "Kitchen" as a scene that
  // does not come back.
  void SetUp() override { tw.LoadSceneText("Kitchen", kScene); }
  // The object must exist and carry a Probe, which in this scene holds for Box and Cream only; the
  // component is dereferenced directly.
  Probe& ProbeOf(const char* name) { return *tw.Object(name).GetComponent<Probe>(); }
  std::uint64_t frame() { return tw->time().frameCount(); }

  testing_support::TestWorld tw{{.registerTypes = RegisterTypes}};
};

TEST(ScriptValidation, EveryStepKindParses) {
  const auto script = Script::Parse(json::parse(R"([
    {"wait": 1.5}, {"wait_real": 0}, {"tap": "Play"}, {"drag": "Cream", "to": "Bowl"},
    {"back": true}, {"until_scene": "Home", "timeout": 10}, {"fingers": 3, "for": 0.5},
    {"network": false}, {"background": 2}])"));
  ASSERT_EQ(script.steps().size(), 9u);
  EXPECT_EQ(script.steps()[3].name, "Cream");
  EXPECT_EQ(script.steps()[3].to, "Bowl");
  // The timeout of "until_scene" is stored in the same member as the times of other steps; 10 is
  // the value written in the script.
  EXPECT_EQ(script.steps()[5].seconds, 10);
  EXPECT_EQ(script.steps()[6].fingers, 3);
  EXPECT_FALSE(script.steps()[7].reachable);
  // `number` counts from 1, as the messages do, while the vector's index counts from 0: index 8 is
  // step 9.
  EXPECT_EQ(script.steps()[8].number, 9);
}

// Each case holds a single mistake together with a piece of the message it must cause, so a
// refusal for some other reason does not pass as the right one.
TEST(ScriptValidation, BadStepsAreNamedWithTheirNumberAndText) {
  struct Case {
    const char* step;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {R"({"jump": 1})", "unknown step"},
      {R"({"tap": 3})", "\"tap\" is a name"},
      {R"({"tap": ""})", "\"tap\" is a name"},
      {R"({"wait": -1})", "0 or more seconds"},
      {R"({"wait": "1"})", "number of seconds"},
      {R"({"wait_real": null})", "number of seconds"},
      {R"({"drag": "Cream"})", "needs \"to\""},
      {R"({"drag": "Cream", "to": 2})", "\"to\" is a name"},
      {R"({"until_scene": "Home"})", "needs \"timeout\""},
      {R"({"until_scene": "Home", "timeout": -3})", "0 or more seconds"},
      {R"({"fingers": 0, "for": 1})", "from 1 to 10"},
      {R"({"fingers": 2.5, "for": 1})", "from 1 to 10"},
      {R"({"fingers": 2})", "needs \"for\""},
      {R"({"back": false})", "\"back\" is true"},
      {R"({"network": "off"})", "true or false"},
      {R"({"background": -0.5})", "0 or more seconds"},
      {R"({"tap": "Play", "to": "Bowl"})", "unknown member \"to\""},
      {R"({"tap": "Play", "wait": 1})", "one step does one thing"},
      {R"("tap Play")", "a step is an object"},
      {R"({"press": [10]})", "is a point [x, y]"},
      {R"({"press": ["10", 20]})", "is a point [x, y]"},
      {R"({"press": [1281, 20]})", "off the 1280 x 720 screen"},
      {R"({"move": [10, -0.5], "finger": 0})", "off the 1280 x 720 screen"},
      {R"({"press": [10, 20], "finger": 10})", "from 0 to 9"},
      {R"({"press": [10, 20], "finger": 1.5})", "from 0 to 9"},
      {R"({"press": [10, 20], "to": [3, 4]})", "unknown member \"to\""},
      {R"({"release": -1})", "from 0 to 9"},
      {R"({"release": 0})", "finger 0 is not down"},
      {R"({"move": [10, 20], "finger": 3})", "finger 3 is not down"},
      {R"({"back_down": 1})", "true or false"},
      {R"({"background": "long"})", "seconds, or true or false"},
  };
  for (const auto& c : cases) {
    // A good step goes first, so the faulty one must be called step 2; with the faulty step alone,
    // a number stuck at 1 would go unnoticed. The doubled braces make an object with one member
    // rather than an array of two values.
    const json script = json::array({{{"wait", 0}}, json::parse(c.step)});
    try {
      Script::Parse(script);
      ADD_FAILURE() << c.step << " was accepted";
    } catch (const ScriptError& e) {
      // Exactly one problem: a step with one mistake must not cause follow-on messages as well.
      ASSERT_EQ(e.problems().size(), 1u) << c.step;
      const std::string& line = e.problems()[0];
      // The step is quoted as the JSON library prints it, without spaces and with its members in
      // alphabetical order, so the expected text is made by parsing and dumping the case instead
      // of using it as written.
      EXPECT_EQ(line.rfind("step 2 " + json::parse(c.step).dump() + ": ", 0), 0u) << line;
      EXPECT_NE(line.find(c.problem), std::string::npos) << line;
    }
  }
}

// The parser keeps track of which fingers are down from step to step, so these mistakes are found
// before anything plays. Press and release are matched by finger number, and a press without a
// "finger" means finger 0.
TEST(ScriptValidation, FingersGoDownBeforeTheyMoveOrLiftAndPointsKeepToTheScreen) {
  struct Case {
    const char* script;
    const char* problem;  // empty: the script is good
  };
  const std::vector<Case> cases = {
      {R"([{"press": [1, 2], "finger": 4}, {"move": [3, 4], "finger": 4}, {"release": 4}])", ""},
      {R"([{"press": [1, 2]}, {"press": [3, 4]}])", "step 2 {\"press\":[3,4]}: finger 0 is down"},
      {R"([{"press": [1, 2]}, {"release": 0}, {"release": 0}])",
       "step 3 {\"release\":0}: finger 0 is not down"},
      // A tap lifts every finger the script holds.
      {R"([{"press": [1, 2], "finger": 2}, {"tap": "Box"}, {"move": [3, 4], "finger": 2}])",
       "step 3 {\"finger\":2,\"move\":[3,4]}: finger 2 is not down"},
  };
  for (const auto& c : cases) {
    try {
      Script::Parse(json::parse(c.script));
      // Reached only when the script was accepted, which is right just for the cases with an empty
      // `problem`.
      EXPECT_STREQ(c.problem, "") << c.script << " was accepted";
    } catch (const ScriptError& e) {
      ASSERT_EQ(e.problems().size(), 1u) << c.script;
      EXPECT_EQ(e.problems()[0].rfind(c.problem, 0), 0u) << e.problems()[0];
      // An empty text matches at the start of any message, so the comparison above would let a
      // good script be refused. This check catches that.
      EXPECT_STRNE(c.problem, "") << e.problems()[0];
    }
  }
  // The reference screen is the script's: a smaller one refuses what the default takes.
  const json wide = json::parse(R"([{"press": [1000, 500]}])");
  // Without a screen argument the script is taken to be written for 1280 x 720. The point (1000,
  // 500) lies inside that but outside 640 x 360, so the same document is good for one screen and
  // refused for the other.
  EXPECT_EQ(Script::Parse(wide).screen(), (engine::Vector2{1280, 720}));
  EXPECT_THROW(Script::Parse(wide, {640, 360}), ScriptError);
}

// Parsing goes on after a bad step, so an author sees the mistakes of steps 1 and 3 in one go; the
// good step between them still counts in the numbering.
TEST(ScriptValidation, TheWholeScriptIsCheckedAndTheTopIsAList) {
  try {
    Script::Parse(json::parse(R"([{"tap": 1}, {"wait": 1}, {"nope": true}])"));
    ADD_FAILURE() << "accepted";
  } catch (const ScriptError& e) {
    ASSERT_EQ(e.problems().size(), 2u);
    EXPECT_EQ(e.problems()[0].rfind("step 1 ", 0), 0u);
    EXPECT_EQ(e.problems()[1].rfind("step 3 ", 0), 0u);
  }
  // A single step without the list around it is refused, and text that breaks off raises the same
  // ScriptError, so a caller need not catch the JSON library's own exceptions. An empty list is a
  // valid script that does nothing.
  EXPECT_THROW(Script::Parse(json::parse(R"({"tap": "Play"})")), ScriptError);
  EXPECT_THROW(Script::ParseText("[{\"tap\": "), ScriptError);
  EXPECT_TRUE(Script::ParseText("[]").steps().empty());
}

TEST(ScriptValidation, TextThatIsNotAUsableDocumentSaysWhereItStopped) {
  struct Case {
    std::string text;
    const char* problem;  // how the one problem starts
  };
  // 1e400 is well-formed JSON but too large for a double, so the library reports an overflow and
  // the message adds the step and member it had reached. The second text opens 100001 brackets,
  // far over the limit of 64 levels, and must be refused by a message rather than by running out
  // of stack.
  const std::vector<Case> cases = {
      {R"([{"wait": 1}, {"wait": 1e400}])",
       "step 2 at \"wait\": the script is not valid JSON: [json.exception.out_of_range.406] "
       "number overflow parsing '1e400'"},
      {"[" + std::string(100000, '[') + std::string(100000, ']') + "]",
       "step 1: the script is nested more than 64 levels deep"},
      {R"({"tap": )", "the script is not valid JSON: "},
  };
  for (const auto& c : cases) {
    try {
      Script::ParseText(c.text);
      // Only the first 40 characters are printed, since the nested case is 200002 characters long.
      ADD_FAILURE() << c.text.substr(0, 40) << " was accepted";
    } catch (const ScriptError& e) {
      ASSERT_EQ(e.problems().size(), 1u);
      EXPECT_EQ(e.problems()[0].rfind(c.problem, 0), 0u) << e.problems()[0];
    }
  }
}

// A script may hold at most kMaxScriptBytes, kMaxScriptSteps and a day of time in all: more is
// refused before it plays (so no script fills the memory or plays for ever), as over the limits.
TEST(ScriptValidation, AScriptLargerOrLongerThanTheLimitsIsRefused) {
  // Runs one way of parsing and expects a refusal marked as over the limits and not as broken
  // JSON, so that callers can tell the two apart. The parse is passed in as a function because
  // both ParseText and Parse go through here.
  const auto refused = [](const std::function<void()>& parse, const std::string& problem) {
    try {
      parse();
      ADD_FAILURE() << problem << ": accepted";
    } catch (const ScriptError& e) {
      EXPECT_TRUE(e.overLimits()) << problem;
      EXPECT_FALSE(e.notJson()) << problem;
      // Calling back() on an empty vector is undefined, so the check must come before it. An
      // ASSERT inside the lambda leaves only the lambda, and the remaining cases still run.
      ASSERT_FALSE(e.problems().empty());
      EXPECT_EQ(e.problems().back().rfind(problem, 0), 0u) << e.problems().back();
    }
  };
  // 24 x 60 x 60 = 86400 seconds.
  const std::string aDay = "the script's times add up to more than 86400 s (a day) by this step";
  // One step of each kind that carries a time, to show that the limit covers waits in game time
  // and real time, timeouts, held fingers and the background alike.
  for (const char* step : {R"({"wait": 1e300})", R"({"wait_real": 1e300})",
                           R"({"until_scene": "Home", "timeout": 1e300})",
                           R"({"fingers": 2, "for": 1e300})", R"({"background": 1e300})"}) {
    const std::string text = std::string("[{\"wait\": 1}, ") + step + "]";
    // Dumping the parsed step matters here, because the library writes 1e300 back as 1e+300.
    refused([&] { Script::ParseText(text); }, "step 2 " + json::parse(step).dump() + ": " + aDay);
  }
  // The times of all steps count together; a day in all is still a script.
  refused([] { Script::ParseText(R"([{"wait": 50000}, {"wait_real": 40000}])"); },
          "step 2 {\"wait_real\":40000}: " + aDay);
  // Two half days make exactly 86400 s, which is still accepted: the limit itself is allowed. The
  // pair before it comes to 90000 s and is refused at its second step.
  EXPECT_EQ(Script::ParseText(R"([{"wait": 43200}, {"wait": 43200}])").steps().size(), 2u);

  // Too many steps, counted before the document is built, and in a document given.
  std::string many = "[";
  // The `<=` makes one step more than the limit, 500001 in all. Each adds "{}," and the last comma
  // is then overwritten by the closing bracket, which leaves a valid list.
  for (std::size_t i = 0; i <= backend::kMaxScriptSteps; ++i) many += "{},";
  many.back() = ']';
  refused([&] { Script::ParseText(many); }, "a script is at most 500000 steps");
  // A document that is already built can be counted, so this message also gives the number of its
  // steps; the one for text is expected only up to the limit.
  refused([] { Script::Parse(json(std::vector<json>(backend::kMaxScriptSteps + 1))); },
          "a script is at most 500000 steps; this one has 500001");
  // Too long a text.
  const std::string large = "[" + std::string(backend::kMaxScriptBytes, ' ') + "]";
  // The spaces alone fill the limit and the two brackets take the text 2 bytes over it. Spaces are
  // legal in JSON and the list is empty, so nothing but the length can be the reason for the
  // refusal.
  refused([&] { Script::ParseText(large); }, "a script is at most 16 MiB");
}

// A name of megabytes is quoted cut short, and the step is shown cut short: a message stays a
// line, whatever the script holds.
TEST_F(ScriptTest, LongNamesAreCutShortInMessages) {
  // 5 << 20 is 5242880 characters, which stays under the 16 MiB a script may have, so the size
  // limit does not step in before the name is used.
  const std::string name(5 << 20, 'x');
  // The name is acceptable to the parser and fails only when the step is played and no object has
  // it. The message holds the name twice, in the quoted step and in the reason, and both must be
  // cut.
  const auto status = tw.RunScript(json::array({{{"tap", name}}}));
  ASSERT_TRUE(status.failed());
  EXPECT_LT(status.message.size(), 400u);
  EXPECT_NE(status.message.find("no active object named \"xxxx"), std::string::npos)
      << status.message.substr(0, 400);
  EXPECT_NE(status.message.find(" ... "), std::string::npos);

  try {
    // Here the long text is a member's name instead of a value, so it turns up in a message of the
    // parser.
    Script::Parse(json::array({{{"tap", "Box"}, {name, 1}}}));
    ADD_FAILURE() << "accepted";
  } catch (const ScriptError& e) {
    ASSERT_EQ(e.problems().size(), 1u);
    EXPECT_LT(e.problems()[0].size(), 400u);
    EXPECT_NE(e.problems()[0].find("unknown member \"xxxx"), std::string::npos);
  }
  try {
    // The third way into a message: the number overflows while the text is being read, and the
    // place reported would contain the long member name.
    Script::ParseText("[{\"" + name + "\": 1e400}]");
    ADD_FAILURE() << "accepted";
  } catch (const ScriptError& e) {
    ASSERT_EQ(e.problems().size(), 1u);
    EXPECT_LT(e.problems()[0].size(), 400u);
  }
}

TEST_F(ScriptTest, TapPressesOneFrameAndReleasesTheNext) {
  const auto start = frame();
  const auto status = tw.RunScript(json::parse(R"([{"tap": "Box"}])"));
  ASSERT_TRUE(status.done()) << status.message;
  // One frame with the finger down and one with it lifted; the game needs to see both for a press
  // and a release.
  EXPECT_EQ(frame() - start, 2u);
  const Probe& box = ProbeOf("Box");
  EXPECT_EQ(box.downs, 1);
  EXPECT_EQ(box.ups, 1);
  // Probes count clicks only through the button's wiring, so a tap on the collider gives a press
  // and a release but no click.
  EXPECT_EQ(box.clicks, 0);
  EXPECT_TRUE(tw.backend().input().fingers.empty());
}

TEST_F(ScriptTest, TapOnAUiButtonClicksIt) {
  // Two taps in a row must give two clicks, which needs the first finger to be lifted before the
  // second goes down. Box's probe gets the clicks through the button's wiring, but no press:
  // Play's centre is at (640, 110) on the screen and Box's at (424, 360).
  const auto status = tw.RunScript(json::parse(R"([{"tap": "Play"}, {"tap": "Play"}])"));
  ASSERT_TRUE(status.done()) << status.message;
  EXPECT_EQ(ProbeOf("Box").clicks, 2);
  EXPECT_EQ(ProbeOf("Box").downs, 0);
}

TEST_F(ScriptTest, AnOptionalTapTapsWhatIsThereAndPassesWhatIsNot) {
  // "Asleep" exists but is inactive, "NoSuchThing" does not exist; both are passed over without
  // ending the run. The last step proves that the script went on after them.
  const auto status = tw.RunScript(json::parse(
      R"([{"tap_if": "Play"}, {"tap_if": "Asleep"}, {"tap_if": "NoSuchThing"}, {"tap_if": "Play"}])"));
  ASSERT_TRUE(status.done()) << status.message;
  EXPECT_EQ(ProbeOf("Box").clicks, 2);
  // Present but off the screen is still a failed tap.
  const auto away = tw.RunScript(json::parse(R"([{"tap_if": "Away"}])"));
  // Away stands at x = 30, far beyond the 8.9 the camera shows.
  EXPECT_TRUE(away.failed());
}

TEST_F(ScriptTest, DragCarriesAnObjectOntoAnotherOverHalfASecond) {
  const auto start = frame();
  const auto status = tw.RunScript(json::parse(R"([{"drag": "Cream", "to": "Bowl"}])"));
  ASSERT_TRUE(status.done()) << status.message;
  // One press frame, 30 moving frames, one release frame.
  EXPECT_EQ(frame() - start, 32u);
  const Probe& cream = ProbeOf("Cream");
  EXPECT_EQ(cream.downs, 1);
  // A lower bound: the 30 moving frames must all arrive as drags, and it is left open whether the
  // press or release frame counts as one too.
  EXPECT_GE(cream.drags, 30);
  EXPECT_EQ(cream.ups, 1);
  const auto at = tw.Object("Cream").transform().position();
  // Cream follows the finger with its centre, so its resting place shows where the finger was let
  // go: on Bowl's centre at (5, 2).
  EXPECT_NEAR(at.x, 5, 0.01);
  EXPECT_NEAR(at.y, 2, 0.01);
}

TEST_F(ScriptTest, BackPressesTheKeyOnce) {
  // The wait lets frames pass after the press, so a key that stayed down or was pressed again
  // would show up in the count or in the backend's state.
  ASSERT_TRUE(tw.RunScript(json::parse(R"([{"back": true}, {"wait": 0.1}])")).done());
  EXPECT_EQ(ProbeOf("Box").backs, 1);
  EXPECT_FALSE(tw.backend().input().backDown);
}

TEST_F(ScriptTest, WaitsCountGameOrRealTime) {
  tw->time().SetTimeScale(0.5f);
  auto start = frame();
  ASSERT_TRUE(tw.RunScript(json::parse(R"([{"wait": 1}])")).done());
  // At half speed one second of game time takes two real seconds, which is 120 frames at 60 a
  // second. The wait in real time below ignores the scale and takes 60.
  EXPECT_EQ(frame() - start, 120u);
  start = frame();
  ASSERT_TRUE(tw.RunScript(json::parse(R"([{"wait_real": 1}])")).done());
  EXPECT_EQ(frame() - start, 60u);
  start = frame();
  ASSERT_TRUE(tw.RunScript(json::parse(R"([{"wait": 0}, {"wait_real": 0}])")).done());
  // A wait of 0 is over at once, so steps around it fall into the same frame.
  EXPECT_EQ(frame() - start, 0u);
}

TEST_F(ScriptTest, AWaitOnGameTimeThatStandsStillFailsAfterTheRealTimeGuard) {
  // The exit panel's pause: nothing will restart game time.
  tw->time().SetTimeScale(0);
  // The guard is ten times the wait but at least 60 s: a wait of 1 s gives up after 60 s and one
  // of 20 s after 200 s, so the two values cover both sides of the maximum. The time scale stays 0
  // for both runs.
  for (const double wait : {1.0, 20.0}) {
    const double guard = std::max(10 * wait, 60.0);
    const double before = tw->time().realtimeSinceStartup();
    // The back key comes first so that the failing wait is step 2 and the message must name the
    // right one.
    const auto status = tw.RunScript(json{{{"back", true}}, {{"wait", wait}}});
    ASSERT_TRUE(status.failed()) << status.message;
    EXPECT_NEAR(tw->time().realtimeSinceStartup() - before, guard, 0.1);
    EXPECT_EQ(
        status.message.rfind(
            "step 2 " + json{{"wait", wait}}.dump() + ": game time stands still: 0.00 of ", 0),
        0u)
        << status.message;
  }
}

TEST_F(ScriptTest, FingersAreHeldForTheTimeThenLifted) {
  const auto start = tw->time().realtimeSinceStartup();
  ASSERT_TRUE(tw.RunScript(json::parse(R"([{"fingers": 3, "for": 0.5}])")).done());
  // The probe reads the world's touch count, not presses on its own collider, so it does not
  // matter where on the screen the fingers are.
  EXPECT_EQ(ProbeOf("Box").mostTouches, 3);
  // Half a second of holding plus one frame, 1/60 s, in which the fingers lift.
  EXPECT_NEAR(tw->time().realtimeSinceStartup() - start, 0.5 + 1.0 / 60, 1e-3);
  EXPECT_TRUE(tw.backend().input().fingers.empty());
  // The backend's fingers are already gone, and one more frame lets the game's own input take that
  // up before its count is read.
  tw.Step();
  EXPECT_EQ(tw->input().touchCount(), 0);
}

TEST_F(ScriptTest, UntilSceneWaitsForTheSceneOrTimesOut) {
  // The scene has to be known by name before the timer can load it; an empty one is enough, since
  // only the name of the active scene is waited for.
  tw->scenes().AddScene("Home", json::parse(R"({"objects": []})"));
  tw.Object("timer").GetComponent<SceneTimer>()->next = "Home";
  tw.Object("timer").GetComponent<SceneTimer>()->after = 1;
  auto status = tw.RunScript(json::parse(R"([{"until_scene": "Home", "timeout": 5}])"));
  ASSERT_TRUE(status.done()) << status.message;
  EXPECT_EQ(tw->scenes().activeScene().name, "Home");
  // The step ends when the scene changes, not when its timeout of 5 s runs out.
  EXPECT_NEAR(tw->time().time(), 1, 0.05);

  const double before = tw->time().realtimeSinceStartup();
  // Home is active now and has no timer, so nothing can bring Kitchen back and the wait must run
  // its full 2 s.
  status = tw.RunScript(json::parse(R"([{"wait": 0}, {"until_scene": "Kitchen", "timeout": 2}])"));
  ASSERT_TRUE(status.failed());
  EXPECT_NEAR(tw->time().realtimeSinceStartup() - before, 2, 0.02);
  // The members appear in alphabetical order, "timeout" before "until_scene", although the script
  // has them the other way round.
  EXPECT_EQ(status.message.rfind(R"(step 2 {"timeout":2,"until_scene":"Kitchen"}: )", 0), 0u)
      << status.message;
  EXPECT_NE(status.message.find("active: \"Home\""), std::string::npos) << status.message;
}

TEST_F(ScriptTest, NetworkGoesThroughTheDeviceHook) {
  // With no hook given, the step must fail: passing over it would let a script run on with the
  // network in a state it did not ask for.
  auto status = tw.RunScript(json::parse(R"([{"network": false}])"));
  ASSERT_TRUE(status.failed());
  EXPECT_NE(status.message.find("device simulation is not available"), std::string::npos);

  std::vector<bool> switched;
  // The hook's result says whether the switch took place. True lets the script go on; the false
  // returned further down ends the run with an error.
  backend::ScriptHooks hooks{[&](bool reachable) {
    switched.push_back(reachable);
    return true;
  }};
  ASSERT_TRUE(
      tw.RunScript(json::parse(R"([{"network": false}, {"network": true}])"), hooks).done());
  EXPECT_EQ(switched, (std::vector<bool>{false, true}));

  hooks.setNetwork = [](bool) { return false; };
  status = tw.RunScript(json::parse(R"([{"network": true}])"), hooks);
  ASSERT_TRUE(status.failed());
  EXPECT_NE(status.message.find("did not switch"), std::string::npos);
}

TEST_F(ScriptTest, AScreenshotGoesToTheWindowAndWithoutOneTakesNoPicture) {
  // Taking no picture is not an error, so a script with screenshots also plays where there is no
  // window.
  EXPECT_TRUE(tw.RunScript(json::parse(R"([{"screenshot": "a.png"}, {"wait": 0}])")).done());

  std::vector<std::string> taken;
  backend::ScriptHooks hooks;
  // The returned text is the reason for a failure and an empty one means success, the reverse of
  // the network hook, where true is the good answer. The name is recorded first, so a failed
  // picture is listed too.
  hooks.screenshot = [&](const std::string& file) {
    taken.push_back(file);
    return file == "full.png" ? std::string("the disk is full") : std::string();
  };
  EXPECT_TRUE(tw.RunScript(json::parse(R"([{"screenshot": "a.png"}])"), hooks).done());
  const auto status = tw.RunScript(json::parse(R"([{"screenshot": "full.png"}])"), hooks);
  ASSERT_TRUE(status.failed());
  EXPECT_NE(status.message.find(R"(step 1 {"screenshot":"full.png"}: the disk is full)"),
            std::string::npos)
      << status.message;
  EXPECT_EQ(taken, (std::vector<std::string>{"a.png", "full.png"}));
  EXPECT_THROW(Script::Parse(json::parse(R"([{"screenshot": 3}])")), backend::ScriptError);
}

TEST_F(ScriptTest, BackgroundPausesTheAppForTheTimeAndBringsItBack) {
  ASSERT_TRUE(tw.RunScript(json::parse(R"([{"background": 3}])")).done());
  const Probe& box = ProbeOf("Box");
  // Exactly two changes, out and back in, so neither may be reported twice.
  ASSERT_EQ(box.pauses, (std::vector<bool>{true, false}));
  EXPECT_NEAR(box.pauseTimes[1] - box.pauseTimes[0], 3, 1e-3);
  EXPECT_FALSE(tw->applicationPaused());
}

// The camera shows 72 pixels a world unit: Cream at (-6, -3) is at (208, 144) on the screen,
// Bowl at (5, 2) at (1000, 504).
TEST_F(ScriptTest, LowLevelStepsTakeNoFrameAndSetTheInputOfTheNext) {
  const auto start = frame();
  // One frame at 60 a second, so each `{"wait", f}` lets a single frame play with the input set so
  // far.
  const double f = 1.0 / 60;
  // Finger 0 takes hold of Cream, passes the midpoint (604, 324) and reaches Bowl, lifting one
  // frame later. Finger 1 touches an empty corner for one frame in between. A "move" without a
  // "finger" means finger 0, so the second move still belongs to the drag.
  const json steps = {{{"press", {208, 144}}},
                      {{"wait", f}},
                      {{"move", {604, 324}}, {"finger", 0}},
                      {{"press", {20, 20}}, {"finger", 1}},
                      {{"wait", f}},
                      {{"move", {1000, 504}}},
                      {{"release", 1}},
                      {{"wait", f}},
                      {{"release", 0}},
                      {{"wait", f}}};
  const auto status = tw.RunScript(steps);
  ASSERT_TRUE(status.done()) << status.message;
  // Ten steps but four frames: only the four waits take time, and steps between two waits reach
  // the game together.
  EXPECT_EQ(frame() - start, 4u);
  const Probe& cream = ProbeOf("Cream");
  EXPECT_EQ(cream.downs, 1);
  EXPECT_EQ(cream.ups, 1);
  // Both fingers are down in the second frame alone; finger 1 lifts before the third is played.
  EXPECT_EQ(cream.mostTouches, 2);
  const auto at = tw.Object("Cream").transform().position();
  EXPECT_NEAR(at.x, 5, 0.01);
  EXPECT_NEAR(at.y, 2, 0.01);
  EXPECT_TRUE(tw.backend().input().fingers.empty());
}

// The player is driven by hand here: BeforeFrame performs the steps that are due and sets the
// input, then Frame lets the game see it, until the player no longer reports that it is running.
// The factor is 1280 / 640 = 2 across and 720 / 360 = 2 up, so (212, 180) becomes (424, 360).
TEST_F(ScriptTest, PointsAreStretchedFromTheScriptsScreenToTheOneItPlaysOn) {
  // Written for a screen half the size, the press still lands on the box at (424, 360).
  backend::ScriptPlayer player(
      Script::Parse(json::parse(R"([{"press": [212, 180]}, {"wait": 0.02}, {"release": 0},
                                    {"wait": 0.02}])"),
                    {640, 360}));
  while (player.BeforeFrame(tw.world(), tw.backend()).running()) tw->Frame();
  ASSERT_TRUE(player.status().done()) << player.status().message;
  EXPECT_EQ(ProbeOf("Box").downs, 1);
  EXPECT_EQ(ProbeOf("Box").ups, 1);
}

TEST_F(ScriptTest, TheBackKeyAndTheBackgroundCanBeHeldAcrossSteps) {
  const double f = 1.0 / 60;
  // The key is held for three frames and the background lasts two; each begins in one step and
  // ends in a later one, with the waits between them setting the length.
  const json steps = {{{"back_down", true}},  {{"wait", 3 * f}},      {{"back_down", false}},
                      {{"background", true}}, {{"wait_real", 2 * f}}, {{"background", false}},
                      {{"wait", f}}};
  ASSERT_TRUE(tw.RunScript(steps).done());
  const Probe& box = ProbeOf("Box");
  // Three frames with the key down are still one press.
  EXPECT_EQ(box.backs, 1);
  ASSERT_EQ(box.pauses, (std::vector<bool>{true, false}));
  EXPECT_NEAR(box.pauseTimes[1] - box.pauseTimes[0], 2 * f, 1e-6);
  EXPECT_FALSE(tw.backend().input().backDown);
}

TEST_F(ScriptTest, AStepThatCannotBePerformedEndsTheRunNamingIt) {
  struct Case {
    const char* script;
    const char* message;
  };
  // The cases cover a name that does not exist, an inactive object, one outside the camera's view,
  // and a drag whose start is good but whose end cannot be reached. Each run starts its own
  // numbering at 1, though all share one world.
  const std::vector<Case> cases = {
      {R"([{"wait": 0.1}, {"tap": "Nowhere"}, {"tap": "Box"}])",
       R"(step 2 {"tap":"Nowhere"}: no active object named "Nowhere")"},
      {R"([{"tap": "Asleep"}])", R"(step 1 {"tap":"Asleep"}: no active object named "Asleep")"},
      {R"([{"tap": "Away"}])", R"(step 1 {"tap":"Away"}: "Away" is not on the screen)"},
      {R"([{"drag": "Cream", "to": "Away"}])",
       R"(step 1 {"drag":"Cream","to":"Away"}: "Away" is not on the screen)"},
  };
  for (const auto& c : cases) {
    const auto status = tw.RunScript(json::parse(c.script));
    ASSERT_TRUE(status.failed()) << c.script;
    EXPECT_EQ(status.message, c.message);
    // A failed run must leave no finger down, or it would still be pressing when the next case
    // starts.
    EXPECT_TRUE(tw.backend().input().fingers.empty());
  }
  // The step after the failing one never ran.
  EXPECT_EQ(ProbeOf("Box").downs, 0);
}

}  // namespace
