// The JSON descriptions of the records in docx_model/run.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/run.hpp"
#include "docx_model/boxed_json.hpp"
#include "docx_model/field_form_data_json.hpp"
#include "docx_model/fixed_tag_json.hpp"
#include "docx_model/run_property_change_json.hpp"
#include "docx_model/text_formatting_json.hpp"
#include "json/record.hpp"

namespace qmd::json {

// Covers every element type and inline capacity at once, taking its behaviour from ListCodec. It
// stands in qmd::json because a specialization must be declared in a namespace enclosing its
// primary template, and it must be seen before anything instantiates a codec for such a list.
template <class T, size_t N>
struct Codec<docx::InlineList<T, N>> : ListCodec<docx::InlineList<T, N>> {
  using erased_as = ErasedAsList;
};

}  // namespace qmd::json

namespace qmd::docx {

// The index into kRunContentRecordNames is the item's position in the RunContent union below:
// entry 0 here goes with t[0] there. The two must move together.
template <std::same_as<json::type_tag<TextItem>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>(kRunContentRecordNames[0],
      json::field(&R::text, "text"),
      json::field(&R::preserve_space, "preserveSpace"));
}

// One template describes all the items that carry no data. Index is deduced from the tag, so
// MarkItem<1> takes the name in entry 1.
template <size_t Index>
constexpr auto describe_json(json::type_tag<MarkItem<Index>>) {
  // No fields are listed, so in the union such an item is told apart by its "type" alone.
  return json::record<MarkItem<Index>>(kRunContentRecordNames[Index]);
}

template <std::same_as<json::type_tag<BreakItem>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>(kRunContentRecordNames[2],
      json::field(&R::break_type, "breakType"),
      json::field(&R::clear, "clear"));
}

// The member is `char_code` because `char` is a keyword; the JSON key is still "char".
template <std::same_as<json::type_tag<SymbolItem>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>(kRunContentRecordNames[3],
      json::field(&R::font, "font"),
      json::field(&R::char_code, "char"));
}

// Instances of this template differ only in Index, which makes them distinct C++ types with the
// same two keys. That lets the union hold them as separate alternatives.
template <size_t Index>
constexpr auto describe_json(json::type_tag<NoteReferenceItem<Index>>) {
  using N = NoteReferenceItem<Index>;
  return json::record<N>(kRunContentRecordNames[Index],
      json::field(&N::id, "id"),
      json::field(&N::custom_mark_follows, "customMarkFollows"));
}

template <std::same_as<json::type_tag<CommentReferenceItem>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>(kRunContentRecordNames[10],
      json::field(&R::id, "id"));
}

// `form_data` is described in field_form_data_json.hpp, which this header includes, unlike the
// descriptions of the drawing payloads.
template <std::same_as<json::type_tag<FieldCharItem>> Tag>
constexpr auto describe_json(Tag) {
  using F = json::described_t<Tag>;
  return json::record<F>(kRunContentRecordNames[11],
      json::field(&F::char_type, "charType"),
      json::field(&F::fld_lock, "fldLock"),
      json::field(&F::dirty, "dirty"),
      json::field(&F::form_data, "formData"));
}

// Has the same "text" key as TextItem but no "preserveSpace"; the union's tag, not the shape of
// the object, separates the two.
template <std::same_as<json::type_tag<InstrTextItem>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>(kRunContentRecordNames[12], json::field(&R::text, "text"));
}

// The image's own description is not included by this header. Being a template, this one can be
// declared without it, but a unit that defines the codec must include drawing_image_json.hpp, as
// run_json.cpp does. The shape and chart items below follow the same pattern.
template <std::same_as<json::type_tag<DrawingItem>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>(kRunContentRecordNames[15], json::field(&R::image, "image"));
}

template <std::same_as<json::type_tag<ShapeItem>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>(kRunContentRecordNames[16], json::field(&R::shape, "shape"));
}

template <std::same_as<json::type_tag<HorizontalRuleItem>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>(kRunContentRecordNames[17],
      json::field(&R::rule, "rule"));
}

template <std::same_as<json::type_tag<ChartRunItem>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>(kRunContentRecordNames[18], json::field(&R::chart, "chart"));
}

// Keeps `xml` beside a `kind` instead of a structured payload like the items above, so nothing
// inside that XML gets JSON keys of its own.
template <std::same_as<json::type_tag<OpaqueDrawingItem>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>(kRunContentRecordNames[19],
      json::field(&R::kind, "kind"),
      json::field(&R::xml, "xml"));
}

// "type" is the discriminator and is supplied here, which is why none of the item descriptions
// above lists it as a field. Alternative and tag are paired by hand: BreakItem uses t[2] and
// record name 2, ChartRunItem uses 18 in both tables. Inserting a tag in the middle shifts every
// later index, here and in the descriptions.
template <std::same_as<json::type_tag<RunContent>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  const auto& t = kRunContentTags;
  return json::tagged_union<R>("RunContent", "type",
      json::variant<TextItem>(t[0]), json::variant<TabItem>(t[1]), json::variant<BreakItem>(t[2]),
      json::variant<SymbolItem>(t[3]), json::variant<FootnoteRefItem>(t[4]),
      json::variant<EndnoteRefItem>(t[5]), json::variant<FootnoteRefMarkItem>(t[6]),
      json::variant<EndnoteRefMarkItem>(t[7]), json::variant<SeparatorItem>(t[8]),
      json::variant<ContinuationSeparatorItem>(t[9]), json::variant<CommentReferenceItem>(t[10]),
      json::variant<FieldCharItem>(t[11]), json::variant<InstrTextItem>(t[12]),
      json::variant<SoftHyphenItem>(t[13]), json::variant<NoBreakHyphenItem>(t[14]),
      json::variant<DrawingItem>(t[15]), json::variant<ShapeItem>(t[16]),
      json::variant<HorizontalRuleItem>(t[17]), json::variant<ChartRunItem>(t[18]),
      json::variant<OpaqueDrawingItem>(t[19]));
}

// Run lists "type" as an ordinary field because its tag is a member of the record, whereas a
// content item gets its tag from the union.
template <std::same_as<json::type_tag<Run>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("Run",
      json::field(&R::type, "type"),
      json::field(&R::formatting, "formatting"),
      json::field(&R::property_changes, "propertyChanges"),
      json::field(&R::content, "content"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in run_json.cpp.
#define QMD_RUN_JSON_RECORDS(X) \
  X(::qmd::docx::TextItem) \
  X(::qmd::docx::TabItem) \
  X(::qmd::docx::FootnoteRefMarkItem) \
  X(::qmd::docx::EndnoteRefMarkItem) \
  X(::qmd::docx::SeparatorItem) \
  X(::qmd::docx::ContinuationSeparatorItem) \
  X(::qmd::docx::SoftHyphenItem) \
  X(::qmd::docx::NoBreakHyphenItem) \
  X(::qmd::docx::BreakItem) \
  X(::qmd::docx::SymbolItem) \
  X(::qmd::docx::FootnoteRefItem) \
  X(::qmd::docx::EndnoteRefItem) \
  X(::qmd::docx::CommentReferenceItem) \
  X(::qmd::docx::FieldCharItem) \
  X(::qmd::docx::InstrTextItem) \
  X(::qmd::docx::DrawingItem) \
  X(::qmd::docx::ShapeItem) \
  X(::qmd::docx::HorizontalRuleItem) \
  X(::qmd::docx::ChartRunItem) \
  X(::qmd::docx::OpaqueDrawingItem) \
  X(::qmd::docx::Run) \
  X(::qmd::docx::RunContent)
// The list holds the twenty union alternatives, then Run and RunContent. Alternatives without a
// description under their own name, such as TabItem, still need an entry each, because the macro
// is applied to concrete types and not to templates.
QMD_RUN_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
