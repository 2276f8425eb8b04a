// The builder input's unions are copied, moved, compared and destroyed here alone: each unit that
// held a page's fragments, a block, its measure or a paragraph's runs instantiated the whole
// variant's members.
#include "build_input/measured_blocks.hpp"
#include "build_input/page_furniture.hpp"
#include "build_input/page_records.hpp"
#include "build_input/run_records.hpp"

namespace qmd::build_input {

QMD_UNION_MEMBERS_DEFINED(BlockIn)
QMD_UNION_MEMBERS_DEFINED(MeasureIn)
QMD_UNION_MEMBERS_DEFINED(FragmentIn)
QMD_UNION_MEMBERS_DEFINED(RunIn)
QMD_UNION_MEMBERS_DEFINED(WatermarkIn)

}  // namespace qmd::build_input
