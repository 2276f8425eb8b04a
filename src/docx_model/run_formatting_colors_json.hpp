// The JSON descriptions of the records in docx_model/run_formatting_colors.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/run_formatting_colors.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// The constraint admits exactly this tag type, so no conversion can make another record pick this
// overload. The tag names a docx type as its template argument, which lets argument-dependent
// lookup reach this function from other namespaces.
template <std::same_as<json::type_tag<ColorValue>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The strings are the JSON keys and are independent of the member names: renaming a member
  // leaves the JSON unchanged, while editing a string changes the stored form.
  return json::record<R>("ColorValue",
      json::field(&R::rgb, "rgb"),
      json::field(&R::theme_color, "themeColor"),
      json::field(&R::theme_tint, "themeTint"),
      json::field(&R::theme_shade, "themeShade"),
      json::field(&R::auto_, "auto"),
      json::field(&R::luminance_modulation, "luminanceModulation"),
      json::field(&R::luminance_offset, "luminanceOffset"),
      json::field(&R::saturation_modulation, "saturationModulation"),
      json::field(&R::alpha, "alpha"));
}

// `color` and `fill` are boxed ColorValue records, so their content follows the description above;
// a key changed there changes here too.
template <std::same_as<json::type_tag<ShadingProperties>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ShadingProperties",
      json::field(&R::color, "color"),
      json::field(&R::fill, "fill"),
      json::field(&R::pattern, "pattern"));
}

// Each script has two keys, for example "eastAsia" for the name and "eastAsiaTheme" for the theme
// entry.
template <std::same_as<json::type_tag<FontFamily>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("FontFamily",
      json::field(&R::ascii, "ascii"),
      json::field(&R::h_ansi, "hAnsi"),
      json::field(&R::east_asia, "eastAsia"),
      json::field(&R::cs, "cs"),
      json::field(&R::ascii_theme, "asciiTheme"),
      json::field(&R::h_ansi_theme, "hAnsiTheme"),
      json::field(&R::east_asia_theme, "eastAsiaTheme"),
      json::field(&R::cs_theme, "csTheme"),
      json::field(&R::hint, "hint"));
}

template <std::same_as<json::type_tag<RunLanguage>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("RunLanguage",
      json::field(&R::latin, "latin"),
      json::field(&R::east_asia, "eastAsia"),
      json::field(&R::bidi, "bidi"));
}

// The "color" here is a ColorValue, whereas ShadingProperties reaches the same record through a
// box.
template <std::same_as<json::type_tag<UnderlineValue>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("UnderlineValue",
      json::field(&R::style, "style"),
      json::field(&R::color, "color"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in formatting_json.cpp.
#define QMD_RUN_FORMATTING_COLORS_JSON_RECORDS(X) \
  X(::qmd::docx::ColorValue) \
  X(::qmd::docx::ShadingProperties) \
  X(::qmd::docx::FontFamily) \
  X(::qmd::docx::RunLanguage) \
  X(::qmd::docx::UnderlineValue)
// Expanded outside the namespace, which is why the list spells out fully qualified names. A new
// record needs both a describe_json and an entry in this list.
QMD_RUN_FORMATTING_COLORS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
