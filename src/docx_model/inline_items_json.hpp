// The JSON descriptions of the records in docx_model/inline_items.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/boxed_json.hpp"
#include "docx_model/inline_items.hpp"
#include "docx_model/fixed_tag_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Pairs each member of the inline item records with its JSON key, so that generic JSON code can
// handle the records without knowing them. Each overload accepts only the tag of its own record
// and gets the record type back from that tag, so the member pointers are looked up when the
// template is instantiated. The macro list at the end then declares a codec for every record
// described here.
template <std::same_as<json::type_tag<ContentPosition>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ContentPosition", json::field(&R::offset, "offset"));
}

template <std::same_as<json::type_tag<BookmarkStart>> Tag>
constexpr auto describe_json(Tag) {
  using B = json::described_t<Tag>;
  // The keys are part of the JSON form and are spelled apart from the members: `col_first` goes
  // under "colFirst", so renaming a member leaves the JSON alone as long as its key stays.
  return json::record<B>("BookmarkStart",
      json::field(&B::type, "type"),
      json::field(&B::id, "id"),
      json::field(&B::name, "name"),
      json::field(&B::col_first, "colFirst"),
      json::field(&B::col_last, "colLast"),
      json::field(&B::position, "position"));
}

template <std::same_as<json::type_tag<BookmarkEnd>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("BookmarkEnd",
      json::field(&R::type, "type"),
      json::field(&R::id, "id"),
      json::field(&R::position, "position"));
}

template <std::same_as<json::type_tag<MathEquation>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // `plain_text` is an OptionalBox, not a plain std::optional.
  return json::record<R>("MathEquation",
      json::field(&R::type, "type"),
      json::field(&R::display, "display"),
      json::field(&R::omml_xml, "ommlXml"),
      json::field(&R::plain_text, "plainText"));
}

template <std::same_as<json::type_tag<RawInlineXml>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("RawInlineXml",
      json::field(&R::type, "type"),
      json::field(&R::xml, "xml"),
      json::field(&R::source_ordinal, "sourceOrdinal"));
}

template <std::same_as<json::type_tag<RangeStart>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // One description serves both kinds of move, since `type` is an ordinary string here: only its
  // text tells "moveFromRangeStart" from "moveToRangeStart".
  return json::record<R>("RangeStart",
      json::field(&R::type, "type"),
      json::field(&R::id, "id"),
      json::field(&R::name, "name"));
}

template <std::same_as<json::type_tag<RangeEnd>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("RangeEnd",
      json::field(&R::type, "type"),
      json::field(&R::id, "id"));
}

template <std::same_as<json::type_tag<CommentRange>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // As with the move ranges, start and end share this record, and the text under "type" is all
  // that tells them apart.
  return json::record<R>("CommentRange",
      json::field(&R::type, "type"),
      json::field(&R::id, "id"),
      json::field(&R::offset, "offset"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in story_items_json.cpp.
#define QMD_INLINE_ITEMS_JSON_RECORDS(X) \
  X(::qmd::docx::ContentPosition) \
  X(::qmd::docx::BookmarkStart) \
  X(::qmd::docx::BookmarkEnd) \
  X(::qmd::docx::MathEquation) \
  X(::qmd::docx::RawInlineXml) \
  X(::qmd::docx::RangeStart) \
  X(::qmd::docx::RangeEnd) \
  X(::qmd::docx::CommentRange)
// Expanded outside the namespace, which is why the list spells its names from the global scope. A
// record added above needs its own line in the list to get a codec declared.
QMD_INLINE_ITEMS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
