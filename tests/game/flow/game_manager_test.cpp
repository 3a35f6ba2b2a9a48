// The game manager kept once across reloads and passing on the app-open close, the
// gameplay-events component's pop-up flag and sound switch, and the two tests a stored flag
// is read with.
#include "game/flow/game_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/flow/game_events.h"
#include "keys/prefs_keys.h"
#include "monetization/ads/ad_network_admob.h"
#include "platform/engine/prefs.h"
#include "platform/engine/world.h"
#include "tests/support/game_world.h"

namespace {

using game::GameEvents;
using game::GameManager;

// Checks state that outlives a single component: the one GameManager kept across loads, the pop-up
// flag held per world, the sound flag GameEvents sets on the manager, and flags stored in prefs.
// Each test builds its own world, loads a scene, changes a value through one object and reads the
// effect through another. Tests that reload register the scene by name first and load it again,
// which brings in a second manager that has to give way to the first.
TEST(GameManager, IsKeptOnceAcrossReloadsOfItsSceneWithItsValues) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  tw->scenes().AddScene("HomePage", nlohmann::json::parse(R"({"objects": [
    {"id": "gm", "name": "GameManager", "components": [{"type": "GameManager", "SfxSoundLevel": 0.8}]}
  ]})"));
  tw.LoadScene("HomePage");
  ASSERT_TRUE(GameManager::Instance.live());
  GameManager* first = GameManager::Instance.get();
  EXPECT_EQ(tw->time().targetFrameRate(), 60);
  EXPECT_TRUE(tw->screenNeverSleeps());
  // Differs from the 0.8 in the scene text, so a manager that was replaced, or filled from the
  // scene again, would be caught below.
  first->SfxSoundLevel = 0.25f;
  first->is_old_position = {1, 2, 3};

  // Moves the rate away from 60, so that finding 60 after the reloads proves that something wrote
  // it again.
  tw->time().SetTargetFrameRate(30);
  tw.LoadScene("HomePage");
  tw.LoadScene("HomePage");
  EXPECT_EQ(tw->FindObjectsOfType<GameManager>(true).size(), 1u);
  EXPECT_EQ(GameManager::Instance.get(), first);
  EXPECT_FLOAT_EQ(first->SfxSoundLevel, 0.25f);
  EXPECT_FLOAT_EQ(first->is_old_position.y, 2);
  // The copy that removed itself set the frame rate again.
  EXPECT_EQ(tw->time().targetFrameRate(), 60);
}

// The Admob adapter's app-open close reaches the handlers of the one manager, once, after a
// second manager brought by a reload removed itself too.
TEST(GameManager, PassesTheAppOpenCloseOnToItsHandlersOnce) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  tw->scenes().AddScene("HomePage", nlohmann::json::parse(R"({"objects": [
    {"id": "gm", "name": "GameManager", "components": [{"type": "GameManager"}]}]})"));
  tw.LoadScene("HomePage");
  int completed = 0;
  auto ticket = GameManager::Instance->OnAppOpenComplete.Subscribe([&] { ++completed; });
  tw.LoadScene("HomePage");
  // Raised directly on the adapter's static event, so no ad has to be shown. Had the removed
  // second manager stayed subscribed and passed the event on to the same handlers, the count would
  // be 2.
  monetization::AdNetworkAdmob::AppOpenCompleted.Raise();
  EXPECT_EQ(completed, 1);
}

TEST(GameEvents, StartClearsThePopUpFlagAndSoundOfOnNeedsSoundObjects) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  // IsPopUpOn returns a reference to the world's flag, so it can be set before any manager exists.
  // It starts true to make the clearing during the load visible.
  GameManager::IsPopUpOn(tw.world()) = true;
  tw.LoadSceneText("Scene2", R"({"objects": [
    {"id": "gm", "components": [{"type": "GameManager"}]},
    {"id": "quiet", "name": "Quiet", "components": [{"type": "GameEvents"}]},
    {"id": "loud", "name": "Loud", "components": [{"type": "GameEvents", "ObjSound": [{"ref": "music"}]}]},
    {"id": "music", "name": "Music"}
  ]})");
  EXPECT_FALSE(GameManager::IsPopUpOn(tw.world()));
  auto& quiet = *tw.Object("Quiet").GetComponent<GameEvents>();
  auto& loud = *tw.Object("Loud").GetComponent<GameEvents>();
  // Both components come from one scene, and the later one, "Loud", ends up as the Instance.
  EXPECT_EQ(GameEvents::Instance.get(), &loud);

  // "Quiet" has an empty ObjSound list, so its call changes nothing, not even the manager's flag.
  quiet.SoundOfOn(true);
  EXPECT_FALSE(GameManager::Instance->isSoundOf);
  loud.SoundOfOn(true);
  EXPECT_TRUE(GameManager::Instance->isSoundOf);
  // Find passes over inactive objects, so null here means switched off, not destroyed; the object
  // is found again once the sound is back on.
  EXPECT_EQ(tw->Find("Music"), nullptr);
  loud.SoundOfOn(false);
  EXPECT_NE(tw->Find("Music"), nullptr);

  quiet.BoolActive();
  EXPECT_TRUE(GameManager::IsPopUpOn(tw.world()));
  quiet.BoolDisable();
  EXPECT_FALSE(GameManager::IsPopUpOn(tw.world()));
}

// The sound objects must be switched even if there is no manager in the scene to keep isSoundOf.
TEST(GameEvents, SoundObjectsSwitchWithoutAGameManager) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  tw.LoadSceneText("Scene2", R"({"objects": [
    {"id": "events", "name": "Events", "components": [{"type": "GameEvents", "ObjSound": [{"ref": "music"}]}]},
    {"id": "music", "name": "Music"}
  ]})");
  tw.Object("Events").GetComponent<GameEvents>()->SoundOfOn(true);
  EXPECT_EQ(tw->Find("Music"), nullptr);
}

TEST(StoredFlags, ATwoIsSetForNotZeroReadersAndClearForEqualsOneReaders) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  auto& prefs = tw->prefs();
  struct Case {
    int stored;
    bool notZero, equalsOne;
  };
  // The two readers agree on 0 and 1 and part on other values: 2 and -1 count as set for NotZero
  // but as clear for EqualsOne. A flag therefore has to be read with the test that belongs to its
  // key.
  for (const Case c :
       {Case{2, true, false}, Case{1, true, true}, Case{0, false, false}, Case{-1, true, false}}) {
    SCOPED_TRACE(c.stored);
    prefs.SetInt(keys::kPrivacy, c.stored);
    prefs.SetInt(keys::kS2btn, c.stored);
    EXPECT_EQ(keys::NotZero(prefs, keys::kPrivacy), c.notZero);
    EXPECT_EQ(keys::EqualsOne(prefs, keys::kS2btn), c.equalsOne);
  }
  EXPECT_FALSE(keys::NotZero(prefs, keys::kNotificationBool));
  // Without a value written by this test, personalization reads as on, whereas the notification
  // flag above reads as clear. A stored 2 then turns it off.
  EXPECT_TRUE(keys::IsPersonalized(prefs));
  prefs.SetInt(keys::kUmpIsPersonalized, 2);
  EXPECT_FALSE(keys::IsPersonalized(prefs));
}

}  // namespace
