#include "platform/engine/ui.h"

namespace engine {

void Ui::Layout() { (void)world_; }
void RegisterUiTypes(Registry&) {}

}  // namespace engine
