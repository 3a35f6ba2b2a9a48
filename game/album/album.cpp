// The cake album's pictures: composition, the files and the album's thread.
#include "game/album/album.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/engine/log.h"
#include "platform/engine/pixels.h"
#include "platform/engine/world.h"
#include "platform/raster/picture.h"
#include "platform/raster/png.h"

namespace album {

namespace fs = std::filesystem;

namespace {

// A picture file larger than this is not one the album made.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
constexpr const char* kPartial = ".part";
constexpr int kBandRows = 40;  // rows of the picture drawn and packed at a time

// Centres of the parts in the picture and the scale of their sprites' pixels. The cake's
// layers keep the offsets they have on the packing table (pixels of their sprites, up from
// the cake's centre), the gifts theirs in front of the box in the finale.
struct Place {
  float x, y, scale;
};
constexpr float kCakeScale = 1.2f, kBoxScale = 0.9f;
constexpr float kCakeX = 250, kCakeY = 332;  // where the cake stands
constexpr Place Where(Part part) {
  switch (part) {
    // The decoration draws its four layers on one picture of the cake, in register.
    case Part::Cake:
    case Part::Shape:
    case Part::Cream:
    case Part::Decoration:
      return {kCakeX, kCakeY, kCakeScale};
    case Part::Box:
      return {715, 280, kBoxScale};
    case Part::FirstItem:
      return {715 - 158.4f * kBoxScale, 280 + 115.2f * kBoxScale, kBoxScale};
    case Part::SecondItem:
      return {715 + 158.4f * kBoxScale, 280 + 115.2f * kBoxScale, kBoxScale};
  }
  return {0, 0, 1};
}

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Reads the calling thread's last error, so it has to be called before another system call can
// replace it.
std::string Errno() {
  return std::strerror(errno);
}

// Replaces `file` with `bytes` so that after a crash it holds the old or the new contents:
// a temporary file beside it, flushed, renamed over it, then the folder flushed.
bool WriteAtomically(const fs::path& file, const std::string& bytes, std::string& error) {
  // "0042.png" is written as ".0042.png.part". It lies in the same folder because a rename cannot
  // cross file systems.
  std::string partName = ".";
  partName += file.filename().string();
  partName += kPartial;
  const fs::path temp = file.parent_path() / partName;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot be made (" + Errno() + ")";
    return false;
  }
  std::size_t done = 0;
  // One write may take fewer bytes than asked, so the loop goes on from `done`; a call interrupted
  // by a signal is simply repeated.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // The contents must be on the disk before the rename: otherwise a crash could leave the final
  // name on an incomplete file.
  const bool written = done == bytes.size() && ::fsync(fd) == 0;
  if (!written) error = "cannot be written (" + Errno() + ")";
  ::close(fd);
  // On failure the temporary file goes and whatever stood under the final name stays as it was.
  if (!written || ::rename(temp.c_str(), file.c_str()) != 0) {
    if (written) error = "cannot be put in place (" + Errno() + ")";
    ::unlink(temp.c_str());
    return false;
  }
  // The rename is a change to the folder, so the folder is flushed as well. This is best effort:
  // the picture is already in place, and a failure here does not turn the result into false.
  if (const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// The number of an album file name ("0042.png": 42), or none.
std::optional<int> NumberOf(const std::string& name) {
  // The 4 added to each bound is the length of ".png". At most nine digits are read, so the
  // largest number, 999999999, still fits a 32-bit int.
  constexpr std::size_t kDigits = 4, kMaxDigits = 9;
  if (name.size() < kDigits + 4 || name.size() > kMaxDigits + 4 ||
      name.compare(name.size() - 4, 4, ".png") != 0)
    return std::nullopt;
  int number = 0;
  for (std::size_t i = 0; i + 4 < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
    number = number * 10 + (name[i] - '0');
  }
  // "00042.png" also reads as 42, but FileName(42) is "0042.png", so it is refused; "12345.png"
  // passes because four digits are only the minimum width.
  if (Album::FileName(number) != name) return std::nullopt;  // one spelling per number
  return number;
}

}  // namespace

std::string Album::FileName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d.png", number);
  return name;
}

// Turns the centre from Where into a top-left corner. A box sprite of 200 x 100 pixels becomes 180
// x 90 and starts at (715 - 90, 280 - 45) = (625, 235).
engine::Rect PartBox(Part part, engine::Vector2 size) {
  const Place p = Where(part);
  const float w = size.x * p.scale, h = size.y * p.scale;
  return {p.x - w / 2, p.y - h / 2, w, h};
}

namespace {

// What a picture is drawn from, each sprite read once.
struct Sources {
  std::optional<raster::SpriteSource> backdrop;
  std::array<std::optional<raster::SpriteSource>, 7> parts;
  std::array<engine::Rect, 7> boxes;
  raster::PartPictures made;  // emoji and words, made once at the size they are shown
};

Sources SourcesOf(const std::array<std::optional<engine::Sprite>, 7>& parts,
                  const std::optional<engine::Sprite>& backdrop, const fs::path& assetRoot,
                  engine::Log& log) {
  Sources out;
  if (backdrop) out.backdrop = raster::SourceOf(*backdrop, assetRoot, log);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i]) continue;
    out.parts[i] = raster::SourceOf(*parts[i], assetRoot, log);
    out.boxes[i] = PartBox(static_cast<Part>(i), parts[i]->sizePixels);
  }
  return out;
}

// The rows of the picture from `top` down, as many as `into` has. Every sprite is drawn
// straight into them at the size it has in the picture: no picture of its own size to make
// and scale first.
void DrawRows(raster::Pixmap& into, int top, Sources& sources, raster::Glyphs& glyphs,
              engine::Log& log) {
  const auto shift = [top](engine::Rect box) {
    box.y -= static_cast<float>(top);
    return box;
  };
  if (sources.backdrop) {
    // A backdrop whose own shape is an opaque rectangle lays every pixel anew; any other
    // starts from clear pixels.
    const auto* drawing = std::get_if<engine::Drawing>(&sources.backdrop->what);
    const bool covers = drawing && drawing->drawsShape &&
                        drawing->shape == engine::DrawingPart::Shape::Rect &&
                        drawing->color.a >= 1 &&
                        (!drawing->hasOutline || drawing->outline.a >= 1);
    if (!covers) into.Fill(engine::Color::Clear());
    raster::DrawSource(into, *sources.backdrop, shift({0, 0, kPictureWidth, kPictureHeight}),
                       glyphs, log, &sources.made);
  } else {
    into.Fill({1.0f, 0.95f, 0.88f, 1});
  }
  for (std::size_t i = 0; i < sources.parts.size(); ++i)
    if (sources.parts[i])
      raster::DrawSource(into, *sources.parts[i], shift(sources.boxes[i]), glyphs, log,
                         &sources.made);
}

}  // namespace

raster::Pixmap Compose(const std::array<std::optional<engine::Sprite>, 7>& parts,
                       const std::optional<engine::Sprite>& backdrop, const fs::path& assetRoot,
                       raster::Glyphs& glyphs, engine::Log& log) {
  Sources sources = SourcesOf(parts, backdrop, assetRoot, log);
  raster::Pixmap picture(kPictureWidth, kPictureHeight);
  DrawRows(picture, 0, sources, glyphs, log);
  return picture;
}

Album::Album(fs::path folder, const engine::Resources& resources, engine::Log& log,
             raster::FontFiles fonts)
    : folder_(std::move(folder)),
      assetRoot_(resources.root()),
      log_(log),
      glyphs_(std::move(fonts)) {
  if (const auto* backdrop = resources.FindSprite(kBackdropSprite)) backdrop_ = *backdrop;
  thread_ = std::thread([this] { Run(); });
}

Album::~Album() {
  Wait();
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Album::OfferTo(engine::World& world) {
  world.SetService<Album>(this);
  frameWait_ = world.backgroundWork().Subscribe([this] { Wait(); });
}

void Album::Post(std::function<void()> work) {
  {
    const std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
  }
  wake_.notify_one();
}

void Album::Run() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !work_.empty(); });
      if (work_.empty()) return;
      work = std::move(work_.front());
      work_.pop_front();
      busy_ = true;
    }
    try {
      work();
    } catch (const std::exception& e) {
      // Whatever goes wrong with one picture, the game and the next picture go on.
      log_.Warning(std::string("album: a picture could not be made or read (") + e.what() + ")");
    }
    {
      const std::lock_guard lock(mutex_);
      busy_ = false;
    }
    idle_.notify_all();
  }
}

// Must not be called from a job: busy_ stays true until that job returns, so the wait would never
// end.
void Album::Wait() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return work_.empty() && !busy_; });
}

Timing Album::lastTiming() const {
  const std::lock_guard lock(mutex_);
  return timing_;
}

void Album::Keep(const Cake& cake) {
  // Copies: the job owns what it draws, whatever the scenes do meanwhile.
  std::array<std::optional<engine::Sprite>, 7> parts;
  // Puts the sprites in Part order. Cake holds the decoration before the cream, while Part draws
  // the cream first, hence index 3 ahead of 2.
  const std::array<const engine::Sprite*, 7> from{cake.layers[0], cake.layers[1], cake.layers[3],
                                                  cake.layers[2], cake.box,       cake.items[0],
                                                  cake.items[1]};
  for (std::size_t i = 0; i < from.size(); ++i)
    if (from[i]) parts[i] = *from[i];
  Post([this, parts = std::move(parts)] { Write(parts, backdrop_); });
}

void Album::Write(const std::array<std::optional<engine::Sprite>, 7>& parts,
                  const std::optional<engine::Sprite>& backdrop) {
  using Clock = std::chrono::steady_clock;
  // The picture is drawn and packed a band of rows at a time, each band packed while it is
  // still in the caches, so the whole picture is never in memory (its pixels in full precision
  // are 16 times the file's bytes).
  auto start = Clock::now();
  Sources sources = SourcesOf(parts, backdrop, assetRoot_, log_);
  raster::OpaquePng packed(kPictureWidth, kPictureHeight);
  raster::Pixmap band(kPictureWidth, kBandRows);
  Clock::duration composing{}, encoding{};
  bool opaque = true;
  for (int top = 0; top < kPictureHeight && opaque; top += kBandRows) {
    const auto drawing = Clock::now();
    DrawRows(band, top, sources, glyphs_, log_);
    const auto packing = Clock::now();
    opaque = packed.Add(band, std::min(kBandRows, kPictureHeight - top));
    composing += packing - drawing;
    encoding += Clock::now() - packing;
  }
  std::string png = opaque ? packed.Finish() : std::string();
  if (!opaque) {
    // A see-through backdrop: the picture whole, kept with its alpha.
    start = Clock::now();
    const raster::Pixmap picture = Compose(parts, backdrop, assetRoot_, glyphs_, log_);
    composing = Clock::now() - start;
    start = Clock::now();
    png = raster::EncodePng(picture);
    encoding = Clock::now() - start;
  }
  const auto encoded = Clock::now();
  if (png.empty()) {
    log_.Warning("album: the cake's picture cannot be encoded; it is not kept");
    return;
  }
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (!fs::is_directory(folder_, ec)) {
    log_.Warning("album: the folder " + folder_.string() +
                 " cannot be made; the cake's picture is not kept");
    return;
  }
  // Left behind by a write that was cut off.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code removed;
    if (name.starts_with(".") && name.ends_with(kPartial)) fs::remove(it->path(), removed);
  }
  const auto present = Numbered(false);
  const int number = present.empty() ? 1 : present.front().number + 1;
  const fs::path file = folder_ / FileName(number);
  std::string error;
  if (!WriteAtomically(file, png, error)) {
    log_.Warning("album: " + file.string() + " " + error + "; the cake's picture is not kept");
    return;
  }
  Prune();
  const auto written = Clock::now();
  const Timing timing{Milliseconds(composing), Milliseconds(encoding),
                      Milliseconds(written - encoded)};
  {
    const std::lock_guard lock(mutex_);
    timing_ = timing;
  }
  std::string names;
  for (const auto& part : parts) {
    if (!names.empty()) names += ' ';
    names += part ? part->name : std::string("-");
  }
  char figures[128];
  std::snprintf(figures, sizeof figures,
                "composed in %.1f ms, encoded in %.1f ms, written in %.1f ms", timing.compose,
                timing.encode, timing.write);
  log_.Info("album: kept " + FileName(number) + " (" + names + "); " + figures);
}

// With `warn` the caller must hold mutex_, which guards reported_. List does; the album's thread
// passes false, so it leaves that set alone and needs no lock.
std::vector<Entry> Album::Numbered(bool warn) {
  std::vector<Entry> entries;
  std::error_code ec;
  if (!fs::exists(folder_, ec)) return entries;
  if (!fs::is_directory(folder_, ec)) {
    if (warn && reported_.insert(folder_.string()).second)
      log_.Warning("album: " + folder_.string() + " is not a folder; the album is empty");
    return entries;
  }
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto number = NumberOf(name);
    std::error_code kind;
    if (number && it->is_regular_file(kind)) {
      entries.push_back({*number, it->path()});
      continue;
    }
    if (name.starts_with(".") && name.ends_with(kPartial)) continue;  // a write under way
    if (warn && reported_.insert(name).second)
      log_.Warning("album: " + it->path().string() +
                   " is not a picture of the album; it is skipped");
  }
  // Sorted by number, not by name: as text "10000.png" would come before "9999.png".
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.number > b.number; });
  return entries;
}

// Reads the folder on the caller's thread and does not wait for queued cakes; call Wait first if
// they must be in the list.
std::vector<Entry> Album::List() {
  const std::lock_guard lock(mutex_);
  return Numbered(true);
}

void Album::Prune() {
  auto entries = Numbered(false);
  std::error_code ec;
  // Entries are newest first, so the ones from index 50 on are the oldest: with 52 pictures,
  // indices 50 and 51 go. One that cannot be removed is tried again after the next cake.
  for (std::size_t i = kAlbumSize; i < entries.size(); ++i)
    if (!fs::remove(entries[i].file, ec))
      log_.Warning("album: the old picture " + entries[i].file.string() + " cannot be removed (" +
                   ec.message() + ")");
}

std::future<std::shared_ptr<const engine::PixelImage>> Album::Load(int number) {
  // Shared because std::function needs a copyable callable and a promise can only be moved.
  auto promise = std::make_shared<std::promise<std::shared_ptr<const engine::PixelImage>>>();
  auto future = promise->get_future();
  Post([this, number, promise] {
    std::shared_ptr<const engine::PixelImage> image;
    try {
      image = Read(number);
    } catch (const std::exception& e) {
      log_.Warning("album: " + FileName(number) + " cannot be read (" + e.what() +
                   "); it is skipped");
    }
    // Reached after a caught read error too, so the future then yields null. Getting it blocks
    // until the jobs queued earlier have finished, so a frame should check that it is ready first.
    promise->set_value(std::move(image));
  });
  return future;
}

std::shared_ptr<const engine::PixelImage> Album::Read(int number) {
  const std::string name = FileName(number);
  const auto skip = [&](const std::string& why) -> std::shared_ptr<const engine::PixelImage> {
    log_.Warning("album: " + (folder_ / name).string() + " " + why + "; it is skipped");
    return nullptr;
  };
  fs::path file;
  try {
    // Only the album's own names, and nothing a link leads out of the folder to.
    file = engine::FileInside(folder_, name, "the album's folder in the data folder");
  } catch (const std::exception& e) {
    return skip(std::string("cannot be read: ") + e.what());
  }
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return skip("is missing");
  const auto size = fs::file_size(file, ec);
  if (ec || size > kMaxFileBytes) return skip("is too large to be one of the album's pictures");
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) return skip("cannot be read");
  std::string why;
  auto image = engine::DecodePicture(bytes, &why);
  if (!image) return skip("is " + why);
  return image;
}

}  // namespace album
