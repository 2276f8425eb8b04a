/*
 * Checks the source of repeatable identities and times for a save. A seed of 64 hex digits is
 * folded into one 32-bit state, the clock text is checked for shape, and new_serializer_context
 * puts both into a context. Each identity drawn from the context's allocator advances that state,
 * so equal seeds give equal sequences. The package digest is tested here as well because its
 * output has the form a seed needs.
 */
#include "docx_write/serializer_context.hpp"

#include <gtest/gtest.h>

#include <string>

#include "opc/package_digest.hpp"

namespace qmd::docx::serializer_context_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

const std::string kZeros(64, '0');
constexpr const char* kSeedMessage =
    "canonical encoding failed: canonical determinism seed must be a SHA-256 hex digest";
constexpr const char* kClockMessage =
    "canonical encoding failed: serializer clock must be a UTC ISO-8601 millisecond timestamp";

// Takes at most 64 characters; a longer argument would make the unsigned subtraction wrap to a
// huge length.
std::string words(const std::string& first_words) {
  return first_words + std::string(64 - first_words.size(), '0');
}

TEST(DeterminismSeed, FoldsTheEightWordsByExclusiveOr) {
  struct Case {
    std::string seed;
    uint32_t state;
  };
  // The seed is read as eight words of eight digits. Words 1 and 2 give 3, and the eight single
  // bits from 1 to 0x80 give 0xFF. Two equal words cancel wherever they stand, as the first and
  // last do in the final case.
  const Case cases[] = {
      {words("00000001"), 1},
      {words("0000000100000002"), 3},
      {"0000000100000002000000040000000800000010000000200000004000000080", 0xFF},
      {words("DEADBEEF"), 0xDEADBEEF},
      {words("deadbeef"), 0xDEADBEEF},  // either case reads alike
      {words("dEaDbEeF"), 0xDEADBEEF},
      // Words that cancel out give the fixed non-zero state.
      {kZeros, 0x6D2B79F5},
      {words("0000000A0000000A"), 0x6D2B79F5},
      {"ffffffff" + std::string(48, '0') + "FFFFFFFF", 0x6D2B79F5},
  };
  for (const Case& c : cases) {
    auto state = parse_determinism_seed(c.seed);
    ASSERT_TRUE(state.ok()) << c.seed;
    EXPECT_EQ(*state, c.state) << c.seed;
  }
}

TEST(DeterminismSeed, RefusesAnythingButSixtyFourHexDigits) {
  // Several cases are exactly 64 bytes long, so a length check alone would let them through: the
  // two-byte letter after 62 zeros, the zero byte in the middle, and the padded g, 0x and space.
  const std::string cases[] = {
      "",
      std::string(63, 'a'),
      std::string(65, 'a'),
      words("g"),
      words("0x"),
      words(" "),
      std::string(63, '0') + "\xC3",
      std::string(62, '0') + "\xC3\xA9",  // 64 bytes, not 64 digits
      std::string(32, '0') + std::string(1, '\0') + std::string(31, '0'),
  };
  for (const std::string& seed : cases) {
    auto state = parse_determinism_seed(seed);
    ASSERT_FALSE(state.ok()) << seed;
    EXPECT_EQ(package_error_display(state.error()), kSeedMessage);
  }
}

TEST(SerializerClock, ChecksOnlyLengthAndTheLettersTAndZ) {
  struct Case {
    std::string clock;
    bool accepted;
  };
  // An accepted clock has 24 characters, a capital T at index 10 and a capital Z at the end.
  // Digits and ranges are not looked at, so month 99 passes, while leaving out the milliseconds
  // gives 20 characters and fails.
  const Case cases[] = {
      {"2024-05-01T12:30:00.000Z", true},
      {"1970-01-01T00:00:00.000Z", true},
      {"xxxxxxxxxxTxxxxxxxxxxxxZ", true},
      {"9999-99-99T99:99:99.999Z", true},
      {"2024-05-01 12:30:00.000Z", false},
      {"2024-05-01t12:30:00.000z", false},
      {"2024-05-01T12:30:00Z", false},
      {"2024-05-01T12:30:00.0000Z", false},
      {"2024-05-01T12:30:00.000+", false},
      {"", false},
  };
  for (const Case& c : cases) {
    auto status = check_serializer_clock(kZeros, c.clock);
    EXPECT_EQ(status.ok(), c.accepted) << c.clock;
    if (!status.ok()) EXPECT_EQ(package_error_display(status.error()), kClockMessage);
  }
}

TEST(SerializerClock, ABadSeedIsReportedBeforeABadClock) {
  // Both arguments are bad, so the message shows which check comes first.
  auto status = check_serializer_clock("abc", "not a clock");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(package_error_display(status.error()), kSeedMessage);

  auto context = new_serializer_context("abc", "not a clock");
  ASSERT_FALSE(context.ok());
  EXPECT_EQ(package_error_display(context.error()), kSeedMessage);
}

TEST(SerializerContext, StartsEmptyWithTheClockAndTheFoldedSeed) {
  auto context = new_serializer_context(words("00000001"), "2024-05-01T12:30:00.000Z");
  ASSERT_TRUE(context.ok());
  EXPECT_EQ(context->clock, "2024-05-01T12:30:00.000Z");
  EXPECT_TRUE(context->pending_page_breaks.empty());
  EXPECT_TRUE(context->used_para_ids.empty());
  EXPECT_EQ(context->id_allocator.state, 1u);

  auto refused = new_serializer_context(kZeros, "2024-05-01T12:30:00Z");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(package_error_display(refused.error()), kClockMessage);
}

TEST(HexIdAllocator, DrawsTheSeededSequence) {
  struct Case {
    std::string seed;
    const char* hex[2];
    const char* decimal[2];
  };
  // Both forms show the same number: 0x00042021 is 270369. The hex form is padded to eight digits,
  // the decimal form is not. A null entry ends the expected draws.
  const Case cases[] = {
      {words("00000001"), {"00042021", "04080601"}, {"270369", "67634689"}},
      {kZeros, {"40AEC71F", nullptr}, {"1085196063", nullptr}},
  };
  for (const Case& c : cases) {
    auto hex = new_serializer_context(c.seed, "2024-05-01T12:30:00.000Z");
    auto decimal = new_serializer_context(c.seed, "2024-05-01T12:30:00.000Z");
    ASSERT_TRUE(hex.ok() && decimal.ok());
    for (int i = 0; i < 2 && c.hex[i] != nullptr; ++i) {
      EXPECT_EQ(next_hex_id(hex->id_allocator), c.hex[i]);
      EXPECT_EQ(next_decimal_id(decimal->id_allocator), c.decimal[i]);
    }
    // Both forms advance the same state once per draw.
    EXPECT_EQ(hex->id_allocator.state, decimal->id_allocator.state);
  }
}

TEST(HexIdAllocator, ADrawOfZeroIsWrittenInFull) {
  // States whose next advance lands on 0x7FFFFFFF and 0xFFFFFFFE, both 0 modulo 0x7FFFFFFF.
  for (uint32_t state : {0xD66CBCE7u, 0xACD979CEu}) {
    HexIdAllocator hex{state};
    HexIdAllocator decimal{state};
    EXPECT_EQ(next_hex_id(hex), "00000000");
    EXPECT_EQ(next_decimal_id(decimal), "0");
    // The stored state is not reduced as the draw is: it holds 0x7FFFFFFF or 0xFFFFFFFE, although
    // the identity reads zero.
    EXPECT_NE(hex.state, 0u);
  }
}

TEST(PackageDigest, IsLowercaseHexSha256) {
  EXPECT_EQ(package_sha256_hex(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(package_sha256_hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The explicit length keeps the zero byte and the b after it. Hashing that stopped at the zero
  // byte would give the digest of a alone.
  const std::string with_nul("a\0b", 3);
  EXPECT_EQ(package_sha256_hex(with_nul).size(), 64u);
  EXPECT_NE(package_sha256_hex(with_nul), package_sha256_hex("a"));
  // The digest is always an acceptable determinism seed.
  EXPECT_TRUE(parse_determinism_seed(package_sha256_hex("PK\x03\x04")).ok());
}

}  // namespace
}  // namespace qmd::docx::serializer_context_test
