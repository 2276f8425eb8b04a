// The w14 text effects of run properties: glow, shadow, reflection, glyph fill and glyph
// outline, grouped under TextModernEffects. Colours here are finished "#rrggbb" texts (theme
// colours are resolved when the package is read), unlike the ColorValue of the run's colour.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "docx_model/boxed.hpp"

namespace qmd::docx {

struct TextGlow {
  std::optional<std::string> color;
  std::optional<double> radius;  // CSS pixels
  friend bool operator==(const TextGlow&, const TextGlow&) = default;
};

struct TextShadow {
  std::optional<std::string> color;
  std::optional<double> blur_radius;  // CSS pixels
  std::optional<double> distance;     // CSS pixels
  std::optional<double> direction;    // degrees
  friend bool operator==(const TextShadow&, const TextShadow&) = default;
};

struct TextReflection {
  std::optional<double> blur_radius;    // CSS pixels
  std::optional<double> start_opacity;  // fraction
  std::optional<double> end_opacity;    // fraction
  std::optional<double> distance;       // CSS pixels
  std::optional<double> direction;      // degrees
  friend bool operator==(const TextReflection&, const TextReflection&) = default;
};

struct TextGradientStop {
  std::optional<double> position;  // fraction along the gradient
  std::optional<std::string> color;
  friend bool operator==(const TextGradientStop&, const TextGradientStop&) = default;
};

// "kind" is an ordinary member, not a tag: a fill may hold members its kind does not use.
struct TextFill {
  std::optional<std::string> kind;
  std::optional<std::string> color;
  std::optional<double> angle;  // degrees
  std::optional<std::vector<TextGradientStop>> stops;
  friend bool operator==(const TextFill&, const TextFill&) = default;
};

struct TextOutline {
  std::optional<std::string> color;
  std::optional<double> width;  // CSS pixels
  std::optional<std::string> dash;
  std::optional<bool> no_fill;
  friend bool operator==(const TextOutline&, const TextOutline&) = default;
};

struct TextModernEffects {
  std::optional<TextGlow> glow;
  std::optional<TextShadow> shadow;
  std::optional<TextReflection> reflection;
  std::optional<TextFill> text_fill;
  std::optional<TextOutline> text_outline;
  friend bool operator==(const TextModernEffects&, const TextModernEffects&) = default;
};
QMD_BOX_MEMBERS_DECLARED(TextModernEffects);

}  // namespace qmd::docx
