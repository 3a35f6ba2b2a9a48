// What the simulated ad networks share: the fill decision of a load and a banner's box on the
// screen with the rule its impressions are paid by.
#pragma once

#include <functional>
#include <optional>
#include <random>
#include <utility>

#include "platform/services/overlays.h"
#include "platform/services/profile.h"

namespace services {

// When a load answers and, when it brings no ad, the error it answers with. `Error` is the
// network's own error type, a code and a message.
template <class Error>
struct FillDecision {
  double due = 0;
  std::optional<Error> error;
};

// Decided at the call, under the simulation's lock. Every call takes one draw from the
// service's generator, whatever it answers, so the same seed fills the same loads. The answer
// comes the format's latency after `from`: `offline` while the device has no network, else an
// ad at the format's fill rate and the format's error when none comes.
template <class Error>
FillDecision<Error> DecideFill(std::mt19937_64& rng, const AdFormatProfile& format, double from,
                               bool online, Error offline) {
  const double draw = std::uniform_real_distribution<double>(0, 1)(rng);
  const double due = from + format.latency;
  if (!online) return {due, std::move(offline)};
  if (draw < format.fillRate) return {due, std::nullopt};
  return {due, Error{format.error.code, format.error.message}};
}

// A banner's box on the screen. Each loaded ad is paid for once, the first time it is on the
// screen. Guarded by the simulation's lock.
class BannerBox {
 public:
  // Puts the box up or takes it down so that it is on the screen exactly while `show` holds;
  // a new box looks like `look` and calls `onClick` when tapped. True when a loaded ad has just
  // come on the screen for the first time: the caller pays its impression.
  bool Match(ScreenOverlays& overlays, bool show, const OverlayBox& look,
             std::function<void()> onClick);
  // Takes the box down now: the next Match puts it back up if it should show.
  void Hide(ScreenOverlays& overlays);
  // A load has answered: the ad it brought has not been paid for yet.
  void NewAd() { paid_ = false; }
  bool shown() const { return id_ != 0; }

 private:
  int id_ = 0;
  bool paid_ = false;
};

}  // namespace services
