// The grown-ups' gate and the guard that routes a scene's button through it.
#include "screens/grown_ups_gate.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "monetization/ads/ads_manager.h"
#include "platform/engine/input.h"
#include "platform/engine/world.h"
#include "platform/services/event_log.h"
#include "screens/no_internet_panel.h"

namespace screens {

namespace {

// Runs one question at a time from asking to outcome. Ask finds or makes a gate and hands it to
// Open, Press collects digits until the answer has its full length, and the opening ends in Finish
// or, when the panel is hidden or destroyed, in Refuse. The flag open_ ties these together: it
// turns away a second question and stray keys, and makes sure one opening ends once. GrownUpsOnly
// is a client of Ask that runs its wired calls on a pass.
constexpr const char* kSvc = "gate";

// Does nothing in a world without an event log, so the gate works there too.
void LogLine(engine::World& world, const char* call, nlohmann::ordered_json args) {
  if (auto* events = world.service<services::EventLog>())
    events->Append(kSvc, call, std::move(args));
}

void Refused(engine::World& world, const std::string& purpose, const char* reason) {
  LogLine(world, "Refused", {{"for", purpose}, {"reason", reason}});
}

}  // namespace

// Builds the words from the hundreds down and calls itself for the remainder: 647 gives "six
// hundred", then " and ", then 47 as "forty-seven". A number outside 0 to 999 comes back in
// digits.
std::string NumberInWords(int number) {
  static const char* const kOnes[] = {"zero",    "one",     "two",       "three",    "four",
                                      "five",    "six",     "seven",     "eight",    "nine",
                                      "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                      "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
  // Indexed by the tens digit; the first two places are never read, since numbers below 20 have
  // returned before.
  static const char* const kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                                      "fifty", "sixty", "seventy", "eighty", "ninety"};
  if (number < 0 || number > 999) return std::to_string(number);
  if (number < 20) return kOnes[number];
  if (number < 100) {
    std::string words = kTens[number / 10];
    if (number % 10 != 0) words += std::string("-") + kOnes[number % 10];
    return words;
  }
  std::string words = std::string(kOnes[number / 100]) + " hundred";
  if (number % 100 != 0) words += " and " + NumberInWords(number % 100);
  return words;
}

// ---- The gate ---------------------------------------------------------------------------

bool GrownUpsGate::Ask(engine::World& world, std::string purpose, std::function<void()> onPassed) {
  // Finish leaves the panel inactive, so the search must include inactive objects; otherwise a
  // closed gate would be missed and another panel made.
  GrownUpsGate* gate = world.FindObjectOfType<GrownUpsGate>(/*includeInactive=*/true);
  if (gate != nullptr && gate->open_) {
    // One question at a time: the open one keeps what it was asked for.
    Refused(world, purpose, "another question is open");
    return false;
  }
  if (gate == nullptr) {
    // A failed instantiation and a prefab without the component both leave gate null, and so end
    // in the same logged refusal below.
    try {
      gate = world.Instantiate(kPrefab).GetComponent<GrownUpsGate>();
      if (gate == nullptr)
        world.log().Error(std::string("GrownUpsGate: ") + kPrefab + " has no gate");
    } catch (const std::exception& e) {
      world.log().Error(std::string("GrownUpsGate: the panel cannot be made: ") + e.what());
    }
    if (gate == nullptr) {
      Refused(world, purpose, "no gate panel");
      return false;
    }
  }
  gate->Open(std::move(purpose), std::move(onPassed));
  return true;
}

void GrownUpsGate::Open(std::string purpose, std::function<void()> onPassed) {
  purpose_ = std::move(purpose);
  onPassed_ = std::move(onPassed);
  // Wrong answers are counted across the questions of one opening, so the count restarts here and
  // not in NewQuestion.
  wrong_ = 0;
  if (auto* hint = Hint.get()) hint->text.clear();
  NewQuestion();
  open_ = true;
  HideAds();
  gameObject().SetActive(true);
  LogLine(world(), "Ask", {{"for", purpose_}});
}

void GrownUpsGate::HideAds() {
  auto* ads = monetization::AdsManager::Instance.get();
  if (ads == nullptr) return;
  // Remembers which boxes were showing, so that RestoreAds brings back those and no others.
  hidBanner_ = ads->BannerStatus;
  hidMrec_ = ads->MrecStatus;
  if (hidBanner_) ads->HideBanner();
  if (hidMrec_) ads->HideMREC();
}

void GrownUpsGate::RestoreAds() {
  // Reading the flags also clears them, even when there is no ads manager left, so nothing carries
  // over to a later closing.
  const bool banner = std::exchange(hidBanner_, false);
  const bool mrec = std::exchange(hidMrec_, false);
  auto* ads = monetization::AdsManager::Instance.get();
  if (ads == nullptr) return;
  // A no-internet popup that came up meanwhile keeps the ads away until it goes; the banner
  // is then its to bring back.
  if (world().FindObjectOfType<NoInternetPanel>() != nullptr) {
    if (banner) ads->BannerWasActive = true;
    return;
  }
  if (banner) ads->ShowBanner();
  if (mrec) ads->ShowMREC();
}

void GrownUpsGate::LateUpdate() {
  if (open_ && world().input().GetKeyUp(engine::KeyCode::Escape)) Close();
}

void GrownUpsGate::NewQuestion() {
  // Never the same number twice running: a new question is a new one.
  int next = answer_;
  while (next == answer_) next = world().random().Range(kSmallest, kLargest + 1);
  answer_ = next;
  typed_.clear();
  if (auto* question = Question.get()) question->text = "Tap " + NumberInWords(answer_);
  ShowEntry();
}

// Shows one place per digit of the answer, parted by spaces: with 647 asked and "64" typed it
// reads "6 4 _".
void GrownUpsGate::ShowEntry() {
  auto* entry = Entry.get();
  if (entry == nullptr) return;
  const std::size_t digits = std::to_string(answer_).size();
  std::string text;
  for (std::size_t i = 0; i < digits; ++i) {
    if (i > 0) text += ' ';
    text += i < typed_.size() ? typed_[i] : '_';
  }
  entry->text = text;
}

void GrownUpsGate::Press(int digit) {
  if (!open_) return;
  if (digit < 0 || digit > 9) {
    world().log().Warning("GrownUpsGate: a key pressed " + std::to_string(digit) +
                          ", which is not a digit");
    return;
  }
  typed_ += static_cast<char>('0' + digit);
  // The comparison is made on text and only at full length, so a wrong first digit is not given
  // away: for 647, the keys 6, 4, 8 count as one wrong answer at the 8.
  const std::string expected = std::to_string(answer_);
  if (typed_.size() < expected.size()) {
    ShowEntry();
    return;
  }
  if (typed_ == expected) {
    Finish(true, nullptr);
    return;
  }
  ++wrong_;
  LogLine(world(), "Wrong", {{"for", purpose_}, {"attempt", wrong_}});
  // Checked before a new question is drawn, so the third wrong answer closes the gate without
  // asking again.
  if (wrong_ >= kAttempts) {
    Finish(false, "three wrong answers");
    return;
  }
  if (auto* hint = Hint.get()) hint->text = "Not quite. Here is another one.";
  NewQuestion();
}

void GrownUpsGate::Close() {
  if (open_) Finish(false, "closed");
}

// Ends an opening from the keypad or the close button. A reason is needed when passed is false,
// because it goes into the log line; on a pass it is not read.
void GrownUpsGate::Finish(bool passed, const char* reason) {
  std::function<void()> action = std::exchange(onPassed_, nullptr);
  const std::string purpose = purpose_;
  // Must come before SetActive(false): OnDisable calls Refuse, which would otherwise log a refusal
  // for an opening that is already settled.
  open_ = false;
  RestoreAds();
  gameObject().SetActive(false);
  if (!passed) {
    Refused(world(), purpose, reason);
    return;
  }
  LogLine(world(), "Passed", {{"for", purpose}});
  // Runs last, with the gate closed and the action held in a local, so it may ask the gate again
  // or take the panel away without disturbing this call.
  if (action) action();
}

// Returns at once when nothing is open, so a panel that is hidden and then destroyed logs a single
// refusal.
void GrownUpsGate::Refuse(const char* reason) {
  if (!open_) return;
  open_ = false;
  onPassed_ = nullptr;
  RestoreAds();
  Refused(world(), purpose_, reason);
}

void GrownUpsGate::OnDisable() {
  Refuse("the panel was hidden");
}

void GrownUpsGate::OnDestroy() {
  Refuse("the panel went away");
}

void GrownUpsGate::CheckSetup(std::vector<std::string>& problems) const {
  if (!Question) problems.push_back("Question is not set: the gate would ask nothing");
}

// ---- The guard --------------------------------------------------------------------------

void GrownUpsOnly::Ask() {
  // The callback holds a Ref rather than a bare pointer: if the guard is gone by the time the
  // question is passed, its calls are dropped. Ask's result can be ignored because a refusal is
  // already logged there.
  GrownUpsGate::Ask(world(), Purpose, [self = engine::Ref<GrownUpsOnly>(this)] {
    auto* guard = self.get();
    if (guard == nullptr) return;
    // A copy: a call may take the guard's object away.
    const std::vector<engine::PersistentCall> calls = guard->OnPassed;
    const std::string purpose = guard->Purpose;
    engine::World& w = guard->world();
    for (const auto& call : calls)
      if (!call.Invoke())
        w.log().Warning("GrownUpsOnly: the call \"" + call.op + "\" for the " + purpose +
                        " found nothing to run");
  });
}

void GrownUpsOnly::CheckSetup(std::vector<std::string>& problems) const {
  if (Purpose.empty())
    problems.push_back("Purpose is empty: the event log could not say what passed");
  if (OnPassed.empty()) problems.push_back("OnPassed is empty: the gate would let nothing through");
}

}  // namespace screens
