// The passes before the page flow: the section prescan, which cuts the blocks into sections at
// their section break blocks and states each section's page setup and break kind, and the
// keep-with-next pass, which finds the runs of paragraphs that stay with the block after them.
// Both only read the blocks.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "layout_input/layout_envelope.hpp"
#include "layout_input/layout_result.hpp"

namespace qmd::pagination {

using layout::ColumnLayout;
using layout::PageMargins;
using layout::SectionBreakKind;
using layout::SectionPageRestart;
using layout::SharedColumnLayout;
using layout::Size;

// Margins as stated: top and bottom are made absolute where the Paginator installs them. A
// section's column layout is shared by the pages it stands on; none means one column.
struct SectionSetup {
  PageMargins margins;
  SharedColumnLayout columns;
  Size page_size;
};

// Paragraphs [start, last], consecutive, that keep with block `next` (the block count when the
// chain ends the list); `has_next` when that block exists and is a content block.
struct KeepChain {
  bool has_next = false;
  size_t next = 0;
  size_t start = 0;
  size_t last = 0;
  friend bool operator==(const KeepChain&, const KeepChain&) = default;
};

struct SectionScan {
  std::vector<SectionSetup> setups;                       // one per section, never empty
  std::vector<size_t> section_breaks;                     // the break block ending each section but the last
  std::vector<std::optional<SectionBreakKind>> break_kinds;  // one per section
};

struct KeepChains {
  std::map<size_t, KeepChain> chains;  // keyed by the first member
  std::set<size_t> members;            // every member but the first of its chain
};

// What the page flow is handed besides the blocks and the Paginator; read by index.
struct FlowPlan {
  std::vector<SectionSetup> section_setups;
  std::vector<size_t> section_breaks;
  std::vector<std::optional<SectionBreakKind>> break_kinds;
  std::vector<std::optional<SectionPageRestart>> page_restarts;
  std::map<size_t, KeepChain> keep_chains;
  std::set<size_t> chain_members;
};

// The document's page size and margins seed the running setup; the last section takes the
// final size and margins when given, else the document's (not the running ones), and the
// options' columns.
SectionScan prescan_sections(const std::vector<layout::MeasuredBlock>& blocks, const Size& page_size,
                             const PageMargins& margins, const std::optional<Size>& final_page_size,
                             const std::optional<PageMargins>& final_margins,
                             const std::optional<ColumnLayout>& columns,
                             const std::optional<SectionBreakKind>& body_break_type);

KeepChains collect_keep_chains(const std::vector<layout::MeasuredBlock>& blocks);

// Paragraph, table, image, shape, chart or text box: not a break and not of an unknown kind.
bool is_content_block(const layout::LayoutBlock& block);

}  // namespace qmd::pagination
