// The members of the story content unions (inline nodes, paragraph items, blocks) and the
// comparisons of the records they hold, compiled here once rather than in every unit that holds
// or compares a paragraph.
#include "docx_model/story_content.hpp"

namespace qmd::docx {

QMD_UNION_MEMBERS_DEFINED(InlineNode)
QMD_UNION_MEMBERS_DEFINED(ParagraphContentItem)
QMD_UNION_MEMBERS_DEFINED(BlockContent)
BlockContent::BlockContent(Paragraph p) : variant(json::Shared<Paragraph>(std::move(p))) {}
BlockContent::BlockContent(Table t) : variant(json::Shared<Table>(std::move(t))) {}
BlockContent::BlockContent(BlockSdt s) : variant(json::Shared<BlockSdt>(std::move(s))) {}
BlockContent::BlockContent(RawInlineXml r) : variant(json::Shared<RawInlineXml>(std::move(r))) {}

// The field tree keeps its comparison in its record: it holds a list of itself, and clang 14
// crashes defaulting such a comparison outside the record.
QMD_COMPARISON_DEFINED(StructuredFieldContent)
QMD_SPECIAL_MEMBERS_DEFINED(SimpleField)
QMD_COMPARISON_DEFINED(SimpleField)
QMD_SPECIAL_MEMBERS_DEFINED(ComplexField)
QMD_COMPARISON_DEFINED(ComplexField)
QMD_SPECIAL_MEMBERS_DEFINED(Hyperlink)
QMD_COMPARISON_DEFINED(Hyperlink)
QMD_COMPARISON_DEFINED(InlineSdt)
QMD_COMPARISON_DEFINED(TrackedInline)
QMD_SPECIAL_MEMBERS_DEFINED(Paragraph)
QMD_COMPARISON_DEFINED(Paragraph)
QMD_COMPARISON_DEFINED(BlockSdt)
QMD_SPECIAL_MEMBERS_DEFINED(TableCell)
QMD_COMPARISON_DEFINED(TableCell)
QMD_SPECIAL_MEMBERS_DEFINED(TableRow)
QMD_COMPARISON_DEFINED(TableRow)
QMD_SPECIAL_MEMBERS_DEFINED(Table)
QMD_COMPARISON_DEFINED(Table)

// Content control properties: some thirty members, copied with every control a story holds.
QMD_SPECIAL_MEMBERS_DEFINED(SdtProperties)
QMD_COMPARISON_DEFINED(SdtProperties)

}  // namespace qmd::docx
