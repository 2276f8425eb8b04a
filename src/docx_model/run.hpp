// A run (w:r) and the items of its content: text, tabs, breaks, symbols, note and comment
// references, field characters and instructions, hyphens and drawings.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "docx_model/boxed.hpp"
#include "docx_model/field_form_data.hpp"
#include "docx_model/fixed_tag.hpp"
#include "docx_model/run_property_change.hpp"
#include "docx_model/text_formatting.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// The tags of the run content kinds, in the union's order (the order the unknown-kind
// refusal lists them in).
inline constexpr std::array<std::string_view, 20> kRunContentTags = {
    "text", "tab", "break", "symbol", "footnoteRef", "endnoteRef", "footnoteRefMark",
    "endnoteRefMark", "separator", "continuationSeparator", "commentReference", "fieldChar",
    "instrText", "softHyphen", "noBreakHyphen", "drawing", "shape", "horizontalRule", "chart",
    "opaqueDrawing"};

// The names the reader gives each kind's payload when it refuses one as a whole.
inline constexpr std::array<std::string_view, 20> kRunContentRecordNames = {
    "variant RunContent::Text", "variant RunContent::Tab", "variant RunContent::Break",
    "variant RunContent::Symbol", "variant RunContent::FootnoteRef", "variant RunContent::EndnoteRef",
    "variant RunContent::FootnoteRefMark", "variant RunContent::EndnoteRefMark", "variant RunContent::Separator",
    "variant RunContent::ContinuationSeparator", "variant RunContent::CommentReference",
    "variant RunContent::FieldChar", "variant RunContent::InstrText", "variant RunContent::SoftHyphen",
    "variant RunContent::NoBreakHyphen", "variant RunContent::Drawing", "variant RunContent::Shape",
    "variant RunContent::HorizontalRule", "variant RunContent::Chart", "variant RunContent::OpaqueDrawing"};

// The payload of a drawing kind whose record is not modelled yet (pictures, shapes,
// horizontal rules, charts). Nothing builds one; reading one is refused as an unknown kind, so
// no half-read drawing can enter the model and be written back without its content.
template <size_t Index>
struct PendingDrawingPayload {
  friend bool operator==(PendingDrawingPayload, PendingDrawingPayload) = default;
};

}  // namespace qmd::docx

namespace qmd::json {

template <size_t Index>
struct Codec<docx::PendingDrawingPayload<Index>> {
  static std::string_view expecting() { return "a drawing"; }
  template <class Sink>
  static bool write(Sink& s, const docx::PendingDrawingPayload<Index>&) { return write_null(s); }
  static Value to_value(const docx::PendingDrawingPayload<Index>&) { return Value(); }
  static ReadStatus read(const Content&, ReadContext&, docx::PendingDrawingPayload<Index>&) {
    const auto& tags = docx::kRunContentTags;
    return detail::fail(messages::unknown_variant(tags[Index], tags.data(), tags.size()));
  }
};

}  // namespace qmd::json

namespace qmd::docx {

struct TextItem {
  std::string text;
  std::optional<bool> preserve_space;  // xml:space="preserve"; the XML readers set only true
  friend bool operator==(const TextItem&, const TextItem&) = default;
};

inline auto describe_json(json::type_tag<TextItem>) {
  return json::record<TextItem>(kRunContentRecordNames[0],
      json::field(&TextItem::text, "text"),
      json::field(&TextItem::preserve_space, "preserveSpace"));
}

// The kinds that carry nothing; `Index` is the kind's place in kRunContentTags.
template <size_t Index>
struct MarkItem {
  friend bool operator==(MarkItem, MarkItem) = default;
};

template <size_t Index>
auto describe_json(json::type_tag<MarkItem<Index>>) {
  return json::record<MarkItem<Index>>(kRunContentRecordNames[Index]);
}

using TabItem = MarkItem<1>;
using FootnoteRefMarkItem = MarkItem<6>;
using EndnoteRefMarkItem = MarkItem<7>;
using SeparatorItem = MarkItem<8>;
using ContinuationSeparatorItem = MarkItem<9>;
using SoftHyphenItem = MarkItem<13>;
using NoBreakHyphenItem = MarkItem<14>;

struct BreakItem {
  std::optional<std::string> break_type;  // "page", "column", "textWrapping"; absent: a line break
  std::optional<std::string> clear;
  friend bool operator==(const BreakItem&, const BreakItem&) = default;
};

inline auto describe_json(json::type_tag<BreakItem>) {
  return json::record<BreakItem>(kRunContentRecordNames[2],
      json::field(&BreakItem::break_type, "breakType"),
      json::field(&BreakItem::clear, "clear"));
}

struct SymbolItem {
  std::string font;       // empty when the source names none
  std::string char_code;  // hexadecimal, as written
  friend bool operator==(const SymbolItem&, const SymbolItem&) = default;
};

inline auto describe_json(json::type_tag<SymbolItem>) {
  return json::record<SymbolItem>(kRunContentRecordNames[3],
      json::field(&SymbolItem::font, "font"),
      json::field(&SymbolItem::char_code, "char"));
}

// A reference to a footnote (Index 4) or an endnote (Index 5).
template <size_t Index>
struct NoteReferenceItem {
  double id = 0;
  std::optional<bool> custom_mark_follows;
  friend bool operator==(const NoteReferenceItem&, const NoteReferenceItem&) = default;
};

template <size_t Index>
auto describe_json(json::type_tag<NoteReferenceItem<Index>>) {
  using N = NoteReferenceItem<Index>;
  return json::record<N>(kRunContentRecordNames[Index],
      json::field(&N::id, "id"),
      json::field(&N::custom_mark_follows, "customMarkFollows"));
}

using FootnoteRefItem = NoteReferenceItem<4>;
using EndnoteRefItem = NoteReferenceItem<5>;

struct CommentReferenceItem {
  std::optional<double> id;
  friend bool operator==(const CommentReferenceItem&, const CommentReferenceItem&) = default;
};

inline auto describe_json(json::type_tag<CommentReferenceItem>) {
  return json::record<CommentReferenceItem>(kRunContentRecordNames[10],
      json::field(&CommentReferenceItem::id, "id"));
}

struct FieldCharItem {
  // "begin", "separate" or "end" as the readers build it; any other text is kept as written
  // and the field assembly leaves such a character alone.
  std::string char_type;
  std::optional<bool> fld_lock;
  std::optional<bool> dirty;
  std::optional<FieldFormData> form_data;
  friend bool operator==(const FieldCharItem&, const FieldCharItem&) = default;
};

inline auto describe_json(json::type_tag<FieldCharItem>) {
  using F = FieldCharItem;
  return json::record<F>(kRunContentRecordNames[11],
      json::field(&F::char_type, "charType"),
      json::field(&F::fld_lock, "fldLock"),
      json::field(&F::dirty, "dirty"),
      json::field(&F::form_data, "formData"));
}

struct InstrTextItem {
  std::string text;
  friend bool operator==(const InstrTextItem&, const InstrTextItem&) = default;
};

inline auto describe_json(json::type_tag<InstrTextItem>) {
  return json::record<InstrTextItem>(kRunContentRecordNames[12], json::field(&InstrTextItem::text, "text"));
}

template <size_t Index, const std::string_view& Key>
struct PendingDrawingItem {
  PendingDrawingPayload<Index> payload;
  friend bool operator==(const PendingDrawingItem&, const PendingDrawingItem&) = default;
};

inline constexpr std::string_view kImageKey = "image";
inline constexpr std::string_view kShapeKey = "shape";
inline constexpr std::string_view kRuleKey = "rule";
inline constexpr std::string_view kChartKey = "chart";

template <size_t Index, const std::string_view& Key>
auto describe_json(json::type_tag<PendingDrawingItem<Index, Key>>) {
  using P = PendingDrawingItem<Index, Key>;
  return json::record<P>(kRunContentRecordNames[Index], json::field(&P::payload, Key));
}

using DrawingItem = PendingDrawingItem<15, kImageKey>;
using ShapeItem = PendingDrawingItem<16, kShapeKey>;
using HorizontalRuleItem = PendingDrawingItem<17, kRuleKey>;
using ChartItem = PendingDrawingItem<18, kChartKey>;

struct OpaqueDrawingItem {
  std::string kind;  // "drawing", "pict", "object" or "alternateContent"
  std::string xml;   // verbatim
  friend bool operator==(const OpaqueDrawingItem&, const OpaqueDrawingItem&) = default;
};

inline auto describe_json(json::type_tag<OpaqueDrawingItem>) {
  return json::record<OpaqueDrawingItem>(kRunContentRecordNames[19],
      json::field(&OpaqueDrawingItem::kind, "kind"),
      json::field(&OpaqueDrawingItem::xml, "xml"));
}

struct RunContent
    : std::variant<TextItem, TabItem, BreakItem, SymbolItem, FootnoteRefItem, EndnoteRefItem,
                   FootnoteRefMarkItem, EndnoteRefMarkItem, SeparatorItem, ContinuationSeparatorItem,
                   CommentReferenceItem, FieldCharItem, InstrTextItem, SoftHyphenItem, NoBreakHyphenItem,
                   DrawingItem, ShapeItem, HorizontalRuleItem, ChartItem, OpaqueDrawingItem> {
  using variant::variant;
};

inline auto describe_json(json::type_tag<RunContent>) {
  const auto& t = kRunContentTags;
  return json::tagged_union<RunContent>("RunContent", "type",
      json::variant<TextItem>(t[0]), json::variant<TabItem>(t[1]), json::variant<BreakItem>(t[2]),
      json::variant<SymbolItem>(t[3]), json::variant<FootnoteRefItem>(t[4]),
      json::variant<EndnoteRefItem>(t[5]), json::variant<FootnoteRefMarkItem>(t[6]),
      json::variant<EndnoteRefMarkItem>(t[7]), json::variant<SeparatorItem>(t[8]),
      json::variant<ContinuationSeparatorItem>(t[9]), json::variant<CommentReferenceItem>(t[10]),
      json::variant<FieldCharItem>(t[11]), json::variant<InstrTextItem>(t[12]),
      json::variant<SoftHyphenItem>(t[13]), json::variant<NoBreakHyphenItem>(t[14]),
      json::variant<DrawingItem>(t[15]), json::variant<ShapeItem>(t[16]),
      json::variant<HorizontalRuleItem>(t[17]), json::variant<ChartItem>(t[18]),
      json::variant<OpaqueDrawingItem>(t[19]));
}

struct Run {
  FixedTag<"run"> type;
  OptionalBox<TextFormatting> formatting;  // the run's own w:rPr, not resolved through styles
  std::optional<std::vector<RunPropertyChange>> property_changes;
  std::vector<RunContent> content;
  friend bool operator==(const Run&, const Run&) = default;
};

inline auto describe_json(json::type_tag<Run>) {
  return json::record<Run>("Run",
      json::field(&Run::type, "type"),
      json::field(&Run::formatting, "formatting"),
      json::field(&Run::property_changes, "propertyChanges"),
      json::field(&Run::content, "content"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in story_content_json.cpp.
#define QMD_RUN_JSON_RECORDS(X) \
  X(::qmd::docx::Run) \
  X(::qmd::docx::RunContent)
QMD_RUN_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
