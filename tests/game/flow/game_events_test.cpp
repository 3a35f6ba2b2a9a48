// The gameplay events: what a scene reports when it starts and is left, the names built
// from the editor's texts, the app-analytics gate with its dropped and failing events, and
// the standard events of the one gate component kept across loads.
#include "game/flow/game_events.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "game/flow/firebase_initialize.h"
#include "game/flow/game_manager.h"
#include "monetization/ads/analytics_manager.h"
#include "monetization/ads/firebase_manager.h"
#include "platform/engine/world.h"
#include "platform/services/services.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace {

using game::FirebaseInitialize;
using game::GameEvents;
using monetization::FirebaseManager;

// Loads small JSON scenes, lets their components send events, and reads back what reached the
// analytics services from one recorded list. Most checks take Mark() just before the action and
// pass it to Sent(), so traffic from set-up is left out and the order between the two services is
// compared as well. The readiness flag FirebaseManager::hasInitialized is static and outlives a
// test, so the fixture resets the analytics state on both sides. A test that skips
// MakeAppAnalyticsReady() runs with the app-analytics gate closed unless it sets the flag itself.
class GameEventsTest : public ::testing::Test {
 protected:
  // The body runs after the members are built, so state left by building the serviced world is
  // reset too.
  GameEventsTest() { monetization::ResetAnalyticsState(); }
  ~GameEventsTest() override { monetization::ResetAnalyticsState(); }

  // Initialization is not assumed to finish within the call, so the world is stepped until the
  // flag turns true. A failing ASSERT in here returns from this helper alone; the calling test
  // still goes on.
  void MakeAppAnalyticsReady() {
    FirebaseManager::Initialize(tw.world());
    ASSERT_TRUE(tw.StepUntil([] { return FirebaseManager::hasInitialized.load(); }));
  }
  // The events sent since `from`, in order: "app:<name>", "design:<id>" or
  // "progression:<status>:<name>".
  std::vector<std::string> Sent(std::size_t from = 0) {
    // Entries other than the three recognised calls are skipped, so they never appear in the
    // result. A `from` at the end of the list gives an empty vector.
    std::vector<std::string> out;
    const auto entries = svc.events().Entries();
    for (std::size_t i = from; i < entries.size(); ++i) {
      const auto& e = entries[i];
      if (e.svc == "analytics" && e.call == "LogEvent") {
        out.push_back("app:" + e.args["name"].get<std::string>());
        // Checked for each app event collected, so a test that calls Sent() also asserts that its
        // app events carry no parameters.
        EXPECT_TRUE(e.args["parameters"].empty());
      } else if (e.svc == "game_analytics" && e.call == "AddDesignEvent") {
        out.push_back("design:" + e.args["eventId"].get<std::string>());
        EXPECT_FALSE(e.args.contains("value"));
      } else if (e.svc == "game_analytics" && e.call == "AddProgressionEvent") {
        out.push_back("progression:" + e.args["status"].get<std::string>() + ":" +
                      e.args["progression"].get<std::string>());
      }
    }
    return out;
  }
  // Counts entries of all services, not just the analytics ones, because Sent() uses the number as
  // an index into that same list.
  std::size_t Mark() { return svc.events().Entries().size(); }

  // Has to stay declared before tw and svc: members are initialised in declaration order, and both
  // references are taken from it.
  testing_support::ServicedWorld serviced_{testing_support::GameServicedOptions()};
  testing_support::TestWorld& tw = serviced_.tw();
  services::Services& svc = serviced_.services();
};

// "Quiet" has a start text but no flag, so its "never" must be missing from the result: the text
// alone sends nothing.
TEST_F(GameEventsTest, StartSendsTheStartEventThenTheSceneAsCompletedProgression) {
  MakeAppAnalyticsReady();
  const auto mark = Mark();
  tw.LoadSceneText("Scene4", R"({"objects": [
    {"id": "ev", "name": "Events", "components": [{"type": "GameEvents",
      "DesignEventStart": "fruit start", "isDesignEventShowingOnStart": true,
      "isPrgessionStart": true}]},
    {"id": "quiet", "name": "Quiet", "components": [{"type": "GameEvents",
      "DesignEventStart": "never"}]}
  ]})");
  // The two reports differ in order: the start event goes to app analytics first and then out as a
  // design event, while the scene's progression event precedes the app event with the scene's
  // name.
  EXPECT_EQ(Sent(mark), (std::vector<std::string>{"app:fruit start", "design:fruit start",
                                                  "progression:Complete:Scene4", "app:Scene4"}));
  EXPECT_TRUE(tw->log().Contains("Logging a progress event.fruit start"));
  EXPECT_TRUE(tw->log().Contains("Logging a progress event.Scene4"));
}

// Each row takes its own mark, so a row is judged by its own two events and not by those of
// earlier rows.
TEST_F(GameEventsTest, NamesAreBuiltFromTheEditorTextsAndSentToBothServices) {
  MakeAppAnalyticsReady();
  tw.LoadSceneText("Scene2", R"({"objects": [
    {"id": "ev", "name": "Events", "components": [{"type": "GameEvents",
      "DesignEventComplete": "cream done"}]}
  ]})");
  struct Case {
    const char* op;
    std::string arg;
    std::string sent;
  };
  // SubmitEvents drops spaces wherever they stand, not just at the ends: " milk  poured " loses
  // four and becomes "milkpoured", while a tab is kept. Both free-style names remove spaces too
  // and put "freestyle_" in front. DesignEventWithStr leaves its text as it is, and
  // DesignEventCompleteFun takes no argument and sends the component's own DesignEventComplete.
  const Case cases[] = {
      {"SubmitEvents", " milk  poured ", "milkpoured"},
      {"SubmitEvents", "tab\tstays  here", "tab\tstayshere"},
      {"SubmitEventsFreeStyle", "two words", "freestyle_twowords"},
      {"SubmitEventsFingerFreeStlye", "two words", "freestyle_twowords"},
      {"DesignEventWithStr", "two words", "two words"},
      {"DesignEventCompleteFun", "", "cream done"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + "(" + c.arg + ")");
    const auto mark = Mark();
    // An empty `arg` stands for an op without a parameter and selects the other SendMessage form.
    const int ran = c.arg.empty() ? tw.Object("Events").SendMessage(c.op)
                                  : tw.Object("Events").SendMessage(c.op, c.arg);
    ASSERT_EQ(ran, 1);
    EXPECT_EQ(Sent(mark), (std::vector<std::string>{"app:" + c.sent, "design:" + c.sent}));
  }
}

TEST_F(GameEventsTest, LeavingTheSceneSendsTheCompletionEventWhenAsked) {
  MakeAppAnalyticsReady();
  tw.LoadSceneText("Scene5", R"({"objects": [
    {"id": "a", "name": "Reporting", "components": [{"type": "GameEvents",
      "DesignEventComplete": "oven done", "isDesingEventComplateOnDisable": true}]},
    {"id": "b", "name": "Silent", "components": [{"type": "GameEvents",
      "DesignEventComplete": "not sent"}]}
  ]})");
  const auto mark = Mark();
  // Loading another scene is what takes the first one's components out of use; no completion
  // method is called by hand. "Silent" has a completion text but lacks the flag, so "not sent"
  // must not appear.
  tw.LoadSceneText("Scene6", R"({"objects": []})");
  EXPECT_EQ(Sent(mark), (std::vector<std::string>{"app:oven done", "design:oven done"}));
  EXPECT_FALSE(GameEvents::Instance.live());
}

// MakeAppAnalyticsReady() is left out on purpose here, so the flag is still false. Sent() starts
// at 0 and covers the whole run: the progression event arrives without its "app:Scene3" partner,
// and "early bird" arrives as the design event "earlybird" alone.
TEST_F(GameEventsTest, BeforeAppAnalyticsIsReadyOnlyTheGameAnalyticsEventGoesOut) {
  tw.LoadSceneText("Scene3", R"({"objects": [
    {"id": "ev", "name": "Events", "components": [{"type": "GameEvents", "isPrgessionStart": true}]}
  ]})");
  tw.Object("Events").GetComponent<GameEvents>()->SubmitEvents("early bird");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"progression:Complete:Scene3", "design:earlybird"}));
  EXPECT_FALSE(tw->log().Contains("Logging a progress event."));
}

// An app-analytics service whose every call fails.
class FailingAnalytics final : public services::AppAnalytics {
 public:
  void CheckAndFixDependencies(std::function<void(services::DependencyStatus)>) override {}
  void SetLogLevel(services::AnalyticsLogLevel) override {}
  void SetAnalyticsCollectionEnabled(bool) override {}
  void SetConsent(
      const std::map<services::AnalyticsConsentType, services::AnalyticsConsentStatus>&) override {}
  void LogEvent(const std::string& name,
                const std::vector<services::AnalyticsParameter>&) override {
    // LogEvent is the override that throws; the others do nothing. The event name in the message
    // tells which call failed.
    throw std::runtime_error("analytics down: " + name);
  }
  void ResetAnalyticsData() override {}
};

TEST_F(GameEventsTest, AFailingAppAnalyticsCallIsSwallowedOnlyByTheGameEventGate) {
  tw.LoadSceneText("Scene7", R"({"objects": [
    {"id": "ev", "name": "Events", "components": [{"type": "GameEvents"}]}
  ]})");
  FailingAnalytics failing;
  tw->SetService<services::AppAnalytics>(&failing);
  // Set by hand to open the gate without running initialization. With the flag false, the event
  // would stop at the gate and the throwing service would not be reached.
  FirebaseManager::hasInitialized = true;

  const auto mark = Mark();
  EXPECT_NO_THROW(tw.Object("Events").GetComponent<GameEvents>()->DesignEventWithStr("box"));
  EXPECT_EQ(Sent(mark), (std::vector<std::string>{"design:box"}));
  // The direct call has no such catch, so the exception comes out to the caller. Code that uses it
  // must be ready for that.
  EXPECT_THROW(FirebaseInitialize::LogEvent(tw.world(), "InAppReview"), std::runtime_error);
  // `failing` is a local and is destroyed before the fixture's world, so the world must not be
  // left pointing at it.
  tw->SetService<services::AppAnalytics>(&svc.analytics());
}

// Loading the same scene twice brings in a second gate component. The count of one together with
// the unchanged pointer shows that the newcomer went away and the first stayed.
TEST_F(GameEventsTest, TheGateIsKeptOnceAndItsStandardEventsNeedNoReadiness) {
  const char* scene = R"({"objects": [
    {"id": "gate", "name": "AnalyticsGate", "components": [{"type": "FirebaseInitialize"}]}
  ]})";
  tw.LoadSceneText("HomePage", scene);
  FirebaseInitialize* first = FirebaseInitialize::Instance.get();
  ASSERT_NE(first, nullptr);
  tw.LoadSceneText("HomePage", scene);
  EXPECT_EQ(tw->FindObjectsOfType<FirebaseInitialize>(true).size(), 1u);
  EXPECT_EQ(FirebaseInitialize::Instance.get(), first);

  struct Case {
    const char* op;
    const char* line;
    const char* call;
    const char* args;
  };
  const Case cases[] = {
      {"AnalyticsScore", "Logging a post-score event.", "LogEvent",
       R"({"name":"post_score","parameters":{"score":42}})"},
      {"AnalyticsGroupJoin", "Logging a group join event.", "LogEvent",
       R"({"name":"join_group","parameters":{"group_id":"spoon_welders"}})"},
      {"AnalyticsLevelUp", "Logging a level up event.", "LogEvent",
       R"({"name":"level_up","parameters":{"level":5,"character":"mrspoon","hit_accuracy":3.14}})"},
      {"ResetAnalyticsData", "Reset analytics data.", "ResetAnalyticsData", "{}"},
  };
  // Guards the point of the table: if the flag were already true, the rows would not show that
  // these events go out without readiness.
  ASSERT_FALSE(FirebaseManager::hasInitialized.load());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    ASSERT_EQ(tw.Object("AnalyticsGate").SendMessage(c.op), 1);
    EXPECT_TRUE(tw->log().Contains(c.line));
    // Three rows share the call "LogEvent", so the newest matching entry is compared; the first
    // would still be the score event in the later rows.
    const auto entries = svc.events().Entries("analytics", c.call);
    ASSERT_FALSE(entries.empty());
    // The comparison is on dumped text, so key order and number format count: "level" has to come
    // before "character", and 3.14 has to print as exactly that.
    EXPECT_EQ(entries.back().args.dump(), c.args);
  }
}

}  // namespace
