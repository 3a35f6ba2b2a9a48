// Registration of the promotion catalogues' component types.
#include "promo/types.h"

#include "platform/engine/registry.h"
#include "platform/engine/ui.h"
#include "promo/more_apps_page.h"
#include "promo/self_cross_promo.h"

namespace promo {

namespace {

// Binds the promotion components to the names by which the engine's registry knows them: an Add
// names the type, and the chained calls tie names to its fields and operations. The two panels
// share one template for the bindings they have in common, so a change there reaches both.
template <class Panel>
void PanelFields(engine::TypeBuilder<Panel>& type) {
  type.Field("link", &Panel::link)
      .Field("logOn", &Panel::logOn)
      .Field("configFileUrl", &Panel::configFileUrl)
      .Field("PromoImage", &Panel::PromoImage)
      .Op("GoToLink", &Panel::GoToLink);
}

}  // namespace

void RegisterPromoTypes(engine::Registry& registry) {
  using namespace Tessary::SelfCrossPromo;
  using namespace Tessary::MoreAppsPage;
  auto self = registry.Add<SelfCrossPromotionHandler>("SelfCrossPromotionHandler");
  // The shared bindings go on through the named builder, which the chain below then extends with
  // the fields this panel alone has.
  PanelFields(self);
  self.Field("PlayBtn", &SelfCrossPromotionHandler::PlayBtn)
      .Field("OkBtn", &SelfCrossPromotionHandler::OkBtn)
      .Field("PromoWindow", &SelfCrossPromotionHandler::PromoWindow);
  auto native = registry.Add<NativeAdsHandler>("NativeAdsHandler");
  PanelFields(native);

  registry.Add<MoreAppsHandler>("MoreAppsHandler")
      .Field("logOn", &MoreAppsHandler::logOn)
      .Field("configFileUrl", &MoreAppsHandler::configFileUrl)
      .Field("_moreAppsBtn", &MoreAppsHandler::_moreAppsBtn)
      .Field("storeWebPageUrl", &MoreAppsHandler::storeWebPageUrl);
  // Neither _itemCount nor AddItem is bound here: the count is run-time state and an item carries
  // a function.
  registry.Add<MoreAppsScrollController>("MoreAppsScrollController")
      .Field("_itemPrefab", &MoreAppsScrollController::_itemPrefab)
      .Field("_fitter", &MoreAppsScrollController::_fitter)
      .Field("itemStep", &MoreAppsScrollController::itemStep)
      .Field("visibleItems", &MoreAppsScrollController::visibleItems)
      .Op("ClearList", &MoreAppsScrollController::ClearList)
      .Op("ScrollNext", &MoreAppsScrollController::ScrollNext)
      .Op("ScrollPrevious", &MoreAppsScrollController::ScrollPrevious);
  registry.Add<ItemView>("ItemView")
      .Field("icon", &ItemView::icon)
      .Field("appName", &ItemView::appName)
      .Field("btn", &ItemView::btn);
  // Both lists hold ItemElement, whose FieldCodec is declared in promo/more_apps_page.h.
  registry.Add<ItemLoader>("ItemLoader")
      .Field("AndroidApps", &ItemLoader::AndroidApps)
      .Field("IosApps", &ItemLoader::IosApps);
}

}  // namespace promo
