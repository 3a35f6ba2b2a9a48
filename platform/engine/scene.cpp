// Scene files and prefabs: building objects from an object list, and the scene manager.
#include "platform/engine/scene.h"

#include <fstream>
#include <memory_resource>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/engine/codec.h"
#include "platform/engine/json_input.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"

namespace engine {

namespace {

// Turns a JSON object list into detached game objects and switches the world from one scene to
// another. A build runs in three passes: make all objects and components (expanding prefabs
// recursively), link parents, then read field values, so an entry may refer to an object listed
// after it. Problems are collected as text beside the objects made, and the caller must adopt or
// discard those objects. The scene manager records a requested name and, in its frame step, builds
// that scene completely before it destroys the old one.
constexpr int kMaxPrefabDepth = 8;

// A new object member must be added here as well as read in Objects or ApplyObjectMembers. A key
// not in this set is an error, and one error is enough to refuse a scene.
const std::set<std::string, std::less<>> kObjectMembers = {
    "id",       "name",     "tag",   "layer",      "active", "parent",
    "position", "rotation", "scale", "components", "prefab", "set"};

// Field values waiting for every object of the document to exist. What messages call the
// component ("object "id" (Name), component Type") is put together only for a message: the
// ids are short, and the type's name is the registry's.
struct PendingFields {
  Component* component;
  // Points into the scene's or prefab's document, which must therefore stay alive and unchanged
  // until ApplyFields has run.
  const nlohmann::json* fields;
  std::string prefix;  // id space the values' references resolve in
  std::string id;      // the object's full id
  std::string_view typeName;
  std::string Place() const {
    return "object \"" + id + "\" (" + component->gameObject().name() + "), component " +
           std::string(typeName);
  }
};

// Holds the state of one build and is used once, since Build moves the result out. Field codecs
// get it as their LoadContext to resolve references. The memory block scratch_ must stay declared
// before the two id tables that allocate from it, so that it outlives them.
class Builder final : public LoadContext {
 public:
  Builder(World& world, std::string where) : world_(world), where_(std::move(where)) {}

  // Resolves a reference relative to the id space of the values being read: with prefix_ "door/",
  // "leaf" finds "door/leaf". ApplyFields sets that prefix; outside it the prefix is empty. An
  // unknown id gives null.
  GameObject* ObjectById(std::string_view id) override {
    auto it = ids_.find(prefix_ + std::string(id));
    return it == ids_.end() ? nullptr : it->second;
  }
  Resources& resources() override { return world_.resources(); }
  const Registry& registry() override { return world_.registry(); }

  Instantiation Build(const nlohmann::json& document) {
    // The checks go from outer to inner because [] on a const JSON object requires the key to
    // exist.
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array()) {
      Error("", "the file must be an object with a list \"objects\"");
      return std::move(result_);
    }
    // Room for the file's own objects at once (prefabs may add more): a large scene is not
    // rehashed or regrown again and again as it is read.
    const std::size_t objects = document["objects"].size();
    ids_.reserve(objects);
    idOf_.reserve(objects);
    result_.created.reserve(objects);
    result_.ids.reserve(objects);
    Objects(document["objects"], "", 0);
    // Runs after all objects exist, so a child may be listed before its parent. A bad link is
    // reported and skipped, and the rest are still checked, so one load shows as many problems as
    // it can.
    for (const auto& [child, parentId] : parents_) {
      auto it = ids_.find(parentId);
      if (it == ids_.end()) {
        Error("object \"" + IdOf(child) + "\"", "parent \"" + parentId + "\" does not exist");
        continue;
      }
      if (it->second == child) {
        Error("object \"" + IdOf(child) + "\"", "an object cannot be its own parent");
        continue;
      }
      if (const std::string cycle = CycleThrough(child, it->second); !cycle.empty()) {
        Error("object \"" + IdOf(child) + "\"",
              "parent \"" + parentId + "\" closes a cycle of parents: " + cycle);
        continue;
      }
      child->SetParent(it->second, false);
    }
    // Values are applied in the order they were queued. A prefab's own values come before the
    // "set" of the entry that places it, so the outermost override is written last and wins.
    for (const auto& p : pending_) ApplyFields(p);
    // Must follow the linking above, because parent() is null for every object of the list until
    // then.
    for (auto* o : result_.created)
      if (!o->parent()) {
        result_.root = o;
        break;
      }
    return std::move(result_);
  }

 private:
  void Error(const std::string& place, const std::string& message) {
    result_.errors.push_back(where_ + (place.empty() ? "" : ": " + place) + ": " + message);
  }

  std::string IdOf(const GameObject* o) const {
    const auto it = idOf_.find(o);
    return it == idOf_.end() ? o->name() : it->second;
  }

  // A placed prefab's root is named last by the placement: messages give that outer id.
  void Name(const std::string& id, GameObject* o) {
    // A prefab root ends up with two ids in ids_, such as "door/body" and "door", both leading to
    // the same object. idOf_ keeps just the later, outer one.
    ids_[id] = o;
    idOf_[o] = id;
  }

  // When `parent` already has `child` among its parents, the objects of the cycle the link
  // would close ("\"a\" > \"b\" > \"a\""); otherwise empty.
  std::string CycleThrough(GameObject* child, GameObject* parent) const {
    // The walk up ends because each link was checked here before it was made, so the existing
    // parents hold no cycle. Example: "a" already has parent "b", and now "b" asks for parent "a".
    // The walk goes from a to b, which is the child, and the text becomes "b" > "a" > "b".
    GameObject* p = parent;
    while (p && p != child) p = p->parent();
    if (!p) return {};
    std::string cycle = "\"" + IdOf(child) + "\"";
    for (p = parent; p != child; p = p->parent()) cycle += " > \"" + IdOf(p) + "\"";
    return cycle + " > \"" + IdOf(child) + "\"";
  }

  // False, saying so once, when the document already holds as many objects as it may.
  bool Room(const std::string& place) {
    // Counts the objects of the whole build, prefab contents included. The depth cap alone would
    // not bound them: prefabs that each place ten others could reach 10^8 objects in eight levels.
    // With a cap of 3, the third object is still made and the fourth is refused.
    const std::size_t cap = world_.options().maxObjectsPerDocument;
    if (result_.created.size() < cap) return true;
    // After the cap is hit, the enclosing lists still go on to their next entries and come back
    // here; the flag keeps them from repeating the message.
    if (!full_) {
      full_ = true;
      const std::string most = std::to_string(cap);
      Error(place, prefab_.empty()
                       ? "the file holds more than " + most + " objects; no more are made"
                       : "prefab \"" + prefab_ + "\" expands to more than " + most +
                             " objects (does it place itself?); no more are made");
    }
    return false;
  }

  // Returns true only when the member is present and was read. A missing member is no error, while
  // a bad value is reported; callers apply `out` on true, so what the object already has stays in
  // both cases.
  template <class T>
  bool Read(const nlohmann::json& entry, const char* key, T& out, const std::string& place) {
    if (!entry.contains(key)) return false;
    try {
      FieldCodec<T>::Read(entry[key], out, *this);
      return true;
    } catch (const FieldError& e) {
      Error(place, std::string("\"") + key + "\": " + e.what());
      return false;
    }
  }

  // Makes the objects of one list and calls itself through PlacePrefab for prefab contents.
  // `prefix` is "" for the file itself and "door/" inside the prefab placed as "door", which keeps
  // the ids of two placements apart. Parent links and field values are only queued here.
  void Objects(const nlohmann::json& list, const std::string& prefix, int depth) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto& entry = list[i];
      if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) {
        Error("object " + std::to_string(i), "every object needs a text \"id\"");
        continue;
      }
      const std::string fullId = prefix + entry["id"].get<std::string>();
      const std::string place = "object \"" + fullId + "\"";
      if (!Room(place)) return;
      // The first object keeps the id; the later entry is skipped whole, with its components and
      // parent.
      if (ids_.contains(fullId)) {
        Error(place, "the id is used twice");
        continue;
      }
      for (const auto& [key, v] : entry.items())
        if (!kObjectMembers.contains(key)) Error(place, "unknown member \"" + key + "\"");

      GameObject* object = nullptr;
      if (entry.contains("prefab")) {
        object = PlacePrefab(entry, fullId, place, depth);
        if (!object) continue;
      } else {
        // The default name is the entry's own id without the prefix: "door/leaf" with prefix
        // "door/" gives "leaf".
        std::string name = fullId.substr(prefix.size());
        Read(entry, "name", name, place);
        object = &world_.CreateDetached(name);
        Name(fullId, object);
        result_.created.push_back(object);
        // Pushed together with the object, so ids[i] belongs to created[i]. For a prefab's root
        // this is the inner id, such as "door/body".
        result_.ids.push_back(fullId);
      }
      // For a placed prefab this runs after the prefab's root got its own members, so the placing
      // entry replaces those it names and leaves the others.
      ApplyObjectMembers(entry, *object, place);
      // A null parent means the same as none. The id gets this list's prefix, so a prefab's
      // entries cannot name objects outside the prefab.
      if (entry.contains("parent") && !entry["parent"].is_null()) {
        if (entry["parent"].is_string())
          parents_.emplace_back(object, prefix + entry["parent"].get<std::string>());
        else
          Error(place, "\"parent\" is an object id");
      }
      // On a placed prefab these are added to the components its root already has. They come
      // before "set", so an override can address them too.
      if (entry.contains("components")) Components(entry["components"], *object, fullId, prefix);
      if (entry.contains("set")) Overrides(entry["set"], *object, fullId, prefix, place);
    }
  }

  void ApplyObjectMembers(const nlohmann::json& entry, GameObject& object,
                          const std::string& place) {
    std::string text;
    if (entry.contains("name") && Read(entry, "name", text, place)) object.SetName(text);
    if (Read(entry, "tag", text, place)) object.SetTag(text);
    int layer = 0;
    if (Read(entry, "layer", layer, place)) object.SetLayer(layer);
    bool active = true;
    if (Read(entry, "active", active, place)) object.SetActive(active);
    Vector3 v;
    if (Read(entry, "position", v, place)) object.transform().localPosition = v;
    if (Read(entry, "rotation", v, place)) object.transform().localEulerAngles = v;
    if (Read(entry, "scale", v, place)) object.transform().localScale = v;
  }

  // Expands a prefab under the id `fullId` and returns its root, or null after reporting why not.
  // Objects made before a late failure stay in the result, so the caller can still discard them.
  GameObject* PlacePrefab(const nlohmann::json& entry, const std::string& fullId,
                          const std::string& place, int depth) {
    if (!entry["prefab"].is_string()) {
      Error(place, "\"prefab\" is a resource path");
      return nullptr;
    }
    const auto path = entry["prefab"].get<std::string>();
    // Entries of the file itself have depth 0, so prefabs may nest eight levels (depths 0 to 7)
    // and a ninth is refused.
    if (depth >= kMaxPrefabDepth) {
      // Said once a prefab: one that places itself would say it at every leaf.
      if (tooDeep_.insert(path).second)
        Error(place, "prefab \"" + path + "\" is nested too deeply (a prefab that holds itself?)");
      return nullptr;
    }
    std::string error;
    const Prefab* prefab = world_.resources().LoadPrefab(path, &error);
    if (!prefab) {
      Error(place, error);
      return nullptr;
    }
    // Queued values keep pointers into this document, so the prefab must stay loaded until Build
    // has applied them.
    const nlohmann::json& doc = prefab->document;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array() ||
        doc["objects"].empty()) {
      Error(place, "prefab \"" + path + "\" has no objects");
      return nullptr;
    }
    // These two marks limit the root search below to what this expansion adds.
    const std::size_t first = result_.created.size();
    const std::size_t firstParent = parents_.size();
    const std::string savedWhere = where_;
    const std::string savedPrefab = prefab_;
    // Messages from inside the prefab carry the whole path, as in: scene Home: object "door"
    // (prefab Prefabs/Door): object "door/leaf": ... Both values are put back by hand after the
    // call, so nothing may return in between.
    where_ = savedWhere + ": " + place + " (prefab " + path + ")";
    prefab_ = path;
    Objects(doc["objects"], fullId + "/", depth + 1);
    where_ = savedWhere;
    prefab_ = savedPrefab;
    // The prefab's root: its first object without a parent entry (only the prefab's own
    // entries can name its objects).
    GameObject* root = nullptr;
    // Parents are not linked yet, so the queued links are searched instead of asking parent(). The
    // placing entry's own "parent" is queued after this method returns; queued earlier, it would
    // make the root look like a child.
    for (std::size_t k = first; k < result_.created.size() && !root; ++k) {
      GameObject* candidate = result_.created[k];
      const bool hasParent =
          std::any_of(parents_.begin() + static_cast<std::ptrdiff_t>(firstParent), parents_.end(),
                      [&](const auto& p) { return p.first == candidate; });
      if (!hasParent) root = candidate;
    }
    if (!root) {
      Error(place, "prefab \"" + path + "\" has no root object");
      return nullptr;
    }
    Name(fullId, root);
    return root;
  }

  void Components(const nlohmann::json& list, GameObject& object, const std::string& fullId,
                  const std::string& prefix) {
    const auto objectPlace = [&] { return "object \"" + fullId + "\" (" + object.name() + ")"; };
    if (!list.is_array()) {
      Error(objectPlace(), "\"components\" is a list");
      return;
    }
    // Reserves for the components already there plus the listed ones, as a prefab's root may have
    // some.
    object.ReserveComponents(object.components().size() + list.size());
    for (const auto& entry : list) {
      if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
        Error(objectPlace(), "every component needs a text \"type\"");
        continue;
      }
      const auto& typeName = entry["type"].get_ref<const std::string&>();
      const TypeInfo* type = world_.registry().Find(typeName);
      if (!type) {
        Error(objectPlace() + ", component " + typeName, "unknown component type");
        continue;
      }
      // A registered type without a create function can be looked up but not made from a file.
      if (!type->create) {
        Error(objectPlace() + ", component " + typeName, "this component type cannot be placed");
        continue;
      }
      Component& c = world_.AddComponent(object, *type);
      pending_.push_back({&c, &entry, prefix, fullId, type->name});
    }
  }

  // Queues values for components that already exist. On the object "door", the key "Hinge" means
  // door's own component, while "leaf/knob/Light" splits at the last slash into object
  // "door/leaf/knob" and type "Light". References in the values resolve in the placing list's id
  // space, not in the prefab's, so they can name objects beside "door".
  void Overrides(const nlohmann::json& set, GameObject& object, const std::string& fullId,
                 const std::string& prefix, const std::string& place) {
    if (!set.is_object()) {
      Error(place, "\"set\" is an object of \"Type\" or \"child/Type\" to field values");
      return;
    }
    for (const auto& [key, fields] : set.items()) {
      std::string targetId = fullId, typeName = key;
      if (auto slash = key.rfind('/'); slash != std::string::npos) {
        targetId = fullId + "/" + key.substr(0, slash);
        typeName = key.substr(slash + 1);
      }
      const std::string setPlace = place + ", set \"" + key + "\"";
      auto it = ids_.find(targetId);
      GameObject* target = it == ids_.end() ? nullptr : it->second;
      if (!target) {
        Error(setPlace, "no object \"" + targetId + "\" in the prefab");
        continue;
      }
      Component* c = target->GetComponent(typeName);
      if (!c) {
        Error(setPlace, "the object has no " + typeName);
        continue;
      }
      if (!fields.is_object()) {
        Error(setPlace, "expected an object of field values");
        continue;
      }
      // The name as the registry holds it (the file's spelling: names are matched exactly).
      pending_.push_back({c, &fields, prefix, targetId, world_.registry().Find(typeName)->name});
    }
    (void)object;
  }

  // Writes one component's queued values. Errors are caught field by field, so a bad value does
  // not keep the following ones from being read and checked.
  void ApplyFields(const PendingFields& p) {
    prefix_ = p.prefix;
    const TypeInfo* type = p.component->type();
    for (const auto& [key, value] : p.fields->items()) {
      // A component entry doubles as its own field list, so its "type" member turns up here.
      if (key == "type") continue;
      // Handled before the registry lookup, so a registered field called "enabled" would not be
      // reached from a file.
      if (key == "enabled") {
        if (value.is_boolean())
          p.component->SetEnabled(value.get<bool>());
        else
          Error(p.Place() + ", field enabled", "expected true or false");
        continue;
      }
      const FieldInfo* field = type ? type->FindField(key) : nullptr;
      if (!field) {
        Error(p.Place() + ", field " + key, "no such field");
        continue;
      }
      try {
        field->read(*p.component, value, *this);
      } catch (const FieldError& e) {
        Error(p.Place() + ", field " + key, e.what());
      } catch (const nlohmann::json::exception& e) {
        Error(p.Place() + ", field " + key, e.what());
      }
    }
    prefix_.clear();
  }

  World& world_;
  std::string where_;
  std::string prefab_;             // the prefab being expanded; empty in the file itself
  bool full_ = false;              // the object cap was reached
  std::set<std::string> tooDeep_;  // prefabs placed past the depth cap
  std::string prefix_;
  // The id tables' entries live apart from the objects being made, in one block that goes at
  // once when the load ends: entries freed one by one between the objects would leave holes
  // among them, which the allocator has to stitch up again as the scene is freed.
  std::pmr::monotonic_buffer_resource scratch_;
  // Looked up once or twice per object and reference: hashed, so that a load stays linear.
  std::pmr::unordered_map<std::string, GameObject*> ids_{&scratch_};
  // Each object's id for messages, so that thousands of errors do not each search ids_.
  std::pmr::unordered_map<const GameObject*, std::string> idOf_{&scratch_};
  std::vector<std::pair<GameObject*, std::string>> parents_;
  // The order of this list is the order in which values are written; overrides depend on it.
  std::vector<PendingFields> pending_;
  Instantiation result_;
};

}  // namespace

// Errors do not empty the result: `created` may hold objects even when `errors` has entries, and
// the caller has to dispose of them.
Instantiation InstantiateDocument(World& world, const nlohmann::json& document,
                                  const std::string& where) {
  return Builder(world, where).Build(document);
}

std::string PrefabRootProblem(World& world, std::string_view path, std::string_view rootType) {
  std::string error;
  const Prefab* prefab = world.resources().LoadPrefab(path, &error);
  return prefab ? PrefabRootProblem(world, *prefab, rootType) : error;
}

std::string PrefabRootProblem(World& world, const Prefab& prefab, std::string_view rootType) {
  Instantiation made;
  try {
    made = InstantiateDocument(world, prefab.document, "prefab " + prefab.path);
  } catch (const std::exception& e) {
    return "prefab \"" + prefab.path + "\" cannot be built: " + e.what();
  }
  std::string problem;
  // Only the first problem is returned. The text is put together before the discard below, because
  // it reads the root's name and components.
  if (!made.errors.empty())
    problem = "prefab \"" + prefab.path + "\" cannot be built: " + made.errors.front();
  else if (!made.root)
    problem = "prefab \"" + prefab.path + "\" holds no objects";
  else if (!rootType.empty() && !made.root->GetComponent(rootType))
    problem = "the root object \"" + made.root->name() + "\" of prefab \"" + prefab.path +
              "\" has no " + std::string(rootType);
  world.DiscardDetached(made.created);
  return problem;
}

// The build list is the manager's own copy, so scenes added later do not change the project
// settings.
SceneManager::SceneManager(World& world)
    : world_(world), buildList_(world.resources().settings().buildList) {}

// Defined here because the documents are held by unique_ptr to a type the header only declares;
// destroying them needs the full JSON type.
SceneManager::~SceneManager() = default;

int SceneManager::BuildIndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return static_cast<int>(i);
  return -1;
}

// Checks the name and records it; the document is not opened, so a missing or broken file shows up
// in ApplyPending. A later accepted request replaces an earlier one, while a refused one leaves it
// in place.
bool SceneManager::LoadScene(std::string_view name) {
  if (BuildIndexOf(name) < 0) {
    world_.log().Error("scene '" + std::string(name) + "' is not in the build list");
    return false;
  }
  pending_ = std::string(name);
  return true;
}

bool SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    world_.log().Error("no scene at build index " + std::to_string(buildIndex));
    return false;
  }
  pending_ = buildList_[static_cast<std::size_t>(buildIndex)];
  return true;
}

void SceneManager::AddScene(const std::string& name, nlohmann::json document) {
  // A document given again replaces the old one in place, as a reference to it expects.
  if (auto it = documents_.find(name); it != documents_.end())
    *it->second = std::move(document);
  else
    documents_.emplace(name, std::make_unique<nlohmann::json>(std::move(document)));
  // Appended only when absent, so the build indexes already in use do not shift.
  if (BuildIndexOf(name) < 0) buildList_.push_back(name);
}

// A parsed file is kept, so later loads do not read it again. The returned reference stays valid
// as more documents are added, because each lives in its own allocation.
const nlohmann::json& SceneManager::Document(std::string_view name) {
  if (auto it = documents_.find(name); it != documents_.end()) return *it->second;
  const auto file = world_.resources().ScenePath(name);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SceneError("scene " + std::string(name) + ": cannot open " + file.string());
  std::stringstream text;
  text << in.rdbuf();
  try {
    // Parsing happens before anything is stored, so a failed parse leaves no entry and the next
    // call reads the file again.
    auto [it, inserted] = documents_.emplace(
        std::string(name), std::make_unique<nlohmann::json>(ParseJsonInput(text.str())));
    return *it->second;
  } catch (const JsonInputError& e) {
    throw SceneError("scene " + std::string(name) + ": " + e.Describe());
  }
}

Subscription SceneManager::OnActiveSceneChanged(ChangedHandler handler) {
  // Ids only grow and the map is ordered by them, so handlers are called in the order they
  // subscribed.
  const int id = nextHandler_++;
  handlers_.emplace(id, std::make_shared<ChangedHandler>(std::move(handler)));
  // The closure holds `this`, so it must not run after the manager is gone.
  return Subscription([this, id] { handlers_.erase(id); });
}

bool SceneManager::ApplyPending() {
  if (!pending_) return false;
  // The request is cleared before the load starts. A scene that fails is not tried again next
  // frame, and a LoadScene made by a component or handler during this load is kept for the next
  // call.
  const std::string name = *std::exchange(pending_, std::nullopt);
  Instantiation made;
  try {
    made = InstantiateDocument(world_, Document(name), "scene " + name);
  } catch (const SceneError& e) {
    // A missing or unreadable document joins the build errors, so both kinds of failure take the
    // same way out below.
    made.errors.push_back(e.what());
  }
  // One error refuses the whole scene. Nothing of the old scene has been touched yet, so
  // discarding the new objects is enough to stay where we were.
  if (!made.errors.empty()) {
    world_.log().Error("scene '" + name + "' was not loaded:");
    for (const auto& e : made.errors) world_.log().Error("  " + e);
    world_.DiscardDetached(made.created);
    return false;
  }
  // The old objects go before the new ones are adopted. Prefs are saved after that, so changes
  // made while the old objects are torn down are written too.
  world_.DestroySceneObjects();
  if (world_.prefs().dirty()) world_.prefs().Save();
  // A copy, since the next line overwrites active_ and the handlers receive both.
  const SceneInfo previous = active_;
  // Handles count 0, 1, 2, so reloading the same scene also gives a new one. active_ is set before
  // activation, so components that wake below already see the new scene as the active one.
  active_ = SceneInfo{name, BuildIndexOf(name), nextHandle_++};
  world_.Adopt(made.created, active_.handle);
  world_.ActivateLoaded(made.created);
  // Handlers may subscribe or unsubscribe, themselves included; call a snapshot, each
  // handler held while it runs.
  std::vector<int> ids;
  // With ids 0, 1 and 2, if handler 0 unsubscribes 1, the lookup misses 1 and goes on to 2. A
  // handler added during the loop is first called at the next scene change.
  for (const auto& [id, h] : handlers_) ids.push_back(id);
  for (int id : ids)
    if (auto it = handlers_.find(id); it != handlers_.end()) {
      const std::shared_ptr<ChangedHandler> handler = it->second;
      (*handler)(previous, active_);
    }
  return true;
}

}  // namespace engine
