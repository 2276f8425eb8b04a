// The structured content: what an export returns, as plain records. The root holds the exported
// stories, each a list of blocks whose paragraphs hold inlines; tables, content controls and
// cached field results hold blocks and inlines again, to any depth the JSON reader allows.
// Every piece carries an anchor that says where it lies in the source. Their JSON forms are in
// structured/content_json.hpp; their writers, measures and reader in structured/structured_io.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/special_members.hpp"
#include "json/boxed.hpp"

namespace qmd::structured {

// ---------------------------------------------------------------------------
// Enumerations, each written as its name (structured/content_json.hpp lists the names in
// this order; the order is also the order in which refusals list them).

enum class RevisionView : uint8_t { accepted, original, markup };
enum class AnchorScope : uint8_t { session, snapshot };
enum class StoryCategory : uint8_t { body, headers, footers, footnotes, endnotes, comments };
enum class StoryKind : uint8_t { body, header, footer, footnote, endnote, comment };
enum class StoryUseVariant : uint8_t { default_page, first_page, even_page };
enum class DiagnosticSeverity : uint8_t { info, warning, error };
enum class DiagnosticCode : uint8_t {
  unsupported_content,
  unsupported_revision,
  unsupported_numbering,
  unresolved_style,
  unresolved_reference,
  provenance_unavailable,
  ambiguous_identity,
  image_data_omitted,
  field_cached_result,
  missing_field_result,
  formatting_omitted,
  stories_omitted,
  revision_content_excluded,
  merge_continuation_content_omitted,
  legacy_control_value,
  parse_warning,
  truncated,
  markdown_lossy,
};
// The view in which a range's offsets count; a range never carries "markup".
enum class RangeView : uint8_t { accepted, original };
enum class UnlocatedReason : uint8_t { duplicate_paragraph_id, story_too_large, missing_story, provenance_unavailable };
enum class BreakType : uint8_t { line, page, column };
enum class SectionBreakType : uint8_t { continuous, next_page, next_column, odd_page, even_page };
enum class ListSuffix : uint8_t { tab, space, nothing };
enum class NoteKind : uint8_t { footnote, endnote };
enum class RevisionKind : uint8_t { insertion, deletion, move_from, move_to };
enum class VerticalMerge : uint8_t { none, restart, continue_merge };

// ---------------------------------------------------------------------------
// Anchors.

// A position inside the paragraph with identity `para_id`, in UTF-16 code units.
struct TextPosition {
  std::string para_id;
  uint32_t offset = 0;
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

struct TextRange {
  std::string story;
  TextPosition start;
  TextPosition end;
  RangeView view = RangeView::accepted;
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

struct ParagraphAnchor {
  std::string story;
  std::string para_id;
  friend bool operator==(const ParagraphAnchor&, const ParagraphAnchor&) = default;
};

struct TableAnchor {
  std::string story;
  uint32_t table_index = 0;
  friend bool operator==(const TableAnchor&, const TableAnchor&) = default;
};

struct ControlAnchor {
  std::string story;
  std::string control_id;
  friend bool operator==(const ControlAnchor&, const ControlAnchor&) = default;
};

// An element of a package part: the part, the SHA-256 of its bytes (64 lowercase hex digits)
// and the child-element indices from the part's root down to the element.
struct SourcePartAnchor {
  std::string part;
  std::string part_sha256;
  std::vector<uint32_t> path;
  friend bool operator==(const SourcePartAnchor&, const SourcePartAnchor&) = default;
};

struct UnlocatedAnchor {
  std::string story;
  UnlocatedReason reason = UnlocatedReason::duplicate_paragraph_id;
  friend bool operator==(const UnlocatedAnchor&, const UnlocatedAnchor&) = default;
};

struct Anchor : std::variant<ParagraphAnchor, TextRange, TableAnchor, ControlAnchor, SourcePartAnchor, UnlocatedAnchor> {
  QMD_UNION_MEMBERS_DECLARED(Anchor);
};

// ---------------------------------------------------------------------------
// Metadata of content controls and comments.

struct ControlMetadata {
  std::string control_id;
  std::optional<std::string> ooxml_id;
  std::string control_type;
  std::optional<std::string> tag;
  std::optional<std::string> alias;
  std::optional<std::string> lock;
  bool showing_placeholder = false;
  bool data_bound = false;
  friend bool operator==(const ControlMetadata&, const ControlMetadata&) = default;
};

struct CommentMetadata {
  std::string id;
  std::optional<std::string> author;
  std::optional<std::string> date;
  std::optional<std::string> parent_id;
  bool resolved = false;
  std::vector<Anchor> anchors;
  friend bool operator==(const CommentMetadata&, const CommentMetadata&) = default;
};

// ---------------------------------------------------------------------------
// Inline pieces: formatting marks, revisions, links.

struct BoldMark { friend bool operator==(const BoldMark&, const BoldMark&) = default; };
struct ItalicMark { friend bool operator==(const ItalicMark&, const ItalicMark&) = default; };
struct UnderlineMark {
  std::string style;  // free text; the empty style is a style
  friend bool operator==(const UnderlineMark&, const UnderlineMark&) = default;
};
struct StrikeMark { friend bool operator==(const StrikeMark&, const StrikeMark&) = default; };
struct SubscriptMark { friend bool operator==(const SubscriptMark&, const SubscriptMark&) = default; };
struct SuperscriptMark { friend bool operator==(const SuperscriptMark&, const SuperscriptMark&) = default; };
struct HiddenMark { friend bool operator==(const HiddenMark&, const HiddenMark&) = default; };

struct FormattingMark
    : std::variant<BoldMark, ItalicMark, UnderlineMark, StrikeMark, SubscriptMark, SuperscriptMark, HiddenMark> {
  using variant::variant;
};

struct Revision {
  RevisionKind kind = RevisionKind::insertion;
  std::optional<std::string> id;
  std::optional<std::string> author;
  std::optional<std::string> date;
  friend bool operator==(const Revision&, const Revision&) = default;
};

struct Link {
  std::string href;
  std::optional<std::string> title;
  friend bool operator==(const Link&, const Link&) = default;
};

// ---------------------------------------------------------------------------
// Inlines and cached field results. Inlines and blocks hold each other through cached results
// and table cells, so both are declared first.

struct Inline;
struct Block;

struct MissingResult { friend bool operator==(const MissingResult&, const MissingResult&) = default; };
struct InlineResult {
  std::vector<Inline> inlines;
  friend bool operator==(const InlineResult&, const InlineResult&) = default;
};
struct BlocksResult {
  std::vector<Block> blocks;
  friend bool operator==(const BlocksResult&, const BlocksResult&) = default;
};

struct CachedResult : std::variant<MissingResult, InlineResult, BlocksResult> {
  QMD_UNION_MEMBERS_DECLARED(CachedResult);
};

struct TextInline {
  std::string text;
  friend bool operator==(const TextInline&, const TextInline&) = default;
};
struct TabInline { friend bool operator==(const TabInline&, const TabInline&) = default; };
struct BreakInline {
  BreakType break_type = BreakType::line;
  friend bool operator==(const BreakInline&, const BreakInline&) = default;
};
struct NoteReferenceInline {
  NoteKind note_kind = NoteKind::footnote;
  std::string note_id;
  std::optional<std::string> story;
  friend bool operator==(const NoteReferenceInline&, const NoteReferenceInline&) = default;
};
struct CommentReferenceInline {
  std::string comment_id;
  std::optional<std::string> story;
  friend bool operator==(const CommentReferenceInline&, const CommentReferenceInline&) = default;
};
struct FieldInline {
  std::string field_type;
  std::string instruction;
  CachedResult cached_result;
  bool dirty = false;
  bool locked = false;
  friend bool operator==(const FieldInline&, const FieldInline&) = default;
};
struct ImageInline {
  std::optional<std::string> alt_text;
  std::optional<std::string> relationship_id;
  std::optional<std::string> part;
  std::optional<std::string> external_target;
  friend bool operator==(const ImageInline&, const ImageInline&) = default;
};
struct ContentControlInline {
  ControlMetadata control;
  std::vector<Inline> inlines;
  friend bool operator==(const ContentControlInline&, const ContentControlInline&) = default;
};
struct UnsupportedInline {
  std::string element;
  std::optional<std::string> alt_text;
  friend bool operator==(const UnsupportedInline&, const UnsupportedInline&) = default;
};

// Every kind larger than a text, which few inlines are, is held out of line: every text inline
// would otherwise carry the room of a content control's metadata, or of a note reference's two
// texts. alternative_if and visit_alternatives reach them as if they were held in place.
struct InlineKind : std::variant<TextInline, TabInline, BreakInline, json::Boxed<NoteReferenceInline>,
                                 json::Boxed<CommentReferenceInline>, json::Boxed<FieldInline>,
                                 json::Boxed<ImageInline>, json::Boxed<ContentControlInline>,
                                 json::Boxed<UnsupportedInline>> {
  QMD_UNION_MEMBERS_DECLARED(InlineKind);
};

struct Inline {
  std::string id;
  Anchor anchor;
  std::optional<std::vector<FormattingMark>> marks;  // none and an empty list differ
  json::Boxed<Link> link;  // out of line: few inlines are links
  std::vector<Revision> revisions;
  InlineKind content;
  friend bool operator==(const Inline&, const Inline&) = default;
};

// ---------------------------------------------------------------------------
// Blocks and the records they carry.

struct ParagraphData {
  std::optional<std::string> style_id;
  std::vector<Inline> inlines;
  friend bool operator==(const ParagraphData&, const ParagraphData&) = default;
};

struct DirectOutline { friend bool operator==(const DirectOutline&, const DirectOutline&) = default; };
struct StyleOutline {
  std::string style_id;
  friend bool operator==(const StyleOutline&, const StyleOutline&) = default;
};
struct DocumentDefaultOutline {
  friend bool operator==(const DocumentDefaultOutline&, const DocumentDefaultOutline&) = default;
};
struct BuiltinStyleOutline {
  std::string style_id;
  friend bool operator==(const BuiltinStyleOutline&, const BuiltinStyleOutline&) = default;
};

struct OutlineSource : std::variant<DirectOutline, StyleOutline, DocumentDefaultOutline, BuiltinStyleOutline> {
  using variant::variant;
};

struct HeadingInfo {
  uint8_t outline_level = 0;
  OutlineSource source;
  friend bool operator==(const HeadingInfo&, const HeadingInfo&) = default;
};

struct ListInfo {
  std::string num_id;
  std::optional<std::string> abstract_num_id;
  uint8_t level = 0;
  std::string format;
  std::optional<std::string> marker;  // none when the marker is unresolved
  ListSuffix suffix = ListSuffix::tab;
  bool marker_hidden = false;
  friend bool operator==(const ListInfo&, const ListInfo&) = default;
};

// The cell that starts the vertical merge a cell continues.
struct CellPosition {
  uint32_t row = 0;
  uint32_t column = 0;
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

struct TableCell {
  Anchor anchor;
  std::optional<std::string> story;
  uint32_t column = 0;
  uint32_t grid_span = 1;
  uint32_t row_span = 1;
  VerticalMerge vertical_merge = VerticalMerge::none;
  std::optional<CellPosition> merge_origin;
  std::vector<Block> blocks;
  friend bool operator==(const TableCell&, const TableCell&) = default;
};

struct TableRow {
  bool header = false;
  uint32_t grid_before = 0;
  uint32_t grid_after = 0;
  std::vector<TableCell> cells;
  friend bool operator==(const TableRow&, const TableRow&) = default;
};

struct TableData {
  uint32_t grid_columns = 0;
  std::vector<TableRow> rows;
  friend bool operator==(const TableData&, const TableData&) = default;
};

struct ParagraphBlock {
  ParagraphData paragraph;
  friend bool operator==(const ParagraphBlock&, const ParagraphBlock&) = default;
};
struct HeadingBlock {
  ParagraphData paragraph;
  HeadingInfo heading;
  friend bool operator==(const HeadingBlock&, const HeadingBlock&) = default;
};
struct ListItemBlock {
  ParagraphData paragraph;
  ListInfo list;
  std::optional<HeadingInfo> heading;
  friend bool operator==(const ListItemBlock&, const ListItemBlock&) = default;
};
struct TableBlock {
  TableData table;
  friend bool operator==(const TableBlock&, const TableBlock&) = default;
};
struct ContentControlBlock {
  ControlMetadata control;
  std::optional<std::string> story;  // none for a control of a scratch story
  std::vector<Block> blocks;
  friend bool operator==(const ContentControlBlock&, const ContentControlBlock&) = default;
};
struct SectionBreakBlock {
  uint32_t section_index = 0;
  SectionBreakType break_type = SectionBreakType::continuous;
  friend bool operator==(const SectionBreakBlock&, const SectionBreakBlock&) = default;
};
struct BreakBlock {
  BreakType break_type = BreakType::line;
  friend bool operator==(const BreakBlock&, const BreakBlock&) = default;
};
struct UnsupportedBlock {
  std::string element;
  friend bool operator==(const UnsupportedBlock&, const UnsupportedBlock&) = default;
};

// As with the inlines, the large kinds are held out of line, so that a plain paragraph's block
// does not carry a list item's or a content control's room.
struct BlockBody : std::variant<ParagraphBlock, HeadingBlock, json::Boxed<ListItemBlock>, TableBlock,
                                json::Boxed<ContentControlBlock>, SectionBreakBlock, BreakBlock, UnsupportedBlock> {
  QMD_UNION_MEMBERS_DECLARED(BlockBody);
};

struct Block {
  std::string id;
  Anchor anchor;
  BlockBody body;
  friend bool operator==(const Block&, const Block&) = default;
};

// ---------------------------------------------------------------------------
// The alternatives of a union whatever holds them: in place, or out of line in a json::Boxed
// (a box in a record is never empty).

template <class T>
const T& unboxed(const T& held) { return held; }
template <class T>
T& unboxed(T& held) { return held; }
template <class T>
const T& unboxed(const json::Boxed<T>& held) { return *held; }
template <class T>
T& unboxed(json::Boxed<T>& held) { return *held; }

// The alternative K of `u`, or null when `u` holds another.
template <class K, class... A>
const K* alternative_if(const std::variant<A...>& u) {
  if constexpr ((std::is_same_v<A, K> || ...)) {
    return std::get_if<K>(&u);
  } else {
    const auto* held = std::get_if<json::Boxed<K>>(&u);
    return held != nullptr ? &**held : nullptr;
  }
}
template <class K, class... A>
K* alternative_if(std::variant<A...>& u) {
  return const_cast<K*>(alternative_if<K>(std::as_const(u)));
}

// std::visit with each alternative as it is, not its box.
template <class F, class... A>
decltype(auto) visit_alternatives(F&& f, const std::variant<A...>& u) {
  return std::visit([&](const auto& held) -> decltype(auto) { return f(unboxed(held)); }, u);
}
template <class F, class... A>
decltype(auto) visit_alternatives(F&& f, std::variant<A...>& u) {
  return std::visit([&](auto& held) -> decltype(auto) { return f(unboxed(held)); }, u);
}

// ---------------------------------------------------------------------------
// Stories, diagnostics and the root.

struct StoryUse {
  uint32_t section_index = 0;
  StoryUseVariant variant = StoryUseVariant::default_page;
  friend bool operator==(const StoryUse&, const StoryUse&) = default;
};

struct ExportStory {
  std::string story;
  StoryKind kind = StoryKind::body;
  std::optional<std::string> part;
  std::optional<std::string> note_id;
  std::optional<CommentMetadata> comment;
  std::vector<StoryUse> uses;
  std::vector<Block> blocks;
  friend bool operator==(const ExportStory&, const ExportStory&) = default;
};

struct Diagnostic {
  DiagnosticCode code = DiagnosticCode::unsupported_content;
  DiagnosticSeverity severity = DiagnosticSeverity::info;
  std::optional<Anchor> anchor;
  std::string message;
  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// The schema's version; the reader takes 1 only.
struct SchemaVersion {
  uint8_t value = 1;
  friend bool operator==(const SchemaVersion&, const SchemaVersion&) = default;
};

struct DocxStructuredContent {
  SchemaVersion schema_version;
  RevisionView revision_view = RevisionView::accepted;
  AnchorScope anchor_scope = AnchorScope::snapshot;
  std::vector<StoryCategory> included_stories;
  bool include_formatting = true;
  std::vector<ExportStory> stories;
  std::vector<Diagnostic> diagnostics;
  bool truncated = false;
  friend bool operator==(const DocxStructuredContent&, const DocxStructuredContent&) = default;
};

// An entry of the Markdown result's anchors: the marker placed in the Markdown and its anchor.
struct MarkdownAnchor {
  std::string marker;
  Anchor anchor;
  friend bool operator==(const MarkdownAnchor&, const MarkdownAnchor&) = default;
};

}  // namespace qmd::structured
