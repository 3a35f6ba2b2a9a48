// Reading catalogues, decoding icons and the addresses a promotion builds and logs.
#include "promo/catalogue.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <string>
#include <vector>

#include "platform/engine/pixels.h"
#include "platform/services/web_download.h"
#include "promo/store_link.h"

namespace {

using promo::ParseCatalogue;

// Covers catalogue text, icon bytes and addresses as plain values, with no server or game world.
// ParseCatalogue takes text and this application's identifier and answers with an optional
// descriptor, an error and warnings, so a test checks the descriptor before reading through it.
// Pictures are encoded in memory by stb and handed back to DecodePicture, which gives RGBA pixels
// or a null result. The address tests compare whole strings, so an extra or lost character shows.
// The tests share no state and need no order.
TEST(CatalogueTest, ReadsTheListInOrderAndLeavesOutThisApplication) {
  // The iOS list holds an entry so that mixing the two lists would show: AppsCount would be 4
  // instead of 3.
  const auto result = ParseCatalogue(R"({"Version": 7, "AppsList-Android": [
      {"AppTitle": "A", "IconUrl": "https://h/a.png", "Id": "com.x.a"},
      {"AppTitle": "Me", "IconUrl": "https://h/me.png", "Id": "com.x.me"},
      {"IconUrl": "https://h/b.png", "Id": "com.x.b"}],
    "AppsList-iOS": [{"AppTitle": "I", "IconUrl": "https://h/i.png", "Id": "1"}]})",
                                     "com.x.me");
  ASSERT_TRUE(result.descriptor) << result.error;
  const auto& d = *result.descriptor;
  EXPECT_EQ(d.Version, 7);
  EXPECT_EQ(d.AppsCount, 3);  // this application's entry counts
  // Fatal, because the lines below index Items. Three listed entries less com.x.me leave two.
  ASSERT_EQ(d.Items.size(), 2u);
  EXPECT_EQ(d.Items[0].Id, "com.x.a");
  EXPECT_EQ(d.Items[1].Id, "com.x.b");
  // The entry for com.x.b has no AppTitle; it is kept, with an empty title.
  EXPECT_EQ(d.Items[1].AppTitle, "");
  EXPECT_TRUE(result.warnings.empty());

  // An empty own identifier leaves nobody out, so com.x.me stays in the list this time.
  const auto kept = ParseCatalogue(R"({"AppsList-Android": [
      {"IconUrl": "https://h/me.png", "Id": "com.x.me"}]})",
                                   "");
  ASSERT_TRUE(kept.descriptor);
  EXPECT_EQ(kept.descriptor->Version, 0);  // missing reads 0
  EXPECT_EQ(kept.descriptor->Items.size(), 1u);
  // An object with neither key still gives a descriptor; it just lists no applications.
  EXPECT_EQ(ParseCatalogue("{}", "").descriptor->AppsCount, 0);
}

TEST(CatalogueTest, WrongTypesDoNotParseAndBadEntriesAreLeftOutWithAWarning) {
  struct Case {
    const char* text;
    bool parses;
    std::size_t items;
    std::size_t warnings;
  };
  // 4294967296 is 2^32, which cut to 32 bits would pass as version 0, while a negative version is
  // accepted. The last case has six entries: a bare number, one without IconUrl, one without Id, a
  // numeric Id and an empty Id make the five warnings, and "e" stays although its title is a
  // number.
  const Case cases[] = {
      {R"({"Version": "3"})", false, 0, 0},
      {R"({"Version": 2.5})", false, 0, 0},
      {R"({"Version": 4294967296})", false, 0, 0},
      {R"({"Version": -2, "AppsList-Android": []})", true, 0, 0},
      {R"({"AppsList-Android": {"Id": "x"}})", false, 0, 0},
      {R"({"AppsList-Android": "none"})", false, 0, 0},
      {R"([1, 2])", false, 0, 0},
      {R"({"Version": 1,)", false, 0, 0},
      {"", false, 0, 0},
      {R"({"AppsList-Android": [3, {"Id": "a"}, {"IconUrl": "https://h/b"},
          {"Id": 5, "IconUrl": "https://h/c"}, {"Id": "", "IconUrl": "https://h/d"},
          {"Id": "e", "IconUrl": "https://h/e", "AppTitle": 9}]})",
       true, 1, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = ParseCatalogue(c.text, "");
    EXPECT_EQ(result.descriptor.has_value(), c.parses);
    // A refused text has no descriptor to read, so the counts in its row are not compared.
    if (!c.parses) {
      EXPECT_FALSE(result.error.empty());
      continue;
    }
    EXPECT_EQ(result.descriptor->Items.size(), c.items);
    EXPECT_EQ(result.warnings.size(), c.warnings);
  }
}

TEST(CatalogueTest, TextTheJsonReaderRefusesDoesNotParse) {
  // A number past a double, and nesting past the reader's cap: printing such a "Version" in
  // the error would walk 100,000 levels of the stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The deep text is tried both as the value of "Version" and as the whole catalogue, since the
  // two could fail at different points.
  for (const std::string& text :
       {std::string(R"({"Version": 1e400})"), R"({"Version": )" + deep + "}", deep}) {
    const auto result = ParseCatalogue(text, "");
    EXPECT_FALSE(result.descriptor);
    EXPECT_TRUE(result.error.starts_with("the catalogue is ")) << result.error;
  }
}

TEST(CatalogueTest, AHugeListIsCutToTheCap) {
  std::string text = R"({"AppsList-Android": [)";
  // The comma goes before each entry except number 0, which keeps the array valid JSON. The count
  // has to stay above kMaxApps for the cut to happen.
  for (int i = 0; i < 5000; ++i)
    text += std::string(i ? "," : "") + R"({"Id": "a)" + std::to_string(i) +
            R"(", "IconUrl": "https://h/i.png"})";
  text += "]}";
  const auto result = ParseCatalogue(text, "");
  ASSERT_TRUE(result.descriptor);
  // AppsCount is the number after the cut, not 5000, and the cut gives one warning for the whole
  // list rather than one per dropped entry.
  EXPECT_EQ(result.descriptor->AppsCount, promo::kMaxApps);
  EXPECT_EQ(result.descriptor->Items.size(), static_cast<std::size_t>(promo::kMaxApps));
  EXPECT_EQ(result.warnings.size(), 1u);
}

// ---- Pictures ---------------------------------------------------------------------------

std::string Encoded(int w, int h, bool jpeg) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(w * h * 4), 0);
  // Four bytes a pixel: each becomes the opaque red (200, 0, 0, 255).
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 200;
    rgba[i + 3] = 255;
  }
  std::string out;
  // stb takes a plain function pointer, so the lambda captures nothing and reaches the string
  // through context. It appends because the data may come in several pieces.
  const auto sink = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
  };
  if (jpeg)
    stbi_write_jpg_to_func(sink, &out, w, h, 4, rgba.data(), 90);
  else
    stbi_write_png_to_func(sink, &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

TEST(PictureTest, PngAndJpegOfAnySizeDecodeAndAnythingElseIsRefusedWithAReason) {
  for (const bool jpeg : {false, true})
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{300, 17}, std::pair{64, 512}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (jpeg ? " jpeg" : " png"));
      std::string error;
      const auto image = engine::DecodePicture(Encoded(w, h, jpeg), &error);
      ASSERT_TRUE(image) << error;
      EXPECT_EQ(image->width, w);
      EXPECT_EQ(image->height, h);
      EXPECT_EQ(image->rgba.size(), static_cast<std::size_t>(w * h * 4));
      // JPEG is lossy, so red may drift a little. Alpha is exact: JPEG stores none, and the
      // decoded pixel has to be opaque.
      EXPECT_NEAR(image->rgba[0], 200, 6);
      EXPECT_EQ(image->rgba[3], 255);
    }

  const std::string png = Encoded(8, 8, false);
  // The last entry is a well-formed PNG only one pixel high, so it is refused for its long side
  // and not for its pixel count.
  const std::string bad[] = {
      "",
      "<html><body>Not found</body></html>",
      "GIF89a......",
      png.substr(0, png.size() / 2),  // cut short
      Encoded(engine::kMaxPictureSide + 1, 1, false),
  };
  for (const auto& bytes : bad) {
    std::string error;
    EXPECT_EQ(engine::DecodePicture(bytes, &error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

// A small file may claim a huge picture: fitted within a size it is scaled down as it is
// decoded, its shape kept, its colours as they were (a transparent pixel's colour bleeds into
// nothing), and a picture within the size is left as it is.
TEST(PictureTest, APictureLargerThanTheFitIsScaledDownAsItIsDecoded) {
  struct Case {
    int w, h, fit;
    int width, height;
  };
  // The longer side becomes 512 and the other follows: 300 x 512 / 4000 is 38.4, giving 38. For
  // 4096 by 3 the height would be 0.375, and it is held at 1 so that the picture does not vanish.
  for (const Case& c : {Case{2048, 1024, 512, 512, 256}, Case{300, 4000, 512, 38, 512},
                        Case{512, 512, 512, 512, 512}, Case{4096, 3, 512, 512, 1}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    std::string error;
    const auto image = engine::DecodePicture(Encoded(c.w, c.h, false), &error, c.fit);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(image->rgba.size(), static_cast<std::size_t>(c.width * c.height * 4));
    EXPECT_NEAR(image->rgba[0], 200, 6);
    EXPECT_EQ(image->rgba[3], 255);
  }
  // Every other pixel transparent black: the colour stays, the alpha halves.
  std::vector<unsigned char> rgba(64 * 64 * 4, 0);
  // A step of 8 bytes is two pixels, so the even columns are opaque and the odd ones stay
  // transparent.
  for (std::size_t i = 0; i < rgba.size(); i += 8) rgba[i] = 240, rgba[i + 3] = 255;
  std::string png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
      },
      &png, 64, 64, 4, rgba.data(), 64 * 4);
  const auto half = engine::DecodePicture(png, nullptr, 16);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->width, 16);
  // Going from 64 to 16, a result pixel stands for 4 by 4, half of them transparent. A plain
  // average would darken the red to 120; weighting by alpha keeps 240.
  EXPECT_EQ(half->rgba[0], 240);
  // Half of 255 is 127.5, so either rounding passes.
  EXPECT_NEAR(half->rgba[3], 128, 1);
}

// ---- Addresses ----------------------------------------------------------------------------

TEST(AddressTest, TheLogKeepsQueryNamesButNoValuesNoCredentialsAndNoFragment) {
  EXPECT_EQ(services::RedactedAddress("https://h.example/a/b.json?token=s3cret&v=2#frag"),
            "https://h.example/a/b.json?token=&v=");
  // A name without an equals sign stays as it is; none is added.
  EXPECT_EQ(services::RedactedAddress("https://user:pw@h.example/x?flag"),
            "https://h.example/x?flag");
  EXPECT_EQ(services::RedactedAddress("http://h.example"), "http://h.example");
  EXPECT_TRUE(services::IsWebAddress("https://h.example/x"));
  // The scheme is matched whatever its case.
  EXPECT_TRUE(services::IsWebAddress("HTTP://h.example"));
  for (const char* no : {"file:///etc/passwd", "ftp://h/x", "https:/x", "https://", "h.example/x",
                         "javascript:alert(1)", ""})
    EXPECT_FALSE(services::IsWebAddress(no)) << no;
}

TEST(AddressTest, AnIdentifierCannotAddParametersToAStoreAddress) {
  EXPECT_EQ(promo::MarketAddress("com.dovrenna.cookies"),
            "market://details?id=com.dovrenna.cookies");
  // Unescaped, the & would end the id at "a" and start a parameter named b, and the # would cut
  // off the rest as a fragment.
  EXPECT_EQ(promo::MarketAddress("a&b=c#d e/f"), "market://details?id=a%26b%3Dc%23d%20e%2Ff");
  // The prefix is used as given, its own ? and = included; only the identifier is escaped.
  EXPECT_EQ(promo::StoreWebAddress("https://store.example/details?id=", "x?y"),
            "https://store.example/details?id=x%3Fy");
}

}  // namespace
