/*
 * Follows text from its CSS font shorthand down to pixels. The shorthand gives a family, a size
 * and flags, and from these a chain key that selects the faces of a TextScene; the scene's page
 * and budget then show what was painted and counted. Tests with the rects fixtures can state ink
 * boxes worked out by hand, because those glyphs are plain rectangles. The DejaVu Sans test
 * instead compares two pages painted in different ways. Error texts are compared word for word, so
 * they are part of the behaviour held fixed here.
 */
#include "raster/text_painting.hpp"

#include <gtest/gtest.h>

#include "raster/font_shorthand.hpp"
#include "text/font_fixture_files.hpp"
#include "text/text_shaping.hpp"
#include "text_scene.hpp"

namespace qmd::raster::text_painting_test {
namespace {

using testing::ink_box;
using testing::InkBox;
using testing::inked;
using testing::num;
using testing::TextScene;

TEST(FontShorthand, ReadsStyleSizeAndFirstFamily) {
  struct Case {
    const char* font;
    const char* family;
    float size;
    bool bold, italic, small_caps;
    const char* key;
  };
  // The last weight wins, so "bold 400" is not bold, but a later "normal" does not undo "bold".
  // Weight 600 already counts as bold, and oblique as italic. A comma inside quotes does not end
  // the family, and nested quotes are stripped while the apostrophe in It's stays. The key is the
  // lower-cased family, then bold, then italic; size and small caps are left out, so fonts
  // differing only in those share a chain.
  const Case cases[] = {
      {"bold 12px Serif Test", "Serif Test", 12, true, false, false, "serif test|true|false"},
      {"italic 600 10.5px 'Serif Test', serif", "Serif Test", 10.5f, true, true, false, "serif test|true|true"},
      {"+700 12px X", "X", 12, true, false, false, "x|true|false"},
      {"bold 400 12px X", "X", 12, false, false, false, "x|false|false"},
      {"400 bold normal 12px X", "X", 12, true, false, false, "x|true|false"},
      {"oblique bolder small-caps 1e1px X", "X", 10, true, true, true, "x|true|true"},
      {"\u3000 12px \"'Two Words'\" , Y", "Two Words", 12, false, false, false, "two words|false|false"},
      {"12px 'A, B', C", "A, B", 12, false, false, false, "a, b|false|false"},
      {"12px \"It's\"", "It's", 12, false, false, false, "it's|false|false"},
  };
  for (const Case& c : cases) {
    auto read = parse_font_shorthand(c.font);
    ASSERT_TRUE(read.ok()) << c.font << ": " << read.error();
    EXPECT_EQ(read->family, c.family) << c.font;
    EXPECT_EQ(read->size, c.size) << c.font;
    EXPECT_EQ(read->bold, c.bold) << c.font;
    EXPECT_EQ(read->italic, c.italic) << c.font;
    EXPECT_EQ(read->small_caps, c.small_caps) << c.font;
    EXPECT_EQ(read->chain_key, c.key) << c.font;
  }
}

TEST(FontShorthand, RefusesWithTheOffendingText) {
  // Tokens are read from left to right and the first bad one is reported, which is why "bold
  // lighter 1001" names lighter and not the weight. Units and keywords are case-sensitive. An
  // empty first family is an error even when another family follows it, and a size must be
  // positive and fit a float, which 1e39 does not.
  const std::pair<const char*, const char*> cases[] = {
      {"12px", "CSS font shorthand has no family: 12px"},
      {"12px '' , X", "CSS font shorthand has no family: 12px '' , X"},
      {"12pt X", "unsupported CSS font shorthand: 12pt X"},
      {"12PX X", "unsupported CSS font shorthand: 12PX X"},
      {"12px/1.5 X", "unsupported CSS font shorthand: 12px/1.5 X"},
      {"0px X", "unsupported CSS font size: 0px"},
      {"-2px X", "unsupported CSS font size: -2px"},
      {"px X", "unsupported CSS font size: px"},
      {"1e39px X", "unsupported CSS font size: 1e39px"},
      {"infpx X", "unsupported CSS font size: infpx"},
      {"lighter 12px X", "unsupported CSS font token: lighter"},
      {"Bold 12px X", "unsupported CSS font token: Bold"},
      {"+ 12px X", "unsupported CSS font token: +"},
      {"-700 12px X", "unsupported CSS font token: -700"},
      {"70000 12px X", "unsupported CSS font token: 70000"},
      {"1001 12px X", "unsupported CSS font weight: 1001"},
      {"0 12px X", "unsupported CSS font weight: 0"},
      {"bold lighter 1001 12px X", "unsupported CSS font token: lighter"},
  };
  for (const auto& [font, error] : cases) {
    auto read = parse_font_shorthand(font);
    ASSERT_FALSE(read.ok()) << font;
    EXPECT_EQ(read.error(), error) << font;
  }
}

TEST(FontShorthand, CacheStopsTakingEntriesAtItsBounds) {
  FontShorthandCache cache;
  // The 300 keys are all different, so the cache has to reach its entry limit and stay there.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(cache.get("12px F" + std::to_string(i)).ok());
  EXPECT_EQ(cache.size(), FontShorthandCache::kMaxEntries);
  // A full cache limits what is stored, not what is answered: the last font still reads correctly.
  auto late = cache.get("12px F299");
  ASSERT_TRUE(late.ok());
  EXPECT_EQ(late.value()->family, "F299");

  FontShorthandCache bytes;
  // Five bytes longer than the whole key allowance, so this font is parsed and returned but not
  // stored. The short one after it still fits, which leaves one entry of 10 bytes, the length of
  // "12px Short".
  const std::string long_font = "12px " + std::string(FontShorthandCache::kMaxKeyBytes, 'L');
  ASSERT_TRUE(bytes.get(long_font).ok());
  ASSERT_TRUE(bytes.get("12px Short").ok());
  EXPECT_EQ(bytes.size(), 1u);
  EXPECT_EQ(bytes.key_bytes(), 10u);
}

// The width of 0 is a placeholder for tests that neither scale nor rotate; a test of the extent
// box has to set its own.
display::TextRunPrimitive text_of(std::string text, double x, double baseline, std::string font) {
  display::TextRunPrimitive t;
  t.text = std::move(text);
  t.x = num(x);
  t.baselineY = num(baseline);
  t.width = num(0);
  t.font = std::move(font);
  t.color = "#000";
  return t;
}

Status<std::string> paint(TextScene& scene, const display::TextRunPrimitive& t,
                          const display::PrimitiveMetadata* metadata = nullptr) {
  return paint_text_kind(scene.context(), t, metadata);
}

TEST(TextPrimitive, PaintsWithTheChainOfFamilyBoldAndItalic) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  TextScene bold;
  bold.add_face(rects, "Serif Test", true);
  ASSERT_TRUE(paint(bold, text_of("a", 10, 30, "bold 10px Serif Test")).ok());
  // Left, top, right, bottom: at 10 px the glyph is 5 wide and 10 tall, standing on the baseline
  // at 30 from x = 10.
  EXPECT_EQ(ink_box(bold.page), (InkBox{10, 20, 15, 30}));

  TextScene regular;
  regular.add_face(rects, "Serif Test");
  // A bold request does not fall back to the regular face of the same family, since bold is part
  // of the key.
  auto missing = paint(regular, text_of("a", 10, 30, "bold 10px Serif Test"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "missing font chain for `serif test|true|false`");
  // Indexing alone inserts a chain without faces, which must give a different error from a missing
  // chain.
  regular.chains["serif test|true|false"];
  auto empty = paint(regular, text_of("a", 10, 30, "bold 10px Serif Test"));
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), "font chain `serif test|true|false` is empty");
}

TEST(TextPrimitive, RefusalsComeInTheirOrderAndAnEmptyTextReadsNothing) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*edit)(display::TextRunPrimitive&, display::PrimitiveMetadata&);
    const char* error;  // null: succeeds
  };
  // Several rows plant a second fault to pin down the order of the checks: shadow before outline,
  // outline before effect, font before x. The modernEffects row shows that a field which is merely
  // set is refused, whatever it holds. The last row breaks font, color and x together and still
  // succeeds, because empty text returns before any of them is read.
  const Case cases[] = {
      {"shadow", [](auto& t, auto&) { t.textShadow = std::string("x"), t.textOutline = true; },
       "unsupported text field: textShadow"},
      {"outline", [](auto& t, auto&) { t.textOutline = true, t.textEffect = std::string("x"); },
       "unsupported text field: textOutline"},
      {"emphasis", [](auto& t, auto&) { t.emphasisMark = std::string("dot"); },
       "unsupported text field: emphasisMark"},
      {"effect", [](auto& t, auto&) { t.textEffect = std::string("blink"); }, "unsupported text field: textEffect"},
      {"modern", [](auto&, auto& m) { m.modernEffects = json::Value(); }, "unsupported text field: modernEffects"},
      {"smallCaps", [](auto& t, auto&) { t.smallCaps = true; }, "unsupported text field: smallCaps"},
      {"small-caps", [](auto& t, auto&) { t.font = "small-caps 10px Rects"; }, "unsupported text field: smallCaps"},
      {"font before x", [](auto& t, auto&) { t.font = "10px", t.x = num(1e39); },
       "CSS font shorthand has no family: 10px"},
      {"x", [](auto& t, auto&) { t.x = num(1e39); }, "display-list number is outside the raster coordinate range"},
      {"color", [](auto& t, auto&) { t.color = "#12"; }, "bad color: #12"},
      {"empty", [](auto& t, auto&) { t.text.clear(), t.font = "12pt", t.color = "?", t.x = num(1e39); }, nullptr},
  };
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  for (const Case& c : cases) {
    TextScene scene;
    scene.add_face(rects, "Rects");
    auto t = text_of("a", 10, 30, "10px Rects");
    display::PrimitiveMetadata metadata;
    c.edit(t, metadata);
    auto painted = paint(scene, t, &metadata);
    if (!c.error) {
      EXPECT_TRUE(painted.ok()) << c.name;
      // Empty text must not use up glyph budget either.
      EXPECT_EQ(scene.budget.painted_glyphs(), 0u) << c.name;
      continue;
    }
    ASSERT_FALSE(painted.ok()) << c.name;
    EXPECT_EQ(painted.error(), c.error) << c.name;
  }
}

// Columns 0..99 of a page where a glyph of rects.ttf at 10 px starts, by its ink: 'a' 10 tall,
// 'b' 5 tall, 'x' (rects_x.ttf) 5 tall and 5 wide. The reading assumes glyphs 5 px wide whose
// pens fall on whole pixels.
std::string glyph_starts(const Surface& page) {
  std::string out;
  for (uint32_t x = 0; x < 100; ++x) {
    // Row 29 lies just above the baseline at 30, where all these glyphs have ink, so a start is an
    // inked column with a blank one to its left. The x > 0 test keeps the unsigned x - 1 from
    // wrapping.
    if (!inked(page, x, 29) || (x > 0 && inked(page, x - 1, 29))) continue;
    // Row 21 is inside a 10 px tall glyph, which spans rows 20 to 29, but above a 5 px tall one,
    // which begins at row 25. An 'x' therefore also reads as "b".
    out += std::to_string(x) + (inked(page, x, 21) ? "a" : "b") + " ";
  }
  return out;
}

TEST(TextPrimitive, PenAddsLetterAndWordSpacingAndRunsRightToLeft) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  QMD_FONT_FIXTURE(rects_x, "rects_x.ttf");
  struct Case {
    const char* name;
    const char* text;
    double letter = 0, word = 0;
    bool rtl = false;
    const char* starts;
  };
  // Each glyph, the space included, advances 10 px. With letter spacing 2, "axb" starts at 10, 22
  // and 34, so spacing also applies where the face changes. With word spacing 5, "a b" puts b at
  // 10 + 10 + 10 + 5 = 35, while a no-break space leaves it at 30. In the last row the "b" at 10
  // is the x.
  const Case cases[] = {
      {"plain", "ab", 0, 0, false, "10a 20b "},
      {"letter spacing", "ab", 2, 0, false, "10a 22b "},
      {"letter spacing between face runs", "axb", 2, 0, false, "10a 22b 34b "},
      {"word spacing after a space", "a b", 0, 5, false, "10a 35b "},
      {"no word spacing after a no-break space", "a\u00A0b", 0, 5, false, "10a 30b "},
      {"rtl paints the last run first", "ax", 0, 0, true, "10b 20a "},
  };
  for (const Case& c : cases) {
    TextScene scene;
    scene.add_face(rects, "Rects");
    // Same family, so this face joins the same chain as a fallback: 'x' comes from here, and
    // mixing it with 'a' or 'b' splits the text into runs.
    scene.add_face(rects_x, "Rects");
    auto t = text_of(c.text, 10, 30, "10px Rects");
    // A zero leaves the field unset, so the plain row runs with no spacing given at all.
    if (c.letter) t.letterSpacing = num(c.letter);
    if (c.word) t.wordSpacing = num(c.word);
    if (c.rtl) t.rtl = true;
    ASSERT_TRUE(paint(scene, t).ok()) << c.name;
    EXPECT_EQ(glyph_starts(scene.page), c.starts) << c.name;
  }
}

TEST(TextPrimitive, ExtentBoxIsThePrimitivesWidthAndTheFontSize) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  TextScene scene;
  scene.add_face(rects, "Rects");
  auto t = text_of("ab", 10, 30, "10px Rects");
  t.width = num(40);
  t.horizontalScale = num(50);
  ASSERT_TRUE(paint(scene, t).ok());
  // a at [10, 12.5), b at [15, 17.5): halved towards the box's left edge, the text's x.
  EXPECT_EQ(ink_box(scene.page), (InkBox{10, 20, 18, 30}));
  // Column 12 is half covered by a, and column 13 is blank only if a really was narrowed from 5 px
  // to 2.5.
  EXPECT_FALSE(inked(scene.page, 13, 29));

  // Old ink would widen the next ink box, and a leftover scale would mix with the rotation, so
  // both are reset first.
  scene.clear();
  t.horizontalScale = {};
  t.rotationDeg = num(180);
  ASSERT_TRUE(paint(scene, t).ok());
  // Half a turn about (30, 28), the middle of the box (10, 22, 40, 12).
  EXPECT_EQ(ink_box(scene.page), (InkBox{35, 26, 50, 36}));
  EXPECT_TRUE(inked(scene.page, 47, 34));   // a, upside down at the right
  EXPECT_FALSE(inked(scene.page, 37, 34));  // b is half as tall
}

TEST(TextPrimitive, UnmappedCharacterPaintsTheLastFacesNotdef) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  QMD_FONT_FIXTURE(rects_x, "rects_x.ttf");
  TextScene text, run;
  text.add_face(rects, "Rects");
  text.add_face(rects_x, "Rects");
  ASSERT_TRUE(paint(text, text_of("\u4E00", 10, 30, "10px Rects")).ok());
  run.add_face(rects, "Rects");
  // The local scene called text does not hide the namespace here, because a name before :: is
  // looked up among namespaces and types only.
  const text::FontId last = run.add_face(rects_x, "Rects");
  display::GlyphRunPrimitive notdef;
  notdef.fontId = last, notdef.size = 10, notdef.color = "#000";
  // Glyph 0 is the notdef glyph; it is placed by hand at the pen position and size that the text
  // above uses.
  notdef.glyphs.push_back(display::PlacedGlyph{0, 10, 30, 0, 10, {}, {}});
  ASSERT_TRUE(paint_glyph_run(run.context(), notdef, nullptr).ok());
  // Two blank pages would also compare equal, so there must be ink before the comparison means
  // anything.
  ASSERT_TRUE(ink_box(text.page));
  EXPECT_EQ(text.page.rgba_bytes(), run.page.rgba_bytes());
}

TEST(TextPrimitive, AllCapsPaintsTheFullUpperCaseAndCountsIt) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  TextScene scene;
  scene.add_face(rects, "Rects");
  auto t = text_of("straße", 10, 30, "10px Rects");
  t.allCaps = true;
  // Upper-casing turns ß into SS, so six characters become the seven of STRASSE. The count taken
  // ahead of painting has to agree with what painting charges, or a budget check based on it would
  // be wrong.
  EXPECT_EQ(count_text_glyphs(t), 7u);
  ASSERT_TRUE(paint(scene, t).ok());
  EXPECT_EQ(scene.budget.painted_glyphs(), 7u);
  t.allCaps = false;
  EXPECT_EQ(count_text_glyphs(t), 6u);
}

TEST(TextPrimitive, GlyphBudgetRefusesAPageOfAMillionAndOneCharacters) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  TextScene scene;
  scene.add_face(rects, "Rects");
  // One glyph over the limit. The zero cache misses below show that the refusal comes before any
  // shaping, so an oversized text costs no shaping work.
  auto refused = paint(scene, text_of(std::string(1000001, 'a'), 10, 30, "10px Rects"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "page exceeds the 1000000 painted glyph budget");
  EXPECT_EQ(scene.fonts.shape_cache().counters().misses, 0u);
  EXPECT_FALSE(ink_box(scene.page));
}

// Size, font, position and face are left unset, so the values of the text primitive apply unless a
// case overrides them.
display::LeaderGlyphMetadata leader(const char* glyph, uint64_t count, double advance) {
  display::LeaderGlyphMetadata l;
  l.glyph = glyph;
  l.count = count;
  l.advance = num(advance);
  return l;
}

TEST(TextPrimitive, LeaderGlyphsPaintInsteadOfTheText) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  struct Case {
    const char* name;
    display::LeaderGlyphMetadata leaders;
    const char* font = "10px Rects";
    // No value means that the page must stay blank.
    std::optional<InkBox> ink;
    uint64_t counted;
    const char* error = nullptr;
  };
  auto sized = [](display::LeaderGlyphMetadata l, double size) {
    l.size = num(size);
    return l;
  };
  auto with_face = [](display::LeaderGlyphMetadata l) {
    // Relies on the first face added to a scene having id 0.
    l.fontId = 0;
    return l;
  };
  auto moved = [](display::LeaderGlyphMetadata l) {
    // The text itself sits at (10, 30), so ink at x = 50 on baseline 40 proves that the leader's
    // own position is used.
    l.x = num(50), l.baselineY = num(40), l.rtl = true;
    return l;
  };
  // Ten copies end at 10 + 9 × 4 + 2 = 48. A zero count or an empty glyph falls back to the text,
  // but a zero advance does not: nothing is painted, yet "bb" three times still counts 6. The
  // right-to-left row runs rightwards from its x all the same, ending at 50 + 4 + 2 = 56. With a
  // fontId the unknown family goes unnoticed, though its 10px still sets the size.
  const Case cases[] = {
      // b at 4 px is 2 wide and 2 tall; ten copies from x = 10, 4 apart.
      {"ten copies", sized(leader("b", 10, 4), 4), "10px Rects", InkBox{10, 28, 48, 30}, 10},
      {"count 0 paints the text", leader("b", 0, 4), "10px Rects", InkBox{10, 20, 15, 30}, 1},
      {"empty glyph paints the text", leader("", 3, 4), "10px Rects", InkBox{10, 20, 15, 30}, 1},
      {"advance 0 paints nothing but counts", leader("bb", 3, 0), "10px Rects", std::nullopt, 6},
      {"own position, right to left", sized(moved(leader("b", 2, 4)), 4), "10px Rects", InkBox{50, 38, 56, 40}, 2},
      {"fontId needs no chain", with_face(leader("b", 1, 4)), "10px Nowhere", InkBox{10, 25, 15, 30}, 1},
      {"no chain for the leader font", [] {
         // The leader's own font replaces the family in the key. It is lower-cased but keeps its
         // leading space, so it misses the chain registered for Rects.
         auto l = leader("b", 1, 4);
         l.font = " Rects";
         return l;
       }(), "10px Rects", std::nullopt, 1, "missing font chain for ` rects|false|false`"},
      {"size 0", sized(leader("b", 1, 4), 0), "10px Rects", std::nullopt, 1, "leader glyph size must be positive"},
  };
  for (const Case& c : cases) {
    TextScene scene;
    scene.add_face(rects, "Rects");
    auto t = text_of("a", 10, 30, c.font);
    display::PrimitiveMetadata metadata;
    metadata.leaderGlyphs = c.leaders;
    auto painted = paint(scene, t, &metadata);
    if (c.error) {
      ASSERT_FALSE(painted.ok()) << c.name;
      EXPECT_EQ(painted.error(), c.error) << c.name;
      // Failing cases end here, so their ink and counted values are not checked.
      continue;
    }
    ASSERT_TRUE(painted.ok()) << c.name << ": " << painted.error();
    EXPECT_EQ(ink_box(scene.page), c.ink) << c.name;
    EXPECT_EQ(scene.budget.painted_glyphs(), c.counted) << c.name;
  }
}

TEST(TextPrimitive, LeaderCopiesSitAdvanceApart) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  TextScene scene;
  scene.add_face(rects, "Rects");
  display::PrimitiveMetadata metadata;
  metadata.leaderGlyphs = leader("b", 10, 4);
  // At 4 px a copy is 2 px wide, which leaves a 2 px gap before the next one.
  metadata.leaderGlyphs->size = num(4);
  ASSERT_TRUE(paint(scene, text_of("aaaa", 10, 30, "10px Rects"), &metadata).ok());
  for (uint32_t i = 0; i < 10; ++i) {
    EXPECT_TRUE(inked(scene.page, 10 + 4 * i, 29)) << i;
    // An ink box would not notice filled gaps. Column 12 also shows that "aaaa" was not painted,
    // since its first glyph would cover columns 10 to 14.
    EXPECT_FALSE(inked(scene.page, 12 + 4 * i, 29)) << i;
  }
}

// DejaVu Sans through the real shaper.
struct DejaVu {
  // Empty when the font is not installed; the test then skips instead of failing.
  std::optional<std::string> bytes = test::dejavu_sans();
};

float advance_of(const text::FontStore& store, std::string_view letter, float size) {
  auto shaped = text::shape_text(store, 0, letter, {}, size, text::RunDirection::LeftToRight, std::nullopt);
  // Reads the first glyph only, so the letter has to shape to a single glyph, and it uses the face
  // with id 0.
  return shaped.value().at(0).x_advance;
}

TEST(TextShaping, RightToLeftScriptsAndLigaturesPaintAsShaped) {
  DejaVu dejavu;
  if (!dejavu.bytes) GTEST_SKIP() << "DejaVu Sans is not installed";
  // Paints the given texts on a fresh page and returns its bytes, so two ways of placing the same
  // glyphs can be compared exactly. EXPECT is used inside because ASSERT needs a function
  // returning void.
  const auto painted = [&](std::initializer_list<std::pair<const char*, float>> texts, bool rtl) {
    TextScene scene(120, 40);
    scene.add_face(*dejavu.bytes, "DejaVu Sans");
    for (const auto& [text, x] : texts) {
      auto t = text_of(text, x, 30, "20px DejaVu Sans");
      t.rtl = rtl;
      EXPECT_TRUE(paint(scene, t).ok()) << text;
    }
    // Guards the comparisons against two pages that match only because both are blank.
    EXPECT_TRUE(ink_box(scene.page)) << texts.begin()->first;
    return scene.page.rgba_bytes();
  };
  // Never painted on; it only supplies advances for placing the second letter by hand.
  TextScene measure;
  measure.add_face(*dejavu.bytes, "DejaVu Sans");
  // Hebrew: shin (first in logical order) ends up right of lamed.
  const float lamed = advance_of(measure.fonts, "\u05DC", 20);
  // The expected page uses separate left-to-right texts of one letter each, so it does not depend
  // on the reordering being tested.
  EXPECT_EQ(painted({{"\u05E9\u05DC", 10}}, true), painted({{"\u05DC", 10}, {"\u05E9", 10 + lamed}}, false));
  // Arabic: two behs joined, the initial form on the right, the final on the left.
  EXPECT_EQ(painted({{"\u0628\u0628", 10}}, true), painted({{"\uFE90\uFE91", 10}}, false));
  // "fi" is the ligature's one glyph.
  EXPECT_EQ(painted({{"fi", 10}}, false), painted({{"\uFB01", 10}}, false));
  // Without this check the line above could pass even if no ligature formed and both sides merely
  // showed f and i.
  EXPECT_NE(painted({{"fi", 10}}, false), painted({{"f", 10}, {"i", 10 + advance_of(measure.fonts, "f", 20)}}, false));
}

}  // namespace
}  // namespace qmd::raster::text_painting_test
