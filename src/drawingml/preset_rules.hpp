// The rules behind the preset dispatch, one family per source file. Each takes the adjust
// values and the frame (or the aspect ratio where the rule forms its own frame) and returns the
// finished command list.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "drawingml/preset_frame.hpp"

namespace qmd::drawingml {

enum class BasicPreset : uint8_t {
  Triangle,  // also "isosTriangle"
  RtTriangle,
  Diamond,  // also "flowChartDecision"
  Parallelogram,
  Trapezoid,
  Hexagon,
  Octagon,
  Pentagon,  // also "flowChartOffpageConnector"
  Heptagon,
  Decagon,
  Dodecagon,
  HomePlate,
  Chevron,
  Plus,
  Corner,
  FoldedCorner,
  RoundRect,
  FlowChartTerminator,
  InputOutput,  // "flowChartInputOutput", "flowChartManualInput"
  RightArrow,
  LeftArrow,
  UpArrow,
  DownArrow,
  LeftRightArrow,
  UpDownArrow,
  Donut,
  NoSmoking,
  MathMultiply,
  BentConnector2,
  BentConnector3,
  BentConnector4,
  BentConnector5,
  CurvedConnector2,
  CurvedConnector3,
  CurvedConnector4,
  CurvedConnector5,
};

GeometryPath basic_preset_path(BasicPreset preset, const AdjustValues& values, double aspect);

// The star of that many points; the dispatch passes only 4, 5, 6, 7, 8, 10, 12, 16, 24 or 32.
GeometryPath star_path(unsigned points, const AdjustValues& values);

GeometryPath bent_arrow_path(const AdjustValues& values, double w, double h);
GeometryPath ribbon_path(const AdjustValues& values, double w, double h);
GeometryPath ellipse_ribbon_path(const AdjustValues& values, double w, double h);

// Where a rectangular callout's tail leaves its body: the twelfth-grid points x1, x2, y1, y2 and
// the middle point of each side, one of which is the tip (dxPos, dyPos from the centre).
struct WedgeRectTail {
  double x1, x2, y1, y2;
  double xt, yt, xr, yr, xb, yb, xl, yl;
};
WedgeRectTail wedge_rect_tail(double w, double h, double dx_pos, double dy_pos);

GeometryPath wedge_round_rect_callout_path(const AdjustValues& values, double w, double h);
GeometryPath wedge_ellipse_callout_path(const AdjustValues& values, double w, double h);
GeometryPath cloud_callout_path(const AdjustValues& values, double w, double h);

// The fill of one path of a multi-path preset.
enum class PathFillMode : uint8_t { Normal = 0, None = 1, DarkenLess = 2, LightenLess = 3 };

struct PresetPiece {
  GeometryPath commands;
  bool stroke = true;
  PathFillMode fill = PathFillMode::Normal;
};

// The presets drawn as DrawingML draws them, as paths with their own drawing flags; nothing for
// a name it does not know.
std::optional<std::vector<PresetPiece>> further_preset_pieces(std::string_view name, const AdjustValues& values,
                                                              double aspect);

}  // namespace qmd::drawingml
