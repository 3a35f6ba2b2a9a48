// Tweens: every operation's path and end value, delays and time scale, loops, completion
// callbacks, pause/resume/stop per object, destroyed objects, callbacks that start or stop
// tweens, and the ease curves.
#include "platform/engine/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/render.h"
#include "platform/engine/ui.h"
#include "tests/support/harness.h"

namespace {

using engine::Component;
using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::TweenHandle;
using engine::TweenOptions;
using engine::Vector3;

// Receives completion messages and notes where its object stood when they came.
class Receiver : public Component {
 public:
  int done = 0;
  int lastArg = 0;
  // NaN equals nothing, so a comparison with this field fails if Done never ran.
  float xAtDone = NAN;
  void Done() {
    ++done;
    // Read during the call itself, so a message sent before the last value was written would leave
    // a smaller x here.
    xAtDone = transform().localPosition.x;
  }
  // Takes the tween's onCompleteArg, where Done takes nothing, so the two cover both forms of
  // operation.
  void Got(int value) {
    ++done;
    lastArg = value;
  }
};

// Starts a half-second move when its scene starts, as game components do.
class Starter : public Component {
 public:
  // Runs while the scene is starting, inside a frame, which lets a test see whether that same
  // frame already moves the object.
  void Start() override { world().tweens().MoveLocalX(gameObject(), 1, {.duration = 0.5f}); }
};

// A game component taking an ease and a loop type from its scene file.
class Mover : public Component {
 public:
  // The defaults differ from the values the test scenes give, so a field that was not read from
  // the scene would show.
  Ease ease = Ease::Linear;
  LoopType loop = LoopType::None;
};

// The strings are what scenes and onComplete refer to. An operation missing here can't be reached
// by name, as the test with "Sprinkle" relies on.
void RegisterTypes(engine::Registry& r) {
  r.Add<Receiver>("Receiver").Op("Done", &Receiver::Done).Op("Got", &Receiver::Got);
  r.Add<Starter>("Starter");
  r.Add<Mover>("Mover").Field("ease", &Mover::ease).Field("loop", &Mover::loop);
}

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  // A NaN coordinate makes its comparison false, so it counts as not near.
  const bool ok = std::abs(actual.x - expected.x) <= tolerance &&
                  std::abs(actual.y - expected.y) <= tolerance &&
                  std::abs(actual.z - expected.z) <= tolerance;
  std::ostringstream text;
  // Nine significant digits tell any two floats apart. With fewer, a failed exact comparison could
  // print two equal-looking vectors.
  text.precision(9);
  text << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs expected (" << expected.x
       << ", " << expected.y << ", " << expected.z << ")";
  // The text goes with a success too, because EXPECT_FALSE prints it when the vectors match
  // against expectation.
  return ok ? ::testing::AssertionSuccess() << text.str()
            : ::testing::AssertionFailure() << text.str();
}
::testing::AssertionResult Exactly(Vector3 actual, Vector3 expected) {
  // With tolerance 0 the differences must be exactly zero, so an end value computed by mixing and
  // off in its last bit fails.
  return Near(actual, expected, 0);
}

// Gives every test an empty scene and lets it build its own objects. Unless a test sets another
// frame time, a step is 1/60 s, so 30 steps are half a second.
class TweenWorld : public ::testing::Test {
 protected:
  void SetUp() override { tw.LoadSceneText("Kitchen", R"({"objects": []})"); }
  engine::Tweens& tweens() { return tw->tweens(); }
  // The position is set after parenting and is local: under a parent it is not the world position.
  GameObject& Make(const std::string& name, Vector3 position = {}, GameObject* parent = nullptr) {
    auto& o = tw->CreateObject(name, parent);
    o.transform().localPosition = position;
    return o;
  }
  bool Logged(const std::string& fragment) { return tw->log().Contains(fragment); }

  testing_support::TestWorld tw{{.registerTypes = RegisterTypes}};
};

// A 1 s linear tween is half-way after 30 frames and exactly on its target after 60.
TEST_F(TweenWorld, EveryOperationPassesItsMidValueAndEndsExactlyOnTarget) {
  // Only the "moveWorld" object is put under this tray. Its local (1, 2, 3), doubled and shifted
  // by 10, is (12, 4, 6) in the world, half-way to (20, 4, 6) at (16, 4, 6).
  auto& parent = Make("tray", {10, 0, 0});
  parent.transform().localScale = {2, 2, 2};
  float number = 0;
  // `start` sets its object up and begins the tween, and `read` turns what the tween changes into
  // a vector, so one loop can check positions, scales, angles and plain numbers alike.
  struct Case {
    std::string name;
    std::function<TweenHandle(GameObject&)> start;
    std::function<Vector3(GameObject&)> read;
    Vector3 mid, end;
    GameObject* object = nullptr;
  };
  auto local = [](GameObject& o) { return o.transform().localPosition; };
  const TweenOptions linear{.duration = 1};
  std::vector<Case> cases = {
      {"moveLocalX",
       [&](GameObject& o) { return tweens().MoveLocalX(o, 5, linear); },
       local,
       {3, 2, 3},
       {5, 2, 3}},
      {"moveLocalY",
       [&](GameObject& o) { return tweens().MoveLocalY(o, 0.7f, linear); },
       local,
       {1, 1.35f, 3},
       {1, 0.7f, 3}},  // 2 + (0.7 - 2) * 1 is not 0.7 in floats: the end must be set, not mixed
      {"moveLocalZ",
       [&](GameObject& o) { return tweens().MoveLocalZ(o, 7, linear); },
       local,
       {1, 2, 5},
       {1, 2, 7}},
      {"moveLocalXEaseInQuad",
       [&](GameObject& o) {
         // Half-way in time, this ease has covered 0.5 * 0.5 = 0.25 of the way: 1 + 4 * 0.25 = 2,
         // where the linear case above is at 3.
         return tweens().MoveLocalX(o, 5, {.duration = 1, .ease = Ease::EaseInQuad});
       },
       local,
       {2, 2, 3},
       {5, 2, 3}},
      {"moveLocal",
       [&](GameObject& o) {
         return tweens().MoveLocal(o, {5, 6, 7}, linear);
       },
       local,
       {3, 4, 5},
       {5, 6, 7}},
      {"moveWorld",  // child of the tray: world (12, 4, 6) at the start
       [&](GameObject& o) {
         // With false the object keeps its local values when it gets its parent, so its world
         // position jumps before the tween reads its start.
         o.SetParent(&parent, false);
         return tweens().Move(o, {20, 4, 6}, linear);
       },
       [](GameObject& o) { return o.transform().position(); },
       {16, 4, 6},
       {20, 4, 6}},
      {"scaleTo",
       [&](GameObject& o) {
         return tweens().ScaleTo(o, {0.1f, 5, 1}, linear);
       },
       [](GameObject& o) { return o.transform().localScale; },
       {0.55f, 3, 1},
       {0.1f, 5, 1}},
      {"rotateTo",
       [&](GameObject& o) {
         // Sets a start angle other than zero, so the middle of z is (10 + 90) / 2 = 50.
         o.transform().localEulerAngles = {0, 0, 10};
         return tweens().RotateTo(o, {0, 180, 90}, linear);
       },
       [](GameObject& o) { return o.transform().localEulerAngles; },
       {0, 90, 50},
       {0, 180, 90}},
      {"value",
       [&](GameObject& o) {
         // The function writes to a local of the test by reference, so `number` must outlive the
         // tween. The reader below ignores its object for the same reason.
         return tweens().ValueTo(
             o, 10, 20, [&](float v) { number = v; }, linear);
       },
       [&](GameObject&) {
         return Vector3{number, 0, 0};
       },
       {15, 0, 0},
       {20, 0, 0}},
  };
  // All the tweens start before the first step, so they advance side by side through the same
  // frames.
  for (auto& c : cases) {
    c.object = &Make(c.name, {1, 2, 3});
    // A handle converts to true only if the tween was really started.
    EXPECT_TRUE(c.start(*c.object)) << c.name;
  }
  tw.Step(30);
  for (auto& c : cases) EXPECT_TRUE(Near(c.read(*c.object), c.mid)) << c.name;
  tw.Step(30);
  for (auto& c : cases) {
    EXPECT_TRUE(Exactly(c.read(*c.object), c.end)) << c.name;
    // A finished tween must be gone by the end of the frame that finished it, not one frame later.
    EXPECT_FALSE(tweens().IsTweening(*c.object)) << c.name;
  }
  EXPECT_EQ(tweens().size(), 0u);
}

TEST_F(TweenWorld, OneCoordinateTweenLeavesTheOthersToTheGame) {
  auto& o = Make("spoon", {0, 0, 0});
  tweens().MoveLocalX(o, 4, {.duration = 1});
  tw.Step(30);
  // If the tween wrote the whole position back, it would undo this with the y it read at its
  // start.
  o.transform().localPosition.y = 9;  // the game moves it meanwhile
  tw.Step(30);
  EXPECT_TRUE(Exactly(o.transform().localPosition, {4, 9, 0}));
}

// A finger taking a sliding thing ends its slide where it is and learns where it was going;
// a pulse or a ping-pong is no slide, and stays.
TEST_F(TweenWorld, TakingASlideOffEndsItAndGivesItsEnd) {
  auto& whisk = Make("whisk", {12, 2, 0});
  tweens().MoveLocalX(whisk, 3, {.duration = 1});
  // A pulse on the same object, so that taking the slide away must choose between two running
  // tweens.
  tweens().ScaleTo(whisk, {1.1f, 1.1f, 1}, {.duration = 0.6f, .loop = engine::LoopType::PingPong});
  tw.Step(30);
  const Vector3 midway = whisk.transform().localPosition;
  Vector3 end;
  // Fills `end` with the whole target position: x from the tween, y and z from the object.
  ASSERT_TRUE(tweens().TakeOffSlide(whisk, end));
  EXPECT_TRUE(Exactly(end, {3, 2, 0}));
  tw.Step(30);
  EXPECT_TRUE(Exactly(whisk.transform().localPosition, midway));  // the slide is over
  EXPECT_EQ(tweens().Count(whisk), 1);                            // the pulse goes on
  // Only the looping pulse is left, and that is no slide, so there is nothing more to take.
  EXPECT_FALSE(tweens().TakeOffSlide(whisk, end));

  auto& swing = Make("swing");
  tweens().MoveLocalY(swing, 1, {.duration = 1, .loop = engine::LoopType::PingPong});
  EXPECT_FALSE(tweens().TakeOffSlide(swing, end));
  // The refused call must also leave the tween running.
  EXPECT_EQ(tweens().Count(swing), 1);
}

TEST_F(TweenWorld, DelayCountsGameTimeAndStartValuesAreTakenWhenItEnds) {
  auto& o = Make("egg", {0, 0, 0});
  tweens().MoveLocalX(o, 1, {.duration = 0.5f, .delay = 0.5f});
  // A quarter of a second, half of the delay. The tween counts as running although it has not
  // moved anything yet.
  tw.Step(15);
  EXPECT_EQ(o.transform().localPosition.x, 0);
  EXPECT_TRUE(tweens().IsTweening(o));
  o.transform().localPosition.x = 3;  // still waiting: the tween will start from here
  // 15 frames use up the delay and 15 more play half of the 0.5 s. From 3 towards 1 that is 2; a
  // start value taken at the call would give 0.5.
  tw.Step(15 + 15);
  EXPECT_NEAR(o.transform().localPosition.x, 2, 1e-4);
  tw.Step(15);
  EXPECT_EQ(o.transform().localPosition.x, 1);
}

TEST_F(TweenWorld, ADelayEndingInsideAFrameMovesByTheRestOfThatFrame) {
  auto& o = Make("egg", {0, 0, 0});
  tweens().MoveLocalX(o, 1, {.duration = 1, .delay = 0.05f});
  // One frame of 0.1 s covers the whole 0.05 s delay and leaves 0.05 s to play.
  tw.backend().SetFrameSeconds(0.1);
  tw.Step();  // the rest of its delay, then 0.05 s of its second
  EXPECT_NEAR(o.transform().localPosition.x, 0.05, 1e-4);
}

TEST_F(TweenWorld, TimeScaleZeroFreezesTweensAndDelaysUnlessTheyIgnoreIt) {
  auto& moving = Make("moving");
  auto& waiting = Make("waiting");
  auto& menu = Make("menu");
  tweens().MoveLocalX(moving, 1, {.duration = 1});
  tweens().MoveLocalX(waiting, 1, {.duration = 0.5f, .delay = 0.75f});
  tweens().MoveLocalX(menu, 1, {.duration = 1, .ignoreTimeScale = true});
  // After half a second the first tween is half-way and the second has 0.25 s of its delay left.
  // Both must find exactly that again after the freeze.
  tw.Step(30);
  tw->time().SetTimeScale(0);
  // Two seconds of frames with no game time. The menu's tween counts real time and finishes in the
  // first half-second of them.
  tw.Step(120);
  EXPECT_NEAR(moving.transform().localPosition.x, 0.5f, 1e-4);
  EXPECT_EQ(waiting.transform().localPosition.x, 0);
  EXPECT_EQ(menu.transform().localPosition.x, 1);
  EXPECT_FALSE(tweens().IsTweening(menu));
  tw->time().SetTimeScale(1);
  tw.Step(15);  // the rest of the delay
  EXPECT_NEAR(waiting.transform().localPosition.x, 0, 1e-4);
  // These 15 frames are half of the waiting tween's 0.5 s. For the moving one they complete 30 +
  // 15 + 15 = 60 frames of play.
  tw.Step(15);
  EXPECT_NEAR(waiting.transform().localPosition.x, 0.5f, 1e-4);
  EXPECT_EQ(moving.transform().localPosition.x, 1);
}

// `loops` counts single plays, so a ping-pong of 2 goes out and back once and ends at 0, and one
// of 3 ends at 1.
TEST_F(TweenWorld, LoopRestartsAndPingPongComesBackThenBothCompleteOnce) {
  struct Case {
    LoopType loop;
    int loops;
    float atQuarter, atHalf, atThreeQuarters, atEnd;
  };
  // 0.5 s plays from 0 to 1; each row is sampled every 15 frames.
  const std::vector<Case> cases = {
      {LoopType::Loop, 2, 0.5f, 0, 0.5f, 1},
      {LoopType::PingPong, 2, 0.5f, 1, 0.5f, 0},
      {LoopType::PingPong, 3, 0.5f, 1, 0.5f, 0},  // third play still to come at the end
  };
  std::vector<GameObject*> objects;
  // Sized before the tweens start. Each callback captures its index by value and this vector by
  // reference, so an index shared between them can't mix up the counts.
  std::vector<int> completions(cases.size(), 0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    objects.push_back(&Make("case" + std::to_string(i)));
    tweens().MoveLocalX(*objects[i], 1,
                        {.duration = 0.5f,
                         .loop = cases[i].loop,
                         .loops = cases[i].loops,
                         .onCompleteCallback = [&completions, i] { ++completions[i]; }});
  }
  auto x = [&](std::size_t i) { return objects[i]->transform().localPosition.x; };
  // Four samples 0.25 s apart, one second in all. At 0.5 s the restarting loop already reads 0:
  // the instant between two plays belongs to the next one, except at the very end, where the
  // target stays.
  for (int step = 0; step < 4; ++step) {
    tw.Step(15);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      const float expected[] = {c.atQuarter, c.atHalf, c.atThreeQuarters, c.atEnd};
      EXPECT_NEAR(x(i), expected[step], 1e-4) << "case " << i << " at step " << step;
    }
  }
  EXPECT_EQ(x(0), 1);
  EXPECT_EQ(x(1), 0);
  EXPECT_EQ(completions, (std::vector<int>{1, 1, 0}));
  // Half a second more is the third leg of the last case, forward again, so it ends at 1.
  tw.Step(30);
  EXPECT_EQ(x(2), 1);
  EXPECT_EQ(completions, (std::vector<int>{1, 1, 1}));
}

TEST_F(TweenWorld, PlaysShorterThanAFrameStillEndOnTheRightLeg) {
  struct Case {
    LoopType loop;
    int loops;
    float end;
  };
  // 4 ms plays: one 1/60 s frame holds four of them.
  const std::vector<Case> cases = {
      {LoopType::Loop, 3, 1}, {LoopType::PingPong, 2, 0}, {LoopType::PingPong, 3, 1}};
  // One frame of about 16.7 ms is longer than the 12 ms that three plays take. The tween must
  // therefore run through all its legs within one advance and work out which end the last one has.
  std::vector<GameObject*> objects;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    objects.push_back(&Make("case" + std::to_string(i)));
    tweens().MoveLocalX(*objects[i], 1,
                        {.duration = 0.004f, .loop = cases[i].loop, .loops = cases[i].loops});
  }
  // Endless legs of exactly half a frame: every frame ends two of them, back at the start.
  auto& endless = Make("endless");
  // No number of plays is given, so it goes on for ever.
  tweens().MoveLocalX(endless, 1, {.duration = 1.0f / 120, .loop = LoopType::PingPong});
  tw.Step();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(objects[i]->transform().localPosition.x, cases[i].end) << "case " << i;
    EXPECT_FALSE(tweens().IsTweening(*objects[i])) << "case " << i;
  }
  // With two legs a frame, any time lost at the turn of a leg would add up over these frames and
  // move the object visibly off 0.
  tw.Step(100);
  EXPECT_NEAR(endless.transform().localPosition.x, 0, 1e-4);
  EXPECT_TRUE(tweens().IsTweening(endless));
}

TEST_F(TweenWorld, EndlessPingPongKeepsGoingAndNeverCompletes) {
  auto& o = Make("whisk");
  bool completed = false;
  // Leaving `loops` out makes the ping-pong endless, and an endless tween has no moment at which
  // its callback could be due.
  tweens().MoveLocalX(o, 1,
                      {.duration = 0.5f, .loop = LoopType::PingPong, .onCompleteCallback = [&] {
                         completed = true;
                       }});
  tw.Step(600 + 15);  // ten seconds: twenty legs, then a quarter of a forward one
  EXPECT_NEAR(o.transform().localPosition.x, 0.5f, 1e-3);
  EXPECT_TRUE(tweens().IsTweening(o));
  EXPECT_FALSE(completed);
}

TEST_F(TweenWorld, CompletionSendsTheOperationByNameAfterTheTargetIsReached) {
  auto& cake = Make("cake");
  auto& oven = Make("oven");
  auto& onCake = cake.AddComponent<Receiver>();
  auto& onOven = oven.AddComponent<Receiver>();
  int calls = 0;
  // Names an operation and gives a function as well; both must run. Without a target the message
  // goes to the tweened object itself.
  tweens().MoveLocalX(
      cake, 2, {.duration = 0.5f, .onComplete = "Done", .onCompleteCallback = [&] { ++calls; }});
  // Sends its message to another object, with a number. The cake's own Receiver must see nothing
  // of it, which the check that its lastArg is still 0 shows.
  tweens().ScaleTo(cake, {2, 2, 2},
                   {.duration = 0.5f,
                    .onComplete = "Got",
                    .onCompleteTarget = engine::Ref<GameObject>(oven),
                    .onCompleteArg = 7});
  // One frame before the end of the 30, so a completion that came early would be seen.
  tw.Step(29);
  EXPECT_EQ(onCake.done, 0);
  tw.Step(1);
  EXPECT_EQ(onCake.done, 1);
  EXPECT_EQ(onCake.xAtDone, 2);  // already at its target when told
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(onOven.done, 1);
  EXPECT_EQ(onOven.lastArg, 7);
  EXPECT_EQ(onCake.lastArg, 0);
  // One more second, to show that a completion is not repeated in later frames.
  tw.Step(60);
  EXPECT_EQ(onCake.done, 1);
  EXPECT_EQ(onOven.done, 1);
}

TEST_F(TweenWorld, CompletionThatNobodyRunsIsAnError) {
  auto& o = Make("bowl");
  auto& gone = Make("gone");
  // The bowl has no component with this operation. The mistake can only be noticed when the tween
  // ends, 6 frames on.
  tweens().MoveLocalX(o, 1, {.duration = 0.1f, .onComplete = "Sprinkle"});
  tweens().MoveLocalY(
      o, 1,
      {.duration = 0.1f, .onComplete = "Done", .onCompleteTarget = engine::Ref<GameObject>(gone)});
  // The target goes after the tween has started, so the tween holds a reference to an object that
  // is gone when the message is due.
  tw->Destroy(gone);
  tw.Step(6);
  EXPECT_TRUE(Logged("no component of 'bowl' ran 'Sprinkle'"));
  EXPECT_TRUE(Logged("the object to send 'Done' to is destroyed"));
  // Both moves still reach their targets: the errors concern the messages and not the motion.
  EXPECT_TRUE(Exactly(o.transform().localPosition, {1, 1, 0}));
}

TEST_F(TweenWorld, ZeroDurationAppliesAtOnceAndCallsBackInTheNextAdvance) {
  auto& o = Make("cherry");
  auto& receiver = o.AddComponent<Receiver>();
  float value = 0;
  // With no duration the end value is written in this call, before any step, while the message
  // waits for the next advance. That is why `done` is still 0 below.
  tweens().ScaleTo(o, {3, 3, 3}, {.duration = 0, .onComplete = "Done"});
  tweens().ValueTo(o, 0, 4, [&](float v) { value = v; }, {.duration = 0});
  EXPECT_TRUE(Exactly(o.transform().localScale, {3, 3, 3}));
  EXPECT_EQ(value, 4);
  EXPECT_EQ(receiver.done, 0);
  tw.Step();
  EXPECT_EQ(receiver.done, 1);
  EXPECT_FALSE(tweens().IsTweening(o));
}

// What the baking scenes start (slides, pulses, wobbles, fades), in either group and with a
// loop: at no duration, the end value is there when the starting call returns.
TEST_F(TweenWorld, ZeroDurationPutsEveryOperationOnItsEndInTheStartingCallInBothGroups) {
  // The rack is only shifted, so the world target (12, 0, 0) of the "move" case is (2, 0, 0) in
  // local terms.
  auto& parent = Make("rack", {10, 0, 0});
  // Here `start` takes the group and the options as arguments, so each row can run in both groups
  // and with either loop type.
  struct Case {
    const char* name;
    std::function<void(engine::Tweens&, GameObject&, const TweenOptions&)> start;
    std::function<Vector3(GameObject&)> read;
    Vector3 end;
  };
  auto local = [](GameObject& o) { return o.transform().localPosition; };
  const std::vector<Case> cases = {
      {"moveLocalX",
       [](auto& t, auto& o, auto& op) { t.MoveLocalX(o, 3.95f, op); },
       local,
       {3.95f, 1, 2}},
      {"moveLocalY",
       [](auto& t, auto& o, auto& op) { t.MoveLocalY(o, -2, op); },
       local,
       {0, -2, 2}},
      {"moveLocalZ", [](auto& t, auto& o, auto& op) { t.MoveLocalZ(o, 5, op); }, local, {0, 1, 5}},
      {"moveLocal",
       [](auto& t, auto& o, auto& op) {
         t.MoveLocal(o, {1, 2, 3}, op);
       },
       local,
       {1, 2, 3}},
      {"move",
       [](auto& t, auto& o, auto& op) {
         t.Move(o, {12, 0, 0}, op);
       },
       local,
       {2, 0, 0}},
      {"scaleTo",
       [](auto& t, auto& o, auto& op) {
         t.ScaleTo(o, {1.1f, 1.1f, 1}, op);
       },
       [](GameObject& o) { return o.transform().localScale; },
       {1.1f, 1.1f, 1}},
      {"rotateTo",
       [](auto& t, auto& o, auto& op) {
         t.RotateTo(o, {0, 0, 30}, op);
       },
       [](GameObject& o) { return o.transform().localEulerAngles; },
       {0, 0, 30}},
      {"shakeRotation",
       [](auto& t, auto& o, auto& op) {
         // A shake ends on the rotation it began with, so its end value is the untouched zero.
         t.ShakeRotation(o, {0, 0, 12}, op);
       },
       [](GameObject& o) { return o.transform().localEulerAngles; },
       {0, 0, 0}},
      {"fadeAlpha",
       [](auto& t, auto& o, auto& op) { t.FadeAlpha(o, 0.25f, op); },
       [](GameObject& o) {
         // Alpha is packed into x, so the same vector comparison serves this row too.
         return Vector3{o.GetComponent<engine::SpriteRenderer>()->color.a, 0, 0};
       },
       {0.25f, 0, 0}},
  };
  // Nine operations, two loop types and two groups make 36 runs.
  for (const bool second : {false, true})
    for (const LoopType loop : {LoopType::None, LoopType::PingPong})
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (second ? " in the second group" : "") +
                     (loop == LoopType::PingPong ? " ping-pong" : ""));
        auto& o = Make(c.name, {0, 1, 2}, &parent);
        // Every object gets a sprite, though only the fade uses it; the other rows ignore it.
        o.AddComponent<engine::SpriteRenderer>();
        auto& group = second ? tw->secondTweens() : tweens();
        // Lives for just one run. The callback holds a reference to it, so the step that fires it
        // has to come before the end of the loop body.
        bool completed = false;
        // The ping-pong is given no number of plays, yet with no duration it must complete once
        // instead of looping for ever.
        c.start(group, o,
                {.duration = 0, .loop = loop, .onCompleteCallback = [&] { completed = true; }});
        EXPECT_TRUE(Near(c.read(o), c.end));
        EXPECT_FALSE(completed);
        tw.Step();
        EXPECT_TRUE(completed);
        EXPECT_TRUE(Near(c.read(o), c.end));
        EXPECT_FALSE(group.IsTweening(o));
        tw->Destroy(o);
      }
}

TEST_F(TweenWorld, PauseKeepsProgressAndStopEndsEveryTweenOfTheObjectSilently) {
  auto& cup = Make("cup");
  auto& plate = Make("plate");
  auto& onCup = cup.AddComponent<Receiver>();
  // Two tweens run on the cup, a move and a scale, so that Pause, Resume and Stop on the object
  // must reach both.
  tweens().MoveLocalX(cup, 1, {.duration = 1, .onComplete = "Done"});
  int calls = 0;
  auto scale = tweens().ScaleTo(
      cup, {2, 2, 2},
      {.duration = 1, .onComplete = "Done", .onCompleteCallback = [&] { ++calls; }});
  auto other = tweens().MoveLocalX(plate, 1, {.duration = 1, .delay = 0.75f});
  tw.Step(30);
  // Pauses by object here and by handle on the next line. The scale's handle must report the pause
  // even though it was made through the object.
  tweens().Pause(cup);
  other.Pause();
  EXPECT_TRUE(scale.paused());
  tw.Step(120);
  EXPECT_NEAR(cup.transform().localPosition.x, 0.5f, 1e-4);
  EXPECT_EQ(plate.transform().localPosition.x, 0);  // paused in its delay
  // Paused tweens still belong to the object and are counted.
  EXPECT_EQ(tweens().Count(cup), 2);
  tweens().Resume(cup);
  other.Resume();
  // 15 frames take the cup from 0.5 to 0.75. For the plate they are the last 0.25 s of its 0.75 s
  // delay, so it is about to move but still at 0.
  tw.Step(15);
  EXPECT_NEAR(cup.transform().localPosition.x, 0.75f, 1e-4);
  EXPECT_NEAR(plate.transform().localPosition.x, 0, 1e-4);  // the rest of its delay is over

  // Ends the tweens where they are: no jump to the target and no completion. The position is noted
  // next and must not change again.
  tweens().Stop(cup);
  EXPECT_FALSE(tweens().IsTweening(cup));
  EXPECT_FALSE(scale.live());
  const Vector3 where = cup.transform().localPosition;
  tw.Step(60);
  EXPECT_TRUE(Exactly(cup.transform().localPosition, where));
  EXPECT_EQ(onCup.done, 0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(plate.transform().localPosition.x, 1);  // another object's tween is untouched

  // The same silence is expected when one tween is stopped through its handle.
  auto single = tweens().MoveLocalY(cup, 1, {.duration = 1, .onComplete = "Done"});
  tw.Step(10);
  single.Stop();
  tw.Step(60);
  EXPECT_EQ(onCup.done, 0);
  EXPECT_FALSE(single.live());
}

// The second group moves the same object independently: the first group's stop and pause
// on it leave the second group's tween running, and the other way round.
TEST_F(TweenWorld, TheSecondGroupIsUntouchedByTheFirstGroupsStopAndPause) {
  auto& cake = Make("cake", {4, 0, 0});
  auto& second = tw->secondTweens();
  int completed = 0;
  // The tween of the second group, and the one whose completion is counted. The first group works
  // on the same object at the same time.
  second.MoveLocal(cake, {0, 0, 0}, {.duration = 0.5f, .onCompleteCallback = [&] { ++completed; }});
  tweens().ScaleTo(cake, {2, 2, 2}, {.duration = 1});
  tw.Step(15);
  tweens().Pause(cake);
  tweens().Stop(cake);
  EXPECT_FALSE(tweens().IsTweening(cake));
  EXPECT_TRUE(second.IsTweening(cake));
  // With the 15 before, 31 frames, one more than the 0.5 s needs.
  tw.Step(16);
  EXPECT_TRUE(Exactly(cake.transform().localPosition, {0, 0, 0}));
  EXPECT_EQ(completed, 1);

  tweens().MoveLocalX(cake, 1, {.duration = 1});
  second.MoveLocalY(cake, 1, {.duration = 1});
  // The other way round: stopped before a single step, the second group's move leaves y at 0,
  // while x still goes to 1.
  second.Stop(cake);
  tw.Step(60);
  EXPECT_TRUE(Exactly(cake.transform().localPosition, {1, 0, 0}));
}

TEST_F(TweenWorld, ScaleFromJumpsAtOnceAndGrowsBackToTheObjectsScaleAfterTheDelay) {
  auto& o = Make("muffin");
  o.transform().localScale = {2, 2, 2};
  // The scale the object has now, 2, becomes the target, and the given one is written at once.
  // Waiting for the delay would show the full-size object for half a second first.
  tweens().ScaleFrom(o, {0, 0, 0}, {.duration = 0.5f, .delay = 0.5f});
  EXPECT_TRUE(Exactly(o.transform().localScale, {0, 0, 0}));
  tw.Step(30);
  EXPECT_TRUE(Near(o.transform().localScale, {0, 0, 0}));
  // Half of the 0.5 s after the delay: from 0 to 2, that is 1.
  tw.Step(15);
  EXPECT_TRUE(Near(o.transform().localScale, {1, 1, 1}));
  tw.Step(15);
  EXPECT_TRUE(Exactly(o.transform().localScale, {2, 2, 2}));
}

// The shake of one world, frame by frame (z angle).
std::vector<float> ShakeTrace(std::uint64_t seed) {
  // Every call builds a world of its own, so two traces share nothing but the seed.
  testing_support::TestWorld tw{{.seed = seed}};
  tw.LoadSceneText("Kitchen", R"({"objects": []})");
  auto& o = tw->CreateObject("cake");
  o.transform().localEulerAngles = {5, 0, 30};
  tw->tweens().ShakeRotation(o, {0, 0, 10}, {.duration = 0.5f});
  std::vector<float> trace;
  // One step more than the 30 frames of the shake, so the trace also shows the frame after its
  // end.
  for (int i = 0; i < 31; ++i) {
    tw.Step();
    trace.push_back(o.transform().localEulerAngles.z);
    EXPECT_EQ(o.transform().localEulerAngles.x, 5);  // no shake asked on x and y
    EXPECT_EQ(o.transform().localEulerAngles.y, 0);
  }
  return trace;
}

TEST(TweenShake, OffsetsDecayFollowTheWorldsSeedAndTheRotationIsRestored) {
  const auto trace = ShakeTrace(5);
  int moved = 0;
  // Leaves out the last entry, which lies after the end of the shake.
  for (std::size_t i = 0; i + 1 < trace.size(); ++i) {
    const float offset = std::abs(trace[i] - 30);
    // The part of the shake that is over after step i. The offset may reach at most 10 times what
    // remains: 5 degrees at i = 14 and nothing at i = 29.
    const float fraction = static_cast<float>(i + 1) / 30;
    EXPECT_LE(offset, 10 * (1 - fraction) + 1e-3f) << "frame " << i;
    // A shake may pass through its middle by chance, so not every frame has to show an offset.
    // More than 20 moved frames still rule out a shake that hardly moves.
    if (offset > 0.01f) ++moved;
  }
  EXPECT_GT(moved, 20);
  EXPECT_EQ(trace[29], 30);  // the last frame of the play
  EXPECT_EQ(trace[30], 30);
  // Compared float for float: the same seed must give the same shake, and another seed a different
  // one.
  EXPECT_EQ(ShakeTrace(5), trace);
  EXPECT_NE(ShakeTrace(6), trace);
}

TEST_F(TweenWorld, StoppingAShakePutsTheRotationBack) {
  auto& o = Make("tray");
  o.transform().localEulerAngles = {0, 0, 12};
  auto shake = tweens().ShakeRotation(o, {4, 4, 4}, {.duration = 1});
  tw.Step(10);
  // Unlike a stopped move, which stays where it is, a stopped shake restores the rotation from its
  // start. Otherwise the object would be left tilted at a random angle.
  shake.Stop();
  EXPECT_TRUE(Exactly(o.transform().localEulerAngles, {0, 0, 12}));
}

TEST_F(TweenWorld, AlphaFadesSpritesAndImagesOfTheObjectAndItsChildren) {
  auto& sign = Make("sign");
  auto& label = Make("label", {}, &sign);
  auto& lone = Make("lone");
  auto& loneChild = Make("loneChild", {}, &lone);
  auto& sprite = sign.AddComponent<engine::SpriteRenderer>();
  // Red, green and blue get different values, so a fade that wrote more than alpha would show at
  // the end.
  sprite.color = {1, 0.5f, 0.25f, 1};
  auto& image = label.AddComponent<engine::Image>();
  // The child starts at another alpha than its parent. Half-way to 0 they must stand at 0.25 and
  // 0.5, each on its own way and not on a shared value.
  image.color.a = 0.5f;
  auto& loneSprite = lone.AddComponent<engine::SpriteRenderer>();
  auto& childImage = loneChild.AddComponent<engine::Image>();

  tweens().FadeAlpha(sign, 0, {.duration = 1});
  // Reaches the object's own sprite only: from 1 to 0.1 it is at 0.55 half-way, and the child's
  // image keeps its alpha of 1.
  tweens().FadeAlpha(lone, 0.1f, {.duration = 1, .includeChildren = false});
  tw.Step(30);
  EXPECT_NEAR(sprite.color.a, 0.5f, 1e-4);  // each from its own alpha
  EXPECT_NEAR(image.color.a, 0.25f, 1e-4);
  EXPECT_NEAR(loneSprite.color.a, 0.55f, 1e-4);
  tw.Step(30);
  EXPECT_EQ(sprite.color, (engine::Color{1, 0.5f, 0.25f, 0}));
  EXPECT_EQ(image.color.a, 0);
  EXPECT_EQ(loneSprite.color.a, 0.1f);
  EXPECT_EQ(childImage.color.a, 1);
}

TEST_F(TweenWorld, TweensOfADestroyedObjectAreDroppedWithoutCallbacks) {
  auto& cookie = Make("cookie");
  auto& late = Make("late");
  auto& watcher = Make("watcher");
  // The receiver sits on an object that stays alive, so a message sent by mistake would really
  // arrive and be counted.
  auto& receiver = watcher.AddComponent<Receiver>();
  int calls = 0;
  const TweenOptions options{.duration = 0.5f,
                             .onComplete = "Done",
                             .onCompleteTarget = engine::Ref<GameObject>(watcher),
                             .onCompleteCallback = [&] { ++calls; }};
  auto handle = tweens().MoveLocalX(cookie, 1, options);
  // A copy with a delay, so that one object is destroyed while its tween plays and the other while
  // its tween still waits.
  TweenOptions delayed = options;
  delayed.delay = 1;
  tweens().ScaleTo(late, {2, 2, 2}, delayed);
  tw.Step(10);
  tw->Destroy(cookie);
  tw->Destroy(late);
  // The handle must be dead at once, before the next step.
  EXPECT_FALSE(handle.live());
  tw.Step(120);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(receiver.done, 0);
  // The records are gone too; otherwise tweens of destroyed objects would pile up.
  EXPECT_EQ(tweens().size(), 0u);
  handle.Stop();  // harmless on a dead handle
}

TEST(TweenFrame, ATweenStartedDuringAFrameMovesFromTheNextFrameOn) {
  testing_support::TestWorld tw{{.registerTypes = RegisterTypes}};
  tw.LoadSceneText("Kitchen",
                   R"({"objects": [{"id": "egg", "components": [{"type": "Starter"}]}]})");
  auto& egg = tw.Object("egg");
  EXPECT_EQ(egg.transform().localPosition.x, 0);  // started in this frame's Start
  // Exactly half-way after 15 steps, so the frame in which Start ran has added nothing. If it had,
  // x would be ahead by 1/30.
  tw.Step(15);
  EXPECT_NEAR(egg.transform().localPosition.x, 0.5f, 1e-4);
  // 29 steps in all, still running. The next one finishes the 0.5 s.
  tw.Step(14);
  EXPECT_TRUE(tw->tweens().IsTweening(egg));
  tw.Step(1);
  EXPECT_EQ(egg.transform().localPosition.x, 1);
  EXPECT_FALSE(tw->tweens().IsTweening(egg));
}

TEST_F(TweenWorld, CallbacksMayStartAndStopTweensWhileTweensAdvance) {
  auto& a = Make("a");
  auto& b = Make("b");
  int chained = 0;
  // On completion: back to 0 on the same object, stop b, and start enough tweens to make the
  // record vector grow under the running loop.
  tweens().MoveLocalX(a, 1, {.duration = 0.5f, .onCompleteCallback = [&] {
                               tweens().MoveLocalX(
                                   a, 0,
                                   {.duration = 0.5f, .onCompleteCallback = [&] { ++chained; }});
                               // Stops b's old tween before the loop gives it new ones. The stop
                               // must not carry over to tweens started after it, as the count of
                               // 100 below shows.
                               tweens().Stop(b);
                               for (int i = 0; i < 100; ++i)
                                 tweens().ValueTo(b, 0, 1, [](float) {}, {.duration = 0.1f});
                             }});
  tweens().MoveLocalX(b, 1, {.duration = 2});
  // A value tween that stops every tween of its owner from inside its own function.
  auto& c = Make("c");
  int seen = 0;
  // The function ends the tween it is being called from, so the code that called it must cope with
  // that record being stopped when the call returns. It is seen once and never again.
  tweens().ValueTo(c, 0, 1, [&](float) {
    ++seen;
    tweens().Stop(c);
  });
  tw.Step(30);
  EXPECT_EQ(a.transform().localPosition.x, 1);  // the new tween moves from the next frame
  EXPECT_EQ(tweens().Count(b), 100);
  const float bStopped = b.transform().localPosition.x;
  // The 100 value tweens last 0.1 s, 6 frames, and are over by now. The move on b was stopped, so
  // its position must not have changed.
  tw.Step(15);
  EXPECT_NEAR(a.transform().localPosition.x, 0.5f, 1e-4);
  EXPECT_EQ(b.transform().localPosition.x, bStopped);
  tw.Step(15);
  EXPECT_EQ(a.transform().localPosition.x, 0);
  EXPECT_EQ(chained, 1);
  EXPECT_EQ(seen, 1);
  // Everything started above, also from inside callbacks, has ended and been removed.
  EXPECT_EQ(tweens().size(), 0u);
}

TEST_F(TweenWorld, BadInputIsReportedAndNeverBreaksTheFrame) {
  auto& o = Make("jar");
  auto& gone = Make("gone");
  tw->Destroy(gone);
  // A refused start gives a handle that converts to false. The same holds for a target that is not
  // a number and for an empty function, below.
  EXPECT_FALSE(tweens().MoveLocalX(gone, 1));
  EXPECT_TRUE(Logged("tween on 'gone' not started: the object is destroyed"));
  EXPECT_FALSE(tweens().MoveLocal(o, {NAN, 0, 0}));
  EXPECT_FALSE(tweens().ValueTo(o, 0, 1, nullptr));

  // A duration that is not a number is none; a negative delay is none.
  tweens().MoveLocalX(o, 3, {.duration = NAN, .delay = -2});
  EXPECT_EQ(o.transform().localPosition.x, 3);
  // Whether a NaN prints with a sign depends on the platform, so either text will do.
  EXPECT_TRUE(Logged("duration nan taken as 0") || Logged("duration -nan taken as 0"));

  // An exception from the game's function must be caught and logged, or it would end the frame for
  // everything else.
  tweens().ValueTo(o, 0, 1, [](float) { throw std::runtime_error("jam spilled"); });
  auto& receiver = o.AddComponent<Receiver>();
  // The callback throws, but the named message must still be sent, which is why `done` is 1 below.
  tweens().MoveLocalY(o, 1, {.duration = 0.1f, .onComplete = "Done", .onCompleteCallback = [] {
                               throw std::runtime_error("lid stuck");
                             }});
  // The move needs 6 of these 10 frames. After them nothing may be left on the jar, the tween
  // whose function threw included.
  tw.Step(10);
  EXPECT_TRUE(Logged("jam spilled"));
  EXPECT_TRUE(Logged("lid stuck"));
  EXPECT_EQ(receiver.done, 1);
  EXPECT_FALSE(tweens().IsTweening(o));
}

TEST(TweenEase, EveryCurveStartsAtZeroAndEndsOnTargetExactly) {
  // Runs over the table of names, so a curve added there is checked without a change here.
  for (const auto& [name, ease] : engine::EnumNames<Ease>::values) {
    // Progress at or below 0, and NaN, give exactly 0; 1 and above give exactly the end value.
    // These are exact comparisons because the end of a tween has to land on its target.
    EXPECT_EQ(engine::EvaluateEase(ease, 0), 0) << name;
    EXPECT_EQ(engine::EvaluateEase(ease, -1), 0) << name;
    EXPECT_EQ(engine::EvaluateEase(ease, NAN), 0) << name;
    const float end = ease == Ease::Punch ? 0 : 1;  // a punch swings back to where it began
    EXPECT_EQ(engine::EvaluateEase(ease, 1), end) << name;
    EXPECT_EQ(engine::EvaluateEase(ease, 2), end) << name;
    // Near the ends the curve is close to them: no curve jumps at its last instant.
    EXPECT_NEAR(engine::EvaluateEase(ease, 0.9999f), end, 0.02f) << name;
  }
}

TEST(TweenEase, CurvesPassThroughTheirKnownValues) {
  // One point on a curve: progress and the eased value expected there.
  struct Point {
    Ease ease;
    float t, expected;
  };
  // Worked out by hand from the curves' definitions.
  const std::vector<Point> points = {
      {Ease::EaseInQuad, 0.5f, 0.25f},
      {Ease::EaseOutQuad, 0.5f, 0.75f},
      {Ease::EaseInOutQuad, 0.25f, 0.125f},
      {Ease::EaseInOutQuad, 0.75f, 0.875f},
      {Ease::EaseInCubic, 0.5f, 0.125f},
      {Ease::EaseOutCubic, 0.5f, 0.875f},
      {Ease::EaseInOutCubic, 0.25f, 0.0625f},
      {Ease::EaseInQuart, 0.5f, 0.0625f},
      {Ease::EaseOutQuart, 0.5f, 0.9375f},
      {Ease::EaseInOutQuart, 0.75f, 0.96875f},
      {Ease::EaseInQuint, 0.5f, 0.03125f},
      {Ease::EaseOutQuint, 0.5f, 0.96875f},
      {Ease::EaseInOutQuint, 0.75f, 0.984375f},
      {Ease::EaseInSine, 0.5f, 0.29289322f},
      {Ease::EaseOutSine, 0.5f, 0.70710678f},
      {Ease::EaseInOutSine, 0.5f, 0.5f},
      {Ease::EaseInExpo, 0.5f, 0.03125f},
      {Ease::EaseOutExpo, 0.5f, 0.96875f},
      {Ease::EaseInOutExpo, 0.25f, 0.015625f},
      {Ease::EaseInCirc, 0.5f, 0.13397460f},
      {Ease::EaseOutCirc, 0.5f, 0.86602540f},
      {Ease::EaseInOutCirc, 0.25f, 0.06698730f},
      {Ease::EaseInBack, 0.5f, -0.0876975f},
      {Ease::EaseOutBack, 0.5f, 1.0876975f},
      {Ease::EaseInOutBack, 0.25f, -0.0996818f},
      {Ease::EaseInOutBack, 0.5f, 0.5f},
      {Ease::EaseInElastic, 0.5f, -0.015625f},
      {Ease::EaseOutElastic, 0.5f, 1.015625f},
      {Ease::EaseInOutElastic, 0.25f, 0.0119694f},
      {Ease::EaseInBounce, 0.5f, 0.234375f},
      {Ease::EaseOutBounce, 0.5f, 0.765625f},
      {Ease::Spring, 0.5f, 1.0510158f},
      {Ease::Punch, 0.5f, -0.0270633f},
  };
  // The in and out curves mirror each other, out(t) = 1 - in(1 - t): the bounces at 0.5 give
  // 0.234375 and 0.765625, which add up to 1. An in-out curve is the in curve at half size and
  // then the out curve, so a cubic at 0.25 gives 0.125 / 2 = 0.0625.
  for (const auto& p : points)
    EXPECT_NEAR(engine::EvaluateEase(p.ease, p.t), p.expected, 1e-6f)
        << static_cast<int>(p.ease) << " at " << p.t;

  // Linear and the in-out bounce are exact.
  for (float t : {0.1f, 0.25f, 0.5f, 0.75f, 0.9f})
    EXPECT_EQ(engine::EvaluateEase(Ease::Linear, t), t);
  // Half of the in bounce at 0.5: 0.234375 / 2 = 0.1171875. At 0.75 it is 0.5 + 0.765625 / 2 =
  // 0.8828125. Floats hold these values exactly, so no tolerance is needed.
  EXPECT_EQ(engine::EvaluateEase(Ease::EaseInOutBounce, 0.25f), 0.1171875f);
  EXPECT_EQ(engine::EvaluateEase(Ease::EaseInOutBounce, 0.5f), 0.5f);
  EXPECT_EQ(engine::EvaluateEase(Ease::EaseInOutBounce, 0.75f), 0.8828125f);
}

TEST(TweenEase, ScenesNameEasesAndLoopTypes) {
  testing_support::TestWorld tw{{.registerTypes = RegisterTypes}};
  tw.LoadSceneText("Kitchen", R"({"objects": [
    {"id": "m", "components": [{"type": "Mover", "ease": "easeInOutBounce", "loop": "pingPong"}]},
    {"id": "n", "components": [{"type": "Mover", "ease": "easeOutBack", "loop": "loop"}]}]})");
  // The scene gave the values as text, so these fields show that each name was turned into its
  // enum value. Neither is the default of Mover.
  auto* m = tw.Object("m").GetComponent<Mover>();
  auto* n = tw.Object("n").GetComponent<Mover>();
  EXPECT_EQ(m->ease, Ease::EaseInOutBounce);
  EXPECT_EQ(m->loop, LoopType::PingPong);
  EXPECT_EQ(n->ease, Ease::EaseOutBack);
  EXPECT_EQ(n->loop, LoopType::Loop);

  // An unknown name fails the whole load instead of falling back to a default, and the log quotes
  // the word that was wrong.
  EXPECT_THROW(tw.LoadSceneText("Pantry", R"({"objects": [
    {"id": "m", "components": [{"type": "Mover", "ease": "bouncy"}]}]})"),
               std::runtime_error);
  EXPECT_TRUE(tw->log().Contains("unknown choice \"bouncy\""));

  // Every curve has one name, and the names are distinct.
  std::vector<std::string> names;
  // Each value must equal its place in the table, so the names have to stand in the enum's order,
  // starting at 0 and without gaps.
  for (const auto& [name, ease] : engine::EnumNames<Ease>::values) {
    EXPECT_EQ(static_cast<std::size_t>(ease), names.size()) << name;
    names.emplace_back(name);
  }
  // A curve added after the punch changes this line as well.
  EXPECT_EQ(names.back(), "punch");
  // adjacent_find compares only neighbours, so the names are sorted first to bring equal ones
  // together. Sorting has to wait until the check of the last name is done.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

}  // namespace
