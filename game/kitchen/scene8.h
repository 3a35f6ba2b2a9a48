// "Scene8", the finale: the customer who ordered receives the packed box with its two gifts;
// the scene's drop step then takes the game home. The finished cake goes into the album.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace engine {
class Registry;
}

namespace game {

class Scene8 : public engine::Component {
 public:
  // The packing's three pictures: the box, then the two gifts.
  std::vector<engine::Ref<engine::GameObject>> listofbox;
  std::vector<engine::Ref<engine::GameObject>> listofchar;  // by Scene1::char_value

  static constexpr const char* kReachedPreference = "inAppRateing";

  void Awake() override;
  void Start() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

 private:
  void KeepInAlbum() const;
};

void RegisterScene8(engine::Registry& registry);

}  // namespace game
