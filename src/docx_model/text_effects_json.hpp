// The JSON descriptions of the records in docx_model/text_effects.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/text_effects.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// These overloads mirror the structs member for member. A member added to a struct does not reach
// its JSON description until a json::field line is added too, although the defaulted operator==
// picks it up at once.
template <std::same_as<json::type_tag<TextGlow>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("TextGlow",
      json::field(&R::color, "color"),
      json::field(&R::radius, "radius"));
}

template <std::same_as<json::type_tag<TextShadow>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The numbers are described in the units the struct holds, CSS pixels for blurRadius and
  // distance and degrees for direction, so the JSON keys carry no unit of their own.
  return json::record<R>("TextShadow",
      json::field(&R::color, "color"),
      json::field(&R::blur_radius, "blurRadius"),
      json::field(&R::distance, "distance"),
      json::field(&R::direction, "direction"));
}

template <std::same_as<json::type_tag<TextReflection>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("TextReflection",
      json::field(&R::blur_radius, "blurRadius"),
      json::field(&R::start_opacity, "startOpacity"),
      json::field(&R::end_opacity, "endOpacity"),
      json::field(&R::distance, "distance"),
      json::field(&R::direction, "direction"));
}

template <std::same_as<json::type_tag<TextGradientStop>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // A stop holds its own position, and both members are optional. Stops stay in the order of the
  // vector in TextFill; no sorting by position takes place here.
  return json::record<R>("TextGradientStop",
      json::field(&R::position, "position"),
      json::field(&R::color, "color"));
}

template <std::same_as<json::type_tag<TextFill>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // One flat description serves every kind of fill, so "kind" selects nothing here. stops is an
  // optional vector, which keeps an absent list distinct from an empty one.
  return json::record<R>("TextFill",
      json::field(&R::kind, "kind"),
      json::field(&R::color, "color"),
      json::field(&R::angle, "angle"),
      json::field(&R::stops, "stops"));
}

template <std::same_as<json::type_tag<TextOutline>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // noFill is a separate flag, so an outline may state it together with a colour or a width.
  return json::record<R>("TextOutline",
      json::field(&R::color, "color"),
      json::field(&R::width, "width"),
      json::field(&R::dash, "dash"),
      json::field(&R::no_fill, "noFill"));
}

template <std::same_as<json::type_tag<TextModernEffects>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The order of these lines matches the struct: glow is position 0, textFill 3 and textOutline 4.
  // match_modern_effects_key reports such positions and uses 5 for an unknown key, so inserting a
  // member shifts the numbers its callers see.
  return json::record<R>("TextModernEffects",
      json::field(&R::glow, "glow"),
      json::field(&R::shadow, "shadow"),
      json::field(&R::reflection, "reflection"),
      json::field(&R::text_fill, "textFill"),
      json::field(&R::text_outline, "textOutline"));
}

// The position of a member key of TextModernEffects (5 for any other key), defined beside the codec.
size_t match_modern_effects_key(std::string_view key);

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
// The list has one entry for each describe_json overload above, with the parts ahead of
// TextModernEffects, which groups them.
QMD_TEXT_EFFECTS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
