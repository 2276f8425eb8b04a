/*
 * Turns single elements of a chart's XML into model values: cached point lists, coloured data
 * points, labels, text and line properties, and axes. The cache readers share one routine,
 * read_cache_list, which takes a small reader for one "pt", lets it advance the running index, and
 * lays the results into slots. Caches and data labels draw on the caller's ChartAllowances, so the
 * order in which a caller reads elements decides which are cut short once points run out. The
 * other readers keep no state, and unusable input becomes an unset field, an empty list or a gap
 * instead of an error.
 */
#include "docx_read/chart_elements.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/unicode.hpp"
#include "docx_read/theme_colors.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

// Marks an empty slot in a number list. NaN equals nothing, itself included, so code that uses
// these lists must test with std::isfinite, as add_vary_colors_points does, and not with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// At most this many labels of one "dLbls" are kept, however many were read.
constexpr size_t kPointLabelsKept = 4096;
// At most this many "t" elements make one rich text.
constexpr size_t kRichTextElements = 100000;


// Unlike val_text, this adds no test for an empty value: whatever child_val finds is copied into
// an owned string.
std::optional<std::string> child_val_text(const XmlChildren& children, std::string_view local) {
  auto v = child_val(children, local);
  if (!v) return std::nullopt;
  return std::string(*v);
}

// The text of the first "v" child, trimmed; empty without one.
std::string point_text(const XmlElement& point) {
  const XmlElement* v = child_by_local_name(point.children, "v");
  if (!v) return {};
  return std::string(trim_unicode_white_space(subtree_text(*v)));
}

// Saturates at the largest uint64_t. A point naming that index would otherwise wrap the running
// index to 0 and send the next unnumbered point to the front of the list.
uint64_t next_after(uint64_t index) { return index == UINT64_MAX ? index : index + 1; }

// The cache list rule: the points of `points_parent` read in document order under the point
// allowance, cut by the cache's ptCount, laid into slots by index, a gap where none landed.
template <class T, class ReadPoint>
std::vector<T> read_cache_list(const XmlElement& cache, const XmlElement& points_parent,
                               ChartAllowances& allowances, const T& gap, ReadPoint read_point) {
  std::vector<T> out;
  if (allowances.points == 0 || points_parent.children.empty()) return out;
  const uint64_t examinable = std::min(allowances.points, kChartListCap);
  std::vector<ChartCachePoint<T>> collected;
  uint64_t examined = 0;
  uint64_t next_index = 0;
  for (const XmlNode& n : points_parent.children) {
    if (!is_named(n, "pt")) continue;
    if (examined == examinable) break;
    // Each "pt" looked at is charged, even one the reader drops, so a long run of unusable points
    // still uses up the allowance.
    ++examined;
    if (auto point = read_point(n.as_element(), next_index)) collected.push_back(std::move(*point));
  }
  allowances.spend_points(examined);
  // The count only cuts: with a ptCount of 3 a point at index 3 goes, but a ptCount of 10 over two
  // points adds no trailing gaps. An unreadable count cuts nothing.
  if (auto count = child_val(cache.children, "ptCount")) {
    if (auto n = parse_chart_u32(*count)) {
      std::erase_if(collected, [&](const ChartCachePoint<T>& p) { return p.index >= *n; });
    }
  }
  if (collected.empty()) return out;
  uint64_t largest = 0;
  for (const auto& p : collected) largest = std::max(largest, p.index);
  const uint64_t kept = collected.size();
  // The length follows the largest index, so one point with a huge index could ask for a huge
  // list. It may exceed the points kept only by what the allowance still covers. With 5 points
  // allowed, a larger list cap, and indexes 0 and 100 read, 3 are left, so the length is min(101,
  // 3 + 2) = 5 and index 100 falls outside.
  uint64_t length = next_after(largest);
  length = std::min(length, std::min(allowances.points, kChartListCap) + kept);
  length = std::min(length, kChartListCap);
  // Gaps cost as much as points: indexes 0 and 9 make ten slots, two charged when read and eight
  // here. Repeated indexes can make the list shorter than the points kept, and the test then keeps
  // the unsigned subtraction from wrapping.
  if (length > kept) allowances.spend_points(length - kept);
  out.assign(static_cast<size_t>(length), gap);
  // Document order decides between points with the same index: the later one overwrites the
  // earlier.
  for (auto& p : collected)
    if (p.index < length) out[static_cast<size_t>(p.index)] = std::move(p.value);
  return out;
}

// Every "t" at or under `element`, depth-first in document order, no deeper than the
// descendant searches go.
std::vector<const XmlElement*> collect_text_elements(const XmlElement& element) {
  std::vector<const XmlElement*> out;
  struct Frame {
    const XmlElement* e;
    uint32_t depth;
  };
  // An explicit stack instead of recursion, so deep nesting does not use up the call stack.
  // Children are pushed last to first, which makes the first child come off next and keeps
  // document order.
  std::vector<Frame> pending{{&element, 0}};
  while (!pending.empty() && out.size() < kRichTextElements) {
    const Frame f = pending.back();
    pending.pop_back();
    if (same_name(local_name(f.e->name), "t")) out.push_back(f.e);
    if (f.depth + 1 > kFindDescendantMaxDepth) continue;
    for (auto it = f.e->children.rbegin(); it != f.e->children.rend(); ++it)
      if (it->is_element()) pending.push_back({&it->as_element(), f.depth + 1});
  }
  return out;
}

// Anything but the four accepted spellings is unset, so a caller can tell an explicit false from a
// missing or odd value.
std::optional<bool> true_false_attribute(const XmlElement& e, std::string_view local) {
  auto v = chart_attribute(e, local);
  if (!v) return std::nullopt;
  if (*v == "true" || *v == "1") return true;
  if (*v == "false" || *v == "0") return false;
  return std::nullopt;
}

// A data point or label keeps its index when it names one; one that names an unusable index is
// dropped whole.
struct OptionalIndex {
  bool usable = true;
  std::optional<double> index;
};
OptionalIndex idx_child(const XmlChildren& children) {
  const XmlElement* idx = child_by_local_name(children, "idx");
  if (!idx) return {};
  auto v = val_attribute(*idx);
  auto n = v ? parse_chart_u32(*v) : std::nullopt;
  if (!n) return {false, std::nullopt};
  // A double holds every 32-bit unsigned integer exactly, so casting the index back to an integer
  // later gives the same number.
  return {true, static_cast<double>(*n)};
}

// Unset both when the axis has no such gridlines and when they carry no line of their own;
// read_axis records their presence separately.
std::optional<ChartLine> gridline_line(const XmlChildren& axis_children, std::string_view local) {
  const XmlElement* gridlines = child_by_local_name(axis_children, local);
  return read_chart_line(child(gridlines, "spPr"));
}

}  // namespace

// --- Caches ------------------------------------------------------------------------------------

uint64_t point_index(const XmlElement& point, uint64_t next_index) {
  // The point's own "idx" counts when it is plain decimal digits, with white space around them and
  // one leading plus allowed. So " +7 " gives 7, while "-1", "1.5", a lone "+" and a number past
  // 64 bits give next_index.
  auto idx = chart_attribute(point, "idx");
  if (!idx) return next_index;
  std::string_view s = trim_unicode_white_space(*idx);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return next_index;
  uint64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return next_index;
    if (__builtin_mul_overflow(value, 10, &value) ||
        __builtin_add_overflow(value, static_cast<uint64_t>(c - '0'), &value))
      return next_index;
  }
  return value;
}

// A point without a "v", or with one that is not a number, is dropped and leaves next_index alone:
// a following point without an index of its own gets the slot this one would have had.
std::optional<ChartCachePoint<double>> read_number_point(const XmlElement& point, uint64_t& next_index) {
  const XmlElement* v = child_by_local_name(point.children, "v");
  if (!v) return std::nullopt;
  auto number = parse_chart_number(subtree_text(*v));
  if (!number) return std::nullopt;
  const uint64_t index = point_index(point, next_index);
  next_index = next_after(index);
  return ChartCachePoint<double>{index, *number};
}

// Keeps a point even when its text is empty, unlike read_number_point, so next_index moves past
// each one.
ChartCachePoint<std::string> read_text_point(const XmlElement& point, uint64_t& next_index) {
  std::string text = point_text(point);
  const uint64_t index = point_index(point, next_index);
  next_index = next_after(index);
  return {index, std::move(text)};
}

// Takes slot and index from read_text_point, so a text that is no number keeps its slot with NaN
// beside it: "Mon" gives {"Mon", NaN}.
ChartCachePoint<std::pair<std::string, double>> read_text_number_point(const XmlElement& point,
                                                                       uint64_t& next_index) {
  auto [index, text] = read_text_point(point, next_index);
  // Parsed before the text is moved out by the return below.
  const double number = parse_chart_number(text).value_or(kNaN);
  return {index, {std::move(text), number}};
}

ChartNumbers read_number_cache(const XmlElement* element, ChartAllowances& allowances) {
  if (!element) return {};
  // Cached numbers come before literal ones, wherever the two stand under the element.
  const XmlElement* cache = find_descendant(*element, "numCache");
  if (!cache) cache = find_descendant(*element, "numLit");
  if (!cache) return {};
  std::vector<double> numbers = read_cache_list(*cache, *cache, allowances, kNaN, read_number_point);
  ChartNumbers out;
  // Moves the whole buffer through the vector reference, so the numbers are not copied one by one.
  static_cast<std::vector<double>&>(out) = std::move(numbers);
  return out;
}

std::vector<std::string> read_text_cache(const XmlElement& cache, const XmlElement& points_parent,
                                         ChartAllowances& allowances) {
  // With an empty string as the gap, a missing point and a point with empty text look the same in
  // the result.
  return read_cache_list(cache, points_parent, allowances, std::string(),
                         [](const XmlElement& pt, uint64_t& next) {
                           return std::optional(read_text_point(pt, next));
                         });
}

std::vector<std::pair<std::string, double>> read_text_number_cache(const XmlElement& cache,
                                                                   ChartAllowances& allowances) {
  // A gap fills both halves, an empty text and NaN, so a caller can split the pairs into two lists
  // that stay aligned slot by slot.
  return read_cache_list(cache, cache, allowances, std::pair<std::string, double>(std::string(), kNaN),
                         [](const XmlElement& pt, uint64_t& next) {
                           return std::optional(read_text_number_point(pt, next));
                         });
}

std::optional<std::string> read_formula(const XmlElement* element) {
  if (!element) return std::nullopt;
  const XmlElement* f = find_descendant(*element, "f");
  if (!f) return std::nullopt;
  return trimmed_text(subtree_text(*f));
}

// --- Points and labels -------------------------------------------------------------------------

std::optional<ChartPoint> read_data_point(const XmlElement& dpt, const std::optional<std::string>& own_color,
                                          bool color_by_point, uint64_t series_position) {
  const OptionalIndex idx = idx_child(dpt.children);
  if (!idx.usable) return std::nullopt;
  ChartPoint point;
  point.index = idx.index;
  point.explosion = child_number(dpt.children, "explosion");
  // The nearest colour wins: the point's own fill, the series' fill, then a default picked by
  // point index when the group colours by point, else by series position. With no fills and
  // color_by_point set, index 3 in series 0 gets default_series_color(3); a point without an index
  // there gets default_series_color(0).
  if (auto color = read_shape_fill_color(dpt.children)) {
    point.color = std::move(*color);
  } else if (own_color) {
    point.color = *own_color;
  } else if (color_by_point && point.index) {
    point.color = default_series_color(static_cast<uint64_t>(*point.index));
  } else {
    point.color = default_series_color(series_position);
  }
  return point;
}

std::optional<ChartDataLabels> read_data_labels(const XmlElement* dlbls, ChartAllowances& allowances) {
  if (!dlbls) return std::nullopt;
  const uint64_t examinable = std::min(allowances.points, kChartListCap);
  std::vector<ChartPointLabel> labels;
  uint64_t examined = 0;
  for (const XmlNode& n : dlbls->children) {
    if (!is_named(n, "dLbl")) continue;
    if (examined == examinable) break;
    ++examined;
    if (labels.size() == kPointLabelsKept) continue;  // examined and counted, not kept
    if (auto label = read_point_label(n.as_element())) labels.push_back(std::move(*label));
  }
  allowances.spend_points(examined);
  // The settings sit beside the "dLbl" elements under the same parent, and are read even when no
  // point label was kept or the allowance is spent.
  ChartDataLabels out = read_data_label_settings(dlbls->children);
  if (!labels.empty()) out.points = std::move(labels);
  return out;
}

// Serves both a whole "dLbls" and a single "dLbl", which hold these settings under the same child
// names. A flag that is absent stays unset, so a label that says nothing differs from one that
// switches a part off.
ChartDataLabels read_data_label_settings(const XmlChildren& children) {
  ChartDataLabels out;
  out.deleted = child_bool(children, "delete");
  out.show_value = child_bool(children, "showVal");
  out.show_category_name = child_bool(children, "showCatName");
  out.show_series_name = child_bool(children, "showSerName");
  out.show_percent = child_bool(children, "showPercent");
  out.show_legend_key = child_bool(children, "showLegendKey");
  out.show_bubble_size = child_bool(children, "showBubbleSize");
  if (const XmlElement* separator = child_by_local_name(children, "separator")) {
    // Not trimmed here, since a blank or a line break is a real separator; only an empty text
    // counts as absent.
    std::string text = subtree_text(*separator);
    if (!text.empty()) out.separator = std::move(text);
  }
  out.position = child_val_text(children, "dLblPos");
  if (const XmlElement* format = child_by_local_name(children, "numFmt")) {
    if (auto code = chart_attribute(*format, "formatCode")) out.number_format = std::string(*code);
  }
  out.text = read_text_properties(child_by_local_name(children, "txPr"));
  return out;
}

std::optional<ChartPointLabel> read_point_label(const XmlElement& dlbl) {
  const OptionalIndex idx = idx_child(dlbl.children);
  if (!idx.usable) return std::nullopt;
  ChartPointLabel label;
  label.index = idx.index;
  const XmlElement* tx = child_by_local_name(dlbl.children, "tx");
  label.text = read_tx_text(tx);
  if (const XmlElement* rich = tx ? find_descendant(*tx, "rich") : nullptr) {
    // Runs are built beside the plain text because a field's run carries the field's type, not the
    // text cached inside it. Without a field the joined text is enough and the runs are thrown
    // away.
    std::vector<ChartLabelRun> runs;
    bool any_field = false;
    for (const XmlNode& p : rich->children) {
      if (!is_named(p, "p")) continue;
      // Separates paragraphs, not runs: paragraphs "A" and "B" give "A", "\n", "B", while empty
      // paragraphs before the first run add nothing.
      if (!runs.empty()) runs.push_back(ChartLabelRun::text("\n"));
      for (const XmlNode& piece : p.as_element().children) {
        if (is_named(piece, "r")) {
          runs.push_back(ChartLabelRun::text(subtree_text(piece.as_element())));
        } else if (is_named(piece, "fld")) {
          runs.push_back(ChartLabelRun::field(std::string(chart_attribute(piece.as_element(), "type").value_or(""))));
          any_field = true;
        }
      }
    }
    if (any_field) label.runs = std::move(runs);
  }
  label.labels = read_data_label_settings(dlbl.children);
  return label;
}

// --- Texts, text properties, lines -------------------------------------------------------------

std::optional<std::string> read_tx_text(const XmlElement* tx) {
  if (!tx) return std::nullopt;
  // The pieces are joined with nothing between them, and a rich text that yields no trimmed text
  // falls through to the cached "v".
  if (const XmlElement* rich = find_descendant(*tx, "rich")) {
    std::string joined;
    for (const XmlElement* t : collect_text_elements(*rich)) element_text(*t, joined);
    if (auto text = trimmed_text(joined)) return text;
  }
  const XmlElement* v = find_descendant(*tx, "v");
  if (!v) return std::nullopt;
  return trimmed_text(subtree_text(*v));
}

std::optional<ChartTextProperties> read_text_properties(const XmlElement* element) {
  if (!element) return std::nullopt;
  // Default run properties win over those of a single run, which are looked for only when there is
  // no "defRPr".
  const XmlElement* run_properties = find_descendant(*element, "defRPr");
  if (!run_properties) run_properties = find_descendant(*element, "rPr");
  if (!run_properties) return std::nullopt;
  ChartTextProperties props = read_run_properties(*run_properties);
  // Properties that set nothing are reported as unset, so a caller need only test the optional.
  if (props == ChartTextProperties{}) return std::nullopt;
  return props;
}

ChartTextProperties read_run_properties(const XmlElement& r) {
  ChartTextProperties out;
  if (const XmlElement* latin = find_descendant(r, "latin")) {
    if (auto face = chart_attribute(*latin, "typeface")) out.font = trimmed_text(*face);
  }
  if (auto sz = chart_attribute(r, "sz")) {
    // Sizes are in hundredths of a point: "1200" gives 12. Zero and negative sizes are left unset.
    if (auto n = parse_chart_number(*sz); n && *n > 0) out.size_pt = *n / 100;
  }
  out.bold = true_false_attribute(r, "b");
  out.italic = true_false_attribute(r, "i");
  if (const XmlElement* fill = find_descendant(r, "solidFill")) out.color = read_fill_color(fill->children);
  if (auto spc = chart_attribute(r, "spc")) {
    // Spacing may be negative, so its magnitude is bounded, to 4000 points either way after the
    // division; "-50" gives -0.5. NaN fails the comparison and is left out too.
    if (auto n = parse_chart_number(*spc); n && std::fabs(*n) <= 400000) out.spacing_pt = *n / 100;
  }
  return out;
}

std::optional<ChartLine> read_chart_line(const XmlElement* shape_properties) {
  const XmlElement* ln = child(shape_properties, "ln");
  if (!ln) return std::nullopt;
  ChartLine line;
  // Records an explicit lack of stroke, which differs from the unset result for no "ln" at all.
  // Colour and width are read whatever this says.
  line.none = child_by_local_name(ln->children, "noFill") != nullptr;
  if (const XmlElement* fill = child_by_local_name(ln->children, "solidFill")) line.color = read_fill_color(fill->children);
  if (auto w = chart_attribute(*ln, "w")) line.width_emu = parse_chart_number(*w);
  return line;
}

// The search goes below the direct children of "spPr", so a series whose only solid fill is on its
// stroke takes that colour as its own.
std::optional<std::string> read_shape_fill_color(const XmlChildren& children) {
  const XmlElement* shape_properties = child_by_local_name(children, "spPr");
  if (!shape_properties) return std::nullopt;
  const XmlElement* fill = find_descendant(*shape_properties, "solidFill");
  if (!fill) return std::nullopt;
  return read_fill_color(fill->children);
}

// --- Small readers -----------------------------------------------------------------------------

std::optional<std::string> val_text(const XmlElement& element) {
  // An empty value counts as absent, which keeps empty ids out of the axis id list in
  // read_plot_group.
  auto v = val_attribute(element);
  if (!v || v->empty()) return std::nullopt;
  return std::string(*v);
}

// Defaults to true: a missing element, a missing value or an unknown word all mean varied colours,
// and just "false" and "0" turn them off.
bool vary_colors_flag(const XmlChildren& children) {
  const XmlElement* vary = child_by_local_name(children, "varyColors");
  if (!vary) return true;
  auto v = val_attribute(*vary);
  return !(v && (*v == "false" || *v == "0"));
}

bool not_deleted(const XmlChildren& children) {
  auto v = child_val(children, "delete");
  return !(v && *v == "1");
}

// Unset for a missing child or an unknown word, which lets the model keep "not stated" apart from
// false.
std::optional<bool> child_bool(const XmlChildren& children, std::string_view local) {
  auto v = child_val(children, local);
  if (!v) return std::nullopt;
  if (*v == "1" || *v == "true") return true;
  if (*v == "0" || *v == "false") return false;
  return std::nullopt;
}

// --- Axes --------------------------------------------------------------------------------------

bool is_axis_element(const XmlElement& element) {
  // These names go together with the axis_type choice in read_axis, where a name not tested for
  // becomes "value". A new axis kind has to be added in both places.
  const std::string_view local = local_name(element.name);
  return local == "catAx" || local == "valAx" || local == "dateAx" || local == "serAx";
}

ChartAxis read_axis(const XmlElement& axis) {
  static constexpr std::string_view kCrosses[] = {"autoZero", "min", "max"};
  static constexpr std::string_view kCrossBetween[] = {"between", "midCat"};
  const XmlChildren& c = axis.children;
  ChartAxis out;
  out.id = child_val_text(c, "axId");
  out.title = read_tx_text(child_by_local_name(c, "title"));
  // Without a "scaling" child the bounds, the base and the direction keep the model's defaults.
  // Only "maxMin" reverses the axis.
  if (const XmlElement* scaling = child_by_local_name(c, "scaling")) {
    out.min = child_number(scaling->children, "min");
    out.max = child_number(scaling->children, "max");
    out.logarithmic_base = child_number(scaling->children, "logBase");
    auto orientation = child_val(scaling->children, "orientation");
    out.reversed = orientation && *orientation == "maxMin";
  }
  const std::string_view local = local_name(axis.name);
  out.axis_type = local == "catAx" ? "category" : local == "dateAx" ? "date" : local == "serAx" ? "series" : "value";
  // An unknown letter leaves the position as the model initialises it.
  if (auto pos = child_val(c, "axPos")) {
    if (*pos == "b") out.position = "bottom";
    else if (*pos == "l") out.position = "left";
    else if (*pos == "r") out.position = "right";
    else if (*pos == "t") out.position = "top";
  }
  out.cross_axis_id = child_val_text(c, "crossAx");
  out.crosses = child_val_among(c, "crosses", kCrosses);
  out.crosses_at = child_number(c, "crossesAt");
  out.cross_between = child_val_among(c, "crossBetween", kCrossBetween);
  out.major_unit = child_number(c, "majorUnit");
  out.minor_unit = child_number(c, "minorUnit");
  if (const XmlElement* format = child_by_local_name(c, "numFmt")) {
    if (auto code = chart_attribute(*format, "formatCode")) out.number_format = std::string(*code);
  }
  out.major_tick_mark = child_val_text(c, "majorTickMark");
  out.minor_tick_mark = child_val_text(c, "minorTickMark");
  out.tick_label_position = child_val_text(c, "tickLblPos");
  auto deleted = child_val(c, "delete");
  out.hidden = deleted && *deleted == "1";
  // Presence and look are kept apart: an empty "majorGridlines" sets the flag to true and leaves
  // its line unset.
  out.major_gridlines = child_by_local_name(c, "majorGridlines") != nullptr;
  out.minor_gridlines = child_by_local_name(c, "minorGridlines") != nullptr;
  out.major_gridline_line = gridline_line(c, "majorGridlines");
  out.minor_gridline_line = gridline_line(c, "minorGridlines");
  out.text = read_text_properties(child_by_local_name(c, "txPr"));
  out.line = read_chart_line(child_by_local_name(c, "spPr"));
  return out;
}

}  // namespace qmd::docx
