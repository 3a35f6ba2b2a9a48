// The AppLovin adapter: start-up, the banner with its hand-over to Admob, interstitials and
// rewarded ads with their one retry, and where each SDK event is handled.
#include "monetization/ads/ad_network_applovin.h"

#include <utility>

#include "monetization/ads/ads_manager.h"
#include "monetization/ads/analytics_manager.h"
#include "monetization/base/ad_constants.h"
#include "monetization/base/monetization_logger.h"
#include "monetization/base/thread_dispatcher.h"

namespace monetization {

namespace {

// Queues work for the main thread. The reference is resolved only when the queue is drained, so an
// event that was waiting while its adapter was destroyed is dropped instead of reaching a dead
// object.
template <class Work>
void OnMain(engine::Ref<AdNetworkAppLovin> self, Work work) {
  ThreadDispatcher::Enqueue([self = std::move(self), work = std::move(work)]() mutable {
    if (auto* adapter = self.get()) work(*adapter);
  });
}

// A failed load, on the SDK's thread: one retry 2 s later while the flag is armed. The flag
// is tested under the manager's state lock, which keeps the adapter alive meanwhile; the
// retry is enqueued after it is released, since a drain holds the queue's lock while its
// actions take the state lock.
void RetryOnce(std::atomic<bool> AdNetworkAppLovin::*armed, engine::Ref<AdNetworkAppLovin> self,
               const char* op) {
  bool retry = false;
  AdsManager::OnSdkThread([&](AdsManager& ads) {
    // The manager's current adapter must be the one the event came from, and the exchange reads
    // and disarms the flag in one step. With the flag armed, the first failure schedules a retry;
    // if that retry fails too, the flag is already false and nothing more is scheduled until a
    // ready query arms it again.
    if (auto* adapter = ads.Applovin.get(); adapter && adapter == self.get())
      retry = (adapter->*armed).exchange(false);
  });
  if (!retry) return;
  OnMain(std::move(self),
         [op](AdNetworkAppLovin& adapter) { adapter.Invoke(op, AdNetworkAppLovin::kRetryDelay); });
}

}  // namespace

services::AppLovin* AdNetworkAppLovin::sdk() {
  return world().service<services::AppLovin>();
}

// Leaving early keeps isInitialized false, so the readiness queries go on answering false and the
// manager falls through to Admob. On the normal path the flag is set later, by OnSdkInitialized,
// and not here.
void AdNetworkAppLovin::Initialize() {
  MonetizationLogger::Log(world(), "Initializing Applovin...");
  auto* max = sdk();
  auto* manager = AdsManager::Instance.get();
  if (max == nullptr || manager == nullptr) {
    MonetizationLogger::LogError(world(), max ? "Applovin: no ads manager" : "Applovin: no SDK");
    return;
  }
  if (manager->TestAds) {
    if (auto id = AdsManager::GetAdvertisingID(world())) max->SetTestDeviceAdvertisingIds({*id});
  }
  // Subscribed before InitializeSdk is called below, so the completion cannot slip past. The
  // handler only queues the rest of the start-up, because it may arrive on another thread.
  initialized_ = max->OnSdkInitialized([self = engine::Ref<AdNetworkAppLovin>(this)] {
    OnMain(self, [](AdNetworkAppLovin& adapter) { adapter.OnSdkInitialized(); });
  });
  InterstitialID = manager->MaxInterstitial;
  RewardedID = manager->MaxRewarded;
  BannerID = manager->MaxBanner;
  AppopenID = manager->MaxAppopen;
  const std::vector<std::string> adUnits{InterstitialID, RewardedID, BannerID, AppopenID};
  max->SetVerboseLogging(AdConstants::UseLogs(world()));
  max->SetIsAgeRestrictedUser(manager->IsForFamily);
  max->SetIsChildDirected(manager->IsForFamily);
  max->SetMaxAdContentRating(manager->IsForFamily ? AdsManager::kFamilyContentRating
                                                  : services::AdContentRating::NotSet);
  max->SetSdkKey(manager->MaxSDKKey);
  max->InitializeSdk(adUnits);
}

void AdNetworkAppLovin::OnSdkInitialized() {
  auto* max = sdk();
  if (max == nullptr) return;
  {
    // HasBanner, HideBanner and DestroyBanner read this flag under the same lock.
    auto lock = AdsManager::LockState();
    isInitialized = true;
  }
  const engine::Ref<AdNetworkAppLovin> self(this);

  services::MaxFullScreenEvents rewarded;
  // Closing a rewarded ad only reports the placement and loads the next one. The payment hangs on
  // onReceivedReward alone, so an ad closed without earning its reward pays nothing.
  rewarded.onHidden = [self](const std::string&, const services::MaxAdInfo&) {
    OnMain(self, [](AdNetworkAppLovin& a) {
      AnalyticsManager::ReportPlacementEvent(a.world(), AdNetwork::Applovin, AdFormat::Rewarded);
      a.RequestRewardedAd();
    });
  };
  rewarded.onLoadFailed = [self](const std::string&, const services::MaxErrorInfo&) {
    RetryOnce(&AdNetworkAppLovin::reqRewardedOnFail, self, "RequestRewardedAd");
  };
  rewarded.onRevenuePaid = [self](const std::string&, const services::MaxAdInfo& info) {
    // The ad info is copied into the queued work, since the SDK's reference need not outlive this
    // callback. The pointer handed to the report is to that copy.
    OnMain(self, [info](AdNetworkAppLovin& a) {
      AnalyticsManager::ReportRevenue_Applovin(a.world(), &info, AdFormat::Rewarded);
    });
  };
  rewarded.onReceivedReward = [self](const std::string&, const services::MaxReward&,
                                     const services::MaxAdInfo&) {
    OnMain(self, [](AdNetworkAppLovin&) {
      if (auto* ads = AdsManager::Instance.get()) ads->InvokeReward();
    });
  };
  rewarded_ = max->OnRewardedEvents(std::move(rewarded));
  // The rewarded load starts 5 s later, while the interstitial is requested at the end of this
  // method, so the two first loads do not start together.
  Invoke("RequestRewardedAd", kFirstRewardedDelay);

  InitializeBannerAds();

  services::MaxFullScreenEvents interstitial;
  interstitial.onHidden = [self](const std::string&, const services::MaxAdInfo&) {
    OnMain(self, [](AdNetworkAppLovin& a) {
      auto* ads = AdsManager::Instance.get();
      // The type must be read before InvokeReward: that call empties OnRewardComplete, and an
      // empty OnRewardComplete would turn a RewardedInt report into a plain Interstitial one.
      AnalyticsManager::ReportPlacementEvent(
          a.world(), AdNetwork::Applovin, ads ? ads->InterstitialType() : AdFormat::Interstitial);
      if (ads) ads->InvokeReward();
      a.RequestInterstitial();
    });
  };
  interstitial.onLoadFailed = [self](const std::string&, const services::MaxErrorInfo&) {
    RetryOnce(&AdNetworkAppLovin::reqInterstitialOnFail, self, "RequestInterstitial");
  };
  interstitial.onRevenuePaid = [self](const std::string&, const services::MaxAdInfo& info) {
    OnMain(self, [info](AdNetworkAppLovin& a) {
      AnalyticsManager::ReportRevenue_Applovin(a.world(), &info, AdFormat::Interstitial);
    });
  };
  // The handlers are in place before the first request, so a quick failure still finds its retry.
  interstitial_ = max->OnInterstitialEvents(std::move(interstitial));
  RequestInterstitial();
}

// ---- Banner -----------------------------------------------------------------------------

void AdNetworkAppLovin::InitializeBannerAds() {
  // Held for the whole creation, so no other holder sees a banner half made. HasBanner calls in
  // with the lock already taken, which works because the mutex is recursive.
  auto lock = AdsManager::LockState();
  auto* max = sdk();
  auto* manager = AdsManager::Instance.get();
  // A second call changes nothing while a banner exists. DestroyBanner clears the flag, and the
  // next call then builds a new banner at the manager's current position and width.
  if (bannerCreated || max == nullptr || manager == nullptr) return;
  max->CreateBanner(BannerID, manager->MaxBannerPos());
  max->StartBannerAutoRefresh(BannerID);
  max->SetBannerExtraParameter(BannerID, "adaptive_banner", "true");
  max->SetBannerBackgroundColor(BannerID, manager->BannerBgColor);
  const engine::Ref<AdNetworkAppLovin> self(this);
  // Answers carry the banner they are for: one queued before a DestroyBanner must not apply
  // to a banner made after it, even in the same frame.
  const std::uint64_t banner = ++bannerGeneration_;
  services::MaxBannerEvents events;
  events.onClicked = [](const std::string&, const services::MaxAdInfo&) {
    AdsManager::OnSdkThread([](AdsManager& ads) { ads.ExtendAppOpenTime(); });
  };
  events.onLoadFailed = [self, banner](const std::string&, const services::MaxErrorInfo&) {
    OnMain(self, [banner](AdNetworkAppLovin& a) {
      auto guard = AdsManager::LockState();
      if (!a.IsCurrentBanner(banner)) return;
      a.bannerLoaded = false;
      if (auto* ads = AdsManager::Instance.get(); ads && ads->OnMaxBannerFailed)
        ads->OnMaxBannerFailed();
    });
  };
  events.onLoaded = [self, banner](const std::string&, const services::MaxAdInfo&) {
    OnMain(self, [banner](AdNetworkAppLovin& a) {
      // The check is made when the queue is drained, not when the SDK raised the event, because
      // the banner may have been destroyed in between. The lock stays held through the hand-over
      // callback, so the loaded flag and the visible banner change together.
      auto guard = AdsManager::LockState();
      if (!a.IsCurrentBanner(banner)) return;
      a.bannerLoaded = true;
      if (auto* ads = AdsManager::Instance.get(); ads && ads->OnMaxBannerLoaded)
        ads->OnMaxBannerLoaded();
    });
  };
  events.onRevenuePaid = [self](const std::string&, const services::MaxAdInfo& info) {
    OnMain(self, [info](AdNetworkAppLovin& a) {
      AnalyticsManager::ReportRevenue_Applovin(a.world(), &info, AdFormat::Banner);
    });
  };
  banner_ = max->OnBannerEvents(std::move(events));
  bannerCreated = true;
  // Other sizes keep the width the SDK chose; Half fixes it at 320.
  if (manager->BannerSize == BannerWidth::Half) max->SetBannerWidth(BannerID, kHalfBannerWidth);
}

bool AdNetworkAppLovin::IsCurrentBanner(std::uint64_t banner) const {
  // Both tests are needed. DestroyBanner does not change the number, so after banner 1 is
  // destroyed its late answer still matches 1 and only bannerCreated stops it; once banner 2
  // exists, the number stops it.
  return bannerCreated && banner == bannerGeneration_;
}

// This query also rebuilds: with no banner present it creates one and still answers false, because
// loading takes time. When the load succeeds, OnMaxBannerLoaded shows it if the game still wants a
// banner.
bool AdNetworkAppLovin::HasBanner() {
  auto lock = AdsManager::LockState();
  if (bannerCreated) return bannerLoaded;
  if (isInitialized) InitializeBannerAds();
  return false;
}

void AdNetworkAppLovin::ShowBanner() {
  if (auto* max = sdk()) max->ShowBanner(BannerID);
}

void AdNetworkAppLovin::HideBanner() {
  auto lock = AdsManager::LockState();
  if (!isInitialized || !bannerCreated) return;
  if (auto* max = sdk()) max->HideBanner(BannerID);
}

void AdNetworkAppLovin::DestroyBanner() {
  auto lock = AdsManager::LockState();
  if (!isInitialized) return;
  bannerLoaded = false;
  if (!bannerCreated) return;
  bannerCreated = false;
  // The old handlers go with the old banner; InitializeBannerAds subscribes a new set for the next
  // one.
  banner_.Reset();
  if (auto* max = sdk()) max->DestroyBanner(BannerID);
}

// ---- Interstitial and rewarded ------------------------------------------------------------

void AdNetworkAppLovin::RequestInterstitial() {
  if (auto* max = sdk()) max->LoadInterstitial(InterstitialID);
}

bool AdNetworkAppLovin::HasInterstitial(bool doRequest) {
  if (!isInitialized) return false;
  auto* max = sdk();
  if (max && max->IsInterstitialReady(InterstitialID)) {
    // A ready ad proves that loading works again, so the single retry is granted anew for the next
    // failure.
    reqInterstitialOnFail = true;
    return true;
  }
  // The load started here serves a later call. This one still answers false, and the manager goes
  // on to Admob.
  if (doRequest) RequestInterstitial();
  return false;
}

void AdNetworkAppLovin::ShowInterstitial() {
  if (auto* max = sdk()) max->ShowInterstitial(InterstitialID);
}

void AdNetworkAppLovin::RequestRewardedAd() {
  if (auto* max = sdk()) max->LoadRewardedAd(RewardedID);
}

bool AdNetworkAppLovin::HasRewarded(bool doRequest) {
  if (!isInitialized) return false;
  auto* max = sdk();
  if (max && max->IsRewardedAdReady(RewardedID)) {
    // Re-arms the rewarded retry separately, so failures of one format do not use up the other's.
    reqRewardedOnFail = true;
    return true;
  }
  if (doRequest) RequestRewardedAd();
  return false;
}

void AdNetworkAppLovin::ShowRewardedAd() {
  if (auto* max = sdk()) max->ShowRewardedAd(RewardedID);
}

void AdNetworkAppLovin::OnDisable() {
  if (isInitialized) initialized_.Reset();
}

}  // namespace monetization
