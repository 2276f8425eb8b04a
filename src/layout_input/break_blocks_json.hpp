// The JSON descriptions of the records in layout_input/break_blocks.hpp: included only where
// their JSON forms are written or read.
#pragma once

#include "json/record.hpp"
#include "layout_input/block_parts_json.hpp"
#include "layout_input/break_blocks.hpp"
#include "layout_input/layout_options_json.hpp"

namespace qmd::layout {

// No field has a default: the array form needs every value, null standing for none.
template <std::same_as<json::type_tag<SectionBreakBlock>> Tag>
constexpr auto describe_json(Tag) {
  using B = json::described_t<Tag>;
  return json::record<B>("SectionBreakBlock",
      json::field(&B::sdt_groups, "sdtGroups"),
      json::field(&B::id, "id"),
      json::field(&B::type, "type"),
      json::field(&B::page_size, "pageSize"),
      json::field(&B::orientation, "orientation"),
      json::field(&B::margins, "margins"),
      json::field(&B::columns, "columns"));
}

template <std::same_as<json::type_tag<PageBreakBlock>> Tag>
constexpr auto describe_json(Tag) {
  using B = json::described_t<Tag>;
  return json::record<B>("PageBreakBlock",
      json::field(&B::sdt_groups, "sdtGroups"),
      json::field(&B::id, "id"),
      json::field(&B::pm_start, "pmStart"),
      json::field(&B::pm_end, "pmEnd"));
}

template <std::same_as<json::type_tag<ColumnBreakBlock>> Tag>
constexpr auto describe_json(Tag) {
  using B = json::described_t<Tag>;
  return json::record<B>("ColumnBreakBlock",
      json::field(&B::sdt_groups, "sdtGroups"),
      json::field(&B::id, "id"),
      json::field(&B::pm_start, "pmStart"),
      json::field(&B::pm_end, "pmEnd"));
}

}  // namespace qmd::layout

// Their codecs are lowered once, in break_blocks_json.cpp.
#define QMD_BREAK_BLOCKS_JSON_RECORDS(X) \
  X(::qmd::layout::SectionBreakBlock)    \
  X(::qmd::layout::PageBreakBlock)       \
  X(::qmd::layout::ColumnBreakBlock)
QMD_BREAK_BLOCKS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
