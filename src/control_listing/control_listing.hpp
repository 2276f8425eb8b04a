// The content-control listing: every control of the selected stories of a freshly seeded
// editing document, as a snapshot bounded by a control count and an exact JSON byte size. The
// same walk links each control of an export session to its source element when the session
// opens (open_linked_session).
//
// Nothing here decides an order through a hash container: controls come in walk order, groups
// in the order their keys first appear, and every sort is stable.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "control_listing/control_records.hpp"
#include "crdt/value.hpp"
#include "docx_edit/editing_doc.hpp"
#include "docx_edit/story_ops.hpp"
#include "docx_source/part_index.hpp"
#include "docx_source/story_source_map.hpp"
#include "export_session/export_session.hpp"
#include "structured/export_failure.hpp"

namespace qmd::docx {
struct ParsedDocument;
}  // namespace qmd::docx

namespace qmd::seeding {
struct SeededDocument;
}  // namespace qmd::seeding

namespace qmd::listing {

// A story category code, 255 for none.
inline constexpr uint8_t kNoCategory = 255;

inline constexpr uint32_t kMaxNestingDepth = 32;
inline constexpr uint64_t kMaxVisitedChunks = 16'000'000;

struct ListingOptions {
  std::optional<std::vector<structured::StoryCategory>> stories;
  uint32_t max_controls = 10000;
  uint32_t max_bytes = 8388608;
};

struct ValidatedOptions {
  std::vector<structured::StoryCategory> stories;  // distinct, ascending
  uint32_t max_controls = 10000;
  uint32_t max_bytes = 8388608;
};

Result<ValidatedOptions, structured::ExportFailure> validate_listing_options(const ListingOptions& options);

// The caller's query as JSON text; a refusal is the reader's message.
Result<ContentControlQuery, std::string> read_content_control_query(std::string_view text);

// Where a read met a control; compared when two stories read the same part.
struct InParagraph {
  uint32_t offset = 0;
  std::string para_id;
  friend bool operator==(const InParagraph&, const InParagraph&) = default;
};
struct NestedInline {
  friend bool operator==(const NestedInline&, const NestedInline&) = default;
};
struct AsBlock {
  uint32_t offset = 0;
  friend bool operator==(const AsBlock&, const AsBlock&) = default;
};
struct SourceHeld {
  friend bool operator==(const SourceHeld&, const SourceHeld&) = default;
};
using PlacementAnchor = std::variant<InParagraph, NestedInline, AsBlock, SourceHeld>;

struct ControlEntry {
  ControlSnapshot snapshot;
  std::optional<session::ControlLocationKey> location_key;
  std::string story;
  std::optional<source::ControlFacts> facts;
  std::optional<std::string> source_paragraph_id;
  PlacementAnchor placement_anchor;
  crdt::ValueMap payload;
  uint8_t category = kNoCategory;
  bool listable = false;
  bool holds_nested = false;
  bool tracked = false;
  bool shared_part_copy = false;
};

struct ListingDiagnostic {
  structured::Diagnostic diagnostic;
  uint8_t category = kNoCategory;
};

struct WalkResult {
  std::vector<ControlEntry> entries;
  std::vector<ListingDiagnostic> listing_diagnostics;
  std::vector<structured::Diagnostic> control_diagnostics;
  // Owner control index -> the equal controls of the stories that copy its part.
  std::map<size_t, std::vector<size_t>> fill_twins;
  std::set<size_t> unfillable_controls;
  bool missed_controls = false;
  // The chunks and items visited, which kMaxVisitedChunks bounds.
  uint64_t visits = 0;
};

// Walks every story of the session's document: the body, headers and footers, notes, stories
// nothing reaches, and the controls kept only as source XML. Fails only with a read budget's
// refusal.
Result<WalkResult, structured::ExportFailure> list_content_controls_impl(edit::EditingDoc& doc, const crdt::Txn& txn);

// The same walk over the stories a session would be opened on, built (session::build_stories)
// and not written: the editing document's stories read from their pieces, with the story
// source map and the control facts by location a session would hold. Gives what
// list_content_controls_impl gives on the session that writes these stories, when
// walks_as_written holds of them; `facts` keys a control by its story's index and its piece's.
// An inline control's type is its payload's "sdtType", which the seeding writes from the record
// it writes "propertiesJson" from: pieces made otherwise may read another type than the session.
Result<WalkResult, structured::ExportFailure> list_built_story_controls(std::span<const edit::FreshStory> stories,
                                                                        const source::StorySourceMap* sources,
                                                                        const session::ControlFactsByLocation* facts);

// Whether writing the built stories (ids in seeding order) would hold nothing the pieces do not
// show: the ids match and repeat none, every text is well-formed UTF-8 (so reads back as it
// is), every comment range lies in its story and every text control keeps its value. Otherwise
// the write fails or changes a text, and only the session knows how.
bool walks_as_written(std::span<const std::string> story_ids, std::span<const edit::FreshStory> stories);

// The control facts by location that the source occurrences give a walk's controls: a group of
// controls of one (part, properties key) links only when it matches the key's occurrences one to
// one by paragraph id.
session::ControlFactsByLocation link_walk_facts(const source::StorySourceMap& sources, const WalkResult& walk);

// The control facts by location that the session's source occurrences give the listed controls:
// a group of controls of one (part, properties key) links only when it matches the key's
// occurrences one to one by paragraph id. Empty when the walk fails or nothing links.
session::ControlFactsByLocation link_control_facts(edit::EditingDoc& doc);

// Opens the export session and, when its source map holds control occurrences, fills its table
// of control facts by location.
Result<std::vector<std::string>, std::string> open_linked_session(edit::EditingDoc& doc,
                                                                  seeding::SeededDocument seeded);

// Steps after the session is open: content check, the walk, selection, diagnostics and limits.
Result<ContentControlListing, structured::ExportFailure> list_session_controls(
    edit::EditingDoc& doc, const ValidatedOptions& options, const ContentControlQuery* query);

// What the caller selected of a walk: the kept diagnostics and controls, checked against both
// limits.
Result<ContentControlListing, structured::ExportFailure> assemble_listing(WalkResult walk,
                                                                          const ValidatedOptions& options,
                                                                          const ContentControlQuery* query);

// A failure of seeding or of the session, as their message.
struct SessionFailure {
  std::string message;
};
using ListingFailure = std::variant<structured::ExportFailure, SessionFailure>;

// Whether listing the package's controls needs the session: false only when no entry's bytes
// hold "sdt" in UTF-8 or UTF-16 (so no reader can have met a control anywhere), and the walk
// of a session could meet none of its own limits: tables nest at most 16 deep by a lexical
// count of their tags (a part in UTF-16 counts as deep), and the walk's budget of pieces holds
// either two bytes of the entries or two start tags for every piece it could visit.
bool listing_needs_session(std::span<const opc::PackageEntry> entries);

// The whole read: validate, seed, open the session and list. A package whose listing needs no
// session (`needs_session` false, from the function above over every entry of the package)
// is answered from its header and footer references alone, without seeding: the listing a
// session would give, empty of controls. The index (the story parts' XML) goes once the seeding
// is done, before the editing document is written.
Result<ContentControlListing, ListingFailure> read_content_controls(const docx::ParsedDocument& model,
                                                                    source::PackagePartIndex index,
                                                                    const ListingOptions& options,
                                                                    const ContentControlQuery* query,
                                                                    bool needs_session = true);

// The same read with the built stories always written into a session and read back there: the
// road before the direct walk, kept only as the oracle the fuzz target holds that walk to.
Result<ContentControlListing, ListingFailure> read_content_controls_through_session(
    const docx::ParsedDocument& model, source::PackagePartIndex index, const ListingOptions& options,
    const ContentControlQuery* query, bool needs_session = true);

// The steps of that read after the seeding: the stories are built for the session and, when
// walks_as_written holds of them, read where they stand without opening it.
Result<ContentControlListing, ListingFailure> list_seeded_controls(seeding::SeededDocument seeded,
                                                                   const ValidatedOptions& options,
                                                                   const ContentControlQuery* query);

// The compact JSON text of the listing.
std::string write_listing(const ContentControlListing& listing);

}  // namespace qmd::listing
