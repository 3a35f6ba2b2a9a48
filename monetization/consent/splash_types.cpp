// Registration of the start-up scene's components and the reset of their statics.
#include "monetization/consent/splash_types.h"

#include "monetization/consent/loading_disable.h"
#include "monetization/consent/privacy_policy_btn.h"
#include "monetization/consent/splash_loading_dummy.h"
#include "monetization/consent/splash_manager.h"
#include "monetization/consent/splash_policy_panel.h"
#include "platform/engine/registry.h"
#include "platform/engine/ui.h"

namespace monetization {

// Makes the start-up components known to the registry by name, together with the fields and
// operations that can be reached by name. The strings are separate from the C++ identifiers, so
// renaming a member does not change its registered name. ResetSplashState is the counterpart for
// static state and leaves the registrations alone.
void RegisterSplashTypes(engine::Registry& registry) {
  registry.Add<SplashCallback>("SplashCallback");
  // Declares the inheritance from SplashCallback explicitly, so the registry knows that this type
  // can stand in for its base.
  registry.Add<SplashLoadingDummy>("SplashLoadingDummy")
      .Base<SplashCallback>()
      .Field("LoadingBar", &SplashLoadingDummy::LoadingBar)
      .Field("LoadingDuration", &SplashLoadingDummy::LoadingDuration);
  registry.Add<SplashPolicyPanel>("SplashPolicyPanel")
      .Field("m_AcceptBtn", &SplashPolicyPanel::m_AcceptBtn)
      .Field("m_PolicyBtn", &SplashPolicyPanel::m_PolicyBtn)
      .Field("m_TermBtn", &SplashPolicyPanel::m_TermBtn);
  registry.Add<SplashManager>("SplashManager")
      .Field("Callback", &SplashManager::Callback)
      .Field("resourcePath", &SplashManager::resourcePath)
      .Field("ShowAppopenOnLoad", &SplashManager::ShowAppopenOnLoad)
      .Op("Accept", &SplashManager::Accept)
      .Op("VisitWebsite", &SplashManager::VisitWebsite)
      .Op("VisittermofUse", &SplashManager::VisittermofUse);
  registry.Add<PrivacyPolicyBtn>("PrivacyPolicyBtn")
      .Op("VisitWebsite", &PrivacyPolicyBtn::VisitWebsite);
  registry.Add<LoadingDisable>("LoadingDisable")
      .Field("Panels", &LoadingDisable::Panels)
      .Op("CallLoading", &LoadingDisable::CallLoading)
      .Op("ShowMrec", &LoadingDisable::ShowMrec);  // the delayed invocation
}

// LoadingDisable::instance is the only static cleared here; a new static in these components needs
// its own line.
void ResetSplashState() {
  LoadingDisable::instance.Reset();
}

}  // namespace monetization
