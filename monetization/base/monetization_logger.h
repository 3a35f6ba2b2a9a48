// The advertising layer's log sink: every line goes to the monetization plugin's log
// ("logMessage", "logWarning", "logError") through the OS bridge, unfiltered; callers that
// care apply the "UseLogs" flag themselves. Safe from any thread.
#pragma once

#include <exception>
#include <string>

namespace engine {
class World;
}

namespace monetization {

class MonetizationLogger {
 public:
  MonetizationLogger() = delete;

  static void Log(engine::World& world, const std::string& message);
  static void LogWarning(engine::World& world, const std::string& message);
  static void LogError(engine::World& world, const std::string& message);
  // Two error lines: the message, then the exception's type and description (there is no
  // stack trace to give).
  static void LogException(engine::World& world, const std::string& message,
                           const std::exception& exception);
  static void LogException(engine::World& world, const std::string& message,
                           std::exception_ptr exception);

  // "<type>: <what()>" for a standard exception, "unknown exception" for anything else.
  static std::string Describe(const std::exception& exception);
  static std::string Describe(std::exception_ptr exception);
  // The message of an exception: what(), or "unknown exception".
  static std::string Message(std::exception_ptr exception);
};

}  // namespace monetization
