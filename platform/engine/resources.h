// The game's assets: project settings (build list of scenes, sorting layers), the palette of
// named colours (assets/palette.json), named sprites (assets/sprites.json, then every
// assets/sprites/*.json), named audio clips (assets/sounds.json, then every
// assets/sounds/*.json) and resources loaded by path from assets/resources (prefabs and other
// JSON documents). Loaded once, read-only after. Every path an asset names is kept inside the
// asset folder.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace engine {

class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PixelImage;

// An entry of an asset file as JSON, held apart so that this header only names the JSON type
// and a file that only looks assets up parses no JSON reader. It reads as the entry (null
// until one is given); a copy is a copy of the entry.
class AssetEntry {
 public:
  AssetEntry();
  AssetEntry(nlohmann::json entry);
  AssetEntry(const AssetEntry& other);
  AssetEntry(AssetEntry&& other) noexcept;
  AssetEntry& operator=(const AssetEntry& other);
  AssetEntry& operator=(AssetEntry&& other) noexcept;
  AssetEntry& operator=(nlohmann::json entry);
  ~AssetEntry();

  const nlohmann::json& get() const;
  operator const nlohmann::json&() const { return get(); }
  const nlohmann::json* operator->() const { return &get(); }

 private:
  std::unique_ptr<nlohmann::json> entry_;  // empty reads as null
};

struct Sprite {
  std::string name;
  Vector2 sizePixels{100, 100};
  float pixelsPerUnit = 100;
  Vector2 pivot{0.5f, 0.5f};
  AssetEntry picture;     // its entry: {"file": PATH} or {"draw": ...} (drawing.h)
  std::string definedIn;  // the file that defines it, in the asset folder ("sprites.json")
  std::string problem;    // why the loader refused its entry (one of problems()); it then
                          // draws as a magenta box
  // A picture decoded while the game runs (pixels.h), drawn instead of `picture`: sprites
  // made at run time, such as icons from the data folder.
  std::shared_ptr<const PixelImage> pixels;
  Vector2 worldSize() const { return sizePixels / pixelsPerUnit; }
};

struct AudioClip {
  std::string name;
  float length = 0;   // seconds
  AssetEntry source;  // its entry: a file, a tone, notes or a sweep (sound.h)
  std::string definedIn;
  std::string problem;  // as a sprite's; the clip then stays silent
};

// An object template: the same object list as a scene file.
struct Prefab {
  std::string path;
  AssetEntry document;
};

struct ProjectSettings {
  std::vector<std::string> buildList;  // scene names, in build order
  std::vector<std::string> sortingLayers{"Default"};
  Vector2 screenSize{1280, 720};  // headless screen, in pixels
  // The strip at the bottom of the screen that a banner ad covers, in pixels of the screen
  // above: nothing a player taps, drags, drops on or must see lies there.
  float bannerStrip = 0;
};

class Resources {
 public:
  // Reads project.json and the sprite and sound files under `root`; throws AssetError with
  // the file and the problem when one cannot be read as JSON. A sprite or sound entry that
  // is wrong is kept (so scenes naming it still load) and listed in problems().
  explicit Resources(std::filesystem::path root);
  // Empty resources (tests that build scenes from inline text).
  Resources();

  const std::filesystem::path& root() const { return root_; }
  const ProjectSettings& settings() const { return settings_; }
  ProjectSettings& mutableSettings() { return settings_; }

  // A colour of the palette by name ("strawberry"), as its digits ("#ff8fb8"); nullptr when
  // the palette has no such colour. Sprites and scene fields name colours so.
  const std::string* FindColour(std::string_view name) const;
  void AddColour(std::string name, std::string digits);

  const Sprite* FindSprite(std::string_view name) const;
  const AudioClip* FindClip(std::string_view name) const;
  void AddSprite(Sprite sprite);
  void AddClip(AudioClip clip);
  const std::map<std::string, Sprite, std::less<>>& sprites() const { return sprites_; }
  const std::map<std::string, AudioClip, std::less<>>& clips() const { return clips_; }
  // What the loader refused, one line each naming the file, the sprite or sound and what is
  // wrong: a bad entry, a file it names that is missing, damaged or outside the asset
  // folder, a name already defined in another file (the first definition is kept).
  const std::vector<std::string>& problems() const { return problems_; }
  int SortingLayerIndex(std::string_view layer) const;  // -1 when not declared

  // A resource by path without extension ("Prefabs/InternetPanel"), cached; nullptr and an
  // error text when it does not exist or does not parse. Paths cannot leave the folder.
  const Prefab* LoadPrefab(std::string_view path, std::string* error = nullptr) const;
  void AddPrefab(std::string path, nlohmann::json document);
  std::vector<std::string> PrefabPaths() const;  // every .json under resources/

  std::filesystem::path ScenePath(std::string_view scene) const;

 private:
  std::filesystem::path root_;
  ProjectSettings settings_;
  std::map<std::string, std::string, std::less<>> palette_;
  std::map<std::string, Sprite, std::less<>> sprites_;
  std::map<std::string, AudioClip, std::less<>> clips_;
  mutable std::map<std::string, std::unique_ptr<Prefab>, std::less<>> prefabs_;
  std::vector<std::string> problems_;
};

// The file `relative` names inside `folder`. Refuses (AssetError saying why, with the folder
// called `folderName`) an empty or absolute path, one with "..", and one whose symbolic links
// lead out of the folder. The file need not exist.
std::filesystem::path FileInside(const std::filesystem::path& folder, std::string_view relative,
                                 std::string_view folderName = "the asset folder");

}  // namespace engine
