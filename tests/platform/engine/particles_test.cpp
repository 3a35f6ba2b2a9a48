// Particle systems: emission over a pass, looping, stopping, movement and game time.
#include "platform/engine/particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

using engine::ParticleSystem;

// Loads one scene with three particle systems and checks their counts, motion and play state at
// exact frames. The fixture reloads the scene for each test, so every test starts at time zero
// with the load-time bursts already out. Steps advance game time by a sixtieth of a second, which
// is what turns the durations, rates and lifetimes below into the expected counts.
constexpr const char* kScene = R"({"objects": [
  {"id": "p", "name": "Puff", "position": [1, 2, 0], "components": [
    {"type": "ParticleSystem", "duration": 1, "burstCount": 5, "emissionRate": 10,
     "startLifetime": 1.5, "startSpeed": 2, "startSize": 0.3, "startColor": "#ff000080"}]},
  {"id": "s", "name": "Sparkle", "components": [
    {"type": "ParticleSystem", "loop": true, "duration": 0.5, "burstCount": 4,
     "emissionRate": 0, "startLifetime": 0.25}]},
  {"id": "q", "name": "Still", "components": [
    {"type": "ParticleSystem", "playOnAwake": false, "burstCount": 2}]}
]})";

class ParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw.LoadSceneText("S", kScene);
    puff = tw.Object("Puff").GetComponent<ParticleSystem>();
    sparkle = tw.Object("Sparkle").GetComponent<ParticleSystem>();
  }
  // Owns the world that the two raw pointers below point into, so they are good only while it
  // lives and their objects exist.
  testing_support::TestWorld tw;
  ParticleSystem* puff = nullptr;
  ParticleSystem* sparkle = nullptr;
};

TEST_F(ParticlesTest, PlaysForItsDurationThenItsParticlesFinish) {
  // The burst came when the scene loaded; the rate adds 10 a second over the 1 s pass.
  EXPECT_TRUE(puff->isPlaying());
  EXPECT_EQ(puff->particleCount(), 5);
  tw.Step(30);
  EXPECT_EQ(puff->particleCount(), 10);
  // Frame 59 is just short of the 1 s pass: 5 from the burst and 9 from the rate. The next frame
  // adds the tenth and ends the pass.
  tw.Step(29);
  EXPECT_TRUE(puff->isPlaying());
  EXPECT_EQ(puff->particleCount(), 14);
  tw.Step();
  EXPECT_FALSE(puff->isPlaying());
  EXPECT_EQ(puff->particleCount(), 15);

  // Particles fly straight out from where they were born at the start speed.
  for (const auto& p : puff->particles()) {
    const float travelled = (p.position - engine::Vector3{1, 2, 0}).Length();
    EXPECT_NEAR(travelled, 2 * p.age, 1e-4f);
    EXPECT_FLOAT_EQ(p.size, 0.3f);
    EXPECT_EQ(p.color, (engine::Color{1, 0, 0, 128 / 255.0f}));
  }

  tw.Step(30);  // the burst has lived its 1.5 s
  EXPECT_EQ(puff->particleCount(), 10);
  // Frame 150 is 2.5 s, when the last particle, born at 1 s, reaches its 1.5 s lifetime.
  tw.Step(60);
  EXPECT_EQ(puff->particleCount(), 0);
  EXPECT_FALSE(puff->Drawable());
}

TEST_F(ParticlesTest, ALoopingSystemBurstsEveryPassUntilStopped) {
  EXPECT_EQ(sparkle->particleCount(), 4);
  tw.Step(15);  // the burst's 0.25 s are over
  EXPECT_EQ(sparkle->particleCount(), 0);
  tw.Step(15);  // a new pass
  EXPECT_EQ(sparkle->particleCount(), 4);
  // Frame 65 is in the third pass. The burst of frame 30 died at 45, so these 4 came at frame 60.
  tw.Step(35);
  EXPECT_TRUE(sparkle->isPlaying());
  EXPECT_EQ(sparkle->particleCount(), 4);

  tw.Object("Sparkle").SendMessage("Stop");
  EXPECT_FALSE(sparkle->isPlaying());
  EXPECT_EQ(sparkle->particleCount(), 4);  // live particles finish
  tw.Step(60);
  EXPECT_EQ(sparkle->particleCount(), 0);
}

TEST_F(ParticlesTest, PlayClearActivationAndTimeScale) {
  auto* still = tw.Object("Still").GetComponent<ParticleSystem>();
  EXPECT_FALSE(still->isPlaying());
  EXPECT_EQ(still->particleCount(), 0);
  EXPECT_TRUE(still->Call("Play"));
  EXPECT_TRUE(still->isPlaying());
  EXPECT_EQ(still->particleCount(), 2);
  // Clearing drops the live particles without ending the pass.
  still->Clear();
  EXPECT_EQ(still->particleCount(), 0);
  EXPECT_TRUE(still->isPlaying());

  tw.Step(10);
  // A copy, so later steps cannot change what is compared.
  const auto before = puff->particles();
  const float passTime = puff->time();
  tw->time().SetTimeScale(0);
  tw.Step(30);
  // Must hold before the loop indexes both lists.
  ASSERT_EQ(puff->particles().size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(puff->particles()[i].position, before[i].position);
  EXPECT_FLOAT_EQ(puff->time(), passTime);
  tw->time().SetTimeScale(1);

  // Switched off, the effect vanishes; switched on again, it plays again.
  tw.Object("Puff").SetActive(false);
  EXPECT_FALSE(puff->isPlaying());
  EXPECT_EQ(puff->particleCount(), 0);
  puff->gameObject().SetActive(true);
  EXPECT_TRUE(puff->isPlaying());
  // Only the new burst: the particles from before the switch-off do not return.
  EXPECT_EQ(puff->particleCount(), 5);
}

TEST_F(ParticlesTest, ARateFarPastWhatTheSystemHoldsFillsItAndNoMore) {
  // Checked by the scene check; a game that runs such a file anyway still plays on.
  puff->emissionRate = 1e30f;
  puff->maxParticles = 50;
  tw.Step();
  EXPECT_EQ(puff->particleCount(), 50);
  puff->maxParticles = 2000000000;  // more than a system ever holds
  tw.Step();
  EXPECT_EQ(puff->particleCount(), 100000);
  std::vector<std::string> problems;
  puff->CheckSetup(problems);
  EXPECT_EQ(problems, (std::vector<std::string>{"emissionRate cannot be above 100000 a second",
                                                "maxParticles cannot be above 100000"}));
}

TEST_F(ParticlesTest, DirectionsComeFromTheWorldsSeed) {
  // Builds a fresh world per call and reads the load-time burst's velocities without stepping, so
  // the seed is the only difference between calls.
  auto directions = [](std::uint64_t seed) {
    testing_support::TestWorld w{{.seed = seed}};
    w.LoadSceneText("S", kScene);
    std::vector<engine::Vector3> out;
    for (const auto& p : w.Object("Puff").GetComponent<ParticleSystem>()->particles())
      out.push_back(p.velocity);
    return out;
  };
  EXPECT_EQ(directions(7), directions(7));
  EXPECT_NE(directions(7), directions(8));
}

}  // namespace
