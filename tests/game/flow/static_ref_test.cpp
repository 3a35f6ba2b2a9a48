// The back key and the exit panel: back opens the panel, pauses game time, covers the play
// field and mutes the scene's sound objects; closing the panel undoes all of it. The
// video-offer panels show and hide the lock's object with their log lines.
#include "game/flow/static_ref.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "game/flow/game_events.h"
#include "game/flow/game_manager.h"
#include "game/flow/rewarded_video_ad_caller.h"
#include "platform/engine/world.h"
#include "tests/game/flow/flow_scenes.h"
#include "tests/support/game_world.h"

namespace {

using game::GameManager;

// A play scene with its game manager, two sound objects, the back key and an exit panel whose
// close button is wired to CloseExitPanal.
constexpr const char* kPlayScene = R"({"objects": [
  {"id": "manager", "name": "GameManager", "components": [{"type": "GameManager"}]},
  {"id": "events", "name": "Events", "components": [{"type": "GameEvents",
    "ObjSound": [{"ref": "music"}, {"ref": "birds"}]}]},
  {"id": "music", "name": "Music"},
  {"id": "birds", "name": "Birds"},
  {"id": "back", "name": "Back", "components": [{"type": "StaticRef", "ExitPanal": {"ref": "exit"}}]},
  {"id": "canvas", "components": [{"type": "Canvas"}]},
  {"id": "exit", "name": "ExitPanel", "parent": "canvas", "active": false,
   "components": [{"type": "RectTransform", "sizeDelta": [600, 400]}]},
  {"id": "close", "name": "CloseButton", "parent": "exit", "components": [
    {"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Image"},
    {"type": "Button", "onClick": [{"target": {"ref": "back", "type": "StaticRef"}, "op": "CloseExitPanal"}]}]}
]})";

// Has neither a GameManager nor a GameEvents, so the back key has to manage without those from its
// own scene.
constexpr const char* kBackOnly = R"({"objects": [
  {"id": "back", "name": "Back", "components": [{"type": "StaticRef", "ExitPanal": {"ref": "exit"}}]},
  {"id": "exit", "name": "ExitPanel", "active": false}
]})";

void LoadPlayScene(testing_support::TestWorld& tw) {
  tw.LoadSceneText("Scene3", kPlayScene);
  tw.Step();
}

// Searches all objects, inactive ones included, which Find would not return. It skips dead
// objects, so a namesake from an earlier scene is not mistaken for the current one. The answer is
// the state in the hierarchy: a shown child of a hidden parent counts as inactive. An unknown name
// throws, so a typing error cannot pass as "hidden".
bool Active(testing_support::TestWorld& tw, const char* name) {
  for (const auto& o : tw->objects())
    if (o->alive() && o->name() == name) return o->activeInHierarchy();
  throw std::runtime_error(std::string("no object ") + name);
}

TEST(BackKey, OpensTheExitPanelAndClosingItRestoresTimeSoundAndThePlayField) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  LoadPlayScene(tw);
  ASSERT_TRUE(GameManager::Instance.live());
  // The sound manager (game/sound) plays the panel's closing sound on this event.
  int closed = 0;
  // Counts closings, so the checks can tell that opening raises nothing and that one close raises
  // the event once.
  auto ticket = game::StaticRef::ExitPanalClosed.Subscribe([&] { ++closed; });

  // One press has to do four things together: show the panel, stop game time, set the pop-up flag
  // and switch off the sound objects. Closing must undo them all, or the game would stay frozen,
  // covered or silent.
  tw.PressBack();
  EXPECT_TRUE(Active(tw, "ExitPanel"));
  EXPECT_FLOAT_EQ(tw->time().timeScale(), 0);
  EXPECT_TRUE(GameManager::IsPopUpOn(tw.world()));
  EXPECT_FALSE(Active(tw, "Music"));
  EXPECT_FALSE(Active(tw, "Birds"));
  EXPECT_TRUE(GameManager::Instance->isSoundOf);

  // Back again while the panel is open leaves it open and time stopped.
  tw.PressBack();
  EXPECT_TRUE(Active(tw, "ExitPanel"));
  EXPECT_FLOAT_EQ(tw->time().timeScale(), 0);
  EXPECT_EQ(closed, 0);

  // Goes through the button inside the panel and its onClick wiring, so the tap must still work
  // while the time scale is 0.
  tw.Tap("CloseButton");
  EXPECT_FALSE(Active(tw, "ExitPanel"));
  EXPECT_FLOAT_EQ(tw->time().timeScale(), 1);
  EXPECT_FALSE(GameManager::IsPopUpOn(tw.world()));
  EXPECT_TRUE(Active(tw, "Music"));
  EXPECT_TRUE(Active(tw, "Birds"));
  EXPECT_FALSE(GameManager::Instance->isSoundOf);
  EXPECT_EQ(closed, 1);
}

// Time must keep running here: with no panel there is no close button either, and a paused game
// could not be resumed from it.
TEST(BackKey, WithoutAnExitPanelItWarnsAndLeavesTheGameRunning) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  tw.LoadSceneText("Scene4", R"({"objects": [
    {"id": "back", "name": "Back", "components": [{"type": "StaticRef"}]}]})");
  tw.PressBack();
  EXPECT_FLOAT_EQ(tw->time().timeScale(), 1);
  EXPECT_FALSE(GameManager::IsPopUpOn(tw.world()));
  EXPECT_TRUE(tw->log().Contains("StaticRef on 'Back': no ExitPanal to show"));
  // The checker names the missing field.
  std::vector<std::string> problems;
  tw.Object("Back").GetComponent<game::StaticRef>()->CheckSetup(problems);
  // Exactly one problem is expected, so the other unset fields, such as the video panels, are not
  // reported.
  ASSERT_EQ(problems.size(), 1u);
  // rfind with position 0 is a prefix test: the message must begin with this text, and what
  // follows is free to change.
  EXPECT_EQ(problems[0].rfind("\"ExitPanal\" is empty", 0), 0u) << problems[0];
}

TEST(BackKey, IsIgnoredInTheLoadingScene) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  // The same objects as in a play scene, loaded under the loading scene's name; the name is what
  // makes the key do nothing.
  tw.LoadSceneText("LoadingInGame", kBackOnly);
  tw.PressBack();
  EXPECT_FALSE(Active(tw, "ExitPanel"));
  EXPECT_FLOAT_EQ(tw->time().timeScale(), 1);
  EXPECT_FALSE(GameManager::IsPopUpOn(tw.world()));
}

TEST(BackKey, AGameEventsLeftBehindInAnEarlierSceneIsSkipped) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  LoadPlayScene(tw);
  ASSERT_TRUE(game::GameEvents::Instance.live());
  // Replaces the scene that held the GameEvents, so the Instance set there is no longer live when
  // back is pressed. The key must check for that before it reaches for the sound objects, and so
  // must closing.
  tw.LoadSceneText("Scene4", kBackOnly);
  ASSERT_FALSE(game::GameEvents::Instance.live());

  tw.PressBack();
  EXPECT_TRUE(Active(tw, "ExitPanel"));
  EXPECT_TRUE(GameManager::IsPopUpOn(tw.world()));
  auto& back = *tw.Object("Back").GetComponent<game::StaticRef>();
  back.CloseExitPanal();
  EXPECT_FALSE(Active(tw, "ExitPanel"));
  EXPECT_FALSE(GameManager::IsPopUpOn(tw.world()));
  EXPECT_FALSE(tw->log().Contains("failed"));
}

TEST(BackKey, GameQuitRestoresTimeAndQuits) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  LoadPlayScene(tw);
  tw.PressBack();
  auto& back = *tw.Object("Back").GetComponent<game::StaticRef>();
  // Quitting from the open panel undoes the pause, the pop-up flag and the muting, as a close
  // does, besides requesting the quit.
  back.GameQuit();
  EXPECT_TRUE(tw->quitRequested());
  EXPECT_FLOAT_EQ(tw->time().timeScale(), 1);
  EXPECT_FALSE(GameManager::IsPopUpOn(tw.world()));
  EXPECT_TRUE(Active(tw, "Music"));
}

TEST(VideoOffers, PanelsShowAndHideTheLocksObjectWithTheirLogLines) {
  // The four bools at the end are the expected states after the op; panelsStartShown sets where
  // the objects begin.
  struct Case {
    const char* op;
    const char* logLine;    // empty: logs nothing of its own
    bool panelsStartShown;  // the lock's object starts the other way round
    bool item, confirmation, noVideo, noInternet;
  };
  // The start state is picked so that a change is visible. ShowConformationVideo begins with
  // panels hidden and the item shown, and ends the other way round for those two. WatchVideoSure
  // begins with panels shown and the item hidden: it hides the confirmation, shows the item and
  // leaves the other two panels as they were, while ClosedGameObj hides all three.
  const std::vector<Case> cases = {
      {"ShowConformationVideo", "i m in video0", false, false, true, false, false},
      {"ShowNoVideo", "", false, true, false, true, false},
      {"ShowNoInternet", "i m in video5", false, true, false, false, true},
      {"WatchVideoSure", "i m in video2", true, true, false, true, true},
      {"ClosedGameObj", "i m in video1", true, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    // A new world for each row keeps the log of the previous op out of the count below.
    testing_support::TestWorld tw{testing_support::GameWorldOptions()};
    tw.LoadSceneText("Scene5", R"({"objects": [
      {"id": "back", "name": "Back", "components": [{"type": "StaticRef",
        "NoVideo": {"ref": "novideo"}, "NoInternet": {"ref": "nonet"},
        "VideoConformiation": {"ref": "confirm"}}]},
      {"id": "novideo", "name": "NoVideo"},
      {"id": "nonet", "name": "NoInternet"},
      {"id": "confirm", "name": "Confirm"},
      {"id": "item", "name": "LockedItem"}
    ]})");
    // Hands over the address of the object behind the lock. The slot belongs to this world, so it
    // has to be filled again in each row.
    game::RewardedVideoAdCaller::obj_get(tw.world()) = &tw.Object("LockedItem");
    for (const char* panel : {"NoVideo", "NoInternet", "Confirm"})
      tw.Object(panel).SetActive(c.panelsStartShown);
    tw.Object("LockedItem").SetActive(!c.panelsStartShown);

    ASSERT_TRUE(tw.Object("Back").GetComponent<game::StaticRef>()->Call(c.op));
    if (*c.logLine) {
      EXPECT_TRUE(tw->log().Contains(c.logLine));
    }
    // Searches for the part that all these lines share, so a second line or one belonging to
    // another op is counted too. ShowNoVideo has an empty logLine and must give 0.
    EXPECT_EQ(tw->log().Count("i m in video"), *c.logLine ? 1u : 0u);
    EXPECT_EQ(Active(tw, "LockedItem"), c.item);
    EXPECT_EQ(Active(tw, "Confirm"), c.confirmation);
    EXPECT_EQ(Active(tw, "NoVideo"), c.noVideo);
    EXPECT_EQ(Active(tw, "NoInternet"), c.noInternet);
  }
}

// The lock's object is not set in this world, and NoVideo and NoInternet are unset too. Showing
// and closing must skip what is missing and still switch the confirmation panel and write the log
// line.
TEST(VideoOffers, WorkWithoutALocksObject) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  tw.LoadSceneText("Scene5", R"({"objects": [
    {"id": "back", "name": "Back", "components": [{"type": "StaticRef",
      "VideoConformiation": {"ref": "confirm"}}]},
    {"id": "confirm", "name": "Confirm", "active": false}
  ]})");
  auto& back = *tw.Object("Back").GetComponent<game::StaticRef>();
  back.ShowConformationVideo();
  EXPECT_TRUE(Active(tw, "Confirm"));
  back.ClosedGameObj();
  EXPECT_FALSE(Active(tw, "Confirm"));
  EXPECT_TRUE(tw->log().Contains("i m in video1"));
}

}  // namespace
