// The section record's comparison, compiled here once: it walks some thirty optional members.
#include "docx_model/section_properties.hpp"

namespace qmd::docx {

QMD_COMPARISON_DEFINED(SectionProperties)

}  // namespace qmd::docx
