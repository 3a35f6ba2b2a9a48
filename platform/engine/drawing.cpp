// Reading and checking drawings: colours, the parts' members, the layers and their boxes.
#include "platform/engine/drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Turns the "draw" or "file" member of a sprite into a checked Picture, throwing DrawingError at
// the first thing that does not fit. ParsePicture picks between file and drawing; ParseDrawing
// reads the drawing's own members, then hands each layer to ParseLayer. Both share ReadPartMember
// for the members a drawing and a layer have in common, and call CheckPart once all members are
// read, since its rules compare members with each other. No state outlives a call.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `min` is itself allowed and also picks the wording: ReadPartMember passes 0 for a radius and a
// small positive number for an outline width.
float Number(const nlohmann::json& j, const std::string& member, float min) {
  if (!j.is_number()) throw DrawingError("\"" + member + "\" is a number");
  const float v = j.get<float>();
  if (!std::isfinite(v) || v < min)
    throw DrawingError("\"" + member + "\" must be " + (min > 0 ? "above 0" : "0 or more"));
  return v;
}

// Refuses an empty text, so that an empty `emoji` or `text` in a part can mean "not given", which
// CheckPart and ParseLayer rely on.
std::string Word(const nlohmann::json& j, const std::string& member) {
  if (!j.is_string() || j.get<std::string>().empty())
    throw DrawingError("\"" + member + "\" is a text");
  return j.get<std::string>();
}

DrawingPart::Shape ParseShape(const nlohmann::json& j) {
  // Anything but a string matches none of the names below and ends in the same error as an unknown
  // name.
  const std::string shape = j.is_string() ? j.get<std::string>() : "";
  if (shape == "rect") return DrawingPart::Shape::Rect;
  if (shape == "roundrect") return DrawingPart::Shape::RoundRect;
  if (shape == "circle") return DrawingPart::Shape::Circle;
  if (shape == "ellipse") return DrawingPart::Shape::Ellipse;
  throw DrawingError("\"shape\" is one of \"rect\", \"roundrect\", \"circle\", \"ellipse\"");
}

Rect ParseBox(const nlohmann::json& j, const std::string& member = "box") {
  const std::string form = "\"" + member + "\" is [x, y, width, height] in the sprite's pixels";
  if (!j.is_array() || j.size() != 4) throw DrawingError(form);
  std::array<float, 4> v{};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!j[i].is_number() || !std::isfinite(j[i].get<float>())) throw DrawingError(form);
    v[i] = j[i].get<float>();
  }
  // Only the size is bounded. x and y may be negative or beyond the picture, since a layer may
  // hang over an edge; ParseLayer tests where its box lands.
  const auto side = static_cast<float>(kMaxLayerSide);
  if (v[2] <= 0 || v[3] <= 0 || v[2] > side || v[3] > side)
    throw DrawingError("\"" + member + "\": width and height are above 0 and at most " +
                       std::to_string(kMaxLayerSide) + " pixels");
  return {v[0], v[1], v[2], v[3]};
}

// One part's own members into `part`; false for a member that is not one of them.
bool ReadPartMember(const std::string& key, const nlohmann::json& value, DrawingPart& part) {
  // A known member with a bad value throws; false means only that the name is unknown here, so the
  // caller can try its own members next.
  if (key == "shape")
    part.shape = ParseShape(value);
  else if (key == "color")
    part.color = ParseColor(value, key);
  else if (key == "radius")
    part.radius = Number(value, key, 0);
  else if (key == "outline") {
    part.outline = ParseColor(value, key);
    // The outline colour has a default, so its presence needs a flag of its own; CheckPart tests
    // it.
    part.hasOutline = true;
  } else if (key == "width")
    part.outlineWidth = Number(value, key, 1e-3f);
  else if (key == "emoji")
    part.emoji = Word(value, key);
  else if (key == "text")
    part.text = Word(value, key);
  else if (key == "textColor")
    part.textColor = ParseColor(value, key);
  else
    return false;
  return true;
}

// What only makes sense together. `shapeByRule`: the part draws its shape only when it names
// "shape" or "color" (a layer, or a drawing with layers).
void CheckPart(const nlohmann::json& j, DrawingPart& part, bool shapeByRule) {
  // Without the rule `drawsShape` stays true, so an empty drawing is a plain white rectangle. With
  // it, a drawing holding only "layers" has no shape of its own.
  if (shapeByRule) part.drawsShape = j.contains("shape") || j.contains("color");
  // The default shape is a rect, so a radius without any "shape" is refused too.
  if (j.contains("radius") && part.shape != DrawingPart::Shape::RoundRect)
    throw DrawingError("\"radius\" belongs to a \"roundrect\"");
  if (j.contains("width") && !part.hasOutline)
    throw DrawingError("\"width\" is the width of an \"outline\", which is not given");
  if (j.contains("textColor") && part.text.empty())
    throw DrawingError("\"textColor\" is the colour of a \"text\", which is not given");
  if (part.hasOutline && !part.drawsShape)
    throw DrawingError(
        "an \"outline\" goes round a shape, and this part names no \"shape\" or "
        "\"color\"");
}

DrawingLayer ParseLayer(const nlohmann::json& j, Vector2 pictureSize) {
  if (!j.is_object()) throw DrawingError("a layer is an object such as {\"emoji\": \"🍓\"}");
  DrawingLayer layer;
  for (const auto& [key, value] : j.items()) {
    if (ReadPartMember(key, value, layer)) continue;
    if (key == "box") {
      layer.box = ParseBox(value);
    } else if (key == "rotate") {
      if (!value.is_number() || !std::isfinite(value.get<float>()) ||
          std::abs(value.get<float>()) > 360)
        throw DrawingError("\"rotate\" is a number of degrees from -360 to 360");
      layer.rotate = value.get<float>();
    } else if (key == "clip") {
      layer.clip = ParseBox(value, "clip");
    } else if (key == "layers") {
      // Named apart from the unknown members because "layers" is valid one level up.
      throw DrawingError("layers do not nest: a layer has no \"layers\"");
    } else {
      throw DrawingError("unknown member \"" + key + "\" of a layer");
    }
  }
  CheckPart(j, layer, true);
  if (!layer.drawsShape && layer.emoji.empty() && layer.text.empty())
    throw DrawingError("draws nothing: give it a \"shape\", \"color\", \"emoji\" or \"text\"");
  // A picture size left at its zero default skips this check. A layer without a box covers the
  // whole picture, so it needs none.
  if (layer.box && pictureSize.x > 0 && pictureSize.y > 0) {
    // The box as it lands once rotated: the bounds of its turned corners.
    const Rect b = *layer.box;
    const float turn = layer.rotate * math::kDeg2Rad;
    const float c = std::abs(std::cos(turn)), s = std::abs(std::sin(turn));
    // The absolute sine and cosine make this hold for every quarter turn. In a 100 × 100 picture,
    // box [-30, 0, 20, 100] ends at x = -10 unturned; turned by 90 degrees it is 100 wide and 20
    // high about (-20, 50), reaches x = 30 and is accepted.
    const float w = b.width * c + b.height * s, h = b.width * s + b.height * c;
    const Vector2 mid = b.center();
    const Rect landed{mid.x - w / 2, mid.y - h / 2, w, h};
    // A box that only touches an edge counts as outside: unturned, x = 100 in a picture 100 wide
    // is refused.
    if (landed.x >= pictureSize.x || landed.y >= pictureSize.y || landed.x + landed.width <= 0 ||
        landed.y + landed.height <= 0)
      throw DrawingError("\"box\" lies wholly outside the " +
                         std::to_string(static_cast<int>(pictureSize.x)) + " × " +
                         std::to_string(static_cast<int>(pictureSize.y)) + " picture");
  }
  return layer;
}

}  // namespace

Rect DrawingLayer::BoxIn(int width, int height) const {
  if (box) return *box;
  return {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

Color ParseColor(const nlohmann::json& j, const std::string& member) {
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Alpha starts at 1, so a colour of three parts is opaque.
    std::array<float, 4> c{1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
      // Written as a negated comparison so that NaN, which fails every comparison, is refused as
      // well.
      if (!j[i].is_number() || !(j[i].get<float>() >= 0) || j[i].get<float>() > 1)
        throw DrawingError("\"" + member + "\": colour parts are numbers from 0 to 1");
      c[i] = j[i].get<float>();
    }
    return {c[0], c[1], c[2], c[3]};
  }
  if (j.is_string()) {
    const auto s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      std::array<float, 4> c{1, 1, 1, 1};
      bool good = true;
      // Runs three times for 7 characters and four for 9. "#ff8000" gives 1, 128 / 255 (about
      // 0.502) and 0, with alpha left at 1.
      for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
        good = good && hi >= 0 && lo >= 0;
        // A bad digit makes this value meaningless, but `good` is then false and the array is
        // dropped for the error at the end.
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (good) return {c[0], c[1], c[2], c[3]};
    }
  }
  throw DrawingError("\"" + member + "\" is a colour: \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
}

Drawing ParseDrawing(const nlohmann::json& draw, Vector2 pictureSize) {
  if (!draw.is_object()) throw DrawingError("\"draw\" is an object such as {\"shape\": \"rect\"}");
  Drawing d;
  // Points into `draw`. The layers are read after the loop, once the drawing's own members have
  // passed CheckPart, which must know whether there are layers.
  const nlohmann::json* layers = nullptr;
  for (const auto& [key, value] : draw.items()) {
    if (ReadPartMember(key, value, d)) continue;
    if (key == "layers")
      layers = &value;
    else
      throw DrawingError("unknown member \"" + key + "\" of \"draw\"");
  }
  CheckPart(draw, d, layers != nullptr);
  if (!layers) return d;
  if (!layers->is_array() || layers->empty() || layers->size() > kMaxLayers)
    throw DrawingError("\"layers\" is a list of 1 to " + std::to_string(kMaxLayers) + " layers");
  for (std::size_t i = 0; i < layers->size(); ++i) {
    try {
      d.layers.push_back(ParseLayer((*layers)[i], pictureSize));
    } catch (const DrawingError& e) {
      // Adds the layer's position, counted from 0, to the message.
      throw DrawingError("layer " + std::to_string(i) + ": " + e.what());
    }
  }
  return d;
}

Picture ParsePicture(const nlohmann::json& sprite, Vector2 pictureSize) {
  const bool hasFile = sprite.is_object() && sprite.contains("file");
  const bool hasDraw = sprite.is_object() && sprite.contains("draw");
  if (hasFile && hasDraw) throw DrawingError("give \"file\" or \"draw\", not both");
  if (!hasFile && !hasDraw) throw DrawingError("no picture (give \"file\" or \"draw\")");
  Picture out;
  if (hasDraw) {
    // `file` stays empty here, which is how Picture::isFile tells a drawing from a file.
    out.drawing = ParseDrawing(sprite["draw"], pictureSize);
    return out;
  }
  const auto& file = sprite["file"];
  if (!file.is_string() || file.get<std::string>().empty())
    throw DrawingError("\"file\" is the path of a picture file");
  out.file = file.get<std::string>();
  return out;
}

}  // namespace engine
