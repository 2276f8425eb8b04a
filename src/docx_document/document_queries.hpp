// The read side of a Document: what its queries give, computed from the model on every call
// (nothing is cached, so edits between calls show).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "docx_model/parsed_document.hpp"
#include "docx_model/section_properties.hpp"
#include "docx_model/story_content.hpp"
#include "docx_document/opened_document.hpp"
#include "docx_document/view_builders.hpp"
#include "docx_document/views.hpp"

namespace qmd::document {

// The stories the queries read, as references into the model.
struct DocumentStories {
  struct Section {
    const std::optional<std::string>* id;
    const docx::SectionProperties* properties;
    std::span<const docx::BlockContent> blocks;  // its range of the body's blocks
  };
  struct HeaderFooter {
    std::string_view rel_id;
    std::string_view hdr_ftr_type;
    const std::vector<docx::BlockContent>* blocks;
  };
  const std::vector<docx::BlockContent>* body = nullptr;
  std::optional<std::vector<Section>> sections;  // absent: the body has no section list
  std::vector<HeaderFooter> headers;
  std::vector<HeaderFooter> footers;
  uint64_t footnotes = 0;
  uint64_t endnotes = 0;
};

// The stories of an opened document; they point into it, so it must outlive them.
DocumentStories document_stories(const OpenedDocument& document);

// Every paragraph of the body at any depth (table cells and block content controls included),
// in document order.
std::vector<ParagraphView> body_paragraph_views(const DocumentStories& d);
uint64_t body_paragraph_count(const DocumentStories& d);
// The same paragraphs as the model's shared records, for views made one by one.
std::vector<const json::Shared<docx::Paragraph>*> body_paragraph_records(
    const DocumentStories& d);
// Each body paragraph's identity, in the same order.
std::vector<std::optional<std::string>> body_paragraph_ids(const DocumentStories& d);
// Every table of the body, a table before the tables nested in it.
std::vector<SharedTableView> body_table_views(const DocumentStories& d);
std::vector<SharedSectionView> section_views(const DocumentStories& d);
std::vector<SharedHeaderFooterView> header_views(const DocumentStories& d);
std::vector<SharedHeaderFooterView> footer_views(const DocumentStories& d);
StructureView document_structure(const DocumentStories& d);
// The non-empty plain texts of the body paragraphs, one per line, written into one buffer of
// the exact size.
std::string document_text(const DocumentStories& d);
// The same text appended to `out` in one pass, for callers that hand it on from there.
void append_document_text(TextBuffer& out, const DocumentStories& d);
std::string document_repr(const DocumentStories& d);

// Why an identity lookup found no single paragraph. Both read alike to Python: an identity
// two paragraphs carry addresses neither.
enum class ParagraphIdMiss { NotFound, MoreThanOne };
// The one body paragraph whose identity is `id`, byte for byte.
std::variant<const docx::Paragraph*, ParagraphIdMiss> find_paragraph_by_id(
    const std::vector<docx::BlockContent>& blocks, std::string_view id);
std::variant<ParagraphView, ParagraphIdMiss> paragraph_view_by_id(const DocumentStories& d,
                                                                    std::string_view id);
// "no paragraph with ID {}", the identity quoted.
std::string paragraph_id_miss_message(std::string_view id);

// The paragraph at `index` in the order of body_paragraph_views, or the paragraph count when
// the index is not below it.
std::variant<ParagraphView, uint64_t> paragraph_view_by_index(const DocumentStories& d,
                                                              uint64_t index);

}  // namespace qmd::document
