// The JSON descriptions of the records in docx_model/raw_attribute.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/raw_attribute.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<RawAttribute>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("RawAttribute",
      json::field(&R::name, "name"),
      json::field(&R::value, "value"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in story_items_json.cpp.
#define QMD_RAW_ATTRIBUTE_JSON_RECORDS(X) \
  X(::qmd::docx::RawAttribute)
QMD_RAW_ATTRIBUTE_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
