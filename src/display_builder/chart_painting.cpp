#include "display_builder/chart_painting.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "display_builder/block_stamps.hpp"
#include "display_builder/chart_geometry_input.hpp"
#include "display_builder/chart_item_sink.hpp"
#include "display_builder/display_values.hpp"
#include "drawingml/chart_geometry.hpp"
#include "json/number_format.hpp"

namespace qmd::display_builder {
namespace {

std::string_view chart_type_name(const build_input::ChartIn& chart) {
  if (chart.plot_groups.size() >= 2) return "combo chart";
  std::string_view type = chart.chart_type;
  if (chart.plot_groups.size() == 1 && chart.plot_groups.front().chart_type) {
    type = *chart.plot_groups.front().chart_type;
  }
  struct Name {
    std::string_view type, name;
  };
  static constexpr Name kNames[] = {
      {"bar", "bar chart"},         {"pie", "pie chart"},         {"ofPie", "pie chart"},
      {"doughnut", "doughnut chart"}, {"line", "line chart"},     {"area", "area chart"},
      {"radar", "radar chart"},     {"stock", "stock chart"},     {"bubble", "bubble chart"},
      {"scatter", "scatter chart"}, {"surface", "surface chart"},
  };
  for (const Name& n : kNames)
    if (n.type == type) return n.name;
  return "column chart";
}

size_t category_count(const build_input::ChartSeriesIn& s) {
  return std::max({s.categories.size(), s.values.size(), s.x_values.size(), s.bubble_sizes.size()});
}

// "<title>, <type name>, <n> series, <m> categories", over the chart's own series or, when it has
// none, over the series of every plot group.
std::string accessible_label(const build_input::ChartIn& chart, std::string_view title) {
  size_t series = 0;
  size_t categories = 0;
  auto count = [&](const std::vector<build_input::ChartSeriesIn>& list) {
    series += list.size();
    for (const build_input::ChartSeriesIn& s : list) categories = std::max(categories, category_count(s));
  };
  if (!chart.series.empty()) {
    count(chart.series);
  } else {
    for (const build_input::ChartPlotGroupIn& g : chart.plot_groups) count(g.series);
  }
  std::string label(title.empty() ? std::string_view("Untitled chart") : title);
  label += ", ";
  label += chart_type_name(chart);
  label += ", ";
  json::append_u64(label, series);
  label += " series, ";
  json::append_u64(label, categories);
  label += " categories";
  return label;
}

std::optional<int64_t> first_present(std::initializer_list<std::optional<int64_t>> positions) {
  for (const std::optional<int64_t>& p : positions)
    if (p) return p;
  return std::nullopt;
}

display::PrimitiveMetadata chart_metadata(const build_input::ChartFragmentIn& fragment,
                                          const build_input::ChartBlockIn& block) {
  const build_input::DocRangeIn& f = fragment.range;
  const build_input::DocRangeIn& b = block.range;
  const build_input::ChartIn& chart = block.chart;
  display::PrimitiveMetadata metadata;
  metadata.docStart = first_present({f.doc_start, f.pm_start, b.doc_start, b.pm_start});
  metadata.docEnd = first_present({f.doc_end, f.pm_end, b.doc_end, b.pm_end});
  set_block_identity(metadata, fragment.box.block_id);
  set_sdt_groups(metadata, block.sdt_groups);
  // Every primitive of the chart but its lines carries these texts, up to the geometry's 100,000: the
  // list holds them once, but its JSON text writes them with each, so they are cut as a picture's
  // alternative text is, or a long title would be paid for per item there.
  const std::string_view title = chart.title ? first_characters(*chart.title, kAltTextCharacters) : "";
  metadata.chart = display::ChartA11yAttrs{accessible_label(chart, title)};
  if (chart.title) metadata.ariaLabel = std::string(title);
  if (chart.description) {
    metadata.ariaDescription = std::string(first_characters(*chart.description, kAltTextCharacters));
  }
  if (chart.decorative.value_or(false)) metadata.decorative = true;
  return metadata;
}

// A fragment length not above 0 (or NaN) gives way to the block's measured one.
double box_length(double fragment, double block) { return fragment > 0 ? fragment : block; }

}  // namespace

void paint_chart(std::vector<display::Primitive>& primitives, const build_input::ChartFragmentIn& fragment,
                 const build_input::ChartBlockIn& block) {
  const ChartDescription description = build_chart_geometry_input(block.chart);
  ChartItemSink sink(primitives, chart_metadata(fragment, block));
  const build_input::FragmentBoxIn& box = fragment.box;
  const drawingml::chart::ChartRect frame{box.x, box.y, box_length(box.width, block.width),
                                          box_length(box.height, block.height)};
  drawingml::chart::chart_geometry(description.input(), frame, sink);
}

}  // namespace qmd::display_builder
