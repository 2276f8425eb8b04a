// The export session: `open_editing_session` writes every seeded story into a fresh editing
// document and keeps, in the document's session slot, what seeding learnt of the package. The
// structured export, the Markdown export and the content-control listing only read it.
//
// Everything here is ordered by seeding order or by key bytes; model data is held by handle or
// moved in from the seeding, never copied.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "crdt/types.hpp"
#include "docx_edit/editing_doc.hpp"
#include "docx_edit/export_session.hpp"
#include "export_session/source_records.hpp"
#include "seeding/seed_context.hpp"

namespace qmd::source {
struct ControlFacts;
struct StorySourceMap;
}  // namespace qmd::source

namespace qmd::seeding {
struct SeededDocument;
}  // namespace qmd::seeding

namespace qmd::session {

struct BuiltStories;

// What a scratch seeding starts from.
struct SeedData {
  seeding::SeedStyles styles;
  std::optional<json::Value> theme;
  uint8_t compatibility_mode = seeding::kDefaultCompatibilityMode;
  std::shared_ptr<const seeding::FieldOrderTexts> field_order_texts;
};

enum class StorySourceKind : uint8_t { body, header, footer, footnote, endnote, comment };

// A header, footer or note story and where it came from. Never of the body or a comment: the
// export's story selection counts every other kind as an endnote.
struct StorySourceRecord {
  std::string story_id;
  std::optional<std::string> part_path;
  std::optional<std::string> note_id;
  StorySourceKind kind = StorySourceKind::header;
  friend bool operator==(const StorySourceRecord&, const StorySourceRecord&) = default;
};

// The identity of a control's embed in the editing document.
using ControlLocationKey = crdt::TypeIdentity;
using ControlFactsByLocation = std::map<ControlLocationKey, source::ControlFacts>;

// A table filled at most once, read by any thread holding the session.
class SetOnceControlFacts {
 public:
  // False, leaving the table as it was, when one was set before.
  bool set(ControlFactsByLocation facts) const;
  // None until set.
  std::shared_ptr<const ControlFactsByLocation> get() const;

 private:
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const ControlFactsByLocation> facts_;
};

class SessionData final : public edit::SessionRecords {
 public:
  // Main part path, warnings, settings, final section properties, numbering, part
  // relationships, comment records and anchors, raw-block anchors and control records.
  std::shared_ptr<const source::StorySourceMap> sources;
  SetOnceControlFacts control_facts;
  SeedData seed_data;
  std::vector<StorySourceRecord> story_sources;
  uint64_t footnote_separator_count = 0;
  uint64_t endnote_separator_count = 0;
  SeededPositions positions;
  SourceRecordsByStory source_records;
  // Every session is opened on a fresh seeding of its package, so its package-only records fit.
  bool package_only_usable = true;
  std::map<std::string, seeding::TableStructure, std::less<>> package_grids;
  std::set<std::pair<std::string, std::string>, std::less<>> tracked_run_formatting;
  std::set<std::string, std::less<>> move_keys;
  // The comment records the seeded stories' insertion lists wrote into the root "comments".
  std::set<std::string, std::less<>> session_comment_ids;
  bool seeded_here = true;
};

// Writes the seeded stories (their insertion lists first built whole, so a list that fails
// leaves the document untouched), anchors the recorded positions, starts recording comment
// writes and stores the session. Gives the font names of the document and its stories, in byte
// order, or the failing step's message alone.
Result<std::vector<std::string>, std::string> open_editing_session(edit::EditingDoc& doc,
                                                                   seeding::SeededDocument seeded);

// The same session on stories built already (build_stories of the seeded document's stories and
// drain), whose stories the seeded document no longer holds: a caller that reads the built
// stories first and opens the session only when it has to.
Result<std::vector<std::string>, std::string> open_built_session(edit::EditingDoc& doc, seeding::SeededDocument seeded,
                                                                 BuiltStories built);

// The session's records; none before a session was opened.
std::shared_ptr<const SessionData> session_data(const edit::EditingDoc& doc);

// Whether a change between the two paragraph styles leaves the runs' emphasis alone.
bool run_attributes_equal(const SessionData& session, std::optional<std::string_view> first,
                          std::optional<std::string_view> second);

// Whether the session's set of paragraphs with tracked run formatting holds the pair.
bool has_tracked_run_changes(const SessionData& session, std::string_view story_id, std::string_view paragraph_id);

// Every record in a fixed text form, for comparing sessions.
std::string debug_dump(const SessionData& session);

}  // namespace qmd::session
