// The store's in-app review service: request a review flow, then launch it with what the
// request returned; each call finishes later with an error code (0: no error).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace services {

inline constexpr int kReviewNoError = 0;

struct ReviewInfo {
  std::uint64_t token = 0;
};

// An operation finishes on the service's thread; a step-wise routine waits for IsDone.
class ReviewOperation {
 public:
  bool IsDone() const { return done_.load(std::memory_order_acquire); }
  // Valid once done.
  int Error() const {
    std::lock_guard lock(mutex_);
    return error_;
  }
  // A request's review information when it succeeded.
  std::optional<ReviewInfo> Info() const {
    std::lock_guard lock(mutex_);
    return info_;
  }
  // The service finishes the operation, once.
  void Finish(int error, std::optional<ReviewInfo> info = {}) {
    {
      std::lock_guard lock(mutex_);
      if (done_.load(std::memory_order_relaxed)) return;
      error_ = error;
      info_ = info;
    }
    done_.store(true, std::memory_order_release);
  }

 private:
  mutable std::mutex mutex_;
  std::atomic<bool> done_{false};
  int error_ = kReviewNoError;
  std::optional<ReviewInfo> info_;
};

class Review {
 public:
  virtual ~Review() = default;
  virtual std::shared_ptr<const ReviewOperation> RequestReviewFlow() = 0;
  virtual std::shared_ptr<const ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;
};

}  // namespace services
