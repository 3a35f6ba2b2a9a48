// The monetization flags, the internet check, the test ad units, the log sink and the toast.
#include "monetization/base/ad_constants.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "monetization/base/mobile_toast.h"
#include "monetization/base/monetization_logger.h"
#include "platform/engine/prefs.h"
#include "platform/services/services.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace {

using monetization::AdConstants;
using monetization::AdFormat;

// Checks the static helpers of AdConstants, MonetizationLogger and MobileToast through a world
// whose services record what reaches them. Flags are written to the world's preferences and read
// back through the helpers; where immediate saving matters, the preference file is reopened as
// well. Log lines and toasts are followed to the OS bridge, first with the bridge present, then
// with it stopped or throwing, to show that a call still returns normally.
class AdConstantsTest : public ::testing::Test {
 protected:
  // What a fresh program reading the same data folder finds.
  int SavedInt(const std::string& key) {
    // A second store on the same file sees what reached the disk, not values still held in the
    // world's memory; -1 reports a missing key.
    engine::Log log;
    engine::PrefStore saved(tw.dataDir() / "prefs.json", log);
    return saved.GetInt(key, -1);
  }

  services::Services& svc() { return serviced_.services(); }

  testing_support::ServicedWorld serviced_{testing_support::GameServicedOptions()};
  testing_support::TestWorld& tw = serviced_.tw();
};

TEST_F(AdConstantsTest, OnlyAStoredOneCountsForThePolicyAndTheLogs) {
  struct Case {
    std::optional<int> stored;
    bool set;
  };
  for (const Case& c : {Case{std::nullopt, false}, Case{0, false}, Case{1, true}, Case{2, false},
                        Case{-1, false}}) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    // Keeps the cases independent: the absent case needs both keys missing wherever it stands in
    // the list.
    tw->prefs().DeleteAll();
    if (c.stored) {
      tw->prefs().SetInt("PrivacyPolicy", *c.stored);
      tw->prefs().SetInt("UseLogs", *c.stored);
    }
    EXPECT_EQ(AdConstants::PolicyAccepted(tw.world()), c.set);
    EXPECT_EQ(AdConstants::UseLogs(tw.world()), c.set);
  }
}

TEST_F(AdConstantsTest, AcceptingThePolicySavesAtOnce) {
  AdConstants::AcceptPolicy(tw.world());
  EXPECT_TRUE(AdConstants::PolicyAccepted(tw.world()));
  EXPECT_FALSE(tw->prefs().dirty());
  EXPECT_EQ(SavedInt("PrivacyPolicy"), 1);
}

TEST_F(AdConstantsTest, EnablingLogsShowsAShortToastAndSavesAtOnce) {
  AdConstants::EnableLogs(tw.world());
  const auto toasts = svc().osBridge().toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, "Logs Enabled");
  EXPECT_FALSE(toasts[0].isLong);
  EXPECT_TRUE(AdConstants::UseLogs(tw.world()));
  EXPECT_EQ(SavedInt("UseLogs"), 1);
}

// Builds its own world because isEditor goes into the options before construction. The folder,
// registry, resources and backend are declared ahead of the world so that they are destroyed after
// it.
TEST(AdConstantsEditorTest, InsideTheEditorLogsAreAlwaysOn) {
  testing_support::TempFolder data;
  engine::Registry registry;
  engine::Resources resources;
  backend::HeadlessBackend backend;
  engine::WorldOptions options{data.path(), 1};
  options.isEditor = true;
  engine::World editor(registry, resources, backend, options);
  EXPECT_FALSE(editor.prefs().HasKey("UseLogs"));
  EXPECT_TRUE(AdConstants::UseLogs(editor));
  // A stored 2 counts as off in an ordinary world, so a true here comes from editor mode and not
  // from the preference.
  editor.prefs().SetInt("UseLogs", 2);
  EXPECT_TRUE(AdConstants::UseLogs(editor));
}

TEST(AdConstantsUnitsTest, TestUnitsPerFormat) {
  struct Case {
    AdFormat format;
    std::optional<std::string> unit;
  };
  // RewardedInt and the out-of-range 42 must give no unit, not an empty string or some other
  // format's unit.
  for (const Case& c : {
           Case{AdFormat::Banner, "ca-app-pub-3940256099942544/6300978111"},
           Case{AdFormat::MREC, "ca-app-pub-3940256099942544/6300978111"},
           Case{AdFormat::Interstitial, "ca-app-pub-3940256099942544/1033173712"},
           Case{AdFormat::Rewarded, "ca-app-pub-3940256099942544/5224354917"},
           Case{AdFormat::AppOpen, "ca-app-pub-3940256099942544/9257395921"},
           Case{AdFormat::NativeAd, "ca-app-pub-3940256099942544/2247696110"},
           Case{AdFormat::RewardedInt, std::nullopt},
           Case{static_cast<AdFormat>(42), std::nullopt},
       }) {
    SCOPED_TRACE(static_cast<int>(c.format));
    EXPECT_EQ(AdConstants::GetAdmobTestID(c.format), c.unit);
  }
}

TEST_F(AdConstantsTest, TheInternetCheckFollowsTheNetworkSwitch) {
  EXPECT_TRUE(AdConstants::InternetAvailable(tw.world()));
  svc().SetNetwork(false);
  EXPECT_FALSE(AdConstants::InternetAvailable(tw.world()));
  // Switching back shows that the check reads the current state and does not keep the earlier
  // failure.
  svc().SetNetwork(true);
  EXPECT_TRUE(AdConstants::InternetAvailable(tw.world()));
}

TEST_F(AdConstantsTest, TheLoggerForwardsEveryLevelToThePlugin) {
  monetization::MonetizationLogger::Log(tw.world(), "one");
  monetization::MonetizationLogger::LogWarning(tw.world(), "two");
  monetization::MonetizationLogger::LogError(tw.world(), "three");
  // An exception makes two error lines, the text and then the type plus what(), so the four calls
  // here yield five entries.
  monetization::MonetizationLogger::LogException(tw.world(), "four",
                                                 std::invalid_argument("bad value"));
  std::vector<std::pair<std::string, std::string>> calls;
  // Filtering by service alone keeps other bridge calls in the list too; one without a message
  // would show up with empty text and fail the comparison.
  for (const auto& e : svc().events().Entries("os"))
    calls.emplace_back(e.call, e.args.value("message", ""));
  const std::vector<std::pair<std::string, std::string>> expected{
      {"LogMessage", "one"},
      {"LogWarning", "two"},
      {"LogError", "three"},
      {"LogError", "four"},
      {"LogError", "std::invalid_argument: bad value"}};
  EXPECT_EQ(calls, expected);
}

TEST_F(AdConstantsTest, WithoutTheBridgeLinesGoToTheEngineLogAndToastsAreSkipped) {
  serviced_.StopServices();
  monetization::MonetizationLogger::LogError(tw.world(), "kept anyway");
  EXPECT_TRUE(tw->log().Contains("monetization: kept anyway"));
  monetization::MobileToast::Show(tw.world(), "Hello", true);
  EXPECT_TRUE(tw->log().Contains("toast not shown: Hello"));
  // Nothing reports the network as unreachable.
  EXPECT_TRUE(AdConstants::InternetAvailable(tw.world()));
}

// A bridge whose toast fails: the failure goes no further.
class FailingBridge final : public services::OsBridge {
 public:
  void OpenUrl(const std::string&) override {}
  // The other overrides do nothing, so an exception can come from the toast alone.
  void ShowToast(const std::string&, bool) override { throw std::runtime_error("no activity"); }
  bool OpenWifiPicker() override { return false; }
  void LogMessage(const std::string&) override {}
  void LogWarning(const std::string&) override {}
  void LogError(const std::string&) override {}
  std::optional<std::string> GetAdvertisingId() override { return std::nullopt; }
};

TEST_F(AdConstantsTest, AToastThatFailsIsSwallowed) {
  FailingBridge bridge;
  tw->SetService<services::OsBridge>(&bridge);
  EXPECT_NO_THROW(monetization::MobileToast::Show(tw.world(), "Logs Enabled", false));
  // EnableLogs also shows a toast; the flag has to end up set although that toast throws.
  EXPECT_NO_THROW(AdConstants::EnableLogs(tw.world()));
  EXPECT_TRUE(AdConstants::UseLogs(tw.world()));
  // The world outlives this test body and the local bridge does not, so the real bridge goes back
  // in before the local one is destroyed.
  tw->SetService<services::OsBridge>(&svc().osBridge());
}

}  // namespace
