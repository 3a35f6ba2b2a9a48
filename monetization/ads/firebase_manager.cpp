// Start and consent of the app-analytics service.
#include "monetization/ads/firebase_manager.h"

#include <map>
#include <string>

#include "monetization/ads/analytics_manager.h"
#include "monetization/consent/admob_consent_controller.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/services/analytics.h"

namespace monetization {

void FirebaseManager::Initialize(engine::World& world) {
  hasInitialized = false;
  auto* analytics = AnalyticsService<services::AppAnalytics>(world, "app analytics");
  if (analytics == nullptr) return;
  analytics->SetLogLevel(services::AnalyticsLogLevel::Error);
  // The answer comes on the service's thread and is handled there, not through the
  // dispatcher: only thread-safe calls (the service, the engine's log, the atomic flag).
  engine::Log& log = world.log();
  analytics->CheckAndFixDependencies([analytics, &log](services::DependencyStatus status) {
    if (status != services::DependencyStatus::Available) return;
    analytics->SetAnalyticsCollectionEnabled(true);
    log.Info("App analytics is ready");
    hasInitialized = true;
  });
}

void FirebaseManager::UpdateConsentStatus(engine::World& world) {
  if (!hasInitialized.load()) return;
  auto* analytics = AnalyticsService<services::AppAnalytics>(world, "app analytics");
  if (analytics == nullptr) return;
  const auto status = AdmobConsentController::isPersonalized(world)
                          ? services::AnalyticsConsentStatus::Granted
                          : services::AnalyticsConsentStatus::Denied;
  using Type = services::AnalyticsConsentType;
  analytics->SetConsent({{Type::AdStorage, status},
                         {Type::AnalyticsStorage, status},
                         {Type::AdUserData, status},
                         {Type::AdPersonalization, status}});
}

}  // namespace monetization
