// The promotion cache's writer: the catalogues' and icons' files are written and deleted on a
// thread of the writer's own, in the order they were asked for, so that the frame never waits
// for a disk. Each file is still replaced atomically (a temporary file, flushed, renamed over
// it); the folder is flushed once for each batch (what was queued when the thread woke), not
// once a file. Until a queued write or delete is on disk, the writer's reads answer from it:
// a handler reads what it last asked for, exactly as if the disk had been written at once.
// Destroying the writer waits for everything queued. A picture is decoded once for each
// contents a file has while something shows it: LoadPicture hands out the picture it decoded
// (or that a Write was handed already decoded) again as long as a sprite holds it, and keeps
// nothing that is no longer on show.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/engine/event.h"
#include "platform/engine/object.h"
#include "promo/icon_failures.h"

namespace engine {
class Log;
class World;
struct PixelImage;
}  // namespace engine

namespace promo {

class CacheWriter {
 public:
  // How a file or folder is flushed to disk: 0, or -1 with errno set. Empty: fsync. A seam
  // for a slow or failing disk.
  using Sync = std::function<int(int fd)>;

  explicit CacheWriter(engine::Log& log, Sync sync = {});
  ~CacheWriter();
  CacheWriter(const CacheWriter&) = delete;
  CacheWriter& operator=(const CacheWriter&) = delete;

  // Queues `bytes` to replace `file` (its folder is made when missing). A write that fails is
  // logged as an error: `failure` followed by the reason, which names the file. `picture`,
  // when given, is the bytes decoded (a downloaded icon checked before it is kept).
  void Write(std::filesystem::path file, std::string bytes, std::string failure,
             std::shared_ptr<const engine::PixelImage> picture = nullptr);
  // Queues the deletion of `file`; a missing file is no failure. A deletion that fails is
  // logged the same way.
  void Remove(std::filesystem::path file, std::string failure);

  // The file as the queued work leaves it, else as it is on disk.
  bool ReadWholeFile(const std::filesystem::path& file, std::string& out) const;
  bool FileExists(const std::filesystem::path& file) const;
  // As promo::LoadPicture, of the file as the queued work leaves it; the same contents give
  // the same picture while it is still held.
  std::shared_ptr<const engine::PixelImage> LoadPicture(const std::filesystem::path& file,
                                                        std::string* error) const;

  // Blocks until everything queued so far is on disk (or has failed).
  void WaitUntilWritten();

 private:
  struct Work {
    std::filesystem::path file;
    std::shared_ptr<const std::string> bytes;  // none: delete the file
    std::string failure;
    std::uint64_t ticket;
  };
  // What a file will be once the queue is written: the newest work for it.
  enum class Pending { None, Written, Removed };
  Pending Lookup(const std::filesystem::path& file,
                 std::shared_ptr<const std::string>& bytes) const;
  void Queue(Work work);
  // The picture decoded from these contents of `file`, if it is remembered.
  std::shared_ptr<const engine::PixelImage> Remembered(const std::filesystem::path& file,
                                                       const std::string& bytes) const;
  void WriterLoop();
  void WriteBatch(std::deque<Work>& batch);

  int Flush(int fd) const;

  engine::Log& log_;
  const Sync sync_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;      // the thread: work waits, or the writer closes
  std::condition_variable finished_;  // WaitUntilWritten: a batch is done
  std::deque<Work> queue_;
  // Per file, the newest queued work; dropped once that work is done.
  std::map<std::filesystem::path, Work> pending_;
  // Per file, the last picture decoded, while something holds it, and the contents it was
  // decoded from.
  struct Decoded {
    std::shared_ptr<const std::string> bytes;
    std::weak_ptr<const engine::PixelImage> picture;
  };
  // Remembers `picture` (under the lock), dropping what nothing shows any more.
  void Remember(const std::filesystem::path& file, std::shared_ptr<const std::string> bytes,
                const std::shared_ptr<const engine::PixelImage>& picture) const;
  mutable std::map<std::filesystem::path, Decoded> decoded_;
  std::uint64_t nextTicket_ = 1;
  std::uint64_t doneTicket_ = 0;  // every work up to this one is done
  bool closing_ = false;
  std::thread thread_;  // started by the first work; joined by the destructor
};

// The world's promotion cache, on an object kept across scene loads, made at the first write,
// delete or failed icon: its writer lives as long as the world, whose end waits for the
// writer's work, and the icons that failed are remembered for the whole launch.
class CacheKeeper : public engine::Component {
 public:
  explicit CacheKeeper(engine::Log& log) : writer(log) {}
  CacheWriter writer;
  IconFailures iconFailures;
  // A world on a virtual clock waits for the writer at the end of every frame (after the
  // writer in the order of destruction).
  engine::Event::Ticket frameWait;

  // The world's cache, made when there is none yet.
  static CacheKeeper& Of(engine::World& world);
  // The world's writer, or none before the first write or delete (nothing is queued then).
  static CacheWriter* Find(const engine::World& world);
};

}  // namespace promo
