// What the simulated ad networks share.
#include "platform/services/simulated_ad_network.h"

namespace services {

// A nonzero id means the box is up, so a repeated show opens no second one and ignores its new
// look; hiding and reshowing an ad pays nothing more.
bool BannerBox::Match(ScreenOverlays& overlays, bool show, const OverlayBox& look,
                      std::function<void()> onClick) {
  if (show && id_ == 0)
    id_ = overlays.ShowBox(look, std::move(onClick));
  else if (!show)
    Hide(overlays);
  if (show && !paid_) {
    paid_ = true;
    return true;
  }
  return false;
}

void BannerBox::Hide(ScreenOverlays& overlays) {
  if (id_ == 0) return;
  overlays.HideBox(id_);
  id_ = 0;
}

}  // namespace services
