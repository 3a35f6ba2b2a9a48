// Registration of the engagement layer's component types.
#include "engagement/types.h"

#include "engagement/ads_defination.h"
#include "engagement/in_app_review.h"
#include "engagement/mobile_notification_script.h"
#include "platform/engine/registry.h"

namespace engagement {

// Ties three component types, with chosen fields and methods, to string names in the registry. The
// strings repeat the C++ spellings but are separate literals, so renaming a member does not change
// its registered name.
void RegisterEngagementTypes(engine::Registry& registry) {
  // Start() overwrites all four fields, so values set before it are lost. The two send operations
  // skip the once-only flag, which only Start() checks.
  registry.Add<MobileNotificationScript>("MobileNotificationScript")
      .Field("Notification_Title_01", &MobileNotificationScript::Notification_Title_01)
      .Field("Notification_Text_01", &MobileNotificationScript::Notification_Text_01)
      .Field("Notification_Title_02", &MobileNotificationScript::Notification_Title_02)
      .Field("Notification_Text_02", &MobileNotificationScript::Notification_Text_02)
      .Op("Creat_Channel", &MobileNotificationScript::Creat_Channel)
      .Op("Send_Notification", &MobileNotificationScript::Send_Notification)
      .Op("Send_Notification_02", &MobileNotificationScript::Send_Notification_02);
  // RequestReview() stays unregistered, so this entry leads to the review sheet only through the
  // grown-ups' gate.
  registry.Add<InAppReview>("InAppReview").Op("ShowInGameRating", &InAppReview::ShowInGameRating);
  registry.Add<AdsDefination>("AdsDefination")
      .Field("privacypolicy", &AdsDefination::privacypolicy)
      .Field("storeDetailsUrl", &AdsDefination::storeDetailsUrl);
}

}  // namespace engagement
