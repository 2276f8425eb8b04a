// The JSON descriptions of the structured content (structured/content.hpp). One description
// per record drives the compact writer, the exact-size counter, the byte budget and the reader,
// so a measured record is exactly as long as the written one.
//
// Reading rules beyond the record framework's own: every enumeration is read from its name, or
// from an object whose single key is the name and whose value is null or an empty object; the
// schema version must be 1; an anchor read straight from the text (a story's top-level blocks,
// diagnostics, comment metadata) takes its kind by name only, while one read from a block's
// buffered members also takes the kind's index; a range anchor and its positions refuse keys
// they do not define.
#pragma once

#include <array>
#include <string_view>
#include <type_traits>

#include "json/record.hpp"
#include "structured/content.hpp"

namespace qmd::structured {

// The names of an enumeration, in the order of its values.
template <class E>
struct EnumNames;

#define QMD_STRUCTURED_ENUM_NAMES(E, ...)                                                     \
  template <>                                                                                 \
  struct EnumNames<E> {                                                                       \
    static constexpr std::string_view list[] = {__VA_ARGS__};                                 \
  };

QMD_STRUCTURED_ENUM_NAMES(RevisionView, "accepted", "original", "markup")
QMD_STRUCTURED_ENUM_NAMES(AnchorScope, "session", "snapshot")
QMD_STRUCTURED_ENUM_NAMES(StoryCategory, "body", "headers", "footers", "footnotes", "endnotes", "comments")
QMD_STRUCTURED_ENUM_NAMES(StoryKind, "body", "header", "footer", "footnote", "endnote", "comment")
QMD_STRUCTURED_ENUM_NAMES(StoryUseVariant, "default", "first", "even")
QMD_STRUCTURED_ENUM_NAMES(DiagnosticSeverity, "info", "warning", "error")
QMD_STRUCTURED_ENUM_NAMES(DiagnosticCode, "unsupported-content", "unsupported-revision", "unsupported-numbering",
                          "unresolved-style", "unresolved-reference", "provenance-unavailable",
                          "ambiguous-identity", "image-data-omitted", "field-cached-result",
                          "missing-field-result", "formatting-omitted", "stories-omitted",
                          "revision-content-excluded", "merge-continuation-content-omitted",
                          "legacy-control-value", "parse-warning", "truncated", "markdown-lossy")
QMD_STRUCTURED_ENUM_NAMES(RangeView, "accepted", "original")
QMD_STRUCTURED_ENUM_NAMES(UnlocatedReason, "duplicate-paragraph-id", "story-too-large", "missing-story",
                          "provenance-unavailable")
QMD_STRUCTURED_ENUM_NAMES(BreakType, "line", "page", "column")
QMD_STRUCTURED_ENUM_NAMES(SectionBreakType, "continuous", "nextPage", "nextColumn", "oddPage", "evenPage")
QMD_STRUCTURED_ENUM_NAMES(ListSuffix, "tab", "space", "nothing")
QMD_STRUCTURED_ENUM_NAMES(NoteKind, "footnote", "endnote")
QMD_STRUCTURED_ENUM_NAMES(RevisionKind, "insertion", "deletion", "moveFrom", "moveTo")
QMD_STRUCTURED_ENUM_NAMES(VerticalMerge, "none", "restart", "continue")

#undef QMD_STRUCTURED_ENUM_NAMES

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::list; };

// The name of a value; the empty name for a value outside the enumeration.
template <NamedEnum E>
constexpr std::string_view name_of(E v) {
  const auto i = static_cast<size_t>(v);
  return i < std::size(EnumNames<E>::list) ? EnumNames<E>::list[i] : std::string_view();
}

namespace detail {
// The index of `name` among `names`, or `count`.
size_t find_name(std::string_view name, const std::string_view* names, size_t count);
// Reads an enumeration value's index from content by the enumeration rule.
json::ReadStatus read_enum_index(const json::Content& c, json::ReadContext& ctx, const std::string_view* names,
                                 size_t count, size_t& index);
json::ReadStatus read_schema_version(const json::Content& c, json::ReadContext& ctx, SchemaVersion& out);
}  // namespace detail

}  // namespace qmd::structured

namespace qmd::json {

template <class E>
struct Codec<E, std::enable_if_t<structured::NamedEnum<E>>> {
  static std::string_view expecting() { return "string or map"; }
  template <class Sink>
  static bool write(Sink& s, const E& v) { return write_string(s, structured::name_of(v)); }
  static Value to_value(const E& v) { return Value(structured::name_of(v)); }
  static ReadStatus read(const Content& c, ReadContext& ctx, E& out) {
    const auto& names = structured::EnumNames<E>::list;
    size_t index = 0;
    QMD_TRY(structured::detail::read_enum_index(c, ctx, names, std::size(names), index));
    out = static_cast<E>(index);
    return Ok{};
  }
};

template <>
struct Codec<structured::SchemaVersion> {
  static std::string_view expecting() { return "u8"; }
  template <class Sink>
  static bool write(Sink& s, const structured::SchemaVersion& v) { return write_u64(s, v.value); }
  static Value to_value(const structured::SchemaVersion& v) { return Value(static_cast<uint64_t>(v.value)); }
  static ReadStatus read(const Content& c, ReadContext& ctx, structured::SchemaVersion& out) {
    return structured::detail::read_schema_version(c, ctx, out);
  }
};

}  // namespace qmd::json

namespace qmd::structured {

// --- anchors ---

template <std::same_as<json::type_tag<TextPosition>> Tag>
auto describe_json(Tag) {
  return json::record<TextPosition>("TextPosition",
      json::field(&TextPosition::para_id, "paraId"),
      json::field(&TextPosition::offset, "offset")).refusing_unknown_keys();
}

template <std::same_as<json::type_tag<TextRange>> Tag>
auto describe_json(Tag) {
  return json::record<TextRange>("TextRange",
      json::field(&TextRange::story, "story"),
      json::field(&TextRange::start, "start"),
      json::field(&TextRange::end, "end"),
      json::field(&TextRange::view, "view")).refusing_unknown_keys();
}

template <std::same_as<json::type_tag<ParagraphAnchor>> Tag>
auto describe_json(Tag) {
  return json::record<ParagraphAnchor>("variant Anchor::Paragraph",
      json::field(&ParagraphAnchor::story, "story"),
      json::field(&ParagraphAnchor::para_id, "paraId"));
}

template <std::same_as<json::type_tag<TableAnchor>> Tag>
auto describe_json(Tag) {
  return json::record<TableAnchor>("variant Anchor::Table",
      json::field(&TableAnchor::story, "story"),
      json::field(&TableAnchor::table_index, "tableIndex"));
}

template <std::same_as<json::type_tag<ControlAnchor>> Tag>
auto describe_json(Tag) {
  return json::record<ControlAnchor>("variant Anchor::Control",
      json::field(&ControlAnchor::story, "story"),
      json::field(&ControlAnchor::control_id, "controlId"));
}

template <std::same_as<json::type_tag<SourcePartAnchor>> Tag>
auto describe_json(Tag) {
  return json::record<SourcePartAnchor>("variant Anchor::SourcePart",
      json::field(&SourcePartAnchor::part, "part"),
      json::field(&SourcePartAnchor::part_sha256, "partSha256"),
      json::field(&SourcePartAnchor::path, "path"));
}

template <std::same_as<json::type_tag<UnlocatedAnchor>> Tag>
auto describe_json(Tag) {
  return json::record<UnlocatedAnchor>("variant Anchor::Unlocated",
      json::field(&UnlocatedAnchor::story, "story"),
      json::field(&UnlocatedAnchor::reason, "reason"));
}

template <std::same_as<json::type_tag<Anchor>> Tag>
auto describe_json(Tag) {
  return json::tagged_union<Anchor>("Anchor", "kind",
      json::variant<ParagraphAnchor>("paragraph"),
      json::variant<TextRange>("range"),
      json::variant<TableAnchor>("table"),
      json::variant<ControlAnchor>("control"),
      json::variant<SourcePartAnchor>("sourcePart"),
      json::variant<UnlocatedAnchor>("unlocated")).tags_by_name_when_direct();
}

// --- metadata ---

template <std::same_as<json::type_tag<ControlMetadata>> Tag>
auto describe_json(Tag) {
  return json::record<ControlMetadata>("ControlMetadata",
      json::field(&ControlMetadata::control_id, "controlId"),
      json::field(&ControlMetadata::ooxml_id, "ooxmlId").null_when_absent(),
      json::field(&ControlMetadata::control_type, "controlType"),
      json::field(&ControlMetadata::tag, "tag").null_when_absent(),
      json::field(&ControlMetadata::alias, "alias").null_when_absent(),
      json::field(&ControlMetadata::lock, "lock").null_when_absent(),
      json::field(&ControlMetadata::showing_placeholder, "showingPlaceholder"),
      json::field(&ControlMetadata::data_bound, "dataBound"));
}

template <std::same_as<json::type_tag<CommentMetadata>> Tag>
auto describe_json(Tag) {
  return json::record<CommentMetadata>("CommentMetadata",
      json::field(&CommentMetadata::id, "id"),
      json::field(&CommentMetadata::author, "author").null_when_absent(),
      json::field(&CommentMetadata::date, "date").null_when_absent(),
      json::field(&CommentMetadata::parent_id, "parentId").null_when_absent(),
      json::field(&CommentMetadata::resolved, "resolved"),
      json::field(&CommentMetadata::anchors, "anchors"));
}

// --- marks, revisions, links ---

template <std::same_as<json::type_tag<BoldMark>> Tag>
auto describe_json(Tag) { return json::record<BoldMark>("variant FormattingMark::Bold"); }
template <std::same_as<json::type_tag<ItalicMark>> Tag>
auto describe_json(Tag) {
  return json::record<ItalicMark>("variant FormattingMark::Italic");
}
template <std::same_as<json::type_tag<UnderlineMark>> Tag>
auto describe_json(Tag) {
  return json::record<UnderlineMark>("variant FormattingMark::Underline",
      json::field(&UnderlineMark::style, "style")).counted_in_words();
}
template <std::same_as<json::type_tag<StrikeMark>> Tag>
auto describe_json(Tag) {
  return json::record<StrikeMark>("variant FormattingMark::Strike");
}
template <std::same_as<json::type_tag<SubscriptMark>> Tag>
auto describe_json(Tag) {
  return json::record<SubscriptMark>("variant FormattingMark::Subscript");
}
template <std::same_as<json::type_tag<SuperscriptMark>> Tag>
auto describe_json(Tag) {
  return json::record<SuperscriptMark>("variant FormattingMark::Superscript");
}
template <std::same_as<json::type_tag<HiddenMark>> Tag>
auto describe_json(Tag) {
  return json::record<HiddenMark>("variant FormattingMark::Hidden");
}

template <std::same_as<json::type_tag<FormattingMark>> Tag>
auto describe_json(Tag) {
  return json::tagged_union<FormattingMark>("FormattingMark", "kind",
      json::variant<BoldMark>("bold"),
      json::variant<ItalicMark>("italic"),
      json::variant<UnderlineMark>("underline"),
      json::variant<StrikeMark>("strike"),
      json::variant<SubscriptMark>("subscript"),
      json::variant<SuperscriptMark>("superscript"),
      json::variant<HiddenMark>("hidden"));
}

template <std::same_as<json::type_tag<Revision>> Tag>
auto describe_json(Tag) {
  return json::record<Revision>("Revision",
      json::field(&Revision::kind, "kind"),
      json::field(&Revision::id, "id").null_when_absent(),
      json::field(&Revision::author, "author").null_when_absent(),
      json::field(&Revision::date, "date").null_when_absent());
}

template <std::same_as<json::type_tag<Link>> Tag>
auto describe_json(Tag) {
  return json::record<Link>("Link",
      json::field(&Link::href, "href"),
      json::field(&Link::title, "title").null_when_absent());
}

// --- cached results and inlines ---

template <std::same_as<json::type_tag<MissingResult>> Tag>
auto describe_json(Tag) {
  return json::record<MissingResult>("variant CachedResult::Missing");
}
template <std::same_as<json::type_tag<InlineResult>> Tag>
auto describe_json(Tag) {
  return json::record<InlineResult>("variant CachedResult::Inline",
      json::field(&InlineResult::inlines, "inlines")).counted_in_words();
}
template <std::same_as<json::type_tag<BlocksResult>> Tag>
auto describe_json(Tag) {
  return json::record<BlocksResult>("variant CachedResult::Blocks",
      json::field(&BlocksResult::blocks, "blocks")).counted_in_words();
}

template <std::same_as<json::type_tag<CachedResult>> Tag>
auto describe_json(Tag) {
  return json::tagged_union<CachedResult>("CachedResult", "kind",
      json::variant<MissingResult>("missing"),
      json::variant<InlineResult>("inline"),
      json::variant<BlocksResult>("blocks"));
}

template <std::same_as<json::type_tag<TextInline>> Tag>
auto describe_json(Tag) {
  return json::record<TextInline>("variant InlineKind::Text", json::field(&TextInline::text, "text"))
      .counted_in_words();
}
template <std::same_as<json::type_tag<TabInline>> Tag>
auto describe_json(Tag) { return json::record<TabInline>("variant InlineKind::Tab"); }
template <std::same_as<json::type_tag<BreakInline>> Tag>
auto describe_json(Tag) {
  return json::record<BreakInline>("variant InlineKind::Break", json::field(&BreakInline::break_type, "breakType"))
      .counted_in_words();
}
template <std::same_as<json::type_tag<NoteReferenceInline>> Tag>
auto describe_json(Tag) {
  return json::record<NoteReferenceInline>("variant InlineKind::NoteReference",
      json::field(&NoteReferenceInline::note_kind, "noteKind"),
      json::field(&NoteReferenceInline::note_id, "noteId"),
      json::field(&NoteReferenceInline::story, "story").null_when_absent());
}
template <std::same_as<json::type_tag<CommentReferenceInline>> Tag>
auto describe_json(Tag) {
  return json::record<CommentReferenceInline>("variant InlineKind::CommentReference",
      json::field(&CommentReferenceInline::comment_id, "commentId"),
      json::field(&CommentReferenceInline::story, "story").null_when_absent());
}
template <std::same_as<json::type_tag<FieldInline>> Tag>
auto describe_json(Tag) {
  return json::record<FieldInline>("variant InlineKind::Field",
      json::field(&FieldInline::field_type, "fieldType"),
      json::field(&FieldInline::instruction, "instruction"),
      json::field(&FieldInline::cached_result, "cachedResult"),
      json::field(&FieldInline::dirty, "dirty"),
      json::field(&FieldInline::locked, "locked"));
}
template <std::same_as<json::type_tag<ImageInline>> Tag>
auto describe_json(Tag) {
  return json::record<ImageInline>("variant InlineKind::Image",
      json::field(&ImageInline::alt_text, "altText").null_when_absent(),
      json::field(&ImageInline::relationship_id, "relationshipId").null_when_absent(),
      json::field(&ImageInline::part, "part").null_when_absent(),
      json::field(&ImageInline::external_target, "externalTarget").null_when_absent());
}
template <std::same_as<json::type_tag<ContentControlInline>> Tag>
auto describe_json(Tag) {
  return json::record<ContentControlInline>("variant InlineKind::ContentControl",
      json::field(&ContentControlInline::control, "control"),
      json::field(&ContentControlInline::inlines, "inlines"));
}
template <std::same_as<json::type_tag<UnsupportedInline>> Tag>
auto describe_json(Tag) {
  return json::record<UnsupportedInline>("variant InlineKind::Unsupported",
      json::field(&UnsupportedInline::element, "element"),
      json::field(&UnsupportedInline::alt_text, "altText").null_when_absent());
}

template <std::same_as<json::type_tag<InlineKind>> Tag>
auto describe_json(Tag) {
  return json::tagged_union<InlineKind>("InlineKind", "kind",
      json::variant<TextInline>("text"),
      json::variant<TabInline>("tab"),
      json::variant<BreakInline>("break"),
      json::variant<NoteReferenceInline>("noteReference"),
      json::variant<CommentReferenceInline>("commentReference"),
      json::variant<FieldInline>("field"),
      json::variant<ImageInline>("image"),
      json::variant<ContentControlInline>("contentControl"),
      json::variant<UnsupportedInline>("unsupported"));
}

template <std::same_as<json::type_tag<Inline>> Tag>
auto describe_json(Tag) {
  return json::record<Inline>("Inline",
      json::field(&Inline::id, "id"),
      json::field(&Inline::anchor, "anchor"),
      json::field(&Inline::marks, "marks").null_when_absent(),
      json::field(&Inline::link, "link").null_when_absent(),
      json::field(&Inline::revisions, "revisions"),
      json::flatten(&Inline::content));
}

// --- blocks ---

template <std::same_as<json::type_tag<ParagraphData>> Tag>
auto describe_json(Tag) {
  return json::record<ParagraphData>("ParagraphData",
      json::field(&ParagraphData::style_id, "styleId").null_when_absent(),
      json::field(&ParagraphData::inlines, "inlines"));
}

template <std::same_as<json::type_tag<DirectOutline>> Tag>
auto describe_json(Tag) {
  return json::record<DirectOutline>("variant OutlineSource::Direct");
}
template <std::same_as<json::type_tag<StyleOutline>> Tag>
auto describe_json(Tag) {
  return json::record<StyleOutline>("variant OutlineSource::Style",
      json::field(&StyleOutline::style_id, "styleId")).counted_in_words();
}
template <std::same_as<json::type_tag<DocumentDefaultOutline>> Tag>
auto describe_json(Tag) {
  return json::record<DocumentDefaultOutline>("variant OutlineSource::DocumentDefault");
}
template <std::same_as<json::type_tag<BuiltinStyleOutline>> Tag>
auto describe_json(Tag) {
  return json::record<BuiltinStyleOutline>("variant OutlineSource::BuiltinStyleId",
      json::field(&BuiltinStyleOutline::style_id, "styleId")).counted_in_words();
}

template <std::same_as<json::type_tag<OutlineSource>> Tag>
auto describe_json(Tag) {
  return json::tagged_union<OutlineSource>("OutlineSource", "kind",
      json::variant<DirectOutline>("direct"),
      json::variant<StyleOutline>("style"),
      json::variant<DocumentDefaultOutline>("documentDefault"),
      json::variant<BuiltinStyleOutline>("builtinStyleId"));
}

template <std::same_as<json::type_tag<HeadingInfo>> Tag>
auto describe_json(Tag) {
  return json::record<HeadingInfo>("HeadingInfo",
      json::field(&HeadingInfo::outline_level, "outlineLevel"),
      json::field(&HeadingInfo::source, "source"));
}

template <std::same_as<json::type_tag<ListInfo>> Tag>
auto describe_json(Tag) {
  return json::record<ListInfo>("ListInfo",
      json::field(&ListInfo::num_id, "numId"),
      json::field(&ListInfo::abstract_num_id, "abstractNumId").null_when_absent(),
      json::field(&ListInfo::level, "level"),
      json::field(&ListInfo::format, "format"),
      json::field(&ListInfo::marker, "marker").null_when_absent(),
      json::field(&ListInfo::suffix, "suffix"),
      json::field(&ListInfo::marker_hidden, "markerHidden"));
}

template <std::same_as<json::type_tag<CellPosition>> Tag>
auto describe_json(Tag) {
  return json::record<CellPosition>("CellPosition",
      json::field(&CellPosition::row, "row"),
      json::field(&CellPosition::column, "column"));
}

template <std::same_as<json::type_tag<TableCell>> Tag>
auto describe_json(Tag) {
  return json::record<TableCell>("TableCell",
      json::field(&TableCell::anchor, "anchor"),
      json::field(&TableCell::story, "story").null_when_absent(),
      json::field(&TableCell::column, "column"),
      json::field(&TableCell::grid_span, "gridSpan"),
      json::field(&TableCell::row_span, "rowSpan"),
      json::field(&TableCell::vertical_merge, "verticalMerge"),
      json::field(&TableCell::merge_origin, "mergeOrigin").null_when_absent(),
      json::field(&TableCell::blocks, "blocks"));
}

template <std::same_as<json::type_tag<TableRow>> Tag>
auto describe_json(Tag) {
  return json::record<TableRow>("TableRow",
      json::field(&TableRow::header, "header"),
      json::field(&TableRow::grid_before, "gridBefore"),
      json::field(&TableRow::grid_after, "gridAfter"),
      json::field(&TableRow::cells, "cells"));
}

template <std::same_as<json::type_tag<TableData>> Tag>
auto describe_json(Tag) {
  return json::record<TableData>("TableData",
      json::field(&TableData::grid_columns, "gridColumns"),
      json::field(&TableData::rows, "rows"));
}

template <std::same_as<json::type_tag<ParagraphBlock>> Tag>
auto describe_json(Tag) {
  return json::record<ParagraphBlock>("variant BlockBody::Paragraph",
      json::field(&ParagraphBlock::paragraph, "paragraph")).counted_in_words();
}
template <std::same_as<json::type_tag<HeadingBlock>> Tag>
auto describe_json(Tag) {
  return json::record<HeadingBlock>("variant BlockBody::Heading",
      json::field(&HeadingBlock::paragraph, "paragraph"),
      json::field(&HeadingBlock::heading, "heading"));
}
template <std::same_as<json::type_tag<ListItemBlock>> Tag>
auto describe_json(Tag) {
  return json::record<ListItemBlock>("variant BlockBody::ListItem",
      json::field(&ListItemBlock::paragraph, "paragraph"),
      json::field(&ListItemBlock::list, "list"),
      json::field(&ListItemBlock::heading, "heading").null_when_absent());
}
template <std::same_as<json::type_tag<TableBlock>> Tag>
auto describe_json(Tag) {
  return json::record<TableBlock>("variant BlockBody::Table", json::field(&TableBlock::table, "table"))
      .counted_in_words();
}
template <std::same_as<json::type_tag<ContentControlBlock>> Tag>
auto describe_json(Tag) {
  return json::record<ContentControlBlock>("variant BlockBody::ContentControl",
      json::field(&ContentControlBlock::control, "control"),
      json::field(&ContentControlBlock::story, "story").null_when_absent(),
      json::field(&ContentControlBlock::blocks, "blocks"));
}
template <std::same_as<json::type_tag<SectionBreakBlock>> Tag>
auto describe_json(Tag) {
  return json::record<SectionBreakBlock>("variant BlockBody::SectionBreak",
      json::field(&SectionBreakBlock::section_index, "sectionIndex"),
      json::field(&SectionBreakBlock::break_type, "breakType"));
}
template <std::same_as<json::type_tag<BreakBlock>> Tag>
auto describe_json(Tag) {
  return json::record<BreakBlock>("variant BlockBody::Break", json::field(&BreakBlock::break_type, "breakType"))
      .counted_in_words();
}
template <std::same_as<json::type_tag<UnsupportedBlock>> Tag>
auto describe_json(Tag) {
  return json::record<UnsupportedBlock>("variant BlockBody::Unsupported",
      json::field(&UnsupportedBlock::element, "element")).counted_in_words();
}

template <std::same_as<json::type_tag<BlockBody>> Tag>
auto describe_json(Tag) {
  return json::tagged_union<BlockBody>("BlockBody", "kind",
      json::variant<ParagraphBlock>("paragraph"),
      json::variant<HeadingBlock>("heading"),
      json::variant<ListItemBlock>("listItem"),
      json::variant<TableBlock>("table"),
      json::variant<ContentControlBlock>("contentControl"),
      json::variant<SectionBreakBlock>("sectionBreak"),
      json::variant<BreakBlock>("break"),
      json::variant<UnsupportedBlock>("unsupported"));
}

template <std::same_as<json::type_tag<Block>> Tag>
auto describe_json(Tag) {
  return json::record<Block>("Block",
      json::field(&Block::id, "id"),
      json::field(&Block::anchor, "anchor"),
      json::flatten(&Block::body));
}

// --- stories, diagnostics, root ---

template <std::same_as<json::type_tag<StoryUse>> Tag>
auto describe_json(Tag) {
  return json::record<StoryUse>("StoryUse",
      json::field(&StoryUse::section_index, "sectionIndex"),
      json::field(&StoryUse::variant, "variant"));
}

template <std::same_as<json::type_tag<ExportStory>> Tag>
auto describe_json(Tag) {
  return json::record<ExportStory>("ExportStory",
      json::field(&ExportStory::story, "story"),
      json::field(&ExportStory::kind, "kind"),
      json::field(&ExportStory::part, "part").null_when_absent(),
      json::field(&ExportStory::note_id, "noteId").null_when_absent(),
      json::field(&ExportStory::comment, "comment").null_when_absent(),
      json::field(&ExportStory::uses, "uses"),
      json::field(&ExportStory::blocks, "blocks"));
}

template <std::same_as<json::type_tag<Diagnostic>> Tag>
auto describe_json(Tag) {
  return json::record<Diagnostic>("Diagnostic",
      json::field(&Diagnostic::code, "code"),
      json::field(&Diagnostic::severity, "severity"),
      json::field(&Diagnostic::anchor, "anchor").null_when_absent(),
      json::field(&Diagnostic::message, "message"));
}

template <std::same_as<json::type_tag<DocxStructuredContent>> Tag>
auto describe_json(Tag) {
  return json::record<DocxStructuredContent>("DocxStructuredContent",
      json::field(&DocxStructuredContent::schema_version, "schemaVersion"),
      json::field(&DocxStructuredContent::revision_view, "revisionView"),
      json::field(&DocxStructuredContent::anchor_scope, "anchorScope"),
      json::field(&DocxStructuredContent::included_stories, "includedStories"),
      json::field(&DocxStructuredContent::include_formatting, "includeFormatting"),
      json::field(&DocxStructuredContent::stories, "stories"),
      json::field(&DocxStructuredContent::diagnostics, "diagnostics"),
      json::field(&DocxStructuredContent::truncated, "truncated"));
}

template <std::same_as<json::type_tag<MarkdownAnchor>> Tag>
auto describe_json(Tag) {
  return json::record<MarkdownAnchor>("MarkdownAnchor",
      json::field(&MarkdownAnchor::marker, "marker"),
      json::field(&MarkdownAnchor::anchor, "anchor"));
}

}  // namespace qmd::structured

// Their codecs are lowered once, in two units so that neither compiles them all: the anchors and
// inlines in structured/content_json.cpp, the blocks and the content in content_blocks_json.cpp.
#define QMD_STRUCTURED_JSON_RECORDS(X) QMD_STRUCTURED_INLINE_JSON_RECORDS(X) QMD_STRUCTURED_BLOCK_JSON_RECORDS(X)
#define QMD_STRUCTURED_INLINE_JSON_RECORDS(X)   \
  X(::qmd::structured::TextPosition)            \
  X(::qmd::structured::TextRange)               \
  X(::qmd::structured::ParagraphAnchor)         \
  X(::qmd::structured::TableAnchor)             \
  X(::qmd::structured::ControlAnchor)           \
  X(::qmd::structured::SourcePartAnchor)        \
  X(::qmd::structured::UnlocatedAnchor)         \
  X(::qmd::structured::Anchor)                  \
  X(::qmd::structured::ControlMetadata)         \
  X(::qmd::structured::CommentMetadata)         \
  X(::qmd::structured::BoldMark)                \
  X(::qmd::structured::ItalicMark)              \
  X(::qmd::structured::UnderlineMark)           \
  X(::qmd::structured::StrikeMark)              \
  X(::qmd::structured::SubscriptMark)           \
  X(::qmd::structured::SuperscriptMark)         \
  X(::qmd::structured::HiddenMark)              \
  X(::qmd::structured::FormattingMark)          \
  X(::qmd::structured::Revision)                \
  X(::qmd::structured::Link)                    \
  X(::qmd::structured::MissingResult)           \
  X(::qmd::structured::InlineResult)            \
  X(::qmd::structured::BlocksResult)            \
  X(::qmd::structured::CachedResult)            \
  X(::qmd::structured::TextInline)              \
  X(::qmd::structured::TabInline)               \
  X(::qmd::structured::BreakInline)             \
  X(::qmd::structured::NoteReferenceInline)     \
  X(::qmd::structured::CommentReferenceInline)  \
  X(::qmd::structured::FieldInline)             \
  X(::qmd::structured::ImageInline)             \
  X(::qmd::structured::ContentControlInline)    \
  X(::qmd::structured::UnsupportedInline)       \
  X(::qmd::structured::InlineKind)              \
  X(::qmd::structured::Inline)
#define QMD_STRUCTURED_BLOCK_JSON_RECORDS(X)    \
  X(::qmd::structured::ParagraphData)           \
  X(::qmd::structured::DirectOutline)           \
  X(::qmd::structured::StyleOutline)            \
  X(::qmd::structured::DocumentDefaultOutline)  \
  X(::qmd::structured::BuiltinStyleOutline)     \
  X(::qmd::structured::OutlineSource)           \
  X(::qmd::structured::HeadingInfo)             \
  X(::qmd::structured::ListInfo)                \
  X(::qmd::structured::CellPosition)            \
  X(::qmd::structured::TableCell)               \
  X(::qmd::structured::TableRow)                \
  X(::qmd::structured::TableData)               \
  X(::qmd::structured::ParagraphBlock)          \
  X(::qmd::structured::HeadingBlock)            \
  X(::qmd::structured::ListItemBlock)           \
  X(::qmd::structured::TableBlock)              \
  X(::qmd::structured::ContentControlBlock)     \
  X(::qmd::structured::SectionBreakBlock)       \
  X(::qmd::structured::BreakBlock)              \
  X(::qmd::structured::UnsupportedBlock)        \
  X(::qmd::structured::BlockBody)               \
  X(::qmd::structured::Block)                   \
  X(::qmd::structured::StoryUse)                \
  X(::qmd::structured::ExportStory)             \
  X(::qmd::structured::Diagnostic)              \
  X(::qmd::structured::DocxStructuredContent)   \
  X(::qmd::structured::MarkdownAnchor)
QMD_STRUCTURED_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
