// Small visual components that designers attach to objects in any scene: screen adaptation,
// pulsing, wobbling, spinning, facing the camera, leaning towards the pointer, scrolling
// pictures, button groups, a control shown while a machine is busy, and the one input event
// system.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/codec.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/tween.h"

namespace engine {
class Registry;
class Canvas;
class Button;
}  // namespace engine

namespace game {

// Fits the main camera to the screen's aspect ratio once, when the scene starts; very wide
// screens also move the scrolling pieces and either stretch the picture or show a black
// layer.
class MultiRez : public engine::Component {
 public:
  engine::Ref<engine::Canvas> canvasObj1;
  bool notstreach = false;
  engine::Ref<engine::GameObject> blackLayer;
  std::vector<engine::Ref<engine::GameObject>> listofscrol;
  std::vector<engine::Vector2> listofpos;  // one per entry of listofscrol

  // The camera is forced to 16:9 on very wide screens that stretch.
  static constexpr float kStretchedAspect = 1.7777778f;

  void Start() override;
  // width / height rounded to 2 decimals (ties to even) on the exact ratio.
  static float RoundedRatio(float width, float height);
  void CheckSetup(std::vector<std::string>& problems) const override;

 private:
  void FitWideScreen();
};

// Makes its object pulse and wobble with looping tweens, once in its life.
class Scale_script : public engine::Component {
 public:
  engine::Vector2 scale_pos;  // target scale x and y; (0, 0) means no pulse
  float rot_z = 0;            // wobble angle in degrees; 0 means no wobble

  static constexpr float kLegSeconds = 0.6f;

  // Start runs once: when the scene starts with the component enabled, or else at the
  // first enable after; later disabling and enabling starts nothing new.
  void Start() override;
};

// Scales its object to or from a given scale with the chosen ease and loop type, when it
// first runs and on every PlayTween.
class EaseScaleHelperSplash : public engine::Component {
 public:
  enum class ScaleType { ScaleTo = 0, ScaleFrom = 1 };

  engine::Ease EaseType = engine::Ease::Linear;
  engine::LoopType loopType = engine::LoopType::None;
  ScaleType toTransform = ScaleType::ScaleTo;
  engine::Vector3 EndPoint;  // x and y are the scale; z stays the object's own
  float time = 1;
  float delay = 0;

  void Start() override;
  void PlayTween();
};

// Leans its object towards the pointer, by at most 20 degrees either way.
class FollowScript : public engine::Component {
 public:
  static constexpr float kMaxLean = 20;
  void FixedUpdate() override;
};

// Keeps its object turned the way the main camera is.
class BillBoard : public engine::Component {
 public:
  void Update() override;
};

// Spins its object about its own axes, in degrees per second.
class tazo_rotate : public engine::Component {
 public:
  float rotate_x = 0;
  float rotate_y = 0;
  float rotate_z = 0;
  void Update() override;
};

// Scrolls the picture of its object's sprite renderer.
class New_UVScroller : public engine::Component {
 public:
  float speedx = 0;     // picture widths per second
  float speedy = 0.5f;  // picture heights per second
  void FixedUpdate() override;
};

// A button's action: shows an object and its indicator.
class BtnActive : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Object;
  engine::Ref<engine::GameObject> Indicator;
  void BtnActiveFun();
};

// Makes a group of UI buttons clickable or not.
class btnhandling : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Button>> listofbtn;
  void btn_click(bool flag);
};

// Shows an object while any of a group of buttons waits, shown but not taking taps (the
// options while a machine works): a control that belongs to that moment only, such as the
// one that raises the machine at once.
class ShownWhileBusy : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Button>> buttons;
  engine::Ref<engine::GameObject> shown;
  void LateUpdate() override;
  void CheckSetup(std::vector<std::string>& problems) const override;
};

// Keeps one input event system in charge: a scene loaded while another is current switches
// its own event system and input module off.
class EventSystemEnabler : public engine::Component {
 public:
  void OnEnable() override;
};

void RegisterVisualTypes(engine::Registry& registry);

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::EaseScaleHelperSplash::ScaleType> {
  static constexpr std::array<std::pair<std::string_view, game::EaseScaleHelperSplash::ScaleType>,
                              2>
      values{{
          {"ScaleTo", game::EaseScaleHelperSplash::ScaleType::ScaleTo},
          {"ScaleFrom", game::EaseScaleHelperSplash::ScaleType::ScaleFrom},
      }};
};
}  // namespace engine
