// The JSON descriptions of the records in layout_input/layout_options.hpp: included only where
// their JSON forms are written or read.
#pragma once

#include "json/record.hpp"
#include "layout_input/layout_options.hpp"

namespace qmd::layout {

// Neither side is marked defaulted, so both have to be given. The array form goes by the order
// here: [816, 1056] is a width of 816 and a height of 1056.
template <std::same_as<json::type_tag<Size>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("Size", json::field(&R::w, "w"), json::field(&R::h, "h"));
}

// Every element of the array form is needed, the two optional margins' included.
template <std::same_as<json::type_tag<PageMargins>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // This order sets the array positions and also the indexes that match_page_margins_field
  // returns, so "left" is 3 in both. Moving a field changes both at once.
  return json::record<R>("PageMargins",
      json::field(&R::top, "top"),
      json::field(&R::right, "right"),
      json::field(&R::bottom, "bottom"),
      json::field(&R::left, "left"),
      json::field(&R::header, "header"),
      json::field(&R::footer, "footer"));
}

// Both fields are defaulted, so the array form may stop early: [120] gives a width and no space,
// and [] gives neither.
template <std::same_as<json::type_tag<ColumnDefinition>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ColumnDefinition",
      json::field(&R::width, "width").defaulted(),
      json::field(&R::space, "space").defaulted());
}

// Nothing is defaulted, so the array form needs all five values, with null for an absent optional:
// [2, 48, null, null, null] is a count of 2 and a gap of 48. The order also fixes the indexes of
// match_column_layout_field.
template <std::same_as<json::type_tag<ColumnLayout>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ColumnLayout",
      json::field(&R::count, "count"),
      json::field(&R::gap, "gap"),
      json::field(&R::equal_width, "equalWidth"),
      json::field(&R::separator, "separator"),
      json::field(&R::columns, "columns"));
}

// Read straight from the options' text, a number, boolean or array is "expected value" and
// {"name": {}} is refused; a section break block's buffered "type" takes {"name": {}} as well.
template <std::same_as<json::type_tag<SectionBreakKind>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // These spellings serve the readers, match_section_break_kind and section_break_kind_name alike,
  // so changing one here changes what is accepted and what is given back together. Keep the pairs
  // in the order of the enum's values.
  return json::string_enum<R>("SectionBreakKind",
      {{R::continuous, "continuous"},
       {R::next_page, "nextPage"},
       {R::even_page, "evenPage"},
       {R::odd_page, "oddPage"},
       {R::next_column, "nextColumn"}})
      .expected_value_refused_when_direct()
      .empty_map_taken_as_unit_when_buffered();
}

// Neither member can be absent, so a section without a restart is a null entry in the enclosing
// list. In [null, {"start": 5, "alignParity": false}] section 0 runs on and section 1 restarts at
// 5.
template <std::same_as<json::type_tag<SectionPageRestart>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("SectionPageRestart",
      json::field(&R::start, "start"),
      json::field(&R::align_parity, "alignParity"));
}

// With each field defaulted, {} reads as a contract with nothing set. "columns" goes through the
// ColumnLayout description, so a malformed one fails the whole read, while "watermark" and the
// other JSON members take a value of whatever shape.
template <std::same_as<json::type_tag<SectionLayoutContract>> Tag>
constexpr auto describe_json(Tag) {
  using C = json::described_t<Tag>;
  return json::record<C>("SectionLayoutContract",
      json::field(&C::section_id, "sectionId").defaulted(),
      json::field(&C::page_size, "pageSize").defaulted(),
      json::field(&C::margins, "margins").defaulted(),
      json::field(&C::columns, "columns").defaulted(),
      json::field(&C::header_footer_refs, "headerFooterRefs").defaulted(),
      json::field(&C::page_numbering, "pageNumbering").defaulted(),
      json::field(&C::page_borders, "pageBorders").defaulted(),
      json::field(&C::watermark, "watermark").defaulted(),
      json::field(&C::note_settings, "noteSettings").defaulted());
}

// All sixteen fields are defaulted, so {} reads as the default record. The array form may end
// after whichever field it likes: [1, [816, 1056]] sets the contract version and the page size
// only. A field added anywhere but at the end would shift the array positions of those after it.
template <std::same_as<json::type_tag<LayoutOptions>> Tag>
constexpr auto describe_json(Tag) {
  using O = json::described_t<Tag>;
  return json::record<O>("LayoutOptions",
      json::field(&O::contract_version, "contractVersion").defaulted(),
      json::field(&O::page_size, "pageSize").defaulted(),
      json::field(&O::margins, "margins").defaulted(),
      json::field(&O::final_page_size, "finalPageSize").defaulted(),
      json::field(&O::final_margins, "finalMargins").defaulted(),
      json::field(&O::columns, "columns").defaulted(),
      json::field(&O::page_gap, "pageGap").defaulted(),
      json::field(&O::default_line_height, "defaultLineHeight").defaulted(),
      json::field(&O::header_content_heights, "headerContentHeights").defaulted(),
      json::field(&O::footer_content_heights, "footerContentHeights").defaulted(),
      json::field(&O::title_page, "titlePage").defaulted(),
      json::field(&O::even_and_odd_headers, "evenAndOddHeaders").defaulted(),
      json::field(&O::footnote_reserved_heights, "footnoteReservedHeights").defaulted(),
      json::field(&O::body_break_type, "bodyBreakType").defaulted(),
      json::field(&O::section_page_restarts, "sectionPageRestarts").defaulted(),
      json::field(&O::sections, "sections").defaulted());
}

}  // namespace qmd::layout

// Their codecs are lowered once, in layout_options_json.cpp.
#define QMD_LAYOUT_OPTIONS_JSON_RECORDS(X) \
  X(::qmd::layout::Size)                   \
  X(::qmd::layout::PageMargins)            \
  X(::qmd::layout::ColumnDefinition)       \
  X(::qmd::layout::ColumnLayout)           \
  X(::qmd::layout::SectionBreakKind)       \
  X(::qmd::layout::SectionPageRestart)     \
  X(::qmd::layout::SectionLayoutContract)  \
  X(::qmd::layout::LayoutOptions)
QMD_LAYOUT_OPTIONS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
