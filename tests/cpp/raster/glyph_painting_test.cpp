/*
 * Paints glyph runs into a small scene and checks the inked box, the pixels and the error texts,
 * then tests the outline cache by itself. A run is charged to the glyph budget, its outlines are
 * read through the cache, and each glyph is placed from its pen position, size, stretch and
 * rotation. The clip tests go through the wrapper that applies a paint clip, and check both the
 * visible columns and the bytes charged for the clip's mask. Most tests use a font of plain
 * rectangles so that the expected boxes can be worked out by hand.
 */
#include "raster/glyph_painting.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "text/font_fixture_files.hpp"
#include "text_scene.hpp"

namespace qmd::raster::glyph_painting_test {
namespace {

using testing::ink_box;
using testing::InkBox;
using testing::inked;
using testing::num;
using testing::Rgba;
using testing::TextScene;

// Glyph ids of rects.ttf: .notdef, space, a (half an em wide, an em tall), b (half by half).
constexpr uint32_t kSpace = 1, kA = 2, kB = 3;

// Fields left alone keep their defaults, so a test sets only what it is about.
display::GlyphRunPrimitive run_of(text::FontId font, double size, std::initializer_list<display::PlacedGlyph> glyphs) {
  display::GlyphRunPrimitive run;
  run.fontId = font;
  run.size = size;
  run.color = "#000";
  run.glyphs = glyphs;
  return run;
}

// The advance does not move the next glyph, which has its own position; it counts towards the
// run's extent, used when stretching or turning.
display::PlacedGlyph at(uint32_t id, double x, double y, double advance = 10) {
  display::PlacedGlyph g;
  g.id = id, g.x = x, g.y = y, g.advance = advance;
  return g;
}

TEST(GlyphRun, PlacesEachGlyphAtItsPenOnTheBaselineScaledBySize) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  TextScene scene;
  const text::FontId font = scene.add_face(rects, "Rects");
  ASSERT_TRUE(paint_glyph_run(scene.context(), run_of(font, 10, {at(kA, 20, 30), at(kB, 40, 30)}), nullptr).ok());
  EXPECT_EQ(ink_box(scene.page, 0, 35), (InkBox{20, 20, 25, 30}));  // 500 × 1000 units at 10 / 1000
  // b is half an em each way, so at size 10 it covers 5 × 5 px up from the baseline at y = 30.
  EXPECT_EQ(ink_box(scene.page, 35), (InkBox{40, 25, 45, 30}));
  EXPECT_EQ(scene.page.pixel(22, 25), testing::kBlack);
}

TEST(GlyphRun, HorizontalScaleStretchesFromTheLeftEdgeAndRotationTurnsClockwise) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  TextScene scene;
  const text::FontId font = scene.add_face(rects, "Rects");
  // Pens at 20 and 30 with advances of 10 make an extent of 20 to 40. Stretching maps x to 20 + (x
  // - 20) / 2, so the second pen moves from 30 to 25.
  auto halved = run_of(font, 10, {at(kA, 20, 30), at(kA, 30, 30)});
  halved.horizontalScale = num(50);
  ASSERT_TRUE(paint_glyph_run(scene.context(), halved, nullptr).ok());
  // a at [20, 22.5) and [25, 27.5): the extent box [20, 40) halved towards 20.
  EXPECT_EQ(ink_box(scene.page), (InkBox{20, 20, 28, 30}));
  // Column 23 lies in the gap between 22.5 and 25, which shows that the glyphs themselves were
  // narrowed and not only their pens.
  EXPECT_FALSE(inked(scene.page, 23, 25));
  EXPECT_EQ(scene.page.pixel(21, 25), testing::kBlack);

  scene.clear();
  auto turned = run_of(font, 10, {at(kA, 20, 30)});
  turned.rotationDeg = num(90);
  ASSERT_TRUE(paint_glyph_run(scene.context(), turned, nullptr).ok());
  // The box (20, 22, 10, 12) turns about (25, 28): the upright bar [20, 25) × [20, 30) lies down
  // with its top to the right.
  EXPECT_EQ(ink_box(scene.page), (InkBox{23, 23, 33, 28}));
}

TEST(GlyphRun, FailsWithItsTexts) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  struct Case {
    const char* name;
    // Each edit breaks one thing in an otherwise valid run or its metadata. The lambdas capture
    // nothing, so they convert to this plain function pointer.
    void (*edit)(display::GlyphRunPrimitive&, display::PrimitiveMetadata&);
    const char* error;
  };
  // Size 3.5e38 is finite as a double but too large for a float, so it fails like infinity. Glyph
  // 65536 is beyond the range an outline id may have, while 99 is within it but absent from this
  // font, hence two different texts.
  const Case cases[] = {
      {"allCaps", [](auto& r, auto&) { r.allCaps = true; }, "unsupported glyphRun field: allCaps"},
      {"smallCaps", [](auto& r, auto&) { r.smallCaps = true; }, "unsupported glyphRun field: smallCaps"},
      {"shadow", [](auto& r, auto&) { r.textShadow = std::string("x"); }, "unsupported glyphRun field: textShadow"},
      {"outline", [](auto& r, auto&) { r.textOutline = true; }, "unsupported glyphRun field: textOutline"},
      {"emphasis", [](auto& r, auto&) { r.emphasisMark = std::string("dot"); },
       "unsupported glyphRun field: emphasisMark"},
      {"effect", [](auto& r, auto&) { r.textEffect = std::string("blink"); }, "unsupported glyphRun field: textEffect"},
      {"modern", [](auto&, auto& m) { m.modernEffects = json::Value(); }, "unsupported glyphRun field: modernEffects"},
      {"size 0", [](auto& r, auto&) { r.size = 0; }, "glyph run size must be finite and positive"},
      {"size < 0", [](auto& r, auto&) { r.size = -3; }, "glyph run size must be finite and positive"},
      {"size inf", [](auto& r, auto&) { r.size = std::numeric_limits<double>::infinity(); },
       "glyph run size must be finite and positive"},
      {"size nan", [](auto& r, auto&) { r.size = std::nan(""); }, "glyph run size must be finite and positive"},
      {"size > f32", [](auto& r, auto&) { r.size = 3.5e38; },
       "glyph run size must be finite and positive"},
      {"x", [](auto& r, auto&) { r.glyphs[1].x = 1e39; }, "glyph x is outside the raster coordinate range"},
      {"advance", [](auto& r, auto&) { r.glyphs[1].advance = -1e39; },
       "glyph advance is outside the raster coordinate range"},
      {"y", [](auto& r, auto&) { r.glyphs[0].y = std::numeric_limits<double>::infinity(); },
       "glyph y is outside the raster coordinate range"},
      {"scale 0", [](auto& r, auto&) { r.horizontalScale = num(0); }, "horizontalScale must be positive"},
      {"rotation", [](auto& r, auto&) { r.rotationDeg = num(1e39); },
       "display-list number is outside the raster coordinate range"},
      {"color", [](auto& r, auto&) { r.color = "nope"; }, "bad color: nope"},
      {"glyph 65536", [](auto& r, auto&) { r.glyphs[1].id = 65536; }, "glyph id 65536 exceeds the font outline range"},
      {"glyph 99", [](auto& r, auto&) { r.glyphs[1].id = 99; }, "glyph id 99 out of range for this font"},
      {"font id", [](auto& r, auto&) { r.fontId = 7; }, "unknown FontId for this FontStore"},
  };
  for (const Case& c : cases) {
    // A new scene for each case keeps budget charges and cached outlines from one failure out of
    // the next.
    TextScene scene;
    const text::FontId font = scene.add_face(rects, "Rects");
    // Two glyphs let a case spoil the second while the first stays valid, so the checks have to
    // reach past the first.
    auto run = run_of(font, 10, {at(kA, 20, 30), at(kB, 30, 30)});
    display::PrimitiveMetadata metadata;
    c.edit(run, metadata);
    auto painted = paint_glyph_run(scene.context(), run, &metadata);
    ASSERT_FALSE(painted.ok()) << c.name;
    EXPECT_EQ(painted.error(), c.error) << c.name;
  }
}

TEST(GlyphRun, EmptyRunSkipsItsSizeAndFallbackFontIsNotRead) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  TextScene scene;
  const text::FontId font = scene.add_face(rects, "Rects");
  display::PrimitiveMetadata metadata;
  metadata.fallbackFont = std::string("Elsewhere");
  // With no glyphs the size of -1 is not an error, although the same run with a glyph would be
  // refused.
  EXPECT_TRUE(paint_glyph_run(scene.context(), run_of(font, -1, {}), &metadata).ok());
  auto run = run_of(font, 10, {at(kA, 20, 30)});
  // Neither the text nor the right-to-left flag moves the glyph: the ids and positions alone
  // decide the ink, as the unchanged box shows.
  run.text = "ignored";
  run.rtl = true;
  ASSERT_TRUE(paint_glyph_run(scene.context(), run, &metadata).ok());
  EXPECT_EQ(ink_box(scene.page), (InkBox{20, 20, 25, 30}));
}

TEST(GlyphRun, GlyphBudgetRefusesTheRunBeforeAnyGlyphIsRead) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  TextScene scene;
  const text::FontId font = scene.add_face(rects, "Rects");
  // This leaves room for one glyph. The run of two is refused as a whole, so not even its first
  // glyph is read or painted.
  ASSERT_TRUE(scene.budget.charge_painted_glyphs(kMaxPaintedGlyphs - 1).ok());
  auto painted = paint_glyph_run(scene.context(), run_of(font, 10, {at(kA, 20, 30), at(kA, 40, 30)}), nullptr);
  ASSERT_FALSE(painted.ok());
  EXPECT_EQ(painted.error(), "page exceeds the 1000000 painted glyph budget");
  EXPECT_EQ(scene.outlines.reads(), 0u);
  EXPECT_FALSE(ink_box(scene.page));
}

TEST(GlyphOutlines, SpaceIsKeptWithoutAPathAndPaintsNothingAgain) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  TextScene scene;
  const text::FontId font = scene.add_face(rects, "Rects");
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(paint_glyph_run(scene.context(), run_of(font, 10, {at(kSpace, 20, 30)}), nullptr).ok());
  }
  // The second paint was answered from the cache. An entry without a path still counts as known,
  // otherwise each space would be read from the font again.
  EXPECT_EQ(scene.outlines.reads(), 1u);
  EXPECT_TRUE(scene.outlines.contains(font, kSpace));
  EXPECT_FALSE(ink_box(scene.page));
}

TEST(GlyphOutlines, FirstInFirstOutAtTheEntryBound) {
  const auto dejavu = test::dejavu_sans();
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  text::FontStore store;
  const text::FontId first = store.register_face(*dejavu).value();
  // Registering the same file twice gives two ids, whose outlines are separate entries. One face
  // alone may have too few glyphs to fill the cache.
  const text::FontId second = store.register_face(*dejavu).value();
  const uint32_t glyphs = store.find_face(first)->glyph_count();
  ASSERT_GT(2 * glyphs, GlyphOutlineCache::kMaxEntries);
  GlyphOutlineCache cache;
  // The bound is inclusive, so one outline more than the cache holds is requested and exactly the
  // first one has to leave.
  for (uint32_t n = 0; n <= GlyphOutlineCache::kMaxEntries; ++n) {
    const text::FontId face = n < glyphs ? first : second;
    ASSERT_TRUE(cache.outline(store, face, n < glyphs ? n : n - glyphs).ok()) << n;
  }
  EXPECT_EQ(cache.size(), GlyphOutlineCache::kMaxEntries);
  EXPECT_FALSE(cache.contains(first, 0));
  EXPECT_TRUE(cache.contains(first, 1));
  const uint64_t reads = cache.reads();
  ASSERT_TRUE(cache.outline(store, first, 0).ok());
  EXPECT_EQ(cache.reads(), reads + 1);
  // Reading glyph 0 again made it the newest entry, which pushed out glyph 1, by then the oldest.
  EXPECT_FALSE(cache.contains(first, 1));  // the oldest left in its place
}

TEST(GlyphOutlines, RefusesTheGlyphsOfAnotherStore) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  text::FontStore one, other;
  ASSERT_TRUE(one.register_face(rects).ok());
  // Both stores give their first face the id 0, so the id alone cannot tell their glyphs apart.
  // The first successful outline ties the cache to its store, and a request from the other is
  // refused rather than answered with the wrong glyph.
  ASSERT_TRUE(other.register_face(rects).ok());
  GlyphOutlineCache cache;
  ASSERT_TRUE(cache.outline(one, 0, kA).ok());
  auto refused = cache.outline(other, 0, kA);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "glyph cache is bound to another font store");
  EXPECT_EQ(cache.bound_store(), one.store_id());
}

TEST(GlyphOutlines, FailedGlyphsAreNotKept) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  text::FontStore store;
  ASSERT_TRUE(store.register_face(rects).ok());
  GlyphOutlineCache cache;
  // The font's glyphs are numbered 0 to 3, so 4 does not exist; the next line asks for a face that
  // was never registered.
  EXPECT_FALSE(cache.outline(store, 0, 4).ok());
  EXPECT_FALSE(cache.outline(store, 3, 0).ok());
  EXPECT_EQ(cache.size(), 0u);
  // A failed request does not bind the cache, which stays free to serve whichever store succeeds
  // first.
  EXPECT_FALSE(cache.bound_store());
}

TEST(GlyphOutlines, HugeOutlinesLeaveOldestFirstPastTheByteBound) {
  QMD_FONT_FIXTURE(many, "many_points.ttf");  // glyphs 2 to 131: 60,000 points each, 64 kB in all
  text::FontStore store;
  ASSERT_TRUE(store.register_face(many).ok());
  GlyphOutlineCache cache;
  for (uint32_t glyph = 2; glyph < 132; ++glyph) ASSERT_TRUE(cache.outline(store, 0, glyph).ok()) << glyph;
  EXPECT_LE(cache.path_bytes(), GlyphOutlineCache::kMaxPathBytes);
  // Less than 600,000 bytes stay unused, so outlines leave only as far as needed and the cache is
  // not emptied at the bound.
  EXPECT_GT(cache.path_bytes(), GlyphOutlineCache::kMaxPathBytes - 600000);
  EXPECT_LT(cache.size(), 130u);
  EXPECT_FALSE(cache.contains(0, 2));
  EXPECT_TRUE(cache.contains(0, 131));
}

// A page-wide wall of a glyphs, 60 px tall, through `clip`.
struct ClipCase {
  TextScene scene{120, 60};
  text::FontId font = 0;
  explicit ClipCase(const std::string& rects) { font = scene.add_face(rects, "Rects"); }
  Status<std::string> paint(TextPaintContext context, std::optional<display::ClipRect> clip) {
    // At size 120 the glyph a is 60 px wide and 120 px tall, so pens at 0 and 60 cover all 120
    // columns. From the baseline at 60 the glyphs reach above the page's top, and every pixel is
    // inked unless a clip hides it.
    auto run = run_of(font, 120, {at(kA, 0, 60), at(kA, 60, 60)});
    if (clip) run.paintClip = *clip;
    return paint_glyph_run_kind(context, run, nullptr);
  }
};

// The default y of 50 and height of 1 would leave a single row if the clip acted vertically, so
// any full-height result shows that only x and w count.
display::ClipRect clip_rect(double x, double w, double y = 50, double h = 1) {
  return display::ClipRect{num(x), num(y), num(w), num(h)};
}

TEST(TextPaintClip, ShowsOnlyItsColumnsAtEveryHeight) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  ClipCase c(rects);
  ASSERT_TRUE(c.paint(c.scene.context(), clip_rect(10, 20)).ok());
  EXPECT_EQ(ink_box(c.scene.page), (InkBox{10, 0, 30, 60}));
  // The clip's mask costs one byte per pixel of the 120 × 60 page.
  EXPECT_EQ(c.scene.budget.used(), 120u * 60u);

  ClipCase half(rects);
  ASSERT_TRUE(half.paint(half.scene.context(), clip_rect(10.5, 20)).ok());
  // The range 10.5 to 30.5 covers half of pixel 10 and half of pixel 30, and half coverage of
  // black over white gives 127.
  EXPECT_EQ(half.scene.page.pixel(10, 5), (Rgba{127, 127, 127, 255}));
  EXPECT_EQ(half.scene.page.pixel(30, 5), (Rgba{127, 127, 127, 255}));
  EXPECT_EQ(half.scene.page.pixel(20, 5), testing::kBlack);
}

TEST(TextPaintClip, RangeLeftOfThePagePaintsNothingAndIsCharged) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  ClipCase c(rects);
  TextPaintContext context = c.scene.context();
  // Stands for mask bytes already in use when the clip is reached; the clip's own 7,200 are added
  // to them before the peak is charged.
  context.crop_mask_bytes = 1000;
  ASSERT_TRUE(c.paint(context, clip_rect(-50, 20)).ok());
  EXPECT_FALSE(ink_box(c.scene.page));
  EXPECT_EQ(c.scene.budget.used(), 1000u + 120u * 60u);
  // A second clip at the same level costs nothing more.
  ASSERT_TRUE(c.paint(context, clip_rect(0, -5)).ok());
  EXPECT_EQ(c.scene.budget.used(), 1000u + 120u * 60u);
  EXPECT_FALSE(ink_box(c.scene.page));
}

TEST(TextPaintClip, UnderAClipGroupShiftsByTheOriginAndMultipliesTheMasks) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  ClipCase c(rects);
  Mask group(120, 60);  // half coverage above row 30, full below
  for (uint32_t y = 0; y < 60; ++y)
    for (uint32_t x = 0; x < 120; ++x) group.row(y)[x] = y < 30 ? 128 : 255;
  TextPaintContext context = c.scene.context();
  // The shift of -5 moves the clip along with the glyphs, so columns 10 to 30 appear at 5 to 25.
  context.transform = Transform::translate(-5, 0);
  context.mask = &group;
  ASSERT_TRUE(c.paint(context, clip_rect(10, 20)).ok());
  EXPECT_EQ(ink_box(c.scene.page), (InkBox{5, 0, 25, 60}));
  // Inside the columns the clip has full coverage, so the group's 128 decides the pixel: 255 - 128
  // = 127 here, and full black below row 30.
  EXPECT_EQ(c.scene.page.pixel(10, 10), (Rgba{127, 127, 127, 255}));
  EXPECT_EQ(c.scene.page.pixel(10, 40), testing::kBlack);
}

TEST(TextPaintClip, WorkBudgetAndNumberFailures) {
  QMD_FONT_FIXTURE(rects, "rects.ttf");
  ClipCase c(rects);
  TextPaintContext context = c.scene.context();
  // The bytes already in use equal the whole limit of a page this small, so the clip's own mask
  // takes the sum past it.
  context.crop_mask_bytes = kMinWorkLimit;
  auto over = c.paint(context, clip_rect(10, 20));
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), "page exceeds its 33554432 byte render work budget");
  // The default context has room for the mask, so this failure comes from the number itself: 1e39
  // does not fit a float.
  auto far = c.paint(c.scene.context(), clip_rect(1e39, 20));
  ASSERT_FALSE(far.ok());
  EXPECT_EQ(far.error(), "display-list number is outside the raster coordinate range");
}

}  // namespace
}  // namespace qmd::raster::glyph_painting_test
