// The w14 text effects of run properties: glow, shadow, reflection, glyph fill and glyph
// outline, grouped under TextModernEffects. Colours here are finished "#rrggbb" texts (theme
// colours are resolved when the package is read), unlike the ColorValue of the run's colour.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace qmd::docx {

namespace json = qmd::json;

struct TextGlow {
  std::optional<std::string> color;
  std::optional<double> radius;  // CSS pixels
  friend bool operator==(const TextGlow&, const TextGlow&) = default;
};

inline auto describe_json(json::type_tag<TextGlow>) {
  return json::record<TextGlow>("TextGlow",
      json::field(&TextGlow::color, "color"),
      json::field(&TextGlow::radius, "radius"));
}

struct TextShadow {
  std::optional<std::string> color;
  std::optional<double> blur_radius;  // CSS pixels
  std::optional<double> distance;     // CSS pixels
  std::optional<double> direction;    // degrees
  friend bool operator==(const TextShadow&, const TextShadow&) = default;
};

inline auto describe_json(json::type_tag<TextShadow>) {
  return json::record<TextShadow>("TextShadow",
      json::field(&TextShadow::color, "color"),
      json::field(&TextShadow::blur_radius, "blurRadius"),
      json::field(&TextShadow::distance, "distance"),
      json::field(&TextShadow::direction, "direction"));
}

struct TextReflection {
  std::optional<double> blur_radius;    // CSS pixels
  std::optional<double> start_opacity;  // fraction
  std::optional<double> end_opacity;    // fraction
  std::optional<double> distance;       // CSS pixels
  std::optional<double> direction;      // degrees
  friend bool operator==(const TextReflection&, const TextReflection&) = default;
};

inline auto describe_json(json::type_tag<TextReflection>) {
  return json::record<TextReflection>("TextReflection",
      json::field(&TextReflection::blur_radius, "blurRadius"),
      json::field(&TextReflection::start_opacity, "startOpacity"),
      json::field(&TextReflection::end_opacity, "endOpacity"),
      json::field(&TextReflection::distance, "distance"),
      json::field(&TextReflection::direction, "direction"));
}

struct TextGradientStop {
  std::optional<double> position;  // fraction along the gradient
  std::optional<std::string> color;
  friend bool operator==(const TextGradientStop&, const TextGradientStop&) = default;
};

inline auto describe_json(json::type_tag<TextGradientStop>) {
  return json::record<TextGradientStop>("TextGradientStop",
      json::field(&TextGradientStop::position, "position"),
      json::field(&TextGradientStop::color, "color"));
}

// "kind" is an ordinary member, not a tag: a fill may hold members its kind does not use.
struct TextFill {
  std::optional<std::string> kind;
  std::optional<std::string> color;
  std::optional<double> angle;  // degrees
  std::optional<std::vector<TextGradientStop>> stops;
  friend bool operator==(const TextFill&, const TextFill&) = default;
};

inline auto describe_json(json::type_tag<TextFill>) {
  return json::record<TextFill>("TextFill",
      json::field(&TextFill::kind, "kind"),
      json::field(&TextFill::color, "color"),
      json::field(&TextFill::angle, "angle"),
      json::field(&TextFill::stops, "stops"));
}

struct TextOutline {
  std::optional<std::string> color;
  std::optional<double> width;  // CSS pixels
  std::optional<std::string> dash;
  std::optional<bool> no_fill;
  friend bool operator==(const TextOutline&, const TextOutline&) = default;
};

inline auto describe_json(json::type_tag<TextOutline>) {
  return json::record<TextOutline>("TextOutline",
      json::field(&TextOutline::color, "color"),
      json::field(&TextOutline::width, "width"),
      json::field(&TextOutline::dash, "dash"),
      json::field(&TextOutline::no_fill, "noFill"));
}

struct TextModernEffects {
  std::optional<TextGlow> glow;
  std::optional<TextShadow> shadow;
  std::optional<TextReflection> reflection;
  std::optional<TextFill> text_fill;
  std::optional<TextOutline> text_outline;
  friend bool operator==(const TextModernEffects&, const TextModernEffects&) = default;
};

inline auto describe_json(json::type_tag<TextModernEffects>) {
  return json::record<TextModernEffects>("TextModernEffects",
      json::field(&TextModernEffects::glow, "glow"),
      json::field(&TextModernEffects::shadow, "shadow"),
      json::field(&TextModernEffects::reflection, "reflection"),
      json::field(&TextModernEffects::text_fill, "textFill"),
      json::field(&TextModernEffects::text_outline, "textOutline"));
}

// The position of a member key of TextModernEffects (5 for any other key).
inline size_t match_modern_effects_key(std::string_view key) {
  return json::description_of<TextModernEffects>().match(key);
}

}  // namespace qmd::docx
