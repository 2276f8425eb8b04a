// Colour, shading, font and language records of run formatting, with their
// JSON descriptions. ColorValue and ShadingProperties are also held by
// paragraph, table, border, section and drawing records.
#pragma once

#include <optional>
#include <string>

#include "json/record.hpp"

namespace qmd::docx {

namespace json = qmd::json;

struct ColorValue {
  std::optional<std::string> rgb;
  std::optional<std::string> theme_color;
  std::optional<std::string> theme_tint;
  std::optional<std::string> theme_shade;
  std::optional<bool> auto_;
  std::optional<double> luminance_modulation;
  std::optional<double> luminance_offset;
  std::optional<double> saturation_modulation;
  std::optional<double> alpha;
  friend bool operator==(const ColorValue&, const ColorValue&) = default;
};

inline auto describe_json(json::type_tag<ColorValue>) {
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

struct ShadingProperties {
  std::optional<ColorValue> color;
  std::optional<ColorValue> fill;
  std::optional<std::string> pattern;
  friend bool operator==(const ShadingProperties&, const ShadingProperties&) = default;
};

inline auto describe_json(json::type_tag<ShadingProperties>) {
  return json::record<ShadingProperties>("ShadingProperties",
      json::field(&ShadingProperties::color, "color"),
      json::field(&ShadingProperties::fill, "fill"),
      json::field(&ShadingProperties::pattern, "pattern"));
}

struct FontFamily {
  std::optional<std::string> ascii;
  std::optional<std::string> h_ansi;
  std::optional<std::string> east_asia;
  std::optional<std::string> cs;
  std::optional<std::string> ascii_theme;
  std::optional<std::string> h_ansi_theme;
  std::optional<std::string> east_asia_theme;
  std::optional<std::string> cs_theme;
  std::optional<std::string> hint;
  friend bool operator==(const FontFamily&, const FontFamily&) = default;
};

inline auto describe_json(json::type_tag<FontFamily>) {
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

struct RunLanguage {
  std::optional<std::string> latin;
  std::optional<std::string> east_asia;
  std::optional<std::string> bidi;
  friend bool operator==(const RunLanguage&, const RunLanguage&) = default;
};

inline auto describe_json(json::type_tag<RunLanguage>) {
  return json::record<RunLanguage>("RunLanguage",
      json::field(&RunLanguage::latin, "latin"),
      json::field(&RunLanguage::east_asia, "eastAsia"),
      json::field(&RunLanguage::bidi, "bidi"));
}

struct UnderlineValue {
  std::string style;
  std::optional<ColorValue> color;
  friend bool operator==(const UnderlineValue&, const UnderlineValue&) = default;
};

inline auto describe_json(json::type_tag<UnderlineValue>) {
  return json::record<UnderlineValue>("UnderlineValue",
      json::field(&UnderlineValue::style, "style"),
      json::field(&UnderlineValue::color, "color"));
}

}  // namespace qmd::docx
