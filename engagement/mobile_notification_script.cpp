// The weekly local notifications: channel, weekend schedule and the once-per-install flag.
#include "engagement/mobile_notification_script.h"

#include <chrono>
#include <optional>
#include <utility>

#include "keys/prefs_keys.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/services/device.h"
#include "platform/services/notifications.h"
#include "platform/services/remote_settings.h"

namespace engagement {

engine::Ref<MobileNotificationScript> MobileNotificationScript::instance;

namespace {

constexpr const char* kTitle01 = "Notification_Title_01";
constexpr const char* kText01 = "Notification_Text_01";
constexpr const char* kTitle02 = "Notification_Title_02";
constexpr const char* kText02 = "Notification_Text_02";
constexpr engine::Color kColor{0.0f, 0.67f, 1.0f, 1.0f};

const char* DayName(std::chrono::weekday day) {
  static constexpr const char* kNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
  return kNames[day.c_encoding()];
}

// Days from `today` to the first and to the second notification of the coming weekend:
// the first weekend day after today, then the weekend day after that.
std::pair<int, int> WeekendDelays(std::chrono::weekday today) {
  switch (today.c_encoding()) {
    case 6:  // Saturday: Sunday tomorrow, then Saturday next week
      return {1, 7};
    case 0:  // Sunday: the next Saturday and Sunday
      return {6, 7};
    default:  // Monday to Friday: this week's Saturday and Sunday
      return {6 - static_cast<int>(today.c_encoding()), 7 - static_cast<int>(today.c_encoding())};
  }
}

std::optional<std::chrono::local_seconds> LocalNow(engine::World& world) {
  auto* device = world.service<services::Device>();
  if (device == nullptr) return std::nullopt;
  return device->LocalTime();
}

// The remote value of `key`, or the default when the store lacks it (or there is no store).
std::string RemoteText(const services::RemoteSettings* remote, const char* key) {
  if (remote == nullptr || !remote->HasKey(key)) return MobileNotificationScript::kDefaultText;
  return remote->GetString(key, MobileNotificationScript::kDefaultText);
}

void Schedule(engine::World& world, std::string title, const char* textKey,
              services::NotificationStyle style, int delayDays) {
  auto* notifications = world.service<services::Notifications>();
  if (notifications == nullptr) {
    world.log().Warning("MobileNotificationScript: no notification service; \"" + title +
                        "\" is not scheduled");
    return;
  }
  const auto now = LocalNow(world);
  if (!now) {
    world.log().Warning("MobileNotificationScript: no device clock; \"" + title +
                        "\" is not scheduled");
    return;
  }
  services::Notification n;
  n.title = std::move(title);
  n.text = RemoteText(world.service<services::RemoteSettings>(), textKey);
  n.smallIcon = "small_icon";
  n.largeIcon = "large_icon";
  n.style = style;
  n.color = kColor;
  n.fireTime = *now + std::chrono::days{delayDays};
  notifications->SendNotification(n, MobileNotificationScript::kChannelId);
}

}  // namespace

void MobileNotificationScript::Start() {
  const auto now = LocalNow(world());
  if (now) {
    const std::chrono::weekday today{std::chrono::floor<std::chrono::days>(*now)};
    world().log().Info(std::string("Day = ") + DayName(today));
  } else {
    world().log().Warning("MobileNotificationScript: no device clock; the day is unknown");
  }

  if (!engine::InstanceIn(instance, world()))
    instance = engine::Ref<MobileNotificationScript>(this);

  const auto* remote = world().service<services::RemoteSettings>();
  if (remote == nullptr)
    world().log().Warning("MobileNotificationScript: no remote settings; default texts are used");
  Notification_Title_01 = RemoteText(remote, kTitle01);
  Notification_Text_01 = RemoteText(remote, kText01);
  Notification_Title_02 = RemoteText(remote, kTitle02);
  Notification_Text_02 = RemoteText(remote, kText02);

  Creat_Channel();

  auto& prefs = world().prefs();
  if (keys::NotZero(prefs, keys::kNotificationBool)) return;
  // Without the service or the clock nothing could be scheduled: the flag stays clear so
  // a later start schedules them.
  if (world().service<services::Notifications>() == nullptr || !now) {
    world().log().Warning(
        "MobileNotificationScript: notifications cannot be scheduled; trying again next start");
    return;
  }
  const auto [first, second] =
      WeekendDelays(std::chrono::weekday{std::chrono::floor<std::chrono::days>(*now)});
  for (int week = 0; week < kWeeks; ++week) {
    Send_Notification(first + 7 * week);
    Send_Notification_02(second + 7 * week);
  }
  // Written once every notification is handed over, so an interrupted start is retried.
  prefs.SetInt(keys::kNotificationBool, 1);
}

void MobileNotificationScript::Creat_Channel() {
  auto* notifications = world().service<services::Notifications>();
  if (notifications == nullptr) {
    world().log().Warning("MobileNotificationScript: no notification service; no channel");
    return;
  }
  services::NotificationChannel channel;
  channel.id = kChannelId;
  channel.name = "Default Channel";
  channel.description = "Generic notifications";
  channel.importance = services::NotificationImportance::Default;
  channel.canShowBadge = false;
  channel.enableLights = false;
  channel.enableVibration = false;
  channel.canBypassDnd = false;
  channel.lockScreenVisibility = services::LockScreenVisibility::Private;
  notifications->RegisterNotificationChannel(channel);
}

void MobileNotificationScript::Send_Notification(int DelayDays) {
  Schedule(world(), Notification_Title_01, kText01, services::NotificationStyle::None, DelayDays);
}

void MobileNotificationScript::Send_Notification_02(int DelayDays) {
  Schedule(world(), Notification_Title_02, kText02, services::NotificationStyle::BigText,
           DelayDays);
}

}  // namespace engagement
