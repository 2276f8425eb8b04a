/*
 * Walks the stories of a save request in a fixed order and hands a visitor each relationships part
 * name with pointers to the block lists behind it. Body and notes use fixed names, while headers
 * and footers are resolved through the relationship index and the part table. The visitor's edits
 * land in the request itself.
 */
#include "docx_write/save_story_groups.hpp"

#include "docx_read/header_footer_reader.hpp"
#include "docx_write/relationships_part_editing.hpp"

namespace qmd::docx {

namespace {

// The pointers reach into the request's own notes, so they hold only while neither vector is
// resized.
StoryBlockLists note_blocks(std::vector<Note>& separators, std::vector<Note>& notes) {
  StoryBlockLists lists;
  for (Note& n : separators) lists.push_back(&n.content);
  for (Note& n : notes) lists.push_back(&n.content);
  return lists;
}

Status<opc::PackageError> visit_entries(std::vector<std::pair<std::string, HeaderFooter>>& entries,
                                        std::string_view type, const RelationshipIndex& relationships,
                                        const OutputPartTable& table, const StoryGroupVisitor& visit) {
  for (auto& [id, story] : entries) {
    const opc::Relationship* rel = relationships.find(id);
    if (!rel || rel->type != type || rel->target_mode == opc::TargetMode::External) continue;
    QMD_TRY_ASSIGN(const std::string rels_part, rels_part_path(table, rel->target));
    // Each entry gets its own visit, even when another entry's relationship has the same target.
    QMD_TRY(visit(rels_part, StoryBlockLists{&story.content}));
  }
  return Ok{};
}

}  // namespace

Status<opc::PackageError> for_each_story_group(SaveRequest& request, const RelationshipIndex& relationships,
                                               const OutputPartTable& table, const StoryGroupVisitor& visit) {
  QMD_TRY(visit(kMainRelsAlias, StoryBlockLists{&request.body.content}));
  // Note groups are visited even without notes, so a visitor must accept empty lists.
  QMD_TRY(visit(kFootnotesRelsPart, note_blocks(request.footnote_separators, request.footnotes)));
  QMD_TRY(visit(kEndnotesRelsPart, note_blocks(request.endnote_separators, request.endnotes)));
  QMD_TRY(visit_entries(request.header_entries, kHeaderRelationshipType, relationships, table, visit));
  return visit_entries(request.footer_entries, kFooterRelationshipType, relationships, table, visit);
}

}  // namespace qmd::docx
