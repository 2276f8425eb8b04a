// The copy, move, comparison and destruction of `LayoutFragment`, compiled here alone: each unit that
// held one instantiated the whole variant's members. One union to a unit: all of a layer's
// unions in one object took it past the sanitizer tree's limit.
#include "layout_input/layout_result.hpp"

namespace qmd::layout {

QMD_UNION_MEMBERS_DEFINED(LayoutFragment)

}  // namespace qmd::layout
