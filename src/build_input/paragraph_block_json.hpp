// The JSON description of the record in build_input/paragraph_block.hpp.
#pragma once

#include "build_input/paragraph_block.hpp"
#include "build_input/paragraph_parts_json.hpp"
#include "build_input/run_records_json.hpp"
#include "json/record.hpp"
#include "layout_input/paragraph_block_json.hpp"

namespace qmd::build_input {

// The layout input's paragraph block names the keys and matches them, so that the two readers of
// one block keep one key table. Only `id` may not be left off the array form.
template <std::same_as<json::type_tag<ParagraphBlockIn>> Tag>
constexpr auto describe_json(Tag) {
  using P = json::described_t<Tag>;
  const auto& layout_block = json::description_of<layout::ParagraphBlock>();
  return json::record<P>("ParagraphBlockIn",
      json::field(&P::sdt_groups, layout_block.key_at(0)).defaulted(),
      json::field(&P::id, layout_block.key_at(1)),
      json::field(&P::para_id, layout_block.key_at(2)).may_be_left_off(),
      json::field(&P::runs, layout_block.key_at(3)).defaulted(),
      json::field(&P::attrs, layout_block.key_at(4)).may_be_left_off(),
      json::field(&P::pm_start, layout_block.key_at(5)).may_be_left_off(),
      json::field(&P::pm_end, layout_block.key_at(6)).may_be_left_off())
      .keys_matched_by(&layout::match_paragraph_block_field);
}

}  // namespace qmd::build_input

// Its codec is lowered once, in paragraph_block_json.cpp.
#define QMD_BUILD_PARAGRAPH_BLOCK_JSON_RECORDS(X) X(::qmd::build_input::ParagraphBlockIn)
QMD_BUILD_PARAGRAPH_BLOCK_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
