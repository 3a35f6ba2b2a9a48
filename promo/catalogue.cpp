// Reading promotion catalogues.
#include "promo/catalogue.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/engine/json_input.h"

namespace promo {

namespace {

using nlohmann::json;

// Gives none both for a key that is absent and for a value that is not a string, so callers cannot
// tell the two apart: an "Id" of 42 is treated like a missing one.
std::optional<std::string> TextMember(const json& entry, const char* key) {
  const auto it = entry.find(key);
  if (it == entry.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

ParseResult ParseCatalogue(const std::string& text, const std::string& leaveOut) {
  ParseResult result;
  json document;
  try {
    // Capped in depth: the error below prints "Version", which walks it.
    document = engine::ParseJsonInput(text);
  } catch (const engine::JsonInputError& e) {
    result.error = "the catalogue is " + e.Describe();
    return result;
  }
  if (!document.is_object()) {
    result.error =
        std::string("the catalogue is a JSON ") + document.type_name() + ", not an object";
    return result;
  }
  Descriptor descriptor;
  if (const auto version = document.find("Version"); version != document.end()) {
    constexpr auto kMin = std::numeric_limits<int>::min();
    constexpr auto kMax = std::numeric_limits<int>::max();
    const bool whole = version->is_number_integer();
    // The parser stores a non-negative integer as unsigned, and one too large for long long would
    // come out wrong if read as signed, so each kind is compared in its own type. 2147483647
    // passes, 2147483648 fails in the unsigned branch, -5 takes the signed one, and 3.0 fails
    // already as a float.
    const bool inRange =
        whole && (version->is_number_unsigned()
                      ? version->get<unsigned long long>() <= static_cast<unsigned long long>(kMax)
                      : version->get<long long>() >= kMin && version->get<long long>() <= kMax);
    if (!inRange) {
      result.error = "\"Version\" is not a whole number: " + engine::InputExcerpt(version->dump());
      return result;
    }
    descriptor.Version = version->get<int>();
  }
  const auto list = document.find(kAppsListKey);
  if (list != document.end() && !list->is_array()) {
    result.error =
        std::string("\"") + kAppsListKey + "\" is a JSON " + list->type_name() + ", not a list";
    return result;
  }
  if (list != document.end()) {
    const std::size_t count = std::min<std::size_t>(list->size(), kMaxApps);
    if (list->size() > count)
      result.warnings.push_back("the catalogue lists " + std::to_string(list->size()) +
                                " applications; only the first " + std::to_string(kMaxApps) +
                                " are kept");
    // Set before any entry is dropped, so it can exceed Items.size(). Of three entries with a
    // broken second one, AppsCount is 3 and Items holds two, the third entry now at index 1. Code
    // that walks positions up to AppsCount must check them against Items.size().
    descriptor.AppsCount = static_cast<int>(count);
    for (std::size_t i = 0; i < count; ++i) {
      const json& entry = (*list)[i];
      const std::string where = "entry " + std::to_string(i) + " of the catalogue";
      if (!entry.is_object()) {
        result.warnings.push_back(where + " is not an object; it is left out");
        continue;
      }
      AppItem item;
      item.AppTitle = TextMember(entry, "AppTitle").value_or("");
      const auto id = TextMember(entry, "Id");
      const auto icon = TextMember(entry, "IconUrl");
      // Empty text counts as missing. When both members are missing the warning names only "Id".
      // Past this point Id and IconUrl are never empty.
      if (!id || id->empty() || !icon || icon->empty()) {
        result.warnings.push_back(where + " has no " +
                                  (!id || id->empty() ? "\"Id\"" : "\"IconUrl\"") +
                                  " text; it is left out");
        continue;
      }
      item.Id = *id;
      item.IconUrl = *icon;
      if (!leaveOut.empty() && item.Id == leaveOut) continue;
      descriptor.Items.push_back(std::move(item));
    }
  }
  result.descriptor = std::move(descriptor);
  return result;
}

}  // namespace promo
