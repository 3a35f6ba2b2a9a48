// Parsing input with a depth cap and the path of where it stopped.
#include "platform/engine/json_input.h"

#include <nlohmann/json.hpp>
#include <set>

namespace engine {

namespace {

using nlohmann::json;

// Parts of a path shown before the rest is cut short, and characters of each member name.
constexpr std::size_t kShownPathParts = 6;
constexpr std::size_t kShownKey = 40;
// Characters of the parser's words: they end with the last token read, which may be a whole
// unterminated string.
constexpr std::size_t kShownParserWords = 300;

// The container being read, and how far into it the parser is.
struct Level {
  bool list = false;
  std::size_t index = 0;           // lists: the entry being read
  std::optional<std::string> key;  // objects: the member being read
};

std::vector<JsonInputError::PathPart> PathOf(const std::vector<Level>& levels) {
  std::vector<JsonInputError::PathPart> path;
  for (const auto& level : levels) {
    if (level.list)
      path.emplace_back(level.index);
    else if (level.key)
      path.emplace_back(*level.key);
  }
  return path;
}

// The entry or member just read is done: the next one comes.
void Next(std::vector<Level>& levels) {
  if (levels.empty()) return;
  if (levels.back().list)
    ++levels.back().index;
  else
    levels.back().key.reset();
}

}  // namespace

std::string InputExcerpt(std::string_view text, std::size_t max) {
  constexpr std::string_view kGap = " ... ";
  if (text.size() <= max) return std::string(text);
  if (max <= kGap.size() + 2) max = kGap.size() + 3;
  // Mostly the beginning, which says what the text is; some of the end, which says how it ends.
  // Cut between characters, never inside one's UTF-8 bytes.
  const auto continuation = [&](std::size_t at) {
    return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  };
  std::size_t head = max - kGap.size() - (max - kGap.size()) / 3;
  std::size_t tailFrom = text.size() - (max - kGap.size()) / 3;
  while (head > 0 && continuation(head)) --head;
  while (tailFrom < text.size() && continuation(tailFrom)) ++tailFrom;
  std::string out(text.substr(0, head));
  out.append(kGap).append(text.substr(tailFrom));
  return out;
}

std::string JsonInputError::PathText(std::size_t from) const {
  std::string text;
  for (std::size_t i = from; i < path_.size(); ++i) {
    if (i - from == kShownPathParts) return text + "...";
    // Appended piece by piece: concatenated temporaries here trip a false -Wrestrict at -O3.
    if (const auto* index = std::get_if<std::size_t>(&path_[i])) {
      text.append("[").append(std::to_string(*index)).append("]");
    } else {
      if (!text.empty()) text.append(".");
      text.append(InputExcerpt(std::get<std::string>(path_[i]), kShownKey));
    }
  }
  return text;
}

std::optional<std::size_t> JsonInputError::TopIndex() const {
  if (path_.empty() || !std::holds_alternative<std::size_t>(path_.front())) return std::nullopt;
  return std::get<std::size_t>(path_.front());
}

std::string JsonInputError::Problem() const {
  return tooDeep_ ? std::string(what()) : std::string("not valid JSON: ") + what();
}

std::string JsonInputError::Describe() const {
  return path_.empty() ? Problem() : Problem() + " (at " + PathText() + ")";
}

namespace {

// The document builder that plain parsing uses, with the nesting counted: it stops the
// parse at the first container nested deeper than the cap. Read through the SAX interface,
// which calls these by name, so the base's functions need not be virtual.
class CappedDocument : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  CappedDocument(json& result, std::vector<std::string>* duplicates)
      : json_sax_dom_parser(result, true), duplicates_(duplicates) {}
  bool start_object(std::size_t elements) {
    if (duplicates_) objects_.emplace_back();
    return Enter() && json_sax_dom_parser::start_object(elements);
  }
  bool end_object() {
    --depth_;
    if (duplicates_) objects_.pop_back();
    return json_sax_dom_parser::end_object();
  }
  bool key(std::string& name) {
    if (duplicates_ && !objects_.empty()) {
      Members& members = objects_.back();
      members.current = name;
      if (!members.seen.insert(name).second) {
        std::string path;
        for (const auto& level : objects_) path += (path.empty() ? "" : ".") + level.current;
        duplicates_->push_back(path);
      }
    }
    return json_sax_dom_parser::key(name);
  }
  bool start_array(std::size_t elements) {
    return Enter() && json_sax_dom_parser::start_array(elements);
  }
  bool end_array() {
    --depth_;
    return json_sax_dom_parser::end_array();
  }

 private:
  // Only while duplicates are looked for: the members of each open object so far.
  struct Members {
    std::set<std::string> seen;
    std::string current;
  };
  bool Enter() { return ++depth_ <= kMaxJsonDepth; }
  std::size_t depth_ = 0;
  std::vector<std::string>* duplicates_;
  std::vector<Members> objects_;
};

// Parses again, following where the parser is, to say where and why a parse failed.
[[noreturn]] void ThrowWhereItFails(std::string_view text);

}  // namespace

json ParseJsonInput(std::string_view text, std::vector<std::string>* duplicates) {
  // Most input is fine: it is read once, as plain parsing does. Only input that fails is
  // read a second time, following the path, for the error's words and place.
  json result;
  CappedDocument document(result, duplicates);
  bool read = false;
  try {
    read = json::sax_parse(text, &document);
  } catch (const json::exception&) {
    read = false;
  }
  if (read) return result;
  ThrowWhereItFails(text);
}

namespace {

void ThrowWhereItFails(std::string_view text) {
  std::vector<Level> levels;
  const json::parser_callback_t track = [&levels](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        if (levels.size() >= kMaxJsonDepth)
          throw JsonInputError("nested more than " + std::to_string(kMaxJsonDepth) + " levels deep",
                               PathOf(levels), true);
        levels.push_back(Level{event == json::parse_event_t::array_start, 0, std::nullopt});
        break;
      case json::parse_event_t::key:
        levels.back().key = parsed.get<std::string>();
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        levels.pop_back();
        Next(levels);
        break;
      case json::parse_event_t::value:
        Next(levels);
        break;
    }
    return true;
  };
  try {
    const json unused = json::parse(text, track);
  } catch (const JsonInputError&) {
    throw;
  } catch (const json::exception& e) {
    // A syntax error, or a number too large for JSON ("1e400").
    throw JsonInputError(InputExcerpt(e.what(), kShownParserWords), PathOf(levels), false);
  }
  // Only reached if the two readings disagree, which would be a fault of the parser.
  throw JsonInputError("the text could not be read", PathOf(levels), false);
}

}  // namespace

std::optional<std::int64_t> WholeNumberIn(const json& j, std::int64_t min, std::int64_t max) {
  if (!j.is_number_integer()) return std::nullopt;
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (max < 0 || u > static_cast<std::uint64_t>(max)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  const auto v = j.get<std::int64_t>();
  if (v < min || v > max) return std::nullopt;
  return v;
}

}  // namespace engine
