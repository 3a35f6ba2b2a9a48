// The simulated web: addresses answered from files of the asset folder after the profile's
// latency, on the service's thread, with the profile's failures and the device's network.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/profile.h"
#include "platform/services/simulated_device.h"
#include "platform/services/simulation.h"
#include "platform/services/web_download.h"
#include "platform/services/worker.h"

namespace services {

class SimulatedWebDownload final : public WebDownload {
 public:
  // Relative site folders are taken from `assetRoot`.
  SimulatedWebDownload(const WebProfile& profile, const SimulatedDevice& device,
                       std::filesystem::path assetRoot, SimulationContext context);
  ~SimulatedWebDownload() override;

  std::shared_ptr<const WebRequest> Get(const std::string& url, std::size_t maxBytes) override;

  // The file an address stands for, when a site holds it: the part of the address after the
  // longest matching prefix, up to its query, as a relative path of plain names (letters,
  // digits, '.', '-', '_'; no "." or ".." and no empty part). Nothing outside the site's
  // folder can be named.
  std::optional<std::filesystem::path> FileFor(const std::string& url) const;

  void Tick(double now) { worker_.Tick(now); }
  void Stop() { worker_.Stop(); }

 private:
  WebResponse Answer(const std::string& url, std::size_t maxBytes) const;

  const WebProfile profile_;
  const SimulatedDevice& device_;
  const std::filesystem::path assetRoot_;
  SimulationContext context_;
  ServiceWorker worker_;  // last
};

}  // namespace services
