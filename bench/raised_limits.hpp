#pragma once
// Parse limits raised far beyond the defaults, so the larger packages measure work rather than a
// refusal.
#include <cstdint>

#include "opc/parse_limits.hpp"

inline qmd::opc::ParseLimits raised_limits() {
  qmd::opc::ParseLimits limits;
  for (const char* key : {"max_xml_bytes", "max_xml_events", "max_xml_text_bytes", "max_relationships",
                          "max_leaf_values", "max_blocks", "max_paragraphs", "max_tables", "max_table_rows",
                          "max_table_cells"})
    limits.*qmd::opc::find_parse_limit(key) = uint64_t{1} << 40;
  return limits;
}
