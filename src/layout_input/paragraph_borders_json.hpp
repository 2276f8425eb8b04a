// The JSON descriptions of the records in layout_input/paragraph_borders.hpp: included only where
// their JSON forms are written or read. The build input reads the same descriptions.
#pragma once

#include "json/record.hpp"
#include "layout_input/paragraph_borders.hpp"

namespace qmd::layout {

template <std::same_as<json::type_tag<BorderStyle>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("BorderStyle",
      json::field(&R::color, "color"),
      json::field(&R::style, "style"),
      json::field(&R::width, "width"),
      json::field(&R::space, "space"));
}

template <std::same_as<json::type_tag<ParagraphBorders>> Tag>
constexpr auto describe_json(Tag) {
  using B = json::described_t<Tag>;
  return json::record<B>("ParagraphBorders",
      json::field(&B::top, kParagraphBorderKeys[0]),
      json::field(&B::bottom, kParagraphBorderKeys[1]),
      json::field(&B::left, kParagraphBorderKeys[2]),
      json::field(&B::right, kParagraphBorderKeys[3]),
      json::field(&B::between, kParagraphBorderKeys[4]),
      json::field(&B::bar, kParagraphBorderKeys[5]));
}

// A rule is always written whole: a width that is none stands as null.
template <std::same_as<json::type_tag<HorizontalRule>> Tag>
constexpr auto describe_json(Tag) {
  using H = json::described_t<Tag>;
  return json::record<H>("HorizontalRule",
      json::field(&H::width, "width").null_when_absent(),
      json::field(&H::width_percent, "widthPercent").null_when_absent(),
      json::field(&H::height, "height"),
      json::field(&H::alignment, "alignment"),
      json::field(&H::no_shade, "noShade"),
      json::field(&H::color, "color"),
      json::field(&H::pm_start, "pmStart"),
      json::field(&H::pm_end, "pmEnd"));
}

}  // namespace qmd::layout

// Their codecs are lowered once, in paragraph_borders_json.cpp.
#define QMD_PARAGRAPH_BORDERS_JSON_RECORDS(X) \
  X(::qmd::layout::BorderStyle)               \
  X(::qmd::layout::ParagraphBorders)          \
  X(::qmd::layout::HorizontalRule)
QMD_PARAGRAPH_BORDERS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
