// The test harness.
#include "tests/support/harness.h"

#include <atomic>
#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>

#include "platform/backend/screen_point.h"
#include "platform/engine/scene.h"

namespace testing_support {

TempFolder::TempFolder() {
  // The counter keeps folders of one process apart and the random number those of test programs
  // running side by side, so no two tests share a data folder.
  static std::atomic<int> counter{0};
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("dovrenna-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // With an error code, remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

TestWorld::TestWorld(TestWorldOptions options) {
  // Only a folder made here is owned through temp_ and removed with this object; a given one stays
  // on disk, so a later world can open it again.
  if (options.dataDir.empty()) {
    temp_ = std::make_unique<TempFolder>();
    dataDir_ = temp_->path();
  } else {
    dataDir_ = options.dataDir;
  }
  registry_ = std::make_unique<engine::Registry>();
  if (options.registerTypes) options.registerTypes(*registry_);
  resources_ = options.assets.empty() ? std::make_unique<engine::Resources>()
                                      : std::make_unique<engine::Resources>(options.assets);
  backend_.SetScreenSize(resources_->settings().screenSize);
  world_ = std::make_unique<engine::World>(*registry_, *resources_, backend_,
                                           engine::WorldOptions{dataDir_, options.seed});
}

TestWorld::~TestWorld() {
  // The world was built on references to the registry, resources and backend and on the data
  // folder, so it goes while they all still exist.
  world_.reset();
}

void TestWorld::LoadScene(const std::string& name, const nlohmann::json& document) {
  world_->scenes().AddScene(name, document);
  LoadScene(name);
}

void TestWorld::LoadSceneText(const std::string& name, std::string_view jsonText) {
  LoadScene(name, nlohmann::json::parse(jsonText));
}

void TestWorld::LoadScene(const std::string& name) {
  if (!world_->scenes().LoadScene(name)) throw std::runtime_error("no scene " + name);
  Step();
  // The request is only carried out within the frame, so a failed load shows up here as another
  // scene still being active.
  if (world_->scenes().activeScene().name != name) {
    std::string why;
    for (const auto& line : world_->log().Tail(8))
      if (line.level != engine::LogLevel::Info) why += "\n  " + line.text;
    throw std::runtime_error("scene " + name + " did not load:" + why);
  }
}

void TestWorld::Step(int frames) {
  for (int i = 0; i < frames; ++i) world_->Frame();
}

void TestWorld::StepSeconds(double seconds) {
  const double per = backend_.frameSeconds() > 0 ? backend_.frameSeconds() : 1.0 / 60.0;
  // Rounds up to whole frames. The 1e-9 absorbs division error: a quotient a hair above 6 stays 6
  // frames, while 6.6 becomes 7.
  const int frames = static_cast<int>(std::ceil(seconds / per - 1e-9));
  Step(frames);
}

bool TestWorld::StepUntil(const std::function<bool()>& condition, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (condition()) return true;
    world_->Frame();
  }
  // The condition is tested before each frame, so one that already holds runs none; this last test
  // covers the final frame.
  return condition();
}

engine::GameObject& TestWorld::Object(std::string_view name) {
  auto* o = world_->Find(name);
  if (!o) throw std::runtime_error("no active object named " + std::string(name));
  return *o;
}

void TestWorld::FingerDown(engine::Vector2 screen, int id) {
  auto& fingers = backend_.input().fingers;
  // A finger already down is moved, not added twice, which is how Drag steers its single finger.
  for (auto& f : fingers)
    if (f.id == id) {
      f.position = screen;
      return;
    }
  fingers.push_back({id, screen});
  backend_.input().pointer = screen;
}

void TestWorld::FingerUp(int id) {
  std::erase_if(backend_.input().fingers, [id](const auto& f) { return f.id == id; });
}

engine::Vector2 TestWorld::ScreenPointOf(std::string_view name) {
  auto point = backend::ScreenPointOf(*world_, Object(name));
  if (!point) throw std::runtime_error("object " + std::string(name) + " has no place on screen");
  return *point;
}

void TestWorld::Tap(std::string_view name) {
  const auto p = ScreenPointOf(name);
  FingerDown(p);
  // The world reads the fingers once a frame, so without this frame the press would be gone before
  // it was seen.
  Step();
  FingerUp();
  Step();
}

void TestWorld::Drag(std::string_view from, std::string_view to) {
  // Both ends are fixed before the press, so an object that follows the finger cannot shift the
  // target.
  const auto a = ScreenPointOf(from);
  const auto b = ScreenPointOf(to);
  FingerDown(a);
  Step();
  constexpr int kMoveFrames = 30;
  // Starting at 1 makes the first step a real move and the last, t = 1, land on the target: a 300
  // pixel drag goes 10 pixels a frame.
  for (int i = 1; i <= kMoveFrames; ++i) {
    const float t = static_cast<float>(i) / kMoveFrames;
    FingerDown(a + (b - a) * t);
    Step();
  }
  FingerUp();
  Step();
}

void TestWorld::PressBack() {
  SetBackKey(true);
  Step();
  SetBackKey(false);
  Step();
}

backend::ScriptPlayer::Status TestWorld::RunScript(const nlohmann::json& steps,
                                                   backend::ScriptHooks hooks, int maxFrames) {
  // Parsing comes first, so an invalid script throws before any frame has run.
  backend::ScriptPlayer player(backend::Script::Parse(steps), std::move(hooks));
  for (int frame = 0; frame < maxFrames; ++frame) {
    const auto status = player.BeforeFrame(*world_, backend_);
    if (!status.running()) return status;
    world_->Frame();
  }
  return {backend::ScriptPlayer::State::Failed,
          "the script did not end within " + std::to_string(maxFrames) + " frames"};
}

}  // namespace testing_support
