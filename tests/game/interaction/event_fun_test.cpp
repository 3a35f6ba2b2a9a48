// Step actions called by name from animation events and buttons: revealing a row of
// sprites, the fade, the character, the oven, the small switches and the hand-over.
#include "game/interaction/event_fun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "game/interaction/trigger_script.h"
#include "game/state/run.h"
#include "platform/engine/animator.h"
#include "platform/engine/audio.h"
#include "platform/engine/particles.h"
#include "platform/engine/physics.h"
#include "platform/engine/prefs.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui.h"
#include "tests/support/game_world.h"

namespace {

using json = nlohmann::json;
using engine::Vector3;
using game::EventFun;

// nlohmann::json turns a brace list of pairs that each start with a string into an object, so this
// gives {"ref": id}. The id is the one written in the scene, and a list field takes several of
// these in an inner brace list, as in {Ref("egg0"), Ref("egg1")}.
json Ref(const char* id) {
  return {{"ref", id}};
}

// The extra pair of braces after "components" matters: it makes an array holding one component
// object, where one pair fewer would merge type and enabled into a plain object. The object gets
// no name of its own, so the tests look it up by its id.
json Renderer(const char* id, bool enabled = true) {
  return {{"id", id}, {"components", {{{"type", "SpriteRenderer"}, {"enabled", enabled}}}}};
}

// An EventFun object "events" with these fields, and the other objects of the scene.
json EventScene(json fields, json objects = json::array()) {
  // fields is a copy, so adding the type leaves the caller's value as it was.
  fields["type"] = "EventFun";
  objects.push_back({{"id", "events"}, {"components", {fields}}});
  return {{"objects", objects}};
}

// The component is looked up anew on every call, so after a second LoadScene this gives the new
// scene's EventFun. The pointer is dereferenced unchecked: the loaded scene must hold an "events"
// object as EventScene builds it.
EventFun& Events(testing_support::TestWorld& tw) {
  return *tw.Object("events").GetComponent<EventFun>();
}

// Reads the renderer's own switch, not whether the object is active. Where a whole object is
// switched, the tests ask Find instead.
bool Enabled(testing_support::TestWorld& tw, const char* name) {
  return tw.Object(name).GetComponent<engine::SpriteRenderer>()->enabled();
}

// The number of revealed sprites belongs to the world and not to the component: it runs 0, 1, 2, 3
// over the calls and is 0 again once another scene is loaded. The objects in the other lists start
// in the state opposite to the expected one, so the first call has to change them.
TEST(EventFunMilk, RevealsTheRowInOrderAndEachSceneStartsAgain) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  const json states = {{{"name", "Pour"}, {"length", 1}}};
  tw.LoadScene(
      "Scene4",
      EventScene(
          {{"listofsp_count", {Ref("egg0"), Ref("egg1"), Ref("egg2")}},
           {"listofbc_true", {Ref("jar"), Ref("plain")}},
           {"listofsp_true", {Ref("shown")}},
           {"listofsp_false", {Ref("hidden")}},
           {"listofbtn_true", {Ref("btn")}},
           {"listofanime_true", {Ref("anim")}},
           {"listofobj_true", {Ref("later")}}},
          {Renderer("egg0", false),
           Renderer("egg1", false),
           Renderer("egg2", false),
           Renderer("shown", false),
           Renderer("hidden"),
           {{"id", "jar"},
            {"components",
             {{{"type", "BoxCollider"}, {"size", {1, 1, 0}}, {"enabled", false}},
              {{"type", "Scale_script"}}}}},
           {{"id", "plain"}},
           {{"id", "btn"}, {"components", {{{"type", "Button"}, {"interactable", false}}}}},
           {{"id", "anim"},
            {"components", {{{"type", "Animator"}, {"enabled", false}, {"states", states}}}}},
           {{"id", "later"}, {"active", false}}}));
  // Paused by hand, so that milk_fun has something to resume when it enables the jar's collider.
  // "plain" stands in the same list with neither a collider nor a Scale_script, so the call also
  // has to get past an entry that lacks both.
  auto jarTween = tw->tweens().MoveLocalZ(tw.Object("jar"), 1, {.duration = 100});
  jarTween.Pause();

  // True means that the named action was called, not that a sprite appeared: the fourth call
  // further down reveals nothing and returns true as well.
  ASSERT_TRUE(Events(tw).Call("milk_fun"));
  EXPECT_TRUE(Enabled(tw, "egg0"));
  EXPECT_FALSE(Enabled(tw, "egg1"));
  EXPECT_EQ(EventFun::count(tw.world()), 1);
  EXPECT_TRUE(tw.Object("jar").GetComponent<engine::BoxCollider>()->enabled());
  EXPECT_FALSE(jarTween.paused());
  EXPECT_TRUE(Enabled(tw, "shown"));
  EXPECT_FALSE(Enabled(tw, "hidden"));
  EXPECT_TRUE(tw.Object("btn").GetComponent<engine::Button>()->interactable);
  EXPECT_TRUE(tw.Object("anim").GetComponent<engine::Animator>()->enabled());
  // "later" was loaded inactive, and Find is used here as the test for an active object.
  EXPECT_NE(tw->Find("later"), nullptr);

  ASSERT_TRUE(Events(tw).Call("milk_fun"));
  ASSERT_TRUE(Events(tw).Call("milk_fun"));
  EXPECT_TRUE(Enabled(tw, "egg1"));
  EXPECT_TRUE(Enabled(tw, "egg2"));
  EXPECT_EQ(EventFun::count(tw.world()), 3);
  // One log entry for each sprite revealed. The text is matched as written, so rewording the
  // message in the action breaks this count.
  EXPECT_EQ(tw->log().Count("i m in egg"), 3u);
  // One call more than the row holds: nothing to reveal, a warning, the count stays.
  ASSERT_TRUE(Events(tw).Call("milk_fun"));
  EXPECT_EQ(EventFun::count(tw.world()), 3);
  EXPECT_EQ(tw->log().Count("i m in egg"), 3u);
  EXPECT_TRUE(tw->log().Contains("count sprites are shown already"));

  // The same world is kept on purpose, so a reset can come only from loading the scene. A count
  // left at 3 would lie beyond this row of two, and cream0 would stay hidden.
  tw.LoadScene("Scene5", EventScene({{"listofsp_count", {Ref("cream0"), Ref("cream1")}}},
                                    {Renderer("cream0", false), Renderer("cream1", false)}));
  EXPECT_EQ(EventFun::count(tw.world()), 0);
  ASSERT_TRUE(Events(tw).Call("milk_fun"));
  EXPECT_TRUE(Enabled(tw, "cream0"));
  EXPECT_FALSE(Enabled(tw, "cream1"));
}

TEST(EventFunFade, EachSpriteRunsTheFullCourseBeforeTheNext) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  const auto faded = [](const char* id) {
    // The red start makes the first pass visible: it adds 0 to the alpha, but turns red, green and
    // blue to white.
    return json{{"id", id},
                {"components", {{{"type", "SpriteRenderer"}, {"color", {1, 0, 0, 0}}}}}};
  };
  tw.LoadScene("Scene5", EventScene({{"listofalpha_inc", {Ref("icing"), Ref("sprinkles")}}},
                                    {faded("icing"), faded("sprinkles")}));
  auto& icing = *tw.Object("icing").GetComponent<engine::SpriteRenderer>();
  auto& sprinkles = *tw.Object("sprinkles").GetComponent<engine::SpriteRenderer>();
  // Taken before the call, because the first pass runs inside it and belongs to the measured
  // course.
  const double start = tw->time().time();
  ASSERT_TRUE(Events(tw).Call("fade_fun"));
  EXPECT_EQ(icing.color, (engine::Color{1, 1, 1, 0}));  // first pass at once, adding 0

  // The steps add up: transparent to opaque after about 20 passes of 0.08 s.
  tw.StepSeconds(1.55);
  // 1.55 s is a little over 19 waits of 0.08 s, so with the immediate first pass some 20 passes
  // have run and the alpha is just short of 1. The next 0.2 s add two or so and carry it over.
  EXPECT_GT(icing.color.a, 0.5f);
  EXPECT_LT(icing.color.a, 1);
  tw.StepSeconds(0.2);
  EXPECT_GE(icing.color.a, 1);

  // About 200 passes in all before the next sprite starts.
  tw.StepSeconds(8);
  EXPECT_EQ(sprinkles.color, (engine::Color{1, 0, 0, 0}));
  // The message marks the end of one sprite's course, and the next sprite makes its first pass in
  // the same frame, which is why its colour can be checked right after this wait.
  ASSERT_TRUE(tw.StepUntil([&] { return tw->log().Contains("i m in color"); }, 60 * 20));
  const double firstDone = tw->time().time() - start;
  // 200 passes of 0.08 s make 16 s. The upper bound leaves room for waits that end on a frame and
  // not exactly on time: 200 waits of five frames at 60 a second would take 16.7 s.
  EXPECT_GT(firstDone, 15.9);
  EXPECT_LT(firstDone, 17.0);
  // The alpha is not held at 1. The increments grow from pass to pass and go on adding up after
  // the sprite is opaque; steps rising by 0.005 a pass, for example, sum to 99.5 over 200 passes.
  EXPECT_GT(icing.color.a, 90);
  EXPECT_EQ(sprinkles.color, (engine::Color{1, 1, 1, 0}));  // its first pass, adding 0

  ASSERT_TRUE(tw.StepUntil([&] { return tw->log().Count("i m in color") == 2; }, 60 * 20));
  EXPECT_NEAR(tw->time().time() - start, 2 * firstDone, 0.2);
  EXPECT_GT(sprinkles.color.a, 90);
  // One more second shows that nothing starts again after the last sprite in the list.
  tw.StepSeconds(1);
  EXPECT_EQ(tw->log().Count("i m in color"), 2u);
}

TEST(EventFunCharacter, MovesOnlyForANonZeroHeightThenPlaysTheState) {
  struct Case {
    engine::Vector2 pos;
    Vector3 at;
  };
  // Only y decides: {2, 0} has a zero y, so its x of 2 is ignored and the spot stays at (7, 7, 0),
  // while {0, 2} moves it to (0, 2, 0). The state is played in both cases.
  for (const Case& c : {Case{{2, 0}, {7, 7, 0}}, Case{{0, 2}, {0, 2, 0}}}) {
    SCOPED_TRACE(c.pos.x);
    testing_support::TestWorld tw{testing_support::GameWorldOptions()};
    const json states = {{{"name", "Idle"}, {"length", 1}}, {{"name", "Hop"}, {"length", 1}}};
    tw.LoadScene(
        "Scene8",
        EventScene(
            {{"pos", {c.pos.x, c.pos.y}}, {"char_posobj", Ref("spot")}, {"obj_anime", Ref("kid")}},
            {{{"id", "spot"}, {"position", {7, 7, 0}}},
             {{"id", "kid"},
              {"components", {{{"type", "Animator"}, {"enabled", false}, {"states", states}}}}}}));
    ASSERT_TRUE(Events(tw).Call("char_fun", std::string("Hop")));
    EXPECT_EQ(tw.Object("spot").transform().localPosition, c.at);
    auto& kid = *tw.Object("kid").GetComponent<engine::Animator>();
    EXPECT_TRUE(kid.enabled());
    EXPECT_EQ(kid.currentState(), "Hop");
  }
}

TEST(EventFunOven, StopsTheSoundAndHidesTheHandsAndLeavesOnlyOnOne) {
  // scene_name is set for both values, so a difference in the active scene at the end can come
  // only from the argument. The sound and the hand are dealt with either way.
  for (int i : {0, 1}) {
    SCOPED_TRACE(i);
    testing_support::TestWorld tw{testing_support::GameWorldOptions()};
    tw.resources().AddClip({"Hum", 30.0f, {}});
    tw.LoadScene(
        "Scene5",
        EventScene({{"iCanSmallDeli", Ref("hum")},
                    {"listofovenhand_false", {Ref("hand")}},
                    {"scene_name", "Scene6"}},
                   {{{"id", "hum"}, {"components", {{{"type", "AudioSource"}, {"clip", "Hum"}}}}},
                    Renderer("hand")}));
    // The target has to be known to the world before the action asks for it. An empty scene is
    // enough, as the test reads nothing but its name.
    tw->scenes().AddScene("Scene6", json{{"objects", json::array()}});
    auto& hum = *tw.Object("hum").GetComponent<engine::AudioSource>();
    ASSERT_TRUE(hum.isPlaying());
    ASSERT_TRUE(Events(tw).Call("oven_flag", i));
    EXPECT_FALSE(hum.isPlaying());
    EXPECT_EQ(tw->Find("hand"), nullptr);
    // The two waits bracket the change of scene: still in Scene5 after 1.9 s, and in Scene6 by 2.9
    // s when the argument was 1.
    tw.StepSeconds(1.9);
    EXPECT_EQ(tw->scenes().activeScene().name, "Scene5");
    tw.StepSeconds(1.0);
    EXPECT_EQ(tw->scenes().activeScene().name, i == 1 ? "Scene6" : "Scene5");
  }
}

TEST(EventFunNext, LeavesForTheBatterScene3Point2SecondsLaterFromAnyScene) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  tw.LoadScene(
      "Scene7",
      EventScene({{"listofsp_nxtfalse", {Ref("arrow")}}, {"nxt_particle", Ref("own")}},
                 {Renderer("arrow"),
                  {{"id", "own"},
                   {"components",
                    {{{"type", "ParticleSystem"}, {"playOnAwake", false}, {"loop", true}}}}}}));
  tw->scenes().AddScene("LoadingInGame", json{{"objects", json::array()}});
  // A value other than 0, so that the reset by nxt_fun shows.
  game::TriggerScript::val(tw.world()) = 6;
  ASSERT_TRUE(Events(tw).Call("nxt_fun"));
  EXPECT_FALSE(Enabled(tw, "arrow"));
  EXPECT_EQ(game::TriggerScript::val(tw.world()), 0);
  tw.StepSeconds(1.6);
  EXPECT_TRUE(tw.Object("own").GetComponent<engine::ParticleSystem>()->isPlaying());
  // The waits add up to 3.1 s here and to 3.3 s after the next one, on either side of the 3.2 s
  // delay.
  tw.StepSeconds(1.5);
  EXPECT_EQ(tw->scenes().activeScene().name, "Scene7");
  tw.StepSeconds(0.2);
  EXPECT_EQ(tw->scenes().activeScene().name, "LoadingInGame");
  // The loading scene is empty here, so the world stays in it and the scene it was asked to open
  // next can still be read.
  EXPECT_EQ(game::Run::Of(tw.world()).sceneToBeLoad, "Scene3");
}

TEST(EventFunActions, SmallSwitchesByName) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  tw.resources().AddClip({"Ding", 2.0f, {}});
  const json states = {{{"name", "Idle"}, {"length", 1}}};
  tw.LoadScene(
      "Scene5",
      EventScene(
          {{"preference_name", "s5btn"},
           {"listofmove_obj", Ref("tray")},
           {"listofmove_obj2", Ref("plate")},
           {"move_distance", {1, 2}},
           {"move_distance2", {-3, 4}},
           {"listofobj_false", {Ref("crate")}},
           {"listofaudio", {Ref("ding")}},
           {"listofanime_false", {Ref("mixer")}}},
          {{{"id", "tray"}, {"position", {9, 9, 9}}},
           {{"id", "plate"}, {"position", {9, 9, 9}}},
           {{"id", "sugarObj"}, {"position", {9, 9, 9}}},
           {{"id", "crate"}},
           {{"id", "ding"},
            {"components", {{{"type", "AudioSource"}, {"clip", "Ding"}, {"playOnAwake", false}}}}},
           {{"id", "mixer"}, {"components", {{{"type", "Animator"}, {"states", states}}}}}}));
  auto& events = Events(tw);

  ASSERT_TRUE(events.Call("pref_storefun"));
  EXPECT_TRUE(tw->log().Contains("i m in store pos"));
  EXPECT_EQ(tw->prefs().GetInt("s5btn"), 1);

  game::TriggerScript::val(tw.world()) = 5;
  ASSERT_TRUE(events.Call("move_fun"));
  EXPECT_EQ(game::TriggerScript::val(tw.world()), 0);
  // move_distance is a target and not an offset: from (9, 9, 9) the tray lands on (1, 2, 0), with
  // z set to 0 as well.
  EXPECT_EQ(tw.Object("tray").transform().localPosition, Vector3(1, 2, 0));
  EXPECT_EQ(tw.Object("plate").transform().localPosition, Vector3(-3, 4, 0));

  // The sugar moves only when the flag is set.
  ASSERT_TRUE(events.Call("move_fun2"));
  // No field refers to sugarObj, so move_fun2 reaches it by its name; renaming the object would
  // break the step. Once the flag is set it gets the same move_distance as the tray.
  EXPECT_EQ(tw.Object("sugarObj").transform().localPosition, Vector3(9, 9, 9));
  events.obj_flag = true;
  ASSERT_TRUE(events.Call("move_fun2"));
  EXPECT_EQ(tw.Object("sugarObj").transform().localPosition, Vector3(1, 2, 0));

  ASSERT_TRUE(events.Call("obj_false"));
  EXPECT_EQ(tw->Find("crate"), nullptr);
  ASSERT_TRUE(events.Call("sound_fun"));
  EXPECT_TRUE(tw.Object("ding").GetComponent<engine::AudioSource>()->isPlaying());
  ASSERT_TRUE(events.Call("animator_falsefun"));
  EXPECT_FALSE(tw.Object("mixer").GetComponent<engine::Animator>()->enabled());

  // With nothing to move, the counter is left alone.
  events.listofmove_obj.Reset();
  events.listofmove_obj2.Reset();
  game::TriggerScript::val(tw.world()) = 5;
  ASSERT_TRUE(events.Call("move_fun"));
  EXPECT_EQ(game::TriggerScript::val(tw.world()), 5);
}

}  // namespace
