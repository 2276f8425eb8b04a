// The records that place a primitive in a table (`TableMetadata`), in one of its cells
// (`TableCellRef`), and in the box of the object it belongs to (`ContentFrame`).
// The larger records' comparisons are compiled once, in their codec's source; they stay
// aggregates, which the tests build by their members' order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/special_members.hpp"
#include "display_list/display_number.hpp"

namespace qmd::display {

// The row bounds are the builder's; the reader compares none of them.
struct TableMetadata {
  std::string tableId;
  uint64_t rowStart = 0;
  uint64_t rowEnd = 0;
  uint64_t rowCount = 0;
  uint64_t columnCount = 0;
  std::optional<uint64_t> headerRowCount;
  std::optional<std::string> caption;
  std::optional<std::string> description;
  std::optional<std::string> parentTableId;
  friend bool operator==(const TableMetadata&, const TableMetadata&) = default;
};

struct TableCellRef {
  uint64_t row = 0;
  uint64_t col = 0;
  uint64_t rowSpan = 0;
  uint64_t colSpan = 0;
  std::optional<bool> continuation;
  std::optional<std::string> cellId;
  std::optional<bool> isHeader;
  std::optional<bool> repeatedHeader;
  std::optional<bool> noWrap;
  std::vector<std::string> headerIds;
  std::optional<bool> ownsTopBorder;
  std::optional<bool> ownsRightBorder;
  std::optional<bool> ownsBottomBorder;
  std::optional<bool> ownsLeftBorder;
  QMD_COMPARISON_DECLARED(TableCellRef);
};

// A present coordinate replaces the image's own of that name when its box is formed.
struct ContentFrame {
  OptionalNumber x, y, w, h;
  friend bool operator==(const ContentFrame&, const ContentFrame&) = default;
};

}  // namespace qmd::display
