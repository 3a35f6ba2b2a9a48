// The simulated services of one world.
#include "platform/services/services.h"

#include "platform/engine/resources.h"
#include "platform/engine/scene.h"

namespace services {

// Builds the simulated services from one profile around a shared clock, event log and overlay set,
// and registers each under its interface so the game finds it through the world. After
// construction the world's end of frame drives Tick, which moves the clock and then lets the
// services deliver what is due. Destruction first ends the callbacks into this object, then stops
// the services, and withdraws the registrations last. The context made here reads members, so
// those must be built before any service that takes it.
SimulationContext Services::Context() {
  return SimulationContext{clock_, events_, overlays_, world_.log(), world_.options().seed};
}

// Members are built in declaration order, not in the order written here, so the clock, log and
// overlays must stay declared ahead of the services, and the device ahead of those that take it.
Services::Services(engine::World& world, Profile profile, const std::filesystem::path& eventsFile)
    : world_(world),
      profile_(std::move(profile)),
      clock_(world.time()),
      events_(clock_, world.log()),
      overlays_(clock_),
      device_(profile_.device, Context()),
      osBridge_(profile_.osBridge, device_, Context()),
      remoteSettings_(profile_.remoteSettings),
      admob_(profile_.admob, device_, Context()),
      applovin_(profile_.applovin, device_, Context()),
      consent_(profile_.consent, world.prefs(), Context()),
      analytics_(profile_.analytics, Context()),
      attribution_(profile_.attribution, Context()),
      secondAnalytics_(profile_.secondAnalytics, Context()),
      gameAnalytics_(Context()),
      remoteConfig_(profile_.remoteConfig, device_, Context()),
      notifications_(device_, Context(),
                     world.options().dataDir.empty()
                         ? std::filesystem::path{}
                         : world.options().dataDir / "notifications.json"),
      review_(profile_.review, Context()),
      paused_(world.applicationPaused()) {
  // Exactly one of the two is made, and before Install, because web() dereferences the real one
  // whenever the simulated one is null.
  if (profile_.web.simulated)
    simulatedWeb_ = std::make_unique<SimulatedWebDownload>(profile_.web, device_,
                                                           world.resources().root(), Context());
  else
    realWeb_ = std::make_unique<RealWebDownload>(profile_.web, events_);
  if (realWeb_)
    transfers_ = world_.backgroundWork().Subscribe([this] { realWeb_->WaitForTransfers(); });
  if (!eventsFile.empty()) events_.WriteTo(eventsFile);
  Install(true);
  // Which part of the game a call came from is a fact the log's readers need (an ad before
  // the play has begun): the program's own line, under "app".
  scenes_ = world_.scenes().OnActiveSceneChanged(
      [this](const engine::SceneInfo&, const engine::SceneInfo& next) {
        events_.Append("app", "SceneActive", {{"scene", next.name}});
      });
  tick_ = world_.OnEndOfFrame([this] { Tick(); });
}

Services::~Services() {
  // These callbacks capture this and reach into its members, so they end before any service stops.
  transfers_.Leave();
  tick_.Reset();
  scenes_.Reset();
  // Every thread is joined before anything it may call goes.
  admob_.Stop();
  applovin_.Stop();
  consent_.Stop();
  analytics_.Stop();
  attribution_.Stop();
  secondAnalytics_.Stop();
  gameAnalytics_.Stop();
  remoteConfig_.Stop();
  notifications_.Stop();
  review_.Stop();
  if (simulatedWeb_) simulatedWeb_->Stop();
  if (realWeb_) realWeb_->Stop();
  Install(false);
}

// The pointer's static type picks the key, so the casts matter: without one a service would be
// registered under its simulation class and a lookup by interface would miss it. With `on` false
// the same keys are set to null.
void Services::Install(bool on) {
  auto put = [&](auto* service) {
    using Interface = std::remove_pointer_t<decltype(service)>;
    world_.SetService<Interface>(on ? service : nullptr);
  };
  put(&events_);
  put(static_cast<Device*>(&device_));
  put(static_cast<OsBridge*>(&osBridge_));
  put(static_cast<RemoteSettings*>(&remoteSettings_));
  put(static_cast<Admob*>(&admob_));
  put(static_cast<AppLovin*>(&applovin_));
  put(static_cast<Consent*>(&consent_));
  put(static_cast<AppAnalytics*>(&analytics_));
  put(static_cast<Attribution*>(&attribution_));
  put(static_cast<SecondAnalytics*>(&secondAnalytics_));
  put(static_cast<GameAnalytics*>(&gameAnalytics_));
  put(static_cast<RemoteConfig*>(&remoteConfig_));
  put(static_cast<Notifications*>(&notifications_));
  put(static_cast<Review*>(&review_));
  put(static_cast<WebDownload*>(&web()));
}

bool Services::SetNetwork(bool reachable) {
  device_.SetNetworkReachable(reachable);
  return true;
}

void Services::Tick() {
  clock_.Sync();
  // Only a change is reported: with paused_ false, three paused frames in a row give one
  // Background.
  if (world_.applicationPaused() != paused_) {
    paused_ = world_.applicationPaused();
    admob_.ReportAppState(paused_ ? AppState::Background : AppState::Foreground);
  }
  // In a fixed order, each service's due work done before the next: a run repeats.
  const double now = clock_.Now();
  admob_.Tick(now);
  applovin_.Tick(now);
  consent_.Tick(now);
  analytics_.Tick(now);
  attribution_.Tick(now);
  secondAnalytics_.Tick(now);
  gameAnalytics_.Tick(now);
  remoteConfig_.Tick(now);
  notifications_.Tick(now);
  review_.Tick(now);
  if (simulatedWeb_) simulatedWeb_->Tick(now);
}

}  // namespace services
