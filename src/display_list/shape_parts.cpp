// A shape's path commands are copied, moved, compared and destroyed here alone, not in each unit
// that holds a path.
#include "display_list/shape_parts.hpp"

namespace qmd::display {

QMD_UNION_MEMBERS_DEFINED(ShapePathCommand)

}  // namespace qmd::display
