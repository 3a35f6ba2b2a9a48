// Drawings: the picture of a sprite described in sprites.json (its "draw" member) rather than
// read from a file. Read and checked here, so the headless check refuses what the window would
// refuse; the window rasterises the model (platform/raster/picture.h) once into a texture.
//
// A drawing, every member optional (an unknown one is an error):
//   {"shape": "rect" | "roundrect" | "circle" | "ellipse"     (default "rect")
//    "color": "#rrggbb" | "#rrggbbaa" | [r, g, b] | [r, g, b, a]   (0..1; default white)
//    "radius": PIXELS        corner radius of a roundrect (default a fifth of the short side)
//    "outline": COLOUR, "width": PIXELS     a border inside the shape (width default 4)
//    "emoji": "🎂"           one emoji, drawn in colour, centred (above the word if both)
//    "text": "Play", "textColor": COLOUR    a word in bold type, centred (default white)
//    "layers": [LAYER, ...]  parts drawn in order over the drawing}
// A layer has the members above but "layers", and its own place:
//   "box": [x, y, w, h]   in the sprite's pixels from its top-left corner (default: all of it)
//   "rotate": DEGREES     clockwise about the box's centre, -360..360 (default 0)
//   "clip": [x, y, w, h]  only what falls inside this box shows (default: all of it): a
//                         circle clipped below a line is a bowl's batter, above it a cap
// A layer draws its shape only when it names "shape" or "color", so a layer with only an
// emoji draws just the emoji; a drawing with layers follows the same rule for its own shape.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace engine {

// A picture description that cannot be drawn: names the member (and the layer) and why.
class DrawingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What one part of a picture draws in its box: the drawing itself, or one of its layers.
struct DrawingPart {
  enum class Shape { Rect, RoundRect, Circle, Ellipse };
  bool drawsShape = true;
  Shape shape = Shape::Rect;
  Color color = Color::White();
  float radius = -1;  // negative: the default for the size
  bool hasOutline = false;
  Color outline = Color::Black();
  float outlineWidth = 4;
  std::string emoji;
  std::string text;
  Color textColor = Color::White();
};

struct DrawingLayer : DrawingPart {
  std::optional<Rect> box;  // none: the whole picture
  float rotate = 0;         // degrees, clockwise on the picture
  std::optional<Rect> clip;  // none: the layer is not cut
  // The layer's box in a picture of this size.
  Rect BoxIn(int width, int height) const;
};

struct Drawing : DrawingPart {
  std::vector<DrawingLayer> layers;
};

// A sprite's picture: a file of the asset folder (path as written) or a drawing.
struct Picture {
  std::string file;
  Drawing drawing;
  bool isFile() const { return !file.empty(); }
};

// Largest side of a layer's box, in pixels.
inline constexpr int kMaxLayerSide = 4096;
inline constexpr std::size_t kMaxLayers = 64;

// Reads a "draw" member; throws DrawingError naming the member and what is wrong. With a
// picture size (above 0), a layer whose box lies wholly outside the picture is refused too.
Drawing ParseDrawing(const nlohmann::json& draw, Vector2 pictureSize = {});
// Reads a sprite's "file" or "draw" (exactly one); the other members are not looked at.
Picture ParsePicture(const nlohmann::json& sprite, Vector2 pictureSize = {});
// "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a] from 0 to 1; throws DrawingError.
Color ParseColor(const nlohmann::json& j, const std::string& member);

}  // namespace engine
