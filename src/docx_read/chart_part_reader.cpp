/*
 * Builds Chart models from the chart parts of a package. read_chart_parts picks the parts by path,
 * parses each, and hands its root to read_chart_part, which reads the plot groups with their
 * series, fills in default point colours, and then adds the axes, title and legend. One
 * ChartAllowances value passes by reference through the reading of a chart, and what one step
 * spends is gone for the next, so the reading order decides what a very large chart loses. A part
 * that fails to parse or holds no known plot group is skipped and the rest go on.
 */
#include "docx_read/chart_part_reader.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "base/ascii.hpp"
#include "docx_read/chart_elements.hpp"
#include "docx_read/theme_colors.hpp"
#include "opc/media.hpp"
#include "xml/xml_reader.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

// Caps for one chart: plot groups and, below, axes past these counts are ignored, the first in
// document order being kept.
constexpr size_t kPlotGroupsRead = 64;
constexpr size_t kAxesRead = 128;
// Caps the ids kept for one group, a list that is copied into each of its series.
constexpr size_t kGroupAxisIds = 16;
// How many series of a group are looked at for data labels that are shown.
constexpr size_t kSeriesCheckedForLabels = 1024;




// The group element's local name with its 3D form folded into the flat one.
std::string flat_group_name(const XmlElement& element) {
  // "bar3DChart" becomes "barChart", so the callers compare against one name for both forms. The
  // search goes on from the replaced spot, where "Chart" cannot match again, so the loop ends.
  std::string name(local_name(element.name));
  constexpr std::string_view k3D = "3DChart";
  for (size_t at = name.find(k3D); at != std::string::npos; at = name.find(k3D, at))
    name.replace(at, k3D.size(), "Chart");
  return name;
}

// The order of `locals` decides, not the order in the document: a later name is searched for only
// when the earlier ones are not found under the element.
const XmlElement* first_descendant_of(const XmlElement& element, std::initializer_list<std::string_view> locals) {
  for (std::string_view local : locals)
    if (const XmlElement* found = find_descendant(element, local)) return found;
  return nullptr;
}

// What one group hands each of its series.
struct GroupContext {
  bool by_point = false;
  // Both pointers borrow from the ChartPlotGroup that read_plot_group is building. read_series
  // dereferences them without a test, so they must be set and stay valid while the series are
  // read.
  const std::vector<std::string>* axis_ids = nullptr;
  const std::optional<std::string>* grouping = nullptr;
};

// Spends one allowance on data points, categories, values, x values, bubble sizes and labels, in
// that order; moving a step changes which data is cut when points run short. `position` counts the
// group's series from 0 and picks the default colour.
ChartSeries read_series(const XmlElement& ser, uint64_t position, const GroupContext& group,
                        ChartAllowances& allowances) {
  const XmlChildren& c = ser.children;
  const XmlElement* x_val = child_by_local_name(c, "xVal");
  const XmlElement* cat = child_by_local_name(c, "cat");
  // Scatter and bubble series keep their values in "yVal" instead.
  const XmlElement* values = child_by_local_name(c, "val");
  if (!values) values = child_by_local_name(c, "yVal");
  ChartSeries out;

  if (const XmlElement* marker = child_by_local_name(c, "marker")) {
    ChartMarker m;
    if (const XmlElement* symbol = child_by_local_name(marker->children, "symbol")) {
      if (auto v = val_attribute(*symbol)) m.symbol = std::string(*v);
    }
    m.size = child_number(marker->children, "size");
    if (const XmlElement* sp = child_by_local_name(marker->children, "spPr")) {
      if (const XmlElement* fill = find_descendant(*sp, "solidFill")) m.color = read_fill_color(fill->children);
    }
    // A marker that sets nothing is left out, so an empty element reads like an absent one.
    if (m.symbol || m.size || m.color) out.marker = std::move(m);
  }

  const std::optional<std::string> own_color = read_shape_fill_color(c);
  const bool color_by_point = !own_color && group.by_point;

  std::vector<ChartPoint> points;
  // Looking stops at the allowance, so the charge below covers just the elements examined,
  // including those dropped for an unusable index.
  const uint64_t examinable = std::min(allowances.points, kChartListCap);
  uint64_t examined = 0;
  for (const XmlNode& n : c) {
    if (!is_named(n, "dPt")) continue;
    if (examined == examinable) break;
    ++examined;
    if (auto p = read_data_point(n.as_element(), own_color, color_by_point, position)) points.push_back(std::move(*p));
  }
  allowances.spend_points(examined);

  // With x values and no categories, one pass over the x cache fills both lists, charged once and
  // aligned slot by slot: the text becomes the category and the number the x value. A point "2.5"
  // gives category "2.5" and x value 2.5; "Mon" gives "Mon" and NaN.
  const bool pairs_from_x = x_val && !cat;
  ChartNumbers x_values;
  if (pairs_from_x) {
    const XmlElement* cache = find_descendant(*x_val, "numCache");
    if (!cache) cache = find_descendant(*x_val, "numLit");
    if (cache) {
      auto pairs = read_text_number_cache(*cache, allowances);
      out.categories.reserve(pairs.size());
      x_values.reserve(pairs.size());
      for (auto& [text, number] : pairs) {
        out.categories.push_back(std::move(text));
        x_values.push_back(number);
      }
    }
  } else if (cat) {
    // Caches come before literals. Numeric categories are read as text too, so a cached 45000
    // becomes the category "45000".
    if (const XmlElement* cache = first_descendant_of(*cat, {"strCache", "multiLvlStrCache", "numCache", "strLit", "numLit"})) {
      // A multi-level cache holds its points in levels: the first level names the categories.
      const XmlElement* points_parent = cache;
      if (local_name(cache->name) == "multiLvlStrCache") {
        if (const XmlElement* level = child_by_local_name(cache->children, "lvl")) points_parent = level;
      }
      out.categories = read_text_cache(*cache, *points_parent, allowances);
    }
  }
  out.values = read_number_cache(values, allowances);
  // Already filled when the pairs came from the x cache; a second read would charge the allowance
  // twice.
  if (!pairs_from_x) x_values = read_number_cache(x_val, allowances);

  out.name = read_tx_text(child_by_local_name(c, "tx"));
  // The default goes by position in the group, not by the series' "idx", so it starts over in each
  // plot group.
  out.color = own_color ? *own_color : default_series_color(position);
  if (auto v = child_val(c, "idx")) {
    if (auto n = parse_chart_u32(*v)) out.index = static_cast<double>(*n);
  }
  if (auto v = child_val(c, "order")) {
    if (auto n = parse_chart_u32(*v)) out.order = static_cast<double>(*n);
  }
  // Follows the same preference as the categories: "cat" when present, else "xVal".
  out.category_formula = read_formula(cat ? cat : x_val);
  out.value_formula = read_formula(values);
  if (values) {
    // Looks for the cache in the same order as read_number_cache, so the format belongs to the
    // numbers that were read.
    const XmlElement* cache = find_descendant(*values, "numCache");
    if (!cache) cache = find_descendant(*values, "numLit");
    if (const XmlElement* code = child(cache, "formatCode")) {
      std::string text = subtree_text(*code);
      if (!text.empty()) out.value_format = std::move(text);
    }
  }
  // Here and for the points, x values and bubble sizes below, an empty list is left unset, so a
  // set optional means there is something in it.
  if (!group.axis_ids->empty()) out.axis_ids = *group.axis_ids;
  if (!points.empty()) out.points = std::move(points);
  out.grouping = *group.grouping;
  if (auto v = child_val(c, "smooth"); v && *v == "1") out.smooth = true;
  if (!x_values.empty()) out.x_values = std::move(x_values);
  if (auto sizes = read_number_cache(child_by_local_name(c, "bubbleSize"), allowances); !sizes.empty())
    out.bubble_sizes = std::move(sizes);
  out.data_labels = read_data_labels(child_by_local_name(c, "dLbls"), allowances);
  out.line = read_chart_line(child_by_local_name(c, "spPr"));
  return out;
}

// A "dLbls" counts unless it is marked deleted; its showVal and similar flags are not consulted.
// The group's own labels are tested first and can settle the answer without a walk over the
// series.
bool shows_data_labels(const XmlElement& group) {
  if (const XmlElement* dlbls = child_by_local_name(group.children, "dLbls")) {
    if (not_deleted(dlbls->children)) return true;
  }
  size_t checked = 0;
  for (const XmlNode& n : group.children) {
    if (!is_named(n, "ser")) continue;
    // Compares before counting, so at most 1024 series are examined and the next one ends the
    // loop.
    if (checked++ == kSeriesCheckedForLabels) break;
    if (const XmlElement* dlbls = child_by_local_name(n.as_element().children, "dLbls")) {
      if (not_deleted(dlbls->children)) return true;
    }
  }
  return false;
}

std::optional<ChartLegend> read_legend(const XmlElement* legend) {
  if (!legend) return std::nullopt;
  ChartLegend out;
  if (auto pos = child_val(legend->children, "legendPos")) {
    if (*pos == "b") out.position = "bottom";
    else if (*pos == "l") out.position = "left";
    else if (*pos == "r") out.position = "right";
    else if (*pos == "t") out.position = "top";
    else if (*pos == "tr") out.position = "topRight";
  }
  // An "overlay" without a value means true; without the element the field keeps its default.
  if (const XmlElement* overlay = child_by_local_name(legend->children, "overlay")) {
    auto v = val_attribute(*overlay);
    out.overlay = !(v && (*v == "false" || *v == "0"));
  }
  out.text = read_text_properties(child_by_local_name(legend->children, "txPr"));
  out.visible = true;
  return out;
}

// Narrows the kinds to five words for the chart as a whole: "area", "scatter" or no kind at all
// become "line". The exact kind stays in each plot group's chart_type.
std::string folded_chart_type(const std::optional<std::string>& kind) {
  if (!kind) return "line";
  if (*kind == "bar" || *kind == "column" || *kind == "line" || *kind == "pie" || *kind == "doughnut") return *kind;
  if (*kind == "ofPie") return "pie";
  return "line";
}

bool is_chart_part_path(std::string_view path) {
  constexpr std::string_view kFolder = "word/charts/";
  constexpr std::string_view kSuffix = ".xml";
  // Lowering the path first makes the match blind to ASCII case, so "Word/Charts/Chart1.XML"
  // passes. Only the path is tested: another XML part in the folder passes too and is dropped
  // later, when read_chart_part finds no plot group in it.
  const std::string lowered = ascii_lowered(path);
  return lowered.size() > 11 && lowered.starts_with(kFolder) && lowered.ends_with(kSuffix);
}

}  // namespace

std::optional<std::string> plot_group_kind(const XmlElement& element) {
  // The result doubles as the test for a plot group: read_chart_part passes over children of the
  // plot area for which it is unset.
  const std::string name = flat_group_name(element);
  if (name == "barChart") {
    // Any direction but "bar", a missing one included, means columns.
    auto dir = child_val(element.children, "barDir");
    return std::string(dir && *dir == "bar" ? "bar" : "column");
  }
  static constexpr std::pair<std::string_view, std::string_view> kKinds[] = {
      {"lineChart", "line"},     {"areaChart", "area"},       {"pieChart", "pie"},
      {"ofPieChart", "ofPie"},   {"doughnutChart", "doughnut"}, {"radarChart", "radar"},
      {"scatterChart", "scatter"}, {"bubbleChart", "bubble"},   {"stockChart", "stock"},
      {"surfaceChart", "surface"}};
  for (const auto& [element_name, kind] : kKinds)
    if (name == element_name) return std::string(kind);
  return std::nullopt;
}

// Pie, ofPie and doughnut groups vary by point whatever their series count, bar groups only with
// exactly one series, and other kinds do not. A bar group with two "ser" elements returns false at
// the second; one with none ends at a count of 0 and gives false too.
bool varies_colors_by_point(const XmlElement& element) {
  if (!vary_colors_flag(element.children)) return false;
  const std::string name = flat_group_name(element);
  if (name == "pieChart" || name == "ofPieChart" || name == "doughnutChart") return true;
  if (name != "barChart") return false;
  size_t series = 0;
  for (const XmlNode& n : element.children)
    if (is_named(n, "ser") && ++series > 1) return false;
  return series == 1;
}

ChartPlotGroup read_plot_group(const XmlElement& group, ChartAllowances& allowances) {
  static constexpr std::string_view kGroupings[] = {"standard", "stacked", "clustered", "percentStacked"};
  static constexpr std::string_view kScatterStyles[] = {"none", "line", "lineMarker", "marker", "smooth", "smoothMarker"};
  static constexpr std::string_view kRadarStyles[] = {"standard", "marker", "filled"};
  static constexpr std::string_view kSizeRepresents[] = {"area", "w"};
  const XmlChildren& c = group.children;
  ChartPlotGroup out;
  out.grouping = child_val_among(c, "grouping", kGroupings);
  for (const XmlNode& n : c) {
    if (out.axis_ids.size() == kGroupAxisIds) break;
    if (!is_named(n, "axId")) continue;
    if (auto id = val_text(n.as_element())) out.axis_ids.push_back(std::move(*id));
  }

  // Axis ids and grouping must be complete before this point, because the context refers to them
  // inside `out` and read_series copies them into each series.
  GroupContext context{varies_colors_by_point(group), &out.axis_ids, &out.grouping};
  // A running copy; the shared allowance is lowered once, after the loop. A group that starts with
  // none left still comes back, without series, so the groups stay in step with their elements.
  uint64_t left = allowances.series;
  uint64_t position = 0;
  for (const XmlNode& n : c) {
    if (left == 0) break;
    if (!is_named(n, "ser")) continue;
    --left;
    out.series.push_back(read_series(n.as_element(), position++, context, allowances));
  }
  allowances.series -= std::min<uint64_t>(allowances.series, out.series.size());

  out.chart_type = plot_group_kind(group);
  out.overlap = child_number(c, "overlap");
  out.gap_width = child_number(c, "gapWidth");
  out.vary_colors = vary_colors_flag(c);
  out.first_slice_angle = child_number(c, "firstSliceAng");
  out.hole_size = child_number(c, "holeSize");
  out.show_data_labels = shows_data_labels(group);
  out.scatter_style = child_val_among(c, "scatterStyle", kScatterStyles);
  out.radar_style = child_val_among(c, "radarStyle", kRadarStyles);
  out.bubble_scale = child_number(c, "bubbleScale");
  out.size_represents = child_val_among(c, "sizeRepresents", kSizeRepresents);
  out.wireframe = child_bool(c, "wireframe");
  // These two elements count by presence alone; nothing inside them is read.
  out.hi_low_lines = child_by_local_name(c, "hiLowLines") != nullptr;
  out.up_down_bars = child_by_local_name(c, "upDownBars") != nullptr;
  out.marker = child_bool(c, "marker");
  // Read last, so the group's labels get only the points its series left over.
  out.data_labels = read_data_labels(child_by_local_name(c, "dLbls"), allowances);
  return out;
}

// A second pass over groups that colour by point: each finite value without a data point gets one
// in the default colour for its index, as far as the allowance goes. groups[g] must have been read
// from elements[g], and series are matched to "ser" elements by order. Values 5, NaN, 7 with a
// data point at index 1 gain points at 0 and 2.
void add_vary_colors_points(std::vector<ChartPlotGroup>& groups, const std::vector<const XmlElement*>& elements,
                            ChartAllowances& allowances) {
  for (size_t g = 0; g < groups.size() && g < elements.size(); ++g) {
    const XmlElement& element = *elements[g];
    if (!varies_colors_by_point(element)) continue;
    std::vector<ChartSeries>& series = groups[g].series;
    size_t s = 0;
    for (const XmlNode& n : element.children) {
      // There are fewer series than "ser" elements when the series allowance ran out, so the
      // list's size ends the walk.
      if (s == series.size()) break;
      if (!is_named(n, "ser")) continue;
      // The counter advances before the skip below, so the elements that follow still meet their
      // own series.
      ChartSeries& one = series[s++];
      if (read_shape_fill_color(n.as_element().children)) continue;
      std::vector<uint64_t> finite;
      for (size_t i = 0; i < one.values.size(); ++i)
        if (std::isfinite(one.values[i])) finite.push_back(i);
      std::unordered_set<uint64_t> present;
      // Moving leaves one.points set but hollow, so both branches at the end have to write it.
      std::vector<ChartPoint> points = one.points ? std::move(*one.points) : std::vector<ChartPoint>{};
      for (const ChartPoint& p : points)
        if (p.index) present.insert(static_cast<uint64_t>(*p.index));
      // Points made here are charged like those read from the part; with the allowance spent, none
      // are added.
      const uint64_t addable = std::min<uint64_t>(allowances.points, finite.size());
      uint64_t added = 0;
      for (uint64_t i : finite) {
        if (added == addable) break;
        if (present.contains(i)) continue;
        // Appended after the points read from the part, so the list is not sorted by index.
        points.push_back(ChartPoint{static_cast<double>(i), std::nullopt, default_series_color(i)});
        ++added;
      }
      allowances.spend_points(added);
      if (points.empty()) one.points.reset();
      else one.points = std::move(points);
    }
  }
}

// Flattens the groups into one list in group order, copying just name, categories, values and
// colour. The other fields stay at their defaults, and the full series remain in the groups.
std::vector<ChartSeries> chart_series_list(const std::vector<ChartPlotGroup>& groups) {
  std::vector<ChartSeries> out;
  for (const ChartPlotGroup& group : groups) {
    for (const ChartSeries& s : group.series) {
      ChartSeries& reduced = out.emplace_back();
      reduced.name = s.name;
      reduced.categories = s.categories;
      reduced.values = s.values;
      reduced.color = s.color;
    }
  }
  return out;
}

// For a chart read by itself: it starts from default allowances instead of a package's remaining
// share.
std::optional<Chart> read_chart_part(const XmlElement& root) {
  ChartAllowances allowances;
  return read_chart_part(root, allowances);
}

// Gives nothing unless a plot area holds at least one known plot group; a missing axis, title or
// legend leaves only that field unset.
std::optional<Chart> read_chart_part(const XmlElement& root, ChartAllowances& allowances) {
  const XmlElement* plot_area = find_descendant(root, "plotArea");
  if (!plot_area || plot_area->children.empty()) return std::nullopt;
  std::vector<const XmlElement*> group_elements;
  for (const XmlNode& n : plot_area->children) {
    if (group_elements.size() == kPlotGroupsRead) break;
    if (n.is_element() && plot_group_kind(n.as_element())) group_elements.push_back(&n.as_element());
  }
  if (group_elements.empty()) return std::nullopt;

  Chart chart;
  chart.plot_groups.reserve(group_elements.size());
  for (const XmlElement* group : group_elements) chart.plot_groups.push_back(read_plot_group(*group, allowances));
  // Runs after the groups are read, so the added points take only what the chart's real data left.
  add_vary_colors_points(chart.plot_groups, group_elements, allowances);
  // At least one group exists here, so front() is valid. The first group speaks for a mixed chart:
  // columns followed by a line give "column".
  chart.chart_type = folded_chart_type(chart.plot_groups.front().chart_type);
  chart.series = chart_series_list(chart.plot_groups);

  std::vector<ChartAxis> axis_list;
  for (const XmlNode& n : plot_area->children) {
    if (axis_list.size() == kAxesRead) break;
    if (n.is_element() && is_axis_element(n.as_element())) axis_list.push_back(read_axis(n.as_element()));
  }
  if (!axis_list.empty()) chart.axis_list = std::move(axis_list);

  // A short view beside the full list: the first category axis, else the first date axis, and the
  // first value axis. A scatter chart with two "valAx" elements has only the first here but both
  // in axis_list.
  ChartAxes axes;
  const XmlElement* category = child_by_local_name(plot_area->children, "catAx");
  if (!category) category = child_by_local_name(plot_area->children, "dateAx");
  if (category) axes.category = read_axis(*category);
  if (const XmlElement* value = child_by_local_name(plot_area->children, "valAx")) axes.value = read_axis(*value);
  // The category labels come from the first series alone; categories of later series do not fill
  // in for it.
  if (axes.category && !chart.series.empty() && !chart.series.front().categories.empty())
    axes.category->labels = chart.series.front().categories;
  if (axes.category || axes.value) chart.axes = std::move(axes);

  chart.title = read_tx_text(find_descendant(root, "title"));
  chart.legend = read_legend(find_descendant(root, "legend"));
  return chart;
}

ChartEntries read_chart_parts(const std::vector<opc::PackageEntry>& entries, const opc::ParseLimits& limits) {
  ChartEntries out;
  ChartEntriesBuilder charts(out);
  uint64_t events_left = limits.xml_events;
  uint64_t points_left = kPackageChartPoints;
  for (const opc::PackageEntry& entry : entries) {
    auto normalised = opc::drawing_part_path(entry.name);
    // A name that cannot be normalised drops that entry alone, as does a failed parse below; the
    // function has no error result.
    if (!normalised.ok()) continue;
    const std::string& path = normalised.value();
    if (!is_chart_part_path(path)) continue;
    // The chart parts share one allowance of events between them, apart from the stories'
    // budget; the reader counts each event before it fails, so a failed part spends what it read.
    XmlLimits part_limits = limits;
    part_limits.xml_events = events_left;
    XmlBudget budget(part_limits);
    // Absent bytes are replaced by an empty string, so the source is built from a real buffer
    // either way.
    auto tree = parse_xml_part(XmlSource(entry.bytes ? entry.bytes : std::make_shared<const std::string>()),
                               entry.name, budget);
    // The min keeps the unsigned remainder from wrapping if the count ends above the limit.
    events_left -= std::min(events_left, budget.xml_events);
    if (!tree.ok() || tree.value().empty()) continue;
    ChartAllowances allowances;
    // Each chart starts with a fresh series allowance, while its points are also bounded by what
    // the package has left. With none left a chart is still read, but its point lists come out
    // empty.
    allowances.points = std::min(allowances.points, points_left);
    const uint64_t points_before = allowances.points;
    std::optional<Chart> chart = read_chart_part(tree.value().root(), allowances);
    // What the allowance lost is what this chart spent: 1000 before and 400 after takes 600 off
    // the package's points.
    points_left -= points_before - allowances.points;
    if (!chart) continue;
    chart->type = "chart";
    // The normalised path is stored, not the entry's own name, and it must be set before add_part
    // is given the chart.
    chart->path = path;
    chart->r_id.reset();
    charts.add_part(path, *chart);
  }
  return out;
}

}  // namespace qmd::docx
