// The w:sectPr of a section break or of the body's last section, and the footnote and endnote
// properties inside it.
#pragma once

#include <string>

#include "docx_model/note_properties.hpp"
#include "docx_model/section_properties.hpp"
#include "docx_read/note_properties_reader.hpp"
#include "docx_write/xml_writer.hpp"

namespace qmd::docx {

// The text of one w:sectPr, or the empty text when nothing of the record is written (its id and
// background, and note properties' custom formats and separators, never are).
std::string write_section_properties(const SectionProperties& section);

// w:footnotePr or w:endnotePr, or nothing when the record gives none of its four children.
void write_note_properties(XmlWriter& w, const std::optional<NoteProperties>& properties, NoteKind kind);

}  // namespace qmd::docx
