// The home page's album page: the newest cakes as large thumbnails, a page at a time with big
// arrows, one tap showing a picture big, a big close button and the back key to come out. An
// empty album shows an empty frame and a hand pointing back to baking. Pictures come from
// the program's album (album.h), decoded on its thread; a damaged one is left out.
#pragma once

#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/album/album.h"
#include "platform/engine/object.h"

namespace engine {
class AudioSource;
class Registry;
struct PixelImage;
struct Sprite;
}  // namespace engine

namespace album {

class AlbumPage : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Page;  // the whole page, shown while open
  // A page's worth of UI images (with buttons calling ShowBig with their slot), newest first.
  std::vector<engine::Ref<engine::GameObject>> Thumbnails;
  engine::Ref<engine::GameObject> Big;         // the one-picture view
  engine::Ref<engine::GameObject> BigPicture;  // its UI image
  engine::Ref<engine::GameObject> Empty;       // shown instead of the thumbnails when empty
  engine::Ref<engine::GameObject> Previous;    // the page arrows, shown where there is more
  engine::Ref<engine::GameObject> Next;
  // The scene's own back-key handler, paused while the page is open so that the back key
  // closes the page and nothing else.
  engine::Ref<engine::GameObject> BackKey;
  engine::Ref<engine::AudioSource> TapSound;  // every tap on the page answers with it

  void Update() override;
  void LateUpdate() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  void Open();
  void Close();
  void ShowBig(int slot);
  void CloseBig();
  void NextPage();
  void PreviousPage();

  // What the page shows now (tests and screenshots): the numbers of the pictures on it,
  // newest first, and how many are still being read.
  std::vector<int> shownNumbers() const;
  int loading() const;
  int page() const { return page_; }

 private:
  struct Slot {
    int number = 0;
    std::future<std::shared_ptr<const engine::PixelImage>> pending;
    std::shared_ptr<const engine::Sprite> sprite;
  };
  Album* album() const;
  void Lay();  // fills the thumbnails of the current page
  void SetBackKey(bool enabled);
  void Tap();

  std::vector<Entry> entries_;  // the album, newest first, without damaged pictures
  std::vector<Slot> slots_;
  std::vector<const engine::Sprite*> blanks_;  // each thumbnail's scene sprite
  std::set<int> damaged_;
  std::shared_ptr<const engine::Sprite> big_;
  int page_ = 0;
  bool restoreBackKey_ = false;
};

void RegisterAlbumTypes(engine::Registry& registry);

}  // namespace album
