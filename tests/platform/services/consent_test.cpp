// The simulated consent SDK: what the update says for each region and earlier answer, the
// form answered after the profile's time (or by a person), the IAB TCF values it writes into
// the game's preferences, and its errors.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/engine/prefs.h"
#include "tests/platform/services/fixture.h"

namespace {

using namespace services;
using services_test::Arrival;

// Checks the consent flow from the update, through the form, to the values left in the
// preferences. Update() must come first after Start(), because the later steps depend on what it
// found; the form calls then report through a callback on the SDK's thread, while the sheet itself
// is looked up in the overlays. Several tests call Start() more than once: that ends the old world
// and builds another from the profile as it stands then, so the references and sheets of the
// earlier launch are no longer valid. With dataDir_ left empty a launch begins with no stored
// answer.
class ConsentTest : public services_test::ServicesTest {
 protected:
  Consent& consent() { return svc().consent(); }
  // Runs an update and steps until it answers; the error, if any.
  std::optional<FormError> Update(ConsentRequestParameters parameters = {}) {
    std::mutex m;
    bool done = false;
    std::optional<FormError> error;
    consent().RequestConsentInfoUpdate(parameters, [&](std::optional<FormError> e) {
      std::lock_guard lock(m);
      // Stored before done and under the same lock, so the waiting side cannot see done without
      // also seeing the error.
      error = std::move(e);
      done = true;
    });
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method has one to
    // return.
    EXPECT_TRUE(StepUntil([&] {
      std::lock_guard lock(m);
      return done;
    }));
    return error;
  }
};

TEST_F(ConsentTest, TheUpdateSaysWhetherAFormIsNeeded) {
  // The first three fields are put into the profile and the request; the last three are what must
  // hold after the update.
  struct Case {
    bool eea;
    bool formRequired;
    DebugGeography debug;
    ConsentStatus status;
    bool canRequestAds;
    PrivacyOptionsRequirementStatus privacy;
  };
  using P = PrivacyOptionsRequirementStatus;
  for (const Case& c : {
           // Privacy options follow the region and not the form: the second case needs no form,
           // yet still has to offer them. In the last two cases the debug geography overrides the
           // profile's region, Eea turning false into Required and NotEea turning true into
           // NotRequired.
           Case{true, true, DebugGeography::Disabled, ConsentStatus::Required, false, P::Required},
           Case{true, false, DebugGeography::Disabled, ConsentStatus::NotRequired, true,
                P::Required},
           Case{false, true, DebugGeography::Disabled, ConsentStatus::NotRequired, true,
                P::NotRequired},
           Case{false, true, DebugGeography::Eea, ConsentStatus::Required, false, P::Required},
           Case{true, true, DebugGeography::NotEea, ConsentStatus::NotRequired, true,
                P::NotRequired},
       }) {
    SCOPED_TRACE(testing::Message() << "eea " << c.eea << " form " << c.formRequired << " debug "
                                    << static_cast<int>(c.debug));
    profile.consent.eea = c.eea;
    profile.consent.formRequired = c.formRequired;
    // A new world on a fresh folder for each case, so that no answer carries over and the status
    // starts as Unknown.
    Start();
    EXPECT_EQ(consent().CurrentConsentStatus(), ConsentStatus::Unknown);
    ConsentRequestParameters parameters;
    if (c.debug != DebugGeography::Disabled)
      parameters.debugSettings =
          ConsentDebugSettings{c.debug, {"0123456789ABCDEF0123456789ABCDEF_"}};
    EXPECT_FALSE(Update(parameters).has_value());
    EXPECT_EQ(consent().CurrentConsentStatus(), c.status);
    EXPECT_EQ(consent().CanRequestAds(), c.canRequestAds);
    EXPECT_EQ(consent().PrivacyOptionsRequirement(), c.privacy);
  }
}

TEST_F(ConsentTest, TheAnswerWritesTheTcfValuesIntoThePreferences) {
  for (bool consents : {true, false}) {
    SCOPED_TRACE(consents ? "consent" : "no consent");
    profile.consent.answerConsent = consents;
    profile.consent.answerAfter = 3.0;
    profile.consent.formDelay = 0.5;
    profile.consent.tcfConsent = TcfValues{"1111111111", 1};
    profile.consent.tcfNoConsent = TcfValues{"1000000000", 1};
    Start();
    ASSERT_FALSE(Update().has_value());
    Arrival dismissed;
    std::optional<FormError> error;
    const double asked = Now();
    consent().LoadAndShowConsentFormIfRequired([&](std::optional<FormError> e) {
      // Written before Mark(), whose mutex passes it on: a test that has seen the arrival's count
      // rise also sees this error.
      error = e;
      dismissed.Mark(clock());
    });
    ASSERT_TRUE(StepUntil([&] { return !svc().overlays().State().sheets.empty(); }));
    EXPECT_EQ(svc().overlays().State().sheets[0].kind, "consentForm");
    // The form is open but unanswered, and nothing may be written before the answer.
    EXPECT_FALSE(world().prefs().HasKey(kTcfPurposeConsents));

    // The form opens 0.5 s after the request and is answered 3.0 s later, so the callback is due
    // at asked + 3.5 and within a frame of it.
    ExpectArrival(dismissed, asked + 0.5 + 3.0, svc().consent().threadId());
    EXPECT_FALSE(error.has_value());
    EXPECT_EQ(world().prefs().GetString(kTcfPurposeConsents),
              consents ? "1111111111" : "1000000000");
    // The default of -1 differs from the expected 1, so a key that was never written fails here.
    EXPECT_EQ(world().prefs().GetInt(kTcfGdprApplies, -1), 1);
    EXPECT_EQ(consent().CurrentConsentStatus(), ConsentStatus::Obtained);
    // True for a refusal as well: Obtained means that the person has answered, not that they
    // agreed, and the refusal is carried by the purpose consents.
    EXPECT_TRUE(consent().CanRequestAds());
    EXPECT_TRUE(svc().overlays().State().sheets.empty());
  }
}

TEST_F(ConsentTest, AUserWhoNeverAnswersLeavesTheFormOpenUntilAPersonAnswers) {
  // Without an answer time the form waits for Choose().
  profile.consent.answerAfter.reset();
  Start();
  ASSERT_FALSE(Update().has_value());
  std::atomic<int> dismissed{0};
  consent().LoadAndShowConsentFormIfRequired([&](std::optional<FormError>) { ++dismissed; });
  test().StepSeconds(30);
  EXPECT_EQ(dismissed, 0);
  const auto sheets = svc().overlays().State().sheets;
  ASSERT_EQ(sheets.size(), 1u);
  ASSERT_EQ(sheets[0].choices, (std::vector<std::string>{"Consent", "Do not consent"}));
  // Choices are picked by their index in the list above: 1 is "Do not consent", so the values for
  // no consent must be written.
  EXPECT_TRUE(svc().overlays().Choose(sheets[0].id, 1));
  ASSERT_TRUE(StepUntil([&] { return dismissed == 1; }, 2));
  EXPECT_EQ(world().prefs().GetString(kTcfPurposeConsents),
            profile.consent.tcfNoConsent.purposeConsents);
}

TEST_F(ConsentTest, ADeviceThatAnsweredBeforeIsNotAskedAgain) {
  testing_support::TempFolder folder;
  // Both launches must share this folder; left empty, the second would get a new one and ask
  // again.
  dataDir_ = folder.path();
  Start();
  ASSERT_FALSE(Update().has_value());
  bool first = false;
  consent().LoadAndShowConsentFormIfRequired([&](std::optional<FormError>) { first = true; });
  ASSERT_TRUE(StepUntil([&] { return first; }));

  Start();  // the next launch, on the same preferences
  // Before any update: the stored answer alone is enough to allow ads.
  EXPECT_TRUE(consent().CanRequestAds());
  ASSERT_FALSE(Update().has_value());
  EXPECT_EQ(consent().CurrentConsentStatus(), ConsentStatus::Obtained);
  std::atomic<bool> dismissed{false};
  consent().LoadAndShowConsentFormIfRequired([&](std::optional<FormError> e) {
    EXPECT_FALSE(e.has_value());
    dismissed = true;
  });
  Step();
  EXPECT_TRUE(svc().overlays().State().sheets.empty());
  // The callback must still come though no form is shown, or a game that waits for it would hang.
  EXPECT_TRUE(StepUntil([&] { return dismissed.load(); }, 2));
}

TEST_F(ConsentTest, ErrorsComeBackAsTheProfileSays) {
  profile.consent.updateError = ServiceErrorProfile{9, "No answer"};
  Start();
  auto error = Update();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, 9);
  EXPECT_EQ(error->message, "No answer");

  // Cleared so that the second launch gets past the update and reaches the form's own error.
  profile.consent.updateError.reset();
  profile.consent.formError = ServiceErrorProfile{4, "Form broken"};
  Start();
  ASSERT_FALSE(Update().has_value());
  std::optional<FormError> formError;
  consent().LoadAndShowConsentFormIfRequired([&](std::optional<FormError> e) { formError = e; });
  ASSERT_TRUE(StepUntil([&] { return formError.has_value(); }));
  EXPECT_EQ(formError->message, "Form broken");
  // A form that failed has no answer, so the preferences stay untouched.
  EXPECT_FALSE(world().prefs().HasKey(kTcfPurposeConsents));
}

TEST_F(ConsentTest, PrivacyOptionsAreShownOnlyWhereTheyApply) {
  profile.consent.eea = false;
  Start();
  ASSERT_FALSE(Update().has_value());
  std::optional<FormError> error;
  consent().ShowPrivacyOptionsForm([&](std::optional<FormError> e) { error = e; });
  // Waits for an error to be there; a success passes none, so it would run out of frames and fail.
  ASSERT_TRUE(StepUntil([&] { return error.has_value(); }));
  EXPECT_EQ(error->code, SimulatedConsent::kNotRequiredCode);

  profile.consent.eea = true;
  profile.consent.answerConsent = false;
  Start();
  ASSERT_FALSE(Update().has_value());
  std::atomic<bool> done{false};
  // An update is enough: the options form opens without the consent form having been shown first,
  // and its answer writes the same preferences.
  consent().ShowPrivacyOptionsForm([&](std::optional<FormError> e) {
    EXPECT_FALSE(e.has_value());
    done = true;
  });
  ASSERT_TRUE(StepUntil([&] { return !svc().overlays().State().sheets.empty(); }));
  EXPECT_EQ(svc().overlays().State().sheets[0].kind, "privacyOptions");
  ASSERT_TRUE(StepUntil([&] { return done.load(); }));
  EXPECT_EQ(world().prefs().GetString(kTcfPurposeConsents),
            profile.consent.tcfNoConsent.purposeConsents);
}

}  // namespace
