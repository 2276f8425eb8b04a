// The main story: its blocks, its sections, the section properties that close it, the main
// part's root attributes to write back, and the document's comments. Two shapes differ only in
// how a section names its blocks: the opener's by positions into the body's block list, the
// working one by a list of its own that shares the body's block records.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "docx_model/raw_attribute.hpp"
#include "docx_model/section_properties.hpp"
#include "docx_model/story_content.hpp"
#include "opc/package_error.hpp"
#include "json/record.hpp"
#include "json/value.hpp"

namespace qmd::docx {

// One comment of the comments part with what its companion parts add.
struct Comment {
  double id = 0;
  std::string author;
  std::optional<std::string> initials;
  std::optional<std::string> date;
  std::vector<Paragraph> content;  // copies of the paragraph blocks of block_content
  std::optional<double> parent_id;
  std::optional<bool> done;
  std::string status;  // "active" or "resolved"
  std::optional<std::string> author_id;
  std::optional<std::string> durable_id;
  std::optional<std::string> para_id;
  std::optional<std::string> date_utc;
  double palette_index = 0;  // the author's slot among the part's distinct authors
  std::vector<BlockContent> block_content;
  friend bool operator==(const Comment&, const Comment&) = default;
};

inline auto describe_json(json::type_tag<Comment>) {
  using C = Comment;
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

// A section of the opener's body: its blocks are content[content_start, content_end).
struct SectionContentRange {
  std::optional<std::string> id;  // none for sections read from a package
  SectionProperties properties;
  uint64_t content_start = 0;
  uint64_t content_end = 0;
  friend bool operator==(const SectionContentRange&, const SectionContentRange&) = default;
};

inline auto describe_json(json::type_tag<SectionContentRange>) {
  using S = SectionContentRange;
  return json::record<S>("SectionContentRange",
      json::field(&S::id, "id"),
      json::field(&S::properties, "properties"),
      json::field(&S::content_start, "contentStart"),
      json::field(&S::content_end, "contentEnd"));
}

// A section of the working body, holding handles to the body's own block records.
struct Section {
  std::optional<std::string> id;
  SectionProperties properties;
  std::vector<BlockContent> content;
  friend bool operator==(const Section&, const Section&) = default;
};

inline auto describe_json(json::type_tag<Section>) {
  return json::record<Section>("Section",
      json::field(&Section::id, "id"),
      json::field(&Section::properties, "properties"),
      json::field(&Section::content, "content"));
}

template <class SectionT>
struct BasicDocumentBody {
  std::vector<BlockContent> content;
  std::optional<std::vector<SectionT>> sections;  // the last one is the body's final section
  std::optional<SectionProperties> final_section_properties;
  std::vector<RawAttribute> custom_root_bindings;
  std::optional<std::vector<Comment>> comments;
  friend bool operator==(const BasicDocumentBody&, const BasicDocumentBody&) = default;
};

// The body as the opener reads it and seeding carries it.
using ParsedDocumentBody = BasicDocumentBody<SectionContentRange>;
// The body an opened document keeps and the selective save copies.
using DocumentBody = BasicDocumentBody<Section>;

template <class SectionT>
auto describe_json(json::type_tag<BasicDocumentBody<SectionT>>) {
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
inline Result<std::vector<Section>, json::ReadError> section_list_from_json_value(const json::Value& value) {
  return json::read_json_value<std::vector<Section>>(value);
}

// Rewrites the body's paragraph identities by walking its JSON value with `remap_in_json`
// (the save binds its identity plan of the main part into the walk) and reading the body
// back. Afterwards each section holds block records of its own, equal to the body's. A
// failure to read the value back is the canonical-encoding error with the reader's message;
// the body is then left as it was.
Status<opc::PackageError> remap_document_body_paragraph_ids(DocumentBody& body,
                                                       const std::function<void(json::Value&)>& remap_in_json);

}  // namespace qmd::docx

// Their codecs are lowered once, in document_json.cpp.
#define QMD_DOCUMENT_BODY_JSON_RECORDS(X) \
  X(::qmd::docx::Comment) \
  X(::qmd::docx::SectionContentRange) \
  X(::qmd::docx::Section) \
  X(::qmd::docx::ParsedDocumentBody) \
  X(::qmd::docx::DocumentBody)
QMD_DOCUMENT_BODY_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
