// The JSON descriptions of the records in docx_model/section_properties.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/section_properties.hpp"
#include "docx_model/note_properties_json.hpp"
#include "docx_model/section_parts_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Ties each member of SectionProperties to its JSON key, as a compile-time table that the record's
// codec is built from. The same_as constraint makes the overload answer to the tag of this one
// record and no other, and described_t turns that tag back into the record type. The list macro at
// the end then declares the codec for every unit that includes the header.
template <std::same_as<json::type_tag<SectionProperties>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The table is kept by hand in the order of the struct, so a member added there needs an entry
  // here. Keys are independent of the C++ names: renaming page_width leaves the JSON alone, while
  // changing "pageWidth" changes the format.
  return json::record<R>("SectionProperties",
      json::field(&R::section_id, "sectionId"),
      json::field(&R::page_width, "pageWidth"),
      json::field(&R::page_height, "pageHeight"),
      json::field(&R::orientation, "orientation"),
      json::field(&R::margin_top, "marginTop"),
      json::field(&R::margin_bottom, "marginBottom"),
      json::field(&R::margin_left, "marginLeft"),
      json::field(&R::margin_right, "marginRight"),
      json::field(&R::header_distance, "headerDistance"),
      json::field(&R::footer_distance, "footerDistance"),
      json::field(&R::gutter, "gutter"),
      json::field(&R::column_count, "columnCount"),
      json::field(&R::column_space, "columnSpace"),
      json::field(&R::equal_width, "equalWidth"),
      json::field(&R::separator, "separator"),
      json::field(&R::columns, "columns"),
      json::field(&R::footnote_columns, "footnoteColumns"),
      json::field(&R::section_start, "sectionStart"),
      json::field(&R::vertical_align, "verticalAlign"),
      json::field(&R::bidi, "bidi"),
      json::field(&R::header_references, "headerReferences"),
      json::field(&R::footer_references, "footerReferences"),
      json::field(&R::title_pg, "titlePg"),
      json::field(&R::even_and_odd_headers, "evenAndOddHeaders"),
      json::field(&R::line_numbers, "lineNumbers"),
      json::field(&R::page_numbering, "pageNumbering"),
      json::field(&R::page_borders, "pageBorders"),
      json::field(&R::background, "background"),
      json::field(&R::footnote_pr, "footnotePr"),
      json::field(&R::endnote_pr, "endnotePr"),
      json::field(&R::doc_grid, "docGrid"),
      json::field(&R::paper_src_first, "paperSrcFirst"),
      json::field(&R::paper_src_other, "paperSrcOther"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in block_formatting_json.cpp.
#define QMD_SECTION_PROPERTIES_JSON_RECORDS(X) \
  X(::qmd::docx::SectionProperties)
// Expands to one codec declaration per listed record. The names are fully qualified because the
// expansion happens outside the namespace.
QMD_SECTION_PROPERTIES_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
