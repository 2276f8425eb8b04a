// What the caller measured for each block: the lines and total height of a paragraph, the box of
// an image, shape, chart or text box. Lengths are CSS pixels, stored as given.
#pragma once

#include <optional>
#include <variant>
#include <vector>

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

// Until the table extent's rows and cells are read, its body is taken unread.
struct TableExtent {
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
  using variant::variant;
};

}  // namespace qmd::layout
