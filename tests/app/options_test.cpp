// The command line: what each option sets, what is refused and why, and the default folders.
#include "app/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

// Parsing, default folders and the browser's address query are checked here by direct calls,
// without starting the program. Args views string literals, so the views stay valid after it
// returns. ParseOptions answers with either Options or an OptionError, so one bad argument leaves
// no options at all. ParseQuery instead returns options and problems side by side, so good
// parameters survive a bad neighbour. The data folder test supplies its own environment, and the
// assets test builds an install tree in a temporary folder.
std::vector<std::string_view> Args(const std::vector<const char*>& args) {
  return {args.begin(), args.end()};
}

TEST(Options, GoodCommandLines) {
  auto parsed = app::ParseOptions(Args({}));
  ASSERT_TRUE(std::holds_alternative<app::Options>(parsed));
  auto o = std::get<app::Options>(parsed);
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.seed, 1u);
  EXPECT_FALSE(o.frames);
  EXPECT_FALSE(o.seconds);
  EXPECT_TRUE(o.assets.empty());
  EXPECT_TRUE(o.screenshot.empty());

  // Both ways of giving a value are mixed here, "--option value" and "--option=value". The seed is
  // 2^64 - 1, the largest a 64-bit unsigned number holds; the refused cases try the number one
  // above it.
  parsed = app::ParseOptions(Args(
      {"--headless", "--trace", "--verbose", "--seed", "18446744073709551615", "--frames", "12",
       "--seconds", "2.5", "--assets", "a dir", "--data-dir=/tmp/d", "--script", "s.json"}));
  // The streamed part runs only when the assertion fails, so std::get for the error is not reached
  // on a good parse. The assertion must come before the std::get for Options, which throws if the
  // variant holds an error.
  ASSERT_TRUE(std::holds_alternative<app::Options>(parsed))
      << std::get<app::OptionError>(parsed).message;
  o = std::get<app::Options>(parsed);
  EXPECT_TRUE(o.headless && o.trace && o.verbose);
  EXPECT_EQ(o.seed, 18446744073709551615u);
  EXPECT_EQ(o.frames, 12);
  EXPECT_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.assets, "a dir");
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.script, "s.json");

  // From here std::get is called straight on the result: a refused line throws
  // std::bad_variant_access, which fails the test without the parser's message. ".5" shows that no
  // digit is needed before the point.
  o = std::get<app::Options>(app::ParseOptions(Args({"--headless", "--autoplay", "--seconds=.5"})));
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.seconds, 0.5);
  o = std::get<app::Options>(
      app::ParseOptions(Args({"--seconds", "3", "--screenshot", "out/shot.png"})));
  EXPECT_EQ(o.screenshot, "out/shot.png");
  EXPECT_FALSE(o.headless);
  o = std::get<app::Options>(app::ParseOptions(Args({"--headless", "--profile", "p.json"})));
  EXPECT_EQ(o.profile, "p.json");
  o = std::get<app::Options>(app::ParseOptions(Args({"--check-scenes", "--assets", "x"})));
  EXPECT_TRUE(o.checkScenes);
  // --script and --record may go together as long as they name different files; the refused cases
  // hold the pair that names the same one.
  o = std::get<app::Options>(
      app::ParseOptions(Args({"--script", "play.json", "--record", "out/recording.json"})));
  EXPECT_EQ(o.record, "out/recording.json");
  EXPECT_FALSE(o.headless);
  // --help wins over everything else on the line.
  o = std::get<app::Options>(app::ParseOptions(Args({"--frames", "3", "--help"})));
  EXPECT_TRUE(o.help);
}

TEST(Options, BadCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<const char*> args;
    // A piece of the expected message, looked for anywhere in it, so a row can give just the part
    // that matters to it.
    const char* message;
  };
  // Each row breaks one rule. In "--seed -1" the "-1" is taken as the seed's value, not as another
  // option, so the complaint is about the number. "./play.json" and "play.json" count as the same
  // file, so comparing the two paths as raw text would not be enough.
  const std::vector<Case> cases = {
      {{"--window"}, "unknown option --window"},
      {{"-h"}, "unknown option -h"},
      {{"play"}, "unexpected argument \"play\""},
      {{"--seed"}, "--seed needs a value"},
      {{"--seed", "-1"}, "--seed: \"-1\" is not a whole number 0 or more"},
      {{"--seed", "12x"}, "--seed: \"12x\" is not a whole number 0 or more"},
      {{"--seed", "18446744073709551616"}, "is not a whole number"},
      {{"--frames", "0"}, "--frames: \"0\" is not a whole number 1 or more"},
      {{"--frames", "1.5"}, "is not a whole number 1 or more"},
      {{"--frames", "+3"}, "is not a whole number 1 or more"},
      {{"--seconds", "0"}, "--seconds: \"0\" is not a number of seconds above 0"},
      {{"--seconds", "-2"}, "is not a number of seconds above 0"},
      {{"--seconds", "inf"}, "is not a number of seconds above 0"},
      {{"--seconds", "nan"}, "is not a number of seconds above 0"},
      {{"--seconds", "2s"}, "is not a number of seconds above 0"},
      {{"--assets", ""}, "--assets needs a value"},
      {{"--data-dir="}, "--data-dir needs a value"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--trace", "--trace"}, "--trace is given more than once"},
      {{"--seed", "1", "--seed=2"}, "--seed is given more than once"},
      {{"--autoplay", "--script", "s.json"}, "give one of them"},
      {{"--check-scenes", "--seconds", "3"}, "--check-scenes does not run the game, so --seconds"},
      {{"--check-scenes", "--script", "s.json"}, "so --script has no place"},
      {{"--check-scenes", "--screenshot", "s.png"}, "so --screenshot has no place"},
      {{"--headless", "--screenshot=s.png"}, "--screenshot is a picture of the window"},
      {{"--screenshot"}, "--screenshot needs a value"},
      {{"--screenshot="}, "--screenshot needs a value"},
      {{"--headless", "--record", "r.json"},
       "--record writes down a person's play in the window, so --headless"},
      {{"--record", "r.json", "--check-scenes"}, "so --check-scenes has no place"},
      {{"--record", "r.json", "--monkey", "3", "--seconds", "5"}, "so --monkey has no place"},
      {{"--audit", "d", "--record", "r.json"}, "so --record has no place"},
      {{"--script", "./play.json", "--record", "play.json"}, "would write over the --script"},
      {{"--record="}, "--record needs a value"},
  };
  for (const auto& c : cases) {
    const auto parsed = app::ParseOptions(Args(c.args));
    // This ends the test at the first row that is wrongly accepted, because the error read next
    // would not exist. A wrong message text only marks the row as failed, and the loop goes on.
    ASSERT_TRUE(std::holds_alternative<app::OptionError>(parsed)) << c.message;
    const auto& message = std::get<app::OptionError>(parsed).message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

TEST(Options, DefaultDataFolder) {
  using Env = std::map<std::string, std::string>;
  // Stands in for the process environment. A name missing from the map gives nullopt and a name
  // set to "" gives an empty string, so the unset and the empty case can be told apart.
  const auto dir = [](const Env& env) {
    return app::DefaultDataDir([&](const char* name) -> std::optional<std::string> {
      auto it = env.find(name);
      return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
  };
  // XDG_DATA_HOME wins over HOME when it holds an absolute path. Empty or relative values, as in
  // the later rows, fall back to HOME, and with neither variable the answer is an empty path.
  EXPECT_EQ(dir({{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/p"}}), "/x/data/dovrenna");
  EXPECT_EQ(dir({{"HOME", "/home/p"}}), "/home/p/.local/share/dovrenna");
  EXPECT_EQ(dir({{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}}), "/home/p/.local/share/dovrenna");
  EXPECT_EQ(dir({{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/p"}}), "/home/p/.local/share/dovrenna");
  EXPECT_TRUE(dir({}).empty());
}

TEST(Options, DefaultAssetsPreferTheInstalledOnes) {
  testing_support::TempFolder prefix;
  const auto exe = prefix.path() / "bin" / "dovrenna";
  // Has to run before the installed folder is made below: with nothing under share/ the source
  // assets are the answer. The executable itself is never created, so its path alone leads to the
  // prefix.
  EXPECT_EQ(app::DefaultAssets(exe, "/src/assets"), "/src/assets");
  const auto installed = prefix.path() / "share" / "dovrenna" / "assets";
  std::filesystem::create_directories(installed);
  std::ofstream(installed / "project.json") << "{}";
  // Compares the folders on disk, not the spelling, so an answer such as
  // bin/../share/dovrenna/assets would pass too.
  EXPECT_TRUE(std::filesystem::equivalent(app::DefaultAssets(exe, "/src/assets"), installed));
}

// The browser version's address: what applies, and what is said and left out.
TEST(Options, TheAddressQueryOfTheBrowserVersion) {
  // A switch stands alone, without "=". A profile is a bare name, which becomes a file in the
  // given folder: "eea-2" with "/p" gives "/p/eea-2.json".
  const auto good = app::ParseQuery("?autoplay&trace&profile=eea-2&seed=7&seconds=1.5", "/p");
  EXPECT_TRUE(good.problems.empty()) << good.problems.front();
  EXPECT_TRUE(good.options.autoplay);
  EXPECT_TRUE(good.options.trace);
  EXPECT_FALSE(good.options.verbose);
  EXPECT_EQ(good.options.profile, "/p/eea-2.json");
  EXPECT_EQ(good.options.seed, 7u);
  EXPECT_EQ(good.options.seconds, 1.5);
  EXPECT_TRUE(app::ParseQuery("", "/p").problems.empty());
  EXPECT_TRUE(app::ParseQuery("?", "/p").problems.empty());
  // %6F is the letter o, so the name is decoded to "offline" before the path is built.
  EXPECT_EQ(app::ParseQuery("?profile=%6Fffline", "/p").options.profile, "/p/offline.json");

  struct Case {
    const char* query;
    const char* problem;  // the start of the one problem said
  };
  // The name is checked after decoding: "%2e%2e%2fx" is "../x" and is refused like the plain
  // spelling. The message still quotes the parameter as it was typed. "%zz" has no hex digits and
  // "%4" is one digit short.
  for (const Case& c : {
           Case{"?profile=../../etc/passwd",
                "the address's \"profile=../../etc/passwd\": a profile"},
           Case{"?profile=%2e%2e%2fx", "the address's \"profile=%2e%2e%2fx\": a profile"},
           Case{"?profile=", "the address's \"profile=\": a profile"},
           Case{"?seed=-1", "the address's \"seed=-1\": --seed: \"-1\" is not a whole number"},
           Case{"?frames=0", "the address's \"frames=0\": --frames"},
           Case{"?trace=yes", "the address's \"trace=yes\": trace takes no value"},
           Case{"?script=/etc/x", "the address's \"script=/etc/x\" is not one of"},
           Case{"?seed=%zz", "the address's \"seed=%zz\" has a broken %-escape"},
           Case{"?seed=%4", "the address's \"seed=%4\" has a broken %-escape"},
       }) {
    SCOPED_TRACE(c.query);
    // The added "&trace" gives every bad query a good neighbour, to show that one refusal does not
    // stop the rest from being applied.
    const auto parsed = app::ParseQuery(std::string(c.query) + "&trace", "/p");
    ASSERT_EQ(parsed.problems.size(), 1u);
    EXPECT_TRUE(parsed.problems[0].starts_with(c.problem)) << parsed.problems[0];
    EXPECT_TRUE(parsed.options.trace) << "the good parameters still apply";
    EXPECT_TRUE(parsed.options.profile.empty());
  }
  EXPECT_EQ(app::ParseQuery("?autoplay&speed=4", "/p").speed, 4);
  // Speed needs autoplay beside it and a value in range. Each of these queries leaves the speed at
  // 1 and says one problem; the last has a usable number but no autoplay.
  for (const char* bad :
       {"?autoplay&speed=9", "?autoplay&speed=0", "?autoplay&speed=x", "?speed=2"}) {
    const auto parsed = app::ParseQuery(bad, "/p");
    EXPECT_EQ(parsed.speed, 1) << bad;
    ASSERT_EQ(parsed.problems.size(), 1u) << bad;
    EXPECT_NE(parsed.problems[0].find("speed"), std::string::npos) << parsed.problems[0];
  }
  // The first value stays and the repeat is reported, so the seed is 3. On the command line a
  // repeat refuses the whole line.
  const auto twice = app::ParseQuery("?seed=3&seed=4", "/p");
  ASSERT_EQ(twice.problems.size(), 1u);
  EXPECT_EQ(twice.problems[0], "the address's \"seed=4\": seed is given more than once");
  EXPECT_EQ(twice.options.seed, 3u);
}

}  // namespace
