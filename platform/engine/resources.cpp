// Loading of the project settings, sprite and sound tables, and resources by path.
#include "platform/engine/resources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/engine/codec.h"
#include "platform/engine/drawing.h"
#include "platform/engine/json_input.h"
#include "platform/engine/sound.h"

namespace engine {

// The special members are defined here, where nlohmann::json is a complete type: the header only
// forward-declares it, and a unique_ptr must see the full type to delete what it holds.
AssetEntry::AssetEntry() = default;
AssetEntry::AssetEntry(nlohmann::json entry)
    : entry_(std::make_unique<nlohmann::json>(std::move(entry))) {}
AssetEntry::AssetEntry(const AssetEntry& other)
    : entry_(other.entry_ ? std::make_unique<nlohmann::json>(*other.entry_) : nullptr) {}
AssetEntry::AssetEntry(AssetEntry&& other) noexcept = default;
AssetEntry& AssetEntry::operator=(const AssetEntry& other) {
  // Goes through the JSON overload, so this entry gets its own copy. An empty source arrives as
  // the shared null and is then held as an explicit null, which reads the same.
  if (this != &other) *this = other.get();
  return *this;
}
AssetEntry& AssetEntry::operator=(AssetEntry&& other) noexcept = default;
// The parameter is taken by value, so the new value is complete before the old one is freed.
// Assigning a part of an entry to that same entry therefore works.
AssetEntry& AssetEntry::operator=(nlohmann::json entry) {
  entry_ = std::make_unique<nlohmann::json>(std::move(entry));
  return *this;
}
AssetEntry::~AssetEntry() = default;

const nlohmann::json& AssetEntry::get() const {
  // One shared null serves every empty entry, so callers always get a valid reference. A reference
  // to a held entry lasts only until that entry is assigned, moved from or destroyed.
  static const nlohmann::json kNull;
  return entry_ ? *entry_ : kNull;
}

namespace {

// The largest screen side the project may ask for, in pixels.
constexpr std::int64_t kMaxScreenSide = 16384;

nlohmann::json ReadJsonFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError(file.string() + ": cannot be opened");
  // Read whole, straight into the text the parser reads.
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw AssetError(file.string() + ": cannot be read");
  // Parse errors are turned into AssetError with the file's name in front, so callers such as
  // LoadPrefab have one type to catch.
  try {
    return ParseJsonInput(text);
  } catch (const JsonInputError& e) {
    throw AssetError(file.string() + ": " + e.Describe());
  }
}

Vector2 ReadScreen(const nlohmann::json& j) {
  const auto side = [](const nlohmann::json& v) {
    // An unsigned value too large for int64 converts to a negative number and fails the lower
    // bound, so the two comparisons cover the whole integer range. 1280.0 is refused because it is
    // stored as a float.
    return v.is_number_integer() && v.get<std::int64_t>() >= 1 &&
           v.get<std::int64_t>() <= kMaxScreenSide;
  };
  if (!j.is_array() || j.size() != 2 || !side(j[0]) || !side(j[1]))
    throw AssetError("\"screen\" must be [width, height] in whole pixels, each from 1 to " +
                     std::to_string(kMaxScreenSide));
  return {j[0].get<float>(), j[1].get<float>()};
}

// The main table file, then every file of its folder in name order (sprites.json, then
// sprites/*.json).
std::vector<std::filesystem::path> TableFiles(const std::filesystem::path& root,
                                              const std::string& name) {
  std::vector<std::filesystem::path> files;
  // The error code keeps a missing file or folder from throwing. Both are optional, and with
  // neither the result is an empty list.
  std::error_code ec;
  if (std::filesystem::is_regular_file(root / (name + ".json"), ec))
    files.push_back(root / (name + ".json"));
  std::vector<std::filesystem::path> more;
  if (std::filesystem::is_directory(root / name, ec))
    for (const auto& entry : std::filesystem::directory_iterator(root / name, ec))
      if (entry.path().extension() == ".json" && entry.is_regular_file(ec))
        more.push_back(entry.path());
  // Directory iteration has no defined order. Sorting fixes which definition of a repeated name
  // comes first, and so which one the loader keeps; the main file stays ahead of the whole folder.
  std::sort(more.begin(), more.end());
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

std::string Quoted(const std::string& name) {
  return "\"" + name + "\"";
}

// A pair of finite numbers, [x, y]; above 0 when `positive`.
Vector2 ReadPair(const nlohmann::json& entry, const char* key, Vector2 fallback, bool positive,
                 const char* form) {
  // A missing key is not an error: callers pass the field's present value as the fallback, so the
  // default stands.
  if (!entry.contains(key)) return fallback;
  const auto& j = entry[key];
  const auto good = [&](const nlohmann::json& v) {
    // Finiteness and sign are tested after narrowing to float, the type that is stored. 1e39 is
    // finite as a double but infinite as a float, so it is refused, and a positive value so small
    // that it rounds to 0 fails the "above 0" test.
    return v.is_number() && std::isfinite(v.get<float>()) && (!positive || v.get<float>() > 0);
  };
  if (!j.is_array() || j.size() != 2 || !good(j[0]) || !good(j[1]))
    throw AssetError(Quoted(key) + " is " + form);
  return {j[0].get<float>(), j[1].get<float>()};
}

// A colour text that names the palette rather than giving digits ("strawberry").
bool NamesColour(const nlohmann::json& j) {
  // An empty text does not count as a name. It is left as it is, for the colour parser to judge
  // like a text that begins with '#'.
  return j.is_string() && !j.get_ref<const std::string&>().empty() &&
         j.get_ref<const std::string&>()[0] != '#';
}

// The palette's colours named in a drawing and its layers become their digits, so that every
// reader of the sprite's entry (the window, the album, the checker) sees plain colours.
void ResolveColours(nlohmann::json& entry, const Resources& resources) {
  // An entry of the wrong shape is passed over without complaint, since ReadSprite checks the
  // entry next and reports it.
  if (!entry.is_object() || !entry.contains("draw") || !entry["draw"].is_object()) return;
  const auto resolve = [&](nlohmann::json& part, const std::string& where) {
    if (!part.is_object()) return;
    for (const char* key : {"color", "outline", "textColor"}) {
      auto it = part.find(key);
      if (it == part.end() || !NamesColour(*it)) continue;
      // This reference points into the JSON value that is overwritten below, so the name must not
      // be used after that assignment.
      const auto& name = it->get_ref<const std::string&>();
      const std::string* digits = resources.FindColour(name);
      if (!digits)
        throw AssetError(where + Quoted(key) + ": no colour " + Quoted(name) +
                         " in the palette (palette.json)");
      *it = *digits;
    }
  };
  auto& draw = entry["draw"];
  resolve(draw, "");
  if (auto layers = draw.find("layers"); layers != draw.end() && layers->is_array())
    for (std::size_t i = 0; i < layers->size(); ++i)
      resolve((*layers)[i], "layer " + std::to_string(i) + ": ");
}

// A sprite's entry into `s`; throws AssetError or DrawingError at the first thing wrong.
void ReadSprite(const nlohmann::json& entry, const std::filesystem::path& root, Sprite& s) {
  // Fields are written to `s` as they are read, so a throw leaves the earlier ones set and the
  // later ones at their defaults. With a good "size", a bad "ppu" and a good "pivot", the sprite
  // keeps its size but has 100 pixels a unit and a centred pivot.
  if (!entry.is_object())
    throw AssetError("a sprite is an object such as {\"size\": [128, 128], \"draw\": {...}}");
  // Unknown members are refused so that a misspelt key such as "pivto" is reported, not silently
  // replaced by the default.
  for (const auto& [key, value] : entry.items())
    if (key != "size" && key != "ppu" && key != "pivot" && key != "file" && key != "draw")
      throw AssetError("unknown member " + Quoted(key) + " of a sprite");
  s.sizePixels = ReadPair(entry, "size", s.sizePixels, true, "[width, height] in pixels, above 0");
  if (entry.contains("ppu")) {
    const auto& ppu = entry["ppu"];
    if (!ppu.is_number() || !std::isfinite(ppu.get<float>()) || ppu.get<float>() <= 0)
      throw AssetError("\"ppu\" (pixels a world unit) is a number above 0");
    s.pixelsPerUnit = ppu.get<float>();
  }
  s.pivot = ReadPair(entry, "pivot", s.pivot, false, "[x, y], 0 to 1 across the picture");
  const Picture picture = ParsePicture(entry, s.sizePixels);
  // A drawn picture is complete in its entry; only one that names a file has something on disk to
  // check.
  if (!picture.isFile()) return;
  const auto file = FileInside(root, picture.file);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw AssetError("the picture file " + picture.file + " does not exist");
}

// A sound's entry: its length in seconds; throws AssetError or SoundError.
float ReadClip(const nlohmann::json& entry, const std::filesystem::path& root) {
  const SoundSource source = ParseSound(entry);
  if (const auto* melody = std::get_if<Melody>(&source))
    return static_cast<float>(melody->length());
  if (const auto* sweep = std::get_if<Sweep>(&source)) return static_cast<float>(sweep->length);
  if (const auto* tune = std::get_if<Tune>(&source)) return static_cast<float>(tune->length());
  // The three synthesised kinds have returned by now. std::get throws for anything but a
  // SoundFile, so a kind added to SoundSource needs its own branch above.
  const auto& path = std::get<SoundFile>(source).path;
  const auto file = FileInside(root, path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw AssetError("the sound file " + path + " does not exist");
  try {
    // The length comes from the file's own header, so a file that cannot be read as WAV is found
    // while loading and not at first playback.
    return static_cast<float>(ReadWavFormat(ReadSoundFile(file)).seconds());
  } catch (const SoundError& e) {
    throw AssetError("the sound file " + path + ": " + e.what());
  }
}

}  // namespace

// Leaves root_ empty, which LoadPrefab and PrefabPaths take to mean that there is no folder to
// look in.
Resources::Resources() = default;

Resources::Resources(std::filesystem::path root) : root_(std::move(root)) {
  const auto projectFile = root_ / "project.json";
  // Read outside the try block because ReadJsonFile already puts the file's name in its errors;
  // the handlers below would add it a second time.
  const auto project = ReadJsonFile(projectFile);
  try {
    if (!project.is_object()) throw AssetError("expected an object");
    for (const auto& s : project.at("scenes")) settings_.buildList.push_back(s.get<std::string>());
    if (project.contains("sortingLayers")) {
      const auto& layers = project["sortingLayers"];
      if (!layers.is_array() || layers.empty())
        throw AssetError("\"sortingLayers\" must be a list of at least one layer name");
      // The project's list replaces the built-in "Default" layer and does not extend it. It is
      // cleared only after the list has been found to be a non-empty array.
      settings_.sortingLayers.clear();
      for (const auto& s : layers) settings_.sortingLayers.push_back(s.get<std::string>());
    }
    if (project.contains("screen")) settings_.screenSize = ReadScreen(project["screen"]);
    // Must come after "screen", whose height is the upper limit here. With a screen of [1080,
    // 1920] the strip may be up to 1920, and without one up to the default 720.
    if (project.contains("bannerStrip")) {
      const auto& strip = project["bannerStrip"];
      if (!strip.is_number_integer() || strip.get<std::int64_t>() < 0 ||
          strip.get<std::int64_t>() > static_cast<std::int64_t>(settings_.screenSize.y))
        throw AssetError("\"bannerStrip\" must be a whole number of pixels from 0 to the "
                         "screen's height");
      settings_.bannerStrip = strip.get<float>();
    }
  } catch (const nlohmann::json::exception& e) {
    throw AssetError(projectFile.string() + ": " + e.what());
  } catch (const AssetError& e) {
    throw AssetError(projectFile.string() + ": " + e.what());
  }

  // The palette: colour names to digits. A wrong entry is a problem, and the sprites and
  // scenes that name it say so in turn.
  if (const auto file = root_ / "palette.json"; std::filesystem::is_regular_file(file)) {
    const auto table = ReadJsonFile(file);
    if (!table.is_object()) throw AssetError(file.string() + ": expected an object of colours");
    for (const auto& [name, digits] : table.items()) {
      const std::string where = "palette.json: colour " + Quoted(name);
      try {
        // ResolveColours looks up only texts that pass NamesColour, so a palette entry under any
        // other name could never be reached.
        if (!NamesColour(nlohmann::json(name)))
          throw AssetError("a colour's name is a word that does not begin with '#'");
        bool hex = false;
        try {
          // ParseColor is called only to see whether it throws; the comma expression drops its
          // result. A value that is itself a colour name is refused first, so palette entries
          // cannot refer to each other and one lookup always ends in digits.
          hex = digits.is_string() && !NamesColour(digits) && (ParseColor(digits, name), true);
        } catch (const DrawingError&) {
        }
        if (!hex) throw AssetError("a colour is \"#rrggbb\" or \"#rrggbbaa\"");
        AddColour(name, digits.get<std::string>());
      } catch (const std::exception& e) {
        problems_.push_back(where + ": " + e.what());
      }
    }
  }

  // An entry with a problem is kept, with defaults for what could not be read, so that
  // the scenes naming it still load; a name defined twice keeps its first definition.
  for (const auto& file : TableFiles(root_, "sprites")) {
    // Not const, because the entries are moved out of the table below.
    auto table = ReadJsonFile(file);
    if (!table.is_object()) throw AssetError(file.string() + ": expected an object of sprites");
    const std::string shown = file.lexically_relative(root_).generic_string();
    for (const auto& [name, entry] : table.items()) {
      const std::string where = shown + ": sprite " + Quoted(name);
      // The check has to come before AddSprite, which would overwrite the first definition. A
      // repeated entry is skipped unread, so mistakes inside it are not listed.
      if (const Sprite* first = FindSprite(name)) {
        problems_.push_back(where + " is already defined in " + first->definedIn);
        continue;
      }
      Sprite s;
      s.name = name;
      s.definedIn = shown;
      nlohmann::json picture = std::move(entry);  // the table is dropped after this file
      try {
        // Colours are resolved first so that ReadSprite parses digits and not names. If a name is
        // unknown, the error skips ReadSprite and the sprite keeps all its defaults.
        ResolveColours(picture, *this);
        ReadSprite(picture, root_, s);
      } catch (const std::exception& e) {
        s.problem = e.what();
        problems_.push_back(where + ": " + s.problem);
      }
      // Stored whether or not reading succeeded, with any colours already resolved.
      s.picture = std::move(picture);
      AddSprite(std::move(s));
    }
  }

  for (const auto& file : TableFiles(root_, "sounds")) {
    auto table = ReadJsonFile(file);
    if (!table.is_object()) throw AssetError(file.string() + ": expected an object of sounds");
    const std::string shown = file.lexically_relative(root_).generic_string();
    for (const auto& [name, entry] : table.items()) {
      const std::string where = shown + ": sound " + Quoted(name);
      if (const AudioClip* first = FindClip(name)) {
        problems_.push_back(where + " is already defined in " + first->definedIn);
        continue;
      }
      AudioClip c;
      c.name = name;
      c.definedIn = shown;
      try {
        // On failure the length stays 0, and the clip is still added below with its problem noted.
        c.length = ReadClip(entry, root_);
      } catch (const std::exception& e) {
        c.problem = e.what();
        problems_.push_back(where + ": " + c.problem);
      }
      // Moved only now, since ReadClip needed the entry intact.
      c.source = std::move(entry);
      AddClip(std::move(c));
    }
  }
}

const Sprite* Resources::FindSprite(std::string_view name) const {
  // The map compares with std::less<>, so a string_view is looked up without building a string.
  // The returned pointer survives later insertions, but adding a sprite of the same name replaces
  // what it points to.
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

const std::string* Resources::FindColour(std::string_view name) const {
  auto it = palette_.find(name);
  return it == palette_.end() ? nullptr : &it->second;
}

void Resources::AddColour(std::string name, std::string digits) {
  palette_.insert_or_assign(std::move(name), std::move(digits));
}

const AudioClip* Resources::FindClip(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

void Resources::AddSprite(Sprite sprite) {
  // The key is copied out first because the sprite, name included, is moved into the map. An
  // existing sprite of that name is replaced, unlike in the loader, which checks beforehand.
  auto name = sprite.name;
  sprites_.insert_or_assign(std::move(name), std::move(sprite));
}

void Resources::AddClip(AudioClip clip) {
  auto name = clip.name;
  clips_.insert_or_assign(std::move(name), std::move(clip));
}

int Resources::SortingLayerIndex(std::string_view layer) const {
  // The index is the layer's place in the project's list. If a name is listed twice, the lower
  // index is returned.
  for (std::size_t i = 0; i < settings_.sortingLayers.size(); ++i)
    if (settings_.sortingLayers[i] == layer) return static_cast<int>(i);
  return -1;
}

const Prefab* Resources::LoadPrefab(std::string_view path, std::string* error) const {
  // The cache is consulted before any check of the path, so prefabs given to AddPrefab are found
  // even with no asset folder and take precedence over a file of the same path.
  if (auto it = prefabs_.find(path); it != prefabs_.end()) return it->second.get();
  std::filesystem::path file;
  try {
    // Tested here because the extension is added before FileInside sees the path: an empty one
    // would become ".json" and pass its check for emptiness.
    if (path.empty()) throw AssetError("empty");
    file = FileInside(root_ / "resources", std::string(path) + ".json");
  } catch (const AssetError&) {
    if (error) *error = "resource path \"" + std::string(path) + "\" is not inside the resources";
    return nullptr;
  }
  // With an empty root the path would be relative to the working directory, so a "resources"
  // folder that happens to be there must not be used.
  if (root_.empty() || !std::filesystem::exists(file)) {
    if (error) *error = "no resource \"" + std::string(path) + "\"";
    return nullptr;
  }
  try {
    auto prefab = std::make_unique<Prefab>(Prefab{std::string(path), ReadJsonFile(file)});
    auto* raw = prefab.get();
    // The cache owns the prefab through a unique_ptr, so the pointer returned stays valid as other
    // prefabs are added. Failures are not cached, and a later call tries the file again.
    prefabs_.emplace(std::string(path), std::move(prefab));
    return raw;
  } catch (const AssetError& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

void Resources::AddPrefab(std::string path, nlohmann::json document) {
  // Replacing a path destroys the prefab held there, so pointers that LoadPrefab returned earlier
  // for it must no longer be used.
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
      // Turns the file back into the form LoadPrefab takes: resources/Prefabs/Panel.json becomes
      // "Prefabs/Panel", with forward slashes on every platform.
      rel.replace_extension();
      auto name = rel.generic_string();
      // Prefabs already in the cache were listed above, so a loaded file is not listed twice.
      if (!prefabs_.contains(name)) out.push_back(name);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::filesystem::path Resources::ScenePath(std::string_view scene) const {
  return root_ / "scenes" / (std::string(scene) + ".json");
}

std::filesystem::path FileInside(const std::filesystem::path& folder, std::string_view relative,
                                 std::string_view folderName) {
  const std::filesystem::path path(relative);
  const std::string shown = Quoted(std::string(relative));
  const std::string where(folderName);
  if (relative.empty()) throw AssetError("a path is empty");
  // Either root part alone can make the join below discard the folder. On Windows "C:x" has a root
  // name but no root directory, and "\x" has the reverse.
  if (path.has_root_name() || path.has_root_directory())
    throw AssetError("the path " + shown + " is absolute; paths are relative to " + where);
  // Whole components are compared, so a file name such as "a..b" is allowed, while "a/../b" is
  // refused even though it would end up inside.
  for (const auto& part : path)
    if (part == "..") throw AssetError("the path " + shown + " leaves " + where);
  const auto file = folder / path;
  // Symbolic links are followed as far as they exist; where they lead must still be inside.
  std::error_code ec;
  const auto base = std::filesystem::weakly_canonical(folder, ec);
  const auto real = ec ? std::filesystem::path() : std::filesystem::weakly_canonical(file, ec);
  if (!ec) {
    // With the folder at /game/assets, a link to /game/other/x.json gives "../other/x.json", whose
    // first part shows that it leaves. The result is empty when no relative path exists between
    // the two.
    const auto inside = real.lexically_relative(base);
    if (inside.empty() || *inside.begin() == "..")
      throw AssetError("the path " + shown + " leads out of " + where + " through a link");
  }
  // The joined path is returned, not the resolved one, so callers see the path as the asset names
  // it.
  return file;
}

}  // namespace engine
