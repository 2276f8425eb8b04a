// Footnotes, endnotes and their separators, and the header and footer parts with the watermark a
// header may carry. The document root holds headers and footers as entry pairs: the relationship
// id through which the main part references the part, and the record read from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "docx_model/raw_attribute.hpp"
#include "docx_model/story_content.hpp"
#include "docx_model/watermark.hpp"
#include "base/result.hpp"
#include "json/canonical.hpp"
#include "json/record.hpp"

namespace qmd::docx {

namespace json = qmd::json;

struct Note {
  std::string type;  // "footnote" or "endnote"
  double id = 0;
  // "normal", "separator", "continuationSeparator" or "continuationNotice"
  std::string note_type = "normal";
  std::vector<BlockContent> content;
  // The notes part's root attributes and the note element's own namespace declarations, so a
  // writer of the note alone can put its prefixes back.
  std::vector<RawAttribute> custom_root_bindings;
  std::optional<std::string> verbatim_xml;
  std::optional<uint32_t> source_ordinal;
  friend bool operator==(const Note&, const Note&) = default;
};

inline auto describe_json(json::type_tag<Note>) {
  return json::record<Note>("Note",
      json::field(&Note::type, "type"),
      json::field(&Note::id, "id"),
      json::field(&Note::note_type, "noteType"),
      json::field(&Note::content, "content"),
      json::field(&Note::custom_root_bindings, "customRootBindings").defaulted().left_out_when_empty(),
      json::field(&Note::verbatim_xml, "verbatimXml"),
      json::field(&Note::source_ordinal, "sourceOrdinal"));
}

struct HeaderFooter {
  std::string type;                        // "header" or "footer"
  std::string hdr_ftr_type = "default";   // the package reader never sets another variant
  std::vector<BlockContent> content;
  std::vector<RawAttribute> custom_root_bindings;
  std::optional<Watermark> watermark;
  friend bool operator==(const HeaderFooter&, const HeaderFooter&) = default;
};

inline auto describe_json(json::type_tag<HeaderFooter>) {
  return json::record<HeaderFooter>("HeaderFooter",
      json::field(&HeaderFooter::type, "type"),
      json::field(&HeaderFooter::hdr_ftr_type, "hdrFtrType"),
      json::field(&HeaderFooter::content, "content"),
      json::field(&HeaderFooter::custom_root_bindings, "customRootBindings").defaulted().left_out_when_empty(),
      json::field(&HeaderFooter::watermark, "watermark"));
}

// (relationship id, record), in the order the opener stored them.
using HeaderFooterEntries = std::vector<std::pair<std::string, HeaderFooter>>;

// The canonical values: a note list is written whole, a header or footer one at a time.
inline Result<json::CanonicalValue, json::CanonicalError> note_to_json_value(const std::vector<Note>& notes) {
  return json::to_canonical_value(notes);
}

inline Result<json::CanonicalValue, json::CanonicalError> header_footer_to_json_value(const HeaderFooter& record) {
  return json::to_canonical_value(record);
}

}  // namespace qmd::docx

// Their codecs are lowered once, in document_json.cpp.
#define QMD_NOTES_HEADERS_JSON_RECORDS(X) \
  X(::qmd::docx::Note) \
  X(::qmd::docx::HeaderFooter)
QMD_NOTES_HEADERS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
