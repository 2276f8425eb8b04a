// The section record's comparison, compiled here once: it walks some thirty optional members;
// and the box a paragraph holds it in is copied and destroyed here alone.
#include "docx_model/section_properties.hpp"

namespace qmd::docx {

QMD_COMPARISON_DEFINED(SectionProperties)
QMD_BOX_MEMBERS_DEFINED(SectionProperties)

}  // namespace qmd::docx
