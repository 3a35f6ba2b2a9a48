// One frame of the world in the window: sprites with tint, flips, rotation and scrolling
// pictures, soft particles, and UI images (with fills), texts and greyed buttons.
#include "platform/window/scene_draw.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/camera.h"
#include "platform/engine/gui.h"
#include "platform/engine/particles.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"

namespace window {

namespace {

using engine::Color;

constexpr int kRadialSteps = 72;       // segments of a full radial fill
constexpr float kParticleFade = 0.3f;  // particles fade out over this last part of their life

Color Times(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Taking the floor keeps negative input in range: -0.25 gives 0.75, so a picture scrolling either
// way wraps alike. A tiny negative value can round to exactly 1, which the caller must allow for.
float Fraction(float v) {
  return v - std::floor(v);
}

// A button that is there but not interactable greys its own graphics and its children's.
bool Greyed(const engine::GameObject& object) {
  // The walk starts at the object itself and goes up to the root; the first enabled but
  // non-interactable button decides. A disabled Button component is passed over and greys nothing.
  for (const engine::GameObject* o = &object; o; o = o->parent())
    if (const auto* b = o->GetComponent<engine::Button>(); b && b->enabled() && !b->interactable)
      return true;
  return false;
}

// Where a ray from the centre of `r` at `angle` (radians, 0 = up, clockwise) leaves it.
SDL_FPoint RayToEdge(const SDL_FRect& r, float angle) {
  // The direction has length 1, so tx and ty are the distances in pixels to the vertical and the
  // horizontal sides, and the nearer one is where the ray leaves. In a 100 × 50 rect at the
  // origin, angle 0 gives t = 25 and the point (50, 0); an eighth of a turn gives t = 35.4 and
  // (75, 0).
  const float dx = std::sin(angle), dy = -std::cos(angle);
  const float hw = r.w / 2, hh = r.h / 2;
  // A ray parallel to a side never meets it; the huge distance avoids dividing by zero and loses
  // the min, since dx and dy cannot both be near zero.
  const float tx = std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e9f;
  const float ty = std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e9f;
  const float t = std::min(tx, ty);
  return {r.x + hw + dx * t, r.y + hh + dy * t};
}

}  // namespace

void SceneDrawer::Record(engine::World& world, DrawList& list) {
  list_ = &list;
  const int width = list.width(), height = list.height();
  const engine::Camera* camera = world.mainCamera();
  list.Clear(camera ? camera->backgroundColor : Color::Black());

  if (camera) {
    const engine::Rect viewRect = camera->viewRect();
    View view{camera, static_cast<float>(width), static_cast<float>(height)};
    view.unitsToX = viewRect.width > 0 ? static_cast<float>(width) / viewRect.width : 1;
    view.unitsToY = viewRect.height > 0 ? static_cast<float>(height) / viewRect.height : 1;
    world.renderers().DrawList(renderers_);
    for (engine::Renderer* r : renderers_) {
      if (const auto* sprite = dynamic_cast<const engine::SpriteRenderer*>(r))
        DrawSprite(world, *sprite, view);
      else if (const auto* system = dynamic_cast<const engine::ParticleSystem*>(r))
        DrawParticles(*system, view);
    }
  }

  world.ui().DrawOrder(graphics_);
  for (const auto& drawn : graphics_) DrawGraphic(world, drawn, static_cast<float>(height));
  DrawGuiButtons(world);
  list_ = nullptr;
}

void SceneDrawer::DrawGuiButtons(engine::World& world) {
  // The immediate-mode GUI's buttons of its latest pass, over the canvases.
  for (const auto& b : world.gui().buttons()) {
    const SDL_FRect rect{b.rect.x, b.rect.y, b.rect.width, b.rect.height};
    if (rect.w <= 0 || rect.h <= 0) continue;
    list_->RoundRect(rect, std::min(rect.h, rect.w) * 0.2f, b.color);
    const bool light = 0.3f * b.color.r + 0.59f * b.color.g + 0.11f * b.color.b > 0.6f;
    const int pixels = std::max(1, static_cast<int>(rect.h * 0.45f));
    const Texture* label = texts_.Get(b.label, pixels, 0, engine::Text::Align::Center, world.log());
    if (!label) continue;
    // The button's colour tints its whole control: a see-through button has a see-through word.
    Color ink = light ? Color{0.15f, 0.12f, 0.18f, 1} : Color::White();
    ink.a = b.color.a;
    const float w = std::min(static_cast<float>(label->width), rect.w);
    const SDL_FRect dst{rect.x + (rect.w - w) / 2, rect.y + (rect.h - label->height) / 2.0f, w,
                        static_cast<float>(label->height)};
    list_->Picture(*label, dst, ink);
  }
}

void SceneDrawer::DrawSprite(engine::World& world, const engine::SpriteRenderer& r,
                             const View& view) {
  const engine::Sprite& sprite = *r.sprite;
  const Texture& texture = pictures_.Of(sprite, world.log());
  if (!texture.get()) return;
  const auto& t = r.transform();
  const engine::Vector2 size = sprite.worldSize();
  const engine::Vector3 localCentre{(0.5f - sprite.pivot.x) * size.x,
                                    (0.5f - sprite.pivot.y) * size.y, 0};
  const engine::Vector3 scale = t.lossyScale();
  const engine::Vector3 centre = view.camera->WorldToScreenPoint(t.TransformPoint(localCentre));
  const float w = size.x * std::abs(scale.x) * view.unitsToX;
  const float h = size.y * std::abs(scale.y) * view.unitsToY;
  if (w <= 0 || h <= 0) return;
  const float cx = centre.x, cy = view.height - centre.y;  // SDL's y grows downwards
  const float reach = std::sqrt(w * w + h * h) / 2;
  if (cx + reach < 0 || cy + reach < 0 || cx - reach > view.width || cy - reach > view.height)
    return;

  const bool flipH = r.flipX != (scale.x < 0), flipV = r.flipY != (scale.y < 0);
  const double angle = -t.eulerAngles().z;  // counter-clockwise in the world, clockwise in SDL

  // The texture offset scrolls the picture inside the rect, wrapping: up to two pieces a
  // side, each a part of the picture in a part of the rect. Units: 0..1 of the rect, x to
  // the right, y upwards.
  struct Span {
    float at0, at1, src0;
  };
  const auto spans = [](float offset, Span out[2]) {
    const float o = Fraction(offset);
    if (o <= 1e-6f || o >= 1 - 1e-6f) {
      out[0] = {0, 1, 0};
      return 1;
    }
    out[0] = {0, 1 - o, o};
    out[1] = {1 - o, 1, 0};
    return 2;
  };
  Span xs[2], ys[2];
  const int nx = spans(r.textureOffset.x, xs), ny = spans(r.textureOffset.y, ys);
  const SDL_RendererFlip flip = static_cast<SDL_RendererFlip>((flipH ? SDL_FLIP_HORIZONTAL : 0) |
                                                              (flipV ? SDL_FLIP_VERTICAL : 0));
  const float left = cx - w / 2, top = cy - h / 2;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) {
      const Span& sx = xs[i];
      const Span& sy = ys[j];
      const float pw = sx.at1 - sx.at0, ph = sy.at1 - sy.at0;
      // Source in texture pixels (rows from the top).
      const float srcTop = 1 - (sy.src0 + ph);
      const SDL_FRect src{std::round(sx.src0 * static_cast<float>(texture.width)),
                          std::round(srcTop * static_cast<float>(texture.height)),
                          std::max(1.0f, std::round(pw * static_cast<float>(texture.width))),
                          std::max(1.0f, std::round(ph * static_cast<float>(texture.height)))};
      // The piece's place in the rect, mirrored by the flips.
      const float a0 = flipH ? 1 - sx.at1 : sx.at0;
      const float b1 = flipV ? 1 - sy.at0 : sy.at1;
      const SDL_FRect dst{left + a0 * w, top + (1 - b1) * h, pw * w, ph * h};
      const SDL_FPoint pivot{cx - dst.x, cy - dst.y};  // every piece turns about the centre
      list_->Picture(texture, src, dst, r.color, angle, pivot, flip);
    }
}

void SceneDrawer::DrawParticles(const engine::ParticleSystem& system, const View& view) {
  const Texture& dot = pictures_.SoftDot();
  if (!dot.get()) return;
  for (const auto& p : system.particles()) {
    const engine::Vector3 at = view.camera->WorldToScreenPoint(p.position);
    const float d = p.size * view.unitsToY;
    if (d <= 0) continue;
    const float left = p.lifetime - p.age;
    const float fade =
        p.lifetime > 0 ? engine::math::Clamp01(left / (kParticleFade * p.lifetime)) : 1;
    Color c = p.color;
    c.a *= fade;
    list_->Picture(dot, {at.x - d / 2, view.height - at.y - d / 2, d, d}, c);
  }
}

void SceneDrawer::DrawGraphic(engine::World& world, const engine::DrawnGraphic& drawn,
                              float screenHeight) {
  const engine::Rect& r = drawn.rect;
  // UI rects count y from the bottom of the screen, SDL from the top: on a 600 pixel screen, y =
  // 10 with height 50 gives a top edge of 540.
  const SDL_FRect rect{r.x, screenHeight - (r.y + r.height), r.width, r.height};
  if (rect.w <= 0 || rect.h <= 0) return;
  const Color tint = Greyed(drawn.graphic->gameObject()) ? kGreyedTint : Color::White();
  if (const auto* image = dynamic_cast<const engine::Image*>(drawn.graphic)) {
    DrawImage(world, *image, rect, tint);
  } else if (const auto* text = dynamic_cast<const engine::Text*>(drawn.graphic)) {
    DrawText(world, *text, drawn.canvas ? drawn.canvas->scaleFactor() : 1, rect, tint);
  }
}

void SceneDrawer::DrawImage(engine::World& world, const engine::Image& image, const SDL_FRect& rect,
                            Color tint) {
  const Color color = Times(image.color, tint);
  if (color.a <= 0) return;
  const Texture* texture = image.sprite ? &pictures_.Of(*image.sprite, world.log()) : nullptr;
  if (texture && !texture->get()) return;
  const float fill = image.filled ? engine::math::Clamp01(image.fillAmount) : 1;
  if (fill <= 0) return;

  using Fill = engine::Image::FillMethod;
  if (fill >= 1 || image.fillMethod != Fill::Radial360) {
    // Horizontal fills grow from the left, vertical ones from the bottom.
    SDL_FRect dst = rect;
    float u1 = 1, v0 = 0;
    if (fill < 1 && image.fillMethod == Fill::Horizontal) {
      dst.w *= fill;
      u1 = fill;
    } else if (fill < 1) {
      dst.y += dst.h * (1 - fill);
      dst.h *= fill;
      v0 = 1 - fill;
    }
    if (texture) {
      const auto tw = static_cast<float>(texture->width), th = static_cast<float>(texture->height);
      const SDL_FRect src{0, std::round(v0 * th), std::max(1.0f, std::round(u1 * tw)),
                          std::max(1.0f, std::round((1 - v0) * th))};
      list_->Picture(*texture, src, dst, color);
    } else {
      list_->Fill(dst, color);
    }
    return;
  }

  // A radial fill: a fan from the centre, starting straight up and turning clockwise.
  const int steps = std::max(1, static_cast<int>(std::ceil(kRadialSteps * fill)));
  const SDL_FPoint centre{rect.x + rect.w / 2, rect.y + rect.h / 2};
  rim_.clear();
  for (int i = 0; i <= steps; ++i)
    rim_.push_back(RayToEdge(rect, 2 * engine::math::kPi * fill * static_cast<float>(i) / steps));
  list_->Fan(texture, rect, centre, rim_, color);
}

void SceneDrawer::DrawText(engine::World& world, const engine::Text& text, float scale,
                           const SDL_FRect& rect, Color tint) {
  const Color color = Times(text.color, tint);
  if (color.a <= 0 || text.text.empty()) return;
  const int pixels = std::max(1, static_cast<int>(std::lround(text.fontSize * scale)));
  const Texture* texture =
      texts_.Get(text, pixels, std::max(1, static_cast<int>(rect.w)), world.log());
  if (!texture) {
    // No font: a magenta strip where the words were to go.
    list_->Fill({rect.x, rect.y + rect.h / 2 - pixels / 2.0f, rect.w, static_cast<float>(pixels)},
                {1, 0, 1, 1});
    return;
  }
  const auto w = static_cast<float>(texture->width), h = static_cast<float>(texture->height);
  float x = rect.x + (rect.w - w) / 2;
  if (text.alignment == engine::Text::Align::Left) x = rect.x;
  if (text.alignment == engine::Text::Align::Right) x = rect.x + rect.w - w;
  list_->Picture(*texture, {x, rect.y + (rect.h - h) / 2, w, h}, color);
}

}  // namespace window
