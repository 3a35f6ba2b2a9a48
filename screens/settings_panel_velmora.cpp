// The settings panel's switches and links.
#include "screens/settings_panel_velmora.h"

#include <string>
#include <utility>

#include "game/sound/sound_buttons.h"
#include "keys/prefs_keys.h"
#include "platform/engine/audio.h"
#include "platform/engine/prefs.h"
#include "platform/engine/world.h"
#include "platform/services/device.h"
#include "platform/services/os_bridge.h"

namespace screens {

namespace {

// Turns two stored preferences into pairs of switch objects and opens four links. Start and a
// sound click both go through SetSound, which keeps the two objects, the game's sound value and
// the master volume in step. The links meet in Open, which tests the address before it looks for
// the OS bridge, and CheckSetup applies the same test to the configured text. Switch objects that
// are not set are skipped silently.
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (auto* o = object.get()) o->SetActive(shown);
}

// What is wrong with an address the panel is to open, or empty when nothing is.
std::string AddressProblem(const char* page, const std::string& address) {
  if (address.empty()) return std::string("the ") + page + " has no address";
  if (!services::IsOpenableAddress(address)) {
    const std::string scheme = services::AddressScheme(address);
    const bool web = scheme == "http" || scheme == "https" || scheme == "market";
    return std::string("the ") + page + "'s address " + services::QuotedAddress(address) +
           (web ? " holds a control character or a blank"
                : " is not an http, https or market address");
  }
  return {};
}

}  // namespace

void Settings_Panel_Velmora::Start() {
  ShowPersonalizedAds(keys::NotZero(world().prefs(), keys::kPersonalizedAds));
  // The key stores "off", hence the negation: 0 turns the sound on, and any other value turns it
  // off.
  SetSound(!keys::NotZero(world().prefs(), keys::kSoundOnOffSettingPanel));
}

void Settings_Panel_Velmora::SoundOn_Clicked() {
  // The old "off" is also the new "on": from a stored 1, the click writes 0 and calls
  // SetSound(true).
  const bool wasOff = keys::NotZero(world().prefs(), keys::kSoundOnOffSettingPanel);
  world().prefs().SetInt(keys::kSoundOnOffSettingPanel, wasOff ? 0 : 1);
  SetSound(wasOff);
}

void Settings_Panel_Velmora::PersonalizedAds_Clicked() {
  // From a stored 0, the click writes 1 and the Off object replaces the On object.
  const bool wasSet = keys::NotZero(world().prefs(), keys::kPersonalizedAds);
  world().prefs().SetInt(keys::kPersonalizedAds, wasSet ? 0 : 1);
  ShowPersonalizedAds(!wasSet);
}

void Settings_Panel_Velmora::SetSound(bool on) {
  Show(SoundOn_Obj, on);
  Show(SoundOff_Obj, !on);
  game::SOUNDBTN::val(world()) = on ? 1 : 0;
  world().audio().SetMasterVolume(on ? 1.0f : 0.0f);
}

void Settings_Panel_Velmora::ShowPersonalizedAds(bool stored) {
  Show(PersonalizedAds_On_Obj, !stored);
  Show(PersonalizedAds_Off_Obj, stored);
}

void Settings_Panel_Velmora::PrivacyPolicy_Clicked() {
  Open("privacy-policy page", PrivacyPolicyUrl);
}

void Settings_Panel_Velmora::TermsCondition_Clicked() {
  Open("terms-of-use page", TermsOfUseUrl);
}

void Settings_Panel_Velmora::RateUs_Clicked() {
  // Tested before the identifier is appended, since an empty address plus an identifier is no
  // longer empty and would get past the missing-address report.
  if (StoreDetailsUrl.empty()) {
    Open("store page", StoreDetailsUrl);  // reports the missing address
    return;
  }
  const auto* device = world().service<services::Device>();
  // Without the identifier the address would name no application, so nothing is opened.
  if (!device) {
    world().log().Error(
        "Settings_Panel_Velmora: no device service; the store page needs the "
        "application identifier and is not opened");
    return;
  }
  Open("store page", StoreDetailsUrl + device->ApplicationIdentifier());
}

void Settings_Panel_Velmora::MoreGames_Clicked() {
  Open("developer page", DeveloperPageUrl);
}

void Settings_Panel_Velmora::Open(const char* page, const std::string& address) {
  // Only web and store addresses leave the game: a scene's text never reaches the system as
  // anything else.
  if (const std::string problem = AddressProblem(page, address); !problem.empty()) {
    world().log().Error("Settings_Panel_Velmora: " + problem + "; nothing opened");
    return;
  }
  auto* bridge = world().service<services::OsBridge>();
  if (!bridge) {
    world().log().Error("Settings_Panel_Velmora: no OS bridge; " + address + " not opened");
    return;
  }
  bridge->OpenUrl(address);
}

void Settings_Panel_Velmora::CheckSetup(std::vector<std::string>& problems) const {
  // The page names are those the click handlers pass to Open, so both reports read alike.
  // StoreDetailsUrl is tested without the identifier that RateUs_Clicked adds.
  const std::pair<const char*, const std::string*> pages[] = {
      {"privacy-policy page", &PrivacyPolicyUrl},
      {"terms-of-use page", &TermsOfUseUrl},
      {"store page", &StoreDetailsUrl},
      {"developer page", &DeveloperPageUrl}};
  for (const auto& [page, address] : pages)
    if (std::string problem = AddressProblem(page, *address); !problem.empty())
      problems.push_back(std::move(problem));
}

}  // namespace screens
