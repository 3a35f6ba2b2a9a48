// The finale's controller.
#include "game/kitchen/scene8.h"

#include <algorithm>

#include "game/album/album.h"
#include "game/kitchen/entries.h"
#include "game/kitchen/scene1.h"
#include "game/kitchen/scene7.h"
#include "game/state/run.h"
#include "keys/prefs_keys.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/world.h"

namespace game {

// Fills the finale with what the packing scene picked and hands the finished cake to the album.
// Awake copies the sprite pointers of scrollPanel::moveobj into the renderers of listofbox, using
// the slot number as the array index, so both must keep the same order. Start then shows the
// character that Scene1::char_value selects and ends with KeepInAlbum, which takes its pictures
// from Run instead of moveobj.
void Scene8::Awake() {
  const auto& packing = scrollPanel::moveobj(world());
  for (const auto& spec : kPictures)
    Pictures().SetSprite(spec.slot, packing[static_cast<std::size_t>(spec.slot)]);
}

void Scene8::Start() {
  world().prefs().SetInt(keys::kInAppRateing, 1);
  // All characters are hidden first, so one left active in the scene cannot stand beside the
  // chosen one.
  for (const auto& character : listofchar)
    if (auto* object = character.get()) object->SetActive(false);
  if (auto* character =
          kitchen::LiveEntry(*this, listofchar, "listofchar", Scene1::char_value(world())))
    character->SetActive(true);
  KeepInAlbum();
}

void Scene8::KeepInAlbum() const {
  // The finished cake goes into the program's album, which draws and saves it on its own
  // thread; a finale reached without a cake (a scene loaded on its own) keeps nothing.
  auto* pictures = world().service<album::Album>();
  if (!pictures) return;
  const Run& run = Run::Of(world());
  const album::Cake cake{run.cakeLayers,
                         run.packing[Run::kBox],
                         {run.packing[Run::kFirstGift], run.packing[Run::kSecondGift]}};
  const auto some = [](const auto& sprites) {
    return std::any_of(sprites.begin(), sprites.end(),
                       [](const engine::Sprite* s) { return s != nullptr; });
  };
  // One picture is enough: a box with null gifts and null layers still gives true, and the cake is
  // kept with its gaps.
  const bool any = cake.box || some(cake.items) || some(cake.layers);
  if (any) pictures->Keep(cake);
}

void Scene8::CheckSetup(std::vector<std::string>& problems) const {
  Pictures().Check(problems, kPictures);
  kitchen::ExpectCharacters(*this, listofchar, problems);
}

void RegisterScene8(engine::Registry& registry) {
  registry.Add<Scene8>("Scene8")
      .Field("listofbox", &Scene8::listofbox)
      .Field("listofchar", &Scene8::listofchar);
}

}  // namespace game
