// The unions of the structured content, copied, compared and destroyed here once: every export,
// reader and test that holds a block or an inline calls these instead of instantiating the
// whole nest of variants itself.
#include "structured/content.hpp"

namespace qmd::structured {

QMD_UNION_MEMBERS_DEFINED(Anchor)
QMD_UNION_MEMBERS_DEFINED(CachedResult)
QMD_UNION_MEMBERS_DEFINED(InlineKind)
QMD_UNION_MEMBERS_DEFINED(BlockBody)

}  // namespace qmd::structured
