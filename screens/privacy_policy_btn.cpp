// The privacy-policy button of any scene.
#include "screens/privacy_policy_btn.h"

#include "monetization/ads/ads_manager.h"
#include "platform/engine/world.h"

namespace screens {

void PrivacyPolicyBtn::VisitWebsite() {
  if (auto* ads = monetization::AdsManager::Instance.get())
    ads->VisitPrivacyPolicy();
  else
    world().log().Warning("PrivacyPolicyBtn: no ads manager; the privacy policy cannot be opened");
}

}  // namespace screens
