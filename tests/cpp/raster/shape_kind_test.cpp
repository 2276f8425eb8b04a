// Shape primitives: fill and stroke paints read from their free-form objects, gradient geometry,
// path building, the box transform, the budget charges, and pixels checked against an independent
// scanline fill of the same geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

#include "display_list/primitive_json.hpp"
#include "pixels.hpp"
#include "raster/shape_kind.hpp"
#include "raster/shape_paint.hpp"

namespace qmd::raster::shape_kind_test {
namespace {

using testing::kBlack;
using testing::kWhite;
using testing::Rgba;
using testing::white_page;

// Five elements, four sides of 20 px and a perimeter of 80. The budget test at the end relies on
// both the count of 5 and the length of 80, so a change here changes the charges expected there.
constexpr std::string_view kSquare =
    R"([{"type":"move","x":10,"y":10},{"type":"line","x":30,"y":10},{"type":"line","x":30,"y":30},)"
    R"({"type":"line","x":10,"y":30},{"type":"close"}])";

// A shape primitive read from its JSON keys, `fields` standing after "kind".
display::Primitive read_shape(std::string_view fields) {
  // The closing brace is added here, so `fields` must end without a comma. A failed read marks the
  // test as failed but still returns a default primitive, because a fatal gtest assertion cannot
  // be used in a function that returns a value.
  auto p = json::read_json_text<display::Primitive>(R"({"kind":"shape",)" + std::string(fields) + "}");
  EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.error().to_string());
  return p.ok() ? std::move(*p) : display::Primitive{};
}

// The 20 px square at (10, 10) with its box, and `extra` keys after it.
display::Primitive square(std::string_view extra) {
  // The box spans the same 10 to 30 range as the path, so (20, 20) is the centre of both.
  std::string fields = R"("x":10,"y":10,"w":20,"h":20,"geometryPath":)" + std::string(kSquare);
  // The comma goes in only when there is something after it; an empty `extra` must still leave
  // valid JSON.
  if (!extra.empty()) fields += "," + std::string(extra);
  return read_shape(fields);
}

// The primitive must hold a shape. The first dereference takes the variant's alternative, the
// second the record inside its holder. The reference points into `p`, so `p` has to outlive it.
const display::ShapePrimitive& shape_of(const display::Primitive& p) {
  return **std::get_if<display::OutOfLine<display::ShapePrimitive>>(&p.kind);
}
// The shape painter reads none of the bundle's leading keys, so the bundle held whole serves.
const display::PrimitiveMetadata* metadata_of(const display::Primitive& p) { return p.metadata.whole(); }

// The page is kept along with the error so that a test can look at what was drawn before a
// refusal, as the budget test does.
struct Painted {
  Surface page;
  std::string error;  // empty when the shape painted
};

// Each call starts from a fresh white page and a budget made from its pixel count, with an
// identity transform and no mask. A refusal is stored as text rather than failing the test, so
// callers have to compare `error` themselves. The width is widened before multiplying so that the
// product is taken in 64 bits.
Painted paint(const display::Primitive& p, uint32_t w = 40, uint32_t h = 40, float opacity = 1) {
  Painted out{white_page(w, h), {}};
  RenderBudget budget(uint64_t{w} * h);
  auto done = paint_shape_primitive({out.page, budget, {}, nullptr, opacity}, shape_of(p), metadata_of(p));
  if (!done) out.error = done.error();
  return out;
}

// Compares all four channels, alpha included. The tolerance is inclusive: at 2, values 126 and 128
// match while 125 and 128 do not.
bool near(const Rgba& a, const Rgba& b, int tolerance = 2) {
  for (size_t i = 0; i < 4; ++i)
    if (std::abs(int{a[i]} - int{b[i]}) > tolerance) return false;
  return true;
}

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

TEST(ShapeFill, PaintKindsAndRefusals) {
  struct Case {
    std::string_view extra;
    std::string_view error;  // empty: paints
    Rgba centre = kWhite;
    // Pixel (20, 10) has its centre at y = 10.5, just inside the side at y = 10. An outline 2 px
    // wide covers y 9 to 11 and so fills this pixel whole, which is how the stroked row tells edge
    // from interior.
    Rgba edge = kWhite;  // the pixel under the square's top edge
  };
  // A solid kind without any colour leaves the inside unpainted, and a paint's own colour wins
  // over `fill`. A kind that is not a string (7) falls back to `fill`, whereas an unknown string,
  // or one in another case such as "Solid", is refused. With two unknown keys the refusal names
  // alpha although zeta is written first. A gradient with one stop paints flat in that stop's
  // colour, and one without stops uses its own `color`.
  const Case cases[] = {
      {R"("fillPaint":{"kind":"none","color":"#f00"})", "unsupported shape color field for this fill kind"},
      {R"("fillPaint":{"kind":"none","pictureTile":{}})", "unsupported shape pictureTile field for this fill kind"},
      {R"("fillPaint":{"kind":"none","themeRefIndex":2})", "", kWhite, kWhite},
      {R"("fill":"#00ff00","fillPaint":{"kind":"solid"})", "", kGreen, kGreen},
      {R"("fillPaint":{"kind":"solid"},"stroke":{"color":"#0000ff","width":2})", "", kWhite, kBlue},
      {R"("fill":"#00ff00","fillPaint":{"kind":"theme","color":"#ff0000","themeRefIndex":4})", "", kRed, kRed},
      {R"("fill":"#00ff00","fillPaint":{"kind":7})", "", kGreen, kGreen},
      {R"("fill":"#00ff00")", "", kGreen, kGreen},
      {R"("fillPaint":{"kind":"solid","angle":3})", "unsupported shape angle field for this fill kind"},
      {R"("fillPaint":{"colour":"#f00"})", "unsupported shape fillPaint field: colour"},
      {R"("fillPaint":{"zeta":1,"alpha":2})", "unsupported shape fillPaint field: alpha"},
      {R"("fillPaint":[1])", "shape fillPaint must be an object"},
      {R"("fillPaint":"red")", "shape fillPaint must be an object"},
      {R"("fillPaint":{"kind":"pattern"})", "unsupported shape fillPaint kind: pattern"},
      {R"("fillPaint":{"kind":"picture"})", "unsupported shape fillPaint kind: picture"},
      {R"("fillPaint":{"kind":"Solid"})", "unsupported shape fillPaint kind: Solid"},
      {R"("fill":"#ggg")", "bad color: #ggg"},
      {R"("fillPaint":{"kind":"gradient","stops":[{"color":"#f00","position":0.7}]})", "", kRed, kRed},
      {R"("fillPaint":{"kind":"gradient","color":"#00ff00"})", "", kGreen, kGreen},
      {R"("fillPaint":{"kind":"gradient","foregroundColor":"#000"})", "unsupported gradient fill field: foregroundColor"},
      {R"("fillPaint":{"kind":"gradient","stops":{}})", "gradient stops must be an array"},
      {R"("fillPaint":{"kind":"gradient","stops":[1]})", "gradient stop must be an object"},
      {R"("fillPaint":{"kind":"gradient","stops":[{"offset":0}]})", "unsupported gradient stop field: offset"},
      {R"("fillPaint":{"kind":"gradient","stops":[{"position":"0"}]})", "visual field must be a number"},
      {R"("fillPaint":{"kind":"gradient","stops":[{"color":"red"}]})", "bad color: red"},
      {R"("fillPaint":{"kind":"gradient","gradientType":"path"})", "unsupported gradient type: path"},
      {R"("fillPaint":{"kind":"gradient","angle":1e39})", "visual field is outside the raster coordinate range"},
      {R"("effects":[{}])", "unsupported shape field: effects"},
  };
  for (const Case& c : cases) {
    const Painted out = paint(square(c.extra));
    EXPECT_EQ(out.error, c.error) << c.extra;
    // Rows that expect a refusal keep the default white pixels, which mean nothing, so they stop
    // here. Rows that expect paint have already been compared with an empty error above.
    if (!c.error.empty()) continue;
    // The centre lies 10 px from every side, out of reach of the 2 px outline, so it shows the
    // fill alone.
    EXPECT_TRUE(near(out.page.pixel(20, 20), c.centre)) << c.extra;
    EXPECT_TRUE(near(out.page.pixel(20, 10), c.edge)) << c.extra;
  }
}

TEST(ShapeGradient, GeometryAndStopsFollowTheBox) {
  // Builds the paint straight from the box and the fillPaint object; the path is left empty
  // because no drawing takes place. `box` comes without a trailing comma. On an unexpected refusal
  // a plain colour is returned, so that `std::get<Gradient>` throws instead of reading a failed
  // result.
  const auto gradient = [](std::string_view box, std::string_view fill_paint) {
    const display::Primitive p = read_shape(std::string(box) + R"(,"geometryPath":[],"fillPaint":)" + std::string(fill_paint));
    auto paint = shape_gradient_paint(shape_of(p), metadata_of(p)->fillPaint->as_object(), 1);
    EXPECT_TRUE(paint.ok()) << fill_paint << ": " << (paint.ok() ? "" : paint.error());
    return paint.ok() ? std::move(*paint) : Paint(Color{});
  };
  // Returns an empty string when the paint was accepted, so an expected refusal that does not come
  // shows up as a text mismatch.
  const auto refusal = [](std::string_view box, std::string_view fill_paint) {
    const display::Primitive p = read_shape(std::string(box) + R"(,"geometryPath":[],"fillPaint":)" + std::string(fill_paint));
    auto paint = shape_gradient_paint(shape_of(p), metadata_of(p)->fillPaint->as_object(), 1);
    return paint.ok() ? std::string() : paint.error();
  };
  const std::string_view box = R"("x":0,"y":0,"w":200,"h":100)";
  // The gradient line passes through the box centre (100, 50). At 90 degrees its length is the
  // height, 100, and since y grows downwards it runs from (100, 0) to (100, 100).
  const Gradient v = std::get<Gradient>(gradient(box, R"({"angle":90})"));
  EXPECT_NEAR(v.start.x, 100, 1e-4);
  EXPECT_NEAR(v.start.y, 0, 1e-4);
  EXPECT_NEAR(v.end.x, 100, 1e-4);
  EXPECT_NEAR(v.end.y, 100, 1e-4);
  const Gradient d = std::get<Gradient>(gradient(box, R"({"angle":45})"));
  // The half length is (200 · cos 45° + 100 · sin 45°) / 2 = (141.421 + 70.711) / 2 = 106.066, the
  // reach at which the ends line up with the box corners.
  EXPECT_NEAR(std::hypot(d.end.x - d.start.x, d.end.y - d.start.y) / 2, 106.066, 1e-3);
  EXPECT_EQ(d.transform, Transform{});

  const Gradient r = std::get<Gradient>(gradient(R"("x":0,"y":0,"w":300,"h":100)", R"({"gradientType":"radial"})"));
  EXPECT_EQ(r.kind, Gradient::Kind::radial);
  // Half of the 300 px side, not of the 100 px one. Start and end both sit on the box centre, so
  // the circles are concentric.
  EXPECT_EQ(r.radius, 150);
  EXPECT_EQ(r.start, (Point{150, 50}));
  EXPECT_EQ(r.end, (Point{150, 50}));

  // 50000 is thousandths of a percent; equal positions keep their order in the list.
  const Gradient s = std::get<Gradient>(gradient(
      box, R"({"stops":[{"position":50000,"color":"#f00"},{"position":0.25,"color":"#0f0"},)"
           R"({"position":0.5,"color":"#00f"},{"position":-3},{"position":7e9,"color":"#fff"}]})"));
  // The five stops come out sorted: -3 is clamped to 0 and, having no colour, is opaque black;
  // then 0.25; then 50000 read as 0.5, ahead of the 0.5 written after it; and 7e9 clamped to 1.
  // The count is a fatal check because the loop below indexes all five.
  ASSERT_EQ(s.stops.size(), 5u);
  const float positions[] = {0, 0.25f, 0.5f, 0.5f, 1};
  const Color colors[] = {{0, 0, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(s.stops[i].offset, positions[i]) << i;
    EXPECT_EQ(s.stops[i].color, colors[i]) << i;
  }

  // Between the first and the last stop at one position nothing shows: those stops are dropped,
  // so that many stops at one place cost no more than two, while too many places are refused.
  const Gradient step = std::get<Gradient>(gradient(
      box, R"({"stops":[{"position":0.5,"color":"#f00"},{"position":0.5,"color":"#0f0"},)"
           R"({"position":0.5,"color":"#00f"},{"position":0.5,"color":"#fff"},{"position":0.7}]})"));
  // Of the four stops at 0.5 the first (red) and the last (white) remain, giving a hard step
  // between them. The stop at 0.7 makes three.
  ASSERT_EQ(step.stops.size(), 3u);
  EXPECT_EQ(step.stops[0].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(step.stops[1].color, (Color{1, 1, 1, 1}));
  // The first list holds 200,000 stops that all take the same default position. The second has one
  // at 0 and then kMaxGradientStops more in steps of 0.0001, one stop past the limit.
  std::string same_place = R"({"stops":[{})", many_places = R"({"stops":[{"position":0})";
  for (int i = 1; i < 200000; ++i) same_place += ",{}";
  for (size_t i = 1; i <= kMaxGradientStops; ++i) many_places += R"(,{"position":)" + std::to_string(i) + "e-4}";
  EXPECT_EQ(std::get<Gradient>(gradient(box, same_place + "]}")).stops.size(), 2u);
  EXPECT_EQ(refusal(box, many_places + "]}"), "invalid shape gradient");
  EXPECT_EQ(refusal(box, many_places + R"(],"gradientType":"radial"})"), "invalid shape gradient");

  // A box with no extent along the angle, or none at all for a radial, gives the last stop's colour.
  const std::string_view two = R"([{"position":1,"color":"#00f"},{"position":0,"color":"#f00"}])";
  // Without an angle the gradient runs left to right, where this box measures 0. The stop at
  // position 1 is written first, so getting blue shows that "last" is judged after sorting; taking
  // the last list entry would give red.
  EXPECT_EQ(std::get<Color>(gradient(R"("x":5,"y":5,"w":0,"h":40)", R"({"stops":)" + std::string(two) + "}")),
            (Color{0, 0, 1, 1}));
  EXPECT_EQ(std::get<Color>(gradient(R"("x":5,"y":5,"w":0,"h":0)",
                                      R"({"gradientType":"radial","stops":)" + std::string(two) + "}")),
            (Color{0, 0, 1, 1}));
  // Zero size falls back to a colour as above, but negative sizes are refused.
  EXPECT_EQ(refusal(R"("x":5,"y":5,"w":-10,"h":-4)", R"({"gradientType":"radial"})"), "invalid shape gradient");
  // 3e38 fits a float by itself, yet the centre at 3e38 + 1.5e38 = 4.5e38 is past the float
  // maximum of about 3.4e38. The refusal therefore comes from the computed geometry, while 1e39
  // below is already refused as a number and gets the other message.
  EXPECT_EQ(refusal(R"("x":3e38,"y":5,"w":3e38,"h":4)", R"({"gradientType":"radial"})"), "invalid shape gradient");
  EXPECT_EQ(refusal(R"("x":3e38,"y":5,"w":3e38,"h":4)", "{}"), "invalid shape gradient");
  EXPECT_EQ(refusal(R"("x":1e39,"y":5,"w":3,"h":4)", "{}"),
            "display-list number is outside the raster coordinate range");
  // The opacity reaches every stop's alpha.
  const display::Primitive p = read_shape(std::string(box) + R"(,"geometryPath":[],"fillPaint":{"color":"#ff000080"})");
  const auto faded = shape_gradient_paint(shape_of(p), metadata_of(p)->fillPaint->as_object(), 0.5f);
  // Alpha 0x80 is 128, and 128 / 255 halved by the opacity is 64 / 255, about 0.251. The paint has
  // no stops of its own, so this also checks stops made from `color`.
  EXPECT_NEAR(std::get<Gradient>(*faded).stops[0].color.a, 64.0f / 255, 1e-3);
}

// Compares the verb list and the point list separately. A move or line contributes one point, a
// quad two, a cubic three and a close none, so a lost or extra point shows even where the verbs
// agree.
TEST(ShapePath, CommandsBuildTheirElements) {
  struct Case {
    std::string_view commands;
    std::vector<PathVerb> verbs;
    std::vector<Point> points;
    std::string_view error = {};
  };
  using V = PathVerb;
  // A move directly followed by another is replaced by it, but a move after drawn elements stays
  // even at the end. Drawing without a current point starts from (0, 0). A repeated close is
  // dropped, and drawing after a close first moves back to the start of the closed part, here (1,
  // 1). In the last row both x values fit a float but their distance of 6e38 does not, and the
  // path counts as having nothing to draw.
  const Case cases[] = {
      {R"([{"type":"move","x":1,"y":2}])", {}, {}, "shape path has no drawable commands"},
      {"[]", {}, {}, "shape path has no drawable commands"},
      {R"([{"type":"close"},{"type":"close"}])", {}, {}, "shape path has no drawable commands"},
      {R"([{"type":"move","x":1,"y":2},{"type":"move","x":3,"y":4},{"type":"line","x":5,"y":6}])",
       {V::move, V::line}, {{3, 4}, {5, 6}}},
      {R"([{"type":"line","x":5,"y":6}])", {V::move, V::line}, {{0, 0}, {5, 6}}},
      {R"([{"type":"move","x":1,"y":1},{"type":"line","x":5,"y":1},{"type":"close"},{"type":"close"},)"
       R"({"type":"quad","cpx":2,"cpy":2,"x":3,"y":3}])",
       {V::move, V::line, V::close, V::move, V::quad}, {{1, 1}, {5, 1}, {1, 1}, {2, 2}, {3, 3}}},
      {R"([{"type":"cubic","cp1x":1,"cp1y":2,"cp2x":3,"cp2y":4,"x":5,"y":6},{"type":"move","x":7,"y":8}])",
       {V::move, V::cubic, V::move}, {{0, 0}, {1, 2}, {3, 4}, {5, 6}, {7, 8}}},
      {R"([{"type":"move","x":1,"y":1},{"type":"line","x":1e39,"y":1}])", {}, {},
       "display-list number is outside the raster coordinate range"},
      {R"([{"type":"move","x":-3e38,"y":1},{"type":"line","x":3e38,"y":1}])", {}, {},
       "shape path has no drawable commands"},
  };
  for (const Case& c : cases) {
    const display::Primitive p = read_shape(R"("x":0,"y":0,"w":1,"h":1,"geometryPath":)" + std::string(c.commands));
    const auto path = build_shape_path(shape_of(p).geometryPath);
    if (!c.error.empty()) {
      // `error()` is read only from a failed result; an unexpected success compares as empty text
      // and fails the row.
      EXPECT_EQ(path.ok() ? "" : path.error(), c.error) << c.commands;
      continue;
    }
    ASSERT_TRUE(path.ok()) << c.commands << ": " << path.error();
    EXPECT_EQ(path->verbs(), c.verbs) << c.commands;
    EXPECT_EQ(path->points(), c.points) << c.commands;
  }
}

// The box is 100 by 50, so the fixed point is (50, 25). For a quarter turn, (100, 25) has the
// offset (50, 0), which becomes (0, 50) and lands at (50, 75): positive angles turn clockwise on a
// page whose y grows downwards.
TEST(ShapeTransform, RotatesAndFlipsAboutTheBoxCentre) {
  struct Case {
    std::string_view transform;
    Point from, to;
  };
  // The row with both settings pins the order. Flipping first turns the offset (50, 0) into (-50,
  // 0) and then (0, -50), giving (50, -25); turning first would give (50, 75), since a horizontal
  // flip leaves that point in place.
  const Case cases[] = {
      {R"({"rotation":90})", {100, 25}, {50, 75}},
      {R"({"flipH":true})", {0, 25}, {100, 25}},
      {R"({"flipV":true})", {10, 0}, {10, 50}},
      // Flipped first, then turned.
      {R"({"rotation":90,"flipH":true})", {100, 25}, {50, -25}},
      {R"({"rotation":-90})", {100, 25}, {50, -25}},
      {"{}", {7, 9}, {7, 9}},
  };
  for (const Case& c : cases) {
    const display::Primitive p =
        read_shape(R"("x":0,"y":0,"w":100,"h":50,"geometryPath":[],"transform":)" + std::string(c.transform));
    const auto t = shape_transform(shape_of(p));
    ASSERT_TRUE(t.ok()) << c.transform;
    const Point got = t->apply(c.from);
    // Compared with a tolerance because the cosine of a quarter turn is not exactly zero in
    // floating point.
    EXPECT_NEAR(got.x, c.to.x, 1e-4) << c.transform;
    EXPECT_NEAR(got.y, c.to.y, 1e-4) << c.transform;
  }
  const display::Primitive far = read_shape(R"("x":0,"y":0,"w":1,"h":1,"geometryPath":[],"transform":{"rotation":1e39})");
  EXPECT_EQ(shape_transform(shape_of(far)).error(), "display-list number is outside the raster coordinate range");
  // Without a transform the box is never read.
  const display::Primitive unread = read_shape(R"("x":1e39,"y":0,"w":1,"h":1,"geometryPath":[])");
  // The x of 1e39 would be refused if it were read, so an exact identity here proves that the box
  // was skipped.
  EXPECT_EQ(*shape_transform(shape_of(unread)), Transform{});
}

TEST(ShapeStroke, SettingsFromTheRecordAndTheStrokePaint) {
  // The defaults describe the stroke that an empty strokePaint gives, so a row lists settings only
  // as far as the first one that matters. `stroked` false means a successful result that holds no
  // stroke, which is different from a refusal.
  struct Case {
    std::string_view extra;
    std::string_view error = {};
    bool stroked = true;
    float width = 1;
    std::vector<float> dash = {};
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;
    float miter = 4;
  };
  // A zero width, negative zero included, ends the reading early, so a bad dash or colour next to
  // it is not reported. Dash lengths are multiples of the width: [3, 1] at width 2 gives 6 and 2,
  // and a negative entry becomes 0. customDash wins over a named dash, and strokePaint's dash over
  // the stroke's. A miter limit below 1 is raised to 1. Arrowheads may be null, but even false is
  // refused.
  const Case cases[] = {
      {"", {}, false},
      {R"("strokePaint":{})"},
      {R"("stroke":{"color":"#000","width":0,"dash":"wavy"})", {}, false},
      {R"("strokePaint":{"width":0,"customDash":[1,2,3],"color":"nope"})", {}, false},
      {R"("stroke":{"color":"nope","width":-0.0})", {}, false},
      {R"("strokePaint":{"width":-1})", "shape stroke width must be non-negative"},
      {R"("stroke":{"color":"#000","width":-1})", "shape stroke width must be non-negative"},
      {R"("stroke":{"color":"#000","width":1e39})", "display-list number is outside the raster coordinate range"},
      {R"("strokePaint":{"width":2,"customDash":[3,1]})", {}, true, 2, {6, 2}},
      {R"("strokePaint":{"customDash":[-1,"x"]})", "visual field must be a number"},
      {R"("strokePaint":{"customDash":[1,2,3]})", "invalid stroke dash pattern"},
      {R"("strokePaint":{"customDash":"3,1"})", "visual field must be a number array"},
      {R"("stroke":{"color":"#000","width":2,"dash":"dash"},"strokePaint":{"customDash":[-1,2]})", {}, true, 2, {0, 4}},
      {R"("stroke":{"color":"#000","width":2,"dash":"dash"})", {}, true, 2, {6, 4}},
      {R"("stroke":{"color":"#000","width":2,"dash":"dash"},"strokePaint":{"dash":"solid"})", {}, true, 2},
      {R"("strokePaint":{"dash":"Dash"})", "unsupported shape dash style: Dash"},
      {R"("strokePaint":{"cap":"butt"})", "unsupported shape stroke cap: butt"},
      {R"("strokePaint":{"cap":3,"join":null})"},
      {R"("strokePaint":{"cap":"round","join":"bevel"})", {}, true, 1, {}, LineCap::round, LineJoin::bevel},
      {R"("strokePaint":{"cap":"square","join":"round"})", {}, true, 1, {}, LineCap::square, LineJoin::round},
      {R"("strokePaint":{"join":"sharp"})", "unsupported shape stroke join: sharp"},
      {R"("strokePaint":{"miterLimit":0.2})", {}, true, 1, {}, LineCap::butt, LineJoin::miter, 1},
      {R"("strokePaint":{"miterLimit":"8"})", "visual field must be a number"},
      {R"("strokePaint":{"headEnd":null,"tailEnd":null,"compound":"single","alignment":"center"})"},
      {R"("strokePaint":{"headEnd":{"type":"triangle"}})", "unsupported shape stroke field: headEnd"},
      {R"("strokePaint":{"tailEnd":false})", "unsupported shape stroke field: tailEnd"},
      {R"("strokePaint":{"compound":"dbl"})", "unsupported shape stroke compound: dbl"},
      {R"("strokePaint":{"alignment":"in"})", "unsupported shape stroke alignment: in"},
      {R"("strokePaint":{"colour":"#f00"})", "unsupported shape strokePaint field: colour"},
      {R"("strokePaint":{"color":"#f00","width":"2"})", "visual field must be a number"},
      {R"("strokePaint":{"color":"red"})", "bad color: red"},
      {R"("strokePaint":[])", "shape strokePaint must be an object"},
      {R"("strokePaint":null)", {}, false},
  };
  for (const Case& c : cases) {
    const display::Primitive p = square(c.extra);
    const display::PrimitiveMetadata* m = metadata_of(p);
    // A record may carry no metadata, or metadata without a strokePaint; both are passed as a null
    // pointer. The pointer refers into `p`, which lives until the end of this pass of the loop.
    const auto stroke = shape_stroke(shape_of(p), m && m->strokePaint ? &*m->strokePaint : nullptr, 1);
    if (!c.error.empty()) {
      EXPECT_EQ(stroke.ok() ? "" : stroke.error(), c.error) << c.extra;
      continue;
    }
    ASSERT_TRUE(stroke.ok()) << c.extra << ": " << stroke.error();
    // Two layers are checked in turn: first that the settings were accepted, then whether there is
    // an outline at all. Both are fatal because the lines below dereference them.
    ASSERT_EQ(stroke->has_value(), c.stroked) << c.extra;
    if (!c.stroked) continue;
    const StrokeSpec& spec = (*stroke)->spec;
    EXPECT_EQ(spec.width, c.width) << c.extra;
    EXPECT_EQ(spec.dash, c.dash) << c.extra;
    EXPECT_EQ(spec.cap, c.cap) << c.extra;
    EXPECT_EQ(spec.join, c.join) << c.extra;
    EXPECT_EQ(spec.miter_limit, c.miter) << c.extra;
  }
  // An empty strokePaint outlines in black, one pixel wide.
  const Painted outlined = paint(square(R"("strokePaint":{})"));
  EXPECT_TRUE(outlined.error.empty()) << outlined.error;
  // A 1 px outline on y = 10 covers y 9.5 to 10.5, which is half of pixel row 9. Black at half
  // coverage over white gives about 128.
  EXPECT_TRUE(near(outlined.page.pixel(20, 9), Rgba{128, 128, 128, 255}, 2));
  EXPECT_EQ(outlined.page.pixel(20, 20), kWhite);
}

TEST(ShapeBudget, CommandsAndDashesAreChargedBeforeDrawing) {
  display::ShapePrimitive shape;
  // At 40 bytes an element, a million lines come to 40,000,000 bytes, above the 33,554,432
  // allowed. The record is filled in directly, without passing through JSON, and needs no
  // metadata.
  shape.geometryPath.assign(1000000, display::ShapeLine{display::DisplayNumber::from_unsigned(5),
                                                        display::DisplayNumber::from_unsigned(5)});
  shape.fill = std::string("#000");
  Surface page = white_page(1000, 1000);
  RenderBudget budget(1000 * 1000);
  EXPECT_EQ(paint_shape_primitive({page, budget, {}, nullptr, 1}, shape, nullptr).error(),
            "page exceeds its 33554432 byte render work budget");
  // A refused charge must leave the total untouched, so the path is rejected before anything is
  // booked for it.
  EXPECT_EQ(budget.used(), 0u);

  // The fill is painted before the outline's dashes are found too many for the page.
  const display::Primitive dashed = read_shape(
      R"("x":0,"y":0,"w":100,"h":100,"fill":"#000","geometryPath":[{"type":"move","x":0,"y":0},)"
      R"({"type":"line","x":40,"y":0},{"type":"line","x":40,"y":40},{"type":"close"}],)"
      R"("strokePaint":{"customDash":[0.00001,0.00001]})");
  // The triangle's outline is about 40 + 40 + 56.6 = 136.6 px long. At 0.00002 px a period that
  // makes some 6.8 million dashes, far more than the budget holds, while the four path elements
  // cost next to nothing.
  Painted out = paint(dashed);
  EXPECT_EQ(out.error, "page exceeds its 33554432 byte render work budget");
  // Pixel (30, 5) lies inside the triangle, where x is greater than y. Its black shows that a
  // refusal does not undo the fill already on the page.
  EXPECT_EQ(out.page.pixel(30, 5), kBlack);

  // A path of n elements costs 40 bytes each, and a dashed outline its estimated dashes.
  const display::Primitive charged = square(R"("strokePaint":{"customDash":[3,2]})");
  Surface small = white_page(40, 40);
  RenderBudget used(1600);
  ASSERT_TRUE(paint_shape_primitive({small, used, {}, nullptr, 1}, shape_of(charged), metadata_of(charged)).ok());
  // Five elements make 200 bytes, and the dashes are estimated along the 80 px perimeter. The
  // width is 1, so the pattern 3, 2 goes in unscaled. There is no fill, so nothing else is added.
  EXPECT_EQ(used.used(), 5 * 40 + estimate_dash_segments(std::vector<float>{3, 2}, 80) * 40);
}

// Gradient ends, a vertical gradient, dash runs and the placed square, read from interior pixels.
TEST(ShapePixels, GradientsDashesAndPlacementLandWhereTheyShould) {
  // The path runs past the box on both sides: the pad extend holds the end stops there.
  const std::string wide_path =
      R"("geometryPath":[{"type":"move","x":0,"y":0},{"type":"line","x":120,"y":0},{"type":"line","x":120,"y":40},)"
      R"({"type":"line","x":0,"y":40},{"type":"close"}])";
  const Painted across = paint(read_shape(
      R"("x":10,"y":0,"w":100,"h":40,)" + wide_path +
      R"(,"fillPaint":{"kind":"gradient","stops":[{"position":0,"color":"#ff0000"},{"position":1,"color":"#0000ff"}]})"),
      120, 40);
  ASSERT_EQ(across.error, "");
  // The box runs from x = 10 to 110, so these columns lie before its start and those in the next
  // loop past its end. They must match the end colours exactly, with no tolerance.
  for (uint32_t x : {0u, 5u, 9u}) EXPECT_EQ(across.page.pixel(x, 20), kRed) << x;
  for (uint32_t x : {110u, 115u, 119u}) EXPECT_EQ(across.page.pixel(x, 20), kBlue) << x;
  const Rgba mid = across.page.pixel(60, 20);
  // The centre of pixel 60 is at (60.5 - 10) / 100 = 0.505 along the gradient, which gives red
  // about 126 and blue about 129.
  EXPECT_NEAR(mid[0], 128, 3);
  EXPECT_NEAR(mid[2], 128, 3);

  const Painted down = paint(read_shape(
      R"("x":0,"y":0,"w":120,"h":40,)" + wide_path +
      R"(,"fillPaint":{"kind":"gradient","angle":90,"stops":[{"position":0,"color":"#000000"},{"position":1,"color":"#ffffff"}]})"),
      120, 40);
  ASSERT_EQ(down.error, "");
  // A vertical gradient must be constant along a row, so each pixel is compared with the one in
  // column 0 of its row.
  for (uint32_t y = 1; y < 39; ++y)
    for (uint32_t x = 1; x < 119; ++x) ASSERT_EQ(down.page.pixel(x, y), down.page.pixel(0, y)) << x << "," << y;
  // Row 2 has its centre at 2.5 / 40 of the height, about 16 of 255, and row 37 at 37.5 / 40,
  // about 239.
  EXPECT_LT(down.page.pixel(5, 2)[0], 20);
  EXPECT_GT(down.page.pixel(5, 37)[0], 235);

  // The gradient turns and flips with the shape: left to right, turned clockwise, runs top to
  // bottom; flipped first, bottom to top.
  for (const auto& [transform, top] : {std::pair{R"({"rotation":90})", kRed}, std::pair{R"({"rotation":90,"flipH":true})", kBlue}}) {
    // The box is a 40 px square filling the page, so a quarter turn maps it onto itself and the
    // page edges stay the gradient's ends.
    const Painted turned = paint(read_shape(
        R"("x":0,"y":0,"w":40,"h":40,"geometryPath":[{"type":"move","x":0,"y":0},{"type":"line","x":40,"y":0},)"
        R"({"type":"line","x":40,"y":40},{"type":"line","x":0,"y":40},{"type":"close"}],"transform":)" + std::string(transform) +
        R"(,"fillPaint":{"kind":"gradient","stops":[{"position":0,"color":"#ff0000"},{"position":1,"color":"#0000ff"}]})"));
    ASSERT_EQ(turned.error, "") << transform;
    // The first row's centre is 0.5 / 40 along the gradient, about 3 levels away from the pure
    // colour, hence the wider tolerance of 8.
    EXPECT_TRUE(near(turned.page.pixel(20, 0), top, 8)) << transform;
    EXPECT_TRUE(near(turned.page.pixel(20, 39), top == kRed ? kBlue : kRed, 8)) << transform;
    // Equal pixels at the left and right ends of a row show that no horizontal gradient remains
    // after the turn.
    EXPECT_EQ(turned.page.pixel(0, 20), turned.page.pixel(39, 20)) << transform;
  }

  // customDash 3, 2 at width 2: 6 px on, 4 px off along the top edge, from its start.
  const Painted dashed = paint(read_shape(
      R"("x":0,"y":0,"w":1,"h":1,"geometryPath":[{"type":"move","x":0,"y":10},{"type":"line","x":200,"y":10}],)"
      R"("strokePaint":{"width":2,"customDash":[3,2]})"),
      200, 20);
  ASSERT_EQ(dashed.error, "");
  // The 2 px line on y = 10 fills row 9 completely. The pattern repeats every 10 px with its
  // boundaries on whole pixels, and butt caps add no length, so each pixel is exactly black or
  // white.
  for (uint32_t x = 0; x < 200; ++x) EXPECT_EQ(dashed.page.pixel(x, 9), x % 10 < 6 ? kBlack : kWhite) << x;

  // A 6 px square about (80, 50) in the box (0, 0, 100, 100).
  const auto placed = [](std::string_view transform) {
    return paint(read_shape(
        R"("x":0,"y":0,"w":100,"h":100,"fill":"#000",)"
        R"("geometryPath":[{"type":"move","x":77,"y":47},{"type":"line","x":83,"y":47},{"type":"line","x":83,"y":53},)"
        R"({"type":"line","x":77,"y":53},{"type":"close"}],"transform":)" + std::string(transform)),
        100, 100);
  };
  struct Placement {
    std::string_view transform;
    uint32_t x, y;
  };
  // The square's centre is at the offset (30, 0) from the box centre. A turn moves that to (0,
  // 30), a flip to (-30, 0), and a flip followed by a turn to (0, -30).
  for (const Placement& c : {Placement{"{}", 80, 50}, Placement{R"({"rotation":90})", 50, 80},
                             Placement{R"({"flipH":true})", 20, 50}, Placement{R"({"rotation":90,"flipH":true})", 50, 20}}) {
    const Painted out = placed(c.transform);
    ASSERT_EQ(out.error, "") << c.transform;
    EXPECT_EQ(out.page.pixel(c.x, c.y), kBlack) << c.transform;
    uint32_t ink = 0;
    for (uint32_t y = 0; y < 100; ++y)
      for (uint32_t x = 0; x < 100; ++x) ink += out.page.pixel(x, y) != kWhite;
    // The square's sides lie on whole pixels and stay there under quarter turns and flips, so
    // exactly 6 × 6 pixels differ from white. Any blurred edge or second copy would raise the
    // count.
    EXPECT_EQ(ink, 36u) << c.transform;
  }

  // The caller's offset (onto a clip surface) applies after the shape's own turn, and its mask
  // cuts the paint: the turned square lands at (50, 80) less the offset, half covered.
  const display::Primitive turned = read_shape(
      R"("x":0,"y":0,"w":100,"h":100,"fill":"#000","transform":{"rotation":90},)"
      R"("geometryPath":[{"type":"move","x":77,"y":47},{"type":"line","x":83,"y":47},{"type":"line","x":83,"y":53},)"
      R"({"type":"line","x":77,"y":53},{"type":"close"}])");
  Surface page = white_page(100, 100);
  RenderBudget budget(100 * 100);
  Mask half(100, 100);
  for (uint32_t y = 0; y < 100; ++y)
    for (uint32_t x = 0; x < 100; ++x) half.row(y)[x] = x < 40 ? 255 : 0;
  // The turned square spans x 47 to 53 and y 77 to 83, and the offset brings it to 37 to 43 and 72
  // to 78. The mask then keeps columns 37 to 39. Applying the offset before the turn would put the
  // centre at (55, 70) instead of (40, 75).
  ASSERT_TRUE(paint_shape_primitive({page, budget, Transform::translate(-10, -5), &half, 1}, shape_of(turned),
                                    metadata_of(turned)).ok());
  EXPECT_EQ(page.pixel(38, 75), kBlack);
  EXPECT_EQ(page.pixel(41, 75), kWhite);
  // This is where the square would be without the offset.
  EXPECT_EQ(page.pixel(50, 80), kWhite);
}

// An independent rasterisation: the polygon's non-zero winding at each pixel centre.
std::vector<bool> scanline_oracle(const std::vector<std::pair<double, double>>& polygon, uint32_t w, uint32_t h) {
  std::vector<bool> inside(size_t{w} * h);
  for (uint32_t py = 0; py < h; ++py) {
    const double y = py + 0.5;
    for (uint32_t px = 0; px < w; ++px) {
      const double x = px + 0.5;
      int winding = 0;
      for (size_t i = 0; i < polygon.size(); ++i) {
        const auto [x0, y0] = polygon[i];
        // The index wraps round, so the last vertex joins the first and the polygon needs no
        // repeated end point.
        const auto [x1, y1] = polygon[(i + 1) % polygon.size()];
        // An edge counts when one end is at or above the scanline and the other strictly below it.
        // A vertex shared by two edges is thus not counted twice, and horizontal edges drop out,
        // which keeps the division below from dividing by zero.
        if ((y0 <= y) == (y1 <= y)) continue;
        const double cross = x0 + (y - y0) / (y1 - y0) * (x1 - x0);
        // Only crossings to the right of the pixel centre count, +1 for an edge going down and -1
        // for one going up. Their sum is the winding number.
        if (cross > x) winding += y1 > y0 ? 1 : -1;
      }
      inside[size_t{py} * w + px] = winding != 0;
    }
  }
  return inside;
}

TEST(ShapePixels, InkOverlapsAnIndependentPolygonFill) {
  // A concave star with a cubic bulge on one side, turned 30° and mirrored top to bottom.
  const double cx = 100, cy = 100;
  std::vector<std::pair<double, double>> outline;
  for (int i = 0; i < 10; ++i) {
    // Ten vertices 36 degrees apart, alternating between radius 80 and 35; the first is the top
    // tip at (100, 20).
    const double a = i * std::numbers::pi / 5, r = i % 2 ? 35 : 80;
    outline.emplace_back(cx + r * std::sin(a), cy - r * std::cos(a));
  }
  std::string commands = "[";
  for (size_t i = 0; i < outline.size(); ++i)
    commands += std::string(i ? R"(,{"type":"line",)" : R"({"type":"move",)") + "\"x\":" +
                std::to_string(outline[i].first) + ",\"y\":" + std::to_string(outline[i].second) + "}";
  // Back to the first point through a cubic whose control points bulge out to the left.
  const auto [fx, fy] = outline.front();
  const auto [lx, ly] = outline.back();
  commands += R"(,{"type":"cubic","cp1x":)" + std::to_string(lx - 40) + ",\"cp1y\":" + std::to_string(ly) +
              ",\"cp2x\":" + std::to_string(fx - 40) + ",\"cp2y\":" + std::to_string(fy) + ",\"x\":" +
              std::to_string(fx) + ",\"y\":" + std::to_string(fy) + R"(},{"type":"close"}])";
  // The box from 40 to 160 is centred on (100, 100), the same point as `cx` and `cy`. The polygon
  // below is turned about those, so the two shapes match only while the box keeps that centre.
  const Painted out = paint(read_shape(R"("x":40,"y":40,"w":120,"h":120,"fill":"#000","geometryPath":)" + commands +
                                       R"(,"transform":{"rotation":30,"flipV":true})"),
                            200, 200);
  ASSERT_EQ(out.error, "");

  std::vector<std::pair<double, double>> polygon;
  for (const auto& p : outline) polygon.push_back(p);
  // Flattens the cubic into 64 straight pieces. The values t = 0 and t = 1 are left out because
  // they are the last and the first star vertex, already in the polygon; the wrap in the scanline
  // fill supplies the final piece.
  for (int i = 1; i < 64; ++i) {
    const double t = i / 64.0, u = 1 - t;
    const double bx = u * u * u * lx + 3 * u * u * t * (lx - 40) + 3 * u * t * t * (fx - 40) + t * t * t * fx;
    const double by = u * u * u * ly + 3 * u * u * t * ly + 3 * u * t * t * fy + t * t * t * fy;
    polygon.emplace_back(bx, by);
  }
  const double a = 30 * std::numbers::pi / 180;
  for (auto& [x, y] : polygon) {
    // The order has to be the painter's: mirror, then turn. With y pointing down, this rotation
    // formula turns clockwise for a positive angle.
    const double fy2 = 2 * cy - y;  // mirrored about the box centre first
    const double dx = x - cx, dy = fy2 - cy;
    x = cx + std::cos(a) * dx - std::sin(a) * dy;
    y = cy + std::sin(a) * dx + std::cos(a) * dy;
  }
  const std::vector<bool> oracle = scanline_oracle(polygon, 200, 200);
  size_t both = 0, either = 0;
  for (uint32_t y = 0; y < 200; ++y)
    for (uint32_t x = 0; x < 200; ++x) {
      // The shape is black on white, so one channel is enough, and a value below 128 means that
      // more than half of the pixel is covered.
      const bool ink = out.page.pixel(x, y)[0] < 128;
      const bool want = oracle[size_t{y} * 200 + x];
      both += ink && want;
      either += ink || want;
    }
  // Without this an empty page and an empty polygon would divide zero by zero below; it also makes
  // sure that the shape is big enough for the ratio to say something.
  ASSERT_GT(either, 5000u);
  // Shared pixels over all pixels inked by either fill. The 2 % left over allows for edge pixels,
  // where coverage and the centre test can disagree, while a missing flip or turn would cost far
  // more.
  EXPECT_GE(static_cast<double>(both) / static_cast<double>(either), 0.98);
}

}  // namespace
}  // namespace qmd::raster::shape_kind_test
