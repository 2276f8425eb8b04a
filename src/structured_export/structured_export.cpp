#include "structured_export/structured_export.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "base/freed_memory.hpp"
#include "docx_edit/story_content.hpp"
#include "docx_edit/value_conversion.hpp"
#include "docx_model/parsed_document.hpp"
#include "docx_model/section_properties_json.hpp"
#include "docx_source/part_index.hpp"
#include "docx_source/source_scanners.hpp"
#include "docx_source/story_ids.hpp"
#include "export_session/export_session.hpp"
#include "export_session/scratch_seeding.hpp"
#include "json/record.hpp"
#include "json/value_writer.hpp"
#include "opc/part_names.hpp"
#include "seeding/document_seeding.hpp"
#include "structured/structured_io.hpp"
#include "structured_export/block_walk.hpp"
#include "structured_export/story_selection.hpp"
#include "structured_export/walk_context.hpp"

namespace qmd::structured_export {

using structured::Anchor;
using structured::DiagnosticCode;
using structured::DiagnosticSeverity;

namespace {

constexpr std::string_view kStoppedAtLimits = "The export stopped at its limits; content after this point is not included.";
constexpr std::string_view kStoppedBeforeLargeStory =
    "The export stopped before a story too large to project within maxBytes; raise maxBytes to include it.";

structured::Diagnostic truncation_diagnostic(std::string_view message) {
  return structured::Diagnostic{DiagnosticCode::truncated, DiagnosticSeverity::warning, std::nullopt, std::string(message)};
}

uint64_t envelope_size(const structured::DocxStructuredContent& result) {
  std::string text;
  structured::write_structured_content(result, text);
  return text.size();
}

uint64_t json_size(const json::Value& value) {
  json::JsonSizeCounter counter;
  json::write_value(counter, value);
  return counter.count;
}

std::optional<docx::SectionProperties> section_properties_of(const json::Value& value) {
  auto read = json::read_json_value<docx::SectionProperties>(value);
  if (!read.ok()) return std::nullopt;
  return std::move(read).value();
}

// The sections that end at the body's paragraphs, then the document's final section. The body's
// pilcrows are read as they are met: no list of its segments is kept for the walk to find, which
// reads the body for itself and lets its texts go behind it.
void scan_sections(WalkContext& ctx, const crdt::Txn& txn) {
  if (auto body = edit::story_text(txn, "body"); body.ok()) {
    // The paragraph ends written in bulk share a few lists of keys: a list known to hold neither
    // key is not searched again for each mark that has it.
    std::array<const void*, 8> keys_without{};
    size_t known_without = 0;
    body.value().visit_embeds(txn, [&](crdt::Chunk& chunk) {
      if (!chunk.embed) return;
      const crdt::Map& map = *chunk.embed;
      const void* keys = map.shared_keys(txn);
      if (keys != nullptr && std::find(keys_without.begin(), keys_without.begin() + known_without, keys) !=
                                 keys_without.begin() + known_without) {
        return;
      }
      // Most marks end no section: the two keys are looked for first, and only a map holding one
      // is asked whether it is a mark.
      const auto sect_pr = map.get(txn, "sectPr");
      const auto break_type = map.get(txn, "sectionBreakType");
      if (!sect_pr && !break_type) {
        if (keys != nullptr && known_without < keys_without.size()) keys_without[known_without++] = keys;
        return;
      }
      if (!edit::is_pilcrow_map(map, txn)) return;
      SectionEntry entry;
      if (sect_pr && sect_pr->value() != nullptr) {
        const json::Value value = edit::crdt_value_to_json(*sect_pr->value());
        if (ctx.fits_read_budget(json_size(value))) entry.properties = section_properties_of(value);
      }
      if (break_type && break_type->value() != nullptr) entry.break_type = value_text(*break_type->value());
      if (const auto para_id = map.get(txn, "paraId"); para_id && para_id->value() != nullptr) {
        entry.paragraph_id = value_text(*para_id->value());
      }
      if (entry.paragraph_id) ctx.section_index[*entry.paragraph_id] = ctx.sections.size();
      ctx.sections.push_back(std::move(entry));
    });
  }
  SectionEntry final_section;
  if (ctx.session != nullptr && ctx.session->sources && ctx.session->sources->final_section_properties) {
    final_section.properties = section_properties_of(*ctx.session->sources->final_section_properties);
  }
  ctx.sections.push_back(std::move(final_section));
}

// Two comments may share an id, and with it the scratch story id, so every body is seeded into a
// document of its own.
Result<session::ScratchStory, std::string> seed_comment_body(WalkContext& ctx, const std::string& story_id,
                                                              std::span<const json::Value> blocks) {
  if (ctx.scratch_pool.size() <= ctx.scratch_depth) ctx.scratch_pool.resize(ctx.scratch_depth + 1);
  ctx.scratch_pool[ctx.scratch_depth] = std::make_unique<edit::EditingDoc>();
  return session::seed_scratch_story(*ctx.scratch_pool[ctx.scratch_depth], ctx.session, story_id, blocks);
}

uint64_t body_source_size(const BodySource& body) {
  if (const auto* text = std::get_if<std::string>(&body)) return text->size();
  json::JsonSizeCounter counter;
  if (const auto* values = std::get_if<crdt::Array>(&body)) {
    json::Array array;
    for (const crdt::Value& v : *values) array.push_back(edit::crdt_value_to_json(v));
    json::write_value(counter, json::Value(std::move(array)));
  } else if (const auto* blocks = std::get_if<std::vector<json::Value>>(&body)) {
    json::write_value(counter, json::Value(json::Array(blocks->begin(), blocks->end())));
  }
  return counter.count;
}

std::vector<json::Value> body_blocks(BodySource body) {
  if (auto* blocks = std::get_if<std::vector<json::Value>>(&body)) return std::move(*blocks);
  std::vector<json::Value> out;
  if (const auto* values = std::get_if<crdt::Array>(&body)) {
    for (const crdt::Value& v : *values) out.push_back(edit::crdt_value_to_json(v));
  } else if (auto* text = std::get_if<std::string>(&body)) {
    json::Object leaf{};
    leaf.put("type", json::Value("text"));
    leaf.put("text", json::Value(std::move(*text)));
    json::Object run;
    run.put("type", json::Value("run"));
    run.put("content", json::Value(json::Array{json::Value(std::move(leaf))}));
    json::Object paragraph;
    paragraph.put("type", json::Value("paragraph"));
    paragraph.put("content", json::Value(json::Array{json::Value(std::move(run))}));
    out.push_back(json::Value(std::move(paragraph)));
  }
  return out;
}

bool body_is_empty(const BodySource& body) {
  if (std::holds_alternative<body_source::Nothing>(body)) return true;
  if (const auto* values = std::get_if<crdt::Array>(&body)) return values->empty();
  if (const auto* blocks = std::get_if<std::vector<json::Value>>(&body)) return blocks->empty();
  return false;
}

// False when the pass stopped.
bool export_plan(WalkContext& ctx, edit::EditingDoc& doc, const crdt::Txn& txn, ProjectionCache& projections,
                 StoryPlan plan) {
  std::optional<Anchor> comment_anchor;
  if (plan.story.comment) {
    const std::string& id = plan.story.comment->id;
    if (ctx.session != nullptr && ctx.session->sources) {
      const auto& anchors = ctx.session->sources->comment_anchors;
      if (const auto it = anchors.find(id); it != anchors.end()) comment_anchor = it->second;
    }
    if (!comment_anchor && !plan.story.comment->anchors.empty()) comment_anchor = plan.story.comment->anchors.front();
  }
  json::JsonSizeCounter counter;
  structured::export_story_json_size(plan.story, counter);
  const uint64_t size = counter.count + (ctx.result.stories.empty() ? 0 : 1);
  if (ctx.over_max_bytes(size)) {
    ctx.stop();
    return false;
  }
  ctx.bytes_counted += size;
  const std::string story_id = plan.story.story;
  ctx.result.stories.push_back(std::move(plan.story));

  if (std::holds_alternative<body_source::ById>(plan.body)) {
    std::shared_ptr<const std::string> part;
    if (ctx.session != nullptr && ctx.session->sources) {
      if (auto path = source::story_part_path(*ctx.session->sources, story_id)) {
        part = std::make_shared<const std::string>(std::move(*path));
      }
    }
    walk_story_blocks(ctx, BlockWalk{{doc, txn, projections}, story_id, nullptr, std::nullopt, std::move(part)});
    return !ctx.stopped;
  }
  if (body_is_empty(plan.body)) return true;
  if (!comment_anchor) {
    push_diagnostic(ctx, DiagnosticCode::provenance_unavailable, DiagnosticSeverity::info, std::nullopt,
                    "Comment story " + story_id +
                        " has no source element and annotates no remaining text, so its body is not exported.");
    return flush_diagnostics(ctx);
  }
  if (!ctx.fits_read_budget(body_source_size(plan.body))) {
    ctx.story_too_large = true;
    ctx.stop();
    return false;
  }
  const std::vector<json::Value> blocks = body_blocks(std::move(plan.body));
  auto seeded = seed_comment_body(ctx, story_id, blocks);
  if (!seeded.ok()) {
    push_diagnostic(ctx, DiagnosticCode::unsupported_content, DiagnosticSeverity::warning, comment_anchor,
                    "The body of comment story " + story_id + " could not be read.");
    return flush_diagnostics(ctx);
  }
  edit::EditingDoc& scratch = *ctx.scratch_pool[ctx.scratch_depth];
  ProjectionCache scratch_projections(scratch);
  ++ctx.scratch_depth;
  {
    const crdt::ReadTxn scratch_txn = scratch.doc().read();
    walk_story_blocks(ctx, BlockWalk{{scratch, scratch_txn, scratch_projections},
                                     story_id,
                                     &seeded.value(),
                                     comment_anchor,
                                     std::make_shared<const std::string>(source::kCommentsPart)});
  }
  --ctx.scratch_depth;
  return !ctx.stopped;
}

}  // namespace

structured::DocxStructuredContent assemble_export(edit::EditingDoc& doc, const ExportOptions& options,
                                                  bool keep_notice_room, ProjectionCache& projections,
                                                  NoticeRoomWatch* watch, RecordMeasure measure,
                                                  DrainState* drain) {
  // Held for the whole pass, so the session's records stay as they are meanwhile.
  const std::shared_ptr<const session::SessionData> data = session::session_data(doc);
  WalkContext ctx(options, data.get());
  ctx.measure = measure;
  ctx.drain = drain;
  ctx.bytes_counted = envelope_size(ctx.result);
  const uint64_t notice_room = structured::diagnostic_json_size(truncation_diagnostic(kStoppedBeforeLargeStory)) + 1;
  if (keep_notice_room) ctx.bytes_counted += notice_room;
  if (watch != nullptr && !keep_notice_room) ctx.notice_room = notice_room;

  const crdt::ReadTxn txn = doc.doc().read();
  if (const auto stories = txn.root_map(edit::kStoriesRoot)) {
    ctx.stories = stories;
    ctx.stories_txn = &txn;
    // Visited in key order, the set's own: each id goes in at the end, compared once. The stories
    // nested in others (a table's every cell) are left to the document's map.
    stories->visit_entries(txn, [&](std::string_view id, const crdt::Entry&) {
      if (stands_alone(id)) ctx.existing_stories.emplace_hint(ctx.existing_stories.end(), id);
    });
  }
  scan_sections(ctx, txn);
  std::vector<StoryPlan> plans = select_stories(ctx, doc, txn, projections);
  if (flush_diagnostics(ctx)) {
    bool finished = true;
    for (StoryPlan& plan : plans) {
      if (ctx.stopped || !export_plan(ctx, doc, txn, projections, std::move(plan))) {
        finished = false;
        break;
      }
    }
    if (finished && !ctx.stopped && ctx.revision_content_excluded) {
      push_diagnostic(ctx, DiagnosticCode::revision_content_excluded, DiagnosticSeverity::info, std::nullopt,
                      options.revision_view == structured::RevisionView::original
                          ? "Pending insertions are excluded from the original view."
                          : "Pending deletions are excluded from the accepted view.");
      flush_diagnostics(ctx);
    }
  }
  if (ctx.result.truncated) {
    ctx.result.diagnostics.push_back(
        truncation_diagnostic(ctx.story_too_large ? kStoppedBeforeLargeStory : kStoppedAtLimits));
  }
  if (watch != nullptr) *watch = NoticeRoomWatch{ctx.room_cut, ctx.room_decides};
  return std::move(ctx.result);
}

namespace {

// The main part's XML, the largest input the seeding holds on a long body, serves only the source
// map at the seeding's end, and there only for the tree of a part with content controls or raw
// blocks: a main part with no control lets it go while the body is seeded (19.5 MiB at 50,000
// paragraphs, which stood beside the seeded body at the seeding's peak), to be read again if a
// raw block needs it. A caller that knew it holds no control may have left it uninflated (null
// bytes): it is read again the same way.
void let_go_main_part_bytes(source::PackagePartIndex& index, source::PartBytesAgain bytes_again) {
  if (!bytes_again) return;
  const opc::PackageEntry* main = opc::find_entry_by_fixed_name(index.parts, index.main_part);
  if (main == nullptr) return;
  if (main->bytes) {
    if (source::contains_sdt_content(main->data())) return;
    index.parts[static_cast<size_t>(main - index.parts.data())].bytes.reset();
  }
  index.bytes_again = std::move(bytes_again);
}

// Seeds `doc` from the model and opens its session. The inflated parts (the main document's XML
// among them) and the part index serve the seeding alone: they go once it is done, before the
// editing document is written beside the seeded records.
Status<ExportError> open_seeded_session(edit::EditingDoc& doc, docx::ParsedDocument model,
                                        std::vector<opc::PackageEntry> entries, source::PartBytesAgain bytes_again) {
  auto seeded = [&] {
    source::PackagePartIndex index = source::package_part_index(source::list_package_parts(entries));
    std::vector<opc::PackageEntry>().swap(entries);
    let_go_main_part_bytes(index, std::move(bytes_again));
    return seeding::seed_document(std::move(model), &index, seeding::ItemOrder::model, seeding::kBodyWindowBlocks,
                                  seeding::ParagraphRoad::direct, seeding::BodyContent::pieces);
  }();
  if (!seeded.ok()) return make_err(ExportError{StepFailure{std::move(seeded).error()}});
  // The model's copy and the seeding's working records are gone, many of them from the heaps
  // its workers left: the editing document is built beside the seeded records, the call's peak,
  // and would not reuse those pages.
  release_freed_memory();
  // The write consumes the seeded records as it builds the document, and the pages they empty
  // stayed committed under the allocator's delay while the document's own blocks, of other
  // sizes, took fresh ones: they go back as they empty (about 13 MiB at 50,000 paragraphs, which
  // the walk's peak stood on).
  auto opened = [&] {
    const FreesHandedBack handed;
    return session::open_editing_session(doc, std::move(seeded).value());
  }();
  if (!opened.ok()) return make_err(ExportError{StepFailure{std::move(opened).error()}});
  return Ok{};
}

// The request's options once checked, and `doc` seeded with its session open: options are
// refused before anything is seeded.
Result<ExportOptions, ExportError> open_export(edit::EditingDoc& doc, docx::ParsedDocument model,
                                               std::vector<opc::PackageEntry> entries, const ExportRequest& request,
                                               source::PartBytesAgain bytes_again) {
  auto checked = check_export_request(request);
  if (!checked.ok()) return make_err(ExportError{std::move(checked).error()});
  QMD_TRY(open_seeded_session(doc, std::move(model), std::move(entries), std::move(bytes_again)));
  // The seeded records went as the session opened; the walk's records take their place only
  // slowly, and the result's Python objects never do.
  release_freed_memory();
  return std::move(checked).value();
}

}  // namespace

Result<structured::DocxStructuredContent, ExportError> export_structured_content(
    docx::ParsedDocument model, std::vector<opc::PackageEntry> entries, const ExportRequest& request,
    ResultDrain* drain, source::PartBytesAgain bytes_again) {
  // The editing document is the export's largest form, and nothing after the walk reads it: its
  // pages go back as it goes. Left to the allocator, the pages it shared with the result's own
  // blocks (the Markdown's anchors, made all through the walk) stood under the result's objects.
  auto held = std::make_unique<edit::EditingDoc>();
  const struct DocumentLetGo {
    std::unique_ptr<edit::EditingDoc>& doc;
    ~DocumentLetGo() {
      const FreesHandedBack handed;
      doc.reset();
    }
  } let_go{held};
  edit::EditingDoc& doc = *held;
  QMD_TRY_ASSIGN(const ExportOptions options,
                 open_export(doc, std::move(model), std::move(entries), request, std::move(bytes_again)));

  ProjectionCache projections(doc);
  NoticeRoomWatch watch;
  DrainState drained{drain};
  structured::DocxStructuredContent result =
      assemble_export(doc, options, false, projections, &watch, RecordMeasure::hand_written, &drained);
  const auto drain_rest = [&](DrainState& state) { drain_result(state, result, result_end(&state, result), true); };
  if (!result.truncated) {
    drain_rest(drained);
    return result;
  }
  // Up to the cut, a pass keeping the room made every decision this one made and appended the
  // same; there it stopped, with its own notice. The drain never took a block past the cut.
  if (watch.cut && !watch.room_decides) {
    const ResultMark& cut = *watch.cut;
    result.stories.erase(result.stories.begin() + static_cast<ptrdiff_t>(cut.stories), result.stories.end());
    if (!result.stories.empty()) {
      auto& blocks = result.stories.back().blocks;
      const size_t held_from = story_block_count(&drained, result, cut.stories - 1) - blocks.size();
      blocks.erase(blocks.begin() + static_cast<ptrdiff_t>(cut.last_story_blocks - held_from), blocks.end());
    }
    result.diagnostics.erase(result.diagnostics.begin() + static_cast<ptrdiff_t>(cut.diagnostics), result.diagnostics.end());
    result.diagnostics.push_back(truncation_diagnostic(cut.story_too_large ? kStoppedBeforeLargeStory : kStoppedAtLimits));
    drain_rest(drained);
    return result;
  }
  if (drain != nullptr) drain->restart();
  DrainState again{drain};
  result = assemble_export(doc, options, true, projections, nullptr, RecordMeasure::hand_written, &again);
  drain_rest(again);
  return result;
}

std::string structured_content_json(const structured::DocxStructuredContent& content) {
  std::string text;
  structured::write_structured_content(content, text);
  return text;
}

}  // namespace qmd::structured_export
