// The weekly notifications: one schedule per installation, two reminders on every weekend of
// the next twelve weeks at the clock time of the first start, with remote or default texts.
#include "engagement/mobile_notification_script.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/prefs.h"
#include "platform/services/services.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace {

using engagement::MobileNotificationScript;
using namespace std::chrono;

// A Monday, 10:00 on the device's clock.
const local_seconds kMonday = local_days{year{2026} / 1 / 5} + hours{10};

// The title given here must never reach a notification: the script overwrites it with the remote
// text or the product name, which the tests of the texts rely on.
constexpr const char* kOneScript = R"({"objects": [
  {"id": "n", "name": "Notifications", "components": [{"type": "MobileNotificationScript",
    "Notification_Title_01": "set in the editor"}]}]})";

// Start has to come first, since tw(), svc() and the helpers built on them dereference the
// optional. Load may be called several times in one test, and each call is a further start of the
// script in the same program, with the same preferences and event log.
class NotificationTest : public ::testing::Test {
 protected:
  // A fresh program with services built from `profile`, the device's clock at `now`.
  void Start(services::Profile profile = {}, std::optional<local_seconds> now = kMonday) {
    // This replaces whatever clock time the given profile carries, so a test that wants another
    // time passes it as the second argument.
    profile.device.localTime = now;
    serviced_.emplace(testing_support::GameServicedOptions({.profile = std::move(profile)}));
  }
  testing_support::TestWorld& tw() { return serviced_->tw(); }
  services::Services& svc() { return serviced_->services(); }
  void Load(const char* name = "Scene1", const char* scene = kOneScript) {
    tw().LoadSceneText(name, scene);
    // One step after loading lets the script do its work of the first frame before a test looks at
    // the results.
    tw().Step();
  }
  std::vector<services::EventEntry> Sent() {
    return svc().events().Entries("notifications", "SendNotification");
  }
  int Flag() { return tw()->prefs().GetInt("NotificationBool"); }

 private:
  std::optional<testing_support::ServicedWorld> serviced_;
};

// The distances are whole days from the day of the start, never zero: the start day itself gets no
// reminder. From a Monday the coming Saturday and Sunday are 5 and 6 days away. From a Saturday
// the first is the next day, Sunday, and the second is the Saturday after, 7 days away.
struct WeekdayCase {
  const char* day;
  int offset;  // from Monday
  int first;   // days to the first notification
  int second;  // days to the second
};

// Later weeks repeat the first pair 7 days on. A start on Saturday, 10 January gives the 11th and
// the 17th, then the 18th and the 24th, so the order stays ascending even where a pair spans two
// weekends.
TEST_F(NotificationTest, SchedulesTwentyFourOnTheComingWeekendDaysForAStartOnAnyDay) {
  const WeekdayCase cases[] = {{"Monday", 0, 5, 6},   {"Tuesday", 1, 4, 5}, {"Wednesday", 2, 3, 4},
                               {"Thursday", 3, 2, 3}, {"Friday", 4, 1, 2},  {"Saturday", 5, 1, 7},
                               {"Sunday", 6, 6, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    services::Profile profile;
    const local_seconds today = kMonday + days{c.offset};
    profile.device.localTime = today;
    // Each weekday gets its own world, because the flag stored by one run would keep the next from
    // scheduling anything.
    testing_support::ServicedWorld serviced{
        testing_support::GameServicedOptions({.profile = profile})};
    testing_support::TestWorld& world = serviced.tw();
    services::Services& services = serviced.services();
    world.LoadSceneText("Scene1", kOneScript);
    world.Step();

    EXPECT_TRUE(world->log().Contains(std::string("Day = ") + c.day));
    const auto sent = services.events().Entries("notifications", "SendNotification");
    ASSERT_EQ(sent.size(), 24u);
    // The entries come in pairs, the first reminder at the even index and the second after it.
    // Week 0 uses entries 0 and 1, and week 11 uses 22 and 23, the last of the 24.
    for (int week = 0; week < 12; ++week) {
      const auto& first = sent[2 * week].args;
      const auto& second = sent[2 * week + 1].args;
      EXPECT_EQ(first["fireTime"], services::LocalTimeText(today + days{c.first + 7 * week}));
      EXPECT_EQ(second["fireTime"], services::LocalTimeText(today + days{c.second + 7 * week}));
      EXPECT_EQ(first["style"], "none");
      EXPECT_EQ(second["style"], "bigText");
      EXPECT_EQ(first["channel"], "channel_id");
      EXPECT_GT(first["id"].get<int>(), 0);
    }
    // Every fire time is on a weekend, at the clock time of the start.
    for (const auto& n : services.notifications().scheduled()) {
      // Rounding down to days gives midnight of the fire date. The weekday is taken from that
      // date, and what remains after subtracting it is the time of day, 10 hours here. This check
      // does not depend on the table of distances above.
      const weekday day{floor<days>(n.notification.fireTime)};
      EXPECT_TRUE(day == Saturday || day == Sunday);
      EXPECT_EQ(n.notification.fireTime - floor<days>(n.notification.fireTime), hours{10});
    }
    EXPECT_EQ(world->prefs().GetInt("NotificationBool"), 1);
  }
}

TEST_F(NotificationTest, EachNotificationHasItsIconsColourAndStyle) {
  Start();
  Load();
  const auto scheduled = svc().notifications().scheduled();
  ASSERT_EQ(scheduled.size(), 24u);
  for (std::size_t i = 0; i < scheduled.size(); ++i) {
    const auto& n = scheduled[i].notification;
    EXPECT_EQ(n.smallIcon, "small_icon");
    EXPECT_EQ(n.largeIcon, "large_icon");
    // Even positions hold the first reminder of a pair, which has no style, and odd ones the
    // second, with the big text.
    EXPECT_EQ(n.style, i % 2 == 0 ? services::NotificationStyle::None
                                  : services::NotificationStyle::BigText);
    // The colour is optional and is dereferenced on the next line, so the test must stop here if
    // it is missing.
    ASSERT_TRUE(n.color.has_value());
    EXPECT_EQ(*n.color, (engine::Color{0.0f, 0.67f, 1.0f, 1.0f}));
  }
}

TEST_F(NotificationTest, TheListOfScheduledNotificationsIsKeptInTheDataFolder) {
  Start();
  Load();
  std::ifstream in(tw().dataDir() / "notifications.json");
  // Stops the test when the file is missing, since parsing an empty stream would throw.
  ASSERT_TRUE(in.good());
  const auto list = nlohmann::json::parse(in);
  ASSERT_EQ(list.size(), 24u);
  // The id is copied from the list itself, so any value passes, while the comparison of whole
  // objects still demands exactly these five keys.
  EXPECT_EQ(list[0], (nlohmann::json{{"id", list[0]["id"]},
                                     {"channel", "channel_id"},
                                     {"title", "Dovrenna"},
                                     {"text", "Dovrenna"},
                                     {"fireTime", services::LocalTimeText(kMonday + days{5})}}));
  // The last entry is the second reminder of week 11: 6 days to the first Sunday plus 11 times 7,
  // which is 83 days after the start.
  EXPECT_EQ(list[23]["fireTime"], services::LocalTimeText(kMonday + days{6 + 77}));
  // Nothing may remain under the temporary name once the list stands under its final one.
  EXPECT_FALSE(std::filesystem::exists(tw().dataDir() / "notifications.json.tmp"));
}

// Any value but zero counts as already scheduled, negative ones included. The stored number is
// left as it was and not set to 1, which the last expectation checks.
TEST_F(NotificationTest, ASetFlagSchedulesNothingAndOnlyRegistersTheChannel) {
  for (const int stored : {1, 2, -1}) {
    SCOPED_TRACE(stored);
    testing_support::ServicedWorld serviced{testing_support::GameServicedOptions()};
    testing_support::TestWorld& world = serviced.tw();
    services::Services& services = serviced.services();
    world->prefs().SetInt("NotificationBool", stored);
    world.LoadSceneText("Scene1", kOneScript);
    world.Step();
    EXPECT_EQ(services.events().Count("notifications", "RegisterNotificationChannel"), 1u);
    EXPECT_EQ(services.events().Count("notifications", "SendNotification"), 0u);
    EXPECT_EQ(world->prefs().GetInt("NotificationBool"), stored);
  }
}

// Both scenes run in one program, so the second script finds the flag that the first one stored.
// The counts cover the whole run: the reminders stay at 24, while the channel is registered at
// each start and reaches 2.
TEST_F(NotificationTest, ALaterStartAfterSchedulingAddsNothing) {
  Start();
  Load("Scene1");
  ASSERT_EQ(Sent().size(), 24u);
  Load("Scene2");
  EXPECT_EQ(Sent().size(), 24u);
  EXPECT_EQ(svc().events().Count("notifications", "RegisterNotificationChannel"), 2u);
}

TEST_F(NotificationTest, TitlesAndTextsAreTheProductNameWithoutRemoteKeys) {
  Start();
  Load();
  auto& script = *tw().Object("Notifications").GetComponent<MobileNotificationScript>();
  // Going through pointers to the four fields checks the script's own values, among them the first
  // title, which the scene had set to something else. The loop after it checks what was really
  // scheduled.
  for (const auto* field : {&script.Notification_Title_01, &script.Notification_Text_01,
                            &script.Notification_Title_02, &script.Notification_Text_02})
    EXPECT_EQ(*field, "Dovrenna");
  for (const auto& n : svc().notifications().scheduled()) {
    EXPECT_EQ(n.notification.title, "Dovrenna");
    EXPECT_EQ(n.notification.text, "Dovrenna");
  }
}

// Notification_Title_02 is left out on purpose. It alone falls back to the product name, which
// shows that a missing key does not discard the other remote texts.
TEST_F(NotificationTest, RemoteTextsReplaceTheDefaultsKeyByKey) {
  services::Profile profile;
  profile.remoteSettings.texts = {{"Notification_Title_01", "Bake time!"},
                                  {"Notification_Text_01", "Your oven is warm."},
                                  {"Notification_Text_02", "A customer is waiting."}};
  Start(profile);
  Load();
  auto& script = *tw().Object("Notifications").GetComponent<MobileNotificationScript>();
  EXPECT_EQ(script.Notification_Title_01, "Bake time!");
  EXPECT_EQ(script.Notification_Text_01, "Your oven is warm.");
  EXPECT_EQ(script.Notification_Title_02, "Dovrenna");
  EXPECT_EQ(script.Notification_Text_02, "A customer is waiting.");
  const auto scheduled = svc().notifications().scheduled();
  ASSERT_EQ(scheduled.size(), 24u);
  // Entry 0 is the first reminder of a pair and carries the 01 texts; entry 1 is the second and
  // carries the 02 texts, here a default title with a remote text.
  EXPECT_EQ(scheduled[0].notification.title, "Bake time!");
  EXPECT_EQ(scheduled[0].notification.text, "Your oven is warm.");
  EXPECT_EQ(scheduled[1].notification.title, "Dovrenna");
  EXPECT_EQ(scheduled[1].notification.text, "A customer is waiting.");
}

TEST_F(NotificationTest, TheChannelIsRegisteredWithItsSettings) {
  Start();
  Load();
  const auto entries = svc().events().Entries("notifications", "RegisterNotificationChannel");
  ASSERT_EQ(entries.size(), 1u);
  // An ordered_json keeps its keys in the order written, and that order counts when two of them
  // are compared. The empty pattern is spelled as array(), because empty braces would give null
  // instead.
  nlohmann::ordered_json expected = {{"id", "channel_id"},
                                     {"name", "Default Channel"},
                                     {"description", "Generic notifications"},
                                     {"importance", "default"},
                                     {"group", ""},
                                     {"canShowBadge", false},
                                     {"enableLights", false},
                                     {"enableVibration", false},
                                     {"canBypassDnd", false},
                                     {"vibrationPattern", nlohmann::ordered_json::array()},
                                     {"lockScreenVisibility", "private"}};
  EXPECT_EQ(entries[0].args, expected);
  // The channel comes before the first notification.
  const auto all = svc().events().Entries("notifications");
  // Guards the access to the first entry below.
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0].call, "RegisterNotificationChannel");
}

TEST_F(NotificationTest, WithoutTheServiceAWarningAndTheFlagStaysClearForTheNextStart) {
  Start();
  // Only the world's link to the service is removed. The service object still belongs to svc(), so
  // the same one can be handed back further down.
  tw()->SetService<services::Notifications>(nullptr);
  Load("Scene1");
  EXPECT_TRUE(tw()->log().Contains("no notification service"));
  EXPECT_EQ(Flag(), 0);
  EXPECT_EQ(svc().events().Count("notifications", "RegisterNotificationChannel"), 0u);

  tw()->SetService<services::Notifications>(&svc().notifications());
  // A new scene is needed because the script looks for the service when it starts. As the failed
  // attempt left the flag at 0, this start schedules the full 24.
  Load("Scene2");
  EXPECT_EQ(Sent().size(), 24u);
  EXPECT_EQ(Flag(), 1);
}

// Two scripts in one scene both start, but the first holds the instance pointer and has stored the
// flag by the time the second looks, so there are 24 reminders and not 48.
TEST_F(NotificationTest, TheFirstStartedInstanceStaysUntilItsSceneIsGone) {
  Start();
  Load("Scene1", R"({"objects": [
    {"id": "a", "name": "First", "components": [{"type": "MobileNotificationScript"}]},
    {"id": "b", "name": "Second", "components": [{"type": "MobileNotificationScript"}]}]})");
  auto* first = tw().Object("First").GetComponent<MobileNotificationScript>();
  EXPECT_EQ(MobileNotificationScript::instance.get(), first);
  // A duplicate is kept; scheduling still happened once.
  EXPECT_NE(tw().Object("Second").GetComponent<MobileNotificationScript>(), nullptr);
  EXPECT_EQ(Sent().size(), 24u);

  // This load removes Scene1 and its scripts, so the pointer named first must not be used after
  // it. The instance pointer is free again and goes to the new scene's script.
  Load("Scene2");
  EXPECT_EQ(MobileNotificationScript::instance.get(),
            tw().Object("Notifications").GetComponent<MobileNotificationScript>());
}

}  // namespace
