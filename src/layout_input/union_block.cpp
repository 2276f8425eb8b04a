// The copy, move, comparison and destruction of `LayoutBlock`, compiled here alone: each unit that
// held one instantiated the whole variant's members. One union to a unit: all of a layer's
// unions in one object took it past the sanitizer tree's limit.
#include "layout_input/layout_envelope.hpp"

namespace qmd::layout {

QMD_UNION_MEMBERS_DEFINED(LayoutBlock)

}  // namespace qmd::layout
