// Where a page's text lies: the content area inside the margins, one rectangle per text column,
// and the lines a section asks for between its columns. Computed from the page record alone.
#pragma once

#include <cstddef>
#include <vector>

#include "build_input/page_records.hpp"
#include "display_list/display_page.hpp"
#include "display_list/primitive.hpp"

namespace qmd::display_builder {

// Both the column rectangles and the separator lines stop at this many columns: the count comes
// from the caller, and each column costs a record.
inline constexpr size_t kMaxColumns = 45;

display::DisplayBounds page_content_bounds(const build_input::PageIn& page);

std::vector<display::DisplayBounds> page_column_bounds(const build_input::PageIn& page);

// Appends one vertical line per gap between columns when the page's section asks for them.
// The lines follow the raw widths and spaces, not the filled and scaled ones of the rectangles.
void paint_column_separators(const build_input::PageIn& page, std::vector<display::Primitive>& primitives);

}  // namespace qmd::display_builder
