#include "platform/engine/audio.h"

namespace engine {

void Audio::Advance() { (void)world_; }
void RegisterAudioTypes(Registry&) {}

}  // namespace engine
