// The sixteen maxima that bound one package open.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "xml/xml_budget.hpp"

namespace qmd::opc {

// The first six are the XML reader's own; the dictionary lists them first.
struct ParseLimits : xml::XmlLimits {
  uint64_t relationships = 250000;
  uint64_t leaf_values = 1000000;
  uint64_t blocks = 500000;
  uint64_t paragraphs = 500000;
  uint64_t tables = 100000;
  uint64_t table_rows = 500000;
  uint64_t table_cells = 2000000;
  uint64_t notes = 100000;
  uint64_t comments = 100000;
  uint64_t nesting_depth = 64;
};

inline ParseLimits default_parse_limits() { return ParseLimits{}; }

// The dictionary key of each limit ("max_" + field name), in field order.
struct ParseLimitField {
  std::string_view key;
  uint64_t ParseLimits::*field;
};

inline constexpr std::array<ParseLimitField, 16> kParseLimitFields{{
    {"max_xml_bytes", &ParseLimits::xml_bytes},
    {"max_xml_events", &ParseLimits::xml_events},
    {"max_xml_text_bytes", &ParseLimits::xml_text_bytes},
    {"max_xml_depth", &ParseLimits::xml_depth},
    {"max_attributes_per_element", &ParseLimits::attributes_per_element},
    {"max_attribute_bytes", &ParseLimits::attribute_bytes},
    {"max_relationships", &ParseLimits::relationships},
    {"max_leaf_values", &ParseLimits::leaf_values},
    {"max_blocks", &ParseLimits::blocks},
    {"max_paragraphs", &ParseLimits::paragraphs},
    {"max_tables", &ParseLimits::tables},
    {"max_table_rows", &ParseLimits::table_rows},
    {"max_table_cells", &ParseLimits::table_cells},
    {"max_notes", &ParseLimits::notes},
    {"max_comments", &ParseLimits::comments},
    {"max_nesting_depth", &ParseLimits::nesting_depth},
}};

// The limit a dictionary key names, or nullptr. Exact, case-sensitive match.
inline uint64_t ParseLimits::*find_parse_limit(std::string_view key) {
  for (const auto& f : kParseLimitFields)
    if (f.key == key) return f.field;
  return nullptr;
}

}  // namespace qmd::opc
