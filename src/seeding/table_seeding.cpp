/*
 * Turns a JSON table into seeded attributes, rows and cells, with table styles, merges, widths and
 * conditional paragraph formatting resolved. seed_table_start settles what holds for the whole
 * table and fills a RowSeedContext; seed_table then adds the column count and the grid, computes
 * the merges, and calls seed_table_row for each row. That skips merge continuations and, for each
 * cell left, runs seed_table_cell and conditional_paragraph_properties. The contexts hold pointers
 * into the table, the styles and the theme, so these must outlive the seeding.
 * seeded_table_to_json writes the finished result out as one JSON value.
 */
#include "seeding/table_seeding.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/ascii.hpp"
#include "json/attribute_entries.hpp"
#include "json/member_buffer.hpp"
#include "seeding/cell_shading.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/paragraph_formatting.hpp"
#include "seeding/run_formatting.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

// A table style's ancestry is recorded, not walked for properties; this many ids are plenty.
constexpr size_t kMaxStyleAncestry = 32;

// The rounded sum of `a` and `b` and what the rounding lost, exactly (Knuth's two-sum).
std::pair<double, double> two_sum(double a, double b) {
  // The order of these operations is the algorithm: simplified as ordinary algebra, the second
  // part would always be 0. With 1e16 and 1 the sum rounds to 1e16 and the second part gives back
  // the lost 1.
  const double sum = a + b;
  const double b_part = sum - a;
  return {sum, (a - (sum - b_part)) + (b - b_part)};
}

// What a table reads as when it has no look at all: header row, first column, no column bands.
constexpr uint32_t kDefaultLook = 0x04A0;

bool non_empty_array(const Value* v) { return v != nullptr && v->is_array() && !v->as_array().empty(); }


// Logical sides become physical ones: "start" is the left side of a left-to-right table and
// the right side of a right-to-left one.
Value physical_margins(const Value& margins, bool bidi) {
  auto side = [&margins](std::string_view name) -> const Value* {
    const Value* v = member(member(margins, name), "value");
    // An explicit null counts as a missing side, so that the logical side can still fill in for
    // it.
    return v != nullptr && !v->is_null() ? v : nullptr;
  };
  auto first_of = [](const Value* a, const Value* b) { return copy_or_null(a != nullptr ? a : b); };
  json::Object out;
  out.put("top", copy_or_null(side("top")));
  out.put("bottom", copy_or_null(side("bottom")));
  // A physical side wins over its logical counterpart. With only "start" given, a left-to-right
  // table gets it as "left" and a right-to-left one as "right".
  out.put("left", first_of(side("left"), side(bidi ? "end" : "start")));
  out.put("right", first_of(side("right"), side(bidi ? "start" : "end")));
  return json::strip_nulls(Value(std::move(out)));
}

// Records style ids only, no properties. An id that is missing or empty is left out, so a table
// without styles gives an empty object.
Value style_cascade(const Value* formatting, const Value* default_style, const std::vector<std::string>& ancestry) {
  json::Object cascade;
  if (const std::string* id = string_of(member(formatting, "styleId")); id != nullptr && !id->empty()) {
    cascade.put("selectedStyleId", *id);
  }
  if (const std::string* id = string_of(member(default_style, "styleId")); id != nullptr && !id->empty()) {
    cascade.put("defaultStyleId", *id);
  }
  if (!ancestry.empty()) {
    json::Array ids(ancestry.begin(), ancestry.end());
    cascade.put("basedOnStyleIds", Value(std::move(ids)));
  }
  return Value(std::move(cascade));
}

// From the direct parent back to the most distant ancestor, then reversed; a cycle ends the
// walk at the first id seen twice.
std::vector<std::string> style_ancestry(const SeedStyles& styles, const Value* selected) {
  std::vector<std::string> chain;
  // The starting style's own id is not entered, so in a cycle it can appear once as an ancestor.
  // If A is based on B and B on A, the walk from A collects B, then A, stops at the second B, and
  // returns A, B.
  std::set<std::string, std::less<>> seen;
  const Value* current = selected;
  while (current != nullptr && current->is_object()) {
    const std::string* parent = string_of(member(current, "basedOn"));
    if (parent == nullptr || chain.size() >= kMaxStyleAncestry) break;
    if (!seen.insert(*parent).second) break;
    // The id is recorded before it is looked up, so a parent that cannot be found still appears as
    // the last step of the walk.
    chain.push_back(*parent);
    current = find_style(styles.styles, *parent);
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

uint64_t number_or_zero(const Value* v) { return v != nullptr && v->is_number() ? saturating_count(*v) : 0; }

uint64_t span_sum(const json::Array& cells) {
  uint64_t sum = 0;
  for (const Value& cell : cells) sum = saturating_add(sum, cell_grid_span(cell));
  return sum;
}

// Counts the grid at its widest, including the columns a row skips before and after its cells. A
// row with gridBefore 1, spans 2 and 1 and gridAfter 1 is 5 wide. conditional_paragraph_properties
// compares against this count and so adds gridBefore to its columns; table_grid_view leaves both
// skips out, so the two counts can differ.
uint64_t table_column_count(const Value& table) {
  uint64_t widest = 0;
  if (const json::Array* rows = array_of(member(table, "rows"))) {
    for (const Value& row : *rows) {
      if (!row.is_object()) continue;
      const Value* formatting = member(row, "formatting");
      uint64_t width = saturating_add(number_or_zero(member(formatting, "gridBefore")),
                                      number_or_zero(member(formatting, "gridAfter")));
      if (const json::Array* cells = array_of(member(row, "cells"))) width = saturating_add(width, span_sum(*cells));
      widest = std::max(widest, width);
    }
  }
  if (const json::Array* widths = array_of(member(table, "columnWidths"))) {
    // Declared widths can only raise the count; rows that reach past them keep their larger one.
    widest = std::max<uint64_t>(widest, widths->size());
  }
  return widest;
}

// ---- Conditional regions ----

constexpr std::string_view kRegionNames[kTableRegionCount] = {
    "band1Horz", "band2Horz", "band1Vert", "band2Vert", "firstCol", "lastCol",
    "firstRow",  "lastRow",   "nwCell",    "neCell",    "swCell",   "seCell",
};

// The band flags are negative: with the defaults below, both kinds of bands are on while the
// special rows and columns are off.
struct LookFlags {
  bool first_row = false, last_row = false, first_column = false, last_column = false;
  bool no_h_band = false, no_v_band = false;
};

// An optional plus sign, then hex digits of a value that fits 32 bits; anything else reads as 0.
uint32_t look_value(const Value* v) {
  const std::string* text = string_of(v);
  if (text == nullptr) return 0;
  std::string_view digits(*text);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return 0;
  uint64_t value = 0;
  for (char c : digits) {
    const int d = hex_digit_value(c);
    if (d < 0) return 0;
    value = value << 4 | static_cast<uint64_t>(d);
    // Checked after each digit, so the value stays far below 64 bits before the next shift however
    // long the text is. Leading zeros do no harm: "04A0" goes through 0, 4, 0x4A and 0x4A0.
    if (value > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(value);
}

LookFlags look_flags(const Value* look) {
  LookFlags flags;
  uint32_t bits = 0;
  if (look == nullptr) {
    bits = kDefaultLook;
  } else if (look->is_object()) {
    bits = look_value(member(look, "value"));
  } else {
    // A look that is present but not an object does not get the default bits; it leaves the flags
    // as declared, with bands on.
    return flags;
  }
  auto flag = [&](std::string_view name, uint32_t bit) {
    const Value* v = member(look, name);
    // A boolean member overrides its bit, in either direction; a member of another type is ignored
    // and the bit decides. With value "04A0" and "firstRow" false, the first row is off although
    // bit 0x0020 is set.
    return v != nullptr && v->is_bool() ? v->as_bool() : (bits & bit) != 0;
  };
  flags.first_row = flag("firstRow", 0x0020);
  flags.last_row = flag("lastRow", 0x0040);
  flags.first_column = flag("firstColumn", 0x0080);
  flags.last_column = flag("lastColumn", 0x0100);
  flags.no_h_band = flag("noHBand", 0x0200);
  flags.no_v_band = flag("noVBand", 0x0400);
  return flags;
}

double band_size(const Value* formatting, const Value* style, std::string_view key) {
  const Value* v = member(formatting, key);
  // The style is asked only when the table has no such member. A member that is there but not a
  // number gives 1, not the style's size.
  if (v == nullptr) v = member(member(style, "tblPr"), key);
  return v != nullptr && v->is_number() ? v->to_double() : 1.0;
}

// Which band of `size` lines the line `index` falls in, counting from the first banded line.
TableRegion band(double index, double size, TableRegion odd, TableRegion even) {
  return std::fmod(std::floor(index / size), 2.0) == 0.0 ? odd : even;
}

}  // namespace

Value empty_cell_paragraph() {
  return Value(json::make_object({{"content", Value(json::Array{})}, {"type", "paragraph"}}));
}

// ---- Grid view ----

TableGridView grid_view(std::span<const double> widths, uint64_t columns) {
  TableGridView view;
  // Without widths only the column count is known. The prefix lists and the table width stay
  // unset, and width_percentage then gives no value.
  if (widths.empty()) {
    view.grid_columns = columns;
    return view;
  }
  // With widths present their number is the grid, and `columns` is not used.
  view.grid_columns = widths.size();
  double total = 0;
  double error = 0;
  view.prefix_widths.reserve(widths.size() + 1);
  view.prefix_errors.reserve(widths.size() + 1);
  // The lists hold one element more than there are widths: element i is the sum of the first i
  // widths, so the width of columns first to end is a single subtraction.
  view.prefix_widths.push_back(0);
  view.prefix_errors.push_back(0);
  for (const double w : widths) {
    // A NaN width adds nothing to the total, but its prefix is still pushed below, so that indices
    // keep matching columns.
    if (!std::isnan(w)) {
      const auto [sum, lost] = two_sum(total, w);
      total = sum;
      error += lost;
    }
    view.prefix_widths.push_back(total);
    view.prefix_errors.push_back(error);
  }
  // A total of 0 or less leaves the table width unset, which keeps width_percentage from dividing
  // by it.
  if (total > 0) view.table_width = total;
  return view;
}

TableGridView table_grid_view(const Value& table) {
  const json::Array* widths = array_of(member(table, "columnWidths"));
  // Declared widths decide the grid even when rows are wider. Without them the widest row's sum of
  // spans does, not counting gridBefore or gridAfter.
  if (widths != nullptr && !widths->empty()) {
    // A JSON number is never NaN, so NaN stands for a width that is not a number.
    std::vector<double> numbers;
    numbers.reserve(widths->size());
    for (const Value& w : *widths) numbers.push_back(w.is_number() ? w.to_double() : std::nan(""));
    return grid_view(numbers, 0);
  }
  uint64_t columns = 0;
  if (const json::Array* rows = array_of(member(table, "rows"))) {
    for (const Value& row : *rows) {
      if (const json::Array* cells = array_of(member(row, "cells"))) columns = std::max(columns, span_sum(*cells));
    }
  }
  return grid_view({}, columns);
}

// The share of the table's width taken by `span` columns from `start`, as a whole percentage.
// Widths 2000, 3000 and 5000 have prefixes 0, 2000, 5000 and 10000; start 1 with span 1 gives 5000
// - 2000 = 3000 of 10000, so 30. Each share is rounded by itself, so three equal columns give 33
// each and not 100 together.
std::optional<double> width_percentage(const TableGridView& view, uint64_t start, uint64_t span) {
  if (!view.table_width || view.prefix_widths.empty()) return std::nullopt;
  const uint64_t count = view.prefix_widths.size() - 1;
  // Both ends are clamped to the grid: a cell that reaches past it gets only the part inside, and
  // one that starts past it gets 0.
  const uint64_t first = std::min(start, count);
  const uint64_t end = std::min(saturating_add(start, span), count);
  // Whole-number widths (the reader's twips) sum exactly; otherwise the carried errors keep the
  // difference as close to the true sum as the widths themselves are.
  const auto [difference, lost] = two_sum(view.prefix_widths[end], -view.prefix_widths[first]);
  const double sum = difference + (lost + (view.prefix_errors[end] - view.prefix_errors[first]));
  return std::round(sum / *view.table_width * 100);
}

// ---- Conditional paragraph properties ----

StyleRegions style_regions(const Value* table_style) {
  // The result keeps pointers into the style's own elements, so the style must outlive it. It is
  // built once per table in seed_table_start, which spares each cell a search through the style's
  // elements.
  StyleRegions regions;
  const json::Array* elements = array_of(member(table_style, "tblStylePr"));
  if (elements == nullptr) return regions;
  std::array<bool, kTableRegionCount> named{};
  for (const Value& element : *elements) {
    if (!element.is_object()) continue;
    const Value* properties = member(element, "pPr");
    // Set before the type is looked at, so it can be true even when no known region received
    // properties. While it is false, conditional_paragraph_properties stops after the style's own
    // "pPr".
    if (properties != nullptr) regions.any = true;
    const std::string* type = string_of(member(element, "type"));
    if (type == nullptr) continue;
    for (size_t i = 0; i < kTableRegionCount; ++i) {
      if (!named[i] && kRegionNames[i] == *type) {
        // The first element of a type decides, whether or not it carries properties.
        named[i] = true;
        // The array index doubles as the TableRegion value when the properties are read back, so
        // the order of kRegionNames has to match that enum.
        regions.paragraph_properties[i] = properties;
      }
    }
  }
  return regions;
}

std::optional<Value> conditional_paragraph_properties(const Value& table, const Value* table_style,
                                                      uint64_t row_index, uint64_t start_column,
                                                      uint64_t next_start_column, uint64_t column_count) {
  // Builds the regions anew on each call; a caller with many cells does better to build them once
  // and use the overload that takes them.
  return conditional_paragraph_properties(table, table_style, style_regions(table_style), row_index, start_column,
                                          next_start_column, column_count);
}

std::optional<Value> conditional_paragraph_properties(const Value& table, const Value* table_style,
                                                      const StyleRegions& regions, uint64_t row_index,
                                                      uint64_t start_column, uint64_t next_start_column,
                                                      uint64_t column_count) {
  const json::Array* rows = array_of(member(table, "rows"));
  // A row index past the end gives a null row, which then counts as having no gridBefore.
  const Value* row = rows != nullptr && row_index < rows->size() ? &(*rows)[row_index] : nullptr;
  const TableRowPlace place{row_index, rows != nullptr ? rows->size() : 0,
                            number_or_zero(member(member(row, "formatting"), "gridBefore"))};
  return conditional_paragraph_properties(member(table, "formatting"), table_style, regions, place, start_column,
                                          next_start_column, column_count);
}

std::optional<Value> conditional_paragraph_properties(const Value* formatting, const Value* table_style,
                                                      const StyleRegions& regions, const TableRowPlace& place,
                                                      uint64_t start_column, uint64_t next_start_column,
                                                      uint64_t column_count) {
  // Without a style object there is nothing to apply. Otherwise the style's own "pPr" is the base,
  // and the regions that cover the cell are put on top of it one after another.
  if (table_style == nullptr || !table_style->is_object()) return std::nullopt;
  std::optional<Value> result;
  if (const Value* own = member(table_style, "pPr")) result = *own;
  if (!regions.any) return result;

  const Value* look = member(formatting, "look");
  // The style's look is used only if the table has none of its own; if neither has one, look_flags
  // falls back to its default.
  if (look == nullptr) look = member(member(table_style, "tblPr"), "look");
  const LookFlags flags = look_flags(look);

  const uint64_t row_index = place.row_index;
  // The start columns passed in do not count gridBefore, so it is added here to get the real grid
  // position. In a row with gridBefore 1 the first cell is at column 1 and is not in the first
  // column.
  const uint64_t column = saturating_add(place.grid_before, start_column);
  const bool in_first_column = column == 0;
  // The cell has to end exactly at the table's edge, so a row that leaves columns free after its
  // cells has no cell in the last column.
  const bool in_last_column = saturating_add(place.grid_before, next_start_column) == column_count;
  const bool in_first_row = row_index == 0;
  // The row count is tested first because 0 - 1 would wrap around to the largest value.
  const bool in_last_row = place.row_count != 0 && row_index == place.row_count - 1;

  // Being at the edge is not enough: the look must also turn that region on, or the cell is banded
  // like the others.
  const bool first_col = in_first_column && flags.first_column;
  const bool last_col = in_last_column && flags.last_column;
  const bool first_row = in_first_row && flags.first_row;
  const bool last_row = in_last_row && flags.last_row;

  // The order of the pushes is the order of application: bands first, then columns, then rows,
  // then corners. Moving one changes which properties are laid over which.
  std::vector<TableRegion> applied;
  const double row_band = band_size(formatting, table_style, "styleRowBandSize");
  if (row_band > 0 && !flags.no_h_band && !first_row && !last_row) {
    const uint64_t banded = flags.first_row ? (row_index > 0 ? row_index - 1 : 0) : row_index;
    applied.push_back(band(static_cast<double>(banded), row_band, TableRegion::band1_horz, TableRegion::band2_horz));
  }
  const double column_band = band_size(formatting, table_style, "styleColBandSize");
  // The same rule as for rows, turned sideways: an active first or last column takes no band, and
  // an active first column shifts the count by one.
  if (column_band > 0 && !flags.no_v_band && !first_col && !last_col) {
    const uint64_t banded = flags.first_column ? (column > 0 ? column - 1 : 0) : column;
    applied.push_back(
        band(static_cast<double>(banded), column_band, TableRegion::band1_vert, TableRegion::band2_vert));
  }
  if (first_col) applied.push_back(TableRegion::first_col);
  if (last_col) applied.push_back(TableRegion::last_col);
  if (first_row) applied.push_back(TableRegion::first_row);
  if (last_row) applied.push_back(TableRegion::last_row);
  // A corner needs both its row and its column to be active. A cell in the first row and first
  // column of a table with only the first row on gets no corner.
  if (first_col && first_row) applied.push_back(TableRegion::nw_cell);
  if (last_col && first_row) applied.push_back(TableRegion::ne_cell);
  if (first_col && last_row) applied.push_back(TableRegion::sw_cell);
  if (last_col && last_row) applied.push_back(TableRegion::se_cell);

  for (TableRegion region : applied) {
    const Value* properties = regions.paragraph_properties[static_cast<size_t>(region)];
    // Each step builds on the result of the one before; a null base means that nothing has been
    // collected yet.
    result = level_indentation(result ? &*result : nullptr, properties);
  }
  return result;
}

// ---- Cells ----

json::Object revision_info_object(const Value* info) {
  json::Object out;
  out.put("author", copy_or_null(member(info, "author")));
  out.put("date", copy_or_null(member(info, "date")));
  out.put("revisionId", copy_or_null(member(info, "id")));
  return out;
}

// Builds one cell from its own formatting first and the context where that is silent. The caller
// must have set the position, row span and width in the context, because the cell is not told
// where it stands in the table.
SeededCell seed_table_cell(const Value& cell, const CellSeedContext& context) {
  const Value* held = member(cell, "formatting");
  // A "formatting" that is not an object is ignored as a source of properties, but `held` still
  // carries it unchanged into "_originalFormatting".
  const Value* formatting = held != nullptr && held->is_object() ? held : nullptr;
  const std::optional<std::string> fill =
      formatting != nullptr ? resolve_cell_fill(*formatting, context.theme) : std::nullopt;

  // Gathered in any order and sorted once: each key is given once.
  json::MemberBuffer a;
  a.reserve(16);
  // A null attribute is never kept, so it is not gathered: the map is then made once rather
  // than made and made again without its nulls.
  auto add = [&a](std::string_view key, Value value) {
    if (!value.is_null()) a.add(std::string(key), std::move(value));
  };
  const Value* span = member(formatting, "gridSpan");
  add("colspan", Value::floating(span != nullptr && span->is_number() ? span->to_double() : 1.0));
  add("rowspan", Value(context.row_span));
  const Value* width = member(formatting, "width");
  // The cell's own width wins; the percentage worked out from the grid is only a fallback, marked
  // with the type "pct".
  if (const Value* value = member(width, "value")) {
    add("width", *value);
  } else if (context.width_percentage) {
    add("width", Value::floating(*context.width_percentage));
  }
  if (const Value* type = member(width, "type")) {
    add("widthType", *type);
  } else if (context.width_percentage) {
    add("widthType", "pct");
  }
  add("verticalAlign", copy_or_null(member(formatting, "verticalAlign")));
  add("backgroundColor", fill ? Value(*fill) : Value());

  std::optional<Value> base_borders;
  if (const Value* t = context.table_borders; t != nullptr && t->is_object()) {
    json::Object sides;
    // An edge on the outside of the table takes the table's outer border, any other edge the
    // inside one. The top left cell of a 2 by 2 table gets "top" and "left" from the table's
    // sides, "insideH" below and "insideV" on its right.
    sides.put("top", copy_or_null(member(t, context.first_row ? "top" : "insideH")));
    sides.put("bottom", copy_or_null(member(t, context.last_row ? "bottom" : "insideH")));
    sides.put("left", copy_or_null(member(t, context.first_column ? "left" : "insideV")));
    sides.put("right", copy_or_null(member(t, context.last_column ? "right" : "insideV")));
    base_borders = Value(std::move(sides));
  }
  // Without borders of its own the cell takes the table's sides as they are, not a copy of them.
  std::optional<Value> borders;
  if (const Value* own = member(formatting, "borders"); own != nullptr && own->is_object()) {
    borders = merge_object_shallow(base_borders ? &*base_borders : nullptr, own);
  } else {
    borders = std::move(base_borders);
  }
  add("borders", borders ? std::move(*borders) : Value());

  // Margins of the cell's own replace the table's defaults as a whole, so a side they lack is not
  // filled in. The defaults were already made physical in seed_table_start and must not be
  // converted again.
  if (const Value* margins = member(formatting, "margins")) {
    add("margins", physical_margins(*margins, context.bidi));
  } else {
    add("margins", copy_or_null(context.default_cell_margins));
  }
  add("textDirection", copy_or_null(member(formatting, "textDirection")));
  const Value* no_wrap = member(formatting, "noWrap");
  // Written for each cell, as false unless the member is the boolean true; other truthy values do
  // not count here.
  add("noWrap", Value(no_wrap != nullptr && no_wrap->is_bool() && no_wrap->as_bool()));
  add("_originalFormatting", copy_or_null(held));
  add("_originalResolvedFill", fill ? Value(*fill) : Value());

  if (const Value* change = member(cell, "structuralChange"); change != nullptr && change->is_object()) {
    const std::string* type = string_of(member(change, "type"));
    const char* kind = nullptr;
    if (type != nullptr && *type == "tableCellInsertion") kind = "ins";
    if (type != nullptr && *type == "tableCellDeletion") kind = "del";
    if (type != nullptr && *type == "tableCellMerge") kind = "merge";
    // A change of another type leaves `kind` null and gives no marker. A kind that is set also
    // proves `type` is not null, which the dereference below depends on.
    if (kind != nullptr) {
      json::Object marker;
      marker.put("kind", kind);
      marker.put("info", Value(revision_info_object(member(change, "info"))));
      if (*type == "tableCellMerge") {
        const std::string* v_merge = string_of(member(change, "vMerge"));
        // A merge change that does not say its state is recorded as "cont".
        marker.put("vMerge", v_merge != nullptr ? *v_merge : std::string("cont"));
        if (const std::string* orig = string_of(member(change, "vMergeOrig")); orig != nullptr && !orig->empty()) {
          marker.put("vMergeOrig", *orig);
        }
      }
      add("cellMarker", Value(std::move(marker)));
    }
  }
  if (const Value* changes = member(cell, "propertyChanges"); non_empty_array(changes)) add("tcPrChange", *changes);

  SeededCell out;
  out.attributes = json::to_attribute_entries(Value(a.take()));
  // Put in only for header cells, so the key is absent elsewhere and not false.
  if (context.header) out.attributes.put("header", true);
  // When the caller does not want content copied, the cell goes back with its content list empty,
  // without even the filler paragraph.
  if (!context.cell_content) return out;
  if (const Value* content = member(cell, "content"); non_empty_array(content)) {
    out.content = content->as_array();
  } else {
    // A missing, empty or non-array content becomes one empty paragraph, so a cell seeded with
    // content holds at least one block.
    out.content.push_back(empty_cell_paragraph());
  }
  return out;
}

// ---- Rows ----

json::Object seeded_row_attributes(const Value& row) {
  const Value* formatting = member(row, "formatting");
  // Gathered in any order and sorted once: each key is given once.
  json::MemberBuffer a;
  a.add("height", copy_or_null(member(member(formatting, "height"), "value")));
  a.add("heightRule", copy_or_null(member(formatting, "heightRule")));
  // Present on each row as a boolean, whatever kind of value "header" holds or if it is missing.
  a.add("isHeader", Value(is_truthy(member(formatting, "header"))));
  a.add("_originalFormatting", copy_or_null(formatting));
  if (const Value* change = member(row, "structuralChange"); change != nullptr && change->is_object()) {
    const Value* type = member(change, "type");
    const Value* info = member(change, "info");
    // Both change kinds store the same author, date and id; only the key tells a deleted row from
    // an inserted one.
    if (is_string_equal(type, "tableRowDeletion")) a.add("trDel", Value(revision_info_object(info)));
    if (is_string_equal(type, "tableRowInsertion")) a.add("trIns", Value(revision_info_object(info)));
  }
  if (const Value* changes = member(row, "propertyChanges"); non_empty_array(changes)) a.add("trPrChange", *changes);
  return json::to_attribute_entries(Value(a.take()));
}

CellSeedContext row_cell_context(const Value* table_formatting, uint64_t row_index, uint64_t row_count,
                                 const RowSeedContext& context) {
  // Fills in what is the same for the whole row. Row span, width and column position differ by
  // cell and are set by seed_table_row on a copy of this context.
  CellSeedContext cell_context;
  cell_context.table_borders = context.table_borders;
  // Points into the row context and does not copy the margins, so `context` must stay alive and
  // unmoved while cells are seeded.
  cell_context.default_cell_margins = context.default_cell_margins ? &*context.default_cell_margins : nullptr;
  cell_context.theme = context.theme;
  // Only the table's own look marks header cells; a look the style gives still shapes the
  // conditional formatting.
  cell_context.header = row_index == 0 && is_truthy(member(member(table_formatting, "look"), "firstRow"));
  cell_context.first_row = row_index == 0;
  cell_context.last_row = row_index + 1 == row_count;
  cell_context.bidi = is_truthy(member(table_formatting, "bidi"));
  cell_context.cell_content = context.cell_content;
  return cell_context;
}

Value synthetic_row_cell(uint64_t columns) {
  json::Object synthetic;
  synthetic.put("type", "tableCell");
  // A single column needs no span, as seed_table_cell reads a missing one as 1; a grid of 0
  // columns gives a span of 1 in the same way.
  if (columns > 1) synthetic.put("formatting", Value(json::make_object({{"gridSpan", Value(columns)}})));
  synthetic.put("content", Value(json::Array{empty_cell_paragraph()}));
  return Value(std::move(synthetic));
}

// Walks the row's cells while keeping a running start column. `merges` must come from the same
// table, since entries are looked up by the start column that placed_rows computed with the same
// sums.
SeededRow seed_table_row(const Value& row, const Value& table, uint64_t row_index, const MergeRows& merges,
                         const RowSeedContext& context) {
  const Value* table_formatting = member(table, "formatting");
  const json::Array* rows = array_of(member(table, "rows"));
  const uint64_t row_count = rows != nullptr ? rows->size() : 0;
  // The row's attribute map is made before the cells gather theirs.
  json::Object row_attributes = seeded_row_attributes(row);
  const CellSeedContext cell_context = row_cell_context(table_formatting, row_index, row_count, context);
  const TableRowPlace place{row_index, row_count, number_or_zero(member(member(row, "formatting"), "gridBefore"))};

  SeededRow out;
  auto append = [&](const Value& cell, const CellSeedContext& cell_seed, uint64_t start, uint64_t next) {
    SeededCell seeded = seed_table_cell(cell, cell_seed);
    // The regions and the column count come from the table's context, so only the cell's start and
    // end columns change from call to call.
    seeded.conditional_format = conditional_paragraph_properties(table_formatting, context.table_style,
                                                                 context.regions, place, start, next,
                                                                 context.column_count);
    out.cells.push_back(std::move(seeded));
  };

  if (const json::Array* cells = array_of(member(row, "cells"))) {
    uint64_t start = 0;
    for (const Value& cell : *cells) {
      const uint64_t span = cell_grid_span(cell);
      const uint64_t next = saturating_add(start, span);
      const VerticalMergeEntry* entry = merge_at(merges, row_index, start);
      if (entry != nullptr && entry->continuation) {
        // A continuation gives no cell, but its columns must still be stepped over, or each later
        // cell would look up the wrong merge entry and get the wrong width.
        start = next;
        continue;
      }
      CellSeedContext cell_seed = cell_context;
      cell_seed.width_percentage = width_percentage(context.grid, start, span);
      cell_seed.row_span = entry != nullptr ? entry->row_span : 1;
      cell_seed.first_column = start == 0;
      // The cell reaches the right edge when the column after it equals the grid's column count:
      // in a grid of 3, a cell at 1 with span 2 ends at 3 and counts as last.
      cell_seed.last_column = next == context.grid.grid_columns;
      append(cell, cell_seed, start, next);
      start = next;
    }
  }
  if (out.cells.empty()) {
    // Every seeded row holds at least one cell story, so a row with nothing of its own gets
    // one cell across the whole grid.
    const uint64_t columns = context.grid.grid_columns;
    CellSeedContext cell_seed = cell_context;
    // Needs no prefix sums, as the cell covers the whole grid; without a known table width it gets
    // no percentage, like any other cell.
    if (context.grid.table_width) cell_seed.width_percentage = 100.0;
    cell_seed.first_column = true;
    cell_seed.last_column = true;
    append(synthetic_row_cell(columns), cell_seed, 0, columns);
  }
  out.attributes = std::move(row_attributes);
  return out;
}

// ---- Tables ----

TableSeedStart seed_table_start(const Value& table, const SeedStyles& styles, const Value* theme,
                                uint8_t compatibility_mode, CellContent cell_content) {
  // Settles the styles first, because the borders, margins, style cascade and regions below are
  // read from them.
  const Value* default_style =
      styles.default_table_style ? find_style(styles.styles, *styles.default_table_style) : nullptr;
  const Value* formatting = member(table, "formatting");
  const std::string* style_id = string_of(member(formatting, "styleId"));
  const Value* selected = nullptr;
  // An id on the table rules out the default style as the selected one, even if the id is not
  // found. The default then still serves as the last fallback for properties and as `table_style`.
  if (style_id != nullptr) {
    selected = find_style(styles.styles, *style_id);
  } else if (const std::string* default_id = string_of(member(default_style, "styleId"))) {
    selected = find_style(styles.styles, *default_id);
  }
  // Each property comes whole from the first place that has it; sides never mix across places.
  auto resolved = [&](std::string_view key) -> const Value* {
    // Looked up in the table's formatting, then the selected style, then the default style. A
    // table that gives only a top border therefore takes no other side from its style.
    if (const Value* v = member(formatting, key)) return v;
    if (const Value* v = member(member(selected, "tblPr"), key)) return v;
    return member(member(default_style, "tblPr"), key);
  };
  const Value* borders = resolved("borders");
  const Value* margins_source = resolved("cellMargins");
  const bool bidi = is_truthy(member(formatting, "bidi"));
  std::optional<Value> cell_margins;
  // The table's direction decides what "start" and "end" mean, also for margins that come from a
  // style. Converted once here, the result serves both the table's attribute and the cells'
  // defaults.
  if (margins_source != nullptr) cell_margins = physical_margins(*margins_source, bidi);

  json::Object original;
  // Works on a copy, so the cascade is added without touching the input table. A table with no
  // formatting still gets an object that holds just the cascade.
  if (const json::Object* own = object_of(formatting)) original = *own;
  original.put("styleCascade", style_cascade(formatting, default_style, style_ancestry(styles, selected)));

  const Value* width = member(formatting, "width");
  // Gathered in any order and sorted once: each key is given once, and a null one not at all,
  // as the attribute map would drop it.
  json::MemberBuffer a;
  a.reserve(12);
  auto add = [&a](std::string_view key, Value value) {
    if (!value.is_null()) a.add(std::string(key), std::move(value));
  };
  // Only an id the table itself names is written; a default style in use shows up in the cascade
  // alone.
  if (style_id != nullptr) add("styleId", Value(*style_id));
  add("width", copy_or_null(member(width, "value")));
  add("widthType", copy_or_null(member(width, "type")));
  add("justification", copy_or_null(member(formatting, "justification")));
  add("columnWidths", copy_or_null(member(table, "columnWidths")));
  add("tableLayout", copy_or_null(member(formatting, "layout")));
  add("floating", copy_or_null(member(formatting, "floating")));
  // Copied and not moved, because the row context takes the margins over further down.
  if (cell_margins) add("cellMargins", *cell_margins);
  add("look", copy_or_null(member(formatting, "look")));
  if (bidi) add("bidi", Value(true));
  if (compatibility_mode != kDefaultCompatibilityMode) {
    add("compatibilityMode", Value::floating(static_cast<double>(compatibility_mode)));
  }
  add("_originalFormatting", Value(std::move(original)));

  TableSeedStart out;
  out.attributes = json::to_attribute_entries(Value(a.take()));
  if (const Value* changes = member(table, "propertyChanges"); non_empty_array(changes)) {
    out.attributes.put("tblPrChange", *changes);
  }
  // The column count and the grid are not set here. A caller that seeds rows by itself has to fill
  // them in first, as seed_table does, since both the widths and the last-column tests read them.
  RowSeedContext& context = out.rows;
  context.cell_content = cell_content == CellContent::copied;
  context.table_style = selected != nullptr ? selected : default_style;
  context.table_borders = borders;
  context.default_cell_margins = std::move(cell_margins);
  context.theme = theme;
  context.regions = style_regions(context.table_style);
  return out;
}

// Seeds the whole table in one go. The column count, the grid and the merges each need a look at
// all rows, so they are ready before the first row is built.
SeededTable seed_table(const Value& table, const SeedStyles& styles, const Value* theme, uint8_t compatibility_mode,
                       CellContent cell_content) {
  TableSeedStart start = seed_table_start(table, styles, theme, compatibility_mode, cell_content);
  SeededTable out;
  out.attributes = std::move(start.attributes);
  // A reference into `start`, from which only the attributes have been moved out; `start` has to
  // live until the last row is done.
  RowSeedContext& context = start.rows;
  context.column_count = table_column_count(table);
  context.grid = table_grid_view(table);

  // Computed up front because a cell's row span depends on the rows below it, which a row by row
  // pass would not have seen yet.
  const MergeRows merges = vertical_merges(placed_rows(table));
  if (const json::Array* rows = array_of(member(table, "rows"))) {
    out.rows.reserve(rows->size());
    for (uint64_t i = 0; i < rows->size(); ++i) {
      out.rows.push_back(seed_table_row((*rows)[i], table, i, merges, context));
    }
  }
  return out;
}

json::Value seeded_table_to_json(const SeededTable& table) {
  // Rows and cells are built from the inside out, and the seeded table is left unchanged:
  // attributes and content are copied into the JSON.
  json::Array rows;
  rows.reserve(table.rows.size());
  for (const SeededRow& row : table.rows) {
    json::Array cells;
    cells.reserve(row.cells.size());
    for (const SeededCell& cell : row.cells) {
      json::Object c;
      c.put("attributes", Value(cell.attributes));
      // The key is left out when the cell has no conditional formatting, so a reader must allow
      // for its absence.
      if (cell.conditional_format) c.put("conditionalFormat", *cell.conditional_format);
      c.put("content", Value(json::Array(cell.content)));
      cells.emplace_back(std::move(c));
    }
    rows.emplace_back(json::make_object({{"attributes", Value(row.attributes)}, {"cells", Value(std::move(cells))}}));
  }
  return Value(json::make_object({{"attributes", Value(table.attributes)}, {"rows", Value(std::move(rows))}}));
}

}  // namespace qmd::seeding
