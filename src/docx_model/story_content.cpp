// The members of the story content unions (inline nodes, paragraph items, blocks), compiled here
// once rather than in every unit that holds a paragraph.
#include "docx_model/story_content.hpp"

namespace qmd::docx {

QMD_UNION_MEMBERS_DEFINED(InlineNode)
QMD_UNION_MEMBERS_DEFINED(ParagraphContentItem)
QMD_UNION_MEMBERS_DEFINED(BlockContent)

}  // namespace qmd::docx
