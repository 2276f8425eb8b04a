#include "docx_write/save_driver.hpp"

#include <fmt/format.h>

#include <set>
#include <string_view>
#include <utility>

#include "docx_read/header_footer_reader.hpp"
#include "docx_read/para_id_collection.hpp"
#include "docx_write/comment_parts_writer.hpp"
#include "docx_write/comment_reference_reconciliation.hpp"
#include "docx_write/header_footer_parts.hpp"
#include "docx_write/hyperlink_relationships.hpp"
#include "docx_write/media_embedding.hpp"
#include "docx_write/numbering_part_writer.hpp"
#include "docx_write/output_part_table.hpp"
#include "docx_write/para_id_plan.hpp"
#include "docx_write/paragraph_id_patch.hpp"
#include "docx_write/package_parts_editing.hpp"
#include "docx_write/relationships_part_editing.hpp"
#include "docx_write/save_errors.hpp"
#include "docx_write/serializer_context.hpp"
#include "docx_write/source_paragraph_patch.hpp"
#include "docx_write/story_json_walks.hpp"
#include "docx_write/story_part_writers.hpp"
#include "docx_write/watermark_pictures.hpp"
#include "opc/parse_budget.hpp"
#include "opc/parse_limits.hpp"
#include "opc/part_names.hpp"
#include "opc/relationships.hpp"

namespace qmd::docx {

namespace {


// Each repaired text is used once, under the name the plan spelled.
std::optional<std::string> take_repaired(RepairedParts& repaired, std::string_view name) {
  const auto it = repaired.find(name);
  if (it == repaired.end()) return std::nullopt;
  std::string text = std::move(it->second);
  repaired.erase(it);
  return text;
}

// A separator alone is a reason to rewrite: the part would otherwise keep notes the model no
// longer has. A part the plan repaired keeps its source bytes with the new identities instead.
Status<opc::PackageError> write_notes(const std::vector<Note>& separators, const std::vector<Note>& notes,
                                      std::string_view element, std::string_view root, std::string_view part,
                                      RepairedParts& repaired, OutputPartTable& table, SerializerContext& ctx) {
  if (auto text = take_repaired(repaired, part)) {
    table.put_part(part, std::move(*text));
    return Ok{};
  }
  if (separators.empty() && notes.empty()) return Ok{};
  std::vector<Note> all;
  all.reserve(separators.size() + notes.size());
  all.insert(all.end(), separators.begin(), separators.end());
  all.insert(all.end(), notes.begin(), notes.end());
  QMD_TRY_ASSIGN(std::string text, write_note_part(all, element, root, ctx));
  table.put_part(part, std::move(text));
  return Ok{};
}

// Fresh comment identities must avoid every identity in use anywhere: in the package's XML and
// in the stories about to be written.
void gather_identities_in_use(const SaveRequest& request, const std::vector<opc::PackageEntry>& entries,
                              SerializerContext& ctx) {
  UsedParaIds used = collect_para_ids(entries);
  collect_body_para_ids(request.body, used);
  collect_header_footer_para_ids(request.header_entries, used);
  collect_header_footer_para_ids(request.footer_entries, used);
  for (const auto* notes : {&request.footnotes, &request.endnotes, &request.footnote_separators,
                            &request.endnote_separators}) {
    collect_note_para_ids(*notes, used);
  }
  ctx.used_para_ids.insert(used.begin(), used.end());
}

// The header and footer parts of the main part's relationships that the plan repaired.
void put_repaired_header_footers(RepairedParts& repaired, const RelationshipIndex& relationships,
                                 OutputPartTable& table) {
  if (repaired.empty()) return;
  for (const auto& [id, r] : relationships.entries()) {
    if ((r.type != kHeaderRelationshipType && r.type != kFooterRelationshipType) ||
        r.target_mode == opc::TargetMode::External) {
      continue;
    }
    const auto name = resolve_target_or_none(table.main_part_name(), r.target);
    if (!name) continue;
    if (auto text = take_repaired(repaired, *name)) table.put_part(*name, std::move(*text));
  }
}

// Only the changed paragraphs of the current main part are rewritten: from the model when the
// census vouches for the text, else taken from a whole rewrite of the part.
Result<std::string, opc::PackageError> patch_main_part(const SaveRequest& request, const OutputPartTable& table,
                                                      SerializerContext& ctx) {
  QMD_TRY_ASSIGN(const std::optional<std::string> current, main_part_text(table));
  if (!current) return make_err(save_error("selective save has no word/document.xml"));
  const auto& changed = request.selection->changed_paragraph_ids;
  QMD_TRY_ASSIGN(std::optional<std::string> patched, patch_story_paragraphs(request.body.content, *current, changed, ctx));
  if (patched) return std::move(*patched);
  QMD_TRY_ASSIGN(const std::string rewritten, write_document_part(request.body, ctx));
  patched = patch_story_from_rewrite(*current, rewritten, changed);
  if (!patched) return make_err(save_error("selective document patch is unsafe"));
  return std::move(*patched);
}

// The source-paragraph road writes the main part and the core properties, nothing else.
Result<std::string, opc::PackageError> save_source_paragraphs(SaveRequest& request, OutputPartTable& table) {
  const SourceParagraphs& addresses = *request.selection->source_paragraphs;
  std::set<uint64_t> indexes;
  for (const SourceParagraphAddress& a : addresses.paragraphs) indexes.insert(a.body_index);
  reconcile_source_paragraph_references(request, std::move(indexes));
  const auto current = table.find_part(kMainPartAlias);
  if (!current) return make_err(save_error("selective save has no word/document.xml"));
  QMD_TRY_ASSIGN(SerializerContext ctx, new_serializer_context(request.determinism_seed, request.now));
  QMD_TRY_ASSIGN(std::string text, patch_source_paragraphs(request.body.content, *current, addresses, ctx));
  table.put_part(kMainPartAlias, std::move(text));
  QMD_TRY(update_core_properties(request.update_modified_date, request.modified_by, table, ctx.clock));
  return table.assemble_package();
}

// The plan's comments assignments restamp the source comment parts when that is safe; a full
// save otherwise writes them from the model, and so does a selective one whose plan could not
// be carried out.
Status<opc::PackageError> write_comments(const SaveRequest& request, const PartAssignmentIndex& assignments,
                                         bool selective, const std::vector<opc::PackageEntry>& entries,
                                         OutputPartTable& table, SerializerContext& ctx) {
  const auto items = assignments.find(kCommentsPart);
  if (items != assignments.end()) {
    if (auto parts = patch_comment_para_ids(table, items->second)) {
      for (auto& [name, text] : *parts) table.put_part(name, std::move(text));
      return Ok{};
    }
  } else if (selective) {
    return Ok{};
  }
  if (comments_need_generated_para_ids(request.body.comments)) gather_identities_in_use(request, entries, ctx);
  return write_comment_parts(request.body.comments, table, ctx);
}

}  // namespace

Result<std::string, opc::PackageError> save_selective(SaveRequest request, const std::vector<opc::PackageEntry>& entries) {
  QMD_TRY(check_serializer_clock(request.determinism_seed, request.now));

  const opc::ParseLimits limits;
  opc::ParseBudget budget(limits);
  QMD_TRY_ASSIGN(std::string main_part, opc::locate_main_document(entries, budget));
  std::string main_rels = opc::relationships_part_name(main_part);
  OutputPartTable table(entries, std::move(main_part), std::move(main_rels));

  if (request.selection && request.selection->source_paragraphs) {
    if (!request.selection->changed_paragraph_ids.empty()) {
      return make_err(save_error("source paragraphs and changed paragraph ids cannot be combined"));
    }
    return save_source_paragraphs(request, table);
  }
  const bool selective = request.selection.has_value();

  const RelationshipIndex relationships(request.relationship_entries);
  AppliedPlan plan;
  if (request.para_id_plan) {
    const ParaIdPlan taken = std::move(*request.para_id_plan);
    request.para_id_plan.reset();
    QMD_TRY_ASSIGN(plan, apply_para_id_plan(taken, request, relationships, table));
  }
  std::optional<ChangedParaIdSet> changed;
  if (selective) {
    const auto& ids = request.selection->changed_paragraph_ids;
    changed.emplace(ids.begin(), ids.end());
  }
  std::set<std::string, std::less<>> repaired_names;
  for (const auto& entry : plan.repaired) repaired_names.insert(entry.first);
  reconcile_comment_references(request, relationships, table, repaired_names, changed ? &*changed : nullptr);

  if (selective) {
    QMD_TRY(check_header_footer_targets(table, relationships));
  } else {
    QMD_TRY(embed_data_url_images(request, relationships, table));
    QMD_TRY(embed_watermark_pictures(request.header_entries, relationships, table));
    QMD_TRY(assign_hyperlink_relationships(request, relationships, table));
  }

  QMD_TRY_ASSIGN(SerializerContext ctx, new_serializer_context(request.determinism_seed, request.now));

  if (auto repaired = take_repaired(plan.repaired, table.main_part_name())) {
    table.put_part(kMainPartAlias, std::move(*repaired));
  } else if (!table.contains(kMainPartAlias)) {
    // Nothing would reference a main part written now: the package stays as it was, unless the
    // body holds something that has nowhere else to go.
    if (!request.body.content.empty() || (selective && !request.selection->changed_paragraph_ids.empty())) {
      return make_err(opc::unsupported_part(
          table.main_part_name(),
          fmt::format("cannot write the body: the package has no main part {}", table.main_part_name())));
    }
  } else if (selective) {
    QMD_TRY_ASSIGN(std::string main_text, patch_main_part(request, table, ctx));
    table.put_part(kMainPartAlias, std::move(main_text));
  } else {
    QMD_TRY_ASSIGN(std::string main_text, write_document_part(request.body, ctx));
    table.put_part(kMainPartAlias, std::move(main_text));
  }
  // A selective save keeps the other stories' parts as they are: their content did not change.
  if (!selective) {
    QMD_TRY(write_header_footer_parts(request.header_entries, request.footer_entries, relationships, table, ctx));
  }
  put_repaired_header_footers(plan.repaired, relationships, table);

  if (!selective) {
    QMD_TRY(register_header_footer_parts(relationships, table));
    QMD_TRY(write_numbering_part(request.numbering ? &*request.numbering : nullptr, table));
  }

  QMD_TRY(write_comments(request, plan.part_assignments, selective, entries, table, ctx));

  if (!selective) {
    QMD_TRY(write_notes(request.footnote_separators, request.footnotes, "footnote", "footnotes", kFootnotesPart,
                        plan.repaired, table, ctx));
    QMD_TRY(write_notes(request.endnote_separators, request.endnotes, "endnote", "endnotes", kEndnotesPart,
                        plan.repaired, table, ctx));
  }

  QMD_TRY(update_core_properties(request.update_modified_date, request.modified_by, table, ctx.clock));
  return table.assemble_package();
}

}  // namespace qmd::docx
