// The baking interaction's statics.
#include "game/interaction/event_fun.h"
#include "game/interaction/trigger_script.h"

namespace game {

int TriggerScript::val = 0;
int EventFun::count = 0;

}  // namespace game
