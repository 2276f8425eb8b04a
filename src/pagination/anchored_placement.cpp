/*
 * Turns the position settings of an anchored object into a point on the page. The current region
 * and its page are first flattened into an `AnchorFrame`; each axis then picks the stretch of page
 * it is measured from and applies an offset or an alignment within it. Missing or unknown settings
 * fall back to the column's left edge and the cursor. Adding the finished fragment to the page is
 * a separate call.
 */
#include "pagination/anchored_placement.hpp"

#include <cmath>
#include <string_view>
#include <utility>

#include "json/value.hpp"

namespace qmd::pagination {

namespace {

struct Span {
  double start = 0;
  double end = 0;
};

// With a page 612 wide and a right margin of 72, "rightMargin" is 540 to 612. The inside margin is
// the left one on odd pages and the right one on even pages; an empty or unknown name means the
// column.
Span horizontal_span(const AnchorFrame& f, std::string_view relative_to) {
  const double right_edge = f.page_width - f.right_margin;
  if (relative_to == "page") return {0, f.page_width};
  if (relative_to == "margin") return {f.left_margin, right_edge};
  if (relative_to == "leftMargin") return {0, f.left_margin};
  if (relative_to == "rightMargin") return {right_edge, f.page_width};
  if (relative_to == "insideMargin") return f.odd_page ? Span{0, f.left_margin} : Span{right_edge, f.page_width};
  if (relative_to == "outsideMargin") return f.odd_page ? Span{right_edge, f.page_width} : Span{0, f.left_margin};
  return {f.column_x, f.column_x + f.column_width};
}

// An empty or unknown name gives the room from the cursor down to the region's bottom.
Span vertical_span(const AnchorFrame& f, std::string_view relative_to) {
  if (relative_to == "page") return {0, f.page_height};
  if (relative_to == "margin") return {f.top_margin, f.page_height - f.bottom_margin};
  if (relative_to == "topMargin") return {0, f.top_margin};
  if (relative_to == "bottomMargin") return {f.page_height - f.bottom_margin, f.page_height};
  return {f.cursor_y, f.cursor_y + f.available_height};
}

// A member of the simple position that is a finite number.
std::optional<double> finite_member(const json::Object& object, std::string_view key) {
  const json::Value* v = object.find(key);
  if (!v || !v->is_number()) return std::nullopt;
  const double d = v->to_double();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

}  // namespace

// A finite offset wins over an alignment, and a non-finite one is ignored. In a span from 72 to
// 540, an object 100 wide is centred at 72 + (468 - 100) / 2 = 256 and right-aligned at 440.
// Nothing is clamped: at 500 wide, centring gives 56, left of the span.
double anchor_axis_offset(const AnchorFrame& frame, const std::optional<AxisPosition>& axis, bool horizontal,
                          double size) {
  std::string_view relative_to;
  if (axis && axis->relative_to) relative_to = *axis->relative_to;
  const Span span = horizontal ? horizontal_span(frame, relative_to) : vertical_span(frame, relative_to);
  if (!axis) return span.start;
  if (axis->pos_offset && std::isfinite(*axis->pos_offset)) return span.start + *axis->pos_offset;
  const std::string_view align = axis->align ? std::string_view(*axis->align) : std::string_view();
  if (align == "center") return span.start + (span.end - span.start - size) / 2;
  if (align == "right" || align == "bottom") return span.end - size;
  // Both axes follow the page's parity here: the span's start on an odd page, its end on an even
  // one.
  if (align == "inside") return frame.odd_page ? span.start : span.end - size;
  if (align == "outside") return frame.odd_page ? span.end - size : span.start;
  return span.start;
}

AnchorPoint resolve_anchor_frame(const std::optional<ImageRunPosition>& position, const AnchorFrame& frame,
                                 double width, double height) {
  if (!position) return {frame.column_x, frame.cursor_y};
  // Simple coordinates are used as they are, with no span added, and each falls back on its own if
  // missing or not finite. A simple position that is not an object leaves the two axes to decide.
  if (position->use_simple_pos == true && position->simple_pos && position->simple_pos->is_object()) {
    const json::Object& simple = position->simple_pos->as_object();
    return {finite_member(simple, "x").value_or(frame.column_x), finite_member(simple, "y").value_or(frame.cursor_y)};
  }
  return {anchor_axis_offset(frame, position->horizontal, true, width),
          anchor_axis_offset(frame, position->vertical, false, height)};
}

AnchorFrame anchor_frame_of(Paginator& paginator) {
  const Region& r = paginator.region_or_new_page();
  const layout::LayoutPage& page = paginator.page_of(r);
  AnchorFrame frame;
  frame.page_width = page.size.w;
  frame.page_height = page.size.h;
  frame.left_margin = page.margins.left;
  frame.right_margin = page.margins.right;
  frame.top_margin = page.margins.top;
  frame.bottom_margin = page.margins.bottom;
  frame.column_x = paginator.column_x(r);
  frame.cursor_y = r.y;
  frame.column_width = paginator.column_width;
  // Measured from the cursor, so that adding it to `cursor_y` gives the region's bottom again.
  frame.available_height = r.bottom - r.y;
  frame.odd_page = page.number % 2 == 1;
  return frame;
}

AnchorPoint place_anchored_object(const std::optional<ImageRunPosition>& position, Paginator& paginator, double width,
                                  double height) {
  return resolve_anchor_frame(position, anchor_frame_of(paginator), width, height);
}

// The region is looked up anew, so the fragment lands on the page current at this call; its
// coordinates fit only if that is still the page they were resolved on. The region's cursor is not
// moved here.
void push_floating_fragment(Paginator& paginator, layout::LayoutFragment fragment) {
  const Region& r = paginator.region_or_new_page();
  paginator.page_of(r).fragments.push_back(std::move(fragment));
}

}  // namespace qmd::pagination
