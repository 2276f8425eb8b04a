// The JSON descriptions of the records in docx_model/run_formatting_colors.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/run_formatting_colors.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<ColorValue>> Tag>
auto describe_json(Tag) {
  return json::record<ColorValue>("ColorValue",
      json::field(&ColorValue::rgb, "rgb"),
      json::field(&ColorValue::theme_color, "themeColor"),
      json::field(&ColorValue::theme_tint, "themeTint"),
      json::field(&ColorValue::theme_shade, "themeShade"),
      json::field(&ColorValue::auto_, "auto"),
      json::field(&ColorValue::luminance_modulation, "luminanceModulation"),
      json::field(&ColorValue::luminance_offset, "luminanceOffset"),
      json::field(&ColorValue::saturation_modulation, "saturationModulation"),
      json::field(&ColorValue::alpha, "alpha"));
}

template <std::same_as<json::type_tag<ShadingProperties>> Tag>
auto describe_json(Tag) {
  return json::record<ShadingProperties>("ShadingProperties",
      json::field(&ShadingProperties::color, "color"),
      json::field(&ShadingProperties::fill, "fill"),
      json::field(&ShadingProperties::pattern, "pattern"));
}

template <std::same_as<json::type_tag<FontFamily>> Tag>
auto describe_json(Tag) {
  return json::record<FontFamily>("FontFamily",
      json::field(&FontFamily::ascii, "ascii"),
      json::field(&FontFamily::h_ansi, "hAnsi"),
      json::field(&FontFamily::east_asia, "eastAsia"),
      json::field(&FontFamily::cs, "cs"),
      json::field(&FontFamily::ascii_theme, "asciiTheme"),
      json::field(&FontFamily::h_ansi_theme, "hAnsiTheme"),
      json::field(&FontFamily::east_asia_theme, "eastAsiaTheme"),
      json::field(&FontFamily::cs_theme, "csTheme"),
      json::field(&FontFamily::hint, "hint"));
}

template <std::same_as<json::type_tag<RunLanguage>> Tag>
auto describe_json(Tag) {
  return json::record<RunLanguage>("RunLanguage",
      json::field(&RunLanguage::latin, "latin"),
      json::field(&RunLanguage::east_asia, "eastAsia"),
      json::field(&RunLanguage::bidi, "bidi"));
}

template <std::same_as<json::type_tag<UnderlineValue>> Tag>
auto describe_json(Tag) {
  return json::record<UnderlineValue>("UnderlineValue",
      json::field(&UnderlineValue::style, "style"),
      json::field(&UnderlineValue::color, "color"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in formatting_json.cpp.
#define QMD_RUN_FORMATTING_COLORS_JSON_RECORDS(X) \
  X(::qmd::docx::ColorValue) \
  X(::qmd::docx::ShadingProperties) \
  X(::qmd::docx::FontFamily) \
  X(::qmd::docx::RunLanguage) \
  X(::qmd::docx::UnderlineValue)
QMD_RUN_FORMATTING_COLORS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
