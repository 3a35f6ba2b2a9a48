// Monkey play: the seeded hands, the scene visits and the frozen-game check.
#include "app/monkey.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "game/flow/static_ref.h"
#include "platform/backend/screen_point.h"
#include "platform/engine/physics.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"
#include "screens/no_internet_panel.h"

namespace app {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;  // the headless clock's frame
// Each scene is visited this long (real seconds, so a paused scene ends its visit too).
constexpr double kVisitMin = 20, kVisitMax = 60;
constexpr int kMaxFingers = 5;

// An object a finger could mean: an enabled collider, or an interactable button.
bool Touchable(const engine::GameObject& object) {
  for (const auto* c : object.GetComponents<engine::Collider>())
    if (c->enabled()) return true;
  const auto* button = object.GetComponent<engine::Button>();
  return button && button->enabled() && button->interactable;
}

}  // namespace

// Every choice draws from the one generator, so the order of the draws is part of what a seed
// means: an added or removed draw shifts all the play after it.
Monkey::Monkey(std::uint64_t seed, std::vector<std::string> buildList)
    : random_(seed), seed_(seed), buildList_(std::move(buildList)) {}

// Clears what belongs to a single launch. The totals, the visits and the generator carry on, so
// one Monkey can play several launches and later ones favour scenes the earlier ones missed.
void Monkey::Begin(FrameContext&) {
  ++launches_;
  gesture_ = Gesture::None;
  idle_ = 0;
  networkOffFrames_ = backgroundFrames_ = onlineFrames_ = 0;
  scene_.clear();
}

void Monkey::Arrived(FrameContext&, const std::string& scene) {
  scene_ = scene;
  ++visits_[scene];
  visitFrames_ = 0;
  visitLength_ = Frames(kVisitMin, kVisitMax);
}

// Turns a random length in seconds into whole frames, at least one. A visit of 20 to 60 s becomes
// 1200 to 3600 frames, and Frames(0, 0.5) gives 1 to 30.
int Monkey::Frames(double minSeconds, double maxSeconds) {
  std::uniform_real_distribution<double> seconds(minSeconds, maxSeconds);
  return std::max(1, static_cast<int>(std::lround(seconds(random_) / kFrameSeconds)));
}

bool Monkey::Chance(double p) {
  return std::bernoulli_distribution(p)(random_);
}

bool Monkey::PausePanelUp(engine::World& world) const {
  const auto* back = engine::InstanceIn(game::StaticRef::instnace, world);
  const auto* panel = back ? back->ExitPanal.get() : nullptr;
  return panel && panel->activeInHierarchy();
}

bool Monkey::PopupUp(engine::World& world) const {
  return world.FindObjectOfType<screens::NoInternetPanel>() != nullptr;
}

std::optional<engine::Vector2> Monkey::LiveObjectPoint(engine::World& world) {
  const engine::Vector2 screen = world.backend().ScreenSize();
  std::vector<engine::Vector2> points;
  for (const auto& object : world.objects()) {
    if (!object->alive() || !object->activeInHierarchy() || !Touchable(*object)) continue;
    const auto point = backend::ScreenPointOf(world, *object);
    if (point && point->x >= 0 && point->y >= 0 && point->x <= screen.x && point->y <= screen.y)
      points.push_back(*point);
  }
  // Besides having nothing to offer, an empty list would make size() - 1 below wrap round to a
  // huge index.
  if (points.empty()) return std::nullopt;
  return points[std::uniform_int_distribution<std::size_t>(0, points.size() - 1)(random_)];
}

engine::Vector2 Monkey::RandomPoint(engine::World& world) {
  const engine::Vector2 screen = world.backend().ScreenSize();
  std::uniform_real_distribution<float> x(0, screen.x), y(0, screen.y);
  return {x(random_), y(random_)};
}

// liveShare is the chance of aiming at a touchable object. With none on the screen the aim falls
// back to a random point, so the real share can be lower.
engine::Vector2 Monkey::SomePoint(engine::World& world, double liveShare) {
  if (Chance(liveShare))
    if (const auto point = LiveObjectPoint(world)) return *point;
  return RandomPoint(world);
}

// Does at most one thing per frame, in a fixed order: time in the background, the gesture under
// way, the pause between gestures, a jump, then a new gesture. Jumps are thus tried only when no
// finger is down.
std::optional<RunEnd> Monkey::BeforeFrame(FrameContext& frame) {
  engine::World& world = frame.world;
  const backend::ScriptHooks& hooks = frame.hooks;
  engine::RawInput& input = frame.input.scriptedInput();
  // Both are noted before the frame for AfterFrame to compare with. A pause panel that the frame
  // itself closes therefore still excuses time that stood still in it.
  timeBefore_ = world.time().time();
  pausedBefore_ = PausePanelUp(world) || PopupUp(world);
  ++frames_;
  ++visitFrames_;

  // Counted ahead of the returns below, so the outage runs on during gestures and in the
  // background. Setting onlineFrames_ to 1 starts the popup's grace period.
  if (networkOffFrames_ > 0 && --networkOffFrames_ == 0 && hooks.setNetwork) {
    hooks.setNetwork(true);
    onlineFrames_ = 1;
  }
  if (backgroundFrames_ > 0) {
    if (--backgroundFrames_ == 0) world.SetApplicationPaused(false);
    return std::nullopt;  // no hands on an app in the background
  }
  if (gesture_ != Gesture::None) {
    AdvanceGesture(input);
    return std::nullopt;
  }
  if (idle_ > 0) {
    --idle_;
    return std::nullopt;
  }
  if (MaybeJump(world)) return std::nullopt;
  StartGesture(world, input, hooks);
  // A child hammers the screen: most gestures follow each other within half a second.
  idle_ = Chance(0.8) ? Frames(0, 0.5) : Frames(0.5, 3);
  return std::nullopt;
}

void Monkey::StartGesture(engine::World& world, engine::RawInput& input,
                          const backend::ScriptHooks& hooks) {
  // One roll picks the action by cumulative shares: 50% taps, 30% drags, 7% several fingers, 7%
  // back, 3% network drops and 3% trips to the background. A roll of 0.85 passes the first two
  // bounds and gives several fingers.
  const double roll = std::uniform_real_distribution<double>(0, 1)(random_);
  frame_ = 0;
  if (roll < 0.50) {
    gesture_ = Gesture::Tap;
    from_ = SomePoint(world, 0.6);
    length_ = Chance(0.8) ? 1 : Frames(0.1, 1.5);  // a tap, or a press that lingers
    ++taps_;
  } else if (roll < 0.80) {
    gesture_ = Gesture::Drag;
    from_ = SomePoint(world, 0.7);
    to_ = SomePoint(world, 0.5);
    length_ = Frames(0.1, 1);
    ++drags_;
  } else if (roll < 0.87) {
    gesture_ = Gesture::Fingers;
    fingers_.clear();
    const int count = std::uniform_int_distribution<int>(2, kMaxFingers)(random_);
    for (int i = 0; i < count; ++i) fingers_.push_back(SomePoint(world, 0.3));
    length_ = Frames(0.05, 2);
    ++holds_;
  } else if (roll < 0.94) {
    gesture_ = Gesture::Back;
    length_ = 1;
    ++backs_;
  } else if (roll < 0.97) {
    // The network drops for a while (never twice at once); the device comes back by itself.
    if (networkOffFrames_ == 0 && hooks.setNetwork && hooks.setNetwork(false)) {
      networkOffFrames_ = Frames(1, 15);
      onlineFrames_ = 0;
      ++networkSwitches_;
    }
    // A network drop or a background trip is no gesture: gesture_ stays None, so there is nothing
    // to advance or release.
    return;
  } else {
    world.SetApplicationPaused(true);
    backgroundFrames_ = Frames(0.2, 6);
    ++backgroundTrips_;
    return;
  }
  AdvanceGesture(input);
}

void Monkey::AdvanceGesture(engine::RawInput& input) {
  // The release takes a frame of its own after the last one held. A tap of length 1 is down for
  // one frame and lifted in the next.
  if (frame_ >= length_) {
    ReleaseAll(input);
    gesture_ = Gesture::None;
    return;
  }
  // Runs from 0 on the first frame to 1 on the last, so a drag reaches its end point: at length 7,
  // frame 3 gives 3/6, the middle. A length of 1 would divide by zero and gets 0 instead.
  const float t = length_ > 1 ? static_cast<float>(frame_) / static_cast<float>(length_ - 1) : 0;
  switch (gesture_) {
    case Gesture::Tap:
      input.fingers = {{0, from_}};
      input.pointer = from_;
      break;
    case Gesture::Drag:
      input.pointer = from_ + (to_ - from_) * t;
      input.fingers = {{0, input.pointer}};
      break;
    case Gesture::Fingers:
      input.fingers.clear();
      for (std::size_t i = 0; i < fingers_.size(); ++i)
        input.fingers.push_back({static_cast<int>(i), fingers_[i]});
      input.pointer = fingers_.front();
      break;
    case Gesture::Back:
      input.backDown = true;
      break;
    case Gesture::None:
      break;
  }
  ++frame_;
}

// The pointer keeps its last position; only the fingers and the back key are let go.
void Monkey::ReleaseAll(engine::RawInput& input) {
  input.fingers.clear();
  input.backDown = false;
}

bool Monkey::MaybeJump(engine::World& world) {
  if (visitFrames_ < visitLength_ || buildList_.size() < 2) return false;
  // A pause is left as the child left it: only the child's own taps end it.
  if (PausePanelUp(world) || PopupUp(world) || world.scenes().loadPending()) return false;
  // Collects the scenes with the fewest visits, then picks one at random. With B visited twice and
  // C and D once each, the list is C and D; if C is the current scene it is struck out and D is
  // next. -1 means that no scene has been counted yet.
  int fewest = -1;
  std::vector<std::string> least;
  // The first scene of the build list comes with every launch; the jumps go to the others.
  for (std::size_t i = 1; i < buildList_.size(); ++i) {
    const auto it = visits_.find(buildList_[i]);
    const int n = it == visits_.end() ? 0 : it->second;
    if (fewest < 0 || n < fewest) {
      fewest = n;
      least.clear();
    }
    if (n == fewest) least.push_back(buildList_[i]);
  }
  std::erase(least, scene_);
  // The current scene alone has the fewest visits. Restarting the count gives it another full
  // visit before the next try.
  if (least.empty()) {
    visitFrames_ = 0;
    return false;
  }
  const auto& next =
      least[std::uniform_int_distribution<std::size_t>(0, least.size() - 1)(random_)];
  ++jumps_;
  visitFrames_ = 0;
  // The visit is counted in Arrived, once the scene is active, not here. If the load is refused,
  // the caller goes on to start a gesture in the same frame.
  return world.scenes().LoadScene(next);
}

std::optional<RunEnd> Monkey::AfterFrame(FrameContext& frame) {
  engine::World& world = frame.world;
  const double now = world.time().time();
  // Each frame has to move game time forward unless a pause was up before it, so a single still
  // frame is enough to fail the run.
  if (now <= timeBefore_ && !pausedBefore_) {
    return RunEnd::Failed("monkey: game time stood still at " + Fixed2(now) + " s in scene " +
                          (scene_.empty() ? std::string("(none)") : scene_) + " (time scale " +
                          Fixed2(world.time().timeScale()) +
                          ") with neither the exit panel nor the no-internet popup up");
  }
  // Runs only after the network has come back. The first frame without the popup ends the watch
  // until the next drop; while the popup stays, frames are counted and turned into seconds against
  // the grace period.
  if (onlineFrames_ > 0) {
    if (!PopupUp(world)) {
      onlineFrames_ = 0;
    } else if (++onlineFrames_ * kFrameSeconds > kPopupGrace) {
      return RunEnd::Failed("monkey: the no-internet popup is still up " + Fixed2(kPopupGrace) +
                            " s after the network came back, in scene " + scene_);
    }
  }
  return std::nullopt;
}

// The world's time is added up per launch here, so Summary is complete only once the last launch
// has ended.
std::string Monkey::End(FrameContext& frame) {
  gameSeconds_ += frame.world.time().time();
  return {};
}

std::string Monkey::Summary() const {
  std::ostringstream line;
  line << "monkey: seed " << seed_ << ", " << Fixed2(gameSeconds_) << " game seconds, " << frames_
       << " frames, " << launches_ << (launches_ == 1 ? " launch" : " launches") << "; " << taps_
       << " taps, " << drags_ << " drags, " << holds_ << " holds, " << backs_ << " backs, "
       << networkSwitches_ << " network drops, " << backgroundTrips_ << " background trips, "
       << jumps_ << " jumps; visits:";
  std::string unvisited;
  // Goes through the build list rather than the visits, so that scenes never reached are listed
  // too, with a count of 0.
  for (const auto& scene : buildList_) {
    const auto it = visits_.find(scene);
    const int n = it == visits_.end() ? 0 : it->second;
    line << ' ' << scene << ' ' << n;
    if (n == 0) unvisited += (unvisited.empty() ? "" : ", ") + scene;
  }
  line << "; unvisited: " << (unvisited.empty() ? "none" : unvisited);
  return line.str();
}

}  // namespace app
