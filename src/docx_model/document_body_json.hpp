// The JSON descriptions of the records in docx_model/document_body.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/document_body.hpp"
#include "docx_model/raw_attribute_json.hpp"
#include "docx_model/section_properties_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<Comment>> Tag>
constexpr auto describe_json(Tag) {
  using C = json::described_t<Tag>;
  // Paragraph blocks appear twice in the value, in "content" and again within "blockContent", so a
  // walk that rewrites paragraph identities has to change both copies alike.
  return json::record<C>("Comment",
      json::field(&C::id, "id"),
      json::field(&C::author, "author"),
      json::field(&C::initials, "initials"),
      json::field(&C::date, "date"),
      json::field(&C::content, "content"),
      json::field(&C::parent_id, "parentId"),
      json::field(&C::done, "done"),
      json::field(&C::status, "status").defaulted(),
      json::field(&C::author_id, "authorId"),
      json::field(&C::durable_id, "durableId"),
      json::field(&C::para_id, "paraId"),
      json::field(&C::date_utc, "dateUtc"),
      json::field(&C::palette_index, "paletteIndex").defaulted(),
      json::field(&C::block_content, "blockContent").defaulted());
}

template <std::same_as<json::type_tag<SectionContentRange>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  // The bounds are written as bare positions, so they mean something only beside the body's
  // "content" list. With contentStart 3 and contentEnd 7 the section has blocks 3 to 6, four in
  // all; equal bounds give an empty section.
  return json::record<S>("SectionContentRange",
      json::field(&S::id, "id"),
      json::field(&S::properties, "properties"),
      json::field(&S::content_start, "contentStart"),
      json::field(&S::content_end, "contentEnd"));
}

template <std::same_as<json::type_tag<Section>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The blocks are written out in full here as well as in the body's own "content", and JSON does
  // not record that the two lists shared their records.
  return json::record<R>("Section",
      json::field(&R::id, "id"),
      json::field(&R::properties, "properties"),
      json::field(&R::content, "content"));
}

// Deduces SectionT from the tag, so this one overload describes both ParsedDocumentBody and
// DocumentBody. Both carry the name "DocumentBody" and the same keys; they differ in what an
// element of "sections" looks like. The two marks on customRootBindings belong together: an empty
// list is left out on writing, so reading has to accept the missing key.
template <class SectionT>
constexpr auto describe_json(json::type_tag<BasicDocumentBody<SectionT>>) {
  using B = BasicDocumentBody<SectionT>;
  return json::record<B>("DocumentBody",
      json::field(&B::content, "content"),
      json::field(&B::sections, "sections"),
      json::field(&B::final_section_properties, "finalSectionProperties"),
      json::field(&B::custom_root_bindings, "customRootBindings").defaulted().left_out_when_empty(),
      json::field(&B::comments, "comments"));
}

// The working sections of a JSON value: an array whose elements are Section objects or
// three-element arrays.
Result<std::vector<Section>, json::ReadError> section_list_from_json_value(const json::Value& value);

}  // namespace qmd::docx

// Their codecs are lowered once, in document_json.cpp.
#define QMD_DOCUMENT_BODY_JSON_RECORDS(X) \
  X(::qmd::docx::Comment) \
  X(::qmd::docx::SectionContentRange) \
  X(::qmd::docx::Section) \
  X(::qmd::docx::ParsedDocumentBody) \
  X(::qmd::docx::DocumentBody)
// Expands the list with the declaring macro; document_json.cpp expands the same list with
// QMD_DEFINE_JSON_CODEC, so one entry covers both. The two body shapes are distinct types and need
// an entry each.
QMD_DOCUMENT_BODY_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
