// What a table cell holds, drawn inside its box: its blocks stacked from their measures inside the
// padding and border insets, each handed to its painter (nested tables to the table painter
// again), the floating pictures of its paragraphs behind and in front of them, and, for a cell
// whose text runs vertically, everything turned into the cell.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "build_input/measured_blocks.hpp"
#include "build_input/table_records.hpp"
#include "display_builder/page_paint_context.hpp"
#include "display_builder/table_borders.hpp"
#include "display_builder/table_layout.hpp"
#include "display_list/primitive.hpp"
#include "display_list/table_records.hpp"
#include "json/value.hpp"

namespace qmd::display_builder {

struct CellContentInput {
  const build_input::TableCellIn& cell;
  const build_input::TableCellExtentIn& measured;
  const CellGeometry& geometry;
  uint64_t row = 0;
  Band band;
  bool regular = true;  // a continuation cell's content carries no document positions
  const display::TableCellRef& ref;
  const json::Value& table_id;  // the table block's id, as its primitives carry it
};

void paint_cell_content(std::vector<display::Primitive>& primitives, const CellContentInput& input,
                        const PagePaintContext& context);

// The cell's floating pictures of one layer (those behind the text, or all others), placed from
// their anchors against the content box, each block's top kept from the measured heights above it.
// A picture wholly outside the band is left out.
struct CellContentBox {
  double x = 0;
  double y = 0;
  double width = 0;
};
enum class CellImageLayer { behind, front };
void paint_cell_floating_images(std::vector<display::Primitive>& primitives,
                                std::span<const build_input::BlockIn> blocks,
                                std::span<const build_input::MeasureIn> measures, const json::Value& table_id,
                                const CellContentBox& box, const Band& band, const display::TableCellRef& cell,
                                bool keep_document_positions, CellImageLayer layer);

}  // namespace qmd::display_builder
