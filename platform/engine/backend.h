// What the World asks of a backend each frame: the clock, the raw input, the screen size and
// drawing. The headless backend runs on a virtual clock; the window backend on the real one.
#pragma once

#include <vector>

#include "platform/engine/math.h"

namespace engine {

class World;

struct RawFinger {
  int id = 0;
  Vector2 position;  // screen pixels, origin bottom-left
};

// The state of the input devices at the moment of sampling.
struct RawInput {
  std::vector<RawFinger> fingers;  // fingers down now (the mouse button is finger 0)
  bool backDown = false;           // the back key is held
  Vector2 pointer;                 // where the pointer is, down or not
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Real seconds since the previous call (the first call: since start).
  virtual double AdvanceClock() = 0;
  virtual void SampleInput(RawInput& out) = 0;
  virtual Vector2 ScreenSize() const = 0;
  // Draws the world's cameras, renderers and canvases (the headless backend keeps state only).
  virtual void Draw(World& world) = 0;
  // The user closed the window.
  virtual bool QuitRequested() const { return false; }
  // The clock is virtual (each frame a set step, however long it really took): the world then
  // waits at the end of every frame for the work handed to other threads (World::backgroundWork).
  virtual bool ClockIsVirtual() const { return false; }
};

}  // namespace engine
