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

// Position is the only link between a name and its value: name_of indexes list with the value and
// the reader casts the index back. A list therefore has to follow its enumerators one for one,
// counting from zero with no gaps, and a new enumerator needs its name at the same position.
#define QMD_STRUCTURED_ENUM_NAMES(E, ...)                                                     \
  template <>                                                                                 \
  struct EnumNames<E> {                                                                       \
    static constexpr std::string_view list[] = {__VA_ARGS__};                                 \
  };

// These strings are the JSON form itself, compared whole and case-sensitively by find_name, so
// respelling one changes the format for both the writer and the reader. The spelling differs
// between lists, as in "story-too-large" against "nextPage", so a new name follows its own list.
// As an example, "markup" is found at index 2 and becomes the RevisionView whose value is 2.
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
  // A negative value turns into a very large size_t here, so the single upper bound below also
  // catches it.
  const auto i = static_cast<size_t>(v);
  // VerticalMerge has three names, so value 2 gives "continue" while value 3 fails 3 < 3 and gives
  // the empty view. No list above holds an empty name, so read_enum_index refuses such a value if
  // it is read back.
  return i < std::size(EnumNames<E>::list) ? EnumNames<E>::list[i] : std::string_view();
}

namespace detail {
// The index of `name` among `names`, or `count`.
size_t find_name(std::string_view name, const std::string_view* names, size_t count);
// Reads an enumeration value's index from content by the enumeration rule.
json::ReadStatus read_enum_index(const json::Content& c, json::ReadContext& ctx, const std::string_view* names,
                                 size_t count, size_t& index);
// Reads the number through the uint8_t codec first, so a value of the wrong type or size fails
// with that codec's own error, and then compares it with 1. A version of 2 fails with "structured
// content schema version 2 is not supported; expected 1", placed at the end of the value. The
// output is assigned only after both checks pass.
json::ReadStatus read_schema_version(const json::Content& c, json::ReadContext& ctx, SchemaVersion& out);
}  // namespace detail

}  // namespace qmd::structured

namespace qmd::json {

// One codec for every enumeration that has an EnumNames list. The condition is tested where the
// codec is first needed for a type, so the list must already be visible there; an enumeration
// without one does not match this specialization.
template <class E>
struct Codec<E, std::enable_if_t<structured::NamedEnum<E>>> {
  // The same words that read_enum_index reports for content that is neither a string nor an
  // object; keep the two alike.
  static std::string_view expecting() { return "string or map"; }
  // Writes only the plain string form. The object form with a single key is accepted on reading
  // but never produced, so content read in that form comes out as a string when written again.
  template <class Sink>
  static bool write(Sink& s, const E& v) { return write_string(s, structured::name_of(v)); }
  // Goes through name_of just as write does, so the value tree and the written text carry the same
  // name.
  static Value to_value(const E& v) { return Value(structured::name_of(v)); }
  // The output is assigned only once the name has been found, so a failed read leaves it as the
  // caller set it.
  static ReadStatus read(const Content& c, ReadContext& ctx, E& out) {
    const auto& names = structured::EnumNames<E>::list;
    size_t index = 0;
    // The names are passed as a pointer and a count, which lets one ordinary function in
    // content_json.cpp serve all enumerations instead of a copy for each. For BreakType, both
    // "page" and an object mapping page to null give index 1.
    QMD_TRY(structured::detail::read_enum_index(c, ctx, names, std::size(names), index));
    // The cast stays within the enumeration because success implies an index below the number of
    // names: find_name returns the count itself when nothing matches, and read_enum_index turns
    // that into an error.
    out = static_cast<E>(index);
    return Ok{};
  }
};

// The version is a bare number in JSON, not an object with a value member, which is why it has a
// codec of its own instead of a record description. The rule that it must be 1 applies to reading
// only.
template <>
struct Codec<structured::SchemaVersion> {
  static std::string_view expecting() { return "u8"; }
  // Writes whatever number the struct holds without comparing it with 1, so a caller that sets
  // another version produces content that the reader below refuses.
  template <class Sink>
  static bool write(Sink& s, const structured::SchemaVersion& v) { return write_u64(s, v.value); }
  // The explicit widening builds the Value from a 64-bit unsigned number, matching what write_u64
  // emits for the same field.
  static Value to_value(const structured::SchemaVersion& v) { return Value(static_cast<uint64_t>(v.value)); }
  static ReadStatus read(const Content& c, ReadContext& ctx, structured::SchemaVersion& out) {
    // Handed to a function in content_json.cpp so that the formatting of its error message stays
    // out of this header.
    return structured::detail::read_schema_version(c, ctx, out);
  }
};

}  // namespace qmd::json

namespace qmd::structured {

// --- anchors ---

template <std::same_as<json::type_tag<TextPosition>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // R comes from the tag, so the member pointers stay dependent until a description is
  // instantiated. The constraint accepts exactly one tag type, which keeps the many describe_json
  // overloads from competing, and the tag's template argument makes this namespace visible to
  // argument-dependent lookup. Because unknown keys are refused, a key added here is an error for
  // any reader still using the shorter list.
  return json::record<R>("TextPosition",
      json::field(&R::para_id, "paraId"),
      json::field(&R::offset, "offset")).refusing_unknown_keys();
}

template <std::same_as<json::type_tag<TextRange>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // This record doubles as the "range" alternative of Anchor. The kind key belongs to that union
  // and is not listed here, even though the record refuses keys it does not define. A misspelt key
  // such as "stop" for "end" is therefore an error and is not skipped.
  return json::record<R>("TextRange",
      json::field(&R::story, "story"),
      json::field(&R::start, "start"),
      json::field(&R::end, "end"),
      json::field(&R::view, "view")).refusing_unknown_keys();
}

template <std::same_as<json::type_tag<ParagraphAnchor>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Only the payload is described; the kind that tells this anchor from the others is supplied by
  // the Anchor union. The same split holds for every record whose name begins with "variant".
  return json::record<R>("variant Anchor::Paragraph",
      json::field(&R::story, "story"),
      json::field(&R::para_id, "paraId"));
}

template <std::same_as<json::type_tag<TableAnchor>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant Anchor::Table",
      json::field(&R::story, "story"),
      json::field(&R::table_index, "tableIndex"));
}

template <std::same_as<json::type_tag<ControlAnchor>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant Anchor::Control",
      json::field(&R::story, "story"),
      json::field(&R::control_id, "controlId"));
}

template <std::same_as<json::type_tag<SourcePartAnchor>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The one anchor without a story key: it points into a part instead. Code that wants the story
  // of an arbitrary anchor has to handle this alternative separately.
  return json::record<R>("variant Anchor::SourcePart",
      json::field(&R::part, "part"),
      json::field(&R::part_sha256, "partSha256"),
      json::field(&R::path, "path"));
}

template <std::same_as<json::type_tag<UnlocatedAnchor>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Keeps the story and gives a reason in place of a position, so a consumer can still tell which
  // story the item belongs to.
  return json::record<R>("variant Anchor::Unlocated",
      json::field(&R::story, "story"),
      json::field(&R::reason, "reason"));
}

template <std::same_as<json::type_tag<Anchor>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The order of the alternatives matters as well as their names, because an anchor inside a
  // block's buffered members may give its kind as an index; inserting one in the middle would
  // shift the meaning of the later indexes. This is the only union here with
  // tags_by_name_when_direct, which limits that index form to buffered input.
  return json::tagged_union<R>("Anchor", "kind",
      json::variant<ParagraphAnchor>("paragraph"),
      json::variant<TextRange>("range"),
      json::variant<TableAnchor>("table"),
      json::variant<ControlAnchor>("control"),
      json::variant<SourcePartAnchor>("sourcePart"),
      json::variant<UnlocatedAnchor>("unlocated")).tags_by_name_when_direct();
}

// --- metadata ---

template <std::same_as<json::type_tag<ControlMetadata>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The fields marked null_when_absent are the ones a control may lack; the identifier, the type
  // and the two flags carry no such mark and so are always expected to have a value.
  return json::record<R>("ControlMetadata",
      json::field(&R::control_id, "controlId"),
      json::field(&R::ooxml_id, "ooxmlId").null_when_absent(),
      json::field(&R::control_type, "controlType"),
      json::field(&R::tag, "tag").null_when_absent(),
      json::field(&R::alias, "alias").null_when_absent(),
      json::field(&R::lock, "lock").null_when_absent(),
      json::field(&R::showing_placeholder, "showingPlaceholder"),
      json::field(&R::data_bound, "dataBound"));
}

template <std::same_as<json::type_tag<CommentMetadata>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The anchors in this list are read straight from the text, so each must name its kind; an index
  // that would pass inside a block is refused here. A comment may have several anchors, or an
  // empty list, while a block or an inline has a single one.
  return json::record<R>("CommentMetadata",
      json::field(&R::id, "id"),
      json::field(&R::author, "author").null_when_absent(),
      json::field(&R::date, "date").null_when_absent(),
      json::field(&R::parent_id, "parentId").null_when_absent(),
      json::field(&R::resolved, "resolved"),
      json::field(&R::anchors, "anchors"));
}

// --- marks, revisions, links ---

template <std::same_as<json::type_tag<BoldMark>> Tag>
constexpr auto describe_json(Tag) { return json::record<json::described_t<Tag>>("variant FormattingMark::Bold"); }
template <std::same_as<json::type_tag<ItalicMark>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // With no fields of its own, the mark is expressed entirely by its tag: an object whose kind is
  // "italic". The record still has to exist so that the union has a description for this
  // alternative.
  return json::record<R>("variant FormattingMark::Italic");
}
template <std::same_as<json::type_tag<UnderlineMark>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The only formatting mark with data. In this header counted_in_words is set on exactly those
  // records that have one field, so giving this one a second field means looking at that option
  // again.
  return json::record<R>("variant FormattingMark::Underline",
      json::field(&R::style, "style")).counted_in_words();
}
template <std::same_as<json::type_tag<StrikeMark>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant FormattingMark::Strike");
}
template <std::same_as<json::type_tag<SubscriptMark>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant FormattingMark::Subscript");
}
template <std::same_as<json::type_tag<SuperscriptMark>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant FormattingMark::Superscript");
}
template <std::same_as<json::type_tag<HiddenMark>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant FormattingMark::Hidden");
}

template <std::same_as<json::type_tag<FormattingMark>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Apart from underline the alternatives have no fields, so the tag is all that separates them.
  // Swapping two of these strings would still build and would silently exchange, say, subscript
  // and superscript in the output.
  return json::tagged_union<R>("FormattingMark", "kind",
      json::variant<BoldMark>("bold"),
      json::variant<ItalicMark>("italic"),
      json::variant<UnderlineMark>("underline"),
      json::variant<StrikeMark>("strike"),
      json::variant<SubscriptMark>("subscript"),
      json::variant<SuperscriptMark>("superscript"),
      json::variant<HiddenMark>("hidden"));
}

template <std::same_as<json::type_tag<Revision>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Here kind is an ordinary field and not the tag of a union: a revision has the same four
  // members whatever its kind, so a reader needs no branching to get at the author or the date.
  return json::record<R>("Revision",
      json::field(&R::kind, "kind"),
      json::field(&R::id, "id").null_when_absent(),
      json::field(&R::author, "author").null_when_absent(),
      json::field(&R::date, "date").null_when_absent());
}

template <std::same_as<json::type_tag<Link>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // A link without a title is valid, while href has no mark for being absent; an inline that is
  // not a link leaves out the whole link object instead.
  return json::record<R>("Link",
      json::field(&R::href, "href"),
      json::field(&R::title, "title").null_when_absent());
}

// --- cached results and inlines ---

template <std::same_as<json::type_tag<MissingResult>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Stands for a field that has no stored result. FieldInline does not mark cachedResult as
  // null_when_absent, so this alternative, and not a null, is how the lack of a result is
  // expressed.
  return json::record<R>("variant CachedResult::Missing");
}
template <std::same_as<json::type_tag<InlineResult>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Makes the description recursive: an inline may be a field, whose cached result holds further
  // inlines. Code that walks inlines has to descend here too.
  return json::record<R>("variant CachedResult::Inline",
      json::field(&R::inlines, "inlines")).counted_in_words();
}
template <std::same_as<json::type_tag<BlocksResult>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Links the two lowering units: this record is lowered with the inlines in content_json.cpp,
  // while Block is lowered in content_blocks_json.cpp. It works because the last line of this
  // header declares the codecs of both groups before either file defines its own.
  return json::record<R>("variant CachedResult::Blocks",
      json::field(&R::blocks, "blocks")).counted_in_words();
}

template <std::same_as<json::type_tag<CachedResult>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Inline and block results use different keys, "inlines" and "blocks", so a consumer checks kind
  // before looking for the content.
  return json::tagged_union<R>("CachedResult", "kind",
      json::variant<MissingResult>("missing"),
      json::variant<InlineResult>("inline"),
      json::variant<BlocksResult>("blocks"));
}

template <std::same_as<json::type_tag<TextInline>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // As Inline flattens its content, the text key ends up beside id and anchor: a text inline has
  // kind "text" and its string under "text" in one object.
  return json::record<R>("variant InlineKind::Text", json::field(&R::text, "text"))
      .counted_in_words();
}
template <std::same_as<json::type_tag<TabInline>> Tag>
constexpr auto describe_json(Tag) { return json::record<json::described_t<Tag>>("variant InlineKind::Tab"); }
template <std::same_as<json::type_tag<BreakInline>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The key is breakType because kind is already the union's tag in the same object. BreakBlock
  // and SectionBreakBlock use the same key for their own break types, so the outer kind decides
  // how the value is to be understood.
  return json::record<R>("variant InlineKind::Break", json::field(&R::break_type, "breakType"))
      .counted_in_words();
}
template <std::same_as<json::type_tag<NoteReferenceInline>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // These fields share one flattened object with the inline's own members. Plain "kind" would
  // collide with the InlineKind tag and plain "id" with the inline's identifier, hence noteKind
  // and noteId.
  return json::record<R>("variant InlineKind::NoteReference",
      json::field(&R::note_kind, "noteKind"),
      json::field(&R::note_id, "noteId"),
      json::field(&R::story, "story").null_when_absent());
}
template <std::same_as<json::type_tag<CommentReferenceInline>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The prefix in commentId keeps it apart from the id of the surrounding inline, as both are keys
  // of the same object. The story may be absent, so a consumer cannot count on finding the
  // comment's content through it.
  return json::record<R>("variant InlineKind::CommentReference",
      json::field(&R::comment_id, "commentId"),
      json::field(&R::story, "story").null_when_absent());
}
template <std::same_as<json::type_tag<FieldInline>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The result is a nested union with a kind of its own, which does not clash with this inline's
  // kind because it sits one level down under cachedResult.
  return json::record<R>("variant InlineKind::Field",
      json::field(&R::field_type, "fieldType"),
      json::field(&R::instruction, "instruction"),
      json::field(&R::cached_result, "cachedResult"),
      json::field(&R::dirty, "dirty"),
      json::field(&R::locked, "locked"));
}
template <std::same_as<json::type_tag<ImageInline>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Every field is marked null_when_absent, so an image can be described with none of them set.
  // Consumers should test each before use, including when choosing between an embedded part and an
  // external target.
  return json::record<R>("variant InlineKind::Image",
      json::field(&R::alt_text, "altText").null_when_absent(),
      json::field(&R::relationship_id, "relationshipId").null_when_absent(),
      json::field(&R::part, "part").null_when_absent(),
      json::field(&R::external_target, "externalTarget").null_when_absent());
}
template <std::same_as<json::type_tag<ContentControlInline>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Wraps other inlines, so controls can nest to any depth. The control's own details stay under
  // their own key and are not mixed with the inline's members.
  return json::record<R>("variant InlineKind::ContentControl",
      json::field(&R::control, "control"),
      json::field(&R::inlines, "inlines"));
}
template <std::same_as<json::type_tag<UnsupportedInline>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Keeps the element and, where there is one, its alternative text, so unsupported content still
  // leaves a visible trace among the inlines.
  return json::record<R>("variant InlineKind::Unsupported",
      json::field(&R::element, "element"),
      json::field(&R::alt_text, "altText").null_when_absent());
}

template <std::same_as<json::type_tag<InlineKind>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The last six alternatives are held through json::Boxed, while their descriptions above are
  // written for the plain inner types. A change to how the variant in content.hpp holds one of
  // them has to be repeated here. Tags must be unique within this list.
  return json::tagged_union<R>("InlineKind", "kind",
      json::variant<TextInline>("text"),
      json::variant<TabInline>("tab"),
      json::variant<BreakInline>("break"),
      json::variant<json::Boxed<NoteReferenceInline>>("noteReference"),
      json::variant<json::Boxed<CommentReferenceInline>>("commentReference"),
      json::variant<json::Boxed<FieldInline>>("field"),
      json::variant<json::Boxed<ImageInline>>("image"),
      json::variant<json::Boxed<ContentControlInline>>("contentControl"),
      json::variant<json::Boxed<UnsupportedInline>>("unsupported"));
}

template <std::same_as<json::type_tag<Inline>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // flatten puts the members of the chosen InlineKind into this same object. No inline alternative
  // may therefore define a key named id, anchor, marks, link or revisions, and none may add a
  // second kind. The list of revisions is not marked null_when_absent, unlike the marks, so an
  // inline without revisions has an empty list.
  return json::record<R>("Inline",
      json::field(&R::id, "id"),
      json::field(&R::anchor, "anchor"),
      json::field(&R::marks, "marks").null_when_absent(),
      json::field(&R::link, "link").null_when_absent(),
      json::field(&R::revisions, "revisions"),
      json::flatten(&R::content));
}

// --- blocks ---

template <std::same_as<json::type_tag<ParagraphData>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Used under the key "paragraph" by the paragraph, heading and list item blocks, so code that
  // collects text can treat the three alike once it has reached this object.
  return json::record<R>("ParagraphData",
      json::field(&R::style_id, "styleId").null_when_absent(),
      json::field(&R::inlines, "inlines"));
}

template <std::same_as<json::type_tag<DirectOutline>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant OutlineSource::Direct");
}
template <std::same_as<json::type_tag<StyleOutline>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Has the same shape as BuiltinStyleOutline below, a single styleId, so only the kind tells the
  // two sources apart.
  return json::record<R>("variant OutlineSource::Style",
      json::field(&R::style_id, "styleId")).counted_in_words();
}
template <std::same_as<json::type_tag<DocumentDefaultOutline>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant OutlineSource::DocumentDefault");
}
template <std::same_as<json::type_tag<BuiltinStyleOutline>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant OutlineSource::BuiltinStyleId",
      json::field(&R::style_id, "styleId")).counted_in_words();
}

template <std::same_as<json::type_tag<OutlineSource>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // "style" and "builtinStyleId" carry identical payloads, so a reader cannot work out the kind
  // from the keys that are present. "direct" and "documentDefault" have no payload at all.
  return json::tagged_union<R>("OutlineSource", "kind",
      json::variant<DirectOutline>("direct"),
      json::variant<StyleOutline>("style"),
      json::variant<DocumentDefaultOutline>("documentDefault"),
      json::variant<BuiltinStyleOutline>("builtinStyleId"));
}

template <std::same_as<json::type_tag<HeadingInfo>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The source keeps its own object instead of being flattened, so its kind does not mix with that
  // of anything around it.
  return json::record<R>("HeadingInfo",
      json::field(&R::outline_level, "outlineLevel"),
      json::field(&R::source, "source"));
}

template <std::same_as<json::type_tag<ListInfo>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The marker and markerHidden are independent: a hidden marker may still have its text recorded,
  // and a missing marker is not the same as a hidden one. The abstract numbering may be absent
  // while numId is expected.
  return json::record<R>("ListInfo",
      json::field(&R::num_id, "numId"),
      json::field(&R::abstract_num_id, "abstractNumId").null_when_absent(),
      json::field(&R::level, "level"),
      json::field(&R::format, "format"),
      json::field(&R::marker, "marker").null_when_absent(),
      json::field(&R::suffix, "suffix"),
      json::field(&R::marker_hidden, "markerHidden"));
}

template <std::same_as<json::type_tag<CellPosition>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Unlike TextPosition, this position does not ask for unknown keys to be refused.
  return json::record<R>("CellPosition",
      json::field(&R::row, "row"),
      json::field(&R::column, "column"));
}

template <std::same_as<json::type_tag<TableCell>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // A cell holds blocks, and a block may be a table, so this record closes a second cycle in the
  // descriptions. The column is stored explicitly along with the spans, so a consumer should read
  // it and not count the preceding cells, which goes wrong once a cell spans more than one column.
  return json::record<R>("TableCell",
      json::field(&R::anchor, "anchor"),
      json::field(&R::story, "story").null_when_absent(),
      json::field(&R::column, "column"),
      json::field(&R::grid_span, "gridSpan"),
      json::field(&R::row_span, "rowSpan"),
      json::field(&R::vertical_merge, "verticalMerge"),
      json::field(&R::merge_origin, "mergeOrigin").null_when_absent(),
      json::field(&R::blocks, "blocks"));
}

template <std::same_as<json::type_tag<TableRow>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The grid offsets on both sides are part of the row, so the number of entries in cells need not
  // equal the number of grid columns.
  return json::record<R>("TableRow",
      json::field(&R::header, "header"),
      json::field(&R::grid_before, "gridBefore"),
      json::field(&R::grid_after, "gridAfter"),
      json::field(&R::cells, "cells"));
}

template <std::same_as<json::type_tag<TableData>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The path to the text of a table runs through rows, cells and blocks; the grid columns are kept
  // once for the whole table and not per row.
  return json::record<R>("TableData",
      json::field(&R::grid_columns, "gridColumns"),
      json::field(&R::rows, "rows"));
}

template <std::same_as<json::type_tag<ParagraphBlock>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The word appears twice in the output, as the value of kind and as the key of the nested
  // object, so the content is reached through the paragraph key and is not spread over the block.
  return json::record<R>("variant BlockBody::Paragraph",
      json::field(&R::paragraph, "paragraph")).counted_in_words();
}
template <std::same_as<json::type_tag<HeadingBlock>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Both members are expected here, while a list item treats its heading as optional.
  return json::record<R>("variant BlockBody::Heading",
      json::field(&R::paragraph, "paragraph"),
      json::field(&R::heading, "heading"));
}
template <std::same_as<json::type_tag<ListItemBlock>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // A list item may also carry heading details, and its kind stays "listItem" when it does. Code
  // that builds an outline has to look at this alternative as well as at "heading".
  return json::record<R>("variant BlockBody::ListItem",
      json::field(&R::paragraph, "paragraph"),
      json::field(&R::list, "list"),
      json::field(&R::heading, "heading").null_when_absent());
}
template <std::same_as<json::type_tag<TableBlock>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant BlockBody::Table", json::field(&R::table, "table"))
      .counted_in_words();
}
template <std::same_as<json::type_tag<ContentControlBlock>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Holds nested blocks directly, so walking only a story's top-level list misses what is inside
  // controls. The nested blocks may themselves be controls or tables.
  return json::record<R>("variant BlockBody::ContentControl",
      json::field(&R::control, "control"),
      json::field(&R::story, "story").null_when_absent(),
      json::field(&R::blocks, "blocks"));
}
template <std::same_as<json::type_tag<SectionBreakBlock>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Both this block and StoryUse identify a section by sectionIndex, which is the key to match
  // when pairing a section with the stories used in it.
  return json::record<R>("variant BlockBody::SectionBreak",
      json::field(&R::section_index, "sectionIndex"),
      json::field(&R::break_type, "breakType"));
}
template <std::same_as<json::type_tag<BreakBlock>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant BlockBody::Break", json::field(&R::break_type, "breakType"))
      .counted_in_words();
}
template <std::same_as<json::type_tag<UnsupportedBlock>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Has no altText, unlike its inline counterpart, and so is the single-field record of the two.
  return json::record<R>("variant BlockBody::Unsupported",
      json::field(&R::element, "element")).counted_in_words();
}

template <std::same_as<json::type_tag<BlockBody>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Only the list item and the content control are boxed here; as in InlineKind, the boxing has to
  // agree with the variant that holds the alternatives.
  return json::tagged_union<R>("BlockBody", "kind",
      json::variant<ParagraphBlock>("paragraph"),
      json::variant<HeadingBlock>("heading"),
      json::variant<json::Boxed<ListItemBlock>>("listItem"),
      json::variant<TableBlock>("table"),
      json::variant<json::Boxed<ContentControlBlock>>("contentControl"),
      json::variant<SectionBreakBlock>("sectionBreak"),
      json::variant<BreakBlock>("break"),
      json::variant<UnsupportedBlock>("unsupported"));
}

template <std::same_as<json::type_tag<Block>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The body is flattened, so a block's kind and payload sit beside its id and anchor, and no body
  // alternative may use either of those two keys. Blocks nested in cells, controls or cached
  // results are read from members already buffered, and that is where an anchor's kind may also be
  // an index.
  return json::record<R>("Block",
      json::field(&R::id, "id"),
      json::field(&R::anchor, "anchor"),
      json::flatten(&R::body));
}

// --- stories, diagnostics, root ---

template <std::same_as<json::type_tag<StoryUse>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The variant key is an ordinary enumeration field, unrelated to json::variant. A story has a
  // list of these, so one header can serve several sections without being repeated.
  return json::record<R>("StoryUse",
      json::field(&R::section_index, "sectionIndex"),
      json::field(&R::variant, "variant"));
}

template <std::same_as<json::type_tag<ExportStory>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The kind is a plain field, so nothing in this description ties the optional members to it: a
  // body story and a comment story have the same keys. A consumer chooses by kind and then checks
  // whether part, noteId or comment is set.
  return json::record<R>("ExportStory",
      json::field(&R::story, "story"),
      json::field(&R::kind, "kind"),
      json::field(&R::part, "part").null_when_absent(),
      json::field(&R::note_id, "noteId").null_when_absent(),
      json::field(&R::comment, "comment").null_when_absent(),
      json::field(&R::uses, "uses"),
      json::field(&R::blocks, "blocks"));
}

template <std::same_as<json::type_tag<Diagnostic>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The anchor may be absent, for a diagnostic that concerns no particular place. Where present it
  // is read straight from the text, so its kind must be a name.
  return json::record<R>("Diagnostic",
      json::field(&R::code, "code"),
      json::field(&R::severity, "severity"),
      json::field(&R::anchor, "anchor").null_when_absent(),
      json::field(&R::message, "message"));
}

template <std::same_as<json::type_tag<DocxStructuredContent>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The root of the format. Its schemaVersion goes through the codec above, so content with any
  // version but 1 is refused as a whole. The view, the scope and the included stories record how
  // the content was produced, and truncated tells the consumer that it may be incomplete.
  return json::record<R>("DocxStructuredContent",
      json::field(&R::schema_version, "schemaVersion"),
      json::field(&R::revision_view, "revisionView"),
      json::field(&R::anchor_scope, "anchorScope"),
      json::field(&R::included_stories, "includedStories"),
      json::field(&R::include_formatting, "includeFormatting"),
      json::field(&R::stories, "stories"),
      json::field(&R::diagnostics, "diagnostics"),
      json::field(&R::truncated, "truncated"));
}

template <std::same_as<json::type_tag<MarkdownAnchor>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Not reachable from DocxStructuredContent, so it is read and written on its own; it appears in
  // the list below for that reason.
  return json::record<R>("MarkdownAnchor",
      json::field(&R::marker, "marker"),
      json::field(&R::anchor, "anchor"));
}

}  // namespace qmd::structured

// Their codecs are lowered once, in two units so that neither compiles them all: the anchors and
// inlines in structured/content_json.cpp, the blocks and the content in content_blocks_json.cpp.
#define QMD_STRUCTURED_JSON_RECORDS(X) QMD_STRUCTURED_INLINE_JSON_RECORDS(X) QMD_STRUCTURED_BLOCK_JSON_RECORDS(X)
// Names are fully qualified because the lists are expanded at global scope, after the namespaces
// are closed. A record described above belongs in exactly one of the two lists: in both, its codec
// would be defined twice. Boxed forms are not listed, only the inner types.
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
// The entries run from the parts of a block up to the root. Adding a record here is enough to have
// it declared below and defined in content_blocks_json.cpp, as both take their names from this one
// list.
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
// Declares every codec for whoever includes this header, and must come after all descriptions and
// both lists. The combined macro may be defined ahead of the lists it names because they are
// expanded only here, at its use. The definitions come from the same lists, so a declaration
// cannot lack its definition as long as both source files are built.
QMD_STRUCTURED_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
