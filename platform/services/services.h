// Every outside service of the game as one simulation each, built from a profile, installed
// into a World and ticked with its frames. The event log is installed too, for the game's own
// lines (the grown-ups' gate), and records each scene that becomes active.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/engine/world.h"
#include "platform/services/clock.h"
#include "platform/services/event_log.h"
#include "platform/services/overlays.h"
#include "platform/services/profile.h"
#include "platform/services/real_web.h"
#include "platform/services/simulated_admob.h"
#include "platform/services/simulated_analytics.h"
#include "platform/services/simulated_applovin.h"
#include "platform/services/simulated_consent.h"
#include "platform/services/simulated_device.h"
#include "platform/services/simulated_notifications.h"
#include "platform/services/simulated_remote.h"
#include "platform/services/simulated_review.h"
#include "platform/services/simulated_web.h"

namespace services {

// The program (and tests) make one Services for a World: it installs each simulation under
// its interface (World::SetService) and ticks them at the end of every frame, so answers
// arrive on the services' threads at the profile's times on the world's clock. Destroying
// it joins every service thread (no callback comes after) and takes the services out of
// the world; it must go before the world does.
class Services {
 public:
  // Built on the world thread. With an `eventsFile` the event log is also written there
  // (an unwritable file is reported in the world's log; the run goes on).
  Services(engine::World& world, Profile profile, const std::filesystem::path& eventsFile = {});
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // The script's and the window's network switch; records the change in the event log.
  bool SetNetwork(bool reachable);

  // One frame's work, run from the world's end of frame: the clock moves on, the app's
  // foreground state goes to the ad SDK, then every service delivers what is due.
  void Tick();

  const Profile& profile() const { return profile_; }
  const ServiceClock& clock() const { return clock_; }
  EventLog& events() { return events_; }
  ScreenOverlays& overlays() { return overlays_; }
  SimulatedDevice& device() { return device_; }
  SimulatedOsBridge& osBridge() { return osBridge_; }
  SimulatedRemoteSettings& remoteSettings() { return remoteSettings_; }
  SimulatedAdmob& admob() { return admob_; }
  SimulatedAppLovin& applovin() { return applovin_; }
  SimulatedConsent& consent() { return consent_; }
  SimulatedAppAnalytics& analytics() { return analytics_; }
  SimulatedAttribution& attribution() { return attribution_; }
  SimulatedSecondAnalytics& secondAnalytics() { return secondAnalytics_; }
  SimulatedGameAnalytics& gameAnalytics() { return gameAnalytics_; }
  SimulatedRemoteConfig& remoteConfig() { return remoteConfig_; }
  SimulatedNotifications& notifications() { return notifications_; }
  SimulatedReview& review() { return review_; }
  // The web download service the profile chose; simulatedWeb() is null for the real one.
  WebDownload& web() {
    return simulatedWeb_ ? static_cast<WebDownload&>(*simulatedWeb_) : *realWeb_;
  }
  SimulatedWebDownload* simulatedWeb() { return simulatedWeb_.get(); }

 private:
  void Install(bool on);
  SimulationContext Context();

  engine::World& world_;
  const Profile profile_;
  EngineClock clock_;
  EventLog events_;
  ScreenOverlays overlays_;
  SimulatedDevice device_;
  SimulatedOsBridge osBridge_;
  SimulatedRemoteSettings remoteSettings_;
  SimulatedAdmob admob_;
  SimulatedAppLovin applovin_;
  SimulatedConsent consent_;
  SimulatedAppAnalytics analytics_;
  SimulatedAttribution attribution_;
  SimulatedSecondAnalytics secondAnalytics_;
  SimulatedGameAnalytics gameAnalytics_;
  SimulatedRemoteConfig remoteConfig_;
  SimulatedNotifications notifications_;
  SimulatedReview review_;
  std::unique_ptr<SimulatedWebDownload> simulatedWeb_;
  std::unique_ptr<RealWebDownload> realWeb_;
  // A virtual clock's wait for the real downloads (left first of all).
  engine::Event::Ticket transfers_;
  bool paused_ = false;          // the app's background state as last told to the ad SDK
  engine::Subscription scenes_;  // the active-scene lines
  engine::Subscription tick_;    // last: ends first
};

}  // namespace services
