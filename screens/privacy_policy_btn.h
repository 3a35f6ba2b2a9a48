// A button of any scene that opens the privacy policy through the ads manager.
#pragma once

#include "platform/engine/object.h"

namespace screens {

class PrivacyPolicyBtn : public engine::Component {
 public:
  void VisitWebsite();
};

}  // namespace screens
