// The gameplay-events component: the events it reports and its pop-up handling.
#include "game/flow/game_events.h"

#include <algorithm>

#include "game/flow/firebase_initialize.h"
#include "game/flow/game_manager.h"
#include "monetization/ads/analytics_manager.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "platform/services/game_analytics.h"

namespace game {

// Turns scene start, scene end and button presses into analytics events, and carries the pop-up
// and sound switches. Named events funnel through SendToBoth, which calls app analytics first and
// game analytics second. Scene progression takes its own path in Start, because game analytics
// receives it as a progression event and not as a design event.
engine::Ref<GameEvents> GameEvents::Instance;

namespace {

constexpr const char* kFreeStylePrefix = "freestyle_";

// Closes the gaps instead of replacing them: "Red Velvet Cake" becomes "RedVelvetCake". Tabs and
// other white space stay.
std::string WithoutSpaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

services::GameAnalytics* GameAnalyticsService(engine::World& world) {
  return monetization::AnalyticsService<services::GameAnalytics>(world, "game analytics");
}

}  // namespace

void GameEvents::Start() {
  // Taken without a check for an earlier instance, so the component that started last is the one
  // found here.
  Instance = engine::Ref<GameEvents>(this);
  if (isDesignEventShowingOnStart) SendToBoth(DesignEventStart);
  if (isPrgessionStart) {
    // Reported as complete when the scene begins: that is how the scene counts as reached.
    const std::string scene = world().scenes().activeScene().name;
    if (auto* gameAnalytics = GameAnalyticsService(world()))
      gameAnalytics->AddProgressionEvent(services::ProgressionStatus::Complete, scene);
    FirebaseInitialize::LogEventGame(world(), scene);
  }
  // A new scene starts with the play field uncovered, whatever the last one left.
  GameManager::IsPopUpOn(world()) = false;
}

void GameEvents::OnDisable() {
  // Nothing records that the event went out, so each further OnDisable sends it again.
  if (isDesingEventComplateOnDisable) SendToBoth(DesignEventComplete);
}

void GameEvents::SubmitEvents(std::string EvenName) {
  SendToBoth(WithoutSpaces(std::move(EvenName)));
}

void GameEvents::SubmitEventsFreeStyle(std::string EvenName) {
  // The prefix is joined after the spaces are gone: "Red Velvet" is sent as "freestyle_RedVelvet".
  SendToBoth(kFreeStylePrefix + WithoutSpaces(std::move(EvenName)));
}

void GameEvents::SubmitEventsFingerFreeStlye(std::string EvenName) {
  SubmitEventsFreeStyle(std::move(EvenName));
}

void GameEvents::DesignEventCompleteFun() {
  SendToBoth(DesignEventComplete);
}

void GameEvents::DesignEventWithStr(std::string Designevent) {
  SendToBoth(Designevent);
}

void GameEvents::SendToBoth(const std::string& name) {
  FirebaseInitialize::LogEventGame(world(), name);
  if (auto* gameAnalytics = GameAnalyticsService(world())) gameAnalytics->AddDesignEvent(name);
}

void GameEvents::SoundOfOn(bool IsSoundOf) {
  // With an empty list the call ends before the manager's isSoundOf is written, so that flag keeps
  // its old value too.
  if (ObjSound.empty()) return;
  if (auto* manager = engine::InstanceIn(GameManager::Instance, world()))
    manager->isSoundOf = IsSoundOf;
  for (const auto& object : ObjSound)
    if (auto* o = object.get()) o->SetActive(!IsSoundOf);
}

void GameEvents::BoolActive() {
  GameManager::IsPopUpOn(world()) = true;
}
void GameEvents::BoolDisable() {
  GameManager::IsPopUpOn(world()) = false;
}

}  // namespace game
