// The privacy-policy button of any scene.
#include "monetization/consent/privacy_policy_btn.h"

#include "monetization/ads/ads_manager.h"
#include "platform/engine/world.h"

namespace monetization {

// Passes the button press on to the current ads manager; when there is none, the press only leaves
// a warning in the log.
void PrivacyPolicyBtn::VisitWebsite() {
  if (auto* ads = AdsManager::Instance.get())
    ads->VisitPrivacyPolicy();
  else
    world().log().Warning("PrivacyPolicyBtn: no ads manager; the privacy policy cannot be opened");
}

}  // namespace monetization
