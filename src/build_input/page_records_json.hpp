// The JSON descriptions of the records in build_input/page_records.hpp. No page-side member is
// required but a fragment's `blockId`: every other may be left off the end of the array form.
#pragma once

#include <tuple>

#include "build_input/measured_blocks_json.hpp"
#include "build_input/page_records.hpp"
#include "build_input/shared_parts_json.hpp"
#include "json/part_field.hpp"
#include "json/record.hpp"

namespace qmd::build_input {

// The layout input's matchers as key tables: a key they do not know is past the last member.
size_t match_margins_in_field(std::string_view key);
// Answers with the key's position among the described members: 0 to 4 for the five of
// ColumnLayoutIn, and 5 for an unknown key. A member added to that description must raise the
// fallback in page_parts_json.cpp too, or unknown keys would land on the new member. The margins
// matcher has the same tie, with six members and 6 for unknown.
size_t match_column_layout_in_field(std::string_view key);

// Describes the five box members as fields of the fragment itself: the pointer to the fragment's
// `box` is joined with a pointer into FragmentBoxIn, so in JSON `blockId`, `x` and the rest lie
// beside the fragment's own keys although C++ nests them in a struct. R is deduced from that
// pointer, which lets the six placed fragments share one description.
template <class R>
constexpr auto fragment_box_fields(FragmentBoxIn R::*box) {
  // The tuple's order is the order of the array form, so a member inserted here shifts each later
  // value of all placed fragments. `blockId` carries neither `defaulted` nor `may_be_left_off`,
  // which is what makes it required; a missing coordinate or extent reads as 0.
  return std::tuple(json::part_field(box, &FragmentBoxIn::block_id, "blockId"),
                    json::part_field(box, &FragmentBoxIn::x, "x").defaulted(),
                    json::part_field(box, &FragmentBoxIn::y, "y").defaulted(),
                    json::part_field(box, &FragmentBoxIn::width, "width").defaulted(),
                    json::part_field(box, &FragmentBoxIn::height, "height").defaulted());
}

// The encoder also writes `resolvedLines`: skipped.
template <std::same_as<json::type_tag<ParagraphFragmentIn>> Tag>
constexpr auto describe_json(Tag) {
  using F = json::described_t<Tag>;
  return json::record_of<F>("ParagraphFragmentIn", fragment_box_fields(&F::box),
      json::field(&F::from_line, "fromLine").defaulted(),
      json::field(&F::to_line, "toLine").defaulted(),
      json::field(&F::pm_start, "pmStart").may_be_left_off(),
      json::field(&F::pm_end, "pmEnd").may_be_left_off(),
      json::field(&F::carried_from_prev, "carriedFromPrev").may_be_left_off(),
      json::field(&F::carried_to_next, "carriedToNext").may_be_left_off());
}

// The encoder also writes `pmStart`, `pmEnd` and `isFloating`: skipped.
template <std::same_as<json::type_tag<TableFragmentIn>> Tag>
constexpr auto describe_json(Tag) {
  using F = json::described_t<Tag>;
  // Rows are a half-open range as well: rowStart 2 with rowEnd 5 places rows 2, 3 and 4. The clips
  // and the header row count are optional, so that a value left out can be told from a written 0.
  return json::record_of<F>("TableFragmentIn", fragment_box_fields(&F::box),
      json::field(&F::row_start, "rowStart").defaulted(),
      json::field(&F::row_end, "rowEnd").defaulted(),
      json::field(&F::clip_top, "clipTop").may_be_left_off(),
      json::field(&F::clip_bottom, "clipBottom").may_be_left_off(),
      json::field(&F::header_row_count, "headerRowCount").may_be_left_off(),
      json::field(&F::carried_from_prev, "carriedFromPrev").may_be_left_off(),
      json::field(&F::carried_to_next, "carriedToNext").may_be_left_off());
}

// The encoder also writes `isAnchored` and `zIndex` on images and charts: skipped.
template <std::same_as<json::type_tag<ImageFragmentIn>> Tag>
constexpr auto describe_json(Tag) {
  using F = json::described_t<Tag>;
  // The document positions are held directly as two optionals, not through a DocRangeIn as in
  // shapes and charts. Either may be present without the other; nothing here pairs or orders them.
  return json::record_of<F>("ImageFragmentIn", fragment_box_fields(&F::box),
      json::field(&F::pm_start, "pmStart").may_be_left_off(),
      json::field(&F::pm_end, "pmEnd").may_be_left_off());
}

// A text box has the image's members and adds its floating flag and stacking index, both kept
// unset when missing, so the reader of the record chooses what absence means.
template <std::same_as<json::type_tag<TextBoxFragmentIn>> Tag>
constexpr auto describe_json(Tag) {
  using F = json::described_t<Tag>;
  // `zIndex` is a signed integer in the record, so a negative index is representable; the line and
  // row ranges of the other fragments are not of that type.
  return json::record_of<F>("TextBoxFragmentIn", fragment_box_fields(&F::box),
      json::field(&F::pm_start, "pmStart").may_be_left_off(),
      json::field(&F::pm_end, "pmEnd").may_be_left_off(),
      json::field(&F::is_floating, "isFloating").may_be_left_off(),
      json::field(&F::z_index, "zIndex").may_be_left_off());
}

// A shape keeps its document positions in a nested DocRangeIn, whose fields are spread into the
// shape's own by a helper in the way the box's are.
template <std::same_as<json::type_tag<ShapeFragmentIn>> Tag>
constexpr auto describe_json(Tag) {
  using F = json::described_t<Tag>;
  // The range's fields stand between the box's and `isAnchored`. In the array form a change to
  // doc_range_fields therefore moves `isAnchored` and `zIndex`, and it changes charts with them.
  return json::record_of<F>("ShapeFragmentIn", fragment_box_fields(&F::box), doc_range_fields(&F::range),
      json::field(&F::is_anchored, "isAnchored").may_be_left_off(),
      json::field(&F::z_index, "zIndex").may_be_left_off());
}

// A chart has no members of its own: its whole description is the two shared helpers, so its array
// form changes whenever either of them does.
template <std::same_as<json::type_tag<ChartFragmentIn>> Tag>
constexpr auto describe_json(Tag) {
  using F = json::described_t<Tag>;
  // The box must stay ahead of the range here, as in ShapeFragmentIn, to keep the order that
  // placed fragments share.
  return json::record_of<F>("ChartFragmentIn", fragment_box_fields(&F::box), doc_range_fields(&F::range));
}

// Stands for a fragment the builder does not place. It has no members, so any two of them compare
// equal whatever their input held.
template <std::same_as<json::type_tag<UnsupportedFragmentIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // With no fields described, nothing of the fragment is kept, not even its original kind or
  // `blockId`; the required `blockId` of placed fragments does not apply here.
  return json::record<R>("UnsupportedFragmentIn");
}

// Kinds compare byte for byte; any other name, "Paragraph" included, is unsupported.
template <std::same_as<json::type_tag<FragmentIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The variants are listed in the order of FragmentIn's std::variant alternatives; keep the two
  // lists in step when adding a kind, with the fallback last. For example, "textBox" gives a
  // TextBoxFragmentIn, while "textbox" matches no name and gives the fallback. A new kind also
  // needs its record in the fragment macro below.
  return json::tagged_union<R>("FragmentIn", "kind",
      json::variant<ParagraphFragmentIn>("paragraph"),
      json::variant<TableFragmentIn>("table"),
      json::variant<ImageFragmentIn>("image"),
      json::variant<TextBoxFragmentIn>("textBox"),
      json::variant<ShapeFragmentIn>("shape"),
      json::variant<ChartFragmentIn>("chart"),
      json::fallback<UnsupportedFragmentIn>("unsupported")).tags_by_name_only();
}

// The encoder also writes "kind" and "customMarkFollows": skipped.
template <std::same_as<json::type_tag<NoteItemIn>> Tag>
constexpr auto describe_json(Tag) {
  using N = json::described_t<Tag>;
  // `blocks` and `measures` become empty lists when missing, so a separator that gives only a
  // height still reads. `id` is optional for the same record to serve as both note and separator.
  return json::record<N>("NoteItemIn",
      json::field(&N::id, "id").may_be_left_off(),
      json::field(&N::blocks, "blocks").defaulted(),
      json::field(&N::measures, "measures").defaulted(),
      json::field(&N::height, "height").may_be_left_off(),
      json::field(&N::anchor_doc_start, "anchorDocStart").may_be_left_off(),
      json::field(&N::anchor_doc_end, "anchorDocEnd").may_be_left_off(),
      json::field(&N::display_label, "displayLabel").may_be_left_off());
}

// The encoder also writes "pageIndex" and "placement": skipped.
template <std::same_as<json::type_tag<NoteAreaIn>> Tag>
constexpr auto describe_json(Tag) {
  using A = json::described_t<Tag>;
  // `columns` is a plain count here, whereas a page's `columns` is a whole ColumnLayoutIn.
  // `separator` is read by the NoteItemIn description, and missing `notes` give an empty list.
  return json::record<A>("NoteAreaIn",
      json::field(&A::kind, "kind").may_be_left_off(),
      json::field(&A::y, "y").may_be_left_off(),
      json::field(&A::height, "height").may_be_left_off(),
      json::field(&A::columns, "columns").may_be_left_off(),
      json::field(&A::section_id, "sectionId").may_be_left_off(),
      json::field(&A::separator, "separator").may_be_left_off(),
      json::field(&A::notes, "notes").defaulted());
}

// Both extents are plain doubles, so a missing one cannot be told from 0 after reading.
template <std::same_as<json::type_tag<SizeIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // For example, an object with only `w` 612 reads as 612 by 0 and is not refused; code that
  // divides by a page extent has to allow for 0.
  return json::record<R>("SizeIn",
      json::field(&R::w, "w").defaulted(),
      json::field(&R::h, "h").defaulted());
}

// The four sides fall back to 0, while the header and footer distances stay unset when missing, so
// that absence differs from a distance of 0.
template <std::same_as<json::type_tag<MarginsIn>> Tag>
constexpr auto describe_json(Tag) {
  using M = json::described_t<Tag>;
  // The matcher answers with a position, so these members must stand in the order of the layout
  // input's key table: `top` is 0 and `footer` is 5. Swapping two lines here would store one
  // margin's value in another without a type error.
  return json::record<M>("MarginsIn",
      json::field(&M::top, "top").defaulted(),
      json::field(&M::right, "right").defaulted(),
      json::field(&M::bottom, "bottom").defaulted(),
      json::field(&M::left, "left").defaulted(),
      json::field(&M::header, "header").may_be_left_off(),
      json::field(&M::footer, "footer").may_be_left_off())
      .keys_matched_by(&match_margins_in_field);
}

// An unset member means the input gave no id for that variant; an empty string stays a present
// value.
template <std::same_as<json::type_tag<PageHeaderFooterRefsIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // No variant is filled from another here: with only `headerDefault` given, `header_first` and
  // `header_even` stay unset.
  return json::record<R>("PageHeaderFooterRefsIn",
      json::field(&R::header_default, "headerDefault").may_be_left_off(),
      json::field(&R::header_first, "headerFirst").may_be_left_off(),
      json::field(&R::header_even, "headerEven").may_be_left_off(),
      json::field(&R::footer_default, "footerDefault").may_be_left_off(),
      json::field(&R::footer_first, "footerFirst").may_be_left_off(),
      json::field(&R::footer_even, "footerEven").may_be_left_off());
}

// One column's width and the space that goes with it, each kept unset when missing.
template <std::same_as<json::type_tag<ColumnSpecIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // In the array form a single value is the width, since `space` is the member that can be left
  // off the end.
  return json::record<R>("ColumnSpecIn",
      json::field(&R::width, "width").may_be_left_off(),
      json::field(&R::space, "space").may_be_left_off());
}

// A missing `count` becomes 0, which is a legal value of this record and not a refusal; users of
// it must not take the count as at least 1.
template <std::same_as<json::type_tag<ColumnLayoutIn>> Tag>
constexpr auto describe_json(Tag) {
  using C = json::described_t<Tag>;
  // As with the margins, the order must follow the layout input's key table, `count` being 0 and
  // `columns` 4. The length of `columns` is not compared with `count` here.
  return json::record<C>("ColumnLayoutIn",
      json::field(&C::count, "count").defaulted(),
      json::field(&C::gap, "gap").defaulted(),
      json::field(&C::equal_width, "equalWidth").may_be_left_off(),
      json::field(&C::separator, "separator").may_be_left_off(),
      json::field(&C::columns, "columns").defaulted())
      .keys_matched_by(&match_column_layout_in_field);
}

// Keys the encoder writes beside these ("orientation", "footnoteIds", "pageBorders", "watermark"
// and others) are skipped; borders and watermarks reach the builder by their own roads.
template <std::same_as<json::type_tag<PageIn>> Tag>
constexpr auto describe_json(Tag) {
  using P = json::described_t<Tag>;
  // Even an empty object reads as a page: size and margins are all 0, and the note areas and
  // fragments are empty lists. `number` stays unset rather than 0, so that it can be worked out
  // from the position: the page at index 4 is number 5. New members belong at the end, because the
  // array form goes by this order.
  return json::record<P>("PageIn",
      json::field(&P::size, "size").defaulted(),
      json::field(&P::margins, "margins").defaulted(),
      json::field(&P::number, "number").may_be_left_off(),
      json::field(&P::page_label, "pageLabel").may_be_left_off(),
      json::field(&P::section_id, "sectionId").may_be_left_off(),
      json::field(&P::section_index, "sectionIndex").may_be_left_off(),
      json::field(&P::section_page_index, "sectionPageIndex").may_be_left_off(),
      json::field(&P::section_page_number, "sectionPageNumber").may_be_left_off(),
      json::field(&P::header_footer_refs, "headerFooterRefs").may_be_left_off(),
      json::field(&P::parity_filler, "parityFiller").may_be_left_off(),
      json::field(&P::background, "background").may_be_left_off(),
      json::field(&P::columns, "columns").may_be_left_off(),
      json::field(&P::note_areas, "noteAreas").defaulted(),
      json::field(&P::fragments, "fragments").defaulted());
}

// The encoder also writes "pageSize", "columns", "headers", "footers" and "pageGap": skipped.
template <std::same_as<json::type_tag<LayoutIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // A layout without `pages` reads as one with no pages, the same result as an empty list.
  return json::record<R>("LayoutIn", json::field(&R::pages, "pages").defaulted());
}

}  // namespace qmd::build_input

// Their codecs are lowered once, in page_records_json.cpp.
// Lowered in three units (the fragments, the parts of a page, the pages), each well under the time a
// unit may take to compile.
#define QMD_BUILD_PAGE_FRAGMENT_JSON_RECORDS(X)                                                             \
  X(::qmd::build_input::ParagraphFragmentIn) X(::qmd::build_input::TableFragmentIn)                         \
  X(::qmd::build_input::ImageFragmentIn) X(::qmd::build_input::TextBoxFragmentIn)                           \
  X(::qmd::build_input::ShapeFragmentIn) X(::qmd::build_input::ChartFragmentIn)                             \
  X(::qmd::build_input::UnsupportedFragmentIn) X(::qmd::build_input::FragmentIn)
// Expanded with the defining macro in page_parts_json.cpp. A new record belongs in exactly one of
// the three lists: in two, its codec would be defined twice; in none, it would be neither declared
// nor defined by them.
#define QMD_BUILD_PAGE_PARTS_JSON_RECORDS(X)                                                                \
  X(::qmd::build_input::NoteItemIn) X(::qmd::build_input::NoteAreaIn) X(::qmd::build_input::SizeIn)         \
  X(::qmd::build_input::MarginsIn) X(::qmd::build_input::PageHeaderFooterRefsIn)                            \
  X(::qmd::build_input::ColumnSpecIn) X(::qmd::build_input::ColumnLayoutIn)
// Expanded in page_layout_json.cpp. A page contains the records of both other lists, so that unit
// relies on the codecs the other two define.
#define QMD_BUILD_PAGE_LAYOUT_JSON_RECORDS(X) X(::qmd::build_input::PageIn) X(::qmd::build_input::LayoutIn)
// Joins the three lists for declaring only; defining through it in one unit would repeat what the
// three units already define.
#define QMD_BUILD_PAGE_RECORDS_JSON_RECORDS(X) \
  QMD_BUILD_PAGE_FRAGMENT_JSON_RECORDS(X) QMD_BUILD_PAGE_PARTS_JSON_RECORDS(X) QMD_BUILD_PAGE_LAYOUT_JSON_RECORDS(X)
// Stands outside the namespace because the lists name their records from the global scope. It
// follows the descriptions, so the codecs are declared for every unit that includes this header.
QMD_BUILD_PAGE_RECORDS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
