// The element readers of a chart part that serve its series, plot groups, titles, legends and
// axes: data caches, data points, data labels, text and line properties, titles, and the axes.
// None fails: absent or unusable input gives an unset value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "docx_model/chart.hpp"
#include "docx_read/chart_values.hpp"

namespace qmd::docx {

// One point of a cache: its slot and what it holds.
template <class T>
struct ChartCachePoint {
  uint64_t index = 0;
  T value;
};

// The next index of a cache advances past each point read; it never wraps.
uint64_t point_index(const xml::XmlElement& point, uint64_t next_index);
std::optional<ChartCachePoint<double>> read_number_point(const xml::XmlElement& point, uint64_t& next_index);
ChartCachePoint<std::string> read_text_point(const xml::XmlElement& point, uint64_t& next_index);
ChartCachePoint<std::pair<std::string, double>> read_text_number_point(const xml::XmlElement& point,
                                                                       uint64_t& next_index);

// The numbers of the first numCache (else numLit) under `element`, a gap being NaN.
ChartNumbers read_number_cache(const xml::XmlElement* element, ChartAllowances& allowances);
// The texts of a cache's points, a gap being empty. `points_parent` holds the "pt" elements,
// `cache` the "ptCount" (the same element but for a multi-level cache).
std::vector<std::string> read_text_cache(const xml::XmlElement& cache, const xml::XmlElement& points_parent,
                                         ChartAllowances& allowances);
// The texts and numbers of a number cache's points, slot by slot.
std::vector<std::pair<std::string, double>> read_text_number_cache(const xml::XmlElement& cache,
                                                                   ChartAllowances& allowances);

// The trimmed text of the first "f" under `element`.
std::optional<std::string> read_formula(const xml::XmlElement* element);

// None when its "idx" is not an unsigned integer.
std::optional<ChartPoint> read_data_point(const xml::XmlElement& dpt, const std::optional<std::string>& own_color,
                                          bool color_by_point, uint64_t series_position);

std::optional<ChartDataLabels> read_data_labels(const xml::XmlElement* dlbls, ChartAllowances& allowances);
ChartDataLabels read_data_label_settings(const xml::XmlChildren& children);
std::optional<ChartPointLabel> read_point_label(const xml::XmlElement& dlbl);

// The text of a "tx" (or a title): its rich text's "t" elements joined, else its first cached
// "v", trimmed.
std::optional<std::string> read_tx_text(const xml::XmlElement* tx);

std::optional<ChartTextProperties> read_text_properties(const xml::XmlElement* element);
ChartTextProperties read_run_properties(const xml::XmlElement& run_properties);
std::optional<ChartLine> read_chart_line(const xml::XmlElement* shape_properties);
std::optional<std::string> read_shape_fill_color(const xml::XmlChildren& children);

std::optional<std::string> val_text(const xml::XmlElement& element);
bool vary_colors_flag(const xml::XmlChildren& children);
bool not_deleted(const xml::XmlChildren& children);
std::optional<bool> child_bool(const xml::XmlChildren& children, std::string_view local);

bool is_axis_element(const xml::XmlElement& element);
ChartAxis read_axis(const xml::XmlElement& axis);

}  // namespace qmd::docx
