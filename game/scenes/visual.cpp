// The visual helper components: what each does to its own object at scene start, when
// enabled, every frame or every physics step.
#include "game/scenes/visual.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/camera.h"
#include "platform/engine/input.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace game {

namespace {

// World rotations are the sum of the Euler angles down the parent chain, so a wanted world
// rotation is the parents' sum taken off.
void SetWorldEuler(engine::Transform& transform, engine::Vector3 world) {
  const engine::Vector3 parents = transform.eulerAngles() - transform.localEulerAngles;
  transform.localEulerAngles = world - parents;
}

// Into [0, period): a value that grows for the whole run keeps its precision.
float Wrap(float value, float period) {
  const float r = std::fmod(value, period);
  return r < 0 ? r + period : r;
}

}  // namespace

// ---- MultiRez ----

float MultiRez::RoundedRatio(float width, float height) {
  // 100 w / h is one correctly rounded division of exact whole numbers, so a ratio that lies
  // exactly half-way between two hundredths is seen as such, and nearbyint (the program keeps
  // the default rounding mode) sends it to the even one.
  const double hundredths = 100.0 * static_cast<double>(width) / static_cast<double>(height);
  return static_cast<float>(std::nearbyint(hundredths) / 100.0);
}

void MultiRez::Start() {
  const engine::Vector2 screen = world().backend().ScreenSize();
  const float r = RoundedRatio(screen.x, screen.y);
  engine::Camera* camera = world().mainCamera();
  auto size = [camera](float s) {
    if (camera) camera->orthographicSize = s;
  };
  if (r < 1.3f) {
    size(4.7f);
    if (camera) camera->transform().SetPosition({0.65f, 0, -10});
  } else if (r >= 1.3f && r < 1.4f) {
    size(4.7f);
  } else if (r >= 1.4f && r <= 1.5f) {
    size(4.2f);
  } else if (r > 1.5f && r <= 1.6f) {
    size(4.0f);
  } else if (r > 1.6f && r < 1.7f) {
    size(3.8f);
  } else if (r >= 1.7f && r < 1.8f) {
    size(3.6f);
  } else if (r >= 1.8f && r < 1.9f) {
    size(3.5f);
  } else if (r >= 1.9f) {
    FitWideScreen();
  }
}

void MultiRez::FitWideScreen() {
  for (std::size_t i = 0; i < listofscrol.size(); ++i) {
    engine::GameObject* piece = listofscrol[i].get();
    if (!piece) continue;
    if (i >= listofpos.size()) {
      world().log().Error("MultiRez on '" + gameObject().name() + "': no position for '" +
                          piece->name() + "' (listofpos has " + std::to_string(listofpos.size()) +
                          " entries)");
      continue;
    }
    piece->transform().localPosition = {listofpos[i].x, listofpos[i].y, 0};
  }
  if (!notstreach) {
    if (engine::Camera* camera = world().mainCamera()) {
      camera->orthographicSize = 3.6f;
      camera->forcedAspect = kStretchedAspect;
    }
  } else if (blackLayer) {
    blackLayer->SetActive(true);
  }
  if (canvasObj1) canvasObj1->matchWidthOrHeight = 0.5f;
}

void MultiRez::CheckSetup(std::vector<std::string>& problems) const {
  if (listofpos.size() < listofscrol.size())
    problems.push_back("\"listofpos\" has " + std::to_string(listofpos.size()) + " entries for " +
                       std::to_string(listofscrol.size()) + " objects of \"listofscrol\"");
}

// ---- Scale_script and EaseScaleHelperSplash ----

void Scale_script::Start() {
  auto& tweens = world().tweens();
  const engine::TweenOptions forever{.duration = kLegSeconds,
                                     .ease = engine::Ease::Linear,
                                     .loop = engine::LoopType::PingPong,
                                     .loops = -1};
  if (scale_pos.x != 0 || scale_pos.y != 0) {
    const float z = transform().localScale.z;
    tweens.ScaleTo(gameObject(), {scale_pos.x, scale_pos.y, z}, forever);
  }
  if (rot_z != 0) tweens.ShakeRotation(gameObject(), {0, 0, rot_z}, forever);
}

void EaseScaleHelperSplash::Start() {
  PlayTween();
}

void EaseScaleHelperSplash::PlayTween() {
  const engine::Vector3 scale{EndPoint.x, EndPoint.y, transform().localScale.z};
  const engine::TweenOptions options{
      .duration = time, .delay = delay, .ease = EaseType, .loop = loopType};
  if (toTransform == ScaleType::ScaleFrom)
    world().tweens().ScaleFrom(gameObject(), scale, options);
  else
    world().tweens().ScaleTo(gameObject(), scale, options);
}

// ---- per-frame helpers ----

void FollowScript::FixedUpdate() {
  const engine::Camera* camera = world().mainCamera();
  if (!camera) return;
  const engine::Vector3 pointer = world().input().mousePosition();
  const engine::Vector3 target = camera->ScreenToWorldPoint({pointer.x, pointer.y, 0});
  const engine::Vector3 here = transform().position();
  const float angle = std::atan2(target.y - here.y, target.x - here.x) * 57.29578f;
  const engine::Vector3 current = transform().eulerAngles();
  SetWorldEuler(transform(), {current.x, current.y, std::clamp(angle, -kMaxLean, kMaxLean)});
}

void BillBoard::Update() {
  if (const engine::Camera* camera = world().mainCamera())
    SetWorldEuler(transform(), camera->transform().eulerAngles());
}

void tazo_rotate::Update() {
  // Rotations here are flat (about z) or about one axis at a time, where turning about the
  // object's own axes adds to its angles.
  const float dt = world().time().deltaTime();
  engine::Vector3& angles = transform().localEulerAngles;
  angles = {Wrap(angles.x + rotate_x * dt, 360), Wrap(angles.y + rotate_y * dt, 360),
            Wrap(angles.z + rotate_z * dt, 360)};
}

void New_UVScroller::FixedUpdate() {
  auto* renderer = GetComponent<engine::SpriteRenderer>();
  if (!renderer) return;
  // The offset moves on by one step's worth each step, so the picture scrolls at the set
  // speed; a whole picture further on looks the same, so it is kept below one.
  const float step = world().time().fixedDeltaTime();
  renderer->textureOffset = {Wrap(renderer->textureOffset.x + speedx * step, 1),
                             Wrap(renderer->textureOffset.y + speedy * step, 1)};
}

// ---- buttons and the event system ----

void BtnActive::BtnActiveFun() {
  if (Object) Object->SetActive(true);
  if (Indicator) Indicator->SetActive(true);
}

void btnhandling::btn_click(bool flag) {
  for (const auto& button : listofbtn)
    if (button) button->interactable = flag;
}

void ShownWhileBusy::LateUpdate() {
  bool busy = false;
  for (const auto& button : buttons)
    if (const auto* b = button.get(); b && b->gameObject().activeInHierarchy() && !b->interactable)
      busy = true;
  if (auto* object = shown.get(); object && object->activeSelf() != busy) object->SetActive(busy);
}

void ShownWhileBusy::CheckSetup(std::vector<std::string>& problems) const {
  if (!shown) problems.push_back("shown is not set: nothing would show");
  if (buttons.empty()) problems.push_back("buttons is empty: it would never show");
}

void EventSystemEnabler::OnEnable() {
  auto* own = GetComponent<engine::EventSystem>();
  auto* module = GetComponent<engine::InputModule>();
  const engine::EventSystem* current = engine::EventSystem::current(world());
  // Our own system being the current one is no second system.
  const bool enable = current == nullptr || current == own;
  if (own) own->SetEnabled(enable);
  if (module) module->SetEnabled(enable);
}

void RegisterVisualTypes(engine::Registry& registry) {
  registry.Add<MultiRez>("MultiRez")
      .Field("canvasObj1", &MultiRez::canvasObj1)
      .Field("notstreach", &MultiRez::notstreach)
      .Field("blackLayer", &MultiRez::blackLayer)
      .Field("listofscrol", &MultiRez::listofscrol)
      .Field("listofpos", &MultiRez::listofpos);
  registry.Add<Scale_script>("Scale_script")
      .Field("scale_pos", &Scale_script::scale_pos)
      .Field("rot_z", &Scale_script::rot_z);
  registry.Add<EaseScaleHelperSplash>("EaseScaleHelperSplash")
      .Field("EaseType", &EaseScaleHelperSplash::EaseType)
      .Field("loopType", &EaseScaleHelperSplash::loopType)
      .Field("toTransform", &EaseScaleHelperSplash::toTransform)
      .Field("EndPoint", &EaseScaleHelperSplash::EndPoint)
      .Field("time", &EaseScaleHelperSplash::time)
      .Field("delay", &EaseScaleHelperSplash::delay)
      .Op("PlayTween", &EaseScaleHelperSplash::PlayTween);
  registry.Add<FollowScript>("FollowScript");
  registry.Add<BillBoard>("BillBoard");
  registry.Add<tazo_rotate>("tazo_rotate")
      .Field("rotate_x", &tazo_rotate::rotate_x)
      .Field("rotate_y", &tazo_rotate::rotate_y)
      .Field("rotate_z", &tazo_rotate::rotate_z);
  registry.Add<New_UVScroller>("New_UVScroller")
      .Field("speedx", &New_UVScroller::speedx)
      .Field("speedy", &New_UVScroller::speedy);
  registry.Add<BtnActive>("BtnActive")
      .Field("Object", &BtnActive::Object)
      .Field("Indicator", &BtnActive::Indicator)
      .Op("BtnActiveFun", &BtnActive::BtnActiveFun);
  registry.Add<ShownWhileBusy>("ShownWhileBusy")
      .Field("buttons", &ShownWhileBusy::buttons)
      .Field("shown", &ShownWhileBusy::shown);
  registry.Add<btnhandling>("btnhandling")
      .Field("listofbtn", &btnhandling::listofbtn)
      .Op("btn_click", &btnhandling::btn_click);
  registry.Add<EventSystemEnabler>("EventSystemEnabler");
}

}  // namespace game
