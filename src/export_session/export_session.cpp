/*
 * Writes the seeded stories into an editing document and leaves a session there holding what later
 * exports need. Opening builds the stories, frees seeding leftovers, writes the stories, anchors
 * the recorded positions and then moves the remaining seeding data into a SessionData. The order
 * matters because the data is moved rather than copied: each record must be read before the step
 * that gives it away. The lookups at the end work on that SessionData, and the control facts are a
 * separate table that can be filled once, under a lock.
 */
#include "export_session/export_session.hpp"

#include <cassert>

#include "docx_source/story_ids.hpp"
#include "docx_source/story_source_map.hpp"
#include "export_session/story_writing.hpp"
#include "seeding/document_seeding.hpp"

namespace qmd::session {
namespace {

// Body and comment have no category here, which keeps those kinds out of the story source records.
std::optional<StorySourceKind> kind_of_category(std::string_view category) {
  if (category == "header") return StorySourceKind::header;
  if (category == "footer") return StorySourceKind::footer;
  if (category == "footnote") return StorySourceKind::footnote;
  if (category == "endnote") return StorySourceKind::endnote;
  return std::nullopt;
}

// Header and footer records come first, then the notes, each group in the order of the source map.
// Headers and footers bring their own part path and have no note id, while a note's part is looked
// up by its story id.
std::vector<StorySourceRecord> story_source_records(const source::StorySourceMap& sources) {
  std::vector<StorySourceRecord> out;
  auto add = [&](const std::string& story_id, std::string_view category, std::optional<std::string> part,
                 std::optional<std::string> note_id) {
    // The seeding registers only these four categories; anything else would be read as an
    // endnote, so it is left out rather than mislabelled.
    const std::optional<StorySourceKind> kind = kind_of_category(category);
    // A build with assertions stops on an unknown category; one without them skips the entry on
    // the next line.
    assert(kind.has_value());
    if (!kind) return;
    out.push_back({story_id, std::move(part), std::move(note_id), *kind});
  };
  for (const source::HeaderFooterEntry& e : sources.header_footer_entries)
    add(e.story_id, e.category, e.part_path, std::nullopt);
  for (const source::NoteSourceEntry& e : sources.note_entries)
    add(e.story_id, e.category, source::story_part_path(sources, e.story_id), e.note_id);
  return out;
}

// What the seeding kept for its own work and the session never reads: gone before the stories
// are written, so that the editing document is built in the room they held rather than beside
// them (the paragraph records and source paths alone are about 200 bytes a paragraph).
void drop_seeding_records(seeding::SeededDocument& seeded) {
  // Swapping with an empty temporary releases the storage when the statement ends, whereas clear()
  // on a vector would keep its capacity. The styles, theme, table layouts, move keys and tracked
  // run formatting must not be added here, because open_built_session still moves them into the
  // session.
  seeding::SeedContext& context = seeded.context;
  std::vector<seeding::ParagraphRecord>().swap(context.paragraphs);
  decltype(context.source_paths)().swap(context.source_paths);
  decltype(context.paragraph_ids)().swap(context.paragraph_ids);
  context.direct_looks.reset();
  decltype(seeded.working_block.block_origins)().swap(seeded.working_block.block_origins);
  decltype(seeded.working_block.reserved_first)().swap(seeded.working_block.reserved_first);
  decltype(seeded.working_block.reserved_second)().swap(seeded.working_block.reserved_second);
  decltype(seeded.top_level_stories)().swap(seeded.top_level_stories);
  decltype(seeded.relationship_entries)().swap(seeded.relationship_entries);
}

}  // namespace

// Const, with mutable members, because the session is handed out as a pointer to const and the
// table is filled afterwards.
bool SetOnceControlFacts::set(ControlFactsByLocation facts) const {
  // The table is allocated before the lock is taken, so readers wait only for a pointer
  // assignment. If another caller was first, this one's table is discarded.
  auto held = std::make_shared<const ControlFactsByLocation>(std::move(facts));
  std::lock_guard lock(mutex_);
  if (facts_) return false;
  facts_ = std::move(held);
  return true;
}

std::shared_ptr<const ControlFactsByLocation> SetOnceControlFacts::get() const {
  // The lock covers only the copying of the pointer. The caller can then read without it, since
  // the table is const and is not replaced once set.
  std::lock_guard lock(mutex_);
  return facts_;
}

Result<std::vector<std::string>, std::string> open_editing_session(edit::EditingDoc& doc,
                                                                   seeding::SeededDocument seeded) {
  // The document is not passed to this step, so a failure returns before anything could be written
  // to it. From here on the seeded document's stories and drain are moved from.
  QMD_TRY_ASSIGN(BuiltStories built, build_stories(std::move(seeded.context.stories), std::move(seeded.drained)));
  return open_built_session(doc, std::move(seeded), std::move(built));
}

Result<std::vector<std::string>, std::string> open_built_session(edit::EditingDoc& doc, seeding::SeededDocument seeded,
                                                                 BuiltStories built) {
  seeding::SeedContext& context = seeded.context;
  // The comment ids and the fonts are taken out of the built stories now, because writing them
  // below consumes the whole object.
  std::set<std::string, std::less<>> comment_ids = std::move(built.comment_ids);
  seeded.fonts.merge(built.fonts);
  drop_seeding_records(seeded);
  QMD_TRY(write_seeded_stories(doc, std::move(built)));

  auto data = std::make_shared<SessionData>();
  // Anchoring works on the document's content, so it has to follow the writing of the stories.
  data->positions = anchor_seeded_positions(doc, seeded.working_block);
  auto session = std::make_shared<edit::ExportSession>();
  // Observation starts after the stories are written, so the session's list of comment writes does
  // not begin with the seeding's own.
  session->comment_observer = edit::observe_comment_writes(doc, session->comment_writes);

  // A reference into the seeded document, valid for reading only until the source map is moved
  // into the session below. The source records, story sources and separator counts are therefore
  // taken first, and the source records also before the working block gives up its table layouts
  // and move keys.
  const source::StorySourceMap& sources = seeded.story_sources;
  data->source_records = build_source_records(seeded.working_block, data->positions, &sources.raw_block_anchors);
  data->story_sources = story_source_records(sources);
  data->footnote_separator_count = sources.footnote_separator_count;
  data->endnote_separator_count = sources.endnote_separator_count;
  data->seed_data = {std::move(context.styles), std::move(context.theme), context.compatibility_mode,
                     std::move(context.field_order_texts)};
  data->package_grids = std::move(seeded.working_block.table_layouts);
  data->tracked_run_formatting = std::move(context.tracked_run_formatting);
  data->move_keys = std::move(seeded.working_block.move_keys);
  data->session_comment_ids = std::move(comment_ids);
  data->sources = std::make_shared<const source::StorySourceMap>(std::move(seeded.story_sources));
  session->records = std::move(data);
  doc.store_session(std::move(session));
  doc.set_session_seed(edit::fresh_seed(doc.local_origin_number()));

  return std::vector<std::string>(seeded.fonts.begin(), seeded.fonts.end());
}

std::shared_ptr<const SessionData> session_data(const edit::EditingDoc& doc) {
  std::shared_ptr<edit::ExportSession> session = doc.lock_session();
  if (!session) return nullptr;
  // The cast gives null when the stored records are of another type, so callers see the same
  // result as with no session. The returned pointer shares ownership and keeps the records alive
  // by itself.
  return std::dynamic_pointer_cast<const SessionData>(session->records);
}

bool run_attributes_equal(const SessionData& session, std::optional<std::string_view> first,
                          std::optional<std::string_view> second) {
  return seeding::style_emphasis_equal(session.seed_data.styles, first, second);
}

bool has_tracked_run_changes(const SessionData& session, std::string_view story_id, std::string_view paragraph_id) {
  // Asked of every paragraph; most documents track no run formatting, and the key is two copies.
  if (session.tracked_run_formatting.empty()) return false;
  // The key is the story id, then the paragraph id. Both parameters have the same type, so a call
  // with them swapped compiles and finds the wrong pair or none.
  return session.tracked_run_formatting.contains(std::pair<std::string, std::string>(story_id, paragraph_id));
}

}  // namespace qmd::session
