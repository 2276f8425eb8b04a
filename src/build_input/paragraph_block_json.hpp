// The JSON description of the record in build_input/paragraph_block.hpp.
#pragma once

#include "build_input/paragraph_block.hpp"
#include "build_input/paragraph_parts_json.hpp"
#include "build_input/run_records_json.hpp"
#include "json/record.hpp"

namespace qmd::build_input {

// Only `id` may not be left off the array form.
inline auto describe_json(json::type_tag<ParagraphBlockIn>) {
  using P = ParagraphBlockIn;
  return json::record<P>("ParagraphBlockIn",
      json::field(&P::sdt_groups, "sdtGroups").defaulted(),
      json::field(&P::id, "id"),
      json::field(&P::para_id, "paraId").may_be_left_off(),
      json::field(&P::runs, "runs").defaulted(),
      json::field(&P::attrs, "attrs").may_be_left_off(),
      json::field(&P::pm_start, "pmStart").may_be_left_off(),
      json::field(&P::pm_end, "pmEnd").may_be_left_off());
}

}  // namespace qmd::build_input

// Its codec is lowered once, in paragraph_block_json.cpp.
#define QMD_BUILD_PARAGRAPH_BLOCK_JSON_RECORDS(X) X(::qmd::build_input::ParagraphBlockIn)
QMD_BUILD_PARAGRAPH_BLOCK_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
