// The shipped first half of the kitchen as a child plays it: each scene's walkthrough (taps and
// drags along real paths, no direct calls) from its first frame to its hand-over, the ad break
// of the mixing machine, and the music under the menu and the kitchen with both sound switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/flow/loading_in_game.h"
#include "game/interaction/trigger_script.h"
#include "game/kitchen/scene1.h"
#include "game/kitchen/scene4.h"
#include "game/state/run.h"
#include "platform/engine/audio.h"
#include "platform/engine/prefs.h"
#include "platform/services/services.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace {

using json = nlohmann::json;

class ShippedKitchen : public ::testing::Test {
 protected:
  // The program on a later launch, at the home page: the game manager, the ads and the sound
  // manager are up.
  void ToHome() {
    world_.emplace(testing_support::GameServicedOptions(
        {.profile = profile, .assets = DOVRENNA_SOURCE_ASSETS}));
    tw()->prefs().SetInt("PrivacyPolicy", 1);
    tw().LoadScene("Startup");
    ASSERT_TRUE(tw().StepUntil([&] { return Scene() == "HomePage"; }, 60 * 10));
    tw().Step(5);
  }
  // Opens `scene` and plays its walkthrough until the loading scene comes.
  void Play(const std::string& scene) {
    tw().LoadScene(scene);
    const auto status = tw().RunScript(testing_support::ShippedWalkthrough(scene));
    ASSERT_TRUE(status.done()) << scene << ": " << status.message;
    EXPECT_EQ(Scene(), "LoadingInGame");
  }
  testing_support::TestWorld& tw() { return world_->tw(); }
  services::Services& svc() { return world_->services(); }
  std::string Scene() { return tw()->scenes().activeScene().name; }
  const engine::AudioSource* Music(const char* name) {
    for (const auto& object : tw()->objects())
      if (object->name() == name) return object->GetComponent<engine::AudioSource>();
    return nullptr;
  }
  bool Sounding(const char* name) {
    const auto* music = Music(name);
    return music && music->isActiveAndEnabled() && music->isPlaying() &&
           music->effectiveVolume() > 0;
  }

  services::Profile profile;
  std::optional<testing_support::ServicedWorld> world_;
};

TEST_F(ShippedKitchen, EachWalkthroughPlaysItsSceneToItsHandOver) {
  ToHome();
  using Stage = game::Run::Stage;
  struct Case {
    const char* scene;
    const char* next;
    const char* doneKey;
    std::vector<Stage> cake;  // how far the run's cake has come after the scene
  };
  const game::Run& run = game::Run::Of(tw().world());
  for (const Case& c :
       {Case{"Selection", "Scene2", nullptr, {}}, Case{"Scene2", "Scene4", "s2btn", {Stage::Mixed}},
        Case{"Scene4", "Scene3", "s4btn", {Stage::Mixed, Stage::FruitIn}},
        Case{"Scene3", "Scene5", "s3btn", {Stage::Mixed, Stage::FruitIn, Stage::Shaped}}}) {
    SCOPED_TRACE(c.scene);
    Play(c.scene);
    EXPECT_EQ(game::LoadingInGame::sceneToBeLoad(tw().world()), c.next);
    EXPECT_EQ(game::TriggerScript::val(tw().world()), 0);
    if (c.doneKey) {
      EXPECT_EQ(tw()->prefs().GetInt(c.doneKey), 1);
    }
    for (Stage stage : {Stage::Mixed, Stage::FruitIn, Stage::Shaped, Stage::Baked})
      EXPECT_EQ(run.Reached(stage), std::find(c.cake.begin(), c.cake.end(), stage) != c.cake.end())
          << static_cast<int>(stage);
  }
  EXPECT_EQ(game::s4btn::value(tw().world()), 0);  // the walkthrough picks the strawberries
  // The next cake starts with none of it.
  tw().LoadScene("Selection");
  EXPECT_EQ(run.stages, 0u);
}

TEST_F(ShippedKitchen, EveryBakingScenesExitPanelStaysOnNoAndLeavesOnYes) {
  // Each scene places the one exit panel and wires its two buttons to its own back key.
  ToHome();
  for (const char* scene :
       {"Selection", "Scene2", "Scene3", "Scene4", "Scene5", "Scene6", "Scene7", "Scene8"}) {
    SCOPED_TRACE(scene);
    tw().LoadScene(scene);
    tw().Step(2);
    tw().PressBack();
    EXPECT_NE(tw()->Find("exitPanel"), nullptr);
    EXPECT_EQ(tw()->time().timeScale(), 0);
    tw().Tap("ExitNoButton");
    EXPECT_EQ(tw()->Find("exitPanel"), nullptr);
    EXPECT_EQ(tw()->time().timeScale(), 1);
  }
  tw().PressBack();
  tw().Tap("ExitYesButton");
  EXPECT_TRUE(tw()->quitRequested());
}

TEST_F(ShippedKitchen, TheMixingMachineBreaksForAnAdAfterTheNinthIngredient) {
  // Interstitials are ready and their pacing does not hold the break back.
  profile.remoteConfig.payload = json::parse(R"({"AdsSettings": {"NextInterstitialDelay": 0}})");
  ToHome();
  // Past the first minute of the launch, which a game for children keeps free of them.
  tw().StepSeconds(61);
  tw().LoadScene("Scene2");
  auto steps = testing_support::ShippedWalkthrough("Scene2");
  // Up to the ninth drop.
  json first = json::array();
  for (const auto& s : steps) {
    first.push_back(s);
    if (s.contains("drag") && s["drag"] == "Salt") break;
  }
  ASSERT_TRUE(tw().RunScript(first).done());
  const std::size_t shown = svc().events().Count("admob", "ShowInterstitial") +
                            svc().events().Count("applovin", "ShowInterstitial");
  tw().StepSeconds(1.5);
  EXPECT_NE(tw()->Find("LoadingCover"), nullptr) << "the break covers the game";
  tw().StepSeconds(1.2);
  EXPECT_EQ(svc().events().Count("admob", "ShowInterstitial") +
                svc().events().Count("applovin", "ShowInterstitial"),
            shown + 1);
  tw().StepSeconds(6);
  EXPECT_EQ(tw()->Find("LoadingCover"), nullptr);
  EXPECT_NE(tw()->Find("MixerClosed"), nullptr);
}

TEST_F(ShippedKitchen, TheMusicFollowsThePlayerAndBothSoundSwitchesSilenceIt) {
  ToHome();
  EXPECT_TRUE(Sounding("HomeMusic"));
  EXPECT_FALSE(Sounding("KitchenMusic"));
  tw().LoadScene("Selection");
  tw().Step(2);
  EXPECT_TRUE(Sounding("KitchenMusic"));
  EXPECT_FALSE(Sounding("HomeMusic"));

  tw().LoadScene("HomePage");
  tw().Step(2);
  ASSERT_TRUE(Sounding("HomeMusic"));
  tw().Tap("SoundOnButton");  // the menu's switch
  EXPECT_FALSE(Sounding("HomeMusic"));
  tw().Tap("SoundOffButton");
  EXPECT_TRUE(Sounding("HomeMusic"));
  tw().Tap("SettingsButton");  // the settings panel's
  tw().Tap("SettingsSoundOn");
  EXPECT_FALSE(Sounding("HomeMusic"));
  tw().Tap("SettingsCloseButton");
  tw().LoadScene("Scene2");
  tw().Step(2);
  EXPECT_FALSE(Sounding("KitchenMusic"));
  EXPECT_TRUE(Music("KitchenMusic")->isPlaying());
}

}  // namespace
