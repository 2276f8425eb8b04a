/*
 * Pins the base64 codec to exact outputs and exact error messages. Valid pairs go through
 * encoding, decoding and validation, while broken texts must get the same error from decoding and
 * from validation. The prefix decoder is held to the same checks, with a limit only on the bytes
 * it returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/base64.hpp"

namespace qmd::base64_test {
namespace {

TEST(Base64, EncodesAndDecodesEveryTailLength) {
  // The last pair needs its explicit length, since the literal would otherwise end at its NUL.
  // Bytes 00 ff fe split into 0, 15, 63, 62, which reaches both '/' and '+'.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string_view("\0\xff\xfe", 3), "AP/+"}};
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(base64_encode(bytes), text);
    auto decoded = decode_base64(text);
    ASSERT_TRUE(decoded.ok()) << text;
    EXPECT_EQ(*decoded, bytes);
    EXPECT_EQ(*validate_base64(text), bytes.size());
  }
}

// The order of the checks decides which failure a text breaking several rules reports.
TEST(Base64, RefusalsNameTheFirstRuleBroken) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  // "Zm9vY===" fails on length although 8 divides by four: its fifth symbol carries six bits, less
  // than a byte. In "Zh==", 'h' is 33 (100001), and its low four bits belong to no byte.
  const Case cases[] = {
      {"Zm9v!mFy", "Invalid symbol 33, offset 4."},
      {"Zm 9v", "Invalid symbol 32, offset 2."},
      {"Zm9vYg==\n", "Invalid symbol 10, offset 8."},
      {"Zg==Zg==", "Invalid symbol 90, offset 4."},  // a symbol after the padding
      {"Zm=v", "Invalid symbol 118, offset 3."},
      {"\xc3\xa9", "Invalid symbol 195, offset 0."},
      {"Zm9vY", "Invalid input length: 5"},
      {"Zm9vY===", "Invalid input length: 8"},
      {"Zg", "Invalid padding"},  // a text that merely lacks its padding
      {"Zg=", "Invalid padding"},
      {"Zm8==", "Invalid padding"},
      {"Zm9v=", "Invalid padding"},
      {"====", "Invalid padding"},
      {"Zh==", "Invalid last symbol 104, offset 1."},
      {"Zm9=", "Invalid last symbol 57, offset 2."},
      {"Zh", "Invalid padding"},  // padding is checked before the stray bits
  };
  for (const auto& c : cases) {
    auto decoded = decode_base64(c.text);
    ASSERT_FALSE(decoded.ok()) << c.text;
    EXPECT_EQ(decoded.error().message(), c.message) << c.text;
    EXPECT_EQ(validate_base64(c.text).error(), decoded.error()) << c.text;
  }
}

TEST(Base64, PrefixDecodeChecksTheWholeTextButDecodesOnlyThePrefix) {
  // Four bytes end inside the second group of symbols.
  EXPECT_EQ(*decode_base64_prefix("Zm9vYmFy", 4), "foob");
  EXPECT_EQ(*decode_base64_prefix("Zm9vYmFy", 0), "");
  EXPECT_EQ(*decode_base64_prefix("Zm8=", 24), "fo");
  auto bad_tail = decode_base64_prefix("Zm9vYmF!", 2);
  ASSERT_FALSE(bad_tail.ok());
  EXPECT_EQ(bad_tail.error().message(), "Invalid symbol 33, offset 7.");
}

}  // namespace
}  // namespace qmd::base64_test
