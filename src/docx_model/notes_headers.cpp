// The comparisons of the note and header records, compiled here once rather than in every unit
// that compares a package's stories.
#include "docx_model/notes_headers.hpp"

namespace qmd::docx {

QMD_COMPARISON_DEFINED(Note)
QMD_COMPARISON_DEFINED(HeaderFooter)

}  // namespace qmd::docx
