// The section record's copies, moves, destruction and comparison, compiled here once: they walk
// some thirty optional members, and a unit that held a body's sections compiled them all again;
// the box a paragraph holds it in is copied and destroyed here alone.
#include "docx_model/note_properties.hpp"
#include "docx_model/section_parts.hpp"
#include "docx_model/section_properties.hpp"

namespace qmd::docx {

QMD_SPECIAL_MEMBERS_DEFINED(SectionProperties)
QMD_COMPARISON_DEFINED(SectionProperties)
QMD_BOX_MEMBERS_DEFINED(SectionProperties)

// The note properties and page borders, held by value by every section and the settings.
QMD_SPECIAL_MEMBERS_DEFINED(NoteProperties)
QMD_COMPARISON_DEFINED(NoteProperties)
QMD_SPECIAL_MEMBERS_DEFINED(PageBorders)
QMD_COMPARISON_DEFINED(PageBorders)

}  // namespace qmd::docx
