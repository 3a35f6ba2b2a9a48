// The start-up component behind the store links and the device facts.
#include "engagement/ads_defination.h"

#include <sstream>

#include "game/flow/store_links.h"
#include "platform/engine/world.h"
#include "platform/services/device.h"
#include "platform/services/game_analytics.h"
#include "platform/services/os_bridge.h"

namespace engagement {

// One static reference for the whole process, unlike the memory size and the links, which are
// looked up through the world passed in. Awake overwrites it.
engine::Ref<AdsDefination> AdsDefination::_instance;

namespace {

// The world finds this state by its type, and the unnamed namespace keeps that type to this file,
// so other code must go through deviceMemory(). It starts at 0, the value Awake logs when no
// device has filled it in.
struct DeviceMemory {
  float megabytes = 0;
};

}  // namespace

float& AdsDefination::deviceMemory(engine::World& world) {
  return world.state<DeviceMemory>().megabytes;
}

std::string& AdsDefination::rates_us(engine::World& world) {
  return game::StoreLinks::Of(world).rates_us;
}

std::string& AdsDefination::privacy_policy(engine::World& world) {
  return game::StoreLinks::Of(world).privacy_policy;
}

namespace {

// Compared as a prefix, so a longer system string that begins with this text matches too.
constexpr const char* kWeakOs = "Android OS 8.1.0";
constexpr int kWeakMemoryMb = 1024;

}  // namespace

// Returns the first problem found, or an empty string when the address is usable. The empty
// address is tested first so that it gets its own message rather than the one about the scheme.
std::string AdsDefination::StorePageProblem() const {
  if (storeDetailsUrl.empty()) return "the store page has no address (storeDetailsUrl)";
  if (services::AddressScheme(storeDetailsUrl) != "market")
    return "the store page's address " + services::QuotedAddress(storeDetailsUrl) +
           " is not a market address";
  if (!services::IsOpenableAddress(storeDetailsUrl))
    return "the store page's address " + services::QuotedAddress(storeDetailsUrl) +
           " holds a control character or a blank";
  return {};
}

std::string AdsDefination::PrivacyPolicyProblem() const {
  if (privacypolicy.empty()) return "the privacy policy has no address (privacypolicy)";
  const std::string scheme = services::AddressScheme(privacypolicy);
  if (scheme != "http" && scheme != "https")
    return "the privacy policy's address " + services::QuotedAddress(privacypolicy) +
           " is not an http or https address";
  if (!services::IsOpenableAddress(privacypolicy))
    return "the privacy policy's address " + services::QuotedAddress(privacypolicy) +
           " holds a control character or a blank";
  return {};
}

// The device is read first because both the logged memory size and the store link depend on it. A
// missing service or a bad address is only logged, so the remaining steps still run.
void AdsDefination::Awake() {
  _instance = engine::Ref<AdsDefination>(this);
  engine::World& w = world();
  const auto* device = w.service<services::Device>();
  if (device != nullptr) {
    deviceMemory(w) = static_cast<float>(device->SystemMemorySize());
  } else {
    w.log().Warning("AdsDefination: no device service; the memory size and store page are unknown");
  }
  std::ostringstream memory;
  memory << deviceMemory(w);
  w.log().Info("deviceMemory : " + memory.str());
  w.DontDestroyOnLoad(gameObject());
  w.SetScreenNeverSleeps(true);

  // An unusable address leaves its link empty: the menu then says there is nothing to open.
  if (const std::string problem = StorePageProblem(); !problem.empty()) {
    w.log().Error("AdsDefination: " + problem + "; the rate-us link stays empty");
  } else if (device != nullptr) {
    // The identifier is percent-encoded because it is joined straight onto the address, where a
    // reserved character would change the link's meaning.
    const std::string id = device->ApplicationIdentifier();
    if (id.empty())
      w.log().Error("AdsDefination: no application identifier; the rate-us link stays empty");
    else
      rates_us(w) = storeDetailsUrl + services::PercentEncoded(id);
  }
  // Needs no device, so this link is set even when the store link could not be built.
  if (const std::string problem = PrivacyPolicyProblem(); !problem.empty())
    w.log().Error("AdsDefination: " + problem + "; the privacy-policy link stays empty");
  else
    privacy_policy(w) = privacypolicy;

  if (auto* gameAnalytics = w.service<services::GameAnalytics>())
    gameAnalytics->Initialize();
  else
    w.log().Warning("AdsDefination: no game-analytics service to start");
}

// Reads only the scene settings, through the same two checks as Awake, so both problems can be
// reported without starting the component.
void AdsDefination::CheckSetup(std::vector<std::string>& problems) const {
  for (const std::string& problem : {StorePageProblem(), PrivacyPolicyProblem()})
    if (!problem.empty()) problems.push_back(problem);
}

bool AdsDefination::IsValidSDK(engine::World& world) {
  const auto* device = world.service<services::Device>();
  if (device == nullptr) return true;
  const bool weakSystem = device->OperatingSystem().starts_with(kWeakOs);
  // Both conditions must hold: a matching system with 1023 MB gives false, while one with exactly
  // 1024 MB gives true.
  return !(weakSystem && device->SystemMemorySize() < kWeakMemoryMb);
}

}  // namespace engagement
