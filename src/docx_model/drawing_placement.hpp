// Where a drawing stands: its extent, the anchor position of a floating one and how text wraps
// around it. Charts hold them for the drawing that places the chart in the text.
//
// Texts are kept as given: the value sets noted below are what the drawing readers produce, not
// what the JSON reader checks. Lengths are EMU.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qmd::docx {

struct ImageSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// The simple position of an anchor: the same shape as ImageWrapPoint, kept a type of its own.
struct OptionalPoint {
  std::optional<double> x;
  std::optional<double> y;
  friend bool operator==(const OptionalPoint&, const OptionalPoint&) = default;
};

struct PositionAxis {
  std::string relative_to;  // "column", "paragraph", "page", "margin", ... as written
  std::optional<std::string> alignment;
  std::optional<double> pos_offset;
  std::optional<double> offset;  // the VML offset; DrawingML positions leave it absent
  friend bool operator==(const PositionAxis&, const PositionAxis&) = default;
};

struct ImagePosition {
  std::optional<bool> use_simple_pos;
  std::optional<OptionalPoint> simple_pos;
  std::optional<double> relative_height;
  std::optional<bool> behind_doc;
  std::optional<bool> hidden;
  std::optional<bool> locked;
  PositionAxis horizontal;
  PositionAxis vertical;
  friend bool operator==(const ImagePosition&, const ImagePosition&) = default;
};

struct ImageWrapPoint {
  std::optional<double> x;
  std::optional<double> y;
  friend bool operator==(const ImageWrapPoint&, const ImageWrapPoint&) = default;
};

struct ImageWrap {
  std::string type;  // "inline", "square", "tight", "through", "topAndBottom", "inFront", "behind"
  std::optional<std::string> wrap_text;
  std::optional<double> dist_t;
  std::optional<double> dist_b;
  std::optional<double> dist_l;
  std::optional<double> dist_r;
  std::optional<std::vector<ImageWrapPoint>> polygon;
  friend bool operator==(const ImageWrap&, const ImageWrap&) = default;
};

}  // namespace qmd::docx
