// The game's gate to the app-analytics service: one component kept for the whole run, the
// event calls the gameplay events and the review prompt use, and four standard events that
// buttons may call.
#pragma once

#include <string>

#include "platform/engine/object.h"

namespace engine {
class World;
}

namespace game {

class FirebaseInitialize : public engine::Component {
 public:
  static engine::Ref<FirebaseInitialize> Instance;

  // The service's standard events and their parameters.
  static constexpr const char* kPostScoreEvent = "post_score";
  static constexpr const char* kScoreParameter = "score";
  static constexpr const char* kJoinGroupEvent = "join_group";
  static constexpr const char* kGroupIdParameter = "group_id";
  static constexpr const char* kLevelUpEvent = "level_up";
  static constexpr const char* kLevelParameter = "level";
  static constexpr const char* kCharacterParameter = "character";

  void Awake() override;

  // An event without parameters once the service is ready (nothing before); a failure of
  // the service is swallowed. Needs no instance of the component.
  static void LogEventGame(engine::World& world, const std::string& evt);
  // The same, but a failure of the service reaches the caller.
  static void LogEvent(engine::World& world, const std::string& evt);

  // Standard events with fixed values; they do not wait for the service to be ready.
  void AnalyticsScore();
  void AnalyticsGroupJoin();
  void AnalyticsLevelUp();
  void ResetAnalyticsData();
};

}  // namespace game
