// The simulated OS bridge and device: addresses opened only for http, https and market and
// never through a shell, toasts as timed overlays, the plugin's advertising identifier kept
// out of the log, and the network switch of the script player.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/services/fixture.h"

namespace {

using namespace services;

// Drives the simulated bridge and device through running services and checks calls from two sides:
// the state they leave and the entries they add to the event log. A test first edits the fixture's
// profile where it needs other values, then calls Start, and after that reaches the services
// through svc(). Toasts and the picker travel from the bridge to the overlays, and a choice made
// there comes back as a change of the device's network. Frames move on through Step, StepSeconds
// or a script, so timed effects need one of these before they are checked.
class OsBridgeTest : public services_test::ServicesTest {};

TEST_F(OsBridgeTest, OnlyWebAndStoreAddressesAreOpened) {
  Start();
  const std::vector<std::string> accepted = {
      "https://dovrenna.example/privacy", "http://dovrenna.example/terms",
      "market://details?id=com.dovrenna.cakes", "HTTPS://DOVRENNA.EXAMPLE/"};
  // The length 27 keeps the null character and the b after it: the address up to its slash is 25
  // characters, then come those two. Without the length the text would end at the null and become
  // a plain https address, which is accepted.
  const std::vector<std::string> refused = {
      "file:///etc/passwd", "javascript:alert(1)", "", "ftp://dovrenna.example/",
      " https://leading.space", "intent://scan#Intent;end", "dovrenna.example/no-scheme",
      "://empty-scheme",
      // An address is one word: control characters and blanks could smuggle more in.
      "https://dovrenna.com/privacy\r\nX-Injected: 1", "https://dovrenna.example/a\n",
      std::string("https://dovrenna.example/\0b", 27), "https://dovrenna.example/\x1b[2J",
      "https://dovrenna.example/\x7f", "https://dovrenna.example/\tx",
      "https://dovrenna.example/a b", "market://details?id=x\r"};
  for (const auto& a : accepted) svc().osBridge().OpenUrl(a);
  for (const auto& a : refused) svc().osBridge().OpenUrl(a);
  // Compares order and spelling too: the scheme is matched whatever its case, yet the capital
  // HTTPS address is recorded unchanged.
  EXPECT_EQ(svc().osBridge().openedAddresses(), accepted);
  const auto logged = svc().events().Entries("os", "OpenUrl");
  ASSERT_EQ(logged.size(), accepted.size() + refused.size());
  // Accepted addresses were opened first, so with 4 of them entry 4 belongs to refused[0], entry 5
  // to refused[1] and so on.
  for (std::size_t i = accepted.size(); i < logged.size(); ++i) {
    EXPECT_EQ(logged[i].args["address"], refused[i - accepted.size()]);
    // The fallback is false, so an entry without the "refused" member fails here.
    EXPECT_EQ(logged[i].args.value("refused", false), true);
  }
  EXPECT_EQ(world().log().Count("os: refused to open"), refused.size());
  // Each refusal is one line of the log, whatever the address held.
  for (const auto& line : world().log().Lines())
    EXPECT_EQ(line.text.find_first_of("\r\n"), std::string::npos) << line.text;
}

// Shell syntax in an address stays text: nothing runs.
TEST_F(OsBridgeTest, AnAddressIsNeverRunAsACommand) {
  testing_support::TempFolder folder;
  // Nothing in the test creates this file, so its existence would mean that a shell ran one of the
  // addresses. The temporary folder's path must hold no blank, or the addresses built from it
  // would be refused and the count below would be off.
  const auto marker = folder.path() / "ran";
  Start();
  // Written without blanks (a shell reads ${IFS} as one), since an address with a blank is
  // refused before anything else.
  const std::vector<std::string> addresses = {
      "https://dovrenna.example/$(touch${IFS}" + marker.string() + ")",
      "https://dovrenna.example/;touch${IFS}" + marker.string(),
      "https://dovrenna.example/`touch${IFS}" + marker.string() + "`",
      "file:///tmp/x;touch${IFS}" + marker.string()};
  for (const auto& a : addresses) svc().osBridge().OpenUrl(a);
  // Frames pass before the check, so a command put off to a later frame would show as well.
  Step(2);
  EXPECT_FALSE(std::filesystem::exists(marker));
  const auto opened = svc().osBridge().openedAddresses();
  // The fourth address has the file scheme and is refused, which leaves the three https ones.
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0], addresses[0]);  // recorded exactly as given
}

TEST_F(OsBridgeTest, ToastsShowForTheirLengthAndTheWifiPickerIsRecorded) {
  profile.osBridge.wifiPicker = false;
  Start();
  OsBridge& os = svc().osBridge();
  os.ShowToast("No Internet Connection!", false);
  os.ShowToast("Sorry, No Internet Connection!", true);
  EXPECT_FALSE(os.OpenWifiPicker());
  Step();
  EXPECT_EQ(svc().overlays().State().toasts.size(), 2u);
  // The extra 0.1 takes the clock past the end of the short toast while the long one still has
  // time left.
  test().StepSeconds(ScreenOverlays::kShortToastSeconds + 0.1);
  auto toasts = svc().overlays().State().toasts;
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_TRUE(toasts[0].isLong);
  test().StepSeconds(ScreenOverlays::kLongToastSeconds);
  EXPECT_TRUE(svc().overlays().State().toasts.empty());
  const auto logged = svc().events().Entries("os", "ShowToast");
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[1].args["long"], true);
  // The call is recorded even though the picker was refused.
  EXPECT_EQ(svc().events().Count("os", "OpenWifiPicker"), 1u);
  EXPECT_TRUE(svc().overlays().State().sheets.empty()) << "a refused picker shows nothing";
}

// The picker is a sheet: "Close" leaves the network as it is, a network turns it on; either
// takes the sheet away, and a second open while it shows adds no second sheet.
TEST_F(OsBridgeTest, TheWifiPickerIsASheetWhoseNetworkSwitchesTheDeviceOnline) {
  // Starts offline, so that a later change to online can come from the picker alone.
  profile.device.networkReachable = false;
  Start();
  OsBridge& os = svc().osBridge();
  // Opens the picker and hands back the newest sheet. With no sheet it returns an empty one,
  // because back() on an empty vector is undefined, and EXPECT is used because ASSERT cannot stand
  // in a lambda that returns a value.
  const auto picker = [&] {
    EXPECT_TRUE(os.OpenWifiPicker());
    const auto sheets = svc().overlays().State().sheets;
    EXPECT_EQ(sheets.size(), 1u);
    return sheets.empty() ? OverlaySheet{} : sheets.back();
  };
  const OverlaySheet first = picker();
  EXPECT_EQ(first.kind, "wifiPicker");
  EXPECT_EQ(first.title, "Wi-Fi");
  EXPECT_EQ(first.choices, (std::vector<std::string>{"Home network", "Close"}));
  // A repeated open succeeds and gives the sheet already showing, with the same id.
  EXPECT_EQ(picker().id, first.id) << "one picker at a time";

  // Choices are picked by their place in the list: 0 is "Home network", 1 is "Close".
  EXPECT_TRUE(svc().overlays().Choose(first.id, 1));
  EXPECT_TRUE(svc().overlays().State().sheets.empty());
  EXPECT_FALSE(svc().device().networkReachable());
  EXPECT_FALSE(svc().overlays().Choose(first.id, 0)) << "the closed picker answers nothing";

  const OverlaySheet second = picker();
  EXPECT_TRUE(svc().overlays().Choose(second.id, 0));
  EXPECT_TRUE(svc().overlays().State().sheets.empty());
  EXPECT_EQ(svc().device().InternetReachability(), NetworkReachability::ViaLocalAreaNetwork);
  // Three opens: the first, the repeat while it showed, and the one after closing.
  EXPECT_EQ(svc().events().Count("os", "OpenWifiPicker"), 3u);
  const auto switches = svc().events().Entries("device", "SetNetworkReachable");
  // One switch in all: neither "Close" nor the late answer to the closed sheet recorded a change.
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].args["reachable"], true);
}

TEST_F(OsBridgeTest, ThePluginLogsAtItsLevelsAndKeepsTheAdvertisingIdentifierOutOfTheLog) {
  profile.osBridge.advertisingId = "ad-id-1234-5678";
  Start();
  OsBridge& os = svc().osBridge();
  os.LogMessage("Initializing Ads v3.0.0");
  os.LogError("Ads v3.0.0 already Initialized");
  EXPECT_EQ(os.GetAdvertisingId(), "ad-id-1234-5678");
  const auto lines = world().log().Lines();
  EXPECT_TRUE(world().log().Contains("monetization: Initializing Ads v3.0.0"));
  bool errorLine = false;
  // Contains looks at the text alone, so the lines are walked here to check that the level is
  // Error on the same line as the message.
  for (const auto& l : lines)
    errorLine = errorLine || (l.level == engine::LogLevel::Error &&
                              l.text == "monetization: Ads v3.0.0 already Initialized");
  EXPECT_TRUE(errorLine);
  // Searches for the first part of the identifier, so a shortened copy in an event would be caught
  // too.
  for (const auto& e : svc().events().Entries())
    EXPECT_EQ(services::EventLog::Line(e).find("ad-id-1234"), std::string::npos);
  // The event tells that an identifier was found, not what it was.
  EXPECT_EQ(svc().events().Entries("os", "GetAdvertisingId")[0].args["found"], true);
}

TEST_F(OsBridgeTest, TheScriptsNetworkStepSwitchesTheDevicesReachability) {
  Start();
  const Device& device = svc().device();
  EXPECT_EQ(device.InternetReachability(), NetworkReachability::ViaLocalAreaNetwork);
  backend::ScriptHooks hooks;
  // The script's network step reaches the services through this hook. It captures by reference, so
  // it must not outlive the test body.
  hooks.setNetwork = [&](bool reachable) { return svc().SetNetwork(reachable); };
  auto status =
      test().RunScript(nlohmann::json::parse(R"([{"network": false}, {"wait": 0.5}])"), hooks);
  ASSERT_TRUE(status.done()) << status.message;
  EXPECT_EQ(device.InternetReachability(), NetworkReachability::NotReachable);
  // The second script runs on the same services, so it begins from the offline state the first one
  // left.
  status = test().RunScript(nlohmann::json::parse(R"([{"network": true}])"), hooks);
  ASSERT_TRUE(status.done()) << status.message;
  EXPECT_EQ(device.InternetReachability(), NetworkReachability::ViaLocalAreaNetwork);
  const auto switches = svc().events().Entries("device", "SetNetworkReachable");
  // Two steps give two entries; the reachability the device started with is not recorded as a
  // switch.
  ASSERT_EQ(switches.size(), 2u);
  EXPECT_EQ(switches[0].args["reachable"], false);
}

TEST_F(OsBridgeTest, DeviceFactsComeFromTheProfile) {
  // Set before Start, like the other profile values in these tests, so the services begin with
  // them.
  profile.device.memoryMb = 2048;
  profile.device.language = "German";
  profile.device.os = "Android OS 8.1.0 / API-27";
  profile.device.appId = "com.example.cakes";
  profile.device.appVersion = "2.1";
  Start();
  const Device& d = svc().device();
  EXPECT_EQ(d.SystemMemorySize(), 2048);
  EXPECT_EQ(d.SystemLanguage(), "German");
  EXPECT_EQ(d.OperatingSystem(), "Android OS 8.1.0 / API-27");
  EXPECT_EQ(d.ApplicationIdentifier(), "com.example.cakes");
  EXPECT_EQ(d.ApplicationVersion(), "2.1");
}

}  // namespace
