// The log of every call the game makes to an outside service, in memory for tests and as
// JSON lines in events.jsonl in the program.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Log;
}

namespace services {

class ServiceClock;

struct EventEntry {
  double t = 0;
  std::string svc;
  std::string call;
  nlohmann::ordered_json args = nlohmann::ordered_json::object();
};

// What the log says of a secret: whether there is one, never its value.
inline const char* Presence(std::string_view secret) {
  return secret.empty() ? "(empty)" : "(set)";
}

// Where the logs of a data folder's earlier launches are kept: "events/" beside
// "events.jsonl", each as NNNN.jsonl, numbered on from the highest there.
std::filesystem::path EarlierLaunchFolder(const std::filesystem::path& file);
// The earlier launches' logs of `file`, oldest first: the files of its folder named by a
// number and ".jsonl" only.
std::vector<std::filesystem::path> EarlierLaunchLogs(const std::filesystem::path& file);

// One line a call, `t` (game time in seconds, to the millisecond), the service, the
// operation, then the call's arguments in the order the service gives them:
//   {"t": 1.25, "svc": "admob", "call": "LoadInterstitialAd", "adUnit": "...", "extras": {...}}
// Secrets (SDK keys, advertising identifiers) never appear: services log only whether they
// were given. Safe from any thread.
class EventLog {
 public:
  // The oldest entries kept in memory are dropped past this many; the file keeps them all.
  static constexpr std::size_t kMaxEntries = 100000;

  EventLog(const ServiceClock& clock, engine::Log& log);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Earlier launches' logs kept (EarlierLaunchLogs), besides the current one.
  static constexpr std::size_t kKeptLaunches = 100;

  // Starts writing to `file`. What an earlier launch left there is kept first, as the next
  // numbered file of EarlierLaunchFolder(file), the oldest past kKeptLaunches removed; when
  // it cannot be kept the log warns and the file is replaced. A symbolic link in its place is
  // refused, never followed: the log writes only its own file. On failure to write the log
  // says why and the event log goes on in memory only; returns whether the file is open.
  bool WriteTo(const std::filesystem::path& file);

  // `args` must be a JSON object; its members follow t, svc and call in their order.
  void Append(std::string_view svc, std::string_view call,
              nlohmann::ordered_json args = nlohmann::ordered_json::object());

  std::vector<EventEntry> Entries() const;
  std::vector<EventEntry> Entries(std::string_view svc) const;
  std::vector<EventEntry> Entries(std::string_view svc, std::string_view call) const;
  std::size_t Count(std::string_view svc, std::string_view call) const;

  // The entry as one line of events.jsonl (without the newline).
  static std::string Line(const EventEntry& entry);

 private:
  const ServiceClock& clock_;
  engine::Log& log_;
  mutable std::mutex mutex_;
  std::deque<EventEntry> entries_;
  int file_ = -1;  // the open events file, or -1
  std::filesystem::path path_;
  bool fileFailed_ = false;
};

}  // namespace services
