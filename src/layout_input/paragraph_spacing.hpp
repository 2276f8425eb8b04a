// The spacing, indentation, numbering reference and tab stops a paragraph's attributes carry.
// Every value is the caller's, held as given: lengths in CSS pixels, a tab stop's position in
// twips, names and rules as text that nothing here compares.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qmd::layout {

struct ParagraphSpacing {
  std::optional<double> before_lines;
  std::optional<double> after_lines;
  std::optional<double> before;
  std::optional<double> after;
  std::optional<double> line;
  std::optional<std::string> line_unit;
  std::optional<std::string> line_rule;
  friend bool operator==(const ParagraphSpacing&, const ParagraphSpacing&) = default;
};

struct SpacingExplicit {
  std::optional<bool> before;
  std::optional<bool> after;
  friend bool operator==(const SpacingExplicit&, const SpacingExplicit&) = default;
};

struct ParagraphIndent {
  std::optional<double> left;
  std::optional<double> right;
  std::optional<double> first_line;
  std::optional<double> hanging;
  friend bool operator==(const ParagraphIndent&, const ParagraphIndent&) = default;
};

// Both held as floats, as the caller's numbers come (3 is 3.0).
struct ListNumPr {
  std::optional<double> num_id;
  std::optional<double> ilvl;
  friend bool operator==(const ListNumPr&, const ListNumPr&) = default;
};

struct TabStop {
  std::string val;
  double pos = 0;  // twips
  std::optional<std::string> leader;
  friend bool operator==(const TabStop&, const TabStop&) = default;
};

}  // namespace qmd::layout
