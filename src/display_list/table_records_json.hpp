// The JSON descriptions of the records in display_list/table_records.hpp: included only where
// their JSON forms are written or read.
#pragma once

#include "display_list/display_number_json.hpp"
#include "display_list/table_records.hpp"
#include "json/record.hpp"

namespace qmd::display {

// Tag is deduced and must be exactly this record's type_tag, so no conversion can make another
// record's tag fit, and of the three overloads here only one accepts a given tag.
// Argument-dependent lookup finds it in qmd::display, the namespace of the tag's template
// argument.
template <std::same_as<json::type_tag<TableMetadata>> Tag>
constexpr auto describe_json(Tag) {
  using T = json::described_t<Tag>;
  // The std::optional members are the ones marked may_be_left_off. A member added to the struct
  // needs a field here too: its defaulted comparison would pick the member up, but this list would
  // not.
  return json::record<T>("TableMetadata",
      json::field(&T::tableId, "tableId"),
      json::field(&T::rowStart, "rowStart"),
      json::field(&T::rowEnd, "rowEnd"),
      json::field(&T::rowCount, "rowCount"),
      json::field(&T::columnCount, "columnCount"),
      json::field(&T::headerRowCount, "headerRowCount").may_be_left_off(),
      json::field(&T::caption, "caption").may_be_left_off(),
      json::field(&T::description, "description").may_be_left_off(),
      json::field(&T::parentTableId, "parentTableId").may_be_left_off());
}

template <std::same_as<json::type_tag<TableCellRef>> Tag>
constexpr auto describe_json(Tag) {
  using C = json::described_t<Tag>;
  // headerIds is a plain vector, so empty is its only way to say none. Its two marks belong
  // together: a key left out for an empty list must also be accepted as missing when read.
  return json::record<C>("TableCellRef",
      json::field(&C::row, "row"),
      json::field(&C::col, "col"),
      json::field(&C::rowSpan, "rowSpan"),
      json::field(&C::colSpan, "colSpan"),
      json::field(&C::continuation, "continuation").may_be_left_off(),
      json::field(&C::cellId, "cellId").may_be_left_off(),
      json::field(&C::isHeader, "isHeader").may_be_left_off(),
      json::field(&C::repeatedHeader, "repeatedHeader").may_be_left_off(),
      json::field(&C::noWrap, "noWrap").may_be_left_off(),
      json::field(&C::headerIds, "headerIds").defaulted().left_out_when_empty(),
      json::field(&C::ownsTopBorder, "ownsTopBorder").may_be_left_off(),
      json::field(&C::ownsRightBorder, "ownsRightBorder").may_be_left_off(),
      json::field(&C::ownsBottomBorder, "ownsBottomBorder").may_be_left_off(),
      json::field(&C::ownsLeftBorder, "ownsLeftBorder").may_be_left_off());
}

template <std::same_as<json::type_tag<ContentFrame>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Absent differs from zero here: a frame holding only w replaces the image's width alone, while
  // an x of 0 would replace its x as well.
  return json::record<R>("ContentFrame",
      json::field(&R::x, "x").may_be_left_off(),
      json::field(&R::y, "y").may_be_left_off(),
      json::field(&R::w, "w").may_be_left_off(),
      json::field(&R::h, "h").may_be_left_off());
}

}  // namespace qmd::display

// Their codecs are lowered once, in table_records_json.cpp.
#define QMD_TABLE_RECORDS_JSON_RECORDS(X) \
  X(::qmd::display::TableMetadata) X(::qmd::display::TableCellRef) X(::qmd::display::ContentFrame)
// The same list drives the definitions, so a record added to it is both declared and defined. The
// expansion stands outside any namespace, hence the fully qualified names.
QMD_TABLE_RECORDS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
