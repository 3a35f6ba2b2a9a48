// The World: object lifecycle, destruction, lookups and the frame.
#include "platform/engine/world.h"

#include <algorithm>
#include <bit>

#include "platform/engine/animator.h"
#include "platform/engine/audio.h"
#include "platform/engine/camera.h"
#include "platform/engine/gui.h"
#include "platform/engine/input.h"
#include "platform/engine/particles.h"
#include "platform/engine/physics.h"
#include "platform/engine/pointer.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;
// How many hook-list places ahead a pass asks for a component's memory.
constexpr std::size_t kHookPrefetch = 8;
// A hook slot keeps its runnable flag in the component pointer's lowest bit.
static_assert(alignof(Component) >= 2);

constexpr int HookIndex(Hook hook) {
  return std::countr_zero(static_cast<std::uint32_t>(hook));
}

// A component's callback; an error thrown by it is logged and the frame goes on, so one
// faulty component never stops the game.
template <class F>
void Guarded(Log& log, Component& c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    log.Error(std::string(what) + " of " + std::string(c.typeName()) + " on '" +
              c.gameObject().name() + "' failed: " + e.what());
  }
}
}  // namespace

float Random::Range(float min, float max) {
  if (!(max > min)) return min;
  return std::uniform_real_distribution<float>(min, max)(engine_);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  return std::uniform_int_distribution<int>(min, max - 1)(engine_);
}

float Random::value() {
  return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_);
}

World::World(const Registry& registry, Resources& resources, Backend& backend, WorldOptions options)
    : registry_(registry),
      resources_(resources),
      backend_(backend),
      options_(std::move(options)),
      random_(options_.seed),
      scheduler_(time_, log_),
      routines_(time_, log_) {
  prefs_ = std::make_unique<PrefStore>(options_.dataDir / "prefs.json", log_, options_.prefsSync);
  prefsWrites_ = backgroundWork_.Subscribe([this] { prefs_->WaitUntilWritten(); });
  scenes_ = std::make_unique<SceneManager>(*this);
  input_ = std::make_unique<Input>(*this);
  physics_ = std::make_unique<Physics>(*this);
  cameras_ = std::make_unique<Cameras>(*this);
  ui_ = std::make_unique<Ui>(*this);
  pointer_ = std::make_unique<PointerRouter>(*this);
  tweens_ = std::make_unique<Tweens>(*this);
  secondTweens_ = std::make_unique<Tweens>(*this);
  animators_ = std::make_unique<Animators>();
  particles_ = std::make_unique<Particles>();
  audio_ = std::make_unique<Audio>();
  renderers_ = std::make_unique<Renderers>(*this);
  gui_ = std::make_unique<ImmediateGui>(*this);
  // The asset entries the loader refused, once, before the game says anything else.
  for (const auto& problem : resources_.problems()) log_.Warning(problem);
}

World::~World() {
  Shutdown();
  // Tear down without callbacks: the game is gone, only memory is returned. Routines go
  // first (their frames may hold references), then the objects, while the services they
  // may have subscribed to still exist.
  routines_.Clear();
  Release(objects_);
  Release(detached_);
  graveyard_.clear();
  deadComponents_.clear();
}

void World::Release(std::vector<std::unique_ptr<GameObject>>& objects) {
  for (auto& o : objects)
    for (auto& c : o->components_)
      if (c->alive()) c->OnDetach();
  objects.clear();
}

void World::DiscardDetached(const std::vector<GameObject*>& created) {
  std::vector<std::unique_ptr<GameObject>> discarded;
  for (GameObject* o : created) {
    if (!IsDetached(*o)) continue;
    // They are freed now, in the middle of a frame: the hook lists, which took their
    // components in when they were made, must not reach them again.
    for (const auto& c : o->components_) {
      Unhook(*c);
      routines_.StopAll(*c);
    }
    discarded.push_back(std::move(detached_[o->detachedSlot_]));
  }
  CompactDetached();
  NoteHierarchyChanged();
  Release(discarded);
}

bool World::IsDetached(const GameObject& o) const {
  return !o.adopted_ && o.detachedSlot_ < detached_.size() &&
         detached_[o.detachedSlot_].get() == &o;
}

void World::CompactDetached() {
  std::erase(detached_, nullptr);
  for (std::size_t i = 0; i < detached_.size(); ++i)
    detached_[i]->detachedSlot_ = static_cast<std::uint32_t>(i);
}

void World::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  // Quitting: the preferences are on disk when this returns.
  prefs_->Flush();
}

// ---- objects ----

GameObject& World::CreateObject(std::string name, GameObject* parent) {
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  auto& ref = *object;
  ref.adopted_ = true;
  ref.scene_ = activeSceneHandle();
  objects_.push_back(std::move(object));
  if (parent) {
    ref.parent_ = parent;
    parent->children_.push_back(&ref);
  }
  NoteHierarchyChanged();
  ref.RefreshActive(parent ? parent->activeInHierarchy_ : true);
  return ref;
}

GameObject& World::CreateDetached(std::string name) {
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  auto& ref = *object;
  ref.detachedSlot_ = static_cast<std::uint32_t>(detached_.size());
  detached_.push_back(std::move(object));
  return ref;
}

void World::Adopt(const std::vector<GameObject*>& created, int scene) {
  for (auto* o : created) {
    if (!IsDetached(*o)) continue;
    o->adopted_ = true;
    o->scene_ = scene;
    objects_.push_back(std::move(detached_[o->detachedSlot_]));
  }
  CompactDetached();
  NoteHierarchyChanged();
}

void World::ActivateLoaded(const std::vector<GameObject*>& created) {
  // Every flag first, then Awake and OnEnable object by object in file order; a callback
  // that switches another object goes through SetActive as usual.
  for (auto* o : created) {
    bool active = o->adopted_ && o->activeSelf_;
    for (auto* p = o->parent_; p && active; p = p->parent_) active = p->activeSelf_;
    o->activeInHierarchy_ = active;
  }
  NoteHierarchyChanged();
  for (auto* o : created) {
    if (!o->alive() || !o->activeInHierarchy_) continue;
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      if (!o->activeInHierarchy_) break;
      CallAwakeAndEnable(*o->components_[i]);
    }
  }
}

void World::CallAwakeAndEnable(Component& c) {
  if (!c.alive()) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    Guarded(log_, c, "Awake", [&] { c.Awake(); });
  }
  if (c.alive() && c.enabled_ && !c.onEnableCalled_ && c.gameObject_->activeInHierarchy_) {
    c.onEnableCalled_ = true;
    Guarded(log_, c, "OnEnable", [&] { c.OnEnable(); });
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      startQueue_.push_back(&c);
    }
  }
}

void World::NotifyEnabled(Component& c, bool enabled) {
  if (!c.gameObject_->activeInHierarchy_) return;
  if (enabled) {
    CallAwakeAndEnable(c);
  } else if (c.onEnableCalled_) {
    c.onEnableCalled_ = false;
    Guarded(log_, c, "OnDisable", [&] { c.OnDisable(); });
  }
}

void World::NotifyActiveChanged(GameObject& o, bool nowActive) {
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (!c.alive()) continue;
    RefreshRunnable(c);
    if (nowActive) {
      if (!o.activeInHierarchy_) break;
      CallAwakeAndEnable(c);
    } else {
      routines_.StopAll(c);
      if (c.onEnableCalled_) {
        c.onEnableCalled_ = false;
        Guarded(log_, c, "OnDisable", [&] { c.OnDisable(); });
      }
    }
  }
}

Component& World::AddComponent(GameObject& object, const TypeInfo& type) {
  if (!type.create) throw std::logic_error("component type " + type.name + " cannot be created");
  auto component = type.create();
  auto& ref = *component;
  AttachNew(object, std::move(component), &type, type.hooks);
  return ref;
}

const TypeInfo* World::RegisteredType(std::type_index type) const {
  return registry_.Find(type);
}

void World::AttachNew(GameObject& object, std::unique_ptr<Component> component,
                      const TypeInfo* type, std::uint32_t hooks) {
  Component& c = *component;
  c.gameObject_ = &object;
  c.type_ = type;
  c.hooks_ = static_cast<std::uint8_t>(hooks);
  object.components_.push_back(std::move(component));
  if (hooks != 0) {
    std::uint32_t record = static_cast<std::uint32_t>(hookRecords_.size());
    if (freeHookRecords_.empty()) {
      hookRecords_.emplace_back();
    } else {
      record = freeHookRecords_.back();
      freeHookRecords_.pop_back();
    }
    c.hookRecord_ = record + 1;
    for (int k = 0; k < kHookKinds; ++k)
      if (hooks & (1u << k)) {
        hookRecords_[record][k] = static_cast<std::uint32_t>(hooks_[k].size());
        hooks_[k].emplace_back(&c);
      }
  }
  NoteHierarchyChanged();
  c.OnAttach();
  // Added at run time to a live object: created now, as the engine promises.
  if (object.adopted_ && object.activeInHierarchy_) CallAwakeAndEnable(c);
}

void World::DontDestroyOnLoad(GameObject& object) {
  object.root()->kept_ = true;
}

void World::Destroy(GameObject& object, float delay) {
  if (delay > 0) {
    delayedDestroys_.push_back({Ref<Object>(&object), time_.time() + delay});
    return;
  }
  DestroyNow(object);
}

void World::Destroy(Component& component, float delay) {
  if (delay > 0) {
    delayedDestroys_.push_back({Ref<Object>(&component), time_.time() + delay});
    return;
  }
  DestroyComponentNow(component);
}

void World::DestroyComponentNow(Component& c) {
  if (!c.alive()) return;
  if (c.onEnableCalled_) {
    c.onEnableCalled_ = false;
    Guarded(log_, c, "OnDisable", [&] { c.OnDisable(); });
  }
  if (!c.alive()) return;
  if (c.awoken_) Guarded(log_, c, "OnDestroy", [&] { c.OnDestroy(); });
  if (!c.alive()) return;
  c.MarkDead();
  routines_.StopAll(c);
  // Its invocations die with it: the scheduler drops those whose component is gone.
  c.OnDetach();
  Unhook(c);
  NoteHierarchyChanged();
}

void World::Unhook(Component& c) {
  // A queued one stays in the start queue (which skips the dead) until the end of the frame.
  hookListsDirty_ = true;
  if (c.hookRecord_ == 0) return;
  const std::uint32_t record = c.hookRecord_ - 1;
  for (int k = 0; k < kHookKinds; ++k)
    if (c.hooks_ & (1u << k)) hooks_[k][hookRecords_[record][k]] = {};
  freeHookRecords_.push_back(record);
  c.hookRecord_ = 0;
  c.hooks_ = 0;
}

void World::RefreshRunnable(Component& c) {
  if (c.hookRecord_ == 0) return;
  const bool runnable = c.started_ && c.enabled_ && c.alive() && c.gameObject_->activeInHierarchy_;
  const auto& places = hookRecords_[c.hookRecord_ - 1];
  for (int k = 0; k < kHookKinds; ++k)
    if (c.hooks_ & (1u << k)) hooks_[k][places[k]].SetRunnable(runnable);
}

void World::DestroyNow(GameObject& object) {
  if (!object.alive() || object.destroying_) return;
  // OnDisable through the whole subtree first, then OnDestroy, children before parents.
  object.destroying_ = true;
  object.RefreshActive(false);
  std::vector<GameObject*> subtree{&object};
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    for (auto* child : subtree[i]->children_) {
      child->destroying_ = true;
      child->RefreshActive(false);
      subtree.push_back(child);
    }
  }
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* o = *it;
    for (std::size_t i = 0; i < o->components_.size(); ++i) DestroyComponentNow(*o->components_[i]);
    o->MarkDead();
  }
  if (object.parent_) {
    std::erase(object.parent_->children_, &object);
    object.parent_ = nullptr;
  }
  NoteHierarchyChanged();
  hookListsDirty_ = true;
}

void World::RunDelayedDestroys() {
  const double now = time_.time() + kTimeEpsilon;
  std::vector<Ref<Object>> due;
  std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) {
    if (!d.target.live()) return true;
    if (d.due > now) return false;
    due.push_back(d.target);
    return true;
  });
  for (auto& r : due) {
    Object* o = r.get();
    if (!o) continue;
    if (auto* go = dynamic_cast<GameObject*>(o))
      DestroyNow(*go);
    else if (auto* c = dynamic_cast<Component*>(o))
      DestroyComponentNow(*c);
  }
}

void World::DestroySceneObjects() {
  const std::size_t n = objects_.size();
  for (std::size_t i = 0; i < n; ++i) {
    GameObject* o = objects_[i].get();
    if (o->alive() && !o->parent_ && !o->kept_) DestroyNow(*o);
  }
}

void World::FreeDestroyed() {
  if (!hookListsDirty_) return;
  hookListsDirty_ = false;
  CompactHookLists();
  std::erase_if(startQueue_, [](const Component* c) { return c && !c->alive(); });
  for (auto& o : objects_) {
    if (!o->alive()) continue;
    auto& comps = o->components_;
    for (auto& c : comps)
      if (!c->alive()) deadComponents_.push_back(std::move(c));
    std::erase(comps, nullptr);
  }
  for (auto& o : objects_)
    if (!o->alive()) graveyard_.push_back(std::move(o));
  std::erase(objects_, nullptr);
  deadComponents_.clear();
  graveyard_.clear();
}

void World::CompactHookLists() {
  // In order, so the hooks keep running in attach order; each moved component learns its
  // new place.
  for (int k = 0; k < kHookKinds; ++k) {
    auto& list = hooks_[k];
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const HookSlot slot = list[i];
      if (!slot.component()) continue;
      hookRecords_[slot.component()->hookRecord_ - 1][k] = static_cast<std::uint32_t>(kept);
      list[kept++] = slot;
    }
    list.resize(kept);
  }
}

GameObject& World::Instantiate(const Prefab& prefab, GameObject* parent) {
  Instantiation made = InstantiateDocument(*this, prefab.document, "prefab " + prefab.path);
  if (!made.errors.empty() || !made.root) {
    DiscardDetached(made.created);
    std::string message = "prefab " + prefab.path + " cannot be made";
    for (const auto& e : made.errors) message += "\n  " + e;
    throw SceneError(message);
  }
  if (parent) {
    made.root->parent_ = parent;
    parent->children_.push_back(made.root);
  }
  Adopt(made.created, activeSceneHandle());
  ActivateLoaded(made.created);
  return *made.root;
}

GameObject& World::Instantiate(std::string_view resourcePath, GameObject* parent) {
  std::string error;
  const Prefab* prefab = resources_.LoadPrefab(resourcePath, &error);
  if (!prefab) throw SceneError(error);
  return Instantiate(*prefab, parent);
}

GameObject* World::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->alive() && o->activeInHierarchy_ && o->name_ == name) return o.get();
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o->alive() && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::FindObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o->alive() && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

Camera* World::mainCamera() const {
  return cameras_->main();
}

int World::activeSceneHandle() const {
  return scenes_->activeScene().handle;
}

void World::SetApplicationPaused(bool paused) {
  if (paused == applicationPaused_) return;
  applicationPaused_ = paused;
  const std::size_t n = objects_.size();
  for (std::size_t i = 0; i < n; ++i) {
    GameObject* o = objects_[i].get();
    if (!o->alive() || !o->activeInHierarchy_) continue;
    for (std::size_t k = 0; k < o->components_.size(); ++k) {
      Component& c = *o->components_[k];
      if (c.isActiveAndEnabled())
        Guarded(log_, c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); });
    }
  }
  if (paused) prefs_->Save();
}

Subscription World::OnEndOfFrame(std::function<void()> work) {
  const int id = nextEndOfFrame_++;
  (endOfFrameRunning_ ? endOfFrameAdded_ : endOfFrame_).push_back({id, std::move(work)});
  return Subscription([this, id] { CancelEndOfFrame(id); });
}

void World::CancelEndOfFrame(int id) {
  const auto same = [id](const EndOfFrameWork& w) { return w.id == id; };
  if (auto it = std::find_if(endOfFrame_.begin(), endOfFrame_.end(), same);
      it != endOfFrame_.end()) {
    // Work may unsubscribe itself: during the pass it is only marked, and dropped after.
    if (endOfFrameRunning_)
      it->live = false;
    else
      endOfFrame_.erase(it);
    return;
  }
  std::erase_if(endOfFrameAdded_, same);
}

// ---- the frame ----

void World::RunStarts() {
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    if (!c || !c->alive()) continue;
    if (!c->isActiveAndEnabled()) {
      c->startQueued_ = false;  // queued again when it is next enabled
      startQueue_[i] = nullptr;
      continue;
    }
    c->startQueued_ = false;
    startQueue_[i] = nullptr;
    if (c->started_) continue;
    c->started_ = true;
    RefreshRunnable(*c);
    Guarded(log_, *c, "Start", [&] { c->Start(); });
  }
  startQueue_.clear();
}

template <class Call>
void World::RunHook(int hook, Call call) {
  // Components added during the pass join at the end; they have not started, so they are
  // not runnable before the next frame, and the pass stops before them. Only the list is
  // read to decide whom to call; it is compacted only at the end of the frame, so places
  // hold still, but it may move in memory when it grows.
  const auto& list = hooks_[hook];
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    const HookSlot* slots = list.data();
    // Components live apart on the heap: asking for one a few calls ahead hides most of the
    // wait for its memory behind the calls before it (the last ones ask for the last again).
    __builtin_prefetch(slots[std::min(i + kHookPrefetch, n - 1)].component());
    const HookSlot slot = slots[i];
    if (!slot.runnable()) continue;
    Component* c = slot.component();
    try {
      call(*c);
    } catch (const std::exception& e) {
      log_.Error("frame hook of " + std::string(c->typeName()) + " on '" + c->gameObject().name() +
                 "' failed: " + e.what());
    }
  }
}

void World::RunFixedSteps() {
  while (time_.fixedTime() + Time::kFixedDeltaTime <= time_.time() + kTimeEpsilon) {
    time_.EnterFixedStep();
    RunHook(HookIndex(kHookFixedUpdate), [](Component& c) { c.FixedUpdate(); });
    physics_->FixedStep();
    time_.LeaveFixedStep();
  }
}

void World::RunEndOfFrameWork() {
  if (endOfFrame_.empty()) return;
  // The list neither grows nor shrinks during the pass: work subscribed by work runs from
  // the next frame, work unsubscribed is skipped and dropped after.
  struct Pass {
    World& world;
    explicit Pass(World& w) : world(w) { world.endOfFrameRunning_ = true; }
    ~Pass() {
      world.endOfFrameRunning_ = false;
      std::erase_if(world.endOfFrame_, [](const EndOfFrameWork& w) { return !w.live; });
      for (auto& w : world.endOfFrameAdded_) world.endOfFrame_.push_back(std::move(w));
      world.endOfFrameAdded_.clear();
    }
  } pass(*this);
  for (auto& w : endOfFrame_)
    if (w.live) w.work();
}

// One frame. The order is the engine's contract with the game:
//  0. The clock advances (game time by the time scale, real time as it passed).
//  1. A scene change requested during the previous frame is applied: every object not kept
//     across loads is disabled and destroyed, the new scene is instantiated (all objects,
//     then Awake and OnEnable per active object in file order), the active-scene-changed
//     notification is raised.
//  2. Input is sampled from the backend (touches with phases, the back key).
//  3. Start runs for components that have not started.
//  4. Fixed steps of 0.02 s of game time while time allows (none at time scale 0):
//     FixedUpdate, then trigger contacts that began in that step.
//  5. Pointer events on colliders and UI: press, drag (every frame while held), release.
//  6. Update.
//  7. Delayed invocations that are due, then routines whose wait is over, in scheduling
//     order; then delayed destroys that are due.
//  8. Tweens, the first group and then the second (by the game frame time, or the real one
//     for tweens that ignore the time scale), then animators and particle systems (game time) and
//     audio sources (real time) advance; completion callbacks and animation events fire.
//  9. LateUpdate.
// 10. Drawing (the backend), then the immediate-mode GUI pass.
// 11. End of frame: routines waiting for it resume, end-of-frame work runs (the main-thread
//     dispatcher drains), preferences autosave; on a virtual clock, the world waits for the
//     work handed to other threads (backgroundWork); destroyed objects are freed.
void World::Frame() {
  time_.BeginFrame(backend_.AdvanceClock());
  scenes_->ApplyPending();
  backend_.SampleInput(rawInput_);
  input_->Sample(rawInput_);
  RunStarts();
  RunFixedSteps();
  pointer_->Route();
  RunHook(HookIndex(kHookUpdate), [](Component& c) { c.Update(); });
  scheduler_.RunDue();
  routines_.ResumeDue();
  // Steps with nothing to do are passed over here rather than entered: most frames have no
  // delayed destruction, and a scene may have no tween, animator, particles or sound.
  if (!delayedDestroys_.empty()) RunDelayedDestroys();
  const std::uint64_t frame = time_.frameCount();
  if (!tweens_->idle()) tweens_->Advance(time_.deltaTime(), time_.unscaledDeltaTime(), frame);
  if (!secondTweens_->idle())
    secondTweens_->Advance(time_.deltaTime(), time_.unscaledDeltaTime(), frame);
  if (!animators_->all().empty()) animators_->Advance(time_.deltaTime(), frame);
  if (!particles_->all().empty()) particles_->Advance(time_.deltaTime(), frame);
  if (!audio_->all().empty()) audio_->Advance(time_.unscaledDeltaTime(), frame);
  RunHook(HookIndex(kHookLateUpdate), [](Component& c) { c.LateUpdate(); });
  backend_.Draw(*this);
  gui_->BeginPass();
  RunHook(HookIndex(kHookOnGUI), [](Component& c) { c.OnGUI(); });
  gui_->EndPass();
  routines_.ResumeEndOfFrame();
  RunEndOfFrameWork();
  prefs_->Tick(time_.realtimeSinceStartup());
  if (backend_.ClockIsVirtual()) backgroundWork_.Raise();
  FreeDestroyed();
}

}  // namespace engine
