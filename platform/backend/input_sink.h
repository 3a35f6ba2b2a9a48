// Where scripted fingers and keys go: the raw input a backend reports to the world from the
// next frame on. Both backends provide one, so a script plays the same in a window as headless.
#pragma once

#include "platform/engine/backend.h"

namespace backend {

class InputSink {
 public:
  // The input the script player edits; the backend reports it at its next sampling (the
  // window merges it with the real mouse and keyboard).
  virtual engine::RawInput& scriptedInput() = 0;

 protected:
  ~InputSink() = default;
};

}  // namespace backend
