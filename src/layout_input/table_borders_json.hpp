// The JSON descriptions of the records in layout_input/table_borders.hpp: included only where
// their JSON forms are written or read. The build input reads the same descriptions.
#pragma once

#include "json/record.hpp"
#include "layout_input/table_borders.hpp"

namespace qmd::layout {

// The describe_json overloads differ only in the constraint on the tag, which picks the one for a
// record. The alias depends on Tag, so the member pointers are resolved only when the template is
// used.
template <std::same_as<json::type_tag<CellBorderSpec>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("CellBorderSpec",
      json::field(&R::width, "width"),
      json::field(&R::color, "color"),
      json::field(&R::style, "style"));
}

template <std::same_as<json::type_tag<CellBorders>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Each side is itself optional, so a side that is none stays distinct from a side present with
  // no width, color or style.
  return json::record<R>("CellBorders",
      json::field(&R::top, "top"),
      json::field(&R::right, "right"),
      json::field(&R::bottom, "bottom"),
      json::field(&R::left, "left"));
}

// The only record here whose array form may stop short: `[]` and `[50]` are widths.
template <std::same_as<json::type_tag<PreferredWidth>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // `[50]` sets value to 50 and leaves type none. Type is the second element, so a type without a
  // value still needs an element ahead of it.
  return json::record<R>("PreferredWidth",
      json::field(&R::value, "value").may_be_left_off(),
      json::field(&R::type, "type").may_be_left_off());
}

template <std::same_as<json::type_tag<BoxEdges>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The edges are plain doubles starting at 0, so the record cannot say that one side was not
  // given; only an optional around the whole box can.
  return json::record<R>("BoxEdges",
      json::field(&R::top, "top"),
      json::field(&R::right, "right"),
      json::field(&R::bottom, "bottom"),
      json::field(&R::left, "left"));
}

template <std::same_as<json::type_tag<FloatingTablePosition>> Tag>
constexpr auto describe_json(Tag) {
  using F = json::described_t<Tag>;
  // This order also sets the numbers that match_floating_table_position_field returns: horzAnchor
  // is 0 and leftFromText 9.
  return json::record<F>("FloatingTablePosition",
      json::field(&F::horz_anchor, "horzAnchor"),
      json::field(&F::tblp_x, "tblpX"),
      json::field(&F::tblp_x_spec, "tblpXSpec"),
      json::field(&F::vert_anchor, "vertAnchor"),
      json::field(&F::tblp_y, "tblpY"),
      json::field(&F::tblp_y_spec, "tblpYSpec"),
      json::field(&F::top_from_text, "topFromText"),
      json::field(&F::right_from_text, "rightFromText"),
      json::field(&F::bottom_from_text, "bottomFromText"),
      json::field(&F::left_from_text, "leftFromText"));
}

}  // namespace qmd::layout

// Their codecs are lowered once, in table_borders_json.cpp.
#define QMD_TABLE_BORDERS_JSON_RECORDS(X) \
  X(::qmd::layout::CellBorderSpec)        \
  X(::qmd::layout::CellBorders)           \
  X(::qmd::layout::PreferredWidth)        \
  X(::qmd::layout::BoxEdges)              \
  X(::qmd::layout::FloatingTablePosition)
QMD_TABLE_BORDERS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
