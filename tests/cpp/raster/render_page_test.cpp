/*
 * Paints pages given as JSON and checks their pixels or the exact failure text, then checks the
 * PNG encoder. Small helpers splice primitives into a page string, and `paint` parses it and
 * paints it with new stores each time. Where a primitive should equal a direct drawing call, both
 * are painted and whole surfaces compared, so the expected side relies on the stroke, border and
 * fill functions. The encoder tests compare against a plain byte-by-byte filter choice, and
 * against rows inflated by libdeflate and unfiltered here.
 */
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pixels.hpp"
#include "raster/borders.hpp"
#include "raster/png_encoder.hpp"
#include "raster/primitive_kinds.hpp"
#include "raster/render_page.hpp"
#include "raster/strokes.hpp"

namespace qmd::raster::render_page_test {
namespace {

using testing::kBlack;
using testing::kWhite;
using testing::Rgba;
using testing::white_page;

// A page of the given size holding the primitives (a JSON array's inside) and any further keys.
std::string page_json(std::string_view width, std::string_view height, std::string_view primitives,
                      std::string_view more = "") {
  // Width and height are spliced in as text so that a case can give forms such as `1e39` or `0.0`
  // unchanged. `more` lands after the closing bracket and must start with its own comma.
  return "{\"pageIndex\":0,\"width\":" + std::string(width) + ",\"height\":" + std::string(height) +
         ",\"primitives\":[" + std::string(primitives) + "]" + std::string(more) + "}";
}

display::DisplayList list_of(const std::string& page) {
  auto list = display::DisplayList::from_json("{\"pages\":[" + page + "]}");
  // A parse failure is recorded without stopping the test. The empty list returned then makes
  // `paint` answer "no page" instead of indexing a page that is not there.
  if (!list.ok()) ADD_FAILURE() << list.error().to_string() << " in " << page;
  return list.ok() ? std::move(list).value() : display::DisplayList();
}

Result<PaintedPage, std::string> paint(const std::string& page) {
  // New stores for every call, so nothing kept from one page can change the next. They are
  // declared before the view taken from them and outlive the painting.
  OwnedRenderStores stores;
  RenderStores view = stores.view();
  const display::DisplayList list = list_of(page);
  if (list.pages().empty()) return make_err(std::string("no page"));
  return paint_page(list.pages()[0], view);
}

// The page's text of the failure, or "" when it painted.
std::string failure_of(const std::string& page) {
  auto painted = paint(page);
  return painted.ok() ? "" : painted.error();
}

Surface painted(const std::string& page) {
  auto p = paint(page);
  if (!p.ok()) {
    ADD_FAILURE() << p.error();
    // Lets the caller run on after the failure is reported. Its size differs from the pages
    // compared here, so it does not pass as one of them.
    return Surface(1, 1);
  }
  return std::move(p->surface);
}

bool same_pixels(const Surface& a, const Surface& b) { return a.rgba_bytes() == b.rgba_bytes(); }

// Compared as a whole string. Tests reach it with 1e39, which no 32-bit float holds, whereas 3e38
// does fit and only overflows when two of them are added.
const std::string kRange = "display-list number is outside the raster coordinate range";

TEST(RenderPage, PageSizesAndTheirCaps) {
  struct Case {
    std::string width, height;
    uint32_t w = 0, h = 0;
    std::string error;
  };
  // Sizes round up, so 816.2 gives 817 and 0.25 gives 1. 16384 x 1024 is exactly 16,777,216 pixels
  // and passes, while 4096 x 4097 is 4,096 too many. Positivity is judged on the 32-bit float:
  // 1e-50 becomes 0 there. Floats near 16384 are about 0.002 apart, so 16384.0005 falls back to
  // 16384 and stays within the side cap.
  const Case cases[] = {
      {"816.2", "1056", 817, 1056, ""},
      {"16384", "1024", 16384, 1024, ""},
      {"1", "0.25", 1, 1, ""},
      {"0", "10", 0, 0, "page width must be finite and positive"},
      {"-5", "10", 0, 0, "page width must be finite and positive"},
      {"1e-50", "10", 0, 0, "page width must be finite and positive"},
      {"10", "0.0", 0, 0, "page height must be finite and positive"},
      {"-1e39", "10", 0, 0, kRange},
      {"10", "1e39", 0, 0, kRange},
      {"16385", "100", 0, 0, "page is 16385x100px, past the 16384px per-side cap"},
      {"16384.0005", "100", 16384, 100, ""},  // its 32-bit float is 16384
      {"4096", "4097", 0, 0, "page is 4096x4097px, past the 16777216-pixel surface cap"},
      {"5e9", "1", 0, 0, "page width must be finite and positive"},
  };
  for (const Case& c : cases) {
    auto p = paint(page_json(c.width, c.height, ""));
    if (c.error.empty()) {
      ASSERT_TRUE(p.ok()) << c.width << ": " << p.error();
      EXPECT_EQ(p->surface.width(), c.w) << c.width;
      EXPECT_EQ(p->surface.height(), c.h) << c.height;
    } else {
      ASSERT_FALSE(p.ok()) << c.width << " x " << c.height;
      EXPECT_EQ(p.error(), c.error);
    }
  }
  // 2^32 itself is still a side (saturating); the float above it is not.
  EXPECT_EQ(*page_dimension_pixels(display::DisplayNumber::from_unsigned(4294967296), "page width"), 4294967295u);
  // Floats just above 2^32 are 512 apart, so 4294967808 is the first one past it. It gets the same
  // message as a width that is not positive.
  EXPECT_EQ(page_dimension_pixels(display::DisplayNumber::from_double(4294967808.0), "page width").error(),
            "page width must be finite and positive");
}

TEST(RenderPage, EmptyPageIsOpaqueWhiteAndTheBackgroundBlendsOverIt) {
  const Surface blank = painted(page_json("7", "5", ""));
  for (uint32_t y = 0; y < 5; ++y)
    for (uint32_t x = 0; x < 7; ++x) ASSERT_EQ(blank.pixel(x, y), kWhite);
  const Surface grey = painted(page_json("7", "5", "", ",\"background\":\"rgba(0, 0, 0, 0.5)\""));
  // Half-transparent black over white comes to 127, and alpha stays 255 because the white under it
  // is opaque.
  EXPECT_EQ(grey.pixel(3, 3), (Rgba{127, 127, 127, 255}));
  EXPECT_EQ(failure_of(page_json("7", "5", "", ",\"background\":\"#12\"")), "bad color: #12");
}

// Takes whole numbers only, so edges fall on pixel borders and the checked pixels carry no
// anti-aliasing. `metadata` goes inside the object and needs a leading comma.
std::string rect(int x, int y, int w, int h, std::string_view fill, std::string_view metadata = "") {
  return "{\"kind\":\"rect\",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
         ",\"w\":" + std::to_string(w) + ",\"h\":" + std::to_string(h) + ",\"fill\":\"" + std::string(fill) + "\"" +
         std::string(metadata) + "}";
}

TEST(RenderPage, LayersPaintInTheirFixedOrder) {
  const std::string side = "{\"width\":4,\"color\":\"#000000\",\"style\":\"solid\"}";
  // The shapes overlap on purpose, so each probed pixel tells which of two layers came later. The
  // footer starts at y 90, yet its rectangle at y 60 must show at (85, 65): header and footer
  // primitives use page coordinates and are not cut to their band.
  const std::string more =
      ",\"pageBorders\":["
      "{\"x\":0,\"y\":10,\"w\":100,\"h\":80,\"zOrder\":\"back\",\"top\":{\"width\":4,\"color\":\"#ff0000\","
      "\"style\":\"solid\"}},"
      "{\"x\":25,\"y\":0,\"w\":10,\"h\":100,\"zOrder\":\"front\",\"left\":" + side + "},"
      "{\"x\":90,\"y\":0,\"w\":5,\"h\":100,\"left\":" + side + "}],"
      "\"header\":{\"rId\":\"rId7\",\"kind\":\"header\",\"y\":0,\"height\":10,\"primitives\":[" +
      rect(60, 40, 40, 30, "#ffff00") + "]},"
      "\"footer\":{\"rId\":\"rId8\",\"kind\":\"footer\",\"y\":90,\"height\":10,\"primitives\":[" +
      rect(80, 60, 20, 20, "#00ffff") + "]},"
      "\"noteAreas\":[{\"kind\":\"footnote\",\"separatorPrimitives\":[" + rect(0, 40, 100, 10, "#00ff00") +
      "],\"primitives\":[" + rect(50, 40, 50, 10, "#ff00ff") + "]}]";
  const Surface page = painted(page_json("100", "100", rect(0, 0, 50, 20, "#0000ff"), more));
  const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255}, magenta{255, 0, 255, 255},
      yellow{255, 255, 0, 255}, cyan{0, 255, 255, 255};
  EXPECT_EQ(page.pixel(15, 10), blue);     // the body covers a back border
  EXPECT_EQ(page.pixel(75, 10), red);
  EXPECT_EQ(page.pixel(10, 45), green);    // a note area's separator, then its primitives
  EXPECT_EQ(page.pixel(55, 45), magenta);
  EXPECT_EQ(page.pixel(75, 45), yellow);   // the header after the note areas
  EXPECT_EQ(page.pixel(85, 65), cyan);     // the footer after the header
  EXPECT_EQ(page.pixel(25, 45), kBlack);   // front borders over everything, with or without zOrder
  EXPECT_EQ(page.pixel(90, 65), kBlack);
  EXPECT_EQ(page.pixel(90, 45), kBlack);
  EXPECT_EQ(page.pixel(5, 95), kWhite);
}

TEST(RenderPage, DrawingFieldsOnlyOnTheirKinds) {
  // Each check's keys and those of every later check, on one primitive: the first check fails.
  const char* keys[] = {"\"flipV\":true", "\"strokePaint\":{}", "\"effects\":[{}]", "\"style\":\"solid\"",
                        "\"leaderGlyphs\":{}", "\"modernEffects\":{}", "\"fallbackFont\":\"Arial\""};
  // Joins the keys from `first` to the end. `from(5)` gives `modernEffects` and `fallbackFont`: on
  // text the first is allowed and the second fails, while on a decoration the first already fails.
  // A change in the order of the checks therefore shows up as a different message.
  const auto from = [&](int first) {
    std::string m;
    for (int i = first; i < 7; ++i) m += std::string(",") + keys[i];
    return m;
  };
  const std::string text = "{\"kind\":\"text\",\"text\":\"a\",\"x\":0,\"baselineY\":5,\"width\":5,\"font\":\"10px A\","
                           "\"color\":\"#000\"";
  const std::string glyphs = "{\"kind\":\"glyphRun\",\"fontId\":0,\"size\":10,\"color\":\"#000\",\"text\":\"\","
                             "\"glyphs\":[]";
  const std::string decoration = "{\"kind\":\"decoration\",\"deco\":\"underline\",\"x\":0,\"y\":0,\"w\":5,\"h\":1,"
                                 "\"color\":\"#000\"";
  // `paint` registers no image, so the image cases that expect no failure also show that an
  // unresolved reference does not fail the page.
  const std::string image = "{\"kind\":\"image\",\"relId\":\"rId1\",\"x\":0,\"y\":0,\"w\":5,\"h\":5";
  const std::string shape = "{\"kind\":\"shape\",\"x\":0,\"y\":0,\"w\":5,\"h\":5,\"geometryPath\":[]";
  const std::string shape_line = "{\"kind\":\"shape\",\"x\":0,\"y\":0,\"w\":5,\"h\":5,\"geometryPath\":[{\"type\":"
                                 "\"move\",\"x\":0,\"y\":0},{\"type\":\"line\",\"x\":5,\"y\":5}]";
  const std::string plain_rect = "{\"kind\":\"rect\",\"x\":0,\"y\":0,\"w\":5,\"h\":5,\"fill\":\"#000\"";
  struct Case {
    std::string primitive;
    std::string error;
  };
  // Passing the check on kinds is not enough. `effects` may sit on a shape and `modernEffects` on
  // a glyph run as far as that check goes, but both are then refused with an "unsupported" message
  // of their own. An empty `effects` array on an image is accepted.
  const Case cases[] = {
      {plain_rect + from(0) + "}", "image visual fields are attached to a non-image primitive"},
      {plain_rect + ",\"fillPaint\":{}}", "shape visual fields are attached to a non-shape primitive"},
      {plain_rect + from(1) + "}", "shape visual fields are attached to a non-shape primitive"},
      {plain_rect + from(2) + "}", "effects are attached to an unsupported primitive"},
      {plain_rect + from(3) + "}", "decoration style is attached to a non-decoration primitive"},
      {decoration + from(3) + "}", "leaderGlyphs are attached to a non-text primitive"},
      {glyphs + from(4) + "}", "leaderGlyphs are attached to a non-text primitive"},
      {text + from(5) + "}", "fallbackFont is attached to a non-glyph primitive"},
      {decoration + from(5) + "}", "modernEffects are attached to a non-text primitive"},
      {plain_rect + from(6) + "}", "fallbackFont is attached to a non-glyph primitive"},
      {glyphs + from(5) + "}", "unsupported glyphRun field: modernEffects"},
      {image + ",\"flipH\":true,\"contentFrame\":{},\"border\":{},\"effects\":[]}", ""},
      {shape + ",\"fillPaint\":{},\"effects\":[{}],\"drawingScene\":{}}", "unsupported shape field: effects"},
      {shape_line + ",\"strokePaint\":{},\"drawingScene\":{}}", ""},
      {plain_rect + ",\"flipH\":false,\"flipV\":false}", ""},
      {image + ",\"flipH\":false}", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(failure_of(page_json("10", "10", c.primitive)), c.error) << c.primitive;
}

// The stroke of width 2 around y 5 fills rows 4 and 5 across a 20-pixel page, the same area as
// `rect(0, 4, 20, 2)`. An empty `opacity` leaves the key out, so `metadata` can supply it.
std::string line_json(std::string_view opacity, std::string_view metadata = "") {
  return "{\"kind\":\"line\",\"x1\":0,\"y1\":5,\"x2\":20,\"y2\":5,\"strokeWidth\":2,\"color\":\"#000000\"" +
         (opacity.empty() ? std::string() : ",\"opacity\":" + std::string(opacity)) + std::string(metadata) + "}";
}

TEST(RenderPage, AlphaIsTheProductOfTheThreeOpacities) {
  const Surface quarter = painted(page_json("20", "10", line_json("0.25")));
  // A quarter of black over white leaves 255 x 0.75 = 191.25, stored as 191.
  EXPECT_EQ(quarter.pixel(10, 5), (Rgba{191, 191, 191, 255}));
  // Each entry has to come to 0.25. In the second the clip covers the whole page and changes
  // nothing. In the third an opacity of 2 counts as 1, since multiplying by 2 would give 0.5.
  const std::string same[] = {
      line_json("0.5", ",\"clipGroup\":{\"opacity\":0.5}"),
      line_json("0.5", ",\"clipGroup\":{\"opacity\":0.5,\"clip\":{\"x\":0,\"y\":0,\"w\":20,\"h\":10}}"),
      line_json("", ",\"opacity\":2,\"clipGroup\":{\"opacity\":0.25}"),
  };
  for (const std::string& p : same) EXPECT_TRUE(same_pixels(painted(page_json("20", "10", p)), quarter)) << p;
  // A rectangle has no opacity of its own: the metadata's is the line's key for it.
  const Surface quarter_rect = painted(page_json("20", "10", rect(0, 4, 20, 2, "rgba(0, 0, 0, 0.25)")));
  EXPECT_TRUE(same_pixels(quarter_rect, quarter));
  EXPECT_TRUE(same_pixels(
      painted(page_json("20", "10", rect(0, 4, 20, 2, "#000", ",\"opacity\":0.5,\"clipGroup\":{\"opacity\":0.5}"))),
      quarter_rect));
  // Both opacities go through the same range check as coordinates, so a value too large for a
  // float fails the page and is not clamped.
  EXPECT_EQ(failure_of(page_json("20", "10", line_json("1e39"))), kRange);
  EXPECT_EQ(failure_of(page_json("20", "10", line_json("", ",\"clipGroup\":{\"opacity\":-1e39}"))), kRange);
}

// The black rectangle covers the whole 40 x 40 page, so every white pixel left on it is the clip's
// doing.
std::string clipped_rect(std::string_view clip) {
  return rect(0, 0, 40, 40, "#000000", ",\"clipGroup\":{\"id\":\"c\",\"clip\":" + std::string(clip) + "}");
}

TEST(RenderPage, ClipGroupsPaintOnlyInsideTheirRectangle) {
  const Surface page = painted(page_json("40", "40", clipped_rect("{\"x\":10,\"y\":10,\"w\":20,\"h\":15}")));
  for (uint32_t y = 0; y < 40; ++y)
    for (uint32_t x = 0; x < 40; ++x)
      ASSERT_EQ(page.pixel(x, y), x >= 10 && x < 30 && y >= 10 && y < 25 ? kBlack : kWhite) << x << "," << y;
  // Half a pixel of clip gives half the coverage, as the mask is anti-aliased.
  const Surface half = painted(page_json("40", "40", clipped_rect("{\"x\":10.5,\"y\":0,\"w\":5,\"h\":40}")));
  // The clip runs from 10.5 to 15.5, so it covers half of column 10 and all of column 11. The
  // tolerance of 2 leaves room for rounding in the mask and the blend.
  EXPECT_NEAR(half.pixel(10, 5)[0], 127, 2);
  EXPECT_EQ(half.pixel(11, 5), kBlack);
  // These clips are valid but empty, and must paint nothing instead of failing or being ignored:
  // one past the right edge, one without a width, one that ends at x 0, one of negative width, and
  // one whose right edge overflows a float.
  for (const char* nothing : {"{\"x\":50,\"y\":0,\"w\":10,\"h\":10}", "{\"x\":0,\"y\":0,\"h\":10}",
                              "{\"x\":-20,\"y\":0,\"w\":20,\"h\":10}", "{\"x\":0,\"y\":0,\"w\":-5,\"h\":10}",
                              "{\"x\":3e38,\"y\":0,\"w\":3e38,\"h\":10}"})
    EXPECT_TRUE(same_pixels(painted(page_json("40", "40", clipped_rect(nothing))), white_page(40, 40))) << nothing;
  EXPECT_EQ(failure_of(page_json("40", "40", clipped_rect("{\"x\":1e39}"))), kRange);
}

TEST(RenderPage, OneClipRectangleBuildsOneMask) {
  const std::string a = "{\"x\":0,\"y\":0,\"w\":10,\"h\":10}", b = "{\"x\":5,\"y\":5,\"w\":30,\"h\":30}";
  const std::string inside_b = rect(20, 20, 5, 5, "#ff0000", ",\"clipGroup\":{\"clip\":" + b + "}");
  // The clips come in the order a, a, b, b, a. Neighbours share a mask, but the last `a` needs a
  // new one, as only the latest mask is kept; that makes 3. The two uses of `b` share theirs
  // although just one has an id, so the rectangle decides.
  auto p = paint(page_json("40", "40", clipped_rect(a) + "," + clipped_rect(a) + "," + clipped_rect(b) + "," +
                                           inside_b + "," + clipped_rect(a)));
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(p->clip_masks_built, 3u);
  // What the earlier primitives left on the reused surface does not come back with later ones.
  EXPECT_EQ(p->surface.pixel(22, 22), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(p->surface.pixel(5, 5), kBlack);
  // `b` ends at 35, so this pixel is outside every clip used.
  EXPECT_EQ(p->surface.pixel(38, 38), kWhite);
}

TEST(RectKind, SizesAndTheirFailures) {
  struct Case {
    std::string primitive;
    std::string error;
    bool paints;
  };
  const auto r = [](std::string_view x, std::string_view w, std::string_view fill = "#000000") {
    return "{\"kind\":\"rect\",\"x\":" + std::string(x) + ",\"y\":2,\"w\":" + std::string(w) + ",\"h\":4,\"fill\":\"" +
           std::string(fill) + "\"}";
  };
  // Zero and negative zero are valid sizes that paint nothing, while -1 is an error. With 3e38
  // each number is in range, but the right edge is not finite. The probed pixel (3, 3) lies inside
  // the rectangle that runs from 2 to 6 both ways.
  const Case cases[] = {
      {r("2", "4"), "", true},
      {r("2", "0"), "", false},
      {r("2", "-0.0"), "", false},
      {r("2", "-1"), "rectangle dimensions must be non-negative", false},
      {r("3e38", "3e38"), "invalid rectangle", false},
      {r("2", "1e39"), kRange, false},
      {r("2", "4", "nope"), "bad color: nope", false},
  };
  for (const Case& c : cases) {
    auto p = paint(page_json("10", "10", c.primitive));
    ASSERT_EQ(p.ok() ? "" : p.error(), c.error) << c.primitive;
    if (p.ok()) EXPECT_EQ(p->surface.pixel(3, 3), c.paints ? kBlack : kWhite) << c.primitive;
  }
}

// The page a primitive paints beside the page painted directly by `draw`.
template <class Draw>
void expect_drawn_as(const std::string& primitive, Draw draw) {
  // Surface and budget must match the 40 x 20 page below: 800 is its pixel count. `draw` gets a
  // white surface, as a page begins white.
  Surface expected = white_page(40, 20);
  RenderBudget budget(800);
  ASSERT_TRUE(draw(expected, budget).ok());
  EXPECT_TRUE(same_pixels(painted(page_json("40", "20", primitive)), expected)) << primitive;
}

TEST(LineKind, WidthStyleAndDash) {
  const auto line = [](std::string_view width, std::string_view more = "") {
    return "{\"kind\":\"line\",\"x1\":2,\"y1\":10,\"x2\":38,\"y2\":10,\"strokeWidth\":" + std::string(width) +
           ",\"color\":\"#000000\"" + std::string(more) + "}";
  };
  const auto border = [](display::BorderLineStyle style, float width, std::optional<std::vector<float>> dash = {}) {
    // Captures by copy, so the span below points into this lambda's own `dash`. A reference would
    // outlive the parameter of `border`, which has returned by the time the lambda runs.
    return [=](Surface& s, RenderBudget& b) {
      std::optional<std::span<const float>> custom;
      if (dash) custom = std::span<const float>(*dash);
      return paint_border_line({s, {{2, 10}, {38, 10}}, "#000000", style, width, 1, std::nullopt, custom, {}, nullptr, b});
    };
  };
  using S = display::BorderLineStyle;
  expect_drawn_as(line("0"), border(S::solid, 0.5f));
  expect_drawn_as(line("-3"), border(S::solid, 0.5f));
  expect_drawn_as(line("3"), border(S::solid, 3));
  expect_drawn_as(line("3", ",\"borderStyle\":\"double\""), border(S::double_, 3));
  // The custom dash and the border style are both handed on; neither cancels the other before the
  // border painter sees them.
  expect_drawn_as(line("1", ",\"dash\":[4,2],\"borderStyle\":\"dotted\""), border(S::dotted, 1, std::vector<float>{4, 2}));
  EXPECT_EQ(failure_of(page_json("40", "20", line("1", ",\"dash\":[4,1e39]"))), kRange);
  // A dash period of 0.002 over a length of 1e9 asks for about 5e11 dashes. The budget has to end
  // this with an error, or the page would hardly finish.
  const std::string long_dashed = "{\"kind\":\"line\",\"x1\":0,\"y1\":5,\"x2\":1e9,\"y2\":5,\"strokeWidth\":1,"
                                  "\"color\":\"#000\",\"dash\":[1e-3,1e-3]}";
  EXPECT_EQ(failure_of(page_json("40", "20", long_dashed)), "page exceeds its 33554432 byte render work budget");
}

TEST(DecorationKind, DashOfDottedAndDashedBands) {
  using Dash = std::optional<std::array<float, 2>>;
  struct Case {
    float h;
    bool dotted, dashed;
    Dash dash;
  };
  // Dots are as long as the band is high, with gaps of twice that: height 3 gives 3 and 6. The
  // dashed cases fit twice the height, rounded, and at least 2: 1.2 gives 2, 2.25 gives 5 and 0.2
  // gives 2. Dotted wins when both flags are set.
  const Case cases[] = {
      {1, true, false, Dash({1, 2})},   {3, true, false, Dash({3, 6})},   {1.2f, false, true, Dash({2, 2})},
      {1, true, true, Dash({1, 2})},    {0.2f, false, true, Dash({2, 2})}, {2.25f, false, true, Dash({5, 5})},
      {1, false, false, Dash()},
  };
  for (const Case& c : cases) {
    display::DecorationPrimitive d;
    d.dotted = c.dotted, d.dashed = c.dashed;
    EXPECT_EQ(decoration_dash(d, c.h), c.dash) << c.h << c.dotted << c.dashed;
  }
}

TEST(DecorationKind, BandsLinesAndStyledLines) {
  const auto deco = [](std::string_view h, std::string_view more = "") {
    return "{\"kind\":\"decoration\",\"deco\":\"underline\",\"x\":4,\"y\":5,\"w\":30,\"h\":" + std::string(h) +
           ",\"color\":\"#000000\"" + std::string(more) + "}";
  };
  // The stroke runs along the middle of the band, so `y` is the top plus half the height: 5 + 1.2
  // / 2 = 5.6. The ends are x 4 and 4 + 30 = 34.
  const auto stroke = [](float y, float width, std::vector<float> dash) {
    return [=](Surface& s, RenderBudget& b) {
      return stroke_segment({s, {4, y}, {34, y}, "#000000", std::span<const float>(dash), width, 1, {}, nullptr, b});
    };
  };
  expect_drawn_as(deco("1", ",\"dotted\":true"), stroke(5.5f, 1, {1, 2}));
  expect_drawn_as(deco("1.2", ",\"dashed\":true"), stroke(5.6f, 1.2f, {2, 2}));
  // An explicit style overrides the dotted flag. The band's height of 10 becomes the line width,
  // centred on y 10.
  expect_drawn_as(deco("10", ",\"style\":\"double\",\"dotted\":true"), [](Surface& s, RenderBudget& b) {
    return paint_border_line({s, {{4, 10}, {34, 10}}, "#000000", display::BorderLineStyle::double_, 10, 1,
                              std::nullopt, std::nullopt, {}, nullptr, b});
  });
  // A solid style must match a plain filled band, not a stroked line.
  expect_drawn_as(deco("3", ",\"style\":\"solid\""), [](Surface& s, RenderBudget&) {
    fill_rect(s, 4, 5, 30, 3, Color{0, 0, 0, 1}, {}, nullptr);
    return Status<std::string>(Ok{});
  });
  // A height of zero succeeds and leaves the page white; only a negative one is an error.
  expect_drawn_as(deco("0"), [](Surface&, RenderBudget&) { return Status<std::string>(Ok{}); });
  EXPECT_EQ(failure_of(page_json("40", "20", deco("-1"))), "decoration dimensions must be non-negative");
  EXPECT_EQ(failure_of(page_json("40", "20",
                                 "{\"kind\":\"decoration\",\"deco\":\"strike\",\"x\":3e38,\"y\":0,\"w\":3e38,\"h\":1,"
                                 "\"color\":\"#000\"}")),
            "invalid decoration rectangle");
}

TEST(PngEncoder, DemultipliesEveryPixelAsItsRuleSays) {
  struct Case {
    uint8_t c, a, straight;
  };
  // The rule is c x 255 / a, rounded, with 0 for zero alpha. 64 at alpha 128 gives 127.5 and so
  // 128, and 50 at 200 gives 63.75 and so 64. 200 at alpha 100 would be 510, which no
  // premultiplied pixel should hold, and is capped at 255.
  const Case cases[] = {{64, 128, 128}, {0, 0, 0}, {200, 255, 200}, {1, 1, 255}, {200, 100, 255}, {50, 200, 64}};
  for (const Case& c : cases) EXPECT_EQ(demultiply_channel(c.c, c.a), c.straight) << int(c.c) << "/" << int(c.a);
}

TEST(PngEncoder, FilterTrialOrderAndTies) {
  using B = std::vector<uint8_t>;
  struct Case {
    B row, prior;
    PngFilter chosen;
  };
  // Rows are two 4-byte pixels. In the second case Sub scores 28, against 36 for Up, 32 for
  // Average and 36 for Paeth. In the third Up, Sub and Paeth all score 4 and Average 8, so the
  // last of the tied three is chosen.
  const Case cases[] = {
      {B(8, 0), B(8, 0), PngFilter::up},                                   // Up scores 0 and stops the trial
      {B(8, 7), B{0, 0, 0, 0, 9, 9, 9, 9}, PngFilter::sub},                // Sub leaves only the first pixel
      {B{1, 1, 1, 1, 1, 1, 1, 1}, B{1, 1, 1, 1, 0, 0, 0, 0}, PngFilter::paeth},  // equal scores: the later wins
  };
  for (const Case& c : cases) EXPECT_EQ(choose_png_filter(c.row, c.prior), c.chosen);
}

// The trial as written, byte by byte: the vector paths must choose as it does on rows of every
// length and content.
PngFilter reference_filter(const std::vector<uint8_t>& row, const std::vector<uint8_t>& prior) {
  // Takes the difference as a signed byte, so 255 counts as -1 and scores 1.
  const auto magnitude = [](int v) { return static_cast<uint64_t>(std::abs(static_cast<int8_t>(static_cast<uint8_t>(v)))); };
  uint64_t scores[4] = {0, 0, 0, 0};  // Up, Sub, Average, Paeth
  for (size_t i = 0; i < row.size(); ++i) {
    // `a` is the same channel of the pixel to the left, `b` the byte above and `c` the one above
    // left. Left of the first pixel they count as 0.
    const int x = row[i], a = i >= 4 ? row[i - 4] : 0, b = prior[i], c = i >= 4 ? prior[i - 4] : 0;
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    scores[0] += magnitude(x - b);
    scores[1] += magnitude(x - a);
    scores[2] += magnitude(x - (a + b) / 2);
    scores[3] += magnitude(x - (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
  }
  const PngFilter order[4] = {PngFilter::up, PngFilter::sub, PngFilter::average, PngFilter::paeth};
  size_t best = 0;
  // A score of 0 ends the search, so on a row equal to the one above Up stays chosen even where a
  // later filter also reaches 0. Above 0, `<=` hands a tie to the later filter.
  for (size_t k = 1; k < 4 && scores[best] != 0; ++k)
    if (scores[k] <= scores[best]) best = k;
  return order[best];
}

TEST(PngEncoder, FilterChoiceMatchesTheTrialAsWritten) {
  uint32_t seed = 11;
  const auto next = [&](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>((seed >> 16) % range);
  };
  for (size_t length : {4u, 8u, 36u, 100u, 260u, 3264u, 4004u})
    for (uint32_t range : {2u, 16u, 256u})
      for (int round = 0; round < 20; ++round) {
        std::vector<uint8_t> row(length), prior(length);
        for (size_t i = 0; i < length; ++i) {
          prior[i] = next(range);
          // Odd rounds make the row differ from the one above by 0 to 2, wrapping at 256, so that
          // prediction from above does well. Even rounds are unrelated noise. The fixed seed
          // repeats the same rows on every run.
          row[i] = round % 2 ? static_cast<uint8_t>(prior[i] + next(3)) : next(range);
        }
        EXPECT_EQ(choose_png_filter(row, prior), reference_filter(row, prior)) << length << "/" << range;
      }
}

// The straight RGBA rows of a PNG from encode_png, read back by an outside inflater and the
// filters undone as a decoder undoes them; the filter types seen are counted in `seen`.
std::vector<uint8_t> decoded_rows(const std::string& png, uint32_t width, uint32_t height, std::array<int, 5>& seen) {
  std::string stream;
  // Starts after the 8-byte signature. Each chunk has a 4-byte big-endian length, a 4-byte type,
  // its data and a 4-byte CRC, hence the 12 bytes around the data. The CRC is skipped, not
  // checked.
  for (size_t at = 8; at + 12 <= png.size();) {
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(png[i])); };
    const size_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    // The compressed stream may be split over several IDAT chunks and can only be inflated once
    // they are joined in order.
    if (png.compare(at + 4, 4, "IDAT") == 0) stream += png.substr(at + 8, length);
    at += 12 + length;
  }
  const size_t row_bytes = size_t{width} * 4;
  // Each row carries one filter byte ahead of its pixels. The buffer has exactly the expected
  // size, so a longer stream fails to inflate and a shorter one fails the size check.
  std::vector<uint8_t> raw((row_bytes + 1) * height);
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
  size_t size = 0;
  EXPECT_EQ(libdeflate_zlib_decompress(d.get(), stream.data(), stream.size(), raw.data(), raw.size(), &size),
            LIBDEFLATE_SUCCESS);
  EXPECT_EQ(size, raw.size());
  std::vector<uint8_t> out(row_bytes * height), zeros(row_bytes, 0);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* in = raw.data() + y * (row_bytes + 1);
    uint8_t* row = out.data() + y * row_bytes;
    const uint8_t* prior = y ? row - row_bytes : zeros.data();
    // The cap at 4 keeps an unknown filter byte inside `seen` here and inside `predicted` below.
    ++seen[std::min<uint8_t>(in[0], 4)];
    for (size_t i = 0; i < row_bytes; ++i) {
      // `a`, `b` and `c` come from bytes already restored in `out`, so rows must be undone from
      // top to bottom and each from left to right.
      const int a = i >= 4 ? row[i - 4] : 0, b = prior[i], c = i >= 4 ? prior[i - 4] : 0;
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      const int predicted[5] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
      // The cast wraps modulo 256, which reverses the encoder's byte subtraction.
      row[i] = static_cast<uint8_t>(in[1 + i] + predicted[std::min<uint8_t>(in[0], 4)]);
    }
  }
  return out;
}

// Surfaces of widths around the vector steps, with rows that each filter wins (repeats, ramps
// across and down, noise) and translucent pixels anywhere: the pixels read back demultiplied.
TEST(PngEncoder, RowsReadBackAsTheSurfaceHoldsThem) {
  uint32_t seed = 5;
  const auto next = [&](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  // Counted over all widths and both alpha settings, since a single small surface need not make
  // every filter win.
  std::array<int, 5> seen{};
  for (uint32_t width : {1u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 33u, 67u, 816u})
    for (bool translucent : {false, true}) {
      const uint32_t height = 24;
      Surface s(width, height);
      uint32_t* words = s.words();
      for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
          uint32_t a = 255, c[3];
          // Rows change pattern every six lines, with the last two of the six as noise, so the 24
          // rows hold each pattern four times. The row above matters as much as the row itself,
          // because three of the filters predict from it.
          for (int k = 0; k < 3; ++k)
            switch (y % 6) {
              case 0: c[k] = 200; break;                       // one colour: Up, or Sub's zeros
              case 1: c[k] = (x * 7 + k * 30) % 256; break;    // a ramp across
              case 2: c[k] = (x * 7 + y * 3 + k) % 256; break;  // a ramp across and down
              case 3: c[k] = (y * 40 + k) % 256; break;          // a ramp down
              default: c[k] = next(256);                         // noise
            }
          if (translucent && next(3) == 0) a = next(256);
          // Brings each channel down to at most its alpha, as the surface expects: 200 at alpha
          // 128 is stored as 100. That loses detail, so the check below compares with the
          // demultiplied surface pixel and not with the colours chosen here.
          for (uint32_t& v : c) v = v * a / 255;  // premultiplied
          // Pixels are written as whole words with alpha in the top byte, then red, green and
          // blue.
          words[size_t{y} * width + x] = a << 24 | c[0] << 16 | c[1] << 8 | c[2];
        }
      const std::string png = encode_png(s);
      const std::vector<uint8_t> rows = decoded_rows(png, width, height, seen);
      for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
          const std::array<uint8_t, 4> premultiplied = s.pixel(x, y);
          const uint8_t* got = rows.data() + (size_t{y} * width + x) * 4;
          for (int k = 0; k < 3; ++k)
            ASSERT_EQ(got[k], demultiply_channel(premultiplied[k], premultiplied[3]))
                << width << " " << x << "," << y << " channel " << k;
          ASSERT_EQ(got[3], premultiplied[3]) << width << " " << x << "," << y;
        }
    }
  EXPECT_EQ(seen[0], 0);  // None is never chosen
  for (int filter = 1; filter <= 4; ++filter) EXPECT_GT(seen[filter], 0) << "filter " << filter;
}

TEST(PngEncoder, ChunksAreIhdrIdatIend) {
  Surface s(3, 2);
  s.fill(Color{1, 0, 0, 0.5f});
  const std::string png = encode_png(s);
  // The signature takes 8 bytes, IHDR 12 + 13 = 25, and IDAT and IEND 12 each when empty. More
  // than that sum means the IDAT chunk holds data.
  ASSERT_GT(png.size(), 8u + 25 + 12 + 12);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(8, 8), std::string("\0\0\0\x0dIHDR", 8));
  // Width 3, height 2, 8 bits a channel, colour type 6 for RGBA, then the compression, filter and
  // interlace methods, all 0. The explicit length is needed because a string built from the
  // literal alone would stop at the first zero byte.
  EXPECT_EQ(png.substr(16, 13), std::string("\0\0\0\x03\0\0\0\x02\x08\x06\0\0\0", 13));
  EXPECT_EQ(png.substr(37, 4), "IDAT");
  // IEND has no data, so its four CRC bytes are the same in every PNG.
  EXPECT_EQ(png.substr(png.size() - 12), std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
  EXPECT_EQ(encode_png(s), png);
}

// A page's surface writes a pixel only when a paint first reaches it: every writer readies the
// box it changes, the encoder reads the rest as the fill, and the PNG is the bytes of the same
// paints on a surface filled at once, for a translucent fill too.
TEST(PngEncoder, PixelsWaitingForTheFillEncodeAsWrittenOnes) {
  Surface glyph(3, 2);
  glyph.fill(Color{0, 0, 1, 1});
  Path triangle;
  triangle.move_to({2, 30});
  triangle.line_to({9, 31.5f});
  triangle.line_to({4, 34});
  triangle.close();
  // Runs unchanged on both surfaces and goes through several writers with rows left free between
  // them. A writer that failed to ready its box would blend with pixels that do not hold the fill
  // yet.
  const auto paint = [&](Surface& s) {
    fill_rect(s, 3.5f, 5.25f, 20, 2, Color{1, 0, 0, 0.5f}, {}, nullptr);                // rows 4..8 with the margin
    draw_pixmap(s, glyph, Transform::translate(30, 12), 1, Sampling::nearest, nullptr);  // rows 11..14
    copy_surface(s, glyph, 1, 20);                                                        // rows 20, 21
    copy_surface(s, glyph, 30, 21);                                                       // rows 21, 22, far right
    composite_over(s, glyph, 10, 24, {0, 0, 3, 2});                                       // rows 24, 25
    fill_small_path(s, triangle, Color{0, 0.5f, 0, 1}, {}, {});                          // rows 29..35
    // Cleared pixels have to count as written, or the encoder would give them the fill colour.
    s.clear({0, 40, 5, 41});                                                              // row 40
  };
  for (const Color fill : {Color{1, 1, 1, 1}, Color{0.2f, 0.4f, 0.6f, 0.5f}}) {
    // `lazy` gets the fill when it is constructed and may put off writing it, while `eager` is
    // filled in full before any paint.
    Surface lazy(37, 44, fill), eager(37, 44);
    eager.fill(fill);
    paint(eager);
    paint(lazy);
    // A row whose range of written columns is empty is still waiting.
    const auto waits = [&](uint32_t y) { return lazy.written_columns(y).x0 >= lazy.written_columns(y).x1; };
    for (uint32_t y : {0u, 2u, 10u, 17u, 27u, 43u}) EXPECT_TRUE(waits(y)) << y;
    for (uint32_t y : {5u, 12u, 20u, 25u, 32u, 40u}) EXPECT_FALSE(waits(y)) << y;
    // Two boxes in one row are written as one range, the columns between them too.
    EXPECT_EQ(lazy.written_columns(21).x0, 1);
    // Row 21 has one copy in columns 1 to 3 and another in columns 30 to 32, so the joined range
    // ends at 33, exclusive. Row 22 has only the second copy.
    EXPECT_EQ(lazy.written_columns(21).x1, 33);
    EXPECT_EQ(lazy.written_columns(22).x0, 30);
    EXPECT_EQ(encode_png(lazy), encode_png(eager));
    EXPECT_TRUE(waits(0));  // encoding reads the waiting pixels without writing them
    // Reading through `pixel` and `rgba_bytes` has to come after the checks on waiting rows,
    // because by the end of these reads every row counts as written over all 37 columns.
    EXPECT_EQ(lazy.pixel(36, 43), eager.pixel(36, 43));
    EXPECT_EQ(lazy.rgba_bytes(), eager.rgba_bytes());
    for (uint32_t y = 0; y < 44; ++y) EXPECT_EQ(lazy.written_columns(y).x1 - lazy.written_columns(y).x0, 37) << y;
  }
}

}  // namespace
}  // namespace qmd::raster::render_page_test
