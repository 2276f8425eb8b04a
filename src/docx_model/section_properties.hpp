// The page setup and layout of one section: what a w:sectPr says.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "docx_model/note_properties.hpp"
#include "docx_model/section_parts.hpp"
#include "base/special_members.hpp"

#include "docx_model/boxed.hpp"

namespace qmd::docx {

// Lengths are twips; counts and tray codes are held as doubles like every
// number of the model.
struct SectionProperties {
  // Each member is optional, so a setting the section does not give stays distinct from one given
  // as zero or false.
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
  // An absent list and an empty one are different states, so test the optional before looking at
  // the vector's size.
  std::optional<std::vector<Column>> columns;
  std::optional<double> footnote_columns;
  std::optional<std::string> section_start;
  std::optional<std::string> vertical_align;
  std::optional<bool> bidi;
  std::optional<StoryReferenceList> header_references;
  std::optional<StoryReferenceList> footer_references;
  std::optional<bool> title_pg;
  // WordprocessingML keeps this switch among the document settings rather than in w:sectPr.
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
  // A record declared this way needs its special members and comparison defined in one source
  // file, as story_content.cpp does for Paragraph with QMD_SPECIAL_MEMBERS_DEFINED and
  // QMD_COMPARISON_DEFINED.
  QMD_RECORD_MEMBERS_DECLARED(SectionProperties);
};
// Paragraph holds this record in an OptionalBox, so a paragraph that ends no section does not
// carry all these optionals inline.
QMD_BOX_MEMBERS_DECLARED(SectionProperties);

}  // namespace qmd::docx

