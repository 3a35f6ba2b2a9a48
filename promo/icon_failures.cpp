// The back-off of icons that failed to download.
#include "promo/icon_failures.h"

#include <cmath>

namespace promo {

bool IconFailures::MayFetch(const std::filesystem::path& file, int version, double now) const {
  if (failures_ >= kFailuresPerLaunch) return false;
  const auto it = icons_.find(file);
  // Failures of another catalogue version (another address, maybe) say nothing of this one.
  if (it == icons_.end() || it->second.version != version) return true;
  return it->second.failures < kTriesPerIcon && now >= it->second.retryAt;
}

IconFailures::Failure IconFailures::Failed(const std::filesystem::path& file, int version,
                                           const std::string& cause, double now) {
  Icon& icon = icons_[file];
  if (icon.version != version) icon = Icon{.version = version};
  ++icon.failures;
  ++failures_;
  icon.retryAt = now + kFirstWait * std::pow(kWaitGrowth, icon.failures - 1);
  Failure failure;
  failure.newCause = icon.causes.insert(cause).second;
  failure.lastTry = icon.failures >= kTriesPerIcon;
  failure.launchSpent = failures_ == kFailuresPerLaunch;
  return failure;
}

void IconFailures::Succeeded(const std::filesystem::path& file) {
  icons_.erase(file);
}

}  // namespace promo
