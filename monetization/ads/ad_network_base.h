// What both ad-network adapters offer the ads manager: start-up and the two full-screen
// readiness queries. Every load and show path of an adapter is refused until its SDK has said
// it is initialised.
#pragma once

#include "platform/engine/object.h"

namespace monetization {

class AdNetworkBase : public engine::Component {
 public:
  virtual void Initialize() = 0;
  // `doRequest` starts a load when no ad is ready.
  virtual bool HasInterstitial(bool doRequest) = 0;
  virtual bool HasRewarded(bool doRequest) = 0;

  bool initialized() const { return isInitialized; }

 protected:
  bool isInitialized = false;
};

}  // namespace monetization
