// SDK answers racing the game: the ad and consent SDKs answer on threads of their own, at
// moments of their own, while the game changes scenes, asks for ads and destroys the scenes'
// ad objects and at last the ads manager itself. The simulated SDKs decide what the answers
// are (an ad loaded or not, shown and closed, consent given); a relay in front of them hands
// each answer to one of its own threads, which delivers it a little later, with no frame
// waiting for it, as a device's SDK does. The remote configuration, fetched again and again,
// answers on the main thread as its service does. Nothing may crash, race (the thread
// sanitizer watches this test) or be reported as failed, and every answer is delivered.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "monetization/ads/ads_manager.h"
#include "monetization/consent/admob_consent_controller.h"
#include "platform/services/admob.h"
#include "platform/services/consent.h"
#include "platform/services/remote_config.h"
#include "tests/monetization/ads/ads_fixture.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace {

using Clock = std::chrono::steady_clock;

// Threads that deliver answers: each handed-over answer runs on one of them, up to two
// milliseconds later, in no particular order across kinds. With no threads, answers wait
// for DeliverHere.
class Relay {
 public:
  Relay(int threads, std::uint64_t seed) : random_(seed) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
  }
  ~Relay() { Stop(); }

  // `kind` names the answer for the tally.
  void Post(const std::string& kind, std::function<void()> answer) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    const auto due = Clock::now() + std::chrono::microseconds(
                                        std::uniform_int_distribution<int>(0, 2000)(random_));
    waiting_.push_back({due, kind, std::move(answer)});
    ++posted_[kind];
    wake_.notify_one();
  }

  // `answer` relayed: called with copies of its arguments on a relay thread. An answer of an
  // ad or view that was destroyed before it is delivered is dropped, as the SDK drops it.
  template <class... Args>
  std::function<void(Args...)> Wrap(const std::string& kind, std::function<void(Args...)> answer,
                                    std::shared_ptr<std::atomic<bool>> destroyed = nullptr) {
    if (!answer) return answer;
    return [this, kind, answer, destroyed](Args... args) {
      Post(kind, [answer, destroyed, copies = std::make_tuple(std::decay_t<Args>(args)...)] {
        if (!destroyed || !*destroyed) std::apply(answer, copies);
      });
    };
  }

  // Delivers every waiting answer on the calling thread, which plays the SDK's.
  void DeliverHere() {
    std::unique_lock lock(mutex_);
    while (!waiting_.empty()) {
      Answer answer = std::move(waiting_.front());
      waiting_.pop_front();
      lock.unlock();
      answer.run();
      answer.run = nullptr;
      lock.lock();
      ++delivered_[answer.kind];
    }
  }
  int waiting(const std::string& kind) {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& answer : waiting_) n += answer.kind == kind;
    return n;
  }

  // Delivers what waits, then ends the threads; later answers are dropped.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
    DeliverHere();
  }

  std::map<std::string, int> posted() {
    std::lock_guard lock(mutex_);
    return posted_;
  }
  std::map<std::string, int> delivered() {
    std::lock_guard lock(mutex_);
    return delivered_;
  }

 private:
  struct Answer {
    Clock::time_point due;
    std::string kind;
    std::function<void()> run;
  };

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      Answer answer = std::move(waiting_.front());
      waiting_.pop_front();
      lock.unlock();
      std::this_thread::sleep_until(answer.due);
      answer.run();
      answer.run = nullptr;  // its captures go outside the lock
      lock.lock();
      ++delivered_[answer.kind];
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Answer> waiting_;
  std::mt19937_64 random_;
  std::map<std::string, int> posted_, delivered_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// A banner or MREC view whose events come through the relay.
class RelayedBannerView final : public services::AdmobBannerView {
 public:
  RelayedBannerView(std::shared_ptr<services::AdmobBannerView> inner, Relay& relay)
      : inner_(std::move(inner)), relay_(relay) {}
  void SetEvents(services::BannerViewEvents events) override {
    events.onLoaded = relay_.Wrap("banner loaded", events.onLoaded, destroyed_);
    events.onLoadFailed = relay_.Wrap("banner failed", events.onLoadFailed, destroyed_);
    events.onPaid = relay_.Wrap("banner paid", events.onPaid, destroyed_);
    events.onClicked = relay_.Wrap("banner clicked", events.onClicked, destroyed_);
    inner_->SetEvents(std::move(events));
  }
  void Load(const services::AdRequest& request) override { inner_->Load(request); }
  void Show() override { inner_->Show(); }
  void Hide() override { inner_->Hide(); }
  void Destroy() override {
    *destroyed_ = true;
    inner_->Destroy();
  }

 private:
  std::shared_ptr<services::AdmobBannerView> inner_;
  Relay& relay_;
  std::shared_ptr<std::atomic<bool>> destroyed_ = std::make_shared<std::atomic<bool>>(false);
};

// A full-screen ad whose events come through the relay.
template <class Ad>
class RelayedAd : public Ad {
 public:
  RelayedAd(std::shared_ptr<Ad> inner, Relay& relay) : inner_(std::move(inner)), relay_(relay) {}
  bool CanShowAd() const override { return inner_->CanShowAd(); }
  void SetEvents(services::FullScreenAdEvents events) override {
    events.onPaid = relay_.Wrap("ad paid", events.onPaid, destroyed_);
    events.onImpressionRecorded =
        relay_.Wrap("ad impression", events.onImpressionRecorded, destroyed_);
    events.onClicked = relay_.Wrap("ad clicked", events.onClicked, destroyed_);
    events.onOpened = relay_.Wrap("ad opened", events.onOpened, destroyed_);
    events.onClosed = relay_.Wrap("ad closed", events.onClosed, destroyed_);
    events.onFailedToShow = relay_.Wrap("ad failed to show", events.onFailedToShow, destroyed_);
    inner_->SetEvents(std::move(events));
  }
  void Destroy() override {
    *destroyed_ = true;
    inner_->Destroy();
  }

 protected:
  std::shared_ptr<Ad> inner_;
  Relay& relay_;
  std::shared_ptr<std::atomic<bool>> destroyed_ = std::make_shared<std::atomic<bool>>(false);
};

class RelayedInterstitial final : public RelayedAd<services::AdmobInterstitialAd> {
 public:
  using RelayedAd::RelayedAd;
  void Show() override { inner_->Show(); }
};

class RelayedAppOpen final : public RelayedAd<services::AdmobAppOpenAd> {
 public:
  using RelayedAd::RelayedAd;
  void Show() override { inner_->Show(); }
};

class RelayedRewarded final : public RelayedAd<services::AdmobRewardedAd> {
 public:
  using RelayedAd::RelayedAd;
  void Show(std::function<void(const services::AdReward&)> onUserEarnedReward) override {
    inner_->Show(relay_.Wrap("reward earned", std::move(onUserEarnedReward), destroyed_));
  }
};

// The ad SDK with its answers relayed.
class RelayedAdmob final : public services::Admob {
 public:
  RelayedAdmob(services::Admob& inner, Relay& relay) : inner_(inner), relay_(relay) {}
  void SetTagForUnderAgeOfConsent(bool tag) override { inner_.SetTagForUnderAgeOfConsent(tag); }
  void SetTagForChildDirectedTreatment(bool tag) override {
    inner_.SetTagForChildDirectedTreatment(tag);
  }
  void SetMaxAdContentRating(services::AdContentRating rating) override {
    inner_.SetMaxAdContentRating(rating);
  }
  void SetRaiseAdEventsOnMainThread(bool onMainThread) override {
    inner_.SetRaiseAdEventsOnMainThread(onMainThread);
  }
  void Initialize(std::function<void()> onComplete) override {
    inner_.Initialize(relay_.Wrap("initialized", std::move(onComplete)));
  }
  engine::Subscription OnAppStateChanged(
      std::function<void(services::AppState)> listener) override {
    return inner_.OnAppStateChanged(std::move(listener));
  }
  services::AdSize AnchoredAdaptiveBannerSize(int width) const override {
    return inner_.AnchoredAdaptiveBannerSize(width);
  }
  std::shared_ptr<services::AdmobBannerView> CreateBannerView(
      const std::string& adUnit, services::AdSize size, services::AdPosition position) override {
    auto view = inner_.CreateBannerView(adUnit, size, position);
    return view ? std::make_shared<RelayedBannerView>(std::move(view), relay_) : nullptr;
  }
  void LoadInterstitialAd(
      const std::string& adUnit, const services::AdRequest& request,
      services::AdLoadCallback<services::AdmobInterstitialAd> onLoaded) override {
    inner_.LoadInterstitialAd(adUnit, request, Relayed<RelayedInterstitial>(std::move(onLoaded)));
  }
  void LoadRewardedAd(const std::string& adUnit, const services::AdRequest& request,
                      services::AdLoadCallback<services::AdmobRewardedAd> onLoaded) override {
    inner_.LoadRewardedAd(adUnit, request, Relayed<RelayedRewarded>(std::move(onLoaded)));
  }
  void LoadAppOpenAd(const std::string& adUnit, services::ScreenOrientation orientation,
                     const services::AdRequest& request,
                     services::AdLoadCallback<services::AdmobAppOpenAd> onLoaded) override {
    inner_.LoadAppOpenAd(adUnit, orientation, request,
                         Relayed<RelayedAppOpen>(std::move(onLoaded)));
  }

 private:
  // A load's answer, relayed, with the ad wrapped so that its own events are relayed too.
  template <class Wrapper, class Ad>
  services::AdLoadCallback<Ad> Relayed(services::AdLoadCallback<Ad> onLoaded) {
    return [this, onLoaded](std::shared_ptr<Ad> ad, std::optional<services::AdError> error) {
      std::shared_ptr<Ad> wrapped = ad ? std::make_shared<Wrapper>(std::move(ad), relay_) : nullptr;
      relay_.Post(wrapped ? "ad loaded" : "ad failed to load",
                  [onLoaded, wrapped, error] { onLoaded(wrapped, error); });
    };
  }

  services::Admob& inner_;
  Relay& relay_;
};

// The consent SDK with its answers relayed.
class RelayedConsent final : public services::Consent {
 public:
  RelayedConsent(services::Consent& inner, Relay& relay) : inner_(inner), relay_(relay) {}
  void RequestConsentInfoUpdate(const services::ConsentRequestParameters& parameters,
                                services::ConsentCallback onDone) override {
    inner_.RequestConsentInfoUpdate(parameters, relay_.Wrap("consent updated", std::move(onDone)));
  }
  bool CanRequestAds() const override { return inner_.CanRequestAds(); }
  services::ConsentStatus CurrentConsentStatus() const override {
    return inner_.CurrentConsentStatus();
  }
  services::PrivacyOptionsRequirementStatus PrivacyOptionsRequirement() const override {
    return inner_.PrivacyOptionsRequirement();
  }
  void LoadAndShowConsentFormIfRequired(services::ConsentCallback onDismissed) override {
    inner_.LoadAndShowConsentFormIfRequired(
        relay_.Wrap("consent answered", std::move(onDismissed)));
  }
  void ShowPrivacyOptionsForm(services::ConsentCallback onDismissed) override {
    inner_.ShowPrivacyOptionsForm(relay_.Wrap("privacy options closed", std::move(onDismissed)));
  }

 private:
  services::Consent& inner_;
  Relay& relay_;
};

// A scene of the game with the scenes' ad objects: the banner switch, a rewarded button's
// adapter and an app-open cover. Each load destroys the last scene's.
std::string AdScene(bool banner) {
  return std::string(R"({"objects": [
    {"id": "banner", "name": "Banner", "components": [{"type": "BannerController", "isBannerEnabled": )") +
         (banner ? "true" : "false") + R"(}]},
    {"id": "reward", "name": "Reward", "components": [{"type": "RewardedAdAdapter"}]},
    {"id": "cover", "name": "Standby", "components": [{"type": "AppOpenStandby"}]}]})";
}

TEST(SdkAnswersStress, AnswersOnTheirOwnThreadsRaceSceneChangesAndTheManagersEnd) {
  services::Profile profile;
  profile.consent.eea = true;  // the consent form is asked for and answered
  profile.consent.updateDelay = 0.05;
  profile.consent.formDelay = 0.05;
  profile.consent.answerAfter = 0.2;
  for (auto* format : {&profile.admob.banner, &profile.admob.mrec, &profile.admob.interstitial,
                       &profile.admob.rewarded, &profile.admob.appOpen}) {
    format->latency = 0.05;
    format->fillRate = 0.5;  // loads and failures both
  }
  profile.admob.initDelay = 0.05;
  profile.admob.closeAfter = 0.3;
  profile.admob.closeLockSeconds = 0;
  // AppLovin, asked first, never fills: every full-screen show falls to the relayed SDK.
  profile.applovin.interstitial.fillRate = 0;
  profile.applovin.rewarded.fillRate = 0;
  profile.applovin.banner.fillRate = 0;
  profile.remoteConfig.delay = 0.1;

  Relay relay(3, 20261224);
  {
    testing_support::ServicedWorld serviced{
        testing_support::GameServicedOptions({.profile = profile})};
    testing_support::TestWorld& tw = serviced.tw();
    engine::World& world = tw.world();
    RelayedAdmob admob(*world.service<services::Admob>(), relay);
    RelayedConsent consent(*world.service<services::Consent>(), relay);
    world.SetService<services::Admob>(&admob);
    world.SetService<services::Consent>(&consent);

    tw.LoadSceneText("Startup", ads_test::StartupScene());
    auto* ads = monetization::AdsManager::Instance.get();
    ASSERT_NE(ads, nullptr);
    world.DontDestroyOnLoad(ads->gameObject());
    ads->Initialize_AdNetworks();
    tw.StepSeconds(1);

    std::mt19937 random(7);
    const auto roll = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    int rewards = 0;
    const auto formShowing = std::make_shared<std::atomic<bool>>(false);
    for (int round = 0; round < 150; ++round) {
      tw.LoadSceneText("Scene" + std::to_string(round), AdScene(roll(2) == 0));
      const int frames = 1 + roll(12);
      for (int f = 0; f < frames; ++f) {
        auto* manager = monetization::AdsManager::Instance.get();
        ASSERT_NE(manager, nullptr);
        switch (roll(10)) {
          case 0:
            manager->ShowInterstitial(nullptr, "stress");
            break;
          case 1:
            manager->ShowRewarded([&rewards] { ++rewards; }, "stress");
            break;
          case 2:
            manager->ShowBanner();
            break;
          case 3:
            manager->HideBanner();
            break;
          case 4:
            manager->ShowMREC();
            break;
          case 5:
            manager->DestroyMREC();
            break;
          case 6:
            (void)manager->HasInterstitial();
            break;
          case 7:
            if (auto* remote = world.service<services::RemoteConfig>())
              remote->FetchConfigs({}, {});
            break;
          case 8:
            // A grown-up opens the privacy options; the answer writes the consent flags. The
            // options can only be reached once the start-up consent form is done, and while
            // one form covers the screen no second one can be opened.
            if (auto* controller = manager->ConsentSettings.get();
                controller && !controller->isLoading() && !formShowing->exchange(true))
              controller->ShowPrivacyOptionsForm(
                  [formShowing](const std::optional<std::string>&) { *formShowing = false; });
            break;
          default:
            break;
        }
        tw.StepSeconds(0.02 * (1 + roll(10)));
        // A frame now and then takes real time, so that answers land inside frames as well as
        // between them.
        if (roll(4) == 0) std::this_thread::sleep_for(std::chrono::microseconds(roll(1500)));
      }
    }

    // The manager goes while answers are still on their way; they arrive to find it gone.
    for (int i = 0; i < 5; ++i) {
      if (auto* manager = monetization::AdsManager::Instance.get()) {
        manager->ShowBanner();
        manager->ShowMREC();
        (void)manager->HasInterstitial();
        (void)manager->HasRewarded();
      }
      tw.StepSeconds(0.06);
    }
    world.Destroy(ads->gameObject());
    for (int i = 0; i < 20; ++i) {
      tw.StepSeconds(0.05);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_EQ(monetization::AdsManager::Instance.get(), nullptr);
    relay.Stop();
    tw.Step(3);

    const auto posted = relay.posted();
    std::string tally;
    for (const auto& [kind, n] : posted) tally += " " + kind + " " + std::to_string(n) + ";";
    EXPECT_EQ(relay.delivered(), posted) << "every answer handed over is delivered";
    for (const char* kind :
         {"initialized", "consent updated", "consent answered", "ad loaded", "ad failed to load",
          "ad closed", "reward earned", "banner loaded", "banner failed", "privacy options closed"})
      EXPECT_GT(posted.count(kind) ? posted.at(kind) : 0, 0)
          << kind << " never answered; answers:" << tally;
    std::cout << "relayed answers:" << tally << " rewards " << rewards << '\n';
    EXPECT_GT(serviced.events().Count("remote_config", "FetchConfigs"), 1u);
    for (const auto& line : world.log().Lines())
      EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    // The relays go before the world and its services do.
    world.SetService<services::Admob>(nullptr);
    world.SetService<services::Consent>(nullptr);
  }
}

// A banner or MREC answer raised by the SDK just before the game destroys the view reaches
// the main thread at the dispatcher's drain, when the adapter holds no view at all: it is
// dropped, and the next view loads as ever.
struct StaleAnswer {
  const char* name;
  bool mrec;
  bool fills;  // the answer is "loaded", else "failed"
};

void PrintTo(const StaleAnswer& c, std::ostream* out) {
  *out << c.name;
}

class StaleViewAnswerTest : public ::testing::TestWithParam<StaleAnswer> {};

TEST_P(StaleViewAnswerTest, IsDroppedAndTheNextViewLoads) {
  const StaleAnswer& c = GetParam();
  services::Profile profile;
  profile.consent.eea = false;
  profile.admob.banner.fillRate = profile.admob.mrec.fillRate = c.fills ? 1 : 0;
  Relay relay(0, 1);
  testing_support::ServicedWorld serviced{
      testing_support::GameServicedOptions({.profile = profile})};
  testing_support::TestWorld& tw = serviced.tw();
  engine::World& world = tw.world();
  RelayedAdmob admob(*world.service<services::Admob>(), relay);
  world.SetService<services::Admob>(&admob);
  world.prefs().SetInt("UMP_initializeAds", 1);  // consent from an earlier run
  tw.LoadSceneText("Startup", ads_test::StartupScene());
  auto* ads = monetization::AdsManager::Instance.get();
  ASSERT_NE(ads, nullptr);
  ads->Initialize_AdNetworks();
  for (int i = 0; i < 120; ++i) {
    tw.Step();
    relay.DeliverHere();
  }
  auto& adapter = *ads->Admob.get();
  ASSERT_TRUE(adapter.initialized());

  const std::string kind = c.fills ? "banner loaded" : "banner failed";
  const auto show = [&] { c.mrec ? adapter.ShowMREC() : adapter.ShowBanner(); };
  const auto view = [&] { return c.mrec ? adapter.mrecView : adapter.bannerView; };
  show();
  ASSERT_NE(view(), nullptr);
  for (int i = 0; i < 120 && relay.waiting(kind) == 0; ++i) tw.Step();
  ASSERT_EQ(relay.waiting(kind), 1) << "the SDK answered";
  relay.DeliverHere();  // raised on the SDK's thread, queued for the main thread
  c.mrec ? adapter.DestroyMREC() : adapter.DestroyBanner();
  tw.Step(2);  // the drain
  EXPECT_EQ(view(), nullptr);
  EXPECT_FALSE(adapter.BannerStatusAdombIsloaded);

  // The next view is the adapter's own again.
  show();
  const auto next = view();
  ASSERT_NE(next, nullptr);
  for (int i = 0; i < 120; ++i) {
    tw.Step();
    relay.DeliverHere();
  }
  if (c.fills) {
    EXPECT_EQ(view(), next) << "loaded, and kept";
    if (!c.mrec) {
      EXPECT_TRUE(adapter.BannerStatusAdombIsloaded);
    }
  } else {
    EXPECT_EQ(view(), nullptr) << "its own failure destroys it";
  }
  for (const auto& line : world.log().Lines())
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  world.SetService<services::Admob>(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Views, StaleViewAnswerTest,
                         ::testing::Values(StaleAnswer{"BannerLoaded", false, true},
                                           StaleAnswer{"BannerFailed", false, false},
                                           StaleAnswer{"MrecLoaded", true, true},
                                           StaleAnswer{"MrecFailed", true, false}),
                         [](const ::testing::TestParamInfo<StaleAnswer>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
