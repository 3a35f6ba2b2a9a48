// What the simulated services put on the screen, as a read model the desktop window draws,
// and the way a person's answers come back.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace services {

class ServiceClock;

enum class ScreenAnchor {
  TopLeft,
  Top,
  TopRight,
  CenterLeft,
  Center,
  CenterRight,
  BottomLeft,
  Bottom,
  BottomRight
};

const char* ScreenAnchorName(ScreenAnchor anchor);

struct OverlayBox {
  static constexpr int kFullWidth = -1;  // as wide as the screen
  int id = 0;
  std::string svc;     // "admob", "applovin"
  std::string format;  // "banner", "mrec"
  std::string adUnit;
  ScreenAnchor anchor = ScreenAnchor::Bottom;
  int width = 0;  // density-independent pixels, or kFullWidth
  int height = 0;
  engine::Color background = engine::Color::Clear();
};

struct OverlaySheet {
  int id = 0;
  std::string svc;
  // "interstitial", "rewarded", "appOpen", "consentForm", "privacyOptions", "reviewSheet",
  // "wifiPicker"
  std::string kind;
  std::string title;
  std::vector<std::string> choices;  // buttons, in order; Choose takes an index
  // Service-clock times. OpenSheet stamps `openedAt`. Before `closableAt` (full-screen ads:
  // the close button's countdown) Choose takes no choice; `closesAt` is when the simulated
  // player closes the sheet by itself, which no countdown holds back. Empty: at once; never.
  double openedAt = 0;
  std::optional<double> closableAt;
  std::optional<double> closesAt;
};

struct OverlayToast {
  std::string message;
  bool isLong = false;
  double until = 0;  // service clock
};

struct OverlayState {
  double now = 0;  // the service clock the state was taken at: countdowns count from it
  std::vector<OverlayBox> boxes;
  std::vector<OverlaySheet> sheets;  // oldest first: the last one is on top
  std::vector<OverlayToast> toasts;
};

// Banner and medium-rectangle boxes at their anchors, sheets that cover the screen until a
// choice is made (full-screen ads, consent forms, the review sheet) and toasts. A person
// answers through Choose and Click; headless runs let the simulations answer after the
// profile's times. Safe from any thread.
class ScreenOverlays {
 public:
  static constexpr double kShortToastSeconds = 2.0;
  static constexpr double kLongToastSeconds = 3.5;

  explicit ScreenOverlays(const ServiceClock& clock);

  // What shows now (toasts past their time are gone).
  OverlayState State() const;

  // A person picks a sheet's choice or taps a box (the desktop window, world thread).
  // False when the sheet or box is gone, the choice does not exist or the sheet is not
  // closable yet.
  bool Choose(int sheetId, std::size_t choice);
  bool Click(int boxId);

  // The simulations. The handlers are called with no lock held.
  int OpenSheet(OverlaySheet sheet, std::function<void(std::size_t choice)> onChoice);
  void CloseSheet(int sheetId);
  int ShowBox(OverlayBox box, std::function<void()> onClick);
  void HideBox(int boxId);
  void ShowToast(std::string message, bool isLong);

 private:
  struct Sheet {
    OverlaySheet sheet;
    std::function<void(std::size_t)> onChoice;
  };
  struct Box {
    OverlayBox box;
    std::function<void()> onClick;
  };

  const ServiceClock& clock_;
  mutable std::mutex mutex_;
  std::map<int, Sheet> sheets_;
  std::map<int, Box> boxes_;
  std::vector<OverlayToast> toasts_;
  int nextId_ = 1;
};

}  // namespace services
