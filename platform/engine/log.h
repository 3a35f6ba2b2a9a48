// The engine's log: leveled lines kept in memory (for tests and the in-game log view) and
// passed to any number of sinks (standard error in the program). Safe to write from any
// thread, since service threads log too.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  // Oldest lines are dropped past this many, so a long session stays bounded.
  static constexpr std::size_t kMaxLines = 20000;

  void Write(LogLevel level, std::string_view text);
  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }

  // The engine's own log output switch: while off, information lines are dropped (neither
  // kept nor passed to sinks); warnings and errors always go through. On at start.
  void SetEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }
  bool enabled() const { return enabled_.load(std::memory_order_relaxed); }

  // Sinks are called under the log's lock, in the writer's thread; they must not log.
  void AddSink(Sink sink);

  std::vector<LogLine> Lines() const;
  // The last `count` lines, oldest first.
  std::vector<LogLine> Tail(std::size_t count) const;
  bool Contains(std::string_view fragment) const;
  std::size_t Count(std::string_view fragment) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::deque<LogLine> lines_;
  std::vector<Sink> sinks_;
  std::atomic<bool> enabled_{true};
};

// A failure that recurs (a save that keeps failing) is said once per cause: Report writes a
// message it has not written since the last Clear, which the owner calls once the operation
// succeeds again. Safe from any thread.
class OncePerCause {
 public:
  void Report(Log& log, LogLevel level, const std::string& message);
  void Clear();

 private:
  std::mutex mutex_;
  std::set<std::string> said_;
};

// `text` with every byte that is not part of valid UTF-8 written as \xNN, so that bytes from
// a damaged file reach the log as readable text.
std::string EscapeInvalidUtf8(std::string_view text);

}  // namespace engine
