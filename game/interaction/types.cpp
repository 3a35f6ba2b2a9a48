// Registration of this folder's component types.
#include "game/interaction/types.h"

#include "game/interaction/drag.h"
#include "game/interaction/event_fun.h"
#include "game/interaction/hint_hand.h"
#include "game/interaction/money_transfer.h"
#include "game/interaction/trigger_script.h"
#include "game/interaction/utilities.h"
#include "platform/engine/animator.h"
#include "platform/engine/audio.h"
#include "platform/engine/particles.h"
#include "platform/engine/physics.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/ui.h"

namespace game {

// Gives the registry a name for each component type, with the fields that data can set and the
// operations that can be called by name. Each Add starts a chain in which Field and Op pair a
// string with a member pointer. The compiler checks the pointer but not the string, so a misspelt
// string still builds. The Op names match the strings that the components pass to Invoke and
// StartRoutine, so the two places have to change together.
void RegisterInteractionTypes(engine::Registry& registry) {
  // HintHand lists its fields beside its own code in hint_hand.cpp, so a new field of that class
  // is added there, not here.
  RegisterHintHand(registry);
  // This chain holds fields only: no method of Drag is offered by name here.
  registry.Add<Drag>("Drag")
      .Field("box_center", &Drag::box_center)
      .Field("box_size", &Drag::box_size)
      .Field("box_center2", &Drag::box_center2)
      .Field("box_size2", &Drag::box_size2)
      .Field("scale_val", &Drag::scale_val)
      .Field("listofSortingOrder", &Drag::listofSortingOrder)
      .Field("listofbc_true", &Drag::listofbc_true)
      .Field("listofbc_false", &Drag::listofbc_false)
      .Field("listofhand_true", &Drag::listofhand_true)
      .Field("listofhand_false", &Drag::listofhand_false)
      .Field("listofScale_Stop", &Drag::listofScale_Stop)
      .Field("listofaudio", &Drag::listofaudio)
      .Field("layername", &Drag::layername)
      .Field("Indicator", &Drag::Indicator);

  // Two fields are named here and none of Drag's, so a field added to the chain above does not
  // appear in this one.
  registry.Add<drag_bitter>("drag_bitter")
      .Field("listofanime", &drag_bitter::listofanime)
      .Field("listofparticle", &drag_bitter::listofparticle);

  // RunStep reaches the three operations by string: CallAferWait and CallAferWait_2 through
  // Invoke, wait_fun through StartRoutine. Their spelling is part of the contract, so a rename has
  // to be made here and in RunStep at once. The values of triggermode get their names from the
  // EnumNames specialisation in the header, and a new mode needs an entry there too. val is static
  // and kept by the run, so it is not among the fields.
  registry.Add<TriggerScript>("TriggerScript")
      .Field("triggermode", &TriggerScript::triggermode)
      .Field("parent_name", &TriggerScript::parent_name)
      .Field("child_name", &TriggerScript::child_name)
      .Field("listofbc_false", &TriggerScript::listofbc_false)
      .Field("listofdrag_false", &TriggerScript::listofdrag_false)
      .Field("listofanimator_true", &TriggerScript::listofanimator_true)
      .Field("listofbc_true", &TriggerScript::listofbc_true)
      .Field("listofbc_destroy", &TriggerScript::listofbc_destroy)
      .Field("listofsort_nor", &TriggerScript::listofsort_nor)
      .Field("listofRebind_anime", &TriggerScript::listofRebind_anime)
      .Field("anime_name", &TriggerScript::anime_name)
      .Field("obj_false", &TriggerScript::obj_false)
      .Field("obj_true", &TriggerScript::obj_true)
      .Field("listofbtn_false", &TriggerScript::listofbtn_false)
      .Field("listofbtn_true", &TriggerScript::listofbtn_true)
      .Field("listofhand_false", &TriggerScript::listofhand_false)
      .Field("listofhand_true", &TriggerScript::listofhand_true)
      .Field("listofalpha_sp", &TriggerScript::listofalpha_sp)
      .Field("listofScale_Stop", &TriggerScript::listofScale_Stop)
      .Field("listofpart", &TriggerScript::listofpart)
      .Field("listofparticle_stop", &TriggerScript::listofparticle_stop)
      .Field("listofaudio", &TriggerScript::listofaudio)
      .Field("count", &TriggerScript::count)
      .Field("money_val", &TriggerScript::money_val)
      .Field("scale_false", &TriggerScript::scale_false)
      .Field("move_next", &TriggerScript::move_next)
      .Field("obj_move2", &TriggerScript::obj_move2)
      .Field("preference_bool", &TriggerScript::preference_bool)
      .Field("move_obj", &TriggerScript::move_obj)
      .Field("machine_txt", &TriggerScript::machine_txt)
      .Field("pos", &TriggerScript::pos)
      .Field("nxt_particle", &TriggerScript::nxt_particle)
      .Field("scene_name", &TriggerScript::scene_name)
      .Field("preference_name", &TriggerScript::preference_name)
      .Field("s4Btn", &TriggerScript::s4Btn)
      .Field("BackBtn", &TriggerScript::BackBtn)
      .Field("NextBtn", &TriggerScript::NextBtn)
      .Field("IncatorInd", &TriggerScript::IncatorInd)
      .Op("CallAferWait", &TriggerScript::CallAferWait)
      .Op("CallAferWait_2", &TriggerScript::CallAferWait_2)
      .Op("wait_fun", &TriggerScript::wait_fun);

  // There are no fields because the target finds its objects by the fixed names in its header.
  // Next is registered because OnTriggerEnter hands that string to Invoke to slide the button in
  // one second later.
  registry.Add<Money_Transfer>("Money_Transfer").Op("Next", &Money_Transfer::Next);

  // The name obj_false is an operation here but a list field in TriggerScript, so the two must not
  // be mixed up when wiring a scene. oven_flag takes an int and char_fun a string, so a call by
  // name has to bring an argument; the other operations take none. count is left out because it is
  // static and shared through the run, not set for one component. wait_fun is registered for both
  // types, each time with that type's own routine.
  registry.Add<EventFun>("EventFun")
      .Field("listofbc_true", &EventFun::listofbc_true)
      .Field("listofsp_true", &EventFun::listofsp_true)
      .Field("listofsp_false", &EventFun::listofsp_false)
      .Field("listofsp_count", &EventFun::listofsp_count)
      .Field("listofalpha_inc", &EventFun::listofalpha_inc)
      .Field("listofbtn_true", &EventFun::listofbtn_true)
      .Field("listofobj_false", &EventFun::listofobj_false)
      .Field("listofobj_true", &EventFun::listofobj_true)
      .Field("listofanime_true", &EventFun::listofanime_true)
      .Field("listofanime_false", &EventFun::listofanime_false)
      .Field("listofaudio", &EventFun::listofaudio)
      .Field("listofmove_obj", &EventFun::listofmove_obj)
      .Field("listofmove_obj2", &EventFun::listofmove_obj2)
      .Field("move_distance", &EventFun::move_distance)
      .Field("move_distance2", &EventFun::move_distance2)
      .Field("obj_flag", &EventFun::obj_flag)
      .Field("obj_anime", &EventFun::obj_anime)
      .Field("char_posobj", &EventFun::char_posobj)
      .Field("pos", &EventFun::pos)
      .Field("listofovenhand_false", &EventFun::listofovenhand_false)
      .Field("nxt_particle", &EventFun::nxt_particle)
      .Field("scene_name", &EventFun::scene_name)
      .Field("preference_name", &EventFun::preference_name)
      .Field("listofsp_nxtfalse", &EventFun::listofsp_nxtfalse)
      .Field("iCanSmallDeli", &EventFun::iCanSmallDeli)
      .Op("pref_storefun", &EventFun::pref_storefun)
      .Op("oven_flag", &EventFun::oven_flag)
      .Op("oven_nxt", &EventFun::oven_nxt)
      .Op("milk_fun", &EventFun::milk_fun)
      .Op("fade_fun", &EventFun::fade_fun)
      .Op("move_fun", &EventFun::move_fun)
      .Op("move_fun2", &EventFun::move_fun2)
      .Op("obj_false", &EventFun::obj_false)
      .Op("char_fun", &EventFun::char_fun)
      .Op("sound_fun", &EventFun::sound_fun)
      .Op("animator_falsefun", &EventFun::animator_falsefun)
      .Op("nxt_fun", &EventFun::nxt_fun)
      .Op("Color_fade", &EventFun::Color_fade)
      .Op("wait_fun", &EventFun::wait_fun);
}

}  // namespace game
