// The JSON descriptions of the records in docx_model/parsed_document.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/parsed_document.hpp"
#include "docx_model/chart_json.hpp"
#include "docx_model/document_body_json.hpp"
#include "docx_model/document_settings_json.hpp"
#include "docx_model/entry_pair_json.hpp"
#include "docx_model/font_table_json.hpp"
#include "docx_model/media_entry_json.hpp"
#include "docx_model/notes_headers_json.hpp"
#include "docx_model/numbering_json.hpp"
#include "docx_model/style_sheet_json.hpp"
#include "opc/relationship_json.hpp"
#include "docx_model/theme_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<DocumentPackage>> Tag>
constexpr auto describe_json(Tag) {
  using P = json::described_t<Tag>;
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

template <std::same_as<json::type_tag<ParsedDocument>> Tag>
constexpr auto describe_json(Tag) {
  using D = json::described_t<Tag>;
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

// Their codecs are lowered once, in package_json.cpp.
#define QMD_PARSED_DOCUMENT_JSON_RECORDS(X) \
  X(::qmd::docx::DocumentPackage) \
  X(::qmd::docx::ParsedDocument)
QMD_PARSED_DOCUMENT_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
