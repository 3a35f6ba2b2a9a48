// A promotion catalogue: the JSON descriptor the server publishes and the data folder keeps,
// read into the applications to promote.
//   {"Version": 3,
//    "AppsList-Android": [{"AppTitle": "...", "IconUrl": "https://...", "Id": "com.maker.app"}],
//    "AppsList-iOS": [...]}
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace promo {

// The list key of this platform; a list for another platform is ignored.
inline constexpr const char* kAppsListKey = "AppsList-Android";
// Entries past this many are left out: a catalogue is a handful of applications, and every
// pass of a panel looks at each position.
inline constexpr int kMaxApps = 64;

struct AppItem {
  std::string AppTitle;
  std::string IconUrl;
  std::string Id;
};

struct Descriptor {
  // Entries of the JSON list (at most kMaxApps), this application's own included.
  int AppsCount = 0;
  int Version = 0;
  std::vector<AppItem> Items;
};

struct ParseResult {
  std::optional<Descriptor> descriptor;
  std::string error;                  // why it did not parse
  std::vector<std::string> warnings;  // entries left out, and why
};

// Reads a catalogue. A missing "Version" reads 0 and a missing list reads empty; a document
// that is not a JSON object, a "Version" that is not a whole number (32 bits) or a list that
// is not a JSON array do not parse. An entry that is not an object, or lacks a text "Id" or
// "IconUrl", is left out with a warning (a non-text "AppTitle" reads empty). An entry whose
// Id is `leaveOut` (this application, when not empty) is left out silently.
ParseResult ParseCatalogue(const std::string& text, const std::string& leaveOut);

}  // namespace promo
