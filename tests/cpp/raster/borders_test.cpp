/*
 * Checks border geometry as plain numbers, then paints on small white surfaces and reads pixels
 * back. The line helper feeds single segments to paint_border_line, while the page, image and
 * revision tests call their own painters. A RenderBudget is passed by reference and adds up over
 * calls, so the used() checks depend on the draws before them. Errors are compared as whole
 * strings.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "pixels.hpp"
#include "raster/borders.hpp"

namespace qmd::raster::borders_test {
namespace {

using display::BorderLineStyle;
using testing::kBlack;
using testing::kWhite;
using testing::Rgba;
using testing::white_page;

Status<std::string> line(Surface& page, RenderBudget& budget, BorderLineStyle style, float width, Segment segment,
                         std::optional<std::string_view> secondary = std::nullopt,
                         std::optional<std::span<const float>> custom = std::nullopt) {
  return paint_border_line({page, segment, "#000000", style, width, 1, secondary, custom, {}, nullptr, budget});
}

// y = 10 is the boundary between pixel rows 9 and 10, so a line of width 2 fills exactly those two
// rows with no partly covered pixels.
const Segment kAcross{{0, 10}, {40, 10}};

TEST(BorderLine, DashPatternsOfTheDashedStyles) {
  using Dash = std::optional<std::vector<float>>;
  EXPECT_EQ(border_dash_pattern(BorderLineStyle::dotted, 0.5f), Dash({1, 1}));
  EXPECT_EQ(border_dash_pattern(BorderLineStyle::dashed, 0.5f), Dash({2, 2}));
  EXPECT_EQ(border_dash_pattern(BorderLineStyle::dashDot, 2), Dash({8, 3, 2, 3}));
  EXPECT_EQ(border_dash_pattern(BorderLineStyle::dashDotDot, 2), Dash({8, 3, 2, 3, 2, 3}));
  EXPECT_EQ(border_dash_pattern(BorderLineStyle::solid, 2), Dash());
  EXPECT_EQ(border_dash_pattern(BorderLineStyle::double_, 2), Dash());
}

TEST(BorderLine, CompoundLinesAndTheTwoLinesOfADoubleBorder) {
  using Lines = std::vector<OffsetLine>;
  // Each pair is the offset of a line's centre from the segment, then its width. At width 3 the
  // two lines cover -2 to -1 and 1 to 2, so the whole is 4 across, wider than the nominal width.
  EXPECT_EQ(compound_border_lines(BorderLineStyle::double_, 3), (Lines{{-1.5f, 1}, {1.5f, 1}}));
  EXPECT_EQ(compound_border_lines(BorderLineStyle::double_, 1), (Lines{{-0.5f, 0.5f}, {0.5f, 0.5f}}));
  EXPECT_EQ(compound_border_lines(BorderLineStyle::triple, 3), (Lines{{-3, 1}, {0, 1}, {3, 1}}));
  EXPECT_EQ(compound_border_lines(BorderLineStyle::thinThick, 2), (Lines{{-0.9f, 0.5f}, {0.6f, 1.1f}}));
  EXPECT_EQ(compound_border_lines(BorderLineStyle::thickThin, 1), (Lines{{-0.3f, 0.75f}, {0.45f, 0.5f}}));

  Surface page = white_page(40, 20);
  RenderBudget budget(800);
  ASSERT_TRUE(line(page, budget, BorderLineStyle::double_, 3, kAcross).ok());
  // Around y = 10 the two lines fill 8 to 9 and 11 to 12, which are pixel rows 8 and 11.
  const Rgba rows[] = {kWhite, kBlack, kWhite, kWhite, kBlack, kWhite};  // rows 7 to 12
  for (uint32_t y = 7; y <= 12; ++y) EXPECT_EQ(page.pixel(20, y), rows[y - 7]) << y;
}

TEST(BorderLine, CustomDashWinsOverTheStyle) {
  Surface page = white_page(40, 20);
  RenderBudget budget(800);
  const float custom[] = {5, 5};
  ASSERT_TRUE(line(page, budget, BorderLineStyle::dotted, 2, kAcross, std::nullopt, std::span<const float>(custom)).ok());
  for (uint32_t x = 0; x < 39; ++x) EXPECT_EQ(page.pixel(x, 10), x % 10 < 5 ? kBlack : kWhite) << x;
  // The 10 px pattern repeats 4 times along 40 px, and the charge is 40 for each repeat.
  EXPECT_EQ(budget.used(), 40u * 4);
}

TEST(BorderLine, GrooveHalvesDarkOutsideAndLightInside) {
  Surface page = white_page(40, 20);
  RenderBudget budget(800);
  // Width 4 around y = 10 covers rows 8 to 11, two rows for each half.
  ASSERT_TRUE(line(page, budget, BorderLineStyle::groove, 4, kAcross).ok());
  EXPECT_EQ(page.pixel(20, 8), kBlack);
  EXPECT_EQ(page.pixel(20, 9), kBlack);
  // With no secondary colour the light half of a black border is a grey near 140; the tolerance of
  // one leaves room for rounding.
  for (uint32_t y : {10u, 11u}) {
    const Rgba grey = page.pixel(20, y);
    EXPECT_NEAR(grey[0], 140, 1);
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[3], 255);
  }
  EXPECT_EQ(page.pixel(20, 12), kWhite);

  Surface red = white_page(40, 20);
  ASSERT_TRUE(line(red, budget, BorderLineStyle::groove, 4, kAcross, "#ff0000").ok());
  EXPECT_EQ(red.pixel(20, 8), kBlack);
  EXPECT_EQ(red.pixel(20, 11), (Rgba{255, 0, 0, 255}));

  Surface ridge = white_page(40, 20);
  ASSERT_TRUE(line(ridge, budget, BorderLineStyle::ridge, 4, kAcross, "#ff0000").ok());
  EXPECT_EQ(ridge.pixel(20, 8), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(ridge.pixel(20, 11), kBlack);
  EXPECT_EQ(line(ridge, budget, BorderLineStyle::inset, 4, kAcross, "nope").error(), "bad color: nope");
  // Undashed halves cost nothing, so the shared budget is still zero after three painted borders
  // and a refused one.
  EXPECT_EQ(budget.used(), 0u);
}

TEST(BorderLine, WavesAreChargedPerCurveAndLine) {
  const WaveShape wave = wave_shape(BorderLineStyle::wave, 2);
  EXPECT_EQ(wave.amplitude, 2);
  EXPECT_EQ(wave.period, 8);
  EXPECT_EQ(wave.half_period, 4);
  EXPECT_EQ(wave.offsets, std::vector<float>{0});
  const WaveShape twin = wave_shape(BorderLineStyle::doubleWave, 2);
  EXPECT_EQ(twin.offsets, (std::vector<float>{-2, 2}));
  EXPECT_EQ(twin.stroke_width, 1);

  Surface page = white_page(120, 20);
  RenderBudget budget(120 * 20);
  ASSERT_TRUE(line(page, budget, BorderLineStyle::wave, 2, {{0, 10}, {100, 10}}).ok());
  // A half period of 4 cuts the 100 px line into 25 curves, and 25 curves at 40 each make 1000.
  // The double wave draws two such lines and adds 2000.
  EXPECT_EQ(budget.used(), 1000u);
  ASSERT_TRUE(line(page, budget, BorderLineStyle::doubleWave, 2, {{0, 10}, {100, 10}}).ok());
  EXPECT_EQ(budget.used(), 3000u);
  ASSERT_TRUE(line(page, budget, BorderLineStyle::wave, 2, {{5, 5}, {5, 5}}).ok());
  EXPECT_EQ(budget.used(), 3000u);
  // At 4 px per curve, 3e9 px would need 750 million curves, far over the limit at 40 each. The
  // limit in the message is not the 2400 given to the constructor, which the running total of 3000
  // had already passed without an error.
  EXPECT_EQ(line(page, budget, BorderLineStyle::wave, 2, {{0, 10}, {3e9f, 10}}).error(),
            "page exceeds its 33554432 byte render work budget");
}

TEST(PageBorder, StylesTakenExactlyAndWidthsAtLeastHalfAPixel) {
  Surface page = white_page(40, 40);
  RenderBudget budget(1600);
  const auto side = [](std::string style, display::DisplayNumber width) {
    return display::PageBorderSide{width, "#000000", std::move(style)};
  };
  const auto one = display::DisplayNumber::from_unsigned(1);
  // Page styles are matched letter for letter, and the set is narrower than BorderLineStyle: wave
  // and dashDot exist there but are refused here.
  for (const char* bad : {"wave", "Solid", "dashDot", ""})
    EXPECT_EQ(paint_page_border_side(page, kAcross, side(bad, one), budget).error(),
              std::string("unsupported page border style: ") + bad);
  EXPECT_EQ(paint_page_border_side(page, kAcross, side("solid", display::DisplayNumber::from_double(1e39)), budget).error(),
            "display-list number is outside the raster coordinate range");

  Surface thin = white_page(40, 40), half = white_page(40, 40);
  ASSERT_TRUE(paint_page_border_side(thin, kAcross, side("solid", display::DisplayNumber::from_double(0.2)), budget).ok());
  ASSERT_TRUE(line(half, budget, BorderLineStyle::solid, 0.5f, kAcross).ok());
  EXPECT_EQ(thin.rgba_bytes(), half.rgba_bytes());
  // Two blank pages would also compare equal, so this shows that something was painted. The
  // half-pixel line reaches from 9.75 to 10.25 and so touches row 9.
  EXPECT_NE(thin.pixel(20, 9), kWhite);

  display::PageBorderPrimitive box;
  box.x = display::DisplayNumber::from_unsigned(10);
  box.y = display::DisplayNumber::from_unsigned(10);
  box.w = display::DisplayNumber::from_unsigned(20);
  box.h = display::DisplayNumber::from_unsigned(20);
  box.top = side("double", display::DisplayNumber::from_unsigned(3));
  box.left = side("solid", display::DisplayNumber::from_unsigned(2));
  box.bottom = side("dotted!", one);
  Surface framed = white_page(40, 40);
  EXPECT_EQ(paint_page_border_box(framed, box, budget).error(), "unsupported page border style: dotted!");
  EXPECT_EQ(framed.pixel(20, 8), kBlack);  // the top was painted before the bottom failed
  EXPECT_EQ(framed.pixel(9, 20), kWhite);  // the left comes after the bottom
}

json::Value border(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object o;
  for (const auto& [k, v] : members) o.put(k, v);
  return json::Value(std::move(o));
}

TEST(ImageBorder, WidthDrawsAnOutlineAndUnknownKeysFail) {
  RenderBudget budget(1600);
  const ImageBox box{10, 10, 20, 20};
  const Surface blank = white_page(40, 40);
  // Without a positive width there is no border: a zero width, an empty object and a colour alone
  // all succeed and change no pixel.
  for (const json::Value& nothing : {border({{"width", json::Value(uint64_t{0})}}), border({}),
                                     border({{"color", json::Value("red")}})}) {
    Surface page = white_page(40, 40);
    ASSERT_TRUE(paint_image_border(page, &nothing, box, 1, {}, nullptr, budget).ok());
    EXPECT_EQ(page.rgba_bytes(), blank.rgba_bytes());
  }
  Surface page = white_page(40, 40);
  const json::Value two = border({{"width", json::Value(uint64_t{2})}});
  ASSERT_TRUE(paint_image_border(page, &two, box, 1, {}, nullptr, budget).ok());
  // The stroke is centred on the box edge, so width 2 at x = 10 fills columns 9 and 10, half of it
  // outside the image. Black is used when no colour is given.
  EXPECT_EQ(page.pixel(9, 20), kBlack);
  EXPECT_EQ(page.pixel(10, 20), kBlack);
  EXPECT_EQ(page.pixel(11, 20), kWhite);
  EXPECT_EQ(page.pixel(20, 20), kWhite);

  struct Refusal {
    json::Value value;
    std::string error;
  };
  // Style names are case-sensitive, an unknown key fails even beside a valid width, and a dash
  // list of one number is refused.
  const Refusal refusals[] = {
      {border({{"width", json::Value(uint64_t{2})}, {"radius", json::Value(uint64_t{4})}}),
       "unsupported image border field: radius"},
      {json::Value("2px"), "image border must be an object"},
      {border({{"width", json::Value("2")}}), "visual field must be a number"},
      {border({{"width", json::Value(uint64_t{2})}, {"dash", json::Value(uint64_t{3})}}),
       "visual field must be a number array"},
      {border({{"width", json::Value(uint64_t{2})}, {"dash", json::Value(json::Array{json::Value(uint64_t{3})})}}),
       "invalid stroke dash pattern"},
      {border({{"width", json::Value(uint64_t{2})}, {"style", json::Value("Dash")}}),
       "unsupported shape dash style: Dash"},
      {border({{"width", json::Value(uint64_t{2})}, {"color", json::Value("#12")}}), "bad color: #12"},
  };
  for (const Refusal& r : refusals) {
    Surface untouched = white_page(40, 40);
    EXPECT_EQ(paint_image_border(untouched, &r.value, box, 1, {}, nullptr, budget).error(), r.error);
    // The border has to be checked before the first stroke, or a late error would leave part of an
    // outline behind.
    EXPECT_EQ(untouched.rgba_bytes(), blank.rgba_bytes()) << r.error;
  }
  EXPECT_EQ(paint_image_border(page, &two, {0, 0, -1, 5}, 1, {}, nullptr, budget).error(), "invalid image border rectangle");

  const json::Value dashed = border({{"width", json::Value(uint64_t{1})}, {"style", json::Value("dash")}});
  // A fresh budget counts this draw alone: 80 px over a 5 px pattern is 16 repeats at 40 each.
  RenderBudget counted(1600);
  ASSERT_TRUE(paint_image_border(page, &dashed, box, 1, {}, nullptr, counted).ok());
  EXPECT_EQ(counted.used(), 40u * 16);  // [3, 2] over the 80 px outline
}

TEST(ImageRevisionMark, InsertedGreenDeletedRedWithADiagonal) {
  RenderBudget budget(1600);
  const ImageBox box{10, 10, 20, 20};
  Surface ins = white_page(40, 40);
  ASSERT_TRUE(paint_image_revision_mark(ins, display::RevisionKind::ins, box, 1, {}, nullptr, budget).ok());
  EXPECT_EQ(ins.pixel(10, 20), (Rgba{46, 125, 50, 255}));
  EXPECT_EQ(ins.pixel(9, 20), (Rgba{46, 125, 50, 255}));
  // The deletion mark colours this same pixel with its diagonal, so white here shows that an
  // insertion gets no diagonal.
  EXPECT_EQ(ins.pixel(19, 20), kWhite);

  Surface del = white_page(40, 40);
  ASSERT_TRUE(paint_image_revision_mark(del, display::RevisionKind::del, box, 1, {}, nullptr, budget).ok());
  EXPECT_EQ(del.pixel(20, 29), (Rgba{198, 40, 40, 255}));
  // The pixel's centre is (19.5, 20.5), which lies on the line x + y = 40 from the bottom left
  // corner (10, 30) to the top right corner (30, 10).
  EXPECT_EQ(del.pixel(19, 20), (Rgba{198, 40, 40, 255}));
  EXPECT_EQ(del.pixel(19, 12), kWhite);

  Surface none = white_page(40, 40);
  ASSERT_TRUE(paint_image_revision_mark(none, std::nullopt, box, 1, {}, nullptr, budget).ok());
  EXPECT_EQ(none.rgba_bytes(), white_page(40, 40).rgba_bytes());
  EXPECT_EQ(paint_image_revision_mark(none, display::RevisionKind::ins, {0, 0, -2, 2}, 1, {}, nullptr, budget).error(),
            "invalid image revision rectangle");
  // The origin, the width and the right edge, about 4e37, are all finite floats, yet the rectangle
  // is refused, so a check for finite values alone would not do.
  EXPECT_EQ(paint_image_revision_mark(none, display::RevisionKind::ins, {-3e38f, 0, std::numeric_limits<float>::max(), 2}, 1, {}, nullptr, budget)
                .error(),
            "invalid image revision rectangle");
}

}  // namespace
}  // namespace qmd::raster::borders_test
