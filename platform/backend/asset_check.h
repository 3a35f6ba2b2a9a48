// The sprite and sound tables checked headless as the window would load them: the loader's
// problems (entries, paths, missing files, names defined twice), then every PNG and JPEG
// picture file and every WAV file decoded, for the damage that only decoding shows.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Resources;
}

namespace backend {

// One line a problem, naming the file that defines the sprite or sound, its name and what
// is wrong; empty when every picture and sound can be made.
std::vector<std::string> CheckAssetFiles(const engine::Resources& resources);

}  // namespace backend
