// What a paragraph of the builder's input holds beside its runs: its attributes with their
// spacing, indentation, tab stops and border lines, and the block-level content controls around
// it. Lengths are px, but for a tab stop's position, in twips, and font sizes, in points.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "build_input/revision_records.hpp"
#include "layout_input/paragraph_borders.hpp"

namespace qmd::build_input {

struct SpacingIn {
  std::optional<double> before;
  std::optional<double> after;
  friend bool operator==(const SpacingIn&, const SpacingIn&) = default;
};

struct IndentIn {
  std::optional<double> left;
  std::optional<double> right;
  std::optional<double> first_line;
  std::optional<double> hanging;
  friend bool operator==(const IndentIn&, const IndentIn&) = default;
};

struct TabStopIn {
  std::optional<std::string> val;
  std::optional<double> pos;
  std::optional<std::string> leader;
  friend bool operator==(const TabStopIn&, const TabStopIn&) = default;
};

// One border line of a paragraph side or a cell side; a value left out is drawn as the
// painters' default line.
struct BorderEdgeIn {
  std::optional<std::string> color;
  std::optional<std::string> style;
  std::optional<double> width;
  std::optional<double> space;
  friend bool operator==(const BorderEdgeIn&, const BorderEdgeIn&) = default;
};

struct ParaBordersIn {
  std::optional<BorderEdgeIn> top;
  std::optional<BorderEdgeIn> bottom;
  std::optional<BorderEdgeIn> left;
  std::optional<BorderEdgeIn> right;
  std::optional<BorderEdgeIn> between;
  std::optional<BorderEdgeIn> bar;
  friend bool operator==(const ParaBordersIn&, const ParaBordersIn&) = default;
};

// Values are held as read; the painter applies the fallbacks (a marker's size from the default
// size, then 11 pt; automatic East Asian spacing on unless false).
struct ParaAttrsIn {
  std::vector<layout::HorizontalRule> horizontal_rules;
  std::optional<std::string> alignment;
  std::optional<SpacingIn> spacing;
  std::optional<bool> bidi;
  std::optional<std::string> shading;
  std::optional<IndentIn> indent;
  std::optional<ParaBordersIn> borders;
  std::optional<std::string> list_marker;
  std::optional<bool> list_marker_hidden;
  std::optional<std::string> list_marker_font_family;
  std::optional<double> list_marker_font_size;
  std::optional<bool> list_marker_bold;
  std::optional<bool> list_marker_italic;
  std::optional<std::string> list_marker_color;
  std::optional<RevisionKindIn> list_marker_revision;
  std::optional<std::string> default_font_family;
  std::optional<double> default_font_size;
  std::optional<std::vector<TabStopIn>> tabs;  // an empty list is not none
  std::optional<RevisionInfoIn> p_pr_ins;
  std::optional<RevisionInfoIn> p_pr_del;
  std::optional<bool> auto_space_de;
  std::optional<bool> auto_space_dn;
  friend bool operator==(const ParaAttrsIn&, const ParaAttrsIn&) = default;
};

// One block-level content control around a block; a block's list runs outermost first.
struct SdtGroupIn {
  std::string id;
  std::string sdt_type;
  std::optional<std::string> tag;
  std::optional<std::string> alias;
  std::optional<std::string> lock;
  std::optional<bool> checked;
  std::optional<bool> bound;
  std::optional<bool> repeating_item;
  friend bool operator==(const SdtGroupIn&, const SdtGroupIn&) = default;
};

}  // namespace qmd::build_input
