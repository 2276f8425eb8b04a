// The chart parts of a package, each read once before any story so that a chart drawing met in
// a story only looks its part up, and the chart part reader that turns one part's tree into a
// chart. Charts are read from outside input under budgets of their own and never fail an open.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "docx_model/chart.hpp"
#include "docx_read/chart_values.hpp"
#include "opc/package_entry.hpp"
#include "opc/parse_limits.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// The kind of a plot-group element of the plot area ("bar", "column", "line", "pie", ...; a 3D
// form reads as its flat kind); none for any other element.
std::optional<std::string> plot_group_kind(const xml::XmlElement& element);
// Whether the group's series take one colour per point: pie, pie-of-pie and doughnut groups,
// and a bar group of exactly one series, unless the group's varyColors says no.
bool varies_colors_by_point(const xml::XmlElement& element);

// One plot-group element with its series, lowering both allowances.
ChartPlotGroup read_plot_group(const xml::XmlElement& group, ChartAllowances& allowances);
// Adds a point of its own colour for every finite value of the series of the groups that vary
// colours by point and have no colour of their own. `elements` are the groups' elements.
void add_vary_colors_points(std::vector<ChartPlotGroup>& groups, const std::vector<const xml::XmlElement*>& elements,
                            ChartAllowances& allowances);
// Every group's series reduced to name, categories, values and colour.
std::vector<ChartSeries> chart_series_list(const std::vector<ChartPlotGroup>& groups);

// The chart of a chart part's root (the chart space): none without a plot area holding a plot
// group. `type` and `path` are left for the caller.
std::optional<Chart> read_chart_part(const xml::XmlElement& root);
// The same under allowances the caller gives, and lowers.
std::optional<Chart> read_chart_part(const xml::XmlElement& root, ChartAllowances& allowances);

// The cache points all the chart parts of one package may read and fill together. A part's
// gap slots cost memory that its bytes do not: without this, every one of the thousands of
// parts a package may hold could buy the whole allowance of a part.
inline constexpr uint64_t kPackageChartPoints = 1000000;

// The chart of every XML entry under word/charts/ (ASCII case ignored after the path is
// normalised), in package order, each under its normalised path and under that path without
// "word/". Every part is parsed under a budget of its own, all of them together under one
// allowance of XML events, the open's limit; a part that does not parse or holds no chart is
// skipped. The parts' point allowances come out of one of kPackageChartPoints.
ChartEntries read_chart_parts(const std::vector<opc::PackageEntry>& entries, const opc::ParseLimits& limits);

}  // namespace qmd::docx
