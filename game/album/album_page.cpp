// The album page.
#include "game/album/album_page.h"

#include <chrono>

#include "platform/engine/audio.h"
#include "platform/engine/input.h"
#include "platform/engine/pixels.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace album {

namespace {

// Thumbnails are drawn from the whole picture, scaled by the UI.
constexpr float kPicturePixelsPerUnit = 100;

engine::Image* ImageOf(const engine::Ref<engine::GameObject>& object) {
  auto* o = object.get();
  return o ? o->GetComponent<engine::Image>() : nullptr;
}

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (auto* o = object.get()) o->SetActive(shown);
}

bool Shown(const engine::Ref<engine::GameObject>& object) {
  auto* o = object.get();
  return o && o->activeSelf();
}

}  // namespace

Album* AlbumPage::album() const {
  return world().service<Album>();
}

void AlbumPage::Tap() {
  if (auto* sound = TapSound.get()) sound->Play();
}

// Enables or disables each component on the object and leaves the object itself active. With no
// BackKey set, nothing happens.
void AlbumPage::SetBackKey(bool enabled) {
  if (auto* keys = BackKey.get())
    for (auto* component : keys->GetComponents<engine::Component>()) component->SetEnabled(enabled);
}

void AlbumPage::Open() {
  Tap();
  // Without an album service the list is empty, so Lay shows the Empty object and no thumbnails.
  entries_ = album() ? album()->List() : std::vector<Entry>{};
  // Nothing clears damaged_, so a picture that failed to load once stays out on later openings
  // too.
  std::erase_if(entries_, [&](const Entry& e) { return damaged_.contains(e.number); });
  page_ = 0;
  Show(Big, false);
  Show(Page, true);
  SetBackKey(false);
  // Cancels a restore left by a Close earlier in the same frame; LateUpdate would otherwise switch
  // the scene's handler back on under the open page.
  restoreBackKey_ = false;
  Lay();
}

void AlbumPage::Close() {
  Tap();
  Show(Big, false);
  Show(Page, false);
  // Lets go of pictures still being read as well, so loading() drops to 0.
  slots_.clear();
  big_.reset();
  // Back on at the end of this frame's updates, so the key that closed the page does not
  // also reach the scene's own handler.
  restoreBackKey_ = true;
}

void AlbumPage::Lay() {
  const int perPage = static_cast<int>(Thumbnails.size());
  // Rounds up: 7 pictures at 3 a page give (7 + 2) / 3 = 3 pages. No thumbnails gives 0 pages
  // instead of a division by zero.
  const int pages = perPage > 0 ? (static_cast<int>(entries_.size()) + perPage - 1) / perPage : 0;
  // NextPage and PreviousPage step without checking, so this keeps the page in range. It also
  // steps back when leaving out a damaged picture empties the last page. The inner max keeps the
  // upper bound at 0 for an empty album, as std::clamp needs.
  page_ = std::clamp(page_, 0, std::max(0, pages - 1));
  // Cleared before resizing because resize alone would keep the old numbers, futures and sprites.
  slots_.clear();
  slots_.resize(Thumbnails.size());
  // What the scene shows in a thumbnail, kept for the moment a picture is being read.
  if (blanks_.size() != Thumbnails.size()) {
    // Taken on the first layout, before any album picture has replaced the scene's sprites; later
    // layouts must not read them again.
    blanks_.clear();
    for (const auto& thumbnail : Thumbnails) {
      const auto* image = ImageOf(thumbnail);
      blanks_.push_back(image ? image->sprite : nullptr);
    }
  }
  for (int i = 0; i < perPage; ++i) {
    // With 3 a page, page 2 starts at index 6; of 7 entries only that one is used and the other
    // two thumbnails are hidden.
    const std::size_t index = static_cast<std::size_t>(page_ * perPage + i);
    const bool used = index < entries_.size();
    Show(Thumbnails[static_cast<std::size_t>(i)], used);
    if (!used) continue;
    auto& slot = slots_[static_cast<std::size_t>(i)];
    slot.number = entries_[index].number;
    // The image may still point at the previous page's sprite, which its slot let go of above.
    if (auto* image = ImageOf(Thumbnails[static_cast<std::size_t>(i)]))
      image->sprite = blanks_[static_cast<std::size_t>(i)];
    // The result is collected by Update in a later frame, so the page can be used while pictures
    // are being read.
    if (auto* a = album()) slot.pending = a->Load(slot.number);
  }
  Show(Empty, entries_.empty());
  Show(Previous, page_ > 0);
  Show(Next, page_ + 1 < pages);
}

void AlbumPage::Update() {
  if (!Shown(Page)) return;
  bool relay = false;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    auto& slot = slots_[i];
    // A zero wait only polls, so a slow picture never holds up the frame. Unused slots and those
    // already collected have no valid future and are skipped.
    if (!slot.pending.valid() ||
        slot.pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      continue;
    // get() leaves the future invalid, so each result is handled once and loading() stops counting
    // it.
    auto pixels = slot.pending.get();
    if (!pixels) {  // damaged or gone: the album goes on without it
      damaged_.insert(slot.number);
      relay = true;
      continue;
    }
    // The slot owns the sprite and the image gets only a raw pointer, so the slot must keep it
    // while the thumbnail shows it.
    slot.sprite = engine::SpriteOfPixels(Album::FileName(slot.number), std::move(pixels),
                                         kPicturePixelsPerUnit);
    if (auto* image = ImageOf(Thumbnails[i])) {
      image->sprite = slot.sprite.get();
    }
  }
  // Waits until the loop is over because Lay rebuilds slots_, which the loop is walking. The later
  // pictures then move up to fill the gap, and the whole page is loaded again.
  if (relay) {
    std::erase_if(entries_, [&](const Entry& e) { return damaged_.contains(e.number); });
    Lay();
  }
  if (world().input().GetKeyUp(engine::KeyCode::Escape)) {
    // One press leaves one level: the big picture first, then the page.
    if (Shown(Big))
      CloseBig();
    else
      Close();
  }
}

void AlbumPage::LateUpdate() {
  if (!restoreBackKey_) return;
  restoreBackKey_ = false;
  SetBackKey(true);
}

void AlbumPage::ShowBig(int slot) {
  // slots_ is empty until the page is first laid out and again after Close, so a tap at those
  // times does nothing.
  if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size()) return;
  const auto& picture = slots_[static_cast<std::size_t>(slot)].sprite;
  if (!picture) return;  // still being read
  Tap();
  // A second owner keeps the picture alive if Lay clears the slots while it is shown big, as when
  // another one turns out damaged.
  big_ = picture;
  if (auto* image = ImageOf(BigPicture)) image->sprite = big_.get();
  Show(Big, true);
}

void AlbumPage::CloseBig() {
  Tap();
  Show(Big, false);
  big_.reset();
}

void AlbumPage::NextPage() {
  Tap();
  ++page_;
  Lay();
}

void AlbumPage::PreviousPage() {
  Tap();
  --page_;
  Lay();
}

std::vector<int> AlbumPage::shownNumbers() const {
  std::vector<int> numbers;
  // Pictures still being read count too, since Lay sets the number before loading; unused slots
  // keep number 0.
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].number > 0 && Shown(Thumbnails[i])) numbers.push_back(slots_[i].number);
  return numbers;
}

int AlbumPage::loading() const {
  int count = 0;
  for (const auto& slot : slots_)
    if (slot.pending.valid()) ++count;
  return count;
}

// BackKey and TapSound are not checked here, as the page works without them.
void AlbumPage::CheckSetup(std::vector<std::string>& problems) const {
  const auto need = [&](const engine::Ref<engine::GameObject>& object, const char* field) {
    if (!object) problems.push_back(std::string("\"") + field + "\" is empty");
  };
  need(Page, "Page");
  need(Big, "Big");
  need(Empty, "Empty");
  need(Previous, "Previous");
  need(Next, "Next");
  if (!ImageOf(BigPicture)) problems.push_back("\"BigPicture\" needs an object with an Image");
  if (Thumbnails.empty()) problems.push_back("\"Thumbnails\" is empty: the page shows nothing");
  for (std::size_t i = 0; i < Thumbnails.size(); ++i)
    if (!ImageOf(Thumbnails[i]))
      problems.push_back("\"Thumbnails\" slot " + std::to_string(i) +
                         " needs an object with an Image");
}

void RegisterAlbumTypes(engine::Registry& registry) {
  registry.Add<AlbumPage>("AlbumPage")
      .Field("Page", &AlbumPage::Page)
      .Field("Thumbnails", &AlbumPage::Thumbnails)
      .Field("Big", &AlbumPage::Big)
      .Field("BigPicture", &AlbumPage::BigPicture)
      .Field("Empty", &AlbumPage::Empty)
      .Field("Previous", &AlbumPage::Previous)
      .Field("Next", &AlbumPage::Next)
      .Field("BackKey", &AlbumPage::BackKey)
      .Field("TapSound", &AlbumPage::TapSound)
      .Op("Open", &AlbumPage::Open)
      .Op("Close", &AlbumPage::Close)
      .Op("ShowBig", &AlbumPage::ShowBig)
      .Op("CloseBig", &AlbumPage::CloseBig)
      .Op("NextPage", &AlbumPage::NextPage)
      .Op("PreviousPage", &AlbumPage::PreviousPage);
}

}  // namespace album
