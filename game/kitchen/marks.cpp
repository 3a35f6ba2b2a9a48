// The run's marks on the scenes' pictures.
#include "game/kitchen/marks.h"

#include "game/kitchen/scene1.h"
#include "game/kitchen/slots.h"
#include "game/state/run.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace game {

int RunLook::Index() const {
  const Run& run = Run::Of(world());
  // A fruit number alone is not enough: the run must also have reached FruitIn, and the number
  // must fit the row width used below.
  const bool fruitPicked =
      run.Reached(Run::Stage::FruitIn) && run.fruit >= 0 && run.fruit < fruitKinds;
  int index = -1;
  switch (pick) {
    case By::Cake:
      index = run.cake;
      break;
    case By::Fruit:
      index = fruitPicked ? run.fruit : -1;
      break;
    case By::CakeAndFruit:
      // Each cake owns a row of fruitKinds + 1 pictures. With 4 fruits, cake 2 with fruit 1 is 2 *
      // 5 + 1 = 11, and cake 2 without fruit is 2 * 5 + 4 = 14.
      index = run.cake * (fruitKinds + 1) + (fruitPicked ? run.fruit : fruitKinds);
      break;
  }
  // Catches a list that is too short as well as a negative cake, which gives a negative index in
  // the combined case too.
  return index >= 0 && index < static_cast<int>(sprites.size()) ? index : -1;
}

void RunLook::Start() {
  started_ = true;
  Apply();
}

void RunLook::OnEnable() {
  // An enable that comes before Start is skipped, since Start applies the look itself; later ones
  // pick up what the run has gained meanwhile.
  if (started_) Apply();
}

void RunLook::Apply() {
  auto* renderer = GetComponent<engine::SpriteRenderer>();
  auto* image = GetComponent<engine::Image>();
  if (!sprites.empty()) {
    const int index = Index();
    const engine::Sprite* sprite = index >= 0 ? sprites[static_cast<std::size_t>(index)] : nullptr;
    // Without a sprite nothing is drawn; whether the renderer is on stays the scene's.
    if (renderer) renderer->sprite = sprite;
    if (image) image->sprite = sprite;
  }
  const int cake = Run::Of(world()).cake;
  // Tints go by cake alone, independently of `pick` and of whether a sprite was found.
  if (cake >= 0 && cake < static_cast<int>(tints.size())) {
    engine::Color tint = tints[static_cast<std::size_t>(cake)];
    if (renderer) {
      // Only the hue is taken from the list; the alpha already on the renderer is kept, so a faded
      // picture stays faded.
      tint.a = renderer->color.a;
      renderer->color = tint;
    }
    if (image) {
      // `tint` may carry the renderer's alpha by now, so the image's own replaces it.
      tint.a = image->color.a;
      image->color = tint;
    }
  }
}

void RunLook::CheckSetup(std::vector<std::string>& problems) const {
  if (!GetComponent<engine::SpriteRenderer>() && !GetComponent<engine::Image>())
    problems.push_back("its object has no sprite renderer or image to show the run's look on");
  if (fruitKinds < 1) problems.push_back("fruitKinds must be 1 or more");
  const auto cakes = static_cast<std::size_t>(Scene1::kCakeKinds);
  if (!sprites.empty()) {
    switch (pick) {
      case By::Cake:
        kitchen::ExpectAtLeast(problems, sprites.size(), cakes, "sprites",
                               "a picture per cake kind");
        break;
      case By::Fruit:
        kitchen::ExpectAtLeast(problems, sprites.size(), static_cast<std::size_t>(fruitKinds),
                               "sprites", "a picture per fruit");
        break;
      case By::CakeAndFruit:
        // With 5 cake kinds and 4 fruits this asks for 5 * 5 = 25 pictures.
        kitchen::ExpectAtLeast(problems, sprites.size(),
                               cakes * static_cast<std::size_t>(fruitKinds + 1), "sprites",
                               "a picture per cake kind and fruit, and one without fruit");
        break;
    }
    // At run time an empty entry looks just like an index of -1, with nothing drawn and nothing
    // logged, so it is reported here.
    for (std::size_t i = 0; i < sprites.size(); ++i)
      if (!sprites[i]) problems.push_back("sprites entry " + std::to_string(i) + " is empty");
  }
  if (!tints.empty())
    kitchen::ExpectAtLeast(problems, tints.size(), cakes, "tints", "a colour per cake kind");
  if (sprites.empty() && tints.empty())
    problems.push_back("sprites and tints are both empty: it would change nothing");
}

void RegisterMarks(engine::Registry& registry) {
  // The quoted names are what scene files refer to, so a member can be renamed freely but its
  // string cannot without changing those files.
  registry.Add<RunLook>("RunLook")
      .Field("pick", &RunLook::pick)
      .Field("sprites", &RunLook::sprites)
      .Field("tints", &RunLook::tints)
      .Field("fruitKinds", &RunLook::fruitKinds);
}

}  // namespace game
