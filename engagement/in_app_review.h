// The store's in-app review prompt: a button wired in the scene editor asks the review service
// for its sheet, past the grown-ups' gate, until one review flow has gone through without
// error.
#pragma once

#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace services {
class Review;
}

namespace engagement {

class InAppReview : public engine::Component {
 public:
  // The instance created last.
  static engine::Ref<InAppReview> Instance;

  // The review service as found for the current request; looked up anew for each one.
  services::Review* _reviewManager = nullptr;

  void Awake() override;

  // Asks the grown-ups' gate, and once it is passed starts the review flow; nothing when one
  // has already completed ("reviewInApp" is not 0).
  void ShowInGameRating();

 private:
  // Request, then launch with what the request returned; the flag is stored only when both
  // finished without error.
  engine::Routine RequestReview();
};

}  // namespace engagement
