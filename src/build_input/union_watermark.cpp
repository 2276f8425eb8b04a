// The copy, move, comparison and destruction of `WatermarkIn`, compiled here alone: each unit that
// held one instantiated the whole variant's members. One union to a unit: all of a layer's
// unions in one object took it past the sanitizer tree's limit.
#include "build_input/page_furniture.hpp"

namespace qmd::build_input {

QMD_UNION_MEMBERS_DEFINED(WatermarkIn)

}  // namespace qmd::build_input
