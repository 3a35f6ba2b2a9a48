// The settings screen's privacy-options button: shown only where the SDK requires the form,
// the busy overlay while it is open, and what happens when it closes.
#include "monetization/consent/consent_preferences.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/monetization/consent/consent_fixture.h"

namespace {

// The component sits on its own root object and reaches the button and the panel by reference, so
// hiding either of them does not deactivate the component itself. The panel starts inactive, as it
// is wanted only while the form is open.
constexpr const char* kSettings = R"({"objects": [
  {"id": "prefs", "name": "Preferences", "components": [{"type": "ConsentPreferences",
    "LoadingPanel": {"ref": "loading"}, "SettingsBtn": {"ref": "btn", "type": "Button"}}]},
  {"id": "canvas", "components": [{"type": "Canvas"}]},
  {"id": "btn", "name": "SettingsBtn", "parent": "canvas", "components": [
    {"type": "RectTransform", "sizeDelta": [200, 100]}, {"type": "Image"},
    {"type": "Button", "onClick": [{"target": {"ref": "prefs", "type": "ConsentPreferences"},
      "op": "OpenSettings"}]}]},
  {"id": "loading", "name": "LoadingPanel", "active": false}
]})";

class ConsentPreferencesTest : public consent_test::ConsentTest {
 protected:
  // Start-up with its gathering, then the settings screen.
  void OpenSettingsScreen() {
    Start();
    Gather();
    // Three seconds outlast the whole gathering (0.5 + 0.3 + 2 = 2.8 s), so the consent is settled
    // before the settings scene loads. The manager survives that load because its Awake marks it
    // to be kept.
    tw().StepSeconds(3);
    ASSERT_EQ(manager().outcomes.size(), 1u);
    tw().LoadSceneText("Settings", kSettings);
  }
  // Find passes over inactive objects, so null means hidden as well as absent.
  bool Shown(const char* name) { return tw()->Find(name) != nullptr; }
  monetization::ConsentPreferences& preferences() {
    return *tw().Object("Preferences").GetComponent<monetization::ConsentPreferences>();
  }
};

TEST_F(ConsentPreferencesTest, InTheEeaThePrivacyOptionsReopenAndApplyTheNewConsent) {
  OpenSettingsScreen();
  ASSERT_TRUE(Shown("SettingsBtn"));
  EXPECT_TRUE(manager().ConsentSettings->PrivacyOptionsRequired());
  tw()->prefs().SetInt("UMP_isPersonalized", 0);  // what the form's answer will correct

  tw().Tap("SettingsBtn");
  EXPECT_TRUE(Shown("LoadingPanel"));
  EXPECT_EQ(svc().events().Count("consent", "ShowPrivacyOptionsForm"), 1u);
  // The form needs 0.3 s to show and 2 s to be answered, 2.3 s in all. The checks at 2.0 s and 2.5
  // s fall on either side of its closing.
  tw().StepSeconds(2);
  EXPECT_TRUE(Shown("LoadingPanel"));  // the user is still on the form
  EXPECT_EQ(manager().applied, 0);

  tw().StepSeconds(0.5);
  EXPECT_FALSE(Shown("LoadingPanel"));
  EXPECT_TRUE(Shown("SettingsBtn"));
  EXPECT_EQ(Pref("UMP_isPersonalized"), 1);  // the purpose check ran
  EXPECT_EQ(manager().applied, 1);
  EXPECT_FALSE(tw()->log().Contains("Failed to show privacy options"));
}

TEST_F(ConsentPreferencesTest, OutsideTheEeaTheButtonIsHiddenAndAFormErrorIsLogged) {
  profile.consent.eea = false;
  OpenSettingsScreen();
  EXPECT_FALSE(Shown("SettingsBtn"));
  EXPECT_FALSE(manager().ConsentSettings->PrivacyOptionsRequired());

  // A hidden button cannot be tapped, so the handler is called directly to reach the form's error
  // path.
  preferences().OpenSettings();
  EXPECT_TRUE(Shown("LoadingPanel"));
  tw().Step(2);
  EXPECT_FALSE(Shown("LoadingPanel"));
  EXPECT_FALSE(Shown("SettingsBtn"));
  EXPECT_TRUE(tw()->log().Contains(
      "Failed to show privacy options with error : Privacy options are not required"));
  EXPECT_EQ(manager().applied, 0);
}

TEST_F(ConsentPreferencesTest, ASettingsScreenLeftWhileTheFormIsOpenIsLeftAlone) {
  OpenSettingsScreen();
  tw().Tap("SettingsBtn");
  // Loading this scene removes the settings component and its panel while the form is still open,
  // so the closing has no screen left to update and the manager's settings are not applied again.
  tw().LoadSceneText("HomePage", R"({"objects": []})");
  tw().StepSeconds(3);
  EXPECT_EQ(manager().applied, 0);
  EXPECT_EQ(Pref("UMP_isPersonalized"), 1);
}

TEST_F(ConsentPreferencesTest, WithoutAConsentControllerNothingIsShown) {
  OpenSettingsScreen();
  // Only the manager's link is cleared. The manager is still found, but its ConsentController()
  // now returns null.
  manager().ConsentSettings.Reset();
  preferences().OpenSettings();
  EXPECT_FALSE(Shown("LoadingPanel"));
  EXPECT_TRUE(tw()->log().Contains("no consent controller"));
}

}  // namespace
