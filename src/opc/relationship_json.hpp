// The JSON descriptions of the records in opc/relationship.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "opc/relationship.hpp"
#include "json/record.hpp"

namespace qmd::opc {

template <std::same_as<json::type_tag<TargetMode>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::string_enum<R>(
      "TargetMode", {{R::External, "External"}, {R::Internal, "Internal"}});
}

template <std::same_as<json::type_tag<Relationship>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("Relationship",
      json::field(&R::id, "id"),
      json::field(&R::type, "type"),
      json::field(&R::target, "target"),
      json::field(&R::target_mode, "targetMode"));
}

// The "targetMode" member as the relationship reader takes it: null is absent; a name is exact
// and case-sensitive.
inline Result<std::optional<TargetMode>, json::ReadError> relationship_target_mode_from_json_value(
    const json::Value& value) {
  return json::read_json_value<std::optional<TargetMode>>(value);
}

}  // namespace qmd::opc

// Their codecs are lowered once, in relationship_json.cpp.
#define QMD_RELATIONSHIP_JSON_RECORDS(X) \
  X(::qmd::opc::TargetMode) \
  X(::qmd::opc::Relationship)
QMD_RELATIONSHIP_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
