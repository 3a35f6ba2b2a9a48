// The shipped scenes and prefabs reach no guarded operation but through a GrownUpsOnly: no
// button, animation event or other call of theirs is wired straight to a way out of the game
// or to an ads setting. (The review prompt and the promotions' links ask the gate themselves.)
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Operations on floors below the gate, which the scenes must route through it.
const std::set<std::pair<std::string, std::string>> kGuarded = {
    {"MainMenuButtons", "PrivacyPolicyLink"},
    {"MainMenuButtons", "RateUsLink"},
    {"Settings_Panel_Velmora", "PrivacyPolicy_Clicked"},
    {"Settings_Panel_Velmora", "TermsCondition_Clicked"},
    {"Settings_Panel_Velmora", "RateUs_Clicked"},
    {"Settings_Panel_Velmora", "MoreGames_Clicked"},
    {"Settings_Panel_Velmora", "PersonalizedAds_Clicked"},
    {"ConsentPreferences", "OpenSettings"},
    {"AdsManager", "VisitPrivacyPolicy"},
    {"AdsManager", "VisitTermsofUse"},
    {"PrivacyPolicyBtn", "VisitWebsite"},
    {"TestAds", "ShowPrivacyPolicy"},
};

// Every call in `value` to a guarded operation, except those a GrownUpsOnly holds.
void FindUnguarded(const json& value, const std::string& where, std::vector<std::string>& found) {
  if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i)
      FindUnguarded(value[i], where + "[" + std::to_string(i) + "]", found);
    return;
  }
  if (!value.is_object()) return;
  if (value.contains("op") && value.contains("target") && value["target"].is_object() &&
      value["op"].is_string()) {
    const std::string type = value["target"].value("type", "");
    if (kGuarded.contains({type, value["op"].get<std::string>()}))
      found.push_back(where + ": " + value.dump());
  }
  const bool guard = value.value("type", "") == "GrownUpsOnly";
  for (const auto& [key, member] : value.items()) {
    // A prefab placement's overrides of a guard: "GrownUpsOnly" or "child/GrownUpsOnly".
    const bool guardOverride = key == "GrownUpsOnly" || key.ends_with("/GrownUpsOnly");
    if ((guard || guardOverride) && key == "OnPassed") continue;
    if (guardOverride && member.is_object()) {
      json rest = member;
      rest.erase("OnPassed");
      FindUnguarded(rest, where + "." + key, found);
      continue;
    }
    FindUnguarded(member, where + "." + key, found);
  }
}

std::vector<std::string> Unguarded(const json& document, const std::string& name) {
  std::vector<std::string> found;
  FindUnguarded(document, name, found);
  return found;
}

TEST(ShippedWiring, NoSceneOrPrefabCallsAGuardedOperationButThroughTheGate) {
  const fs::path assets = DOVRENNA_SOURCE_ASSETS;
  int files = 0;
  for (const fs::path& folder : {assets / "scenes", assets / "resources"})
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.path().extension() != ".json") continue;
      ++files;
      const json document = json::parse(testing_support::ReadText(entry.path()));
      const std::string name = fs::relative(entry.path(), assets).string();
      for (const std::string& call : Unguarded(document, name)) ADD_FAILURE() << call;
    }
  EXPECT_GT(files, 10);  // the scenes and prefabs were found
}

TEST(ShippedWiring, TheWalkFindsAStraightWireAndPassesAGuardedOne) {
  const json straight = json::parse(R"({"objects": [{"id": "b", "components": [
    {"type": "Button", "onClick": [{"target": {"ref": "m", "type": "MainMenuButtons"},
                                    "op": "PrivacyPolicyLink"}]}]}]})");
  EXPECT_EQ(Unguarded(straight, "straight").size(), 1u);
  const json animated = json::parse(R"({"objects": [{"id": "a", "components": [
    {"type": "Animator", "states": [{"events": [{"call": {"target": {"ref": "s",
      "type": "Settings_Panel_Velmora"}, "op": "MoreGames_Clicked"}}]}]}]}]})");
  EXPECT_EQ(Unguarded(animated, "animated").size(), 1u);
  const json guarded = json::parse(R"({"objects": [{"id": "b", "components": [
    {"type": "GrownUpsOnly", "Purpose": "privacy policy", "OnPassed": [
      {"target": {"ref": "m", "type": "MainMenuButtons"}, "op": "PrivacyPolicyLink"}]},
    {"type": "Button", "onClick": [{"target": {"ref": "b", "type": "GrownUpsOnly"}, "op": "Ask"}]}]},
    {"id": "p", "prefab": "Prefabs/Link", "set": {"label/GrownUpsOnly": {"OnPassed": [
      {"target": {"ref": "m", "type": "MainMenuButtons"}, "op": "RateUsLink"}]}}}]})");
  EXPECT_TRUE(Unguarded(guarded, "guarded").empty());
}

}  // namespace
