/*
 * Turns a preset shape's name into a single path in the unit square, or into nothing. A name
 * beginning with "star" is settled by the number after it. Any other name is sought in a constant
 * table, whose entry picks a fixed path or the rule that computes one from the adjust values and
 * the aspect ratio. A name the table lacks goes to the generator of multi-piece presets, whose
 * answer counts only when it is exactly one piece. Calls share nothing but the constant table.
 */
#include "drawingml/preset_geometry.hpp"

#include <cstdint>

#include "drawingml/preset_rules.hpp"

namespace qmd::drawingml {

namespace {

enum class Route : uint8_t { Rect, Line, Ellipse, Basic, BentArrow, Ribbon, EllipseRibbon, CloudCallout,
                             WedgeEllipseCallout, WedgeRoundRectCallout };

struct NameRoute {
  std::string_view name;
  Route route;
  // Read only when the route is Basic; in other entries the default Triangle has no effect.
  BasicPreset basic = BasicPreset::Triangle;
};

constexpr NameRoute route(std::string_view name, Route r) { return {name, r}; }
constexpr NameRoute basic(std::string_view name, BasicPreset p) { return {name, Route::Basic, p}; }

// Several flowchart names share a plainer shape than their name suggests; documents rely on
// these sharings, so they stay.
constexpr NameRoute kRoutes[] = {
    route("rect", Route::Rect),
    route("textBox", Route::Rect),
    route("flowChartProcess", Route::Rect),
    route("flowChartPredefinedProcess", Route::Rect),
    route("flowChartInternalStorage", Route::Rect),
    route("flowChartPreparation", Route::Rect),
    route("flowChartManualOperation", Route::Rect),
    route("flowChartMagneticTape", Route::Rect),
    route("flowChartMagneticDisk", Route::Rect),
    route("flowChartMagneticDrum", Route::Rect),
    route("flowChartDisplay", Route::Rect),
    route("flowChartAlternateProcess", Route::Rect),
    route("line", Route::Line),
    route("straightConnector1", Route::Line),
    route("ellipse", Route::Ellipse),
    route("flowChartConnector", Route::Ellipse),
    basic("triangle", BasicPreset::Triangle),
    basic("isosTriangle", BasicPreset::Triangle),
    basic("rtTriangle", BasicPreset::RtTriangle),
    basic("diamond", BasicPreset::Diamond),
    basic("flowChartDecision", BasicPreset::Diamond),
    basic("parallelogram", BasicPreset::Parallelogram),
    basic("trapezoid", BasicPreset::Trapezoid),
    basic("hexagon", BasicPreset::Hexagon),
    basic("octagon", BasicPreset::Octagon),
    basic("pentagon", BasicPreset::Pentagon),
    basic("heptagon", BasicPreset::Heptagon),
    basic("decagon", BasicPreset::Decagon),
    basic("dodecagon", BasicPreset::Dodecagon),
    basic("flowChartOffpageConnector", BasicPreset::Pentagon),
    basic("homePlate", BasicPreset::HomePlate),
    basic("chevron", BasicPreset::Chevron),
    basic("plus", BasicPreset::Plus),
    basic("corner", BasicPreset::Corner),
    basic("foldedCorner", BasicPreset::FoldedCorner),
    basic("roundRect", BasicPreset::RoundRect),
    basic("flowChartTerminator", BasicPreset::FlowChartTerminator),
    basic("flowChartInputOutput", BasicPreset::InputOutput),
    basic("flowChartManualInput", BasicPreset::InputOutput),
    basic("rightArrow", BasicPreset::RightArrow),
    basic("leftArrow", BasicPreset::LeftArrow),
    basic("upArrow", BasicPreset::UpArrow),
    basic("downArrow", BasicPreset::DownArrow),
    basic("leftRightArrow", BasicPreset::LeftRightArrow),
    basic("upDownArrow", BasicPreset::UpDownArrow),
    basic("donut", BasicPreset::Donut),
    basic("noSmoking", BasicPreset::NoSmoking),
    basic("mathMultiply", BasicPreset::MathMultiply),
    basic("bentConnector2", BasicPreset::BentConnector2),
    basic("bentConnector3", BasicPreset::BentConnector3),
    basic("bentConnector4", BasicPreset::BentConnector4),
    basic("bentConnector5", BasicPreset::BentConnector5),
    basic("curvedConnector2", BasicPreset::CurvedConnector2),
    basic("curvedConnector3", BasicPreset::CurvedConnector3),
    basic("curvedConnector4", BasicPreset::CurvedConnector4),
    basic("curvedConnector5", BasicPreset::CurvedConnector5),
    route("bentArrow", Route::BentArrow),
    route("ribbon", Route::Ribbon),
    route("ellipseRibbon", Route::EllipseRibbon),
    route("cloudCallout", Route::CloudCallout),
    route("wedgeEllipseCallout", Route::WedgeEllipseCallout),
    route("wedgeRoundRectCallout", Route::WedgeRoundRectCallout),
};

// The number after "star": an optional plus sign, then decimal digits only, within 64 bits.
std::optional<unsigned> star_points(std::string_view digits) {
  // Only one plus sign is dropped: "+5" gives 5, while "++5" fails in the loop because the second
  // plus is not a digit.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  uint64_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // Without the overflow checks 18446744073709551621, which is 2^64 + 5, would wrap round to 5
    // and pass as a five-pointed star. Leading zeros are harmless: "007" runs through 0, 0 and 7.
    if (__builtin_mul_overflow(n, uint64_t{10}, &n) || __builtin_add_overflow(n, uint64_t(c - '0'), &n)) {
      return std::nullopt;
    }
  }
  // These are the point counts star_path may be given, so its precondition is kept here. The
  // largest is 32, so the narrowing cast loses nothing.
  switch (n) {
    case 4: case 5: case 6: case 7: case 8: case 10: case 12: case 16: case 24: case 32:
      return static_cast<unsigned>(n);
    default: return std::nullopt;
  }
}

GeometryPath rect_path() {
  // The corners are already in unit-square coordinates, so they go through closed_polygon, which
  // divides by 1, and no frame is needed.
  constexpr Point p[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  GeometryPath out;
  closed_polygon(out, p);
  return out;
}

GeometryPath ellipse_path() {
  // Each quarter is one cubic whose handles are 4/3 * (sqrt(2) - 1), about 0.5523, of the radius
  // long. With radius 0.5 about the centre 0.5, that puts B at 0.5 + 0.2761 = 0.7761 and A at 1 -
  // B = 0.2239. The path is a circle in the unit square, and stretching it to the box makes the
  // ellipse, so the aspect ratio is not needed.
  constexpr double B = 0.7761423749153968, A = 0.22385762508460322;
  return {PathMoveTo{1, 0.5},
          PathCubicTo{1, B, B, 1, 0.5, 1},
          PathCubicTo{A, 1, 0, B, 0, 0.5},
          PathCubicTo{0, A, A, 0, 0.5, 0},
          PathCubicTo{B, 0, 1, A, 1, 0.5},
          PathClose{}};
}

}  // namespace

std::optional<GeometryPath> preset_geometry(std::string_view name, const AdjustValues& values, double aspect) {
  // A name that begins with "star" is a star or nothing; the generator never sees it.
  if (name.starts_with("star")) {
    // The prefix test guarantees four characters, so substr cannot throw. The bare name "star"
    // leaves an empty string, which star_points refuses.
    const std::optional<unsigned> points = star_points(name.substr(4));
    if (!points) return std::nullopt;
    return star_path(*points, values);
  }
  // No name occurs twice in the table, so the order of its entries does not affect the result.
  for (const NameRoute& r : kRoutes) {
    if (r.name != name) continue;  // compares the lengths first
    // An aspect of 2 gives w = 2 and h = 1, and 0.5 gives w = 1 and h = 2. The Basic rules take
    // the raw aspect instead and form their own frame.
    const PresetFrame f = preset_frame(aspect);
    // Every Route value has a case that returns, so a matched name never reaches the generator
    // below. A new value needs its own case, or its names would fall through to the rest of the
    // scan.
    switch (r.route) {
      case Route::Rect: return rect_path();
      // The diagonal from the box's origin corner to the opposite one, left open because a line
      // encloses nothing.
      case Route::Line: return GeometryPath{PathMoveTo{0, 0}, PathLineTo{1, 1}};
      case Route::Ellipse: return ellipse_path();
      case Route::Basic: return basic_preset_path(r.basic, values, aspect);
      case Route::BentArrow: return bent_arrow_path(values, f.w, f.h);
      case Route::Ribbon: return ribbon_path(values, f.w, f.h);
      case Route::EllipseRibbon: return ellipse_ribbon_path(values, f.w, f.h);
      case Route::CloudCallout: return cloud_callout_path(values, f.w, f.h);
      case Route::WedgeEllipseCallout: return wedge_ellipse_callout_path(values, f.w, f.h);
      case Route::WedgeRoundRectCallout: return wedge_round_rect_callout_path(values, f.w, f.h);
    }
  }
  std::optional<std::vector<PresetPiece>> pieces = further_preset_pieces(name, values, aspect);
  // One path cannot carry a separate stroke flag and fill mode for each piece, so a preset of
  // several pieces counts as having no geometry here. For a single piece those flags are dropped
  // and only its commands are returned.
  if (!pieces || pieces->size() != 1) return std::nullopt;
  return std::move(pieces->front().commands);
}

}  // namespace qmd::drawingml
