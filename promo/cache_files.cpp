// The catalogue cache's files.
#include "promo/cache_files.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/engine/pixels.h"

namespace promo {

namespace fs = std::filesystem;

// Builds the file names inside the data folder and reads those files straight from disk, without
// seeing work still queued in the cache writer. LoadPicture reads through ReadPictureFile, which
// tests FileExists first, so that a missing file gives null with an empty error while an
// unreadable one gives a reason.
fs::path CacheFiles::SettingsFilePath(const fs::path& dataFolder) const {
  return dataFolder / descriptorName;
}

fs::path CacheFiles::ImagePath(const fs::path& dataFolder, int position) const {
  return dataFolder / (std::string(imagePrefix) + std::to_string(position) + ".png");
}

bool ReadWholeFile(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool FileExists(const fs::path& file) {
  std::error_code ec;
  // The overload taking an error code returns false instead of throwing, so a path that cannot be
  // examined counts as missing.
  return fs::is_regular_file(file, ec);
}

std::shared_ptr<const std::string> ReadPictureFile(const fs::path& file, std::string* error) {
  if (error) error->clear();
  if (!FileExists(file)) return nullptr;
  std::string bytes;
  if (!ReadWholeFile(file, bytes)) {
    if (error) *error = "unreadable";
    return nullptr;
  }
  return std::make_shared<const std::string>(std::move(bytes));
}

std::shared_ptr<const engine::PixelImage> LoadPicture(const fs::path& file, std::string* error) {
  const auto bytes = ReadPictureFile(file, error);
  return bytes ? engine::DecodePicture(*bytes, error, kIconMaxSide) : nullptr;
}

}  // namespace promo
