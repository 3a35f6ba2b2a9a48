// Object lifecycle: creation order, inactive-at-load objects, activation, destruction and
// dead handles.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

using engine::Component;
using engine::GameObject;

// Records every callback it receives into a shared journal.
class Recorder : public Component {
 public:
  // Static, so all Recorders write to one list and the order between objects can be compared. It
  // must point at a list before any Recorder gets a callback, because Note uses it unchecked.
  static std::vector<std::string>* journal;
  std::string label;
  void Note(const std::string& what) { journal->push_back(label + "." + what); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Ping() { Note("Ping"); }
};
std::vector<std::string>* Recorder::journal = nullptr;

// Holds a reference to another object.
class Holder : public Component {
 public:
  engine::Ref<GameObject> other;
  engine::Ref<Recorder> recorder;
};

// Once armed, destroys its target during its own Update.
class Destroyer : public Component {
 public:
  engine::Ref<Recorder> target;
  // Loading a scene through the harness already runs a frame, so an armed Destroyer would strike
  // before the test had cleared its journal. Tests set this by hand after the load; it is not
  // registered as a scene field.
  bool armed = false;
  void Update() override {
    // The live() check matters from the next frame on: the target is dead by then, and an armed
    // Destroyer must not destroy it twice.
    if (armed && target.live()) world().Destroy(*target);
  }
};

// The names given here are the ones the scene texts use for "type" and for the components'
// members.
void RegisterTypes(engine::Registry& r) {
  r.Add<Recorder>("Recorder").Field("label", &Recorder::label).Op("Ping", &Recorder::Ping);
  r.Add<Holder>("Holder").Field("other", &Holder::other).Field("recorder", &Holder::recorder);
  r.Add<Destroyer>("Destroyer").Field("target", &Destroyer::target);
}

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { Recorder::journal = &journal; }
  void TearDown() override { Recorder::journal = nullptr; }
  std::vector<std::string> journal;
  testing_support::TestWorld tw{{.registerTypes = RegisterTypes}};
};

// Three cases in one scene: an active root, an object that starts inactive, and a child. The same
// {"ref": "b"} fills both fields of Holder, once as the object and once as the Recorder on it,
// according to the field's type.
constexpr const char* kScene = R"({"objects": [
  {"id": "a", "components": [{"type": "Recorder", "label": "A"}]},
  {"id": "b", "active": false, "components": [{"type": "Recorder", "label": "B"}]},
  {"id": "c", "parent": "a", "components": [{"type": "Recorder", "label": "C"},
                                           {"type": "Holder", "other": {"ref": "b"},
                                            "recorder": {"ref": "b"}}]}
]})";

TEST_F(Lifecycle, LoadOrderThenStartBeforeFirstUpdateAndInactiveObjectsWait) {
  tw.LoadSceneText("S", kScene);
  // Awake and OnEnable run as a pair for one object before the next object gets its own. Start
  // waits until all of them are awake, and every Start comes before the first Update.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable", "C.Awake", "C.OnEnable",
                                               "A.Start", "C.Start", "A.Update", "C.Update"}));
  journal.clear();
  tw.Object("a").world().Find("a");
  // The inactive object is reached through a reference, which is live even though b has not been
  // awakened.
  auto* holder = tw.Object("c").GetComponent<Holder>();
  ASSERT_TRUE(holder->other.live());
  holder->other->SetActive(true);
  // The postponed Awake runs inside SetActive itself, while Start is left for the next frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"B.Awake", "B.OnEnable"}));
  journal.clear();
  tw.Step();
  // B updates between A and C, its place in the file, although it woke last.
  EXPECT_EQ(journal, (std::vector<std::string>{"B.Start", "A.Update", "B.Update", "C.Update"}));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesChildrenAtOnce) {
  tw.LoadSceneText("S", kScene);
  journal.clear();
  tw.Object("a").SetActive(false);
  // The child is disabled without its own flag being touched, parent first. Neither is destroyed.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.OnDisable", "C.OnDisable"}));
  journal.clear();
  tw.Step();
  EXPECT_TRUE(journal.empty());
  // Find passes over an object whose parent is inactive.
  EXPECT_EQ(tw->Find("c"), nullptr);
}

TEST_F(Lifecycle, DestroyTakesEffectAtOnceAndHandlesGoDead) {
  tw.LoadSceneText("S", kScene);
  auto* holder = tw.Object("c").GetComponent<Holder>();
  engine::Ref<GameObject> a(&tw.Object("a"));
  journal.clear();
  tw->Destroy(*a);
  // Disabling goes from parent to child and destruction from child to parent, so a child's
  // OnDestroy comes before its parent's. All of it happens inside Destroy, with no frame in
  // between.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"A.OnDisable", "C.OnDisable", "C.OnDestroy", "A.OnDestroy"}));
  EXPECT_FALSE(a.live());
  // Using a dead handle throws instead of reaching into the destroyed object.
  EXPECT_THROW(a->name(), engine::DeadReferenceError);
  EXPECT_TRUE(holder->other.live());  // b is not a child of a
  journal.clear();
  tw.Step(2);
  EXPECT_TRUE(journal.empty());
}

constexpr const char* kRow = R"({"objects": [
  {"id": "a", "components": [{"type": "Recorder", "label": "A"}]},
  {"id": "b", "components": [{"type": "Recorder", "label": "B"}]},
  {"id": "c", "components": [{"type": "Recorder", "label": "C"}]},
  {"id": "d", "components": [{"type": "Recorder", "label": "D"}]},
  {"id": "e", "components": [{"type": "Recorder", "label": "E"}]}
]})";

// The hook lists free places when components leave and reuse them for newcomers: Update
// still runs in attach order, newcomers last, on every frame after the removal.
TEST_F(Lifecycle, UpdateKeepsAttachOrderAfterRemovalsAndNewcomers) {
  tw.LoadSceneText("S", kRow);
  // Two kinds of removal: here b loses only its Recorder and stays in the scene, while the next
  // line destroys d as a whole.
  tw->Destroy(*tw.Object("b").GetComponent<Recorder>());
  tw->Destroy(tw.Object("d"));
  // A2 sits on the first object but was attached after E, so it must update after E. That tells
  // attach order from object order.
  auto& late = tw.Object("a").AddComponent<Recorder>();
  late.label = "A2";
  auto& made = tw->CreateObject("f");
  made.AddComponent<Recorder>().label = "F";
  // Drops what the load, the removals and the additions noted, leaving only the frames below.
  journal.clear();
  const std::vector<std::string> updates = {"A.Update", "C.Update", "E.Update", "A2.Update",
                                            "F.Update"};
  tw.Step();
  // The newcomers' Starts appear in their first frame only; the loop then expects the same updates
  // without them.
  std::vector<std::string> first = {"A2.Start", "F.Start"};
  first.insert(first.end(), updates.begin(), updates.end());
  EXPECT_EQ(journal, first);
  for (int frame = 1; frame < 3; ++frame) {
    journal.clear();
    tw.Step();
    EXPECT_EQ(journal, updates) << "frame " << frame;
  }
}

// A component destroyed during the Update pass by one before it is not updated in that pass,
// and the ones after it still are.
TEST_F(Lifecycle, ComponentDestroyedDuringUpdateIsSkippedAndTheRestRun) {
  tw.LoadSceneText("S", R"({"objects": [
    {"id": "a", "components": [{"type": "Recorder", "label": "A"}]},
    {"id": "b", "components": [{"type": "Recorder", "label": "B"},
                               {"type": "Destroyer", "target": {"ref": "c"}}]},
    {"id": "c", "components": [{"type": "Recorder", "label": "C"}]},
    {"id": "d", "components": [{"type": "Recorder", "label": "D"}]},
    {"id": "e", "components": [{"type": "Recorder", "label": "E"}]}
  ]})");
  tw.Object("b").GetComponent<Destroyer>()->armed = true;
  journal.clear();
  tw.Step();
  // Both components of b take their turn before c: the Recorder notes B.Update, then the Destroyer
  // removes C's Recorder on the spot. C's last two callbacks therefore fall in the middle of the
  // pass, and no C.Update follows.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Update", "B.Update", "C.OnDisable", "C.OnDestroy",
                                               "D.Update", "E.Update"}));
}

TEST_F(Lifecycle, SceneFileErrorNamesItsPlace) {
  // The text is valid JSON, so adding the scene and asking for it both succeed. The bad reference
  // shows during the step: the scene does not become active, and the log names the scene, object,
  // component and field.
  tw->scenes().AddScene("Broken", nlohmann::json::parse(R"({"objects": [
    {"id": "x", "name": "Box", "components": [{"type": "Holder", "other": {"ref": "nope"}}]}]})"));
  ASSERT_TRUE(tw->scenes().LoadScene("Broken"));
  tw.Step();
  EXPECT_NE(tw->scenes().activeScene().name, "Broken");
  EXPECT_TRUE(
      tw->log().Contains("scene Broken: object \"x\" (Box), component Holder, field other: no "
                         "object with id \"nope\""));
}

}  // namespace

namespace {

// What game code keeps for the life of its world.
struct Tally {
  // A default other than 0 lets the test tell a properly constructed state from zeroed memory.
  int count = 7;
  std::vector<std::string> seen;
};

TEST(WorldState, EachWorldKeepsItsOwnStateAndItsOwnSingletons) {
  // Held by pointer so that this world can be destroyed in mid-test while the second lives on.
  auto first = std::make_unique<testing_support::TestWorld>();
  Tally& tally = (*first)->state<Tally>();
  EXPECT_EQ(tally.count, 7) << "made on first use, with its defaults";
  tally.count = 3;
  tally.seen.push_back("first");
  EXPECT_EQ(&(*first)->state<Tally>(), &tally) << "one of each type";

  testing_support::TestWorld second;
  EXPECT_EQ(second->state<Tally>().count, 7) << "a new world starts afresh";
  EXPECT_EQ((*first)->state<Tally>().seen, std::vector<std::string>{"first"});

  // A singleton's handle counts only in its own world.
  auto& object = (*first)->CreateObject("Manager");
  const engine::Ref<Component> instance(&object.AddComponent<Component>());
  EXPECT_EQ(engine::InstanceIn(instance, first->world()), instance.get());
  EXPECT_EQ(engine::InstanceIn(instance, second.world()), nullptr);
  // The component goes with its world. The handle must then read as dead, and asking for it in the
  // other world must still give null.
  first.reset();
  EXPECT_EQ(engine::InstanceIn(instance, second.world()), nullptr);
  EXPECT_FALSE(instance.live());
}

}  // namespace
