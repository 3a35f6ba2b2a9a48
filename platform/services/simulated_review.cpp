// The simulated in-app review service.
#include "platform/services/simulated_review.h"

#include <vector>

namespace services {

// Plays through review requests and launches with the profile's delays and error codes. A request
// finishes on the worker with a fresh token or an error; a launch opens an overlay sheet and
// finishes when the player's choice or the profile's timer closes it. Both ways of closing pass
// through CloseSheet on the worker thread, and the table of open sheets, guarded by the mutex,
// lets just the first one count.
SimulatedReview::SimulatedReview(const ReviewProfile& profile, SimulationContext context)
    : profile_(profile), context_(context), worker_("review", context.log) {}

SimulatedReview::~SimulatedReview() {
  // Stopping first means no queued CloseSheet can change the table while it is emptied.
  worker_.Stop();
  // Sheets still open go with the service, so no handler outlives it.
  std::vector<int> open;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [operation, sheet] : sheets_) open.push_back(sheet);
    sheets_.clear();
  }
  for (int sheet : open) context_.overlays.CloseSheet(sheet);
}

std::shared_ptr<const ReviewOperation> SimulatedReview::RequestReviewFlow() {
  context_.events.Append("review", "RequestReviewFlow");
  auto operation = std::make_shared<ReviewOperation>();
  std::uint64_t token = 0;
  {
    std::lock_guard lock(mutex_);
    token = nextToken_++;
  }
  worker_.Post(context_.clock.Now() + profile_.requestDelay, [this, operation, token] {
    if (profile_.requestError != kReviewNoError)
      operation->Finish(profile_.requestError);
    else
      operation->Finish(kReviewNoError, ReviewInfo{token});
  });
  return operation;
}

std::shared_ptr<const ReviewOperation> SimulatedReview::LaunchReviewFlow(const ReviewInfo& info) {
  context_.events.Append("review", "LaunchReviewFlow", {{"token", info.token}});
  auto operation = std::make_shared<ReviewOperation>();
  const double now = context_.clock.Now();
  if (profile_.launchError != kReviewNoError) {
    worker_.Post(now, [this, operation] { operation->Finish(profile_.launchError); });
    return operation;
  }
  OverlaySheet sheet;
  sheet.svc = "review";
  sheet.kind = "reviewSheet";
  sheet.title = "Enjoying the game?";
  sheet.choices = {"Submit", "Not now"};
  // Whichever button the player presses, the flow just ends: the game is not told.
  std::lock_guard lock(mutex_);
  // The lock spans OpenSheet and the insertion, so a CloseSheet on the worker can't look for the
  // operation before its sheet is recorded.
  sheets_[operation.get()] =
      context_.overlays.OpenSheet(std::move(sheet), [this, operation](std::size_t) {
        worker_.Post(context_.clock.Now(), [this, operation] { CloseSheet(operation); });
      });
  // Without sheetSeconds the sheet waits for the player.
  if (profile_.sheetSeconds)
    worker_.Post(now + *profile_.sheetSeconds, [this, operation] { CloseSheet(operation); });
  return operation;
}

void SimulatedReview::CloseSheet(const std::shared_ptr<ReviewOperation>& operation) {
  int sheet = 0;
  {
    std::lock_guard lock(mutex_);
    auto it = sheets_.find(operation.get());
    // The button and the timer can both post a close; the second finds no entry and leaves, so
    // closed_ counts a sheet once.
    if (it == sheets_.end()) return;
    sheet = it->second;
    sheets_.erase(it);
    ++closed_;
  }
  context_.overlays.CloseSheet(sheet);
  operation->Finish(kReviewNoError);
}

int SimulatedReview::sheetsClosed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace services
