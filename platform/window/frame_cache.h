// The frame the window shows, kept in a texture. Each frame only the parts of the screen where
// something changed (damage.h) are drawn again into it, from the items of the draw list that
// cross them; what lies wholly under something opaque there is skipped, and items of the same
// texture go in one draw call. A frame where nothing changed draws nothing at all, so a still
// screen costs next to nothing while the game's frame runs on. The kept frame is then laid on
// the screen whole, as a back buffer's contents are not kept from one frame to the next.
//
// A renderer that cannot draw into textures draws every changed frame whole onto the screen.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "platform/window/damage.h"
#include "platform/window/draw_list.h"
#include "platform/window/sdl.h"

namespace window {

class FrameCache {
 public:
  FrameCache(SDL_Renderer& renderer, SDL_BlendMode blend);

  // Brings the kept frame up to the list; true when anything changed, so that the screen must
  // be shown again.
  bool Update(const DrawList& list);
  // Lays the kept frame on the renderer's own target; the caller presents it.
  void Show();
  // The next Update draws everything again (the renderer lost what its textures held).
  void Forget() { damage_.Forget(); }

  // What the last Update drew: the rectangles drawn again and the draw calls it took.
  const std::vector<PixelRect>& drawn() const { return drawn_; }
  std::size_t drawCalls() const { return drawCalls_; }
  bool keepsFrame() const { return frame_ != nullptr; }

 private:
  bool Target(int width, int height);
  void Replay(const DrawList& list, const PixelRect& rect);
  void Flush(const DrawItem& like);

  SDL_Renderer& renderer_;
  SDL_BlendMode blend_;
  bool targets_;
  Damage damage_;
  TextureHandle frame_;
  int frameW_ = 0, frameH_ = 0;
  std::vector<SDL_Vertex> batch_;
  std::vector<PixelRect> drawn_;
  std::size_t drawCalls_ = 0;
};

}  // namespace window
