// Reading the program's JSON input (scene and prefab files, project settings, profiles,
// scripts, preferences, remote payloads). Nesting is capped while the text is parsed, before
// anything walks the document recursively (copying and printing do), and a failure says where
// in the document the reading stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// Far deeper than any file the game reads, far shallower than the stack allows.
inline constexpr std::size_t kMaxJsonDepth = 64;

class JsonInputError : public std::runtime_error {
 public:
  // A member name or a position in a list.
  using PathPart = std::variant<std::string, std::size_t>;

  JsonInputError(const std::string& what, std::vector<PathPart> path, bool tooDeep)
      : std::runtime_error(what), path_(std::move(path)), tooDeep_(tooDeep) {}

  // Where the reading stopped, from the top: members and list positions.
  const std::vector<PathPart>& path() const { return path_; }
  // The path from part `from` on as text ("remoteConfig.payload.x", "objects[3].id"); a
  // long one is cut short with "...".
  std::string PathText(std::size_t from = 0) const;
  // The position in the top-level list where the reading stopped, when the top is a list.
  std::optional<std::size_t> TopIndex() const;
  // Nested deeper than kMaxJsonDepth (the text may be valid JSON).
  bool tooDeep() const { return tooDeep_; }
  // "nested more than 64 levels deep" or "not valid JSON: <the parser's words>".
  std::string Problem() const;
  // The problem followed by " (at <path>)" when the path is known.
  std::string Describe() const;

 private:
  std::vector<PathPart> path_;
  bool tooDeep_;
};

// Parses `text`; throws JsonInputError. Its words quote at most an excerpt of the input
// (the parser's last token, a member's name): a message never carries a whole body. A member
// named twice in one object keeps its last value; with `duplicates`, the path of each such
// member ("int.PrivacyPolicy") is added there.
nlohmann::json ParseJsonInput(std::string_view text,
                              std::vector<std::string>* duplicates = nullptr);

// The whole number a JSON value holds, when it is one from `min` to `max`; nothing for a
// fraction, a text or a number past the range (an unsigned one past the signed range too,
// which a plain read would wrap into a negative number).
std::optional<std::int64_t> WholeNumberIn(const nlohmann::json& j, std::int64_t min,
                                          std::int64_t max);

// A piece of input as a message quotes it: `text` itself when it has at most `max`
// characters, else its beginning and its end around " ... ".
std::string InputExcerpt(std::string_view text, std::size_t max = 160);

}  // namespace engine
