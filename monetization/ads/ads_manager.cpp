// The ads manager: creation, the start-up sequence, the remote settings, placements, pacing,
// banners, the MREC, app-open attempts and consent settings.
#include "monetization/ads/ads_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "keys/prefs_keys.h"
#include "monetization/ads/ad_network_admob.h"
#include "monetization/ads/ad_network_applovin.h"
#include "monetization/ads/analytics_manager.h"
#include "monetization/ads/firebase_manager.h"
#include "monetization/ads/internet_panel_manager.h"
#include "monetization/base/ad_constants.h"
#include "monetization/base/mobile_toast.h"
#include "monetization/base/monetization_logger.h"
#include "monetization/base/thread_dispatcher.h"
#include "monetization/consent/admob_consent_controller.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "platform/services/attribution.h"
#include "platform/services/consent.h"
#include "platform/services/device.h"
#include "platform/services/os_bridge.h"
#include "platform/services/remote_config.h"

namespace monetization {

// Keeps one manager alive across scenes and routes each ad request to one of two network adapters.
// Start-up runs as a routine that waits for a connection, gathers and applies consent, then starts
// Admob, AppLovin and reporting one after another. Full-screen requests store their reward
// callback first, ask AppLovin and then Admob, and push time deadlines before the show;
// InvokeReward later pays out whatever is stored. Banner wishes are kept as flags that the
// AppLovin banner hooks read when a load succeeds or fails. Banner and MREC state and the pointer
// used from SDK threads are guarded by one recursive lock, while remote settings are cached from
// the local store and replaced after a successful fetch.
engine::Ref<AdsManager> AdsManager::Instance;
// Empty until the first read or the first successful fetch; from then on it answers every
// RemoteSettings call without touching the store.
std::optional<AdsRemoteSettings> AdsManager::remoteSettings_;
std::recursive_mutex AdsManager::stateLock_;
// The manager as SDK threads see it: a plain pointer, read and written under stateLock_, set by
// the surviving instance in Awake and cleared in OnDestroy.
AdsManager* AdsManager::sdkView_ = nullptr;

namespace {

const std::string kVersionText = std::string("Ads v") + AdsManager::Version;

const char* TrueFalse(bool value) {
  return value ? "True" : "False";
}

// Without a consent service the status reads as Unknown, so logs and analytics still get a value.
std::string ConsentStatusText(engine::World& world) {
  const auto* consent = world.service<services::Consent>();
  return services::ConsentStatusName(consent ? consent->CurrentConsentStatus()
                                             : services::ConsentStatus::Unknown);
}

}  // namespace

// The first live instance wins. A duplicate destroys its own object and returns before it touches
// Instance, the scene subscription or sdkView_.
void AdsManager::Awake() {
  if (Instance.live() && Instance.get() != this) {
    world().Destroy(gameObject());
    return;
  }
  Instance = engine::Ref<AdsManager>(this);
  world().DontDestroyOnLoad(gameObject());
  const auto isPlayScene = [this](const std::string& scene) {
    return std::find(PlayScenes.begin(), PlayScenes.end(), scene) != PlayScenes.end();
  };
  // The change event reports later switches only, so the scene already active has to be tested
  // here. The flag is set and not cleared again when play scenes are left.
  playBegun_ = isPlayScene(world().scenes().activeScene().name);
  sceneChanges_ = world().scenes().OnActiveSceneChanged(
      [this, isPlayScene](const engine::SceneInfo&, const engine::SceneInfo& next) {
        if (isPlayScene(next.name)) playBegun_ = true;
      });
  {
    auto lock = LockState();
    sdkView_ = this;
  }
  world().log().SetEnabled(AdConstants::UseLogs(world()));
}

void AdsManager::Start() {
  world().SetScreenNeverSleeps(true);
  ThreadDispatcher::Initialize(world());
}

// A duplicate that lost in Awake comes through here as well, so sdkView_ is cleared only by the
// instance it points to; otherwise the survivor would be cut off from SDK events.
void AdsManager::OnDestroy() {
  sceneChanges_.Reset();
  auto lock = LockState();
  if (sdkView_ == this) sdkView_ = nullptr;
}

// ---- Start-up ---------------------------------------------------------------------------

void AdsManager::Initialize_AdNetworks() {
  if (Initialized) {
    MonetizationLogger::LogError(world(), kVersionText + " already Initialized");
    return;
  }
  // Set before the routine starts, so a second call during the long start-up is refused instead of
  // running a second sequence beside the first.
  Initialized = true;
  if (auto* panel = InternetPanel.get())
    panel->Initialize();
  else
    world().log().Warning("AdsManager: no internet panel manager; the no-internet popup is off");
  StartRoutine(Initialize_Routine(), "Initialize_Routine");
  MonetizationLogger::Log(world(), "Initializing " + kVersionText);
}

// The order matters: consent is gathered and applied before either network starts. With a
// connection and no consent form to wait for, the four one-second pauses still put ReportAnalytics
// at least 4 s after the start. A missing component is logged and its step skipped, so the rest of
// the sequence goes on.
engine::Routine AdsManager::Initialize_Routine() {
  constexpr float wait = 1;  // real time: the game's time scale may be 0 under a popup
  if (!AdConstants::InternetAvailable(world())) co_await WaitForInternet(wait);
  if (auto* fetcher = RemoteConfig.get())
    fetcher->Initialize();
  else
    world().log().Warning("AdsManager: no remote-settings fetcher; the stored settings stay");
  co_await Gather_Consent();
  ApplyConsentSettings(world());
  co_await engine::WaitForSecondsRealtime{wait};
  if (auto* admob = Admob.get())
    admob->Initialize();
  else
    world().log().Warning("AdsManager: no Admob adapter");
  co_await engine::WaitForSecondsRealtime{wait};
  if (MaxShouldInitialize()) {
    if (auto* applovin = Applovin.get())
      applovin->Initialize();
    else
      world().log().Warning("AdsManager: no AppLovin adapter");
  }
  co_await engine::WaitForSecondsRealtime{wait};
  FirebaseManager::Initialize(world());
  co_await engine::WaitForSecondsRealtime{wait};
  ReportAnalytics();
}

// Waits once before its first test, so the caller checks the connection beforehand to avoid a
// needless delay. There is no timeout: start-up stays here for as long as the device is offline.
engine::Routine AdsManager::WaitForInternet(float wait) {
  do {
    co_await engine::WaitForSecondsRealtime{wait};
  } while (!AdConstants::InternetAvailable(world()));
}

// Finishes at once when ads may already be initialised, otherwise when the controller's form wait
// ends. An error is only logged and does not stop start-up.
engine::Routine AdsManager::Gather_Consent() {
  auto* consent = ConsentSettings.get();
  if (consent == nullptr) {
    MonetizationLogger::LogError(world(), "AdsManager: no consent controller; consent skipped");
    co_return;
  }
  // The callback holds the world rather than the manager, because the queued message needs only
  // the log and the consent status and may run after this component has gone.
  engine::World* w = &world();
  consent->GatherConsent(TestAds, IsForFamily, [w](std::optional<std::string> error) {
    ThreadDispatcher::Enqueue([w, error = std::move(error)] {
      if (error)
        MonetizationLogger::LogError(*w, *error);
      else
        MonetizationLogger::Log(*w, "Consent is gathered with status : " + ConsentStatusText(*w));
    });
  });
  if (consent->CanInitializeAds()) co_return;
  co_await consent->WaitForConsentForm();
}

// Decides whether AppLovin runs and, if so, installs its banner hooks. The limit is inclusive:
// 2048 MB needs ShowMediationOn2GB, 2049 MB does not. An unknown size counts as 0 and so needs the
// setting too. On refusal the hooks are not installed by this call.
bool AdsManager::MaxShouldInitialize() {
  const auto* device = world().service<services::Device>();
  if (device == nullptr) world().log().Warning("AdsManager: no device service; memory taken as 0");
  const int memoryMb = device ? device->SystemMemorySize() : 0;
  if (memoryMb <= 2048 && !RemoteSettings(world()).ShowMediationOn2GB) return false;
  engine::Ref<AdsManager> self(this);
  // A loaded AppLovin banner takes over from Admob's, which is hidden first so the two do not
  // overlap. BannerStatus then decides, so a load that ends after HideBanner does not bring a
  // banner back.
  OnMaxBannerLoaded = [self] {
    auto* m = self.get();
    if (m == nullptr) return;
    auto lock = LockState();
    if (auto* admob = m->Admob.get()) admob->HideBanner();
    if (auto* applovin = m->Applovin.get()) {
      if (m->BannerStatus)
        applovin->ShowBanner();
      else
        applovin->HideBanner();
    }
  };
  // The mirror case: AppLovin's banner is hidden and Admob's takes its place, again only while a
  // banner is wanted.
  OnMaxBannerFailed = [self] {
    auto* m = self.get();
    if (m == nullptr) return;
    auto lock = LockState();
    if (auto* applovin = m->Applovin.get()) applovin->HideBanner();
    if (auto* admob = m->Admob.get()) {
      if (m->BannerStatus)
        admob->ShowBanner();
      else
        admob->HideBanner();
    }
  };
  return true;
}

void AdsManager::ReportAnalytics() {
  engine::World& w = world();
  const bool personalized = AdmobConsentController::isPersonalized(w);
  MonetizationLogger::Log(w,
                          std::string("isPersonalized = ") + TrueFalse(personalized) +
                              ", isEurArea = " + TrueFalse(AdmobConsentController::isEurArea(w)));
  AnalyticsManager::ReportCustomEvent(
      w, AnalyticsType::Extras,
      {"Monetization", "PersonalizedAds", TrueFalse(personalized), ConsentStatusText(w)});
  const auto* device = w.service<services::Device>();
  if (device == nullptr) {
    w.log().Warning("AdsManager: no device service; no version report");
    return;
  }
  const std::string version = device->ApplicationVersion();
  // Reports once per application version: the stored version differs on a fresh install or after
  // an update, and is overwritten before the event goes out. The event itself carries the ads
  // version, not the application's.
  if (w.prefs().GetString(keys::kAppVersion, "") != version) {
    w.prefs().SetString(keys::kAppVersion, version);
    AnalyticsManager::ReportCustomEvent(w, AnalyticsType::Extras,
                                        {"Monetization", "Version", Version});
  }
}

// ---- Remote settings --------------------------------------------------------------------

AdsRemoteSettings AdsManager::RemoteSettings(engine::World& world) {
  // The store is read at most once until ResetStatics clears the cache.
  if (remoteSettings_) return *remoteSettings_;
  auto& prefs = world.prefs();
  std::string text;
  if (prefs.HasKey(keys::kRemoteValues)) {
    text = prefs.GetString(keys::kRemoteValues, "");
    const ParsedRemoteSettings parsed = ParseRemoteSettings(text);
    // A damaged text keeps its place in the store until new settings arrive; the run goes on
    // with the defaults for whatever could not be read.
    for (const auto& problem : parsed.problems)
      world.log().Warning("AdsManager: stored RemoteValues: " + problem + "; default used");
    remoteSettings_ = parsed.settings;
  } else {
    // Nothing stored yet: the defaults are written out, so the next run finds the key and takes
    // the parsing branch.
    remoteSettings_ = AdsRemoteSettings{};
    text = remoteSettings_->ToJson();
    prefs.SetString(keys::kRemoteValues, text);
  }
  world.log().Info("Local RemoteValues : " + text);
  return *remoteSettings_;
}

// Replaces the cache and the store together, so callers see the new values from their next read
// and a later run starts from them.
void AdsManager::SetRemoteSettings(engine::World& world, const AdsRemoteSettings& value) {
  remoteSettings_ = value;
  const std::string text = value.ToJson();
  world.prefs().SetString(keys::kRemoteValues, text);
  world.log().Info("Cloud RemoteValues : " + text);
}

void FetchAdsRemoteSettings::Initialize() {
  hasInitialized = true;
  auto* remote = world().service<services::RemoteConfig>();
  if (remote == nullptr) {
    world().log().Warning("FetchAdsRemoteSettings: no remote configuration service");
    return;
  }
  // The subscription is made before the fetch is asked for, so a quick completion is not missed.
  // The handler goes through a weak-style reference and gives up if the component is gone or the
  // fetch did not succeed.
  engine::Ref<FetchAdsRemoteSettings> self(this);
  fetched_ = remote->OnFetchCompleted([self](const services::ConfigResponse& response) {
    auto* fetcher = self.get();
    if (fetcher == nullptr || response.status != services::ConfigRequestStatus::Success) return;
    if (auto* service = fetcher->world().service<services::RemoteConfig>())
      fetcher->ParseData(service->GetJson("AdsSettings", "{}"));
  });
  remote->FetchConfigs({}, {});
}

void FetchAdsRemoteSettings::ParseData(const std::string& data) {
  // The fallback passed to GetJson is \"{}\", which is two characters long, so a missing entry
  // ends here and does not overwrite the stored settings with defaults.
  if (data.size() <= 2) return;
  const ParsedRemoteSettings parsed = ParseRemoteSettings(data);
  // A text that fails as a whole changes nothing, while one that parses with some bad fields is
  // accepted with defaults in their place. The message relies on a failed parse listing at least
  // one problem.
  if (!parsed.ok) {
    world().log().Warning("FetchAdsRemoteSettings: AdsSettings is " + parsed.problems.front() +
                          "; the settings stay as they are");
    return;
  }
  for (const auto& problem : parsed.problems)
    world().log().Warning("FetchAdsRemoteSettings: AdsSettings: " + problem + "; default used");
  AdsManager::SetRemoteSettings(world(), parsed.settings);
}

void FetchAdsRemoteSettings::OnDestroy() {
  if (hasInitialized) fetched_.Reset();
}

// ---- Interstitials and rewarded ads -------------------------------------------------------

float AdsManager::Now() const {
  return static_cast<float>(world().time().time());
}

// The paced form: it obeys the interstitial timer. OnRewardComplete is cleared so that
// InterstitialType reports a plain interstitial, and the callback goes into the separate slot that
// InvokeReward also pays.
void AdsManager::ShowInterstitials(Action onReward, const std::string& placementName) {
  AnalyticsManager::PlacementName = placementName;
  OnRewardComplete = nullptr;
  OnRewardCompleteOnInter = std::move(onReward);
  ShowInterstitialAttempt();
}

// The rewarded form. The family hold is tested before anything is stored, so a refused call leaves
// the placement, the pending callback and the timer as they were.
void AdsManager::ShowInterstitial(Action onReward, const std::string& placementName) {
  if (FamilyHoldsInterstitials()) {
    // Kept, its reward would wait for whatever closes next, or be dropped by the next break.
    world().log().Info("AdsManager: the rewarded interstitial \"" + placementName +
                       "\" is not shown: interstitials are held at the start of a family launch");
    return;
  }
  AnalyticsManager::PlacementName = placementName;
  OnRewardComplete = std::move(onReward);
  // The player asked for this ad, so the deadline left by an earlier show is dropped before the
  // attempt tests it.
  InterstitialTimer = 0;
  ShowInterstitialAttempt();
}

// Both conditions must be met to release the hold: kFamilyInterstitialHold has passed and a play
// scene has been active. Outside family mode there is no hold.
bool AdsManager::FamilyHoldsInterstitials() const {
  return IsForFamily && (Now() < kFamilyInterstitialHold || !playBegun_);
}

// AppLovin is asked first and Admob only if it has nothing ready. Because the queries pass true, a
// network without an ad starts loading one for a later attempt, even though nothing is shown now.
void AdsManager::ShowInterstitialAttempt() {
  if (!TimerOpen(InterstitialTimer) || FamilyHoldsInterstitials()) return;
  if (auto* applovin = Applovin.get(); applovin && applovin->HasInterstitial(true)) {
    PaceFullScreenShow();
    applovin->ShowInterstitial();
  } else if (auto* admob = Admob.get(); admob && admob->HasInterstitial(true)) {
    PaceFullScreenShow();
    admob->ShowInterstitial();
  }
}

// Passing false keeps this a pure query that starts no load. It ignores timers and the family
// hold, which HasInterstitial adds.
bool AdsManager::HasInterstitialFixed() {
  auto* applovin = Applovin.get();
  auto* admob = Admob.get();
  return (applovin && applovin->HasInterstitial(false)) || (admob && admob->HasInterstitial(false));
}

bool AdsManager::HasInterstitial() {
  return HasInterstitialFixed() && TimerOpen(InterstitialTimer) && !FamilyHoldsInterstitials();
}

// Every interstitial or rewarded show pushes both timers.
void AdsManager::PaceFullScreenShow() {
  ExtendAppOpenTime();
  ExtendInterstitialTime();
}

void AdsManager::ExtendInterstitialTime() {
  // An absolute deadline on the game clock: at 100 s with a delay of 30, the timer becomes 130.
  // The delay is read at each show, so newly fetched settings apply from the next one.
  InterstitialTimer = Now() + static_cast<float>(RemoteSettings(world()).NextInterstitialDelay);
}

void AdsManager::ResetInterstitialTime() {
  InterstitialTimer = 0;
}

// Told apart by the pending callback alone, so the answer is valid only until InvokeReward takes
// it.
AdFormat AdsManager::InterstitialType() const {
  return OnRewardComplete ? AdFormat::RewardedInt : AdFormat::Interstitial;
}

// Not held back by the interstitial timer or the family hold, though a show still pushes both
// deadlines.
void AdsManager::ShowRewarded(Action UserReward, const std::string& placementName) {
  // Tested before the callback is stored, so an offline tap leaves no reward pending.
  if (!AdConstants::InternetAvailable(world())) {
    MobileToast::Show(world(), "Sorry, No Internet Connection!", true);
    return;
  }
  OnRewardComplete = std::move(UserReward);
  AnalyticsManager::PlacementName = placementName;
  if (auto* applovin = Applovin.get(); applovin && applovin->HasRewarded(true)) {
    PaceFullScreenShow();
    applovin->ShowRewardedAd();
  } else if (auto* admob = Admob.get(); admob && admob->HasRewarded(true)) {
    PaceFullScreenShow();
    admob->ShowRewardedAd();
  }
}

bool AdsManager::HasRewarded() {
  auto* applovin = Applovin.get();
  auto* admob = Admob.get();
  return (applovin && applovin->HasRewarded(false)) || (admob && admob->HasRewarded(false));
}

// Broader than HasRewarded: a ready AppLovin interstitial counts too, while Admob contributes only
// its rewarded ad.
bool AdsManager::HasAnyRewarded() {
  auto* applovin = Applovin.get();
  auto* admob = Admob.get();
  return (applovin && (applovin->HasRewarded(false) || applovin->HasInterstitial(false))) ||
         (admob && admob->HasRewarded(false));
}

void AdsManager::InvokeReward() {
  // Both are taken before either runs: a callback that throws cannot leave itself pending to
  // pay out again, and one that asks for the next ad keeps what it asked for.
  Action reward = std::exchange(OnRewardComplete, nullptr);
  // With both slots emptied, a second call pays nothing. If the first callback throws, the second
  // is not run and is no longer pending.
  Action onInter = std::exchange(OnRewardCompleteOnInter, nullptr);
  if (reward) reward();
  if (onInter) onInter();
}

// ---- Banners and the MREC ---------------------------------------------------------------

void AdsManager::ShowBanner() {
  auto lock = LockState();
  // Recorded before a network is chosen, so the wish stands even when no banner is ready; the
  // AppLovin hooks act on it later.
  BannerStatus = true;
  auto* admob = Admob.get();
  auto* applovin = Applovin.get();
  // A nonzero setting prefers Admob, but only once its banner is loaded, then AppLovin. Zero
  // prefers AppLovin and falls back to Admob without looking at its loaded flag.
  if (RemoteSettings(world()).BannerZeroMeanxMax != 0) {
    if (admob && admob->BannerStatusAdombIsloaded)
      admob->ShowBanner();
    else if (applovin && applovin->HasBanner())
      applovin->ShowBanner();
  } else if (applovin && applovin->HasBanner()) {
    applovin->ShowBanner();
  } else if (admob) {
    admob->ShowBanner();
  }
}

void AdsManager::HideBanner() {
  auto lock = LockState();
  // Cleared along with hiding both networks, so a load still under way ends with the banner hidden
  // by the hooks.
  BannerStatus = false;
  if (auto* admob = Admob.get()) admob->HideBanner();
  if (auto* applovin = Applovin.get()) applovin->HideBanner();
}

void AdsManager::DestroyBanner() {
  auto lock = LockState();
  BannerStatus = false;
  if (auto* admob = Admob.get()) admob->DestroyBanner();
  if (auto* applovin = Applovin.get()) applovin->DestroyBanner();
}

// An unchanged position and width cost nothing. Otherwise both networks' banners are destroyed,
// since the old ones were made for the old placement. BannerStatus is left alone, unlike in
// DestroyBanner, and nothing is shown from here.
void AdsManager::RepositionBanner(AdScreenPosition pos, BannerWidth width) {
  auto lock = LockState();
  if (pos == BannerPos && width == BannerSize) return;
  BannerPos = pos;
  BannerSize = width;
  if (auto* admob = Admob.get()) admob->DestroyBanner();
  if (auto* applovin = Applovin.get()) applovin->DestroyBanner();
}

services::MaxBannerPosition AdsManager::MaxBannerPos() const {
  using P = services::MaxBannerPosition;
  switch (BannerPos) {
    case AdScreenPosition::Top:
      return P::TopCenter;
    case AdScreenPosition::Bottom:
      return P::BottomCenter;
    case AdScreenPosition::TopLeft:
      return P::TopLeft;
    case AdScreenPosition::TopRight:
      return P::TopRight;
    case AdScreenPosition::BottomLeft:
      return P::BottomLeft;
    case AdScreenPosition::BottomRight:
      return P::BottomRight;
    case AdScreenPosition::Center:
      return P::Centered;
  }
  // Reached only by a value outside the enumerators, for example a bad number cast from stored
  // data; the switch itself covers every named position.
  return P::BottomCenter;
}

void AdsManager::ShowMREC() {
  auto lock = LockState();
  MrecStatus = true;
  if (auto* admob = Admob.get()) admob->ShowMREC();
}

void AdsManager::HideMREC() {
  auto lock = LockState();
  MrecStatus = false;
  if (auto* admob = Admob.get()) admob->HideMREC();
}

void AdsManager::DestroyMREC() {
  auto lock = LockState();
  MrecStatus = false;
  if (auto* admob = Admob.get()) admob->DestroyMREC();
}

void AdsManager::RepositionMREC(AdScreenPosition newPos) {
  auto lock = LockState();
  if (newPos == MrecPos) return;
  MrecPos = newPos;
  // Takes the lock a second time on this thread, which the recursive mutex allows. It also clears
  // MrecStatus, so the MREC appears at the new place only after another ShowMREC.
  DestroyMREC();
}

void AdsManager::HideAllBanners() {
  auto lock = LockState();
  // Remembered before HideBanner clears BannerStatus; in the other order ResumeAllBanners would
  // have nothing to restore. The MREC is hidden as well, but its state is not kept.
  BannerWasActive = BannerStatus;
  HideBanner();
  HideMREC();
}

void AdsManager::ResumeAllBanners() {
  auto lock = LockState();
  if (BannerWasActive) ShowBanner();
}

// ---- App-open ads -----------------------------------------------------------------------

bool AdsManager::FirstLaunch() {
  auto& prefs = world().prefs();
  if (prefs.HasKey(keys::kFirstLaunch)) return false;
  prefs.SetInt(keys::kFirstLaunch, 1);
  return true;
}

void AdsManager::SetAppOpenAutoShow(bool value) {
  // Asked before SkipFirstAppopen is looked at, so the first launch is marked as used even when
  // skipping is off. When it is skipped, the value is not passed on at all.
  const bool first = FirstLaunch();
  if (first && SkipFirstAppopen) return;
  auto lock = LockState();
  if (auto* admob = Admob.get()) admob->ShowAppOpenOnLoad = value;
}

// Moves the work to the main thread. Instance is looked up when the task runs, not when it is
// queued, so a manager destroyed in between is simply passed over.
void AdsManager::OnAppStateChanged(services::AppState state) {
  if (state != services::AppState::Foreground) return;
  ThreadDispatcher::Enqueue([] {
    if (auto* manager = Instance.get()) manager->AppOpenAttempt();
  });
}

void AdsManager::AppOpenAttempt() {
  if (IsForFamily || !TimerOpen(AppOpenTimer)) return;
  // Pushed before the show, so the attempt itself counts: returning again within the delay does
  // nothing even if Admob had no ad to show.
  ExtendAppOpenTime();
  auto lock = LockState();
  if (auto* admob = Admob.get()) admob->ShowAppOpen();
}

void AdsManager::ExtendAppOpenTime() {
  // Uses the clock reading that may be taken off the main thread, because an ad click pushes this
  // timer from the SDK's thread. Now() reads the main-thread clock and should not replace it.
  AppOpenTimer = static_cast<float>(world().time().timeAnyThread()) + NextAppOpenDelay;
}

// ---- Consent, links and the device ------------------------------------------------------

void AdsManager::ApplyConsentSettings(engine::World& world) {
  const bool eea = AdmobConsentController::isEurArea(world);
  const bool personalized = AdmobConsentController::isPersonalized(world);
  if (auto* attribution = world.service<services::Attribution>()) {
    services::ThirdPartySharing sharing;
    auto& options = sharing.granularOptions["google_dma"];
    // Built as whole strings: assigning one of two literals trips a false overlap warning
    // of the optimiser.
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    options.emplace("eea", flag(eea));
    options.emplace("ad_personalization", flag(personalized));
    options.emplace("ad_user_data", flag(personalized));
    attribution->TrackThirdPartySharing(sharing);
  } else {
    WarnAnalyticsServiceMissing(world, "attribution");
  }
  FirebaseManager::UpdateConsentStatus(world);
  if (auto* applovin = world.service<services::AppLovin>())
    applovin->SetHasUserConsent(personalized);
  MonetizationLogger::Log(world, "Applying Consent Settings.");
}

AdmobConsentController* AdsManager::ConsentController() {
  return ConsentSettings.get();
}

namespace {

// An empty address gives the player a toast instead of a dead button; a missing OS bridge is only
// logged.
void OpenPage(engine::World& world, const std::string& address, const char* missingToast) {
  if (address.empty()) {
    MobileToast::Show(world, missingToast, false);
    return;
  }
  if (auto* os = world.service<services::OsBridge>())
    os->OpenUrl(address);
  else
    world.log().Warning("AdsManager: no OS bridge to open " + address);
}

}  // namespace

// Appends one message per fault to the caller's list and changes nothing else. An empty address is
// accepted here because OpenPage handles it with a toast.
void AdsManager::CheckSetup(std::vector<std::string>& problems) const {
  const std::pair<const char*, const std::string*> pages[] = {{"PrivacyPolicy", &PrivacyPolicy},
                                                              {"Termsofuse", &Termsofuse}};
  for (const auto& [field, address] : pages) {
    if (address->empty() || services::IsOpenableAddress(*address)) continue;
    // Built by appending: a one-letter literal plus a temporary trips a false -Wrestrict at -O3.
    std::string problem = "\"";
    problem.append(field).append("\": the address ").append(services::QuotedAddress(*address));
    problem.append(" is not an http, https or market address without control characters or blanks");
    problems.push_back(std::move(problem));
  }
  // Child-directed mode shows interstitials only once the play has begun in one of these.
  const auto& scenes = world().scenes().buildList();
  for (const std::string& scene : PlayScenes)
    if (std::find(scenes.begin(), scenes.end(), scene) == scenes.end())
      problems.push_back("\"PlayScenes\": \"" + scene + "\" is not in the build list");
}

void AdsManager::VisitPrivacyPolicy() {
  // Opening a page sends the game to the background. Pushing the timer first keeps the return to
  // the foreground from counting as a chance for an app-open ad, as long as the player is back
  // within the delay.
  ExtendAppOpenTime();
  OpenPage(world(), PrivacyPolicy, "PrivacyPolicy is missing!");
}

void AdsManager::VisitTermsofUse() {
  ExtendAppOpenTime();
  OpenPage(world(), Termsofuse, "Terms Of Use is missing!");
}

float AdsManager::Ram() {
  // -1 marks a size not yet worked out; afterwards the first result is kept, including 0 when
  // there was no device service.
  if (RamSize != -1) return RamSize;
  const auto* device = world().service<services::Device>();
  const int memoryMb = device ? device->SystemMemorySize() : 0;
  // Converts megabytes to gigabytes of 1024 MB, rounded up to one decimal: 3500 / 102.4 is about
  // 34.2, which rounds up to 35 and gives 3.5.
  RamSize = static_cast<float>(std::ceil(memoryMb / 102.4) / 10.0);
  return RamSize;
}

// An absent OS bridge and a failing call both give an empty result, so callers have one case to
// handle.
std::optional<std::string> AdsManager::GetAdvertisingID(engine::World& world) {
  try {
    if (auto* os = world.service<services::OsBridge>()) return os->GetAdvertisingId();
  } catch (...) {
    // The plugin could not be reached: no identifier.
  }
  return std::nullopt;
}

// ---- Threads ----------------------------------------------------------------------------

std::unique_lock<std::recursive_mutex> AdsManager::LockState() {
  return std::unique_lock<std::recursive_mutex>(stateLock_);
}

// The lock is held for the whole of the work, so OnDestroy on the main thread cannot clear the
// pointer halfway through. Keep the work short, as banner calls wait on the same lock. With no
// manager the work is dropped.
void AdsManager::OnSdkThread(const std::function<void(AdsManager&)>& work) {
  auto lock = LockState();
  if (sdkView_ != nullptr) work(*sdkView_);
}

// Returns the class to its state before any manager existed; the next RemoteSettings call reads
// the store again. Only sdkView_ is shared with SDK threads, so only it is cleared under the lock.
void AdsManager::ResetStatics() {
  Instance.Reset();
  remoteSettings_.reset();
  auto lock = LockState();
  sdkView_ = nullptr;
}

}  // namespace monetization
