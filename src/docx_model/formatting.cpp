// The comparisons of the run and paragraph formatting records, compiled here once: each walks
// dozens of optional members, and every record that holds formatting compares through them.
#include "docx_model/paragraph_formatting.hpp"
#include "docx_model/text_formatting.hpp"

namespace qmd::docx {

QMD_COMPARISON_DEFINED(TextFormatting)
QMD_COMPARISON_DEFINED(ParagraphFormatting)

}  // namespace qmd::docx
