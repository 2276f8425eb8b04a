/*
 * Turns one data point into its label items. emit_data_label takes the text from the point's
 * rich-text runs, else from its plain text, else composes it from the label settings; it then
 * sends the optional legend key and one text item per line. The settings come from the point's own
 * label when it has one and otherwise from the series. A separate lookup turns marker symbol names
 * into codes.
 */
#include "drawingml/chart_data_labels.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/unicode.hpp"
#include "drawingml/chart_number_format.hpp"
#include "drawingml/chart_shared.hpp"

namespace qmd::drawingml::chart {
namespace {

// Falls back to the general format both when no format is given and when render_number_format
// cannot produce a text.
std::string value_text(const std::optional<std::string_view>& number_format, double value) {
  if (number_format)
    if (std::optional<std::string> text = render_number_format(*number_format, value)) return std::move(*text);
  return format_general_number(value);
}

// A point's own label replaces the series settings as a whole: a flag left unset there is not
// looked up in the series. The pointer refers into the borrowed input and is null when neither
// level has settings.
const ChartDataLabelSettings* resolved_settings(const SeriesPointIndex& series, const ChartPointInput* record) {
  if (record && record->label) return &record->label->labels;
  return series.series->data_labels ? &*series.series->data_labels : nullptr;
}

// The parts keep a fixed order whatever the settings: series name, category, value, percentage,
// bubble size. Parts "A" and "B" without a separator setting give "A, B". No parts gives nullopt,
// which makes emit_data_label stop before it sends even a legend key.
std::optional<std::string> composed_text(const PlotGroupLayout& layout, const SeriesPointIndex& series,
                                         const ChartDataLabelSettings* settings, size_t point, double value,
                                         double total) {
  if (!settings) return std::nullopt;
  std::vector<std::string> parts;
  const ChartSeriesInput& s = *series.series;
  if (settings->show_series_name.value_or(false) && s.name) parts.emplace_back(*s.name);
  if (settings->show_category_name.value_or(false)) parts.push_back(category_label(layout.series_indexes, point));
  if (settings->show_value.value_or(false)) parts.push_back(value_text(settings->number_format, value));
  // A zero, negative or NaN total shows as a ratio of 0 instead of being divided by.
  if (settings->show_percent.value_or(false)) parts.push_back(format_percent_text(total > 0 ? value / total : 0));
  if (settings->show_bubble_size.value_or(false)) {
    // The bubble sizes may be shorter than the points, so the index is checked; missing,
    // non-finite and negative sizes all read as 0.
    const double size = point < s.bubble_sizes.size() ? s.bubble_sizes[point] : 0;
    parts.push_back(format_general_number(std::isfinite(size) && size > 0 ? size : 0));
  }
  if (parts.empty()) return std::nullopt;
  const std::string_view separator = settings->separator.value_or(", ");
  std::string text = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) {
    text += separator;
    text += parts[i];
  }
  return text;
}

}  // namespace

std::string label_field_text(std::string_view field, std::span<const SeriesPointIndex> group_series,
                             const SeriesPointIndex& series, size_t point, double total,
                             const std::optional<std::string_view>& number_format) {
  if (field == "VALUE") return value_text(number_format, point_value(series, point).value_or(0));
  if (field == "SERIESNAME") return std::string(series.series->name.value_or(""));
  if (field == "CATEGORYNAME") return category_label(group_series, point);
  if (field == "PERCENTAGE") {
    // The number format receives the bare ratio, not a value times 100: 5 of a total of 20 is
    // passed as 0.25.
    const double v = point_value(series, point).value_or(0);
    const double ratio = total > 0 ? v / total : 0;
    if (number_format)
      if (std::optional<std::string> text = render_number_format(*number_format, ratio)) return std::move(*text);
    return format_percent_text(ratio);
  }
  return {};
}

void emit_data_label(ChartEmitter& emitter, const PlotGroupLayout& layout, const SeriesPointIndex& series,
                     size_t series_position, size_t point, bool centred, double x, double y, double box_width,
                     double total) {
  const std::optional<double> value = point_value(series, point);
  // Applies to points with custom text too: without a value they get no label.
  if (!value) return;
  const ChartPointInput* record = series.point(point);
  const ChartDataLabelSettings* settings = resolved_settings(series, record);

  std::string text;
  // Runs win over plain text by being present, even when the list is empty.
  if (record && record->label && record->label->runs) {
    for (const ChartLabelRunInput& run : *record->label->runs) {
      if (run.field) {
        text += label_field_text(run.content, layout.series_indexes, series, point, total,
                                 settings ? settings->number_format : std::nullopt);
      } else {
        text += run.content;
      }
    }
  } else if (record && record->label && record->label->text) {
    text = *record->label->text;
  } else if (std::optional<std::string> composed = composed_text(layout, series, settings, point, *value, total)) {
    text = std::move(*composed);
  } else {
    return;
  }

  const ResolvedTextStyle style =
      resolve_chart_text_style(settings ? merge_text_styles(settings->text, layout.text) : layout.text, 400, 10);
  // The key covers x - 10 to x - 3, which leaves a gap of 3 before the anchor.
  if (settings && settings->show_legend_key.value_or(false))
    emitter.send(ChartRectItem{point_color(series, point, series_position), x - 10, y - 7, 7, 7});

  // The block of lines is centred vertically on y.
  const double line_height = 1.2 * style.size;
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  // With size 10 the line height is 12, so three lines around y = 100 land at 88, 100 and 112.
  const double first = y - (static_cast<double>(lines) - 1) * line_height / 2;
  std::string_view rest = text;
  for (size_t k = 0; !emitter.spent(); ++k) {
    // find returns npos on the last line; min turns that into the remaining length, which is also
    // what ends the loop. Empty lines send nothing but still advance k, so the spacing holds.
    const size_t end = std::min(rest.find('\n'), rest.size());
    emit_chart_text(emitter, trim_unicode_white_space(rest.substr(0, end)), style, centred, x,
                    first + static_cast<double>(k) * line_height, box_width);
    if (end == rest.size()) break;
    rest.remove_prefix(end + 1);
  }
}

uint8_t chart_marker_symbol(std::string_view name) {
  // The position in this table is the code, so the order must match the kMarker constants.
  static constexpr std::string_view kNames[] = {"auto", "none", "circle", "dash",     "diamond", "dot",
                                                "plus", "square", "star", "triangle", "x"};
  for (uint8_t code = 0; code < std::size(kNames); ++code)
    if (kNames[code] == name) return code;
  return kMarkerNoSymbol;
}

}  // namespace qmd::drawingml::chart
