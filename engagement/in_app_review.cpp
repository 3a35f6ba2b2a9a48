// The review prompt's flow: request, launch, and on success the once-only flag, a pause of
// the app-open ads and the analytics event.
#include "engagement/in_app_review.h"

#include <memory>
#include <optional>

#include "game/flow/firebase_initialize.h"
#include "keys/prefs_keys.h"
#include "monetization/ads/ads_manager.h"
#include "platform/engine/prefs.h"
#include "platform/engine/world.h"
#include "platform/services/review.h"
#include "screens/grown_ups_gate.h"

namespace engagement {

engine::Ref<InAppReview> InAppReview::Instance;

void InAppReview::Awake() {
  Instance = engine::Ref<InAppReview>(this);
}

void InAppReview::ShowInGameRating() {
  if (keys::NotZero(world().prefs(), keys::kReviewInApp)) return;
  // The store's sheet is a way out of the game: only a grown-up opens it.
  screens::GrownUpsGate::Ask(world(), "store review", [self = engine::Ref<InAppReview>(this)] {
    if (auto* review = self.get()) review->StartRoutine(review->RequestReview(), "RequestReview");
  });
}

engine::Routine InAppReview::RequestReview() {
  _reviewManager = world().service<services::Review>();
  if (_reviewManager == nullptr) {
    world().log().Warning("InAppReview: no review service; no review sheet shown");
    co_return;
  }
  // Operations finish on the service's thread; their done flag is safe to poll each frame.
  // Polled with a plain frame wait: GCC 12 destroys a capturing lambda inside a
  // co_await expression twice, so a condition holding the operation would free it early.
  const auto request = _reviewManager->RequestReviewFlow();
  while (!request->IsDone()) co_await engine::NextFrame{};
  if (request->Error() != services::kReviewNoError) co_return;
  const std::optional<services::ReviewInfo> info = request->Info();
  if (!info) co_return;  // a request without its review information cannot be launched

  const auto launch = _reviewManager->LaunchReviewFlow(*info);
  while (!launch->IsDone()) co_await engine::NextFrame{};
  if (launch->Error() != services::kReviewNoError) co_return;

  world().log().Info("In app Review Successfull!");
  world().prefs().SetInt(keys::kReviewInApp, 1);
  // No app-open ad right after the review sheet closes.
  if (auto* ads = monetization::AdsManager::Instance.get()) ads->ExtendAppOpenTime();
  game::FirebaseInitialize::LogEvent(world(), "InAppReview");
}

}  // namespace engagement
