// The game's assets: project settings (build list of scenes, sorting layers), named sprites
// (assets/sprites.json), named audio clips (assets/sounds.json) and resources loaded by path
// from assets/resources (prefabs and other JSON documents). Loaded once, read-only after.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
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

struct Sprite {
  std::string name;
  Vector2 sizePixels{100, 100};
  float pixelsPerUnit = 100;
  Vector2 pivot{0.5f, 0.5f};
  nlohmann::json picture;  // {"file": PATH} or a drawing; the window backend draws it
  Vector2 worldSize() const { return sizePixels / pixelsPerUnit; }
};

struct AudioClip {
  std::string name;
  float length = 0;       // seconds
  nlohmann::json source;  // {"file": PATH} or {"tone": {...}}
};

// An object template: the same object list as a scene file.
struct Prefab {
  std::string path;
  nlohmann::json document;
};

struct ProjectSettings {
  std::vector<std::string> buildList;  // scene names, in build order
  std::vector<std::string> sortingLayers{"Default"};
  Vector2 screenSize{1280, 720};  // headless screen, in pixels
};

class Resources {
 public:
  // Reads project.json, sprites.json and sounds.json under `root`; throws AssetError with
  // the file and the problem when one is unreadable.
  explicit Resources(std::filesystem::path root);
  // Empty resources (tests that build scenes from inline text).
  Resources();

  const std::filesystem::path& root() const { return root_; }
  const ProjectSettings& settings() const { return settings_; }
  ProjectSettings& mutableSettings() { return settings_; }

  const Sprite* FindSprite(std::string_view name) const;
  const AudioClip* FindClip(std::string_view name) const;
  void AddSprite(Sprite sprite);
  void AddClip(AudioClip clip);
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
  std::map<std::string, Sprite, std::less<>> sprites_;
  std::map<std::string, AudioClip, std::less<>> clips_;
  mutable std::map<std::string, std::unique_ptr<Prefab>, std::less<>> prefabs_;
};

// Length in seconds of a PCM WAV file, or a negative value when it is not one.
double WavLength(const std::filesystem::path& file);

}  // namespace engine
