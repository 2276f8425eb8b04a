// The members of the run content union, compiled here once rather than in every unit that holds
// a run.
#include "docx_model/run.hpp"

namespace qmd::docx {

QMD_UNION_MEMBERS_DEFINED(RunContent)

}  // namespace qmd::docx
