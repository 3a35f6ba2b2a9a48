// The Admob adapter: start-up, banner and MREC views, interstitial, rewarded and app-open
// ads, and where each SDK event is handled.
#include "monetization/ads/ad_network_admob.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "monetization/ads/ads_manager.h"
#include "monetization/ads/analytics_manager.h"
#include "monetization/base/ad_constants.h"
#include "monetization/base/monetization_logger.h"
#include "monetization/base/thread_dispatcher.h"
#include "monetization/consent/admob_consent_controller.h"

namespace monetization {

namespace {

services::AdPosition PositionOf(AdScreenPosition position) {
  switch (position) {
    case AdScreenPosition::Top:
      return services::AdPosition::Top;
    case AdScreenPosition::Bottom:
      return services::AdPosition::Bottom;
    case AdScreenPosition::TopLeft:
      return services::AdPosition::TopLeft;
    case AdScreenPosition::TopRight:
      return services::AdPosition::TopRight;
    case AdScreenPosition::BottomLeft:
      return services::AdPosition::BottomLeft;
    case AdScreenPosition::BottomRight:
      return services::AdPosition::BottomRight;
    case AdScreenPosition::Center:
      return services::AdPosition::Center;
  }
  return services::AdPosition::Bottom;
}

// Runs `work` on the main thread with the adapter, if it is still there by then.
template <class Work>
void OnMain(engine::Ref<AdNetworkAdmob> self, Work work) {
  ThreadDispatcher::Enqueue([self = std::move(self), work = std::move(work)]() mutable {
    if (auto* adapter = self.get()) work(*adapter);
  });
}

// Whether an event of the view `from` is for the adapter's view `current`. An event reaches
// the main thread at the dispatcher's drain, after the SDK raised it, so its view may have been
// replaced, or destroyed with none in its place: then it is dropped.
bool FromCurrent(const std::shared_ptr<services::AdmobBannerView>& current,
                 const std::weak_ptr<services::AdmobBannerView>& from) {
  const auto view = from.lock();
  return view && view == current;
}

}  // namespace

services::Admob* AdNetworkAdmob::sdk() {
  return world().service<services::Admob>();
}

void AdNetworkAdmob::Initialize() {
  MonetizationLogger::Log(world(), "Initializing Admob...");
  auto* admob = sdk();
  auto* manager = AdsManager::Instance.get();
  if (admob == nullptr || manager == nullptr) {
    MonetizationLogger::LogError(world(), admob ? "Admob: no ads manager" : "Admob: no SDK");
    return;
  }
  admob->SetTagForUnderAgeOfConsent(manager->IsForFamily);
  admob->SetTagForChildDirectedTreatment(manager->IsForFamily);
  admob->SetMaxAdContentRating(manager->IsForFamily ? AdsManager::kFamilyContentRating
                                                    : services::AdContentRating::NotSet);
  admob->SetRaiseAdEventsOnMainThread(false);
  admob->Initialize([self = engine::Ref<AdNetworkAdmob>(this)] {
    OnMain(self, [](AdNetworkAdmob& adapter) { adapter.OnInitializationComplete(); });
  });
  // The notifier calls on the SDK's thread and the manager's handler only enqueues the
  // app-open attempt, which the same drain then runs. It is reached through the dispatcher,
  // never under the manager's state lock: a drain holds the queue's lock while its actions
  // take the state lock, so enqueuing under the state lock could deadlock the two threads.
  appState_ = admob->OnAppStateChanged([](services::AppState state) {
    ThreadDispatcher::Enqueue([state] {
      if (auto* ads = AdsManager::Instance.get()) ads->OnAppStateChanged(state);
    });
  });
  // This SDK has no main-thread relay of its own to remove: the dispatcher does all of it.
}

void AdNetworkAdmob::OnInitializationComplete() {
  isInitialized = true;
  auto* manager = AdsManager::Instance.get();
  if (manager == nullptr) return;
  if (manager->TestAds) {
    bannerAdUnit = AdConstants::GetAdmobTestID(AdFormat::Banner).value_or("");
    mrecAdUnit = AdConstants::GetAdmobTestID(AdFormat::MREC).value_or("");
    interAdUnitId = AdConstants::GetAdmobTestID(AdFormat::Interstitial).value_or("");
    rewardAdUnitId = AdConstants::GetAdmobTestID(AdFormat::Rewarded).value_or("");
    appopenAdUnit = AdConstants::GetAdmobTestID(AdFormat::AppOpen).value_or("");
  } else {
    bannerAdUnit = manager->BannerID;
    mrecAdUnit = manager->MrecID;
    interAdUnitId = manager->InterstitialID;
    rewardAdUnitId = manager->RewardedID;
    appopenAdUnit = manager->AppOpenID;
  }
  if (!manager->IsForFamily) RequestAppOpenAd();
  RequestInterstitial();
  Invoke("RequestRewardedAd", kFirstRewardedDelay);
}

services::AdRequest AdNetworkAdmob::CreateAdRequest() {
  services::AdRequest request;
  // Built as a whole string: assigning one of two literals trips a false overlap warning of
  // the optimiser.
  request.extras.emplace("npa",
                         std::string(AdmobConsentController::isPersonalized(world()) ? "0" : "1"));
  return request;
}

// ---- Banner -----------------------------------------------------------------------------

void AdNetworkAdmob::ShowBanner() {
  if (!isInitialized) return;
  auto lock = AdsManager::LockState();
  if (bannerView) {
    BannerStatus = true;
    bannerView->Show();
  } else {
    RequestBanner();
  }
}

void AdNetworkAdmob::RequestBanner() {
  auto* admob = sdk();
  auto* manager = AdsManager::Instance.get();
  if (bannerAdUnit.empty() || admob == nullptr || manager == nullptr) return;
  auto lock = AdsManager::LockState();
  const int width =
      manager->BannerSize == BannerWidth::Half ? kHalfBannerWidth : services::AdSize::kFullWidth;
  const services::AdSize size = admob->AnchoredAdaptiveBannerSize(width);
  if (bannerView) bannerView->Destroy();
  bannerView = admob->CreateBannerView(bannerAdUnit, size, PositionOf(manager->BannerPos));
  if (!bannerView) return;
  engine::Ref<AdNetworkAdmob> self(this);
  // A view's events name the view they came from: answers of a view replaced since are
  // dropped, so an old banner never hides or destroys the new one.
  std::weak_ptr<services::AdmobBannerView> view = bannerView;
  services::BannerViewEvents events;
  events.onClicked = [] {
    AdsManager::OnSdkThread([](AdsManager& ads) { ads.ExtendAppOpenTime(); });
  };
  events.onLoaded = [self, view] {
    OnMain(self, [view](AdNetworkAdmob& adapter) {
      auto guard = AdsManager::LockState();
      if (!FromCurrent(adapter.bannerView, view)) return;
      adapter.BannerStatusAdombIsloaded = true;
      if (!adapter.BannerStatus) adapter.bannerView->Hide();
    });
  };
  events.onLoadFailed = [self, view](const services::AdError&) {
    // Cleared at once, under the state lock, so a banner request that comes before the next
    // frame already sees that nothing is loaded.
    AdsManager::OnSdkThread([view](AdsManager& ads) {
      if (auto* adapter = ads.Admob.get(); adapter && FromCurrent(adapter->bannerView, view))
        adapter->BannerStatusAdombIsloaded = false;
    });
    OnMain(self, [view](AdNetworkAdmob& adapter) {
      auto guard = AdsManager::LockState();
      if (FromCurrent(adapter.bannerView, view)) adapter.DestroyBanner();
    });
  };
  events.onPaid = [self](const services::AdValue& value) {
    OnMain(self, [value](AdNetworkAdmob& adapter) {
      AnalyticsManager::ReportRevenue_Admob(adapter.world(), &value, AdFormat::Banner,
                                            adapter.bannerAdUnit);
    });
  };
  bannerView->SetEvents(std::move(events));
  bannerView->Load(CreateAdRequest());
}

void AdNetworkAdmob::HideBanner() {
  auto lock = AdsManager::LockState();
  if (bannerView) bannerView->Hide();
  BannerStatus = false;
}

void AdNetworkAdmob::DestroyBanner() {
  auto lock = AdsManager::LockState();
  if (bannerView) {
    bannerView->Destroy();
    bannerView.reset();
  }
  BannerStatus = false;
}

// ---- MREC -------------------------------------------------------------------------------

void AdNetworkAdmob::ShowMREC() {
  if (!isInitialized) return;
  auto lock = AdsManager::LockState();
  if (mrecView)
    mrecView->Show();
  else
    RequestMREC();
}

void AdNetworkAdmob::RequestMREC() {
  auto* admob = sdk();
  auto* manager = AdsManager::Instance.get();
  if (mrecAdUnit.empty() || admob == nullptr || manager == nullptr) return;
  auto lock = AdsManager::LockState();
  if (mrecView) mrecView->Destroy();
  mrecView = admob->CreateBannerView(mrecAdUnit, services::AdSize{kMrecWidth, kMrecHeight},
                                     PositionOf(manager->MrecPos));
  if (!mrecView) return;
  engine::Ref<AdNetworkAdmob> self(this);
  std::weak_ptr<services::AdmobBannerView> view = mrecView;
  services::BannerViewEvents events;
  events.onLoadFailed = [self, view](const services::AdError&) {
    OnMain(self, [view](AdNetworkAdmob& adapter) {
      auto guard = AdsManager::LockState();
      if (!FromCurrent(adapter.mrecView, view)) return;
      if (auto* ads = AdsManager::Instance.get())
        ads->DestroyMREC();
      else
        adapter.DestroyMREC();
    });
  };
  events.onClicked = [] {
    AdsManager::OnSdkThread([](AdsManager& ads) { ads.ExtendAppOpenTime(); });
  };
  events.onLoaded = [self, view] {
    OnMain(self, [view](AdNetworkAdmob& adapter) {
      auto guard = AdsManager::LockState();
      auto* ads = AdsManager::Instance.get();
      if (FromCurrent(adapter.mrecView, view) && !(ads && ads->MrecStatus))
        adapter.mrecView->Hide();
    });
  };
  events.onPaid = [self](const services::AdValue& value) {
    OnMain(self, [value](AdNetworkAdmob& adapter) {
      AnalyticsManager::ReportRevenue_Admob(adapter.world(), &value, AdFormat::MREC,
                                            adapter.mrecAdUnit);
    });
  };
  mrecView->SetEvents(std::move(events));
  mrecView->Load(CreateAdRequest());
}

void AdNetworkAdmob::HideMREC() {
  auto lock = AdsManager::LockState();
  if (mrecView) mrecView->Hide();
}

void AdNetworkAdmob::DestroyMREC() {
  auto lock = AdsManager::LockState();
  if (mrecView) {
    mrecView->Destroy();
    mrecView.reset();
  }
}

// ---- Full-screen ads -------------------------------------------------------------------

// Every step runs on the main thread through the dispatcher except `opened`, which runs at
// once on the SDK's thread under the manager's state lock. An empty step is not listened to.
struct AdNetworkAdmob::FullScreenFormat {
  AdFormat revenueFormat = AdFormat::Interstitial;
  std::string AdNetworkAdmob::*adUnit = nullptr;  // read when the revenue comes
  // First on the load's answer, whether or not it brought an ad.
  std::function<void(AdNetworkAdmob&, bool loaded)> answered;
  std::function<void(AdsManager&)> opened;
  std::function<void(AdNetworkAdmob&)> impression;
  std::function<void(AdNetworkAdmob&)> closed;
  std::function<void(AdNetworkAdmob&)> failedToShow;
  // Once the new ad's events are set.
  std::function<void(AdNetworkAdmob&)> listening;

  services::FullScreenAdEvents Events(const engine::Ref<AdNetworkAdmob>& me) const {
    services::FullScreenAdEvents events;
    events.onPaid = [me, revenueFormat = revenueFormat,
                     adUnit = adUnit](const services::AdValue& value) {
      OnMain(me, [value, revenueFormat, adUnit](AdNetworkAdmob& a) {
        AnalyticsManager::ReportRevenue_Admob(a.world(), &value, revenueFormat, a.*adUnit);
      });
    };
    if (opened) events.onOpened = [work = opened] { AdsManager::OnSdkThread(work); };
    if (impression) events.onImpressionRecorded = [me, work = impression] { OnMain(me, work); };
    if (closed) events.onClosed = [me, work = closed] { OnMain(me, work); };
    if (failedToShow)
      events.onFailedToShow = [me, work = failedToShow](const services::AdError&) {
        OnMain(me, work);
      };
    return events;
  }
};

template <class Ad, class AskSdk>
void AdNetworkAdmob::LoadFullScreen(std::shared_ptr<Ad> AdNetworkAdmob::*slot,
                                    FullScreenFormat format, AskSdk askSdk) {
  auto& old = this->*slot;
  if (old) {
    old->Destroy();
    old.reset();
  }
  engine::Ref<AdNetworkAdmob> self(this);
  askSdk(services::AdLoadCallback<Ad>(
      [self, slot, format = std::move(format)](std::shared_ptr<Ad> ad,
                                               std::optional<services::AdError> error) {
        OnMain(self, [slot, format, ad = std::move(ad), error](AdNetworkAdmob& adapter) mutable {
          const bool loaded = !error && ad;
          if (format.answered) format.answered(adapter, loaded);
          if (!loaded) return;
          adapter.*slot = ad;
          // Listened to before `listening` may show it: an ad shown first could open and close
          // before anyone listens, leaving the banners and the splash screen waiting.
          ad->SetEvents(format.Events(engine::Ref<AdNetworkAdmob>(&adapter)));
          if (format.listening) format.listening(adapter);
        });
      }));
}

// ---- Interstitial -----------------------------------------------------------------------

bool AdNetworkAdmob::HasInterstitial(bool doRequest) {
  if (!isInitialized) return false;
  if (interstitialAd && interstitialAd->CanShowAd()) return true;
  if (doRequest) RequestInterstitial();
  return false;
}

void AdNetworkAdmob::RequestInterstitial() {
  auto* admob = sdk();
  if (interAdUnitId.empty() || admob == nullptr) return;
  FullScreenFormat format{.revenueFormat = AdFormat::Interstitial,
                          .adUnit = &AdNetworkAdmob::interAdUnitId};
  format.impression = [](AdNetworkAdmob& a) {
    const auto* ads = AdsManager::Instance.get();
    AnalyticsManager::ReportPlacementEvent(a.world(), AdNetwork::Admob,
                                           ads ? ads->InterstitialType() : AdFormat::Interstitial);
  };
  format.closed = [](AdNetworkAdmob& a) {
    if (auto* ads = AdsManager::Instance.get()) ads->InvokeReward();
    a.RequestInterstitial();
  };
  LoadFullScreen(&AdNetworkAdmob::interstitialAd, std::move(format), [&](auto done) {
    admob->LoadInterstitialAd(interAdUnitId, CreateAdRequest(), std::move(done));
  });
}

void AdNetworkAdmob::ShowInterstitial() {
  if (interstitialAd) interstitialAd->Show();
}

// ---- Rewarded ---------------------------------------------------------------------------

bool AdNetworkAdmob::HasRewarded(bool doRequest) {
  if (!isInitialized) return false;
  if (rewardedAd && rewardedAd->CanShowAd()) return true;
  if (doRequest) RequestRewardedAd();
  return false;
}

void AdNetworkAdmob::RequestRewardedAd() {
  auto* admob = sdk();
  if (rewardAdUnitId.empty() || admob == nullptr) return;
  FullScreenFormat format{.revenueFormat = AdFormat::Rewarded,
                          .adUnit = &AdNetworkAdmob::rewardAdUnitId};
  format.impression = [](AdNetworkAdmob& a) {
    AnalyticsManager::ReportPlacementEvent(a.world(), AdNetwork::Admob, AdFormat::Rewarded);
  };
  format.closed = [](AdNetworkAdmob& a) { a.RequestRewardedAd(); };
  LoadFullScreen(&AdNetworkAdmob::rewardedAd, std::move(format), [&](auto done) {
    admob->LoadRewardedAd(rewardAdUnitId, CreateAdRequest(), std::move(done));
  });
}

void AdNetworkAdmob::ShowRewardedAd() {
  if (!rewardedAd) return;
  rewardedAd->Show([self = engine::Ref<AdNetworkAdmob>(this)](const services::AdReward&) {
    OnMain(self, [](AdNetworkAdmob&) {
      if (auto* ads = AdsManager::Instance.get()) ads->InvokeReward();
    });
  });
}

// ---- App-open ---------------------------------------------------------------------------

void AdNetworkAdmob::RequestAppOpenAd() {
  auto* admob = sdk();
  if (appopenAdUnit.empty() || admob == nullptr) return;
  LoadingAppOpen = true;
  FullScreenFormat format{.revenueFormat = AdFormat::AppOpen,
                          .adUnit = &AdNetworkAdmob::appopenAdUnit};
  format.answered = [](AdNetworkAdmob& a, bool loaded) {
    a.LoadingAppOpen = false;
    if (!loaded) a.DestroyAppOpen();
  };
  // At once: the banners go before the ad covers the screen.
  format.opened = [](AdsManager& ads) {
    ads.HideAllBanners();
    if (auto* a = ads.Admob.get()) a->m_IsShowingAppOpenAd = true;
  };
  format.closed = [](AdNetworkAdmob& a) {
    a.DestroyAppOpen();
    a.RequestAppOpenAd();
    AppOpenCompleted.Raise();
    if (auto* ads = AdsManager::Instance.get()) ads->ResumeAllBanners();
  };
  format.failedToShow = [](AdNetworkAdmob& a) { a.DestroyAppOpen(); };
  format.listening = [](AdNetworkAdmob& a) {
    if (!a.ShowAppOpenOnLoad) return;
    a.ShowAppOpenOnLoad = false;
    a.ShowAppOpen();
  };
  LoadFullScreen(&AdNetworkAdmob::appOpenAd, std::move(format), [&](auto done) {
    admob->LoadAppOpenAd(appopenAdUnit, services::ScreenOrientation::LandscapeLeft,
                         CreateAdRequest(), std::move(done));
  });
}

void AdNetworkAdmob::ShowAppOpen() {
  if (!isInitialized || m_IsShowingAppOpenAd) return;
  auto* manager = AdsManager::Instance.get();
  if (appOpenAd) {
    if (manager == nullptr || manager->AppOpenFirstTime)
      appOpenAd->Show();
    else
      manager->AppOpenFirstTime = true;
  } else if (!LoadingAppOpen) {
    ++RequestCount;
    if (RequestCount <= 2) RequestAppOpenAd();
  }
}

void AdNetworkAdmob::DestroyAppOpen() {
  m_IsShowingAppOpenAd = false;
  if (appOpenAd) {
    appOpenAd->Destroy();
    appOpenAd.reset();
  }
}

void AdNetworkAdmob::OnDestroy() {
  auto lock = AdsManager::LockState();
  appState_.Reset();
}

}  // namespace monetization
