// Command-line parsing and the default folders.
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "platform/engine/number_text.h"

namespace app {

namespace {

// Options that take a value, and flags.
const std::set<std::string_view> kValued = {"--assets",  "--data-dir", "--seed",       "--frames",
                                            "--seconds", "--script",   "--screenshot", "--profile",
                                            "--audit",   "--monkey",   "--record"};
// A name in neither set is refused before the dispatch below. A flag added here also needs its own
// branch there, ahead of the value->empty() test, because a flag carries no value and that test
// dereferences one.
const std::set<std::string_view> kFlags = {"--headless", "--trace",        "--verbose",
                                           "--autoplay", "--check-scenes", "--help"};

// The first character must be a digit because from_chars would accept a minus sign for a signed
// type. The whole text must also be used up: "10x" stops at the x and fails, and a number too
// large for T fails through ec. After a failure `out` may still have changed, as "10x" leaves 10
// in it.
template <class T>
bool WholeNumber(std::string_view text, T& out) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Requiring a digit or a dot first keeps out signs and words such as "inf" and "nan" before the
// number is read. Zero is refused too, so a time limit that was given is always above 0.
bool Seconds(std::string_view text, double& out) {
  if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
    return false;
  return engine::ReadNumber(text, out) && std::isfinite(out) && out > 0;
}

// `expected` has to complete the words "is not", as in: --frames: "10x" is not a whole number 1 or
// more.
OptionError Bad(std::string_view option, std::string_view value, std::string_view expected) {
  return {std::string(option) + ": \"" + std::string(value) + "\" is not " + std::string(expected)};
}

}  // namespace

// Works in two stages: the loop checks each option by itself and fills `o`, then the tests after
// it refuse options that do not go together. The first problem found ends the parse, so a caller
// gets either complete options or one message.
std::variant<Options, OptionError> ParseOptions(const std::vector<std::string_view>& args) {
  Options o;
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view option = args[i];
    std::optional<std::string_view> value;
    // Splits at the first '=' only, so "--assets=a=b" gives the value "a=b". The value is cut out
    // before `option` is shortened, since `eq` counts from the start of the whole argument.
    if (const auto eq = option.find('=');
        option.starts_with("--") && eq != std::string_view::npos) {
      value = option.substr(eq + 1);
      option = option.substr(0, eq);
    }
    const bool valued = kValued.contains(option);
    if (!valued && !kFlags.contains(option)) {
      if (option.starts_with("-")) return OptionError{"unknown option " + std::string(option)};
      return OptionError{"unexpected argument \"" + std::string(option) + "\""};
    }
    // The names collected here also serve the combination tests after the loop. They are views
    // into the caller's text, which therefore has to outlive the call.
    if (!seen.insert(option).second)
      return OptionError{std::string(option) + " is given more than once"};
    // "--trace=" is refused as well: the value is empty but present.
    if (!valued && value) return OptionError{std::string(option) + " takes no value"};
    if (valued && !value) {
      if (i + 1 >= args.size()) return OptionError{std::string(option) + " needs a value"};
      // Takes the next argument as it stands, even one that begins with dashes, and moves `i` past
      // it so that the loop does not read it as an option.
      value = args[++i];
    }

    // The flags come first because they have no value to look at. From the value->empty() branch
    // on, the option is a valued one, and that single test covers all of them, both "--seed=" and
    // an empty separate argument.
    if (option == "--help")
      o.help = true;
    else if (option == "--headless")
      o.headless = true;
    else if (option == "--trace")
      o.trace = true;
    else if (option == "--verbose")
      o.verbose = true;
    else if (option == "--autoplay")
      o.autoplay = true;
    else if (option == "--check-scenes")
      o.checkScenes = true;
    else if (value->empty())
      return OptionError{std::string(option) + " needs a value"};
    else if (option == "--assets")
      o.assets = std::string(*value);
    else if (option == "--data-dir")
      o.dataDir = std::string(*value);
    else if (option == "--script")
      o.script = std::string(*value);
    else if (option == "--screenshot")
      o.screenshot = std::string(*value);
    else if (option == "--profile")
      o.profile = std::string(*value);
    else if (option == "--audit")
      o.audit = std::string(*value);
    else if (option == "--record")
      o.record = std::string(*value);
    else if (option == "--seed") {
      if (!WholeNumber(*value, o.seed)) return Bad(option, *value, "a whole number 0 or more");
    } else if (option == "--frames") {
      long long frames = 0;
      // The count is read as a signed number and 0 is refused here, since WholeNumber by itself
      // accepts it.
      if (!WholeNumber(*value, frames) || frames < 1)
        return Bad(option, *value, "a whole number 1 or more");
      o.frames = frames;
    } else if (option == "--monkey") {
      std::uint64_t seed = 0;
      if (!WholeNumber(*value, seed)) return Bad(option, *value, "a whole number 0 or more");
      o.monkey = seed;
    } else if (option == "--seconds") {
      double seconds = 0;
      if (!Seconds(*value, seconds)) return Bad(option, *value, "a number of seconds above 0");
      o.seconds = seconds;
    }
  }
  // Help skips the combination tests but not the loop, so "--help --bogus" is still an error.
  if (o.help) return o;
  if (!o.audit.empty()) {
    // `seen` is sorted, so with several extra options the message names the alphabetically first:
    // --frames before --seed.
    for (std::string_view other : seen)
      if (other != "--audit")
        return OptionError{"--audit reads a finished run's event log, so " + std::string(other) +
                           " has no place beside it"};
    return o;
  }
  if (o.autoplay && !o.script.empty())
    return OptionError{"--autoplay and --script both drive the game; give one of them"};
  // Tests whether a seed was given, not its value, so "--monkey 0" is a monkey run too.
  if (o.monkey) {
    for (std::string_view driver : {"--autoplay", "--script", "--check-scenes", "--frames"})
      if (seen.contains(driver))
        return OptionError{"--monkey plays the game for --seconds, so " + std::string(driver) +
                           " has no place beside it"};
    if (!o.seconds) return OptionError{"--monkey needs --seconds: how long the child plays"};
  }
  if (o.checkScenes) {
    // Options missing from this list, such as --assets, --verbose and --headless, may stand beside
    // --check-scenes.
    for (std::string_view running : {"--autoplay", "--script", "--frames", "--seconds", "--trace",
                                     "--screenshot", "--profile"})
      if (seen.contains(running))
        return OptionError{"--check-scenes does not run the game, so " + std::string(running) +
                           " has no place beside it"};
  }
  if (!o.record.empty()) {
    for (std::string_view other : {"--headless", "--check-scenes", "--monkey"})
      if (seen.contains(other))
        return OptionError{"--record writes down a person's play in the window, so " +
                           std::string(other) + " has no place beside it"};
    // Compares the normalized spelling without touching the disk: "a/./x.json" matches "a/x.json".
    // With no --script the other side is empty and cannot match, as the record path is not empty
    // here.
    if (o.record.lexically_normal() == o.script.lexically_normal())
      return OptionError{"--record would write over the --script it plays; give another file"};
  }
  if (o.headless && !o.screenshot.empty())
    return OptionError{
        "--screenshot is a picture of the window, so it has no place beside --headless"};
  return o;
}

// ReadCommandLine prints this for --help and also after every command-line error. Nothing ties the
// text to the option sets above, so a new option has to be added here by hand.
std::string Usage() {
  return R"(usage: dovrenna [options]
  --headless          run without a window, on a virtual clock (1/60 s a frame);
                      without it the game opens its window
  --assets DIR        asset folder (default: the installed assets, else the source tree's)
  --data-dir DIR      data folder for preferences and logs
                      (default: $XDG_DATA_HOME/dovrenna, else ~/.local/share/dovrenna)
  --seed N            random seed (default 1)
  --frames N          run N frames, then quit
  --seconds S         run S seconds of game time, then quit
  --trace             print "scene NAME t=SECONDS" each time a scene becomes active
  --script FILE       perform the scripted input in FILE (a JSON list of steps)
  --screenshot FILE   when the run is over, save what the window shows as a PNG
  --record FILE       write what is done in the window (presses, drags, the back key,
                      the network switch, trips to the background) as a script in FILE,
                      for `--headless --script FILE` to play the same again
  --profile FILE      how the simulated outside services behave (JSON; see the README)
  --autoplay          play the walkthroughs in the asset folder's walkthroughs/
  --monkey SEED       random taps, drags, back presses, network drops and trips to the
                      background over every scene, for --seconds of game time; fails on
                      a frozen game
  --check-scenes      load every scene and prefab, print every problem, exit 1 if any
  --audit DIR         check the event log of the run in data folder DIR against the family
                      rules, one line per rule; exit 1 if one does not hold
  --verbose           log information lines too, not only warnings and errors
  --help              show this text
exit codes: 0 done, 1 the run or a check failed, 2 bad command line or unreadable files
)";
}

namespace {

// %XX escapes decoded; nullopt when one is broken.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the percent sign: "%41" passes, "%4" is broken.
    if (i + 2 >= text.size()) return std::nullopt;
    const auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int high = hex(text[i + 1]), low = hex(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%41" gives 4 * 16 + 1 = 65, the letter A. The loop's own step then passes the percent sign
    // and `i += 2` the two digits. A '+' is kept as a plus.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Frames of the walkthroughs a browser plays for each frame it shows, at the most.
constexpr int kMaxSpeed = 8;

// Without dots and slashes a name cannot lead out of the profiles folder once ParseQuery joins it
// to that path.
bool ProfileName(std::string_view name) {
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

}  // namespace

// Turns each parameter into command-line arguments and lets ParseOptions judge them, so both ways
// of giving an option share one set of checks. A bad parameter adds a line to `problems` and is
// skipped, and the rest go on.
QueryOptions ParseQuery(std::string_view query, const std::filesystem::path& profiles) {
  QueryOptions out;
  if (query.starts_with('?')) query.remove_prefix(1);
  std::vector<std::string> args;
  std::set<std::string> seen;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    // At the last parameter `amp` is npos, and the query must be emptied explicitly to end the
    // loop, because npos + 1 wraps round to 0.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    const std::size_t eq = part.find('=');
    const std::string key(part.substr(0, eq));
    const auto value = Unescaped(eq == std::string_view::npos ? "" : part.substr(eq + 1));
    // An empty value counts as none, so "trace=" is accepted as the flag.
    const bool hasValue = eq != std::string_view::npos && !part.substr(eq + 1).empty();
    const std::string shown = "the address's \"" + std::string(part) + "\"";
    if (!value) {
      out.problems.push_back(shown + " has a broken %-escape");
      continue;
    }
    std::vector<std::string> option;
    if (key == "autoplay" || key == "trace" || key == "verbose") {
      if (hasValue) {
        out.problems.push_back(shown + ": " + key + " takes no value");
        continue;
      }
      option = {"--" + key};
    } else if (key == "profile") {
      if (!ProfileName(*value)) {
        out.problems.push_back(shown + ": a profile is named with letters, digits, '-' and '_'");
        continue;
      }
      option = {"--profile", (profiles / (*value + ".json")).string()};
    } else if (key == "speed") {
      int speed = 0;
      // Speed is no command-line option, so its range and its repetition are checked here and it
      // never enters `args`.
      if (!WholeNumber(*value, speed) || speed < 1 || speed > kMaxSpeed) {
        out.problems.push_back(shown + ": speed is a whole number from 1 to " +
                               std::to_string(kMaxSpeed));
        continue;
      }
      if (!seen.insert(key).second) {
        out.problems.push_back(shown + ": " + key + " is given more than once");
        continue;
      }
      out.speed = speed;
      continue;
    } else if (key == "seed" || key == "seconds" || key == "frames") {
      // The value goes in as an argument of its own, so a bare "seed" and "seed=" both come back
      // as "needs a value".
      option = {"--" + key, *value};
    } else {
      out.problems.push_back(shown + " is not one of autoplay, trace, verbose, profile, seed, " +
                             "seconds and frames");
      continue;
    }
    if (!seen.insert(key).second) {
      out.problems.push_back(shown + ": " + key + " is given more than once");
      continue;
    }
    // Parsed alone first, so that an error can be pinned on this parameter and leaves the others
    // in force.
    const std::vector<std::string_view> alone(option.begin(), option.end());
    const auto checked = ParseOptions(alone);
    if (const auto* error = std::get_if<OptionError>(&checked)) {
      out.problems.push_back(shown + ": " + error->message);
      continue;
    }
    args.insert(args.end(), option.begin(), option.end());
  }
  // The views are made only once `args` has stopped growing, since an insertion can move the
  // strings they point to.
  const std::vector<std::string_view> all(args.begin(), args.end());
  auto parsed = ParseOptions(all);
  if (const auto* error = std::get_if<OptionError>(&parsed)) {
    out.problems.push_back("the address's options together: " + error->message);
    // The options stay at their defaults here, without autoplay, so the speed goes back to 1 with
    // them.
    out.speed = 1;
    return out;
  }
  out.options = std::get<Options>(std::move(parsed));
  // Checked after the loop because autoplay may follow speed in the query, as in
  // "speed=4&autoplay".
  if (out.speed > 1 && !out.options.autoplay) {
    out.problems.push_back("the address's speed=" + std::to_string(out.speed) +
                           " goes with autoplay only: the game plays at its own pace");
    out.speed = 1;
  }
  return out;
}

// For /usr/bin/dovrenna the two parent steps give /usr, hence /usr/share/dovrenna/assets. The
// folder counts only if it holds project.json, and an error while looking counts as absent instead
// of throwing.
std::filesystem::path DefaultAssets(const std::filesystem::path& executable,
                                    const std::filesystem::path& sourceAssets) {
  std::error_code ec;
  const auto installed = executable.parent_path().parent_path() / "share" / "dovrenna" / "assets";
  if (std::filesystem::is_regular_file(installed / "project.json", ec)) return installed;
  return sourceAssets;
}

std::filesystem::path DefaultDataDir(
    const std::function<std::optional<std::string>(const char*)>& environment) {
  // The XDG rule: a relative XDG_DATA_HOME is invalid and is ignored.
  if (auto xdg = environment("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/')
    return std::filesystem::path(*xdg) / "dovrenna";
  // An empty HOME is treated like an unset one; otherwise the result would be a path relative to
  // the current folder.
  if (auto home = environment("HOME"); home && !home->empty())
    return std::filesystem::path(*home) / ".local" / "share" / "dovrenna";
  return {};
}

}  // namespace app
