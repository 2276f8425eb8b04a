// What the page loop hands every painter of a page: the page's numbering, the fonts text may be
// shaped with, and (for header and footer stories only) the widths of page-dependent fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/font_store.hpp"

namespace qmd::display_builder {

// The document's font store with the build input's font chains (chain key to faces of that
// store). Painters only look keys up by exact text; without a table every text is a text run.
struct FontChainTable {
  text::FontStore* store = nullptr;  // its per-face caches fill while text is shaped
  std::unordered_map<std::string, std::vector<text::FontId>> chains;
};

// A page-dependent field's widths: the fallback and one width per page index.
struct FieldWidths {
  double fallback_width = 0;
  std::vector<double> widths_by_page;
};

// Keyed by the field's pmStart.
using FieldWidthTable = std::unordered_map<int64_t, FieldWidths>;

// Built afresh for each page and passed by reference to every painter called for it.
struct PagePaintContext {
  std::optional<std::string> page_label;
  uint64_t page_number = 1;  // the page's number, else its position plus 1
  uint64_t page_index = 0;
  uint64_t page_count = 0;
  const FontChainTable* font_chains = nullptr;   // absent when the build input names no chains
  const FieldWidthTable* field_widths = nullptr;  // only for header and footer stories
};

}  // namespace qmd::display_builder
