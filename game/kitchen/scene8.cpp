// The finale's controller.
#include "game/kitchen/scene8.h"

#include <algorithm>

#include "game/album/album.h"
#include "game/kitchen/entries.h"
#include "game/kitchen/scene1.h"
#include "game/kitchen/scene6.h"
#include "game/kitchen/scene7.h"
#include "game/kitchen/slots.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/world.h"

namespace game {

// Shows the results of the earlier scenes, which arrive in static fields: Awake copies the three
// packed pictures into the slots of listofbox, and Start shows one character and passes the cake
// to the album. The album entry is built from the same statics rather than from the slots, so a
// slot without a renderer does not change what is kept.
void Scene8::Awake() {
  const kitchen::Slots pictures(*this, listofbox, "listofbox");
  for (std::size_t i = 0; i < scrollPanel::moveobj.size(); ++i)
    if (auto* picture = pictures.Get<engine::SpriteRenderer>(i))
      picture->sprite = scrollPanel::moveobj[i];
}

void Scene8::Start() {
  world().prefs().SetInt(kReachedPreference, 1);
  // All are hidden before one is shown, so if char_value has no live entry, no character stays
  // visible.
  for (const auto& character : listofchar)
    if (auto* object = character.get()) object->SetActive(false);
  if (auto* character = kitchen::LiveEntry(*this, listofchar, "listofchar", Scene1::char_value))
    character->SetActive(true);
  KeepInAlbum();
}

void Scene8::KeepInAlbum() const {
  // The finished cake goes into the program's album, which draws and saves it on its own
  // thread; a finale reached without a cake (a scene loaded on its own) keeps nothing.
  auto* pictures = world().service<album::Album>();
  if (!pictures) return;
  const album::Cake cake{
      Scene6::moveobj, scrollPanel::moveobj[0], {scrollPanel::moveobj[1], scrollPanel::moveobj[2]}};
  // One picture is enough: a cake with only a cream layer is kept, while seven null pointers, four
  // layers, a box and two gifts, keep nothing.
  const bool any = cake.box || cake.items[0] || cake.items[1] ||
                   std::any_of(cake.layers.begin(), cake.layers.end(),
                               [](const engine::Sprite* s) { return s != nullptr; });
  if (any) pictures->Keep(cake);
}

void Scene8::CheckSetup(std::vector<std::string>& problems) const {
  const kitchen::Slots pictures(*this, listofbox, "listofbox");
  // These are the indices Awake fills, one for each entry of scrollPanel::moveobj.
  for (int picture = 0; picture < 3; ++picture)
    pictures.Expect<engine::SpriteRenderer>(problems, picture);
  const kitchen::Slots characters(*this, listofchar, "listofchar");
  for (int character = 0; character < Scene1::kCharacters; ++character)
    characters.ExpectObject(problems, character);
}

void RegisterScene8(engine::Registry& registry) {
  registry.Add<Scene8>("Scene8")
      .Field("listofbox", &Scene8::listofbox)
      .Field("listofchar", &Scene8::listofchar);
}

}  // namespace game
