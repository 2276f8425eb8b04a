// The JSON descriptions of the records in layout_input/table_block.hpp: included only where their
// JSON forms are written or read. A cell's blocks are read by the block union's description
// (layout_input/layout_envelope_json.hpp), which table_block_json.cpp sees where it lowers these.
#pragma once

#include "json/record.hpp"
#include "layout_input/block_parts_json.hpp"
#include "layout_input/table_block.hpp"
#include "layout_input/table_borders_json.hpp"

namespace qmd::layout {

// The text direction leads and may be left off the array form, so an empty array names "id" (1).
template <std::same_as<json::type_tag<TableCell>> Tag>
constexpr auto describe_json(Tag) {
  using C = json::described_t<Tag>;
  return json::record<C>("TableCell",
      json::field(&C::text_direction, "textDirection").defaulted(),
      json::field(&C::id, "id"),
      json::field(&C::blocks, "blocks"),
      json::field(&C::col_span, "colSpan"),
      json::field(&C::row_span, "rowSpan"),
      json::field(&C::width, "width"),
      json::field(&C::width_value, "widthValue"),
      json::field(&C::width_type, "widthType"),
      json::field(&C::preferred_width, "preferredWidth").defaulted(),
      json::field(&C::grid_start, "gridStart").defaulted(),
      json::field(&C::min_content_width, "minContentWidth").defaulted(),
      json::field(&C::max_content_width, "maxContentWidth").defaulted(),
      json::field(&C::vertical_align, "verticalAlign"),
      json::field(&C::background, "background"),
      json::field(&C::borders, "borders"),
      json::field(&C::padding, "padding"),
      json::field(&C::no_wrap, "noWrap"),
      json::field(&C::tracked_marker, "trackedMarker"));
}

// A short array passes over the defaulted fields 6 to 9: six values name 10.
template <std::same_as<json::type_tag<TableRow>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("TableRow",
      json::field(&R::id, "id"),
      json::field(&R::cells, "cells"),
      json::field(&R::height, "height"),
      json::field(&R::height_rule, "heightRule"),
      json::field(&R::is_header, "isHeader"),
      json::field(&R::cant_split, "cantSplit"),
      json::field(&R::grid_before, "gridBefore").defaulted(),
      json::field(&R::grid_after, "gridAfter").defaulted(),
      json::field(&R::width_before, "widthBefore").defaulted(),
      json::field(&R::width_after, "widthAfter").defaulted(),
      json::field(&R::tracked_ins, "trackedIns"),
      json::field(&R::tracked_del, "trackedDel"));
}

// A short array passes over the defaulted fields: four values name 5, eight name 12.
template <std::same_as<json::type_tag<TableBlock>> Tag>
constexpr auto describe_json(Tag) {
  using T = json::described_t<Tag>;
  return json::record<T>("TableBlock",
      json::field(&T::sdt_groups, "sdtGroups"),
      json::field(&T::id, "id"),
      json::field(&T::rows, "rows"),
      json::field(&T::column_widths, "columnWidths"),
      json::field(&T::grid_widths, "gridWidths").defaulted(),
      json::field(&T::width, "width"),
      json::field(&T::width_type, "widthType"),
      json::field(&T::preferred_width, "preferredWidth").defaulted(),
      json::field(&T::layout_mode, "layoutMode").defaulted(),
      json::field(&T::width_algorithm, "widthAlgorithm").defaulted(),
      json::field(&T::style_cascade, "styleCascade").defaulted(),
      json::field(&T::background, "background").defaulted(),
      json::field(&T::justification, "justification"),
      json::field(&T::bidi, "bidi"),
      json::field(&T::indent, "indent"),
      json::field(&T::floating, "floating"),
      json::field(&T::compatibility_mode, "compatibilityMode").defaulted(),
      json::field(&T::cell_margin_left, "cellMarginLeft").defaulted(),
      json::field(&T::pm_start, "pmStart"),
      json::field(&T::pm_end, "pmEnd"));
}

}  // namespace qmd::layout

// Their codecs are lowered once, in table_block_json.cpp.
#define QMD_TABLE_BLOCK_JSON_RECORDS(X) \
  X(::qmd::layout::TableCell)           \
  X(::qmd::layout::TableRow)            \
  X(::qmd::layout::TableBlock)
QMD_TABLE_BLOCK_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
