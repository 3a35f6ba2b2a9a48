// Tap tests for components that poll input, the boolean preferences, the sound helper and
// the shuffle.
#include "game/interaction/utilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/audio.h"
#include "platform/engine/physics.h"
#include "platform/engine/prefs.h"
#include "tests/support/game_world.h"

namespace {

using engine::Vector2;
using game::Utilities;
using game::Utility;

// The screen centre (640, 360) is world (0, 0); 72 pixels a unit. The pad covers the centre,
// the other button lies 4 units right on layer 8.
constexpr const char* kScene = R"({"objects": [
  {"id": "cam", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"id": "pad", "components": [{"type": "BoxCollider2D", "size": [2, 2]}]},
  {"id": "other", "layer": 8, "position": [4, 0, 0],
   "components": [{"type": "BoxCollider2D", "size": [2, 2]}]},
  {"id": "probe", "position": [2.5, 0, 0],
   "components": [{"type": "BoxCollider2D", "size": [2, 2]}]},
  {"id": "sfx", "components": [{"type": "AudioSource", "playOnAwake": false}]}
]})";

// Test fingers are placed in screen pixels from here. The 72 pixels a unit come from the camera:
// orthographicSize 5 is half the height, so 10 units fill 720 pixels.
constexpr Vector2 kCentre{640, 360};

// GoogleTest builds a new fixture for each test, so fingers, the kept position and destroyed
// components do not carry over from one test to the next.
class UtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw.resources().AddClip({"Pop", 1.0f, {}});
    tw.LoadSceneText("HomePage", kScene);
  }
  // The pointer belongs to the world and is used here only for comparing or as an argument. Asking
  // for the base class Collider2D finds the scene's BoxCollider2D.
  const engine::Collider2D* Collider(const char* name) {
    return tw.Object(name).GetComponent<engine::Collider2D>();
  }
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
};

TEST_F(UtilityTest, ATapCountsOnlyForOneFingerInTheFrameItComesDown) {
  const auto* pad = Collider("pad");
  tw.FingerDown(kCentre);
  // A finger set down becomes visible to the queries in the frame this step runs, so the step has
  // to come before the first check.
  tw.Step();
  EXPECT_TRUE(Utility::isTouched(tw.world()));
  EXPECT_EQ(Utility::getTouched_Phase2D(tw.world(), 0), engine::TouchPhase::Began);
  EXPECT_TRUE(Utility::isClicked_2D(tw.world(), pad));
  EXPECT_TRUE(Utility::status(tw.world()));
  EXPECT_FALSE(Utility::isClicked_2D(tw.world(), Collider("other")));
  // The mask 1 << 8 holds just the bit of layer 8. The pad has no layer entry, so it is refused
  // although the finger is right on it.
  EXPECT_FALSE(Utility::isClicked_2Dlayer(tw.world(), pad, 1 << 8));

  // The same finger a frame later, moving or resting, is no tap.
  tw.FingerDown(kCentre + Vector2{10, 0});
  // A move of 10 pixels is about 0.14 units, still well inside the pad, which reaches 1 unit from
  // the centre. The refusals below therefore come from the touch phase, not from the place.
  tw.Step();
  EXPECT_NE(Utility::getTouched_Phase2D(tw.world(), 0), engine::TouchPhase::Began);
  EXPECT_EQ(Utility::touchPhase(tw.world()), engine::TouchPhase::Moved);
  EXPECT_FALSE(Utility::isClicked_2D(tw.world(), pad));
  EXPECT_FALSE(Utility::status(tw.world()));
  tw.FingerUp();
  tw.Step(2);

  // Two fingers coming down together are no tap either.
  tw.FingerDown(kCentre, 0);
  // 20 pixels up is still on the pad, so both fingers hit it and the number of fingers alone
  // decides the result.
  tw.FingerDown(kCentre + Vector2{0, 20}, 1);
  tw.Step();
  EXPECT_FALSE(Utility::isTouched(tw.world()));
  EXPECT_FALSE(Utility::isClicked_2D(tw.world(), pad));
  tw.FingerUp(0);
  tw.FingerUp(1);
  tw.Step(2);

  // A tap on empty space does not count as a click on "no collider".
  tw.FingerDown(kCentre + Vector2{0, 4 * 72});
  tw.Step();
  // The finger is at world (0, 4), above the pad's edge at y = 1, so nothing is hit. Comparing a
  // missing hit with a null collider by equality alone would report a click.
  EXPECT_FALSE(Utility::isClicked_2D(tw.world(), nullptr));
}

TEST_F(UtilityTest, PositionIsKeptWhenNoSingleFingerIsDown) {
  // Before any touch the kept position reads as zero.
  EXPECT_EQ(Utility::getPositionVector2(tw.world()), Vector2(0, 0));
  tw.FingerDown(kCentre + Vector2{72, 144});
  tw.Step();
  // The offset (72, 144) divided by 72 pixels a unit gives world (1, 2), hence the tolerance for
  // the conversion.
  const Vector2 p = Utility::getPositionVector2(tw.world());
  EXPECT_NEAR(p.x, 1, 1e-4f);
  EXPECT_NEAR(p.y, 2, 1e-4f);
  tw.FingerUp();
  tw.Step(2);
  EXPECT_EQ(Utility::getPositionVector2(tw.world()), p);
  tw.FingerDown(kCentre, 0);
  tw.FingerDown(kCentre, 1);
  tw.Step();
  // Both fingers are at the centre, which would read as (0, 0), so getting p = (1, 2) again shows
  // that a second finger blocks the update.
  EXPECT_EQ(Utility::getPositionVector2(tw.world()), p);
}

TEST_F(UtilityTest, OverlapAreaFindsCollidersOfTheLayerAroundTheProbe) {
  // The probe spans x 1.5 to 3.5 and the other button 3 to 5, so they share 3 to 3.5. The mask
  // keeps the probe from finding itself.
  EXPECT_EQ(Utility::getCollider2DFromOverlapArea(tw.world(), Collider("probe"), 1 << 8),
            Collider("other"));
  EXPECT_EQ(Utility::getCollider2DFromOverlapArea(tw.world(), Collider("probe"), 1 << 3), nullptr);
}

TEST_F(UtilityTest, PlaySfxSetsTheSourceUpAndIgnoresAMissingOne) {
  engine::Ref<engine::AudioSource> sfx(tw.Object("sfx").GetComponent<engine::AudioSource>());
  Utilities::PlaySFX(sfx, tw.resources().FindClip("Pop"), 0.4f, true);
  EXPECT_TRUE(sfx->isPlaying());
  EXPECT_EQ(sfx->clip, tw.resources().FindClip("Pop"));
  EXPECT_EQ(sfx->volume, 0.4f);
  EXPECT_TRUE(sfx->loop);
  // The Ref outlives the component it points to. The two calls below have no expectations: they
  // pass by returning without touching a source that is gone or was never given.
  tw->Destroy(*sfx);
  Utilities::PlaySFX(sfx, tw.resources().FindClip("Pop"), 1, false);
  Utilities::PlaySFX(nullptr, nullptr, 1, false);
}

TEST(UtilitiesPrefs, OnlyOneReadsAsTrue) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  auto& prefs = tw->prefs();
  Utilities::SetBool(prefs, "yes", true);
  Utilities::SetBool(prefs, "no", false);
  // SetBool writes 1 or 0, so a 2 has to be stored directly to show that GetBool accepts exactly 1
  // and not just any nonzero number.
  prefs.SetInt("two", 2);
  EXPECT_EQ(prefs.GetInt("yes"), 1);
  EXPECT_EQ(prefs.GetInt("no"), 0);
  // False is stored as a 0 under its key rather than by removing the key, though GetBool reads
  // both cases as false.
  EXPECT_TRUE(prefs.HasKey("no"));
  EXPECT_TRUE(Utilities::GetBool(prefs, "yes"));
  EXPECT_FALSE(Utilities::GetBool(prefs, "no"));
  EXPECT_FALSE(Utilities::GetBool(prefs, "two"));
  EXPECT_FALSE(Utilities::GetBool(prefs, "absent"));
}

// Gives 0 to n - 1 in order, or an empty list for 0. A negative n would turn into a huge size in
// the cast.
std::vector<int> Iota(int n) {
  std::vector<int> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

TEST(UtilitiesShuffle, KeepsThePermutationAndTheFirstPlaceOfShortLists) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  for (int n : {0, 1}) {
    auto v = Iota(n);
    Utilities::Shuffle(tw.world(), v);
    EXPECT_EQ(v, Iota(n));
  }
  auto ten = Iota(10);
  Utilities::Shuffle(tw.world(), ten);
  EXPECT_EQ(ten[0], 0);
  // A shuffle may by chance return the starting order, so this check relies on the draws this
  // world makes.
  EXPECT_NE(ten, Iota(10));
  EXPECT_TRUE(std::is_permutation(ten.begin(), ten.end(), Iota(10).begin()));

  // Any indexable list: a string of letters.
  std::string letters = "abcdefghijklmnopqrstuvwxyz";
  Utilities::Shuffle(tw.world(), letters);
  EXPECT_EQ(letters[0], 'a');
  // Sorting a copy must give the alphabet back, which shows that no letter was lost or doubled.
  std::string sorted = letters;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, "abcdefghijklmnopqrstuvwxyz");
}

TEST(UtilitiesShuffle, LongListsFinishAsPermutations) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  // 400 - 50 = 350 places for the strong pass: more than one byte can number.
  for (int n : {52, 305, 306, 400}) {
    SCOPED_TRACE(n);
    auto v = Iota(n);
    // Less 50, the lengths give 2, 255, 256 and 350 places, so the cases lie on both sides of what
    // one byte can number.
    Utilities::Shuffle(tw.world(), v);
    EXPECT_TRUE(std::is_permutation(v.begin(), v.end(), Iota(n).begin()));
    EXPECT_NE(v, Iota(n));
  }
}

TEST(UtilitiesShuffle, StrongDrawsStayInRangeAndReachEveryValue) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  for (std::uint64_t n : {1ull, 2ull, 3ull, 200ull, 255ull, 256ull, 350ull, 1ull << 40}) {
    SCOPED_TRACE(n);
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 600; ++i) {
      const auto k = Utilities::StrongUniform(tw.world(), n);
      // Stops at the first value out of range. The bounds tested include 1, where 0 is the sole
      // answer, and 1 << 40, which does not fit in 32 bits.
      ASSERT_LT(k, n);
      seen.insert(k);
    }
    if (n <= 3) {
      // With each draw below n, a set of n values means that all were reached. Larger bounds are
      // left out because 600 draws may miss some, and cannot cover 1 << 40.
      EXPECT_EQ(seen.size(), n);
    }
  }
}

}  // namespace
