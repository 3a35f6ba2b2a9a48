// The game in its window: a scripted run on the fixture board drawn and saved as a PNG (every
// known sprite's colour at its place, the UI where the scene puts it), real mouse and key
// events reaching colliders, buttons and the game, and the shipped start-up scene.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/options.h"
#include "app/run.h"
#include "app/window/desktop_window.h"
#include "platform/backend/screen_point.h"
#include "platform/engine/gui.h"
#include "platform/engine/input.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "platform/services/clock.h"
#include "platform/services/overlays.h"
#include "platform/window/overlay_draw.h"
#include "tests/platform/window/window_support.h"
#include "tests/support/harness.h"
#include "tests/support/program.h"

namespace {

using engine::Color;
using window_tests::BoardPoint;
using window_tests::Hex;
using window_tests::Near;

// Counts presses and releases on its collider, the back key and the app's pauses; lights
// its sprite when a button calls Light.
class Probe : public engine::Component {
 public:
  // The counts are not reset, so a test compares them with the running total of its steps: after
  // one click and one quicker click downs is 2, not 1.
  int downs = 0, ups = 0, lights = 0, backs = 0;
  // One entry for each pause callback in the order they came, true for going to the background.
  // The latest state is back(), which needs a list that is not empty.
  std::vector<bool> pauses;
  void OnMouseDown() override { ++downs; }
  void OnMouseUp() override { ++ups; }
  void Update() override {
    // Polled once per update, so a press must be reported as new in one frame alone for backs to
    // rise by one.
    if (world().input().GetKeyDown(engine::KeyCode::Escape)) ++backs;
  }
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
  void Light() {
    ++lights;
    // The call is counted even on an object without a sprite renderer; with one, the colour change
    // is what a screenshot can show.
    if (auto* r = GetComponent<engine::SpriteRenderer>()) r->color = Color::White();
  }
};

// An immediate-mode GUI button in the top-left corner, counting its presses.
class Pauser : public engine::Component {
 public:
  int presses = 0;
  void OnGUI() override {
    // The rectangle spans 20 to 180 across and 20 to 80 down from the top. The tests' click at
    // (100, 50) and colour sample 72 pixels down depend on these numbers.
    if (world().gui().Button({20, 20, 160, 60}, "Pause", {0.2f, 0.7f, 0.3f, 1})) ++presses;
  }
};

// Has to run before the fixture board is loaded, in app::Run as well as in the fixture: it ties
// the names "Probe", "Pauser" and "Light" to the code here.
void RegisterProbe(engine::Registry& r) {
  r.Add<Probe>("Probe").Op("Light", &Probe::Light);
  r.Add<Pauser>("Pauser");
}

// A UI point of the board's canvas (reference 1280 × 720, matching half way), from the
// screen centre in canvas units.
engine::Vector2 UiPoint(const window::Capture& frame, float x, float y) {
  // Averaging the logarithms gives the geometric mean of the two ratios. A 1280 × 720 frame has
  // scale 1; one of 2560 × 720 has 2 to the power 0.5, about 1.41.
  const float scale =
      std::exp2(0.5f * std::log2(frame.width / 1280.0f) + 0.5f * std::log2(frame.height / 720.0f));
  // Both axes start at the bottom left and y grows upwards. At 1280 × 720 the canvas point (400,
  // -250) is the pixel (1040, 110).
  return {frame.width / 2.0f + x * scale, frame.height / 2.0f + y * scale};
}

// Packs red, green and blue into one number and leaves alpha out, so pixels that differ in alpha
// alone count as one colour.
std::size_t DistinctColours(const window::Capture& frame) {
  std::set<std::uint32_t> seen;
  // Adding to i, rather than subtracting from the unsigned size, keeps an empty buffer from
  // wrapping round to a huge limit. Trailing bytes short of a whole pixel are skipped.
  for (std::size_t i = 0; i + 3 < frame.rgba.size(); i += 4)
    seen.insert(frame.rgba[i] << 16 | frame.rgba[i + 1] << 8 | frame.rgba[i + 2]);
  return seen.size();
}

TEST(Window, AScriptedRunDrawsTheBoardAndSavesWhatTheWindowShows) {
  SKIP_WITHOUT_DISPLAY();
  testing_support::TempFolder data;
  engine::Registry registry;
  RegisterProbe(registry);
  app::Options options;
  options.assets = window_tests::kBoard;
  options.dataDir = data.path() / "data";
  options.script = window_tests::kBoard / "tap_go.json";
  options.screenshot = data.path() / "board.png";
  std::ostringstream out, err;
  // Stops the test on failure, since the rest reads the picture this run leaves behind. The error
  // text goes into the message.
  ASSERT_EQ(app::Run(options, registry, out, err, app::OpenDesktopWindow), 0) << err.str();
  // The picture that cannot be read is reported once, however many frames drew it.
  std::size_t ghost = 0;
  // Stepping on by one after a match is what ends the loop: searching again from the same place
  // would find the same text for ever.
  for (std::size_t at = 0; (at = err.str().find("sprite \"Ghost\"", at)) != std::string::npos; ++at)
    ++ghost;
  EXPECT_EQ(ghost, 1u) << err.str();

  const window::Capture shot = window_tests::LoadPng(options.screenshot);
  ASSERT_GT(shot.width, 0) << "no screenshot at " << options.screenshot;
  EXPECT_GT(DistinctColours(shot), 50u) << "the screenshot is blank";
  // Takes board units, while the ui lambda below takes canvas units from the screen centre. Both
  // end in pixels of the same capture.
  const auto at = [&](float x, float y) {
    const auto p = BoardPoint(shot, x, y);
    return shot.At(p.x, p.y);
  };
  const auto ui = [&](float x, float y) {
    const auto p = UiPoint(shot, x, y);
    return shot.At(p.x, p.y);
  };
  // As fractions this is about (0.125, 0.188, 0.251). Half red over it, as the tinted box expects,
  // comes to about (0.563, 0.094, 0.125).
  const Color background = Hex(0x203040);
  const float tight = 0.03f;

  EXPECT_TRUE(Near(at(-8.5f, -4.5f), background, tight)) << "the camera's background";
  EXPECT_TRUE(Near(at(-6, 3), Hex(0xe02020), tight)) << "red box";
  EXPECT_TRUE(Near(at(-2, 3), Hex(0x2040e0), tight)) << "the Front layer is over a higher order";
  EXPECT_TRUE(Near(at(-2.6f, 3), Hex(0x2040e0), tight)) << "the blue box is the larger";
  // The bar is 3 × 0.4 units turned a quarter round: it stands upright.
  EXPECT_TRUE(Near(at(2, 4.2f), Hex(0xf0f0f0), tight)) << "upright bar";
  // This sample and the one before lie 1.2 units from (2, 3), one to the right and one above. That
  // is inside half the bar's length, 1.5, so the pair tells upright from lying.
  EXPECT_TRUE(Near(at(3.2f, 3), background, tight)) << "nothing where the bar would lie";
  // White tinted red at half alpha, over the background.
  EXPECT_TRUE(Near(
      at(6, 3), {0.5f + 0.5f * background.r, 0.5f * background.g, 0.5f * background.b, 1}, tight))
      << "tinted box";
  // The two halves have different colours so that their order shows what was done to the picture.
  // Yellow then purple is the plain file; purple then yellow is the same picture mirrored, or
  // scrolled by half its width and wrapped.
  const Color yellow = Hex(0xffd000), purple = Hex(0x8000c0);
  EXPECT_TRUE(Near(at(-6.5f, -1), yellow, tight)) << "picture file, left half";
  EXPECT_TRUE(Near(at(-5.5f, -1), purple, tight)) << "picture file, right half";
  EXPECT_TRUE(Near(at(-3.5f, -1), purple, tight)) << "flipped";
  EXPECT_TRUE(Near(at(-2.5f, -1), yellow, tight)) << "flipped";
  EXPECT_TRUE(Near(at(-0.5f, -1), purple, tight)) << "scrolled half a picture";
  EXPECT_TRUE(Near(at(0.5f, -1), yellow, tight)) << "scrolled half a picture";
  EXPECT_TRUE(Near(at(3, -1), Hex(0xff00ff), tight)) << "a missing picture is a magenta box";
  EXPECT_FALSE(Near(at(6, -1), Hex(0xfff6e0), 0.1f)) << "the cake emoji is on its plate";
  EXPECT_TRUE(Near(at(6.615f, -1), Hex(0xd9487a), 0.1f)) << "the plate's outline";
  EXPECT_TRUE(Near(at(0, 3), Hex(0xffe040), 0.06f)) << "the sparkle's burst";
  // White here needs the whole chain to have worked: the script's tap, the button it hits, and the
  // call of Light that recolours the sprite.
  EXPECT_TRUE(Near(at(0, 1), Hex(0xffffff), tight)) << "the lamp lit by the scripted tap";

  EXPECT_TRUE(Near(ui(400, -250), Hex(0xffcc00), tight)) << "the button";
  EXPECT_TRUE(Near(ui(400, -205), background, tight)) << "above the button";
  // This check and the next work as a pair: the colour is neither that of the active button nor
  // the bare background. The exact grey is left open.
  EXPECT_FALSE(Near(ui(400, -150), Hex(0xffcc00), 0.15f)) << "a locked button is greyed";
  EXPECT_FALSE(Near(ui(400, -150), background, 0.15f)) << "a locked button still shows";
  EXPECT_TRUE(Near(ui(-80, -250), Hex(0x00ff00), tight)) << "the filled half of the meter";
  EXPECT_TRUE(Near(ui(80, -250), background, tight)) << "the empty half of the meter";
  EXPECT_TRUE(Near(ui(-170, -270), Hex(0x40a0ff), tight)) << "a vertical fill grows upwards";
  EXPECT_TRUE(Near(ui(-170, -230), background, tight)) << "a vertical fill grows upwards";
  // A quarter of a radial fill: from straight up, clockwise.
  EXPECT_TRUE(Near(ui(220, -230), Hex(0xff8040), tight)) << "radial fill, upper right";
  EXPECT_TRUE(Near(ui(180, -230), background, tight)) << "radial fill, upper left";
  // The samples lie in three quarters round (200, -250). An anticlockwise fill would colour the
  // upper left, and one starting from the right and going clockwise would colour the lower right.
  EXPECT_TRUE(Near(ui(220, -270), background, tight)) << "radial fill, lower right";
  EXPECT_TRUE(Near(shot.At(50, shot.height - 72.0f), {0.2f, 0.7f, 0.3f, 1}, tight))
      << "the immediate-mode GUI's button, top left";
  int lettering = 0;
  // Looks at 150 × 40 = 6000 points and counts the bright ones. The background's red is about
  // 0.125, far below 0.8, so it adds nothing to the count.
  for (float x = -550; x < -250; x += 2)
    for (float y = -290; y < -210; y += 2) lettering += ui(x, y).r > 0.8f;
  EXPECT_GT(lettering, 40) << "the caption's letters";
}

// Runs the board in a real window, one frame at a time. The helpers put events in SDL's queue,
// where they wait until Frames runs the world; a check made before that still sees the old state.
class WindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_DISPLAY();
    // The registry must know the probes before scene 0 is loaded below, and the window backend
    // must exist before the world that is built on it.
    RegisterProbe(registry);
    resources = std::make_unique<engine::Resources>(window_tests::kBoard);
    window::WindowOptions o;
    o.assets = window_tests::kBoard;
    o.sound = false;
    backend = std::make_unique<window::WindowBackend>(o);
    world = std::make_unique<engine::World>(registry, *resources, *backend,
                                            engine::WorldOptions{data.path(), 1});
    world->scenes().LoadScene(0);
    Frames(3);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame();
  }
  // The named object must be in the scene and carry a Probe, because neither pointer is checked.
  Probe& ProbeOf(const char* name) { return *world->Find(name)->GetComponent<Probe>(); }
  // An object's centre in the window's own coordinates (origin top-left).
  SDL_Point WindowPoint(const char* name) {
    const auto p = backend::ScreenPointOf(*world, *world->Find(name));
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(backend->windowId()), &w, &h);
    const engine::Vector2 screen = backend->ScreenSize();
    // Scales from screen pixels to window units, which differ on a high-density display, and turns
    // y over. With a 2560 × 1440 screen in a 1280 × 720 window, the screen point (640, 1080)
    // becomes (320, 180).
    return {static_cast<int>(p->x * w / screen.x),
            static_cast<int>((screen.y - p->y) * h / screen.y)};
  }
  void Button(SDL_Point at, bool down) {
    // Zeroing the event leaves its mouse id at 0, which is not SDL_TOUCH_MOUSEID, so it stands for
    // a real mouse and not for one made from a touch.
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = backend->windowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = at.x;
    e.button.y = at.y;
    // SDL copies the event into its queue, so the local may go out of scope before a frame reads
    // it.
    SDL_PushEvent(&e);
  }
  void Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = backend->windowId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // The scancode stays zero, so the key is told by its keysym alone. The repeat count is zero
    // too, which marks a fresh press.
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  // Pushes the notice without touching the window, which keeps its real size and visibility. The
  // frames after a "minimized" or "hidden" event still have a window to work with.
  void WindowEvent(SDL_WindowEventID event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = backend->windowId();
    e.window.event = static_cast<Uint8>(event);
    SDL_PushEvent(&e);
  }
  // A frame runs between press and release, so the two arrive in different frames. A test that
  // wants both in one frame calls Button twice instead.
  void Click(SDL_Point at) {
    Button(at, true);
    Frames(1);
    Button(at, false);
    Frames(2);
  }
  void Click(const char* name) { Click(WindowPoint(name)); }

  // Members are destroyed in reverse order: the world goes first, then the backend, resources and
  // registry it was built on, and the data folder last. Moving a declaration changes that order.
  testing_support::TempFolder data;
  engine::Registry registry;
  std::unique_ptr<engine::Resources> resources;
  std::unique_ptr<window::WindowBackend> backend;
  std::unique_ptr<engine::World> world;
};

TEST_F(WindowInput, ClicksReachCollidersAndButtons) {
  Click("Red");
  EXPECT_EQ(ProbeOf("Red").downs, 1);
  EXPECT_EQ(ProbeOf("Red").ups, 1);

  Click("GoButton");
  EXPECT_EQ(ProbeOf("Lamp").lights, 1);
  Click("Locked");
  EXPECT_EQ(ProbeOf("Lamp").lights, 1) << "a button that is not interactable takes no click";
  EXPECT_EQ(ProbeOf("Red").downs, 1) << "clicks elsewhere do not reach the red box";

  // A click quicker than a frame (both events waiting at once) still presses and releases.
  Button(WindowPoint("Red"), true);
  Button(WindowPoint("Red"), false);
  Frames(3);
  EXPECT_EQ(ProbeOf("Red").downs, 2);
  EXPECT_EQ(ProbeOf("Red").ups, 2);

  // The middle of the Pauser's rectangle, in window coordinates counted from the top left.
  Click(SDL_Point{100, 50});
  EXPECT_EQ(world->Find("Pause")->GetComponent<Pauser>()->presses, 1)
      << "the immediate-mode GUI's button";

  // Dragging off the box and releasing elsewhere still releases.
  Button(WindowPoint("Red"), true);
  // The press needs a frame of its own here, so that the box already holds it when the release
  // comes over another object.
  Frames(1);
  Button(WindowPoint("Lamp"), false);
  Frames(2);
  // One release from the plain click, one from the quick click and one from this drag make three.
  EXPECT_EQ(ProbeOf("Red").ups, 3);
}

TEST_F(WindowInput, KeysAndWindowEventsReachTheGame) {
  // Both keys must arrive in the game as Escape, the one key the probe asks for. Down and up are
  // queued together, so a press shorter than a frame must still be noticed.
  for (SDL_Keycode back : {SDLK_ESCAPE, SDLK_BACKSPACE}) {
    Key(back, true);
    Key(back, false);
    Frames(3);
  }
  EXPECT_EQ(ProbeOf("Red").backs, 2);

  Key(SDLK_F2, true);
  Frames(1);
  EXPECT_EQ(backend->note(), "network switch not available");
  int switches = 0;
  // The first hook is the network switch that F2 runs. It refers to a local of this test, so no F2
  // may be handled after the body ends.
  backend->SetHooks({[&] { ++switches; }, {}});
  Key(SDLK_F2, true);
  Frames(1);
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(backend->note(), "network switched");

  Key(SDLK_F1, true);
  Key(SDLK_F3, true);
  Frames(40);
  EXPECT_TRUE(backend->frameTimesShown());
  EXPECT_TRUE(backend->logShown());
  EXPECT_GT(backend->frameTimes().drawMs, 0);
  // The readout and the log panel cover the board's top-left corner (background there).
  const auto frame = backend->CaptureFrame(*world);
  EXPECT_FALSE(Near(frame.At(12, frame.height - 12.0f), Hex(0x203040), 0.02f));
  // A second press of the same keys hides what the first one showed. The pixel is then read again:
  // its return to the background shows that the earlier difference came from the panels.
  Key(SDLK_F1, true);
  Key(SDLK_F3, true);
  Frames(1);
  EXPECT_FALSE(backend->frameTimesShown() || backend->logShown());
  const auto clean = backend->CaptureFrame(*world);
  EXPECT_TRUE(Near(clean.At(12, clean.height - 12.0f), Hex(0x203040), 0.02f));

  // Leaving the window sends the app to the background; coming back, to the foreground.
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frames(1);
  // An assertion that stops the test, because back() on an empty vector is undefined.
  ASSERT_FALSE(ProbeOf("Red").pauses.empty());
  EXPECT_TRUE(ProbeOf("Red").pauses.back());
  EXPECT_TRUE(world->applicationPaused());
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Frames(1);
  EXPECT_FALSE(ProbeOf("Red").pauses.back());
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  Frames(1);
  EXPECT_TRUE(world->applicationPaused());
  WindowEvent(SDL_WINDOWEVENT_RESTORED);
  Frames(1);
  EXPECT_FALSE(world->applicationPaused());

  // Checked before the close event, so that losing focus or being minimized is shown not to ask
  // for the end.
  EXPECT_FALSE(world->quitRequested());
  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  Frames(1);
  EXPECT_TRUE(world->quitRequested());
}

// A touch screen's fingers: each is a finger of its own (SDL's mouse made of a touch is not
// taken twice), a second finger does not end the first one's press, and hiding the window
// (a browser tab going out of sight) is the app going to the background.
TEST_F(WindowInput, FingersOnATouchScreenAreFingersOfTheirOwn) {
  int w = 0, h = 0;
  SDL_GetWindowSize(SDL_GetWindowFromID(backend->windowId()), &w, &h);
  const auto finger = [&](Uint32 type, SDL_FingerID id, SDL_Point at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    // SDL gives finger positions as fractions of the window, unlike the mouse: in a window 1280
    // wide, x = 320 is sent as 0.25.
    e.tfinger.x = static_cast<float>(at.x) / static_cast<float>(w);
    e.tfinger.y = static_cast<float>(at.y) / static_cast<float>(h);
    e.tfinger.pressure = 1;
    SDL_PushEvent(&e);
  };
  const SDL_Point red = WindowPoint("Red"), empty{w - 20, h / 2};
  // SDL's finger ids, 41 and 42, are chosen unlike the game's own numbers, 0 and 1, so passing an
  // id straight through would fail the checks below.
  finger(SDL_FINGERDOWN, 41, red);
  // SDL's own mouse for the same touch must not press a second time.
  SDL_Event synthesised{};
  synthesised.type = SDL_MOUSEBUTTONDOWN;
  synthesised.button.which = SDL_TOUCH_MOUSEID;
  synthesised.button.button = SDL_BUTTON_LEFT;
  synthesised.button.x = red.x;
  synthesised.button.y = red.y;
  SDL_PushEvent(&synthesised);
  Frames(2);
  EXPECT_EQ(ProbeOf("Red").downs, 1);
  ASSERT_EQ(world->input().touchCount(), 1);
  EXPECT_EQ(world->input().GetTouch(0).fingerId, 0) << "the first finger is finger 0";

  finger(SDL_FINGERDOWN, 42, empty);
  Frames(1);
  finger(SDL_FINGERMOTION, 42, {empty.x - 10, empty.y});
  Frames(2);
  ASSERT_EQ(world->input().touchCount(), 2);
  EXPECT_EQ(world->input().GetTouch(1).fingerId, 1);
  EXPECT_EQ(ProbeOf("Red").ups, 0) << "the second finger leaves the first one's press alone";

  finger(SDL_FINGERUP, 41, red);
  Frames(2);
  EXPECT_EQ(ProbeOf("Red").ups, 1);
  EXPECT_EQ(world->input().touchCount(), 1);
  finger(SDL_FINGERUP, 42, empty);
  Frames(2);
  EXPECT_EQ(world->input().touchCount(), 0);
  EXPECT_EQ(ProbeOf("Red").downs, 1);

  WindowEvent(SDL_WINDOWEVENT_HIDDEN);
  Frames(1);
  EXPECT_TRUE(world->applicationPaused());
  WindowEvent(SDL_WINDOWEVENT_SHOWN);
  Frames(1);
  EXPECT_FALSE(world->applicationPaused());
}

TEST_F(WindowInput, TheClockIsRealAndKeepsToTheTargetFrameRate) {
  world->time().SetTargetFrameRate(20);
  Frames(1);  // the window learns the rate when it draws
  // Read after the frame in which the window learns the rate, so that frame is not part of the
  // measured time.
  const double before = world->time().realtimeSinceStartup();
  for (int i = 0; i < 3; ++i) {
    Frames(1);
    EXPECT_GE(world->time().unscaledDeltaTime(), 0.049f) << "a frame is at least 1/20 s";
  }
  // Three frames at 20 a second take 0.15 s; a millisecond of slack is allowed. There is no upper
  // limit, so a slow machine does not fail the test.
  EXPECT_GE(world->time().realtimeSinceStartup() - before, 0.149);
}

// The services' clock standing still unless the test moves it: toasts stay up.
class StillClock : public services::ServiceClock {
 public:
  double Now() const override { return now; }
  double GameTime() const override { return now; }
  double now = 1;
};

TEST(OverlayDrawer, TheCloseButtonCountsDownWholeSecondsThenShowsTheX) {
  services::OverlaySheet ad{0, "admob", "interstitial", "ad-unit", {"Close"}};
  EXPECT_EQ(window::OverlayDrawer::CloseLabel(ad, 1), "X") << "no countdown";
  ad.closableAt = 3;
  // With closableAt at 3, the time left is rounded up: at 1.5 there are 1.5 s left, shown as 2,
  // and at 2.99 a hundredth still shows as 1. At exactly 3 the X appears. The last row expects an
  // enormous wait to be capped at 999999.
  const std::vector<std::pair<double, std::string>> cases = {{1, "Close in 2"},
                                                             {1.5, "Close in 2"},
                                                             {2, "Close in 1"},
                                                             {2.99, "Close in 1"},
                                                             {3, "X"},
                                                             {9, "X"},
                                                             {-1e300, "Close in 999999"}};
  for (const auto& [now, label] : cases)
    EXPECT_EQ(window::OverlayDrawer::CloseLabel(ad, now), label) << "at " << now;
}

TEST_F(WindowInput, ServiceOverlaysShowOverTheGameAndAnswerTheMouse) {
  StillClock clock;
  services::ScreenOverlays overlays(clock);
  // The backend belongs to the fixture and outlives these locals, so it is given a null pointer
  // before the test ends. That also gives the mouse back to the game while the last sheet is still
  // open.
  backend->SetOverlays(&overlays);
  int boxClicks = 0;
  std::vector<std::size_t> choices;
  overlays.ShowBox({0, "admob", "banner", "banner-unit", services::ScreenAnchor::Bottom, 320, 50,
                    Color::Clear()},
                   [&] { ++boxClicks; });
  overlays.ShowToast("Cake saved!", false);
  Frames(1);
  const Color background = Hex(0x203040);
  auto frame = backend->CaptureFrame(*world);
  const float w = static_cast<float>(frame.width), h = static_cast<float>(frame.height);
  // Overlay sizes are in units of 1/720 of the frame's height, so in a frame 1440 high one unit is
  // 2 pixels.
  const float dp = h / 720;
  EXPECT_FALSE(Near(frame.At(w / 2 - 150 * dp, 5 * dp), background, 0.05f))
      << "banner at the bottom";
  // The banner reaches 160 units either side of the centre: 150 is inside it and 200 outside.
  EXPECT_TRUE(Near(frame.At(w / 2 - 200 * dp, 5 * dp), background, 0.02f)) << "320 wide";
  // The toast strip sits above the banner, centred.
  EXPECT_FALSE(Near(frame.At(w / 2, 110 * dp), background, 0.05f)) << "the toast";

  // Uses capture pixels as window coordinates without scaling, so it needs a window and a capture
  // of the same size. WindowPoint does convert between the two.
  const auto windowPoint = [&](float x, float yFromTop) {
    return SDL_Point{static_cast<int>(x), static_cast<int>(yFromTop)};
  };
  Click(windowPoint(w / 2, h - 20 * dp));
  EXPECT_EQ(boxClicks, 1);
  EXPECT_EQ(ProbeOf("Red").downs, 0);

  // A full-screen ad covers the game: presses stop at it, and its "X" closes it.
  const int ad = overlays.OpenSheet({0, "admob", "interstitial", "ad-unit", {"Close"}},
                                    [&](std::size_t c) { choices.push_back(c); });
  Frames(1);
  frame = backend->CaptureFrame(*world);
  EXPECT_LT(frame.At(w * 0.1f, h * 0.5f).r, 0.1f) << "the ad darkens the screen";
  Click("Red");
  Click(windowPoint(w / 2, h - 20 * dp));
  EXPECT_EQ(ProbeOf("Red").downs, 0) << "the game takes no press under the ad";
  EXPECT_EQ(boxClicks, 1) << "nor does the banner";
  EXPECT_TRUE(choices.empty()) << "a press beside the X chooses nothing";
  // The X is centred 44 units in from the right and top edges. Its answer is the index of "Close"
  // in the sheet's list: 0 here, and 1 for the rewarded ad below, where it comes second.
  Click(windowPoint(w - 44 * dp, 44 * dp));
  EXPECT_EQ(choices, std::vector<std::size_t>{0});
  overlays.CloseSheet(ad);

  // A form's choices are buttons on a card.
  const int form = overlays.OpenSheet(
      {0, "consent", "consentForm", "Your privacy", {"Consent", "Do not consent"}},
      [&](std::size_t c) { choices.push_back(c); });
  Frames(1);
  // The right-hand button of the card, so the second choice, index 1, is expected. In a 1280 × 720
  // frame the point is (762, 460).
  Click(windowPoint(w / 2 + 122 * dp, h / 2 + 100 * dp));
  EXPECT_EQ(choices, (std::vector<std::size_t>{0, 1}));
  overlays.CloseSheet(form);

  // An ad counting down shows a strip left of the "X" and takes no close until its time.
  services::OverlaySheet counting{0, "admob", "rewarded", "ad-unit", {"Claim reward", "Close"}};
  counting.closableAt = clock.now + 2;
  overlays.OpenSheet(counting, [&](std::size_t c) { choices.push_back(c); });
  Frames(1);
  frame = backend->CaptureFrame(*world);
  EXPECT_GT(frame.At(w - 150 * dp, h - 44 * dp).r, 0.2f) << "the countdown strip";
  Click(windowPoint(w - 44 * dp, 44 * dp));
  EXPECT_EQ(choices.size(), 2u) << "refused during the countdown";
  // Brings the clock from 1 to 3, exactly the sheet's closableAt, so the moment itself must
  // already count as closable.
  clock.now += 2;
  Frames(1);
  frame = backend->CaptureFrame(*world);
  EXPECT_LT(frame.At(w - 150 * dp, h - 44 * dp).r, 0.1f) << "only the X is left";
  Click(windowPoint(w - 44 * dp, 44 * dp));
  EXPECT_EQ(choices, (std::vector<std::size_t>{0, 1, 1}));

  // Without sheets the game has the mouse again.
  backend->SetOverlays(nullptr);
  Click("Red");
  EXPECT_EQ(ProbeOf("Red").downs, 1);
}

TEST(Window, TheProgramShowsTheStartupTitleInItsWindow) {
  SKIP_WITHOUT_DISPLAY();
  testing_support::TempFolder data;
  const auto shot = data.path() / "startup.png";
  // The setting stands in front of the command, so the shell applies it to the child program alone
  // and this process keeps its own video driver.
  std::string command = window_tests::FindDisplay().offscreen ? "SDL_VIDEODRIVER=offscreen " : "";
  command += testing_support::Quoted(DOVRENNA_BINARY) + " --frames 10 --data-dir " +
             testing_support::Quoted((data.path() / "data").string()) + " --screenshot " +
             testing_support::Quoted(shot.string()) + " </dev/null >/dev/null 2>" +
             testing_support::Quoted((data.path() / "err").string());
  // The result is a wait status, not an exit code: the macros below tell a normal exit with 0 from
  // a program ended by a signal.
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << std::ifstream(data.path() / "err").rdbuf();

  const auto frame = window_tests::LoadPng(shot);
  ASSERT_GT(frame.width, 0);
  EXPECT_GT(DistinctColours(frame), 10u) << "the screenshot is blank";
  const Color background = Hex(0xffe4ec);
  // The title: a text 900 × 200 canvas units, 80 above the centre.
  int inked = 0, samples = 0;
  for (float x = -450; x < 450; x += 5)
    for (float y = -20; y < 180; y += 5) {
      const auto p = UiPoint(frame, x, y);
      inked += !Near(frame.At(p.x, p.y), background, 0.05f);
      ++samples;
    }
  EXPECT_GT(inked, samples / 20) << "the title area is all background";
  // A first launch: the policy panel's dim backdrop lies over the start-up pink.
  const Color dim = Hex(0x3a1f2a);
  // 0x99 is 153, so the backdrop is 0.6 opaque. Over the pink (1, 0.894, 0.925) that leaves about
  // (0.536, 0.431, 0.469).
  const float a = 0x99 / 255.0f;
  const Color dimmed{background.r * (1 - a) + dim.r * a, background.g * (1 - a) + dim.g * a,
                     background.b * (1 - a) + dim.b * a, 1};
  EXPECT_TRUE(Near(frame.At(20, 20), dimmed, 0.02f));
  // The monetization debugger's see-through switch in the bottom-right corner shows no word.
  int ink = 0;
  // These are plain pixels from the bottom left, not scaled canvas units, so the area is the
  // corner of a frame 1280 wide. The dimmed backdrop is above 0.3 in every channel and does not
  // count as ink.
  for (float x = 1145; x < 1275; x += 3)
    for (float y = 40; y < 130; y += 3) {
      const Color c = frame.At(x, y);
      ink += c.r < 0.3f && c.g < 0.3f && c.b < 0.3f;
    }
  EXPECT_EQ(ink, 0);
}

}  // namespace
