// The scene checker: an asset folder with broken scenes, prefabs and resources gets one line
// for every problem, each naming its place: fields, slots, names looked up at run time and
// scenes handed over to. (The shipped assets are checked in tests/e2e, with the whole game.)
#include "platform/backend/scene_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "tests/support/harness.h"

namespace {

using engine::Component;

// A component whose slot must be filled; it says so when it is not, and counts its Awake
// (which the checker must never run). It may also look an object up by name and hand over
// to a scene.
class Mixer : public Component {
 public:
  // Stays empty both when a scene leaves it out and when its id names no object, so CheckSetup
  // speaks in either case. In the Broken scene, "mixer" refers to "nope" and therefore gets two
  // lines: one for the unknown id and one for the empty slot.
  engine::Ref<engine::GameObject> bowl;
  std::string lookup;
  std::string target;
  // Shared by every Mixer, whichever scene or prefab it came from, so one number covers a whole
  // check. It also outlives a test, which is why the test sets it to 0 before the check runs.
  static inline int awakes = 0;
  void Awake() override { ++awakes; }
  void Stir() {}
  void CheckSetup(std::vector<std::string>& problems) const override {
    if (!bowl) problems.push_back("\"bowl\" is empty: a mixer needs a bowl");
  }
  // An empty `lookup` adds no name, so a Mixer that looks nothing up gets no line about a missing
  // object. SceneTargets treats an empty `target` the same way.
  void LookedUpNames(std::vector<std::string>& names) const override {
    if (!lookup.empty()) names.push_back(lookup);
  }
  void SceneTargets(std::vector<std::string>& scenes) const override {
    if (!target.empty()) scenes.push_back(target);
  }
};

// The names given here are the member names the JSON below must use. "Stir" is the one operation
// of Mixer, so a button wired to "Whisk" is a mistake while one wired to "Stir" is right.
void RegisterTypes(engine::Registry& r) {
  r.Add<Mixer>("Mixer")
      .Field("bowl", &Mixer::bowl)
      .Field("lookup", &Mixer::lookup)
      .Field("target", &Mixer::target)
      .Op("Stir", &Mixer::Stir);
}

// The folders are made first because an ofstream creates a file but not the directories above it;
// without that step the write to "scenes/Good.json" would fail silently.
void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// Compares whole lines, so a message that is only partly right does not count as found.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// All documents lie in one folder and are checked in one call, so the test also shows that a scene
// that cannot be read does not keep the others, or the prefabs and resources, from being checked.
TEST(SceneCheck, EveryProblemOfEveryDocumentIsOneLine) {
  testing_support::TempFolder assets;
  const auto& root = assets.path();
  // "Missing" is in the build list but gets no file below. The list is also what scene targets are
  // held against: "Broken" is a good target for a Mixer, "Scnee2" and "Nowhere" are not.
  Write(root / "project.json", R"({"scenes": ["Good", "Broken", "Missing", "Garbled"]})");
  // Everything here must pass. The object named "Bowl" is inactive, yet it satisfies both the slot
  // and the look-up by name, so an inactive object counts as present.
  Write(root / "scenes/Good.json", R"({"objects": [
    {"id": "bowl", "name": "Bowl", "active": false},
    {"id": "mixer", "components": [{"type": "Mixer", "bowl": {"ref": "bowl"}, "lookup": "Bowl",
                                    "target": "Broken"}]},
    {"id": "button", "components": [{"type": "Button", "onClick": [
      {"target": {"ref": "mixer", "type": "Mixer"}, "op": "Stir"}]}]}]})");
  // Each object carries its own mistakes, so a line can be traced to one cause. "placed" brings in
  // the Station prefab, whose objects then appear under the id of the placement, as "placed/arm".
  Write(root / "scenes/Broken.json", R"({"objects": [
    {"id": "mixer", "name": "Big Mixer", "components": [{"type": "Mixer", "bowl": {"ref": "nope"}}]},
    {"id": "lonely", "components": [{"type": "Mixer", "lookup": "Whisk", "target": "Scnee2"}]},
    {"id": "oven", "components": [{"type": "Oven"}, {"type": "Camera", "zoom": 2}]},
    {"id": "button", "components": [{"type": "Button", "onClick": [
      {"target": {"ref": "mixer", "type": "Mixer"}, "op": "Whisk"}]}]},
    {"id": "placed", "prefab": "Prefabs/Station"}]})");
  Write(root / "scenes/Garbled.json", R"({"objects": [)");
  // This prefab is checked twice, alone and where Broken places it, so the empty bowl and the
  // target "Nowhere" each give two lines. The look-up of "Sink" gives one line only, for the
  // scene: the prefab by itself gets none for it.
  Write(root / "resources/Prefabs/Station.json", R"({"objects": [
    {"id": "root"}, {"id": "arm", "parent": "root", "components": [
      {"type": "Mixer", "lookup": "Sink", "target": "Nowhere"}]}]})");
  // No scene places this prefab, so its line shows that prefabs are checked even when nothing in
  // the build list uses them.
  Write(root / "resources/Prefabs/Tray.json",
        R"({"objects": [{"id": "tray", "components": [{"type": "Camera", "size": 1}]}]})");
  // This controller parses and adds no line; the next one breaks off after "states" and adds one.
  Write(root / "resources/Controllers/Oven.json", R"({"states": [{"name": "Idle"}]})");
  Write(root / "resources/Controllers/Burnt.json", R"({"states": )");

  engine::Registry registry;
  RegisterTypes(registry);
  engine::Resources resources(root);
  Mixer::awakes = 0;
  const auto problems = backend::CheckScenes(registry, resources);
  const std::string all = Joined(problems);

  // These lines may come in any order, since each is only searched for. The total further down is
  // what rules out extra lines.
  const std::vector<std::string> expected = {
      R"(scene Broken: object "mixer" (Big Mixer), component Mixer, field bowl: no object with id "nope")",
      R"(scene Broken: object "oven" (oven), component Oven: unknown component type)",
      R"(scene Broken: object "oven" (oven), component Camera, field zoom: no such field)",
      R"(scene Broken: object "button" (button), component Button, field onClick: entry 0: no operation "Whisk" on Mixer)",
      R"(scene Broken: object "mixer" (Big Mixer), component Mixer: "bowl" is empty: a mixer needs a bowl)",
      R"(scene Broken: object "lonely" (lonely), component Mixer: "bowl" is empty: a mixer needs a bowl)",
      R"(scene Broken: object "lonely" (lonely), component Mixer: looks up an object named "Whisk" at run time, and the scene has none)",
      R"(scene Broken: object "lonely" (lonely), component Mixer: hands over to scene "Scnee2", which is not in the build list)",
      R"(scene Broken: object "placed/arm" (arm), component Mixer: looks up an object named "Sink" at run time, and the scene has none)",
      R"(scene Broken: object "placed/arm" (arm), component Mixer: hands over to scene "Nowhere", which is not in the build list)",
      R"(prefab Prefabs/Station: object "arm" (arm), component Mixer: hands over to scene "Nowhere", which is not in the build list)",
      R"(scene Broken: object "placed/arm" (arm), component Mixer: "bowl" is empty: a mixer needs a bowl)",
      R"(prefab Prefabs/Station: object "arm" (arm), component Mixer: "bowl" is empty: a mixer needs a bowl)",
      R"(prefab Prefabs/Tray: object "tray" (tray), component Camera, field size: no such field)",
  };
  for (const auto& line : expected) EXPECT_TRUE(HasLine(problems, line)) << line << "\nin\n" << all;
  // The missing and the unparsable scene, and the unparsable controller.
  const auto count = [&](const std::string& start) {
    // With a start position of 0, rfind can match only at the beginning of the line, which makes
    // it a test for a prefix.
    return std::count_if(problems.begin(), problems.end(),
                         [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  };
  EXPECT_EQ(count("scene Missing: cannot open "), 1) << all;
  EXPECT_EQ(count("scene Garbled: not valid JSON"), 1) << all;
  EXPECT_EQ(count("resource Controllers/Burnt: "), 1) << all;
  // The 14 lines above are all different, and the three unreadable documents give one line each,
  // so a total of 17 leaves no room for a repeated or unexpected line.
  EXPECT_EQ(problems.size(), expected.size() + 3) << all;
  EXPECT_EQ(count("scene Good"), 0) << all;
  // CheckSetup did run on these components, as the "bowl" lines show, so a count of 0 means they
  // were built and questioned without being started.
  EXPECT_EQ(Mixer::awakes, 0);
}

// A finger must reach every button and collider: each that the screen's edge cuts, or that
// reaches into the banner's strip, is a line naming it; one waiting wholly off-stage is not.
TEST(SceneCheck, TouchTargetsLieOnTheScreenAboveTheBannerStrip) {
  testing_support::TempFolder assets;
  const auto& root = assets.path();
  Write(root / "project.json",
        R"({"scenes": ["Shop"], "screen": [1280, 720], "bannerStrip": 50})");
  // The camera shows 100 pixels a unit: y from -3.6 to 3.6, the strip below -3.1.
  Write(root / "scenes/Shop.json", R"({"objects": [
    {"id": "camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [
      {"type": "Camera", "orthographicSize": 3.6}]},
    {"id": "canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}]},
    {"id": "low", "parent": "canvas", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -280], "sizeDelta": [150, 150]},
      {"type": "Button"}]},
    {"id": "high", "parent": "canvas", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -210], "sizeDelta": [150, 150]},
      {"type": "Button"}]},
    {"id": "wide", "parent": "canvas", "components": [
      {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-40, -100], "sizeDelta": [150, 150]},
      {"type": "Button"}]},
    {"id": "waiting", "parent": "canvas", "position": [1000, 0, 0], "components": [
      {"type": "RectTransform", "sizeDelta": [150, 150]}, {"type": "Button"}]},
    {"id": "tray", "position": [2, -2.9, 0], "components": [
      {"type": "BoxCollider", "size": [1.5, 1.5, 0], "enabled": false}]},
    {"id": "bowl", "position": [-2, -1, 0], "components": [{"type": "BoxCollider", "size": [1.5, 1.5, 0]}]},
    {"id": "whisk", "position": [12, 0, 0], "components": [{"type": "BoxCollider", "size": [1.5, 1.5, 0]}]}]})");
  engine::Registry registry;
  engine::Resources resources(root);
  const auto problems = backend::CheckScenes(registry, resources);
  // Canvas offsets count from the centre of the screen: "low" has its centre at 360 - 280 = 80 and
  // its lower edge at 80 - 75 = 5, while "high" ends at 75, above the strip. "wide" is anchored to
  // the right edge: 1280 - 40 + 75 = 1315. "tray" ends at -2.9 - 0.75 = -3.65 units, 0.05 below
  // the screen, which is -5 px; it is reported although its collider is disabled.
  const std::vector<std::string> expected = {
      R"(scene Shop: object "low" (low), button: a touch target that reaches into the banner's strip at the bottom of the screen (its lowest point is 5 px from the bottom; the strip is 50 px high))",
      R"(scene Shop: object "wide" (wide), button: a touch target that runs off the right edge of the screen (it reaches x 1315 of 1280))",
      R"(scene Shop: object "tray" (tray), BoxCollider: a touch target that reaches into the banner's strip at the bottom of the screen (its lowest point is -5 px from the bottom; the strip is 50 px high))",
  };
  // The whole list is compared, so the order counts here, and any line for "high", "waiting",
  // "bowl" or "whisk" would fail the test.
  EXPECT_EQ(problems, expected) << Joined(problems);
}

TEST(SceneCheck, AProjectWithoutScenesIsAProblem) {
  testing_support::TempFolder assets;
  // The file is valid and the list is merely empty. That must be reported, or a check that looked
  // at nothing would pass as a good result.
  Write(assets.path() / "project.json", R"({"scenes": []})");
  engine::Registry registry;
  engine::Resources resources(assets.path());
  EXPECT_EQ(backend::CheckScenes(registry, resources),
            std::vector<std::string>{"the project lists no scenes"});
}

}  // namespace
