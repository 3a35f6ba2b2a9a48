// Consent gathering: the form in the EEA answered either way, no form elsewhere, the SDK's
// errors, the two time-outs on real time and the late second completion, the purpose check
// and the stored flags.
#include "monetization/consent/admob_consent_controller.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "tests/monetization/consent/consent_fixture.h"

namespace {

using consent_test::ConsentTest;
using monetization::AdmobConsentController;
using Outcomes = std::vector<std::optional<std::string>>;

// Runs consent gathering from request to stored result. A case shapes the fixture's profile, which
// sets how the consent service answers, then calls Start, Gather to begin, and steps time past the
// service's delays. Results show in two places: the manager's record of outcomes, waiting and
// applied consent, and the stored UMP_ flags. An outcome without a value means success, one with
// text an error or a time-out. A time-out completes the gathering without cancelling it, so one
// Gather may complete twice.
TEST_F(ConsentTest, FirstLaunchInTheEeaShowsTheFormAndStoresTheAnswer) {
  struct Case {
    bool consents;
    int personalized;
  };
  for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.consents ? "consents" : "refuses");
    profile.consent.answerConsent = c.consents;
    Start();
    Gather();
    EXPECT_TRUE(controller().isLoading());
    tw().StepSeconds(0.6);  // the update has answered: a form is needed
    EXPECT_EQ(manager().autoShow, std::vector<bool>{false});
    EXPECT_EQ(svc().events().Count("consent", "LoadAndShowConsentFormIfRequired"), 1u);
    // The allowance grows from five seconds for the update to ten once a form is up.
    EXPECT_EQ(controller().duration, 10);
    EXPECT_FALSE(manager().waited);
    // -1 stands for an absent key: ads may not start while the form is open.
    EXPECT_EQ(Pref("UMP_initializeAds"), -1);

    tw().StepSeconds(2.4);  // the user has answered
    EXPECT_EQ(manager().outcomes, Outcomes{std::nullopt});
    EXPECT_TRUE(manager().waited);
    EXPECT_FALSE(controller().isLoading());
    EXPECT_EQ(Pref("UMP_initializeAds"), 1);
    // A refusal changes the personalisation flag alone; UMP_initializeAds is 1 either way, so ads
    // may still start.
    EXPECT_EQ(Pref("UMP_isPersonalized"), c.personalized);
    EXPECT_EQ(Pref("UMP_isEurArea"), 1);
    EXPECT_TRUE(controller().CanInitializeAds());
    const std::string purposes = c.consents ? "11111111111" : "00000000000";
    EXPECT_EQ(MonetizationLines(),
              std::vector<std::string>{"PurposeConsents = " + purposes + ", gdprApplies = 1"});
    // The caller's code ran before the controller stored its flag.
    EXPECT_EQ(manager().initializeAdsSeen(), std::vector<int>{-1});
    // Answered while the start-up waits: the start-up applies it, not the answer.
    EXPECT_EQ(manager().applied, 0);
  }
}

TEST_F(ConsentTest, WithoutAFormToShowConsentCompletesAtOnceAndKeepsTheDefaults) {
  struct Case {
    const char* what;
    bool eea;
    bool formRequired;
  };
  // formRequired stays true outside the EEA to show that the region alone is enough to skip the
  // form.
  for (const Case& c :
       {Case{"outside the EEA", false, true}, Case{"no form needed", true, false}}) {
    SCOPED_TRACE(c.what);
    profile.consent.eea = c.eea;
    profile.consent.formRequired = c.formRequired;
    Start();
    Gather();
    tw().StepSeconds(0.6);
    EXPECT_EQ(manager().outcomes, Outcomes{std::nullopt});
    EXPECT_TRUE(manager().waited);
    EXPECT_TRUE(manager().autoShow.empty());
    EXPECT_EQ(svc().events().Count("consent", "LoadAndShowConsentFormIfRequired"), 0u);
    EXPECT_EQ(Pref("UMP_initializeAds"), 1);
    // The key is left absent rather than written as 1; the reader below still answers true because
    // absent counts as granted.
    EXPECT_FALSE(tw()->prefs().HasKey("UMP_isPersonalized"));
    EXPECT_TRUE(AdmobConsentController::isPersonalized(tw().world()));
    EXPECT_FALSE(AdmobConsentController::isEurArea(tw().world()));
    EXPECT_TRUE(MonetizationLines().empty());  // no purpose check
  }
}

TEST_F(ConsentTest, SdkErrorsCompleteWithTheirMessageAndLeaveTheFlags) {
  struct Case {
    const char* what;
    bool updateFails;
    std::string message;
  };
  for (const Case& c : {Case{"update", true, "Consent UpdateError : Network down"},
                        Case{"form", false, "Consent ShowError : Network down"}}) {
    SCOPED_TRACE(c.what);
    // The profile is kept from case to case, so both errors are cleared before the conditional
    // below picks the one to set.
    profile.consent.updateError.reset();
    profile.consent.formError.reset();
    (c.updateFails ? profile.consent.updateError : profile.consent.formError) =
        services::ServiceErrorProfile{2, "Network down"};
    Start();
    // Zero differs from what an absent key reads as, so an error path that erased or granted the
    // flag would show.
    tw()->prefs().SetInt("UMP_isPersonalized", 0);
    Gather();
    tw().StepSeconds(1);
    EXPECT_EQ(manager().outcomes, Outcomes{c.message});
    EXPECT_TRUE(manager().waited);
    // An error does not block ads: the flag is stored just as after a success.
    EXPECT_EQ(Pref("UMP_initializeAds"), 1);
    EXPECT_EQ(Pref("UMP_isPersonalized"), 0);
    EXPECT_EQ(Pref("UMP_isEurArea"), -1);
  }
  profile.consent.updateError.reset();
  profile.consent.formError.reset();
}

// Both time-outs count real time: stopping the game's clock changes nothing.
TEST_F(ConsentTest, NoConsentInformationWithinFiveSecondsTimesOut) {
  // Scale 0 stops game time, so a wait counted in scaled time would not end.
  for (float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE(scale);
    // Outside the EEA the late answer needs no form, so it completes as soon as it arrives.
    profile.consent.eea = false;
    profile.consent.updateDelay = 7;
    Start();
    tw()->time().SetTimeScale(scale);
    Gather();
    // 4.9 seconds is inside the limit and 5.1 past it. The update's answer is due at 7, and the
    // last step ends at 7.1.
    tw().StepSeconds(4.9);
    EXPECT_TRUE(manager().outcomes.empty());
    EXPECT_FALSE(manager().waited);
    tw().StepSeconds(0.2);
    EXPECT_EQ(manager().outcomes,
              Outcomes{"Consent Timeout : Failed to get consent info within 5 seconds."});
    EXPECT_TRUE(manager().waited);
    EXPECT_FALSE(controller().isLoading());
    // Unlike an SDK error, which leaves these flags alone, a time-out stores 0 for both.
    EXPECT_EQ(Pref("UMP_isPersonalized"), 0);
    EXPECT_EQ(Pref("UMP_isEurArea"), 0);
    EXPECT_EQ(Pref("UMP_initializeAds"), 1);
    // The late answer still completes.
    tw().StepSeconds(2);
    EXPECT_EQ(manager().outcomes.size(), 2u);
    EXPECT_EQ(manager().outcomes.back(), std::nullopt);
  }
}

TEST_F(ConsentTest, AFormNotAnsweredWithinTenSecondsTimesOutAndALateAnswerCompletesAgain) {
  for (float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE(scale);
    // The update answers by 0.55, so the form's limit ends by 10.55: at 10.45 it is still open, at
    // 10.65 it has passed. The user's answer, 14 seconds after the form, comes before the last
    // step ends at 15.15.
    profile.consent.answerAfter = 14;
    Start();
    tw()->time().SetTimeScale(scale);
    Gather();
    tw().StepSeconds(0.55);  // the update answered; the ten seconds start now
    ASSERT_EQ(manager().autoShow, std::vector<bool>{false});
    tw().StepSeconds(9.9);
    EXPECT_TRUE(manager().outcomes.empty());
    tw().StepSeconds(0.2);
    EXPECT_EQ(manager().outcomes,
              Outcomes{"Consent Timeout : Failed to get consent info within 10 seconds."});
    EXPECT_TRUE(manager().waited);
    EXPECT_EQ(Pref("UMP_isPersonalized"), 0);
    EXPECT_EQ(Pref("UMP_isEurArea"), 0);
    EXPECT_EQ(Pref("UMP_initializeAds"), 1);

    EXPECT_EQ(manager().applied, 0);

    tw().StepSeconds(4.5);  // the user answers the form at last
    EXPECT_EQ(manager().outcomes,
              (Outcomes{"Consent Timeout : Failed to get consent info within 10 seconds.",
                        std::nullopt}));
    EXPECT_EQ(Pref("UMP_isPersonalized"), 1);
    EXPECT_EQ(Pref("UMP_isEurArea"), 1);
    // Nobody waits for it any more: the answer is applied to the networks by itself.
    EXPECT_EQ(manager().applied, 1);
    // The second completion sees the 1 that the time-out stored, where the first ran before a
    // value was written.
    EXPECT_EQ(manager().initializeAdsSeen(), (std::vector<int>{-1, 1}));
  }
}

// A frame's unscaled time stops at a third of a second; stalled frames still count in full.
TEST_F(ConsentTest, StalledFramesCountTheRealTimeTheyTook) {
  struct Case {
    bool form;   // the update answers and the form waits for the user
    int frames;  // one-second frames after which the wait times out
    const char* message;
  };
  for (const Case& c :
       {Case{false, 6, "Consent Timeout : Failed to get consent info within 5 seconds."},
        Case{true, 12, "Consent Timeout : Failed to get consent info within 10 seconds."}}) {
    SCOPED_TRACE(c.message);
    // The first case keeps the update silent for 30 seconds; the second answers it in 0.5 and
    // leaves the form unanswered for good.
    profile.consent.eea = c.form;
    profile.consent.updateDelay = c.form ? 0.5 : 30;
    profile.consent.answerAfter = std::nullopt;
    Start();
    tw().backend().SetFrameSeconds(1);
    Gather();
    // If the wait summed unscaled frame time, capped at a third of a second, six frames would
    // count as 2 seconds and twelve as 4, and neither limit would be reached.
    tw().Step(c.frames - 1);
    EXPECT_TRUE(manager().outcomes.empty());
    tw().Step();
    EXPECT_EQ(manager().outcomes, Outcomes{c.message});
  }
}

TEST_F(ConsentTest, ALaterLaunchDoesNotWaitEvenWhenTheFormShowsAgain) {
  Start();
  // A stored 1 is what makes this a later launch: the wait is released in Gather itself, before a
  // frame is stepped.
  tw()->prefs().SetInt("UMP_initializeAds", 1);
  tw()->prefs().DeleteKey("IABTCF_PurposeConsents");  // the SDK asks again
  Gather();
  EXPECT_TRUE(manager().waited);
  tw().StepSeconds(3);
  EXPECT_EQ(manager().autoShow, std::vector<bool>{false});
  EXPECT_EQ(manager().outcomes, Outcomes{std::nullopt});
  EXPECT_EQ(Pref("UMP_isPersonalized"), 1);
}

TEST_F(ConsentTest, ThePurposeCheckGrantsPersonalisationOnlyForTheNeededPurposes) {
  struct Case {
    const char* purposes;
    int gdprApplies;
    int personalized;
    int eurArea;
  };
  // The first character is purpose 1, so 1111110111 refuses the seventh. Refusing 1, 7 or 10
  // withdraws personalisation, while refusing 5 does not; the string also needs at least ten
  // characters.
  for (const Case& c : {
           Case{"1111111111", 1, 1, 1},   // ten, all granted
           Case{"1111011111", 1, 1, 1},   // purpose 5 refused: not needed
           Case{"1111110111", 1, 0, 1},   // purpose 7 refused
           Case{"1111111110", 1, 0, 1},   // purpose 10 refused
           Case{"0111111111", 1, 0, 1},   // purpose 1 refused
           Case{"111111111", 1, 0, 1},    // nine characters never do
           Case{"", 1, 0, 1},             // nothing written
           Case{"11111111111", 0, 1, 0},  // the GDPR does not apply
           Case{"11111111111", 2, 1, 0},  // only exactly 1 means it applies
       }) {
    SCOPED_TRACE(std::string(c.purposes) + " / " + std::to_string(c.gdprApplies));
    profile.consent.tcfConsent = services::TcfValues{c.purposes, c.gdprApplies};
    Start();
    Gather();
    tw().StepSeconds(3);
    ASSERT_EQ(manager().outcomes, Outcomes{std::nullopt});
    EXPECT_EQ(Pref("UMP_isPersonalized"), c.personalized);
    EXPECT_EQ(Pref("UMP_isEurArea"), c.eurArea);
    EXPECT_EQ(AdmobConsentController::isPersonalized(tw().world()), c.personalized == 1);
    EXPECT_EQ(AdmobConsentController::isEurArea(tw().world()), c.eurArea == 1);
  }
}

TEST_F(ConsentTest, TheStoredFlagsCountOnlyAnExactOne) {
  Start();
  EXPECT_TRUE(AdmobConsentController::isPersonalized(tw().world()));  // absent reads 1
  EXPECT_FALSE(AdmobConsentController::isEurArea(tw().world()));
  EXPECT_FALSE(controller().CanInitializeAds());
  // -1 shows that a stored number is not taken for an absent key, which for personalisation would
  // read as granted.
  for (int stored : {0, 2, -1}) {
    SCOPED_TRACE(stored);
    tw()->prefs().SetInt("UMP_isPersonalized", stored);
    tw()->prefs().SetInt("UMP_isEurArea", stored);
    tw()->prefs().SetInt("UMP_initializeAds", stored);
    EXPECT_FALSE(AdmobConsentController::isPersonalized(tw().world()));
    EXPECT_FALSE(AdmobConsentController::isEurArea(tw().world()));
    EXPECT_FALSE(controller().CanInitializeAds());
  }
  tw()->prefs().SetInt("UMP_isPersonalized", 1);
  tw()->prefs().SetInt("UMP_isEurArea", 1);
  tw()->prefs().SetInt("UMP_initializeAds", 1);
  EXPECT_TRUE(AdmobConsentController::isPersonalized(tw().world()));
  EXPECT_TRUE(AdmobConsentController::isEurArea(tw().world()));
  EXPECT_TRUE(controller().CanInitializeAds());
}

TEST_F(ConsentTest, DebugConsentAsksAsATestDeviceInTheEea) {
  profile.consent.eea = false;
  Start();
  const std::string& id = controller().TestDeviceID;
  ASSERT_EQ(id.size(), 33u);
  EXPECT_EQ(id.back(), '_');
  // Digits and upper-case A to F pass. The cast is needed because the ctype functions are
  // undefined for negative char values.
  for (std::size_t i = 0; i < 32; ++i)
    EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(id[i])) &&
                !std::islower(static_cast<unsigned char>(id[i])))
        << id;

  Gather(/*debugConsent=*/true, /*targetUnderAge=*/true);
  const auto requests = svc().events().Entries("consent", "RequestConsentInfoUpdate");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].args["tagForUnderAgeOfConsent"], true);
  EXPECT_EQ(requests[0].args["debugGeography"], "EEA");
  EXPECT_EQ(requests[0].args["testDevices"], 1);
  // The profile says outside the EEA, so a form can appear here only through the debug request.
  tw().StepSeconds(0.6);
  EXPECT_EQ(manager().autoShow, std::vector<bool>{false});  // treated as inside the EEA

  // The second request goes out with debugging off, which shows that the earlier setting does not
  // carry over.
  Gather(false, false);
  EXPECT_EQ(svc().events().Entries("consent", "RequestConsentInfoUpdate")[1].args["debugGeography"],
            "disabled");
}

TEST_F(ConsentTest, WithoutTheConsentServiceTheGatheringStillCompletes) {
  Start();
  StopServices();
  Gather();
  // With no service there is no delay to wait for: one frame completes the gathering, and ads may
  // still start.
  tw().Step();
  EXPECT_EQ(manager().outcomes, Outcomes{"Consent UpdateError : no consent service"});
  EXPECT_TRUE(manager().waited);
  EXPECT_TRUE(controller().CanInitializeAds());
}

}  // namespace
