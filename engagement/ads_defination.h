// The store links: the rate-us store page and the privacy-policy address that the main
// menu opens. Empty until the store-links component fills them in.
#pragma once

#include <string>

namespace engagement {

class AdsDefination {
 public:
  static inline std::string rates_us;
  static inline std::string privacy_policy;
};

}  // namespace engagement
