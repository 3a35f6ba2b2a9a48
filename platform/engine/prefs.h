// The engine's preference store: 32-bit integers and strings by key, persisted as one JSON
// file in the game's data folder (see PrefStore for the format). Safe to use from any thread,
// since service threads (the consent SDK) write their values from their own threads. Reads
// and writes touch memory only; a save hands a snapshot to the store's writer thread, which
// replaces the file, so the frame never waits for the disk.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/engine/log.h"

namespace engine {

// The file is a JSON object with exactly two members, "int" and "string", each an object of
// key to value, written indented with sorted keys:
//   {"int": {"PrivacyPolicy": 1}, "string": {"RemoteValues": "{...}"}}
// Keys are case-sensitive. A key holds one value: setting it as one type removes it from the
// other. Every save replaces the file atomically (a `.tmp` beside it, flushed to disk, renamed
// over it, then the folder flushed), so after a crash the file holds the old or the new
// contents. A file that cannot be read is moved aside to `<file>.bad` (or `.bad.1`, `.bad.2`,
// ..., never overwriting an earlier one) with a warning, and the store starts empty.
//
// Saves are written by one thread of the store's own, in the order they were asked for. Each
// hands over a snapshot of every value; when saves pile up only the newest waiting snapshot is
// written (it holds everything the older ones did: the last one wins). They pile up behind a
// slow disk, and behind the writer's rest: after a write it takes no new snapshot for
// kSaveSpacing, so a burst of saves (a scene that stores several values, each with a save)
// costs the disk one write instead of one each. A Flush or the store closing ends the rest.
// A failed write is logged as a warning (once for each cause until a write succeeds); the
// values stay in memory and the store is dirty again, so the next save retries.
class PrefStore {
 public:
  // Unsaved writes are saved by Tick once this much real time has passed since the first.
  static constexpr double kAutosaveDelay = 2.0;
  // The writer's rest after each write (see above).
  static constexpr std::chrono::milliseconds kSaveSpacing{25};
  // The file operations of a save, each as its system call behaves: -1 (or a negative count)
  // with errno set when it fails. Only the writer thread calls them, one save at a time. This
  // base is the real disk; tests put a slow, failing or crashing disk in its place.
  class Disk {
   public:
    virtual ~Disk() = default;
    // Creates or empties `file` for writing; a file descriptor.
    virtual int Open(const std::filesystem::path& file);
    // Writes some of `bytes` (at least one unless it fails); how many.
    virtual long Write(int fd, std::string_view bytes);
    // Flushes the open file to the disk, as fsync.
    virtual int Flush(int fd);
    virtual int Close(int fd);
    // Replaces `to` by `from` in one step.
    virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to);
    // Flushes the folder's entries (a rename in it) to the disk. Fails with EINVAL or ENOTSUP
    // where the file system cannot flush a folder.
    virtual int FlushFolder(const std::filesystem::path& folder);
    // Removes the temporary file of a save that failed.
    virtual int Remove(const std::filesystem::path& file);
  };
  // How a disk flushes an open file or folder, as fsync does: 0, or -1 with errno set. The
  // short seam for a slow disk (benchmarks); empty: fsync.
  using Sync = std::function<int(int fd)>;

  // Loads `file` if present; a missing file is an empty store. Never saves. Saves go through
  // `disk`; none: the real disk.
  PrefStore(std::filesystem::path file, Log& log, std::shared_ptr<Disk> disk = nullptr);
  // The real disk, flushing files and the folder with `sync`.
  PrefStore(std::filesystem::path file, Log& log, Sync sync);
  // Saves when dirty (the game is quitting) and waits for the writer to finish every save
  // handed to it; a failure is logged.
  ~PrefStore();

  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // An absent key, or one that holds the other type, gives the default.
  int GetInt(const std::string& key) const { return GetInt(key, 0); }
  int GetInt(const std::string& key, int defaultValue) const;
  std::string GetString(const std::string& key) const { return GetString(key, {}); }
  std::string GetString(const std::string& key, const std::string& defaultValue) const;

  void SetInt(const std::string& key, std::int32_t value);
  // Invalid UTF-8 in keys or values is saved as U+FFFD (JSON holds only Unicode text).
  void SetString(const std::string& key, const std::string& value);

  // True when the key holds a value of either type.
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Hands the values as they are now to the writer and returns at once: the file is written
  // off the caller's thread, at once or when the writer's rest after its last write is over. False
  // when the writer's last write failed (it was logged; this save tries again). Never throws.
  bool Save();

  // Saves when dirty (a failed write is tried again), then waits until every save handed over
  // so far has been written or has failed. True when the file holds the values as they were
  // at the call (or later ones). The quitting program's wait, and the game's explicit one.
  bool Flush();
  // Waits until every save handed over so far has been written or has failed, without handing
  // over unsaved writes (a run on a virtual clock waits so at the end of every frame).
  void WaitUntilWritten();

  // Called by the engine once per frame with the real time since start. Saves when there are
  // unsaved writes and at least kAutosaveDelay has passed since the first of them (timed from
  // the first frame that sees it). After a failed save it waits that long again to retry.
  void Tick(double realSeconds);

  // True when there are writes not yet handed to the writer, or its last write failed and no
  // newer save is on its way.
  bool dirty() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  using Ints = std::map<std::string, std::int32_t>;
  using Strings = std::map<std::string, std::string>;
  struct Snapshot {
    Ints ints;
    Strings strings;
    std::uint64_t ticket = 0;
  };

  void Load();
  // Unsaved writes, or a failed write with no newer snapshot on its way.
  bool DirtyLocked() const {
    return changed_ || (lastWritten_ != finished_ && finished_ == handedOver_);
  }
  // Queues a snapshot of the values (replacing one that waits) and wakes the writer.
  void HandOverLocked();
  void WriterLoop();

  const std::filesystem::path file_;
  Log& log_;
  const std::shared_ptr<Disk> disk_;
  OncePerCause saveFailures_;

  // Held for memory only, never across a disk operation.
  mutable std::mutex mutex_;
  std::condition_variable wake_;         // the writer: a snapshot waits, or the store closes
  std::condition_variable finishedOne_;  // Flush: a write finished
  Ints ints_;
  Strings strings_;
  bool changed_ = false;  // written since the last hand-over
  // Real time of the first Tick after the first unsaved write; empty until then.
  std::optional<double> dirtySince_;
  std::optional<Snapshot> waiting_;  // the newest snapshot not yet taken by the writer
  std::uint64_t handedOver_ = 0;     // ticket of the newest snapshot handed over
  std::uint64_t finished_ = 0;       // ticket of the newest snapshot written or failed
  std::uint64_t lastWritten_ = 0;    // ticket of the newest snapshot written: the last write
                                     // failed when it is behind finished_
  bool closing_ = false;
  // Set (under the lock) by every write of a value and every failed save, cleared by the Tick
  // that finds nothing to save: lets Tick skip the lock on the frames with nothing to do.
  std::atomic<bool> tickWanted_{false};
  int flushers_ = 0;    // callers waiting in Flush: the writer takes no rest meanwhile
  std::thread writer_;  // started by the first save; joined by the destructor
};

}  // namespace engine
