/*
 * Sends chart items under a fixed allowance and estimates text without font metrics. Lengths are
 * counted in decoded UTF-8 characters, and cuts fall on their boundaries. Width estimates build on
 * that count, and wrap_chart_text uses them to break lines.
 */
#include "drawingml/chart_items.hpp"

#include <algorithm>
#include <utility>

#include "base/unicode.hpp"

namespace qmd::drawingml::chart {
namespace {

// Length in bytes. Undecodable input counts as one byte, so the loops that step by this value
// always advance.
size_t character_length(std::string_view text, size_t at) {
  const size_t length = decode_utf8_char(text.substr(at)).length;
  return length == 0 ? 1 : length;
}

}  // namespace

QMD_UNION_MEMBERS_DEFINED(ChartItem)

bool ChartEmitter::send(ChartItem item) {
  // Each accepted item uses up one unit of the allowance; at zero the item is dropped and the
  // caller gets false.
  if (remaining_ == 0) return false;
  --remaining_;
  sink_.chart_item(std::move(item));
  return true;
}

size_t chart_text_characters(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += character_length(text, i)) ++count;
  return count;
}

// The result is a view into text, so it is valid only as long as the caller's buffer.
std::string_view chart_text_prefix(std::string_view text, size_t limit) {
  size_t i = 0;
  for (size_t n = 0; n < limit && i < text.size(); ++n) i += character_length(text, i);
  return text.substr(0, i);
}

// Takes each character as half the size wide, with spacing only between characters: 4 characters
// at size 10 and spacing 1 give 20 + 3 = 23. Strongly negative spacing stops at 0.
double estimated_text_width(size_t characters, double size, double letter_spacing) {
  const double n = static_cast<double>(characters);
  const double gaps = characters > 0 ? n - 1 : 0;
  return std::max(0.0, 0.5 * size * n + letter_spacing * gaps);
}

double estimated_text_width(std::string_view text, double size, double letter_spacing) {
  return estimated_text_width(chart_text_characters(text), size, letter_spacing);
}

void emit_chart_text(ChartEmitter& emitter, std::string_view text, const ResolvedTextStyle& style, bool centred,
                     double x, double y, double box_width) {
  // A NaN width is no width either.
  if (!(box_width > 0) || text.empty() || emitter.spent()) return;
  ChartTextItem item;
  // Text and font are copied, so the item does not depend on the borrowed input.
  item.text = std::string(chart_text_prefix(text, kChartTextLimit));
  item.font = std::string(style.font);
  item.size = style.size;
  item.letter_spacing = style.letter_spacing;
  item.weight = style.weight;
  item.italic = style.italic;
  item.color = style.color;
  item.x = x;
  item.y = y;
  item.box_width = box_width;
  item.centred = centred;
  emitter.send(std::move(item));
}

// Breaks greedily and keeps white space at the end of its line, so the lines joined together give
// back the text up to kChartTextLimit. Empty text yields one empty line.
std::vector<std::string> wrap_chart_text(std::string_view text, double max_width, double size,
                                         double letter_spacing) {
  std::string_view rest = chart_text_prefix(text, kChartTextLimit);
  std::vector<std::string> lines;
  if (rest.empty()) {
    lines.emplace_back();
    return lines;
  }
  // Character boundaries of the rest, so that every prefix width is a lookup.
  std::vector<size_t> ends;
  // The negated comparison also enters the loop for a NaN width. Each pass removes at least one
  // character, so it ends.
  while (!rest.empty() && !(estimated_text_width(rest, size, letter_spacing) <= max_width)) {
    ends.clear();
    for (size_t i = 0; i < rest.size();) {
      i += character_length(rest, i);
      ends.push_back(i);
    }
    size_t fit = 1;  // characters; a line holds at least one
    while (fit < ends.size() && estimated_text_width(fit + 1, size, letter_spacing) <= max_width) ++fit;
    size_t cut = ends[fit - 1];
    // Searches back from the last fitting character for white space and cuts after it. "ab cd" at
    // size 10 and width 20 fits 4 characters, but is cut into "ab " and "cd". Without white space
    // the cut stays at the last character that fits.
    for (size_t k = fit; k-- > 0;) {
      const size_t start = k == 0 ? 0 : ends[k - 1];
      const Utf8Char c = decode_utf8_char(rest.substr(start, ends[k] - start));
      if (c.length != 0 && is_unicode_white_space(c.code_point)) {
        cut = ends[k];
        break;
      }
    }
    lines.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
  }
  lines.emplace_back(rest);
  return lines;
}

}  // namespace qmd::drawingml::chart
