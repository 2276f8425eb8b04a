// The root of the document model of an opened package, with the JSON forms the seeding of
// editing documents reads (the value) and `propertiesJson` keeps (the compact text).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "opc/media.hpp"
#include "docx_model/document_body.hpp"
#include "docx_model/document_settings.hpp"
#include "docx_model/entry_pair_json.hpp"
#include "docx_model/font_table.hpp"
#include "docx_model/media_entry_json.hpp"
#include "docx_model/notes_headers.hpp"
#include "docx_model/numbering.hpp"
#include "docx_model/style_sheet.hpp"
#include "opc/relationship.hpp"
#include "docx_model/theme_json.hpp"
#include "docx_model/theme.hpp"
#include "json/record.hpp"
#include "json/value.hpp"

namespace qmd::docx {

// Everything read from the package parts.
struct DocumentPackage {
  ParsedDocumentBody document;
  // Absent when the package has no usable styles part.
  std::optional<StyleSheet> styles;
  Theme theme;  // the default theme when the package has none
  NumberingDefinitions numbering;
  DocumentSettings settings;
  FontTable font_table;
  // Each absent when the package has no such part; present and empty when the part holds none.
  std::optional<HeaderFooterEntries> header_entries;
  std::optional<HeaderFooterEntries> footer_entries;
  std::optional<std::vector<Note>> footnotes;  // the notes of type "normal"
  std::optional<std::vector<Note>> endnotes;
  std::optional<std::vector<Note>> footnote_separators;  // separators and continuation notices
  std::optional<std::vector<Note>> endnote_separators;
  // The main part's relationships, each under its Id, in the order of the part.
  std::vector<std::pair<std::string, opc::Relationship>> relationship_entries;
  // Media parts under each name they are looked up by; one part may appear under two names.
  std::vector<std::pair<std::string, opc::SharedMediaEntry>> media_entries;
  // Charts are not read yet, so the list stays empty; the chart record takes the place of the
  // plain value when they are.
  std::vector<std::pair<std::string, json::Value>> chart_entries;
};

inline auto describe_json(json::type_tag<DocumentPackage>) {
  using P = DocumentPackage;
  return json::record<P>("DocumentPackage",
      json::field(&P::document, "document"),
      json::field(&P::styles, "styles"),
      json::field(&P::theme, "theme"),
      json::field(&P::numbering, "numbering"),
      json::field(&P::settings, "settings"),
      json::field(&P::font_table, "fontTable"),
      json::field(&P::header_entries, "headerEntries"),
      json::field(&P::footer_entries, "footerEntries"),
      json::field(&P::footnotes, "footnotes"),
      json::field(&P::endnotes, "endnotes"),
      json::field(&P::footnote_separators, "footnoteSeparators"),
      json::field(&P::endnote_separators, "endnoteSeparators"),
      json::field(&P::relationship_entries, "relationshipEntries"),
      json::field(&P::media_entries, "mediaEntries"),
      json::field(&P::chart_entries, "chartEntries"));
}

struct ParsedDocument {
  DocumentPackage package;
  // Absent when the open did not collect them; present and empty when there were none.
  std::optional<std::vector<std::string>> template_variables;
  // Problems that did not stop the open; absent when there were none.
  std::optional<std::vector<std::string>> warnings;
};

inline auto describe_json(json::type_tag<ParsedDocument>) {
  using D = ParsedDocument;
  return json::record<D>("ParsedDocument",
      json::field(&D::package, "package"),
      json::field(&D::template_variables, "templateVariables"),
      json::field(&D::warnings, "warnings"));
}

// The package as a JSON value, objects ordered by key bytes. No member's value writer can fail,
// so neither can this one.
inline json::Value whole_document_to_value(const DocumentPackage& package) { return json::to_json_value(package); }

// The package as compact JSON text, members in declaration order.
inline std::string whole_document_to_json_text(const DocumentPackage& package) {
  return json::to_json_text(package);
}

}  // namespace qmd::docx

// Their codecs are lowered once, in document_json.cpp.
#define QMD_PARSED_DOCUMENT_JSON_RECORDS(X) \
  X(::qmd::docx::DocumentPackage) \
  X(::qmd::docx::ParsedDocument)
QMD_PARSED_DOCUMENT_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
