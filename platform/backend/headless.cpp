// The headless backend is header-only; this unit keeps the library non-empty and checks
// the header stands alone.
#include "platform/backend/headless.h"
