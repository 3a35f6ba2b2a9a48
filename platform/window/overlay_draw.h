// The simulated services on the screen, drawn over the game from their read model
// (services::ScreenOverlays): banner and medium-rectangle boxes at their anchors with a
// label, sheets covering the screen (full-screen ads with a close "X" behind a short
// countdown, the consent form and privacy options, the review sheet, the Wi-Fi picker) with
// their choices as buttons, and toasts as rounded
// strips near the bottom. Presses on them are answered here and never reach the game; while
// a sheet is open, no press does.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/services/overlays.h"
#include "platform/window/draw_list.h"
#include "platform/window/text.h"

namespace window {

class OverlayDrawer {
 public:
  explicit OverlayDrawer(TextCache& texts) : texts_(texts) {}
  // Puts the state into the frame's draw list (at its size) and remembers where its buttons
  // are.
  void Record(const services::OverlayState& state, DrawList& list, engine::Log& log);
  // A press at a point in SDL's pixel coordinates (origin top-left): answers the overlay
  // under it. True when the press is the overlays' (so the game does not get it).
  bool Press(services::ScreenOverlays& overlays, float x, float y) const;
  bool modal() const { return modal_; }

  // Why a sheet's close "X" is the choice it is: "Close" when offered, else the last one.
  static std::size_t CloseChoice(const services::OverlaySheet& sheet);
  // What the close button says at `now`: "Close in 2", "Close in 1", then "X".
  static std::string CloseLabel(const services::OverlaySheet& sheet, double now);

 private:
  struct Target {
    SDL_FRect rect;
    int sheet = 0;  // 0: a box
    int box = 0;
    std::size_t choice = 0;
  };
  void Label(const std::string& text, int pixels, float cx, float cy, engine::Color color,
             engine::Log& log);
  void DrawBox(const services::OverlayBox& box, int width, int height, float dp, engine::Log& log);
  void DrawSheet(const services::OverlaySheet& sheet, double now, int width, int height, float dp,
                 engine::Log& log);
  void DrawToasts(const std::vector<services::OverlayToast>& toasts, int width, int height,
                  float dp, engine::Log& log);

  TextCache& texts_;
  DrawList* list_ = nullptr;  // while recording
  std::vector<Target> targets_;
  bool modal_ = false;
};

}  // namespace window
