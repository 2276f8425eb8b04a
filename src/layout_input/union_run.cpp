// The copy, move, comparison and destruction of `Run`, compiled here alone: each unit that
// held one instantiated the whole variant's members. One union to a unit: all of a layer's
// unions in one object took it past the sanitizer tree's limit.
#include "layout_input/paragraph_block.hpp"

namespace qmd::layout {

QMD_UNION_MEMBERS_DEFINED(Run)

}  // namespace qmd::layout
