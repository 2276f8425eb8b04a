// The section record's copies, moves, destruction and comparison, compiled here once: they walk
// some thirty optional members, and a unit that held a body's sections compiled them all again;
// the box a paragraph holds it in is copied and destroyed here alone.
#include "docx_model/section_properties.hpp"

namespace qmd::docx {

QMD_SPECIAL_MEMBERS_DEFINED(SectionProperties)
QMD_COMPARISON_DEFINED(SectionProperties)
QMD_BOX_MEMBERS_DEFINED(SectionProperties)

}  // namespace qmd::docx
