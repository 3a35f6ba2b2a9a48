// The shipped scene, prefab, sprite and palette files as people edit them: short lines, a
// component a line, numbers without the noise of a double's last digits, the cake kinds'
// colours named from the palette rather than repeated, laid out as scripts/format-assets.py
// writes them, and the baking controllers' slots holding the objects their names say.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/kitchen/scene1.h"
#include "game/kitchen/scene2.h"
#include "game/kitchen/scene3.h"
#include "game/kitchen/scene4.h"
#include "game/kitchen/scene5.h"
#include "game/kitchen/scene6.h"
#include "game/kitchen/scene7.h"
#include "game/kitchen/scene8.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLongestLine = 200;

const fs::path kAssets = DOVRENNA_SOURCE_ASSETS;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The files the layout covers (the sound tables are left as they are).
std::vector<fs::path> LaidOutFiles() {
  std::vector<fs::path> files;
  for (const char* folder : {"scenes", "resources", "sprites"})
    for (const auto& entry : fs::recursive_directory_iterator(kAssets / folder))
      if (entry.path().extension() == ".json") files.push_back(entry.path());
  files.push_back(kAssets / "sprites.json");
  files.push_back(kAssets / "palette.json");
  return files;
}

// Significant digits of a number's text: "0.136" 3, "1.0" 1, "1.0499999999999998" 17.
int Digits(const std::string& number) {
  std::string mantissa = number.substr(0, number.find_first_of("eE"));
  std::string digits;
  for (char c : mantissa)
    if (c >= '0' && c <= '9') digits += c;
  const auto first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 1;
  digits = digits.substr(first);
  if (mantissa.find('.') != std::string::npos)
    digits = digits.substr(0, digits.find_last_not_of('0') + 1);
  return static_cast<int>(digits.size());
}

// The fewest significant digits that give the number's single-precision value back (the game
// reads scene and sprite numbers as floats).
int DigitsNeeded(double value) {
  const auto single = static_cast<float>(value);
  for (int digits = 1; digits < 17; ++digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (static_cast<float>(std::strtod(text, nullptr)) == single) return digits;
  }
  return 17;
}

// Every number of a JSON text written with more digits than its value needs.
std::vector<std::string> NoisyNumbers(const std::string& text) {
  std::vector<std::string> noisy;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) continue;
    const std::size_t end = text.find_first_not_of("0123456789+-.eE", i);
    const std::string number = text.substr(i, end - i);
    i = end - 1;
    if (number.find_first_of(".eE") == std::string::npos) continue;
    if (Digits(number) > DigitsNeeded(std::strtod(number.c_str(), nullptr)))
      noisy.push_back(number);
  }
  return noisy;
}

TEST(ShippedFiles, LinesAreShortComponentsStandOnTheirOwnLinesAndNumbersCarryNoNoise) {
  std::vector<std::string> problems;
  for (const auto& file : LaidOutFiles()) {
    const std::string text = Read(file);
    const std::string shown = fs::relative(file, kAssets).generic_string();
    std::istringstream lines(text);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
      // Characters, not bytes: an emoji is one.
      std::size_t length = 0;
      for (unsigned char c : line) length += (c & 0xC0) != 0x80;
      if (length > kLongestLine)
        problems.push_back(shown + ":" + std::to_string(n) + " has " + std::to_string(length) +
                           " characters");
      // A component begins its line; one that follows another on the same line is a run-on.
      const auto component = line.find("{\"type\": ");
      if (component != std::string::npos && line.find_first_not_of(' ') != component)
        problems.push_back(shown + ":" + std::to_string(n) + " has a component after another part");
    }
    for (const auto& number : NoisyNumbers(text))
      problems.push_back(shown + ": " + number + " has more digits than its value needs");
  }
  EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST(ShippedFiles, TheCakeKindsColoursAreNamedFromThePalette) {
  const auto palette = nlohmann::json::parse(Read(kAssets / "palette.json"));
  // The six kinds, each with its edge, light and shadow tints.
  for (const char* kind : {"strawberry", "chocolate", "lemon", "blueberry", "vanilla", "mint"})
    for (const char* tint : {"", "Edge", "Light", "Shadow"})
      EXPECT_TRUE(palette.contains(std::string(kind) + tint)) << kind << tint;
  std::vector<std::string> repeats;
  for (const auto& file : LaidOutFiles()) {
    if (file.filename() == "palette.json") continue;
    std::string text = Read(file);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [name, digits] : palette.items())
      if (text.find('"' + digits.get<std::string>() + '"') != std::string::npos)
        repeats.push_back(fs::relative(file, kAssets).generic_string() + " repeats " + name);
  }
  EXPECT_EQ(repeats, std::vector<std::string>{});
}

// The list `field` of the first component of type `type` in scene `scene`'s file.
nlohmann::json ListIn(const std::string& scene, const std::string& type, const std::string& field) {
  const auto document = nlohmann::json::parse(Read(kAssets / "scenes" / (scene + ".json")));
  for (const auto& object : document["objects"])
    for (const auto& component : object.value("components", nlohmann::json::array()))
      if (component["type"] == type) return component.value(field, nlohmann::json::array());
  return nullptr;
}

// What is wrong between a controller's slot table and the list its scene file fills: a slot
// that holds another object than the one it is named after, or an object in a slot the
// controller does not name.
template <class Slot, std::size_t N>
std::vector<std::string> SlotMismatches(const std::string& scene, const std::string& type,
                                        const std::string& field,
                                        const std::array<game::kitchen::SlotSpec<Slot>, N>& table) {
  const std::string where = scene + " " + type + "." + field;
  const auto list = ListIn(scene, type, field);
  if (!list.is_array()) return {where + ": no such list in the scene file"};
  std::vector<std::string> mismatches;
  std::vector<bool> named(list.size(), false);
  for (const auto& spec : table) {
    const auto slot = static_cast<std::size_t>(spec.slot);
    const std::string held =
        slot < list.size() && list[slot].is_object() ? list[slot].value("ref", "") : "nothing";
    if (held != spec.id)
      mismatches.push_back(where + " slot " + std::to_string(slot) + " is named " +
                           std::string(spec.id) + " but holds " + held);
    if (slot < named.size()) named[slot] = true;
  }
  for (std::size_t slot = 0; slot < list.size(); ++slot)
    if (!named[slot] && !list[slot].is_null())
      mismatches.push_back(where + " slot " + std::to_string(slot) + " holds " + list[slot].dump() +
                           ", which the controller does not name");
  return mismatches;
}

TEST(ShippedFiles, EachControllersSlotsHoldTheObjectsTheyAreNamedAfter) {
  std::vector<std::string> mismatches;
  const auto add = [&](std::vector<std::string> more) {
    mismatches.insert(mismatches.end(), more.begin(), more.end());
  };
  add(SlotMismatches("Selection", "Scene1", "listofthings", game::Scene1::kThings));
  add(SlotMismatches("Scene2", "Scene2", "listofthing", game::Scene2::kThings));
  add(SlotMismatches("Scene2", "Scene2", "listofbtn", game::Scene2::kButtons));
  add(SlotMismatches("Scene3", "Scene3", "listofthings", game::Scene3::kThings));
  add(SlotMismatches("Scene4", "s4btn", "listofthings", game::s4btn::kThings));
  add(SlotMismatches("Scene4", "Scene4", "listofthing", game::Scene4::kThings));
  add(SlotMismatches("Scene5", "Scene5", "listofthings", game::Scene5::kThings));
  add(SlotMismatches("Scene6", "Scene6", "listofthings", game::Scene6::kThings));
  add(SlotMismatches("Scene6", "Scene6", "listofjar", game::Scene6::kJars));
  add(SlotMismatches("Scene7", "Scene7", "listofthings", game::Scene7::kThings));
  add(SlotMismatches("Scene7", "Scene7", "listofcakeobj", game::Scene7::kCakeLayers));
  add(SlotMismatches("Scene7", "scrollPanel", "listofthings", game::scrollPanel::kThings));
  add(SlotMismatches("Scene7", "scrollPanel", "listofscrolbar", game::scrollPanel::kPanels));
  add(SlotMismatches("Scene8", "Scene8", "listofbox", game::Scene8::kPictures));
  EXPECT_EQ(mismatches, std::vector<std::string>{});
}

TEST(ShippedFiles, AreLaidOutAsTheFormatterWritesThem) {
  if (std::system("python3 --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "no python3 to run scripts/format-assets.py";
  const fs::path script = kAssets.parent_path() / "scripts" / "format-assets.py";
  const std::string command = "python3 '" + script.string() + "' --check";
  EXPECT_EQ(std::system(command.c_str()), 0) << command << " lists the files to lay out";
}

}  // namespace
