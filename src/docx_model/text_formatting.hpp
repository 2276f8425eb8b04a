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
#include "base/special_members.hpp"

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
  QMD_RECORD_MEMBERS_DECLARED(TextFormatting);
};
QMD_BOX_MEMBERS_DECLARED(TextFormatting);

}  // namespace qmd::docx

