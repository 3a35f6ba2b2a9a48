// Registration of the screens that need both the game and the advertising layer (the
// start-up scene's policy panel and loading bar, the loading-screen ads, the settings panel,
// the no-internet popup, the grown-ups' gate).
#pragma once

namespace engine {
class Registry;
}

namespace screens {

void RegisterScreenTypes(engine::Registry& registry);

}  // namespace screens
