// The shipped scene, prefab, sprite and palette files as people edit them: short lines, a
// component a line, numbers without the noise of a double's last digits, the cake kinds'
// colours named from the palette rather than repeated, and laid out as
// scripts/format-assets.py writes them.
#include <gtest/gtest.h>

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
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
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
      if (component != std::string::npos &&
          line.find_first_not_of(' ') != component)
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

TEST(ShippedFiles, AreLaidOutAsTheFormatterWritesThem) {
  if (std::system("python3 --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "no python3 to run scripts/format-assets.py";
  const fs::path script = kAssets.parent_path() / "scripts" / "format-assets.py";
  const std::string command = "python3 '" + script.string() + "' --check";
  EXPECT_EQ(std::system(command.c_str()), 0) << command << " lists the files to lay out";
}

}  // namespace
