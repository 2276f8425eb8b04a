// The JSON descriptions of the records in build_input/table_records.hpp. A cell's blocks and a
// cell measure's blocks are read by the unions of build_input/measured_blocks_json.hpp, which
// table_records_json.cpp sees where it lowers these.
#pragma once

#include "build_input/paragraph_parts_json.hpp"
#include "build_input/revision_records_json.hpp"
#include "build_input/table_records.hpp"
#include "json/record.hpp"
#include "layout_input/table_borders_json.hpp"

namespace qmd::build_input {

template <std::same_as<json::type_tag<CellBordersIn>> Tag>
constexpr auto describe_json(Tag) {
  using B = json::described_t<Tag>;
  return json::record<B>("CellBordersIn",
      json::field(&B::top, "top").may_be_left_off(),
      json::field(&B::right, "right").may_be_left_off(),
      json::field(&B::bottom, "bottom").may_be_left_off(),
      json::field(&B::left, "left").may_be_left_off());
}

template <std::same_as<json::type_tag<CellPaddingIn>> Tag>
constexpr auto describe_json(Tag) {
  using P = json::described_t<Tag>;
  return json::record<P>("CellPaddingIn",
      json::field(&P::top, "top").may_be_left_off(),
      json::field(&P::right, "right").may_be_left_off(),
      json::field(&P::bottom, "bottom").may_be_left_off(),
      json::field(&P::left, "left").may_be_left_off());
}

// Both members are needed, in the array form too; with neither, `kind` is named.
template <std::same_as<json::type_tag<CellMarkerIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("CellMarkerIn",
      json::field(&R::kind, "kind"),
      json::field(&R::info, "info"));
}

// The layout input's `id`, widths, grid columns and content widths are skipped; spans come from
// here, not from the cell's measure.
template <std::same_as<json::type_tag<TableCellIn>> Tag>
constexpr auto describe_json(Tag) {
  using C = json::described_t<Tag>;
  return json::record<C>("TableCellIn",
      json::field(&C::text_direction, "textDirection").may_be_left_off(),
      json::field(&C::blocks, "blocks").defaulted(),
      json::field(&C::col_span, "colSpan").may_be_left_off(),
      json::field(&C::row_span, "rowSpan").may_be_left_off(),
      json::field(&C::background, "background").may_be_left_off(),
      json::field(&C::borders, "borders").may_be_left_off(),
      json::field(&C::padding, "padding").may_be_left_off(),
      json::field(&C::vertical_align, "verticalAlign").may_be_left_off(),
      json::field(&C::no_wrap, "noWrap").may_be_left_off(),
      json::field(&C::tracked_marker, "trackedMarker").may_be_left_off());
}

// The layout input's `id`, height, split and grid settings are skipped: sizes come with the
// row's measure.
template <std::same_as<json::type_tag<TableRowIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("TableRowIn",
      json::field(&R::cells, "cells").defaulted(),
      json::field(&R::is_header, "isHeader").may_be_left_off(),
      json::field(&R::tracked_ins, "trackedIns").may_be_left_off(),
      json::field(&R::tracked_del, "trackedDel").may_be_left_off());
}

// The layout input's widths, layout settings, style cascade, background and positions are
// skipped; only `id` may not be left off the array form.
template <std::same_as<json::type_tag<TableBlockIn>> Tag>
constexpr auto describe_json(Tag) {
  using T = json::described_t<Tag>;
  return json::record<T>("TableBlockIn",
      json::field(&T::sdt_groups, "sdtGroups").defaulted(),
      json::field(&T::id, "id"),
      json::field(&T::rows, "rows").defaulted(),
      json::field(&T::bidi, "bidi").may_be_left_off(),
      json::field(&T::justification, "justification").may_be_left_off(),
      json::field(&T::indent, "indent").may_be_left_off(),
      json::field(&T::compatibility_mode, "compatibilityMode").may_be_left_off(),
      json::field(&T::cell_margin_left, "cellMarginLeft").may_be_left_off(),
      json::field(&T::caption, "caption").may_be_left_off(),
      json::field(&T::description, "description").may_be_left_off(),
      json::field(&T::floating, "floating").may_be_left_off());
}

// The layout input's `colSpan` and `rowSpan` on a cell measure are skipped.
template <std::same_as<json::type_tag<TableCellExtentIn>> Tag>
constexpr auto describe_json(Tag) {
  using C = json::described_t<Tag>;
  return json::record<C>("TableCellExtentIn",
      json::field(&C::blocks, "blocks").defaulted(),
      json::field(&C::width, "width").defaulted(),
      json::field(&C::height, "height").defaulted());
}

template <std::same_as<json::type_tag<TableRowExtentIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("TableRowExtentIn",
      json::field(&R::cells, "cells").defaulted(),
      json::field(&R::height, "height").defaulted());
}

template <std::same_as<json::type_tag<TableExtentIn>> Tag>
constexpr auto describe_json(Tag) {
  using E = json::described_t<Tag>;
  return json::record<E>("TableExtentIn",
      json::field(&E::rows, "rows").defaulted(),
      json::field(&E::column_widths, "columnWidths").defaulted(),
      json::field(&E::total_width, "totalWidth").defaulted(),
      json::field(&E::total_height, "totalHeight").defaulted());
}

}  // namespace qmd::build_input

// Their codecs are lowered once, in table_records_json.cpp.
#define QMD_BUILD_TABLE_RECORDS_JSON_RECORDS(X)                                                            \
  X(::qmd::build_input::CellBordersIn) X(::qmd::build_input::CellPaddingIn) X(::qmd::build_input::CellMarkerIn) \
  X(::qmd::build_input::TableCellIn) X(::qmd::build_input::TableRowIn) X(::qmd::build_input::TableBlockIn)      \
  X(::qmd::build_input::TableCellExtentIn) X(::qmd::build_input::TableRowExtentIn)                          \
  X(::qmd::build_input::TableExtentIn)
QMD_BUILD_TABLE_RECORDS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
