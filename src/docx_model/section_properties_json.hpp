// The JSON descriptions of the records in docx_model/section_properties.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/section_properties.hpp"
#include "docx_model/note_properties_json.hpp"
#include "docx_model/section_parts_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<SectionProperties>> Tag>
auto describe_json(Tag) {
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

// Their codecs are lowered once, in block_formatting_json.cpp.
#define QMD_SECTION_PROPERTIES_JSON_RECORDS(X) \
  X(::qmd::docx::SectionProperties)
QMD_SECTION_PROPERTIES_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
