// The files a promotion catalogue keeps in the data folder: its descriptor and one icon a
// position, named from fixed texts and the position only (nothing downloaded goes into a
// name), each written atomically by the cache writer (cache_writer.h).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class Log;
struct PixelImage;
struct Sprite;
}  // namespace engine

namespace promo {

// Icons are shown at this many picture pixels a world unit.
inline constexpr float kIconPixelsPerUnit = 40;
// An icon larger than this on a side is scaled down as it is decoded: it is shown a few
// hundred pixels wide at most, and a small file can claim a picture of 64 MB.
inline constexpr int kIconMaxSide = 512;

struct CacheFiles {
  const char* descriptorName;  // "Tessary_SelfCrossPromo.json"
  const char* imagePrefix;     // "SelfCrossPromo_": icon i is "SelfCrossPromo_<i>.png"

  std::filesystem::path SettingsFilePath(const std::filesystem::path& dataFolder) const;
  std::filesystem::path ImagePath(const std::filesystem::path& dataFolder, int position) const;
};

// The whole file; false when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& file, std::string& out);
bool FileExists(const std::filesystem::path& file);

// The bytes of a picture file, or nullptr: none when the file is missing (`error` cleared),
// or it cannot be read (`error` "unreadable").
std::shared_ptr<const std::string> ReadPictureFile(const std::filesystem::path& file,
                                                   std::string* error);

// The picture in `file` (fitted within kIconMaxSide), or nullptr: none when the file is
// missing, and with the reason in `error` when it is not a picture.
std::shared_ptr<const engine::PixelImage> LoadPicture(const std::filesystem::path& file,
                                                      std::string* error);

}  // namespace promo
