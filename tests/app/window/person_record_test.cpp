// A person's hands in the window, recorded: mouse presses and drags, the back key and leaving
// the window reach the recorder as the frames got them, and the recording replayed on the
// headless backend brings the game the same presses, drags, releases, back key and pauses
// in the same frames.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/record.h"
#include "platform/backend/headless.h"
#include "platform/backend/screen_point.h"
#include "platform/backend/script.h"
#include "platform/engine/input.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "tests/platform/window/window_support.h"
#include "tests/support/harness.h"
#include "tests/support/program.h"

namespace {

// The board's probe, writing down each thing a hand does to it with the frame it came in.
class Probe : public engine::Component {
 public:
  // Shared by the probes of both worlds, so pointing it at another list moves all later notes
  // there. While it is null, notes are dropped.
  static inline std::vector<std::string>* log = nullptr;

  // An entry reads like "12 Red down". The frame count is part of the text, so two equal lists
  // agree on the frames as well as on the order of events.
  void Note(const std::string& what) {
    if (log)
      log->push_back(std::to_string(world().time().frameCount()) + " " + gameObject().name() + " " +
                     what);
  }
  void OnMouseDown() override { Note("down"); }
  void OnMouseDrag() override {
    const auto p = world().input().mousePosition();
    Note("drag " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  void OnMouseUp() override { Note("up"); }
  void Update() override {
    // The entry is looked for later as " back" without an object's name, since the key belongs to
    // no particular probe.
    if (world().input().GetKeyDown(engine::KeyCode::Escape)) Note("back");
  }
  void OnApplicationPause(bool paused) override { Note(paused ? "paused" : "resumed"); }
  // Empty on purpose: it is only the target of the "Light" op registered below and leaves no entry
  // in the log.
  void Light() {}
};
class Pauser : public engine::Component {};

// The window's world and the replay's world are built from one registry, so the same probes run in
// both.
void Register(engine::Registry& r) {
  r.Add<Probe>("Probe").Op("Light", &Probe::Light);
  r.Add<Pauser>("Pauser");
}

class PersonRecording : public ::testing::Test {
 protected:
  // The display check comes first because the window below needs one. The recorder and the log are
  // in place before the scene is loaded, so the loading frame is recorded too.
  void SetUp() override {
    SKIP_WITHOUT_DISPLAY();
    Register(registry);
    resources = std::make_unique<engine::Resources>(window_tests::kBoard);
    window::WindowOptions o;
    o.assets = window_tests::kBoard;
    o.sound = false;
    // Both runs advance by the same frame length. With different lengths, equal frame numbers
    // would stand for different game times.
    o.frameSeconds = backend::HeadlessBackend().frameSeconds();
    // The third hook only stores the request; Frames applies it before a later frame.
    window = std::make_unique<window::WindowBackend>(
        o, window::WindowHooks{{}, {}, [this](bool b) { background = b; }});
    world = std::make_unique<engine::World>(registry, *resources, *window,
                                            engine::WorldOptions{data.path() / "window", 1});
    std::string why;
    recorder = app::Recorder::Open(file, resources->settings().screenSize, true, why);
    ASSERT_TRUE(recorder) << why;
    Probe::log = &windowLog;
    world->scenes().LoadScene(0);
    Frames(3);
  }
  // GoogleTest also calls this when SetUp failed, so it touches nothing that SetUp may have left
  // unbuilt.
  void TearDown() override { Probe::log = nullptr; }

  // Frames as the program plays them: what the window asked for, then the recorder.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Taking the request out leaves the optional empty, so each one is applied once and later
      // frames do not pause again.
      if (background) world->SetApplicationPaused(*std::exchange(background, std::nullopt));
      recorder->BeforeFrame(*world, true);
      world->Frame();
      recorder->AfterFrame(*world);
    }
  }
  // Turns a game screen point, counted from the bottom, into window coordinates, counted from the
  // top, scaling between the two sizes. With a screen 1280 high and a window 640 high, y 960
  // becomes (1280 - 960) * 640 / 1280 = 160. The name must be that of an object in the loaded
  // scene.
  SDL_Point WindowPoint(const char* name) {
    const auto p = backend::ScreenPointOf(*world, *world->Find(name));
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(window->windowId()), &w, &h);
    const engine::Vector2 screen = window->ScreenSize();
    return {static_cast<int>(p->x * w / screen.x),
            static_cast<int>((screen.y - p->y) * h / screen.y)};
  }
  // SDL copies the event into its queue, so the callers' local variables may go out of scope at
  // once.
  void Push(SDL_Event e) { SDL_PushEvent(&e); }
  void Button(SDL_Point at, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window->windowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = at.x;
    e.button.y = at.y;
    Push(e);
  }
  void Motion(SDL_Point at) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window->windowId();
    // Marks the left button as held during the motion, as it is in a real drag.
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = at.x;
    e.motion.y = at.y;
    Push(e);
  }
  // The repeat field stays zero, so the press counts as a new one and not as the keyboard's
  // auto-repeat.
  void Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window->windowId();
    e.key.keysym.sym = key;
    Push(e);
  }
  void WindowEvent(SDL_WindowEventID event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window->windowId();
    e.window.event = static_cast<Uint8>(event);
    Push(e);
  }

  // The order of these members matters: the file's path is built from the folder, and destruction
  // runs backwards, so the recorder and the world go before the window, resources and registry
  // they were made with.
  testing_support::TempFolder data;
  const std::filesystem::path file = data.path() / "hands.json";
  engine::Registry registry;
  std::unique_ptr<engine::Resources> resources;
  std::unique_ptr<window::WindowBackend> window;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<app::Recorder> recorder;
  // The latest request not yet applied: true for leaving, false for coming back, empty when none
  // waits.
  std::optional<bool> background;
  std::vector<std::string> windowLog;
};

TEST_F(PersonRecording, MouseKeysAndLeavingTheWindowReplayHeadlessInTheSameFrames) {
  // A drag from Red across the board, a second click, the back key, a trip away.
  const SDL_Point red = WindowPoint("Red");
  Button(red, true);
  Frames(1);
  // Five steps of (40, 15) end at (200, 75) from Red, exactly where the button is then released.
  for (int step = 1; step <= 5; ++step) {
    Motion({red.x + 40 * step, red.y + 15 * step});
    Frames(1);
  }
  Button({red.x + 200, red.y + 75}, false);
  Frames(2);
  Button(red, true);
  Frames(1);
  Button(red, false);
  Frames(1);
  Key(SDLK_ESCAPE, true);
  Frames(2);
  Key(SDLK_ESCAPE, false);
  Frames(1);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frames(4);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Frames(3);
  ASSERT_EQ(recorder->Finish(), "");
  const std::string text = testing_support::ReadText(file);
  for (const char* step : {"\"press\"", "\"move\"", "\"release\"", "\"back_down\"",
                           "\"background\": true", "\"background\": false"})
    EXPECT_NE(text.find(step), std::string::npos) << step << " in\n" << text;

  // The replay, from the same first frame, on the headless backend.
  std::vector<std::string> replayLog;
  // The window's world plays no more frames from here on, so the new list receives the replay's
  // notes alone.
  Probe::log = &replayLog;
  backend::HeadlessBackend headless(resources->settings().screenSize);
  engine::World replay(registry, *resources, headless,
                       engine::WorldOptions{data.path() / "replay", 1});
  backend::ScriptPlayer player(backend::Script::ParseText(text, resources->settings().screenSize));
  // The recording began with the window's first frame, the scene's loading.
  replay.scenes().LoadScene(0);
  // The player gives its input before each frame. The limit of 1000 frames ends a script that
  // never finishes, and the check below then fails with the player's message.
  for (int frame = 0; player.BeforeFrame(replay, headless).running() && frame < 1000; ++frame)
    replay.Frame();
  ASSERT_TRUE(player.status().done()) << player.status().message;
  replay.Shutdown();
  // The replay's list is local to this test, so the pointer leaves it before the list is gone.
  Probe::log = &windowLog;

  EXPECT_EQ(replayLog, windowLog);
  // Two empty lists would also be equal, so each kind of event must be found at least once.
  for (const char* what : {"Red down", "Red drag", "Red up", " back", " paused", " resumed"})
    EXPECT_TRUE(std::any_of(windowLog.begin(), windowLog.end(), [&](const std::string& l) {
      return l.find(what) != std::string::npos;
    })) << what;
}

}  // namespace
