// The grown-ups' gate on its own: a guarded button's calls run once the answer is tapped and
// never otherwise (three wrong answers, the close button, the scene going), a new question
// at each opening, one question at a time, and every step in the event log.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/ui.h"
#include "platform/raster/font_glyphs.h"
#include "platform/engine/world.h"
#include "platform/services/services.h"
#include "screens/grown_ups_gate.h"
#include "tests/support/game_world.h"
#include "tests/support/grown_ups_gate.h"
#include "tests/support/serviced_world.h"

namespace {

using screens::GrownUpsGate;
using testing_support::OpenGate;

// A button whose calls are guarded: passing the gate shows "Opened". It sits in a corner
// that the gate's card covers but no key of it does.
constexpr const char* kGuardedScene = R"({"objects": [
  {"id": "canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}]},
  {"id": "opened", "name": "Opened", "active": false},
  {"id": "link", "name": "Link", "parent": "canvas", "components": [
    {"type": "RectTransform", "anchoredPosition": [-520, 250], "sizeDelta": [150, 100]},
    {"type": "Image"},
    {"type": "GrownUpsOnly", "Purpose": "test page",
     "OnPassed": [{"target": {"ref": "opened"}, "op": "SetActive", "arg": true}]},
    {"type": "Button", "onClick": [{"target": {"ref": "link", "type": "GrownUpsOnly"}, "op": "Ask"}]}]}]})";

class GateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.emplace(testing_support::GameServicedOptions({.assets = DOVRENNA_SOURCE_ASSETS}));
    tw().LoadSceneText("Guarded", kGuardedScene);
    tw().Step();
  }

  testing_support::TestWorld& tw() { return world_->tw(); }
  // The scene starts this object inactive, so the check relies on Find passing over inactive
  // objects.
  bool Opened() { return tw()->Find("Opened") != nullptr; }
  // Throws when no gate is open, which fails the test instead of dereferencing null. The reference
  // is good only while that gate stays open, so fetch it again after a close.
  GrownUpsGate& Gate() {
    GrownUpsGate* gate = OpenGate(tw());
    if (gate == nullptr) throw std::runtime_error("no gate is open");
    return *gate;
  }
  std::string Text(const char* name) {
    return tw().Object(name).GetComponent<engine::Text>()->text;
  }
  // Taps from the left, so 312 presses GateKey3, GateKey1 and GateKey2. The last digit submits the
  // number, as there is no confirm key.
  void TapNumber(int number) {
    for (const char digit : std::to_string(number)) tw().Tap(std::string("GateKey") + digit);
  }
  // A number of as many digits as the answer that is not the answer.
  static int WrongFor(int answer) {
    // Going up from the largest answer would leave the range, so that one goes down instead; 312
    // simply becomes 313.
    return answer == GrownUpsGate::kLargest ? answer - 1 : answer + 1;
  }
  // The gate's lines as "call for [reason|attempt]".
  std::vector<std::string> GateLines() {
    std::vector<std::string> out;
    for (const auto& e : world_->events().Entries("gate")) {
      std::string line = e.call + " " + e.args["for"].get<std::string>();
      // Not every entry has a reason or an attempt, and reading a missing key from const JSON is
      // undefined, so each is looked for first. A second wrong answer reads "Wrong test page 2".
      if (e.args.contains("reason")) line += " " + e.args["reason"].get<std::string>();
      if (e.args.contains("attempt")) line += " " + std::to_string(e.args["attempt"].get<int>());
      out.push_back(line);
    }
    return out;
  }

  // Optional so that SetUp can build it with its options; nothing in the fixture may use it before
  // then.
  std::optional<testing_support::ServicedWorld> world_;
};

TEST_F(GateTest, TheAnswerTappedOnTheKeypadRunsTheGuardedCallsOnce) {
  tw().Tap("Link");
  GrownUpsGate& gate = Gate();
  EXPECT_FALSE(Opened());
  EXPECT_EQ(Text("GateQuestion"), "Tap " + screens::NumberInWords(gate.answer()));
  EXPECT_EQ(Text("GateEntry"), "_ _ _");
  // The gate covers the game: the guarded button behind it takes no press.
  tw().Tap("Link");
  // Copied out because the gate closes on the last digit, after which the reference must not be
  // read.
  const int answer = gate.answer();
  const std::string digits = std::to_string(answer);
  tw().Tap(std::string("GateKey") + digits[0]);
  EXPECT_EQ(Text("GateEntry"), std::string(1, digits[0]) + " _ _");
  tw().Tap(std::string("GateKey") + digits[1]);
  // Two digits out of three must not settle anything, even when both are right.
  EXPECT_FALSE(Opened());
  tw().Tap(std::string("GateKey") + digits[2]);

  EXPECT_TRUE(Opened());
  EXPECT_EQ(OpenGate(tw()), nullptr);
  EXPECT_EQ(tw()->Find("GrownUpsGate"), nullptr);
  EXPECT_EQ(GateLines(), (std::vector<std::string>{"Ask test page", "Passed test page"}));
  // The answer is never written down.
  for (const auto& e : world_->events().Entries("gate"))
    EXPECT_EQ(e.args.dump().find(digits), std::string::npos) << e.args.dump();
}

TEST_F(GateTest, ThreeWrongAnswersCloseTheGateEachWithANewQuestion) {
  tw().Tap("Link");
  // Holds the answers in the order they were asked, so the last one is always the question now on
  // screen.
  std::vector<int> asked{Gate().answer()};
  for (int attempt = 1; attempt <= 2; ++attempt) {
    TapNumber(WrongFor(asked.back()));
    ASSERT_NE(OpenGate(tw()), nullptr) << "still open after wrong answer " << attempt;
    // Compared with the question just before it, not with every earlier one.
    EXPECT_NE(Gate().answer(), asked.back());
    EXPECT_EQ(Text("GateQuestion"), "Tap " + screens::NumberInWords(Gate().answer()));
    EXPECT_EQ(Text("GateEntry"), "_ _ _");
    EXPECT_FALSE(Text("GateHint").empty());
    asked.push_back(Gate().answer());
  }
  // The third miss uses up the attempts: it is logged as wrong first, then the refusal follows
  // with its reason.
  TapNumber(WrongFor(asked.back()));
  EXPECT_EQ(OpenGate(tw()), nullptr);
  EXPECT_FALSE(Opened());
  EXPECT_EQ(GateLines(), (std::vector<std::string>{"Ask test page", "Wrong test page 1",
                                                   "Wrong test page 2", "Wrong test page 3",
                                                   "Refused test page three wrong answers"}));
}

TEST_F(GateTest, TheCloseButtonRefusesAndTheNextOpeningAsksAFreshQuestion) {
  tw().Tap("Link");
  const int first = Gate().answer();
  TapNumber(WrongFor(first));  // one wrong answer, then closed
  tw().Tap("GateClose");
  EXPECT_EQ(OpenGate(tw()), nullptr);
  EXPECT_FALSE(Opened());

  tw().Tap("Link");
  GrownUpsGate& gate = Gate();
  EXPECT_NE(gate.answer(), first);
  EXPECT_TRUE(Text("GateHint").empty());
  // The opening starts with every attempt again: two wrong answers leave it open.
  TapNumber(WrongFor(gate.answer()));
  // The answer is read again because the wrong one just given has changed the question; the gate
  // object itself is the same.
  TapNumber(WrongFor(gate.answer()));
  // Had the miss from the first opening still counted, the second one here would have been the
  // third and closed the gate.
  ASSERT_NE(OpenGate(tw()), nullptr);
  ASSERT_TRUE(testing_support::PassGate(tw()));
  EXPECT_TRUE(Opened());
  EXPECT_EQ(GateLines(),
            (std::vector<std::string>{
                "Ask test page", "Wrong test page 1", "Refused test page closed", "Ask test page",
                "Wrong test page 1", "Wrong test page 2", "Passed test page"}));
}

TEST_F(GateTest, OneQuestionAtATimeAndNothingRunsOnceTheSceneHasGone) {
  tw().Tap("Link");
  bool second = false;
  // A second request is turned down at once, not queued: its call must not run even after the
  // first question is passed, as checked below.
  EXPECT_FALSE(GrownUpsGate::Ask(tw().world(), "another page", [&] { second = true; }));
  ASSERT_TRUE(testing_support::PassGate(tw()));
  EXPECT_TRUE(Opened());
  EXPECT_FALSE(second);

  bool ran = false;
  ASSERT_TRUE(GrownUpsGate::Ask(tw().world(), "left behind", [&] { ran = true; }));
  // Loading another scene takes the open gate away with its question unanswered, which has to
  // count as a refusal.
  tw().LoadSceneText("Elsewhere", R"({"objects": []})");
  tw().Step();
  EXPECT_FALSE(ran);
  const auto lines = GateLines();
  // Entry 0 is the first question's Ask, so the rejected request logs a refusal with no Ask of its
  // own before it.
  EXPECT_EQ(lines.at(1), "Refused another page another question is open");
  // Searching back from position 0 makes this a test of the line's beginning; the reason that
  // follows is left open.
  EXPECT_EQ(lines.back().rfind("Refused left behind ", 0), 0u) << lines.back();
}

TEST_F(GateTest, NoOpeningAsksTheNumberOfTheOneBefore) {
  // One repeat in 900 draws would get through a careless pick: thousands of openings find it.
  std::optional<int> last;
  for (int opening = 0; opening < 3000; ++opening) {
    ASSERT_TRUE(GrownUpsGate::Ask(tw().world(), "test page", [] {}));
    GrownUpsGate& gate = Gate();
    if (last) {
      ASSERT_NE(gate.answer(), *last) << "opening " << opening;
    }
    ASSERT_GE(gate.answer(), GrownUpsGate::kSmallest);
    ASSERT_LE(gate.answer(), GrownUpsGate::kLargest);
    last = gate.answer();
    gate.Close();
  }
}

TEST_F(GateTest, AGateHiddenFromOutsideRefusesWhatItWasAskedFor) {
  bool ran = false;
  ASSERT_TRUE(GrownUpsGate::Ask(tw().world(), "test page", [&] { ran = true; }));
  GrownUpsGate& gate = Gate();
  const int answer = gate.answer();
  gate.gameObject().SetActive(false);  // a panel or a scene script hides it
  EXPECT_FALSE(gate.isOpen());
  EXPECT_EQ(GateLines().back(), "Refused test page the panel was hidden");
  // Shown again, it is no longer asking: the old answer lets nothing through.
  gate.gameObject().SetActive(true);
  for (const char digit : std::to_string(answer)) gate.Press(digit - '0');
  EXPECT_FALSE(ran);
  EXPECT_EQ(GateLines().size(), 2u);
}

TEST_F(GateTest, ItsKeysAreChildSizedAndItCoversTheWholeScreen) {
  tw().Tap("Link");
  // Called for its check alone: it throws if the tap opened no gate.
  Gate();
  auto& ui = tw()->ui();
  const engine::Rect screen = ui.ScreenRectOf(tw().Object("GateBackdrop"));
  EXPECT_EQ(screen.width, 1280);
  EXPECT_EQ(screen.height, 720);
  int keys = 0;
  for (auto* button : tw()->FindObjectsOfType<engine::Button>()) {
    // Leaves out buttons on other canvases. The scene's own Link is only 100 high and would fail
    // the size check.
    if (ui.CanvasOf(button->gameObject()) != ui.CanvasOf(tw().Object("GrownUpsGate"))) continue;
    const engine::Rect r = ui.ScreenRectOf(button->gameObject());
    EXPECT_GE(r.width, 150) << button->gameObject().name();
    EXPECT_GE(r.height, 150) << button->gameObject().name();
    ++keys;
  }
  // Also keeps the loop honest: if the canvas filter matched nothing, the size checks would pass
  // without looking at a single key.
  EXPECT_EQ(keys, 11);  // ten digits and the close button
}

// Whatever number it asks, the question fits its band in at most two lines of the game's type,
// and no line of the gate (title, question, digits, "Not quite", keys, close) reaches another.
TEST_F(GateTest, ItsLinesKeepToBandsOfTheirOwnAtAnyQuestionLength) {
  tw().Tap("Link");
  Gate();
  auto& ui = tw()->ui();
  std::vector<std::pair<std::string, engine::Rect>> parts;
  for (const char* name : {"GateTitle", "GateQuestion", "GateEntry", "GateHint", "GateClose"})
    parts.emplace_back(name, ui.ScreenRectOf(tw().Object(name)));
  for (int key = 0; key <= 9; ++key)
    parts.emplace_back("GateKey" + std::to_string(key),
                       ui.ScreenRectOf(tw().Object("GateKey" + std::to_string(key))));
  const engine::Rect card = ui.ScreenRectOf(tw().Object("GateCard"));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto& [name, r] = parts[i];
    EXPECT_TRUE(r.x >= card.x && r.x + r.width <= card.x + card.width && r.y >= card.y &&
                r.y + r.height <= card.y + card.height)
        << name << " leaves the card";
    for (std::size_t j = i + 1; j < parts.size(); ++j) {
      const engine::Rect& o = parts[j].second;
      const bool overlap = r.x < o.x + o.width && o.x < r.x + r.width && r.y < o.y + o.height &&
                           o.y < r.y + r.height;
      EXPECT_FALSE(overlap) << name << " and " << parts[j].first;
    }
  }
  // The widest wording, laid out as the window wraps it: word by word within the band.
  const auto& question = *tw().Object("GateQuestion").GetComponent<engine::Text>();
  const engine::Rect band = parts[1].second;
  ASSERT_GE(band.height, 2.4f * static_cast<float>(question.fontSize));
  engine::Log log;
  raster::FontGlyphs glyphs;
  if (glyphs.WordsWidth("Tap", question.fontSize, log) <= 0) GTEST_SKIP() << "no font to measure with";
  int most = 0;
  for (int n = GrownUpsGate::kSmallest; n <= GrownUpsGate::kLargest; ++n) {
    const std::string text = "Tap " + screens::NumberInWords(n);
    int lines = 1;
    std::string line;
    for (std::size_t at = 0; at <= text.size();) {
      const std::size_t end = std::min(text.find(' ', at), text.size());
      const std::string word = text.substr(at, end - at);
      const std::string wider = line.empty() ? word : line + " " + word;
      if (!line.empty() && glyphs.WordsWidth(wider, question.fontSize, log) > band.width) {
        ++lines;
        line = word;
      } else {
        line = wider;
      }
      at = end + 1;
    }
    most = std::max(most, lines);
  }
  EXPECT_LE(most, 2);
}

// The options name no assets folder, so there is no panel to build the gate from. Ask must then
// report failure and drop the call, never run it unguarded.
TEST(GateWithoutPanel, AWorldThatCannotMakeThePanelLetsNothingThrough) {
  testing_support::ServicedWorld world(testing_support::GameServicedOptions());
  world.tw().LoadSceneText("Bare", R"({"objects": []})");
  bool ran = false;
  EXPECT_FALSE(GrownUpsGate::Ask(world.world(), "store page", [&] { ran = true; }));
  world.tw().Step();
  EXPECT_FALSE(ran);
  const auto lines = world.events().Entries("gate", "Refused");
  // An ASSERT, since the next line indexes the first entry and an empty list would be read out of
  // bounds.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].args["reason"], "no gate panel");
}

TEST(NumberInWords, ReadsAsAGrownUpWouldSayIt) {
  // The cases cover the joins: a hyphen between tens and units (47), "and" after the hundreds when
  // something follows (105, 640), and neither for a round 100.
  const std::pair<int, const char*> cases[] = {{0, "zero"},
                                               {7, "seven"},
                                               {13, "thirteen"},
                                               {20, "twenty"},
                                               {47, "forty-seven"},
                                               {90, "ninety"},
                                               {100, "one hundred"},
                                               {105, "one hundred and five"},
                                               {312, "three hundred and twelve"},
                                               {640, "six hundred and forty"},
                                               {999, "nine hundred and ninety-nine"}};
  for (const auto& [number, words] : cases) EXPECT_EQ(screens::NumberInWords(number), words);
}

}  // namespace
