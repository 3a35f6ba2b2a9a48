// The continuous connectivity watcher.
#include "monetization/ads/check_internet_over_time.h"

#include <utility>

#include "monetization/base/ad_constants.h"
#include "platform/engine/world.h"

namespace monetization {

// Update adds up frame time, looks at the network once more than a second has gathered, and calls
// back only when the answer differs from the last.
void CheckInternetOverTime::SetCallback(std::function<void(bool)> onStatusChange) {
  statusChanged = std::move(onStatusChange);
}

void CheckInternetOverTime::Update() {
  timer += world().time().unscaledDeltaTime();
  if (timer <= 1) return;
  // Any excess is dropped, so one long frame still causes a single look.
  timer = 0;
  const bool available = AdConstants::InternetAvailable(world());
  if (available == status) return;
  status = available;
  if (statusChanged) statusChanged(status);
}

}  // namespace monetization
