/*
 * Checks the naming and parsing helpers for embedded images: reading the number out of a media
 * part name, finding the highest one in a package, handing out the next name, and splitting a data
 * URL into extension and bytes. The first three belong together, since the highest number found is
 * where the counter has to start if new names are not to collide with existing parts.
 */
#include "docx_write/media_names.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/package_entries.hpp"

namespace qmd::docx::media_names_test {
namespace {

std::string error_text(const opc::PackageError& e) { return opc::package_error_display(e); }

// The number is made up of the digits between `image` and the dot before the extension, so leading
// zeros vanish and `image007.png` gives 7. A name without digits, without an extension or with
// other characters after the digits has no number.
TEST(MediaNames, ImageNumbersOfPartNames) {
  const std::pair<const char*, std::optional<uint64_t>> cases[] = {
      {"word/media/image12.jpeg", 12},
      {"word/media/image007.png", 7},
      {"word/media/image18446744073709551615.png", std::numeric_limits<uint64_t>::max()},
      {"word/media/image18446744073709551616.png", std::nullopt},  // past 64 bits
      {"word/media/image.png", std::nullopt},
      {"word/media/image12", std::nullopt},
      {"word/media/image12x.png", std::nullopt},
      {"word/media/picture3.png", std::nullopt},
      // Any spelling counts: a new image must not land on a part named so.
      {"word/media/Image3.png", 3},
      {"word/Media/image3.png", 3},
  };
  for (const auto& [name, number] : cases) EXPECT_EQ(media_image_number(name), number) << name;
  // The running maximum changes only for a larger number: 3 leaves 4 in place, 30 replaces it.
  EXPECT_EQ(max_media_image_number(4, "word/media/image3.png"), 4u);
  EXPECT_EQ(max_media_image_number(4, "word/media/image30.png"), 30u);

  std::vector<opc::PackageEntry> source = {testing::package_entry("word/media/image3.png", ""),
                                           testing::package_entry("word/media/image10.jpeg", "")};
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  EXPECT_EQ(highest_media_image_number(table), 10u);
  // Parts added after the table was built count as well, so the highest number rises from 10 to
  // 11.
  table.put_part("word/media/image11.png", "");
  EXPECT_EQ(highest_media_image_number(table), 11u);
  std::vector<opc::PackageEntry> none;
  // An empty package gives 0, which makes 1 the first number handed out.
  EXPECT_EQ(highest_media_image_number(OutputPartTable(none, "word/document.xml", "r")), 0u);
}

// The counter holds the last number used and is raised before the name is made, so 10 gives
// image11. From one below the maximum, the maximum itself is still handed out. The next call fails
// and leaves the counter unchanged, where wrapping to 0 would repeat numbers already in use.
TEST(MediaNames, TheCounterRefusesToWrap) {
  uint64_t counter = 10;
  EXPECT_EQ(next_media_image_name(counter, "jpeg").value(), "image11.jpeg");
  EXPECT_EQ(counter, 11u);
  counter = std::numeric_limits<uint64_t>::max() - 1;
  EXPECT_EQ(next_media_image_name(counter, "png").value(), "image18446744073709551615.png");
  const auto refused = next_media_image_name(counter, "png");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(error_text(refused.error()), "canonical encoding failed: S13 package save: no free media image number");
  EXPECT_EQ(counter, std::numeric_limits<uint64_t>::max());
}

// Media types are matched by exact case, and one that is not recognised falls back to png, as
// `image/JPEG` and `application/pdf` do. An empty type or payload is refused. The base64 must be
// strict: no line breaks, full padding, and zero in the unused bits. `YQ==` is `a`, but in `YR==`
// the last character leaves the bits 0001 over, so it is refused.
TEST(MediaNames, DataUrls) {
  struct Case {
    const char* url;
    const char* result;  // "{extension}:{bytes}" or the failure's message
  };
  const Case cases[] = {
      {"data:image/jpeg;base64,YWJj", "jpeg:abc"},
      {"data:image/JPEG;base64,YWJj", "png:abc"},
      {"data:image/svg+xml;base64,YQ==", "svg:a"},
      {"data:image/png;charset=x;base64,YQ==", "png:a"},
      {"data:application/pdf;base64,YQ==", "png:a"},
      {"data:;base64,YWJj", "invalid image data URL"},
      {"data:image/png;base64,", "invalid image data URL"},
      {"data:image/png,YWJj", "invalid image data URL"},
      {"DATA:image/png;base64,YWJj", "invalid image data URL"},
      {"data", "invalid image data URL"},
      {"data:image/png;base64,YW\nJj", "invalid image data URL base64"},
      {"data:image/png;base64,YQ", "invalid image data URL base64"},
      {"data:image/png;base64,YR==", "invalid image data URL base64"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_image_data_url(c.url);
    const std::string got = parsed.ok() ? std::string(parsed->extension) + ":" + parsed->bytes
                                        : error_text(parsed.error());
    // The expected text itself selects the kind of result. This works because the successful
    // results start with an extension, and none of those begins with `invalid`.
    const std::string want = std::string_view(c.result).starts_with("invalid")
                                 ? std::string("canonical encoding failed: S13 package save: ") + c.result
                                 : c.result;
    EXPECT_EQ(got, want) << c.url;
  }
}

}  // namespace
}  // namespace qmd::docx::media_names_test
