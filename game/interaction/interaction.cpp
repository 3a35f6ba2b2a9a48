// The baking interaction's statics.
#include "game/interaction/trigger_script.h"

namespace game {

int TriggerScript::val = 0;

}  // namespace game
