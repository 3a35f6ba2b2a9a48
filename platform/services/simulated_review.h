// The simulated in-app review service: requests and launches finish with the profile's error
// codes, a launch once its review sheet is closed.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "platform/services/profile.h"
#include "platform/services/review.h"
#include "platform/services/simulation.h"
#include "platform/services/worker.h"

namespace services {

class SimulatedReview final : public Review {
 public:
  SimulatedReview(const ReviewProfile& profile, SimulationContext context);
  ~SimulatedReview() override;

  std::shared_ptr<const ReviewOperation> RequestReviewFlow() override;
  std::shared_ptr<const ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) override;

  // Review sheets the player has closed.
  int sheetsClosed() const;

  void Tick(double now) { worker_.Tick(now); }
  void Stop() { worker_.Stop(); }

 private:
  void CloseSheet(const std::shared_ptr<ReviewOperation>& operation);

  const ReviewProfile profile_;
  SimulationContext context_;
  mutable std::mutex mutex_;
  std::uint64_t nextToken_ = 1;
  std::map<const ReviewOperation*, int> sheets_;  // open review sheets by their launch
  int closed_ = 0;
  ServiceWorker worker_;  // last
};

}  // namespace services
