// The JSON descriptions of the records in docx_model/paragraph_parts.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/paragraph_parts.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<TabStop>> Tag>
auto describe_json(Tag) {
  return json::record<TabStop>("TabStop",
      json::field(&TabStop::position, "position"),
      json::field(&TabStop::alignment, "alignment"),
      json::field(&TabStop::leader, "leader"));
}

template <std::same_as<json::type_tag<SpacingExplicit>> Tag>
auto describe_json(Tag) {
  return json::record<SpacingExplicit>("SpacingExplicit",
      json::field(&SpacingExplicit::before, "before"),
      json::field(&SpacingExplicit::after, "after"));
}

template <std::same_as<json::type_tag<ParagraphFrame>> Tag>
auto describe_json(Tag) {
  return json::record<ParagraphFrame>("ParagraphFrame",
      json::field(&ParagraphFrame::width, "width"),
      json::field(&ParagraphFrame::height, "height"),
      json::field(&ParagraphFrame::h_anchor, "hAnchor"),
      json::field(&ParagraphFrame::v_anchor, "vAnchor"),
      json::field(&ParagraphFrame::x, "x"),
      json::field(&ParagraphFrame::y, "y"),
      json::field(&ParagraphFrame::x_align, "xAlign"),
      json::field(&ParagraphFrame::y_align, "yAlign"),
      json::field(&ParagraphFrame::wrap, "wrap"));
}

template <std::same_as<json::type_tag<NumberingProperties>> Tag>
auto describe_json(Tag) {
  return json::record<NumberingProperties>("NumberingProperties",
      json::field(&NumberingProperties::num_id, "numId"),
      json::field(&NumberingProperties::ilvl, "ilvl"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in block_formatting_json.cpp.
#define QMD_PARAGRAPH_PARTS_JSON_RECORDS(X) \
  X(::qmd::docx::TabStop) \
  X(::qmd::docx::SpacingExplicit) \
  X(::qmd::docx::ParagraphFrame) \
  X(::qmd::docx::NumberingProperties)
QMD_PARAGRAPH_PARTS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
