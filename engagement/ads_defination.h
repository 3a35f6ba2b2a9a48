// The store links: the rate-us store page and the privacy-policy address that the main
// menu opens, set by this start-up component, which also keeps the screen awake, records
// the device's memory and starts the game-analytics service.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace engine {
class World;
}

namespace engagement {

class AdsDefination : public engine::Component {
 public:
  // Scene settings. The privacy-policy page is an http or https address; the store page is
  // the store's app-details market address, to which the application identifier is
  // appended ("market://details?id=" gives "market://details?id=com.dovrenna.cakes").
  std::string privacypolicy;
  std::string storeDetailsUrl;

  // The instance created last.
  static engine::Ref<AdsDefination> _instance;
  // The device's system memory in megabytes, set when the component is created; kept by
  // the world.
  static float& deviceMemory(engine::World& world);
  // The store page and privacy-policy addresses, the game's store links (store_links.h):
  // set when the component is created with usable addresses.
  static std::string& rates_us(engine::World& world);
  static std::string& privacy_policy(engine::World& world);

  void Awake() override;
  // Missing and unusable addresses are reported to the scene check.
  void CheckSetup(std::vector<std::string>& problems) const override;

  static bool IsDeviceValid() { return true; }
  // False only for "Android OS 8.1.0" with less than 1024 MB of memory (and true when the
  // device cannot be asked).
  static bool IsValidSDK(engine::World& world);

 private:
  std::string StorePageProblem() const;
  std::string PrivacyPolicyProblem() const;
};

}  // namespace engagement
