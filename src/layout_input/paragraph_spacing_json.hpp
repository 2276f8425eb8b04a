// The JSON descriptions of the records in layout_input/paragraph_spacing.hpp: included only where
// their JSON forms are written or read.
#pragma once

#include "json/record.hpp"
#include "layout_input/paragraph_spacing.hpp"

namespace qmd::layout {

// No field of these records is required, yet the array forms need every value, null standing for
// none.
template <std::same_as<json::type_tag<ParagraphSpacing>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  return json::record<S>("ParagraphSpacing",
      json::field(&S::before_lines, "beforeLines"),
      json::field(&S::after_lines, "afterLines"),
      json::field(&S::before, "before"),
      json::field(&S::after, "after"),
      json::field(&S::line, "line"),
      json::field(&S::line_unit, "lineUnit"),
      json::field(&S::line_rule, "lineRule"));
}

template <std::same_as<json::type_tag<SpacingExplicit>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("SpacingExplicit",
      json::field(&R::before, "before"),
      json::field(&R::after, "after"));
}

template <std::same_as<json::type_tag<ParagraphIndent>> Tag>
constexpr auto describe_json(Tag) {
  using I = json::described_t<Tag>;
  return json::record<I>("ParagraphIndent",
      json::field(&I::left, "left"),
      json::field(&I::right, "right"),
      json::field(&I::first_line, "firstLine"),
      json::field(&I::hanging, "hanging"));
}

template <std::same_as<json::type_tag<ListNumPr>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ListNumPr",
      json::field(&R::num_id, "numId"),
      json::field(&R::ilvl, "ilvl"));
}

template <std::same_as<json::type_tag<TabStop>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("TabStop",
      json::field(&R::val, "val"),
      json::field(&R::pos, "pos"),
      json::field(&R::leader, "leader"));
}

}  // namespace qmd::layout

// Their codecs are lowered once, in paragraph_spacing_json.cpp.
#define QMD_PARAGRAPH_SPACING_JSON_RECORDS(X) \
  X(::qmd::layout::ParagraphSpacing)          \
  X(::qmd::layout::SpacingExplicit)           \
  X(::qmd::layout::ParagraphIndent)           \
  X(::qmd::layout::ListNumPr)                 \
  X(::qmd::layout::TabStop)
QMD_PARAGRAPH_SPACING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
