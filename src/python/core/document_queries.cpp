#include "python/core/document_queries.hpp"

#include <fmt/format.h>

#include "docx_parse/quoted_literal.hpp"

namespace qmd::python {

// STORY READERS: the body's blocks and sections, the header and footer entries and the note
// lists are not in the model yet (its body is a placeholder), so every document reads as one
// with an empty body, no sections, no headers or footers and no notes. When they land, each
// query below walks them: paragraphs and tables through collect_paragraphs / collect_tables
// over the body's blocks, sections, headers and footers through their view builders, and the
// identity lookup through find_paragraph_by_id.

std::vector<SharedParagraphView> body_paragraph_views(const docx_parse::ParsedDocument&) {
  return {};
}

uint64_t body_paragraph_count(const docx_parse::ParsedDocument&) { return 0; }

std::vector<std::optional<std::string>> body_paragraph_ids(const docx_parse::ParsedDocument&) {
  return {};
}

std::vector<SharedTableView> body_table_views(const docx_parse::ParsedDocument&) { return {}; }

std::vector<SharedSectionView> section_views(const docx_parse::ParsedDocument&) { return {}; }

std::vector<SharedHeaderFooterView> header_views(const docx_parse::ParsedDocument&) {
  return {};
}

std::vector<SharedHeaderFooterView> footer_views(const docx_parse::ParsedDocument&) {
  return {};
}

StructureView document_structure(const docx_parse::ParsedDocument& model) {
  StructureView s;
  s.body_paragraphs = body_paragraph_count(model);
  return s;
}

std::string document_text(const docx_parse::ParsedDocument& model) {
  return paragraphs_text(body_paragraph_views(model));
}

std::string document_repr(const docx_parse::ParsedDocument& model) {
  const StructureView s = document_structure(model);
  return fmt::format("Document(paragraphs={}, tables={}, sections={})", s.body_paragraphs,
                     s.body_tables, s.sections);
}

std::variant<SharedParagraphView, ParagraphIdMiss> paragraph_view_by_id(
    const docx_parse::ParsedDocument& model, std::string_view id) {
  SharedParagraphView found;
  for (auto& p : body_paragraph_views(model)) {
    if (!p->id || *p->id != id) continue;
    if (found) return ParagraphIdMiss::MoreThanOne;
    found = std::move(p);
  }
  if (!found) return ParagraphIdMiss::NotFound;
  return found;
}

std::string paragraph_id_miss_message(std::string_view id) {
  return fmt::format("no paragraph with ID {}", docx_parse::quoted_literal(id));
}

std::variant<SharedParagraphView, uint64_t> paragraph_view_by_index(
    const docx_parse::ParsedDocument& model, uint64_t index) {
  auto paragraphs = body_paragraph_views(model);
  if (index >= paragraphs.size()) return static_cast<uint64_t>(paragraphs.size());
  return std::move(paragraphs[index]);
}

}  // namespace qmd::python
