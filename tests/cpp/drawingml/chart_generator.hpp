// Charts made from a seed for the invariant tests and the benchmark: every kind, up to three
// plot groups, NaN and infinite values, empty and long lists, odd frames.
#pragma once

#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "drawingml/chart_geometry_input.hpp"
#include "drawingml/chart_items.hpp"

namespace qmd::drawingml::chart::testing {

// Besides the real kinds there are an odd spelling, "combo" and an empty string, so that unknown
// names get exercised. Entries are picked by index modulo the length, so adding or moving one
// changes the chart behind a given seed.
inline constexpr std::string_view kGeneratedKinds[] = {"column", "bar",     "line",    "area",   "pie",
                                                       "doughnut", "ofPie", "radar",   "scatter", "bubble",
                                                       "stock",  "surface", "Bar",     "combo",  ""};

// Builds the input in the constructor and owns everything it refers to. The input holds views into
// the private members, so it is valid only while this object lives, and copying is deleted because
// a copy's views would still point at the source. The same arguments give the same chart, but each
// draw advances one shared generator, so adding, removing or moving a draw changes all that
// follows.
class GeneratedChart {
 public:
  // `points` is the typical number of points per series; `odd` allows hostile values and frames.
  GeneratedChart(uint64_t seed, size_t points, bool odd = true) {
    std::mt19937_64 rng(seed);
    // n must not be 0, because of the modulo; callers that use a count check it first.
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    // With odd set, 4 of 24 draws return NaN, infinity, -1e300 or 0. Without it, k stays below 20
    // and the result lies between -20 and 120.
    auto number = [&]() -> double {
      const size_t k = pick(odd ? 24 : 20);
      if (k == 20) return std::numeric_limits<double>::quiet_NaN();
      if (k == 21) return std::numeric_limits<double>::infinity();
      if (k == 22) return -1e300;
      if (k == 23) return 0;
      return std::uniform_real_distribution<double>(-20, 120)(rng);
    };
    const size_t groups = pick(4);  // 0: top-level series only
    input.chart_type = kGeneratedKinds[pick(std::size(kGeneratedKinds))];
    static constexpr const char* kGroupings[] = {"clustered", "stacked", "percentStacked", "standard"};
    static constexpr const char* kStyles[] = {"lineMarker", "line", "marker", "none", "smooth", "filled", "standard"};
    static constexpr const char* kPositions[] = {"right", "left", "top", "bottom", "topRight"};

    // The order is fixed, since the code below changes axes 0 and 1 by index.
    axes_.push_back(axis("c", ChartAxisKind::kCategory));
    axes_.push_back(axis("v", ChartAxisKind::kValue));
    axes_.push_back(axis("v2", ChartAxisKind::kValue));
    axes_.push_back(axis("x", ChartAxisKind::kValue));
    if (pick(3) == 0) axes_[1].reversed = true;
    if (pick(3) == 0) axes_[1].title = keep("Value axis");
    if (pick(3) == 0) axes_[0].title = keep("Categories");
    if (pick(4) == 0) {
      // Ordinary values reach from -20 to 120, so a fixed range of 0 to 100 leaves some of them
      // outside the axis.
      axes_[1].min = 0;
      axes_[1].max = 100;
    }

    for (size_t g = 0; g < groups; ++g) {
      ChartPlotGroupInput group;
      group.chart_type = kGeneratedKinds[pick(std::size(kGeneratedKinds))];
      group.grouping = kGroupings[pick(4)];
      group.vary_colors = pick(2);
      if (pick(2)) group.gap_width = number();
      if (pick(2)) group.overlap = number();
      if (pick(2)) group.hole_size = number();
      if (pick(2)) group.first_slice_angle = number();
      // Only the first five styles are used here; the radar style below draws from all seven.
      group.scatter_style = kStyles[pick(5)];
      group.radar_style = kStyles[pick(7)];
      if (pick(2)) group.bubble_scale = number() * 3;
      if (pick(2)) group.size_represents = "w";
      group.wireframe = pick(4) == 0;
      // Gives three states: unset, off and on.
      if (pick(2)) group.marker = pick(2);
      group.hi_low_lines = pick(2);
      group.up_down_bars = pick(2);
      const bool scatter = *group.chart_type == "scatter" || *group.chart_type == "bubble";
      std::vector<std::string> ids;
      // One group in five gets no axis ids. The second group is put on the second value axis,
      // every time for scatter and bubble and half of the time for the other kinds.
      if (pick(5) != 0) ids = scatter ? std::vector<std::string>{"x", g == 1 ? "v2" : "v"}
                                      : std::vector<std::string>{"c", g == 1 && pick(2) ? "v2" : "v"};
      // The id list goes into the deque first, so that the group refers to storage that outlives
      // this loop pass.
      group.axis_ids = id_lists_.emplace_back(std::move(ids));
      group_series_.push_back(make_series(rng, pick, number, points));
      groups_.push_back(group);
    }
    if (groups == 0) top_series_ = make_series(rng, pick, number, points);
    for (size_t g = 0; g < groups_.size(); ++g) groups_[g].series = group_series_[g];
    // The views are taken only now that the vectors are complete; a later push_back could move
    // their contents and leave the input pointing at freed memory.
    input.plot_groups = groups_;
    input.series = top_series_;
    input.axes = axes_;
    // Two charts in three have a title, and one title in five is 300 characters long to test how
    // it is fitted.
    if (pick(3)) input.title = keep(pick(5) == 0 ? std::string(300, 'T') : "Sales by region");
    if (pick(4)) {
      ChartLegendInput legend;
      legend.position = kPositions[pick(5)];
      if (pick(5) == 0) legend.visible = false;
      legend.overlay = pick(5) == 0;
      input.legend = legend;
    }
    input.legend_style.color = "#010203";  // tells legend texts apart
    if (pick(4) == 0) input.text.size_pt = number();
    frame = {0, 0, 480, 320};
    if (odd && pick(6) == 0) {
      // Each of the four frame values is drawn on its own, so a normal width can meet a NaN height
      // or a huge offset.
      const double extremes[] = {0, -5, 12, 1e12, -1e12, std::numeric_limits<double>::quiet_NaN(), 40};
      frame = {extremes[pick(7)], extremes[pick(7)], extremes[pick(7)], extremes[pick(7)]};
    }
  }
  GeneratedChart(const GeneratedChart&) = delete;

  ChartGeometryInput input;
  ChartRect frame;

 private:
  // Stores the text and returns a view of it. Appending to a deque does not move its elements, so
  // earlier views stay valid; in a vector, growth would move short strings and break them.
  std::string_view keep(std::string text) { return strings_.emplace_back(std::move(text)); }

  ChartAxisInput axis(std::string_view id, ChartAxisKind kind) {
    ChartAxisInput a;
    a.id = keep(std::string(id));
    a.kind = kind;
    a.major_gridlines = true;
    a.major_tick_mark = "out";
    return a;
  }

  template <class Pick, class Number>
  std::vector<ChartSeriesInput> make_series(std::mt19937_64& rng, Pick& pick, Number& number, size_t points) {
    std::vector<ChartSeriesInput> out(1 + pick(5));
    for (size_t j = 0; j < out.size(); ++j) {
      ChartSeriesInput& s = out[j];
      // One series in eight is empty. The others have from points / 2 up to points / 2 + points
      // values, for example 5 to 15 for 10.
      const size_t n = pick(8) == 0 ? 0 : points / 2 + pick(points + 1);
      // All three references stay good while further lists are appended, again because the outer
      // container is a deque.
      std::vector<double>& values = numbers_.emplace_back();
      std::vector<double>& xs = numbers_.emplace_back();
      std::vector<double>& sizes = numbers_.emplace_back();
      for (size_t i = 0; i < n; ++i) {
        values.push_back(number());
        xs.push_back(number());
        sizes.push_back(number());
      }
      // Set after the loop, since filling the lists can reallocate their buffers.
      s.values = values;
      s.x_values = xs;
      s.bubble_sizes = sizes;
      std::vector<std::string>& categories = id_lists_.emplace_back();
      if (pick(2))
        for (size_t i = 0; i < n; ++i) categories.push_back(i % 7 == 3 ? "Two\nlines" : "Cat " + std::to_string(i));
      s.categories = categories;
      if (pick(2)) s.name = keep(pick(6) == 0 ? std::string(150, 'n') : "Series name " + std::to_string(j));
      // This colour has no leading "#" while the point colour below has one, so both notations
      // occur.
      if (pick(3) == 0) s.color = keep("70AD47");
      if (pick(2)) {
        ChartDataLabelSettings labels;
        labels.show_value = true;
        labels.show_percent = pick(2);
        static constexpr const char* kLabelPositions[] = {"outEnd", "inEnd", "ctr", "inBase", "b", "t", "l", "r"};
        labels.position = kLabelPositions[pick(8)];
        s.data_labels = labels;
      }
      if (pick(3) == 0) {
        ChartMarkerInput marker;
        marker.symbol = static_cast<uint8_t>(pick(12));
        // Replaces the last of the twelve drawn numbers, so symbols 0 to 10 and the no-symbol
        // value occur.
        if (marker.symbol == 11) marker.symbol = kMarkerNoSymbol;
        marker.size = number();
        s.marker = marker;
      }
      // The check on n keeps pick(n) from dividing by zero. The three records choose their points
      // independently, so two of them may name the same one.
      if (pick(3) == 0 && n > 0) {
        std::vector<ChartPointInput>& records = points_.emplace_back();
        for (size_t k = 0; k < 3; ++k) {
          ChartPointInput p;
          p.index = static_cast<double>(pick(n));
          if (pick(2)) p.explosion = number();
          if (pick(2)) p.color = keep("#112233");
          records.push_back(p);
        }
        s.points = records;
      }
    }
    return out;
  }

  // Deques hold whatever is appended to while views of earlier elements already exist. The plain
  // vectors at the end are viewed only after their last change.
  std::deque<std::string> strings_;
  std::deque<std::vector<std::string>> id_lists_;
  std::deque<std::vector<double>> numbers_;
  std::deque<std::vector<ChartPointInput>> points_;
  std::deque<std::vector<ChartSeriesInput>> group_series_;
  std::vector<ChartPlotGroupInput> groups_;
  std::vector<ChartSeriesInput> top_series_;
  std::vector<ChartAxisInput> axes_;
};

}  // namespace qmd::drawingml::chart::testing
