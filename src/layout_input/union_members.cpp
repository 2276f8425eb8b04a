// The layout input's unions are copied, moved, compared and destroyed here alone: each unit that
// held a paragraph's runs, a block or a fragment instantiated the whole variant's members.
#include "layout_input/block_extents.hpp"
#include "layout_input/layout_envelope.hpp"
#include "layout_input/layout_result.hpp"
#include "layout_input/paragraph_block.hpp"

namespace qmd::layout {

QMD_UNION_MEMBERS_DEFINED(Run)
QMD_UNION_MEMBERS_DEFINED(BlockExtent)
QMD_UNION_MEMBERS_DEFINED(LayoutFragment)
QMD_UNION_MEMBERS_DEFINED(LayoutBlock)

}  // namespace qmd::layout
