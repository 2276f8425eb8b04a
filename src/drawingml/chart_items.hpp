// What the chart geometry sends: four kinds of drawing item, each handed at once to the sink
// under a budget per chart, and the text items with their estimated widths and line breaking.
// Lengths are CSS pixels (96 per inch) with y growing downwards; colours are "#RRGGBB" texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/special_members.hpp"
#include "docx_model/drawing_shape.hpp"

namespace qmd::drawingml::chart {

using docx::GeometryPathCommand;

struct ChartRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const ChartRect&, const ChartRect&) = default;
};

// A text style ready for drawing (sizes in px).
struct ResolvedTextStyle {
  std::string_view font;  // borrowed from the input, or the default family list
  double size = 10;
  double letter_spacing = 0;
  uint16_t weight = 400;
  bool italic = false;
  std::string color;
  friend bool operator==(const ResolvedTextStyle&, const ResolvedTextStyle&) = default;
};

struct ChartRectItem {
  std::string fill;
  double x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ChartRectItem&, const ChartRectItem&) = default;
};

// y is the baseline. A centred text is placed by the sink so that its estimated width is
// centred in [x, x + box width]; otherwise it starts at x.
struct ChartTextItem {
  std::string text;  // at most 120 characters
  std::string font;
  double size = 0;
  double letter_spacing = 0;
  uint16_t weight = 400;
  bool italic = false;
  std::string color;
  double x = 0, y = 0;
  double box_width = 0;  // > 0
  bool centred = false;
  friend bool operator==(const ChartTextItem&, const ChartTextItem&) = default;
};

struct ChartLineItem {
  std::string stroke;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double stroke_width = 0;
  friend bool operator==(const ChartLineItem&, const ChartLineItem&) = default;
};

struct ChartStroke {
  std::string color;
  double width = 0;
  friend bool operator==(const ChartStroke&, const ChartStroke&) = default;
};

// Commands in pixels, from move, line and close only.
struct ChartPathItem {
  std::vector<GeometryPathCommand> commands;
  std::string fill;
  std::optional<ChartStroke> stroke;
  double x = 0, y = 0, width = 0, height = 0;  // bounds
  friend bool operator==(const ChartPathItem&, const ChartPathItem&) = default;
};

struct ChartItem : std::variant<ChartRectItem, ChartTextItem, ChartLineItem, ChartPathItem> {
  QMD_UNION_MEMBERS_DECLARED(ChartItem);
};

// The display-list builder's receiver: one call per item, in drawing order.
class ChartSink {
 public:
  virtual void chart_item(ChartItem item) = 0;

 protected:
  ~ChartSink() = default;
};

inline constexpr uint32_t kChartItemBudget = 100000;
inline constexpr size_t kChartTextLimit = 120;  // characters (Unicode scalar values)

// Every item sent spends one unit; once none is left items are dropped without notice.
class ChartEmitter {
 public:
  explicit ChartEmitter(ChartSink& sink, uint32_t budget = kChartItemBudget) : sink_(sink), remaining_(budget) {}

  uint32_t remaining() const { return remaining_; }
  bool spent() const { return remaining_ == 0; }
  // Sends the item when the budget allows; false when it was dropped.
  bool send(ChartItem item);

 private:
  ChartSink& sink_;
  uint32_t remaining_;
};

// Characters of a text: Unicode scalar values, a byte that starts no valid UTF-8 sequence
// counting as one.
size_t chart_text_characters(std::string_view text);
// The first `limit` characters.
std::string_view chart_text_prefix(std::string_view text, size_t limit);

// 0.5 × size per character plus the letter spacing between characters, at least 0.
double estimated_text_width(size_t characters, double size, double letter_spacing);
double estimated_text_width(std::string_view text, double size, double letter_spacing);

// One Text item with the style's font, size, spacing, weight, italic and colour, the text cut to
// 120 characters; nothing (and no budget spent) for an empty text or a box width not above 0.
void emit_chart_text(ChartEmitter& emitter, std::string_view text, const ResolvedTextStyle& style, bool centred,
                     double x, double y, double box_width);

// Lines of the text's first 120 characters that fit the width, broken after the last white
// space that fits or, without one, inside the word; never fewer than one character a line.
std::vector<std::string> wrap_chart_text(std::string_view text, double max_width, double size,
                                         double letter_spacing);

}  // namespace qmd::drawingml::chart
