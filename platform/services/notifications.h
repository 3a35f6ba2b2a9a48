// The local-notification service: channels, and notifications scheduled on a channel to
// fire at a local date and time.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace services {

enum class NotificationImportance { None, Low, Default, High };
enum class LockScreenVisibility { Public, Private, Secret };
enum class NotificationStyle { None, BigText };

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  NotificationImportance importance = NotificationImportance::Default;
  std::string group;  // empty: none
  bool canShowBadge = false;
  bool enableLights = false;
  bool enableVibration = false;
  bool canBypassDnd = false;
  std::vector<long> vibrationPattern;
  LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Private;
};

struct Notification {
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  NotificationStyle style = NotificationStyle::None;
  std::optional<engine::Color> color;
  std::chrono::local_seconds fireTime{};
};

class Notifications {
 public:
  virtual ~Notifications() = default;
  virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
  // The notification's identifier, or -1 when the channel is not registered.
  virtual int SendNotification(const Notification& notification, const std::string& channelId) = 0;
};

}  // namespace services
