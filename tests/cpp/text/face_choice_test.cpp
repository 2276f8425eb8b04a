/*
 * Checks which face of a fallback chain is chosen for a character, whether it is reported as
 * covering it, and how each face's coverage cache fills and empties. Chains hold font ids, which
 * follow the order of registration, so each test registers its faces in the order its chains
 * expect. The cache tests read a face's counters between calls, so the order of their calls
 * matters. The last two tests fill stores of their own, with a symbol font and with an installed
 * font.
 */
#include "text/face_choice.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "text/font_fixture_files.hpp"

namespace qmd::text::face_choice_test {
namespace {

// face_a.ttf covers A and space (id 0), face_b.ttf B and space (id 1).
class FaceChoiceTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so the store and its caches start empty.
  // A skip or a failed assertion here keeps the test's body from running.
  void SetUp() override {
    auto a = test::font_fixture("face_a.ttf");
    auto b = test::font_fixture("face_b.ttf");
    if (!a || !b) GTEST_SKIP() << "font fixtures not generated (run ctest)";
    ASSERT_EQ(store.register_face(*a).value(), 0u);
    ASSERT_EQ(store.register_face(*b).value(), 1u);
  }
  FaceChoice choose(std::vector<FontId> chain, char32_t c) {
    return font_store_face_for_char(store, chain, c);
  }
  // The id must name a registered face, as the result is unwrapped unchecked.
  uint64_t lookups(FontId id) { return store.face(id).value()->coverage_cache().lookups(); }

  FontStore store;
};

TEST_F(FaceChoiceTest, Chains) {
  struct Case {
    std::vector<FontId> chain;
    char32_t c;
    bool covered;
    FontId font;
  };
  const Case cases[] = {
      {{0}, U'B', false, 0},          // one face lacking the character
      {{0, 1}, U'B', true, 1},        // the first face that covers it
      {{0, 1}, U'A', true, 0},
      {{1, 0}, U' ', true, 1},        // both cover it: the first
      {{5, 1}, U'B', true, 1},        // an id naming no face is skipped
      {{5, 6}, U'A', false, 6},       // no face at all: the last id
      {{0, 1}, U'\u05D0', false, 1},  // nobody covers it: the last face
      {{}, U'A', false, kNoFontId},
  };
  for (const Case& c : cases) {
    FaceChoice got = choose(c.chain, c.c);
    // The cast prints the code point as a number: 66 for B.
    EXPECT_EQ(got.covered, c.covered) << uint32_t(c.c);
    EXPECT_EQ(got.font, c.font) << uint32_t(c.c);
  }
}

TEST_F(FaceChoiceTest, RepeatedCharactersComeFromTheCaches) {
  EXPECT_TRUE(choose({0, 1}, U'B').covered);
  // Face 0 is asked first and lacks B, then face 1 has it: one lookup each.
  const uint64_t a = lookups(0), b = lookups(1);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 1u);
  FaceChoice again = choose({0, 1}, U'B');
  EXPECT_TRUE(again.covered);
  EXPECT_EQ(again.font, 1u);
  // Neither count moves, so face 0's "no" is remembered as well as face 1's "yes".
  EXPECT_EQ(lookups(0), a);
  EXPECT_EQ(lookups(1), b);
}

TEST_F(FaceChoiceTest, FullCacheEmptiesWholeForTheNextCharacter) {
  const CoverageCache& cache = store.face(0).value()->coverage_cache();
  // Distinct characters that face_a lacks, one for each entry, so negative answers alone fill the
  // cache.
  for (char32_t c = 0x4E00; c < 0x4E00 + CoverageCache::kMaxEntries; ++c) choose({0}, c);
  EXPECT_EQ(cache.size(), CoverageCache::kMaxEntries);
  choose({0}, 0x4E00);  // asked before: a hit, nothing changes
  EXPECT_EQ(cache.size(), CoverageCache::kMaxEntries);
  EXPECT_TRUE(choose({0}, U'A').covered);
  // A is new to a full cache: the old entries all go and A is the only one left.
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_TRUE(choose({0}, U'A').covered);
}

TEST(FaceChoice, SymbolMapAnswersTheLowPrivateUseCopy) {
  QMD_FONT_FIXTURE(symbol, "symbol.ttf");
  FontStore store;
  ASSERT_TRUE(store.register_face(symbol).ok());
  const FontId chain[] = {0};
  EXPECT_TRUE(font_store_face_for_char(store, chain, U'A').covered);       // through U+F041
  EXPECT_TRUE(font_store_face_for_char(store, chain, 0xF041).covered);
  // The face does have U+F141, as the next line shows, so this refusal comes from the limit on the
  // mapping and not from a missing glyph.
  EXPECT_FALSE(font_store_face_for_char(store, chain, 0x0141).covered);   // never at U+F141
  EXPECT_TRUE(font_store_face_for_char(store, chain, 0xF141).covered);
  EXPECT_FALSE(font_store_face_for_char(store, chain, U'B').covered);
}

TEST(FaceChoice, RealFaceAcrossScripts) {
  auto dejavu = test::dejavu_sans();
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  QMD_FONT_FIXTURE(a, "face_a.ttf");
  FontStore store;
  ASSERT_TRUE(store.register_face(a).ok());
  ASSERT_TRUE(store.register_face(*dejavu).ok());
  const FontId chain[] = {0, 1};
  EXPECT_EQ(font_store_face_for_char(store, chain, U'A').font, 0u);
  // face_a has none of these, so each falls through to id 1.
  for (char32_t c : {U'z', U'\u00E9', U'\u05D0', U'\u0627', U'\u0416'}) {
    FaceChoice got = font_store_face_for_char(store, chain, c);
    EXPECT_TRUE(got.covered) << uint32_t(c);
    EXPECT_EQ(got.font, 1u) << uint32_t(c);
  }
  EXPECT_FALSE(font_store_face_for_char(store, chain, 0x4E2D).covered);
  // One past U+10FFFF, the last Unicode code point: it must be answered as uncovered like any
  // other.
  EXPECT_FALSE(font_store_face_for_char(store, chain, 0x110000).covered);
}

}  // namespace
}  // namespace qmd::text::face_choice_test
