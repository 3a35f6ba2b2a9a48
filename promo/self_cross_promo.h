// The two promotion panels: one icon of the maker's other applications at a time, picked at
// random every 2 seconds, with a button that opens the shown application's store page. The
// promotion panel has its own window with play and OK buttons; the other looks like a native
// advertisement.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/pixels.h"
#include "platform/engine/routine.h"
#include "promo/cache_files.h"
#include "promo/catalogue_handler.h"

namespace engine {
class Image;
class Button;
}  // namespace engine

namespace promo {

// The file helpers of one handler class: `Names` gives MORE_APPS_FILENAME (the descriptor
// file) and IMAGE_NAME_PREFIX (icon i is IMAGE_NAME_PREFIX + i + ".png").
// They read the disk as it is: a handler in a world reads through its cache writer instead,
// which also sees the writes and deletes still queued.
template <class Names>
struct CacheUtils {
  static CacheFiles Files() { return {Names::MORE_APPS_FILENAME, Names::IMAGE_NAME_PREFIX}; }
  static std::filesystem::path GetSettingsFilePath(const std::filesystem::path& dataFolder) {
    return Files().SettingsFilePath(dataFolder);
  }
  static bool ConfigFileExists(const std::filesystem::path& dataFolder) {
    return FileExists(GetSettingsFilePath(dataFolder));
  }
  static std::filesystem::path GetImagePath(const std::filesystem::path& dataFolder, int i) {
    return Files().ImagePath(dataFolder, i);
  }
  // The decoded picture of a file; none when it is missing or not a picture.
  static std::shared_ptr<const engine::PixelImage> LoadPNG(const std::filesystem::path& path) {
    return LoadPicture(path, nullptr);
  }
  // A sprite over the whole picture, pivot at the centre, 40 pixels a unit. The pixels are
  // shared, not copied: a decoded picture never changes.
  static std::shared_ptr<const engine::Sprite> SpriteFromTex2d(
      std::shared_ptr<const engine::PixelImage> texture, const std::string& name);
  // The icon of position i; none when its file is missing or not a picture.
  static std::shared_ptr<const engine::Sprite> GetSprite(const std::filesystem::path& dataFolder,
                                                         int i) {
    const auto path = GetImagePath(dataFolder, i);
    auto texture = LoadPNG(path);
    if (!texture) return nullptr;
    return SpriteFromTex2d(std::move(texture), path.filename().string());
  }
};

template <class Names>
std::shared_ptr<const engine::Sprite> CacheUtils<Names>::SpriteFromTex2d(
    std::shared_ptr<const engine::PixelImage> texture, const std::string& name) {
  return engine::SpriteOfPixels(name, std::move(texture), kIconPixelsPerUnit);
}

// A panel that shows one icon of the catalogue at a time. It starts each time it is enabled,
// once its preference gate has been opened by an enabling while the device was online, and
// rotates every 2 seconds (game time) while it stays enabled.
class PromoPanel : public CatalogueHandler {
 public:
  // Scene settings: the application identifier the play button opens (replaced by the shown
  // application's), and the image that shows the icon.
  std::string link;
  engine::Ref<engine::Image> PromoImage;

  // The position and identifier of the application shown, and its icon.
  int randomNumberofApps = 0;
  std::string id;
  std::shared_ptr<const engine::Sprite> img;

  void OnEnable() override;
  void OnDestroy() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  // The play button: the store application's page of `link`.
  void GoToLink();

 protected:
  PromoPanel(HandlerKind kind, const char* gateKey) : CatalogueHandler(kind), gateKey_(gateKey) {}
  engine::Routine updateUI(bool forceReplace) override;
  void OnCatalogueReplaced() override;

 private:
  void Show(const std::shared_ptr<const engine::Sprite>& sprite);

  const char* gateKey_;
  engine::RoutineHandle rotation_;  // the one rotation step waiting or running
  // What PromoImage shows (it holds a plain pointer), and what it showed before.
  std::shared_ptr<const engine::Sprite> shown_;
  const engine::Sprite* sceneSprite_ = nullptr;
};

}  // namespace promo

namespace Tessary::SelfCrossPromo {

class SelfCrossPromoUtils : public promo::CacheUtils<SelfCrossPromoUtils> {
 public:
  static constexpr const char* MORE_APPS_FILENAME = "Tessary_SelfCrossPromo.json";
  static constexpr const char* IMAGE_NAME_PREFIX = "SelfCrossPromo_";
};

class NativeAdsUtils : public promo::CacheUtils<NativeAdsUtils> {
 public:
  static constexpr const char* MORE_APPS_FILENAME = "Tessary_NativeAds.json";
  static constexpr const char* IMAGE_NAME_PREFIX = "NativeAds_";
};

// The promotion panel, gated by "PanelAds": `PromoWindow` with the icon, a play button
// (`GoToLink`) and an OK button, wired in the scene.
class SelfCrossPromotionHandler : public promo::PromoPanel {
 public:
  using AppItem = promo::AppItem;
  using CrossPromoDescriptor = promo::Descriptor;

  engine::Ref<engine::Button> PlayBtn;
  engine::Ref<engine::Button> OkBtn;
  engine::Ref<engine::GameObject> PromoWindow;

  SelfCrossPromotionHandler();

 protected:
  bool& updatesChecked() override;
};

// The panel that looks like a native advertisement, gated by "NativeAdsHandle".
class NativeAdsHandler : public promo::PromoPanel {
 public:
  using AppItem = promo::AppItem;
  using CrossPromoDescriptor = promo::Descriptor;

  NativeAdsHandler();

 protected:
  bool& updatesChecked() override;
};

}  // namespace Tessary::SelfCrossPromo
