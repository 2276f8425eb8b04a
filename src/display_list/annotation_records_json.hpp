// The JSON descriptions of the records in display_list/annotation_records.hpp: included only
// where their JSON forms are written or read.
#pragma once

#include "display_list/annotation_records.hpp"
#include "display_list/display_number_json.hpp"
#include "json/record.hpp"

namespace qmd::display {

// Maps each annotation record to its JSON object: an overload pairs member pointers with key
// strings, and the list at the end declares a codec for each record described. The `same_as`
// constraint lets an overload take its own record's tag and nothing merely convertible to it. The
// body depends on `Tag`, so it is instantiated only where a description is asked for. A new member
// needs a `field` entry here as well, or `==` would compare it while the JSON lacks it.
template <std::same_as<json::type_tag<CommentReplyMetadata>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("CommentReplyMetadata",
      json::field(&R::authorName, "authorName").may_be_left_off(),
      json::field(&R::date, "date").may_be_left_off(),
      json::field(&R::text, "text").may_be_left_off());
}

template <std::same_as<json::type_tag<CommentMetadata>> Tag>
constexpr auto describe_json(Tag) {
  using C = json::described_t<Tag>;
  // `replyCount` is a key of its own, not derived from `replies`: a comment with 5 replies of
  // which 2 are listed carries 5 beside an array of two. `replies` is a plain vector with no
  // absent state, so a missing key and an empty array read as the same record.
  return json::record<C>("CommentMetadata",
      json::field(&C::status, "status").may_be_left_off(),
      json::field(&C::authorId, "authorId").may_be_left_off(),
      json::field(&C::paletteIndex, "paletteIndex").may_be_left_off(),
      json::field(&C::color, "color").may_be_left_off(),
      json::field(&C::selected, "selected").may_be_left_off(),
      json::field(&C::authorName, "authorName").may_be_left_off(),
      json::field(&C::date, "date").may_be_left_off(),
      json::field(&C::text, "text").may_be_left_off(),
      json::field(&C::replyCount, "replyCount").may_be_left_off(),
      json::field(&C::replies, "replies").defaulted().left_out_when_empty());
}

template <std::same_as<json::type_tag<LeaderGlyphMetadata>> Tag>
constexpr auto describe_json(Tag) {
  using L = json::described_t<Tag>;
  // The `OptionalNumber` members can be left off like the `std::optional` ones because
  // display_number_json.hpp specialises `is_optional` for that type.
  return json::record<L>("LeaderGlyphMetadata",
      json::field(&L::glyph, "glyph").may_be_left_off(),
      json::field(&L::count, "count").may_be_left_off(),
      json::field(&L::x, "x").may_be_left_off(),
      json::field(&L::baselineY, "baselineY").may_be_left_off(),
      json::field(&L::advance, "advance").may_be_left_off(),
      json::field(&L::width, "width").may_be_left_off(),
      json::field(&L::font, "font").may_be_left_off(),
      json::field(&L::fontId, "fontId").may_be_left_off(),
      json::field(&L::size, "size").may_be_left_off(),
      json::field(&L::color, "color").may_be_left_off(),
      json::field(&L::rtl, "rtl").may_be_left_off());
}

template <std::same_as<json::type_tag<HighlightSliceMetadata>> Tag>
constexpr auto describe_json(Tag) {
  using H = json::described_t<Tag>;
  // The order is relied on outside the JSON: match_highlight_slice_field returns a key's position
  // in this list, so "ascent" gives 2 and an unknown key 5. Inserting a field shifts the later
  // positions and that last value too.
  return json::record<H>("HighlightSliceMetadata",
      json::field(&H::sourceStart, "sourceStart").may_be_left_off(),
      json::field(&H::sourceEnd, "sourceEnd").may_be_left_off(),
      json::field(&H::ascent, "ascent").may_be_left_off(),
      json::field(&H::descent, "descent").may_be_left_off(),
      json::field(&H::includesTrailingWhitespace, "includesTrailingWhitespace").may_be_left_off());
}

template <std::same_as<json::type_tag<ChartA11yAttrs>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ChartA11yAttrs", json::field(&R::label, "label"))
      .counted_in_words();
}

template <std::same_as<json::type_tag<ClipRect>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Each side is optional by itself. Dereferencing an absent one yields the integer 0, so a reader
  // that must tell "no x" from "x is 0" has to ask `has_value()` first.
  return json::record<R>("ClipRect",
      json::field(&R::x, "x").may_be_left_off(),
      json::field(&R::y, "y").may_be_left_off(),
      json::field(&R::w, "w").may_be_left_off(),
      json::field(&R::h, "h").may_be_left_off());
}

template <std::same_as<json::type_tag<ClipGroupMetadata>> Tag>
constexpr auto describe_json(Tag) {
  using G = json::described_t<Tag>;
  return json::record<G>("ClipGroupMetadata",
      json::field(&G::id, "id").may_be_left_off(),
      json::field(&G::clip, "clip").may_be_left_off(),
      json::field(&G::opacity, "opacity").may_be_left_off());
}

}  // namespace qmd::display

// Their codecs are lowered once, in annotation_records_json.cpp.
#define QMD_ANNOTATION_RECORDS_JSON_RECORDS(X)                                                      \
  X(::qmd::display::CommentReplyMetadata) X(::qmd::display::CommentMetadata)                        \
  X(::qmd::display::LeaderGlyphMetadata) X(::qmd::display::HighlightSliceMetadata)                  \
  X(::qmd::display::ChartA11yAttrs) X(::qmd::display::ClipRect) X(::qmd::display::ClipGroupMetadata)
// The source file expands this same list with the defining macro, so one entry both declares and
// defines a codec. The names are fully qualified because both expansions stand outside the
// namespace.
QMD_ANNOTATION_RECORDS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
