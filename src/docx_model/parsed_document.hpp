// The root of the document model of an opened package. Its JSON forms (parsed_document_json.hpp)
// are what the seeding of editing documents reads (the value) and `propertiesJson` keeps (the
// compact text).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "opc/media.hpp"
#include "docx_model/chart.hpp"
#include "docx_model/document_body.hpp"
#include "docx_model/document_settings.hpp"
#include "docx_model/font_table.hpp"
#include "docx_model/notes_headers.hpp"
#include "docx_model/numbering.hpp"
#include "docx_model/style_sheet.hpp"
#include "opc/relationship.hpp"
#include "docx_model/theme.hpp"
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
  // Each chart part read, under its path and under the path without "word/".
  ChartEntries chart_entries;

  // Defined once (parsed_document*.cpp): a copy of the whole model instantiated in every unit
  // that hands a model on by value was the heaviest part of those units.
  DocumentPackage();
  DocumentPackage(const DocumentPackage&);
  DocumentPackage(DocumentPackage&&) noexcept;
  DocumentPackage& operator=(const DocumentPackage&);
  DocumentPackage& operator=(DocumentPackage&&) noexcept;
  ~DocumentPackage();
};

struct ParsedDocument {
  DocumentPackage package;
  // Absent when the open did not collect them; present and empty when there were none.
  std::optional<std::vector<std::string>> template_variables;
  // Problems that did not stop the open; absent when there were none.
  std::optional<std::vector<std::string>> warnings;
};

}  // namespace qmd::docx

