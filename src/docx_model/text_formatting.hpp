// TextFormatting: the formatting of a run as a w:rPr states it, every field optional. It applies
// no inheritance and no defaults: an absent field means this record does not set the property.
// Numbers stay in the file format's own units (half-points, twentieths of a point, percent).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "docx_model/boxed.hpp"
#include "docx_model/run_formatting_colors.hpp"
#include "docx_model/text_effects.hpp"
#include "json/record.hpp"

namespace qmd::docx {

struct TextFormatting {
  std::optional<bool> bold;
  std::optional<bool> bold_cs;
  std::optional<bool> italic;
  std::optional<bool> italic_cs;
  OptionalBox<UnderlineValue> underline;
  std::optional<bool> strike;
  std::optional<bool> double_strike;
  std::optional<std::string> vert_align;
  std::optional<bool> small_caps;
  std::optional<bool> all_caps;
  std::optional<bool> hidden;
  OptionalBox<ColorValue> color;
  std::optional<std::string> highlight;
  OptionalBox<ShadingProperties> shading;
  std::optional<double> font_size;     // half-points
  std::optional<double> font_size_cs;  // half-points
  OptionalBox<FontFamily> font_family;
  OptionalBox<RunLanguage> language;
  std::optional<double> spacing;   // twentieths of a point
  std::optional<double> position;  // half-points
  std::optional<double> scale;     // percent
  std::optional<double> kerning;   // half-points
  std::optional<std::string> effect;
  std::optional<std::string> emphasis_mark;
  std::optional<bool> emboss;
  std::optional<bool> imprint;
  std::optional<bool> outline;  // the plain run switch; the modern outline is in modern_effects
  std::optional<bool> shadow;   // likewise
  OptionalBox<TextModernEffects> modern_effects;
  std::optional<bool> rtl;
  std::optional<bool> cs;
  std::optional<bool> snap_to_grid;
  std::optional<std::string> style_id;
  friend bool operator==(const TextFormatting&, const TextFormatting&) = default;
};

inline auto describe_json(json::type_tag<TextFormatting>) {
  using F = TextFormatting;
  return json::record<F>("TextFormatting",
      json::field(&F::bold, "bold"),
      json::field(&F::bold_cs, "boldCs"),
      json::field(&F::italic, "italic"),
      json::field(&F::italic_cs, "italicCs"),
      json::field(&F::underline, "underline"),
      json::field(&F::strike, "strike"),
      json::field(&F::double_strike, "doubleStrike"),
      json::field(&F::vert_align, "vertAlign"),
      json::field(&F::small_caps, "smallCaps"),
      json::field(&F::all_caps, "allCaps"),
      json::field(&F::hidden, "hidden"),
      json::field(&F::color, "color"),
      json::field(&F::highlight, "highlight"),
      json::field(&F::shading, "shading"),
      json::field(&F::font_size, "fontSize"),
      json::field(&F::font_size_cs, "fontSizeCs"),
      json::field(&F::font_family, "fontFamily"),
      json::field(&F::language, "language"),
      json::field(&F::spacing, "spacing"),
      json::field(&F::position, "position"),
      json::field(&F::scale, "scale"),
      json::field(&F::kerning, "kerning"),
      json::field(&F::effect, "effect"),
      json::field(&F::emphasis_mark, "emphasisMark"),
      json::field(&F::emboss, "emboss"),
      json::field(&F::imprint, "imprint"),
      json::field(&F::outline, "outline"),
      json::field(&F::shadow, "shadow"),
      json::field(&F::modern_effects, "modernEffects"),
      json::field(&F::rtl, "rtl"),
      json::field(&F::cs, "cs"),
      json::field(&F::snap_to_grid, "snapToGrid"),
      json::field(&F::style_id, "styleId"));
}

// The position of a member key in declaration order (33 for any other key).
inline size_t match_text_formatting_key(std::string_view key) {
  return json::description_of<TextFormatting>().match(key);
}

}  // namespace qmd::docx

// Their codecs are lowered once, in formatting_json.cpp.
#define QMD_TEXT_FORMATTING_JSON_RECORDS(X) \
  X(::qmd::docx::TextFormatting)
QMD_TEXT_FORMATTING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
