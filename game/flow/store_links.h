// The store page and privacy-policy addresses the main menu's links open. The store-links
// component of the engagement layer (AdsDefination) sets them at start; the menu, on the
// floor below, only reads them. Empty until set with a usable address.
#pragma once

#include <string>

namespace game {

class StoreLinks {
 public:
  static inline std::string rates_us;
  static inline std::string privacy_policy;
};

}  // namespace game
