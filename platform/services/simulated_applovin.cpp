// The simulated AppLovin mediation SDK.
#include "platform/services/simulated_applovin.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <random>

#include "platform/services/listeners.h"
#include "platform/services/simulated_ad_network.h"
#include "platform/services/simulated_device.h"
#include "platform/services/worker.h"

namespace services {

namespace {

// Simulates an ad mediation SDK: banner, interstitial and rewarded requests are answered by a
// profile's fill rules, and the ads are drawn as overlays. Requests and settings are logged first,
// then change the state in Impl under its one mutex; whatever happens later is posted to the
// service's worker. Subscribers are called from worker tasks with the mutex released, so a
// listener may call straight back into the SDK. Loading needs SetSdkKey, then InitializeSdk, then
// the end of the initialisation delay; before that a load only leaves a warning.
constexpr const char* kSvc = "applovin";

const char* PositionName(MaxBannerPosition position) {
  switch (position) {
    case MaxBannerPosition::TopLeft:
      return "topLeft";
    case MaxBannerPosition::TopCenter:
      return "topCenter";
    case MaxBannerPosition::TopRight:
      return "topRight";
    case MaxBannerPosition::Centered:
      return "centered";
    case MaxBannerPosition::CenterLeft:
      return "centerLeft";
    case MaxBannerPosition::CenterRight:
      return "centerRight";
    case MaxBannerPosition::BottomLeft:
      return "bottomLeft";
    case MaxBannerPosition::BottomCenter:
      return "bottomCenter";
    case MaxBannerPosition::BottomRight:
      return "bottomRight";
  }
  // Reached only by a value outside the enumerators; the fallback agrees with the one in AnchorOf,
  // so the log and the drawn box name the same place.
  return "bottomCenter";
}

// Must cover the same positions as PositionName: that one names the banner in the log, this one
// places its box on the screen.
ScreenAnchor AnchorOf(MaxBannerPosition position) {
  switch (position) {
    case MaxBannerPosition::TopLeft:
      return ScreenAnchor::TopLeft;
    case MaxBannerPosition::TopCenter:
      return ScreenAnchor::Top;
    case MaxBannerPosition::TopRight:
      return ScreenAnchor::TopRight;
    case MaxBannerPosition::Centered:
      return ScreenAnchor::Center;
    case MaxBannerPosition::CenterLeft:
      return ScreenAnchor::CenterLeft;
    case MaxBannerPosition::CenterRight:
      return ScreenAnchor::CenterRight;
    case MaxBannerPosition::BottomLeft:
      return ScreenAnchor::BottomLeft;
    case MaxBannerPosition::BottomCenter:
      return ScreenAnchor::Bottom;
    case MaxBannerPosition::BottomRight:
      return ScreenAnchor::BottomRight;
  }
  return ScreenAnchor::Bottom;
}

const char* PrecisionName(AdPrecision precision) {
  switch (precision) {
    case AdPrecision::Unknown:
      return "unknown";
    case AdPrecision::Estimated:
      return "estimated";
    case AdPrecision::PublisherProvided:
      return "publisherProvided";
    case AdPrecision::Precise:
      return "precise";
  }
  return "unknown";
}

// Picks the slots, subscribers, profile and names of a full-screen format, so Load, Show and Close
// are written once for both.
enum class Kind { Interstitial, Rewarded };

// State of one ad unit's banner. Whether it is on screen follows from `visible` and `loaded`
// together: the game sets the first, the answer to a request sets the second, in either order.
struct Banner {
  MaxBannerPosition position = MaxBannerPosition::BottomCenter;
  std::uint64_t generation = 0;  // a new banner for the ad unit drops the old one's answers
  bool visible = false;          // created hidden
  bool loaded = false;
  bool loading = false;
  bool autoRefresh = false;
  // Set while a refresh task is waiting on the worker, so that a second one is not queued beside
  // it.
  bool refreshPending = false;
  float width = -1;  // negative: the full width
  engine::Color background = engine::Color::Clear();
  std::map<std::string, std::string> extras;
  BannerBox box;
};

// One full-screen ad unit. A load goes from `loading` to `ready`, and a show trades `ready` for
// `showing`. Since `ready` is cleared at that point, the next ad can be requested while the
// current one is still on screen.
struct Slot {
  bool loading = false;
  bool ready = false;
  bool showing = false;
  // The open sheet's handle, needed to close it; 0 while none is open.
  int sheet = 0;
  // Kept from Show so that the reward and hidden events carry the same placement as the displayed
  // event.
  std::string placement;
};

}  // namespace

// Must be owned by a shared_ptr, because overlay callbacks reach it through weak_from_this.
// Methods ending in Locked expect the caller to hold `mutex`, which is not recursive: calling
// RequestLine, which locks by itself, from one of them would deadlock.
struct SimulatedAppLovin::Impl : std::enable_shared_from_this<Impl> {
  Impl(const AppLovinProfile& p, const SimulatedDevice& d, SimulationContext c)
      : profile(p),
        device(d),
        context(c),
        rng(SeededGenerator(c.seed, kSvc)),
        worker(kSvc, c.log) {}
  // Worker tasks hold a raw `this`, so the thread is stopped while the other members still exist.
  ~Impl() { worker.Stop(); }

  double Now() const { return context.clock.Now(); }

  MaxAdInfo Info(const std::string& adUnit, const char* format,
                 const std::string& placement) const {
    // Reads nothing but the constant profile and its arguments, which is why callers may use it
    // without the mutex.
    return MaxAdInfo{adUnit,
                     format,
                     profile.networkName,
                     placement,
                     profile.revenue.value,
                     PrecisionName(profile.revenue.precision)};
  }

  // A request's line in the event log: its own members, then the request settings it goes
  // out with (the user's consent is null until the game has set it).
  nlohmann::ordered_json RequestLine(nlohmann::ordered_json args) const {
    std::lock_guard lock(mutex);
    return RequestLineLocked(std::move(args));
  }
  // For callers that already hold the mutex, such as the refresh task, which logs and starts its
  // request under a single lock.
  nlohmann::ordered_json RequestLineLocked(nlohmann::ordered_json args) const {
    args["isChildDirected"] = childDirected;
    args["isAgeRestrictedUser"] = ageRestricted;
    args["maxAdContentRating"] = AdContentRatingName(contentRating);
    // Wrapping the bool in a json value gives both branches of the conditional a common type; a
    // plain bool and nullptr have none.
    args["hasUserConsent"] = userConsent ? nlohmann::ordered_json(*userConsent) : nullptr;
    return args;
  }

  // Whether the SDK takes calls now; says why not in the log (mutex held).
  bool ReadyLocked(const char* call) const {
    if (initialized) return true;
    context.log.Warning(std::string("applovin: ") + call +
                        " before the SDK has initialised does nothing");
    return false;
  }

  // Needs the mutex because the generator it hands on is shared by the formats. The result says
  // when the answer is due and, for a failed request, which error it brings; an empty error means
  // the ad was filled.
  FillDecision<MaxErrorInfo> DecideLocked(const AdFormatProfile& format) {
    return DecideFill(rng, format, Now(), device.networkReachable(),
                      MaxErrorInfo{kNetworkErrorCode, "No network connection"});
  }

  // Matches the banner's box to its state (mutex held); true when a loaded ad has just
  // become visible, so its impression is paid.
  bool UpdateBox(const std::string& adUnit, Banner& b) {
    const OverlayBox look{.svc = kSvc,
                          .format = "banner",
                          .adUnit = adUnit,
                          .anchor = AnchorOf(b.position),
                          .width = b.width < 0 ? OverlayBox::kFullWidth : static_cast<int>(b.width),
                          .height = 50,
                          .background = b.background};
    // The overlays may still hold this callback when the SDK object is gone, so it keeps a weak
    // pointer and a late click is dropped.
    auto onClick = [weak = weak_from_this(), adUnit] {
      auto impl = weak.lock();
      if (!impl) return;
      // The click is handed to the worker, so subscribers hear it on the same thread as the other
      // banner events. The task takes a raw pointer: the worker belongs to Impl and is stopped
      // before it goes, while a shared pointer in the queue would let Impl keep itself alive.
      impl->worker.Post(impl->Now(), [impl = impl.get(), adUnit] {
        const MaxAdInfo info = impl->Info(adUnit, "BANNER", "");
        impl->bannerEvents.Each([&](const MaxBannerEvents& e) {
          if (e.onClicked) e.onClicked(adUnit, info);
        });
      });
    };
    return b.box.Match(context.overlays, b.visible && b.loaded, look, std::move(onClick));
  }

  // The box again, when its looks have changed (mutex held).
  void RedrawBox(const std::string& adUnit, Banner& b) {
    if (!b.box.shown()) return;
    b.box.Hide(context.overlays);
    UpdateBox(adUnit, b);
  }

  // Posts the revenue event instead of raising it directly, so ShowBanner can call it from the
  // game's thread and subscribers still hear it on the worker. Takes no lock itself.
  void PayBanner(const std::string& adUnit) {
    worker.Post(Now(), [this, adUnit] {
      const MaxAdInfo info = Info(adUnit, "BANNER", "");
      bannerEvents.Each([&](const MaxBannerEvents& e) {
        if (e.onRevenuePaid) e.onRevenuePaid(adUnit, info);
      });
    });
  }

  // Starts a request for a new banner or a refresh. The task carries the banner's generation by
  // value, so its answer can be matched to the banner that asked.
  void LoadBannerLocked(const std::string& adUnit, Banner& b) {
    b.loading = true;
    const auto decision = DecideLocked(profile.banner);
    worker.Post(decision.due, [this, adUnit, generation = b.generation, error = decision.error] {
      BannerAnswered(adUnit, generation, error);
    });
  }

  // Runs on the worker when a request is due. State changes under the mutex, the events follow
  // after it is released, and the impression is posted last, so subscribers hear of the load
  // before the revenue.
  void BannerAnswered(const std::string& adUnit, std::uint64_t generation,
                      const std::optional<MaxErrorInfo>& error) {
    bool pay = false;
    {
      std::lock_guard lock(mutex);
      auto it = banners.find(adUnit);
      // Drops answers for a banner that has since been destroyed or replaced. If generation 1 is
      // destroyed and the ad unit is created again as generation 2, the answer carrying 1 finds 2
      // here and returns.
      if (it == banners.end() || it->second.generation != generation) return;
      Banner& b = it->second;
      b.loading = false;
      // A failed refresh also clears `loaded`, so UpdateBox then asks for no box even if the
      // previous ad was on screen.
      b.loaded = !error;
      b.box.NewAd();
      pay = UpdateBox(adUnit, b);
      // The wait counts from the answer, not from the request: with a refresh interval of 30, an
      // answer at 12 brings the next request at 42. A failed load is followed by a refresh in the
      // same way.
      if (b.autoRefresh) ScheduleRefreshLocked(adUnit, b);
    }
    const MaxAdInfo info = Info(adUnit, "BANNER", "");
    bannerEvents.Each([&](const MaxBannerEvents& e) {
      if (error && e.onLoadFailed) e.onLoadFailed(adUnit, *error);
      if (!error && e.onLoaded) e.onLoaded(adUnit, info);
    });
    if (pay) PayBanner(adUnit);
  }

  // Keeps at most one refresh waiting per banner. While a load is under way nothing is queued,
  // because BannerAnswered calls this again once the answer is in.
  void ScheduleRefreshLocked(const std::string& adUnit, Banner& b) {
    if (b.refreshPending || b.loading) return;
    b.refreshPending = true;
    worker.Post(Now() + profile.bannerRefresh, [this, adUnit, generation = b.generation] {
      std::lock_guard lock(mutex);
      auto it = banners.find(adUnit);
      if (it == banners.end() || it->second.generation != generation) return;
      // Cleared before the new request starts; otherwise the call from BannerAnswered would return
      // early and the chain of refreshes would end.
      it->second.refreshPending = false;
      if (it->second.loading) return;
      // A refresh is a request of its own, with the settings in force now.
      context.events.Append(kSvc, "RefreshBanner", RequestLineLocked({{"adUnit", adUnit}}));
      LoadBannerLocked(adUnit, it->second);
    });
  }

  std::map<std::string, Slot>& Slots(Kind kind) {
    return kind == Kind::Interstitial ? interstitials : rewardeds;
  }
  const Subscribers<MaxFullScreenEvents>& Events(Kind kind) const {
    return kind == Kind::Interstitial ? interstitialEvents : rewardedEvents;
  }
  const AdFormatProfile& Format(Kind kind) const {
    return kind == Kind::Interstitial ? profile.interstitial : profile.rewarded;
  }
  static const char* FormatName(Kind kind) {
    return kind == Kind::Interstitial ? "INTER" : "REWARDED";
  }

  void Load(Kind kind, const std::string& adUnit);
  bool IsReady(Kind kind, const std::string& adUnit) const;
  void Show(Kind kind, const std::string& adUnit, const std::string& placement);
  void Close(Kind kind, const std::string& adUnit, std::size_t choice);

  const AppLovinProfile profile;
  // Held by reference, so the device must outlive the SDK.
  const SimulatedDevice& device;
  SimulationContext context;

  // Guards the state from `rng` down to the full-screen slots; mutable so that const queries can
  // lock it. It is also held during calls to the overlays, so their callbacks post to the worker
  // instead of locking it themselves.
  mutable std::mutex mutex;
  std::mt19937_64 rng;
  bool sdkKeySet = false;
  bool initializeCalled = false;
  bool initialized = false;
  std::optional<bool> userConsent;
  bool childDirected = false;
  bool ageRestricted = false;
  AdContentRating contentRating = AdContentRating::NotSet;
  // Goes up with each banner created and is not reset, so no two banners share a number even when
  // they reuse an ad unit.
  std::uint64_t nextGeneration = 1;
  std::map<std::string, Banner> banners;
  std::map<std::string, Slot> interstitials, rewardeds;
  Listeners<> sdkInitialized;
  Subscribers<MaxBannerEvents> bannerEvents;
  Subscribers<MaxFullScreenEvents> interstitialEvents, rewardedEvents;
  ServiceWorker worker;  // last: stopped before the rest goes
};

// Refused before initialisation with a warning and no failure event. Otherwise the request is
// decided now, under the lock, and answered by a task at the time the decision names.
void SimulatedAppLovin::Impl::Load(Kind kind, const std::string& adUnit) {
  std::lock_guard lock(mutex);
  if (!ReadyLocked(kind == Kind::Interstitial ? "LoadInterstitial" : "LoadRewardedAd")) return;
  Slot& slot = Slots(kind)[adUnit];
  // One ad per ad unit: a load while one is loading or ready changes nothing.
  if (slot.loading || slot.ready) return;
  // Set before the lock is released, so a second Load for the same ad unit returns until the
  // answer arrives.
  slot.loading = true;
  const auto decision = DecideLocked(Format(kind));
  worker.Post(decision.due, [this, kind, adUnit, error = decision.error] {
    {
      std::lock_guard answerLock(mutex);
      Slot& s = Slots(kind)[adUnit];
      s.loading = false;
      // A failed load leaves both flags clear, so the game may simply ask again.
      s.ready = !error;
    }
    const MaxAdInfo info = Info(adUnit, FormatName(kind), "");
    Events(kind).Each([&](const MaxFullScreenEvents& e) {
      if (error && e.onLoadFailed) e.onLoadFailed(adUnit, *error);
      if (!error && e.onLoaded) e.onLoaded(adUnit, info);
    });
  });
}

bool SimulatedAppLovin::Impl::IsReady(Kind kind, const std::string& adUnit) const {
  std::lock_guard lock(mutex);
  // Looks the unit up without creating a slot, as Slots and operator[] would need a non-const
  // object. An unknown ad unit is just not ready.
  const auto& slots = kind == Kind::Interstitial ? interstitials : rewardeds;
  auto it = slots.find(adUnit);
  return it != slots.end() && it->second.ready && !it->second.showing;
}

// Opens the ad's sheet if it can, then reports the outcome through the worker in both cases. A
// refusal reaches the game as onDisplayFailed and not as a return value.
void SimulatedAppLovin::Impl::Show(Kind kind, const std::string& adUnit,
                                   const std::string& placement) {
  // Read once, so that the sheet's times and the posted close are measured from the same moment.
  const double now = Now();
  bool shown = false;
  {
    std::lock_guard lock(mutex);
    bool anyShowing = false;
    // Both formats are searched: one full-screen ad of either kind blocks another, whichever ad
    // unit it belongs to.
    for (const auto* slots : {&interstitials, &rewardeds})
      for (const auto& [unit, slot] : *slots) anyShowing = anyShowing || slot.showing;
    // An ad unit not seen before gets an empty slot here, which is not ready and so ends in the
    // failure below.
    Slot& slot = Slots(kind)[adUnit];
    if (initialized && slot.ready && !anyShowing) {
      shown = true;
      slot.ready = false;
      slot.showing = true;
      slot.placement = placement;
      OverlaySheet sheet;
      sheet.svc = kSvc;
      sheet.kind = kind == Kind::Interstitial ? "interstitial" : "rewarded";
      sheet.title = adUnit;
      // The order matters, as the index of the chosen entry goes to Close: for a rewarded ad 0
      // earns the reward and 1 does not.
      sheet.choices = kind == Kind::Rewarded ? std::vector<std::string>{"Claim reward", "Close"}
                                             : std::vector<std::string>{"Close"};
      // Shown at 20 with a lock of 5 and closeAfter 30, the sheet has closableAt 25 and closesAt
      // 50, and 50 is also when the close posted below is due. Without closeAfter the ad waits for
      // the player's choice.
      sheet.closableAt = now + profile.closeLockSeconds;
      if (profile.closeAfter) sheet.closesAt = now + *profile.closeAfter;
      slot.sheet = context.overlays.OpenSheet(
          std::move(sheet), [weak = weak_from_this(), kind, adUnit](std::size_t choice) {
            auto impl = weak.lock();
            if (!impl) return;
            // Close locks the mutex and calls subscribers, so it is left to the worker and not run
            // inside the overlay's callback.
            impl->worker.Post(impl->Now(), [impl = impl.get(), kind, adUnit, choice] {
              impl->Close(kind, adUnit, choice);
            });
          });
    }
  }
  const MaxAdInfo info = Info(adUnit, FormatName(kind), placement);
  // Covers an SDK not yet initialised, an ad not loaded and another ad on screen alike;
  // subscribers get the same error code for each. An ad that was ready stays ready, since its slot
  // was not touched.
  if (!shown) {
    worker.Post(now, [this, kind, adUnit, info] {
      const MaxErrorInfo error{kNotReadyCode, "No ad is ready to show"};
      Events(kind).Each([&](const MaxFullScreenEvents& e) {
        if (e.onDisplayFailed) e.onDisplayFailed(adUnit, error, info);
      });
    });
    return;
  }
  worker.Post(now, [this, kind, adUnit, info] {
    Events(kind).Each([&](const MaxFullScreenEvents& e) {
      if (e.onDisplayed) e.onDisplayed(adUnit, info);
      if (e.onRevenuePaid) e.onRevenuePaid(adUnit, info);
    });
  });
  if (profile.closeAfter) {
    // The automatic close picks an entry as the player would. With earnReward false a rewarded ad
    // closes with 1, so only onHidden follows; an interstitial has the single entry 0.
    const std::size_t choice = kind == Kind::Rewarded && !profile.earnReward ? 1 : 0;
    worker.Post(now + *profile.closeAfter,
                [this, kind, adUnit, choice] { Close(kind, adUnit, choice); });
  }
}

// Ends a full-screen ad, whether the player chose an entry or the time ran out. It runs on the
// worker and calls subscribers after the lock is released.
void SimulatedAppLovin::Impl::Close(Kind kind, const std::string& adUnit, std::size_t choice) {
  std::string placement;
  {
    std::lock_guard lock(mutex);
    Slot& slot = Slots(kind)[adUnit];
    // The player's choice and the automatic close can both arrive for one ad; once the first has
    // cleared `showing`, a call that finds nothing on screen stops here and raises no second
    // reward or hidden event.
    if (!slot.showing) return;
    slot.showing = false;
    context.overlays.CloseSheet(slot.sheet);
    slot.sheet = 0;
    placement = slot.placement;
  }
  const MaxAdInfo info = Info(adUnit, FormatName(kind), placement);
  // Index 0 is also an interstitial's only choice, so the kind has to be checked as well.
  const bool rewarded = kind == Kind::Rewarded && choice == 0;
  Events(kind).Each([&](const MaxFullScreenEvents& e) {
    if (rewarded && e.onReceivedReward) e.onReceivedReward(adUnit, MaxReward{"Reward", 1}, info);
  });
  // A second pass, so that every subscriber has heard of the reward before the first one is told
  // the ad is hidden.
  Events(kind).Each([&](const MaxFullScreenEvents& e) {
    if (e.onHidden) e.onHidden(adUnit, info);
  });
}

SimulatedAppLovin::SimulatedAppLovin(const AppLovinProfile& profile, const SimulatedDevice& device,
                                     SimulationContext context)
    : impl_(std::make_shared<Impl>(profile, device, context)) {}

SimulatedAppLovin::~SimulatedAppLovin() {
  // An overlay callback may hold Impl for a moment longer than this object, so the worker is
  // stopped here without waiting for Impl's destructor.
  Stop();
}

void SimulatedAppLovin::SetTestDeviceAdvertisingIds(const std::vector<std::string>& ids) {
  // Advertising identifiers are personal data: only their number is logged.
  impl_->context.events.Append(kSvc, "SetTestDeviceAdvertisingIds", {{"count", ids.size()}});
}

void SimulatedAppLovin::SetVerboseLogging(bool verbose) {
  impl_->context.events.Append(kSvc, "SetVerboseLogging", {{"verbose", verbose}});
}

// Like the other privacy settings, it appears in the request lines logged from now on; the fill
// decision does not look at it.
void SimulatedAppLovin::SetIsAgeRestrictedUser(bool restricted) {
  impl_->context.events.Append(kSvc, "SetIsAgeRestrictedUser", {{"restricted", restricted}});
  std::lock_guard lock(impl_->mutex);
  impl_->ageRestricted = restricted;
}

void SimulatedAppLovin::SetIsChildDirected(bool childDirected) {
  impl_->context.events.Append(kSvc, "SetIsChildDirected", {{"childDirected", childDirected}});
  std::lock_guard lock(impl_->mutex);
  impl_->childDirected = childDirected;
}

void SimulatedAppLovin::SetMaxAdContentRating(AdContentRating rating) {
  impl_->context.events.Append(kSvc, "SetMaxAdContentRating",
                               {{"rating", AdContentRatingName(rating)}});
  std::lock_guard lock(impl_->mutex);
  impl_->contentRating = rating;
}

void SimulatedAppLovin::SetHasUserConsent(bool consent) {
  impl_->context.events.Append(kSvc, "SetHasUserConsent", {{"consent", consent}});
  std::lock_guard lock(impl_->mutex);
  impl_->userConsent = consent;
}

void SimulatedAppLovin::SetSdkKey(const std::string& sdkKey) {
  impl_->context.events.Append(kSvc, "SetSdkKey", {{"sdkKey", Presence(sdkKey)}});
  std::lock_guard lock(impl_->mutex);
  // An empty key counts as none, and setting one after a real key makes InitializeSdk refuse
  // again.
  impl_->sdkKeySet = !sdkKey.empty();
}

// Without a key it returns before marking the call as made, so a later call with a key still
// works. After one accepted call, further ones are logged but start nothing.
void SimulatedAppLovin::InitializeSdk(const std::vector<std::string>& adUnits) {
  impl_->context.events.Append(kSvc, "InitializeSdk", {{"adUnits", adUnits}});
  std::lock_guard lock(impl_->mutex);
  if (!impl_->sdkKeySet) {
    impl_->context.log.Error("applovin: the SDK cannot initialise without an SDK key");
    return;
  }
  if (impl_->initializeCalled) return;
  impl_->initializeCalled = true;
  impl_->worker.Post(impl_->Now() + impl_->profile.initDelay, [impl = impl_.get()] {
    {
      std::lock_guard initLock(impl->mutex);
      // Set before the listeners run and with the lock released after it, so a listener can
      // request its first ads at once.
      impl->initialized = true;
    }
    impl->sdkInitialized.Invoke();
  });
}

bool SimulatedAppLovin::IsInitialized() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->initialized;
}

engine::Subscription SimulatedAppLovin::OnSdkInitialized(std::function<void()> listener) {
  return impl_->sdkInitialized.Add(std::move(listener));
}

void SimulatedAppLovin::CreateBanner(const std::string& adUnit, MaxBannerPosition position) {
  // RequestLine locks the mutex by itself, so the line is written before the lock below is taken.
  impl_->context.events.Append(
      kSvc, "CreateBanner",
      impl_->RequestLine({{"adUnit", adUnit}, {"position", PositionName(position)}}));
  std::lock_guard lock(impl_->mutex);
  // A second create for an existing ad unit changes nothing, not even the position; the banner
  // must be destroyed first.
  if (!impl_->ReadyLocked("CreateBanner") || impl_->banners.contains(adUnit)) return;
  Banner& b = impl_->banners[adUnit];
  b.position = position;
  b.generation = impl_->nextGeneration++;
  // The first ad is requested at creation, while the banner is still hidden, so it may be ready by
  // the time ShowBanner is called.
  impl_->LoadBannerLocked(adUnit, b);
}

void SimulatedAppLovin::StartBannerAutoRefresh(const std::string& adUnit) {
  impl_->context.events.Append(kSvc, "StartBannerAutoRefresh", {{"adUnit", adUnit}});
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->banners.find(adUnit);
  if (it == impl_->banners.end()) return;
  it->second.autoRefresh = true;
  // If the first load is still under way, setting the flag is enough: BannerAnswered sees it and
  // schedules the refresh.
  if (!it->second.loading) impl_->ScheduleRefreshLocked(adUnit, it->second);
}

void SimulatedAppLovin::SetBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                                const std::string& value) {
  impl_->context.events.Append(kSvc, "SetBannerExtraParameter",
                               {{"adUnit", adUnit}, {"key", key}, {"value", value}});
  std::lock_guard lock(impl_->mutex);
  if (auto it = impl_->banners.find(adUnit); it != impl_->banners.end())
    it->second.extras[key] = value;
}

// Works on an existing banner only. A colour set before CreateBanner is logged but not remembered,
// and the same holds for the width and the extra parameters.
void SimulatedAppLovin::SetBannerBackgroundColor(const std::string& adUnit, engine::Color color) {
  impl_->context.events.Append(
      kSvc, "SetBannerBackgroundColor",
      {{"adUnit", adUnit}, {"color", {color.r, color.g, color.b, color.a}}});
  std::lock_guard lock(impl_->mutex);
  if (auto it = impl_->banners.find(adUnit); it != impl_->banners.end()) {
    it->second.background = color;
    impl_->RedrawBox(adUnit, it->second);
  }
}

void SimulatedAppLovin::SetBannerWidth(const std::string& adUnit, float width) {
  impl_->context.events.Append(kSvc, "SetBannerWidth", {{"adUnit", adUnit}, {"width", width}});
  std::lock_guard lock(impl_->mutex);
  if (auto it = impl_->banners.find(adUnit); it != impl_->banners.end()) {
    it->second.width = width;
    impl_->RedrawBox(adUnit, it->second);
  }
}

// If the ad has not loaded yet, only the wish to be visible is stored and BannerAnswered puts the
// box up later. Whichever of the two completes the pair gets true from UpdateBox and pays the
// impression.
void SimulatedAppLovin::ShowBanner(const std::string& adUnit) {
  impl_->context.events.Append(kSvc, "ShowBanner", {{"adUnit", adUnit}});
  bool pay = false;
  {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->banners.find(adUnit);
    if (it == impl_->banners.end()) return;
    it->second.visible = true;
    pay = impl_->UpdateBox(adUnit, it->second);
  }
  if (pay) impl_->PayBanner(adUnit);
}

// Keeps the loaded ad, so ShowBanner can bring it back without a new request. Automatic refresh
// goes on while the banner is hidden.
void SimulatedAppLovin::HideBanner(const std::string& adUnit) {
  impl_->context.events.Append(kSvc, "HideBanner", {{"adUnit", adUnit}});
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->banners.find(adUnit);
  if (it == impl_->banners.end()) return;
  it->second.visible = false;
  impl_->UpdateBox(adUnit, it->second);
}

void SimulatedAppLovin::DestroyBanner(const std::string& adUnit) {
  impl_->context.events.Append(kSvc, "DestroyBanner", {{"adUnit", adUnit}});
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->banners.find(adUnit);
  if (it == impl_->banners.end()) return;
  // The box is taken off the screen before the entry that holds it is erased. Answers and
  // refreshes still queued for this banner find it missing and do nothing.
  it->second.box.Hide(impl_->context.overlays);
  impl_->banners.erase(it);
}

engine::Subscription SimulatedAppLovin::OnBannerEvents(MaxBannerEvents events) {
  return impl_->bannerEvents.Add(std::move(events));
}

void SimulatedAppLovin::LoadInterstitial(const std::string& adUnit) {
  impl_->context.events.Append(kSvc, "LoadInterstitial", impl_->RequestLine({{"adUnit", adUnit}}));
  impl_->Load(Kind::Interstitial, adUnit);
}

bool SimulatedAppLovin::IsInterstitialReady(const std::string& adUnit) const {
  return impl_->IsReady(Kind::Interstitial, adUnit);
}

// The log line is written before Show decides, so a refused show has one too. `customData` goes no
// further than that line.
void SimulatedAppLovin::ShowInterstitial(const std::string& adUnit, const std::string& placement,
                                         const std::string& customData) {
  impl_->context.events.Append(kSvc, "ShowInterstitial",
                               {{"adUnit", adUnit},
                                {"placement", placement},
                                {"customData", customData},
                                {"closableAfter", impl_->profile.closeLockSeconds}});
  impl_->Show(Kind::Interstitial, adUnit, placement);
}

engine::Subscription SimulatedAppLovin::OnInterstitialEvents(MaxFullScreenEvents events) {
  return impl_->interstitialEvents.Add(std::move(events));
}

void SimulatedAppLovin::LoadRewardedAd(const std::string& adUnit) {
  impl_->context.events.Append(kSvc, "LoadRewardedAd", impl_->RequestLine({{"adUnit", adUnit}}));
  impl_->Load(Kind::Rewarded, adUnit);
}

bool SimulatedAppLovin::IsRewardedAdReady(const std::string& adUnit) const {
  return impl_->IsReady(Kind::Rewarded, adUnit);
}

void SimulatedAppLovin::ShowRewardedAd(const std::string& adUnit, const std::string& placement,
                                       const std::string& customData) {
  impl_->context.events.Append(kSvc, "ShowRewardedAd",
                               {{"adUnit", adUnit},
                                {"placement", placement},
                                {"customData", customData},
                                {"closableAfter", impl_->profile.closeLockSeconds}});
  impl_->Show(Kind::Rewarded, adUnit, placement);
}

engine::Subscription SimulatedAppLovin::OnRewardedEvents(MaxFullScreenEvents events) {
  return impl_->rewardedEvents.Add(std::move(events));
}

void SimulatedAppLovin::Tick(double now) {
  impl_->worker.Tick(now);
}

void SimulatedAppLovin::Stop() {
  impl_->worker.Stop();
}

std::thread::id SimulatedAppLovin::threadId() const {
  return impl_->worker.threadId();
}

// Empty until SetHasUserConsent is called, which keeps "not asked yet" apart from a refusal.
std::optional<bool> SimulatedAppLovin::hasUserConsent() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->userConsent;
}

}  // namespace services
