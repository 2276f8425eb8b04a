// The small records that paragraph formatting holds: tab stops, which spacing
// a paragraph sets itself, text frames and the numbering reference.
#pragma once

#include <optional>
#include <string>

#include "docx_model/boxed.hpp"

namespace qmd::docx {

struct TabStop {
  double position = 0;  // twips
  std::string alignment;
  std::optional<std::string> leader;
  friend bool operator==(const TabStop&, const TabStop&) = default;
};

// Which of the spacing before and after a paragraph sets in its own properties.
struct SpacingExplicit {
  std::optional<bool> before;
  std::optional<bool> after;
  friend bool operator==(const SpacingExplicit&, const SpacingExplicit&) = default;
};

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
QMD_BOX_MEMBERS_DECLARED(ParagraphFrame);

// A paragraph's reference into the numbering definitions.
struct NumberingProperties {
  std::optional<double> num_id;  // 0 takes the paragraph out of numbering
  std::optional<double> ilvl;
  friend bool operator==(const NumberingProperties&, const NumberingProperties&) = default;
};

}  // namespace qmd::docx
