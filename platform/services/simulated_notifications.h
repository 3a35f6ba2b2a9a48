// The simulated local-notification service: channels, and notifications that fire on its
// thread when the device's local time reaches them. With a file, every scheduled
// notification is also listed there (notifications.json in the data folder).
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
  // notification ({id, channel, title, text, fireTime}) each time one is scheduled.
  SimulatedNotifications(const SimulatedDevice& device, SimulationContext context,
                         std::filesystem::path file = {});
  ~SimulatedNotifications() override;

  void RegisterNotificationChannel(const NotificationChannel& channel) override;
  int SendNotification(const Notification& notification, const std::string& channelId) override;

  std::vector<NotificationChannel> channels() const;
  std::vector<Scheduled> scheduled() const;

  void Tick(double now) { worker_.Tick(now); }
  const std::filesystem::path& file() const { return file_; }
  void Stop() { worker_.Stop(); }

 private:
  void WriteFileLocked();

  const SimulatedDevice& device_;
  SimulationContext context_;
  std::filesystem::path file_;
  engine::OncePerCause fileFailures_;  // a folder that cannot be written is said once
  mutable std::mutex mutex_;
  std::vector<NotificationChannel> channels_;
  std::vector<Scheduled> scheduled_;
  int nextId_ = 1;
  ServiceWorker worker_;  // last
};

// "2026-01-10T10:00:00"
std::string LocalTimeText(std::chrono::local_seconds time);

}  // namespace services
