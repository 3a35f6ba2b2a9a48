// Small shared helpers: tap tests against 2D colliders for components that poll input, and
// sound, preference and shuffle helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/engine/input.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {
class World;
class Collider2D;
class AudioSource;
struct AudioClip;
class PrefStore;
}  // namespace engine

namespace game {

// Input tests for components that poll every frame. The last results stay with the world,
// shared by every caller.
class Utility {
 public:
  static bool& status(engine::World& world);
  static engine::TouchPhase& touchPhase(engine::World& world);
  static engine::Vector2& vector2D_getPositonVector2(engine::World& world);

  // Exactly one finger is on the screen.
  static bool isTouched(engine::World& world);
  // The phase of touch number `touchedIndex` (the caller passes an index below the count).
  static engine::TouchPhase getTouched_Phase2D(engine::World& world, int touchedIndex);
  // A single finger that has just come down on `collider2D`.
  static bool isClicked_2D(engine::World& world, const engine::Collider2D* collider2D);
  static bool isClicked_2Dlayer(engine::World& world, const engine::Collider2D* collider2D,
                                int layer);
  // World point of the single finger; the last one computed when there is none or several.
  static engine::Vector2 getPositionVector2(engine::World& world);
  // The first collider of `layerToDetect` overlapping the bounds of `pCollider2D`, or nullptr.
  static engine::Collider2D* getCollider2DFromOverlapArea(engine::World& world,
                                                          const engine::Collider2D* pCollider2D,
                                                          int layerToDetect);
};

class Utilities {
 public:
  // Plays `clip` on `source` at `volume`; a missing or destroyed source is ignored.
  static void PlaySFX(const engine::Ref<engine::AudioSource>& source, const engine::AudioClip* clip,
                      float volume, bool loop);
  static void SetBool(engine::PrefStore& prefs, const std::string& name, bool booleanValue);
  // True only when the stored integer equals 1.
  static bool GetBool(const engine::PrefStore& prefs, const std::string& name);

  // Reorders any indexable list in place. The first pass, with the OS's strong random
  // source, mixes the first count - 50 places of lists longer than 51; the second, with
  // the world's generator, swaps every place from 1 on with a place from 1 on, so the
  // element at 0 never moves.
  template <class List>
  static void Shuffle(engine::World& world, List& list);

  // Uniform in [0, n) from the OS's strong random source, n >= 1. Up to 255 one byte is
  // drawn per try, redrawn while it is not below n * (255 / n); larger n draw eight bytes
  // per try with the same rule over the 64-bit range, so every n terminates.
  static std::uint64_t StrongUniform(engine::World& world, std::uint64_t n);

  // Uniform in [1, count) from the world's generator; count >= 2.
  static std::size_t EngineIndexFromOne(engine::World& world, std::size_t count);
};

template <class List>
void Utilities::Shuffle(engine::World& world, List& list) {
  using std::swap;
  const std::size_t count = static_cast<std::size_t>(list.size());
  if (count > 51) {
    for (std::size_t n = count - 50; n > 1;) {
      const auto k = static_cast<std::size_t>(StrongUniform(world, n));
      --n;
      swap(list[k], list[n]);
    }
  }
  for (std::size_t i = 1; i < count; ++i) {
    const std::size_t j = EngineIndexFromOne(world, count);
    swap(list[i], list[j]);
  }
}

}  // namespace game
