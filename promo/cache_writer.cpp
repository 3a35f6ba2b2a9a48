// The promotion cache's writer thread and the reads that see its queue.
#include "promo/cache_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/pixels.h"
#include "platform/engine/world.h"
#include "promo/cache_files.h"

namespace promo {

namespace fs = std::filesystem;

namespace {

// Replaces and deletes files on one background thread while callers go on at once. Write and
// Remove put work in a queue and in pending_, a map by file that the read methods consult before
// the disk, so a caller sees its own change before it is written. WriterLoop takes the whole queue
// as a batch, writes it with the mutex released, then drops the finished entries and wakes
// WaitUntilWritten. The mutex guards the queue, the tickets, pending_ and the decoded pictures.
// CacheKeeper ties one writer to a world, and the destructor finishes the queue before it returns.
constexpr const char* kKeeperName = "PromoCacheWriter";
// Temporary files open at once while a batch is written.
constexpr std::size_t kFilesAtOnce = 32;

std::string ErrnoText() {
  return std::strerror(errno);
}

fs::path FolderOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// A file being replaced: its temporary file, open until it is flushed.
struct Replacement {
  // Points into the batch being written, which must outlive this record.
  const fs::path* file;
  fs::path tmp;
  int fd = -1;
  std::string error;
};

// Writes the temporary file of `r`, leaving it open; the reason in r.error when it fails.
void WriteTemporary(Replacement& r, std::string_view bytes) {
  const fs::path folder = FolderOf(*r.file);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    r.error = "cannot make the folder of " + r.file->string() + ": " + ec.message();
    return;
  }
  // The temporary file sits in the target's own folder, so the later rename stays within one
  // directory and swaps the file in a single step.
  r.tmp = fs::path(r.file->string() + ".tmp");
  r.fd = ::open(r.tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (r.fd < 0) {
    r.error = "cannot create " + r.tmp.string() + ": " + ErrnoText();
    return;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(r.fd, bytes.data(), bytes.size());
    // An interrupted call wrote nothing and is repeated. A short write only drops what was taken:
    // of 10000 bytes with 4096 accepted, the next turn offers the remaining 5904.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.error = "cannot write " + r.tmp.string() + ": " + ErrnoText();
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Flushes and closes the temporary file of `r`.
void FlushTemporary(Replacement& r, const std::function<int(int)>& flush) {
  if (r.fd < 0) return;
  if (r.error.empty() && flush(r.fd) != 0)
    r.error = "cannot flush " + r.tmp.string() + ": " + ErrnoText();
  // The descriptor is closed even after an earlier error, or it would leak; the first error is the
  // one kept.
  if (::close(r.fd) != 0 && r.error.empty())
    r.error = "cannot close " + r.tmp.string() + ": " + ErrnoText();
  r.fd = -1;
}

}  // namespace

CacheWriter::CacheWriter(engine::Log& log, Sync sync) : log_(log), sync_(std::move(sync)) {}

int CacheWriter::Flush(int fd) const {
  return sync_ ? sync_(fd) : ::fsync(fd);
}

CacheWriter::~CacheWriter() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that the writer cannot miss it between testing its condition and
    // going to sleep. The loop returns only once the queue is empty, so join waits for the work
    // already queued.
    closing_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void CacheWriter::Write(fs::path file, std::string bytes, std::string failure,
                        std::shared_ptr<const engine::PixelImage> picture) {
  auto shared = std::make_shared<const std::string>(std::move(bytes));
  // Must come before Queue, which takes over both the path and the bytes. Remembering the picture
  // now spares a later LoadPicture the decoding.
  if (picture) Remember(file, shared, picture);
  Queue({std::move(file), std::move(shared), std::move(failure), 0});
}

void CacheWriter::Remove(fs::path file, std::string failure) {
  {
    const std::lock_guard lock(mutex_);
    // Drops the remembered picture together with the bytes its entry holds.
    decoded_.erase(file);
  }
  Queue({std::move(file), nullptr, std::move(failure), 0});
}

std::shared_ptr<const engine::PixelImage> CacheWriter::Remembered(const fs::path& file,
                                                                  const std::string& bytes) const {
  const std::lock_guard lock(mutex_);
  const auto it = decoded_.find(file);
  if (it == decoded_.end()) return nullptr;
  const Decoded& known = it->second;
  // The same buffer is recognised by its address, without comparing contents; bytes read again
  // from disk need the full comparison. The picture is held weakly, so the result is null once
  // nobody else uses it, and the caller decodes again.
  return known.bytes.get() == &bytes || *known.bytes == bytes ? known.picture.lock() : nullptr;
}

void CacheWriter::Remember(const fs::path& file, std::shared_ptr<const std::string> bytes,
                           const std::shared_ptr<const engine::PixelImage>& picture) const {
  const std::lock_guard lock(mutex_);
  // Entries whose picture is gone still hold their encoded bytes, so they are swept out whenever a
  // new one is added.
  std::erase_if(decoded_, [](const auto& entry) { return entry.second.picture.expired(); });
  decoded_.insert_or_assign(file, Decoded{std::move(bytes), picture});
}

void CacheWriter::Queue(Work work) {
  {
    std::lock_guard lock(mutex_);
    // Numbering and queueing happen under one lock, so the queue stays in ticket order and the
    // last item of a batch has its highest ticket.
    work.ticket = nextTicket_++;
    pending_.insert_or_assign(work.file, work);
    queue_.push_back(std::move(work));
    // The thread starts with the first work, so a writer that is only read from never has one. It
    // blocks on the mutex until this scope ends.
    if (!thread_.joinable()) thread_ = std::thread([this] { WriterLoop(); });
  }
  wake_.notify_one();
}

CacheWriter::Pending CacheWriter::Lookup(const fs::path& file,
                                         std::shared_ptr<const std::string>& bytes) const {
  std::lock_guard lock(mutex_);
  const auto it = pending_.find(file);
  if (it == pending_.end()) return Pending::None;
  // Null bytes stand for a deletion, as queued by Remove.
  bytes = it->second.bytes;
  return bytes ? Pending::Written : Pending::Removed;
}

bool CacheWriter::ReadWholeFile(const fs::path& file, std::string& out) const {
  std::shared_ptr<const std::string> bytes;
  switch (Lookup(file, bytes)) {
    case Pending::Written:
      out = *bytes;
      return true;
    case Pending::Removed:
      return false;
    case Pending::None:
      break;
  }
  return promo::ReadWholeFile(file, out);
}

bool CacheWriter::FileExists(const fs::path& file) const {
  std::shared_ptr<const std::string> bytes;
  switch (Lookup(file, bytes)) {
    case Pending::Written:
      return true;
    case Pending::Removed:
      return false;
    case Pending::None:
      break;
  }
  return promo::FileExists(file);
}

std::shared_ptr<const engine::PixelImage> CacheWriter::LoadPicture(const fs::path& file,
                                                                   std::string* error) const {
  if (error) error->clear();
  std::shared_ptr<const std::string> bytes;
  switch (Lookup(file, bytes)) {
    case Pending::Written:
      break;
    case Pending::Removed:
      return nullptr;
    case Pending::None:
      bytes = promo::ReadPictureFile(file, error);
      if (!bytes) return nullptr;
      break;
  }
  if (auto known = Remembered(file, *bytes)) return known;
  // Decoding runs without the mutex, so it holds up neither the writer thread nor other callers.
  auto picture = engine::DecodePicture(*bytes, error, kIconMaxSide);
  if (picture) Remember(file, std::move(bytes), picture);
  return picture;
}

void CacheWriter::WaitUntilWritten() {
  std::unique_lock lock(mutex_);
  // Fixes the goal at the newest ticket given out so far: if that is 5, work queued during the
  // wait as 6 does not prolong it.
  const std::uint64_t last = nextTicket_ - 1;
  finished_.wait(lock, [&] { return doneTicket_ >= last; });
}

void CacheWriter::WriterLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return !queue_.empty() || closing_; });
    // Awake with nothing queued means closing; queued work is still written first.
    if (queue_.empty()) return;
    std::deque<Work> batch;
    batch.swap(queue_);
    lock.unlock();
    WriteBatch(batch);
    lock.lock();
    // A file's entry stays while newer work for it waits.
    for (const Work& work : batch)
      if (const auto it = pending_.find(work.file);
          it != pending_.end() && it->second.ticket == work.ticket)
        pending_.erase(it);
    // Failed work counts as done too, so a waiter is not left hanging by a disk error.
    doneTicket_ = batch.back().ticket;
    finished_.notify_all();
  }
}

void CacheWriter::WriteBatch(std::deque<Work>& batch) {
  // Only the newest work for a file counts: the file ends as it leaves it, and two writes of
  // one file never share its temporary file.
  std::unordered_map<std::string, std::size_t> newest;
  // Later indexes overwrite earlier ones: for the files A, B, A the map ends with A at 2 and B at
  // 1, so the item at 0 is skipped.
  for (std::size_t i = 0; i < batch.size(); ++i) newest[batch[i].file.string()] = i;
  std::vector<const Work*> work;
  for (std::size_t i = 0; i < batch.size(); ++i)
    if (newest[batch[i].file.string()] == i) work.push_back(&batch[i]);

  // The temporary files of a group are all written before any is flushed, so that the disk
  // takes them together; then each is renamed over its file, in order. Groups stay small
  // enough that their files are open at once.
  std::set<fs::path> folders;
  for (std::size_t from = 0; from < work.size(); from += kFilesAtOnce) {
    // Seventy files go in groups of 32, 32 and 6.
    const std::size_t count = std::min(kFilesAtOnce, work.size() - from);
    std::vector<Replacement> replacements(count);
    for (std::size_t i = 0; i < count; ++i) {
      replacements[i].file = &work[from + i]->file;
      if (work[from + i]->bytes) WriteTemporary(replacements[i], *work[from + i]->bytes);
    }
    const auto flush = [this](int fd) { return Flush(fd); };
    for (Replacement& r : replacements) FlushTemporary(r, flush);
    for (std::size_t i = 0; i < count; ++i) {
      const Work& w = *work[from + i];
      Replacement& r = replacements[i];
      std::error_code ec;
      if (!w.bytes) {
        // Deleting a file that is already absent returns false with no error code set, which is
        // not a failure.
        if (!fs::remove(*r.file, ec) && ec)
          r.error = "cannot delete " + r.file->string() + ": " + ec.message();
      } else if (r.error.empty() && std::rename(r.tmp.c_str(), r.file->c_str()) != 0) {
        r.error =
            "cannot rename " + r.tmp.string() + " to " + r.file->string() + ": " + ErrnoText();
      }
      if (!r.error.empty()) {
        if (!r.tmp.empty()) fs::remove(r.tmp, ec);
        log_.Error(w.failure + r.error);
        // A failure is logged and ends only this file's work; the rest of the batch goes on.
        continue;
      }
      folders.insert(FolderOf(*r.file));
    }
  }
  // The renames and deletions are made durable with their folders; a folder that cannot be
  // flushed is as durable as it gets.
  for (const fs::path& folder : folders)
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
      Flush(dir);
      ::close(dir);
    }
}

CacheKeeper& CacheKeeper::Of(engine::World& world) {
  // Inactive objects are searched too, so a deactivated keeper is found again rather than a second
  // writer being made for the same files.
  if (auto* keeper = world.FindObjectOfType<CacheKeeper>(/*includeInactive=*/true)) return *keeper;
  engine::GameObject& object = world.CreateObject(kKeeperName);
  world.DontDestroyOnLoad(object);
  auto& keeper = object.AddComponent<CacheKeeper>(world.log());
  // The callback refers to the keeper's own writer, so the subscription must not outlast the
  // keeper.
  keeper.frameWait =
      world.backgroundWork().Subscribe([&writer = keeper.writer] { writer.WaitUntilWritten(); });
  return keeper;
}

// Unlike Of, this creates nothing and gives null while the world has no keeper.
CacheWriter* CacheKeeper::Find(const engine::World& world) {
  auto* keeper = world.FindObjectOfType<CacheKeeper>(/*includeInactive=*/true);
  return keeper ? &keeper->writer : nullptr;
}

}  // namespace promo
