// Reader of footnote and endnote properties (w:footnotePr, w:endnotePr), in
// a section and in the settings part.
#pragma once

#include "docx_model/note_properties.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

enum class NoteKind : uint8_t { footnote, endnote };

// Always a record, possibly with every field absent, which both callers take
// as no note properties at all. Never fails.
NoteProperties read_note_properties(const xml::XmlElement& note_pr, NoteKind kind);

}  // namespace qmd::docx
