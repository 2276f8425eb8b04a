// The JSON descriptions of the records in display_list/display_page.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "display_list/display_page.hpp"
#include "display_list/primitive_json.hpp"
#include "json/record.hpp"

namespace qmd::display {

// Describes a page and everything it holds as JSON, from bounds and borders up to the display
// list's records. The descriptions nest by member type: the list holds pages, a page holds its
// header, footer and note areas, and those hold primitives, whose own JSON form comes from
// primitive_json.hpp. DisplayList::from_json reads through these descriptions and then writes its
// held text through them again, so a change here alters both what is accepted and what json()
// returns.
template <std::same_as<json::type_tag<DisplayBounds>> Tag>
constexpr auto describe_json(Tag) {
  using B = json::described_t<Tag>;
  return json::record<B>("DisplayBounds",
      json::field(&B::x, "x"), json::field(&B::y, "y"), json::field(&B::width, "width"),
      json::field(&B::height, "height"));
}

template <std::same_as<json::type_tag<PageBorderSide>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  return json::record<S>("PageBorderSide",
      json::field(&S::width, "width"), json::field(&S::color, "color"), json::field(&S::style, "style"));
}

template <std::same_as<json::type_tag<PageBorderZOrder>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Each enumerator is paired with its text by name, so reordering the enum leaves the JSON
  // unchanged. A new enumerator needs its own pair here.
  return json::string_enum<R>("PageBorderZOrder",
      {{R::front, "front"}, {R::back, "back"}}).expected_value_refused_when_direct();
}

template <std::same_as<json::type_tag<PageBorderPrimitive>> Tag>
constexpr auto describe_json(Tag) {
  using P = json::described_t<Tag>;
  // An absent `zOrder` stays empty instead of becoming `front`, so the record written back does
  // not gain a key. The four sides are optional records: a missing side is different from one
  // whose width is 0.
  return json::record<P>("PageBorderPrimitive",
      json::field(&P::x, "x"), json::field(&P::y, "y"), json::field(&P::w, "w"), json::field(&P::h, "h"),
      json::field(&P::zOrder, "zOrder").may_be_left_off(),
      json::field(&P::top, "top").may_be_left_off(),
      json::field(&P::right, "right").may_be_left_off(),
      json::field(&P::bottom, "bottom").may_be_left_off(),
      json::field(&P::left, "left").may_be_left_off());
}

template <std::same_as<json::type_tag<HfRegionKind>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::string_enum<R>("HfRegionKind",
      {{R::header, "header"}, {R::footer, "footer"}}).expected_value_refused_when_direct();
}

template <std::same_as<json::type_tag<HfRegion>> Tag>
constexpr auto describe_json(Tag) {
  using H = json::described_t<Tag>;
  // `primitives` has no modifier here, unlike in `NoteRegion`: a region without content still
  // carries an empty array, and its key is expected on reading.
  return json::record<H>("HfRegion",
      json::field(&H::rId, "rId"), json::field(&H::kind, "kind"), json::field(&H::y, "y"),
      json::field(&H::height, "height"), json::field(&H::primitives, "primitives"));
}

template <std::same_as<json::type_tag<NoteRegionNote>> Tag>
constexpr auto describe_json(Tag) {
  using N = json::described_t<Tag>;
  return json::record<N>("NoteRegionNote",
      json::field(&N::id, "id").may_be_left_off(),
      json::field(&N::anchorDocStart, "anchorDocStart").may_be_left_off(),
      json::field(&N::anchorDocEnd, "anchorDocEnd").may_be_left_off(),
      json::field(&N::label, "label").may_be_left_off());
}

template <std::same_as<json::type_tag<NoteRegion>> Tag>
constexpr auto describe_json(Tag) {
  using N = json::described_t<Tag>;
  // No key is required, so an empty object reads as a region with no values and four empty lists.
  // The lists take `defaulted()` for reading and `left_out_when_empty()` for writing; the two
  // belong together, since a key dropped on writing must be acceptable when missing on reading.
  return json::record<N>("NoteRegion",
      json::field(&N::kind, "kind").may_be_left_off(),
      json::field(&N::sectionId, "sectionId").may_be_left_off(),
      json::field(&N::y, "y").may_be_left_off(),
      json::field(&N::height, "height").may_be_left_off(),
      json::field(&N::columns, "columns").may_be_left_off(),
      json::field(&N::separatorPrimitives, "separatorPrimitives").defaulted().left_out_when_empty(),
      json::field(&N::primitives, "primitives").defaulted().left_out_when_empty(),
      json::field(&N::noteIds, "noteIds").defaulted().left_out_when_empty(),
      json::field(&N::notes, "notes").defaulted().left_out_when_empty());
}

template <std::same_as<json::type_tag<DisplayPage>> Tag>
constexpr auto describe_json(Tag) {
  using P = json::described_t<Tag>;
  // Four keys carry no modifier: `pageIndex`, `width`, `height` and `primitives`, so a blank page
  // still has its `primitives` array. The three other lists disappear when empty: a page read with
  // `"noteAreas":[]` is held in the display list's text without that key, because the text is
  // rewritten from the records.
  return json::record<P>("DisplayPage",
      json::field(&P::pageIndex, "pageIndex"),
      json::field(&P::width, "width"),
      json::field(&P::height, "height"),
      json::field(&P::contentBounds, "contentBounds").may_be_left_off(),
      json::field(&P::columnBounds, "columnBounds").defaulted().left_out_when_empty(),
      json::field(&P::sectionId, "sectionId").may_be_left_off(),
      json::field(&P::sectionIndex, "sectionIndex").may_be_left_off(),
      json::field(&P::sectionPageIndex, "sectionPageIndex").may_be_left_off(),
      json::field(&P::sectionPageNumber, "sectionPageNumber").may_be_left_off(),
      json::field(&P::pageLabel, "pageLabel").may_be_left_off(),
      json::field(&P::primitives, "primitives"),
      json::field(&P::background, "background").may_be_left_off(),
      json::field(&P::pageBorders, "pageBorders").defaulted().left_out_when_empty(),
      json::field(&P::header, "header").may_be_left_off(),
      json::field(&P::footer, "footer").may_be_left_off(),
      json::field(&P::noteAreas, "noteAreas").defaulted().left_out_when_empty());
}

template <std::same_as<json::type_tag<DisplayListRecords>> Tag>
constexpr auto describe_json(Tag) {
  using L = json::described_t<Tag>;
  // The name given is "DisplayList" although the C++ type is `DisplayListRecords`: the
  // `DisplayList` class also holds the finished text, and only its records are described. An
  // absent `contractVersion` stays absent; no version is filled in.
  return json::record<L>("DisplayList",
      json::field(&L::contractVersion, "contractVersion").may_be_left_off(),
      json::field(&L::pages, "pages"));
}

}  // namespace qmd::display

// Their codecs are lowered once, in display_page_json.cpp.
#define QMD_DISPLAY_PAGE_JSON_RECORDS(X)                                                             \
  X(::qmd::display::DisplayBounds) X(::qmd::display::PageBorderSide) X(::qmd::display::PageBorderZOrder) \
  X(::qmd::display::PageBorderPrimitive) X(::qmd::display::HfRegionKind) X(::qmd::display::HfRegion)     \
  X(::qmd::display::NoteRegionNote) X(::qmd::display::NoteRegion) X(::qmd::display::DisplayPage)          \
  X(::qmd::display::DisplayListRecords)
// An entry here gives a record its codec, not its members. `DisplayPage` declares its copies,
// moves, destruction and comparison in the struct, and these are defined by separate macro lines
// in the source file.
QMD_DISPLAY_PAGE_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
