// The screen overlays of the simulated services.
#include "platform/services/overlays.h"

#include <algorithm>

#include "platform/services/clock.h"

namespace services {

const char* ScreenAnchorName(ScreenAnchor anchor) {
  switch (anchor) {
    case ScreenAnchor::TopLeft:
      return "topLeft";
    case ScreenAnchor::Top:
      return "top";
    case ScreenAnchor::TopRight:
      return "topRight";
    case ScreenAnchor::CenterLeft:
      return "centerLeft";
    case ScreenAnchor::Center:
      return "center";
    case ScreenAnchor::CenterRight:
      return "centerRight";
    case ScreenAnchor::BottomLeft:
      return "bottomLeft";
    case ScreenAnchor::Bottom:
      return "bottom";
    case ScreenAnchor::BottomRight:
      return "bottomRight";
  }
  // Reached only by a value outside the enumerators, for instance one cast from an integer.
  return "bottom";
}

ScreenOverlays::ScreenOverlays(const ServiceClock& clock) : clock_(clock) {}

// Builds a snapshot of copies, so the caller can draw it without the lock. Ids only grow and the
// maps are sorted by id, which gives the oldest-first order. Expired toasts are only skipped here;
// ShowToast removes them.
OverlayState ScreenOverlays::State() const {
  const double now = clock_.Now();
  std::lock_guard lock(mutex_);
  OverlayState state;
  state.now = now;
  for (const auto& [id, box] : boxes_) state.boxes.push_back(box.box);
  for (const auto& [id, sheet] : sheets_) state.sheets.push_back(sheet.sheet);
  for (const auto& toast : toasts_)
    if (toast.until > now) state.toasts.push_back(toast);
  return state;
}

// Passes the answer on but leaves the sheet open; it goes when CloseSheet is called.
bool ScreenOverlays::Choose(int sheetId, std::size_t choice) {
  const double now = clock_.Now();
  std::function<void(std::size_t)> handler;
  {
    std::lock_guard lock(mutex_);
    auto it = sheets_.find(sheetId);
    if (it == sheets_.end() || choice >= it->second.sheet.choices.size()) return false;
    // With closableAt 15, a choice at 14.9 is refused and one at 15 is taken.
    if (const auto& closable = it->second.sheet.closableAt; closable && now < *closable)
      return false;
    // Copied so that it can run after the lock is released: a handler that calls CloseSheet would
    // otherwise lock the same mutex twice, and the copy survives the sheet's removal.
    handler = it->second.onChoice;
  }
  if (handler) handler(choice);
  return true;
}

bool ScreenOverlays::Click(int boxId) {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    auto it = boxes_.find(boxId);
    if (it == boxes_.end()) return false;
    handler = it->second.onClick;
  }
  if (handler) handler();
  return true;
}

int ScreenOverlays::OpenSheet(OverlaySheet sheet, std::function<void(std::size_t)> onChoice) {
  sheet.openedAt = clock_.Now();
  std::lock_guard lock(mutex_);
  // Sheets and boxes draw from one counter, so an id is never shared between the two.
  sheet.id = nextId_++;
  // Kept aside because the next line moves the sheet away.
  const int id = sheet.id;
  sheets_.emplace(id, Sheet{std::move(sheet), std::move(onChoice)});
  return id;
}

void ScreenOverlays::CloseSheet(int sheetId) {
  Sheet gone;  // its handler is released outside the lock
  std::lock_guard lock(mutex_);
  if (auto it = sheets_.find(sheetId); it != sheets_.end()) {
    gone = std::move(it->second);
    sheets_.erase(it);
  }
}

int ScreenOverlays::ShowBox(OverlayBox box, std::function<void()> onClick) {
  std::lock_guard lock(mutex_);
  box.id = nextId_++;
  const int id = box.id;
  boxes_.emplace(id, Box{std::move(box), std::move(onClick)});
  return id;
}

void ScreenOverlays::HideBox(int boxId) {
  // Declared before the lock so that it is destroyed after it: releasing the handler may run
  // destructors of what it captured, and these may call back into the overlays.
  Box gone;
  std::lock_guard lock(mutex_);
  if (auto it = boxes_.find(boxId); it != boxes_.end()) {
    gone = std::move(it->second);
    boxes_.erase(it);
  }
}

void ScreenOverlays::ShowToast(std::string message, bool isLong) {
  const double now = clock_.Now();
  std::lock_guard lock(mutex_);
  // Uses the same boundary as State: a toast whose time equals now is over. A short toast shown at
  // 10 lasts until 12, a long one until 13.5.
  std::erase_if(toasts_, [now](const OverlayToast& t) { return t.until <= now; });
  toasts_.push_back(OverlayToast{std::move(message), isLong,
                                 now + (isLong ? kLongToastSeconds : kShortToastSeconds)});
}

}  // namespace services
