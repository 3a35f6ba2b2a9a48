// The preference store: values, persistence, the file format, unreadable files, atomic
// replace, autosave, the writer thread (order, last wins, quitting, a failing disk, a process
// killed during saves) and thread safety. Every test works in a fresh temporary folder.
#include "platform/engine/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact, so tests can compare whole files. A file that cannot be
// opened reads as an empty string, so a test that cares whether the file is there must ask Exists
// as well.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, so the
// calling test records the failure and carries on.
void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << file;
}

// Looks at the entry itself without following links, so a dangling link counts as present. The
// error code keeps it from throwing, and since only not_found gives false, a path whose status
// cannot be read also counts as present.
bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// Appends to the last name instead of replacing its extension or adding a path level: "prefs.json"
// with ".tmp" gives "prefs.json.tmp" in the same folder.
fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
  fs::path result = file;
  result += suffix;
  return result;
}

std::size_t CountLines(const Log& log, LogLevel level) {
  std::size_t n = 0;
  for (const auto& line : log.Lines())
    if (line.level == level) ++n;
  return n;
}

// The fragment is matched as plain text anywhere in the line, and the level must match too. The
// same text logged at another level does not count.
bool HasLine(const Log& log, LogLevel level, const std::string& fragment) {
  for (const auto& line : log.Lines())
    if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
  return false;
}

// A save as the game asks for it, then the wait that quitting makes: true when the file
// holds the values.
bool SaveAndWait(PrefStore& prefs) {
  // The result of Save is dropped on purpose: it tells how the writer's last write went, not this
  // one. After a failure it can be false while the Flush that follows succeeds.
  prefs.Save();
  return prefs.Flush();
}

// Gives each test its own folder, a store path inside it and one log. The log is shared by the
// stores a test opens one after another, so warning counts add up over them. It belongs to the
// fixture and so outlives stores declared in the test body, which may still log from their
// destructors.
class PrefStoreTest : public ::testing::Test {
 protected:
  // Builds the folder name from suite, test and process id, so that test processes running side by
  // side do not share files.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("dovrenna_prefs_") + info->test_suite_name() + "_" +
                       info->name() + "_" + std::to_string(::getpid());
    // Names of parameterized tests contain slashes, as in "Contents/PrefStoreBadFileTest", which
    // would otherwise be taken as nested folders that do not exist.
    for (char& c : name)
      if (c == '/') c = '_';
    // create_directory returns false when the folder is already there, for instance left by a run
    // that was killed. The number then goes up until a new, empty folder is made, so old files
    // never leak into a test.
    for (int n = 0;; ++n) {
      folder_ = fs::temp_directory_path() / (name + "_" + std::to_string(n));
      if (fs::create_directory(folder_)) break;
    }
    file_ = folder_ / "prefs.json";
  }

  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  fs::path folder_;
  fs::path file_;
  Log log_;
};

// --- Values -------------------------------------------------------------------------------

TEST_F(PrefStoreTest, AbsentKeysGiveDefaults) {
  PrefStore prefs(file_, log_);
  EXPECT_EQ(prefs.GetInt("Missing"), 0);
  EXPECT_EQ(prefs.GetString("Missing"), "");
  EXPECT_EQ(prefs.GetInt("Missing", 42), 42);
  EXPECT_EQ(prefs.GetString("Missing", "fallback"), "fallback");
  // Reading with a fallback must not store it: after four reads the key is still absent and the
  // store still clean, so asking for a value never causes a save.
  EXPECT_FALSE(prefs.HasKey("Missing"));
  EXPECT_FALSE(prefs.dirty());
  EXPECT_EQ(prefs.file(), file_);
}

TEST_F(PrefStoreTest, StoredValuesAreReturnedAndKeysAreCaseSensitive) {
  PrefStore prefs(file_, log_);
  prefs.SetInt("Level", 3);
  prefs.SetInt("Low", std::numeric_limits<std::int32_t>::min());
  prefs.SetInt("High", std::numeric_limits<std::int32_t>::max());
  prefs.SetString("Name", "Ada");
  EXPECT_TRUE(prefs.dirty());

  EXPECT_EQ(prefs.GetInt("Level"), 3);
  EXPECT_EQ(prefs.GetInt("Level", 9), 3);
  EXPECT_EQ(prefs.GetInt("Low"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(prefs.GetInt("High"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(prefs.GetString("Name"), "Ada");
  EXPECT_EQ(prefs.GetString("Name", "x"), "Ada");
  EXPECT_TRUE(prefs.HasKey("Level"));
  EXPECT_TRUE(prefs.HasKey("Name"));

  EXPECT_FALSE(prefs.HasKey("level"));
  EXPECT_EQ(prefs.GetInt("level", 7), 7);
  EXPECT_FALSE(prefs.HasKey("NAME"));
  EXPECT_EQ(prefs.GetString("NAME"), "");
}

TEST_F(PrefStoreTest, AKeyOfOneTypeReadsAsTheDefaultOfTheOther) {
  PrefStore prefs(file_, log_);
  prefs.SetInt("Number", 5);
  prefs.SetString("Text", "hello");
  EXPECT_EQ(prefs.GetString("Number"), "");
  EXPECT_EQ(prefs.GetString("Number", "d"), "d");
  EXPECT_EQ(prefs.GetInt("Text"), 0);
  EXPECT_EQ(prefs.GetInt("Text", -1), -1);
}

TEST_F(PrefStoreTest, WritingOneTypeReplacesTheOther) {
  PrefStore prefs(file_, log_);
  prefs.SetInt("Key", 1);
  prefs.SetString("Key", "now a string");
  EXPECT_TRUE(prefs.HasKey("Key"));
  EXPECT_EQ(prefs.GetString("Key"), "now a string");
  EXPECT_EQ(prefs.GetInt("Key", 99), 99);

  prefs.SetInt("Key", 2);
  EXPECT_EQ(prefs.GetInt("Key"), 2);
  EXPECT_EQ(prefs.GetString("Key", "gone"), "gone");

  ASSERT_TRUE(SaveAndWait(prefs));
  // The whole file is compared to show that "Key" is gone from "string" and not merely hidden. A
  // key left under both members would make the next load reject the file, as the KeyOfBothTypes
  // case shows.
  EXPECT_EQ(ReadText(file_), "{\n  \"int\": {\n    \"Key\": 2\n  },\n  \"string\": {}\n}\n");
}

TEST_F(PrefStoreTest, DeleteKeyAndDeleteAll) {
  PrefStore prefs(file_, log_);
  prefs.SetInt("A", 1);
  prefs.SetString("B", "b");
  prefs.SetInt("C", 3);
  ASSERT_TRUE(SaveAndWait(prefs));

  prefs.DeleteKey("Absent");
  EXPECT_FALSE(prefs.dirty()) << "deleting an absent key changes nothing";

  prefs.DeleteKey("A");
  prefs.DeleteKey("B");
  EXPECT_TRUE(prefs.dirty());
  EXPECT_FALSE(prefs.HasKey("A"));
  EXPECT_FALSE(prefs.HasKey("B"));
  EXPECT_EQ(prefs.GetString("B", "d"), "d");
  EXPECT_TRUE(prefs.HasKey("C"));

  prefs.DeleteAll();
  EXPECT_FALSE(prefs.HasKey("C"));
  ASSERT_TRUE(SaveAndWait(prefs));
  // The save just before left the store clean, so if it were dirty now, only this second DeleteAll
  // could have done it.
  prefs.DeleteAll();
  EXPECT_FALSE(prefs.dirty()) << "clearing an empty store changes nothing";

  PrefStore reopened(file_, log_);
  EXPECT_FALSE(reopened.HasKey("A"));
  EXPECT_FALSE(reopened.HasKey("B"));
  EXPECT_FALSE(reopened.HasKey("C"));
}

// A write that changes nothing must leave the store clean. Otherwise a game that sets the same
// value every frame would keep autosaving an unchanged file.
TEST_F(PrefStoreTest, WritingTheSameValueAgainIsNotAChange) {
  PrefStore prefs(file_, log_);
  prefs.SetInt("Volume", 4);
  prefs.SetString("Name", "Ada");
  ASSERT_TRUE(SaveAndWait(prefs));
  prefs.SetInt("Volume", 4);
  prefs.SetString("Name", "Ada");
  EXPECT_FALSE(prefs.dirty());
  prefs.SetInt("Volume", 5);
  EXPECT_TRUE(prefs.dirty());
}

// --- Persistence and the file format ------------------------------------------------------

TEST_F(PrefStoreTest, ValuesSurviveReopening) {
  {
    PrefStore prefs(file_, log_);
    prefs.SetInt("PrivacyPolicy", 1);
    prefs.SetInt("Negative", -12345);
    prefs.SetInt("Low", std::numeric_limits<std::int32_t>::min());
    prefs.SetInt("High", std::numeric_limits<std::int32_t>::max());
    // A JSON text stored as a value has to be escaped inside the JSON file and come back character
    // for character, including its own escaped quote.
    prefs.SetString("RemoteValues", R"({"ovenTemp": 180, "quote": "\""})");
    prefs.SetString("Unicode", "Kuchen \xC3\xBC \xF0\x9F\x8E\x82");
    prefs.SetString("Lines", "one\ntwo\ttab\\");
    prefs.SetString("Empty", "");
    // The explicit lengths keep the zero byte and what follows it: "Nul", the zero and "Key" make
    // 7 bytes. Built from the bare literal, the key would end after "Nul".
    prefs.SetString(std::string("Nul\0Key", 7), std::string("a\0b", 3));
    // The empty string is an ordinary key, kept apart from an absent one.
    prefs.SetInt("", 8);
    ASSERT_TRUE(SaveAndWait(prefs));
    EXPECT_FALSE(prefs.dirty());
  }
  PrefStore prefs(file_, log_);
  EXPECT_EQ(prefs.GetInt("PrivacyPolicy"), 1);
  EXPECT_EQ(prefs.GetInt("Negative"), -12345);
  EXPECT_EQ(prefs.GetInt("Low"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(prefs.GetInt("High"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(prefs.GetString("RemoteValues"), R"({"ovenTemp": 180, "quote": "\""})");
  EXPECT_EQ(prefs.GetString("Unicode"), "Kuchen \xC3\xBC \xF0\x9F\x8E\x82");
  EXPECT_EQ(prefs.GetString("Lines"), "one\ntwo\ttab\\");
  EXPECT_TRUE(prefs.HasKey("Empty"));
  EXPECT_EQ(prefs.GetString("Empty", "d"), "");
  EXPECT_EQ(prefs.GetString(std::string("Nul\0Key", 7)), std::string("a\0b", 3));
  EXPECT_EQ(prefs.GetInt(""), 8);
  EXPECT_FALSE(prefs.dirty()) << "loading is not a change";
  EXPECT_TRUE(log_.Lines().empty());
}

// Keys are set out of order in both groups, PrivacyPolicy before Alpha and RemoteValues before
// Banner, so a file written in order of insertion would fail here.
TEST_F(PrefStoreTest, FileIsAnIndentedSortedObjectOfIntAndString) {
  PrefStore prefs(file_, log_);
  prefs.SetString("RemoteValues", R"({"a":1})");
  prefs.SetInt("PrivacyPolicy", 1);
  prefs.SetInt("Alpha", -2);
  prefs.SetString("Banner", "on");
  ASSERT_TRUE(SaveAndWait(prefs));
  EXPECT_EQ(ReadText(file_),
            "{\n"
            "  \"int\": {\n"
            "    \"Alpha\": -2,\n"
            "    \"PrivacyPolicy\": 1\n"
            "  },\n"
            "  \"string\": {\n"
            "    \"Banner\": \"on\",\n"
            "    \"RemoteValues\": \"{\\\"a\\\":1}\"\n"
            "  }\n"
            "}\n");
}

// An explicit save writes even though the store is clean and no file exists yet. Both members must
// appear when empty, because a file that lacks either one is rejected on loading.
TEST_F(PrefStoreTest, AnEmptyStoreSavesBothMembers) {
  PrefStore prefs(file_, log_);
  ASSERT_TRUE(SaveAndWait(prefs));
  EXPECT_EQ(ReadText(file_), "{\n  \"int\": {},\n  \"string\": {}\n}\n");
}

// Neither the order of the two members nor the white space matters to the loader; here "string"
// comes first and everything is on one line.
TEST_F(PrefStoreTest, CompactFilesWrittenByHandAreRead) {
  WriteText(file_, R"({"string":{"RemoteValues":"{...}"},"int":{"PrivacyPolicy":1}})");
  PrefStore prefs(file_, log_);
  EXPECT_EQ(prefs.GetInt("PrivacyPolicy"), 1);
  EXPECT_EQ(prefs.GetString("RemoteValues"), "{...}");
  EXPECT_TRUE(log_.Lines().empty());
}

// PrivacyPolicy is given as 0 and then as 1, and reads as 1. Unlike the damaged files below, this
// one stays in place and its other values are used; the warning is the only sign.
TEST_F(PrefStoreTest, AKeyGivenTwiceKeepsItsLastValueWithAWarning) {
  WriteText(file_, R"({"int":{"PrivacyPolicy":0,"UseLogs":1,"PrivacyPolicy":1},"string":{}})");
  PrefStore prefs(file_, log_);
  EXPECT_EQ(prefs.GetInt("PrivacyPolicy"), 1);
  EXPECT_EQ(prefs.GetInt("UseLogs"), 1);
  EXPECT_TRUE(HasLine(log_, LogLevel::Warning,
                      "names \"int.PrivacyPolicy\" more than once; its last value is kept"));
  EXPECT_EQ(CountLines(log_, LogLevel::Warning), 1u);
  EXPECT_TRUE(fs::exists(file_));  // a file the game can read is not moved aside
}

// A file with raw invalid bytes would be refused on the next load, so saving puts U+FFFD (bytes EF
// BF BD) in place of the bad byte. The value therefore changes once on its way through the disk,
// but the rest of the store survives.
TEST_F(PrefStoreTest, InvalidUtf8IsSavedAsReplacementCharacters) {
  {
    PrefStore prefs(file_, log_);
    // The literal is split because a hex escape takes in as many hex digits as follow, and "b" is
    // one: unsplit, the escape would run on into the letter.
    prefs.SetString("Bytes",
                    "a\xFF"
                    "b");
    ASSERT_TRUE(SaveAndWait(prefs));
  }
  PrefStore prefs(file_, log_);
  EXPECT_EQ(prefs.GetString("Bytes"),
            "a\xEF\xBF\xBD"
            "b");
}

TEST_F(PrefStoreTest, AMissingFileIsAnEmptyStoreWithoutWarningAndIsNotCreated) {
  {
    PrefStore prefs(file_, log_);
    EXPECT_FALSE(prefs.HasKey("Anything"));
    EXPECT_FALSE(prefs.dirty());
  }
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_FALSE(Exists(file_));
}

TEST_F(PrefStoreTest, LoadingNeverSaves) {
  const std::string contents = R"({"int": {"Zebra": 1, "Apple": 2}, "string": {}})";
  WriteText(file_, contents);
  {
    PrefStore prefs(file_, log_);
    EXPECT_EQ(prefs.GetInt("Apple"), 2);
    EXPECT_FALSE(prefs.dirty());
    // The two ticks lie 100 apart, far beyond the autosave delay, and the destructor runs at the
    // end of the scope, so both ways of saving without being asked get their chance to rewrite the
    // file.
    prefs.Tick(0.0);
    prefs.Tick(100.0);
  }
  EXPECT_EQ(ReadText(file_), contents) << "not rewritten, even though it is not in our style";
  EXPECT_FALSE(Exists(WithSuffix(file_, ".tmp")));
}

TEST_F(PrefStoreTest, SavingCreatesTheMissingFolder) {
  const fs::path file = folder_ / "data" / "Dovrenna" / "prefs.json";
  PrefStore prefs(file, log_);
  prefs.SetInt("Stars", 3);
  ASSERT_TRUE(SaveAndWait(prefs));
  PrefStore reopened(file, log_);
  EXPECT_EQ(reopened.GetInt("Stars"), 3);
}

// --- Unreadable files ---------------------------------------------------------------------

struct BadFile {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  // A C string, so a sample cannot contain a zero byte: WriteText and the later comparison would
  // both stop there.
  const char* contents;
  const char* problem;  // A fragment of the warning saying what is wrong.
};

// Takes the parameter through WithParamInterface, since PrefStoreTest already derives from Test.
// TestWithParam would bring in a second Test base.
class PrefStoreBadFileTest : public PrefStoreTest, public ::testing::WithParamInterface<BadFile> {};

// A file whose "int" member is nested far deeper than any reader allows.
const char* DeepFile() {
  // Static because the BadFile entry keeps only the pointer, which has to stay valid until the
  // tests run. With 100000 brackets, a reader that recursed without a limit would be likely to run
  // out of stack.
  static const std::string text =
      R"({"int": )" + std::string(100000, '[') + std::string(100000, ']') + R"(, "string": {}})";
  return text.c_str();
}

// Loads one damaged file and checks three things: the store is empty and clean, the bytes are kept
// unchanged under ".bad", and exactly one warning names both paths and the cause. The store lives
// in an inner scope so that its destructor too has had the chance to write before the files are
// looked at.
TEST_P(PrefStoreBadFileTest, IsMovedAsideWithAWarningAndTheStoreStartsEmpty) {
  const BadFile& bad = GetParam();
  WriteText(file_, bad.contents);
  {
    PrefStore prefs(file_, log_);
    EXPECT_FALSE(prefs.HasKey("A"));
    EXPECT_FALSE(prefs.HasKey("B"));
    EXPECT_EQ(prefs.GetInt("A", 5), 5);
    EXPECT_FALSE(prefs.dirty());
  }
  EXPECT_FALSE(Exists(file_)) << "nothing is saved merely because of loading";
  EXPECT_EQ(ReadText(WithSuffix(file_, ".bad")), bad.contents);

  const std::vector<LogLine> lines = log_.Lines();
  // An assertion that ends the test, because front() on an empty vector is undefined.
  ASSERT_EQ(lines.size(), 1u);
  const LogLine& line = lines.front();
  EXPECT_EQ(line.level, LogLevel::Warning);
  EXPECT_NE(line.text.find(file_.string()), std::string::npos) << line.text;
  EXPECT_NE(line.text.find(WithSuffix(file_, ".bad").string()), std::string::npos) << line.text;
  EXPECT_NE(line.text.find(bad.problem), std::string::npos) << line.text;
}

// The integer cases sit one past each end of the 32-bit range: 2147483648 is one above the largest
// value and -2147483649 one below the smallest. The 30-digit number does not fit a 64-bit integer
// either, so its message shows it in floating-point form and calls it not an integer instead of
// out of range.
INSTANTIATE_TEST_SUITE_P(
    Contents, PrefStoreBadFileTest,
    ::testing::Values(
        BadFile{"Garbage", "cake! \x01\x02", "not JSON"}, BadFile{"Empty", "", "not JSON"},
        BadFile{"Truncated", R"({"int":{"A":1},"str)", "not JSON"},
        BadFile{"InvalidUtf8", "{\"int\":{},\"string\":{\"A\":\"\xFF\"}}", "not JSON"},
        BadFile{"Array", R"([{"int":{},"string":{}}])", "not a JSON object (JSON type array)"},
        BadFile{"Number", "7", "not a JSON object"},
        BadFile{"MissingString", R"({"int":{"A":1}})", R"(exactly the members "int" and "string")"},
        BadFile{"MissingInt", R"({"string":{"A":"a"}})", "exactly the members"},
        BadFile{"ExtraMember", R"({"int":{},"string":{},"float":{"A":1.5}})",
                "exactly the members"},
        BadFile{"WrongNames", R"({"ints":{},"strings":{}})", "exactly the members"},
        BadFile{"IntNotAnObject", R"({"int":[1,2],"string":{}})",
                R"("int" is not an object (JSON type array))"},
        BadFile{"StringNotAnObject", R"({"int":{},"string":"A"})",
                R"("string" is not an object (JSON type string))"},
        BadFile{"IntTooLarge", R"({"int":{"A":2147483648},"string":{}})",
                R"(int "A" = 2147483648 is out of 32-bit range)"},
        BadFile{"IntTooSmall", R"({"int":{"A":-2147483649},"string":{}})",
                R"(int "A" = -2147483649 is out of 32-bit range)"},
        BadFile{"IntHuge", R"({"int":{"A":123456789012345678901234567890},"string":{}})",
                R"(int "A" = 1.2345678901234568e+29 is not an integer)"},
        BadFile{"IntIsFractional", R"({"int":{"A":1.5},"string":{}})",
                R"(int "A" = 1.5 is not an integer)"},
        BadFile{"IntIsText", R"({"int":{"A":"1"},"string":{}})",
                R"(int "A" is not an integer (JSON type string))"},
        BadFile{"IntIsBool", R"({"int":{"A":true},"string":{}})",
                R"(int "A" is not an integer (JSON type boolean))"},
        BadFile{"StringIsNumber", R"({"int":{},"string":{"B":1}})",
                R"(string "B" is not a string (JSON type number))"},
        BadFile{"StringIsNull", R"({"int":{},"string":{"B":null}})",
                R"(string "B" is not a string (JSON type null))"},
        BadFile{"KeyOfBothTypes", R"({"int":{"A":1},"string":{"A":"a"}})",
                R"(key "A" is both an int and a string)"},
        BadFile{"NestedTooDeep", DeepFile(), "nested more than 64 levels deep (at int[0][0]"}),
    [](const ::testing::TestParamInfo<BadFile>& param) { return std::string(param.param.name); });

TEST_F(PrefStoreTest, TheWarningAboutADamagedFileEscapesBytesThatAreNotUtf8) {
  WriteText(file_, "{\"int\":{},\"string\":{\"A\":\"cake\xFF\xC3\"}}");
  { PrefStore prefs(file_, log_); }
  const std::vector<LogLine> lines = log_.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text.find('\xFF'), std::string::npos) << lines[0].text;
  EXPECT_NE(lines[0].text.find("\\xFF"), std::string::npos) << lines[0].text;
  // Three kinds of input: E2 82 is a three-byte character cut short, F0 9F 8D B0 is a whole
  // four-byte one and stays, and ED A0 80 would encode a surrogate, which UTF-8 forbids. Each byte
  // of a bad sequence is escaped separately.
  EXPECT_EQ(EscapeInvalidUtf8("gâteau \xE2\x82 \xF0\x9F\x8D\xB0 \xED\xA0\x80"),
            "gâteau \\xE2\\x82 \xF0\x9F\x8D\xB0 \\xED\\xA0\\x80");
}

// The file has to be written again in each round because loading moves it away. The first goes to
// ".bad", then a number is added, giving ".bad.1" and ".bad.2", so the oldest damaged file keeps
// its contents.
TEST_F(PrefStoreTest, AnotherBadFileDoesNotOverwriteAnEarlierOne) {
  const std::vector<std::string> contents = {"first bad", "[2]", R"({"int":3})"};
  for (const auto& text : contents) {
    WriteText(file_, text);
    PrefStore prefs(file_, log_);
    EXPECT_FALSE(prefs.HasKey("A"));
  }
  EXPECT_EQ(ReadText(WithSuffix(file_, ".bad")), contents[0]);
  EXPECT_EQ(ReadText(WithSuffix(file_, ".bad.1")), contents[1]);
  EXPECT_EQ(ReadText(WithSuffix(file_, ".bad.2")), contents[2]);
  EXPECT_EQ(CountLines(log_, LogLevel::Warning), 3u);
  EXPECT_TRUE(HasLine(log_, LogLevel::Warning, WithSuffix(file_, ".bad.2").string()));
}

TEST_F(PrefStoreTest, AFileThatCannotBeReadIsMovedAsideAndSavingWorksAgain) {
  fs::create_directory(file_);  // Reading a folder fails whoever we run as.
  WriteText(file_ / "inside", "x");
  PrefStore prefs(file_, log_);
  EXPECT_TRUE(HasLine(log_, LogLevel::Warning, file_.string()));
  EXPECT_TRUE(fs::is_directory(WithSuffix(file_, ".bad")));
  EXPECT_TRUE(Exists(WithSuffix(file_, ".bad") / "inside"));
  EXPECT_FALSE(prefs.dirty());

  prefs.SetInt("A", 1);
  ASSERT_TRUE(SaveAndWait(prefs));
  PrefStore reopened(file_, log_);
  EXPECT_EQ(reopened.GetInt("A"), 1);
}

// --- Atomic replace -----------------------------------------------------------------------

TEST_F(PrefStoreTest, SavingLeavesNoTemporaryFile) {
  PrefStore prefs(file_, log_);
  prefs.SetInt("A", 1);
  ASSERT_TRUE(SaveAndWait(prefs));
  prefs.SetInt("A", 2);
  ASSERT_TRUE(SaveAndWait(prefs));
  EXPECT_FALSE(Exists(WithSuffix(file_, ".tmp")));
  // Lists the whole folder instead of asking for one name, so a leftover under any other name
  // would be found too.
  std::vector<fs::path> entries(fs::directory_iterator(folder_), fs::directory_iterator{});
  EXPECT_EQ(entries, std::vector<fs::path>{file_});
}

TEST_F(PrefStoreTest, AStaleTemporaryFileFromACrashDoesNotAffectLoading) {
  {
    PrefStore prefs(file_, log_);
    prefs.SetInt("A", 1);
    ASSERT_TRUE(SaveAndWait(prefs));
  }
  WriteText(WithSuffix(file_, ".tmp"), R"({"int":{"A":2,"B":3},"str)");  // Cut short.

  PrefStore prefs(file_, log_);
  EXPECT_EQ(prefs.GetInt("A"), 1);
  EXPECT_FALSE(prefs.HasKey("B"));
  EXPECT_TRUE(log_.Lines().empty());

  // The next save has to write over the stale temporary file. If it added to the old contents, or
  // refused because the file exists, the reopened store would not show 4 alone.
  prefs.SetInt("A", 4);
  ASSERT_TRUE(SaveAndWait(prefs));
  EXPECT_FALSE(Exists(WithSuffix(file_, ".tmp")));
  PrefStore reopened(file_, log_);
  EXPECT_EQ(reopened.GetInt("A"), 4);
  EXPECT_FALSE(reopened.HasKey("B"));
}

TEST_F(PrefStoreTest, AFailedRenameReturnsFalseLogsAndStaysDirtyUntilASaveSucceeds) {
  // The store must be opened before the folder is put in its way. Opened afterwards, it would move
  // the folder aside as unreadable, and the save would then succeed.
  PrefStore prefs(file_, log_);
  prefs.SetInt("A", 1);
  prefs.SetString("S", "kept");
  fs::create_directory(file_);  // The rename target is now a folder that is not empty.
  WriteText(file_ / "inside", "x");

  EXPECT_FALSE(SaveAndWait(prefs));
  EXPECT_TRUE(HasLine(log_, LogLevel::Warning, file_.string()));
  EXPECT_TRUE(prefs.dirty());
  EXPECT_EQ(prefs.GetInt("A"), 1);
  EXPECT_EQ(prefs.GetString("S"), "kept");
  EXPECT_FALSE(Exists(WithSuffix(file_, ".tmp"))) << "the temporary file is cleaned up";
  EXPECT_EQ(ReadText(file_ / "inside"), "x");
  // Two things happen here: the call reports the earlier failure and also hands the values over
  // again. That second try fails for the same reason, which the Flush below reports.
  EXPECT_FALSE(prefs.Save()) << "the writer's last write failed; this save tries again";
  EXPECT_FALSE(prefs.Flush());

  fs::remove_all(file_);
  EXPECT_TRUE(SaveAndWait(prefs));
  EXPECT_FALSE(prefs.dirty());
  PrefStore reopened(file_, log_);
  EXPECT_EQ(reopened.GetInt("A"), 1);
  EXPECT_EQ(reopened.GetString("S"), "kept");
}

TEST_F(PrefStoreTest, ASaveThatKeepsFailingIsLoggedOnceForEachCauseUntilOneSucceeds) {
  PrefStore prefs(file_, log_);
  prefs.SetInt("A", 1);
  const fs::path tmp = WithSuffix(file_, ".tmp");
  fs::create_directory(tmp);  // the temporary file cannot be written
  WriteText(tmp / "inside", "x");
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(SaveAndWait(prefs));
  // Forty ticks from 0 to 19.5 let the autosave retry several times. Those failures have the same
  // cause as the five above, so the log still holds one warning.
  for (double t = 0; t < 20; t += 0.5) prefs.Tick(t);
  EXPECT_FALSE(prefs.Flush());
  EXPECT_EQ(CountLines(log_, LogLevel::Warning), 1u);

  // Another cause is said too, once.
  fs::remove_all(tmp);
  // With the temporary file's path free again, the save gets as far as the rename and fails there.
  // That is a different cause and earns its own line, bringing the count to 2.
  fs::create_directory(file_);
  WriteText(file_ / "inside", "x");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(SaveAndWait(prefs));
  EXPECT_EQ(CountLines(log_, LogLevel::Warning), 2u);

  // After a save that works, the first failure of the next bad spell is said again.
  fs::remove_all(file_);
  // The success makes the log forget which causes it has told. The blocked temporary file below is
  // the same cause as the first one, yet it is logged again, once for two failures, for a total of
  // 3.
  EXPECT_TRUE(SaveAndWait(prefs));
  prefs.SetInt("A", 2);
  fs::create_directory(tmp);
  WriteText(tmp / "inside", "x");
  EXPECT_FALSE(SaveAndWait(prefs));
  EXPECT_FALSE(SaveAndWait(prefs));
  EXPECT_EQ(CountLines(log_, LogLevel::Warning), 3u);
}

TEST_F(PrefStoreTest, AFailedSaveLeavesTheOldFileWhole) {
  {
    PrefStore prefs(file_, log_);
    prefs.SetInt("A", 1);
    ASSERT_TRUE(SaveAndWait(prefs));
  }
  const std::string old = ReadText(file_);
  const fs::path tmp = WithSuffix(file_, ".tmp");
  fs::create_directory(tmp);  // The temporary file cannot be written.
  WriteText(tmp / "inside", "x");

  PrefStore prefs(file_, log_);
  prefs.SetInt("A", 2);
  prefs.SetInt("B", 3);
  EXPECT_FALSE(SaveAndWait(prefs));
  EXPECT_TRUE(HasLine(log_, LogLevel::Warning, tmp.string()));
  EXPECT_TRUE(prefs.dirty());
  EXPECT_EQ(prefs.GetInt("A"), 2);
  EXPECT_EQ(ReadText(file_), old);
  EXPECT_EQ(ReadText(tmp / "inside"), "x") << "a folder in the way is not removed";
  {
    // A second store on the same path stands for another start of the game: it sees the old file
    // whole, with none of the values the first store still holds in memory. It changes nothing, so
    // closing it writes nothing.
    PrefStore other(file_, log_);
    EXPECT_EQ(other.GetInt("A"), 1);
    EXPECT_FALSE(other.HasKey("B"));
  }

  fs::remove_all(tmp);
  EXPECT_TRUE(SaveAndWait(prefs));
  PrefStore reopened(file_, log_);
  EXPECT_EQ(reopened.GetInt("A"), 2);
  EXPECT_EQ(reopened.GetInt("B"), 3);
}

// --- Autosave -----------------------------------------------------------------------------

TEST_F(PrefStoreTest, TickSavesOnlyAfterTheDelay) {
  PrefStore prefs(file_, log_);
  // The store learns the time only from Tick, so the delay is counted from the first tick after
  // the write, at 10.5, and not from the tick at 10.0. At 12.49 only 1.99 have passed, which is
  // still too early.
  prefs.Tick(10.0);
  prefs.SetInt("A", 1);
  prefs.Tick(10.5);  // The first frame that sees the write.
  prefs.Tick(11.0);
  prefs.Tick(12.49);
  EXPECT_FALSE(Exists(file_));
  EXPECT_TRUE(prefs.dirty());

  prefs.Tick(10.5 + PrefStore::kAutosaveDelay);
  // The store counts as clean once the values are handed to the writer, which can be before they
  // are on disk. The Flush below is therefore needed before another store reads the file.
  EXPECT_FALSE(prefs.dirty());
  ASSERT_TRUE(prefs.Flush());
  PrefStore reopened(file_, log_);
  EXPECT_EQ(reopened.GetInt("A"), 1);
}

TEST_F(PrefStoreTest, TickSavesLateFramesAtOnce) {
  PrefStore prefs(file_, log_);
  prefs.SetInt("A", 1);
  prefs.Tick(0.0);
  prefs.Tick(30.0);
  EXPECT_FALSE(prefs.dirty());
  ASSERT_TRUE(prefs.Flush());
  EXPECT_TRUE(Exists(file_));
}

TEST_F(PrefStoreTest, TickDoesNotSaveWhenClean) {
  {
    PrefStore prefs(file_, log_);
    for (double t = 0.0; t < 10.0; t += 0.5) prefs.Tick(t);
    EXPECT_FALSE(Exists(file_));
  }
  {
    PrefStore prefs(file_, log_);
    prefs.SetInt("A", 1);
    ASSERT_TRUE(SaveAndWait(prefs));
    // Removing the file turns it into a detector: a needless autosave would create it again. The
    // Flush after the ticks waits for the writer, so a save still on its way could not be missed.
    fs::remove(file_);
    for (double t = 0.0; t < 10.0; t += 0.5) prefs.Tick(t);
    prefs.Flush();
    EXPECT_FALSE(Exists(file_)) << "saved already; nothing to autosave";
  }
}

// The wait starts at tick 0.0 and B and C do not move it, so the save falls at 2.0. D is first
// seen at 2.25: at 4.0 only 1.75 have passed, and at 4.25 the full 2. If each write restarted the
// wait, a game that writes constantly would never autosave.
TEST_F(PrefStoreTest, TheDelayRunsFromTheFirstUnsavedWrite) {
  PrefStore prefs(file_, log_);
  prefs.SetInt("A", 1);
  prefs.Tick(0.0);
  prefs.SetInt("B", 2);
  prefs.Tick(1.0);
  prefs.SetInt("C", 3);
  prefs.Tick(1.9);
  EXPECT_TRUE(prefs.dirty());
  prefs.Tick(2.0);  // Later writes do not push the save back.
  EXPECT_FALSE(prefs.dirty());

  prefs.SetInt("D", 4);  // A write after the save starts a new wait.
  prefs.Tick(2.25);
  prefs.Tick(4.0);
  EXPECT_TRUE(prefs.dirty());
  prefs.Tick(4.25);
  EXPECT_FALSE(prefs.dirty());
  ASSERT_TRUE(prefs.Flush());
  PrefStore reopened(file_, log_);
  EXPECT_EQ(reopened.GetInt("D"), 4);
}

TEST_F(PrefStoreTest, AnExplicitSaveRestartsTheDelay) {
  PrefStore prefs(file_, log_);
  prefs.SetInt("A", 1);
  prefs.Tick(0.0);
  ASSERT_TRUE(SaveAndWait(prefs));
  prefs.SetInt("A", 2);
  // The save has cancelled the wait begun at 0.0, and the new one begins here. At 3.0 only 1.5
  // have passed, so the store is still dirty; at 3.5 the delay is complete.
  prefs.Tick(1.5);
  prefs.Tick(3.0);
  EXPECT_TRUE(prefs.dirty()) << "the wait runs from the write after the save";
  prefs.Tick(3.5);
  EXPECT_FALSE(prefs.dirty());
}

TEST_F(PrefStoreTest, AFailingAutosaveRetriesAfterTheDelayNotEveryFrame) {
  std::atomic<int> writes{0};  // every attempt flushes its temporary file before the rename
  std::atomic<bool> held{false};
  // The callback runs on the writer's thread, which is why the counter and the flag are atomic.
  // Both are declared before the store, so they still exist when its destructor waits for the
  // writer.
  PrefStore prefs(file_, log_, [&](int fd) {
    ++writes;
    while (held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ::fsync(fd);
  });
  prefs.SetInt("A", 1);
  fs::create_directory(file_);
  WriteText(file_ / "inside", "x");

  prefs.Tick(0.0);
  prefs.Tick(2.0);
  EXPECT_FALSE(prefs.Flush()) << "waits for the autosave on its way";
  EXPECT_EQ(CountLines(log_, LogLevel::Warning), 1u);
  EXPECT_EQ(writes, 1);
  // Without the hold, an early retry could start, fail and make the store dirty again between two
  // checks, and go unseen. Held inside the flush, it would leave the store clean and the next
  // check would catch it.
  held = true;  // a retry now would stay on its way, and the store not dirty
  for (double t = 2.1; t < 4.0; t += 0.1) {
    prefs.Tick(t);
    EXPECT_TRUE(prefs.dirty()) << "retried at " << t;
  }
  held = false;
  EXPECT_EQ(writes, 1);

  fs::remove_all(file_);
  // The failed attempt was made at 2.0, so the ticks below 4.0 fall within the delay and this one
  // lies past it. The obstacle is gone by now, so the retry succeeds and adds no warning.
  prefs.Tick(4.2);
  EXPECT_FALSE(prefs.dirty());
  ASSERT_TRUE(prefs.Flush());
  EXPECT_EQ(CountLines(log_, LogLevel::Warning), 1u);
  PrefStore reopened(file_, log_);
  EXPECT_EQ(reopened.GetInt("A"), 1);
}

TEST_F(PrefStoreTest, AClockThatGoesBackStillAutosaves) {
  PrefStore prefs(file_, log_);
  prefs.SetInt("A", 1);
  prefs.Tick(100.0);
  // Time drops from 100 to 0, so the wait has to start again from the new, smaller time and ends
  // at 2.0. Measured from 100, it would last until the clock had passed 100 again.
  prefs.Tick(0.0);
  prefs.Tick(1.0);
  EXPECT_TRUE(prefs.dirty());
  prefs.Tick(2.0);
  EXPECT_FALSE(prefs.dirty());
}

// --- Quitting -----------------------------------------------------------------------------

TEST_F(PrefStoreTest, TheDestructorSavesWhenDirty) {
  {
    PrefStore prefs(file_, log_);
    prefs.SetInt("A", 1);
    prefs.SetString("S", "s");
  }
  PrefStore reopened(file_, log_);
  EXPECT_EQ(reopened.GetInt("A"), 1);
  EXPECT_EQ(reopened.GetString("S"), "s");
}

TEST_F(PrefStoreTest, TheDestructorDoesNotSaveWhenClean) {
  {
    PrefStore prefs(file_, log_);
    prefs.SetInt("A", 1);
    ASSERT_TRUE(SaveAndWait(prefs));
  }
  fs::remove(file_);
  { PrefStore prefs(file_, log_); }
  EXPECT_FALSE(Exists(file_));
}

// The failing save happens at the closing brace, inside the destructor, which has no way to return
// a result. The log is the only place where the loss can be told.
TEST_F(PrefStoreTest, TheDestructorLogsAFailedSave) {
  {
    PrefStore prefs(file_, log_);
    prefs.SetInt("A", 1);
    fs::create_directory(file_);
    WriteText(file_ / "inside", "x");
  }
  EXPECT_TRUE(HasLine(log_, LogLevel::Warning, file_.string()));
}

// --- The writer ---------------------------------------------------------------------------

// A disk that records what each temporary file holds when it is flushed, and holds the first
// flush until the test opens it (or, should the test itself be stuck, until a long timeout,
// which is then reported).
class HeldDisk {
 public:
  // The returned function keeps a pointer to this object, so the HeldDisk must be declared before
  // the store that uses it and be destroyed after it.
  PrefStore::Sync sync() {
    return [this](int fd) {
      std::error_code ec;
      // On Linux this link leads from a descriptor to the path it was opened with. The name is
      // needed because the callback gets only a number; flushes of anything but a ".tmp" file are
      // let through unrecorded.
      const fs::path file = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
      std::unique_lock lock(mutex_);
      if (!ec && file.extension() == ".tmp") written_.push_back(ReadText(file));
      // Only the first flush waits. It wakes WaitUntilHeld, then gives up the mutex while waiting,
      // so the test can call Open in the meantime. wait_for returns the predicate's value, so
      // false means that 20 seconds passed without Open.
      if (flushes_++ == 0) {
        changed_.notify_all();
        timedOut_ = !changed_.wait_for(lock, std::chrono::seconds(20), [&] { return open_; });
      }
      return ::fsync(fd);
    };
  }
  // Returns once the writer is inside the first flush. The counter is checked under the mutex, so
  // it makes no difference whether the flush or this call comes first.
  void WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return flushes_ > 0; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  std::vector<std::string> written() {
    std::lock_guard lock(mutex_);
    return written_;
  }
  bool timedOut() {
    std::lock_guard lock(mutex_);
    return timedOut_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int flushes_ = 0;
  bool open_ = false;
  bool timedOut_ = false;
  std::vector<std::string> written_;
};

TEST_F(PrefStoreTest, SavesAreWrittenInOrderAndOnlyTheNewestOfThoseThatWait) {
  HeldDisk disk;
  PrefStore prefs(file_, log_, disk.sync());
  prefs.SetInt("A", 1);
  EXPECT_TRUE(prefs.Save());
  // Needed to fix the order: until the writer has taken up the first save, a later one could
  // replace it, and A=1 would never be written. From here on it is on its way, A=2 waits behind
  // it, and A=3 takes the place of A=2.
  disk.WaitUntilHeld();

  // While the disk holds the first save, the values stay open to the game.
  prefs.SetInt("A", 2);
  EXPECT_TRUE(prefs.Save());
  prefs.SetInt("A", 3);
  prefs.SetString("S", "s");
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(prefs.GetInt("A"), 3);
  EXPECT_TRUE(prefs.HasKey("S"));
  EXPECT_FALSE(prefs.dirty()) << "every write is with the writer";
  disk.Open();
  EXPECT_TRUE(prefs.Flush());
  // If Save, GetInt or a setter had blocked on the disk, Open would not have been reached in time
  // and the held flush would have run into its timeout.
  EXPECT_FALSE(disk.timedOut()) << "the store waited for the disk";

  EXPECT_EQ(
      disk.written(),
      (std::vector<std::string>{
          "{\n  \"int\": {\n    \"A\": 1\n  },\n  \"string\": {}\n}\n",
          "{\n  \"int\": {\n    \"A\": 3\n  },\n  \"string\": {\n    \"S\": \"s\"\n  }\n}\n"}));
  PrefStore reopened(file_, log_);
  EXPECT_EQ(reopened.GetInt("A"), 3);
  EXPECT_EQ(reopened.GetString("S"), "s");
}

// Saves that come faster than the writer's rest are written as one file for each rest, not
// one each: however long the saves went on, at most one write per kSaveSpacing (and the first
// at once). The newest values are on disk once Flush returns.
TEST_F(PrefStoreTest, SavesFasterThanTheWritersRestAreWrittenOncePerRest) {
  std::atomic<int> files{0};
  PrefStore prefs(file_, log_, [&](int fd) {
    struct stat st {};
    // The callback can be given descriptors that are not regular files, such as a folder's, so
    // only regular files are counted as saves.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ++files;
    return ::fsync(fd);
  });
  constexpr int kSaves = 60;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= kSaves; ++i) {
    prefs.SetInt("Step", i);
    prefs.Save();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // slower than a write
  }
  EXPECT_TRUE(prefs.Flush());
  const auto took = std::chrono::steady_clock::now() - start;
  // The bound comes from the time measured, so a slow machine gets a larger one. With a rest of 10
  // ms and 60 ms taken, it would be 60 / 10 + 2 = 8 files, far below the 60 saves asked for.
  EXPECT_LE(files, took / PrefStore::kSaveSpacing + 2);
  PrefStore reopened(file_, log_);
  EXPECT_EQ(reopened.GetInt("Step"), kSaves);
}

TEST_F(PrefStoreTest, QuittingWaitsForTheWriterOnASlowDisk) {
  // Each flush takes at least 20 ms, so the destructor most likely starts while the first save is
  // still being written. It must wait for that one and then for its own.
  const auto slow = [](int fd) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ::fsync(fd);
  };
  {
    PrefStore prefs(file_, log_, slow);
    prefs.SetInt("A", 1);
    prefs.Save();
    prefs.SetInt("B", 2);  // handed over by the destructor, behind the first save
  }
  EXPECT_FALSE(Exists(WithSuffix(file_, ".tmp")));
  PrefStore reopened(file_, log_);
  EXPECT_EQ(reopened.GetInt("A"), 1);
  EXPECT_EQ(reopened.GetInt("B"), 2);
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(PrefStoreTest, AFlushThatFailsIsReportedAndTheNextSaveWritesTheValues) {
  std::atomic<bool> broken{true};
  PrefStore prefs(file_, log_, [&](int fd) {
    if (!broken) return ::fsync(fd);
    // The store builds its message from errno, so a sync function that returns -1 has to set it.
    // EIO is what gives the "Input/output error" expected below.
    errno = EIO;
    return -1;
  });
  prefs.SetInt("A", 1);
  EXPECT_TRUE(prefs.Save()) << "nothing has failed yet";
  EXPECT_FALSE(prefs.Flush());
  EXPECT_TRUE(HasLine(log_, LogLevel::Warning,
                      "cannot sync " + WithSuffix(file_, ".tmp").string() + ": Input/output error"))
      << (log_.Lines().empty() ? "" : log_.Lines().back().text);
  EXPECT_TRUE(prefs.dirty());
  EXPECT_EQ(prefs.GetInt("A"), 1);
  EXPECT_FALSE(Exists(file_));
  EXPECT_FALSE(Exists(WithSuffix(file_, ".tmp")));

  broken = false;
  // False speaks of the earlier write. The values are handed over all the same, and with the disk
  // working again the Flush below returns true.
  EXPECT_FALSE(prefs.Save()) << "says that the last write failed";
  EXPECT_TRUE(prefs.Flush());
  EXPECT_FALSE(prefs.dirty());
  EXPECT_EQ(CountLines(log_, LogLevel::Warning), 1u);
  PrefStore reopened(file_, log_);
  EXPECT_EQ(reopened.GetInt("A"), 1);
}

// The kill test's rounds: a few hundred here (every test run, CI too); scripts/kill-prefs.sh
// asks for many more.
int KillRounds() {
  // atoi gives 0 for text that is not a number, and max raises 0 and negative values to 1, so at
  // least one round runs whatever the variable holds.
  const char* rounds = std::getenv("DOVRENNA_KILL_ROUNDS");
  return rounds ? std::max(1, std::atoi(rounds)) : 300;
}

// The text saved beside counter value `i`, of a length that varies from save to save.
std::string KillText(int i) {
  // For 49 this gives 3920 letters and "49", for 50 just "50". The changing length would expose
  // the tail of a longer save left behind a shorter one, and the number at the end ties the text
  // to its counter.
  return std::string(static_cast<std::size_t>(i % 50) * 80, 'x') + std::to_string(i);
}

// A child process saves a counter (and a text that goes with it) in a loop and reports each
// value whose save it has waited for; it is killed at random moments. Each time the file
// must parse, hold one whole snapshot, and hold at least the last value reported.
TEST_F(PrefStoreTest, AProcessKilledAtAnyMomentOfASaveLeavesTheOldOrTheNewContents) {
  // The fixed seed repeats the same series of delays in each run, but where in a save a kill lands
  // still depends on how the system schedules the child.
  std::mt19937 random(20240611);
  int reported = 0;
  const int rounds = KillRounds();
  for (int round = 0; round < rounds; ++round) {
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::close(done[0]);
      Log log;
      PrefStore prefs(file_, log);
      // Goes on from what the last round left on disk, so the counter grows over the rounds and an
      // old value coming back would show. The store is made after the fork because a child has
      // only the thread that called fork.
      for (int i = prefs.GetInt("Counter") + 1;; ++i) {
        prefs.SetInt("Counter", i);
        prefs.SetString("Text", KillText(i));
        prefs.Save();
        // Only every third value is waited for and reported, and only if Flush succeeded. The
        // saves between are left to the writer, so the kill can also hit saves that are waiting or
        // half written. _exit leaves without running destructors or the rest of the test program.
        if (i % 3 == 0 && prefs.Flush() && ::write(done[1], &i, sizeof i) != sizeof i) ::_exit(1);
      }
    }
    ::close(done[1]);
    // From 0 to just under 15 ms, so some children die before their first save and others after
    // many.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child's loop has no normal end, so any exit other than by signal means that it failed to
    // report through the pipe.
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child stopped by itself";
    // What the child wrote stays in the pipe after its death. The loop takes the values in order
    // and keeps the last, ending when no writer is left, which is why the parent has closed its
    // own write end. A round without reports keeps the value from earlier rounds.
    int value = 0;
    while (::read(done[0], &value, sizeof value) == sizeof value) reported = value;
    ::close(done[0]);

    Log log;
    PrefStore reopened(file_, log);
    ASSERT_TRUE(log.Lines().empty()) << "round " << round << ": " << log.Lines().front().text;
    const int counter = reopened.GetInt("Counter");
    // Greater is allowed: a save may reach the disk after the last report and before the kill.
    // Smaller would mean that Flush returned true for values that were not kept.
    ASSERT_GE(counter, reported) << "round " << round << ": a reported save is lost";
    // Counter 0 means no save has finished in any round so far, so there is no text either.
    ASSERT_EQ(reopened.GetString("Text"), counter == 0 ? "" : KillText(counter))
        << "round " << round << ": not one whole snapshot";
  }
  // Without a single report, the check against lost saves would have compared with 0 each time and
  // proved nothing.
  EXPECT_GT(reported, 0) << "no save was ever reported done";
}

// --- Threads ------------------------------------------------------------------------------

TEST_F(PrefStoreTest, AServiceThreadCanWriteWhileTheGameReadsTicksAndSaves) {
  constexpr int kWrites = 2000;
  // Held by pointer so that the test can destroy the store at a chosen point, after the service
  // thread has ended and before the file is read again.
  auto prefs = std::make_unique<PrefStore>(file_, log_);
  std::atomic<bool> done{false};
  std::thread service([&] {
    for (int i = 0; i < kWrites; ++i) {
      prefs->SetInt("Consent" + std::to_string(i % 50), i);
      prefs->SetString("RemoteValues", std::to_string(i));
      // Hits the key that this same round has just set, since i % 50 is 0 whenever i % 100 is.
      // Consent0 thus keeps appearing and vanishing while the other thread reads and saves.
      if (i % 100 == 0) prefs->DeleteKey("Consent0");
    }
    done = true;
  });
  double t = 0.0;
  int frames = 0;
  // The minimum of 10 frames covers a service thread that finishes early: the ticks still reach
  // 4.5, beyond the autosave delay, and the explicit save at frame 7 still happens.
  while (!done || frames < 10) {
    prefs->Tick(t);
    t += 0.5;
    ++frames;
    (void)prefs->GetInt("Consent1");
    (void)prefs->GetString("RemoteValues");
    (void)prefs->HasKey("Consent2");
    (void)prefs->dirty();
    if (frames % 7 == 0) {
      EXPECT_TRUE(prefs->Save());
    }
  }
  // The thread uses the store until it ends, so it must be joined before the store is destroyed.
  service.join();
  prefs.reset();  // Saves whatever is left.

  PrefStore reopened(file_, log_);
  EXPECT_EQ(reopened.GetString("RemoteValues"), std::to_string(kWrites - 1));
  // The last round has i = 1999, and 1999 % 50 is 49, so this key and RemoteValues both end with
  // the final value written.
  EXPECT_EQ(reopened.GetInt("Consent49"), kWrites - 1);
  EXPECT_EQ(CountLines(log_, LogLevel::Warning), 0u);
}

}  // namespace
}  // namespace engine
