// The event log of the service calls.
#include "platform/services/event_log.h"

#include <cmath>

#include "platform/engine/log.h"
#include "platform/services/clock.h"

namespace services {

namespace {

// JSON text with a space after every colon and comma, as events.jsonl is written. Texts
// that are not valid UTF-8 are written with U+FFFD in place of the bad bytes.
void Write(const nlohmann::ordered_json& value, std::string& out) {
  // The replace handler makes dump() substitute bad UTF-8; its default, strict, throws, so a call
  // with such a text could not be logged.
  constexpr auto kReplace = nlohmann::ordered_json::error_handler_t::replace;
  if (value.is_object()) {
    out += '{';
    bool first = true;
    // Members come out in insertion order because the type is ordered_json; plain json would sort
    // them by key.
    for (const auto& [key, member] : value.items()) {
      if (!first) out += ", ";
      first = false;
      out += nlohmann::ordered_json(key).dump(-1, ' ', false, kReplace);
      out += ": ";
      Write(member, out);
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const auto& member : value) {
      if (!first) out += ", ";
      first = false;
      Write(member, out);
    }
    out += ']';
  } else {
    out += value.dump(-1, ' ', false, kReplace);
  }
}

}  // namespace

EventLog::EventLog(const ServiceClock& clock, engine::Log& log) : clock_(clock), log_(log) {}

bool EventLog::WriteTo(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  // Closing a stream that isn't open sets its fail bit, as would an earlier failed write, so
  // clear() follows before the stream is used again.
  file_.close();
  file_.clear();
  path_ = file;
  fileFailed_ = false;
  file_.open(file, std::ios::binary | std::ios::trunc);
  if (!file_) {
    fileFailed_ = true;
    log_.Error("the service event log " + file.string() +
               " cannot be written; service calls are kept in memory only");
    return false;
  }
  return true;
}

void EventLog::Append(std::string_view svc, std::string_view call, nlohmann::ordered_json args) {
  EventEntry entry;
  // Rounds to the millisecond: 1.23456 becomes 1234.56, then 1235, then 1.235.
  entry.t = std::round(clock_.GameTime() * 1000) / 1000;
  entry.svc = svc;
  entry.call = call;
  // Anything but an object is dropped and the entry keeps its empty object, since Line walks args
  // as named members.
  if (args.is_object()) entry.args = std::move(args);
  // Filled under the lock but reported after it is released, so this call into the log doesn't
  // hold up other threads' entries.
  std::string failure;
  {
    std::lock_guard lock(mutex_);
    // After one failed write fileFailed_ keeps later calls off the file, so the error is reported
    // once until WriteTo starts again.
    if (file_.is_open() && !fileFailed_) {
      // One line at a time and flushed, so a crash loses at most the line being written.
      file_ << Line(entry) << '\n';
      file_.flush();
      if (!file_) {
        fileFailed_ = true;
        failure = "writing the service event log " + path_.string() +
                  " failed; service calls are kept in memory only from now on";
      }
    }
    // The move empties entry, so it has to come after Line has read it for the file.
    entries_.push_back(std::move(entry));
    // One entry is added per call, so dropping one is enough: 100001 goes back to 100000.
    if (entries_.size() > kMaxEntries) entries_.pop_front();
  }
  if (!failure.empty()) log_.Error(failure);
}

// The three overloads return copies, which stay valid while other threads append.
std::vector<EventEntry> EventLog::Entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

std::vector<EventEntry> EventLog::Entries(std::string_view svc) const {
  std::lock_guard lock(mutex_);
  std::vector<EventEntry> out;
  for (const auto& e : entries_)
    if (e.svc == svc) out.push_back(e);
  return out;
}

std::vector<EventEntry> EventLog::Entries(std::string_view svc, std::string_view call) const {
  std::lock_guard lock(mutex_);
  std::vector<EventEntry> out;
  for (const auto& e : entries_)
    if (e.svc == svc && e.call == call) out.push_back(e);
  return out;
}

std::size_t EventLog::Count(std::string_view svc, std::string_view call) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& e : entries_)
    if (e.svc == svc && e.call == call) ++n;
  return n;
}

std::string EventLog::Line(const EventEntry& entry) {
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["t"] = entry.t;
  line["svc"] = entry.svc;
  line["call"] = entry.call;
  // Arguments named t, svc or call are left out, as assigning them would overwrite the entry's own
  // fields.
  for (const auto& [key, value] : entry.args.items())
    if (key != "t" && key != "svc" && key != "call") line[key] = value;
  std::string out;
  Write(line, out);
  return out;
}

}  // namespace services
