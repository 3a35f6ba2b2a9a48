// The preference store on a disk that fails: every file operation of a save, failing with a
// full disk or an input/output error (once, or from then on), or the process stopping there
// as a crash would, with what had not reached the disk dropped, zero-filled or torn. After
// each the file holds the old or the new values, whole; a failed save is said in the log and
// loses nothing; the next save on a working disk succeeds and leaves no temporary file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/prefs.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

enum class Step { Open, Write, Flush, Close, Rename, FolderFlush };
enum class Fault {
  FullOnce,
  FullFromThenOn,
  IoOnce,
  IoFromThenOn,
  CrashDropped,
  CrashZeroed,
  CrashTorn
};

const char* Name(Step step) {
  switch (step) {
    case Step::Open:
      return "Open";
    case Step::Write:
      return "Write";
    case Step::Flush:
      return "Flush";
    case Step::Close:
      return "Close";
    case Step::Rename:
      return "Rename";
    case Step::FolderFlush:
      return "FolderFlush";
  }
  return "?";
}

const char* Name(Fault fault) {
  switch (fault) {
    case Fault::FullOnce:
      return "FullOnce";
    case Fault::FullFromThenOn:
      return "FullFromThenOn";
    case Fault::IoOnce:
      return "IoOnce";
    case Fault::IoFromThenOn:
      return "IoFromThenOn";
    case Fault::CrashDropped:
      return "CrashDropped";
    case Fault::CrashZeroed:
      return "CrashZeroed";
    case Fault::CrashTorn:
      return "CrashTorn";
  }
  return "?";
}

bool IsCrash(Fault fault) {
  return fault == Fault::CrashDropped || fault == Fault::CrashZeroed || fault == Fault::CrashTorn;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A disk of one folder that keeps, beside the real files, what a crash would leave of them:
// each file's contents as last flushed, and the folder's entries as last flushed. Armed with
// a step and a fault, it fails the first call of that step (and, from then on, every later
// one until Heal), or crashes there: the real folder is rewritten to what the crash leaves
// and every later call fails without touching it, as nothing runs after a crash.
class FaultyDisk final : public PrefStore::Disk {
 public:
  explicit FaultyDisk(fs::path folder) : folder_(std::move(folder)) {
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (!entry.is_regular_file()) continue;
      const std::string text = ReadText(entry.path());
      files_.push_back({text, text});
      live_[entry.path().filename()] = durable_[entry.path().filename()] = files_.size() - 1;
    }
  }

  void Arm(Step step, Fault fault) {
    std::lock_guard lock(mutex_);
    step_ = step;
    fault_ = fault;
    armed_ = true;
  }
  // The disk works again (a crashed one stays dead: the next process gets a new disk).
  void Heal() {
    std::lock_guard lock(mutex_);
    armed_ = false;
  }
  bool fired() {
    std::lock_guard lock(mutex_);
    return fired_;
  }

  int Open(const fs::path& file) override {
    std::lock_guard lock(mutex_);
    if (Fails(Step::Open)) return -1;
    const int fd = Disk::Open(file);
    if (fd < 0) return fd;
    const auto it = live_.find(file.filename());
    if (it != live_.end()) {
      files_[it->second].live.clear();  // the same file, emptied
    } else {
      files_.push_back({});
      live_[file.filename()] = files_.size() - 1;
    }
    open_[fd] = live_[file.filename()];
    return fd;
  }

  long Write(int fd, std::string_view bytes) override {
    std::lock_guard lock(mutex_);
    if (!dead_ && armed_ && step_ == Step::Write && IsCrash(fault_)) {
      // Half of the bytes reach the page cache, then the process stops.
      const long n = Disk::Write(fd, bytes.substr(0, bytes.size() / 2));
      if (n > 0) files_[open_[fd]].live.append(bytes.substr(0, static_cast<std::size_t>(n)));
    }
    if (Fails(Step::Write)) return -1;
    const long n = Disk::Write(fd, bytes);
    if (n > 0) files_[open_[fd]].live.append(bytes.substr(0, static_cast<std::size_t>(n)));
    return n;
  }

  int Flush(int fd) override {
    std::lock_guard lock(mutex_);
    if (Fails(Step::Flush)) return -1;
    const int result = Disk::Flush(fd);
    if (result == 0) files_[open_[fd]].durable = files_[open_[fd]].live;
    return result;
  }

  int Close(int fd) override {
    std::lock_guard lock(mutex_);
    open_.erase(fd);
    // As on Linux, the descriptor is released even when closing fails.
    if (Fails(Step::Close)) {
      Disk::Close(fd);
      return -1;
    }
    return Disk::Close(fd);
  }

  int Rename(const fs::path& from, const fs::path& to) override {
    std::lock_guard lock(mutex_);
    if (Fails(Step::Rename)) return -1;
    const int result = Disk::Rename(from, to);
    if (result == 0) {
      live_[to.filename()] = live_.at(from.filename());
      live_.erase(from.filename());
    }
    return result;
  }

  int FlushFolder(const fs::path& folder) override {
    std::lock_guard lock(mutex_);
    if (Fails(Step::FolderFlush)) return -1;
    const int result = Disk::FlushFolder(folder);
    if (result == 0) durable_ = live_;
    return result;
  }

  int Remove(const fs::path& file) override {
    std::lock_guard lock(mutex_);
    if (dead_) {
      errno = EIO;
      return -1;
    }
    const int result = Disk::Remove(file);
    if (result == 0) live_.erase(file.filename());
    return result;
  }

 private:
  struct File {
    std::string live;     // what the program wrote
    std::string durable;  // what reached the disk: the contents at the last flush
  };

  // Whether this call of `step` fails (errno set); crashes when that is the fault.
  bool Fails(Step step) {
    if (dead_) {
      errno = EIO;
      return true;
    }
    if (!armed_ || step != step_) return false;
    fired_ = true;
    switch (fault_) {
      case Fault::FullOnce:
      case Fault::IoOnce:
        armed_ = false;
        break;
      case Fault::FullFromThenOn:
      case Fault::IoFromThenOn:
        break;
      case Fault::CrashDropped:
      case Fault::CrashZeroed:
      case Fault::CrashTorn:
        Crash();
        break;
    }
    errno = fault_ == Fault::FullOnce || fault_ == Fault::FullFromThenOn ? ENOSPC : EIO;
    return true;
  }

  // What is left after the power goes. Dropped: only what was flushed, files and folder
  // entries alike. Zero-filled and torn: the folder's entries as they last were (the file
  // system's journal wrote them ahead of the data), with each file written since its last
  // flush as long as it was, but all zeros, or its first half new and the rest as flushed.
  void Crash() {
    const auto& entries = fault_ == Fault::CrashDropped ? durable_ : live_;
    std::map<fs::path, std::string> left;
    for (const auto& [name, index] : entries) {
      const File& file = files_[index];
      std::string text = file.durable;
      if (file.live != file.durable && fault_ == Fault::CrashZeroed) {
        text.assign(file.live.size(), '\0');
      } else if (file.live != file.durable && fault_ == Fault::CrashTorn) {
        const std::size_t half = file.live.size() / 2;
        text = file.live.substr(0, half) +
               (file.durable.size() > half ? file.durable.substr(half) : "");
      }
      left[name] = text;
    }
    for (const auto& entry : fs::directory_iterator(folder_))
      if (entry.is_regular_file()) fs::remove(entry.path());
    for (const auto& [name, text] : left) {
      std::ofstream out(folder_ / name, std::ios::binary);
      out << text;
    }
    dead_ = true;
  }

  const fs::path folder_;
  std::mutex mutex_;
  std::vector<File> files_;
  std::map<fs::path, std::size_t> live_, durable_;  // folder entries: name to file
  std::map<int, std::size_t> open_;                 // descriptor to file
  Step step_ = Step::Open;
  Fault fault_ = Fault::FullOnce;
  bool armed_ = false, fired_ = false, dead_ = false;
};

enum class Left { Old, New };

struct FaultCase {
  Step step;
  Fault fault;
  Left left;  // what reopening finds after the faulty save
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << Name(c.fault) << " at " << Name(c.step) << ", leaving the "
       << (c.left == Left::Old ? "old" : "new") << " values";
}

std::string CaseName(const ::testing::TestParamInfo<FaultCase>& info) {
  return std::string(Name(info.param.step)) + "_" + Name(info.param.fault);
}

// Every value the store holds, as one line, so old, new and a mix of them tell apart.
std::string Contents(const PrefStore& prefs) {
  return "A=" + std::to_string(prefs.GetInt("A", -1)) +
         " B=" + std::to_string(prefs.GetInt("B", -1)) + " S=" + prefs.GetString("S", "(absent)");
}

class PrefStoreFaultTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "dovrenna-prefs-faults-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    folder_ = name;
    file_ = folder_ / "prefs.json";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // What a fresh start on the real disk reads, with its log: a damaged file would be said
  // there (and moved aside).
  std::string Reopened(const std::string& trace) {
    Log log;
    PrefStore prefs(file_, log);
    for (const auto& line : log.Lines()) ADD_FAILURE() << trace << ": reopening said " << line.text;
    return Contents(prefs);
  }

  std::vector<fs::path> Entries() const {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename());
    return names;
  }

  fs::path folder_, file_;
};

// Texts long enough that half of a file is a mix of keys: a torn file never parses.
const std::string kOldText(3000, 'o');
const std::string kNewText(5000, 'n');

TEST_P(PrefStoreFaultTest, LeavesTheOldOrTheNewValuesAndTheNextSaveSucceeds) {
  const FaultCase& c = GetParam();
  {
    Log log;
    PrefStore prefs(file_, log);
    prefs.SetInt("A", 1);
    prefs.SetString("S", kOldText);
    ASSERT_TRUE(prefs.Flush());
  }
  const std::string oldValues = "A=1 B=-1 S=" + kOldText;
  const std::string newValues = "A=2 B=3 S=" + kNewText;

  auto disk = std::make_shared<FaultyDisk>(folder_);
  Log log;
  {
    PrefStore prefs(file_, log, disk);
    ASSERT_EQ(Contents(prefs), oldValues);
    prefs.SetInt("A", 2);
    prefs.SetInt("B", 3);
    prefs.SetString("S", kNewText);
    disk->Arm(c.step, c.fault);
    EXPECT_FALSE(prefs.Flush()) << "the faulty save is said to have failed";
    ASSERT_TRUE(disk->fired()) << "the save never reached the faulty step";
    ASSERT_FALSE(log.Lines().empty());
    const LogLine said = log.Lines().front();
    EXPECT_EQ(said.level, LogLevel::Warning);
    EXPECT_NE(said.text.find("prefs: cannot save " + file_.string()), std::string::npos)
        << said.text;
    EXPECT_EQ(Contents(prefs), newValues) << "the values stay in memory";
    EXPECT_TRUE(prefs.dirty()) << "and wait for the next save";

    if (!IsCrash(c.fault)) {
      // The game plays on: what another start would read now, then a save on a working disk.
      const std::string between = Reopened("between the saves");
      EXPECT_EQ(between, c.left == Left::Old ? oldValues : newValues);
      disk->Heal();
      EXPECT_TRUE(prefs.Flush()) << "the next save succeeds once the disk is back";
      EXPECT_FALSE(prefs.dirty());
    }
  }

  if (IsCrash(c.fault)) {
    // The next start, on a disk that works.
    EXPECT_EQ(Reopened("after the crash"), c.left == Left::Old ? oldValues : newValues);
    Log next;
    PrefStore prefs(file_, next);
    prefs.SetInt("A", 2);
    prefs.SetInt("B", 3);
    prefs.SetString("S", kNewText);
    EXPECT_TRUE(prefs.Flush()) << "the next save succeeds";
    EXPECT_TRUE(next.Lines().empty()) << next.Lines().front().text;
  }
  EXPECT_EQ(Reopened("after the next save"), newValues);
  EXPECT_EQ(Entries(), std::vector<fs::path>{"prefs.json"}) << "no temporary file is left";
}

// A fault before the rename leaves the old file; after it, the new one, unless the crash
// drops the rename with the folder entry that was never flushed.
std::vector<FaultCase> AllCases() {
  std::vector<FaultCase> cases;
  for (const Step step :
       {Step::Open, Step::Write, Step::Flush, Step::Close, Step::Rename, Step::FolderFlush})
    for (const Fault fault :
         {Fault::FullOnce, Fault::FullFromThenOn, Fault::IoOnce, Fault::IoFromThenOn,
          Fault::CrashDropped, Fault::CrashZeroed, Fault::CrashTorn}) {
      const bool renamed = step == Step::FolderFlush && fault != Fault::CrashDropped;
      cases.push_back({step, fault, renamed ? Left::New : Left::Old});
    }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryStepAndFault, PrefStoreFaultTest, ::testing::ValuesIn(AllCases()),
                         CaseName);

}  // namespace
}  // namespace engine
