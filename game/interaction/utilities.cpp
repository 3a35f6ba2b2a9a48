// Tap tests, sound, preference and random helpers shared by the game's components.
#include "game/interaction/utilities.h"

#include <sys/random.h>

#include <cerrno>
#include <fstream>
#include <limits>
#include <random>

#include "platform/engine/audio.h"
#include "platform/engine/camera.h"
#include "platform/engine/physics.h"
#include "platform/engine/prefs.h"
#include "platform/engine/world.h"

namespace game {

namespace {

// The last results of the tests, shared by every caller.
struct LastTouch {
  // Until a first test has run, the state reads as no click and a phase of Began, though no touch
  // has been seen.
  bool status = false;
  engine::TouchPhase touchPhase = engine::TouchPhase::Began;
  engine::Vector2 position;
};

}  // namespace

// Returns the stored flag itself, so assigning through the call changes what later readers of this
// world see.
bool& Utility::status(engine::World& world) {
  return world.state<LastTouch>().status;
}

engine::TouchPhase& Utility::touchPhase(engine::World& world) {
  return world.state<LastTouch>().touchPhase;
}

engine::Vector2& Utility::vector2D_getPositonVector2(engine::World& world) {
  return world.state<LastTouch>().position;
}

namespace {

// World point of a screen position through the main camera, at screen depth 0.
bool ScreenToWorld(engine::World& world, engine::Vector2 screen, engine::Vector3& out) {
  const engine::Camera* camera = world.mainCamera();
  // `out` stays untouched without a main camera, so callers test the result before reading it.
  if (!camera) return false;
  out = camera->ScreenToWorldPoint(engine::Vector3(screen.x, screen.y, 0));
  return true;
}

bool ClickedAt(engine::World& world, const engine::Collider2D* collider2D, int layerMask) {
  // Cleared first so that the early returns below report false; otherwise a true from an earlier
  // test would survive a frame without a touch.
  Utility::status(world) = false;
  engine::Input& input = world.input();
  if (input.touchCount() != 1) return Utility::status(world);
  const engine::Touch touch = input.GetTouch(0);
  // Only the frame in which the finger lands counts, so holding it down does not click again.
  if (touch.phase != engine::TouchPhase::Began) return Utility::status(world);
  engine::Vector3 point;
  if (!ScreenToWorld(world, touch.position, point)) return Utility::status(world);
  // A tap on empty space is no click, even when the caller passes no collider.
  const engine::Collider2D* hit = world.physics().OverlapPoint(point.xy(), layerMask);
  // The match is with the one collider the physics returned: if that is another one at the same
  // point, the result is false even when the finger is also inside `collider2D`.
  Utility::status(world) = hit != nullptr && hit == collider2D;
  return Utility::status(world);
}

// Fills `buffer` from the OS's strong random source: getrandom, else /dev/urandom.
bool ReadStrongBytes(unsigned char* buffer, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    // getrandom may deliver fewer bytes than asked for, so `done` keeps the count and the next
    // call fills only the rest.
    const ssize_t got = getrandom(buffer + done, length - done, 0);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  if (done == length) return true;
  std::ifstream urandom("/dev/urandom", std::ios::binary);
  // Bytes already delivered are kept: with 8 wanted and 3 done, the file supplies the last 5. If
  // it cannot be opened, gcount is 0 and the result is false.
  urandom.read(reinterpret_cast<char*>(buffer + done), static_cast<std::streamsize>(length - done));
  return static_cast<std::size_t>(urandom.gcount()) == length - done;
}

// Strong random bytes; when the OS gives none the world's generator stands in, with an error
// in the log, so a shuffle still finishes.
void StrongBytes(engine::World& world, unsigned char* buffer, std::size_t length) {
  if (ReadStrongBytes(buffer, length)) return;
  world.log().Error("Utilities.Shuffle: the system's random source failed; using the game's");
  auto& generator = world.random().generator();
  for (std::size_t i = 0; i < length; ++i) buffer[i] = static_cast<unsigned char>(generator());
}

}  // namespace

bool Utility::isTouched(engine::World& world) {
  return world.input().touchCount() == 1;
}

engine::TouchPhase Utility::getTouched_Phase2D(engine::World& world, int touchedIndex) {
  touchPhase(world) = world.input().GetTouch(touchedIndex).phase;
  return touchPhase(world);
}

bool Utility::isClicked_2D(engine::World& world, const engine::Collider2D* collider2D) {
  // ~0 has every bit set, so the mask excludes no layer.
  return ClickedAt(world, collider2D, ~0);
}

bool Utility::isClicked_2Dlayer(engine::World& world, const engine::Collider2D* collider2D,
                                int layer) {
  return ClickedAt(world, collider2D, layer);
}

engine::Vector2 Utility::getPositionVector2(engine::World& world) {
  engine::Input& input = world.input();
  engine::Vector3 point;
  // The touch is read only once the count is known to be 1. A missing camera also leaves the last
  // point standing.
  if (input.touchCount() == 1 && ScreenToWorld(world, input.GetTouch(0).position, point))
    vector2D_getPositonVector2(world) = point.xy();
  return vector2D_getPositonVector2(world);
}

engine::Collider2D* Utility::getCollider2DFromOverlapArea(engine::World& world,
                                                          const engine::Collider2D* pCollider2D,
                                                          int layerToDetect) {
  if (!pCollider2D) return nullptr;
  const engine::Vector3 centre = pCollider2D->transform().position();
  const engine::Rect bounds = pCollider2D->worldBounds();
  // The area extends half the bounds' size to each side of the transform's position: width 4 at x
  // = 10 spans 8 to 12.
  const engine::Vector2 half{bounds.width / 2, bounds.height / 2};
  return world.physics().OverlapArea({centre.x - half.x, centre.y - half.y},
                                     {centre.x + half.x, centre.y + half.y}, layerToDetect);
}

void Utilities::PlaySFX(const engine::Ref<engine::AudioSource>& source,
                        const engine::AudioClip* clip, float volume, bool loop) {
  engine::AudioSource* s = source.get();
  if (!s) return;
  // The settings go in before Play so that this playback uses them, and they stay on the source
  // afterwards.
  s->loop = loop;
  s->volume = volume;
  s->clip = clip;
  s->Play();
}

void Utilities::SetBool(engine::PrefStore& prefs, const std::string& name, bool booleanValue) {
  prefs.SetInt(name, booleanValue ? 1 : 0);
}

bool Utilities::GetBool(const engine::PrefStore& prefs, const std::string& name) {
  return prefs.GetInt(name) == 1;
}

std::uint64_t Utilities::StrongUniform(engine::World& world, std::uint64_t n) {
  // Also keeps n = 0 away from the divisions below.
  if (n <= 1) return 0;
  if (n <= 255) {
    // Bytes at or above the largest multiple of n below 256 would favour small remainders.
    const std::uint64_t limit = n * (255 / n);
    // With n = 100 the limit is 200: byte 137 gives 37, while byte 230 is redrawn. The limit is at
    // least 128 for n up to 255, so a try succeeds at least half the time.
    for (;;) {
      unsigned char b = 0;
      StrongBytes(world, &b, 1);
      if (b < limit) return b % n;
    }
  }
  const std::uint64_t limit = n * (std::numeric_limits<std::uint64_t>::max() / n);
  for (;;) {
    unsigned char bytes[8] = {};
    StrongBytes(world, bytes, sizeof bytes);
    std::uint64_t v = 0;
    // The first byte drawn ends up as the most significant one.
    for (unsigned char b : bytes) v = (v << 8) | b;
    if (v < limit) return v % n;
  }
}

std::size_t Utilities::EngineIndexFromOne(engine::World& world, std::size_t count) {
  // Both bounds are inclusive, so count = 5 gives 1 to 4. A count of 1 would ask for the empty
  // range 1 to 0; Shuffle calls this only while 1 <= i < count, which implies at least 2.
  std::uniform_int_distribution<std::size_t> pick(1, count - 1);
  return pick(world.random().generator());
}

}  // namespace game
