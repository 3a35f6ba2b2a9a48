// The baking controllers as scene files may leave them: a scene completed before shows its next
// button from the start (the controller moves it to x = 602 on the canvas, where the player sees
// it; a scene never completed leaves it out of view), empty slots are logged and skipped, and
// the check names every slot a scene misses.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/interaction/trigger_script.h"
#include "game/kitchen/scene1.h"
#include "platform/backend/scene_check.h"
#include "platform/engine/prefs.h"
#include "platform/engine/ui.h"
#include "tests/support/game_world.h"

namespace {

using json = nlohmann::json;

// A scene with its controller, whose slot `slot` of `field` is the next button, off to the right.
json SceneWithNextButton(const std::string& controller, const std::string& field, int slot) {
  json scene = json::parse(R"({"objects": [
    {"id": "canvas", "components": [{"type": "Canvas"}]},
    {"id": "next", "name": "NextButton", "parent": "canvas", "position": [900, -40, 0], "components": [
      {"type": "RectTransform", "anchoredPosition": [-90, 280], "sizeDelta": [150, 150]},
      {"type": "Image"}, {"type": "Button"}]}
  ]})");
  json slots = json::array();
  for (int i = 0; i < slot; ++i) slots.push_back(nullptr);
  slots.push_back({{"ref", "next"}});
  scene["objects"].push_back(
      {{"id", "controller"}, {"components", {{{"type", controller}, {field, slots}}}}});
  return scene;
}

TEST(BakingControllers, TheNextButtonStandsAt602FromTheStartOnceTheSceneWasDone) {
  struct Case {
    const char* scene;
    const char* key;
    const char* field;
    int slot;
  };
  for (const Case c :
       {Case{"Scene2", "s2btn", "listofthing", 10}, Case{"Scene3", "s3btn", "listofthings", 12},
        Case{"Scene4", "s4btn", "listofthing", 3}, Case{"Scene5", "s5btn", "listofthings", 19}}) {
    for (int stored : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(stored));
      testing_support::TestWorld tw{testing_support::GameWorldOptions()};
      tw->prefs().SetInt(c.key, stored);
      tw.LoadScene(c.scene, SceneWithNextButton(c.scene, c.field, c.slot));
      const auto& next = tw.Object("NextButton");
      const float x = stored == 1 ? 602 : 900;
      EXPECT_EQ(next.transform().localPosition.x, x);
      EXPECT_EQ(next.transform().localPosition.y, -40);
      // On the canvas (1280 wide, centred): the anchors' place plus the move.
      EXPECT_FLOAT_EQ(tw->ui().ScreenRectOf(next).center().x, 640 - 90 + x);
    }
  }
}

// A controller whose lists are empty runs every operation it has: each part it cannot do is
// logged and skipped, and the scene goes on.
TEST(BakingControllers, ControllersWithNothingInTheirSlotsLogEachPartAndGoOn) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  tw->scenes().AddScene("LoadingInGame", json::parse(R"({"objects": []})"));
  tw.LoadSceneText("Scene4", R"({"objects": [
    {"id": "a", "components": [{"type": "Scene1"}]},
    {"id": "b", "components": [{"type": "Scene2"}]},
    {"id": "c", "components": [{"type": "Scene3"}]},
    {"id": "d", "components": [{"type": "s4btn"}, {"type": "Scene4"}]}
  ]})");
  game::Scene1::cake_value(tw.world()) = 4;
  auto run = [&](const char* object, const char* type, const char* op, engine::Value arg = {}) {
    auto* component = tw.Object(object).GetComponent(type);
    ASSERT_NE(component, nullptr) << type;
    EXPECT_TRUE(component->Call(op, arg)) << type << "." << op;
  };
  run("a", "Scene1", "bubble_click");
  run("b", "Scene2", "machine_closefun");
  run("b", "Scene2", "machine_openfun");
  run("c", "Scene3", "machineon_fun");
  run("c", "Scene3", "machineoff_fun");
  run("d", "s4btn", "fruite_btn");
  run("d", "s4btn", "btn_fun", 7);
  run("d", "s4btn", "btn_fun", -1);
  run("d", "s4btn", "ActiveMalikAndIndi");
  run("d", "s4btn", "ButterAndIndi");
  run("d", "s4btn", "ActiveEggAndIndi");
  for (int count : {9, 14, 16, 6, 8}) {
    game::TriggerScript::val(tw.world()) = count;
    tw.StepSeconds(0.5);
  }
  tw.StepSeconds(8);
  std::size_t skipped = 0;
  for (const auto& line : tw->log().Lines())
    skipped +=
        line.level == engine::LogLevel::Error && line.text.find("skipped") != std::string::npos;
  EXPECT_GT(skipped, 20u);
  EXPECT_EQ(tw->scenes().activeScene().name, "LoadingInGame")
      << "Scene3's closing sequence goes on";
}

TEST(BakingControllers, TheCheckNamesTheSceneObjectFieldAndSlotThatIsMissing) {
  testing_support::TempFolder assets;
  auto write = [&](const std::string& file, const json& content) {
    std::filesystem::create_directories((assets.path() / file).parent_path());
    std::ofstream(assets.path() / file) << content.dump();
  };
  write("project.json", {{"scenes", {"Scene4"}}});
  // The next button of Scene4 is slot 3; its sound (slot 2) is an object without one.
  json scene = SceneWithNextButton("Scene4", "listofthing", 3);
  scene["objects"].back()["components"][0]["listofthing"][0] = {{"ref", "canvas"}};
  scene["objects"].back()["components"][0]["listofthing"][2] = {{"ref", "next"}};
  write("scenes/Scene4.json", scene);

  engine::Registry registry;
  testing_support::RegisterGameTypes(registry);
  engine::Resources resources(assets.path());
  EXPECT_EQ(
      backend::CheckScenes(registry, resources),
      std::vector<std::string>{
          R"(scene Scene4: object "controller" (controller), component Scene4: listofthing slot 2 (whoosh) has no AudioSource)"});
}

}  // namespace
