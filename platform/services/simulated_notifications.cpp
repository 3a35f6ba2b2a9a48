// The simulated local-notification service.
#include "platform/services/simulated_notifications.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <utility>

#include "platform/services/simulated_device.h"

namespace services {

// Keeps channels and scheduled notifications, fires them on a worker thread and lists them in a
// JSON file. SendNotification adds an entry, marks the list as unwritten and posts a job that
// later sets the entry's fired flag. Tick advances the worker and then writes the file, at most
// once however many notifications were added since the last write. The mutex guards the channels,
// the list, the ids and that mark, which callers and the worker's jobs share.
std::string LocalTimeText(std::chrono::local_seconds time) {
  using namespace std::chrono;
  // Rounding down, not towards zero, keeps the time of day from going negative for dates before
  // 1970.
  const auto days = floor<std::chrono::days>(time);
  const year_month_day date{days};
  const hh_mm_ss clock{time - days};
  // A four-digit year needs 19 characters and the terminator; snprintf cuts off whatever would not
  // fit.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

namespace {

const char* ImportanceName(NotificationImportance importance) {
  switch (importance) {
    case NotificationImportance::None:
      return "none";
    case NotificationImportance::Low:
      return "low";
    case NotificationImportance::Default:
      return "default";
    case NotificationImportance::High:
      return "high";
  }
  // Reached only by a value that matches no case above.
  return "default";
}

const char* VisibilityName(LockScreenVisibility visibility) {
  switch (visibility) {
    case LockScreenVisibility::Public:
      return "public";
    case LockScreenVisibility::Private:
      return "private";
    case LockScreenVisibility::Secret:
      return "secret";
  }
  return "private";
}

}  // namespace

SimulatedNotifications::SimulatedNotifications(const SimulatedDevice& device,
                                               SimulationContext context,
                                               std::filesystem::path file)
    : device_(device),
      context_(context),
      file_(std::move(file)),
      worker_("notifications", context.log) {}

// Stopping here, while all members still exist, ends the jobs that use this object and lists a
// last batch.
SimulatedNotifications::~SimulatedNotifications() {
  Stop();
}

void SimulatedNotifications::Tick(double now) {
  worker_.Tick(now);
  WriteFileIfScheduled();
}

// The worker stops first, then the calling thread writes. A second call finds no unwritten batch
// and leaves the file alone.
void SimulatedNotifications::Stop() {
  worker_.Stop();
  WriteFileIfScheduled();
}

void SimulatedNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
  context_.events.Append("notifications", "RegisterNotificationChannel",
                         {{"id", channel.id},
                          {"name", channel.name},
                          {"description", channel.description},
                          {"importance", ImportanceName(channel.importance)},
                          {"group", channel.group},
                          {"canShowBadge", channel.canShowBadge},
                          {"enableLights", channel.enableLights},
                          {"enableVibration", channel.enableVibration},
                          {"canBypassDnd", channel.canBypassDnd},
                          {"vibrationPattern", channel.vibrationPattern},
                          {"lockScreenVisibility", VisibilityName(channel.lockScreenVisibility)}});
  std::lock_guard lock(mutex_);
  // Registering a channel again updates it.
  auto it = std::find_if(channels_.begin(), channels_.end(),
                         [&](const NotificationChannel& c) { return c.id == channel.id; });
  if (it == channels_.end())
    channels_.push_back(channel);
  else
    *it = channel;
}

// Returns the new id, counting up from 1, or -1 when the channel was never registered; in that
// case nothing is stored or posted, but the attempt is still logged.
int SimulatedNotifications::SendNotification(const Notification& notification,
                                             const std::string& channelId) {
  nlohmann::ordered_json args = {
      {"channel", channelId},
      {"title", notification.title},
      {"text", notification.text},
      {"smallIcon", notification.smallIcon},
      {"largeIcon", notification.largeIcon},
      {"style", notification.style == NotificationStyle::BigText ? "bigText" : "none"},
      {"fireTime", LocalTimeText(notification.fireTime)}};
  // The colour is optional, and its key is left out of the event when none is set.
  if (notification.color) {
    const auto& c = *notification.color;
    args["color"] = {c.r, c.g, c.b, c.a};
  }
  int id = -1;
  {
    // The channel check, the id and the new entry share one lock, so concurrent callers cannot get
    // the same id. It is released before the event, the log and the post.
    std::lock_guard lock(mutex_);
    const bool known = std::any_of(channels_.begin(), channels_.end(),
                                   [&](const NotificationChannel& c) { return c.id == channelId; });
    if (known) {
      id = nextId_++;
      scheduled_.Add(Scheduled{id, channelId, notification, false});
      unlisted_ = true;
    }
  }
  args["id"] = id;
  context_.events.Append("notifications", "SendNotification", std::move(args));
  if (id < 0) {
    context_.log.Warning("notifications: no channel \"" + channelId + "\"; \"" +
                         notification.title + "\" is not scheduled");
    return id;
  }
  const auto wait = notification.fireTime - device_.LocalTime();
  // Turns a local time into a delay on the services' clock: due at 10:00:30 with the device at
  // 10:00:00 and the clock at 5.0, the job is posted for 35.0. A time already past gives 0 and is
  // due at once.
  const double delay = std::max(0.0, std::chrono::duration<double>(wait).count());
  // The job carries the id and looks the entry up again, since a pointer into the list could go
  // stale; if the entry is gone, nothing happens.
  worker_.Post(context_.clock.Now() + delay, [this, id] {
    std::lock_guard lock(mutex_);
    for (auto& s : scheduled_)
      if (s.id == id) s.fired = true;
  });
  return id;
}

// A temporary file beside it, renamed over it: a reader sees the old list or the new one.
void SimulatedNotifications::WriteFileIfScheduled() {
  std::lock_guard lock(mutex_);
  // The mark is cleared before writing, so a failed write is not tried again until another
  // notification is scheduled. That next write covers the whole list, not just the new entries.
  if (!std::exchange(unlisted_, false) || file_.empty()) return;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& s : scheduled_)
    list.push_back({{"id", s.id},
                    {"channel", s.channelId},
                    {"title", s.notification.title},
                    {"text", s.notification.text},
                    {"fireTime", LocalTimeText(s.notification.fireTime)}});
  // notifications.json gets notifications.json.tmp in the same folder, which keeps the rename
  // within one file system.
  std::filesystem::path tmp = file_;
  tmp += ".tmp";
  std::error_code ec;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << list.dump(2) << '\n';
    // Closing flushes the buffer, so a full disk may show only now; the stream is tested after it
    // for that reason.
    out.close();
    if (!out) {
      std::filesystem::remove(tmp, ec);
      fileFailures_.Report(context_.log, engine::LogLevel::Warning,
                           "notifications: cannot write " + tmp.string());
      return;
    }
  }
  // The error_code overloads report failure without throwing, so a bad folder ends in a warning
  // and not an exception out of Tick or Stop.
  std::filesystem::rename(tmp, file_, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    fileFailures_.Report(context_.log, engine::LogLevel::Warning,
                         "notifications: cannot replace " + file_.string());
    return;
  }
  // A success resets the once-only report, so a later failure is logged again.
  fileFailures_.Clear();
}

std::vector<NotificationChannel> SimulatedNotifications::channels() const {
  std::lock_guard lock(mutex_);
  return channels_;
}

// A snapshot: fired flags in the copy do not change when the worker fires more.
std::vector<SimulatedNotifications::Scheduled> SimulatedNotifications::scheduled() const {
  std::lock_guard lock(mutex_);
  return scheduled_.Items();
}

}  // namespace services
