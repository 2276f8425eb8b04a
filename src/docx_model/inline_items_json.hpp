// The JSON descriptions of the records in docx_model/inline_items.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/boxed_json.hpp"
#include "docx_model/inline_items.hpp"
#include "docx_model/fixed_tag_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<ContentPosition>> Tag>
auto describe_json(Tag) {
  return json::record<ContentPosition>("ContentPosition", json::field(&ContentPosition::offset, "offset"));
}

template <std::same_as<json::type_tag<BookmarkStart>> Tag>
auto describe_json(Tag) {
  using B = BookmarkStart;
  return json::record<B>("BookmarkStart",
      json::field(&B::type, "type"),
      json::field(&B::id, "id"),
      json::field(&B::name, "name"),
      json::field(&B::col_first, "colFirst"),
      json::field(&B::col_last, "colLast"),
      json::field(&B::position, "position"));
}

template <std::same_as<json::type_tag<BookmarkEnd>> Tag>
auto describe_json(Tag) {
  return json::record<BookmarkEnd>("BookmarkEnd",
      json::field(&BookmarkEnd::type, "type"),
      json::field(&BookmarkEnd::id, "id"),
      json::field(&BookmarkEnd::position, "position"));
}

template <std::same_as<json::type_tag<MathEquation>> Tag>
auto describe_json(Tag) {
  return json::record<MathEquation>("MathEquation",
      json::field(&MathEquation::type, "type"),
      json::field(&MathEquation::display, "display"),
      json::field(&MathEquation::omml_xml, "ommlXml"),
      json::field(&MathEquation::plain_text, "plainText"));
}

template <std::same_as<json::type_tag<RawInlineXml>> Tag>
auto describe_json(Tag) {
  return json::record<RawInlineXml>("RawInlineXml",
      json::field(&RawInlineXml::type, "type"),
      json::field(&RawInlineXml::xml, "xml"),
      json::field(&RawInlineXml::source_ordinal, "sourceOrdinal"));
}

template <std::same_as<json::type_tag<RangeStart>> Tag>
auto describe_json(Tag) {
  return json::record<RangeStart>("RangeStart",
      json::field(&RangeStart::type, "type"),
      json::field(&RangeStart::id, "id"),
      json::field(&RangeStart::name, "name"));
}

template <std::same_as<json::type_tag<RangeEnd>> Tag>
auto describe_json(Tag) {
  return json::record<RangeEnd>("RangeEnd",
      json::field(&RangeEnd::type, "type"),
      json::field(&RangeEnd::id, "id"));
}

template <std::same_as<json::type_tag<CommentRange>> Tag>
auto describe_json(Tag) {
  return json::record<CommentRange>("CommentRange",
      json::field(&CommentRange::type, "type"),
      json::field(&CommentRange::id, "id"),
      json::field(&CommentRange::offset, "offset"));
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
QMD_INLINE_ITEMS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
