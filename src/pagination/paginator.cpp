#include "pagination/paginator.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "pagination/layout_values.hpp"

namespace qmd::pagination {

namespace {

// The larger of two lengths; a NaN loses to the other value. Exactly the C library's fmax (of
// two equal values, zeros of either sign included, the second), without its call on every
// placement.
double larger(double a, double b) {
  if (a > b) return a;
  if (a <= b) return b;
  return std::isnan(b) ? a : b;
}

PageMargins absolute(PageMargins margins) {
  margins.top = std::fabs(margins.top);
  margins.bottom = std::fabs(margins.bottom);
  return margins;
}

// NaN passes, as only a difference of zero or less is refused.
bool leaves_no_height(double height, const PageMargins& absolute_margins) {
  return height - absolute_margins.top - absolute_margins.bottom <= 0;
}

bool page_is_empty_at_top(const LayoutPage& page, const Region& region) {
  return page.fragments.empty() && region.at_top();
}

}  // namespace

Result<Paginator, LayoutFailure> Paginator::create(const SectionSetup& first,
                                                   const FootnoteReservations& reservations) {
  Paginator p;
  p.margins = absolute(first.margins);
  p.page_size = first.page_size;
  p.columns = first.columns;
  if (leaves_no_height(p.page_size.h, p.margins)) return Err{invalid_input(messages::kNoContentArea)};
  p.recompute_column_width();
  p.footnote_reserved_heights = reservations;
  p.column_top = p.column_floor = p.margins.top;
  return p;
}

double column_count_of(const ColumnLayout* layout) {
  if (!layout || !(layout->count > 0)) return 1;
  return layout->count;
}

double Paginator::column_count() const { return column_count_of(columns.get()); }

double Paginator::column_gap() const { return columns && columns->count > 0 ? columns->gap : 0; }

void Paginator::recompute_column_width() {
  const double count = column_count();
  column_width = (page_size.w - margins.left - margins.right - (count - 1) * column_gap()) / count;
}

double Paginator::column_x(const Region& region) const {
  if (region.column == 0) return margins.left;
  return (column_width + column_gap()) * static_cast<double>(region.column) + margins.left;
}

double Paginator::reserved_footnote_height(uint32_t page_number) const {
  if (!footnote_reserved_heights) return 0;
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, page_number).ptr;
  const auto found = footnote_reserved_heights->find(std::string(digits, end));
  return found == footnote_reserved_heights->end() ? 0 : found->second;
}

size_t Paginator::new_page() {
  const bool pending = pending_page_size || pending_margins || pending_columns;
  if (pending_page_size) page_size = *std::exchange(pending_page_size, std::nullopt);
  if (pending_margins) margins = *std::exchange(pending_margins, std::nullopt);
  if (pending_columns) columns = *std::exchange(pending_columns, std::nullopt);
  if (pending) recompute_column_width();

  const auto number = static_cast<uint32_t>(first_page_number + static_cast<uint32_t>(pages.size()));
  const double reserve = reserved_footnote_height(number);
  // A page holds about as many fragments as the fuller of the two before it (a section's short
  // last page says little of the next section's first). Half of that is reserved: a full page
  // grows once, by the vector's doubling, to about its size, and a short one leaves little of its
  // reservation untouched. Memory taken from the system costs more to fault in than placing the
  // fragments that fill it.
  const size_t count = pages.size();
  const size_t expected_fragments =
      count == 0 ? 0
                 : std::max(pages[count - 1].fragments.size(), count > 1 ? pages[count - 2].fragments.size() : 0);
  LayoutPage& page = pages.emplace_back();
  page.fragments.reserve(expected_fragments / 2 + 1);
  page.number = number;
  page.margins = margins;
  page.size = page_size;
  if (reserve > 0) page.footnote_reserved_height = reserve;
  if (columns && columns->count > 1) page.columns = columns;
  page.section = section_index;

  regions.push_back({pages.size() - 1, margins.top, 0, margins.top, page_size.h - margins.bottom - reserve, 0});
  column_top = column_floor = margins.top;
  return regions.size() - 1;
}

Region& Paginator::region_or_new_page() {
  if (regions.empty()) new_page();
  return regions.back();
}

void Paginator::advance_column(Region& region) {
  column_floor = larger(column_floor, region.y);
  ++region.column;
  region.y = column_top;
  region.pending_after = 0;
}

size_t Paginator::ensure_space(double height) {
  const double h = std::isfinite(height) && height > 0 ? height : 0;
  region_or_new_page();
  // Every later column of a page has the same column top, bottom and empty cursor: once a block
  // that would fit an empty column fits neither below the cursor nor in one fresh column, it goes
  // straight to a new page instead of walking the rest of the columns (a caller's count may be
  // 10^12). A fresh page ends the walk whatever its geometry, so lengths that are not numbers
  // cannot keep it going.
  bool in_fresh_column = false;
  for (;;) {
    Region& r = current_region();
    if (h <= r.bottom - r.y) return regions.size() - 1;
    if (h > r.bottom - r.top) {
      if (r.at_top()) return regions.size() - 1;
      before_suppression = kInfinity;
      if (has_next_column(r)) {
        advance_column(r);
        return regions.size() - 1;
      }
      return new_page();
    }
    before_suppression = kInfinity;
    if (has_next_column(r) && !in_fresh_column) {
      advance_column(r);
      in_fresh_column = true;
      continue;
    }
    return new_page();
  }
}

void Paginator::place_fragment(LayoutFragment fragment, double height, double space_before, double space_after) {
  const Region& before_move = region_or_new_page();
  double before = larger(space_before - before_suppression, 0);
  Region& r = regions[ensure_space(larger(before_move.pending_after, before) + height)];
  before = larger(space_before - before_suppression, 0);
  const double gap = larger(r.pending_after, before);
  layout::FragmentPlace& place = fragment.place();
  place.x = column_x(r);
  place.y = r.y + gap;
  r.y = place.y + height;
  r.pending_after = space_after;
  before_suppression = 0;
  pages[r.page].fragments.push_back(std::move(fragment));
}

void Paginator::page_break() {
  if (regions.empty()) {
    new_page();
    return;
  }
  Region& r = current_region();
  before_suppression = larger(before_suppression, r.pending_after);
  if (!page_is_empty_at_top(page_of(r), r)) new_page();
}

uint32_t Paginator::section_break() {
  if (regions.empty()) {
    new_page();
  } else {
    Region& r = current_region();
    before_suppression = larger(before_suppression, r.pending_after);
    if (!page_is_empty_at_top(page_of(r), r)) new_page();
  }
  return page_of(current_region()).number;
}

Result<Ok, LayoutFailure> Paginator::set_section_page_setup(const PageMargins& given, bool now, double width,
                                                             double height) {
  const PageMargins held = absolute(given);
  if (!now) {
    pending_page_size = Size{width, height};
    pending_margins = held;
    return Ok{};
  }
  if (leaves_no_height(height, held)) return Err{invalid_input(messages::kSectionNoContentArea)};
  page_size = Size{width, height};
  margins = held;
  recompute_column_width();
  pending_page_size.reset();
  pending_margins.reset();
  if (regions.empty()) return Ok{};
  Region& r = current_region();
  LayoutPage& page = page_of(r);
  if (!page_is_empty_at_top(page, r)) return Ok{};
  const double reserve = reserved_footnote_height(page.number);
  page.size = page_size;
  page.margins = margins;
  page.section = section_index;
  r.y = r.top = margins.top;
  r.bottom = height - margins.bottom - reserve;
  column_top = column_floor = margins.top;
  return Ok{};
}

void Paginator::set_pending_columns(SharedColumnLayout layout) { pending_columns = std::move(layout); }

bool Paginator::column_break() {
  Region& r = region_or_new_page();
  if (page_of(r).fragments.empty() && r.at_top() && r.column == 0) return true;
  before_suppression = kInfinity;
  if (has_next_column(r)) {
    advance_column(r);
    return false;
  }
  new_page();
  return true;
}

void Paginator::set_region_bottom(double bottom) { region_or_new_page().bottom = bottom; }

}  // namespace qmd::pagination
