// Monkey play (--monkey SEED): a small child's hands on the game, drawn from a seeded
// generator. Before every frame it may tap or drag at random screen points and at random live
// objects (colliders and buttons), hold several fingers down, press the back key, switch the
// network off and on again, or send the app to the background and back. Each scene is visited
// for a while; then the monkey jumps to the scene of the build list it has visited least
// (the first scene comes with every launch: the run starts the game again when the child
// quits it). After every frame it checks that the game is not frozen: game time may stand
// still only in a frame that began with the exit panel (the back key's pause) or the
// no-internet popup up, and the popup must go within kPopupGrace real seconds of the network
// coming back.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "platform/engine/math.h"

namespace engine {
class World;
}

namespace app {

class Monkey final : public FrameDriver {
 public:
  // Longest the no-internet popup may stay once the network is back (it checks every second).
  static constexpr double kPopupGrace = 10;

  Monkey(std::uint64_t seed, std::vector<std::string> buildList);

  // A new launch of the game begins: nothing is held, the network is on, the app in front.
  void Begin(FrameContext& frame) override;
  // A scene became active: its visit begins.
  void Arrived(FrameContext& frame, const std::string& scene) override;
  // Sets the input of the coming frame and switches the network or the background.
  std::optional<RunEnd> BeforeFrame(FrameContext& frame) override;
  // After the frame: fails the run with what shows the game frozen.
  std::optional<RunEnd> AfterFrame(FrameContext& frame) override;
  // The launch is over (the child quit, or the run's time is up): counts its game time.
  std::string End(FrameContext& frame) override;

  double gameSeconds() const { return gameSeconds_; }
  // One line: seed, game seconds, frames, launches, what the hands did and each scene's
  // visits, then the scenes of the build list never visited (or "none").
  std::string Summary() const;

 private:
  enum class Gesture { None, Tap, Drag, Fingers, Back };

  bool PausePanelUp(engine::World& world) const;
  bool PopupUp(engine::World& world) const;
  std::optional<engine::Vector2> LiveObjectPoint(engine::World& world);
  engine::Vector2 RandomPoint(engine::World& world);
  engine::Vector2 SomePoint(engine::World& world, double liveShare);
  void StartGesture(engine::World& world, engine::RawInput& input,
                    const backend::ScriptHooks& hooks);
  void AdvanceGesture(engine::RawInput& input);
  void ReleaseAll(engine::RawInput& input);
  bool MaybeJump(engine::World& world);
  int Frames(double minSeconds, double maxSeconds);
  bool Chance(double p);

  std::mt19937_64 random_;
  std::uint64_t seed_;
  std::vector<std::string> buildList_;

  // The gesture under way and its frames.
  Gesture gesture_ = Gesture::None;
  int frame_ = 0, length_ = 0, idle_ = 0;
  engine::Vector2 from_, to_;
  std::vector<engine::Vector2> fingers_;

  int networkOffFrames_ = 0;  // frames until the network comes back; 0: it is on
  int backgroundFrames_ = 0;  // frames until the app is in front again; 0: it is
  int onlineFrames_ = 0;      // frames since the network came back, while the popup stays

  std::string scene_;  // the scene being visited
  int visitFrames_ = 0, visitLength_ = 0;
  std::map<std::string, int> visits_;

  // The frame under check.
  double timeBefore_ = 0;
  bool pausedBefore_ = false;

  long long frames_ = 0, taps_ = 0, drags_ = 0, holds_ = 0, backs_ = 0, networkSwitches_ = 0,
            backgroundTrips_ = 0, jumps_ = 0, launches_ = 0;
  double gameSeconds_ = 0;
};

}  // namespace app
