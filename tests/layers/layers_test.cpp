// The floors of the code: every #include "..." of a source folder names a file of that folder
// or of a folder it uses (the build's floors.txt, written from CMakeLists.txt's table), every
// use the table declares is needed by some #include of the folder, and every source file sits
// in a folder of the table.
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

// Folder → the folders it uses directly.
using FloorTable = std::map<std::string, std::set<std::string>>;

FloorTable ReadFloors(std::istream& in) {
  FloorTable table;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string folder, use;
    if (!(words >> folder)) continue;
    auto& uses = table[folder];
    while (words >> use) uses.insert(use);
  }
  return table;
}

// Every folder that `folder` reaches through its uses, itself included.
std::set<std::string> Reach(const FloorTable& table, const std::string& folder) {
  std::set<std::string> reached;
  std::vector<std::string> next{folder};
  while (!next.empty()) {
    const std::string at = next.back();
    next.pop_back();
    if (!reached.insert(at).second) continue;
    if (const auto floor = table.find(at); floor != table.end())
      next.insert(next.end(), floor->second.begin(), floor->second.end());
  }
  return reached;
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
  // Folder → the folders its includes name, to find the uses that nothing needs.
  std::map<std::string, std::set<std::string>> included;
  for (const fs::path& file : files) {
    const std::string folder = file.parent_path().generic_string();
    const auto floor = table.find(folder);
    if (floor == table.end()) {
      problems.push_back(file.generic_string() + ": its folder " + folder +
                         " is on no floor of CMakeLists.txt");
      continue;
    }
    auto& names = included[folder];
    std::ifstream in(root / file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const auto start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line.compare(start, 10, "#include \"") != 0) continue;
      const auto open = start + 10;
      const auto close = line.find('"', open);
      if (close == std::string::npos) continue;
      const std::string name = line.substr(open, close - open);
      const std::string includedFolder = fs::path(name).parent_path().generic_string();
      const std::string where = file.generic_string() + ":" + std::to_string(number) + ": ";
      names.insert(includedFolder);
      if (!table.contains(includedFolder)) {
        problems.push_back(where + "includes \"" + name + "\", which is on no floor");
      } else if (includedFolder != folder && !floor->second.contains(includedFolder)) {
        problems.push_back(where + "includes \"" + name + "\" from " + includedFolder + ", which " +
                           folder + " does not use (a floor above it, beside it, " +
                           "or one it reaches only through another)");
      }
    }
  }
  for (const auto& [folder, uses] : table) {
    const auto names = included.find(folder);
    if (names == included.end()) continue;  // no sources here: nothing to tell
    for (const std::string& use : uses)
      if (!names->second.contains(use))
        problems.push_back(folder + ": uses " + use + ", which none of its #includes needs");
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
  const auto reaches = [&](const std::string& from, const std::string& to) {
    return Reach(table, from).contains(to);
  };
  // The engine uses nothing of ours; the game's floors sit above the ads, never below.
  EXPECT_TRUE(table.at("platform/engine").empty());
  EXPECT_TRUE(reaches("game/flow", "monetization/ads"));
  EXPECT_FALSE(reaches("monetization/ads", "game/flow"));
  EXPECT_FALSE(reaches("monetization/consent", "monetization/ads"));
  // Drag and drop and the drop steps stand beside the flow: they never reach the ads.
  EXPECT_FALSE(reaches("game/interaction", "game/flow"));
  EXPECT_FALSE(reaches("game/interaction", "monetization/ads"));
  EXPECT_FALSE(reaches("game/flow", "game/interaction"));
  EXPECT_FALSE(reaches("game/interaction", "game/sound"));
  EXPECT_FALSE(reaches("game/sound", "screens"));
  // The album's pictures need no ads, and the promotions no engagement.
  EXPECT_FALSE(reaches("game/album", "monetization/base"));
  EXPECT_FALSE(reaches("promo", "engagement"));
}

// A small tree shows that the check names the file and the line of an upward include, of an
// include from a folder beside, of one from a folder reached only through another, of a file
// outside every floor, and a use that no include needs.
TEST(Layers, TheCheckNamesEachWrongIncludeByFileAndLine) {
  testing_support::TempFolder tree;
  Write(tree.path() / "low/a.h", "#pragma once\n");
  Write(tree.path() / "side/b.h", "#pragma once\n");
  Write(tree.path() / "high/c.h", "#pragma once\n#include \"low/a.h\"\n");
  Write(tree.path() / "top/e.cpp", "#include \"high/c.h\"\n#include \"low/a.h\"\n");
  Write(tree.path() / "low/a.cpp", "#include \"low/a.h\"\n\n  #include \"high/c.h\"\n");
  Write(tree.path() / "side/b.cpp",
        "#include <vector>\n#include \"low/a.h\"\n#include \"nowhere/x.h\"\n");
  Write(tree.path() / "stray/d.cpp", "int d;\n");
  Write(tree.path() / "tests/t.cpp", "#include \"high/c.h\"\n");
  std::istringstream floors("low\nside low\nhigh low side\ntop high\n");
  const auto problems = CheckTree(tree.path(), ReadFloors(floors));
  ASSERT_EQ(problems.size(), 5u) << Joined(problems);
  EXPECT_EQ(problems[0],
            "low/a.cpp:3: includes \"high/c.h\" from high, which low does not use (a floor above "
            "it, beside it, or one it reaches only through another)");
  EXPECT_EQ(problems[1], "side/b.cpp:3: includes \"nowhere/x.h\", which is on no floor");
  EXPECT_EQ(problems[2], "stray/d.cpp: its folder stray is on no floor of CMakeLists.txt");
  EXPECT_EQ(problems[3],
            "top/e.cpp:2: includes \"low/a.h\" from low, which top does not use (a floor above "
            "it, beside it, or one it reaches only through another)");
  EXPECT_EQ(problems[4], "high: uses side, which none of its #includes needs");
}

}  // namespace
