// The JSON descriptions of the records in docx_model/paragraph_parts.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/paragraph_parts.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Describes the records that paragraph formatting nests, one overload per record, each selected by
// the type of its tag. ParagraphFormatting reaches them through its tabs, spacingExplicit, frame,
// numPr and numPrFromStyle members, so a key changed here changes the JSON of every paragraph
// formatting that holds such a record.
template <std::same_as<json::type_tag<TabStop>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("TabStop",
      json::field(&R::position, "position"),
      json::field(&R::alignment, "alignment"),
      json::field(&R::leader, "leader"));
}

// Both flags are optional, so a side that was not recorded stays distinct from one recorded as
// false.
template <std::same_as<json::type_tag<SpacingExplicit>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("SpacingExplicit",
      json::field(&R::before, "before"),
      json::field(&R::after, "after"));
}

template <std::same_as<json::type_tag<ParagraphFrame>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The anchors and alignments are text while the sizes and offsets are numbers: hAnchor and
  // xAlign are strings, x is a double.
  return json::record<R>("ParagraphFrame",
      json::field(&R::width, "width"),
      json::field(&R::height, "height"),
      json::field(&R::h_anchor, "hAnchor"),
      json::field(&R::v_anchor, "vAnchor"),
      json::field(&R::x, "x"),
      json::field(&R::y, "y"),
      json::field(&R::x_align, "xAlign"),
      json::field(&R::y_align, "yAlign"),
      json::field(&R::wrap, "wrap"));
}

template <std::same_as<json::type_tag<NumberingProperties>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // numId 0 is a real value that takes the paragraph out of numbering, so it must not be treated
  // like an absent numId.
  return json::record<R>("NumberingProperties",
      json::field(&R::num_id, "numId"),
      json::field(&R::ilvl, "ilvl"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in block_formatting_json.cpp.
#define QMD_PARAGRAPH_PARTS_JSON_RECORDS(X) \
  X(::qmd::docx::TabStop) \
  X(::qmd::docx::SpacingExplicit) \
  X(::qmd::docx::ParagraphFrame) \
  X(::qmd::docx::NumberingProperties)
// A record added to this header needs an entry in the list as well as a describe_json overload,
// since the list is what declares its codec.
QMD_PARAGRAPH_PARTS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
