// The engine's preference store: 32-bit integers and strings by key, persisted as one JSON
// file in the game's data folder (see PrefStore for the format). Safe to use from any thread,
// since service threads (the consent SDK) write their values from their own threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/engine/log.h"

namespace engine {

// The file is a JSON object with exactly two members, "int" and "string", each an object of
// key to value, written indented with sorted keys:
//   {"int": {"PrivacyPolicy": 1}, "string": {"RemoteValues": "{...}"}}
// Keys are case-sensitive. A key holds one value: setting it as one type removes it from the
// other. Every save replaces the file atomically (a `.tmp` beside it, fsynced, renamed over
// it, then the folder fsynced), so after a crash the file holds the old or the new contents.
// A file that cannot be read is moved aside to `<file>.bad` (or `.bad.1`, `.bad.2`, ...,
// never overwriting an earlier one) with a warning, and the store starts empty.
class PrefStore {
 public:
  // Unsaved writes are saved by Tick once this much real time has passed since the first.
  static constexpr double kAutosaveDelay = 2.0;

  // Loads `file` if present; a missing file is an empty store. Never saves.
  PrefStore(std::filesystem::path file, Log& log);
  // Saves when dirty (the game is quitting); a failure is logged.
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

  // Writes the file now. On failure logs an error (once for each cause until a save
  // succeeds), returns false and stays dirty, so a later save retries. Never throws.
  bool Save();

  // Called by the engine once per frame with the real time since start. Saves when there are
  // unsaved writes and at least kAutosaveDelay has passed since the first of them (timed from
  // the first frame that sees it). After a failed save it waits that long again to retry.
  void Tick(double realSeconds);

  // True when there are writes not yet saved.
  bool dirty() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  void Load();
  // Writes the file with mutex_ held; on failure returns false with the reason in `error`,
  // for the caller to log once the lock is released.
  bool SaveLocked(std::string& error);

  const std::filesystem::path file_;
  Log& log_;
  OncePerCause saveFailures_;

  mutable std::mutex mutex_;
  std::map<std::string, std::int32_t> ints_;
  std::map<std::string, std::string> strings_;
  bool dirty_ = false;
  // Real time of the first Tick after the first unsaved write; empty until then.
  std::optional<double> dirtySince_;
};

}  // namespace engine
