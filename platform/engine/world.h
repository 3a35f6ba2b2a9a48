// The World: every object of the running game, the engine services, the scene manager and
// the one function that runs a frame. Game code reaches it through Component::world().
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/backend.h"
#include "platform/engine/event.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/time.h"

namespace engine {

// Named only: the registry and the assets (and the JSON their entries hold) are read where
// they are used, so that a component that only reaches the world parses none of them.
class Registry;
class Resources;
class TypeInfo;
struct Prefab;
class PrefStore;
class SceneManager;
class Input;
class PointerRouter;
class Physics;
class Cameras;
class Tweens;
class Animators;
class Particles;
class Audio;
class Renderers;
class Ui;
class Camera;
class ImmediateGui;

struct WorldOptions {
  std::filesystem::path dataDir;  // preferences and other files of the player
  std::uint64_t seed = 1;
  // Running inside the development editor. The game has no editor, so the program never
  // sets it; editor-only behaviour (verbose monetization logs) keys off it.
  bool isEditor = false;
  // How preference saves flush to disk (PrefStore::Sync); empty: fsync. A seam for a slow disk.
  std::function<int(int fd)> prefsSync;
  // Objects one scene or prefab may expand to, prefabs included: far more than any real scene
  // holds, so that a prefab placing itself stops here rather than filling memory. Tools and
  // benchmarks that build larger scenes raise it.
  std::size_t maxObjectsPerDocument = 10000;
};

// The engine's random generator, seeded per world so a run is repeatable.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // [min, max) for floats; [min, max) for ints, as game code expects of a range.
  float Range(float min, float max);
  int Range(int min, int max);
  float value();  // [0, 1]
  std::mt19937_64& generator() { return engine_; }

 private:
  std::mt19937_64 engine_;
};

// A subscription that ends when this token is destroyed.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      cancel_ = std::exchange(o.cancel_, nullptr);
    }
    return *this;
  }
  ~Subscription() { Reset(); }
  void Reset() {
    if (cancel_) std::exchange(cancel_, nullptr)();
  }

 private:
  std::function<void()> cancel_;
};

class World {
 public:
  World(const Registry& registry, Resources& resources, Backend& backend, WorldOptions options);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Runs one frame, in the engine's fixed order (see world.cpp).
  void Frame();
  // Saves the preferences; the program calls it when it quits (the destructor does too).
  void Shutdown();

  const Registry& registry() const { return registry_; }
  Resources& resources() { return resources_; }
  Backend& backend() { return backend_; }
  Log& log() { return log_; }
  Time& time() { return time_; }
  Random& random() { return random_; }
  PrefStore& prefs() { return *prefs_; }
  Scheduler& scheduler() { return scheduler_; }
  RoutineRunner& routines() { return routines_; }
  SceneManager& scenes() { return *scenes_; }
  Input& input() { return *input_; }
  PointerRouter& pointer() { return *pointer_; }
  Physics& physics() { return *physics_; }
  Cameras& cameras() { return *cameras_; }
  Tweens& tweens() { return *tweens_; }
  // A second tween group, independent of the first: pausing, resuming or stopping an
  // object's tweens in one group leaves its tweens in the other alone. Both advance in frame
  // step 8, the first group first.
  Tweens& secondTweens() { return *secondTweens_; }
  Animators& animators() { return *animators_; }
  Particles& particles() { return *particles_; }
  Audio& audio() { return *audio_; }
  Renderers& renderers() { return *renderers_; }
  Ui& ui() { return *ui_; }
  ImmediateGui& gui() { return *gui_; }
  const WorldOptions& options() const { return options_; }

  // Objects. New objects belong to the active scene and are active.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Takes effect at once (no more callbacks, handles read not live) or after `delay`
  // seconds of game time; memory is freed at the end of the frame.
  void Destroy(GameObject& object, float delay = 0);
  void Destroy(Component& component, float delay = 0);
  void DontDestroyOnLoad(GameObject& object);
  // Object templates; throws SceneError naming the template and the problem.
  GameObject& Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
  GameObject& Instantiate(std::string_view resourcePath, GameObject* parent = nullptr);

  // The first active object with this name, in load order.
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& o : objects_)
      if (o->alive() && (includeInactive || o->activeInHierarchy()))
        if (auto* c = o->GetComponent<T>()) return c;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& o : objects_)
      if (o->alive() && (includeInactive || o->activeInHierarchy()))
        for (auto* c : o->GetComponents<T>()) out.push_back(c);
    return out;
  }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  Camera* mainCamera() const;

  // The application: quit request, and going to the background and back.
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_ || backend_.QuitRequested(); }
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return applicationPaused_; }

  // The device's screen: whether it may dim and sleep, and whether the pointer's cursor
  // shows (the window backend honours both).
  void SetScreenNeverSleeps(bool never) { screenNeverSleeps_ = never; }
  bool screenNeverSleeps() const { return screenNeverSleeps_; }
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
  bool cursorVisible() const { return cursorVisible_; }

  // Work run at the end of every frame, after routines waiting for it and before destroyed
  // objects are freed (the main-thread dispatcher drains here).
  Subscription OnEndOfFrame(std::function<void()> work);

  // Work handed to threads of its own (the album's pictures, preference saves, the promotion
  // cache, downloads) goes on while frames run. On a virtual clock the world raises this event
  // as the last thing of every frame and each kind of such work, subscribed, waits there until
  // what it was handed is done: the next frame finds it done whatever the machine's load, so a
  // headless run is the same every time. A window, on the real clock, never waits for it.
  Event& backgroundWork() { return backgroundWork_; }

  // Outside services (ad networks, device, OS bridge ...) that the program provides, found by
  // their interface type. The engine only keeps the pointers; the program owns the services
  // and keeps them alive longer than the world.
  template <class T>
  void SetService(T* service) {
    services_[std::type_index(typeid(T))] = service;
  }
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // State the game keeps while this world runs, one of each type, made (value-initialised)
  // on first use: what a phone's game keeps in statics for the life of its process, such as
  // the run's picks and counters. A new world starts with none, so each test starts afresh.
  // Main thread only.
  template <class T>
  T& state() {
    auto& slot = states_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

  // Engine internals used by the scene loader and components.
  Component& AddComponent(GameObject& object, const TypeInfo& type);
  template <class T, class... Args>
  T& AddComponent(GameObject& object, Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    auto& ref = *component;
    AttachNew(object, std::move(component), RegisteredType(typeid(T)), HookMaskOf<T>());
    return ref;
  }
  // Created objects that the loader has not yet adopted receive no callbacks.
  GameObject& CreateDetached(std::string name);
  void Adopt(const std::vector<GameObject*>& created, int scene);
  // Frees objects that were made but never adopted (a scene that failed to load, a check).
  void DiscardDetached(const std::vector<GameObject*>& created);
  void ActivateLoaded(const std::vector<GameObject*>& created);

  void NotifyEnabled(Component& component, bool enabled);
  void NotifyActiveChanged(GameObject& object, bool nowActive);
  int activeSceneHandle() const;
  // Moves whenever an object or component is made, destroyed, activated, enabled, tagged or
  // moved to another parent: what drawing derives from the hierarchy (the main camera, the
  // UI's drawing order) is kept until it moves.
  std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class SceneManager;

  // A component on a per-frame hook list. The runnable flag (started, enabled, alive, on an
  // active object) is kept in step with the component, so a pass reads only the list. The
  // flag rides in the pointer's lowest bit (components are aligned far beyond two bytes):
  // a pass reads one word per component, as a plain loop over pointers does.
  class HookSlot {
   public:
    HookSlot() = default;
    explicit HookSlot(Component* c) : bits_(reinterpret_cast<std::uintptr_t>(c)) {}
    // Null once destroyed, until the list is compacted.
    Component* component() const { return reinterpret_cast<Component*>(bits_ & ~kRunnable); }
    bool runnable() const { return (bits_ & kRunnable) != 0; }
    void SetRunnable(bool runnable) { bits_ = (bits_ & ~kRunnable) | (runnable ? kRunnable : 0); }

   private:
    static constexpr std::uintptr_t kRunnable = 1;
    std::uintptr_t bits_ = 0;
  };
  struct EndOfFrameWork {
    int id;
    std::function<void()> work;
    bool live = true;  // false once unsubscribed during the pass; dropped after it
  };
  void NoteHierarchyChanged() { ++hierarchyVersion_; }
  void RefreshRunnable(Component& c);
  void Unhook(Component& c);
  void CompactHookLists();
  bool IsDetached(const GameObject& o) const;
  void CompactDetached();
  void CancelEndOfFrame(int id);

  // The registry's entry for a component type; nullptr for a type it does not know.
  const TypeInfo* RegisteredType(std::type_index type) const;
  void AttachNew(GameObject& object, std::unique_ptr<Component> component, const TypeInfo* type,
                 std::uint32_t hooks);
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& component);
  void RunDelayedDestroys();
  void CallAwakeAndEnable(Component& c);
  void RunStarts();
  template <class Call>
  void RunHook(int hook, Call call);
  void RunFixedSteps();
  void RunEndOfFrameWork();
  void FreeDestroyed();
  void DestroySceneObjects();
  // Frees objects without callbacks; their components still leave their services.
  static void Release(std::vector<std::unique_ptr<GameObject>>& objects);

  const Registry& registry_;
  Resources& resources_;
  Backend& backend_;
  WorldOptions options_;
  Log log_;
  Time time_;
  Random random_;
  std::unique_ptr<PrefStore> prefs_;
  Scheduler scheduler_;
  RoutineRunner routines_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<PointerRouter> pointer_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<Cameras> cameras_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<Tweens> secondTweens_;
  std::unique_ptr<Animators> animators_;
  std::unique_ptr<Particles> particles_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<Renderers> renderers_;
  std::unique_ptr<Ui> ui_;
  std::unique_ptr<ImmediateGui> gui_;

  std::vector<std::unique_ptr<GameObject>> objects_;   // adopted, in load order
  std::vector<std::unique_ptr<GameObject>> detached_;  // created, awaiting adoption
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> deadComponents_;
  struct DelayedDestroy {
    Ref<Object> target;
    double due;
  };
  std::vector<DelayedDestroy> delayedDestroys_;
  // Per-frame hook lists (by Hook bit), in attach order: only components whose type
  // overrides the hook. Removals leave an empty slot, compacted at the end of the frame.
  std::array<std::vector<HookSlot>, kHookKinds> hooks_;
  // Each hooked component's places on the lists, at its hookRecord_ - 1; freed records are
  // reused.
  std::vector<std::array<std::uint32_t, kHookKinds>> hookRecords_;
  std::vector<std::uint32_t> freeHookRecords_;
  // Enabled, not yet started; null: started or left before its Start. Destroyed ones stay
  // until the end of the frame, when the queue drops them before they are freed.
  std::vector<Component*> startQueue_;
  std::vector<EndOfFrameWork> endOfFrame_;       // in subscription order
  std::vector<EndOfFrameWork> endOfFrameAdded_;  // subscribed during the pass: from the next one
  bool endOfFrameRunning_ = false;
  std::unordered_map<std::type_index, void*> services_;
  Event backgroundWork_;
  Event::Ticket prefsWrites_;  // the preference writer's part of backgroundWork_
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
  int nextEndOfFrame_ = 0;
  std::uint64_t hierarchyVersion_ = 0;
  bool hookListsDirty_ = false;
  bool quitRequested_ = false;
  bool applicationPaused_ = false;
  bool screenNeverSleeps_ = false;
  bool cursorVisible_ = true;
  bool shutDown_ = false;
  RawInput rawInput_;
};

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
  return world_->AddComponent<T>(*this, std::forward<Args>(args)...);
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

}  // namespace engine
