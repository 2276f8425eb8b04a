// The image and chart blocks the caller measured, and where a floating object sits: its anchor,
// its anchored position and the position on each axis. Wrap kinds, alignments and frames are the
// caller's text; JSON values (crop, rotation bounds, the simple position, the chart) are held
// without a look inside.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/boxed.hpp"
#include "json/value.hpp"
#include "layout_input/block_parts.hpp"
#include "layout_input/table_borders.hpp"

namespace qmd::layout {

struct AxisPosition {
  std::optional<std::string> align;
  std::optional<double> pos_offset;
  std::optional<std::string> relative_to;
  friend bool operator==(const AxisPosition&, const AxisPosition&) = default;
};

// The anchored position that images, shapes, charts, text boxes and image runs share; the same
// record stands in the display-list builder's input.
struct ImageRunPosition {
  std::optional<AxisPosition> horizontal;
  std::optional<AxisPosition> vertical;
  std::optional<bool> use_simple_pos;
  std::optional<json::Value> simple_pos;
  std::optional<uint64_t> relative_height;
  std::optional<bool> behind_doc;
  friend bool operator==(const ImageRunPosition&, const ImageRunPosition&) = default;
};

struct ImageAnchor {
  std::optional<bool> is_anchored;
  std::optional<double> offset_h;
  std::optional<double> offset_v;
  std::optional<bool> behind_doc;
  std::optional<ImageRunPosition> position;
  std::optional<uint64_t> relative_height;
  std::optional<bool> allow_overlap;
  std::optional<bool> layout_in_cell;
  std::optional<std::string> wrap_type;
  std::optional<std::string> wrap_text;
  std::optional<std::vector<json::Value>> wrap_polygon;
  friend bool operator==(const ImageAnchor&, const ImageAnchor&) = default;
};

// Most pictures stand in the flow without an anchor or an outline: both are held out of line.
struct ImageBlock {
  SdtGroups sdt_groups;
  BlockId id;
  std::string src;
  double width = 0;
  double height = 0;
  std::optional<std::string> alt;
  std::optional<std::string> shape_type;
  std::optional<std::string> transform;  // as text
  std::optional<double> opacity;
  std::optional<double> rotation_deg;
  std::optional<bool> flip_h;
  std::optional<bool> flip_v;
  std::optional<json::Value> rotation_bounds;
  json::Boxed<ImageAnchor> anchor;
  std::optional<std::string> hlink_href;
  std::optional<std::string> hlink_title;
  std::optional<bool> decorative;
  std::optional<json::Value> crop;
  std::optional<std::vector<json::Value>> effects;
  json::Boxed<CellBorderSpec> outline;
  std::optional<double> pm_start;
  std::optional<double> pm_end;
  friend bool operator==(const ImageBlock&, const ImageBlock&) = default;
};

// The chart itself is a JSON value only the display-list builder interprets; null is a value.
struct ChartBlock {
  SdtGroups sdt_groups;
  BlockId id;
  json::Value chart;
  double width = 0;
  double height = 0;
  std::optional<ImageRunPosition> position;
  std::optional<std::string> wrap_type;
  std::optional<std::string> wrap_text;
  std::optional<uint64_t> relative_height;
  std::optional<bool> behind_doc;
  std::optional<double> doc_start;
  std::optional<double> doc_end;
  std::optional<double> pm_start;
  std::optional<double> pm_end;
  friend bool operator==(const ChartBlock&, const ChartBlock&) = default;
};

}  // namespace qmd::layout
