// Scene changes, objects kept across loads, prefabs and calls by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/render.h"
#include "tests/support/harness.h"

namespace {

using engine::Component;

// A long-lived object: the first instance survives scene loads, a later one removes itself.
class Keeper : public Component {
 public:
  // A raw pointer that outlives the world it points into, which is why SetUp clears it: calling
  // alive() on a Keeper from an earlier test's world would read freed memory.
  static Keeper* instance;
  static int awakened;
  int value = 0;
  void Awake() override {
    ++awakened;
    if (instance && instance->alive()) {
      // Destroys the whole new object, not only this component, and returns before instance is
      // overwritten, so the first Keeper stays the registered one.
      world().Destroy(gameObject());
      return;
    }
    instance = this;
    world().DontDestroyOnLoad(gameObject());
  }
};
Keeper* Keeper::instance = nullptr;
int Keeper::awakened = 0;

// Has the sorts of member the tests need: a number, a reference to an object, one to a component,
// and operations taking a number, a text or nothing. last is not a registered field, so a scene
// cannot set it and only Say does.
class Counter : public Component {
 public:
  int count = 0;
  std::string last;
  engine::Ref<engine::GameObject> buddy;
  engine::Ref<Counter> partner;
  void Add(int n) { count += n; }
  void Say(std::string text) { last = std::move(text); }
  void Bump() { ++count; }
};

// Counts the frames it is called in, across every instance.
class Ticker : public Component {
 public:
  static inline int ticks = 0;
  void Update() override { ++ticks; }
  void LateUpdate() override { ++ticks; }
};

void RegisterTypes(engine::Registry& r) {
  r.Add<Keeper>("Keeper").Field("value", &Keeper::value);
  r.Add<Counter>("Counter")
      .Field("count", &Counter::count)
      .Field("buddy", &Counter::buddy)
      .Field("partner", &Counter::partner)
      .Op("Add", &Counter::Add)
      .Op("Say", &Counter::Say)
      .Op("Bump", &Counter::Bump);
  r.Add<Ticker>("Ticker");
}

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    Keeper::instance = nullptr;
    Keeper::awakened = 0;
  }
  testing_support::TestWorld tw{{.registerTypes = RegisterTypes}};
};

// Both scenes have a Keeper of the same id and name but with different values, 1 and 2, so the
// value tells which one survived.
constexpr const char* kFirst = R"({"objects": [
  {"id": "k", "name": "Keeper", "components": [{"type": "Keeper", "value": 1}]},
  {"id": "plain", "name": "Plain", "components": [{"type": "Counter"}]}]})";
constexpr const char* kSecond = R"({"objects": [
  {"id": "k", "name": "Keeper", "components": [{"type": "Keeper", "value": 2}]},
  {"id": "other", "name": "Other"}]})";

TEST_F(Scenes, ChangeAtTheNextFrameKeepsMarkedObjectsAndDropsDuplicates) {
  tw->scenes().AddScene("First", nlohmann::json::parse(kFirst));
  tw->scenes().AddScene("Second", nlohmann::json::parse(kSecond));
  std::vector<std::string> changes;
  auto subscription = tw->scenes().OnActiveSceneChanged(
      [&](const engine::SceneInfo& from, const engine::SceneInfo& to) {
        changes.push_back(from.name + ">" + to.name);
      });
  tw.LoadScene("First");
  // A Ref can be asked whether its object is still live after the scene change; a plain pointer
  // could not.
  engine::Ref<engine::GameObject> plain(&tw.Object("Plain"));

  ASSERT_TRUE(tw->scenes().LoadScene("Second"));
  EXPECT_TRUE(plain.live());  // nothing happens before the next frame
  tw.Step();
  EXPECT_EQ(tw->scenes().activeScene().name, "Second");
  EXPECT_FALSE(plain.live());
  // The second scene's Keeper did wake, found the first still alive and destroyed itself, hence
  // two awakenings and a single Keeper left.
  EXPECT_EQ(Keeper::awakened, 2);
  ASSERT_TRUE(Keeper::instance->alive());
  EXPECT_EQ(Keeper::instance->value, 1);  // the first one stayed, the newcomer went
  EXPECT_EQ(tw->FindObjectsOfType<Keeper>().size(), 1u);
  EXPECT_NE(tw->Find("Other"), nullptr);
  EXPECT_EQ(changes, (std::vector<std::string>{">First", "First>Second"}));

  subscription.Reset();
  tw.LoadScene("First");
  EXPECT_EQ(changes.size(), 2u);
  EXPECT_FALSE(tw->scenes().LoadScene("Nowhere"));
  EXPECT_TRUE(tw->log().Contains("scene 'Nowhere' is not in the build list"));
}

TEST_F(Scenes, AHandlerMayUnsubscribeItselfWhileItRuns) {
  // A one-shot listener: what it holds must outlive its own unsubscribing.
  std::vector<std::string> heard;
  engine::Subscription once;
  once = tw->scenes().OnActiveSceneChanged(
      [&, label = std::string("the first scene change, heard once")](const engine::SceneInfo&,
                                                                     const engine::SceneInfo&) {
        // label lives in the handler itself and is read after this line, so the handler must stay
        // alive until it returns even though its subscription is gone. The second scene change
        // then has to go unheard.
        once.Reset();
        heard.push_back(label);
      });
  tw.LoadSceneText("First", kFirst);
  tw.LoadSceneText("Second", kSecond);
  EXPECT_EQ(heard, std::vector<std::string>{"the first scene change, heard once"});
}

TEST_F(Scenes, ABrokenSceneLeavesTheCurrentOneInPlace) {
  tw.LoadSceneText("First", kFirst);
  // The prefab is faulty by itself, since count takes whole numbers. Its fault is reported under
  // the path b/lid, while faults in the placement's own set block are reported under b.
  tw.resources().AddPrefab("Prefabs/Box", nlohmann::json::parse(R"({"objects": [
    {"id": "lid", "name": "Lid", "components": [{"type": "Counter", "count": 0.5}]}]})"));
  tw->scenes().AddScene("Bad", nlohmann::json::parse(R"({"objects": [
    {"id": "a", "name": "A", "components": [{"type": "Counter", "count": "three"},
                                           {"type": "Oven"}]},
    {"id": "a", "postion": [1, 2]},
    {"id": "b", "prefab": "Prefabs/Box", "set": {"Counter": {"count": "four", "colour": 1}}}]})"));
  tw->scenes().LoadScene("Bad");
  // The six faults checked below come out of this single attempt, so reading goes on after an
  // error, and the scene is still refused as a whole.
  tw.Step();
  EXPECT_EQ(tw->scenes().activeScene().name, "First");
  EXPECT_NE(tw->Find("Plain"), nullptr);
  // Each names the object by its id in the file and its name, and the component by its type.
  for (const char* problem :
       {"scene Bad: object \"a\" (A), component Counter, field count: expected a whole number",
        "scene Bad: object \"a\" (A), component Oven: unknown component type",
        "scene Bad: object \"a\": the id is used twice",
        "scene Bad: object \"b/lid\" (Lid), component Counter, field count: expected a whole number",
        "scene Bad: object \"b\" (Lid), component Counter, field count: expected a whole number",
        "scene Bad: object \"b\" (Lid), component Counter, field colour: no such field"})
    EXPECT_TRUE(tw->log().Contains(problem)) << problem;
}

TEST_F(Scenes, ABrokenLaterSceneLeavesNothingBehindInTheFrame) {
  // What a broken scene made is freed at once, so no frame hook may still reach it (the
  // address sanitizer catches a read of it).
  tw.LoadSceneText("First", R"({"objects": [{"id": "t", "components": [{"type": "Ticker"}]}]})");
  // Three Tickers here have nothing wrong with them; the unknown Oven alone makes the whole scene
  // fail, and they must go with it.
  tw->scenes().AddScene("Bad", nlohmann::json::parse(R"({"objects": [
    {"id": "t1", "components": [{"type": "Ticker"}, {"type": "Ticker"}]},
    {"id": "t2", "components": [{"type": "Ticker"}, {"type": "Oven"}]}]})"));
  Ticker::ticks = 0;
  tw->scenes().LoadScene("Bad");
  tw.Step(3);
  EXPECT_EQ(tw->scenes().activeScene().name, "First");
  // One Ticker, two hooks and three frames make 6. If the bad scene's three Tickers were still
  // called, it would be 24.
  EXPECT_EQ(Ticker::ticks, 6);  // the first scene's one ticker, twice a frame
}

// The problems of a document built on its own, and the number of objects it made.
struct Built {
  std::vector<std::string> errors;
  std::size_t objects = 0;
};

// Goes past the scene list and the frame step, so errors come back as a list instead of through
// the log. The objects made are discarded on each call, which keeps one case from adding to the
// next.
Built Build(testing_support::TestWorld& tw, const std::string& text) {
  auto made = engine::InstantiateDocument(tw.world(), nlohmann::json::parse(text), "scene S");
  tw->DiscardDetached(made.created);
  return {made.errors, made.created.size()};
}

// The first few lines, for a failure message.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out = " (" + std::to_string(lines.size()) + " lines)";
  // Shows five lines of at most 300 characters, because a runaway document could yield a great
  // many; the total stands in front.
  for (std::size_t i = 0; i < lines.size() && i < 5; ++i) out += "\n  " + lines[i].substr(0, 300);
  return out;
}

TEST_F(Scenes, ParentCyclesAreLoadErrorsNamingTheirObjects) {
  struct Case {
    const char* objects;
    const char* error;
  };
  // The error is filed under the object whose parent closes the ring. a's parent b is taken first,
  // and b's parent a then leads back, so b is named. In the second case c closes a ring of three;
  // d hangs on the ring without being part of it and gets no line, which the count of one error
  // checks.
  const std::vector<Case> cases = {
      {R"({"id": "a", "parent": "b"}, {"id": "b", "parent": "a"})",
       R"(scene S: object "b": parent "a" closes a cycle of parents: "b" > "a" > "b")"},
      {R"({"id": "a", "parent": "b"}, {"id": "b", "parent": "c"}, {"id": "c", "parent": "a"},
          {"id": "d", "parent": "a"})",
       R"(scene S: object "c": parent "a" closes a cycle of parents: "c" > "a" > "b" > "c")"},
  };
  for (const auto& c : cases) {
    const Built built = Build(tw, std::string(R"({"objects": [)") + c.objects + "]}");
    ASSERT_EQ(built.errors.size(), 1u) << c.objects << Lines(built.errors);
    EXPECT_EQ(built.errors[0], c.error);
  }
  // A chain that only looks like one is fine.
  EXPECT_TRUE(Build(tw, R"({"objects": [{"id": "a", "parent": "b"}, {"id": "b", "parent": "c"},
                                        {"id": "c"}]})")
                  .errors.empty());
}

TEST_F(Scenes, ReferencesTakeOnlyTheMembersTheirFormAllows) {
  struct Case {
    const char* field;  // a field of the Counter on "c", referring to "other"
    const char* error;  // empty: accepted
  };
  // A reference to an object takes ref alone; one to a component may add type. A reference gives
  // one error even with two faults in it: where junk and type are both unknown to an object
  // reference, only junk is named, the first by key.
  const std::vector<Case> cases = {
      {R"("buddy": {"ref": "other"})", ""},
      {R"("buddy": null)", ""},
      {R"("partner": {"ref": "other"})", ""},
      {R"("partner": {"ref": "other", "type": "Counter"})", ""},
      {R"("buddy": {"ref": "other", "type": "NoSuchType", "junk": 5})",
       "field buddy: unknown member \"junk\" of a reference to an object"},
      {R"("buddy": {"ref": "other", "type": "Counter"})",
       "field buddy: unknown member \"type\" of a reference to an object"},
      {R"("partner": {"ref": "other", "type": "Counter", "junk": 5})",
       "field partner: unknown member \"junk\" of a reference to a component"},
  };
  for (const auto& c : cases) {
    const Built built =
        Build(tw, std::string(R"({"objects": [{"id": "other", "components": [{"type": "Counter"}]},
        {"id": "c", "components": [{"type": "Counter", )") +
                      c.field + "}]}]}");
    if (!*c.error) {
      EXPECT_TRUE(built.errors.empty()) << c.field << Lines(built.errors);
      continue;
    }
    ASSERT_EQ(built.errors.size(), 1u) << c.field << Lines(built.errors);
    EXPECT_NE(built.errors[0].find(c.error), std::string::npos) << built.errors[0];
  }
  // The target of a call on the object itself is a plain object reference too.
  const Built call = Build(tw, R"({"objects": [{"id": "panel"}, {"id": "b", "components": [
      {"type": "Button", "onClick": [{"target": {"ref": "panel", "junk": 1}, "op": "SetActive",
                                      "arg": true}]}]}]})");
  ASSERT_EQ(call.errors.size(), 1u) << Lines(call.errors);
  EXPECT_NE(call.errors[0].find("unknown member \"junk\" of a reference to an object"),
            std::string::npos)
      << call.errors[0];
}

TEST_F(Scenes, NumbersThatDoNotFitWhereTheyGoAreLoadErrors) {
  struct Case {
    const char* object;  // the members of object "o", with a Counter and its field
    const char* error;   // empty: accepted
  };
  // A float ends near 3.4028e38, so 3.4e38 fits and 1e39 does not; an int ends at 2147483647, one
  // below the first refused count. The argument 3000000000.0 is whole but too large for Add's int.
  // Say takes text, and 1e39 is refused all the same, so a number argument has to fit a float even
  // there.
  const std::vector<Case> cases = {
      {R"("position": [3.4e38, 0, 0])", ""},
      {R"("position": [1e39, 0, 0])", R"(object "o": "position": number out of range)"},
      {R"("scale": [1, -1e300, 1])", R"(object "o": "scale": number out of range)"},
      {R"("components": [{"type": "Counter", "count": 2147483647}])", ""},
      {R"("components": [{"type": "Counter", "count": 2147483648}])", "number out of range"},
      // Past the signed 64-bit range: read plainly it would wrap to -1.
      {R"("components": [{"type": "Counter", "count": 18446744073709551615}])",
       "number out of range"},
      // 2^32 + 1 would wrap onto the choice numbered 1.
      {R"("components": [{"type": "Text", "alignment": 4294967297}])",
       "no value 4294967297 in this list of choices"},
      {R"("components": [{"type": "Button", "onClick": [{"target": {"ref": "o", "type": "Counter"},
          "op": "Add", "arg": 3000000000.0}]}, {"type": "Counter"}])",
       R"(operation "Add" expects a whole number from -2147483648 to 2147483647)"},
      {R"("components": [{"type": "Button", "onClick": [{"target": {"ref": "o", "type": "Counter"},
          "op": "Say", "arg": 1e39}]}, {"type": "Counter"}])",
       "number out of range"},
  };
  for (const auto& c : cases) {
    const Built built = Build(tw, std::string(R"({"objects": [{"id": "o", )") + c.object + "}]}");
    if (!*c.error) {
      EXPECT_TRUE(built.errors.empty()) << c.object << Lines(built.errors);
      continue;
    }
    ASSERT_EQ(built.errors.size(), 1u) << c.object << Lines(built.errors);
    EXPECT_NE(built.errors[0].find(c.error), std::string::npos) << built.errors[0];
  }
}

TEST_F(Scenes, APrefabThatPlacesItselfStopsAtTheObjectCapNamingIt) {
  // Four copies of itself a level: 21,845 objects within the depth cap of 8.
  tw.resources().AddPrefab("Prefabs/Fractal", nlohmann::json::parse(R"({"objects": [
    {"id": "r"},
    {"id": "a", "parent": "r", "prefab": "Prefabs/Fractal"},
    {"id": "b", "parent": "r", "prefab": "Prefabs/Fractal"},
    {"id": "c", "parent": "r", "prefab": "Prefabs/Fractal"},
    {"id": "d", "parent": "r", "prefab": "Prefabs/Fractal"}]})"));
  // Each level has four times the placements of the one above: 1 + 4 + 16 and so on up to 16384
  // make the 21,845, more than twice the cap of 10000. The depth limit and the object cap are both
  // met in one build.
  const Built built = Build(tw, R"({"objects": [{"id": "f", "prefab": "Prefabs/Fractal"}]})");
  EXPECT_LE(built.objects, 10000u);
  const auto count = [&](const std::string& fragment) {
    return std::count_if(built.errors.begin(), built.errors.end(),
                         [&](const auto& e) { return e.find(fragment) != std::string::npos; });
  };
  // Each limit is said once, not at every placement that meets it.
  EXPECT_EQ(count("prefab \"Prefabs/Fractal\" expands to more than 10000 objects"), 1)
      << Lines(built.errors);
  EXPECT_EQ(count("prefab \"Prefabs/Fractal\" is nested too deeply"), 1) << Lines(built.errors);
  EXPECT_EQ(built.errors.size(), 2u) << Lines(built.errors);
}

TEST_F(Scenes, PrefabsWithOverridesAndInnerReferences) {
  // buddy refers to child by the id used inside the prefab, which has to be resolved anew for each
  // copy.
  tw.resources().AddPrefab("Prefabs/Pair", nlohmann::json::parse(R"({"objects": [
    {"id": "root", "name": "Pair", "components": [{"type": "Counter", "count": 1,
                                                  "buddy": {"ref": "child"}}]},
    {"id": "child", "name": "Child", "parent": "root", "components": [{"type": "Counter"}]}]})"));
  // In set, Counter means the component on the prefab's root and child/Counter the one on its
  // child. The ref q is an id of the scene, not of the prefab, and may stand later in the list.
  // The other way round, an outside object reaches into the placed copy through the placement's
  // id, as p/child.
  tw.LoadSceneText("S", R"({"objects": [
    {"id": "p", "prefab": "Prefabs/Pair", "name": "Left", "position": [1, 2, 0],
     "set": {"Counter": {"count": 5}, "child/Counter": {"buddy": {"ref": "q"}}}},
    {"id": "q", "name": "Right", "components": [{"type": "Counter", "buddy": {"ref": "p/child"}}]}]})");
  auto& left = tw.Object("Left");
  auto* c = left.GetComponent<Counter>();
  // The override replaces the prefab's 1; the root's buddy is not overridden and keeps the
  // prefab's own reference.
  EXPECT_EQ(c->count, 5);
  EXPECT_EQ(c->buddy.get(), left.FindChild("Child"));
  EXPECT_EQ(left.FindChild("Child")->GetComponent<Counter>()->buddy.get(), &tw.Object("Right"));
  EXPECT_EQ(tw.Object("Right").GetComponent<Counter>()->buddy.get(), left.FindChild("Child"));
  // The child has no position of its own, so its world x is the 1 given to the placement: moving
  // the root moves the whole copy.
  EXPECT_FLOAT_EQ(left.FindChild("Child")->transform().position().x, 1);

  // Made at run time as well, each copy with its own inner references.
  auto& copy = tw->Instantiate("Prefabs/Pair");
  EXPECT_EQ(copy.GetComponent<Counter>()->buddy.get(), copy.FindChild("Child"));
  EXPECT_THROW(tw->Instantiate("Prefabs/Missing"), engine::SceneError);
  EXPECT_THROW(tw->Instantiate("../secrets"), engine::SceneError);
}

TEST_F(Scenes, ColourFieldsNameThePalette) {
  // The last two digits are the opacity: 0x80 is 128 of 255, about 0.5.
  tw.resources().AddColour("mint", "#9fe2bf80");
  tw.LoadSceneText("S", R"({"objects": [
    {"id": "leaf", "name": "Leaf", "components": [{"type": "SpriteRenderer", "color": "mint"}]}]})");
  const engine::Color leaf = tw.Object("Leaf").GetComponent<engine::SpriteRenderer>()->color;
  EXPECT_FLOAT_EQ(leaf.r, 0x9f / 255.0f);
  EXPECT_FLOAT_EQ(leaf.a, 0x80 / 255.0f);

  // The object has no name, so the message falls back on its id and shows weed twice.
  const auto made = engine::InstantiateDocument(tw.world(), nlohmann::json::parse(R"({"objects": [
    {"id": "weed", "components": [{"type": "SpriteRenderer", "color": "mnt"}]}]})"), "scene T");
  ASSERT_EQ(made.errors.size(), 1u);
  EXPECT_EQ(made.errors[0],
            "scene T: object \"weed\" (weed), component SpriteRenderer, field color: no colour "
            "\"mnt\" in the palette (palette.json)");
  tw->DiscardDetached(made.created);
}

TEST_F(Scenes, CallsByNameConvertArgumentsAndReportUnknownOperations) {
  // Two Counters on one object tell Call, which runs on one component, from SendMessage, which
  // reaches both.
  tw.LoadSceneText("S", R"({"objects": [{"id": "c", "name": "C",
      "components": [{"type": "Counter"}, {"type": "Counter"}]}]})");
  auto& object = tw.Object("C");
  auto* counter = object.GetComponent<Counter>();
  // A number arrives as a float and becomes an int only when it is whole and in range: 2.0 gives
  // 2, while 2.5 has a fraction and 3e9 is above 2147483647. A refused call returns false.
  EXPECT_TRUE(counter->Call("Add", 2.0f));
  EXPECT_FALSE(counter->Call("Add", 2.5f));
  EXPECT_FALSE(counter->Call("Add", 3e9f));  // whole, but no int
  EXPECT_FALSE(counter->Call("Add", 1e30f));
  EXPECT_FALSE(counter->Call("Add", std::string("two")));
  EXPECT_TRUE(counter->Call("Say", std::string("hello")));
  // Still 2 after the four refused calls, so none of them ran Add with a rounded or clipped
  // number.
  EXPECT_EQ(counter->count, 2);
  EXPECT_EQ(counter->last, "hello");
  EXPECT_EQ(object.SendMessage("Bump"), 2);  // every component with the operation runs it
  EXPECT_EQ(object.SendMessage("Missing"), 0);
  EXPECT_FALSE(counter->Call("Missing"));
  EXPECT_TRUE(tw->log().Contains("no operation 'Missing' on Counter of 'C'"));
}

}  // namespace
