// The test harness: a world on the headless backend with its own registry, resources and a
// fresh data folder, scenes from inline JSON or files, stepping by frames or seconds, and
// input through the same path a player's fingers take.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "platform/backend/headless.h"
#include "platform/backend/script.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace testing_support {

// A folder under the system's temporary folder, removed with this object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct TestWorldOptions {
  // Registers the game's component types next to the engine's.
  std::function<void(engine::Registry&)> registerTypes;
  // Asset folder; empty for a world whose scenes and sprites are given in the test.
  std::filesystem::path assets;
  // Data folder; empty for a fresh temporary one.
  std::filesystem::path dataDir;
  std::uint64_t seed = 1;
};

class TestWorld {
 public:
  explicit TestWorld(TestWorldOptions options = {});
  ~TestWorld();

  engine::World& world() { return *world_; }
  engine::World* operator->() { return world_.get(); }
  backend::HeadlessBackend& backend() { return backend_; }
  engine::Registry& registry() { return *registry_; }
  engine::Resources& resources() { return *resources_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  // Adds the scene document under `name`, requests it and runs the frame that loads it.
  void LoadScene(const std::string& name, const nlohmann::json& document);
  void LoadSceneText(const std::string& name, std::string_view jsonText);
  // Requests a scene of the build list and runs the frame that loads it.
  void LoadScene(const std::string& name);

  void Step(int frames = 1);
  // Runs frames until this much real (virtual-clock) time has passed.
  void StepSeconds(double seconds);
  // Runs frames until the condition holds, at most `maxFrames`; returns whether it held.
  bool StepUntil(const std::function<bool()>& condition, int maxFrames = 6000);

  // The active object with this name; fails the test (throws) when there is none.
  engine::GameObject& Object(std::string_view name);

  // Fingers, in screen pixels; they stay as set until changed.
  void FingerDown(engine::Vector2 screen, int id = 0);
  void FingerUp(int id = 0);
  void SetBackKey(bool down) { backend_.input().backDown = down; }
  // The screen point at the centre of an object (UI element, collider or sprite).
  engine::Vector2 ScreenPointOf(std::string_view name);
  // Press and release at the centre of the named object, one frame each.
  void Tap(std::string_view name);
  // Press on `from`, move over about half a second to `to`, release.
  void Drag(std::string_view from, std::string_view to);
  // Press and release the back key.
  void PressBack();
  // Plays a script (a JSON list of steps) with the script player, one frame per step of its
  // state machine, until it is done or fails; fails it after `maxFrames`. Throws
  // backend::ScriptError when the script does not validate.
  backend::ScriptPlayer::Status RunScript(const nlohmann::json& steps,
                                          backend::ScriptHooks hooks = {},
                                          int maxFrames = 60 * 600);

 private:
  std::unique_ptr<TempFolder> temp_;
  std::filesystem::path dataDir_;
  std::unique_ptr<engine::Registry> registry_;
  std::unique_ptr<engine::Resources> resources_;
  backend::HeadlessBackend backend_;
  std::unique_ptr<engine::World> world_;
};

}  // namespace testing_support
