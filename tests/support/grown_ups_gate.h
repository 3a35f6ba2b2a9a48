// The grown-ups' gate as a test's grown-up meets it: the gate open on the screen, and its
// answer tapped on the keypad. For tests that link the game (the gate is a screen of it).
#pragma once

#include <string>

#include "screens/grown_ups_gate.h"
#include "tests/support/harness.h"

namespace testing_support {

// The gate open on the screen now, or nullptr.
inline screens::GrownUpsGate* OpenGate(TestWorld& tw) {
  auto* gate = tw->FindObjectOfType<screens::GrownUpsGate>();
  return gate != nullptr && gate->isOpen() ? gate : nullptr;
}

// Taps the open gate's answer on its keypad, one key a frame, as a grown-up who has read the
// question does. False when no gate was open or it is open still.
inline bool PassGate(TestWorld& tw) {
  auto* gate = OpenGate(tw);
  if (gate == nullptr) return false;
  for (const char digit : std::to_string(gate->answer())) tw.Tap(std::string("GateKey") + digit);
  return OpenGate(tw) == nullptr;
}

// The same through the gate's own operation, for a test's bare gate without a keypad.
inline bool PassBareGate(TestWorld& tw) {
  auto* gate = OpenGate(tw);
  if (gate == nullptr) return false;
  for (const char digit : std::to_string(gate->answer())) gate->Press(digit - '0');
  return !gate->isOpen();
}

// A gate panel of nothing but the gate, for worlds without the shipped assets.
inline constexpr const char* kBareGatePrefab =
    R"({"objects": [{"id": "gate", "active": false, "components": [{"type": "GrownUpsGate"}]}]})";

}  // namespace testing_support
