// The simulated Admob SDK.
#include "platform/services/simulated_admob.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>

#include "platform/services/listeners.h"
#include "platform/services/simulated_ad_network.h"
#include "platform/services/simulated_device.h"
#include "platform/services/worker.h"

namespace services {

namespace {

// Acts out an ad SDK: a load or show is written to the event log, its outcome is decided at once,
// and the answer is queued for its due time on the worker or the main thread. Impl holds what is
// shared: settings, the random generator, object numbers and the count of open full-screen ads.
// The views and ads given to the game hold it weakly, so their loads and shows do nothing once the
// service is gone. An ad's handlers are copied under its lock and called after it is released, so
// they may call back in.
constexpr const char* kSvc = "admob";

// Starting from an explicit object makes a request without extras log `{}`; a default json value
// would log null.
nlohmann::ordered_json Extras(const AdRequest& request) {
  nlohmann::ordered_json extras = nlohmann::ordered_json::object();
  for (const auto& [key, value] : request.extras) extras[key] = value;
  return extras;
}

// Without a default case a compiler can warn when a position is added; the return after the switch
// is for values outside the enum. Its fallback, bottom, is the same as AnchorOf's, so the logged
// name and the box on the screen agree.
const char* PositionName(AdPosition position) {
  switch (position) {
    case AdPosition::Top:
      return "top";
    case AdPosition::Bottom:
      return "bottom";
    case AdPosition::TopLeft:
      return "topLeft";
    case AdPosition::TopRight:
      return "topRight";
    case AdPosition::BottomLeft:
      return "bottomLeft";
    case AdPosition::BottomRight:
      return "bottomRight";
    case AdPosition::Center:
      return "center";
  }
  return "bottom";
}

ScreenAnchor AnchorOf(AdPosition position) {
  switch (position) {
    case AdPosition::Top:
      return ScreenAnchor::Top;
    case AdPosition::Bottom:
      return ScreenAnchor::Bottom;
    case AdPosition::TopLeft:
      return ScreenAnchor::TopLeft;
    case AdPosition::TopRight:
      return ScreenAnchor::TopRight;
    case AdPosition::BottomLeft:
      return ScreenAnchor::BottomLeft;
    case AdPosition::BottomRight:
      return ScreenAnchor::BottomRight;
    case AdPosition::Center:
      return ScreenAnchor::Center;
  }
  return ScreenAnchor::Bottom;
}

const char* OrientationName(ScreenOrientation orientation) {
  switch (orientation) {
    case ScreenOrientation::Portrait:
      return "portrait";
    case ScreenOrientation::LandscapeLeft:
      return "landscapeLeft";
    case ScreenOrientation::LandscapeRight:
      return "landscapeRight";
  }
  return "portrait";
}

// Picks the log names, the buttons of the sheet and whether a close can earn a reward. The rest of
// a full-screen ad's life is the same for all three.
enum class Kind { Interstitial, Rewarded, AppOpen };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Interstitial:
      return "interstitial";
    case Kind::Rewarded:
      return "rewarded";
    case Kind::AppOpen:
      return "appOpen";
  }
  return "interstitial";
}

// Completes a call name for the log: "Show" in front of a rewarded ad's name gives
// "ShowRewardedAd".
const char* KindCall(Kind kind) {
  switch (kind) {
    case Kind::Interstitial:
      return "InterstitialAd";
    case Kind::Rewarded:
      return "RewardedAd";
    case Kind::AppOpen:
      return "AppOpenAd";
  }
  return "InterstitialAd";
}

// Shared by the view and the tasks queued for it, so a late answer finds valid state even when the
// game has let go of the view. CreateBannerView sets the number, unit, size, position and format
// before handing the view out and nothing changes them later, which is why they can be read
// without the lock.
struct BannerState {
  std::mutex mutex;
  int view = 0;
  std::string adUnit;
  AdSize size;
  AdPosition position = AdPosition::Bottom;
  std::string format;  // "banner" or "mrec"
  BannerViewEvents events;
  bool visible = true;  // new views show their ad once it loads
  // Follows the latest answer: a failed load sets it back to false, and the box of an earlier ad
  // goes down.
  bool loaded = false;
  // Never goes back to false. Queued tasks test it before they touch the box or call a handler.
  bool destroyed = false;
  BannerBox box;
  std::uint64_t load = 0;  // the latest load: answers to older ones are dropped
};

// A full-screen ad is used once: `shown` stays true after the close, so another show needs another
// load.
struct FullScreenState {
  std::mutex mutex;
  Kind kind = Kind::Interstitial;
  int ad = 0;
  std::string adUnit;
  FullScreenAdEvents events;
  // Comes with the show that succeeds, not with the load; empty for the kinds without a reward.
  std::function<void(const AdReward&)> onReward;
  bool shown = false;
  bool closed = false;
  bool destroyed = false;
  // The open overlay sheet, 0 when there is none. DestroyFullScreen uses this to tell an ad on the
  // screen from one not yet shown or already closed.
  int sheet = 0;
};

}  // namespace

// Overlay callbacks and ad objects hold weak pointers made from this base. Queued tasks hold a
// plain pointer instead: the worker belongs to Impl, and a shared pointer in its queue would make
// Impl keep itself alive.
struct SimulatedAdmob::Impl : std::enable_shared_from_this<Impl> {
  Impl(const AdmobProfile& p, const SimulatedDevice& d, SimulationContext c)
      : profile(p),
        device(d),
        context(c),
        rng(SeededGenerator(c.seed, kSvc)),
        worker(kSvc, c.log) {}
  ~Impl() { worker.Stop(); }

  using Decision = FillDecision<AdError>;

  double Now() const { return context.clock.Now(); }

  // Events come on the SDK's thread unless the game asked for the main thread.
  void Deliver(double due, ServiceWorker::Task task) {
    bool onMain = false;
    {
      std::lock_guard lock(mutex);
      onMain = mainThreadEvents;
    }
    if (onMain)
      worker.PostMain(due, std::move(task));
    else
      worker.Post(due, std::move(task));
  }

  // Banner views and full-screen loads draw from one sequence starting at 1, so a number in the
  // log stands for one object. A full-screen load that fails uses up a number too.
  int NextObject() {
    std::lock_guard lock(mutex);
    return nextObject++;
  }

  // When a load answers and whether it gets an ad, decided at the call.
  Decision DecideLoad(const AdFormatProfile& format) {
    std::lock_guard lock(mutex);
    // Loads made during initialisation are timed from its end: with `now` 1, `initDoneAt` 3 and a
    // latency of 0.5 the answer is due at 3.5, while a load at 4 answers at 4.5.
    const double now = Now();
    // A load before initialisation takes its draw too.
    Decision decision =
        DecideFill(rng, format, std::max(now, initDoneAt), device.networkReachable(),
                   AdError{kNetworkErrorCode, "Network error"});
    // Replaces the decision only after the draw has been taken, and is due at once: no latency
    // applies.
    if (!initializeCalled) return {now, AdError{kNotInitializedCode, "The SDK is not initialised"}};
    return decision;
  }

  // A request's line in the event log: its own members, then the global request
  // configuration it goes out with.
  nlohmann::ordered_json RequestLine(nlohmann::ordered_json args) const {
    std::lock_guard lock(mutex);
    args["tagForChildDirectedTreatment"] = childDirected;
    args["tagForUnderAgeOfConsent"] = underAgeOfConsent;
    args["maxAdContentRating"] = AdContentRatingName(contentRating);
    return args;
  }

  AdValue PaidValue() const {
    // Revenue goes out in whole millionths of the currency: 0.0125 becomes 12500. Rounding, unlike
    // truncation, does not lose a unit when the product falls just under a whole number.
    return AdValue{std::llround(profile.revenue.value * 1e6), profile.revenue.currency,
                   profile.revenue.precision};
  }

  // Puts the banner's box on screen or takes it off to match its state (state locked).
  // True when a loaded ad has just become visible: its impression is paid.
  bool UpdateBox(BannerState& s, const std::shared_ptr<BannerState>& self) {
    // Match uses the look only when it puts up a new box. Unit, size and position are fixed for a
    // view, so a box already up needs no update. A full-width size is turned into the overlays'
    // own marker for it.
    const OverlayBox look{
        .svc = kSvc,
        .format = s.format,
        .adUnit = s.adUnit,
        .anchor = AnchorOf(s.position),
        .width = s.size.width == AdSize::kFullWidth ? OverlayBox::kFullWidth : s.size.width,
        .height = s.size.height};
    // The overlays are given this callback, so it holds weak pointers and keeps neither the
    // service nor the banner alive. The click handler is looked up when the task runs: one set
    // after the box went up is used, and a banner destroyed in the meantime reports no click.
    auto onClick = [weakImpl = weak_from_this(), weak = std::weak_ptr<BannerState>(self)] {
      auto impl = weakImpl.lock();
      auto state = weak.lock();
      if (!impl || !state) return;
      impl->Deliver(impl->Now(), [state] {
        std::function<void()> clicked;
        {
          std::lock_guard lock(state->mutex);
          if (state->destroyed) return;
          clicked = state->events.onClicked;
        }
        if (clicked) clicked();
      });
    };
    return s.box.Match(context.overlays, s.visible && s.loaded && !s.destroyed, look,
                       std::move(onClick));
  }

  // The value is fixed at the call, the handler when the task runs. Since the payment is queued
  // after onLoaded has returned, a load's paid event cannot come before its loaded event.
  void PayBanner(const std::shared_ptr<BannerState>& state) {
    Deliver(Now(), [state, value = PaidValue()] {
      std::function<void(const AdValue&)> paid;
      {
        std::lock_guard lock(state->mutex);
        if (state->destroyed) return;
        paid = state->events.onPaid;
      }
      if (paid) paid(value);
    });
  }

  void ShowFullScreen(const std::shared_ptr<FullScreenState>& state,
                      std::function<void(const AdReward&)> onReward);
  void CloseFullScreen(const std::shared_ptr<FullScreenState>& state, std::size_t choice);
  void DestroyFullScreen(const std::shared_ptr<FullScreenState>& state);

  template <class Sim, class Ad>
  void LoadFullScreen(Kind kind, const std::string& adUnit, nlohmann::ordered_json args,
                      const AdFormatProfile& format, AdLoadCallback<Ad> onLoaded);

  // An own copy that never changes, so it is read without the lock.
  const AdmobProfile profile;
  const SimulatedDevice& device;
  SimulationContext context;

  // Guards the fields from `rng` to `openFullScreen`. When an ad's mutex is needed too, this one
  // is taken first; the reverse order could deadlock with a show or a close.
  mutable std::mutex mutex;
  // Loads take their draws in the order they are decided, so a run repeats only when its loads
  // come in the same order.
  std::mt19937_64 rng;
  // Set by the first Initialize call, while `initialized` follows when its task runs. DecideLoad
  // looks at this one, so a load made between the two is accepted and waits for `initDoneAt`.
  bool initializeCalled = false;
  bool initialized = false;
  double initDoneAt = 0;
  bool mainThreadEvents = false;
  // The global request configuration.
  bool childDirected = false;
  bool underAgeOfConsent = false;
  AdContentRating contentRating = AdContentRating::NotSet;
  int nextObject = 1;
  // Goes up with a show that succeeds and down once for that ad, at its close or when it is
  // destroyed while open.
  int openFullScreen = 0;  // full-screen ads on the screen now
  Listeners<AppState> appState;
  ServiceWorker worker;  // last: stopped before the rest goes
};

namespace {

// A call locks the weak pointer for as long as it runs, so the service cannot disappear halfway
// through.
class SimBannerView final : public AdmobBannerView {
 public:
  SimBannerView(std::weak_ptr<SimulatedAdmob::Impl> impl, std::shared_ptr<BannerState> state)
      : impl_(std::move(impl)), state_(std::move(state)) {}

  void SetEvents(BannerViewEvents events) override {
    std::lock_guard lock(state_->mutex);
    // The old handlers end up in the parameter, which outlives the lock, so whatever they captured
    // is freed without holding the banner's mutex.
    std::swap(state_->events, events);
  }

  void Load(const AdRequest& request) override {
    auto impl = impl_.lock();
    if (!impl) return;
    std::uint64_t load = 0;
    {
      std::lock_guard lock(state_->mutex);
      // With loads 1 and 2 both waiting, the count stands at 2 and the answer to 1 is dropped,
      // whichever comes first.
      load = ++state_->load;
    }
    impl->context.events.Append(
        kSvc, "LoadBannerView",
        impl->RequestLine(
            {{"view", state_->view}, {"adUnit", state_->adUnit}, {"extras", Extras(request)}}));
    bool destroyed = false;
    {
      std::lock_guard lock(state_->mutex);
      destroyed = state_->destroyed;
    }
    // A destroyed view still logs the call but takes no draw from the generator.
    if (destroyed) return;
    const auto decision =
        impl->DecideLoad(state_->format == "mrec" ? impl->profile.mrec : impl->profile.banner);
    impl->Deliver(decision.due, [impl = impl.get(), state = state_, load, error = decision.error] {
      BannerViewEvents events;
      bool pay = false;
      {
        std::lock_guard lock(state->mutex);
        if (state->destroyed || state->load != load) return;
        state->loaded = !error;
        // Must come before UpdateBox, where Match reads the paid flag: a banner that is already
        // visible then pays for its new ad here, while a hidden one pays at its next Show.
        state->box.NewAd();
        pay = impl->UpdateBox(*state, state);
        events = state->events;
      }
      if (error) {
        if (events.onLoadFailed) events.onLoadFailed(*error);
        return;
      }
      if (events.onLoaded) events.onLoaded();
      if (pay) impl->PayBanner(state);
    });
  }

  void Show() override { SetVisible(true, "ShowBannerView"); }
  void Hide() override { SetVisible(false, "HideBannerView"); }

  void Destroy() override {
    auto impl = impl_.lock();
    if (!impl) return;
    impl->context.events.Append(kSvc, "DestroyBannerView", {{"view", state_->view}});
    // Declared before the lock so that it is destroyed after the unlock, and the handlers'
    // captures with it.
    BannerViewEvents gone;
    std::lock_guard lock(state_->mutex);
    if (state_->destroyed) return;
    // Set before UpdateBox, which then finds that nothing should show and takes the box down.
    state_->destroyed = true;
    impl->UpdateBox(*state_, state_);
    std::swap(gone, state_->events);
  }

 private:
  // The wish is kept even without an ad: a Show before the load has answered puts up no box, and
  // the answer then does. Showing a banner that is already visible pays nothing.
  void SetVisible(bool visible, const char* call) {
    auto impl = impl_.lock();
    if (!impl) return;
    impl->context.events.Append(kSvc, call, {{"view", state_->view}});
    bool pay = false;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->destroyed) return;
      state_->visible = visible;
      pay = impl->UpdateBox(*state_, state_);
    }
    if (pay) impl->PayBanner(state_);
  }

  std::weak_ptr<SimulatedAdmob::Impl> impl_;
  std::shared_ptr<BannerState> state_;
};

// One body for three interfaces. Show stays in the derived classes because its signature differs:
// only the rewarded one takes a callback.
template <class Base>
class SimFullScreenAd : public Base {
 public:
  SimFullScreenAd(std::weak_ptr<SimulatedAdmob::Impl> impl, std::shared_ptr<FullScreenState> state)
      : impl_(std::move(impl)), state_(std::move(state)) {}

  // Looks at this ad alone. ShowFullScreen also refuses while another ad is open, so true here
  // does not promise that a show succeeds.
  bool CanShowAd() const override {
    std::lock_guard lock(state_->mutex);
    return !state_->shown && !state_->destroyed;
  }
  void SetEvents(FullScreenAdEvents events) override {
    std::lock_guard lock(state_->mutex);
    std::swap(state_->events, events);
  }
  void Destroy() override {
    if (auto impl = impl_.lock()) impl->DestroyFullScreen(state_);
  }

 protected:
  // With the service gone neither the opened nor the failure handler is called.
  void ShowWith(std::function<void(const AdReward&)> onReward) {
    if (auto impl = impl_.lock()) impl->ShowFullScreen(state_, std::move(onReward));
  }

 private:
  std::weak_ptr<SimulatedAdmob::Impl> impl_;
  std::shared_ptr<FullScreenState> state_;
};

class SimInterstitialAd final : public SimFullScreenAd<AdmobInterstitialAd> {
 public:
  using SimFullScreenAd::SimFullScreenAd;
  void Show() override { ShowWith({}); }
};

class SimRewardedAd final : public SimFullScreenAd<AdmobRewardedAd> {
 public:
  using SimFullScreenAd::SimFullScreenAd;
  void Show(std::function<void(const AdReward&)> onUserEarnedReward) override {
    ShowWith(std::move(onUserEarnedReward));
  }
};

class SimAppOpenAd final : public SimFullScreenAd<AdmobAppOpenAd> {
 public:
  using SimFullScreenAd::SimFullScreenAd;
  void Show() override { ShowWith({}); }
};

}  // namespace

// Decides under the locks and queues the events after releasing them, because Deliver takes
// `mutex` again. A refused show is logged too and leaves `shown` as it was, so an ad refused
// because another was open can be shown later.
void SimulatedAdmob::Impl::ShowFullScreen(const std::shared_ptr<FullScreenState>& state,
                                          std::function<void(const AdReward&)> onReward) {
  // The player may close the ad once its close lock is over: the log says when.
  context.events.Append(
      kSvc, std::string("Show") + KindCall(state->kind),
      {{"ad", state->ad}, {"adUnit", state->adUnit}, {"closableAfter", profile.closeLockSeconds}});
  // One reading of the clock serves the whole show: at 10, with a close lock of 5 and a closing
  // time of 30, the sheet is closable at 15 and the timed close is due at 40.
  const double now = Now();
  std::optional<AdError> refused;
  {
    // Both locks are held from the checks to the count, so of two shows at the same moment only
    // one finds the screen free.
    std::lock_guard lock(mutex);
    std::lock_guard adLock(state->mutex);
    if (state->destroyed)
      refused = AdError{kShowErrorCode, "The ad has been destroyed"};
    else if (state->shown)
      refused = AdError{kShowErrorCode, "The ad has already been shown"};
    else if (openFullScreen > 0)
      refused = AdError{kShowErrorCode, "Another ad is showing"};
    else {
      state->shown = true;
      state->onReward = std::move(onReward);
      ++openFullScreen;
      OverlaySheet sheet;
      sheet.svc = kSvc;
      sheet.kind = KindName(state->kind);
      sheet.title = state->adUnit;
      // The order carries meaning: CloseFullScreen pays the reward for index 0 of a rewarded ad,
      // so "Claim reward" must stay first.
      sheet.choices = state->kind == Kind::Rewarded
                          ? std::vector<std::string>{"Claim reward", "Close"}
                          : std::vector<std::string>{"Close"};
      sheet.closableAt = now + profile.closeLockSeconds;
      if (profile.closeAfter) sheet.closesAt = now + *profile.closeAfter;
      // A choice only queues the close, so the game's handlers run on the thread Deliver picks and
      // not inside the overlays' call.
      state->sheet = context.overlays.OpenSheet(
          std::move(sheet), [weakImpl = weak_from_this(),
                             weak = std::weak_ptr<FullScreenState>(state)](std::size_t choice) {
            auto impl = weakImpl.lock();
            auto s = weak.lock();
            if (!impl || !s) return;
            impl->Deliver(impl->Now(),
                          [impl = impl.get(), s, choice] { impl->CloseFullScreen(s, choice); });
          });
    }
  }
  if (refused) {
    Deliver(now, [state, error = *refused] {
      std::function<void(const AdError&)> failed;
      {
        std::lock_guard lock(state->mutex);
        failed = state->events.onFailedToShow;  // none once destroyed
      }
      if (failed) failed(error);
    });
    return;
  }
  // The three events come in this order within one task. An ad destroyed before the task runs
  // reports none of them.
  Deliver(now, [state, value = PaidValue()] {
    FullScreenAdEvents events;
    {
      std::lock_guard lock(state->mutex);
      if (state->destroyed) return;
      events = state->events;
    }
    if (events.onOpened) events.onOpened();
    if (events.onImpressionRecorded) events.onImpressionRecorded();
    if (events.onPaid) events.onPaid(value);
  });
  if (profile.closeAfter) {
    // Headless, the player closes the ad after the profile's time, having watched a
    // rewarded ad to the end when the profile says so.
    const std::size_t choice = state->kind == Kind::Rewarded && !profile.earnReward ? 1 : 0;
    // Choice 1 is a rewarded ad's "Close" and earns nothing; 0 claims the reward or, for the other
    // kinds, is their only button. If the player has closed the ad by then, the task finds
    // `closed` set and does nothing.
    Deliver(now + *profile.closeAfter, [this, state, choice] { CloseFullScreen(state, choice); });
  }
}

void SimulatedAdmob::Impl::CloseFullScreen(const std::shared_ptr<FullScreenState>& state,
                                           std::size_t choice) {
  FullScreenAdEvents events;
  std::function<void(const AdReward&)> reward;
  {
    std::lock_guard lock(mutex);
    std::lock_guard adLock(state->mutex);
    // The first close wins. Without this test a second one would lower `openFullScreen` again and
    // repeat the reward.
    if (!state->shown || state->closed || state->destroyed) return;
    state->closed = true;
    context.overlays.CloseSheet(state->sheet);
    state->sheet = 0;
    // Lowered before the handlers run, so onClosed may show the next ad straight away.
    --openFullScreen;
    events = state->events;
    if (state->kind == Kind::Rewarded && choice == 0) reward = state->onReward;
  }
  // The reward comes before onClosed, so the close handler can already know whether it was earned.
  if (reward) reward(AdReward{"Reward", 1});
  if (events.onClosed) events.onClosed();
}

// An ad on the screen is taken off with neither a reward nor onClosed, since its handlers are
// dropped here. A second call is only logged.
void SimulatedAdmob::Impl::DestroyFullScreen(const std::shared_ptr<FullScreenState>& state) {
  context.events.Append(kSvc, std::string("Destroy") + KindCall(state->kind), {{"ad", state->ad}});
  // This and `goneReward` outlive the locks below, so what the handlers captured is freed after
  // unlocking.
  FullScreenAdEvents gone;
  std::function<void(const AdReward&)> goneReward;
  std::lock_guard lock(mutex);
  std::lock_guard adLock(state->mutex);
  if (state->destroyed) return;
  state->destroyed = true;
  if (state->sheet != 0) {
    context.overlays.CloseSheet(state->sheet);
    state->sheet = 0;
    // Without this the next show would be refused. After a normal close the sheet is already 0, so
    // the count stays as CloseFullScreen left it.
    if (state->shown && !state->closed) --openFullScreen;
  }
  std::swap(gone, state->events);
  std::swap(goneReward, state->onReward);
}

// `Ad` follows from the callback and `Sim` is the class that implements it. Outcome and number are
// settled at the call; the ad object is made only when a filled load answers.
template <class Sim, class Ad>
void SimulatedAdmob::Impl::LoadFullScreen(Kind kind, const std::string& adUnit,
                                          nlohmann::ordered_json args,
                                          const AdFormatProfile& format,
                                          AdLoadCallback<Ad> onLoaded) {
  context.events.Append(kSvc, std::string("Load") + KindCall(kind), RequestLine(std::move(args)));
  const auto decision = DecideLoad(format);
  const int ad = NextObject();
  Deliver(decision.due,
          [this, kind, ad, adUnit, error = decision.error, onLoaded = std::move(onLoaded)] {
            // Without a callback there is nobody to receive the ad, so none is made; the draw and
            // the number are used up all the same.
            if (!onLoaded) return;
            if (error) {
              onLoaded(nullptr, error);
              return;
            }
            auto state = std::make_shared<FullScreenState>();
            state->kind = kind;
            state->ad = ad;
            state->adUnit = adUnit;
            onLoaded(std::make_shared<Sim>(weak_from_this(), state), std::nullopt);
          });
}

SimulatedAdmob::SimulatedAdmob(const AdmobProfile& profile, const SimulatedDevice& device,
                               SimulationContext context)
    : impl_(std::make_shared<Impl>(profile, device, context)) {}

// A call in progress on a view or an ad may keep Impl alive past this point, so the worker is
// stopped here and not left to ~Impl.
SimulatedAdmob::~SimulatedAdmob() {
  Stop();
}

// As with the next two setters, only later loads are affected: RequestLine reads the settings when
// a load is made.
void SimulatedAdmob::SetTagForUnderAgeOfConsent(bool tag) {
  impl_->context.events.Append(kSvc, "SetTagForUnderAgeOfConsent", {{"tag", tag}});
  std::lock_guard lock(impl_->mutex);
  impl_->underAgeOfConsent = tag;
}

void SimulatedAdmob::SetTagForChildDirectedTreatment(bool tag) {
  impl_->context.events.Append(kSvc, "SetTagForChildDirectedTreatment", {{"tag", tag}});
  std::lock_guard lock(impl_->mutex);
  impl_->childDirected = tag;
}

void SimulatedAdmob::SetMaxAdContentRating(AdContentRating rating) {
  impl_->context.events.Append(kSvc, "SetMaxAdContentRating",
                               {{"rating", AdContentRatingName(rating)}});
  std::lock_guard lock(impl_->mutex);
  impl_->contentRating = rating;
}

void SimulatedAdmob::SetRaiseAdEventsOnMainThread(bool onMainThread) {
  impl_->context.events.Append(kSvc, "SetRaiseAdEventsOnMainThread",
                               {{"onMainThread", onMainThread}});
  std::lock_guard lock(impl_->mutex);
  impl_->mainThreadEvents = onMainThread;
}

// Every call gets its completion, but only the first sets the time. With a delay of 2, calls at 10
// and 11 both complete at 12, and one at 20 is due at 20.
void SimulatedAdmob::Initialize(std::function<void()> onComplete) {
  impl_->context.events.Append(kSvc, "Initialize");
  double due = 0;
  {
    std::lock_guard lock(impl_->mutex);
    const double now = impl_->Now();
    if (!impl_->initializeCalled) {
      impl_->initializeCalled = true;
      impl_->initDoneAt = now + impl_->profile.initDelay;
    }
    due = std::max(now, impl_->initDoneAt);
  }
  impl_->Deliver(due, [impl = impl_.get(), onComplete = std::move(onComplete)] {
    {
      std::lock_guard lock(impl->mutex);
      // Set before the handler runs, so initialized() is already true inside it.
      impl->initialized = true;
    }
    if (onComplete) onComplete();
  });
}

engine::Subscription SimulatedAdmob::OnAppStateChanged(std::function<void(AppState)> listener) {
  return impl_->appState.Add(std::move(listener));
}

// The division rounds down before the clamp: 400 gives 62, 250 gives 39 and is raised to 50, 728
// gives 113 and is cut to 90. A width of zero or less gets height 50 and is itself returned
// unchanged.
AdSize SimulatedAdmob::AnchoredAdaptiveBannerSize(int width) const {
  // A 320-wide banner is 50 high; wider ones grow with their width, up to 90.
  const int height = width <= 0 ? 50 : std::clamp(width * 50 / 320, 50, 90);
  return AdSize{width, height};
}

std::shared_ptr<AdmobBannerView> SimulatedAdmob::CreateBannerView(const std::string& adUnit,
                                                                  AdSize size,
                                                                  AdPosition position) {
  auto state = std::make_shared<BannerState>();
  state->view = impl_->NextObject();
  state->adUnit = adUnit;
  state->size = size;
  state->position = position;
  // Only exactly 300 by 250 counts as "mrec". The name later picks the profile entry whose latency
  // and fill rate a load uses.
  state->format = size.width == 300 && size.height == 250 ? "mrec" : "banner";
  impl_->context.events.Append(kSvc, "CreateBannerView",
                               {{"view", state->view},
                                {"adUnit", adUnit},
                                {"width", size.width},
                                {"height", size.height},
                                {"position", PositionName(position)}});
  return std::make_shared<SimBannerView>(impl_, std::move(state));
}

void SimulatedAdmob::LoadInterstitialAd(const std::string& adUnit, const AdRequest& request,
                                        AdLoadCallback<AdmobInterstitialAd> onLoaded) {
  impl_->LoadFullScreen<SimInterstitialAd>(Kind::Interstitial, adUnit,
                                           {{"adUnit", adUnit}, {"extras", Extras(request)}},
                                           impl_->profile.interstitial, std::move(onLoaded));
}

void SimulatedAdmob::LoadRewardedAd(const std::string& adUnit, const AdRequest& request,
                                    AdLoadCallback<AdmobRewardedAd> onLoaded) {
  impl_->LoadFullScreen<SimRewardedAd>(Kind::Rewarded, adUnit,
                                       {{"adUnit", adUnit}, {"extras", Extras(request)}},
                                       impl_->profile.rewarded, std::move(onLoaded));
}

void SimulatedAdmob::LoadAppOpenAd(const std::string& adUnit, ScreenOrientation orientation,
                                   const AdRequest& request,
                                   AdLoadCallback<AdmobAppOpenAd> onLoaded) {
  impl_->LoadFullScreen<SimAppOpenAd>(Kind::AppOpen, adUnit,
                                      {{"adUnit", adUnit},
                                       {"orientation", OrientationName(orientation)},
                                       {"extras", Extras(request)}},
                                      impl_->profile.appOpen, std::move(onLoaded));
}

// Goes through Deliver, so the main-thread setting applies to app state listeners as well.
void SimulatedAdmob::ReportAppState(AppState state) {
  impl_->Deliver(impl_->Now(), [impl = impl_.get(), state] { impl->appState.Invoke(state); });
}

void SimulatedAdmob::Tick(double now) {
  impl_->worker.Tick(now);
}

void SimulatedAdmob::Stop() {
  impl_->worker.Stop();
}

bool SimulatedAdmob::initialized() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->initialized;
}

std::thread::id SimulatedAdmob::threadId() const {
  return impl_->worker.threadId();
}

}  // namespace services
