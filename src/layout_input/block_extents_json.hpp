// The JSON descriptions of the records in layout_input/block_extents.hpp: included only where
// their JSON forms are written or read.
#pragma once

#include "json/record.hpp"
#include "layout_input/block_extents.hpp"
#include "layout_input/typeset_row_json.hpp"

namespace qmd::layout {

// The constraint accepts exactly this record's tag, so the overloads of describe_json in this
// namespace cannot compete for one call. Because Tag is a template parameter, the body is
// instantiated only where the description is asked for.
template <std::same_as<json::type_tag<ParagraphExtent>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // write_paragraph_measure puts the members out in this order, so swapping the two fields would
  // change the written text.
  return json::record<R>("ParagraphExtent",
      json::field(&R::lines, "lines"),
      json::field(&R::total_height, "totalHeight"));
}

template <std::same_as<json::type_tag<ImageExtent>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ImageExtent",
      json::field(&R::width, "width"),
      json::field(&R::height, "height"));
}

// A chart has the same two members as an image, so only the kind in front of the body decides
// which of the two types a measure becomes.
template <std::same_as<json::type_tag<ChartExtent>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ChartExtent",
      json::field(&R::width, "width"),
      json::field(&R::height, "height"));
}

template <std::same_as<json::type_tag<ShapeExtent>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The inner measures are an optional list, so a shape without any stays distinct from one whose
  // list is empty.
  return json::record<R>("ShapeExtent",
      json::field(&R::width, "width"),
      json::field(&R::height, "height"),
      json::field(&R::inner_measures, "innerMeasures"));
}

template <std::same_as<json::type_tag<TextBoxExtent>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Here the list is not optional, unlike the shape's: a text box with nothing in it carries an
  // empty list, and the type has no way to say none.
  return json::record<R>("TextBoxExtent",
      json::field(&R::width, "width"),
      json::field(&R::height, "height"),
      json::field(&R::inner_measures, "innerMeasures"));
}

// A cell's blocks are extents of any kind, described below; every field of the three records
// needs its value in the array form, the spans' included.
template <std::same_as<json::type_tag<TableCellExtent>> Tag>
constexpr auto describe_json(Tag) {
  using C = json::described_t<Tag>;
  // The array form follows this order, with null for an absent span: [[], 120, 40, null, null] is
  // an empty cell 120 wide and 40 high. Moving a field would silently change what such arrays
  // mean.
  return json::record<C>("TableCellExtent",
      json::field(&C::blocks, "blocks"),
      json::field(&C::width, "width"),
      json::field(&C::height, "height"),
      json::field(&C::col_span, "colSpan"),
      json::field(&C::row_span, "rowSpan"));
}

// Rows are one link in a cycle of types: a table holds rows, a row cells, a cell blocks, and a
// block may be a table again.
template <std::same_as<json::type_tag<TableRowExtent>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("TableRowExtent",
      json::field(&R::cells, "cells"),
      json::field(&R::height, "height"));
}

template <std::same_as<json::type_tag<TableExtent>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The totals are fields of their own, not sums: column widths 100 and 150 with a totalWidth of
  // 260 are kept as those three numbers.
  return json::record<R>("TableExtent",
      json::field(&R::rows, "rows"),
      json::field(&R::column_widths, "columnWidths"),
      json::field(&R::total_width, "totalWidth"),
      json::field(&R::total_height, "totalHeight"));
}
// The break records have no fields, yet each needs a description, since the union below names them
// as alternatives and the codec list at the end includes them.
template <std::same_as<json::type_tag<SectionBreakExtent>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("SectionBreakExtent");
}
template <std::same_as<json::type_tag<PageBreakExtent>> Tag>
constexpr auto describe_json(Tag) { return json::record<json::described_t<Tag>>("PageBreakExtent"); }
template <std::same_as<json::type_tag<ColumnBreakExtent>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ColumnBreakExtent");
}
// With no fields here, the unknown kind's name and body are not kept; only the fact that a block
// of some other kind stood at this place survives.
template <std::same_as<json::type_tag<UnsupportedExtent>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("UnsupportedExtent");
}

// Read straight from the text ("measure") the kind must be a name; in a table cell's buffered
// list an integer selects by position. Breaks and unknown kinds take any body, object or array.
template <std::same_as<json::type_tag<BlockExtent>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The order must match the alternatives of BlockExtent's variant, because
  // match_block_extent_kind returns positions in this list. An integer kind of 4 selects the
  // table, and 10 or more gives the unsupported extent. A new kind belongs just before the
  // fallback, in both places, so that the integers of the existing named kinds keep their meaning.
  return json::tagged_union<R>("BlockExtent", "kind",
      json::variant<ParagraphExtent>("paragraph"),
      json::variant<ImageExtent>("image"),
      json::variant<ShapeExtent>("shape"),
      json::variant<ChartExtent>("chart"),
      json::variant<TableExtent>("table"),
      json::variant<TextBoxExtent>("textBox"),
      json::variant<SectionBreakExtent>("sectionBreak").taking_any_body(),
      json::variant<PageBreakExtent>("pageBreak").taking_any_body(),
      json::variant<ColumnBreakExtent>("columnBreak").taking_any_body(),
      json::fallback<UnsupportedExtent>("unsupported").taking_any_body())
      .tags_by_name_when_direct()
      .indexes_past_the_end_fall_back();
}

}  // namespace qmd::layout

// Their codecs are lowered once, in block_extents_json.cpp.
#define QMD_BLOCK_EXTENTS_JSON_RECORDS(X) \
  X(::qmd::layout::ParagraphExtent)       \
  X(::qmd::layout::ImageExtent)           \
  X(::qmd::layout::ChartExtent)           \
  X(::qmd::layout::ShapeExtent)           \
  X(::qmd::layout::TextBoxExtent)         \
  X(::qmd::layout::TableCellExtent)       \
  X(::qmd::layout::TableRowExtent)        \
  X(::qmd::layout::TableExtent)           \
  X(::qmd::layout::SectionBreakExtent)    \
  X(::qmd::layout::PageBreakExtent)       \
  X(::qmd::layout::ColumnBreakExtent)     \
  X(::qmd::layout::UnsupportedExtent)     \
  X(::qmd::layout::BlockExtent)
// The same list drives the declarations here and the definitions in the source file, so a type
// added to it gets both.
QMD_BLOCK_EXTENTS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
