// The shipped game from the outside: the program's autoplay on a fresh data folder and again on
// the same folder, and the scene check on the shipped assets.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ReadText;
using testing_support::RunProgram;

// In "scene HomePage t=1.50" the name starts at 6 and " t=" stands at 14, so 8 characters are
// kept. Lines of other kinds are passed over.
std::vector<std::string> Scenes(const std::string& trace) {
  std::vector<std::string> names;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("scene ", 0) == 0) names.push_back(line.substr(6, line.find(" t=") - 6));
  return names;
}

// A line that is not valid JSON throws, which fails the calling test instead of being skipped.
std::vector<nlohmann::json> Events(const fs::path& file) {
  std::vector<nlohmann::json> events;
  std::istringstream lines(ReadText(file));
  for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
  return events;
}

// Game time of the first event of the call, or -1.
double FirstAt(const std::vector<nlohmann::json>& events, const char* svc, const char* call) {
  for (const auto& e : events)
    if (e["svc"] == svc && e["call"] == call) return e["t"].get<double>();
  return -1;
}

// A reported event carries its JSON as text in a string, so a fragment has to match that text to
// the letter, key order and spacing included. The call is tested first because other events need
// not have a "json" or "message" field.
bool HasReport(const std::vector<nlohmann::json>& events, const std::string& fragment) {
  for (const auto& e : events)
    if ((e["call"] == "ReportEvent" &&
         e["json"].get<std::string>().find(fragment) != std::string::npos) ||
        (e["call"] == "LogMessage" &&
         e["message"].get<std::string>().find(fragment) != std::string::npos))
      return true;
  return false;
}

// Both launches share one data folder, so the second finds the preferences the first one stored,
// with the policy accepted; the checks that depend on `launch` look at that difference.
TEST(ShippedRun, AutoplayBakesThroughTheKitchenBackToTheHomePageAndAgainWithoutThePolicy) {
  testing_support::TempFolder data;
  const std::vector<std::string> args{"--headless", "--autoplay", "--trace", "--data-dir",
                                      data.path().string()};
  // Every hand-over between baking scenes passes the loading scene.
  const std::vector<std::string> order{"Startup",       "HomePage", "LoadingInGame", "Selection",
                                       "LoadingInGame", "Scene2",   "LoadingInGame", "Scene4",
                                       "LoadingInGame", "Scene3",   "LoadingInGame"};

  for (int launch = 1; launch <= 2; ++launch) {
    SCOPED_TRACE(launch);
    const auto run = RunProgram(args);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto scenes = Scenes(run.out);
    // An ASSERT, since the comparison below takes the first eleven scenes of the trace and would
    // run past the end of a shorter one.
    ASSERT_GT(scenes.size(), order.size()) << run.out;
    EXPECT_EQ(std::vector<std::string>(scenes.begin(), scenes.begin() + order.size()), order)
        << run.out;
    EXPECT_EQ(scenes.back(), "HomePage") << run.out;

    // The Version report must be absent on the second launch although the first made it, so the
    // file has to hold the events of the latest launch alone.
    const auto events = Events(data.path() / "events.jsonl");
    // The first launch waits on the policy panel before the ads start; a later one starts
    // them with the scene.
    const double started = FirstAt(events, "remote_config", "FetchConfigs");
    if (launch == 1)
      EXPECT_GT(started, 1.0);
    else
      EXPECT_LT(started, 0.1);
    EXPECT_TRUE(HasReport(events, "Consent is gathered with status : "));
    EXPECT_TRUE(HasReport(events, R"({"Monetization":{"PersonalizedAds":)"));
    EXPECT_EQ(HasReport(events, R"({"Monetization":{"Version":"3.0.0"}})"), launch == 1);
  }
  const auto prefs = nlohmann::json::parse(ReadText(data.path() / "prefs.json"));
  EXPECT_EQ(prefs["int"]["PrivacyPolicy"], 1);
  for (const char* done : {"s2btn", "s3btn", "s4btn"}) EXPECT_EQ(prefs["int"][done], 1) << done;
}

TEST(ShippedRun, TheShippedScenesPassTheSceneCheck) {
  const auto check = RunProgram({"--check-scenes"});
  EXPECT_EQ(check.code, 0) << check.out << check.err;
  // Problems are printed to standard output, so an empty one means that none was found.
  EXPECT_EQ(check.out, "");
}

// The first component of `type` in a scene or prefab document that `wanted` accepts: one an
// object lists, or the fields a prefab's placement sets on one ("Type" or "child/Type").
nlohmann::json& ComponentOf(nlohmann::json& document, const std::string& type,
                            const std::function<bool(const nlohmann::json&)>& wanted = {}) {
  // For type "Button" the key "Panel/Button" matches: 12 - 6 - 1 is 5, where the slash stands.
  // "BigButton" has a letter in that place and does not. The sizes are compared first so that the
  // index cannot wrap below zero.
  const auto names = [&](const std::string& key) {
    return key == type || (key.size() > type.size() && key[key.size() - type.size() - 1] == '/' &&
                           key.ends_with(type));
  };
  for (auto& object : document["objects"]) {
    // On a json that is not const, operator[] adds a missing key as null, so `contains` is asked
    // first to leave the document as it was. What is returned is a reference into the document, so
    // an edit to it changes the document itself.
    if (object.contains("components"))
      for (auto& component : object["components"])
        if (component["type"] == type && (!wanted || wanted(component))) return component;
    if (object.contains("set"))
      for (auto& [key, fields] : object["set"].items())
        if (names(key) && (!wanted || wanted(fields))) return fields;
  }
  // If the shipped file no longer has such a component, the test stops here instead of checking an
  // unchanged copy.
  throw std::runtime_error("no " + type + " to change");
}

// One slip each in a copy of the shipped assets that the game would meet only while it plays
// (a scene that never ends, a panel that cannot be made, a number that does not fit): the
// scene check names it before a child does.
TEST(ShippedRun, TheSceneCheckCatchesSlipsThatWouldOnlyShowInPlay) {
  using json = nlohmann::json;
  using Change = std::function<void(json & document)>;
  using Wanted = std::function<bool(const json& component)>;
  // The component is looked up when the change is applied to a document, not when the table is
  // built. The captures are copies because the returned lambdas outlive these calls.
  const auto in = [](std::string type, std::function<void(json&)> edit, Wanted wanted = {}) {
    return Change([=](json& document) { edit(ComponentOf(document, type, wanted)); });
  };
  const auto set = [](const char* field, json value) {
    return [=](json& component) { component[field] = value; };
  };
  // Drops the last entry, so the array must not be empty: the two bgSounds become one, as the
  // message expected for Startup says.
  const auto cut = [](const char* field) {
    return [=](json& component) { component[field].erase(component[field].size() - 1); };
  };
  const auto withoutComponent = [](std::string type) {
    return Change([=](json& document) {
      for (auto& object : document["objects"]) {
        if (!object.contains("components")) continue;
        json kept = json::array();
        for (const auto& c : object["components"])
          if (c["type"] != type) kept.push_back(c);
        object["components"] = kept;
      }
    });
  };
  // The prefab stays valid JSON but holds nothing to make, which the check reports differently
  // from a file that is gone.
  const Change noObjects = [](json& document) { document["objects"] = json::array(); };
  const Wanted handsOver = [](const json& c) { return c.value("move_next", false); };
  const Wanted takesAWholeNumber = [](const json& c) {
    for (const auto& call : c.value("onClick", json::array()))
      if (call.contains("arg") && call["arg"].is_number_integer()) return true;
    return false;
  };
  // The test for a whole number looks at the old value, so text and fractional arguments stay as
  // they are. The new value is a double: 3000000000.0 is whole but above 2147483647, and 1e30 is
  // far beyond it.
  const auto wholeNumberArgument = [](double value) {
    return [=](json& button) {
      for (auto& call : button["onClick"])
        if (call.contains("arg") && call["arg"].is_number_integer()) call["arg"] = value;
    };
  };
  struct Slip {
    const char* file;      // under the asset folder
    Change change;         // none: the file goes
    const char* expected;  // part of a line the check prints
  };
  // Where a prefab appears twice, one row removes the file and the other empties it, to tell the
  // two messages apart. The filter on nxt_btn passes over a button that leads to HomePage.
  const std::vector<Slip> slips = {
      {"scenes/Scene2.json",
       in("nxt_btn", set("SceneName", ""),
          [](const json& c) { return c.value("SceneName", "") != "HomePage"; }),
       "component nxt_btn: SceneName is empty"},
      {"scenes/HomePage.json", in("Splash", set("Scene_name", "")),
       "component Splash: Scene_name is empty"},
      {"scenes/Scene5.json", in("TriggerScript", set("scene_name", ""), handsOver),
       "component TriggerScript: move_next is set and scene_name is empty"},
      {"scenes/Scene8.json", in("TriggerScript", set("scene_name", ""), handsOver),
       "component TriggerScript: move_next is set and scene_name is empty"},
      {"resources/Prefabs/GrownUpsGate.json",
       {},
       R"(resource Prefabs/GrownUpsGate: no resource "Prefabs/GrownUpsGate")"},
      {"resources/Prefabs/GrownUpsGate.json", noObjects,
       R"(resource Prefabs/GrownUpsGate: prefab "Prefabs/GrownUpsGate" holds no objects)"},
      {"resources/Prefabs/InternetPanel.json",
       {},
       R"(component InternetPanelManager: resourcePath: no resource "Prefabs/InternetPanel")"},
      {"resources/Prefabs/InternetPanel.json", noObjects,
       R"(component InternetPanelManager: resourcePath: prefab "Prefabs/InternetPanel" holds no objects)"},
      {"resources/Prefabs/MoreAppsItem.json", withoutComponent("ItemView"),
       R"(component MoreAppsScrollController: _itemPrefab: the root object "MoreAppsItem" of prefab "Prefabs/MoreAppsItem" has no ItemView)"},
      {"resources/Prefabs/PolicyPanel (Portrait).json",
       in("SplashPolicyPanel", [](json& c) { c.erase("m_PolicyBtn"); }),
       "component SplashPolicyPanel: m_PolicyBtn is not set"},
      {"scenes/LoadingInGame.json", in("LoadingDisable", set("Panels", json::array())),
       "component LoadingDisable: Panels is empty"},
      {"scenes/Scene4.json", in("s4btn", cut("Eggs")),
       "is not in Eggs: that egg would never be released"},
      {"scenes/Startup.json", in("SoundManager", cut("bgSounds")),
       "component SoundManager: bgSounds has 1 entries; it needs 2"},
      {"scenes/Scene6.json", in("Button", wholeNumberArgument(1e30), takesAWholeNumber),
       "expects a whole number from -2147483648 to 2147483647"},
      {"scenes/Scene6.json", in("Button", wholeNumberArgument(3000000000.0), takesAWholeNumber),
       "expects a whole number from -2147483648 to 2147483647"},
      {"scenes/Scene2.json", in("ParticleSystem", set("emissionRate", 1e30)),
       "component ParticleSystem: emissionRate cannot be above 100000 a second"},
      {"scenes/Scene2.json",
       [](json& d) {
         // A double holds 1e39, so the document still parses, but a float ends near 3.4e38 and the
         // number fails on its range.
         d["objects"][0]["position"] = {1e39, 0, 0};
       },
       R"(: "position": number out of range)"},
      // The cake to pack, moved down into the banner's strip: a finger would miss it.
      {"scenes/Scene7.json",
       [](json& d) {
         // The position belongs to the object and not to a component, so the object is found by
         // its id instead of through `in`.
         for (auto& object : d["objects"])
           if (object["id"] == "cakeGroup") object["position"] = {-5.7, -4.4, 0};
       },
       R"(scene Scene7: object "cakeGroup" (PackCake), BoxCollider: a touch target that reaches into the banner's strip at the bottom of the screen)"},
  };
  for (const auto& slip : slips) {
    SCOPED_TRACE(std::string(slip.file) + ", expecting: " + slip.expected);
    testing_support::TempFolder copy;
    const fs::path assets = copy.path() / "assets";
    // A fresh copy for each slip keeps one row's change out of the next row's output; `recursive`
    // is what brings the subfolders along.
    fs::copy(DOVRENNA_SOURCE_ASSETS, assets, fs::copy_options::recursive);
    const fs::path file = assets / slip.file;
    // An empty std::function, the {} in the table, tests as false.
    if (!slip.change) {
      fs::remove(file);
    } else {
      // The text is read in full before the stream below opens the file, because opening it for
      // writing empties it. That stream is a temporary and closes with its statement, so the
      // program started next sees the whole document.
      auto document = json::parse(ReadText(file));
      slip.change(document);
      std::ofstream(file) << document.dump();
    }
    const auto check = RunProgram({"--check-scenes", "--assets", assets.string()});
    // The check exits with 1 when it finds a problem. `expected` is looked for as a part of the
    // output, since one slip may bring more than one line.
    EXPECT_EQ(check.code, 1) << check.out << check.err;
    EXPECT_NE(check.out.find(slip.expected), std::string::npos) << check.out;
  }
}

}  // namespace
