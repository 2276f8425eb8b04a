// The small records that paragraph formatting holds: tab stops, which spacing
// a paragraph sets itself, text frames and the numbering reference.
#pragma once

#include <optional>
#include <string>

#include "json/record.hpp"

namespace qmd::docx {

namespace json = qmd::json;

struct TabStop {
  double position = 0;  // twips
  std::string alignment;
  std::optional<std::string> leader;
  friend bool operator==(const TabStop&, const TabStop&) = default;
};

inline auto describe_json(json::type_tag<TabStop>) {
  return json::record<TabStop>("TabStop",
      json::field(&TabStop::position, "position"),
      json::field(&TabStop::alignment, "alignment"),
      json::field(&TabStop::leader, "leader"));
}

// Which of the spacing before and after a paragraph sets in its own properties.
struct SpacingExplicit {
  std::optional<bool> before;
  std::optional<bool> after;
  friend bool operator==(const SpacingExplicit&, const SpacingExplicit&) = default;
};

inline auto describe_json(json::type_tag<SpacingExplicit>) {
  return json::record<SpacingExplicit>("SpacingExplicit",
      json::field(&SpacingExplicit::before, "before"),
      json::field(&SpacingExplicit::after, "after"));
}

struct ParagraphFrame {
  std::optional<double> width;
  std::optional<double> height;
  std::optional<std::string> h_anchor;
  std::optional<std::string> v_anchor;
  std::optional<double> x;
  std::optional<double> y;
  std::optional<std::string> x_align;
  std::optional<std::string> y_align;
  std::optional<std::string> wrap;
  friend bool operator==(const ParagraphFrame&, const ParagraphFrame&) = default;
};

inline auto describe_json(json::type_tag<ParagraphFrame>) {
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

// A paragraph's reference into the numbering definitions.
struct NumberingProperties {
  std::optional<double> num_id;  // 0 takes the paragraph out of numbering
  std::optional<double> ilvl;
  friend bool operator==(const NumberingProperties&, const NumberingProperties&) = default;
};

inline auto describe_json(json::type_tag<NumberingProperties>) {
  return json::record<NumberingProperties>("NumberingProperties",
      json::field(&NumberingProperties::num_id, "numId"),
      json::field(&NumberingProperties::ilvl, "ilvl"));
}

}  // namespace qmd::docx
