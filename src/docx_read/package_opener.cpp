#include "docx_read/package_opener.hpp"

#include <exception>
#include <utility>

#include "base/worker_threads.hpp"
#include "docx_read/canonical_document.hpp"
#include "docx_read/control_marker.hpp"
#include "docx_read/chart_part_reader.hpp"
#include "docx_read/diagram_parts.hpp"
#include "docx_read/settings_styles_numbering.hpp"
#include "docx_read/theme_reader.hpp"
#include "opc/media.hpp"
#include "opc/package_digest.hpp"
#include "opc/parse_budget.hpp"
#include "opc/part_names.hpp"
#include "docx_read/comment_range_pruning.hpp"
#include "docx_read/comments_reader.hpp"
#include "docx_read/font_table_reader.hpp"
#include "docx_read/header_footer_reader.hpp"
#include "docx_read/inline_content_reader.hpp"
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
// warning. The body's blocks are read as the part is parsed, each as it closes, so the part's
// whole tree is never held; its XML failures and limits still end the open before any failure
// of the story's reading, wherever each was met.
Status<PackageError> read_main_part(SharedBytes main_bytes, std::string_view main_part,
                                    const RelationshipMap& relationships, const StoryReadContext& document_context,
                                    ParsedDocumentBody& body, std::vector<uint64_t>& section_ends,
                                    std::vector<std::string>& warnings) {
  if (!main_bytes || main_bytes->empty()) {
    warnings.emplace_back(kMissingMainPartWarning);
    return Ok{};
  }
  // Noted as the tree is built: a block's marks are complete once it closes.
  FieldCharMarks field_chars;
  StoryReadContext ctx = document_context;
  ctx.field_chars = &field_chars;
  ctx.inline_context.part_name = main_part;
  ctx.inline_context.relationships = &relationships;
  MainStoryStream story(ctx);
  // The tree keeps slices of the bytes, so it shares them rather than copying the part; they go
  // with the tree, once the story is finished.
  QMD_TRY_ASSIGN(XmlDocument roots, parse_part_tree(std::move(main_bytes), main_part,
                                                    *document_context.inline_context.budget, &field_chars, &story));
  if (roots.empty()) return Ok{};
  section_ends = story.section_ends();
  QMD_TRY_ASSIGN(body, std::move(story).finish(roots.front()));
  return Ok{};
}

// Whether a reader after the main story may look the main part up again: a header or footer
// that a main relationship names, a relationships part, a notes or comments part, or an
// embedded font. Only a crafted package names its main part so; there the open keeps the part's
// bytes to the end, so that those readers see what they always saw.
bool main_part_read_again(std::string_view main_part, std::string_view main_relationships_part,
                          const RelationshipMap& main_relationships) {
  constexpr std::string_view kRelationshipsSuffix = ".rels";
  if (main_part.size() >= kRelationshipsSuffix.size() &&
      ascii_iequals(main_part.substr(main_part.size() - kRelationshipsSuffix.size()), kRelationshipsSuffix)) {
    return true;
  }
  if (is_embedded_font_part_name(main_part)) return true;
  for (const std::string_view fixed :
       {notes_part_name(NoteKind::footnote), notes_part_name(NoteKind::endnote), kCommentsPart,
        kCommentsExtensiblePart, kCommentsExtendedPart, kCommentsIdsPart}) {
    if (ascii_iequals(main_part, fixed)) return true;
  }
  for (const Relationship& r : main_relationships.items()) {
    if (r.target_mode == TargetMode::External) continue;
    auto target = resolve_part_target(main_relationships_part, r.target);
    if (target.ok() && ascii_iequals(*target, main_part)) return true;
  }
  return false;
}

using Clock = std::chrono::steady_clock;

}  // namespace

Result<OpenResult, PackageError> open_package(std::string_view bytes, OpenRequest request,
                                              const ParseLimits& limits) {
  return open_package(std::make_shared<const std::string>(bytes), std::move(request), limits);
}

Result<OpenResult, PackageError> open_package(std::shared_ptr<const std::string> package_bytes,
                                              OpenRequest request, const ParseLimits& limits) {
  if (!package_bytes) package_bytes = std::make_shared<const std::string>();
  const std::string_view bytes = *package_bytes;
  const Clock::time_point started = Clock::now();
  // Every pool of the open (the hash, the scan ahead, the builders, the pieces of long parts)
  // hands its work to these threads, so that the open starts no more of them than it may run
  // at once. First: every task handed to it is joined before it goes.
  WorkerPool workers;
  const WorkerPool::Use use_workers(workers);
  OpenResult result;
  // Without a seed from the caller the package's SHA-256 is the seed, wanted only once the
  // stories are about to be read. A package of some size is hashed meanwhile on the open's first
  // worker, which holds the bytes for as long as it reads them; every way out of here waits for
  // it. Hashing this many bytes takes about as long as starting the thread, and the first hash
  // of a process also waits for the library to set itself up, which then costs the open nothing.
  std::string package_sha256;
  WorkerThread hasher;  // after the hash it writes: joined before it goes
  constexpr size_t kWorthAThread = size_t{128} << 10;
  if (!request.determinism_seed && bytes.size() >= kWorthAThread) {
    // Without a thread to be had it is hashed below.
    hasher.start([&package_sha256, held = package_bytes] { package_sha256 = package_sha256_hex(*held); });
  }
  DocumentPackage& package = result.model.package;
  std::vector<std::string> warnings;

  // Container: entry count, names, duplicates, inflated total, checksums. The readers below take
  // the inflated entries; the document keeps the package compressed.
  QMD_TRY_ASSIGN(OpenedContainer container, open_zip_container(std::move(package_bytes)));
  result.package_entries = std::move(container.stored);
  std::vector<PackageEntry>& entries = container.entries;
  const Clock::time_point inflated = Clock::now();
  result.phase_times.inflate = inflated - started;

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

  // The model keeps each picture as its data URL; the raw bytes stay in the stored package, where
  // a caller that wants them inflates the entry again.
  MediaEntries media = build_media_entries(entries, RawMediaBytes::none);

  // Chart parts, under budgets of their own: one that does not read is skipped, never failing
  // the open. The stories find their charts in the root's chart entries.
  package.chart_entries = read_chart_parts(entries, limits);
  const ChartEntriesBuilder charts(package.chart_entries);

  // The story readers below consult it and add their warnings to it.
  DiagramTable diagrams = build_diagram_table(entries);

  if (hasher.join()) {
    // Out of memory there is out of memory here, as it would have been hashing here.
    if (const std::exception_ptr thrown = hasher.failure()) std::rethrow_exception(thrown);
  } else if (!request.determinism_seed) {
    package_sha256 = package_sha256_hex(bytes);
  }
  QMD_TRY_ASSIGN(uint32_t text_id_state,
                 parse_determinism_seed(request.determinism_seed ? *request.determinism_seed : package_sha256));
  result.package_sha256 = std::move(package_sha256);

  // What every story of the package reads with; each story adds its part name and relationships.
  std::optional<StyleIndex> styles;
  if (package.styles) styles.emplace(package.styles->styles);
  const NumberingIndex numbering(package.numbering);
  FormattingInterner formatting_interner;
  ReadParaIds read_para_ids;
  RecordSlabs paragraph_slabs;
  StoryReadContext document_context;
  document_context.inline_context.budget = &budget;
  document_context.inline_context.formatting = &formatting_interner;
  document_context.inline_context.theme = &package.theme;
  document_context.inline_context.charts = &charts;
  document_context.inline_context.media = &media.table;
  document_context.inline_context.diagrams = &diagrams;
  document_context.text_id_state = &text_id_state;
  document_context.styles = styles ? &*styles : nullptr;
  document_context.numbering = &numbering;
  document_context.read_para_ids = &read_para_ids;
  document_context.paragraph_slabs = &paragraph_slabs;

  // Noted as the main story is read, for the section ranges at the end.
  std::vector<uint64_t> section_ends;
  {
    // The main part is usually most of the package: its bytes go once its story is read.
    SharedBytes main_bytes;
    if (const PackageEntry* found = find_entry_by_fixed_name(entries, main_part)) {
      const auto main_index = static_cast<size_t>(found - entries.data());
      PackageEntry& main_entry = entries[main_index];
      main_bytes = main_entry.bytes;
      result.main_part_controls = OpenResult::MainPartControls{main_index, holds_sdt_content(main_entry.data())};
      if (!main_part_read_again(main_entry.name, main_relationships_part, main_relationships)) {
        main_entry.bytes.reset();
      }
    }
    QMD_TRY(read_main_part(std::move(main_bytes), main_part, main_relationships, document_context,
                           package.document, section_ends, warnings));
  }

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

  const Clock::time_point read = Clock::now();
  result.phase_times.read = read - inflated;

  // Finishing: comment ranges naming no comment go first. Then the first paragraph met keeps an
  // identity, every later one carrying it is marked as a repeat, visiting the body, the
  // headers, the footers and then the notes.
  if (budget.comment_ranges_read) prune_dangling_comment_ranges(package);
  result.repeated_para_ids = read_para_ids.any_repeated();
  if (result.repeated_para_ids) {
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
  }
  if (request.collect_template_variables) {
    result.model.template_variables =
        budget.braces_read ? collect_template_variables(package.document.content) : std::vector<std::string>{};
  }
  if (budget.nested_hyperlinks_read) warnings.emplace_back(kNestedHyperlinkWarning);
  warnings.insert(warnings.end(), media.warnings.begin(), media.warnings.end());
  warnings.insert(warnings.end(), diagrams.warnings.begin(), diagrams.warnings.end());
  if (!warnings.empty()) result.model.warnings = std::move(warnings);
  if (package.document.sections)
    assign_section_content_ranges(std::move(section_ends), package.document.content.size(), *package.document.sections);
  package.media_entries = media.table.items();

  if (request.compute_canonical_digest) {
    QMD_TRY_ASSIGN(CanonicalDigestTexts canonical, digest_canonical_document(result.model, bytes));
    result.canonical_text = std::move(canonical.input_base64);
    result.canonical_digest = std::move(canonical.digest);
  }

  result.embedded_fonts = collect_embedded_fonts(entries);
  result.font_table_relationships = read_font_table_relationships_text(entries);
  result.phase_times.finish = Clock::now() - read;
  return result;
}

}  // namespace qmd::docx
