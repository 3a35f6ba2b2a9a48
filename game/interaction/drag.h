// Draggable ingredients and tools. A drag never knows its target: a drop happens when the
// held object's collider meets a drop target's trigger during the drag, and the target's
// step then takes the object over (usually by destroying its Drag).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/event.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {
class SpriteRenderer;
class BoxCollider;
class AudioSource;
class Animator;
class ParticleSystem;
}  // namespace engine

namespace game {

// The general draggable: lifted while held, with its held collider box, scale, sorting layer
// and hint switches; back where it was picked up, and undone, when released. A thing taken
// while it slides in (the whisk coming to the bowl) leaves its slide for the finger and,
// let go off its target, slides on to where the slide was taking it.
class Drag : public engine::Component {
 public:
  // Raised at press, at each drag step and at release.
  engine::Event ActionDownEvent;
  engine::Event ActionMoveEvent;
  engine::Event ActionUpEvent;

  // Box collider at rest (put back at release) and while held; the collider is touched only
  // when one of the four held values is not zero.
  engine::Vector2 box_center;
  engine::Vector2 box_size;
  engine::Vector2 box_center2;
  engine::Vector2 box_size2;
  // Local scale while held; (0, 0) leaves the scale alone.
  engine::Vector2 scale_val;
  std::vector<engine::Ref<engine::SpriteRenderer>> listofSortingOrder;
  std::vector<engine::Ref<engine::BoxCollider>> listofbc_true;
  std::vector<engine::Ref<engine::GameObject>> listofbc_false;
  std::vector<engine::Ref<engine::SpriteRenderer>> listofhand_true;
  std::vector<engine::Ref<engine::SpriteRenderer>> listofhand_false;
  std::vector<engine::Ref<engine::GameObject>> listofScale_Stop;
  std::vector<engine::Ref<engine::AudioSource>> listofaudio;
  // Sorting layer while held; empty means "layer1".
  std::string layername;
  // Hint hidden at every press and drag step; never shown again by the drag.
  engine::Ref<engine::GameObject> Indicator;

  static constexpr float kLift = 0.3f;
  static constexpr float kSlideOnSeconds = 0.35f;

  void OnMouseDown() override;
  void OnMouseDrag() override;
  void OnMouseUp() override;

 private:
  bool ChangesCollider() const;
  bool ChangesScale() const;
  void SetBox(engine::Vector2 center, engine::Vector2 size);
  void Lift();

  // Where the slide that a press interrupted was taking the object (local position).
  std::optional<engine::Vector3> slideEnd_;
  // Only its depth is used: the screen depth of every screen-to-world conversion.
  engine::Vector3 screenPoint;
  engine::Vector3 offset;
};

// A draggable on a fixed horizontal rail that runs animators and particles while held.
class drag_bitter : public engine::Component {
 public:
  engine::Event ActionDownEvent;
  engine::Event ActionMoveEvent;
  engine::Event ActionUpEvent;

  std::vector<engine::Ref<engine::Animator>> listofanime;
  std::vector<engine::Ref<engine::ParticleSystem>> listofparticle;

  static constexpr float kMinX = -3.46f;
  static constexpr float kMaxX = -1.18f;
  static constexpr float kRailY = 0.55f;

  void OnMouseDown() override;
  void OnMouseDrag() override;
  void OnMouseUp() override;

 private:
  engine::Vector3 screenPoint;
  engine::Vector3 offset;
};

}  // namespace game
