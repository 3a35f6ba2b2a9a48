// The promotion panels' start-up, rotation and store link.
#include "promo/self_cross_promo.h"

#include "keys/prefs_keys.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"
#include "platform/services/os_bridge.h"
#include "promo/store_link.h"

namespace promo {

namespace {

constexpr float kRotationSeconds = 2;

}  // namespace

void PromoPanel::OnEnable() {
  engine::PrefStore& prefs = world().prefs();
  if (NetworkReachable()) prefs.SetInt(gateKey_, 1);
  // The panel stays empty until it has once been enabled while the device was online.
  if (!keys::EqualsOne(prefs, gateKey_)) return;
  if (CachedFileExists(settingsFile())) {
    loadConfig();
    rotation_ = StartRoutine(updateUI(false), "updateUI");
  } else if (NetworkReachable()) {
    checkForUpdates();
  }
  Info("data path: " + settingsFile().string());
}

void PromoPanel::OnDestroy() {
  // The image may outlive the panel: it must not keep pointing at the panel's sprite.
  if (auto* image = PromoImage.get(); image && shown_ && image->sprite == shown_.get())
    image->sprite = sceneSprite_;
}

void PromoPanel::CheckSetup(std::vector<std::string>& problems) const {
  CatalogueHandler::CheckSetup(problems);
  if (!PromoImage) problems.push_back("PromoImage is not set");
}

void PromoPanel::GoToLink() {
  if (link.empty()) {
    Error("no application to open");
    return;
  }
  OpenStoreLink(world(), MarketAddress(link), kind_.logPrefix);
}

void PromoPanel::OnCatalogueReplaced() {
  // The pass over the new catalogue starts the next rotation step itself.
  StopRoutine(rotation_);
}

void PromoPanel::Show(const std::shared_ptr<const engine::Sprite>& sprite) {
  auto* image = PromoImage.get();
  if (image == nullptr) return;
  if (!shown_ || image->sprite != shown_.get()) sceneSprite_ = image->sprite;
  shown_ = sprite;
  image->sprite = shown_.get();
}

engine::Routine PromoPanel::updateUI(bool forceReplace) {
  if (!_currentDesc) {
    Error("desciptor is NULL");
    co_return;
  }
  // A copy: a downloaded catalogue may replace the one in use between the steps.
  const Descriptor desc = *_currentDesc;
  const auto items = static_cast<int>(desc.Items.size());
  for (int i = 0; i < desc.AppsCount; ++i) {
    // Positions past the list (this application's own entry was left out) have no icon.
    if (i >= items) continue;
    if (!forceReplace && CachedFileExists(imageFile(i))) continue;
    // An icon that failed waits before it is fetched again: it shows nothing meanwhile.
    if (!MayFetchIcon(i)) continue;
    const std::optional<bool> loaded = co_await downloadImage(i);
    if (!loaded) co_return;  // offline: the rotation resumes at the next enabling
  }
  if (items > 0) {
    const int position = world().random().Range(0, items);
    randomNumberofApps = position;
    id = desc.Items[static_cast<std::size_t>(position)].Id;
    img = IconSprite(position);
  }
  if (img) {
    Show(img);
    link = id;
  }
  if (!forceReplace && !updatesChecked() && NetworkReachable()) checkForUpdates();
  co_await engine::WaitForSeconds{kRotationSeconds};
  rotation_ = StartRoutine(updateUI(false), "updateUI");
}

}  // namespace promo

namespace Tessary::SelfCrossPromo {

SelfCrossPromotionHandler::SelfCrossPromotionHandler()
    : PromoPanel({.logPrefix = "SelfCrossPromo: ",
                  .files = SelfCrossPromoUtils::Files(),
                  .leaveOutSelf = true,
                  .checkNetwork = true,
                  .logParseErrorText = false},
                 keys::kPanelAds) {}

bool& SelfCrossPromotionHandler::updatesChecked() {
  return world().state<promo::UpdatesChecked>().selfCross;
}

NativeAdsHandler::NativeAdsHandler()
    : PromoPanel({.logPrefix = "NativeAds: ",
                  .files = NativeAdsUtils::Files(),
                  .leaveOutSelf = true,
                  .checkNetwork = true,
                  .logParseErrorText = false},
                 keys::kNativeAdsHandle) {}

bool& NativeAdsHandler::updatesChecked() {
  return world().state<promo::UpdatesChecked>().nativeAds;
}

}  // namespace Tessary::SelfCrossPromo
