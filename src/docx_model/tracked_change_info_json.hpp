// The JSON descriptions of the records in docx_model/tracked_change_info.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/boxed_json.hpp"
#include "docx_model/tracked_change_info.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<TrackedChangeInfo>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("TrackedChangeInfo",
      json::field(&R::id, "id"),
      json::field(&R::author, "author"),
      json::field(&R::date, "date"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in formatting_json.cpp.
#define QMD_TRACKED_CHANGE_INFO_JSON_RECORDS(X) \
  X(::qmd::docx::TrackedChangeInfo)
QMD_TRACKED_CHANGE_INFO_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
