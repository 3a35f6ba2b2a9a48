// "Scene8", the finale: the customer who ordered receives the packed box with its two gifts;
// the scene's drop step then takes the game home. The finished cake goes into the album.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/kitchen/slots.h"
#include "platform/engine/object.h"

namespace engine {
class Registry;
}

namespace game {

class Scene8 : public engine::Component {
 public:
  // The slots of `listofbox`: the packing's three pictures (scrollPanel::moveobj, in the same
  // order), the box and the two gifts.
  enum class Picture : std::size_t { box = 0, gift1 = 1, gift2 = 2 };
  static constexpr std::array<kitchen::SlotSpec<Picture>, 3> kPictures{{
      {Picture::box, "box", kitchen::Holds::SpriteRenderer},
      {Picture::gift1, "gift1", kitchen::Holds::SpriteRenderer},
      {Picture::gift2, "gift2", kitchen::Holds::SpriteRenderer},
  }};

  std::vector<engine::Ref<engine::GameObject>> listofbox;
  std::vector<engine::Ref<engine::GameObject>> listofchar;  // by Scene1::char_value

  void Awake() override;
  void Start() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

 private:
  kitchen::Slots<Picture> Pictures() const { return {*this, listofbox, "listofbox"}; }
  void KeepInAlbum() const;
};

void RegisterScene8(engine::Registry& registry);

}  // namespace game
