// The simulated remote configuration (a fetch answered on the main thread after its delay,
// with the profile's status and payload, failing offline) and remote-settings store.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/platform/services/fixture.h"

namespace {

using namespace services;
using services_test::Arrival;

class RemoteTest : public services_test::ServicesTest {
 protected:
  // Fetches and steps until the completion; the status and where it ran.
  ConfigRequestStatus Fetch(Arrival& arrival) {
    std::optional<ConfigRequestStatus> status;
    auto subscription = svc().remoteConfig().OnFetchCompleted([&](const ConfigResponse& r) {
      status = r.status;
      arrival.Mark(clock());
    });
    svc().remoteConfig().FetchConfigs({}, {});
    EXPECT_TRUE(StepUntil([&] { return status.has_value(); }));
    return status.value_or(ConfigRequestStatus::Failed);
  }
};

TEST_F(RemoteTest, AFetchCompletesOnTheMainThreadAfterItsDelayWithThePayload) {
  profile.remoteConfig.delay = 1.25;
  profile.remoteConfig.payload = {{"AdsSettings", {{"ShowInternetPopup", true}}},
                                  {"Text", "{not json"}};
  Start();
  EXPECT_EQ(svc().remoteConfig().GetJson("AdsSettings", "{}"), "{}");
  Arrival arrival;
  const double called = Now();
  EXPECT_EQ(Fetch(arrival), ConfigRequestStatus::Success);
  EXPECT_GE(arrival.at(), called + 1.25 - services_test::kEps);
  EXPECT_EQ(arrival.thread(), std::this_thread::get_id());
  EXPECT_EQ(svc().remoteConfig().GetJson("AdsSettings", "{}"), R"({"ShowInternetPopup":true})");
  // A text value is given as it is, JSON or not: the game parses it.
  EXPECT_EQ(svc().remoteConfig().GetJson("Text", "{}"), "{not json");
  EXPECT_EQ(svc().remoteConfig().GetJson("Missing", "{}"), "{}");
}

TEST_F(RemoteTest, AFailedFetchLeavesTheConfigurationEmpty) {
  for (bool offline : {false, true}) {
    SCOPED_TRACE(offline ? "offline" : "failure status");
    profile.remoteConfig.success = offline;
    profile.device.networkReachable = !offline;
    Start();
    Arrival arrival;
    EXPECT_EQ(Fetch(arrival), ConfigRequestStatus::Failed);
    EXPECT_EQ(svc().remoteConfig().GetJson("AdsSettings", "{}"), "{}");
  }
}

TEST_F(RemoteTest, RemoteSettingsGiveTheProfilesTextsOrTheDefault) {
  profile.remoteSettings.texts = {{"Notification_Title_01", "Cake time!"}};
  Start();
  const RemoteSettings& settings = svc().remoteSettings();
  EXPECT_TRUE(settings.HasKey("Notification_Title_01"));
  EXPECT_EQ(settings.GetString("Notification_Title_01", "Dovrenna"), "Cake time!");
  EXPECT_FALSE(settings.HasKey("Notification_Text_01"));
  EXPECT_EQ(settings.GetString("Notification_Text_01", "Dovrenna"), "Dovrenna");
}

}  // namespace
