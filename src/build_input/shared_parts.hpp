// Runs of members that several records of the builder's input hold alike: held once here as parts,
// each read and written under its holder's own keys at their places in the holder's order.
#pragma once

#include <cstdint>
#include <optional>

namespace qmd::build_input {

// The box a rotated picture occupies, in px.
struct RotationBoundsIn {
  std::optional<double> width;
  std::optional<double> height;
  std::optional<double> offset_x;
  std::optional<double> offset_y;
  friend bool operator==(const RotationBoundsIn&, const RotationBoundsIn&) = default;
};

// How a picture is drawn, as a block and as a run.
struct PictureLookIn {
  std::optional<double> opacity;
  std::optional<double> rotation_deg;
  std::optional<bool> flip_h;
  std::optional<bool> flip_v;
  std::optional<RotationBoundsIn> rotation_bounds;
  friend bool operator==(const PictureLookIn&, const PictureLookIn&) = default;
};

// Where a drawing block stands in the document; `pm_start` and `pm_end` stand in for missing
// `doc_start` and `doc_end`.
struct DocRangeIn {
  std::optional<int64_t> doc_start;
  std::optional<int64_t> doc_end;
  std::optional<int64_t> pm_start;
  std::optional<int64_t> pm_end;
  friend bool operator==(const DocRangeIn&, const DocRangeIn&) = default;
};

}  // namespace qmd::build_input
