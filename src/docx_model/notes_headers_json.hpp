// The JSON descriptions of the records in docx_model/notes_headers.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/notes_headers.hpp"
#include "docx_model/raw_attribute_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_model/watermark_json.hpp"
#include "json/canonical_record.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<Note>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("Note",
      json::field(&R::type, "type"),
      json::field(&R::id, "id"),
      json::field(&R::note_type, "noteType"),
      json::field(&R::content, "content"),
      json::field(&R::custom_root_bindings, "customRootBindings").defaulted().left_out_when_empty(),
      json::field(&R::verbatim_xml, "verbatimXml"),
      json::field(&R::source_ordinal, "sourceOrdinal"));
}

template <std::same_as<json::type_tag<HeaderFooter>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("HeaderFooter",
      json::field(&R::type, "type"),
      json::field(&R::hdr_ftr_type, "hdrFtrType"),
      json::field(&R::content, "content"),
      json::field(&R::custom_root_bindings, "customRootBindings").defaulted().left_out_when_empty(),
      json::field(&R::watermark, "watermark"));
}

// The canonical values: a note list is written whole, a header or footer one at a time.
inline Result<json::CanonicalValue, json::CanonicalError> note_to_json_value(const std::vector<Note>& notes) {
  return json::to_canonical_value(notes);
}

inline Result<json::CanonicalValue, json::CanonicalError> header_footer_to_json_value(const HeaderFooter& record) {
  return json::to_canonical_value(record);
}

}  // namespace qmd::docx

// Their codecs are lowered once, in package_json.cpp.
#define QMD_NOTES_HEADERS_JSON_RECORDS(X) \
  X(::qmd::docx::Note) \
  X(::qmd::docx::HeaderFooter)
QMD_NOTES_HEADERS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
