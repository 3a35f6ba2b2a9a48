// Animators: key frames, events once per pass, Play and Rebind, game time, and the checks on
// states read from scene files and controller files.
#include "platform/engine/animator.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/render.h"
#include "tests/support/harness.h"

namespace {

using engine::Animator;
using engine::Component;
using engine::SpriteRenderer;
using engine::Vector3;

// Takes animation events; what it hears outlives the object.
class Ears : public Component {
 public:
  // Static because the scene loader creates the component, so a test has no instance to hand its
  // vector to. It must point at a live vector before an operation runs, since Hear and Count
  // dereference it unchecked.
  static std::vector<std::string>* journal;
  void Hear(std::string what) { journal->push_back(what); }
  void Count(int n) { journal->push_back("count " + std::to_string(n)); }
  // Destroys the object whose event is being delivered, so the animator has to cope with losing
  // its own object in the middle of its event list.
  void Vanish() { world().Destroy(gameObject()); }
};
std::vector<std::string>* Ears::journal = nullptr;

void RegisterTypes(engine::Registry& r) {
  // The names given here are what the "op" fields of events refer to. An event's "arg" must fit
  // the parameter type, string for Hear and int for Count, which the setup checks rely on.
  r.Add<Ears>("Ears").Op("Hear", &Ears::Hear).Op("Count", &Ears::Count).Op("Vanish", &Ears::Vanish);
}

// Several details matter to the tests. Open lists its event at 1 s before the one at 0.25 s, yet
// they are expected in time order. Gone has two events at the same 0.1 s. Pop's event calls Play,
// an operation of the animator itself. The object's own position and scale differ from the keyed
// values, so a write or a restore shows up.
constexpr const char* kOven = R"({"objects": [
  {"id": "o", "name": "Oven", "position": [5, 5, 0], "scale": [3, 3, 1], "components": [
    {"type": "SpriteRenderer", "sprite": "Closed"},
    {"type": "Ears"},
    {"type": "Animator", "defaultState": "Idle", "states": [
      {"name": "Open", "length": 1,
       "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [2, 0, 0]},
                    {"time": 1, "value": [2, 4, 0]}],
       "sprite": [{"time": 0, "value": "Closed"}, {"time": 0.5, "value": "Open"}],
       "active": {"Door/Glow": [{"time": 0, "value": false}, {"time": 0.75, "value": true}]},
       "events": [{"time": 1, "op": "Hear", "arg": "opened"},
                  {"time": 0.25, "op": "Count", "arg": 7}]},
      {"name": "Idle", "length": 0.5, "loop": true,
       "events": [{"time": 0, "op": "Hear", "arg": "start"},
                  {"time": 0.25, "op": "Hear", "arg": "mid"},
                  {"time": 0.5, "op": "Hear", "arg": "end"}]},
      {"name": "Pop", "length": 0.5, "scale": [{"time": 0, "value": [2, 2, 1]}],
       "events": [{"time": 0.5, "op": "Play", "arg": "Idle"}]},
      {"name": "Gone", "length": 0.5,
       "events": [{"time": 0.1, "op": "Vanish"}, {"time": 0.1, "op": "Hear", "arg": "after"}]}
    ]}]},
  {"id": "d", "name": "Door", "parent": "o"},
  {"id": "g", "name": "Glow", "parent": "d"}
]})";

class Animation : public ::testing::Test {
 protected:
  // The sprites have to be registered before a scene loads, because a sprite key that names an
  // unknown sprite is a load error.
  void SetUp() override {
    Ears::journal = &heard;
    tw.resources().AddSprite({.name = "Closed"});
    tw.resources().AddSprite({.name = "Open"});
  }
  void TearDown() override { Ears::journal = nullptr; }
  void LoadOven() {
    tw.LoadSceneText("S", kOven);
    oven = &tw.Object("Oven");
    animator = oven->GetComponent<Animator>();
    glow = oven->FindChild("Door")->FindChild("Glow");
    // Loading already starts Idle, whose event at 0 is heard. Clearing it lets a test see just the
    // events of the states it plays itself.
    heard.clear();
  }
  // Compares with a tolerance because state time is summed from steps of 1/60 s and then
  // interpolated, so exact equality could fail on rounding.
  void ExpectPosition(Vector3 expected) {
    const Vector3 p = oven->transform().localPosition;
    EXPECT_NEAR(p.x, expected.x, 1e-4f);
    EXPECT_NEAR(p.y, expected.y, 1e-4f);
    EXPECT_NEAR(p.z, expected.z, 1e-4f);
  }
  const std::string& SpriteName() { return oven->GetComponent<SpriteRenderer>()->sprite->name; }

  // Declared before the world so that it is destroyed after it; the components write here through
  // Ears::journal.
  std::vector<std::string> heard;
  testing_support::TestWorld tw{{.registerTypes = RegisterTypes}};
  engine::GameObject* oven = nullptr;
  engine::GameObject* glow = nullptr;
  Animator* animator = nullptr;
};

TEST_F(Animation, KeyFramesInterpolateStepAndWriteOnlyWhatTheStateKeys) {
  LoadOven();
  animator->Play("Open");  // between frames: time runs from the next frame
  // A step is 1/60 s, so 15 steps reach 0.25 s. That is halfway to the key at 0.5 s, so x is 2 *
  // 0.25 / 0.5 = 1. The sprite does not blend; it holds its earlier key until the next one is
  // reached.
  tw.Step(15);             // 0.25 s
  ExpectPosition({1, 0, 0});
  EXPECT_EQ(oven->transform().localScale, (Vector3{3, 3, 1}));  // not keyed
  EXPECT_EQ(SpriteName(), "Closed");
  EXPECT_FALSE(glow->activeSelf());
  EXPECT_EQ(heard, std::vector<std::string>{"count 7"});
  // 36 steps in all. Position is now 0.1 s into the second half-second segment, so y is 4 * 0.1 /
  // 0.5 = 0.8, and the sprite key at 0.5 s has been passed.
  tw.Step(21);  // 0.6 s
  ExpectPosition({2, 0.8f, 0});
  EXPECT_EQ(SpriteName(), "Open");
  EXPECT_FALSE(glow->activeSelf());
  // At 48 steps y is 4 * 0.3 / 0.5 = 2.4, and the key at 0.75 s has switched the nested child on.
  tw.Step(12);  // 0.8 s
  ExpectPosition({2, 2.4f, 0});
  EXPECT_TRUE(glow->activeSelf());
  EXPECT_TRUE(animator->isPlaying());
  tw.Step(12);  // the end: the last frame's event fires, once
  ExpectPosition({2, 4, 0});
  EXPECT_FALSE(animator->isPlaying());
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 1);
  oven->transform().localPosition = {9, 9, 0};  // a finished state no longer writes
  tw.Step(30);
  ExpectPosition({9, 9, 0});
  EXPECT_EQ(heard, (std::vector<std::string>{"count 7", "opened"}));
}

TEST_F(Animation, LoopingEventsFireOncePerPassFromTheStart) {
  // Loads the scene directly because LoadOven would clear the "start" event that is checked next.
  tw.LoadSceneText("S", kOven);
  // The default state started when the scene loaded, with its event at 0.
  EXPECT_EQ(heard, std::vector<std::string>{"start"});
  animator = tw.Object("Oven").GetComponent<Animator>();
  // Where one pass meets the next, the event at the length and the event at 0 both fire, in that
  // order. Ending exactly on the second boundary therefore leaves a final "start".
  tw.Step(60);  // two passes of 0.5 s
  EXPECT_EQ(heard,
            (std::vector<std::string>{"start", "mid", "end", "start", "mid", "end", "start"}));
  // Normalized time keeps counting passes in a looping state instead of wrapping: 1 s over a
  // length of 0.5 s gives 2.
  EXPECT_NEAR(animator->normalizedTime(), 2, 1e-4);
  EXPECT_TRUE(animator->isPlaying());

  heard.clear();
  animator->speed = 2;
  // 15 steps at speed 2 advance the state by 15 / 60 * 2 = 0.5 s, and events in between are still
  // not skipped.
  tw.Step(15);  // one more pass at double speed
  EXPECT_EQ(heard, (std::vector<std::string>{"mid", "end", "start"}));
}

TEST_F(Animation, PlayAndRebindPutBackWhatTheAnimatorFound) {
  LoadOven();
  EXPECT_EQ(oven->SendMessage("Play", std::string("Open")), 1);
  // 40 steps are about 0.67 s: past the sprite key at 0.5 s, but before the child is switched on
  // at 0.75 s and before the state ends.
  tw.Step(40);
  EXPECT_EQ(animator->currentState(), "Open");
  EXPECT_EQ(SpriteName(), "Open");
  EXPECT_FALSE(glow->activeSelf());

  heard.clear();
  // Rebind restores the values from before the animator wrote anything: the scene's position, the
  // "Closed" sprite and the child's active flag. It then returns to the default state at time 0.
  animator->Call("Rebind");
  ExpectPosition({5, 5, 0});
  EXPECT_EQ(SpriteName(), "Closed");
  EXPECT_TRUE(glow->activeSelf());
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 0);
  tw.Step();
  EXPECT_EQ(heard, std::vector<std::string>{"start"});  // the default state began again

  // The second argument sets where playback begins. Open is 1 s long, so one step later the
  // normalized time is 0.5 + 1/60.
  animator->Play("Open", 0.5f);
  tw.Step();
  EXPECT_NEAR(animator->normalizedTime(), 0.5 + 1.0 / 60, 1e-4);
  EXPECT_EQ(SpriteName(), "Open");

  // An unknown name is logged and leaves the current state alone.
  animator->Play("Nope");
  EXPECT_EQ(animator->currentState(), "Open");
  EXPECT_TRUE(tw->log().Contains("animator on 'Oven': no state \"Nope\""));
}

TEST_F(Animation, NothingMovesAtTimeScaleZeroOrWhileDisabled) {
  LoadOven();
  animator->Play("Open");
  // Stops short of the event at 0.25 s, with x at 2 * 0.2 / 0.5 = 0.8. Each 30-step wait below
  // would carry the state past that event if time still ran.
  tw.Step(12);  // 0.2 s
  tw->time().SetTimeScale(0);
  tw.Step(30);
  ExpectPosition({0.8f, 0, 0});
  EXPECT_TRUE(heard.empty());
  tw->time().SetTimeScale(1);
  animator->SetEnabled(false);
  tw.Step(30);
  ExpectPosition({0.8f, 0, 0});
  animator->SetEnabled(true);
  // 12 + 3 counted steps make 0.25 s, so x reaches 1 and the event fires once; the 60 halted steps
  // add nothing.
  tw.Step(3);  // and on from where it stood
  ExpectPosition({1, 0, 0});
  EXPECT_EQ(heard, std::vector<std::string>{"count 7"});
}

TEST_F(Animation, EventsMayPlayAnotherStateOrDestroyTheObject) {
  LoadOven();
  animator->Play("Pop");
  tw.Step(30);
  // The event at the end started Idle; its start (and event at 0) came in the same step.
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_EQ(heard, std::vector<std::string>{"start"});
  // Changing state through Play does not undo what the previous state wrote, so Pop's scale stays.
  EXPECT_EQ(oven->transform().localScale, (Vector3{2, 2, 1}));  // Idle does not key scale

  heard.clear();
  // The raw pointer dangles once Vanish has run; the Ref can still be asked whether its target
  // lives.
  engine::Ref<Animator> ref(animator);
  animator->Play("Gone");
  // 10 steps are about 0.17 s, past both events at 0.1 s. The first destroys the object, and the
  // second must then not be delivered.
  tw.Step(10);
  EXPECT_FALSE(ref.live());
  EXPECT_TRUE(heard.empty());  // the event after the one that destroyed the object
  tw.Step(5);
}

TEST_F(Animation, ControllerFilesAndSetupChecks) {
  // The controller is stored as a resource before the scene that names it loads. Its default state
  // is listed second, which shows that "defaultState" decides and not the order.
  tw.resources().AddPrefab("Animations/Oven", nlohmann::json::parse(R"({
    "defaultState": "Shut",
    "states": [
      {"name": "Warm", "length": 1, "sprite": [{"time": 0, "value": "Open"}]},
      {"name": "Shut", "length": 1, "active": {"Lamp": [{"time": 0, "value": true}]},
       "events": [{"time": 0, "op": "Missing"}, {"time": 0.5, "op": "Count", "arg": "seven"},
                  {"time": 0.5, "op": "Hear", "arg": 3}]}]})"));
  tw.LoadSceneText("S", R"({"objects": [
    {"id": "o", "name": "Oven", "components": [
      {"type": "Ears"}, {"type": "Animator", "controller": "Animations/Oven"}]}]})");
  animator = tw.Object("Oven").GetComponent<Animator>();
  EXPECT_EQ(animator->currentState(), "Shut");
  std::vector<std::string> problems;
  animator->CheckSetup(problems);
  // The order is part of the check: event problems first, then missing targets. Warm's sprite key
  // is reported although Warm is not playing, so the check covers states beyond the current one.
  // Unlike the load errors in the next test, these problems leave the scene loaded.
  EXPECT_EQ(problems,
            (std::vector<std::string>{
                "state \"Shut\", event \"Missing\" at 0 s: no component of this object has this "
                "operation",
                "state \"Shut\", event \"Count\" at 0.5 s: the argument does not fit: Count of "
                "Ears expects a int, got a string",
                "state \"Shut\", event \"Hear\" at 0.5 s: the argument does not fit: Hear of "
                "Ears expects a string, got a int",
                "a state keys the sprite, but the object has no SpriteRenderer or Image",
                "a state keys the child \"Lamp\", which the object does not have"}));
  // The same problems were logged when the animator was created.
  EXPECT_TRUE(tw->log().Contains(
      "animator on 'Oven': state \"Shut\", event \"Missing\" at 0 s: no component"));
}

TEST_F(Animation, BadStatesAreLoadErrorsThatNameTheirPlace) {
  struct Case {
    const char* fields;
    const char* error;
  };
  // Each fragment breaks one rule, and the message leads from the field to the entry, state and
  // key, counted from 0. The first case gives no length, so its message also pins the default of
  // 1.
  const Case cases[] = {
      {R"("states": [{"name": "A", "position": [{"time": 2, "value": [0, 0]}]}])",
       "field states: entry 0: state \"A\": position: key 0: time 2 is beyond the state's "
       "length 1"},
      {R"("states": [{"name": "A", "scale": [{"time": 0.5, "value": [1, 1]},
                                           {"time": 0.2, "value": [2, 2]}]}])",
       "field states: entry 0: state \"A\": scale: key 1: keys must be in time order"},
      {R"("states": [{"name": "A", "position": [{"time": 0, "value": "up"}]}])",
       "field states: entry 0: state \"A\": position: key 0: expected [x, y, z]"},
      {R"("states": [{"name": "A", "loop": true, "length": 0}])",
       "field states: entry 0: state \"A\": a looping state needs a length above 0"},
      {R"("states": [{"name": "A"}, {"name": "A"}])",
       "field states: entry 1: two states are named \"A\""},
      {R"("states": [{"name": "A", "loops": true}])",
       "field states: entry 0: state \"A\": unknown member \"loops\""},
      {R"("states": [{"length": 1}])", "field states: entry 0: expected a state"},
      {R"("states": [])", "field states: expected at least one state"},
      {R"("states": [{"name": "A", "sprite": [{"time": 0, "value": "Burnt"}]}])",
       "field states: entry 0: state \"A\": sprite: key 0: no sprite \"Burnt\""},
      {R"("states": [{"name": "A", "active": {"Door": [{"time": 0, "value": 1}]}}])",
       "field states: entry 0: state \"A\": active \"Door\": key 0: expected true or false"},
      {R"("states": [{"name": "A", "events": [{"time": 0.5}]}])",
       "field states: entry 0: state \"A\": event 0: expected {\"time\": SECONDS, \"op\": "
       "NAME"},
      {R"("defaultState": "B", "states": [{"name": "A"}])",
       "field states: the default state \"B\" is not one of the states"},
      {R"("controller": "Animations/Missing")",
       "field controller: no resource \"Animations/Missing\""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    // A fresh name per case keeps the scenes apart, so the check on the active scene below
    // concerns just this one.
    const std::string name = "Bad" + std::to_string(n++);
    // The fragment is spliced in as further members of the Animator component; the closing text
    // ends the component, its list, the object, the object list and the scene.
    tw->scenes().AddScene(
        name, nlohmann::json::parse(std::string(R"({"objects": [{"id": "a", "name": "Oven",
                                      "components": [{"type": "Animator", )") +
                                    c.fields + "}]}]}"));
    // LoadScene accepts a known name even when its content is bad. The failure appears during the
    // following step, which logs the error and does not make the scene active.
    ASSERT_TRUE(tw->scenes().LoadScene(name));
    tw.Step();
    EXPECT_NE(tw->scenes().activeScene().name, name);
    EXPECT_TRUE(tw->log().Contains(std::string("component Animator, ") + c.error))
        << tw->log().Tail(1).front().text;
  }
}

}  // namespace
