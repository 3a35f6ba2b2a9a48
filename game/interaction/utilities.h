// Small shared helpers: tap tests against 2D colliders for components that poll input, and
// sound, preference and shuffle helpers.
#pragma once

#include <string>

#include "platform/engine/input.h"
#include "platform/engine/math.h"

namespace engine {
class World;
class Collider2D;
class AudioSource;
struct AudioClip;
class PrefStore;
}  // namespace engine

namespace game {

class Utility {
 public:
  static bool status;
  static engine::TouchPhase touchPhase;
  static engine::Vector2 vector2D_getPositonVector2;

  static bool isTouched(engine::World& world);
  static engine::TouchPhase getTouched_Phase2D(engine::World& world, int touchedIndex);
  static bool isClicked_2D(engine::World& world, const engine::Collider2D* collider2D);
  static bool isClicked_2Dlayer(engine::World& world, const engine::Collider2D* collider2D,
                                int layer);
  static engine::Vector2 getPositionVector2(engine::World& world);
  static engine::Collider2D* getCollider2DFromOverlapArea(engine::World& world,
                                                          const engine::Collider2D* pCollider2D,
                                                          int layerToDetect);
};

class Utilities {
 public:
  static void PlaySFX(engine::AudioSource* source, const engine::AudioClip* clip, float volume,
                      bool loop);
  static void SetBool(engine::PrefStore& prefs, const std::string& name, bool booleanValue);
  static bool GetBool(const engine::PrefStore& prefs, const std::string& name);
};

}  // namespace game
