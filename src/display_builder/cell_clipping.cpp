/*
 * Trims and turns the drawing primitives of a table cell. One entry point drops primitives lying
 * outside a vertical band and adjusts the metadata of those it keeps; the other maps primitives
 * from the cell's own coordinates, where text runs horizontally, to a quarter-turned place on the
 * page. Both work in place on the tail of a list starting at `first`. Turning reads cell
 * coordinates and writes page coordinates into the same fields, so a primitive must go through it
 * once only.
 */
#include "display_builder/cell_clipping.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "display_builder/image_attributes.hpp"
#include "display_list/rounded_number.hpp"

namespace qmd::display_builder {

namespace {

using display::DisplayNumber;
using display::rounded_display_number;

double value(const DisplayNumber& n) { return n.to_double(); }

// The glyph allowance around a baseline.
constexpr double kAboveBaseline = 16;
constexpr double kBelowBaseline = 4;

// A text run's rise above its rotated centre line: a fifth of its size, the size read from the
// first token of its font that ends in "px" (2.933... for 14.667 px, the 11 pt default, when none
// reads as a number).
constexpr double kDefaultRise = 2.9333333333333336;

// The length of the White_Space character at the front of `s`, 0 when none stands there (a byte
// that is not UTF-8 counts as a character of a token).
size_t white_space_at(std::string_view s) {
  const Utf8Char c = decode_utf8_char(s);
  return c.length > 0 && is_unicode_white_space(c.code_point) ? c.length : 0;
}

// A "px" token that is no number is passed over and the search goes on. For "bold 20px Serif" the
// second token gives 0.2 * 20 = 4.
double font_rise(std::string_view font) {
  size_t i = 0;
  while (i < font.size()) {
    if (const size_t space = white_space_at(font.substr(i))) {
      i += space;
      continue;
    }
    size_t end = i;
    while (end < font.size() && white_space_at(font.substr(end)) == 0) ++end;
    const std::string_view token = font.substr(i, end - i);
    if (token.ends_with("px")) {
      if (const std::optional<double> size = decimal_number(token.substr(0, token.size() - 2))) return 0.2 * *size;
    }
    i = end;
  }
  return kDefaultRise;
}

// Only the sign of the angle picks the direction; positions always move by a quarter turn, and the
// angle's size reaches nothing but the rotation fields. Cell x runs along the lines and lands on
// page y, cell y runs across them and lands on page x. With a frame at (100, 50), 20 wide and 80
// high, cell point (10, 5) lands at (105, 120) for a negative angle and at (115, 60) otherwise.
// The frame is held by reference and must outlive this.
struct Turn {
  const CellFrame& frame;
  bool bottom_to_top() const { return frame.angle < 0; }
  std::pair<double, double> point(double x, double y) const {
    if (bottom_to_top()) return {frame.x + y, frame.y + frame.height - x};
    return {frame.x + frame.width - y, frame.y + x};
  }
  // Where the centre line at `m` across the lines lands on the page, and the point `c` along them.
  double across(double m) const { return bottom_to_top() ? frame.x + m : frame.x + frame.width - m; }
  double along(double c) const { return bottom_to_top() ? frame.y + frame.height - c : frame.y + c; }
};

void turn_number_pair(const Turn& turn, DisplayNumber& x, DisplayNumber& y) {
  // Both results are taken before either field is written, since each page coordinate depends on
  // the other cell coordinate.
  const auto [px, py] = turn.point(value(x), value(y));
  x = rounded_display_number(px);
  y = rounded_display_number(py);
}

void turn_box(const CellFrame& frame, DisplayNumber& x, DisplayNumber& y, DisplayNumber& w, DisplayNumber& h) {
  const Box turned = rotate_cell_box(frame, Box{value(x), value(y), value(w), value(h)});
  x = rounded_display_number(turned.x);
  y = rounded_display_number(turned.y);
  w = rounded_display_number(turned.w);
  h = rounded_display_number(turned.h);
}

void turn_path(const Turn& turn, std::vector<display::ShapePathCommand>& path) {
  for (display::ShapePathCommand& command : path) {
    std::visit(
        [&](auto& c) {
          using C = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<C, display::ShapeQuad>) {
            turn_number_pair(turn, c.cpx, c.cpy);
          } else if constexpr (std::is_same_v<C, display::ShapeCubic>) {
            turn_number_pair(turn, c.cp1x, c.cp1y);
            turn_number_pair(turn, c.cp2x, c.cp2y);
          }
          // Every command but a close ends in a point; the control points were turned above.
          if constexpr (!std::is_same_v<C, display::ShapeClose>) turn_number_pair(turn, c.x, c.y);
        },
        static_cast<display::ShapePathCommand::variant&>(command));
  }
}

void turn_primitive(const Turn& turn, display::PrimitiveKind& kind) {
  const double angle = turn.frame.angle;
  std::visit(
      [&](auto& boxed) {
        if (!boxed) return;
        auto& p = *boxed;
        using P = std::decay_t<decltype(p)>;
        // The run keeps its horizontal layout and width and is moved so that its centre is right
        // once it is drawn rotated. In a frame at (100, 50), 20 by 80, turned by -90, a run with x
        // 10, width 30, baseline 14 and rise 4 has its centre at (25, 10); that lands at (110,
        // 105), giving x 95 and baseline 109.
        if constexpr (std::is_same_v<P, display::TextRunPrimitive>) {
          const double rise = font_rise(p.font.view());
          const double m = value(p.baselineY) - rise;
          const double c = value(p.x) + value(p.width) / 2;
          p.x = rounded_display_number(turn.across(m) - value(p.width) / 2);
          p.baselineY = rounded_display_number(turn.along(c) + rise);
          p.rotationDeg = rounded_display_number(angle);
          p.paintClip.reset();
        } else if constexpr (std::is_same_v<P, display::GlyphRunPrimitive>) {
          // Without glyphs there is no centre to turn about, and `front()` below would be
          // undefined.
          if (p.glyphs.empty()) return;
          double left = p.glyphs.front().x, right = p.glyphs.front().x + p.glyphs.front().advance;
          // The extremes are searched for, so the glyphs need not be stored from left to right.
          for (const display::PlacedGlyph& g : p.glyphs) {
            left = std::min(left, g.x);
            right = std::max(right, g.x + g.advance);
          }
          const double c = (left + right) / 2;
          const double m = p.glyphs.front().y - 0.2 * p.size;
          const double dx = turn.across(m) - c;
          const double dy = turn.along(c) - m;
          // One shift for all glyphs keeps their spacing; the rotation field does the turning.
          for (display::PlacedGlyph& g : p.glyphs) {
            g.x += dx;
            g.y += dy;
          }
          p.rotationDeg = rounded_display_number(angle);
          p.paintClip.reset();
        } else if constexpr (std::is_same_v<P, display::LinePrimitive>) {
          turn_number_pair(turn, p.x1, p.y1);
          turn_number_pair(turn, p.x2, p.y2);
        } else if constexpr (std::is_same_v<P, display::ImagePrimitive>) {
          // A picture keeps its width and height, unlike the boxes below, because the turn is
          // added to its own rotation: 15 with a turn of -90 becomes -75.
          const double w = value(p.w), h = value(p.h);
          const auto [cx, cy] = turn.point(value(p.x) + w / 2, value(p.y) + h / 2);
          p.x = rounded_display_number(cx - w / 2);
          p.y = rounded_display_number(cy - h / 2);
          p.rotationDeg = rounded_display_number((p.rotationDeg ? value(*p.rotationDeg) : 0) + angle);
        } else if constexpr (std::is_same_v<P, display::ShapePrimitive>) {
          turn_path(turn, p.geometryPath);
          turn_box(turn.frame, p.x, p.y, p.w, p.h);
        } else {
          // Other kinds get no rotation; their box is turned by swapping its sides.
          turn_box(turn.frame, p.x, p.y, p.w, p.h);
        }
      },
      kind);
}

}  // namespace

VerticalExtent primitive_vertical_extent(const display::Primitive& primitive) {
  return std::visit(
      [](const auto& boxed) -> VerticalExtent {
        if (!boxed) return {};
        const auto& p = *boxed;
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, display::TextRunPrimitive>) {
          const double baseline = value(p.baselineY);
          return {baseline - kAboveBaseline, baseline + kBelowBaseline};
        } else if constexpr (std::is_same_v<P, display::GlyphRunPrimitive>) {
          double lowest = 0;
          // The first glyph seeds the maximum, so baselines above zero on the page, with negative
          // y, are not lost to the initial 0.
          for (size_t i = 0; i < p.glyphs.size(); ++i) lowest = i == 0 ? p.glyphs[i].y : std::max(lowest, p.glyphs[i].y);
          return {lowest - kAboveBaseline, lowest + kBelowBaseline};
        } else if constexpr (std::is_same_v<P, display::LinePrimitive>) {
          const double y1 = value(p.y1), y2 = value(p.y2);
          return {std::min(y1, y2), std::max(y1, y2)};
        } else {
          return {value(p.y), value(p.y) + value(p.h)};
        }
      },
      primitive.kind);
}

void clip_cell_primitives(std::vector<display::Primitive>& primitives, size_t first, bool keep_document_positions,
                          const display::TableCellRef* cell, double band_top, double band_bottom) {
  display::keep_primitives_if(primitives, first, [&](display::Primitive& p) {
    const VerticalExtent extent = primitive_vertical_extent(p);
    // Touching the band is enough to stay, and a kept primitive is not cut. For a band from 100 to
    // 200, text with baseline 96 spans 80 to 100 and stays, while baseline 95 ends at 99 and goes.
    if (extent.bottom < band_top || extent.top > band_bottom) return false;
    // Metadata is edited only when there is something to clear or set; lines are left as they are.
    if (!is_line(p) && (!keep_document_positions || cell)) {
      edit_metadata(p, [&](display::PrimitiveMetadata& m) {
        if (!keep_document_positions) {
          m.docStart.reset();
          m.docEnd.reset();
          m.paraId.reset();
        }
        if (cell) m.cell = *cell;
      });
    }
    return true;
  });
}

// The centre is turned and the sides swap around it. In a frame at (100, 50), 20 by 80, with a
// negative angle, a 30 by 4 box at (10, 5) has its centre moved from (25, 7) to (107, 105) and
// becomes 4 by 30 at (105, 90).
Box rotate_cell_box(const CellFrame& frame, const Box& box) {
  const double cx = box.x + box.w / 2, cy = box.y + box.h / 2;
  const auto [x, y] = Turn{frame}.point(cx, cy);
  return Box{x - box.h / 2, y - box.w / 2, box.h, box.w};
}

void rotate_cell_primitives(std::vector<display::Primitive>& primitives, size_t first, const CellFrame& frame) {
  const Turn turn{frame};
  for (size_t i = first; i < primitives.size(); ++i) turn_primitive(turn, primitives[i].kind);
}

}  // namespace qmd::display_builder
