// Start and consent of the app-analytics service. Its readiness flag is written on the
// service's own thread when the dependency check answers, and read on the main thread.
#pragma once

#include <atomic>

namespace engine {
class World;
}

namespace monetization {

class FirebaseManager {
 public:
  // False until the app-analytics service is ready; goes true at most once a run.
  static inline std::atomic<bool> hasInitialized{false};

  // Asks the service to check its dependencies; when they are available collection is
  // switched on and `hasInitialized` set, otherwise the service stays off for the run.
  static void Initialize(engine::World& world);
  // Grants all four consent types when ads may be personalized, denies them otherwise;
  // nothing before the service is ready.
  static void UpdateConsentStatus(engine::World& world);
};

}  // namespace monetization
