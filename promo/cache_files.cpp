// The catalogue cache's files.
#include "promo/cache_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/engine/pixels.h"

namespace promo {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText() {
  return std::strerror(errno);
}

}  // namespace

fs::path CacheFiles::SettingsFilePath(const fs::path& dataFolder) const {
  return dataFolder / descriptorName;
}

fs::path CacheFiles::ImagePath(const fs::path& dataFolder, int position) const {
  return dataFolder / (std::string(imagePrefix) + std::to_string(position) + ".png");
}

bool WriteFileAtomically(const fs::path& file, std::string_view bytes, std::string& error) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot create folder " + folder.string() + ": " + ec.message();
    return false;
  }
  const fs::path tmp = fs::path(file.string() + ".tmp");
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + tmp.string() + ": " + ErrnoText();
    return false;
  }
  error.clear();
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot write " + tmp.string() + ": " + ErrnoText();
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (error.empty() && ::fsync(fd) != 0)
    error = "cannot flush " + tmp.string() + ": " + ErrnoText();
  if (::close(fd) != 0 && error.empty())
    error = "cannot close " + tmp.string() + ": " + ErrnoText();
  if (error.empty() && std::rename(tmp.c_str(), file.c_str()) != 0)
    error = "cannot rename " + tmp.string() + " to " + file.string() + ": " + ErrnoText();
  if (!error.empty()) {
    fs::remove(tmp, ec);
    return false;
  }
  // The rename is made durable with the folder; a folder that cannot be synced is as
  // durable as it gets.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool ReadWholeFile(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool FileExists(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec);
}

std::shared_ptr<const engine::PixelImage> LoadPicture(const fs::path& file, std::string* error) {
  if (error) error->clear();
  if (!FileExists(file)) return nullptr;
  std::string bytes;
  if (!ReadWholeFile(file, bytes)) {
    if (error) *error = "unreadable";
    return nullptr;
  }
  return engine::DecodePicture(bytes, error);
}

}  // namespace promo
