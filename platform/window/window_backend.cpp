// The window backend: SDL window and renderer, event pumping into raw input, the real clock,
// sound output, the developer overlays and read-back of the drawn frame.
#include "platform/window/window_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>

#include "platform/engine/audio.h"
#include "platform/engine/world.h"
#include "platform/window/frame_cache.h"
#include "platform/window/mixer.h"
#include "platform/window/overlay_draw.h"
#include "platform/window/scene_draw.h"
#include "platform/window/sdl.h"
#include "platform/window/text.h"

namespace window {

namespace {

constexpr int kLogLines = 12;
constexpr double kNoteSeconds = 2.5;
constexpr double kStatsEvery = 0.5;  // seconds between updates of the frame-time readout
constexpr int kAudioFrames = 1024;   // frames per callback: about 21 ms
constexpr int kMinWidth = 480, kMinHeight = 270;
constexpr int kDisplayRetries = 6, kFirstRetryMs = 20;  // asking a busy display again
constexpr int kMaxFingers = 10;  // finger numbers 0 to 9, as scripts have them

// The calling thread's CPU time; where the system keeps none (a browser), the real time,
// which is what the frame's work took on a main thread that does nothing else.
double ThreadCpuSeconds() {
  timespec ts{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The sound device, mixing in its own thread from the mixer it is given.
class AudioOutput {
 public:
  // Failure is reported through `problem` and never thrown: device_ stays 0, open() answers false
  // and the window works without sound.
  AudioOutput(Mixer& mixer, std::string& problem) {
    if (!audio_.ok()) {
      problem = "no sound: the audio system cannot start (" + SdlError() + ")";
      return;
    }
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = kMixChannels;
    want.samples = kAudioFrames;
    want.callback = &AudioOutput::Callback;
    // The device keeps this address for its callback, so the mixer must outlive the output. Impl
    // declares the mixer before the output for that reason.
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts our format to the device's.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      problem = "no audio device (" + SdlError() + "): the game goes on silently";
      return;
    }
    // SDL opens a device paused; the callback is not called until this line.
    SDL_PauseAudioDevice(device_, 0);
  }
  ~AudioOutput() {
    // Closing waits for a running callback to end, so the mixer is no longer touched once this
    // returns.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
  }
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;
  bool open() const { return device_ != 0; }

 private:
  // Runs in SDL's audio thread. The size comes in bytes and the mixer counts frames: with two
  // channels a frame is 8 bytes, so 8192 bytes are 1024 frames.
  static void Callback(void* userdata, Uint8* stream, int bytes) {
    const int frames = bytes / static_cast<int>(sizeof(float) * kMixChannels);
    static_cast<Mixer*>(userdata)->Mix(reinterpret_cast<float*>(stream), frames);
  }
  // Declared before the device and destroyed after the destructor's body, so the audio system is
  // still up when the device is closed.
  SdlSubsystem audio_{SDL_INIT_AUDIO};
  SDL_AudioDeviceID device_ = 0;
};

// These keys feed the engine's back key and are kept from Key(), so none of them can serve as a
// developer key as well.
bool IsBackKey(SDL_Keycode key) {
  return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK;
}

}  // namespace

// Engine coordinates count up from the bottom while the rows are stored from the top, so y is
// turned over: in a capture 720 high, y = 0 reads row 719 and y = 719 reads row 0. Points outside
// are moved to the nearest edge pixel.
engine::Color Capture::At(float x, float y) const {
  const int px = std::clamp(static_cast<int>(x), 0, width - 1);
  const int py = std::clamp(height - 1 - static_cast<int>(y), 0, height - 1);
  const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(py) * width + px) * 4;
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

struct WindowBackend::Impl {
  explicit Impl(WindowOptions o, WindowHooks h) : options(std::move(o)), hooks(std::move(h)) {}

  WindowOptions options;
  WindowHooks hooks;
  // Members are destroyed bottom up: sound first, then textures, renderer, window, video.
  std::optional<SdlSubsystem> video;
  WindowHandle window;
  RendererHandle renderer;
  std::optional<TextureMaker> textures;
  std::optional<Fonts> fonts;
  std::optional<Pictures> pictures;
  std::optional<TextCache> texts;
  std::optional<SceneDrawer> drawer;
  std::optional<OverlayDrawer> overlayDrawer;
  std::optional<FrameCache> frame;
  DrawList list;
  bool showAgain = false;  // the window lost what it showed (uncovered, restored)
  bool presented = true;   // the last frame was presented
  services::ScreenOverlays* overlays = nullptr;
  std::optional<ClipCache> clips;
  Mixer mixer;
  std::optional<AudioOutput> audio;
  std::vector<std::string> startupNotes;  // for the world's log once there is one
  std::vector<Mixer::Voice> voices;
  std::vector<engine::Audio::Voice> playing;

  // Sizes: the drawable (pixels) and the window (SDL's event coordinates).
  int drawW = 0, drawH = 0, windowW = 1, windowH = 1;

  // Devices.
  bool quit = false;
  bool mouseDown = false;
  bool overlayPress = false;  // the button went down on an overlay: its release is not the game's
  // Fingers on a touch screen, by SDL's finger id: the game's finger number and where it is.
  // A finger that went down on an overlay is the overlay's until it lifts.
  struct Touch {
    SDL_FingerID sdl = 0;
    int finger = 0;
    engine::Vector2 at;
    bool overlay = false;
  };
  std::vector<Touch> touches;
  bool backDown = false;
  engine::Vector2 mouse, pointer;
  engine::RawInput scripted;
  engine::Vector2 lastScriptedPointer;
  bool minimised = false, hidden = false, focused = true, background = false;
  // Set when the app enters (true) or leaves (false) the background, and emptied by Draw. Two
  // changes before a Draw leave just the later one.
  std::optional<bool> pendingPause;
  // What SDL was last told, so that Draw calls it only when the world's wish changes.
  bool cursorShown = true, screenSaverOff = false;

  // Clock and frame times.
  Uint64 frequency = SDL_GetPerformanceFrequency();
  Uint64 lastTick = SDL_GetPerformanceCounter();
  // Copied from the world in Draw, so a new rate takes effect at the following AdvanceClock.
  int targetFps = -1;
  double frameCpuStart = ThreadCpuSeconds();
  // CPU time of the last Draw, taken off the whole frame's time to get the engine's share.
  double drawCpu = 0;
  bool clockStarted = false;
  double sumEngine = 0, sumDraw = 0, statsSince = -1;  // -1: nothing averaged yet
  int statsFrames = 0;
  FrameTimes shownTimes;

  // Developer overlays.
  bool showTimes = false, showLog = false;
  std::string noteText;
  double noteUntil = 0;

  // One refresh of the window's display (a sixtieth of a second when it does not say).
  double RefreshSeconds() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window.get(), &mode) == 0 && mode.refresh_rate > 0)
      return 1.0 / mode.refresh_rate;
    return 1.0 / 60;
  }

  // Seconds from an arbitrary start: only differences between two readings mean something.
  double Now() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(frequency);
  }

  // The drawable can have more pixels than the window on a high-density display. When the renderer
  // cannot tell its size, the window's stands in. The window's sides are kept at 1 or more because
  // ToScreen divides by them.
  void UpdateSizes() {
    SDL_GetWindowSize(window.get(), &windowW, &windowH);
    if (SDL_GetRendererOutputSize(renderer.get(), &drawW, &drawH) != 0) {
      drawW = windowW;
      drawH = windowH;
    }
    windowW = std::max(windowW, 1);
    windowH = std::max(windowH, 1);
  }

  // Scales an event position to the drawable and turns y over; the half aims at the middle of the
  // window pixel. With a 1280x720 window and a 2560x1440 drawable, event (0, 0) becomes (1, 1439).
  engine::Vector2 ToScreen(int x, int y) const {
    const float sx = static_cast<float>(drawW) / static_cast<float>(windowW);
    const float sy = static_cast<float>(drawH) / static_cast<float>(windowH);
    return {(static_cast<float>(x) + 0.5f) * sx,
            static_cast<float>(drawH) - (static_cast<float>(y) + 0.5f) * sy};
  }

  // Id 0 marks an event tied to no window; it is accepted, while events of other SDL windows in
  // the process are left out.
  bool Ours(Uint32 id) const { return id == 0 || id == SDL_GetWindowID(window.get()); }

  // A touch's place (SDL gives 0..1 across the window) in screen pixels, origin bottom-left.
  engine::Vector2 TouchPoint(float x, float y) const {
    return {x * static_cast<float>(drawW), (1 - y) * static_cast<float>(drawH)};
  }

  // The lowest finger number that no touch and no mouse button holds.
  int FreeFinger() const {
    for (int n = 0; n < kMaxFingers; ++n) {
      const bool taken =
          (n == 0 && mouseDown) || std::any_of(touches.begin(), touches.end(),
                                               [n](const Touch& t) { return t.finger == n; });
      if (!taken) return n;
    }
    return -1;
  }

  // A finger went down, moved or lifted; true when it changed what is pressed.
  bool Finger(const SDL_TouchFingerEvent& e) {
    auto it = std::find_if(touches.begin(), touches.end(),
                           [&](const Touch& t) { return t.sdl == e.fingerId; });
    const engine::Vector2 at = TouchPoint(e.x, e.y);
    if (e.type == SDL_FINGERMOTION) {
      if (it != touches.end()) it->at = pointer = at;
      return false;
    }
    if (e.type == SDL_FINGERUP) {
      if (it == touches.end()) return false;
      pointer = at;
      touches.erase(it);
      return true;
    }
    if (it != touches.end()) return false;
    const int finger = FreeFinger();
    if (finger < 0) return false;  // more fingers than the game counts: the rest wait
    pointer = at;
    // The first finger on the screen answers an overlay under it, as the mouse does.
    const bool overlay = touches.empty() && !mouseDown && overlays &&
                         overlayDrawer->Press(*overlays, at.x, static_cast<float>(drawH) - at.y);
    touches.push_back({e.fingerId, finger, at, overlay});
    return true;
  }

  void Note(std::string text) {
    noteText = std::move(text);
    noteUntil = Now() + kNoteSeconds;
  }

  // Gets fresh presses only, since PumpEvents drops key repeats; otherwise a held F1 would flicker
  // and a held F2 would switch again and again.
  void Key(SDL_Keycode key) {
    if (key == SDLK_F1) showTimes = !showTimes;
    if (key == SDLK_F3) showLog = !showLog;
    if (key == SDLK_F2) {
      if (hooks.switchNetwork) {
        hooks.switchNetwork();
        Note("network switched");
      } else {
        Note("network switch not available");
      }
    }
  }

  // Takes the waiting events. At most one press or release is taken a frame (the rest wait
  // for the next), so a click quicker than a frame still reaches the game.
  void PumpEvents() {
    SDL_Event e;
    bool transition = false;
    while (!transition && SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          quit = true;
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
          // What the kept frame held is gone: everything is drawn again.
          frame->Forget();
          break;
        case SDL_WINDOWEVENT:
          if (!Ours(e.window.windowID)) break;
          switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
              quit = true;
              break;
            case SDL_WINDOWEVENT_MINIMIZED:
              minimised = true;
              break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
              minimised = false;
              showAgain = true;
              break;
            case SDL_WINDOWEVENT_EXPOSED:
              showAgain = true;
              break;
            case SDL_WINDOWEVENT_HIDDEN:
              hidden = true;
              break;
            case SDL_WINDOWEVENT_SHOWN:
              hidden = false;
              break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
              focused = false;
              if (mouseDown || !touches.empty()) transition = true;
              mouseDown = false;  // no finger stays down behind the player's back
              touches.clear();
              break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
              focused = true;
              break;
            default:
              break;
          }
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
          if (Finger(e.tfinger)) transition = true;
          break;
        case SDL_MOUSEMOTION:
          // A touch is taken as fingers above, not as the mouse SDL makes of it.
          if (!Ours(e.motion.windowID) || e.motion.which == SDL_TOUCH_MOUSEID) break;
          mouse = pointer = ToScreen(e.motion.x, e.motion.y);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (!Ours(e.button.windowID) || e.button.button != SDL_BUTTON_LEFT ||
              e.button.which == SDL_TOUCH_MOUSEID)
            break;
          mouse = pointer = ToScreen(e.button.x, e.button.y);
          transition = true;
          if (e.type == SDL_MOUSEBUTTONUP && overlayPress) {
            overlayPress = false;
          } else if (e.type == SDL_MOUSEBUTTONDOWN && !mouseDown && overlays &&
                     overlayDrawer->Press(*overlays, mouse.x,
                                          static_cast<float>(drawH) - mouse.y)) {
            overlayPress = true;
          } else {
            mouseDown = e.type == SDL_MOUSEBUTTONDOWN;
          }
          break;
        case SDL_KEYDOWN:
          if (e.key.repeat) break;
          if (IsBackKey(e.key.keysym.sym)) {
            backDown = true;
            transition = true;
          } else {
            Key(e.key.keysym.sym);
          }
          break;
        case SDL_KEYUP:
          if (IsBackKey(e.key.keysym.sym)) {
            backDown = false;
            transition = true;
          }
          break;
        default:
          break;
      }
    }
    const bool nowBackground = minimised || hidden || (options.backgroundWhenUnfocused && !focused);
    if (nowBackground != background) {
      background = nowBackground;
      pendingPause = background;
    }
  }

  // The developer overlays: frame times and the log top-left, the note at the top.
  void DrawHud(engine::World& world) {
    // Sizes grow with the height above 720: at 1440 the scale is 2 and the text 30 pixels, while a
    // smaller window keeps 15 so that it stays readable.
    const float ui = std::max(1.0f, static_cast<float>(drawH) / 720.0f);
    const int pixels = static_cast<int>(std::lround(15 * ui));
    std::vector<std::string> lines;
    if (showTimes) {
      char text[128];
      std::snprintf(text, sizeof text, "frame %.2f ms   draw %.2f ms   (CPU, averaged)",
                    shownTimes.engineMs, shownTimes.drawMs);
      lines.emplace_back(text);
    }
    if (showLog) {
      if (!lines.empty()) lines.emplace_back("");
      lines.emplace_back("log:");
      for (const auto& l : world.log().Tail(kLogLines))
        lines.push_back(std::string(engine::LogLevelName(l.level)) + ": " + l.text);
      if (hooks.eventLines) {
        lines.emplace_back("events:");
        for (auto& l : hooks.eventLines(kLogLines)) lines.push_back(std::move(l));
      }
    }
    if (!lines.empty()) Panel(world, lines, pixels, 8 * ui, 8 * ui, false);
    // An expired note is just not drawn; its text stays stored until the next one replaces it.
    if (!noteText.empty() && Now() < noteUntil)
      Panel(world, {noteText}, static_cast<int>(std::lround(20 * ui)), drawW / 2.0f, 16 * ui, true);
  }

  void Panel(engine::World& world, const std::vector<std::string>& lines, int pixels, float x,
             float y, bool centred) {
    const float pad = pixels * 0.5f, lineH = pixels * 1.3f;
    float width = 0;
    std::vector<const Texture*> lineTextures;
    for (const auto& l : lines) {
      const Texture* t = texts->Get(l, pixels, 0, engine::Text::Align::Left, world.log());
      lineTextures.push_back(t);
      if (t) width = std::max(width, static_cast<float>(t->width));
    }
    width = std::min(width, static_cast<float>(drawW) - 2 * x);
    const float left = centred ? x - width / 2 - pad : x;
    list.Fill({left, y, width + 2 * pad, lineH * lines.size() + 2 * pad},
              {20 / 255.0f, 16 / 255.0f, 24 / 255.0f, 200 / 255.0f});
    float top = y + pad;
    for (const Texture* t : lineTextures) {
      if (t) {
        const float w = std::min(static_cast<float>(t->width), width);
        list.Picture(*t, {0, 0, std::floor(w), static_cast<float>(t->height)},
                     {left + pad, top, std::floor(w), static_cast<float>(t->height)},
                     {1, 0.97f, 0.9f, 1});
      }
      top += lineH;
    }
  }

  // The frame into the draw list, then into the kept frame where it changed. True when the
  // screen must be shown again.
  bool Render(engine::World& world) {
    list.Begin(drawW, drawH, textures->premultiplied());
    drawer->Record(world, list);
    if (overlays) overlayDrawer->Record(overlays->State(), list, world.log());
    DrawHud(world);
    bool changed = frame->Update(list);
    if (std::exchange(showAgain, false) && !changed) {
      // Nothing new, but the window lost what it showed: the kept frame has it (without one,
      // the whole frame is drawn again).
      if (!frame->keepsFrame()) {
        frame->Forget();
        frame->Update(list);
      }
      changed = true;
    }
    return changed;
  }

  // Shows the drawn frame: the kept frame laid on the screen (the caller presents).
  void Show() { frame->Show(); }

  // Passes the engine's playing voices, matched with their clips, to the mixer once a Draw; the
  // device's thread goes on mixing from that between frames. Without an open device the work is
  // skipped.
  void SyncSound(engine::World& world) {
    if (!audio || !audio->open()) return;
    world.audio().Playing(playing);
    CollectVoices(playing, *clips, world.log(), voices);
    mixer.Update(voices, world.audio().paused());
  }
};

WindowBackend::WindowBackend(WindowOptions options, WindowHooks hooks)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(hooks))) {
  auto& m = *impl_;
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The screen may sleep unless the game asks otherwise (World::SetScreenNeverSleeps).
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, m.options.title.c_str());
  // Fingers on a touch screen are taken as fingers, not as the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
#if !defined(__EMSCRIPTEN__)
  // Without a display SDL would fall back on an offscreen window nobody sees; the game says
  // there is no display instead, unless a driver is asked for by name (SDL_VIDEODRIVER).
  // Wayland is tried only when its display is named, so that it does not complain otherwise.
  // (A browser has one driver, its canvas.)
  if (!SDL_GetHint(SDL_HINT_VIDEODRIVER))
    SDL_SetHint(SDL_HINT_VIDEODRIVER,
                SDL_getenv("WAYLAND_DISPLAY") ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
#endif
  // A display server busy with other clients may turn a connection away for a moment: when
  // one is named, it is asked again a few times, a little longer apart each time (about
  // 1.3 s in all), before the game says there is no display.
  const bool displayNamed = SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY");
  int pause = kFirstRetryMs;
  for (int attempt = 0;; ++attempt) {
    m.video.emplace(SDL_INIT_VIDEO);
    if (m.video->ok()) break;
    if (!displayNamed || attempt >= kDisplayRetries)
      throw WindowError("no display to open the window on (" + SdlError() + ")", true);
    m.video.reset();
    SDL_Delay(static_cast<Uint32>(pause));
    pause *= 2;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= m.options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  m.window.reset(SDL_CreateWindow(m.options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, std::max(m.options.width, kMinWidth),
                                  std::max(m.options.height, kMinHeight), flags));
  if (!m.window) throw WindowError("the window cannot be opened (" + SdlError() + ")", false);
  SDL_SetWindowMinimumSize(m.window.get(), kMinWidth, kMinHeight);
  const Uint32 vsync = m.options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  m.renderer.reset(SDL_CreateRenderer(m.window.get(), -1, SDL_RENDERER_ACCELERATED | vsync));
  if (!m.renderer) m.renderer.reset(SDL_CreateRenderer(m.window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!m.renderer)
    throw WindowError("the window has nothing to draw with (" + SdlError() + ")", false);
  m.textures.emplace(*m.renderer);
  m.fonts.emplace(m.options.fonts);
  m.pictures.emplace(*m.textures, *m.fonts, m.options.assets);
  m.texts.emplace(*m.textures, *m.fonts);
  m.drawer.emplace(*m.pictures, *m.texts);
  m.overlayDrawer.emplace(*m.texts);
  m.frame.emplace(*m.renderer, m.textures->blend());
  m.clips.emplace(m.options.assets);
  if (m.options.sound) {
    std::string problem;
    m.audio.emplace(m.mixer, problem);
    if (!problem.empty()) m.startupNotes.push_back(problem);
  }
  m.UpdateSizes();
  m.lastTick = SDL_GetPerformanceCounter();
}

WindowBackend::~WindowBackend() = default;

double WindowBackend::AdvanceClock() {
  auto& m = *impl_;
  // The frame that just ended (none before the first call): its CPU time, drawing apart.
  if (m.clockStarted) {
    const double cpu = ThreadCpuSeconds();
    m.sumEngine += std::max(0.0, cpu - m.frameCpuStart - m.drawCpu);
    m.sumDraw += m.drawCpu;
    ++m.statsFrames;
    // The first frame's times show at once; then the averages every half second.
    if (m.statsSince < 0 || m.Now() - m.statsSince >= kStatsEvery) {
      m.shownTimes = {1000 * m.sumEngine / m.statsFrames, 1000 * m.sumDraw / m.statsFrames};
      m.sumEngine = m.sumDraw = 0;
      m.statsFrames = 0;
      m.statsSince = m.Now();
    }
  }
  m.clockStarted = true;
  m.drawCpu = 0;

  // A fixed step, or a target frame rate: sleep away what is left of this frame's share. A
  // frame that presented nothing waited for no display either: it keeps the display's pace.
  // A host that paces the frames itself (a browser's frame callback) is left to do so.
  double frame = 0;
  if (m.options.pace) {
    if (m.options.frameSeconds > 0)
      frame = m.options.frameSeconds;
    else if (m.targetFps > 0)
      frame = 1.0 / m.targetFps;
    else if (!m.presented && m.options.vsync)
      frame = m.RefreshSeconds();
  }
  if (frame > 0) {
    const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - m.lastTick) /
                           static_cast<double>(m.frequency);
    if (elapsed < frame)
      std::this_thread::sleep_for(std::chrono::duration<double>(frame - elapsed));
  }
  const Uint64 now = SDL_GetPerformanceCounter();
  const double seconds = static_cast<double>(now - m.lastTick) / static_cast<double>(m.frequency);
  m.lastTick = now;
  m.frameCpuStart = ThreadCpuSeconds();
  return m.options.frameSeconds > 0 ? m.options.frameSeconds : seconds;
}

void WindowBackend::SampleInput(engine::RawInput& out) {
  auto& m = *impl_;
  m.PumpEvents();
  m.UpdateSizes();
  out.fingers = m.scripted.fingers;
  const bool scriptHoldsZero = std::any_of(out.fingers.begin(), out.fingers.end(),
                                           [](const engine::RawFinger& f) { return f.id == 0; });
  if (m.mouseDown && !scriptHoldsZero) out.fingers.push_back({0, m.mouse});
  for (const auto& touch : m.touches) {
    const bool scripted =
        std::any_of(out.fingers.begin(), out.fingers.end(),
                    [&](const engine::RawFinger& f) { return f.id == touch.finger; });
    if (!touch.overlay && !scripted) out.fingers.push_back({touch.finger, touch.at});
  }
  // The pointer is wherever the last one to move it put it: the mouse or the script.
  if (!(m.scripted.pointer == m.lastScriptedPointer)) {
    m.pointer = m.lastScriptedPointer = m.scripted.pointer;
  }
  out.pointer = m.pointer;
  out.backDown = m.backDown || m.scripted.backDown;
}

engine::Vector2 WindowBackend::ScreenSize() const {
  return {static_cast<float>(impl_->drawW), static_cast<float>(impl_->drawH)};
}

void WindowBackend::Draw(engine::World& world) {
  auto& m = *impl_;
  const double cpu0 = ThreadCpuSeconds();
  for (const auto& note : std::exchange(m.startupNotes, {})) world.log().Warning(note);
  if (m.pendingPause) {
    const bool paused = *std::exchange(m.pendingPause, std::nullopt);
    if (m.hooks.background)
      m.hooks.background(paused);
    else
      world.SetApplicationPaused(paused);
  }
  m.targetFps = world.time().targetFrameRate();
  if (world.cursorVisible() != m.cursorShown) {
    m.cursorShown = world.cursorVisible();
    SDL_ShowCursor(m.cursorShown ? SDL_ENABLE : SDL_DISABLE);
  }
  if (world.screenNeverSleeps() != m.screenSaverOff) {
    m.screenSaverOff = world.screenNeverSleeps();
    m.screenSaverOff ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
  }
  // A frame that changes nothing on the screen is neither drawn nor presented.
  m.presented = false;
  if (!m.minimised && m.Render(world)) {
    m.Show();
    SDL_RenderPresent(m.renderer.get());
    m.presented = true;
  }
  m.SyncSound(world);
  m.texts->EndFrame();
  m.drawCpu = ThreadCpuSeconds() - cpu0;
}

bool WindowBackend::QuitRequested() const {
  return impl_->quit;
}

// The caller writes into this directly; what it sets stays in force for each SampleInput until it
// is changed.
engine::RawInput& WindowBackend::scriptedInput() {
  return impl_->scripted;
}

void WindowBackend::SetHooks(WindowHooks hooks) {
  impl_->hooks = std::move(hooks);
}

void WindowBackend::SetOverlays(services::ScreenOverlays* overlays) {
  impl_->overlays = overlays;
  // A press held on the former overlays is forgotten; its release then takes the game's path,
  // where mouseDown is already false.
  impl_->overlayPress = false;
}

Capture WindowBackend::CaptureFrame(engine::World& world) {
  auto& m = *impl_;
  m.UpdateSizes();
  m.Render(world);
  m.Show();
  Capture out;
  out.width = m.drawW;
  out.height = m.drawH;
  out.rgba.resize(static_cast<std::size_t>(m.drawW) * static_cast<std::size_t>(m.drawH) * 4);
  if (SDL_RenderReadPixels(m.renderer.get(), nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(),
                           m.drawW * 4) != 0) {
    out = {};
  }
  // The window is opaque whatever alpha the read-back carries.
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  SDL_RenderPresent(m.renderer.get());
  return out;
}

std::string WindowBackend::SaveScreenshot(engine::World& world, const std::filesystem::path& file) {
  Capture frame = CaptureFrame(world);
  if (frame.rgba.empty()) return "the window cannot be read back (" + SdlError() + ")";
  // The surface borrows the capture's bytes without copying them. `frame` is declared first and so
  // outlives it.
  SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormatFrom(
      frame.rgba.data(), frame.width, frame.height, 32, frame.width * 4, SDL_PIXELFORMAT_RGBA32));
  if (!surface || IMG_SavePNG(surface.get(), file.c_str()) != 0)
    return "the screenshot " + file.string() + " cannot be written (" + SdlError() + ")";
  return {};
}

std::uint32_t WindowBackend::windowId() const {
  return SDL_GetWindowID(impl_->window.get());
}

bool WindowBackend::soundOpen() const {
  // False both when sound was turned off in the options and when the device could not be opened.
  return impl_->audio && impl_->audio->open();
}

bool WindowBackend::frameTimesShown() const {
  return impl_->showTimes;
}

bool WindowBackend::logShown() const {
  return impl_->showLog;
}

std::string WindowBackend::note() const {
  // The same time test as in DrawHud, so this answers empty once the note has left the screen.
  return impl_->Now() < impl_->noteUntil ? impl_->noteText : std::string();
}

FrameTimes WindowBackend::frameTimes() const {
  return impl_->shownTimes;
}

DrawnFrame WindowBackend::lastDrawn() const {
  const auto& m = *impl_;
  if (!m.presented) return {};
  return {true, m.frame->drawn(), m.frame->drawCalls()};
}

}  // namespace window
