// The baking interaction's statics.
#include "game/interaction/event_fun.h"
#include "game/interaction/trigger_script.h"

namespace game {

int EventFun::count = 0;

}  // namespace game
