// Registration of the game flow's component types.
#include "game/flow/types.h"

#include "game/flow/firebase_initialize.h"
#include "game/flow/game_events.h"
#include "game/flow/game_manager.h"
#include "game/flow/loading_in_game.h"
#include "game/flow/main_menu_buttons.h"
#include "game/flow/nxt_btn.h"
#include "game/flow/rewarded_video_ad_caller.h"
#include "game/flow/splash.h"
#include "game/flow/static_ref.h"
#include "game/flow/store_links.h"
#include "game/state/run.h"
#include "platform/engine/particles.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"

namespace game {

// Builds the table through which the flow components' fields and methods are reached by name. Each
// Add names a type, and the Field and Op calls chained to it tie a string to a member pointer. The
// strings are what scene files and calls by name have to match, odd spellings included, so a
// member can be renamed in C++ without harm as long as its string stays. The game manager, the
// video lock and the main menu bring their own registration functions, which are called from here.
void RegisterFlowTypes(engine::Registry& registry) {
  RegisterGameManager(registry);
  RegisterRewardedVideoAdCaller(registry);

  // No field is registered, so this entry gives a scene file nothing to set on the loading
  // component, just one method to call.
  registry.Add<LoadingInGame>("LoadingInGame").Op("loadTheScene", &LoadingInGame::loadTheScene);

  registry.Add<nxt_btn>("nxt_btn")
      .Field("nxtbtn", &nxt_btn::nxtbtn)
      .Field("particle", &nxt_btn::particle)
      .Field("listofsp", &nxt_btn::listofsp)
      .Field("LoadingScreen", &nxt_btn::LoadingScreen)
      .Field("wait_val", &nxt_btn::wait_val)
      .Field("SceneName", &nxt_btn::SceneName)
      .Field("BackBtn", &nxt_btn::BackBtn)
      .Op("nxt_fun", &nxt_btn::nxt_fun)
      .Op("BackBtnFun", &nxt_btn::BackBtnFun)
      .Op("nxt_funFunWait", &nxt_btn::nxt_funFunWait)
      .Op("BackBtnFunFun", &nxt_btn::BackBtnFunFun)
      .Op("back_fun", &nxt_btn::back_fun)
      .Op("wait_fun", &nxt_btn::wait_fun)
      .Op("BackBtnSceneName", &nxt_btn::BackBtnSceneName)
      .Op("NextbtnSceneLoad", &nxt_btn::NextbtnSceneLoad)
      .Op("SetLoadingTarget", &nxt_btn::SetLoadingTarget);

  // The static members instnace and ExitPanalClosed are left out, as they belong to the class and
  // not to an object in a scene. CloseExitPanal and GameQuit end the pause, so a button still
  // bound to an old name after a rename could no longer do that.
  registry.Add<StaticRef>("StaticRef")
      .Field("NoVideo", &StaticRef::NoVideo)
      .Field("NoInternet", &StaticRef::NoInternet)
      .Field("VideoConformiation", &StaticRef::VideoConformiation)
      .Field("ExitPanal", &StaticRef::ExitPanal)
      .Op("CloseExitPanal", &StaticRef::CloseExitPanal)
      .Op("GameQuit", &StaticRef::GameQuit)
      .Op("ShowConformationVideo", &StaticRef::ShowConformationVideo)
      .Op("WatchVideoSure", &StaticRef::WatchVideoSure)
      .Op("ShowNoVideo", &StaticRef::ShowNoVideo)
      .Op("ShowNoInternet", &StaticRef::ShowNoInternet)
      .Op("ClosedGameObj", &StaticRef::ClosedGameObj);

  // Splash passes the name "TapToContinue_Func" to Invoke and CancelInvoke itself, so a rename has
  // to change those strings along with this one. The 5 s timeout is a constant of the class, not a
  // field, and a scene file cannot set it here.
  registry.Add<Splash>("Splash")
      .Field("Scene_name", &Splash::Scene_name)
      .Field("TapToContinue_Obj", &Splash::TapToContinue_Obj)
      .Field("Bar_Obj_01", &Splash::Bar_Obj_01)
      .Field("Bar_Obj_02", &Splash::Bar_Obj_02)
      .Op("splash_anime", &Splash::splash_anime)
      .Op("Enabling_TapToContinue", &Splash::Enabling_TapToContinue)
      .Op("TapToContinue_Func", &Splash::TapToContinue_Func);

  // The menu's list of fields and methods lives with its class, so a new one is added there.
  MainMenuButtons::Register(registry);

  // The compiler checks the member pointers but not the strings beside them: a slip in a name such
  // as "isPrgessionStart" still builds. SoundOfOn is also called directly by StaticRef with a
  // bool, so changing its parameter affects both ways in.
  registry.Add<GameEvents>("GameEvents")
      .Field("DesignEventStart", &GameEvents::DesignEventStart)
      .Field("DesignEventComplete", &GameEvents::DesignEventComplete)
      .Field("isPrgessionStart", &GameEvents::isPrgessionStart)
      .Field("isDesingEventComplateOnDisable", &GameEvents::isDesingEventComplateOnDisable)
      .Field("isDesignEventShowingOnStart", &GameEvents::isDesignEventShowingOnStart)
      .Field("ObjSound", &GameEvents::ObjSound)
      .Op("SubmitEvents", &GameEvents::SubmitEvents)
      .Op("SubmitEventsFreeStyle", &GameEvents::SubmitEventsFreeStyle)
      .Op("SubmitEventsFingerFreeStlye", &GameEvents::SubmitEventsFingerFreeStlye)
      .Op("DesignEventCompleteFun", &GameEvents::DesignEventCompleteFun)
      .Op("DesignEventWithStr", &GameEvents::DesignEventWithStr)
      .Op("SoundOfOn", &GameEvents::SoundOfOn)
      .Op("BoolActive", &GameEvents::BoolActive)
      .Op("BoolDisable", &GameEvents::BoolDisable);

  // Methods only: the component takes no values from a scene file through this entry.
  registry.Add<FirebaseInitialize>("FirebaseInitialize")
      .Op("AnalyticsScore", &FirebaseInitialize::AnalyticsScore)
      .Op("AnalyticsGroupJoin", &FirebaseInitialize::AnalyticsGroupJoin)
      .Op("AnalyticsLevelUp", &FirebaseInitialize::AnalyticsLevelUp)
      .Op("ResetAnalyticsData", &FirebaseInitialize::ResetAnalyticsData);
}

}  // namespace game
