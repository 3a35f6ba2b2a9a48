#include "game/scenes/visual.h"
