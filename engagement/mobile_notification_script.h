// The weekly local notifications: once per installation, the first time this component
// starts, two reminders are scheduled on every weekend of the next twelve weeks.
#pragma once

#include <string>

#include "platform/engine/object.h"

namespace engagement {

class MobileNotificationScript : public engine::Component {
 public:
  // The first instance that started while no other was live.
  static engine::Ref<MobileNotificationScript> instance;

  static constexpr const char* kChannelId = "channel_id";
  // The product's display name: the default of every title and text.
  static constexpr const char* kDefaultText = "Dovrenna";
  static constexpr int kWeeks = 12;

  // Overwritten at start from the remote settings (or the default).
  std::string Notification_Title_01;
  std::string Notification_Text_01;
  std::string Notification_Title_02;
  std::string Notification_Text_02;

  void Start() override;

  void Creat_Channel();
  // The first and the second notification of a weekend, `DelayDays` days from now at the
  // same clock time.
  void Send_Notification(int DelayDays);
  void Send_Notification_02(int DelayDays);
};

}  // namespace engagement
