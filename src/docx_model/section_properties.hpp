// The page setup and layout of one section: what a w:sectPr says.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "docx_model/note_properties.hpp"
#include "docx_model/section_parts.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Lengths are twips; counts and tray codes are held as doubles like every
// number of the model.
struct SectionProperties {
  std::optional<std::string> section_id;
  std::optional<double> page_width;
  std::optional<double> page_height;
  std::optional<std::string> orientation;
  std::optional<double> margin_top;
  std::optional<double> margin_bottom;
  std::optional<double> margin_left;
  std::optional<double> margin_right;
  std::optional<double> header_distance;
  std::optional<double> footer_distance;
  std::optional<double> gutter;
  std::optional<double> column_count;
  std::optional<double> column_space;
  std::optional<bool> equal_width;
  std::optional<bool> separator;
  std::optional<std::vector<Column>> columns;
  std::optional<double> footnote_columns;
  std::optional<std::string> section_start;
  std::optional<std::string> vertical_align;
  std::optional<bool> bidi;
  std::optional<StoryReferenceList> header_references;
  std::optional<StoryReferenceList> footer_references;
  std::optional<bool> title_pg;
  std::optional<bool> even_and_odd_headers;
  std::optional<LineNumbering> line_numbers;
  std::optional<PageNumberingProperties> page_numbering;
  std::optional<PageBorders> page_borders;
  std::optional<SectionBackground> background;
  std::optional<NoteProperties> footnote_pr;
  std::optional<NoteProperties> endnote_pr;
  std::optional<DocumentGrid> doc_grid;
  std::optional<double> paper_src_first;
  std::optional<double> paper_src_other;
  friend bool operator==(const SectionProperties&, const SectionProperties&) = default;
};

inline auto describe_json(json::type_tag<SectionProperties>) {
  return json::record<SectionProperties>("SectionProperties",
      json::field(&SectionProperties::section_id, "sectionId"),
      json::field(&SectionProperties::page_width, "pageWidth"),
      json::field(&SectionProperties::page_height, "pageHeight"),
      json::field(&SectionProperties::orientation, "orientation"),
      json::field(&SectionProperties::margin_top, "marginTop"),
      json::field(&SectionProperties::margin_bottom, "marginBottom"),
      json::field(&SectionProperties::margin_left, "marginLeft"),
      json::field(&SectionProperties::margin_right, "marginRight"),
      json::field(&SectionProperties::header_distance, "headerDistance"),
      json::field(&SectionProperties::footer_distance, "footerDistance"),
      json::field(&SectionProperties::gutter, "gutter"),
      json::field(&SectionProperties::column_count, "columnCount"),
      json::field(&SectionProperties::column_space, "columnSpace"),
      json::field(&SectionProperties::equal_width, "equalWidth"),
      json::field(&SectionProperties::separator, "separator"),
      json::field(&SectionProperties::columns, "columns"),
      json::field(&SectionProperties::footnote_columns, "footnoteColumns"),
      json::field(&SectionProperties::section_start, "sectionStart"),
      json::field(&SectionProperties::vertical_align, "verticalAlign"),
      json::field(&SectionProperties::bidi, "bidi"),
      json::field(&SectionProperties::header_references, "headerReferences"),
      json::field(&SectionProperties::footer_references, "footerReferences"),
      json::field(&SectionProperties::title_pg, "titlePg"),
      json::field(&SectionProperties::even_and_odd_headers, "evenAndOddHeaders"),
      json::field(&SectionProperties::line_numbers, "lineNumbers"),
      json::field(&SectionProperties::page_numbering, "pageNumbering"),
      json::field(&SectionProperties::page_borders, "pageBorders"),
      json::field(&SectionProperties::background, "background"),
      json::field(&SectionProperties::footnote_pr, "footnotePr"),
      json::field(&SectionProperties::endnote_pr, "endnotePr"),
      json::field(&SectionProperties::doc_grid, "docGrid"),
      json::field(&SectionProperties::paper_src_first, "paperSrcFirst"),
      json::field(&SectionProperties::paper_src_other, "paperSrcOther"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in formatting_json.cpp.
#define QMD_SECTION_PROPERTIES_JSON_RECORDS(X) \
  X(::qmd::docx::SectionProperties)
QMD_SECTION_PROPERTIES_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
