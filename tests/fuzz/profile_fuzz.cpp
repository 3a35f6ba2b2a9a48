// A profile file of the simulated services: any bytes are applied over the defaults or
// refused with the member at fault, and a refused file leaves the profile as it was.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/services/profile.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  services::Profile profile;
  profile.device.memoryMb = 1234;  // a mark that only a good file may change
  try {
    services::ApplyProfileText(profile, text, "fuzz.json");
  } catch (const services::ProfileError& e) {
    fuzz::Expect(std::string_view(e.what()).starts_with("profile fuzz.json"),
                 "a refusal names the file");
    fuzz::Expect(profile.device.memoryMb == 1234, "a refused file changes nothing");
    return 0;
  }
  const auto& p = profile;
  fuzz::Expect(p.device.memoryMb >= 1, "memory is at least 1 MB");
  for (const auto* f : {&p.admob.banner, &p.admob.interstitial, &p.applovin.rewarded})
    fuzz::Expect(f->fillRate >= 0 && f->fillRate <= 1 && f->latency >= 0,
                 "fill rates are shares and latencies are not negative");
  fuzz::Expect(p.applovin.revenue.currency == "USD", "the AppLovin network pays in US dollars");
  fuzz::Expect(p.remoteConfig.payload.is_object(), "the remote payload is an object");
  return 0;
}
