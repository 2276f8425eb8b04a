// The JSON descriptions of the records in build_input/revision_records.hpp.
#pragma once

#include "build_input/revision_records.hpp"
#include "json/record.hpp"

namespace qmd::build_input {

template <std::same_as<json::type_tag<RevisionInfoIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("RevisionInfoIn",
      json::field(&R::revision_id, "revisionId").may_be_left_off(),
      json::field(&R::author, "author").may_be_left_off(),
      json::field(&R::date, "date").may_be_left_off());
}

// Inside a block the writer's {"name": {}} names a kind as {"name": null} does; a paragraph read
// straight from its value (an inline shape's) takes only null.
template <std::same_as<json::type_tag<RevisionKindIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::string_enum<R>("RevisionKindIn",
      {{R::ins, "ins"}, {R::del, "del"}}).empty_map_taken_as_unit_in_union_content();
}

template <std::same_as<json::type_tag<CellRevisionKindIn>> Tag>
constexpr auto describe_json(Tag) {
  using K = json::described_t<Tag>;
  return json::string_enum<K>("CellRevisionKindIn", {{K::ins, "ins"}, {K::del, "del"}, {K::merge, "merge"}})
      .empty_map_taken_as_unit_in_union_content();
}

}  // namespace qmd::build_input

// Their codecs are lowered once, in revision_records_json.cpp.
#define QMD_BUILD_REVISION_RECORDS_JSON_RECORDS(X) \
  X(::qmd::build_input::RevisionInfoIn) X(::qmd::build_input::RevisionKindIn) X(::qmd::build_input::CellRevisionKindIn)
QMD_BUILD_REVISION_RECORDS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
