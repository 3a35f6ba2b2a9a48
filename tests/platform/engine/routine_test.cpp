// Step-wise routines, delayed invocations and the time they follow.
#include "platform/engine/routine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

using engine::Component;
using engine::Routine;
using engine::RoutineOf;

// The routines append to log as they advance, so comparing it shows both how far a routine got and
// in which order several ran. Whatever stands before the first co_await runs inside StartRoutine.
class Stepper : public Component {
 public:
  std::vector<std::string> log;
  bool flag = false;

  Routine Game(float seconds) {
    log.push_back("begin");
    co_await engine::WaitForSeconds{seconds};
    log.push_back("game");
  }
  Routine Real(float seconds) {
    co_await engine::WaitForSecondsRealtime{seconds};
    log.push_back("real");
  }
  Routine Frames() {
    log.push_back("f0");
    co_await engine::NextFrame{};
    log.push_back("f1");
    co_await engine::EndOfFrame{};
    log.push_back("end");
  }
  Routine Until() {
    co_await engine::WaitUntil{[this] { return flag; }};
    log.push_back("until");
  }
  // Conditions that own what they look at (a shared flag), made as named variables.
  Routine UntilShared(std::shared_ptr<bool> done) {
    engine::WaitWhile notYet{[done] { return !*done; }};
    co_await std::move(notYet);
    log.push_back("while");
    engine::WaitUntil ready{[done] { return *done; }};
    co_await std::move(ready);
    // The test expects 3 here: its own pointer, the copy in this routine's parameter and one still
    // held by a condition.
    log.push_back("until shared " + std::to_string(done.use_count()));
  }
  RoutineOf<int> Answer() {
    co_await engine::NextFrame{};
    co_return 42;
  }
  Routine Nested() {
    const int v = co_await Answer();
    log.push_back("answer " + std::to_string(v));
    co_await Game(0.5f);
    log.push_back("after nested");
  }
  // Waits a frame first, so the error comes out of a resume in the frame loop and not out of the
  // StartRoutine call.
  Routine Throws() {
    co_await engine::NextFrame{};
    throw std::runtime_error("burnt cake");
  }
  Routine Named() {
    log.push_back("named");
    co_await engine::WaitForSeconds{1};
    log.push_back("named done");
  }
  // The name is taken by value because the routine goes on after the caller's argument is gone; a
  // reference would dangle after the wait.
  Routine OneFrame(std::string name) {
    co_await engine::NextFrame{};
    log.push_back(name);
  }
  // Starts another routine from inside the condition it waits on.
  Routine StartsWhileTested() {
    // Each test of the condition starts another Game, so it returns true at once to be tested a
    // single time.
    co_await engine::WaitUntil{[this] {
      StartRoutine(Game(10));
      return true;
    }};
    log.push_back("tested");
  }
  void Tick() { log.push_back("tick"); }
};

void RegisterTypes(engine::Registry& r) {
  // StartRoutine("Named") and Invoke("Tick") find their methods through these entries; "Missing"
  // has none and is refused.
  r.Add<Stepper>("Stepper").Op("Named", &Stepper::Named).Op("Tick", &Stepper::Tick);
}

constexpr const char* kScene = R"({"objects": [
  {"id": "s", "name": "Stepper", "components": [{"type": "Stepper"}]}]})";

class Routines : public ::testing::Test {
 protected:
  void SetUp() override {
    tw.LoadSceneText("S", kScene);
    s = tw.Object("Stepper").GetComponent<Stepper>();
  }
  testing_support::TestWorld tw{{.registerTypes = RegisterTypes}};
  Stepper* s = nullptr;
};

TEST_F(Routines, FirstStepRunsInsideTheStartCall) {
  auto handle = s->StartRoutine(s->Game(1), "game");
  EXPECT_EQ(s->log, std::vector<std::string>{"begin"});
  EXPECT_TRUE(handle.running());
  // A step is 1/60 s of game time, so the wait of 1 s is still open after 59 steps and ends with
  // the 60th.
  tw.Step(59);
  EXPECT_EQ(s->log.size(), 1u);
  tw.Step(1);
  EXPECT_EQ(s->log.back(), "game");
  EXPECT_FALSE(handle.running());
}

TEST_F(Routines, TimeScaleZeroFreezesGameWaitsInvocationsAndFixedStepsButNotRealWaits) {
  s->StartRoutine(s->Game(0.5f));
  s->StartRoutine(s->Real(0.5f));
  s->Invoke("Tick", 0.5f);
  tw->time().SetTimeScale(0);
  const double fixedBefore = tw->time().fixedTime();
  // Two seconds pass in real time and none in game time: the realtime wait of 0.5 s ends, while
  // the game wait and the invocation still have their full 0.5 s ahead, which the later
  // StepSeconds(0.5) supplies.
  tw.StepSeconds(2);
  EXPECT_EQ(s->log, (std::vector<std::string>{"begin", "real"}));
  EXPECT_EQ(tw->time().fixedTime(), fixedBefore);
  tw->time().SetTimeScale(1);
  tw.StepSeconds(0.5);
  // Due invocations run before due routines in the same frame.
  EXPECT_EQ(s->log, (std::vector<std::string>{"begin", "real", "tick", "game"}));
}

TEST_F(Routines, FramesEndOfFrameAndConditions) {
  s->StartRoutine(s->Frames());
  s->StartRoutine(s->Until());
  EXPECT_EQ(s->log, std::vector<std::string>{"f0"});
  tw.Step();  // next frame resumes in the routine step, then the end of that frame
  EXPECT_EQ(s->log, (std::vector<std::string>{"f0", "f1", "end"}));
  s->flag = true;
  tw.Step();
  EXPECT_EQ(s->log.back(), "until");
}

TEST_F(Routines, ConditionsThatOwnTheirStateKeepItAliveUntilTheyAreDone) {
  auto done = std::make_shared<bool>(false);
  s->StartRoutine(s->UntilShared(done));
  tw.Step(3);
  EXPECT_TRUE(s->log.empty());
  EXPECT_GE(done.use_count(), 2);
  *done = true;
  tw.Step(3);
  // The routine's own copy and the waits' copies are gone once it has ended.
  EXPECT_EQ(s->log, (std::vector<std::string>{"while", "until shared 3"}));
  EXPECT_EQ(done.use_count(), 1);
}

TEST_F(Routines, ARoutineStartedWhileAConditionIsTestedLeavesTheRestOfThePassInPlace) {
  // The first ends in the pass, the second's condition starts a routine: the third must
  // still be resumed in that same pass.
  s->StartRoutine(s->OneFrame("first"));
  s->StartRoutine(s->StartsWhileTested());
  s->StartRoutine(s->OneFrame("third"));
  tw.Step();
  // The begin comes from the Game started inside the condition, between the two neighbours; its
  // wait of 10 s is still open when the test ends.
  EXPECT_EQ(s->log, (std::vector<std::string>{"first", "begin", "tested", "third"}));
}

TEST_F(Routines, NestedRoutinesProduceValuesAndRunToTheirEnd) {
  s->StartRoutine(s->Nested());
  // One step is enough for three things: Answer's frame wait ends, its 42 is handed to Nested, and
  // Nested goes straight on into Game, whose begin is logged in the same step.
  tw.Step();
  EXPECT_EQ(s->log, (std::vector<std::string>{"answer 42", "begin"}));
  tw.StepSeconds(0.5);
  EXPECT_EQ(s->log, (std::vector<std::string>{"answer 42", "begin", "game", "after nested"}));
}

TEST_F(Routines, StopByNameAllDeactivationAndDestroy) {
  s->StartRoutine("Named");
  s->StartRoutine(s->Game(1), "other");
  EXPECT_EQ(tw->routines().count(), 2u);
  s->StopRoutine("Named");
  EXPECT_EQ(tw->routines().count(), 1u);
  s->StopAllRoutines();
  EXPECT_EQ(tw->routines().count(), 0u);

  s->StartRoutine("Named");
  // Deactivation drops the routines at once: the count is 0 before another step is made.
  tw.Object("Stepper").SetActive(false);
  EXPECT_EQ(tw->routines().count(), 0u);
  // 1.5 s is past the waits of 1 s, so a routine that had survived its stop would show up in the
  // log as "named done" or "game".
  tw.StepSeconds(1.5);
  EXPECT_EQ(s->log, (std::vector<std::string>{"named", "begin", "named"}));

  // An inactive object cannot start routines; a destroyed one loses them.
  EXPECT_FALSE(s->StartRoutine("Named").running());
  s->gameObject().SetActive(true);
  s->StartRoutine("Named");
  tw->Destroy(s->gameObject());
  EXPECT_EQ(tw->routines().count(), 0u);
}

TEST_F(Routines, AnErrorEndsOnlyThatRoutine) {
  // The name given here is what the log line quotes. Game is started second and must still finish,
  // although the first routine fails in a frame they share.
  s->StartRoutine(s->Throws(), "throws");
  s->StartRoutine(s->Game(0.1f));
  tw.StepSeconds(0.2);
  EXPECT_TRUE(tw->log().Contains("routine 'throws' of 'Stepper' ended by an error: burnt cake"));
  EXPECT_EQ(s->log.back(), "game");
}

TEST_F(Routines, InvocationsOnceRepeatingCancelledAndDyingWithTheirComponent) {
  s->InvokeRepeating("Tick", 0.5f, 0.25f);
  EXPECT_TRUE(s->IsInvoking("Tick"));
  // The extra 0.01 s keeps the call due at 1.0 clear of rounding; the next would be due at 1.25.
  tw.StepSeconds(1.01);  // 0.5, 0.75, 1.0
  EXPECT_EQ(std::count(s->log.begin(), s->log.end(), "tick"), 3);
  s->CancelInvoke("Tick");
  EXPECT_FALSE(s->IsInvoking());
  s->Invoke("Tick", 0.1f);
  s->Invoke("Missing", 0.1f);
  EXPECT_TRUE(tw->log().Contains("cannot invoke 'Missing'"));
  // Only Tick is waiting: the unknown name was logged and not scheduled.
  EXPECT_EQ(tw->scheduler().count(), 1u);
  tw->Destroy(*s);
  tw.StepSeconds(0.5);
  EXPECT_EQ(tw->scheduler().count(), 0u);
}

TEST(Time, LargestFrameTimeAndFixedSteps) {
  testing_support::TestWorld tw;
  tw.backend().SetFrameSeconds(1.0);  // a stall: game time advances by at most 1/3 s
  tw.Step();
  EXPECT_FLOAT_EQ(tw->time().deltaTime(), 1.0f / 3.0f);
  EXPECT_DOUBLE_EQ(tw->time().realtimeSinceStartup(), 1.0);
  // The fixed steps follow the capped time: 1/3 s holds 16 whole steps of 0.02 s, and the rest,
  // about 0.013 s, is too short for another.
  EXPECT_NEAR(tw->time().fixedTime(), 0.32, 1e-6);  // 16 fixed steps of 0.02 s
  // A negative scale is held at 0, so time can stop but not run backwards.
  tw->time().SetTimeScale(-2);
  EXPECT_EQ(tw->time().timeScale(), 0.0f);
}

}  // namespace
