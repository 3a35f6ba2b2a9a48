// Drawing the services' overlays and answering presses on them.
#include "platform/window/overlay_draw.h"

#include <algorithm>
#include <cmath>
#include <string>


namespace window {

namespace {

using engine::Color;

// Records the services' ad boxes, modal sheets and toasts into the frame's draw list, and maps
// presses back onto them. Record draws boxes first, then sheets, then toasts, and notes a target
// rectangle for each thing that can be pressed. Press later searches those targets from the
// topmost down and passes the hit on to the overlays, so it answers for the last recorded frame.
// While a sheet is up, presses never reach the boxes or whatever lies beneath.
constexpr Color kBoxFill{0.86f, 0.88f, 0.92f, 0.96f};  // boxes without a colour of their own
constexpr Color kInk{1, 1, 1, 1};
constexpr Color kDarkInk{0.15f, 0.12f, 0.18f, 1};
constexpr Color kButton{0.85f, 0.28f, 0.48f, 1};
constexpr Color kCard{1, 0.98f, 0.96f, 1};

// These kinds fill the screen and put their closing choice in the top corner; other sheets are
// drawn as a card with every choice in a row.
bool FullScreenAd(const std::string& kind) {
  return kind == "interstitial" || kind == "rewarded" || kind == "appOpen";
}

// A kind without a label here is shown by its raw name, so a new one still draws.
std::string KindLabel(const services::OverlaySheet& sheet) {
  if (sheet.kind == "interstitial") return "Interstitial ad";
  if (sheet.kind == "rewarded") return "Rewarded ad";
  if (sheet.kind == "appOpen") return "App-open ad";
  if (sheet.kind == "consentForm") return "Consent form";
  if (sheet.kind == "privacyOptions") return "Privacy options";
  if (sheet.kind == "reviewSheet") return "Rate the game";
  if (sheet.kind == "wifiPicker") return "Choose a network";
  return sheet.kind;
}

// The right and bottom edges are outside, so two rectangles that share an edge never both hold the
// same point.
bool Inside(const SDL_FRect& r, float x, float y) {
  return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

}  // namespace

// Falls back to the last choice when none is called "Close". With no choices at all it returns 0,
// which is no valid index, so callers check for an empty list before using it.
std::size_t OverlayDrawer::CloseChoice(const services::OverlaySheet& sheet) {
  for (std::size_t i = 0; i < sheet.choices.size(); ++i)
    if (sheet.choices[i] == "Close") return i;
  return sheet.choices.empty() ? 0 : sheet.choices.size() - 1;
}

// DrawSheet also takes any label other than "X" to mean the sheet is locked, so that text must
// stay the same in both. For a sheet closable at 15, a now of 12.3 leaves 2.7 and reads "Close in
// 3".
std::string OverlayDrawer::CloseLabel(const services::OverlaySheet& sheet, double now) {
  // Locked exactly when the overlays refuse a choice.
  if (!sheet.closableAt || !(now < *sheet.closableAt)) return "X";
  // Whole seconds left, rounded up, so the last one reads "1" and never "0".
  const double left = std::ceil(*sheet.closableAt - now);
  // The cap comes before the cast because converting a double too large for the integer type is
  // undefined.
  const long long whole = left < 1e6 ? std::max(1LL, static_cast<long long>(left)) : 999999;
  return "Close in " + std::to_string(whole);
}

// Centres the text on (cx, cy) and draws nothing when there is no texture for it. It writes
// through list_, so it works only during Record.
void OverlayDrawer::Label(const std::string& text, int pixels, float cx, float cy, Color color,
                          engine::Log& log) {
  const Texture* t = texts_.Get(text, pixels, 0, engine::Text::Align::Center, log);
  if (!t) return;
  list_->Picture(*t,
                 {cx - t->width / 2.0f, cy - t->height / 2.0f, static_cast<float>(t->width),
                  static_cast<float>(t->height)},
                 color);
}

// The list is borrowed for this call only. Targets are rebuilt from nothing each time, in drawing
// order, which Press relies on to find the topmost.
void OverlayDrawer::Record(const services::OverlayState& state, DrawList& list,
                           engine::Log& log) {
  list_ = &list;
  const int width = list.width(), height = list.height();
  targets_.clear();
  modal_ = !state.sheets.empty();
  // Sizes are given for a screen 720 pixels high: at 1440 they double, and below 360 they stop
  // shrinking at half size.
  const float dp = std::max(0.5f, static_cast<float>(height) / 720.0f);
  for (const auto& box : state.boxes) DrawBox(box, width, height, dp, log);
  // Sheets oldest first; only the top one takes presses.
  for (const auto& sheet : state.sheets) {
    // Drops the targets of the sheet beneath. Box targets carry sheet 0 and stay, but Press passes
    // over them while a sheet is up.
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [](const Target& t) { return t.sheet != 0; }),
                   targets_.end());
    DrawSheet(sheet, state.now, width, height, dp, log);
  }
  // Toasts come last, over the sheets, and add no targets, so a press on one goes to whatever is
  // under it.
  DrawToasts(state.toasts, width, height, dp, log);
  list_ = nullptr;
}

void OverlayDrawer::DrawBox(const services::OverlayBox& box, int width, int height, float dp,
                            engine::Log& log) {
  const float w =
      box.width == services::OverlayBox::kFullWidth ? static_cast<float>(width) : box.width * dp;
  const float h = box.height * dp;
  const auto W = static_cast<float>(width), H = static_cast<float>(height);
  // Starts centred on both axes; the anchor then overrides only the axes it names, so Top keeps
  // the centred x and CenterLeft the centred y.
  float x = (W - w) / 2, y = (H - h) / 2;
  using A = services::ScreenAnchor;
  switch (box.anchor) {
    case A::TopLeft:
    case A::CenterLeft:
    case A::BottomLeft:
      x = 0;
      break;
    case A::TopRight:
    case A::CenterRight:
    case A::BottomRight:
      x = W - w;
      break;
    default:
      break;
  }
  if (box.anchor == A::TopLeft || box.anchor == A::Top || box.anchor == A::TopRight) y = 0;
  if (box.anchor == A::BottomLeft || box.anchor == A::Bottom || box.anchor == A::BottomRight)
    y = H - h;
  const SDL_FRect rect{x, y, w, h};
  // A fully transparent background counts as none given.
  const Color fill = box.background.a > 0 ? box.background : kBoxFill;
  // Dark letters on a light box, light ones on a dark box.
  const bool light = 0.3f * fill.r + 0.59f * fill.g + 0.11f * fill.b > 0.6f;
  const Color ink = light ? kDarkInk : kInk;
  list_->Fill(rect, fill);
  list_->Outline(rect, {ink.r, ink.g, ink.b, 0.6f});
  // The text follows the box's height up to a limit: at dp 1, a box 50 high gives 16 pixels, one
  // 90 high stops at 18. Both lines are placed from this size, one above the middle and one below.
  const int pixels = static_cast<int>(std::lround(std::min(h * 0.32f, 18 * dp)));
  Label(box.svc + " " + box.format + " ad", pixels, x + w / 2, y + h / 2 - pixels * 0.55f, ink,
        log);
  Label(box.adUnit, static_cast<int>(pixels * 0.75f), x + w / 2, y + h / 2 + pixels * 0.6f,
        {ink.r, ink.g, ink.b, 0.75f}, log);
  // Sheet 0 marks the target as a box, which is how Press tells the two apart.
  targets_.push_back({rect, 0, box.id, 0});
}

// Dims the whole screen, then lays out either a full-screen ad or a card, and last the row of
// choices they share. The targets hold indexes into sheet.choices, not places in the row, because
// an ad's row leaves out the closing choice.
void OverlayDrawer::DrawSheet(const services::OverlaySheet& sheet, double now, int width,
                              int height, float dp, engine::Log& log) {
  const auto W = static_cast<float>(width), H = static_cast<float>(height);
  const SDL_FRect screen{0, 0, W, H};
  const bool ad = FullScreenAd(sheet.kind);
  const bool locked = CloseLabel(sheet, now) != "X";
  list_->Fill(screen, ad ? Color{0.06f, 0.06f, 0.1f, 0.94f} : Color{0, 0, 0, 0.55f});

  const std::size_t close = CloseChoice(sheet);
  std::vector<std::size_t> buttons;
  // On an ad the closing choice has its own place in the corner; on a card it stays in the row
  // with the others.
  for (std::size_t i = 0; i < sheet.choices.size(); ++i)
    if (!ad || i != close) buttons.push_back(i);
  float buttonsY = H * 0.72f;
  if (ad) {
    Label(KindLabel(sheet), static_cast<int>(44 * dp), W / 2, H * 0.4f, kInk, log);
    Label(sheet.svc + "  " + sheet.title, static_cast<int>(20 * dp), W / 2, H * 0.4f + 48 * dp,
          {1, 1, 1, 0.7f}, log);
    // The close "X", top right; until the ad is closable, a dimmer strip counting down in
    // its place (presses on it are refused by the overlays).
    const float s = 56 * dp;
    const std::string closeLabel = CloseLabel(sheet, now);
    if (closeLabel == "X") {
      const SDL_FRect x{W - s - 16 * dp, 16 * dp, s, s};
      list_->RoundRect(x, s / 2, {1, 1, 1, 0.9f});
      Label(closeLabel, static_cast<int>(30 * dp), x.x + s / 2, x.y + s / 2, kDarkInk, log);
      // Without choices there is nothing to choose, so no target is made; Press still swallows the
      // press, as the sheet is modal.
      if (!sheet.choices.empty()) targets_.push_back({x, sheet.id, 0, close});
    } else {
      const float w = 160 * dp;
      const SDL_FRect strip{W - w - 16 * dp, 16 * dp, w, s};
      list_->RoundRect(strip, s / 2, {1, 1, 1, 0.35f});
      Label(closeLabel, static_cast<int>(22 * dp), strip.x + w / 2, strip.y + s / 2, kInk, log);
      // The target is kept during the countdown, so the overlays alone decide whether a press
      // counts.
      if (!sheet.choices.empty()) targets_.push_back({strip, sheet.id, 0, close});
    }
  } else {
    const SDL_FRect card{W / 2 - 320 * dp, H / 2 - 170 * dp, 640 * dp, 340 * dp};
    list_->RoundRect(card, 24 * dp, kCard);
    Label(KindLabel(sheet), static_cast<int>(20 * dp), W / 2, card.y + 44 * dp,
          {0.5f, 0.45f, 0.5f, 1}, log);
    Label(sheet.title, static_cast<int>(34 * dp), W / 2, card.y + 110 * dp, kDarkInk, log);
    // The row moves from its place on an ad to 70 dp above the card's lower edge.
    buttonsY = card.y + card.h - 70 * dp;
  }
  // The other choices, in a row.
  const float bw = 220 * dp, bh = 64 * dp, gap = 24 * dp;
  // Three buttons at dp 1 take 3 × 220 + 2 × 24 = 708 pixels, so the row starts 354 left of the
  // middle. The empty case is kept apart because size() - 1 is unsigned and would wrap round to a
  // huge number.
  const float total = static_cast<float>(buttons.size()) * bw +
                      static_cast<float>(buttons.empty() ? 0 : buttons.size() - 1) * gap;
  float left = W / 2 - total / 2;
  for (std::size_t i : buttons) {
    const SDL_FRect b{left, buttonsY - bh / 2, bw, bh};
    // The sheet's first choice is the highlighted one, wherever it stands in the row.
    Color fill = i == 0 ? kButton : Color{0.55f, 0.5f, 0.58f, 1};
    if (locked) fill.a = 0.4f;  // not to be pressed yet
    list_->RoundRect(b, bh / 2, fill);
    Label(sheet.choices[i], static_cast<int>(24 * dp), b.x + bw / 2, b.y + bh / 2, kInk, log);
    targets_.push_back({b, sheet.id, 0, i});
    left += bw + gap;
  }
}

// Stacks the toasts upwards from 90 dp above the bottom edge, the last in the list lowest.
void OverlayDrawer::DrawToasts(const std::vector<services::OverlayToast>& toasts, int width,
                               int height, float dp, engine::Log& log) {
  const int pixels = static_cast<int>(std::lround(20 * dp));
  float bottom = static_cast<float>(height) - 90 * dp;
  for (auto it = toasts.rbegin(); it != toasts.rend(); ++it) {
    const Texture* t = texts_.Get(it->message, pixels, static_cast<int>(width * 0.8f),
                                  engine::Text::Align::Center, log);
    // Without a text texture the strip is still drawn, at a stand-by size, so the toast's place in
    // the stack is kept.
    const float w = (t ? static_cast<float>(t->width) : 200.0f) + 48 * dp;
    const float h = (t ? static_cast<float>(t->height) : static_cast<float>(pixels)) + 24 * dp;
    const SDL_FRect strip{width / 2.0f - w / 2, bottom - h, w, h};
    list_->RoundRect(strip, h / 2, {0.18f, 0.16f, 0.2f, 0.88f});
    if (t)
      list_->Picture(*t,
                     {strip.x + 24 * dp, strip.y + 12 * dp, static_cast<float>(t->width),
                      static_cast<float>(t->height)},
                     kInk);
    // At dp 1 on a screen 720 high, a text 24 high makes a strip 48 high from 582 to 630, and the
    // next one ends at 570.
    bottom -= h + 12 * dp;
  }
}

// Takes the point in the same pixels as the recorded list. The result tells whether the overlays
// took the press.
bool OverlayDrawer::Press(services::ScreenOverlays& overlays, float x, float y) const {
  // Backwards, so that where targets overlap the one drawn last wins.
  for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
    if (!Inside(it->rect, x, y)) continue;
    if (it->sheet != 0) {
      overlays.Choose(it->sheet, it->choice);
      return true;
    }
    if (!modal_) {
      overlays.Click(it->box);
      return true;
    }
  }
  // A press beside a sheet's buttons is still taken, so nothing behind the sheet reacts to it.
  return modal_;
}

}  // namespace window
