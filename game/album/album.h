// The cake album: every cake the player finishes becomes a picture in the data folder's
// album/ (NNNN.png, numbered on from the highest present; the newest kAlbumSize kept, the
// oldest removed first). The finale hands the cake over; composing it, encoding the PNG and
// the disk all happen on the album's own thread, so no frame waits for them. The home page's
// album page lists and loads the pictures through the same thread.
//
// The program owns the album and offers it to the game as a world service; destroying the
// album waits until every cake handed over is written. A world on a virtual clock (a headless
// run) waits for the album's work at the end of every frame, so a cake handed over in one
// frame is in the album from the next, and a picture asked for is loaded by then.
#pragma once

#include <array>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/event.h"
#include "platform/engine/math.h"
#include "platform/engine/resources.h"
#include "platform/raster/font_glyphs.h"
#include "platform/raster/pixmap.h"

namespace engine {
class Log;
struct PixelImage;
class World;
}  // namespace engine

namespace album {

inline constexpr int kAlbumSize = 50;
inline constexpr int kPictureWidth = 960;
inline constexpr int kPictureHeight = 600;
// The sprite drawn under every cake, when the assets have it.
inline constexpr const char* kBackdropSprite = "AlbumPictureBackdrop";

// A finished cake as the finale has it: the four layers the decoration handed over, the box
// and the two gifts. A missing sprite leaves its place empty.
struct Cake {
  std::array<const engine::Sprite*, 4> layers{};  // cake, shape, decoration, cream
  const engine::Sprite* box = nullptr;
  std::array<const engine::Sprite*, 2> items{};
};

// The pieces of a picture, in the order they are drawn (the decoration sits on the cream,
// as in the packing; the gifts stand in front of the box).
enum class Part { Cake, Shape, Cream, Decoration, Box, FirstItem, SecondItem };

// Where a part's sprite of `size` pixels goes in the picture (pixels from its top-left):
// the cake stands on the left as the packing shows it, the box with its gifts on the right
// as the finale shows it.
engine::Rect PartBox(Part part, engine::Vector2 size);

// The picture of a cake, drawn from the sprites' own pictures over the backdrop (or a plain
// card without one).
raster::Pixmap Compose(const std::array<std::optional<engine::Sprite>, 7>& parts,
                       const std::optional<engine::Sprite>& backdrop,
                       const std::filesystem::path& assetRoot, raster::Glyphs& glyphs,
                       engine::Log& log);

// A picture of the album: its number and file.
struct Entry {
  int number = 0;
  std::filesystem::path file;
};

// How long the last cake took on the album's thread, in milliseconds.
struct Timing {
  double compose = 0, encode = 0, write = 0;
};

class Album {
 public:
  // `folder` is the data folder's album/ (made when the first picture is kept).
  Album(std::filesystem::path folder, const engine::Resources& resources, engine::Log& log,
        raster::FontFiles fonts = {});
  ~Album();
  Album(const Album&) = delete;
  Album& operator=(const Album&) = delete;

  // Becomes `world`'s album service, and part of its background work (World::backgroundWork).
  void OfferTo(engine::World& world);

  // Hands a finished cake over; returns at once.
  void Keep(const Cake& cake);
  // The pictures present, newest first. A name that is not a picture of the album is
  // skipped with a warning (once per name); a missing folder is an empty album.
  std::vector<Entry> List();
  // The picture, decoded on the album's thread; null (with a warning) when the file is
  // missing, damaged, too large or not inside the album.
  std::future<std::shared_ptr<const engine::PixelImage>> Load(int number);
  // Waits until everything handed over so far is done.
  void Wait();

  const std::filesystem::path& folder() const { return folder_; }
  Timing lastTiming() const;
  static std::string FileName(int number);

 private:
  void Post(std::function<void()> work);
  void Run();
  void Write(const std::array<std::optional<engine::Sprite>, 7>& parts,
             const std::optional<engine::Sprite>& backdrop);
  std::vector<Entry> Numbered(bool warn);
  void Prune();
  std::shared_ptr<const engine::PixelImage> Read(int number);

  std::filesystem::path folder_;
  std::filesystem::path assetRoot_;
  std::optional<engine::Sprite> backdrop_;
  engine::Log& log_;
  raster::FontGlyphs glyphs_;  // used on the album's thread only

  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> work_;
  bool busy_ = false;
  bool stopping_ = false;           // the album goes: the thread ends once its work is done
  std::set<std::string> reported_;  // foreign names already warned about
  Timing timing_;
  // The world's wait for this album's work.
  engine::Event::Ticket frameWait_;
  std::thread thread_;  // last: started once everything above exists
};

}  // namespace album
