// The more-apps page: a scrolling list of the maker's other applications, each with its
// icon, title and a button to its store page, filled first from entries set in the scene and
// then from the downloaded catalogue.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/codec.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "promo/catalogue_handler.h"
#include "promo/self_cross_promo.h"

namespace engine {
class Image;
class Text;
class Button;
class RectTransform;
struct Prefab;
struct Sprite;
}  // namespace engine

namespace Tessary::MoreAppsPage {

class Utils : public promo::CacheUtils<Utils> {
 public:
  static constexpr const char* MORE_APPS_FILENAME = "Tessary_MoreApps.json";
  static constexpr const char* IMAGE_NAME_PREFIX = "MoreAppIcon_";
};

// One entry of the list: what its item shows and what its button does.
struct ItemContainer {
  std::shared_ptr<const engine::Sprite> sprite;
  std::string appName;
  std::function<void()> btnAction;
};

// An application set in the scene: {"AppIcon": SPRITE, "AppName": TEXT, "AppId": TEXT}.
struct ItemElement {
  const engine::Sprite* AppIcon = nullptr;
  std::string AppName;
  std::string AppId;
};

// The entries set in the scene, next to the handler; only AndroidApps is used.
class ItemLoader : public engine::Component {
 public:
  std::vector<ItemElement> AndroidApps;
  std::vector<ItemElement> IosApps;
};

// On the list item's template: its icon, name and button.
class ItemView : public engine::Component {
 public:
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Text> appName;
  engine::Ref<engine::Button> btn;

  // Shows `sprite` in `icon` and keeps it alive while shown; none keeps the template's.
  void SetIcon(std::shared_ptr<const engine::Sprite> sprite);
  void OnDestroy() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

 private:
  std::shared_ptr<const engine::Sprite> shown_;
  const engine::Sprite* templateSprite_ = nullptr;
};

// The list, next to the handler: items made from `_itemPrefab` under `_fitter`, one
// `itemStep` apart, scrolled by whole items so that `visibleItems` show at a time.
class MoreAppsScrollController : public engine::Component {
 public:
  const engine::Prefab* _itemPrefab = nullptr;
  engine::Ref<engine::RectTransform> _fitter;
  int _itemCount = 0;
  engine::Vector2 itemStep{300, 0};
  int visibleItems = 4;

  void Awake() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  void AddItem(const ItemContainer& data);
  void ClearList();
  int ItemCount() const { return _itemCount; }
  // The arrows: one item on or back, within the list.
  void ScrollNext();
  void ScrollPrevious();

 private:
  void ApplyScroll();
  int scroll_ = 0;
  engine::Vector2 origin_;  // the fitter's position with the list at its start
};

// The page's handler: starts with its scene, lists the scene's entries at once, then the
// catalogue's applications (this application skipped) as soon as their icons are there.
class MoreAppsHandler : public promo::CatalogueHandler {
 public:
  using AppItem = promo::AppItem;
  using MoreAppsDescriptor = promo::Descriptor;

  // The button that opens the page: shown once the list holds an item.
  engine::Ref<engine::GameObject> _moreAppsBtn;
  // The store's web page of an application: this address followed by its identifier.
  std::string storeWebPageUrl;

  MoreAppsHandler();
  void Start() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

 protected:
  bool& updatesChecked() override;
  engine::Routine updateUI(bool forceReplace) override;

 private:
  std::function<void()> OpenStorePage(const std::string& applicationId);
  void ShowButtonIfListed();
};

}  // namespace Tessary::MoreAppsPage

namespace engine {

template <>
struct FieldCodec<Tessary::MoreAppsPage::ItemElement> {
  static const char* Name() { return "item element"; }
  static void Read(const nlohmann::json& j, Tessary::MoreAppsPage::ItemElement& out,
                   LoadContext& ctx);
};

}  // namespace engine
