// The JSON descriptions of the records in build_input/page_furniture.hpp. Only a header or
// footer variant's `rId` and `kind` and a field width's `pmStart` and `fallbackWidth` are
// required; every other member may be left off the end of the array form.
#pragma once

#include <tuple>

#include "build_input/measured_blocks_json.hpp"
#include "build_input/page_furniture.hpp"
#include "json/record.hpp"

namespace qmd::build_input {

// `text` is the one member here that is not optional: a text watermark without it still reads,
// with an empty string, so the painter cannot tell a missing text from an empty one.
template <std::same_as<json::type_tag<TextWatermarkIn>> Tag>
constexpr auto describe_json(Tag) {
  using W = json::described_t<Tag>;
  return json::record<W>("TextWatermarkIn",
      json::field(&W::text, "text").defaulted(),
      json::field(&W::font, "font").may_be_left_off(),
      json::field(&W::color, "color").may_be_left_off(),
      json::field(&W::semitransparent, "semitransparent").may_be_left_off(),
      json::field(&W::layout, "layout").may_be_left_off(),
      json::field(&W::font_size, "fontSize").may_be_left_off(),
      json::field(&W::decorative, "decorative").may_be_left_off());
}

// Neither `dataUrl` nor `relId` is required, so a picture watermark that names no picture at all
// still reads; whoever paints it has to allow for both being none.
template <std::same_as<json::type_tag<PictureWatermarkIn>> Tag>
constexpr auto describe_json(Tag) {
  using W = json::described_t<Tag>;
  return json::record<W>("PictureWatermarkIn",
      json::field(&W::data_url, "dataUrl").may_be_left_off(),
      json::field(&W::rel_id, "relId").may_be_left_off(),
      json::field(&W::scale, "scale").may_be_left_off(),
      json::field(&W::washout, "washout").may_be_left_off(),
      json::field(&W::width_emu, "widthEmu").may_be_left_off(),
      json::field(&W::height_emu, "heightEmu").may_be_left_off(),
      json::field(&W::decorative, "decorative").may_be_left_off());
}

// The kind is read before any member of the record: an unknown one is named whatever else is bad.
template <std::same_as<json::type_tag<WatermarkIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // There is no fallback here, unlike in the block and measure unions, so a kind such as "shape"
  // is refused instead of reading as an unsupported record. The order of the variants matches the
  // alternatives of `WatermarkIn`, and the two should be changed together.
  return json::tagged_union<R>("WatermarkIn", "kind",
      json::variant<TextWatermarkIn>("text"),
      json::variant<PictureWatermarkIn>("picture")).tags_by_name_only();
}

// Both variant records require `kind`, so the `header` initialiser in those structs does not stand
// in for a missing one when reading.
template <std::same_as<json::type_tag<HfKind>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::string_enum<R>("HfKind", {{R::header, "header"}, {R::footer, "footer"}});
}

// The JSON names drop the `_page` of the enumerators; `default` could not be an enumerator, being
// a C++ keyword.
template <std::same_as<json::type_tag<HfVariantType>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::string_enum<R>("HfVariantType",
      {{R::default_page, "default"}, {R::first_page, "first"},
       {R::even_page, "even"}});
}

template <class R>
constexpr auto field_width_fields() {
  return std::tuple(json::field(&R::pm_start, "pmStart"),
                    json::field(&R::fallback_width, "fallbackWidth"),
                    json::field(&R::per_page, "perPage").defaulted());
}

template <std::same_as<json::type_tag<FieldWidthsIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // `record_of` takes the fields as a ready tuple, where `record` takes them one by one. The
  // record name is what differs from the content twin below.
  return json::record_of<R>("FieldWidthsIn", field_width_fields<R>());
}

template <std::same_as<json::type_tag<HfFieldWidthContentIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record_of<R>("HfFieldWidthContentIn", field_width_fields<R>());
}

// A missing `type` is the default variant; a null one is refused.
template <std::same_as<json::type_tag<HfVariantIn>> Tag>
constexpr auto describe_json(Tag) {
  using V = json::described_t<Tag>;
  // The two required members come first because the array form can be cut short only at its end:
  // ["rId1", "header"] is the shortest that reads, and gives a default-page header with no section
  // index, no heights and empty lists. Every entry of `measured` must itself hold both a block and
  // a measure.
  return json::record<V>("HfVariantIn",
      json::field(&V::r_id, "rId"),
      json::field(&V::kind, "kind"),
      json::field(&V::type, "type").defaulted(),
      json::field(&V::section_index, "sectionIndex").may_be_left_off(),
      json::field(&V::measured, "measured").defaulted(),
      json::field(&V::height, "height").may_be_left_off(),
      json::field(&V::flow_height, "flowHeight").may_be_left_off(),
      json::field(&V::visual_top, "visualTop").may_be_left_off(),
      json::field(&V::field_widths, "fieldWidths").defaulted());
}

// An empty object reads, giving no variants and no watermark. The two flags are optional, so an
// absent one stays distinct from a written false. A refused watermark or variant refuses the whole
// record, since nothing here falls back to a default on a bad value.
template <std::same_as<json::type_tag<HeadersFootersIn>> Tag>
constexpr auto describe_json(Tag) {
  using H = json::described_t<Tag>;
  return json::record<H>("HeadersFootersIn",
      json::field(&H::title_pg, "titlePg").may_be_left_off(),
      json::field(&H::even_and_odd_headers, "evenAndOddHeaders").may_be_left_off(),
      json::field(&H::title_page_sections, "titlePageSections").defaulted(),
      json::field(&H::even_and_odd_sections, "evenAndOddSections").defaulted(),
      json::field(&H::header_distance, "headerDistance").may_be_left_off(),
      json::field(&H::footer_distance, "footerDistance").may_be_left_off(),
      json::field(&H::watermark, "watermark").may_be_left_off(),
      json::field(&H::variants, "variants").defaulted());
}

// The content reading of the same variant object: `type`, `sectionIndex` and `visualTop` are not
// listed, so they are skipped as unknown keys. The array forms do differ, as the third place is
// `measured` here and `type` in the full variant.
template <std::same_as<json::type_tag<HfVariantContentIn>> Tag>
constexpr auto describe_json(Tag) {
  using V = json::described_t<Tag>;
  return json::record<V>("HfVariantContentIn",
      json::field(&V::r_id, "rId"),
      json::field(&V::kind, "kind"),
      json::field(&V::measured, "measured").defaulted(),
      json::field(&V::height, "height").may_be_left_off(),
      json::field(&V::flow_height, "flowHeight").may_be_left_off(),
      json::field(&V::field_widths, "fieldWidths").defaulted());
}

// The watermark, the flags and the section lists are left out, so a bad one among them does not
// stop this reading, though it refuses the full one. A caller that needs both must check each
// result.
template <std::same_as<json::type_tag<HeadersFootersContentIn>> Tag>
constexpr auto describe_json(Tag) {
  using H = json::described_t<Tag>;
  return json::record<H>("HeadersFootersContentIn",
      json::field(&H::header_distance, "headerDistance").may_be_left_off(),
      json::field(&H::footer_distance, "footerDistance").may_be_left_off(),
      json::field(&H::variants, "variants").defaulted());
}

// `size` and `space` have different units: a size of 4 is half a point, a space of 4 is four
// points. No conversion happens here, so the painter has to apply each unit itself.
template <std::same_as<json::type_tag<PageBorderSpecIn>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  return json::record<S>("PageBorderSpecIn",
      json::field(&S::style, "style").may_be_left_off(),
      json::field(&S::color, "color").may_be_left_off(),
      json::field(&S::size, "size").may_be_left_off(),
      json::field(&S::space, "space").may_be_left_off());
}

// Each side is read on its own and may be none, which differs from a side present with style
// "none". The array form goes clockwise from the top, followed by the three placement texts.
template <std::same_as<json::type_tag<PageBordersIn>> Tag>
constexpr auto describe_json(Tag) {
  using B = json::described_t<Tag>;
  return json::record<B>("PageBordersIn",
      json::field(&B::top, "top").may_be_left_off(),
      json::field(&B::right, "right").may_be_left_off(),
      json::field(&B::bottom, "bottom").may_be_left_off(),
      json::field(&B::left, "left").may_be_left_off(),
      json::field(&B::display, "display").may_be_left_off(),
      json::field(&B::offset_from, "offsetFrom").may_be_left_off(),
      json::field(&B::z_order, "zOrder").may_be_left_off());
}

// Every other key of the options (the layout options the encoder writes there) is skipped.
template <std::same_as<json::type_tag<RenderOptionsIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Options without `pageBorders` read successfully as an empty record, the same value that
  // `read_render_options` returns after a failed read, so its callers cannot tell the two apart.
  return json::record<R>("RenderOptionsIn",
      json::field(&R::page_borders, "pageBorders").may_be_left_off());
}

// An author's `id` is text, as is a thread's `authorId`, while a thread's own `id` is an integer;
// comparing the wrong pair would not match types.
template <std::same_as<json::type_tag<CommentAuthorIn>> Tag>
constexpr auto describe_json(Tag) {
  using A = json::described_t<Tag>;
  return json::record<A>("CommentAuthorIn",
      json::field(&A::id, "id").may_be_left_off(),
      json::field(&A::name, "name").may_be_left_off(),
      json::field(&A::palette_index, "paletteIndex").may_be_left_off(),
      json::field(&A::color, "color").may_be_left_off());
}

// A reply carries its author's name but no author id, and `date` is kept as text, so a malformed
// date does not refuse the reply.
template <std::same_as<json::type_tag<CommentReplyIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("CommentReplyIn",
      json::field(&R::author_name, "authorName").may_be_left_off(),
      json::field(&R::date, "date").may_be_left_off(),
      json::field(&R::text, "text").may_be_left_off());
}

// Replies nest one level deep, as a reply has no list of its own. By position, [7, "a1"] gives id
// 7 and author_id "a1", with the other texts none and no replies.
template <std::same_as<json::type_tag<CommentThreadIn>> Tag>
constexpr auto describe_json(Tag) {
  using T = json::described_t<Tag>;
  return json::record<T>("CommentThreadIn",
      json::field(&T::id, "id").may_be_left_off(),
      json::field(&T::author_id, "authorId").may_be_left_off(),
      json::field(&T::author_name, "authorName").may_be_left_off(),
      json::field(&T::date, "date").may_be_left_off(),
      json::field(&T::text, "text").may_be_left_off(),
      json::field(&T::replies, "replies").defaulted());
}

}  // namespace qmd::build_input

// Their codecs are lowered once, in page_furniture_json.cpp.
// Lowered in two units (headers and footers, then the rest), each well under the time a unit may
// take to compile.
#define QMD_BUILD_HEADER_FOOTER_JSON_RECORDS(X)                                                               \
  X(::qmd::build_input::HfKind) X(::qmd::build_input::HfVariantType)                                          \
  X(::qmd::build_input::FieldWidthsIn) X(::qmd::build_input::HfFieldWidthContentIn)                           \
  X(::qmd::build_input::HfVariantIn) X(::qmd::build_input::HeadersFootersIn)                                  \
  X(::qmd::build_input::HfVariantContentIn) X(::qmd::build_input::HeadersFootersContentIn)
// A new record goes into exactly one of the two lists: in both it would be defined twice, in
// neither it would have no codec from here.
#define QMD_BUILD_OTHER_FURNITURE_JSON_RECORDS(X)                                                             \
  X(::qmd::build_input::TextWatermarkIn) X(::qmd::build_input::PictureWatermarkIn)                            \
  X(::qmd::build_input::WatermarkIn) X(::qmd::build_input::PageBorderSpecIn)                                  \
  X(::qmd::build_input::PageBordersIn) X(::qmd::build_input::RenderOptionsIn)                                 \
  X(::qmd::build_input::CommentAuthorIn) X(::qmd::build_input::CommentReplyIn)                                \
  X(::qmd::build_input::CommentThreadIn)
#define QMD_BUILD_PAGE_FURNITURE_JSON_RECORDS(X) \
  QMD_BUILD_HEADER_FOOTER_JSON_RECORDS(X) QMD_BUILD_OTHER_FURNITURE_JSON_RECORDS(X)
// Declares both halves for every includer, since they depend on each other across units:
// `HeadersFootersIn` holds a `WatermarkIn`, whose codec is defined with the other half.
QMD_BUILD_PAGE_FURNITURE_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
