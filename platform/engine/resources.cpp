// Loading of the project settings, sprite and sound tables, and resources by path.
#include "platform/engine/resources.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/engine/codec.h"

namespace engine {

namespace {

nlohmann::json ReadJsonFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError(file.string() + ": cannot be opened");
  std::stringstream text;
  text << in.rdbuf();
  try {
    return nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::parse_error& e) {
    throw AssetError(file.string() + ": not valid JSON (" + e.what() + ")");
  }
}

Vector2 ReadVector2(const nlohmann::json& j, Vector2 fallback) {
  if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number())
    return {j[0].get<float>(), j[1].get<float>()};
  if (j.is_null()) return fallback;
  throw AssetError("expected [x, y]");
}

}  // namespace

Resources::Resources() = default;

Resources::Resources(std::filesystem::path root) : root_(std::move(root)) {
  const auto projectFile = root_ / "project.json";
  const auto project = ReadJsonFile(projectFile);
  try {
    if (!project.is_object()) throw AssetError("expected an object");
    for (const auto& s : project.at("scenes")) settings_.buildList.push_back(s.get<std::string>());
    if (project.contains("sortingLayers")) {
      settings_.sortingLayers.clear();
      for (const auto& s : project["sortingLayers"])
        settings_.sortingLayers.push_back(s.get<std::string>());
    }
    if (project.contains("screen"))
      settings_.screenSize = ReadVector2(project["screen"], settings_.screenSize);
  } catch (const nlohmann::json::exception& e) {
    throw AssetError(projectFile.string() + ": " + e.what());
  } catch (const AssetError& e) {
    throw AssetError(projectFile.string() + ": " + e.what());
  }

  if (const auto file = root_ / "sprites.json"; std::filesystem::exists(file)) {
    const auto table = ReadJsonFile(file);
    if (!table.is_object()) throw AssetError(file.string() + ": expected an object of sprites");
    for (const auto& [name, desc] : table.items()) {
      try {
        Sprite s;
        s.name = name;
        s.sizePixels = ReadVector2(desc.value("size", nlohmann::json()), s.sizePixels);
        s.pixelsPerUnit = desc.value("ppu", 100.0f);
        if (s.pixelsPerUnit <= 0) throw AssetError("ppu must be positive");
        s.pivot = ReadVector2(desc.value("pivot", nlohmann::json()), s.pivot);
        s.picture = desc;
        AddSprite(std::move(s));
      } catch (const std::exception& e) {
        throw AssetError(file.string() + ": sprite \"" + name + "\": " + e.what());
      }
    }
  }

  if (const auto file = root_ / "sounds.json"; std::filesystem::exists(file)) {
    const auto table = ReadJsonFile(file);
    if (!table.is_object()) throw AssetError(file.string() + ": expected an object of sounds");
    for (const auto& [name, desc] : table.items()) {
      try {
        AudioClip c;
        c.name = name;
        c.source = desc;
        if (desc.contains("length")) {
          c.length = desc["length"].get<float>();
        } else if (desc.contains("tone")) {
          c.length = desc["tone"].value("length", 0.5f);
        } else if (desc.contains("file")) {
          const double len = WavLength(root_ / desc["file"].get<std::string>());
          if (len < 0) throw AssetError("give its length, or a readable WAV file");
          c.length = static_cast<float>(len);
        }
        if (c.length < 0) throw AssetError("length must not be negative");
        AddClip(std::move(c));
      } catch (const std::exception& e) {
        throw AssetError(file.string() + ": sound \"" + name + "\": " + e.what());
      }
    }
  }
}

const Sprite* Resources::FindSprite(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

const AudioClip* Resources::FindClip(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

void Resources::AddSprite(Sprite sprite) {
  auto name = sprite.name;
  sprites_.insert_or_assign(std::move(name), std::move(sprite));
}

void Resources::AddClip(AudioClip clip) {
  auto name = clip.name;
  clips_.insert_or_assign(std::move(name), std::move(clip));
}

int Resources::SortingLayerIndex(std::string_view layer) const {
  for (std::size_t i = 0; i < settings_.sortingLayers.size(); ++i)
    if (settings_.sortingLayers[i] == layer) return static_cast<int>(i);
  return -1;
}

const Prefab* Resources::LoadPrefab(std::string_view path, std::string* error) const {
  if (auto it = prefabs_.find(path); it != prefabs_.end()) return it->second.get();
  const std::filesystem::path relative(path);
  bool safe = !path.empty() && relative.is_relative();
  for (const auto& part : relative)
    if (part == "..") safe = false;
  if (!safe) {
    if (error) *error = "resource path \"" + std::string(path) + "\" is not inside the resources";
    return nullptr;
  }
  const auto file = root_ / "resources" / (std::string(path) + ".json");
  if (root_.empty() || !std::filesystem::exists(file)) {
    if (error) *error = "no resource \"" + std::string(path) + "\"";
    return nullptr;
  }
  try {
    auto prefab = std::make_unique<Prefab>(Prefab{std::string(path), ReadJsonFile(file)});
    auto* raw = prefab.get();
    prefabs_.emplace(std::string(path), std::move(prefab));
    return raw;
  } catch (const AssetError& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

void Resources::AddPrefab(std::string path, nlohmann::json document) {
  prefabs_.insert_or_assign(path, std::make_unique<Prefab>(Prefab{path, std::move(document)}));
}

std::vector<std::string> Resources::PrefabPaths() const {
  std::vector<std::string> out;
  for (const auto& [path, prefab] : prefabs_) out.push_back(path);
  const auto folder = root_ / "resources";
  if (!root_.empty() && std::filesystem::is_directory(folder)) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
      auto rel = std::filesystem::relative(entry.path(), folder);
      rel.replace_extension();
      auto name = rel.generic_string();
      if (!prefabs_.contains(name)) out.push_back(name);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::filesystem::path Resources::ScenePath(std::string_view scene) const {
  return root_ / "scenes" / (std::string(scene) + ".json");
}

double WavLength(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return -1;
  char header[12];
  if (!in.read(header, 12) || std::string_view(header, 4) != "RIFF" ||
      std::string_view(header + 8, 4) != "WAVE")
    return -1;
  std::uint32_t byteRate = 0;
  while (in) {
    char id[4];
    std::uint32_t size = 0;
    if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) return -1;
    if (std::string_view(id, 4) == "fmt ") {
      char fmt[16];
      if (size < 16 || !in.read(fmt, 16)) return -1;
      std::memcpy(&byteRate, fmt + 8, 4);
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::string_view(id, 4) == "data") {
      return byteRate == 0 ? -1 : static_cast<double>(size) / byteRate;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return -1;
}

}  // namespace engine
