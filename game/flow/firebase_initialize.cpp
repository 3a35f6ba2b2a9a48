// The app-analytics gate: one instance across scene loads and the event calls.
#include "game/flow/firebase_initialize.h"

#include <cstdint>
#include <exception>

#include "monetization/ads/analytics_manager.h"
#include "monetization/ads/firebase_manager.h"
#include "platform/engine/world.h"
#include "platform/services/analytics.h"

namespace game {

// Sends named events to the app-analytics service and keeps one component alive across scene
// loads. The two static calls pass through ReadyForEvent, which drops the event until
// FirebaseManager reports that it has initialised; the fixed-value calls look the service up
// directly. Either way a null service means that nothing is sent. The static calls take the world
// as an argument and never touch Instance.
engine::Ref<FirebaseInitialize> FirebaseInitialize::Instance;

namespace {

services::AppAnalytics* AppAnalytics(engine::World& world) {
  return monetization::AnalyticsService<services::AppAnalytics>(world, "app analytics");
}

// The service when it is ready, after the progress line; null when the event is dropped.
services::AppAnalytics* ReadyForEvent(engine::World& world, const std::string& evt) {
  // Tested before the log line, so an event dropped here leaves no trace in the log. Dropped
  // events are not queued for later.
  if (!monetization::FirebaseManager::hasInitialized.load()) return nullptr;
  world.log().Info("Logging a progress event." + evt);
  return AppAnalytics(world);
}

}  // namespace

void FirebaseInitialize::Awake() {
  // The first instance wins. A later copy destroys its own object and returns, so Instance keeps
  // pointing at the earlier one.
  if (auto* earlier = engine::InstanceIn(Instance, world()); earlier && earlier != this) {
    world().Destroy(gameObject());
    return;
  }
  Instance = engine::Ref<FirebaseInitialize>(this);
  world().DontDestroyOnLoad(gameObject());
}

void FirebaseInitialize::LogEventGame(engine::World& world, const std::string& evt) {
  auto* analytics = ReadyForEvent(world, evt);
  if (analytics == nullptr) return;
  // Only exceptions derived from std::exception are absorbed; anything else still reaches the
  // caller.
  try {
    analytics->LogEvent(evt);
  } catch (const std::exception&) {
    // A failing analytics call must not stop the game-analytics event that follows it.
  }
}

void FirebaseInitialize::LogEvent(engine::World& world, const std::string& evt) {
  if (auto* analytics = ReadyForEvent(world, evt)) analytics->LogEvent(evt);
}

void FirebaseInitialize::AnalyticsScore() {
  world().log().Info("Logging a post-score event.");
  // hasInitialized is not consulted here, so the event goes out as soon as the service can be
  // found.
  if (auto* analytics = AppAnalytics(world()))
    analytics->LogEvent(kPostScoreEvent, {{kScoreParameter, std::int64_t{42}}});
}

void FirebaseInitialize::AnalyticsGroupJoin() {
  world().log().Info("Logging a group join event.");
  if (auto* analytics = AppAnalytics(world()))
    analytics->LogEvent(kJoinGroupEvent, {{kGroupIdParameter, std::string("spoon_welders")}});
}

void FirebaseInitialize::AnalyticsLevelUp() {
  world().log().Info("Logging a level up event.");
  if (auto* analytics = AppAnalytics(world()))
    analytics->LogEvent(kLevelUpEvent, {{kLevelParameter, std::int64_t{5}},
                                        {kCharacterParameter, std::string("mrspoon")},
                                        {"hit_accuracy", 3.14}});
}

void FirebaseInitialize::ResetAnalyticsData() {
  world().log().Info("Reset analytics data.");
  if (auto* analytics = AppAnalytics(world())) analytics->ResetAnalyticsData();
}

}  // namespace game
