// What the consent components need of the ads manager: its app-open auto-show switch, its
// consent controller and the application of consent settings to the ad networks. The ads
// manager implements this; the consent components find it among the live objects.
#pragma once

namespace engine {
class World;
}

namespace monetization {

class AdmobConsentController;

class ConsentAdsLink {
 public:
  virtual ~ConsentAdsLink() = default;
  virtual void SetAppOpenAutoShow(bool value) = 0;
  // The manager's ConsentSettings; nullptr when it has none.
  virtual AdmobConsentController* ConsentController() = 0;
  virtual void ApplyConsentSettings() = 0;

  // The live ads manager, or nullptr.
  static ConsentAdsLink* Find(engine::World& world);
};

}  // namespace monetization
