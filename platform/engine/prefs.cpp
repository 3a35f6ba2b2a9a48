// Preference store: two sorted maps behind one mutex, saved as JSON by atomic replace on the
// store's writer thread.
#include "platform/engine/prefs.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/engine/json_input.h"

namespace engine {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string ErrnoText() {
  return std::error_code(errno, std::generic_category()).message();
}

fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
  fs::path result = file;
  result += suffix;
  return result;
}

// A key as a JSON string literal, so odd keys stay readable on one log line.
std::string Quote(const std::string& key) {
  return json(key).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Reads a whole regular file. Returns false with the reason in `error`.
bool ReadFile(const fs::path& file, std::string& text, std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    error = ec ? ec.message() : "not a regular file";
    return false;
  }
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = ErrnoText();
    return false;
  }
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = ErrnoText();
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

// Fills the maps from the file's text. Returns what is wrong with it, or empty when it is good.
// Members named twice are kept with their last value; their paths go to `duplicates`.
std::string Parse(const std::string& text, std::map<std::string, std::int32_t>& ints,
                  std::map<std::string, std::string>& strings,
                  std::vector<std::string>& duplicates) {
  json doc;
  try {
    doc = ParseJsonInput(text, &duplicates);
  } catch (const JsonInputError& e) {
    return e.tooDeep() ? e.Describe() : std::string("not JSON: ") + e.what();
  }
  if (!doc.is_object()) return std::string("not a JSON object (JSON type ") + doc.type_name() + ")";
  const auto intMember = doc.find("int");
  const auto stringMember = doc.find("string");
  if (doc.size() != 2 || intMember == doc.end() || stringMember == doc.end())
    return R"(not an object of exactly the members "int" and "string")";
  if (!intMember->is_object())
    return std::string(R"("int" is not an object (JSON type )") + intMember->type_name() + ")";
  if (!stringMember->is_object())
    return std::string(R"("string" is not an object (JSON type )") + stringMember->type_name() +
           ")";

  for (const auto& [key, value] : intMember->items()) {
    if (!value.is_number())
      return "int " + Quote(key) + " is not an integer (JSON type " + value.type_name() + ")";
    if (!value.is_number_integer())
      return "int " + Quote(key) + " = " + value.dump() + " is not an integer";
    const bool inRange =
        value.is_number_unsigned()
            ? value.get<std::uint64_t>() <=
                  static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
            : value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                  value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
    if (!inRange) return "int " + Quote(key) + " = " + value.dump() + " is out of 32-bit range";
    ints.emplace(key, static_cast<std::int32_t>(value.get<std::int64_t>()));
  }
  for (const auto& [key, value] : stringMember->items()) {
    if (!value.is_string())
      return "string " + Quote(key) + " is not a string (JSON type " + value.type_name() + ")";
    if (ints.count(key)) return "key " + Quote(key) + " is both an int and a string";
    strings.emplace(key, value.get<std::string>());
  }
  return {};
}

// Moves an unreadable file to the first free `<file>.bad`, `<file>.bad.1`, ... Returns the
// new path, or empty with the reason in `error`.
fs::path MoveAside(const fs::path& file, std::string& error) {
  for (int n = 0;; ++n) {
    const fs::path bad = WithSuffix(file, n == 0 ? ".bad" : ".bad." + std::to_string(n));
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(bad, ec);
    if (status.type() == fs::file_type::not_found) {
      fs::rename(file, bad, ec);
      if (!ec) return bad;
    }
    if (ec) {
      error = "cannot rename it to " + bad.string() + ": " + ec.message();
      return {};
    }
  }
}

// The real disk with its flushes made by `sync`.
class SyncedDisk final : public PrefStore::Disk {
 public:
  explicit SyncedDisk(PrefStore::Sync sync) : sync_(std::move(sync)) {}
  int Flush(int fd) override { return sync_(fd); }
  int FlushFolder(const fs::path& folder) override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int result = sync_(fd);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return result;
  }

 private:
  const PrefStore::Sync sync_;
};

// Writes `<file>.tmp`, flushes it, renames it over `file` and flushes the folder, so the file
// holds either its old or its new contents whatever happens. Returns false with the reason
// in `error`; the temporary file of a save that failed before its rename is removed.
bool ReplaceFile(const fs::path& file, std::string_view text, PrefStore::Disk& disk,
                 std::string& error) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot create folder " + folder.string() + ": " + ec.message();
    return false;
  }

  const fs::path tmp = WithSuffix(file, ".tmp");
  const int fd = disk.Open(tmp);
  if (fd < 0) {
    error = "cannot create " + tmp.string() + ": " + ErrnoText();
    return false;
  }
  error.clear();
  while (!text.empty()) {
    const long n = disk.Write(fd, text);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // a disk that takes nothing would be asked for ever
      error = "cannot write " + tmp.string() + ": " + ErrnoText();
      break;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  if (error.empty() && disk.Flush(fd) != 0)
    error = "cannot sync " + tmp.string() + ": " + ErrnoText();
  // The descriptor is gone even when closing fails; a failed close may have lost writes.
  if (disk.Close(fd) != 0 && error.empty())
    error = "cannot close " + tmp.string() + ": " + ErrnoText();
  if (error.empty() && disk.Rename(tmp, file) != 0)
    error = "cannot rename " + tmp.string() + " to " + file.string() + ": " + ErrnoText();
  if (!error.empty()) {
    disk.Remove(tmp);
    return false;
  }
  // Some file systems cannot flush a folder; the rename is then as durable as it gets.
  if (disk.FlushFolder(folder) != 0 && errno != EINVAL && errno != ENOTSUP) {
    error = "cannot sync folder " + folder.string() + ": " + ErrnoText();
    return false;
  }
  return true;
}

// The snapshot as the file's text, written by the writer thread; false with the reason in
// `error`.
bool WriteSnapshot(const fs::path& file, const std::map<std::string, std::int32_t>& ints,
                   const std::map<std::string, std::string>& strings, PrefStore::Disk& disk,
                   std::string& error) {
  try {
    const json doc = {{"int", ints}, {"string", strings}};
    const std::string text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    if (ReplaceFile(file, text, disk, error)) return true;
    error = "prefs: cannot save " + file.string() + ": " + error;
  } catch (const std::exception& e) {
    error = "prefs: cannot save " + file.string() + ": " + e.what();
  }
  return false;
}

}  // namespace

int PrefStore::Disk::Open(const fs::path& file) {
  return ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

long PrefStore::Disk::Write(int fd, std::string_view bytes) {
  return ::write(fd, bytes.data(), bytes.size());
}

int PrefStore::Disk::Flush(int fd) {
  return ::fsync(fd);
}

int PrefStore::Disk::Close(int fd) {
  return ::close(fd);
}

int PrefStore::Disk::Rename(const fs::path& from, const fs::path& to) {
  return std::rename(from.c_str(), to.c_str());
}

int PrefStore::Disk::FlushFolder(const fs::path& folder) {
  return SyncedDisk(::fsync).FlushFolder(folder);
}

int PrefStore::Disk::Remove(const fs::path& file) {
  return ::unlink(file.c_str());
}

PrefStore::PrefStore(std::filesystem::path file, Log& log, std::shared_ptr<Disk> disk)
    : file_(std::move(file)), log_(log), disk_(disk ? std::move(disk) : std::make_shared<Disk>()) {
  Load();
}

PrefStore::PrefStore(std::filesystem::path file, Log& log, Sync sync)
    : PrefStore(std::move(file), log,
                sync ? std::make_shared<SyncedDisk>(std::move(sync)) : nullptr) {}

PrefStore::~PrefStore() {
  {
    std::lock_guard lock(mutex_);
    if (DirtyLocked()) HandOverLocked();
    closing_ = true;
  }
  wake_.notify_one();
  // The writer takes whatever waits before it stops.
  if (writer_.joinable()) writer_.join();
}

void PrefStore::Load() {
  std::error_code ec;
  if (fs::symlink_status(file_, ec).type() == fs::file_type::not_found) return;

  std::string text;
  std::string problem;
  std::map<std::string, std::int32_t> ints;
  std::map<std::string, std::string> strings;
  std::vector<std::string> duplicates;
  if (ReadFile(file_, text, problem)) problem = Parse(text, ints, strings, duplicates);
  if (problem.empty()) {
    // Written by hand, or by another program: the file is used, but said to be odd (a few
    // names, then how many more).
    constexpr std::size_t kNamed = 5;
    for (std::size_t i = 0; i < duplicates.size() && i < kNamed; ++i)
      log_.Warning(EscapeInvalidUtf8("prefs: " + file_.string() + " names " +
                                     Quote(InputExcerpt(duplicates[i])) +
                                     " more than once; its last value is kept"));
    if (duplicates.size() > kNamed)
      log_.Warning("prefs: " + file_.string() + " names " +
                   std::to_string(duplicates.size() - kNamed) + " more keys more than once");
    std::lock_guard lock(mutex_);
    ints_ = std::move(ints);
    strings_ = std::move(strings);
    return;
  }

  std::string moveError;
  const fs::path bad = MoveAside(file_, moveError);
  // The parser quotes what it read, which may be any bytes.
  log_.Warning(EscapeInvalidUtf8("prefs: cannot read " + file_.string() + " (" + problem + "); " +
                                 (bad.empty() ? "could not move it aside (" + moveError + ")"
                                              : "moved it aside to " + bad.string()) +
                                 "; starting with empty preferences"));
}

int PrefStore::GetInt(const std::string& key, int defaultValue) const {
  std::lock_guard lock(mutex_);
  const auto it = ints_.find(key);
  return it == ints_.end() ? defaultValue : it->second;
}

std::string PrefStore::GetString(const std::string& key, const std::string& defaultValue) const {
  std::lock_guard lock(mutex_);
  const auto it = strings_.find(key);
  return it == strings_.end() ? defaultValue : it->second;
}

void PrefStore::SetInt(const std::string& key, std::int32_t value) {
  std::lock_guard lock(mutex_);
  const auto it = ints_.find(key);
  if (it != ints_.end() && it->second == value) return;
  strings_.erase(key);
  ints_[key] = value;
  changed_ = true;
  tickWanted_.store(true, std::memory_order_relaxed);
}

void PrefStore::SetString(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  const auto it = strings_.find(key);
  if (it != strings_.end() && it->second == value) return;
  ints_.erase(key);
  strings_[key] = value;
  changed_ = true;
  tickWanted_.store(true, std::memory_order_relaxed);
}

bool PrefStore::HasKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return ints_.count(key) > 0 || strings_.count(key) > 0;
}

void PrefStore::DeleteKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (ints_.erase(key) + strings_.erase(key) > 0) {
    changed_ = true;
    tickWanted_.store(true, std::memory_order_relaxed);
  }
}

void PrefStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  if (ints_.empty() && strings_.empty()) return;
  ints_.clear();
  strings_.clear();
  changed_ = true;
  tickWanted_.store(true, std::memory_order_relaxed);
}

bool PrefStore::Save() {
  std::lock_guard lock(mutex_);
  const bool lastFailed = lastWritten_ != finished_;
  HandOverLocked();
  return !lastFailed;
}

bool PrefStore::Flush() {
  std::unique_lock lock(mutex_);
  if (DirtyLocked()) HandOverLocked();
  const std::uint64_t ticket = handedOver_;
  ++flushers_;
  wake_.notify_one();
  finishedOne_.wait(lock, [&] { return finished_ >= ticket; });
  --flushers_;
  return lastWritten_ >= ticket;
}

void PrefStore::WaitUntilWritten() {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = handedOver_;
  if (finished_ >= ticket) return;
  // The writer takes no rest while someone waits.
  ++flushers_;
  wake_.notify_one();
  finishedOne_.wait(lock, [&] { return finished_ >= ticket; });
  --flushers_;
}

void PrefStore::Tick(double realSeconds) {
  // Most frames have nothing to save: one flag read, no lock.
  if (!tickWanted_.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(mutex_);
  if (!DirtyLocked()) {
    tickWanted_.store(false, std::memory_order_relaxed);
    return;
  }
  // Also restart the wait if the clock went back (a new clock), rather than never saving.
  if (!dirtySince_ || realSeconds < *dirtySince_) dirtySince_ = realSeconds;
  if (realSeconds - *dirtySince_ >= kAutosaveDelay) HandOverLocked();
}

bool PrefStore::dirty() const {
  std::lock_guard lock(mutex_);
  return DirtyLocked();
}

void PrefStore::HandOverLocked() {
  // The autosave wait starts over with every hand-over: a failing disk is retried every
  // kAutosaveDelay rather than every frame.
  dirtySince_.reset();
  changed_ = false;
  waiting_ = Snapshot{ints_, strings_, ++handedOver_};
  if (!writer_.joinable()) writer_ = std::thread([this] { WriterLoop(); });
  wake_.notify_one();
}

void PrefStore::WriterLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return waiting_ || closing_; });
    if (!waiting_) return;
    const Snapshot snapshot = std::move(*waiting_);
    waiting_.reset();
    lock.unlock();
    std::string error;
    const bool ok = WriteSnapshot(file_, snapshot.ints, snapshot.strings, *disk_, error);
    // A warning: the game plays on with the values in memory, and the next save retries.
    if (ok)
      saveFailures_.Clear();
    else
      saveFailures_.Report(log_, LogLevel::Warning, error);
    lock.lock();
    finished_ = snapshot.ticket;
    if (ok)
      lastWritten_ = snapshot.ticket;
    else
      tickWanted_.store(true, std::memory_order_relaxed);  // the autosave retries it
    finishedOne_.notify_all();
    const auto restEnds = std::chrono::steady_clock::now() + kSaveSpacing;
    wake_.wait_until(lock, restEnds, [&] { return closing_ || flushers_ > 0; });
  }
}

}  // namespace engine
