// The immediate-mode GUI: controls drawn and tested in the same call during the frame's GUI
// pass (frame step 10, the OnGUI hook). Rectangles are in screen pixels with the origin at
// the top-left corner. The controls of the latest pass are kept for the window backend to
// draw in the next frame.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace engine {

class World;

class ImmediateGui {
 public:
  struct DrawnButton {
    Rect rect;  // top-left origin
    std::string label;
    Color color;
  };

  explicit ImmediateGui(World& world) : world_(world) {}

  // Draws a button and returns true in the frame the pointer (finger 0) is released inside
  // the rectangle after it pressed inside it; a press that slides out and back still counts,
  // one released outside does not.
  bool Button(Rect topLeftOriginScreenRect, std::string_view label, Color color);

  // The buttons drawn in the latest pass, in call order.
  const std::vector<DrawnButton>& buttons() const { return buttons_; }

  // The World brackets the GUI pass with these.
  void BeginPass();
  void EndPass();

 private:
  struct Control {
    Rect rect;
    std::string label;
    bool operator==(const Control&) const = default;
  };

  World& world_;
  std::vector<DrawnButton> buttons_;
  std::optional<Control> pressed_;  // the control finger 0 went down on, until it lifts
};

}  // namespace engine
