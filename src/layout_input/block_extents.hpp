// What the caller measured for each block: the lines and total height of a paragraph, the box of
// an image, shape, chart or text box, the rows, columns and cells of a table. A cell's extent
// holds the extents of the blocks in it, so the extents nest as tables do. Lengths are CSS
// pixels, stored as given; spans are numbers, not integers.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "base/special_members.hpp"
#include "layout_input/typeset_row.hpp"

namespace qmd::layout {

struct ParagraphExtent {
  std::vector<TypesetRow> lines;
  double total_height = 0;
  friend bool operator==(const ParagraphExtent&, const ParagraphExtent&) = default;
};

struct ImageExtent {
  double width = 0;
  double height = 0;
  friend bool operator==(const ImageExtent&, const ImageExtent&) = default;
};

struct ChartExtent {
  double width = 0;
  double height = 0;
  friend bool operator==(const ChartExtent&, const ChartExtent&) = default;
};

// A shape's inner measures may be none; a text box's are always there.
struct ShapeExtent {
  double width = 0;
  double height = 0;
  std::optional<std::vector<ParagraphExtent>> inner_measures;
  friend bool operator==(const ShapeExtent&, const ShapeExtent&) = default;
};

struct TextBoxExtent {
  double width = 0;
  double height = 0;
  std::vector<ParagraphExtent> inner_measures;
  friend bool operator==(const TextBoxExtent&, const TextBoxExtent&) = default;
};

struct BlockExtent;

struct TableCellExtent {
  std::vector<BlockExtent> blocks;
  double width = 0;
  double height = 0;
  std::optional<double> col_span;
  std::optional<double> row_span;
  friend bool operator==(const TableCellExtent&, const TableCellExtent&) = default;
};

struct TableRowExtent {
  std::vector<TableCellExtent> cells;
  double height = 0;
  friend bool operator==(const TableRowExtent&, const TableRowExtent&) = default;
};

struct TableExtent {
  std::vector<TableRowExtent> rows;
  std::vector<double> column_widths;
  double total_width = 0;
  double total_height = 0;
  friend bool operator==(const TableExtent&, const TableExtent&) = default;
};

// The break extents and an extent of an unknown kind carry nothing.
struct SectionBreakExtent {
  friend bool operator==(const SectionBreakExtent&, const SectionBreakExtent&) = default;
};
struct PageBreakExtent {
  friend bool operator==(const PageBreakExtent&, const PageBreakExtent&) = default;
};
struct ColumnBreakExtent {
  friend bool operator==(const ColumnBreakExtent&, const ColumnBreakExtent&) = default;
};
struct UnsupportedExtent {
  friend bool operator==(const UnsupportedExtent&, const UnsupportedExtent&) = default;
};

// In this order, which is not the block kinds' order: an integer kind in a table cell selects by
// it.
struct BlockExtent : std::variant<ParagraphExtent, ImageExtent, ShapeExtent, ChartExtent, TableExtent, TextBoxExtent,
                                  SectionBreakExtent, PageBreakExtent, ColumnBreakExtent, UnsupportedExtent> {
  QMD_UNION_MEMBERS_DECLARED(BlockExtent);
};

}  // namespace qmd::layout
