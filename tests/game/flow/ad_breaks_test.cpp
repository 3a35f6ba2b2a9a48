// The game manager's ad breaks behind the loading cover and the rewarded unlocks of locked
// items, against the real ads manager and simulated networks.
#include <gtest/gtest.h>

#include "game/flow/game_manager.h"
#include "game/flow/rewarded_video_ad_caller.h"
#include "platform/engine/particles.h"
#include "platform/engine/physics.h"
#include "platform/engine/ui.h"
#include "tests/monetization/ads/ads_fixture.h"

namespace {

using game::GameManager;
using game::RewardedVideoAdCaller;

// The game manager with its cover, and two locked cakes whose parents share a name.
constexpr const char* kKitchen = R"({"objects": [
  {"id": "gm", "name": "GameManager", "components": [
    {"type": "GameManager", "LoadingScreen": {"ref": "cover"}}]},
  {"id": "cover", "name": "LoadingCover", "active": false},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
  {"id": "fx", "name": "Chosen", "components": [{"type": "ParticleSystem", "playOnAwake": false, "loop": true}]},
  {"id": "cake1", "name": "PinkCake", "components": [{"type": "BoxCollider"}]},
  {"id": "btn1", "name": "PinkButton", "parent": "canvas", "components": [
    {"type": "RectTransform"}, {"type": "Image"},
    {"type": "Button", "onClick": [{"target": {"ref": "fx", "type": "ParticleSystem"}, "op": "Play"}]}]},
  {"id": "lock1", "name": "Lock", "parent": "cake1", "components": [
    {"type": "RewardedVideoAdCaller", "btn_obj": {"ref": "btn1"}}]},
  {"id": "cake2", "name": "PinkCake", "components": [{"type": "BoxCollider"}]},
  {"id": "lock2", "name": "Lock2", "parent": "cake2", "components": [{"type": "RewardedVideoAdCaller"}]}
]})";

// Plays interstitial breaks and rewarded unlocks in simulated time. A test that needs a particular
// ad outcome sets `profile` and then calls Open, which starts the world and loads the Kitchen
// scene; the test next asks for an ad and steps the clock to either side of a deadline. Breaks are
// judged by the cover, the MREC status and the interstitials shown, unlocks by the stored
// preference and the locks left in the scene.
class AdBreaks : public ads_test::AdsTest {
 protected:
  // Registers the scene by name so that a test can load it again later. Without ads the start-up
  // is skipped, which leaves no ad ready.
  void Open(bool withAds = true) {
    Start("", [](engine::PrefStore& prefs) { prefs.SetInt("UMP_initializeAds", 1); });
    if (withAds) StartUp(10);
    tw()->scenes().AddScene("Kitchen", nlohmann::json::parse(kKitchen));
    tw().LoadScene("Kitchen");
  }
  GameManager& gm() { return *GameManager::Instance.get(); }
  bool CoverUp() { return gm().LoadingScreen->activeSelf(); }
  // Adds both networks, so a test does not depend on which one serves. The two-style loop expects
  // 1 in both passes, so the counts must restart with Open.
  std::size_t Shown() {
    return Count("applovin", "ShowInterstitial") + Count("admob", "ShowInterstitialAd");
  }
  RewardedVideoAdCaller& Lock(const char* name) {
    return *tw().Object(name).GetComponent<RewardedVideoAdCaller>();
  }
  engine::BoxCollider& Collider(int index) {
    return *tw()->FindObjectsOfType<engine::BoxCollider>().at(index);
  }
};

TEST_F(AdBreaks, ACoveredBreakShowsTheCoverASecondBeforeTheAdAndDropsItHalfASecondAfter) {
  Open();
  gm().ShowInterStatialAds(0, "Kitchen_inter", {}, 0);
  EXPECT_TRUE(CoverUp());
  // The ask is due at 1.0 s: 0.95 falls just before it, 1.05 just after, and 1.55 just past the
  // cover's drop at 1.5.
  tw().StepSeconds(0.95);
  EXPECT_EQ(Shown(), 0u);
  tw().StepSeconds(0.1);
  EXPECT_EQ(Shown(), 1u);
  EXPECT_TRUE(CoverUp());
  tw().StepSeconds(0.5);
  EXPECT_FALSE(CoverUp());
}

TEST_F(AdBreaks, TheCoverGoesHalfASecondAfterTheAskAndTheBreakEndsASecondLater) {
  // The player keeps the ad open past the break's own end.
  profile.applovin.closeAfter = profile.admob.closeAfter = 5;
  struct Case {
    int style;
    double askedAt;  // the covered break shows its cover a second before asking
  };
  for (const Case& c : {Case{0, 1.0}, Case{1, 0.0}}) {
    SCOPED_TRACE(c.style);
    Open();
    // The end of a break clears this status, so setting it first makes it the sign that the break
    // is still open.
    ads().MrecStatus = true;
    gm().LoadingScreen->SetActive(true);  // an uncovered break behind the loading overlay
    gm().ShowInterStatialAds(c.style, "Kitchen_inter", {}, 0);
    // For style 0 the checks fall at 1.45, 1.55, 2.45 and 2.55 s, around the cover's drop at 1.5
    // and the end at 2.5. Style 1 asks at once, so its checks come a second earlier.
    tw().StepSeconds(c.askedAt + 0.45);
    EXPECT_EQ(Shown(), 1u);
    EXPECT_TRUE(CoverUp());
    tw().StepSeconds(0.1);
    EXPECT_FALSE(CoverUp());
    EXPECT_TRUE(ads().MrecStatus);  // the break is still open
    tw().StepSeconds(0.9);
    EXPECT_TRUE(ads().MrecStatus);
    tw().StepSeconds(0.1);
    EXPECT_FALSE(ads().MrecStatus);
  }
}

TEST_F(AdBreaks, ABreakEndsOnceWhicheverEndComesFirst) {
  // The ad closes before the routine's own end: that end must then change nothing.
  profile.applovin.closeAfter = profile.admob.closeAfter = 0.2;
  Open();
  ads().MrecStatus = true;
  gm().ShowInterStatialAds(1, "Kitchen_inter", {}, 0);
  tw().StepSeconds(0.4);
  EXPECT_FALSE(ads().MrecStatus);  // ended by the close
  // Reaches 1.0 s, between the routine's cover step at 0.5 and its last step at 1.5, so only the
  // last step could still undo what is raised next.
  tw().StepSeconds(0.6);
  // Something shows the cover and the MREC again before the routine's last step.
  gm().LoadingScreen->SetActive(true);
  ads().MrecStatus = true;
  tw().StepSeconds(1);
  EXPECT_TRUE(CoverUp());
  EXPECT_TRUE(ads().MrecStatus);
  gm().HandleAfterAdCompletion();
  EXPECT_TRUE(CoverUp());
  EXPECT_TRUE(ads().MrecStatus);
}

TEST_F(AdBreaks, AnUncoveredBreakAsksAtOnce) {
  Open();
  gm().ShowInterStatialAds(1, "Kitchen_inter", {}, 0);
  EXPECT_EQ(Shown(), 1u);
  EXPECT_FALSE(CoverUp());
}

TEST_F(AdBreaks, WithoutAnAdReadyTheBreakEndsAtOnceAndOnlyHidesTheMrec) {
  Open(/*withAds=*/false);
  ads().MrecStatus = true;
  gm().ShowInterStatialAds(0, "Kitchen_inter", {}, 0);
  EXPECT_FALSE(CoverUp());
  EXPECT_FALSE(ads().MrecStatus);
  // Runs past 2.5 s, when a covered break would have ended, so a late cover or ad would be caught.
  tw().StepSeconds(3);
  EXPECT_FALSE(CoverUp());
  EXPECT_EQ(Shown(), 0u);
}

TEST_F(AdBreaks, HidingTheMrecWaitsAndLeavesItWhileTheCoverIsUp) {
  for (bool coverUp : {true, false}) {
    SCOPED_TRACE(coverUp);
    Open(false);
    ads().MrecStatus = true;
    gm().HideMrec();
    // Set after the call, so what counts is the cover at the end of the wait, not when hiding was
    // asked for. The wait ends between 0.6 and 0.8 s.
    gm().LoadingScreen->SetActive(coverUp);
    tw().StepSeconds(0.6);
    EXPECT_TRUE(ads().MrecStatus);
    tw().StepSeconds(0.2);
    EXPECT_EQ(ads().MrecStatus, coverUp);
  }
}

TEST_F(AdBreaks, ARewardUnlocksAndChoosesTheItemAndEveryItemOfThatName) {
  Open();
  auto* pinkButton = tw().Object("PinkButton").GetComponent<engine::Button>();
  EXPECT_FALSE(pinkButton->interactable);
  EXPECT_FALSE(Collider(0).enabled());
  EXPECT_TRUE(tw()->log().Contains("Make Parent button Disable Or draging etc.."));

  Lock("Lock").WatchRewardedVideo();
  tw().StepSeconds(5);
  // The unlock is stored under the name of the lock's parent, which both cakes share, so one
  // reward covers the two.
  EXPECT_EQ(tw()->prefs().GetInt("PinkCake", 0), 1);
  EXPECT_TRUE(pinkButton->interactable);
  // The button's click plays this effect; with playOnAwake off, it would otherwise stay still, and
  // looping keeps it running until the check.
  EXPECT_TRUE(tw().Object("Chosen").GetComponent<engine::ParticleSystem>()->isPlaying());
  EXPECT_EQ(tw()->Find("Lock"), nullptr);
  EXPECT_NE(tw()->Find("Lock2"), nullptr);  // the twin opens when its lock next starts

  // The scene again: both cakes free at once, and nothing is chosen for the player.
  tw().LoadScene("Kitchen");
  EXPECT_EQ(tw()->Find("Lock"), nullptr);
  EXPECT_EQ(tw()->Find("Lock2"), nullptr);
  EXPECT_TRUE(tw().Object("PinkButton").GetComponent<engine::Button>()->interactable);
  EXPECT_TRUE(Collider(0).enabled());
  EXPECT_TRUE(Collider(1).enabled());
  EXPECT_FALSE(tw().Object("Chosen").GetComponent<engine::ParticleSystem>()->isPlaying());
}

TEST_F(AdBreaks, AnUnlockSurvivesARestart) {
  testing_support::TempFolder data;
  Open();
  Lock("Lock").WatchRewardedVideo();
  tw().StepSeconds(5);
  // The preferences must be on disk before the copy, because copy_file throws when its source does
  // not exist.
  tw()->prefs().Save();
  ASSERT_TRUE(tw()->prefs().Flush());
  const auto saved = tw().dataDir() / "prefs.json";
  std::filesystem::copy_file(saved, data.path() / "prefs.json");

  Stop();
  auto options = testing_support::GameWorldOptions();
  // The new world's folder holds just the copied file, so the open lock can come only from what
  // was saved.
  options.dataDir = data.path();
  testing_support::TestWorld again(options);
  again.LoadSceneText("Kitchen", kKitchen);
  EXPECT_EQ(again->Find("Lock"), nullptr);
  EXPECT_TRUE(again.Object("PinkButton").GetComponent<engine::Button>()->interactable);
}

TEST_F(AdBreaks, ARewardForALockThatLeftWithItsSceneIsStillKept) {
  Open();
  Lock("Lock").WatchRewardedVideo();
  // The scene is replaced before the clock is stepped on, so the reward finds the lock and its
  // button gone.
  tw().LoadSceneText("Elsewhere", R"({"objects": []})");
  tw().StepSeconds(5);
  EXPECT_EQ(tw()->prefs().GetInt("PinkCake", 0), 1);
  EXPECT_FALSE(tw()->log().Contains("the unlock stopped half-way"));
}

TEST_F(AdBreaks, NoRewardNoUnlock) {
  profile.applovin.earnReward = false;
  profile.admob.earnReward = false;
  Open();
  Lock("Lock").WatchRewardedVideo();
  tw().StepSeconds(5);
  // Checks for the key itself, so even a stored 0 would fail.
  EXPECT_FALSE(tw()->prefs().HasKey("PinkCake"));
  EXPECT_NE(tw()->Find("Lock"), nullptr);
}

}  // namespace
