// The JSON descriptions of the records in docx_model/run_property_change.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/run_property_change.hpp"
#include "docx_model/text_formatting_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// `id` and `author` are plain members that start as 0 and an empty string; only `date` and `rsid`
// can be absent.
template <std::same_as<json::type_tag<PropertyChangeInfo>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("PropertyChangeInfo",
      json::field(&R::id, "id"),
      json::field(&R::author, "author"),
      json::field(&R::date, "date"),
      json::field(&R::rsid, "rsid"));
}

// Maps the single enumerator to its JSON text. A further enumerator would need its own pair here.
template <std::same_as<json::type_tag<RunPropertyChangeKind>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::string_enum<R>(
      "RunPropertyChangeKind", {{R::run_property_change, "runPropertyChange"}});
}

// "type" is a normal field whose member initializer already holds the only kind, so code building
// a change need not set it. Either formatting can be absent independently of the other.
template <std::same_as<json::type_tag<RunPropertyChange>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("RunPropertyChange",
      json::field(&R::type, "type"),
      json::field(&R::info, "info"),
      json::field(&R::previous_formatting, "previousFormatting"),
      json::field(&R::current_formatting, "currentFormatting"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in formatting_json.cpp.
#define QMD_RUN_PROPERTY_CHANGE_JSON_RECORDS(X) \
  X(::qmd::docx::PropertyChangeInfo) \
  X(::qmd::docx::RunPropertyChangeKind) \
  X(::qmd::docx::RunPropertyChange)
// The enum is listed beside the records because it has a codec of its own, which RunPropertyChange
// uses for "type".
QMD_RUN_PROPERTY_CHANGE_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
