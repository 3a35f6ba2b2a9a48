// Leveled in-memory log with sinks.
#include "platform/engine/log.h"

namespace engine {

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
  if (level == LogLevel::Info && !enabled()) return;
  std::lock_guard lock(mutex_);
  lines_.push_back(LogLine{level, std::string(text)});
  if (lines_.size() > kMaxLines) lines_.pop_front();
  for (auto& sink : sinks_) sink(level, text);
}

void Log::AddSink(Sink sink) {
  std::lock_guard lock(mutex_);
  sinks_.push_back(std::move(sink));
}

std::vector<LogLine> Log::Lines() const {
  std::lock_guard lock(mutex_);
  return {lines_.begin(), lines_.end()};
}

std::vector<LogLine> Log::Tail(std::size_t count) const {
  std::lock_guard lock(mutex_);
  const std::size_t n = count < lines_.size() ? count : lines_.size();
  return {lines_.end() - static_cast<std::ptrdiff_t>(n), lines_.end()};
}

bool Log::Contains(std::string_view fragment) const {
  return Count(fragment) > 0;
}

std::size_t Log::Count(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& line : lines_)
    if (line.text.find(fragment) != std::string::npos) ++n;
  return n;
}

void Log::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
