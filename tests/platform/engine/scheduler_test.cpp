// Delayed invocations: their order, the frame they run in, repeating ones without drift, and
// operations that schedule more while the invocation step runs.
#include "platform/engine/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

using engine::Component;

// Notes every operation it runs, with the frame it ran in.
class Clock : public Component {
 public:
  std::vector<std::string> ran;
  std::vector<std::uint64_t> frames;
  int ticks = 0;
  bool invokeFromUpdate = false;
  int fanOut = 0;  // how many invocations "Spread" schedules

  void Note(const std::string& op) {
    ran.push_back(op);
    frames.push_back(world().time().frameCount());
  }
  void Update() override {
    if (!invokeFromUpdate) return;
    invokeFromUpdate = false;
    Note("update");
    Invoke("A", 0);
  }
  void A() { Note("A"); }
  void B() { Note("B"); }
  void C() { Note("C"); }
  void D() { Note("D"); }
  void Tick() { ++ticks; }
  // Schedules a burst of invocations from inside the invocation step.
  void Spread() {
    Note("Spread");
    for (int i = 0; i < fanOut; ++i) Invoke("Tick", 0.5f);
  }
};

void RegisterTypes(engine::Registry& r) {
  r.Add<Clock>("Clock")
      .Op("A", &Clock::A)
      .Op("B", &Clock::B)
      .Op("C", &Clock::C)
      .Op("D", &Clock::D)
      .Op("Tick", &Clock::Tick)
      .Op("Spread", &Clock::Spread);
}

class Invocations : public ::testing::Test {
 protected:
  void SetUp() override {
    tw.LoadSceneText("S", R"({"objects": [{"id": "c", "name": "Clock",
                                            "components": [{"type": "Clock"}]}]})");
    c = tw.Object("Clock").GetComponent<Clock>();
  }
  testing_support::TestWorld tw{{.registerTypes = RegisterTypes}};
  Clock* c = nullptr;
};

TEST_F(Invocations, SameDelayRunsInTheOrderMadeAndALongFrameRunsTheEarliestFirst) {
  // Enough of them that an order left to the sort would come out shuffled.
  std::vector<std::string> made;
  for (int i = 0; i < 24; ++i) made.push_back(std::string(1, "DCAB"[i % 4]));
  for (const auto& op : made) c->Invoke(op, 0.1f);
  tw.StepSeconds(0.2);
  EXPECT_EQ(c->ran, made);

  // All three fall due inside one frame of 0.3 s: by due time, not by the order made.
  c->ran.clear();
  c->Invoke("D", 0.25f);
  c->Invoke("B", 0.05f);
  c->Invoke("A", 0.15f);
  tw.backend().SetFrameSeconds(0.3);
  tw.Step();
  EXPECT_EQ(c->ran, (std::vector<std::string>{"B", "A", "D"}));
}

TEST_F(Invocations, NoDelayFromAnUpdateRunsInTheNextFrame) {
  c->invokeFromUpdate = true;
  tw.Step();
  ASSERT_EQ(c->ran, std::vector<std::string>{"update"});
  tw.Step();
  ASSERT_EQ(c->ran, (std::vector<std::string>{"update", "A"}));
  EXPECT_EQ(c->frames[1], c->frames[0] + 1);
}

TEST_F(Invocations, RepeatingKeepsItsRateWhateverTheFrameTime) {
  // Ticks at 0, 0.1, ..., 3.0 s: 31 due within 3 s of 0.03 s frames; a rate counted from the
  // frame a tick ran in instead of from its due time would drift to about 25.
  tw.backend().SetFrameSeconds(0.03);
  c->InvokeRepeating("Tick", 0, 0.1f);
  tw.Step(100);
  EXPECT_GE(c->ticks, 29);
  EXPECT_LE(c->ticks, 31);
}

TEST_F(Invocations, AnOperationMaySchedulePlentyWhileTheStepRuns) {
  // The first due operation schedules far more than the step had room for; the rest of the
  // due ones still run, once each and in order, and the new ones wait for their own time.
  c->fanOut = 200;
  c->Invoke("Spread", 0.1f);
  c->Invoke("A", 0.1f);
  c->Invoke("B", 0.1f);
  c->Invoke("C", 0.1f);
  c->Invoke("D", 0.1f);
  tw.StepSeconds(0.2);
  EXPECT_EQ(c->ran, (std::vector<std::string>{"Spread", "A", "B", "C", "D"}));
  EXPECT_EQ(c->ticks, 0);
  EXPECT_EQ(tw->scheduler().count(), 200u);
  tw.StepSeconds(0.5);
  EXPECT_EQ(c->ticks, 200);
  EXPECT_EQ(tw->scheduler().count(), 0u);
}

}  // namespace
