// The JSON descriptions of the records in layout_input/run_formatting.hpp: included only where
// their JSON forms are written or read.
#pragma once

#include "json/record.hpp"
#include "layout_input/run_formatting.hpp"

namespace qmd::layout {

// The constraint admits exactly one tag type, so the describe_json overloads of this namespace do
// not compete with each other.
template <std::same_as<json::type_tag<UnderlineStyleFields>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("Styled",
      json::field(&R::style, "style"),
      json::field(&R::color, "color"));
}

template <std::same_as<json::type_tag<UnderlineStyled>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Flattening puts the members straight into the object, as in
  // `{"style":"single","color":"red"}`, with no "fields" key around them.
  return json::record<R>("Styled", json::flatten(&R::fields));
}

// Whatever made the styled attempt fail, the refusal is the one untagged message.
template <std::same_as<json::type_tag<UnderlineSpec>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Nothing in the JSON names the alternative: `true` or `false` fits the boolean, an object the
  // styled form. The two stand in the order of the std::variant they fill.
  return json::untagged<R>("UnderlineSpec", json::variant<bool>(), json::variant<UnderlineStyled>());
}

// An array needs "href", "tooltip" and "noDefaultStyle"; the rest may be left off its end.
template <std::same_as<json::type_tag<HyperlinkInfo>> Tag>
constexpr auto describe_json(Tag) {
  using H = json::described_t<Tag>;
  // The order of the fields sets both their places in an array and the indexes
  // match_hyperlink_info_field returns. `["a",null,null]` gives the href "a" and none for the
  // rest, whereas `["a"]` is too short.
  return json::record<H>("HyperlinkInfo",
      json::field(&H::href, "href"),
      json::field(&H::tooltip, "tooltip"),
      json::field(&H::no_default_style, "noDefaultStyle"),
      json::field(&H::target, "target").may_be_left_off(),
      json::field(&H::history, "history").may_be_left_off(),
      json::field(&H::doc_location, "docLocation").may_be_left_off());
}

template <std::same_as<json::type_tag<RunFontSlots>> Tag>
constexpr auto describe_json(Tag) {
  using F = json::described_t<Tag>;
  // Every slot may be left off, so an array can stop early: `["A","B"]` sets ascii and hAnsi and
  // leaves the other seven none. The order also sets the indexes match_font_slot_name returns.
  return json::record<F>("RunFontSlots",
      json::field(&F::ascii, "ascii").may_be_left_off(),
      json::field(&F::h_ansi, "hAnsi").may_be_left_off(),
      json::field(&F::east_asia, "eastAsia").may_be_left_off(),
      json::field(&F::cs, "cs").may_be_left_off(),
      json::field(&F::ascii_theme, "asciiTheme").may_be_left_off(),
      json::field(&F::h_ansi_theme, "hAnsiTheme").may_be_left_off(),
      json::field(&F::east_asia_theme, "eastAsiaTheme").may_be_left_off(),
      json::field(&F::cs_theme, "csTheme").may_be_left_off(),
      json::field(&F::hint, "hint").may_be_left_off());
}

template <std::same_as<json::type_tag<RunLanguageSlots>> Tag>
constexpr auto describe_json(Tag) {
  using L = json::described_t<Tag>;
  // An array fills the slots in this order, so `["en-US","ja-JP"]` sets latin and eastAsia and
  // leaves bidi none.
  return json::record<L>("RunLanguageSlots",
      json::field(&L::latin, "latin").may_be_left_off(),
      json::field(&L::east_asia, "eastAsia").may_be_left_off(),
      json::field(&L::bidi, "bidi").may_be_left_off());
}

}  // namespace qmd::layout

// Their codecs are lowered once, in run_formatting_json.cpp.
#define QMD_RUN_FORMATTING_JSON_RECORDS(X) \
  X(::qmd::layout::UnderlineStyleFields)   \
  X(::qmd::layout::UnderlineStyled)        \
  X(::qmd::layout::UnderlineSpec)          \
  X(::qmd::layout::HyperlinkInfo)          \
  X(::qmd::layout::RunFontSlots)           \
  X(::qmd::layout::RunLanguageSlots)
// The list macro stays defined after this use because the source file expands it again to define
// the codecs declared here.
QMD_RUN_FORMATTING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
