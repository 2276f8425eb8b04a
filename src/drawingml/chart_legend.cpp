/*
 * Builds the legend in two passes: measure_legend wraps the entry names, sizes the rows and places
 * the box, then draw_legend walks the same rows and sends swatches and text lines. The layout
 * stores the box but no position per row, so drawing works these out again from the box top and
 * the row sizes. The factors of the font size used in both passes, such as 0.85 for the text
 * offset, 1.22 for the line pitch and 0.65 for the gap between items, must therefore stay equal.
 * Rows that do not fit are left out while measuring.
 */
#include "drawingml/chart_legend.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/unicode.hpp"
#include "drawingml/chart_layout.hpp"
#include "drawingml/chart_shared.hpp"

namespace qmd::drawingml::chart {
namespace {

// Advances per 1000 em of U+0020 to U+007E.
constexpr std::array<uint16_t, 95> kAsciiAdvances = {
    226, 326, 401, 498, 507, 715, 682, 220, 303, 303, 498, 498, 250, 306, 252, 386,  // space to /
    507, 507, 507, 507, 507, 507, 507, 507, 507, 507, 268, 268, 498, 498, 498, 464,  // 0 to ?
    894, 578, 544, 533, 615, 488, 460, 631, 623, 252, 319, 520, 420, 855, 646, 662,  // @ to O
    516, 673, 543, 460, 488, 642, 568, 890, 519, 488, 468, 306, 386, 306, 498, 498,  // P to _
    291, 479, 526, 423, 526, 498, 305, 470, 526, 230, 240, 454, 230, 799, 526, 528,  // ` to o
    526, 526, 348, 391, 335, 526, 452, 715, 433, 452, 395, 314, 460, 314, 498};      // p to ~

bool wide(uint32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool pie_like(std::string_view type) { return type == "pie" || type == "doughnut" || type == "ofPie"; }

// Only area and column groups qualify. A group that names no grouping takes that of its first
// series, and with neither the comparisons are false.
bool stacked_group(const ChartGeometryInput& input, const ChartPlotGroupInput& group) {
  const std::string_view type = group_chart_type(input, group);
  if (type != "area" && type != "column") return false;
  std::optional<std::string_view> grouping = group.grouping;
  if (!grouping && !group.series.empty()) grouping = group.series.front().grouping;
  return grouping == "stacked" || grouping == "percentStacked";
}

// The extra is added per line, so a list without lines measures 0 and not the extra.
double widest_line(const std::vector<std::string>& lines, double size, double spacing, double extra) {
  double widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, estimate_text_width(line, size, spacing) + extra);
  return widest;
}

}  // namespace

double estimate_text_width(std::string_view text, double size, double letter_spacing) {
  double em = 0;
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++characters) {
    const Utf8Char c = decode_utf8_char(text.substr(i));
    // A byte that cannot be decoded still advances by one, or the loop would not end.
    const size_t length = c.length == 0 ? 1 : c.length;
    if (c.length != 0 && c.code_point >= 0x20 && c.code_point <= 0x7E) {
      // Narrow characters are raised to half an em. "Wi" at size 10 with spacing 1 gives (0.89 +
      // 0.5) × 10 + 1 = 14.9.
      em += std::max(kAsciiAdvances[c.code_point - 0x20] / 1000.0, 0.5);
    } else if (c.length != 0 && wide(c.code_point)) {
      em += 1.0;
    } else {
      em += 0.5;
    }
    i += length;
  }
  // The count is unsigned, so an empty text must not reach the subtraction.
  const double gaps = characters > 0 ? static_cast<double>(characters - 1) : 0;
  return std::max(0.0, em * size + letter_spacing * gaps);
}

std::vector<LegendEntry> legend_entries(const ChartGeometryInput& input) {
  std::vector<const ChartSeriesInput*> collected;
  if (!input.plot_groups.empty()) {
    for (const ChartPlotGroupInput& group : input.plot_groups)
      for (const ChartSeriesInput& series : group.series) {
        // This leaves only the inner loop, but the size stays at the limit, so each later group
        // stops at its first series.
        if (collected.size() == kLegendEntryLimit) break;
        collected.push_back(&series);
      }
  } else {
    for (const ChartSeriesInput& series : input.series) {
      if (collected.size() == kLegendEntryLimit) break;
      collected.push_back(&series);
    }
  }

  // One pie-like group is enough to list categories for the whole chart. Varied colours count only
  // when all groups together hold a single series.
  bool by_category = pie_like(input.chart_type);
  for (const ChartPlotGroupInput& group : input.plot_groups) {
    const std::string_view type = group_chart_type(input, group);
    if (pie_like(type)) by_category = true;
    if (collected.size() == 1 && group.vary_colors && (type == "column" || type == "bar")) by_category = true;
  }

  std::vector<LegendEntry> entries;
  if (by_category) {
    if (collected.empty()) return entries;
    const ChartSeriesInput& series = *collected.front();
    // A fresh budget, so listing categories takes nothing from the one the plot groups share.
    SeriesBudget budget;
    const SeriesPointIndex index = index_series_points(series, budget);
    // The longest of the four lists sets the count, and positions without a category get their
    // number: one category "A" with three values gives "A", "2", "3".
    const size_t n = std::min({kLegendEntryLimit, std::max({series.categories.size(), series.values.size(),
                                                            series.x_values.size(), series.bubble_sizes.size()})});
    for (size_t b = 0; b < n; ++b)
      entries.push_back({b < series.categories.size() ? series.categories[b] : std::to_string(b + 1),
                         point_color(index, b, b)});
    return entries;
  }
  for (size_t i = 0; i < collected.size(); ++i) {
    const ChartSeriesInput& series = *collected[i];
    entries.push_back({series.name ? std::string(*series.name) : "Series " + std::to_string(i + 1),
                       series_color(series, i)});
  }
  return entries;
}

LegendLayout measure_legend(const ChartGeometryInput& input, const ResolvedTextStyle& style, const ChartRect& frame,
                            double title_block, double title_room, double min_plot_height) {
  LegendLayout out;
  const std::optional<ChartLegendInput>& legend = input.legend;
  // Only an explicit false hides the legend; a chart without a legend record gets one on the
  // right.
  if (legend && legend->visible == false) return out;
  const std::string_view position = legend && legend->position ? *legend->position : "right";
  const bool overlay = legend && legend->overlay;
  const double s = style.size, sp = style.letter_spacing;
  const double X = frame.x, Y = frame.y, W = frame.width, H = frame.height;
  const std::vector<LegendEntry> entries = legend_entries(input);
  out.laid_out = true;

  if (position == "top" || position == "bottom") {
    out.horizontal = true;
    out.at_top = position == "top";
    // 9.5 px stay free on each side. If the swatch and its gap (0.85 × size) fill the rest, no
    // legend is laid out.
    const double available = std::max(0.0, W - 19);
    if (0.85 * s >= available) {
      out.laid_out = false;
      return out;
    }
    std::vector<LegendRow> rows;
    for (const LegendEntry& entry : entries) {
      LegendItem item{wrap_chart_text(entry.name, available - 0.85 * s, s, sp), entry.color, 0};
      item.width = widest_line(item.lines, s, sp, 13) + 0.85 * s;
      const double height = ((static_cast<double>(item.lines.size()) - 1) * 1.22 + 1.4) * s;
      // An item opens a new row when the gap and its width would overflow the current one. At size
      // 10 with 200 available, 100 + 6.5 + 95 = 201.5 breaks. An item too wide for any row still
      // gets a row of its own.
      if (rows.empty() || (!rows.back().items.empty() && rows.back().width + 0.65 * s + item.width > available)) {
        rows.emplace_back();
      }
      LegendRow& row = rows.back();
      row.width += (row.items.empty() ? 0 : 0.65 * s) + item.width;
      row.height = std::max(row.height, height);
      row.items.push_back(std::move(item));
    }
    // An overlay may cover the plot, so it need not leave the smallest plot height.
    const double limit =
        overlay ? std::max(0.0, H - title_block - 9.5) : std::max(0.0, H - title_block - 12 - min_plot_height);
    double height = 0;
    for (LegendRow& row : rows) {
      // The first row that does not fit ends the legend, even if a lower one after it would fit.
      if (height + row.height > limit) break;
      height += row.height;
      out.rows.push_back(std::move(row));
    }
    out.box = {X + 9.5, out.at_top ? Y + title_block : Y + H - 9.5 - height, available, height};
    if (!overlay) out.height = height;
    return out;
  }

  // A third of the frame, but at least 1.85 × size, which leaves the text one font size beside the
  // swatch.
  const double limit = std::max(W / 3, 1.85 * s);
  std::vector<LegendRow> rows;
  for (const LegendEntry& entry : entries) {
    LegendItem item{wrap_chart_text(entry.name, limit - 0.85 * s, s, sp), entry.color, 0};
    item.width = widest_line(item.lines, s, sp, 0) + 0.85 * s;
    LegendRow row;
    row.width = item.width;
    row.height = (static_cast<double>(std::max<size_t>(item.lines.size(), 1)) - 1) * 1.22 * s + 1.53 * s;
    row.items.push_back(std::move(item));
    rows.push_back(std::move(row));
  }
  // One stacked group reverses the rows of all groups. This happens before the cut by height, so
  // when room runs out the first series are the ones lost.
  if (std::any_of(input.plot_groups.begin(), input.plot_groups.end(),
                  [&](const ChartPlotGroupInput& group) { return stacked_group(input, group); }))
    std::reverse(rows.begin(), rows.end());
  const bool top_right = position == "topRight";
  const double top = Y + title_room + (top_right ? 13 : 0);
  const double room = std::max(0.0, Y + H - top);
  double height = 0, widest = 0;
  for (LegendRow& row : rows) {
    if (height + row.height > room) break;
    height += row.height;
    widest = std::max(widest, row.width);
    out.rows.push_back(std::move(row));
  }
  const double width = out.rows.empty() ? 0 : std::min(limit, widest);
  const double x = position == "left" ? X + 13 : X + W - 13 - width;
  // Centred between top and the frame's bottom, but not above top: from 40 to 300, a height of 60
  // starts at 140.
  const double y = top_right ? top : std::max(top, (top + Y + H) / 2 - height / 2);
  out.box = {x, y, width, height};
  // On either side the room comes to the legend width plus 13 px plus one font size. An overlay or
  // an empty column takes none.
  if (!overlay && !out.rows.empty()) {
    if (position == "left") {
      out.left = s + x + width - X;
    } else {
      out.right = s + X + W - x;
    }
  }
  return out;
}

void draw_legend(ChartEmitter& emitter, const ChartGeometryInput& input, const LegendLayout& layout,
                 const ResolvedTextStyle& style) {
  if (!layout.laid_out || !(layout.box.width > 0)) return;
  if (input.legend && input.legend->visible == false) return;
  const double s = style.size;
  const double swatch = 0.53 * s;
  auto draw_item = [&](const LegendItem& item, double x, double cy, double first_baseline, double box_width) {
    if (swatch > 0) emitter.send(ChartRectItem{item.color, x, cy - 0.265 * s, swatch, swatch});
    for (size_t k = 0; k < item.lines.size(); ++k) {
      // An empty line sends nothing, yet k still counts it, so the lines below keep their place.
      if (item.lines[k].empty()) continue;
      emit_chart_text(emitter, item.lines[k], style, false, x + 0.85 * s,
                      first_baseline + 1.22 * static_cast<double>(k) * s, box_width);
    }
  };

  double row_top = layout.box.y;
  if (!layout.horizontal) {
    // The text box is 13 px wider than the measured text and at least 1, since emit_chart_text
    // sends nothing for a width not above 0.
    const double text_width = std::max(1.0, layout.box.width - 0.85 * s + 13);
    for (const LegendRow& row : layout.rows) {
      if (emitter.spent()) return;
      // Half of the 1.53 single-line height: the swatch sits beside the first line, and further
      // lines run on below it.
      const double cy = row_top + 0.765 * s;
      // measure_legend puts exactly one item in each row of a column legend.
      draw_item(row.items.front(), layout.box.x, cy, cy + 0.24 * s, text_width);
      row_top += row.height;
    }
    return;
  }
  for (const LegendRow& row : layout.rows) {
    if (emitter.spent()) return;
    const double cy = row_top + row.height / 2;
    double x = layout.box.x + std::max(0.0, (layout.box.width - row.width) / 2);
    for (const LegendItem& item : row.items) {
      const double lines = static_cast<double>(item.lines.size());
      // Each extra line raises the first baseline by half a line pitch, which centres the block on
      // the row. Two lines at size 10 have baselines at cy - 3.7 and cy + 8.5.
      draw_item(item, x, cy, cy - (lines - 1) * 0.61 * s + 0.24 * s, std::max(1.0, item.width - 0.85 * s + 13));
      x += item.width + 0.65 * s;
    }
    row_top += row.height;
  }
}

}  // namespace qmd::drawingml::chart
