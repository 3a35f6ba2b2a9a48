// The simulated local-notification service: channels, and notifications that fire on its
// thread when the device's local time reaches them. With a file, every scheduled
// notification is also listed there (notifications.json in the data folder), written once
// for each batch: the notifications scheduled in one frame (the game schedules its 24 in one
// start) are listed together at the frame's end.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/services/notifications.h"
#include "platform/services/simulation.h"
#include "platform/services/worker.h"

namespace services {

class SimulatedDevice;

class SimulatedNotifications final : public Notifications {
 public:
  struct Scheduled {
    int id = 0;
    std::string channelId;
    Notification notification;
    bool fired = false;
  };

  // `file` (empty: none) is replaced atomically with a JSON array of every scheduled
  // notification ({id, channel, title, text, fireTime}) at the first Tick (or Stop) after
  // notifications were scheduled.
  SimulatedNotifications(const SimulatedDevice& device, SimulationContext context,
                         std::filesystem::path file = {});
  ~SimulatedNotifications() override;

  void RegisterNotificationChannel(const NotificationChannel& channel) override;
  int SendNotification(const Notification& notification, const std::string& channelId) override;

  std::vector<NotificationChannel> channels() const;
  std::vector<Scheduled> scheduled() const;

  // The end of the frame: notifications fire, and a batch scheduled since the last tick is
  // listed in the file.
  void Tick(double now);
  const std::filesystem::path& file() const { return file_; }
  // Stops the thread; a batch not yet listed is written first.
  void Stop();

 private:
  void WriteFileIfScheduled();

  const SimulatedDevice& device_;
  SimulationContext context_;
  std::filesystem::path file_;
  engine::OncePerCause fileFailures_;  // a folder that cannot be written is said once
  mutable std::mutex mutex_;
  std::vector<NotificationChannel> channels_;
  History<Scheduled> scheduled_;
  int nextId_ = 1;
  bool unlisted_ = false;  // scheduled since the file was last written
  ServiceWorker worker_;   // last
};

// "2026-01-10T10:00:00"
std::string LocalTimeText(std::chrono::local_seconds time);

}  // namespace services
