// A promotion catalogue as it is downloaded or read back from the data folder: any bytes
// give a catalogue or a reason, and a catalogue keeps only entries the panels can show.
#include <cstddef>
#include <cstdint>
#include <string>

#include "promo/catalogue.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The shipped game leaves out its own identifier; the sample catalogue lists it.
  const std::string self = "com.dovrenna.cakes";
  const promo::ParseResult result = promo::ParseCatalogue(text, self);
  if (!result.descriptor) {
    fuzz::Expect(!result.error.empty(), "a catalogue that does not parse says why");
    return 0;
  }
  const promo::Descriptor& d = *result.descriptor;
  fuzz::Expect(d.AppsCount >= 0 && d.AppsCount <= promo::kMaxApps, "AppsCount is within the cap");
  fuzz::Expect(d.Items.size() <= static_cast<std::size_t>(d.AppsCount),
               "no more applications than entries");
  for (const auto& item : d.Items) {
    fuzz::Expect(!item.Id.empty() && !item.IconUrl.empty(), "every application has an id and icon");
    fuzz::Expect(item.Id != self, "this application is left out");
  }
  return 0;
}
