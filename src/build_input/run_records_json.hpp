// The JSON descriptions of the records in build_input/run_records.hpp.
#pragma once

#include "build_input/run_records.hpp"
#include "build_input/shared_parts_json.hpp"
#include "display_list/content_control_records_json.hpp"
#include "json/record.hpp"

namespace qmd::build_input {

// The constraint ties this overload to the tag of one exact type, so the many `describe_json`
// templates side by side never compete for a call. `R` comes from the tag and stays dependent, so
// the member pointers are looked up only when the description is instantiated.
template <std::same_as<json::type_tag<RunLanguageIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Field order is part of the format, because the array form is read by position: ["en-US",
  // "ja-JP"] fills `latin` and `east_asia` and leaves `bidi` none. Inserting or swapping fields
  // would shift such input.
  return json::record<R>("RunLanguageIn",
      json::field(&R::latin, "latin").may_be_left_off(),
      json::field(&R::east_asia, "eastAsia").may_be_left_off(),
      json::field(&R::bidi, "bidi").may_be_left_off());
}

// One link shape for two holders: text, tab and field runs reach it through their run properties,
// an image run through its own `hyperlink` key. A change of key or order here affects both.
template <std::same_as<json::type_tag<HyperlinkIn>> Tag>
constexpr auto describe_json(Tag) {
  using H = json::described_t<Tag>;
  return json::record<H>("HyperlinkIn",
      json::field(&H::href, "href").may_be_left_off(),
      json::field(&H::no_default_style, "noDefaultStyle").may_be_left_off(),
      json::field(&H::tooltip, "tooltip").may_be_left_off(),
      json::field(&H::target, "target").may_be_left_off(),
      json::field(&H::history, "history").may_be_left_off(),
      json::field(&H::doc_location, "docLocation").may_be_left_off());
}

// Only ever read from a run's own object, from the keys the run kind left.
template <std::same_as<json::type_tag<RunPropertiesIn>> Tag>
constexpr auto describe_json(Tag) {
  using P = json::described_t<Tag>;
  // These keys share one object with those of the run that holds them, so a key added here must
  // not match one of the holder's. A "width" here would never be filled for a tab run, which takes
  // that key for itself first. With no array form to shorten, the fields carry no
  // `may_be_left_off`.
  return json::record<P>("RunPropertiesIn",
      json::field(&P::bold, "bold"),
      json::field(&P::italic, "italic"),
      json::field(&P::underline, "underline"),
      json::field(&P::strike, "strike"),
      json::field(&P::color, "color"),
      json::field(&P::highlight, "highlight"),
      json::field(&P::font_family, "fontFamily"),
      json::field(&P::font_size, "fontSize"),
      json::field(&P::letter_spacing, "letterSpacing"),
      json::field(&P::superscript, "superscript"),
      json::field(&P::subscript, "subscript"),
      json::field(&P::all_caps, "allCaps"),
      json::field(&P::small_caps, "smallCaps"),
      json::field(&P::position_px, "positionPx"),
      json::field(&P::horizontal_scale, "horizontalScale"),
      json::field(&P::kerning_min_pt, "kerningMinPt"),
      json::field(&P::imprint, "imprint"),
      json::field(&P::emboss, "emboss"),
      json::field(&P::text_shadow, "textShadow"),
      json::field(&P::text_outline, "textOutline"),
      json::field(&P::emphasis_mark, "emphasisMark"),
      json::field(&P::hidden, "hidden"),
      json::field(&P::rtl, "rtl"),
      json::field(&P::text_effect, "textEffect"),
      json::field(&P::modern_effects, "modernEffects"),
      json::field(&P::footnote_ref_id, "footnoteRefId"),
      json::field(&P::endnote_ref_id, "endnoteRefId"),
      json::field(&P::comment_ids, "commentIds"),
      json::field(&P::is_insertion, "isInsertion"),
      json::field(&P::is_deletion, "isDeletion"),
      json::field(&P::change_author, "changeAuthor"),
      json::field(&P::change_date, "changeDate"),
      json::field(&P::change_revision_id, "changeRevisionId"),
      json::field(&P::hyperlink, "hyperlink"),
      json::field(&P::inline_sdt_widget, "inlineSdtWidget"),
      json::field(&P::language, "language"),
      json::field(&P::logical_order, "logicalOrder"),
      json::field(&P::bidi_level, "bidiLevel"));
}

template <std::same_as<json::type_tag<LeaderGlyphIn>> Tag>
constexpr auto describe_json(Tag) {
  using L = json::described_t<Tag>;
  // `fontSize` and `color` are also run property keys, but these lie one level down, inside the
  // `leaderGlyphs` object, so a tab's own font size and its leader's stay apart.
  return json::record<L>("LeaderGlyphIn",
      json::field(&L::glyph, "glyph").may_be_left_off(),
      json::field(&L::count, "count").may_be_left_off(),
      json::field(&L::advance, "advance").may_be_left_off(),
      json::field(&L::font, "font").may_be_left_off(),
      json::field(&L::font_size, "fontSize").may_be_left_off(),
      json::field(&L::color, "color").may_be_left_off());
}

// Text, tab and field runs take their own keys first; the keys left are their run properties,
// so they have no array form.
template <std::same_as<json::type_tag<TextRunIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // From {"text": "Hi", "pmStart": 3, "bold": true} the first two keys fill `text` and `pm_start`,
  // and `bold` is left for `properties`. An object without `text` gives an empty string, the
  // member's default.
  return json::record<R>("TextRunIn",
      json::field(&R::text, "text").defaulted(),
      json::field(&R::pm_start, "pmStart"),
      json::field(&R::pm_end, "pmEnd"),
      json::flatten(&R::properties));
}

template <std::same_as<json::type_tag<TabRunIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // `width` and `leaderGlyphs` belong to the tab alone and must be named here: run properties have
  // no such keys to catch them.
  return json::record<R>("TabRunIn",
      json::field(&R::pm_start, "pmStart"),
      json::field(&R::pm_end, "pmEnd"),
      json::field(&R::width, "width"),
      json::field(&R::leader_glyphs, "leaderGlyphs"),
      json::flatten(&R::properties));
}

template <std::same_as<json::type_tag<FieldRunIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // All four texts are optional and independent, so a field run can be read with a `fallback` and
  // no `fieldType`; choosing between them is left to the code that uses the record.
  return json::record<R>("FieldRunIn",
      json::field(&R::field_type, "fieldType"),
      json::field(&R::raw_type, "rawType"),
      json::field(&R::instruction, "instruction"),
      json::field(&R::fallback, "fallback"),
      json::field(&R::pm_start, "pmStart"),
      json::field(&R::pm_end, "pmEnd"),
      json::flatten(&R::properties));
}

template <std::same_as<json::type_tag<LineBreakRunIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // With no flattened properties this record keeps an array form: [5] sets `pm_start` to 5 and
  // leaves `pm_end` none.
  return json::record<R>("LineBreakRunIn",
      json::field(&R::pm_start, "pmStart").may_be_left_off(),
      json::field(&R::pm_end, "pmEnd").may_be_left_off());
}

template <std::same_as<json::type_tag<AnchorAxisIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // `relativeTo` and `align` are read as plain strings, not as enums, so an unfamiliar word passes
  // through here. An offset and an alignment may both be present, and both are kept.
  return json::record<R>("AnchorAxisIn",
      json::field(&R::relative_to, "relativeTo").may_be_left_off(),
      json::field(&R::pos_offset, "posOffset").may_be_left_off(),
      json::field(&R::align, "align").may_be_left_off());
}

template <std::same_as<json::type_tag<AnchorPosIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // An axis that is present but sparse differs from a missing one: {"vertical": {"align": "top"}}
  // gives a `vertical` holding only `align`, while `horizontal` is none.
  return json::record<R>("AnchorPosIn",
      json::field(&R::horizontal, "horizontal").may_be_left_off(),
      json::field(&R::vertical, "vertical").may_be_left_off(),
      json::field(&R::relative_height, "relativeHeight").may_be_left_off());
}

template <std::same_as<json::type_tag<RotationBoundsIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Reached through the `rotationBounds` key that `picture_look_fields` adds to an image run. The
  // array order is size first, then offset.
  return json::record<R>("RotationBoundsIn",
      json::field(&R::width, "width").may_be_left_off(),
      json::field(&R::height, "height").may_be_left_off(),
      json::field(&R::offset_x, "offsetX").may_be_left_off(),
      json::field(&R::offset_y, "offsetY").may_be_left_off());
}

template <std::same_as<json::type_tag<ImageRunIn>> Tag>
constexpr auto describe_json(Tag) {
  using I = json::described_t<Tag>;
  // `record_of` rather than `record`, because `picture_look_fields` returns a tuple of five fields
  // to splice in. They are keys of the image's own object, not of a nested `look`, and in the
  // array form they take places 15 to 19, between `cropLeft` and `effects`. Missing `src`,
  // `width`, `height` and `effects` fall back to an empty string, 0, 0 and an empty list. The
  // change keys are listed one by one since an image has no run properties, and its
  // `changeRevisionId` is a double where theirs is an integer.
  return json::record_of<I>("ImageRunIn",
      json::field(&I::src, "src").defaulted(),
      json::field(&I::width, "width").defaulted(),
      json::field(&I::height, "height").defaulted(),
      json::field(&I::alt, "alt").may_be_left_off(),
      json::field(&I::shape_type, "shapeType").may_be_left_off(),
      json::field(&I::transform, "transform").may_be_left_off(),
      json::field(&I::wrap_type, "wrapType").may_be_left_off(),
      json::field(&I::display_mode, "displayMode").may_be_left_off(),
      json::field(&I::css_float, "cssFloat").may_be_left_off(),
      json::field(&I::position, "position").may_be_left_off(),
      json::field(&I::crop_top, "cropTop").may_be_left_off(),
      json::field(&I::crop_right, "cropRight").may_be_left_off(),
      json::field(&I::crop_bottom, "cropBottom").may_be_left_off(),
      json::field(&I::crop_left, "cropLeft").may_be_left_off(),
      picture_look_fields(&I::look),
      json::field(&I::effects, "effects").defaulted(),
      json::field(&I::outline, "outline").may_be_left_off(),
      json::field(&I::decorative, "decorative").may_be_left_off(),
      json::field(&I::hyperlink, "hyperlink").may_be_left_off(),
      json::field(&I::inline_shape, "inlineShape").may_be_left_off(),
      json::field(&I::is_insertion, "isInsertion").may_be_left_off(),
      json::field(&I::is_deletion, "isDeletion").may_be_left_off(),
      json::field(&I::change_author, "changeAuthor").may_be_left_off(),
      json::field(&I::change_date, "changeDate").may_be_left_off(),
      json::field(&I::change_revision_id, "changeRevisionId").may_be_left_off(),
      json::field(&I::hlink_href, "hlinkHref").may_be_left_off(),
      json::field(&I::pm_start, "pmStart").may_be_left_off(),
      json::field(&I::pm_end, "pmEnd").may_be_left_off());
}

template <std::same_as<json::type_tag<UnsupportedRunIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // A description without fields is still needed, since the union below reads its fallback
  // alternative through it.
  return json::record<R>("UnsupportedRunIn");
}

// The encoder always writes a kind as its name, so a number is refused even inside a block.
template <std::same_as<json::type_tag<RunIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The text under `kind` picks the alternative: "lineBreak" gives a `LineBreakRunIn`, and a name
  // not listed, say "chart", gives an `UnsupportedRunIn` instead of failing the whole run list.
  // That record has no member for the name, so "chart" cannot be recovered afterwards. A new kind
  // needs an alternative in `RunIn`, a description, an entry here and one in the macro list below.
  return json::tagged_union<R>("RunIn", "kind",
      json::variant<TextRunIn>("text"),
      json::variant<TabRunIn>("tab"),
      json::variant<ImageRunIn>("image"),
      json::variant<LineBreakRunIn>("lineBreak"),
      json::variant<FieldRunIn>("field"),
      json::fallback<UnsupportedRunIn>("unsupported")).tags_by_name_only();
}

}  // namespace qmd::build_input

// Their codecs are lowered once, in run_records_json.cpp.
#define QMD_BUILD_RUN_RECORDS_JSON_RECORDS(X)                                                                 \
  X(::qmd::build_input::RunLanguageIn) X(::qmd::build_input::HyperlinkIn) X(::qmd::build_input::RunPropertiesIn) \
  X(::qmd::build_input::LeaderGlyphIn) X(::qmd::build_input::TextRunIn) X(::qmd::build_input::TabRunIn)           \
  X(::qmd::build_input::FieldRunIn) X(::qmd::build_input::LineBreakRunIn)                                        \
  X(::qmd::build_input::AnchorAxisIn) X(::qmd::build_input::AnchorPosIn) X(::qmd::build_input::RotationBoundsIn)   \
  X(::qmd::build_input::ImageRunIn)                                                                              \
  X(::qmd::build_input::UnsupportedRunIn) X(::qmd::build_input::RunIn)
// The same list is expanded here to declare the codecs and in the source file to define them, so
// the two cannot drift apart. The expansion stands outside the namespace, hence the fully
// qualified names in the list.
QMD_BUILD_RUN_RECORDS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
