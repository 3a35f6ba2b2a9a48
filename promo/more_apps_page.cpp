// The more-apps page: its list, its items and its handler.
#include "promo/more_apps_page.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"
#include "promo/store_link.h"

namespace Tessary::MoreAppsPage {

namespace {

constexpr const char* kPrefix = "MoreAppsPage: ";

// A sprite of the assets, which live as long as the program: shared without an owner.
std::shared_ptr<const engine::Sprite> Unowned(const engine::Sprite* sprite) {
  // The aliasing constructor with an empty owner: get() returns the sprite, but nothing is counted
  // or deleted. A null sprite gives a pointer that tests false, which SetIcon ignores.
  return std::shared_ptr<const engine::Sprite>(std::shared_ptr<void>(), sprite);
}

}  // namespace

// ---- ItemView ---------------------------------------------------------------------------

void ItemView::SetIcon(std::shared_ptr<const engine::Sprite> sprite) {
  auto* image = icon.get();
  if (image == nullptr || !sprite) return;
  // Keeps the sprite that was there before the view's own. If the image shows T, SetIcon(A) saves
  // T; a following SetIcon(B) finds A, its own, and leaves T saved. Without the test A would be
  // saved, a sprite the next line may free.
  if (!shown_ || image->sprite != shown_.get()) templateSprite_ = image->sprite;
  shown_ = std::move(sprite);
  image->sprite = shown_.get();
}

void ItemView::OnDestroy() {
  // The image holds a plain pointer, while shown_ goes away with this view, so the template's
  // sprite is put back first. A sprite that other code has set since is left alone.
  if (auto* image = icon.get(); image && shown_ && image->sprite == shown_.get())
    image->sprite = templateSprite_;
}

void ItemView::CheckSetup(std::vector<std::string>& problems) const {
  if (!icon) problems.push_back("icon is not set");
  if (!appName) problems.push_back("appName is not set");
  if (!btn) problems.push_back("btn is not set");
}

// ---- MoreAppsScrollController -----------------------------------------------------------

void MoreAppsScrollController::Awake() {
  // Taken before any scrolling. ApplyScroll works from this position each time, so steps do not
  // add up errors and scroll 0 returns exactly here.
  if (_fitter) origin_ = _fitter->anchoredPosition;
}

void MoreAppsScrollController::CheckSetup(std::vector<std::string>& problems) const {
  if (_itemPrefab == nullptr)
    problems.push_back("_itemPrefab is not set");
  else if (const std::string problem = engine::PrefabRootProblem(world(), *_itemPrefab, "ItemView");
           !problem.empty())
    problems.push_back("_itemPrefab: " + problem + " (every list item shows itself through one)");
  if (!_fitter) problems.push_back("_fitter is not set");
}

// Places the item by the count so far: with an itemStep of (0, -100) the third one lands at (0,
// -200). The count rises only at the end, so an item that could not be made leaves no gap.
void MoreAppsScrollController::AddItem(const ItemContainer& data) {
  engine::World& w = world();
  if (_itemPrefab == nullptr || !_fitter) {
    w.log().Error(std::string(kPrefix) + "the list has no item template or no container");
    return;
  }
  engine::GameObject* item = nullptr;
  try {
    item = &w.Instantiate(*_itemPrefab, &_fitter->gameObject());
  } catch (const std::exception& e) {
    w.log().Error(std::string(kPrefix) + "cannot make a list item: " + e.what());
    return;
  }
  auto* view = item->GetComponent<ItemView>();
  if (view == nullptr) {
    w.log().Error(std::string(kPrefix) + "the list item template has no ItemView");
    w.Destroy(*item);
    return;
  }
  if (view->btn && data.btnAction) view->btn->AddListener(data.btnAction);
  if (view->appName) view->appName->text = data.appName;
  // Without a sprite, as when the icon file is not a picture, SetIcon does nothing and the item
  // keeps the template's picture.
  view->SetIcon(data.sprite);
  item->transform().localScale = {1, 1, 1};
  if (auto* rect = item->GetComponent<engine::RectTransform>())
    rect->anchoredPosition = itemStep * static_cast<float>(_itemCount);
  ++_itemCount;
}

void MoreAppsScrollController::ClearList() {
  // The next item starts again at the first position. Every child of the container goes, whether
  // AddItem made it or the scene placed it there.
  _itemCount = 0;
  if (_fitter) {
    // A copy: destroying an object takes it out of its parent's children.
    const std::vector<engine::GameObject*> items = _fitter->gameObject().children();
    for (auto* item : items) world().Destroy(*item);
  }
  scroll_ = 0;
  ApplyScroll();
}

void MoreAppsScrollController::ScrollNext() {
  // The last step still fills the view: 7 items with 4 visible stop at 3. With fewer items than
  // fit, the inner max keeps the limit at 0 instead of a negative number.
  scroll_ = std::min(scroll_ + 1, std::max(0, _itemCount - visibleItems));
  ApplyScroll();
}

void MoreAppsScrollController::ScrollPrevious() {
  scroll_ = std::max(0, scroll_ - 1);
  ApplyScroll();
}

void MoreAppsScrollController::ApplyScroll() {
  // The container moves against the step. With an itemStep of (0, -100) and scroll 2 it shifts by
  // (0, 200), which brings the third item to where the first one was.
  if (_fitter) _fitter->anchoredPosition = origin_ - itemStep * static_cast<float>(scroll_);
}

// ---- MoreAppsHandler --------------------------------------------------------------------

MoreAppsHandler::MoreAppsHandler()
    : CatalogueHandler({.logPrefix = kPrefix,
                        .files = Utils::Files(),
                        .leaveOutSelf = false,
                        .checkNetwork = false,
                        .logParseErrorText = true}) {}

bool& MoreAppsHandler::updatesChecked() {
  return world().state<promo::UpdatesChecked>().moreApps;
}

void MoreAppsHandler::CheckSetup(std::vector<std::string>& problems) const {
  CatalogueHandler::CheckSetup(problems);
  if (!_moreAppsBtn) problems.push_back("_moreAppsBtn is not set");
  if (GetComponent<MoreAppsScrollController>() == nullptr)
    problems.push_back("no MoreAppsScrollController next to it");
  const std::string scheme = storeWebPageUrl.substr(0, storeWebPageUrl.find(':'));
  if (scheme != "https" && scheme != "http")
    problems.push_back("storeWebPageUrl \"" + storeWebPageUrl +
                       "\" is not an http or https address");
}

std::function<void()> MoreAppsHandler::OpenStorePage(const std::string& applicationId) {
  // Captures the world and the finished address, not `this`, so the action does not depend on the
  // handler still being there. A later change of storeWebPageUrl does not reach items already
  // made.
  return [w = &world(), address = promo::StoreWebAddress(storeWebPageUrl, applicationId)] {
    promo::OpenStoreLink(*w, address, kPrefix);
  };
}

void MoreAppsHandler::ShowButtonIfListed() {
  const auto* list = GetComponent<MoreAppsScrollController>();
  if (list && list->ItemCount() >= 1 && _moreAppsBtn) _moreAppsBtn->SetActive(true);
}

void MoreAppsHandler::Start() {
  if (_moreAppsBtn) _moreAppsBtn->SetActive(false);
  auto* list = GetComponent<MoreAppsScrollController>();
  if (auto* loader = GetComponent<ItemLoader>()) {
    const std::string self = ownIdentifier();
    if (list != nullptr)
      for (const ItemElement& app : loader->AndroidApps)
        if (app.AppId != self)
          list->AddItem({Unowned(app.AppIcon), app.AppName, OpenStorePage(app.AppId)});
    ShowButtonIfListed();
    world().Destroy(*loader, 0.1f);
  }
  // A cached catalogue is shown first, and its pass then asks for an update. With none, the
  // download comes first and updateMoreAppsPage runs the pass.
  if (CachedFileExists(settingsFile())) {
    loadConfig();
    StartRoutine(updateUI(false), "updateUI");
  } else {
    checkForUpdates();
  }
  Info("data path: " + settingsFile().string());
}

engine::Routine MoreAppsHandler::updateUI(bool forceReplace) {
  if (!_currentDesc) {
    Error("desciptor is NULL");
    co_return;
  }
  // A copy, since the pass waits for downloads and _currentDesc may be replaced meanwhile; the
  // loop keeps the count and entries it began with.
  const promo::Descriptor desc = *_currentDesc;
  const std::string self = ownIdentifier();
  bool cleared = false;
  for (int i = 0; i < desc.AppsCount; ++i) {
    const auto at = static_cast<std::size_t>(i);
    // Entries left out of the list (no "Id" or "IconUrl") leave positions past its end.
    if (at >= desc.Items.size()) continue;
    if (forceReplace || !CachedFileExists(imageFile(i))) {
      // An icon that failed waits before it is fetched again; its entry waits with it.
      if (!MayFetchIcon(i)) continue;
      const std::optional<bool> loaded = co_await downloadImage(i);
      if (!loaded.value_or(false)) continue;
    }
    auto* list = GetComponent<MoreAppsScrollController>();
    if (list == nullptr) continue;
    // The catalogue's first icon replaces the scene's entries.
    if (!cleared) {
      // Done only once an icon is at hand, so if no icon can be fetched the scene's own entries
      // stay on show.
      list->ClearList();
      cleared = true;
    }
    const promo::AppItem& app = desc.Items[at];
    // This application is skipped here, not in parsing (leaveOutSelf is false), so its entry keeps
    // its position and its icon file like the others.
    if (app.Id != self) list->AddItem({IconSprite(i), app.AppTitle, OpenStorePage(app.Id)});
  }
  ShowButtonIfListed();
  // A first download also arrives here with forceReplace false, but checkForUpdates has already
  // set the flag, so the pass does not start a second one.
  if (!forceReplace && !updatesChecked()) checkForUpdates();
}

}  // namespace Tessary::MoreAppsPage

namespace engine {

void FieldCodec<Tessary::MoreAppsPage::ItemElement>::Read(const nlohmann::json& j,
                                                          Tessary::MoreAppsPage::ItemElement& out,
                                                          LoadContext& ctx) {
  if (!j.is_object())
    throw FieldError("expected {\"AppIcon\": ..., \"AppName\": ..., \"AppId\": ...}");
  // Filled apart and moved to `out` at the end, so a member that throws leaves `out` as it was.
  // Members that are absent keep their defaults; an unknown one is refused, which catches a
  // misspelt key.
  Tessary::MoreAppsPage::ItemElement element;
  for (const auto& [key, value] : j.items()) {
    if (key == "AppIcon")
      FieldCodec<const Sprite*>::Read(value, element.AppIcon, ctx);
    else if (key == "AppName")
      FieldCodec<std::string>::Read(value, element.AppName, ctx);
    else if (key == "AppId")
      FieldCodec<std::string>::Read(value, element.AppId, ctx);
    else
      throw FieldError("unknown member \"" + key + "\" (AppIcon, AppName, AppId)");
  }
  out = std::move(element);
}

}  // namespace engine
