// The simulated notification and review services: notifications fire when the device's
// local time reaches them, only on registered channels; review requests and launches finish
// with the profile's error codes, the launch after its sheet is closed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/platform/services/fixture.h"

namespace {

using namespace services;
using namespace std::chrono_literals;

// Tests two services that work in the background of a game. Notifications are sent to a registered
// channel, gathered, written to notifications.json at the end of the frame and marked as fired
// when the device's local time reaches them. Reviews go through two operations that the test polls
// with IsDone() while it steps: a request that yields the info, and a launch that needs that info.
// Tests that look at the list on disk set dataDir_ before Start(), so that they know its folder.
class EngagementTest : public services_test::ServicesTest {};

TEST_F(EngagementTest, ANotificationFiresWhenTheDevicesClockReachesItsTime) {
  Start();
  svc().notifications().RegisterNotificationChannel(NotificationChannel{
      .id = "channel_id", .name = "Default Channel", .description = "Generic notifications"});
  const auto fireAt = svc().device().LocalTime() + 5s;
  Notification n;
  n.title = "Dovrenna";
  n.fireTime = fireAt;
  const int id = svc().notifications().SendNotification(n, "channel_id");
  EXPECT_GT(id, 0);
  // A channel that was never registered gives -1 in place of an id and schedules nothing, so only
  // one notification is listed below.
  EXPECT_EQ(svc().notifications().SendNotification(n, "other_channel"), -1);
  EXPECT_TRUE(world().log().Contains("notifications: no channel \"other_channel\""));

  // Just short of the 5 seconds; the next 1.2 bring the total to 6.1, well past it.
  test().StepSeconds(4.9);
  auto scheduled = svc().notifications().scheduled();
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_FALSE(scheduled[0].fired);
  test().StepSeconds(1.2);
  EXPECT_TRUE(svc().notifications().scheduled()[0].fired);
  EXPECT_GE(svc().device().LocalTime(), fireAt);
  const auto logged = svc().events().Entries("notifications", "SendNotification");
  // The refused call is in the event log too, after the accepted one.
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].args["fireTime"], LocalTimeText(fireAt));
}

TEST_F(EngagementTest, AListThatCannotBeWrittenIsSaidOnceUntilAWriteSucceeds) {
  testing_support::TempFolder data;
  dataDir_ = data.path();
  Start();
  auto& notifications = svc().notifications();
  notifications.RegisterNotificationChannel(NotificationChannel{.id = "channel_id"});
  Notification n;
  n.title = "Dovrenna";
  n.fireTime = svc().device().LocalTime() + 60s;
  const auto tmp = data.path() / "notifications.json.tmp";
  // A folder at that path keeps a file from being opened there, and the file inside it keeps a
  // plain remove from clearing it away.
  std::filesystem::create_directory(tmp);  // in the way of the temporary file
  std::ofstream(tmp / "inside") << "x";
  const auto said = [&] { return world().log().Count("notifications: cannot write"); };
  for (int i = 0; i < 5; ++i) {
    // Sending still gives an id while the list cannot be written: the failure touches only the
    // file.
    EXPECT_GT(notifications.SendNotification(n, "channel_id"), 0);
    test().Step();
  }
  EXPECT_EQ(said(), 1u);

  // One successful write ends the first run of failures, so the next run is reported again: five
  // failures and then two give two lines, not seven or one.
  std::filesystem::remove_all(tmp);
  notifications.SendNotification(n, "channel_id");
  test().Step();
  EXPECT_TRUE(std::filesystem::exists(data.path() / "notifications.json"));
  std::filesystem::create_directory(tmp);
  std::ofstream(tmp / "inside") << "x";
  for (int i = 0; i < 2; ++i) {
    notifications.SendNotification(n, "channel_id");
    test().Step();
  }
  EXPECT_EQ(said(), 2u);
}

TEST_F(EngagementTest, TheNotificationsOfOneFrameAreListedTogetherAtItsEnd) {
  testing_support::TempFolder data;
  dataDir_ = data.path();
  Start();
  auto& notifications = svc().notifications();
  notifications.RegisterNotificationChannel(NotificationChannel{.id = "channel_id"});
  const auto file = data.path() / "notifications.json";
  const auto listed = [&] {
    std::ifstream in(file);
    // A missing file counts as an empty list.
    return in ? nlohmann::json::parse(in).size() : 0u;
  };
  Notification n;
  n.fireTime = svc().device().LocalTime() + 60s;
  for (const char* title : {"first", "second", "third"}) {
    n.title = title;
    notifications.SendNotification(n, "channel_id");
  }
  EXPECT_FALSE(std::filesystem::exists(file)) << "listed at the end of the frame, not each time";
  test().Step();
  EXPECT_EQ(listed(), 3u);
  // Each write renames a new file over the list: its inode tells one write from another.
  const auto inode = [&] {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
  };
  const auto written = inode();
  test().Step(3);
  EXPECT_EQ(inode(), written) << "nothing new: not written again";

  // A batch still unlisted when the service stops is written then.
  n.title = "fourth";
  notifications.SendNotification(n, "channel_id");
  notifications.Stop();
  // No frame was stepped after the fourth was sent, so only Stop() can have written it.
  EXPECT_EQ(listed(), 4u);
}

TEST_F(EngagementTest, TheDevicesLocalTimeStartsAtTheProfilesAndRunsWithTheClock) {
  profile.device.localTime = std::chrono::local_days{2026y / 3 / 7} + 9h;  // a Saturday
  Start();
  // A minute and a second, so the text must show both the minute and the second moving on from
  // 09:00:00.
  test().StepSeconds(61);
  EXPECT_EQ(LocalTimeText(svc().device().LocalTime()), "2026-03-07T09:01:01");
}

TEST_F(EngagementTest, AReviewFlowFinishesWithTheProfilesErrorCodes) {
  struct Case {
    int requestError;
    int launchError;
  };
  // No error, a request that fails, and a launch that fails after a good request.
  for (const Case& c : {Case{0, 0}, Case{-1, 0}, Case{0, 7}}) {
    SCOPED_TRACE(testing::Message() << c.requestError << " " << c.launchError);
    profile.review = ReviewProfile{c.requestError, c.launchError, 0.5, 2.0};
    Start();
    auto request = svc().review().RequestReviewFlow();
    Step();
    EXPECT_FALSE(request->IsDone());
    ASSERT_TRUE(StepUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(request->Error(), c.requestError);
    if (c.requestError != 0) {
      EXPECT_FALSE(request->Info().has_value());
      // A failed request yields no info, and without it there is nothing to launch.
      continue;
    }
    ASSERT_TRUE(request->Info().has_value());
    auto launch = svc().review().LaunchReviewFlow(*request->Info());
    Step();
    // A launch that is going to fail never opens the sheet.
    EXPECT_EQ(svc().overlays().State().sheets.size(), c.launchError == 0 ? 1u : 0u);
    const double launched = Now();
    ASSERT_TRUE(StepUntil([&] { return launch->IsDone(); }));
    EXPECT_EQ(launch->Error(), c.launchError);
    if (c.launchError == 0) {
      // The sheet stays open for 2.0 s, but launched was read one frame after the launch, so as
      // little as 2.0 - 1/60, about 1.983 s, may be left.
      EXPECT_GE(Now() - launched, 2.0 - services_test::kFrame);
      EXPECT_TRUE(svc().overlays().State().sheets.empty());
    }
  }
}

}  // namespace
