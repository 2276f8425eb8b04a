// The small records of the drawing blocks in the builder's input: a shape's turn and mirroring,
// fill and stroke, a picture's crop and a text box's inner margins. The readers test JSON types
// only; the painters and the rasteriser give the strings and numbers their meaning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/value.hpp"

namespace qmd::build_input {

// No member at all (none, not a record of three nones) means no turn and no mirroring.
struct ShapeTransformIn {
  std::optional<double> rotation;  // degrees clockwise about the box's centre, as given
  std::optional<bool> flip_h;
  std::optional<bool> flip_v;
  friend bool operator==(const ShapeTransformIn&, const ShapeTransformIn&) = default;
};

// The fill as the caller wrote it in the layout input; `type` becomes the fill paint's kind,
// `gradient_angle` its angle and `gradient_stops` its stops.
struct ShapeFillIn {
  std::optional<std::string> type;
  std::optional<std::string> color;
  std::optional<std::string> gradient_type;
  std::optional<double> gradient_angle;
  std::vector<json::Value> gradient_stops;  // each held as given, null included
  std::optional<std::string> pattern_preset;
  std::optional<std::string> foreground_color;
  std::optional<std::string> background_color;
  std::optional<std::string> picture_rel_id;
  std::optional<std::string> picture_src;
  std::optional<json::Value> picture_src_rect;
  std::optional<std::string> picture_fill_mode;
  std::optional<json::Value> picture_tile;
  std::optional<json::Value> picture_stretch_rect;
  std::optional<double> picture_opacity;
  std::optional<uint64_t> theme_ref_index;
  friend bool operator==(const ShapeFillIn&, const ShapeFillIn&) = default;
};

struct ShapeStrokeIn {
  std::optional<std::string> color;
  std::optional<double> width;  // px
  std::optional<std::string> dash;
  std::optional<std::string> compound;
  std::optional<std::string> alignment;
  std::optional<std::string> cap;
  std::optional<std::string> join;
  std::optional<double> miter_limit;
  std::vector<double> custom_dash;  // multiples of the width; a non-empty list wins over `dash`
  std::optional<json::Value> head_end;
  std::optional<json::Value> tail_end;
  friend bool operator==(const ShapeStrokeIn&, const ShapeStrokeIn&) = default;
};

// Amounts cut from each edge of a picture, in the units of the display list's crop; none cuts 0.
struct CropIn {
  std::optional<double> top;
  std::optional<double> right;
  std::optional<double> bottom;
  std::optional<double> left;
  friend bool operator==(const CropIn&, const CropIn&) = default;
};

// Declared top, bottom, left, right: the array form follows this order, not the order in which
// the encoder writes the object's keys (top, right, bottom, left).
struct TextBoxMarginsIn {
  double top = 0;
  double bottom = 0;
  double left = 0;
  double right = 0;
  friend bool operator==(const TextBoxMarginsIn&, const TextBoxMarginsIn&) = default;
};

}  // namespace qmd::build_input
