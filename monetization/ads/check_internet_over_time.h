// The continuous connectivity watcher, added at run time by the internet panel manager: it
// looks at the network a little more often than once a real-time second and reports only
// changes. Real time, so it still sees the network come back while the popup holds the
// game's time scale at 0.
#pragma once

#include <functional>

#include "platform/engine/object.h"

namespace monetization {

class CheckInternetOverTime : public engine::Component {
 public:
  std::function<void(bool)> statusChanged;
  // Starts at -1: the first look comes 2 s after the watcher is added, later ones every time
  // a little more than 1 s has passed.
  float timer = -1;
  // Assumes a connection until it has looked, so a device offline from the start is
  // reported at the first look.
  bool status = true;

  void SetCallback(std::function<void(bool)> onStatusChange);
  void Update() override;
};

}  // namespace monetization
