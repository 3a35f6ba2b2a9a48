// Scene changes, objects kept across loads, prefabs and calls by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

using engine::Component;

// A long-lived object: the first instance survives scene loads, a later one removes itself.
class Keeper : public Component {
 public:
  static Keeper* instance;
  static int awakened;
  int value = 0;
  void Awake() override {
    ++awakened;
    if (instance && instance->alive()) {
      world().Destroy(gameObject());
      return;
    }
    instance = this;
    world().DontDestroyOnLoad(gameObject());
  }
};
Keeper* Keeper::instance = nullptr;
int Keeper::awakened = 0;

class Counter : public Component {
 public:
  int count = 0;
  std::string last;
  engine::Ref<engine::GameObject> buddy;
  void Add(int n) { count += n; }
  void Say(std::string text) { last = std::move(text); }
  void Bump() { ++count; }
};

void RegisterTypes(engine::Registry& r) {
  r.Add<Keeper>("Keeper").Field("value", &Keeper::value);
  r.Add<Counter>("Counter")
      .Field("count", &Counter::count)
      .Field("buddy", &Counter::buddy)
      .Op("Add", &Counter::Add)
      .Op("Say", &Counter::Say)
      .Op("Bump", &Counter::Bump);
}

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    Keeper::instance = nullptr;
    Keeper::awakened = 0;
  }
  testing_support::TestWorld tw{{.registerTypes = RegisterTypes}};
};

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
  engine::Ref<engine::GameObject> plain(&tw.Object("Plain"));

  ASSERT_TRUE(tw->scenes().LoadScene("Second"));
  EXPECT_TRUE(plain.live());  // nothing happens before the next frame
  tw.Step();
  EXPECT_EQ(tw->scenes().activeScene().name, "Second");
  EXPECT_FALSE(plain.live());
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

TEST_F(Scenes, ABrokenSceneLeavesTheCurrentOneInPlace) {
  tw.LoadSceneText("First", kFirst);
  tw->scenes().AddScene("Bad", nlohmann::json::parse(R"({"objects": [
    {"id": "a", "name": "A", "components": [{"type": "Counter", "count": "three"},
                                           {"type": "Oven"}]},
    {"id": "a", "postion": [1, 2]}]})"));
  tw->scenes().LoadScene("Bad");
  tw.Step();
  EXPECT_EQ(tw->scenes().activeScene().name, "First");
  EXPECT_NE(tw->Find("Plain"), nullptr);
  for (const char* problem :
       {"scene Bad: object \"a\" (A), component Counter, field count: expected a whole number",
        "scene Bad: object \"a\" (A), component Oven: unknown component type",
        "scene Bad: object \"a\": the id is used twice"})
    EXPECT_TRUE(tw->log().Contains(problem)) << problem;
}

TEST_F(Scenes, PrefabsWithOverridesAndInnerReferences) {
  tw.resources().AddPrefab("Prefabs/Pair", nlohmann::json::parse(R"({"objects": [
    {"id": "root", "name": "Pair", "components": [{"type": "Counter", "count": 1,
                                                  "buddy": {"ref": "child"}}]},
    {"id": "child", "name": "Child", "parent": "root", "components": [{"type": "Counter"}]}]})"));
  tw.LoadSceneText("S", R"({"objects": [
    {"id": "p", "prefab": "Prefabs/Pair", "name": "Left", "position": [1, 2, 0],
     "set": {"Counter": {"count": 5}, "child/Counter": {"buddy": {"ref": "q"}}}},
    {"id": "q", "name": "Right", "components": [{"type": "Counter", "buddy": {"ref": "p/child"}}]}]})");
  auto& left = tw.Object("Left");
  auto* c = left.GetComponent<Counter>();
  EXPECT_EQ(c->count, 5);
  EXPECT_EQ(c->buddy.get(), left.FindChild("Child"));
  EXPECT_EQ(left.FindChild("Child")->GetComponent<Counter>()->buddy.get(), &tw.Object("Right"));
  EXPECT_EQ(tw.Object("Right").GetComponent<Counter>()->buddy.get(), left.FindChild("Child"));
  EXPECT_FLOAT_EQ(left.FindChild("Child")->transform().position().x, 1);

  // Made at run time as well, each copy with its own inner references.
  auto& copy = tw->Instantiate("Prefabs/Pair");
  EXPECT_EQ(copy.GetComponent<Counter>()->buddy.get(), copy.FindChild("Child"));
  EXPECT_THROW(tw->Instantiate("Prefabs/Missing"), engine::SceneError);
  EXPECT_THROW(tw->Instantiate("../secrets"), engine::SceneError);
}

TEST_F(Scenes, CallsByNameConvertArgumentsAndReportUnknownOperations) {
  tw.LoadSceneText("S", R"({"objects": [{"id": "c", "name": "C",
      "components": [{"type": "Counter"}, {"type": "Counter"}]}]})");
  auto& object = tw.Object("C");
  auto* counter = object.GetComponent<Counter>();
  EXPECT_TRUE(counter->Call("Add", 2.0f));
  EXPECT_FALSE(counter->Call("Add", 2.5f));
  EXPECT_FALSE(counter->Call("Add", std::string("two")));
  EXPECT_TRUE(counter->Call("Say", std::string("hello")));
  EXPECT_EQ(counter->count, 2);
  EXPECT_EQ(counter->last, "hello");
  EXPECT_EQ(object.SendMessage("Bump"), 2);  // every component with the operation runs it
  EXPECT_EQ(object.SendMessage("Missing"), 0);
  EXPECT_FALSE(counter->Call("Missing"));
  EXPECT_TRUE(tw->log().Contains("no operation 'Missing' on Counter of 'C'"));
}

}  // namespace
