// Leveled in-memory log with sinks.
#include "platform/engine/log.h"

namespace engine {

// Write appends to a bounded list and hands the same line to the sinks, all under one mutex. The
// readers take that mutex too and return copies or counts, so a result does not change when more
// is written. OncePerCause stands in front of Write and lets a message through once until it is
// cleared. The UTF-8 escaping shares no state with the rest.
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
  // Only Info can be switched off; warnings and errors are recorded regardless.
  if (level == LogLevel::Info && !enabled()) return;
  std::lock_guard lock(mutex_);
  lines_.push_back(LogLine{level, std::string(text)});
  if (lines_.size() > kMaxLines) lines_.pop_front();
  // Sinks run with the mutex held, so they get lines in stored order, but a slow one holds up
  // other writers and readers.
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
  // Clamped so the start cannot fall before the first line: with 3 lines and a count of 10, all 3
  // are returned.
  const std::size_t n = count < lines_.size() ? count : lines_.size();
  return {lines_.end() - static_cast<std::ptrdiff_t>(n), lines_.end()};
}

bool Log::Contains(std::string_view fragment) const {
  return Count(fragment) > 0;
}

std::size_t Log::Count(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  // Counts lines, not occurrences: a fragment found twice in one line adds 1.
  std::size_t n = 0;
  for (const auto& line : lines_)
    if (line.text.find(fragment) != std::string::npos) ++n;
  return n;
}

void Log::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

void OncePerCause::Report(Log& log, LogLevel level, const std::string& message) {
  {
    std::lock_guard lock(mutex_);
    // Checking and marking are one step under the lock, so two threads with the same message log
    // it once. The level is not part of the key.
    if (!said_.insert(message).second) return;
  }
  log.Write(level, message);
}

void OncePerCause::Clear() {
  std::lock_guard lock(mutex_);
  said_.clear();
}

namespace {

// The length of the well-formed UTF-8 sequence at `i`, or 0 when there is none.
std::size_t SequenceAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // The length test comes first, since it keeps the byte reads inside the text.
  if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return length;
}

}  // namespace

std::string EscapeInvalidUtf8(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = SequenceAt(text, i); n > 0) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    // Only one byte is consumed, so reading resumes at the very next one: a lone 0xE2 becomes \xE2
    // and the text after it survives.
    const auto byte = static_cast<unsigned char>(text[i++]);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}

}  // namespace engine
