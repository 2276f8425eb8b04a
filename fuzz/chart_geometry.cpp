// Whole charts built from arbitrary bytes through chart_geometry: random kinds and plot groups,
// NaN, infinite and huge values, empty and long lists, extreme frames. Never a crash, never more
// than the item budget, every coordinate finite and every text item within its limits.
//
// Input: the first bytes pick the chart's shape (types, groupings, switches, counts and the
// frame); the rest is a pool of doubles that every value list reads from in turn, so a long
// list costs no more input than a short one.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "drawingml/chart_geometry.hpp"
#include "registry.hpp"

namespace qmd::fuzz::chart_geometry_fuzz {
using namespace qmd::drawingml::chart;

namespace {

// Walks a byte range once, front to back. Reading past the end yields zeros instead of failing, so
// any input describes a complete chart; once the bytes run out, flags read as clear, counts as 0
// and optional values as absent.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Builds the bits first byte highest, so the same input gives the same double whatever the
  // machine's byte order. Any pattern can come out, NaN and infinities included.
  double number() {
    uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) bits = bits << 8 | byte();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // A small number, an ordinary one or a raw bit pattern.
  double value() {
    // One byte picks the range: 0 to 159 give -40 to 119, 160 to 249 give 1000 to 4337.5 in steps
    // of 37.5, and 250 to 255 take eight more bytes as a raw double. A call therefore consumes one
    // byte or nine.
    const uint8_t kind = byte();
    if (kind < 160) return static_cast<double>(kind) - 40;
    if (kind < 250) return static_cast<double>(kind) * 37.5 - 5000;
    return number();
  }
  std::optional<double> optional_value() {
    if (byte() & 1) return value();
    return std::nullopt;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Checks each item as it is emitted, so an abort happens inside the call that produced the bad
// item.
class CheckingSink : public ChartSink {
 public:
  void chart_item(ChartItem item) override {
    ++count;
    // The count is raised first, so exactly kChartItemBudget items pass and the next one aborts.
    if (count > kChartItemBudget) std::abort();
    auto finite = [](std::initializer_list<double> values) {
      for (double v : values)
        if (!std::isfinite(v)) std::abort();
    };
    if (const auto* r = std::get_if<ChartRectItem>(&item)) finite({r->x, r->y, r->width, r->height});
    if (const auto* l = std::get_if<ChartLineItem>(&item)) finite({l->x1, l->y1, l->x2, l->y2, l->stroke_width});
    if (const auto* t = std::get_if<ChartTextItem>(&item)) {
      finite({t->x, t->y, t->box_width, t->size});
      // A text item needs a positive box width and some text, with its length measured by
      // chart_text_characters rather than in bytes.
      if (!(t->box_width > 0) || t->text.empty() || chart_text_characters(t->text) > kChartTextLimit) std::abort();
    }
    if (const auto* p = std::get_if<ChartPathItem>(&item)) {
      finite({p->x, p->y, p->width, p->height});
      for (const auto& c : p->commands) {
        if (const auto* m = std::get_if<qmd::docx::PathMoveTo>(&c)) finite({m->x, m->y});
        if (const auto* li = std::get_if<qmd::docx::PathLineTo>(&c)) finite({li->x, li->y});
      }
    }
  }
  size_t count = 0;
};

constexpr const char* kTypes[] = {"column", "bar",  "line",   "area",    "pie",     "doughnut", "ofPie", "radar",
                                  "scatter", "bubble", "stock", "surface", "Bar",   "combo",    "",      "line"};
// One table serves groupings, styles, label and legend positions and axis crossing alike, so a
// field often receives a word that belongs to another, such as "midCat" for a grouping.
constexpr const char* kTexts[] = {"clustered", "stacked", "percentStacked", "standard", "filled", "marker",
                                  "none",      "line",    "smooth",         "w",        "midCat", "between",
                                  "outEnd",    "inEnd",   "ctr",            "inBase",   "b",      "t",
                                  "l",         "r",       "top",            "bottom",   "left",   "topRight"};

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  // The value pool is the tail of the input; the shape reader starts at the front.
  const size_t pool_start = size / 2;
  Reader shape(data, pool_start);
  Reader pool_reader(data + pool_start, size - pool_start);
  std::vector<double> pool;
  // One value for every two tail bytes, at most 256. Raw doubles can use the tail up early; the
  // entries left then read a zero byte and become -40.
  for (size_t k = 0; k < 256 && k * 2 < size - pool_start; ++k) pool.push_back(pool_reader.value());
  if (pool.empty()) pool.push_back(1);

  // These own what the series refer to: value lists are handed out as spans, so the owners must
  // outlive the chart_geometry call. Adding to the end of a deque leaves references to its earlier
  // elements valid.
  std::deque<std::vector<double>> numbers;
  std::deque<std::vector<std::string>> strings;
  std::deque<std::vector<ChartSeriesInput>> series_lists;
  std::deque<std::vector<ChartPointInput>> point_lists;
  size_t cursor = 0;
  // The cursor is shared by all lists and wraps round the pool: with 10 values, a list of 4 takes
  // entries 0 to 3 and a following list of 8 takes 4 to 9, then 0 and 1.
  auto list = [&](size_t n) -> std::span<const double> {
    std::vector<double>& v = numbers.emplace_back(n);
    for (size_t i = 0; i < n; ++i) v[i] = pool[cursor++ % pool.size()];
    return v;
  };
  auto text = [&](uint8_t b) -> std::string_view { return kTexts[b % std::size(kTexts)]; };
  // Bytes below 240 give 0 to 23, so empty lists are common; 240 to 254 give 4096.
  auto length = [&]() -> size_t {
    const uint8_t b = shape.byte();
    if (b == 255) return 60000;  // a long list
    if (b >= 240) return 4096;
    return b % 24;
  };

  auto make_series = [&](size_t count) -> std::span<const ChartSeriesInput> {
    std::vector<ChartSeriesInput>& out = series_lists.emplace_back(count);
    for (ChartSeriesInput& s : out) {
      // Each set bit adds a field and may read more bytes, so the order of these reads is the
      // input format: moving one changes what existing inputs build.
      const uint8_t flags = shape.byte();
      s.values = list(length());
      if (flags & 1) s.x_values = list(length());
      if (flags & 2) s.bubble_sizes = list(length());
      if (flags & 4) {
        std::vector<std::string>& c = strings.emplace_back();
        const size_t n = length();
        // Entries 2, 7, 12 and so on are 200 characters long; the others contain a line break.
        for (size_t i = 0; i < n; ++i) c.push_back(i % 5 == 2 ? std::string(200, 'c') : "C\n" + std::to_string(i));
        s.categories = c;
      }
      if (flags & 8) s.name = text(shape.byte());
      if (flags & 16) s.color = "ABCDEF";
      if (flags & 32) {
        ChartDataLabelSettings labels;
        labels.show_value = true;
        labels.show_percent = shape.byte() & 1;
        labels.position = text(shape.byte());
        s.data_labels = labels;
      }
      // Braces evaluate their elements left to right, which fixes the order of the two reads.
      if (flags & 64) s.marker = ChartMarkerInput{shape.optional_value(), shape.byte()};
      if (flags & 128) {
        std::vector<ChartPointInput>& points = point_lists.emplace_back(shape.byte() % 6);
        for (ChartPointInput& p : points) {
          p.index = shape.optional_value();
          p.value = shape.optional_value();
          p.explosion = shape.optional_value();
        }
        s.points = points;
      }
    }
    return out;
  };

  std::vector<ChartAxisInput> axes(4);
  const char* const ids[] = {"c", "v", "v2", "x"};
  for (size_t k = 0; k < axes.size(); ++k) {
    const uint8_t flags = shape.byte();
    axes[k].id = ids[k];
    axes[k].kind = k == 0 ? ChartAxisKind::kCategory : ChartAxisKind::kValue;
    axes[k].reversed = flags & 1;
    axes[k].hidden = flags & 2;
    axes[k].major_gridlines = flags & 4;
    // Minimum and maximum are drawn independently, so a range may be reversed, empty or not
    // finite.
    if (flags & 8) axes[k].min = shape.value();
    if (flags & 16) axes[k].max = shape.value();
    if (flags & 32) axes[k].major_unit = shape.value();
    if (flags & 64) axes[k].title = "Axis title";
    if (flags & 128) axes[k].cross_between = text(shape.byte());
  }

  ChartGeometryInput input;
  input.chart_type = kTypes[shape.byte() % std::size(kTypes)];
  const size_t group_count = shape.byte() % 5;
  std::vector<ChartPlotGroupInput> groups(group_count);
  std::vector<std::vector<std::string>> axis_ids(group_count);
  for (size_t g = 0; g < group_count; ++g) {
    ChartPlotGroupInput& group = groups[g];
    const uint8_t flags = shape.byte();
    if (flags & 1) group.chart_type = kTypes[shape.byte() % std::size(kTypes)];
    group.grouping = text(shape.byte());
    group.vary_colors = flags & 2;
    group.hi_low_lines = flags & 4;
    group.up_down_bars = flags & 8;
    if (flags & 16) group.wireframe = true;
    // Two bits give three states: unset, false and true.
    if (flags & 32) group.marker = (flags & 64) != 0;
    group.gap_width = shape.optional_value();
    group.overlap = shape.optional_value();
    group.hole_size = shape.optional_value();
    group.first_slice_angle = shape.optional_value();
    group.bubble_scale = shape.optional_value();
    group.scatter_style = text(shape.byte());
    group.radar_style = text(shape.byte());
    group.size_represents = text(shape.byte());
    // The low four bits choose which of four slots are used, the high four rotate the ids. For
    // 0x23, slots 0 and 1 with a shift of 2 give "v2" and "x".
    const uint8_t id_bits = shape.byte();
    for (size_t k = 0; k < 4; ++k)
      if (id_bits & (1u << k)) axis_ids[g].push_back(ids[(k + (id_bits >> 4)) % 4]);
    group.axis_ids = axis_ids[g];
    group.series = make_series(shape.byte() % 7);
  }
  input.plot_groups = groups;
  // Series sit directly on the chart only when there are no plot groups.
  if (group_count == 0) input.series = make_series(shape.byte() % 7);
  input.axes = axes;

  const uint8_t chart_flags = shape.byte();
  // Three cases: no title, an empty one, or "Title".
  if (chart_flags & 1) input.title = chart_flags & 2 ? std::string_view("Title") : std::string_view("");
  if (chart_flags & 4) input.legend = ChartLegendInput{text(shape.byte()), std::nullopt, (chart_flags & 8) != 0};
  if (input.legend && (chart_flags & 16)) input.legend->visible = false;
  if (chart_flags & 32) input.text.size_pt = shape.value();
  if (chart_flags & 64) input.text.spacing_pt = shape.value();
  ChartRect frame{0, 0, 480, 320};
  // Raw doubles, so the frame may be negative, huge or NaN; the sink still demands finite
  // coordinates.
  if (chart_flags & 128) frame = {shape.number(), shape.number(), shape.number(), shape.number()};

  CheckingSink sink;
  chart_geometry(input, frame, sink);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::chart_geometry_fuzz
