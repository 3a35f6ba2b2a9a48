// The game-analytics service: progression events and design events. Events sent before
// Initialize are held and go out once it has run.
#pragma once

#include <optional>
#include <string>

namespace services {

enum class ProgressionStatus { Start, Complete, Fail };
const char* ProgressionStatusName(ProgressionStatus status);

class GameAnalytics {
 public:
  virtual ~GameAnalytics() = default;
  virtual void Initialize() = 0;
  virtual void AddDesignEvent(const std::string& eventId, std::optional<double> value = {}) = 0;
  virtual void AddProgressionEvent(ProgressionStatus status, const std::string& progression) = 0;
};

}  // namespace services
