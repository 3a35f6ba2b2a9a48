// The review prompt and the store links: the once-only review flag stored only after a flow
// without error, and the start-up component's links, device facts and suitability test.
#include "engagement/in_app_review.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engagement/ads_defination.h"
#include "monetization/ads/ads_manager.h"
#include "monetization/ads/firebase_manager.h"
#include "platform/engine/prefs.h"
#include "platform/services/services.h"
#include "tests/support/game_world.h"
#include "tests/support/grown_ups_gate.h"
#include "tests/support/serviced_world.h"

namespace {

using engagement::AdsDefination;
using engagement::InAppReview;
using monetization::AdsManager;
using monetization::FirebaseManager;

// The review button's object next to a bare ads manager, whose app-open timer a completed
// flow pushes back.
constexpr const char* kReviewScene = R"({"objects": [
  {"id": "ads", "name": "AdsManager", "components": [{"type": "AdsManager"}]},
  {"id": "r", "name": "Review", "components": [{"type": "InAppReview"}]}]})";

// One program on a given data folder: world, services, app analytics ready, review scene.
class ReviewProgram {
 public:
  // The order matters: UseLogs is stored before the scene brings in the ads manager, and
  // FirebaseManager is ready before any tap, so a completed flow can report its event. The data
  // folder belongs to the caller, which lets two programs share one folder and so act as a
  // restart.
  ReviewProgram(const services::Profile& profile, const testing_support::TempFolder& data)
      : serviced_(testing_support::GameServicedOptions(
            {.profile = profile, .assets = DOVRENNA_SOURCE_ASSETS, .dataDir = data.path()})) {
    tw()->prefs().SetInt("UseLogs", 1);  // keeps the ads manager from silencing the log
    FirebaseManager::Initialize(tw().world());
    // An EXPECT, because GoogleTest's ASSERT macros return from the function and cannot be used in
    // a constructor. A failure here is recorded, but the test goes on.
    EXPECT_TRUE(tw().StepUntil([] { return FirebaseManager::hasInitialized.load(); }));
    tw().LoadSceneText("HomePage", kReviewScene);
    tw().Step();
  }

  // Taps the review button, passes the grown-ups' gate when it asks, and waits long enough
  // for any flow to finish (the sheet closes by itself 2 s after it opens).
  void Rate() {
    // Instance comes from the review scene that the constructor loaded. The result of PassGate is
    // not checked, so a tap that opens no gate, as after a completed flow, does not fail here.
    InAppReview::Instance->ShowInGameRating();
    testing_support::PassGate(tw());
    tw().StepSeconds(4);
  }
  std::size_t Count(const char* service, const char* call) {
    return serviced_.events().Count(service, call);
  }
  std::vector<std::string> AnalyticsEvents() {
    std::vector<std::string> names;
    for (const auto& e : serviced_.events().Entries("analytics", "LogEvent"))
      names.push_back(e.args["name"]);
    return names;
  }
  testing_support::TestWorld& tw() { return serviced_.tw(); }

 private:
  testing_support::ServicedWorld serviced_;
};

// One simulated outcome of the flow. Zero means that the step succeeds and any other number makes
// it fail, so completes is true only where both errors are zero.
struct FlowCase {
  const char* name;
  int requestError;
  int launchError;
  bool completes;
};

// Each case taps twice. With requestError 3 the first tap gives one request and no launch, and the
// second tap makes two requests. With launchError 5 there is one request and one launch, still no
// flag, and again two requests in the end. With no error the flag becomes 1 and the second tap
// leaves the count at one.
TEST(InAppReviewTest, OnlyAFlowWithoutErrorStoresTheFlagPausesAppOpenAdsAndReportsIt) {
  const FlowCase cases[] = {
      {"request fails", 3, 0, false}, {"launch fails", 0, 5, false}, {"both succeed", 0, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps a stored flag from reaching the next one. It is declared
    // before the program, so it is destroyed after it and outlives everything that writes there.
    testing_support::TempFolder data;
    services::Profile profile;
    // The errors go into the profile before the program is built, because the services are created
    // from it in the constructor.
    profile.review.requestError = c.requestError;
    profile.review.launchError = c.launchError;
    ReviewProgram program(profile, data);
    auto& tw = program.tw();

    program.Rate();
    EXPECT_EQ(program.Count("review", "RequestReviewFlow"), 1u);
    // Nothing is launched after a failed request.
    EXPECT_EQ(program.Count("review", "LaunchReviewFlow"), c.requestError == 0 ? 1u : 0u);
    // Both calls are needed: GetInt gives 0 for a missing key as well as for a stored 0, and only
    // HasKey shows that a failed flow wrote nothing at all.
    EXPECT_EQ(tw->prefs().HasKey("reviewInApp"), c.completes);
    EXPECT_EQ(tw->prefs().GetInt("reviewInApp"), c.completes ? 1 : 0);
    EXPECT_EQ(tw->log().Contains("In app Review Successfull!"), c.completes);
    const float appOpenTimer = AdsManager::Instance->AppOpenTimer.load();
    if (c.completes) {
      // Pushed one second past the moment the flow completed, which was during this wait.
      EXPECT_GT(appOpenTimer, 1.0f);
      // The exact moment of completion is not known here, only that it lies between the start and
      // now. If the flow completed at 2.5 s and the clock now shows 5 s, the timer holds 3.5,
      // which is above 1 and not above 6.
      EXPECT_LE(appOpenTimer, static_cast<float>(tw->time().time()) + 1.0f);
      EXPECT_EQ(program.AnalyticsEvents(), (std::vector<std::string>{"InAppReview"}));
    } else {
      EXPECT_EQ(appOpenTimer, 0.0f);
      EXPECT_TRUE(program.AnalyticsEvents().empty());
    }

    // The next tap asks again unless a flow has completed.
    program.Rate();
    // The count runs over both taps, so 1 means that the second tap asked for nothing.
    EXPECT_EQ(program.Count("review", "RequestReviewFlow"), c.completes ? 1u : 2u);
  }
}

TEST(InAppReviewTest, ACompletedFlowStopsEveryLaterPromptAlsoAfterARestart) {
  testing_support::TempFolder data;
  {
    // The inner block ends the first program before the second opens the same folder, so only what
    // was stored there can carry over. The second program has its own event log, which makes its
    // expected count zero, not one.
    ReviewProgram first(services::Profile{}, data);
    first.Rate();
    ASSERT_EQ(first.tw()->prefs().GetInt("reviewInApp"), 1);
  }
  ReviewProgram second(services::Profile{}, data);
  second.Rate();
  EXPECT_EQ(second.Count("review", "RequestReviewFlow"), 0u);
}

// The flag is read at each tap, not just at start-up: with 2 stored the tap asks for nothing, and
// after a change to 0 in the same run the next tap makes the first request. The value decides, not
// the presence of the key.
TEST(InAppReviewTest, AnyStoredValueButZeroCountsAsDone) {
  testing_support::TempFolder data;
  ReviewProgram program(services::Profile{}, data);
  program.tw()->prefs().SetInt("reviewInApp", 2);
  program.Rate();
  EXPECT_EQ(program.Count("review", "RequestReviewFlow"), 0u);
  program.tw()->prefs().SetInt("reviewInApp", 0);
  program.Rate();
  EXPECT_EQ(program.Count("review", "RequestReviewFlow"), 1u);
}

// ---- The store links ------------------------------------------------------------------

std::string LinksScene(const std::string& privacy, const std::string& store) {
  // The two addresses are pasted between JSON quotes as they are, without escaping, so an argument
  // with a quote or a backslash would break the scene text.
  return R"({"objects": [{"id": "d", "name": "AdsDefination", "components": [
    {"type": "AdsDefination", "privacypolicy": ")" +
         privacy + R"(", "storeDetailsUrl": ")" + store + R"("}]}]})";
}

// Tests change profile first and then call Start, which builds the services from it; later changes
// to profile do not reach the running world. tw() and svc() dereference the optional and may only
// be used after Start.
class StoreLinksTest : public ::testing::Test {
 protected:
  void Start(const std::string& privacy, const std::string& store) {
    serviced_.emplace(testing_support::GameServicedOptions({.profile = profile}));
    tw().LoadSceneText("Startup", LinksScene(privacy, store));
  }
  testing_support::TestWorld& tw() { return serviced_->tw(); }
  services::Services& svc() { return serviced_->services(); }

  services::Profile profile;

 private:
  std::optional<testing_support::ServicedWorld> serviced_;
};

TEST_F(StoreLinksTest, SetsTheLinksAndDeviceFactsAndLastsTheWholeRun) {
  profile.device.memoryMb = 3072;
  Start("https://dovrenna.example/privacy", "market://details?id=");

  // The store link is the scene's address with the device's application identifier appended; the
  // policy link is taken over unchanged.
  EXPECT_EQ(AdsDefination::rates_us(tw().world()), "market://details?id=com.dovrenna.cakes");
  EXPECT_EQ(AdsDefination::privacy_policy(tw().world()), "https://dovrenna.example/privacy");
  EXPECT_EQ(AdsDefination::deviceMemory(tw().world()), 3072.0f);
  EXPECT_TRUE(tw()->log().Contains("deviceMemory : 3072"));
  EXPECT_TRUE(tw()->screenNeverSleeps());
  EXPECT_EQ(svc().events().Count("game_analytics", "Initialize"), 1u);

  tw().LoadSceneText("HomePage", R"({"objects": []})");
  // The scene just loaded has no objects, so the object found here can only be the one from
  // Startup, and _instance must still point to its component.
  EXPECT_EQ(AdsDefination::_instance.get(),
            tw().Object("AdsDefination").GetComponent<AdsDefination>());
}

// One pair of scene addresses with the links expected from them. An empty wantStore means refused
// too. sceneProblem is separate from refusal, since a missing identifier refuses the store link
// although the scene itself is in order.
struct AddressCase {
  const char* name;
  std::string privacy;
  std::string store;
  std::string appId;
  std::string wantPrivacy;  // empty: refused
  std::string wantStore;
  bool sceneProblem;  // what the scene check reports; the identifier is the device's
};

// Each link is judged by itself, so a refused policy leaves the store link working and the other
// way round. The scheme may be in capitals and is kept so. The identifier is percent-encoded: in
// "com.x&ref=y z" the & becomes %26, the = becomes %3D and the space %20, so it cannot add a
// second query parameter.
TEST(StoreLinksAddressTest, OnlyWebPolicyAndMarketStoreAddressesBecomeLinks) {
  const AddressCase cases[] = {
      {"policy missing", "", "market://details?id=", "com.dovrenna.cakes", "",
       "market://details?id=com.dovrenna.cakes", true},
      {"policy runs a script", "javascript:alert(1)", "market://details?id=", "com.dovrenna.cakes",
       "", "market://details?id=com.dovrenna.cakes", true},
      {"store page missing", "http://dovrenna.example/p", "", "com.dovrenna.cakes",
       "http://dovrenna.example/p", "", true},
      {"store page is a file", "https://dovrenna.example/p",
       "file:///etc/passwd?id=", "com.dovrenna.cakes", "https://dovrenna.example/p", "", true},
      {"identifier needs escaping", "HTTPS://dovrenna.example/p",
       "market://details?id=", "com.x&ref=y z", "HTTPS://dovrenna.example/p",
       "market://details?id=com.x%26ref%3Dy%20z", false},
      {"no identifier", "https://dovrenna.example/p", "market://details?id=", "",
       "https://dovrenna.example/p", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    services::Profile profile;
    profile.device.appId = c.appId;
    testing_support::ServicedWorld serviced{
        testing_support::GameServicedOptions({.profile = profile})};
    testing_support::TestWorld& tw = serviced.tw();
    services::Services& svc = serviced.services();
    tw.LoadSceneText("Startup", LinksScene(c.privacy, c.store));

    EXPECT_EQ(AdsDefination::privacy_policy(tw.world()), c.wantPrivacy);
    EXPECT_EQ(AdsDefination::rates_us(tw.world()), c.wantStore);
    const bool refused = c.wantPrivacy.empty() || c.wantStore.empty();
    bool errorLogged = false;
    // Only error lines that begin with the component's name count, so errors logged by other parts
    // cannot satisfy the check.
    for (const auto& line : tw->log().Lines())
      errorLogged |=
          line.level == engine::LogLevel::Error && line.text.starts_with("AdsDefination");
    EXPECT_EQ(errorLogged, refused);
    // The rest of the start-up goes on.
    EXPECT_TRUE(tw->screenNeverSleeps());
    EXPECT_EQ(svc.events().Count("game_analytics", "Initialize"), 1u);

    std::vector<std::string> problems;
    // The scene check is called directly and adds its findings to the list. With an empty
    // identifier the list stays empty, although the run has logged an error.
    tw.Object("AdsDefination").GetComponent<AdsDefination>()->CheckSetup(problems);
    EXPECT_EQ(!problems.empty(), c.sceneProblem);
  }
}

struct DeviceCase {
  const char* os;
  int memoryMb;
  bool valid;
};

// Both conditions must hold for a refusal: Android 8.1.0 and less than 1024 MB. 1023 is refused
// and 1024 passes, while Android 9 passes even with 512.
TEST(StoreLinksDeviceTest, OnlyASmallAndroid810DeviceIsUnsuitable) {
  const DeviceCase cases[] = {{"Android OS 8.1.0 / API-27", 1023, false},
                              {"Android OS 8.1.0 / API-27", 1024, true},
                              {"Android OS 8.1.0 / API-27", 512, false},
                              {"Android OS 9 / API-28", 512, true},
                              {"Android OS 13 / API-33", 4096, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.os) + ", " + std::to_string(c.memoryMb) + " MB");
    services::Profile profile;
    profile.device.os = c.os;
    profile.device.memoryMb = c.memoryMb;
    testing_support::ServicedWorld serviced{
        testing_support::GameServicedOptions({.profile = profile})};
    // No scene is loaded here, so the answer has to come from the world alone, without an
    // AdsDefination component.
    EXPECT_EQ(AdsDefination::IsValidSDK(serviced.world()), c.valid);
  }
}

}  // namespace
