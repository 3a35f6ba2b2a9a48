// The remote ad settings, as the remote configuration service or the stored preference
// hands them over: any text gives settings or a refusal, and settings read once are written
// back and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "monetization/ads/ads_remote_settings.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using monetization::AdsRemoteSettings;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = monetization::ParseRemoteSettings(text);
  if (!parsed.ok) {
    fuzz::Expect(!parsed.problems.empty(), "a refused text says why");
    fuzz::Expect(parsed.settings == AdsRemoteSettings{}, "a refused text gives the defaults");
    return 0;
  }
  const auto again = monetization::ParseRemoteSettings(parsed.settings.ToJson());
  fuzz::Expect(again.ok && again.problems.empty(), "written settings read back without problems");
  fuzz::Expect(again.settings == parsed.settings, "written settings read back the same");
  return 0;
}
