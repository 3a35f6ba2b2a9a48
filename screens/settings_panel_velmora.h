// The game's settings panel: a sound switch that acts on the whole game's audio, a
// personalized-ads switch that is only stored and shown (the ads follow the consent flags),
// and four link buttons. Both switches persist in the preferences.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace screens {

class Settings_Panel_Velmora : public engine::Component {
 public:
  engine::Ref<engine::GameObject> SoundOn_Obj;              // shown while sound is on
  engine::Ref<engine::GameObject> SoundOff_Obj;             // shown while sound is off
  engine::Ref<engine::GameObject> PersonalizedAds_On_Obj;   // shown while "PersonalizedAds" is 0
  engine::Ref<engine::GameObject> PersonalizedAds_Off_Obj;  // shown while it is not 0

  // The pages the link buttons open: http, https or market addresses. The store page is
  // the store's app-details address, to which the application identifier is appended
  // ("market://details?id=" gives "market://details?id=com.dovrenna.cakes").
  std::string PrivacyPolicyUrl;
  std::string TermsOfUseUrl;
  std::string StoreDetailsUrl;
  std::string DeveloperPageUrl;

  // Applies the stored sound choice to the whole game and shows both switches.
  void Start() override;

  void PrivacyPolicy_Clicked();
  void TermsCondition_Clicked();
  void RateUs_Clicked();
  void MoreGames_Clicked();
  void SoundOn_Clicked();
  void PersonalizedAds_Clicked();

  // Empty addresses and addresses of another kind are reported to the scene check.
  void CheckSetup(std::vector<std::string>& problems) const override;

 private:
  void SetSound(bool on);
  void ShowPersonalizedAds(bool stored);
  void Open(const char* page, const std::string& address);
};

}  // namespace screens
