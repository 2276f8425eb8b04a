// The small records that table cells, tables and drawings share: a border line, a cell's four
// border sides, a preferred width, the four edges of a box and a floating table's position.
// Lengths are CSS pixels; names (styles, width types, anchors, alignments) are the caller's text.
#pragma once

#include <optional>
#include <string>

namespace qmd::layout {

struct CellBorderSpec {
  std::optional<double> width;
  std::optional<std::string> color;
  std::optional<std::string> style;
  friend bool operator==(const CellBorderSpec&, const CellBorderSpec&) = default;
};

// Sides in the order top, right, bottom, left, as the array form gives them.
struct CellBorders {
  std::optional<CellBorderSpec> top;
  std::optional<CellBorderSpec> right;
  std::optional<CellBorderSpec> bottom;
  std::optional<CellBorderSpec> left;
  friend bool operator==(const CellBorders&, const CellBorders&) = default;
};

struct PreferredWidth {
  std::optional<double> value;
  std::optional<std::string> type;
  friend bool operator==(const PreferredWidth&, const PreferredWidth&) = default;
};

struct BoxEdges {
  double top = 0;
  double right = 0;
  double bottom = 0;
  double left = 0;
  friend bool operator==(const BoxEdges&, const BoxEdges&) = default;
};

// The same record stands in the display-list builder's input.
struct FloatingTablePosition {
  std::optional<std::string> horz_anchor;
  std::optional<double> tblp_x;
  std::optional<std::string> tblp_x_spec;
  std::optional<std::string> vert_anchor;
  std::optional<double> tblp_y;
  std::optional<std::string> tblp_y_spec;
  std::optional<double> top_from_text;
  std::optional<double> right_from_text;
  std::optional<double> bottom_from_text;
  std::optional<double> left_from_text;
  friend bool operator==(const FloatingTablePosition&, const FloatingTablePosition&) = default;
};

}  // namespace qmd::layout
