// The border sides and horizontal rules of a paragraph. Colours, styles and alignments are the
// caller's text, held as given; what they mean is pagination's and the builder's to say.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qmd::layout {

struct BorderStyle {
  std::optional<std::string> color;
  std::optional<std::string> style;
  std::optional<double> width;
  std::optional<double> space;
  friend bool operator==(const BorderStyle&, const BorderStyle&) = default;
};

// The keys of a paragraph's border sides, in the order of its array form. The builder's input
// reads its paragraph borders under the same keys.
inline constexpr std::array<std::string_view, 6> kParagraphBorderKeys{"top", "bottom", "left", "right", "between", "bar"};

// Most paragraphs have none; the attributes that hold one keep it out of line.
struct ParagraphBorders {
  std::optional<BorderStyle> top;
  std::optional<BorderStyle> bottom;
  std::optional<BorderStyle> left;
  std::optional<BorderStyle> right;
  std::optional<BorderStyle> between;
  std::optional<BorderStyle> bar;
  friend bool operator==(const ParagraphBorders&, const ParagraphBorders&) = default;
};

// The same record stands in the display-list builder's input.
struct HorizontalRule {
  std::optional<double> width;
  std::optional<double> width_percent;
  double height = 0;
  std::string alignment;
  bool no_shade = false;
  std::string color;
  double pm_start = 0;
  double pm_end = 0;
  friend bool operator==(const HorizontalRule&, const HorizontalRule&) = default;
};

}  // namespace qmd::layout
