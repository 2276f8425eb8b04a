// What a table cell does to the primitives its content drew, at the end of the page's list: those
// wholly outside the band of the page the fragment shows go, the rest are marked with the cell,
// and a cell whose text runs vertically turns them by a quarter into its box.
#pragma once

#include <cstddef>
#include <vector>

#include "display_list/primitive.hpp"
#include "display_list/table_records.hpp"

namespace qmd::display_builder {

struct VerticalExtent {
  double top = 0;
  double bottom = 0;
};

// A primitive's vertical range on the page. Text takes a fixed allowance of 16 px above its
// baseline and 4 below: no font metric is at hand.
VerticalExtent primitive_vertical_extent(const display::Primitive& primitive);

// Removes the primitives from `first` on that lie wholly above `band_top` or below `band_bottom`
// (touching the band keeps them), in one pass that keeps the order of the rest. Every kept
// primitive but a line then loses its document positions and paragraph unless
// `keep_document_positions`, and takes a copy of `cell` when one is given; lines carry their own.
void clip_cell_primitives(std::vector<display::Primitive>& primitives, size_t first, bool keep_document_positions,
                          const display::TableCellRef* cell, double band_top, double band_bottom);

// A rotated cell: its angle (negative: the text runs bottom to top; positive: top to bottom) and
// its box on the page.
struct CellFrame {
  double angle = 0;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct Box {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

// A box of the cell's unrotated layout (x along the lines, y across them) moved onto the page:
// its centre turns with the cell and its width and height swap.
Box rotate_cell_box(const CellFrame& frame, const Box& box);

// Every primitive from `first` on moved from the cell's unrotated layout onto the page.
void rotate_cell_primitives(std::vector<display::Primitive>& primitives, size_t first, const CellFrame& frame);

}  // namespace qmd::display_builder
