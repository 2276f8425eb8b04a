/*
 * Builds image bytes in memory, hands them to the decoder and checks what comes back: the
 * surface's pixels, the failure code or the page totals. Most cases are tiny BMPs whose expected
 * colours can be worked out by hand, and bytes with a bare signature serve for the format guess.
 * The totals passed to a decode are read and updated by it, so tests start with fresh ones unless
 * the adding up across images is itself under test.
 */
#include "raster/image_decode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster/image_bytes.hpp"

namespace qmd::raster::image_decode_test {
namespace {

using testing::bmp_1bit;
using testing::bmp_file;
using testing::bmp_rgba;
using testing::bytes_of;

TEST(ImageDecode, FormatsAreGuessedFromTheirMagicNumbers) {
  const struct {
    // Entries holding a zero byte state their length, because a string built from a plain literal
    // stops at the first zero: "II*\0" would come out as three bytes. RIFF alone decides nothing,
    // so the WAVE entry differs from the WebP one only after the size field.
    std::string bytes;
    std::optional<ImageFormat> format;
  } cases[] = {
      {"\x89PNG\r\n\x1A\n....", ImageFormat::png},
      {"\xFF\xD8\xFF\xE0", ImageFormat::jpeg},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), ImageFormat::webp},
      {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), std::nullopt},
      {std::string("II*\0", 4), ImageFormat::tiff},
      {std::string("MM\0*", 4), ImageFormat::tiff},
      {"GIF87a", ImageFormat::gif},
      {"GIF89a", ImageFormat::gif},
      {"GIF90a", std::nullopt},
      {"BM", ImageFormat::bmp},
      {"\x89PNG", std::nullopt},
      {"", std::nullopt},
      {"<svg/>", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(sniff_image_format(bytes_of(c.bytes)), c.format) << c.bytes;
}

// The record is dropped here, while the totals belong to the caller, so calls that share them draw
// on one page's budget.
Result<std::shared_ptr<const DecodedImage>, DecodeFailure> decode(const std::string& bytes, PageImageTotals& totals) {
  DecodeRecord record;
  return decode_registered_image(bytes_of(bytes), totals, record);
}

TEST(ImageDecode, PageLimitsApplyBeforeAnyPixelIsDecoded) {
  PageImageTotals totals;
  // 36,000,000 pixels: refused from the header, though the pixel data is missing altogether.
  const std::string huge = bmp_file(6000, 6000, 1, 0, "");
  auto refused = decode(huge, totals);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), DecodeFailure::undecodable);
  EXPECT_EQ(totals.pixels, 0u);

  // At one bit a pixel a row takes 628 bytes, so the file is about 3 MB although it stands for
  // 25,000,000 pixels.
  const std::string big = bmp_1bit(5000, 5000);
  DecodeRecord record;
  ASSERT_TRUE(decode_registered_image(bytes_of(big), totals, record));
  EXPECT_EQ(record.pixels, 25000000u);
  // Eight bytes are charged for each pixel: 25,000,000 × 8.
  EXPECT_EQ(record.decode_bytes, 200000000u);
  ASSERT_TRUE(decode(big, totals));
  EXPECT_EQ(totals.pixels, 50000000u);
  // A third picture would bring the page to 75,000,000 pixels. The refusal must leave the totals
  // at the two accepted pictures, and it has its own code, unlike a picture too large by itself.
  auto third = decode(big, totals);
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error(), DecodeFailure::over_budget);
  EXPECT_EQ(totals.pixels, 50000000u);
  EXPECT_EQ(totals.bytes, 400000000u);
}

TEST(ImageDecode, StraightAlphaIsPremultipliedHalfUp) {
  // With alpha 128, 200 becomes 200 × 128 / 255 = 100.4, stored as 100. With alpha 1, 129 gives
  // 0.506 and rounds up to 1 while 1 gives 0.004 and drops to 0. With alpha 0 even white must end
  // as four zeros.
  const std::vector<uint8_t> rgba = {200, 100, 0, 128, 10, 20, 30, 255, 255, 255, 255, 0, 255, 1, 129, 1};
  PageImageTotals totals;
  auto image = decode(bmp_rgba(2, 2, rgba), totals);
  ASSERT_TRUE(image);
  const Surface& p = (*image)->pixels;
  EXPECT_EQ(p.pixel(0, 0), (std::array<uint8_t, 4>{100, 50, 0, 128}));
  EXPECT_EQ(p.pixel(1, 0), (std::array<uint8_t, 4>{10, 20, 30, 255}));
  EXPECT_EQ(p.pixel(0, 1), (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(p.pixel(1, 1), (std::array<uint8_t, 4>{1, 0, 1, 1}));
}

// Two pixels a row, two rows: the first pixel of the top row and of the bottom row.
struct BmpCase {
  const char* name;
  std::string bytes;
  // Rows are named as they stand in the decoded surface, y = 0 and y = 1, whichever order the file
  // stores them in.
  std::array<uint8_t, 4> top, bottom;
};

std::string le16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

TEST(ImageDecode, BmpLayouts) {
  const std::string palette("\0\0\xFF\0\0\xFF\0\0\xFF\0\0\0", 12);  // red, green, blue (BGRX)
  // Written by hand because bmp_file lays out the longer info header. Here width and height take
  // 16 bits and palette entries three bytes, so the pixels start at 14 + 12 + 9 = 35.
  const std::string core_header = [&] {
    std::string f = "BM";
    testing::put_le(f, 14 + 12 + 9 + 8, 4);
    testing::put_le(f, 0, 4);
    testing::put_le(f, 14 + 12 + 9, 4);
    testing::put_le(f, 12, 4);
    f += le16(2) + le16(2) + le16(1) + le16(8);
    f += std::string("\0\0\xFF\0\xFF\0\xFF\0\0", 9);  // red, green, blue (BGR)
    return f + std::string("\0\0\0\0\2\2\0\0", 8);     // bottom row red, top row blue
  }();
  // Bottom-up files store the bottom row first, and rows are padded to four bytes. In the RLE8
  // case, \2\1 paints two green pixels, \0\0 ends the row, \0\2\1\0 moves one pixel right, \1\2
  // paints one blue and \0\1 ends the picture, so the top row's first pixel is never written. In
  // the RLE4 case \2\x12 yields entries 1 and 2, green then blue. The last case puts 0x10 and 0x20
  // in the unused fourth byte, which must not turn into alpha.
  const BmpCase cases[] = {
      {"bottom-up 8 bits", bmp_file(2, 2, 8, 0, std::string("\0\0\0\0\1\1\0\0", 8), palette),
       {0, 255, 0, 255}, {255, 0, 0, 255}},
      {"top-down 8 bits", bmp_file(2, -2, 8, 0, std::string("\0\0\0\0\1\1\0\0", 8), palette),
       {255, 0, 0, 255}, {0, 255, 0, 255}},
      {"core header", core_header, {0, 0, 255, 255}, {255, 0, 0, 255}},
      {"RLE8: a run, then a delta leaves the top row's first pixel the first colour",
       bmp_file(2, 2, 8, 1, std::string("\2\1\0\0\0\2\1\0\1\2\0\1", 12), palette), {255, 0, 0, 255},
       {0, 255, 0, 255}},
      {"RLE4 nibbles alternate", bmp_file(2, 2, 4, 2, std::string("\2\x12\0\0\2\x21\0\1", 8), palette),
       {0, 0, 255, 255}, {0, 255, 0, 255}},
      {"16 bits 5-6-5 fields", bmp_file(2, 2, 16, 3, le16(0xF800) + le16(0) + le16(0x07E0) + le16(0), {}, 40,
                                        {0xF800, 0x07E0, 0x001F}),
       {0, 255, 0, 255}, {255, 0, 0, 255}},
      {"16 bits default 5-5-5", bmp_file(2, 2, 16, 0, le16(0x001F) + le16(0) + le16(0x7C00) + le16(0)),
       {255, 0, 0, 255}, {0, 0, 255, 255}},
      {"32 bits without an alpha mask are opaque",
       bmp_file(2, 2, 32, 0, std::string("\0\0\xFF\x10\0\0\0\0\xFF\0\0\x20\0\0\0\0", 16)), {0, 0, 255, 255},
       {255, 0, 0, 255}},
  };
  for (const BmpCase& c : cases) {
    PageImageTotals totals;
    auto image = decode(c.bytes, totals);
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ((*image)->pixels.pixel(0, 0), c.top) << c.name;
    EXPECT_EQ((*image)->pixels.pixel(0, 1), c.bottom) << c.name;
  }
}

// Pixels no run reaches are the first colour, however many: an odd count too, and no more.
TEST(ImageDecode, RleEndingAtOnceFillsEveryPixelWithTheFirstColour) {
  const std::string palette("\0\0\xFF\0\0\xFF\0\0", 8);  // red, green (BGRX)
  // Over five rows these widths make 5, 15 and 35 pixels, so a fill that works in pairs would show
  // up as one missing or one too many.
  for (const int width : {1, 3, 7}) {
    PageImageTotals totals;
    auto image = decode(bmp_file(width, 5, 8, 1, std::string("\0\1", 2), palette), totals);
    ASSERT_TRUE(image) << width;
    const Surface& p = (*image)->pixels;
    ASSERT_EQ(p.width(), static_cast<uint32_t>(width));
    for (uint32_t y = 0; y < 5; ++y) {
      for (uint32_t x = 0; x < p.width(); ++x) EXPECT_EQ(p.pixel(x, y), (std::array<uint8_t, 4>{255, 0, 0, 255})) << x << "," << y;
    }
  }
}

// A side past the platform's largest is reduced by a whole factor, each pixel the rounded mean of
// its block; a last block narrower than the factor is the mean of what it covers.
TEST(ImageDecode, PicturesPastTheLargestSideAreAveragedInBlocks) {
  const std::string palette("\0\0\0\0\xFF\xFF\xFF\0", 8);  // black, white
  // The width is odd, so halving leaves a last block of one column, and 32769 one-byte pixels are
  // padded to 32772.
  const uint32_t width = 32769, stride = 32772;
  std::string rows(stride, '\0');  // the bottom row black
  for (uint32_t x = 0; x < width; ++x) rows += x % 2 ? '\0' : '\1';  // the top row white at even columns
  rows.resize(2 * stride, '\0');
  PageImageTotals totals;
  auto image = decode(bmp_file(static_cast<int32_t>(width), 2, 8, 0, rows, palette), totals);
  ASSERT_TRUE(image);
  const Surface& p = (*image)->pixels;
  // 32769 / 2 rounded up; the two rows merge into one.
  ASSERT_EQ(p.width(), 16385u);
  ASSERT_EQ(p.height(), 1u);
  EXPECT_EQ(p.pixel(0, 0), (std::array<uint8_t, 4>{64, 64, 64, 255}));        // 255 / 4, half up
  EXPECT_EQ(p.pixel(16383, 0), (std::array<uint8_t, 4>{64, 64, 64, 255}));
  EXPECT_EQ(p.pixel(16384, 0), (std::array<uint8_t, 4>{128, 128, 128, 255}));  // one column: 255 / 2
}

TEST(ImageDecode, BmpFilesRefused) {
  const std::string rows(8, '\0');
  const std::string palette(8, '\0');
  // INT32_MIN has no positive counterpart in 32 bits, so such a height cannot simply be negated.
  // Two 24-bit pixels take 6 bytes padded to 8, so two rows need 16 and 15 is one short. The cut
  // at 30 bytes falls inside the 54 bytes of the two headers.
  const std::pair<const char*, std::string> cases[] = {
      {"an embedded PNG", bmp_file(2, 2, 24, 5, rows)},
      {"an embedded JPEG", bmp_file(2, 2, 24, 4, rows)},
      {"RLE8 top-down", bmp_file(2, -2, 8, 1, "\0\1", palette)},
      {"RLE8 at 4 bits", bmp_file(2, 2, 4, 1, "\0\1", palette)},
      {"the smallest height", bmp_file(1, INT32_MIN, 24, 0, rows)},
      {"no width", bmp_file(0, 2, 24, 0, rows)},
      {"negative width", bmp_file(-2, 2, 24, 0, rows)},
      {"rows cut short", bmp_file(2, 2, 24, 0, std::string(15, '\0'))},
      {"7 bits", bmp_file(2, 2, 7, 0, rows)},
      {"a header cut short", bmp_file(2, 2, 24, 0, rows).substr(0, 30)},
      {"bit fields at 24 bits", bmp_file(2, 2, 24, 3, rows, {}, 40, {1, 2, 4})},
  };
  for (const auto& [name, bytes] : cases) {
    PageImageTotals totals;
    auto image = decode(bytes, totals);
    ASSERT_FALSE(image) << name;
    EXPECT_EQ(image.error(), DecodeFailure::undecodable) << name;
  }
}

TEST(ImageDecode, SidesPastThePlatformAreReducedButKeepTheirSize) {
  PageImageTotals totals;
  auto image = decode(bmp_1bit(40000, 3), totals);
  ASSERT_TRUE(image);
  EXPECT_EQ((*image)->width, 40000u);
  EXPECT_EQ((*image)->height, 3u);
  // The width calls for a factor of 2, which is applied to both sides: 3 rows become 2, the last
  // covering a single row. The scales are therefore full size over reduced size for each axis,
  // 40000 / 20000 and 3 / 2, and not the factor itself.
  EXPECT_EQ((*image)->pixels.width(), 20000u);
  EXPECT_EQ((*image)->pixels.height(), 2u);
  EXPECT_EQ((*image)->pixels.pixel(19999, 1), (std::array<uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_FLOAT_EQ((*image)->scale_x(), 2.0f);
  EXPECT_FLOAT_EQ((*image)->scale_y(), 1.5f);
}

}  // namespace
}  // namespace qmd::raster::image_decode_test
