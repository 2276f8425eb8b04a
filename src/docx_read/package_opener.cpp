#include "docx_read/package_opener.hpp"

#include "docx_read/diagram_parts.hpp"
#include "docx_read/settings_styles_numbering.hpp"
#include "docx_read/theme_reader.hpp"
#include "opc/media.hpp"
#include "opc/package_digest.hpp"
#include "opc/parse_budget.hpp"
#include "opc/part_names.hpp"
#include "docx_read/comment_range_pruning.hpp"
#include "docx_read/comments_reader.hpp"
#include "docx_read/header_footer_reader.hpp"
#include "docx_read/main_story_reader.hpp"
#include "docx_read/notes_reader.hpp"
#include "docx_read/para_id_collection.hpp"
#include "docx_read/paragraph_text.hpp"
#include "opc/relationships.hpp"
#include "docx_read/seeded_ids.hpp"
#include "docx_read/part_tree.hpp"
#include "opc/zip_container.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

// Removes from every story the comment range marks that name no comment read: the body, the
// headers, the footers and the notes. The comments' own blocks are left alone.
void prune_dangling_comment_ranges(DocumentPackage& package) {
  const CommentIdSet ids(comment_ids(package.document.comments));
  // The opener's sections hold ranges of the body's blocks, not blocks of their own.
  prune_comment_ranges(package.document.content, ids);
  for (auto* stories : {&package.header_entries, &package.footer_entries}) {
    if (!*stories) continue;
    for (auto& [id, story] : **stories) prune_comment_ranges(story.content, ids);
  }
  for (auto* notes : {&package.footnotes, &package.endnotes, &package.footnote_separators,
                      &package.endnote_separators}) {
    if (!*notes) continue;
    for (Note& note : **notes) prune_comment_ranges(note.content, ids);
  }
}

// The main story: a missing or empty main part is the one tolerated absence that leaves a
// warning. The part is parsed under the open's budget even before the story reader consumes
// the tree, so its XML failures and limits end the open.
Status<PackageError> read_main_part(const std::vector<PackageEntry>& entries, std::string_view main_part,
                                    const RelationshipMap& relationships, const StoryReadContext& document_context,
                                    ParsedDocumentBody& body, std::vector<std::string>& warnings) {
  const PackageEntry* entry = find_entry_by_fixed_name(entries, main_part);
  if (!entry || entry->data().empty()) {
    warnings.emplace_back(kMissingMainPartWarning);
    return Ok{};
  }
  FieldCharMarks field_chars;
  QMD_TRY_ASSIGN(XmlDocument roots,
                 parse_part_tree(entry->bytes, main_part, *document_context.inline_context.budget, &field_chars));
  if (roots.empty()) return Ok{};
  StoryReadContext ctx = document_context;
  ctx.field_chars = &field_chars;
  ctx.release_read_blocks = &roots;
  ctx.inline_context.part_name = main_part;
  ctx.inline_context.relationships = &relationships;
  QMD_TRY_ASSIGN(body, read_main_story(roots.front(), ctx));
  return Ok{};
}

}  // namespace

Result<OpenResult, PackageError> open_package(std::string_view bytes, OpenRequest request,
                                              const ParseLimits& limits) {
  OpenResult result;
  DocumentPackage& package = result.model.package;
  std::vector<std::string> warnings;

  // Container: entry count, names, duplicates, inflated total, checksums.
  QMD_TRY_ASSIGN(result.package_entries, read_zip_container(bytes));
  const std::vector<PackageEntry>& entries = result.package_entries;

  // One budget for every XML part of the open but the chart parts.
  ParseBudget budget(limits);
  budget.record_source_ordinals = request.record_source_ordinals;

  QMD_TRY_ASSIGN(const std::string main_part, locate_main_document(entries, budget));
  const std::string main_relationships_part = relationships_part_name(main_part);

  // The theme takes its script fonts from the settings' languages, and the styles their theme
  // fonts from the theme.
  QMD_TRY_ASSIGN(package.settings, read_settings_part(entries, budget));
  QMD_TRY_ASSIGN(package.theme, read_theme_part(entries, budget, package.settings.theme_font_lang));
  QMD_TRY_ASSIGN(package.styles, read_styles_part(entries, &package.theme, budget));
  QMD_TRY_ASSIGN(package.numbering, read_numbering_part(entries, budget));

  QMD_TRY_ASSIGN(package.font_table, read_font_table_part(entries, budget));

  RelationshipMap main_relationships;
  if (const PackageEntry* rels = find_entry_by_fixed_name(entries, main_relationships_part)) {
    QMD_TRY_ASSIGN(main_relationships, read_relationships(rels->data(), main_relationships_part, budget));
    for (const Relationship& r : main_relationships.items()) package.relationship_entries.emplace_back(r.id, r);
  }

  MediaEntries media = build_media_entries(entries);

  // Chart parts: the chart reader takes an index of the ".xml" and ".rels" entries and the
  // limits, under budgets of its own; until it lands the chart table is empty.

  // The story readers below consult it and add their warnings to it.
  DiagramTable diagrams = build_diagram_table(entries);

  const std::string seed =
      request.determinism_seed ? *request.determinism_seed : package_sha256_hex(bytes);
  QMD_TRY_ASSIGN(uint32_t text_id_state, parse_determinism_seed(seed));

  // What every story of the package reads with; each story adds its part name and relationships.
  // STORY READERS: the media, chart and diagram tables join the context as their readers land.
  std::optional<StyleIndex> styles;
  if (package.styles) styles.emplace(package.styles->styles);
  const NumberingIndex numbering(package.numbering);
  FormattingInterner formatting_interner;
  StoryReadContext document_context;
  document_context.inline_context.budget = &budget;
  document_context.inline_context.formatting = &formatting_interner;
  document_context.inline_context.theme = &package.theme;
  document_context.text_id_state = &text_id_state;
  document_context.styles = styles ? &*styles : nullptr;
  document_context.numbering = &numbering;

  QMD_TRY(read_main_part(entries, main_part, main_relationships, document_context, package.document, warnings));

  // Headers and footers (when request.read_headers_footers), footnotes and endnotes (when
  // request.read_notes) and then the comments are read here, in that order.
  if (request.read_headers_footers) {
    QMD_TRY_ASSIGN(HeaderFooterParts parts, read_header_footer_parts(entries, main_part, main_relationships,
                                                                     media.table, document_context));
    package.header_entries = std::move(parts.headers);
    package.footer_entries = std::move(parts.footers);
  }
  if (request.read_notes) {
    // Both parts are read before either is split: a failure in the endnotes leaves nothing.
    QMD_TRY_ASSIGN(std::vector<Note> footnotes,
                   read_notes_part(entries, NoteKind::footnote, main_relationships, document_context));
    QMD_TRY_ASSIGN(std::vector<Note> endnotes,
                   read_notes_part(entries, NoteKind::endnote, main_relationships, document_context));
    AssembledNotes assembled_footnotes = assemble_notes(std::move(footnotes));
    AssembledNotes assembled_endnotes = assemble_notes(std::move(endnotes));
    package.footnotes = std::move(assembled_footnotes.notes);
    package.footnote_separators = std::move(assembled_footnotes.separators);
    package.endnotes = std::move(assembled_endnotes.notes);
    package.endnote_separators = std::move(assembled_endnotes.separators);
  }
  QMD_TRY_ASSIGN(std::vector<Comment> comments, read_comments_parts(entries, main_relationships, document_context));
  if (!comments.empty()) package.document.comments = std::move(comments);

  // Finishing: comment ranges naming no comment go first. Then the first paragraph met keeps an
  // identity, every later one carrying it is marked as a repeat, visiting the body, the
  // headers, the footers and then the notes.
  if (budget.comment_ranges_read) prune_dangling_comment_ranges(package);
  SeenParaIds seen_para_ids;
  flag_duplicate_para_ids(package.document.content, seen_para_ids);
  for (auto* stories : {&package.header_entries, &package.footer_entries}) {
    if (!*stories) continue;
    for (auto& [id, story] : **stories) flag_duplicate_para_ids(story.content, seen_para_ids);
  }
  for (auto* notes : {&package.footnotes, &package.endnotes, &package.footnote_separators,
                      &package.endnote_separators}) {
    if (!*notes) continue;
    for (Note& note : **notes) flag_duplicate_para_ids(note.content, seen_para_ids);
  }
  if (request.collect_template_variables) {
    result.model.template_variables =
        budget.braces_read ? collect_template_variables(package.document.content) : std::vector<std::string>{};
  }
  warnings.insert(warnings.end(), media.warnings.begin(), media.warnings.end());
  warnings.insert(warnings.end(), diagrams.warnings.begin(), diagrams.warnings.end());
  if (!warnings.empty()) result.model.warnings = std::move(warnings);
  if (package.document.sections) assign_section_content_ranges(package.document.content, *package.document.sections);
  package.media_entries = media.table.items();

  // The canonical form and digest of the finished model are computed here when the request
  // asks; no caller does yet, and both stay absent.

  result.embedded_fonts = collect_embedded_fonts(entries);
  result.font_table_relationships = read_font_table_relationships_text(entries);
  return result;
}

}  // namespace qmd::docx
