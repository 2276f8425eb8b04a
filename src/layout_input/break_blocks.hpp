// The three blocks that mark a break in the flow: a section break, which states the page setup
// of the section it ends, and the page and column breaks, which hold only their identity.
#pragma once

#include <optional>
#include <string>

#include "layout_input/block_parts.hpp"
#include "layout_input/layout_options.hpp"

namespace qmd::layout {

// What it leaves out, the setup in force before it stands for.
struct SectionBreakBlock {
  SdtGroups sdt_groups;
  BlockId id;
  std::optional<SectionBreakKind> type;
  std::optional<Size> page_size;
  std::optional<std::string> orientation;  // as given; no value is tested
  std::optional<PageMargins> margins;
  std::optional<ColumnLayout> columns;
  friend bool operator==(const SectionBreakBlock&, const SectionBreakBlock&) = default;
};

struct PageBreakBlock {
  SdtGroups sdt_groups;
  BlockId id;
  std::optional<double> pm_start;
  std::optional<double> pm_end;
  friend bool operator==(const PageBreakBlock&, const PageBreakBlock&) = default;
};

// The same fields as a page break; the two stay distinct types, told apart by their kind.
struct ColumnBreakBlock {
  SdtGroups sdt_groups;
  BlockId id;
  std::optional<double> pm_start;
  std::optional<double> pm_end;
  friend bool operator==(const ColumnBreakBlock&, const ColumnBreakBlock&) = default;
};

}  // namespace qmd::layout
