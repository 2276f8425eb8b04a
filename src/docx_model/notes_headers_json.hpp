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
auto describe_json(Tag) {
  return json::record<Note>("Note",
      json::field(&Note::type, "type"),
      json::field(&Note::id, "id"),
      json::field(&Note::note_type, "noteType"),
      json::field(&Note::content, "content"),
      json::field(&Note::custom_root_bindings, "customRootBindings").defaulted().left_out_when_empty(),
      json::field(&Note::verbatim_xml, "verbatimXml"),
      json::field(&Note::source_ordinal, "sourceOrdinal"));
}

template <std::same_as<json::type_tag<HeaderFooter>> Tag>
auto describe_json(Tag) {
  return json::record<HeaderFooter>("HeaderFooter",
      json::field(&HeaderFooter::type, "type"),
      json::field(&HeaderFooter::hdr_ftr_type, "hdrFtrType"),
      json::field(&HeaderFooter::content, "content"),
      json::field(&HeaderFooter::custom_root_bindings, "customRootBindings").defaulted().left_out_when_empty(),
      json::field(&HeaderFooter::watermark, "watermark"));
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
