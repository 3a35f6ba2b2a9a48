// The baking interaction's share of the run: the step counter and the revealed sprites.
#include "game/interaction/event_fun.h"
#include "game/interaction/trigger_script.h"
#include "game/state/run.h"

namespace game {

int& TriggerScript::val(engine::World& world) {
  return Run::Of(world).steps;
}

int& EventFun::count(engine::World& world) {
  return Run::Of(world).revealed;
}

}  // namespace game
