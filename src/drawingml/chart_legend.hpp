// The legend of a chart: its entries, their layout in a column beside the plot or in centred
// rows above or below it, the room it takes from the plot area, and its items.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "drawingml/chart_geometry_input.hpp"
#include "drawingml/chart_items.hpp"

namespace qmd::drawingml::chart {

inline constexpr size_t kLegendEntryLimit = 8;

struct LegendEntry {
  std::string name;
  std::string color;
  friend bool operator==(const LegendEntry&, const LegendEntry&) = default;
};

// At most eight: one per series, or one per category of the first series of a pie-like chart or
// of a single-series bar chart with varied colours.
std::vector<LegendEntry> legend_entries(const ChartGeometryInput& input);

// Width from an advance per character (printable ASCII from a table, wide scripts 1 em, the
// rest 0.5 em) plus the letter spacing between characters, at least 0.
double estimate_text_width(std::string_view text, double size, double letter_spacing);

struct LegendItem {
  std::vector<std::string> lines;
  std::string color;
  double width = 0;
};

struct LegendRow {
  std::vector<LegendItem> items;
  double width = 0;
  double height = 0;
};

struct LegendLayout {
  bool laid_out = false;  // false: no legend at all
  bool horizontal = false;  // a row legend at the top or the bottom
  bool at_top = false;
  std::vector<LegendRow> rows;
  ChartRect box;
  // Room taken from the plot area: left and right of a column legend, the height of a row
  // legend on its side. All 0 for an overlay.
  double left = 0;
  double right = 0;
  double height = 0;
};

// The frame (clamped), the title block height with (`title_block`) and without a title
// (`title_room`, 0 then) and the smallest plot height the legend must leave.
LegendLayout measure_legend(const ChartGeometryInput& input, const ResolvedTextStyle& style, const ChartRect& frame,
                            double title_block, double title_room, double min_plot_height);
void draw_legend(ChartEmitter& emitter, const ChartGeometryInput& input, const LegendLayout& layout,
                 const ResolvedTextStyle& style);

}  // namespace qmd::drawingml::chart
