// Colour, shading, font and language records of run formatting. ColorValue and ShadingProperties are also held by
// paragraph, table, border, section and drawing records.
#pragma once

#include <optional>
#include <string>

#include "docx_model/boxed.hpp"

namespace qmd::docx {

// Since every member is optional, equality tells an unset value from a set one: `auto_` left empty
// differs from `auto_` holding false. The double members compare exactly, so two values that
// differ only by rounding are unequal.
struct ColorValue {
  std::optional<std::string> rgb;
  std::optional<std::string> theme_color;
  std::optional<std::string> theme_tint;
  std::optional<std::string> theme_shade;
  // The trailing underscore is needed because `auto` is a C++ keyword; the JSON key stays "auto".
  std::optional<bool> auto_;
  std::optional<double> luminance_modulation;
  std::optional<double> luminance_offset;
  std::optional<double> saturation_modulation;
  std::optional<double> alpha;
  friend bool operator==(const ColorValue&, const ColorValue&) = default;
};
QMD_BOX_MEMBERS_DECLARED(ColorValue);

// Both colours are boxed here, while UnderlineValue keeps its colour inline. `pattern` is a plain
// string, so the record itself restricts no value.
struct ShadingProperties {
  OptionalBox<ColorValue> color;
  OptionalBox<ColorValue> fill;
  std::optional<std::string> pattern;
  friend bool operator==(const ShadingProperties&, const ShadingProperties&) = default;
};
QMD_BOX_MEMBERS_DECLARED(ShadingProperties);

// A slot's name and its theme counterpart are separate members that can both be set; the record
// keeps both and does not choose between them.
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
QMD_BOX_MEMBERS_DECLARED(FontFamily);

struct RunLanguage {
  std::optional<std::string> latin;
  std::optional<std::string> east_asia;
  std::optional<std::string> bidi;
  friend bool operator==(const RunLanguage&, const RunLanguage&) = default;
};
QMD_BOX_MEMBERS_DECLARED(RunLanguage);

// `style` is the one member that is not optional, so a default-constructed value holds an empty
// style rather than an absent one.
struct UnderlineValue {
  std::string style;
  std::optional<ColorValue> color;
  friend bool operator==(const UnderlineValue&, const UnderlineValue&) = default;
};
QMD_BOX_MEMBERS_DECLARED(UnderlineValue);

}  // namespace qmd::docx
