#include "docx_write/save_driver.hpp"

#include <set>
#include <string_view>
#include <utility>

#include "docx_read/para_id_collection.hpp"
#include "docx_write/comment_parts_writer.hpp"
#include "docx_write/comment_reference_reconciliation.hpp"
#include "docx_write/header_footer_parts.hpp"
#include "docx_write/hyperlink_relationships.hpp"
#include "docx_write/media_embedding.hpp"
#include "docx_write/numbering_part_writer.hpp"
#include "docx_write/output_part_table.hpp"
#include "docx_write/package_parts_editing.hpp"
#include "docx_write/save_errors.hpp"
#include "docx_write/serializer_context.hpp"
#include "docx_write/story_json_walks.hpp"
#include "docx_write/story_part_writers.hpp"
#include "docx_write/watermark_pictures.hpp"
#include "opc/parse_budget.hpp"
#include "opc/parse_limits.hpp"
#include "opc/part_names.hpp"
#include "opc/relationships.hpp"

namespace qmd::docx {

namespace {

// A separator alone is a reason to rewrite: the part would otherwise keep notes the model no
// longer has.
Status<opc::PackageError> write_notes(const std::vector<Note>& separators, const std::vector<Note>& notes,
                                      std::string_view element, std::string_view root, std::string_view part,
                                      OutputPartTable& table, SerializerContext& ctx) {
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

}  // namespace

Result<std::string, opc::PackageError> save_selective(SaveRequest request, const std::vector<opc::PackageEntry>& entries) {
  QMD_TRY(check_serializer_clock(request.determinism_seed, request.now));

  const opc::ParseLimits limits;
  opc::ParseBudget budget(limits);
  QMD_TRY_ASSIGN(std::string main_part, opc::locate_main_document(entries, budget));
  std::string main_rels = opc::relationships_part_name(main_part);
  OutputPartTable table(entries, std::move(main_part), std::move(main_rels));

  if (request.selection || request.para_id_plan) {
    return make_err(save_error("selection and paragraph-identity plan are not supported"));
  }

  const RelationshipIndex relationships(request.relationship_entries);
  reconcile_comment_references(request, relationships, table, {}, nullptr);

  QMD_TRY(embed_data_url_images(request, relationships, table));
  QMD_TRY(embed_watermark_pictures(request.header_entries, relationships, table));
  QMD_TRY(assign_hyperlink_relationships(request, relationships, table));

  QMD_TRY_ASSIGN(SerializerContext ctx, new_serializer_context(request.determinism_seed, request.now));

  QMD_TRY_ASSIGN(std::string main_text, write_document_part(request.body, ctx));
  table.put_part(kMainPartAlias, std::move(main_text));
  QMD_TRY(write_header_footer_parts(request.header_entries, request.footer_entries, relationships, table, ctx));

  QMD_TRY(register_header_footer_parts(relationships, table));
  QMD_TRY(write_numbering_part(request.numbering ? &*request.numbering : nullptr, table));

  if (comments_need_generated_para_ids(request.body.comments)) gather_identities_in_use(request, entries, ctx);
  QMD_TRY(write_comment_parts(request.body.comments, table, ctx));

  QMD_TRY(write_notes(request.footnote_separators, request.footnotes, "footnote", "footnotes", "word/footnotes.xml",
                      table, ctx));
  QMD_TRY(write_notes(request.endnote_separators, request.endnotes, "endnote", "endnotes", "word/endnotes.xml",
                      table, ctx));

  QMD_TRY(update_core_properties(request.update_modified_date, request.modified_by, table, ctx.clock));
  return table.assemble_package();
}

}  // namespace qmd::docx
