// Laying a table out in the page flow: cut into one fragment per region it occupies, header rows
// repeated, rows that must stay whole or together moved on, cuts made only where the row breaks
// allow; and a table with a floating position placed against the page, the margins, the column
// or the text, with in-flow content pushed out of its way when no text can run beside it.
#pragma once

#include <span>

#include "base/result.hpp"
#include "layout_input/block_extents.hpp"
#include "layout_input/table_block.hpp"
#include "pagination/layout_failure.hpp"
#include "pagination/paginator.hpp"

namespace qmd::pagination {

using layout::TableBlock;
using layout::TableExtent;

// Places the whole table. Floating: every fragment takes `given_x` and is marked floating.
void table_hook(const TableBlock& table, const TableExtent& measure, Paginator& paginator, bool floating = false,
                double given_x = 0);

// For a table whose floating position is present; `content_width` is the page width less its
// left and right margins. Fails when the table has no rows or no measured rows.
Result<Ok, LayoutFailure> floating_table_hook(const TableBlock& table, const TableExtent& measure,
                                              Paginator& paginator, double content_width);

// Whether a whole in-flow table of the page lies under the floating table and would not fit
// below it in the region.
bool floating_table_overlaps(std::span<const LayoutFragment> fragments, double x, double width, double y,
                             double height, const layout::FloatingTablePosition& position, const Region& region);

// Moves the in-flow fragments of the region's page from the first one under [top, bottom) down
// to `bottom`, with the region's cursor; false when nothing overlaps or the moved content would
// not fit.
bool push_down_for_floating_table(Paginator& paginator, Region& region, double top, double bottom);

}  // namespace qmd::pagination
