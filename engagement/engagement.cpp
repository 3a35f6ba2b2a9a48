// The engagement layer's own unit.
#include "engagement/ads_defination.h"
