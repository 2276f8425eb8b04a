// The page and column state of one pagination run: the pages made so far, one region (the flow
// cursor) per page, the geometry of the current section and the geometry that the next page
// installs. Lengths are CSS pixels, y growing downward from the page's top edge.
//
// Column counts of zero or less (or not a number) count as one column: the column width is the
// text width and there is no next column. A fractional count above zero is used as it is, in
// the width and in the test for a next column (1.5 allows a second). The column layout itself is
// kept and stamped on pages as given, shared by every page of its section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "layout_input/layout_result.hpp"
#include "pagination/layout_failure.hpp"
#include "pagination/section_prescan.hpp"

namespace qmd::pagination {

using layout::LayoutFragment;
using layout::LayoutPage;

using FootnoteReservations = std::optional<std::map<std::string, double>>;

// The number of columns a layout gives the geometry: none, or a count that is not above zero, is
// one column.
double column_count_of(const ColumnLayout* layout);

// The flow state of one page.
struct Region {
  size_t page = 0;           // index into the pages
  double y = 0;              // where the next fragment may start
  uint64_t column = 0;       // 0 = leftmost
  double top = 0;            // y of an empty column: the top margin when the page was opened
  double bottom = 0;         // lowest y content may reach
  double pending_after = 0;  // space after of the last placed fragment, not yet spent
  // Exact: a y that is not a number is never at the top.
  bool at_top() const { return y == top; }
};

struct Paginator {
  // Top and bottom held absolute.
  PageMargins margins;
  std::optional<Size> pending_page_size;
  FootnoteReservations footnote_reserved_heights;
  std::optional<PageMargins> pending_margins;
  std::vector<LayoutPage> pages;
  std::vector<Region> regions;  // one per page; the last is the current region
  SharedColumnLayout columns;   // none: one column, gap 0
  std::optional<SharedColumnLayout> pending_columns;
  double before_suppression = 0;
  Size page_size;
  double column_width = 0;
  double column_top = 0;
  double column_floor = 0;
  uint64_t section_index = 0;
  uint32_t first_page_number = 1;
  bool parity_mismatch = false;

  // From the first section's setup; fails when its page leaves no height between the margins.
  static Result<Paginator, LayoutFailure> create(const SectionSetup& first, const FootnoteReservations& reservations);

  // Installs what is pending, appends a page and its region; the new region's index.
  size_t new_page();
  double reserved_footnote_height(uint32_t page_number) const;
  // The region in which a block of `height` starts, moving on to the next column or page as
  // needed. A height that is not a finite number above 0 counts as 0.
  size_t ensure_space(double height);
  // Positions the fragment at the cursor, spacing collapsed, and appends it to its page.
  void place_fragment(LayoutFragment fragment, double height, double space_before, double space_after);
  void page_break();
  // The number of the page the new section starts on.
  uint32_t section_break();
  // Now: installs the page size and margins at once (re-stamping a page still empty at its top);
  // fails when they leave no height. Otherwise they wait for the next page, untested.
  Result<Ok, LayoutFailure> set_section_page_setup(const PageMargins& margins, bool now, double width, double height);
  void set_pending_columns(SharedColumnLayout columns);
  // True at the top of a fresh page, false after moving to the next column.
  bool column_break();
  void set_region_bottom(double bottom);

  // The number of columns in force and their gap, as the geometry uses them.
  double column_count() const;
  double column_gap() const;
  bool has_next_column(const Region& region) const { return static_cast<double>(region.column) + 1 < column_count(); }
  // Left edge of the region's column.
  double column_x(const Region& region) const;
  void recompute_column_width();

  Region& current_region() { return regions.back(); }
  // The current region, opening the first page when there is none.
  Region& region_or_new_page();
  LayoutPage& page_of(const Region& region) { return pages[region.page]; }
  // The region moves to the top of its next column; the caller has checked that there is one.
  void advance_column(Region& region);
};

}  // namespace qmd::pagination
