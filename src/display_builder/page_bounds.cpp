/*
 * Works out the rectangles of a page's content and columns, and the lines drawn between columns.
 * page_column_bounds returns the whole content area when the page has no column layout, and
 * otherwise divides it equally or by the given widths, with at least one and at most kMaxColumns
 * columns. paint_column_separators does its own arithmetic and does not call page_column_bounds,
 * so a change to column placement does not reach the lines by itself. Coordinates are rounded only
 * as they are stored, after the sums are done.
 */
#include "display_builder/page_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "display_list/rounded_number.hpp"

namespace qmd::display_builder {

namespace {

using build_input::ColumnLayoutIn;
using build_input::ColumnSpecIn;
using build_input::PageIn;

double content_width(const PageIn& page) { return page.size.w - page.margins.left - page.margins.right; }
double content_height(const PageIn& page) { return page.size.h - page.margins.top - page.margins.bottom; }

// Specified widths only when the section turns equal widths off and names at least one column.
bool specified_widths(const ColumnLayoutIn& columns) { return columns.equal_width == false && !columns.columns.empty(); }

// The column count and the list of specs are separate inputs, so an index can lie past the list;
// callers must handle the null.
const ColumnSpecIn* spec_at(const ColumnLayoutIn& columns, size_t i) {
  return i < columns.columns.size() ? &columns.columns[i] : nullptr;
}

display::DisplayBounds bounds(double x, double y, double width, double height) {
  return {display::rounded_display_number(x), display::rounded_display_number(y), display::rounded_display_number(width), display::rounded_display_number(height)};
}

// A count of 0 becomes 1, and the upper limit is what keeps the fixed arrays in specified_columns
// from being overrun.
size_t bounded_count(uint64_t count) { return static_cast<size_t>(std::clamp<uint64_t>(count, 1, kMaxColumns)); }

void equal_columns(const PageIn& page, const ColumnLayoutIn& columns, size_t n,
                   std::vector<display::DisplayBounds>& out) {
  // An infinite or NaN gap would spoil each column's position, so it counts as 0.
  const double gap = std::isfinite(columns.gap) ? columns.gap : 0;
  const double n_columns = static_cast<double>(n);
  // A content width of 624 in three columns with a gap of 24 gives (624 - 48) / 3 = 192, and the
  // columns start 0, 216 and 432 from the left margin. Gaps wider than the content leave a width
  // of 0.
  const double width = std::max(0.0, (content_width(page) - (n_columns - 1) * gap) / n_columns);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(bounds(page.margins.left + static_cast<double>(i) * (width + gap), page.margins.top, width,
                         content_height(page)));
  }
}

// Places columns by their own widths in three steps: read widths and spaces, share leftover room
// among columns without a usable width, then shrink all widths if the row is too wide. `n` must
// not exceed kMaxColumns.
void specified_columns(const PageIn& page, const ColumnLayoutIn& columns, size_t n,
                       std::vector<display::DisplayBounds>& out) {
  const double fallback_space = columns.gap > 0 ? columns.gap : 0;  // NaN is not above 0
  double widths[kMaxColumns];
  double spaces[kMaxColumns];
  double between = 0;
  double given = 0;
  size_t unsized = 0;
  for (size_t i = 0; i < n; ++i) {
    const ColumnSpecIn* spec = spec_at(columns, i);
    // A missing, zero, negative or infinite width is stored as 0, which marks the column as
    // unsized for the sharing step.
    const bool sized = spec && spec->width && *spec->width > 0 && std::isfinite(*spec->width);
    widths[i] = sized ? *spec->width : 0;
    const bool spaced = spec && spec->space && *spec->space >= 0 && std::isfinite(*spec->space);
    spaces[i] = spaced ? *spec->space : fallback_space;
    // The space after the last column separates nothing, so it takes no room.
    if (i + 1 < n) between += spaces[i];
    given += widths[i];
    if (widths[i] == 0) ++unsized;
  }
  const double cw = content_width(page);
  if (unsized > 0) {
    // With a content width of 600, one space of 50 and one given width of 200, a single unsized
    // column gets 350. If nothing is left over, the share is 0.
    const double share = std::max(0.0, cw - between - given) / static_cast<double>(unsized);
    for (size_t i = 0; i < n; ++i) {
      if (widths[i] == 0) widths[i] = share;
    }
  }
  double used = 0;
  for (size_t i = 0; i < n; ++i) used += widths[i];
  if (used > 0 && used + between > cw) {
    // Only the widths shrink; the spaces stay as they are. Widths of 400 and 300 with a space of
    // 40 in 600 are scaled by 560 / 700 = 0.8 to 320 and 240, which fills the row exactly.
    const double scale = std::max(0.0, cw - between) / std::max(used, 1.0);
    for (size_t i = 0; i < n; ++i) widths[i] *= scale;
  }
  double x = page.margins.left;
  for (size_t i = 0; i < n; ++i) {
    out.push_back(bounds(x, page.margins.top, widths[i], content_height(page)));
    x += widths[i] + spaces[i];
  }
}

display::Primitive separator_line(double x, double y1, double y2) {
  display::LinePrimitive line;
  line.x1 = line.x2 = display::rounded_display_number(x);
  line.y1 = display::rounded_display_number(y1);
  line.y2 = display::rounded_display_number(y2);
  line.strokeWidth = display::rounded_display_number(0.5);
  line.color = "#000000";
  return display::Primitive{display::PrimitiveKind(std::move(line)), {}};
}

}  // namespace

display::DisplayBounds page_content_bounds(const PageIn& page) {
  return bounds(page.margins.left, page.margins.top, content_width(page), content_height(page));
}

std::vector<display::DisplayBounds> page_column_bounds(const PageIn& page) {
  std::vector<display::DisplayBounds> out;
  if (!page.columns) {
    out.push_back(page_content_bounds(page));
    return out;
  }
  const ColumnLayoutIn& columns = *page.columns;
  const size_t n = bounded_count(columns.count);
  out.reserve(n);
  if (specified_widths(columns)) {
    specified_columns(page, columns, n, out);
  } else {
    equal_columns(page, columns, n, out);
  }
  return out;
}

void paint_column_separators(const PageIn& page, std::vector<display::Primitive>& primitives) {
  // An unset separator draws nothing. Leaving on a count below 2 also keeps the subtraction of 1
  // below from wrapping around at 0.
  if (!page.columns || page.columns->separator != true || page.columns->count < 2) return;
  const ColumnLayoutIn& columns = *page.columns;
  const double top = page.margins.top;
  const double bottom = page.size.h - page.margins.bottom;
  const double gap = columns.gap;
  // The count from outside buys at most one line per gap of the columns that are drawn.
  const size_t lines = std::min<uint64_t>(columns.count, kMaxColumns) - 1;
  if (specified_widths(columns)) {
    // `p` walks along the left edges of the columns and each line goes in the middle of the space
    // after one: from 96, a width of 200 and a space of 50 put the line at 321 and the next column
    // at 346.
    double p = page.margins.left;
    for (size_t i = 0; i < lines; ++i) {
      const ColumnSpecIn* spec = spec_at(columns, i);
      p += spec && spec->width ? *spec->width : 0;
      const double space = spec && spec->space ? *spec->space : gap;
      primitives.push_back(separator_line(p + space * 0.5, top, bottom));
      p += space;
    }
    return;
  }
  const double count = static_cast<double>(columns.count);
  const double width = (std::max(0.0, content_width(page)) - (count - 1) * gap) / count;
  for (size_t i = 1; i <= lines; ++i) {
    const double at = static_cast<double>(i);
    // Line i has i columns and i - 1 full gaps to its left, plus half a gap: with a left margin of
    // 96, a width of 192 and a gap of 24, the lines are at 300 and 516.
    primitives.push_back(separator_line(page.margins.left + at * width + (at - 1) * gap + gap * 0.5, top, bottom));
  }
}

}  // namespace qmd::display_builder
