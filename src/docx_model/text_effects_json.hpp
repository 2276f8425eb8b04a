// The JSON descriptions of the records in docx_model/text_effects.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/text_effects.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<TextGlow>> Tag>
auto describe_json(Tag) {
  return json::record<TextGlow>("TextGlow",
      json::field(&TextGlow::color, "color"),
      json::field(&TextGlow::radius, "radius"));
}

template <std::same_as<json::type_tag<TextShadow>> Tag>
auto describe_json(Tag) {
  return json::record<TextShadow>("TextShadow",
      json::field(&TextShadow::color, "color"),
      json::field(&TextShadow::blur_radius, "blurRadius"),
      json::field(&TextShadow::distance, "distance"),
      json::field(&TextShadow::direction, "direction"));
}

template <std::same_as<json::type_tag<TextReflection>> Tag>
auto describe_json(Tag) {
  return json::record<TextReflection>("TextReflection",
      json::field(&TextReflection::blur_radius, "blurRadius"),
      json::field(&TextReflection::start_opacity, "startOpacity"),
      json::field(&TextReflection::end_opacity, "endOpacity"),
      json::field(&TextReflection::distance, "distance"),
      json::field(&TextReflection::direction, "direction"));
}

template <std::same_as<json::type_tag<TextGradientStop>> Tag>
auto describe_json(Tag) {
  return json::record<TextGradientStop>("TextGradientStop",
      json::field(&TextGradientStop::position, "position"),
      json::field(&TextGradientStop::color, "color"));
}

template <std::same_as<json::type_tag<TextFill>> Tag>
auto describe_json(Tag) {
  return json::record<TextFill>("TextFill",
      json::field(&TextFill::kind, "kind"),
      json::field(&TextFill::color, "color"),
      json::field(&TextFill::angle, "angle"),
      json::field(&TextFill::stops, "stops"));
}

template <std::same_as<json::type_tag<TextOutline>> Tag>
auto describe_json(Tag) {
  return json::record<TextOutline>("TextOutline",
      json::field(&TextOutline::color, "color"),
      json::field(&TextOutline::width, "width"),
      json::field(&TextOutline::dash, "dash"),
      json::field(&TextOutline::no_fill, "noFill"));
}

template <std::same_as<json::type_tag<TextModernEffects>> Tag>
auto describe_json(Tag) {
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

// Their codecs are lowered once, in formatting_json.cpp.
#define QMD_TEXT_EFFECTS_JSON_RECORDS(X) \
  X(::qmd::docx::TextGlow) \
  X(::qmd::docx::TextShadow) \
  X(::qmd::docx::TextReflection) \
  X(::qmd::docx::TextGradientStop) \
  X(::qmd::docx::TextFill) \
  X(::qmd::docx::TextOutline) \
  X(::qmd::docx::TextModernEffects)
QMD_TEXT_EFFECTS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
