// The settings panel: its two stored switches, the sound switch acting on the whole game,
// and the four links, which open only web and store addresses.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/sound/sound_buttons.h"
#include "platform/engine/audio.h"
#include "platform/engine/prefs.h"
#include "platform/services/os_bridge.h"
#include "platform/services/services.h"
#include "screens/settings_panel_velmora.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace {

using screens::Settings_Panel_Velmora;

// The four link addresses that PanelScene writes into the scene. The defaults all pass the panel's
// checks, so a test overrides only the fields it wants refused. The store address stops at "id="
// because the panel appends the application identifier before opening it.
struct Addresses {
  std::string privacy = "https://dovrenna.example/privacy";
  std::string terms = "https://dovrenna.example/terms";
  std::string store = "market://details?id=";
  std::string developer = "https://dovrenna.example/games";
};

// Each face of a switch is a button that toggles it, as on the panel's screen.
std::string PanelScene(const Addresses& a) {
  // The id is also the name the tests tap and look up, and op is the panel method that the click
  // calls.
  const auto button = [](const char* id, const char* op, int x, int y) {
    return std::string(R"({"id": ")") + id + R"(", "parent": "canvas", "components": [
      {"type": "RectTransform", "anchoredPosition": [)" +
           std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [160, 100]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"target": {"ref": "panel", "type": "Settings_Panel_Velmora"},
        "op": ")" +
           op + R"("}]}]})";
  };
  // The addresses are pasted in without escaping, so each must already be valid inside a JSON
  // string. Both faces of a switch sit at the same spot and call the same method. The panel keeps
  // one of them active, and that one takes the tap.
  return R"({"objects": [
    {"id": "panel", "name": "SettingsPanel", "components": [{"type": "Settings_Panel_Velmora",
      "SoundOn_Obj": {"ref": "SoundOn"}, "SoundOff_Obj": {"ref": "SoundOff"},
      "PersonalizedAds_On_Obj": {"ref": "AdsOn"}, "PersonalizedAds_Off_Obj": {"ref": "AdsOff"},
      "PrivacyPolicyUrl": ")" +
         a.privacy + R"(", "TermsOfUseUrl": ")" + a.terms + R"(",
      "StoreDetailsUrl": ")" +
         a.store + R"(", "DeveloperPageUrl": ")" + a.developer + R"("}]},
    {"id": "canvas", "components": [{"type": "Canvas"}]},
    )" + button("SoundOn", "SoundOn_Clicked", -300, 200) +
         ",\n" + button("SoundOff", "SoundOn_Clicked", -300, 200) + ",\n" +
         button("AdsOn", "PersonalizedAds_Clicked", 0, 200) + ",\n" +
         button("AdsOff", "PersonalizedAds_Clicked", 0, 200) + ",\n" +
         button("Privacy", "PrivacyPolicy_Clicked", -450, -200) + ",\n" +
         button("Terms", "TermsCondition_Clicked", -150, -200) + ",\n" +
         button("RateUs", "RateUs_Clicked", 150, -200) + ",\n" +
         button("MoreGames", "MoreGames_Clicked", 450, -200) + "\n]}";
}

// Each test calls Open first, since the world does not exist before it and every other helper
// reaches through that world.
class SettingsPanelTest : public ::testing::Test {
 protected:
  // A world with the stored values set before the panel's scene starts.
  void Open(std::optional<int> sound, std::optional<int> personalized,
            const Addresses& addresses = {}) {
    world_.emplace(testing_support::GameServicedOptions());
    // The stored values must be in place before the scene loads, because the panel reads them when
    // it starts. An empty optional leaves the key absent, which is a different case from a stored
    // 0.
    if (sound) tw()->prefs().SetInt("SoundOnOff_SettingPanel", *sound);
    if (personalized) tw()->prefs().SetInt("PersonalizedAds", *personalized);
    tw().LoadSceneText("Settings", PanelScene(addresses));
    tw().Step();
  }

  testing_support::TestWorld& tw() { return world_->tw(); }
  services::Services& svc() { return world_->services(); }
  Settings_Panel_Velmora& panel() {
    return *tw().Object("SettingsPanel").GetComponent<Settings_Panel_Velmora>();
  }
  // Both faces stay in the scene all the time, so this tells them apart only because Find passes
  // over inactive objects.
  bool Shown(const char* name) { return tw()->Find(name) != nullptr; }
  // Checks that the visible face, the game-wide sound value and the master volume agree. The
  // stored key runs the other way: a stored 1 means sound off, while the game-wide value is then
  // 0.
  void ExpectSound(bool on) {
    EXPECT_EQ(Shown("SoundOn"), on);
    EXPECT_EQ(Shown("SoundOff"), !on);
    EXPECT_EQ(game::SOUNDBTN::val(tw().world()), on ? 1 : 0);
    EXPECT_EQ(tw()->audio().masterVolume(), on ? 1.0f : 0.0f);
  }
  // Addresses handed to the system, in the order of the taps. A refused link leaves no entry here.
  std::vector<std::string> Opened() {
    std::vector<std::string> out;
    for (const auto& e : svc().events().Entries("os", "OpenUrl")) out.push_back(e.args["address"]);
    return out;
  }

 private:
  std::optional<testing_support::ServicedWorld> world_;
};

// One stored value and how both switches should read it: absent and 0 leave a switch on, while 1
// and 2 turn it off, so the test is for non-zero and not for exactly 1.
struct StoredCase {
  std::optional<int> stored;
  bool set;  // the not-0 reading
};
// Found by GoogleTest through the argument's type, so a failing case is named by its stored value.
void PrintTo(const StoredCase& c, std::ostream* os) {
  if (c.stored)
    *os << "stored " << *c.stored;
  else
    *os << "absent";
}

class SettingsStoredTest : public SettingsPanelTest,
                           public ::testing::WithParamInterface<StoredCase> {};

TEST_P(SettingsStoredTest, TheStoredSwitchesAreShownAndTheSoundChoiceAppliedAtStart) {
  // The same value goes under both keys, which shows that the two switches follow one reading
  // rule.
  Open(GetParam().stored, GetParam().stored);
  ExpectSound(!GetParam().set);
  EXPECT_EQ(Shown("AdsOn"), !GetParam().set);
  EXPECT_EQ(Shown("AdsOff"), GetParam().set);
}

INSTANTIATE_TEST_SUITE_P(AbsentZeroOneTwo, SettingsStoredTest,
                         ::testing::Values(StoredCase{std::nullopt, false}, StoredCase{0, false},
                                           StoredCase{1, true}, StoredCase{2, true}));

TEST_F(SettingsPanelTest, TwoTapsOnTheSoundSwitchGoBackToTheStartAndEachIsStored) {
  Open(std::nullopt, 1);
  ExpectSound(true);

  tw().Tap("SoundOn");
  ExpectSound(false);
  // The fallback of -1 is a value the switch does not store, so a key that was not written cannot
  // pass for 0 or 1.
  EXPECT_EQ(tw()->prefs().GetInt("SoundOnOff_SettingPanel", -1), 1);
  // This scene has no panel, so the silence must outlast the panel that set it.
  tw().LoadSceneText("Elsewhere", R"({"objects": []})");
  EXPECT_EQ(tw()->audio().masterVolume(), 0.0f);  // the whole game stays silent

  // A new panel has only the stored 1 to go by. It comes up with the off face showing, which is
  // why the next tap goes to SoundOff.
  tw().LoadSceneText("Settings", PanelScene({}));
  tw().Step();
  ExpectSound(false);
  tw().Tap("SoundOff");
  ExpectSound(true);
  EXPECT_EQ(tw()->prefs().GetInt("SoundOnOff_SettingPanel", -1), 0);
}

TEST_F(SettingsPanelTest, ThePersonalizedAdsSwitchIsOnlyStoredAndShown) {
  // Starting from 2 shows that a toggle does not step the number: off goes to 0, and the next tap
  // stores 1, not the earlier 2.
  Open(std::nullopt, 2);
  // Counts the entries of every service, so a call to any of them during the two taps would change
  // the total.
  const auto eventsBefore = svc().events().Entries().size();
  const int consentBefore = tw()->prefs().GetInt("UMP_isPersonalized", -1);

  tw().Tap("AdsOff");
  EXPECT_EQ(tw()->prefs().GetInt("PersonalizedAds", -1), 0);
  EXPECT_TRUE(Shown("AdsOn"));
  EXPECT_FALSE(Shown("AdsOff"));
  tw().Tap("AdsOn");
  EXPECT_EQ(tw()->prefs().GetInt("PersonalizedAds", -1), 1);
  EXPECT_FALSE(Shown("AdsOn"));
  EXPECT_TRUE(Shown("AdsOff"));

  // Nothing reaches an ad network or the consent the ads are personalised by.
  EXPECT_EQ(svc().events().Entries().size(), eventsBefore);
  EXPECT_EQ(tw()->prefs().GetInt("UMP_isPersonalized", -1), consentBefore);
}

TEST_F(SettingsPanelTest, TheLinksOpenTheirPagesTheStorePageWithTheApplicationIdentifier) {
  Open(std::nullopt, std::nullopt);
  // The tap order matters, because the opened addresses are compared as an ordered list.
  for (const char* link : {"Privacy", "Terms", "RateUs", "MoreGames"}) tw().Tap(link);
  EXPECT_EQ(Opened(),
            (std::vector<std::string>{
                "https://dovrenna.example/privacy", "https://dovrenna.example/terms",
                "market://details?id=com.dovrenna.cakes", "https://dovrenna.example/games"}));
  std::vector<std::string> problems;
  panel().CheckSetup(problems);
  EXPECT_TRUE(problems.empty());
}

TEST_F(SettingsPanelTest, EmptyAddressesAndOtherKindsAreReportedAndNeverOpened) {
  Addresses bad;
  bad.privacy = "";
  bad.terms = "file:///etc/passwd";
  // The identifier is appended before the scheme is checked, so the log quotes the joined address,
  // ending in com.dovrenna.cakes.
  bad.store = "intent://details?id=";
  bad.developer = "javascript:alert(1)";
  Open(std::nullopt, std::nullopt, bad);
  for (const char* link : {"Privacy", "Terms", "RateUs", "MoreGames"}) tw().Tap(link);
  EXPECT_TRUE(Opened().empty());
  EXPECT_TRUE(tw()->log().Contains("the privacy-policy page has no address; nothing opened"));
  EXPECT_TRUE(tw()->log().Contains(
      "the terms-of-use page's address \"file:///etc/passwd\" is not an http, https or market "
      "address; nothing opened"));
  EXPECT_TRUE(tw()->log().Contains("\"intent://details?id=com.dovrenna.cakes\""));
  EXPECT_TRUE(tw()->log().Contains("\"javascript:alert(1)\""));

  std::vector<std::string> problems;
  panel().CheckSetup(problems);
  // One problem for each of the four links. CheckSetup judges the addresses themselves and needs
  // no tap.
  EXPECT_EQ(problems.size(), 4u);
}

TEST_F(SettingsPanelTest, AnAddressThatIsMoreThanOneWordIsReportedAndNeverOpened) {
  Addresses bad;
  // In this raw string the backslashes are plain characters. The scene's JSON parser turns them
  // into a real carriage return and line feed, and those are what the panel refuses.
  bad.privacy = R"(https://dovrenna.com/privacy\r\nX-Injected: 1)";  // as the scene file writes it
  bad.developer = "https://dovrenna.example/more games";
  Open(std::nullopt, std::nullopt, bad);
  for (const char* link : {"Privacy", "MoreGames"}) tw().Tap(link);
  EXPECT_TRUE(Opened().empty());
  // Also a raw string: the log writes the control characters as visible escapes, so the message
  // stays on one line.
  EXPECT_TRUE(tw()->log().Contains(
      R"(the privacy-policy page's address "https://dovrenna.com/privacy\r\nX-Injected: 1" holds )"
      "a control character or a blank; nothing opened"));
  std::vector<std::string> problems;
  panel().CheckSetup(problems);
  // The terms and store addresses keep their good defaults, which leaves two problems, privacy
  // first and developer second.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[1].find(R"("https://dovrenna.example/more games" holds a control character)"),
            std::string::npos)
      << problems[1];
}

TEST(SettingsPanelAddress, OnlyWebAndStoreSchemesAreOpenable) {
  // The upper-case entry shows that the scheme is compared without regard to case.
  for (const char* ok :
       {"https://a.example/", "http://a.example", "HTTPS://A.EXAMPLE", "market://details?id=x"})
    EXPECT_TRUE(services::IsOpenableAddress(ok)) << ok;
  // Covers a missing or empty scheme, one starting with a digit, schemes outside the three, and
  // blanks or control characters at the start, middle or end, including 0x7f.
  for (const char* no : {"", "a.example/page", " https://a.example", "://x", "ftp://a.example",
                         "file:///x", "intent://x#Intent;end", "javascript:x", "1http://x",
                         "https://a.example/\r\nX: 1", "https://a.example/ ", "http://a\tb",
                         "https://a.example/\x1b", "https://a.example/\x7f", "market://x\n"})
    EXPECT_FALSE(services::IsOpenableAddress(no)) << no;
}

}  // namespace
