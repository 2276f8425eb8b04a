// A paragraph block of the builder's input: its runs and attributes, its identifiers, its range
// of document positions and the block-level content controls around it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "build_input/paragraph_parts.hpp"
#include "build_input/run_records.hpp"
#include "json/boxed.hpp"
#include "json/content.hpp"
#include "json/value.hpp"

namespace qmd::build_input {

struct ParagraphBlockIn {
  std::vector<SdtGroupIn> sdt_groups;  // outermost first
  json::Value id;                      // held as the layout input gave it; null apart from absent
  std::optional<std::string> para_id;
  std::vector<RunIn> runs;
  // Boxed: the attributes are far larger than the rest, which the page loop reads for every
  // paragraph, and most paragraphs have none.
  json::Boxed<ParaAttrsIn> attrs;
  std::optional<int64_t> pm_start;
  std::optional<int64_t> pm_end;
  friend bool operator==(const ParagraphBlockIn&, const ParagraphBlockIn&) = default;
};

// A list of paragraph blocks from the builder's value (numbers already normalised); its strings
// are moved out.
Result<std::vector<ParagraphBlockIn>, json::ReadError> read_paragraph_block_list(json::Value&& value);

}  // namespace qmd::build_input
