// The main story: its blocks, its sections, the section properties that close it, the main
// part's root attributes to write back, and the document's comments. Two shapes differ only in
// how a section names its blocks: the opener's by positions into the body's block list, the
// working one by a list of its own that shares the body's block records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "docx_model/raw_attribute.hpp"
#include "docx_model/section_properties.hpp"
#include "docx_model/story_content.hpp"
#include "base/special_members.hpp"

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
  QMD_RECORD_MEMBERS_DECLARED(Comment);
};

// A section of the opener's body: its blocks are content[content_start, content_end).
struct SectionContentRange {
  std::optional<std::string> id;  // none for sections read from a package
  SectionProperties properties;
  uint64_t content_start = 0;
  uint64_t content_end = 0;
  QMD_COMPARISON_DECLARED(SectionContentRange);
};

// A section of the working body, holding handles to the body's own block records.
struct Section {
  std::optional<std::string> id;
  SectionProperties properties;
  std::vector<BlockContent> content;
  QMD_COMPARISON_DECLARED(Section);
};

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

}  // namespace qmd::docx

