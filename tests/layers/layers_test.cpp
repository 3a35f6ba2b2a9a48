// The floors of the code: every #include "..." of a source folder names a file of that folder
// or of a folder it links to (the build's floors.txt, written from CMakeLists.txt's table),
// and every source file sits in a folder of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

// Folder → the folders it may include from (itself first).
using FloorTable = std::map<std::string, std::set<std::string>>;

FloorTable ReadFloors(std::istream& in) {
  FloorTable table;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string folder, reach;
    if (!(words >> folder)) continue;
    auto& allowed = table[folder];
    allowed.insert(folder);
    while (words >> reach) allowed.insert(reach);
  }
  return table;
}

// Folders of the tree that hold no code of the program's floors.
bool OutsideFloors(const std::string& top) {
  static const std::set<std::string> kNotCode = {"tests", "bench",   "build", "assets",
                                                 "docs",  "scripts", ".git",  ".ci"};
  return kNotCode.contains(top) || top.starts_with("build");
}

// Every problem of the tree under `root`, one line each: "FILE:LINE: ...".
std::vector<std::string> CheckTree(const fs::path& root, const FloorTable& table) {
  std::vector<std::string> problems;
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path relative = fs::relative(it->path(), root);
    if (it->is_directory()) {
      if (OutsideFloors(relative.begin()->string())) it.disable_recursion_pending();
      continue;
    }
    const auto ext = it->path().extension();
    if (ext == ".h" || ext == ".cpp") files.push_back(relative);
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string folder = file.parent_path().generic_string();
    const auto floor = table.find(folder);
    if (floor == table.end()) {
      problems.push_back(file.generic_string() + ": its folder " + folder +
                         " is on no floor of CMakeLists.txt");
      continue;
    }
    std::ifstream in(root / file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const auto start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line.compare(start, 10, "#include \"") != 0) continue;
      const auto open = start + 10;
      const auto close = line.find('"', open);
      if (close == std::string::npos) continue;
      const std::string included = line.substr(open, close - open);
      const std::string includedFolder = fs::path(included).parent_path().generic_string();
      const std::string where = file.generic_string() + ":" + std::to_string(number) + ": ";
      if (!table.contains(includedFolder)) {
        problems.push_back(where + "includes \"" + included + "\", which is on no floor");
      } else if (!floor->second.contains(includedFolder)) {
        problems.push_back(where + "includes \"" + included + "\" from " + includedFolder +
                           ", which " + folder +
                           " does not link to (a floor above it, or beside it)");
      }
    }
  }
  return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

TEST(Layers, EveryIncludeOfTheSourcesPointsDownOrAcross) {
  std::ifstream floors(DOVRENNA_FLOORS);
  ASSERT_TRUE(floors) << "no floor table at " << DOVRENNA_FLOORS;
  const FloorTable table = ReadFloors(floors);
  ASSERT_TRUE(table.contains("platform/engine"));
  ASSERT_TRUE(table.contains("app"));
  const auto problems = CheckTree(DOVRENNA_SOURCE_ROOT, table);
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(Layers, TheTableOrdersTheFloors) {
  std::ifstream floors(DOVRENNA_FLOORS);
  const FloorTable table = ReadFloors(floors);
  // The engine uses nothing of ours; the game's floors sit above the ads, never below.
  EXPECT_EQ(table.at("platform/engine"), std::set<std::string>{"platform/engine"});
  EXPECT_TRUE(table.at("game/flow").contains("monetization/ads"));
  EXPECT_FALSE(table.at("monetization/ads").contains("game/flow"));
  EXPECT_FALSE(table.at("monetization/consent").contains("monetization/ads"));
  EXPECT_FALSE(table.at("game/flow").contains("game/interaction"));
  EXPECT_FALSE(table.at("game/interaction").contains("game/sound"));
  EXPECT_FALSE(table.at("game/sound").contains("screens"));
}

// A small tree shows that the check names the file and the line of an upward include, of an
// include from a folder beside, and of a file outside every floor.
TEST(Layers, TheCheckNamesEachWrongIncludeByFileAndLine) {
  testing_support::TempFolder tree;
  Write(tree.path() / "low/a.h", "#pragma once\n");
  Write(tree.path() / "side/b.h", "#pragma once\n");
  Write(tree.path() / "high/c.h", "#pragma once\n#include \"low/a.h\"\n");
  Write(tree.path() / "low/a.cpp", "#include \"low/a.h\"\n\n  #include \"high/c.h\"\n");
  Write(tree.path() / "side/b.cpp",
        "#include <vector>\n#include \"low/a.h\"\n#include \"nowhere/x.h\"\n");
  Write(tree.path() / "stray/d.cpp", "int d;\n");
  Write(tree.path() / "tests/t.cpp", "#include \"high/c.h\"\n");
  std::istringstream floors("low\nside low\nhigh low side\n");
  const auto problems = CheckTree(tree.path(), ReadFloors(floors));
  ASSERT_EQ(problems.size(), 3u) << Joined(problems);
  EXPECT_EQ(problems[0],
            "low/a.cpp:3: includes \"high/c.h\" from high, which low does not link to "
            "(a floor above it, or beside it)");
  EXPECT_EQ(problems[1], "side/b.cpp:3: includes \"nowhere/x.h\", which is on no floor");
  EXPECT_EQ(problems[2], "stray/d.cpp: its folder stray is on no floor of CMakeLists.txt");
}

}  // namespace
