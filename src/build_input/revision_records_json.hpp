// The JSON descriptions of the records in build_input/revision_records.hpp.
#pragma once

#include "build_input/revision_records.hpp"
#include "json/record.hpp"

namespace qmd::build_input {

inline auto describe_json(json::type_tag<RevisionInfoIn>) {
  return json::record<RevisionInfoIn>("RevisionInfoIn",
      json::field(&RevisionInfoIn::revision_id, "revisionId").may_be_left_off(),
      json::field(&RevisionInfoIn::author, "author").may_be_left_off(),
      json::field(&RevisionInfoIn::date, "date").may_be_left_off());
}

// Inside a block the writer's {"name": {}} names a kind as {"name": null} does; a paragraph read
// straight from its value (an inline shape's) takes only null.
inline auto describe_json(json::type_tag<RevisionKindIn>) {
  return json::string_enum<RevisionKindIn>("RevisionKindIn",
      {{RevisionKindIn::ins, "ins"}, {RevisionKindIn::del, "del"}}).empty_map_taken_as_unit_in_union_content();
}

inline auto describe_json(json::type_tag<CellRevisionKindIn>) {
  using K = CellRevisionKindIn;
  return json::string_enum<K>("CellRevisionKindIn", {{K::ins, "ins"}, {K::del, "del"}, {K::merge, "merge"}})
      .empty_map_taken_as_unit_in_union_content();
}

}  // namespace qmd::build_input

// Their codecs are lowered once, in revision_records_json.cpp.
#define QMD_BUILD_REVISION_RECORDS_JSON_RECORDS(X) \
  X(::qmd::build_input::RevisionInfoIn) X(::qmd::build_input::RevisionKindIn) X(::qmd::build_input::CellRevisionKindIn)
QMD_BUILD_REVISION_RECORDS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
