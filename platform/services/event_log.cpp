// The event log of the service calls.
#include "platform/services/event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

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

// The number of a kept launch's log, from its name ("0012.jsonl"), or none.
std::optional<unsigned long> LaunchNumber(const std::filesystem::path& name) {
  const std::string stem = name.stem().string();
  if (name.extension() != ".jsonl" || stem.empty() || stem.size() > 9) return std::nullopt;
  for (const char c : stem)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoul(stem);
}

// Moves what an earlier launch left in `file` into its folder of earlier launches; the reason
// when it cannot.
std::string KeepEarlierLaunch(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return {};
  const fs::path folder = EarlierLaunchFolder(file);
  fs::create_directories(folder, ec);
  if (ec) return "cannot make " + folder.string() + ": " + ec.message();
  const std::vector<fs::path> kept = EarlierLaunchLogs(file);
  const unsigned long next = kept.empty() ? 1 : *LaunchNumber(kept.back().filename()) + 1;
  char name[32];
  std::snprintf(name, sizeof name, "%04lu.jsonl", next);
  fs::rename(file, folder / name, ec);
  if (ec) return "cannot move it to " + (folder / name).string() + ": " + ec.message();
  // The newest are kept; the oldest go. One that cannot go is tried again next launch.
  for (std::size_t i = 0; i + EventLog::kKeptLaunches < kept.size() + 1; ++i)
    fs::remove(kept[i], ec);
  return {};
}

// Writes all of `text`, however the system splits it up; false on an error.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::filesystem::path EarlierLaunchFolder(const std::filesystem::path& file) {
  return file.parent_path() / file.stem();
}

std::vector<std::filesystem::path> EarlierLaunchLogs(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::vector<std::pair<unsigned long, fs::path>> numbered;
  std::error_code ec;
  for (fs::directory_iterator it(EarlierLaunchFolder(file), ec), end; !ec && it != end;
       it.increment(ec))
    if (const auto number = LaunchNumber(it->path().filename()); number && it->is_regular_file(ec))
      numbered.emplace_back(*number, it->path());
  std::sort(numbered.begin(), numbered.end());
  std::vector<fs::path> out;
  for (auto& [number, path] : numbered) out.push_back(std::move(path));
  return out;
}

EventLog::EventLog(const ServiceClock& clock, engine::Log& log) : clock_(clock), log_(log) {}

EventLog::~EventLog() {
  if (file_ >= 0) ::close(file_);
}

bool EventLog::WriteTo(const std::filesystem::path& file) {
  if (const std::string problem = KeepEarlierLaunch(file); !problem.empty())
    log_.Warning("the service event log of the last launch, " + file.string() +
                 ", is not kept: " + problem + "; this launch's log replaces it");
  std::lock_guard lock(mutex_);
  if (file_ >= 0) ::close(file_);
  path_ = file;
  fileFailed_ = false;
  // O_NOFOLLOW: a link put where the log goes would have it overwrite whatever it names.
  file_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (file_ < 0) {
    const int error = errno;
    fileFailed_ = true;
    log_.Error("the service event log " + file.string() +
               " cannot be written; service calls are kept in memory only (" +
               (error == ELOOP ? std::string("it is a symbolic link, which is not followed")
                               : std::string(std::strerror(error))) +
               ")");
    return false;
  }
  return true;
}

void EventLog::Append(std::string_view svc, std::string_view call, nlohmann::ordered_json args) {
  EventEntry entry;
  entry.t = std::round(clock_.GameTime() * 1000) / 1000;
  entry.svc = svc;
  entry.call = call;
  if (args.is_object()) entry.args = std::move(args);
  std::string failure;
  {
    std::lock_guard lock(mutex_);
    if (file_ >= 0 && !fileFailed_) {
      // One line at a time, straight to the file, so a crash loses at most the line being
      // written.
      if (!WriteAll(file_, Line(entry) + '\n')) {
        fileFailed_ = true;
        failure = "writing the service event log " + path_.string() +
                  " failed; service calls are kept in memory only from now on";
      }
    }
    entries_.push_back(std::move(entry));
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
