// The read side of a Document: what its queries give, computed from the model on every call
// (nothing is cached, so edits between calls show).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "docx_parse/model/parsed_document.hpp"
#include "python/core/views.hpp"

namespace qmd::python {

using SharedSectionView = std::shared_ptr<const SectionView>;
using SharedHeaderFooterView = std::shared_ptr<const HeaderFooterView>;

// Every paragraph of the body at any depth (table cells and block content controls included),
// in document order.
std::vector<SharedParagraphView> body_paragraph_views(const docx_parse::ParsedDocument& model);
uint64_t body_paragraph_count(const docx_parse::ParsedDocument& model);
// Each body paragraph's identity, in the same order; None-like when it has none.
std::vector<std::optional<std::string>> body_paragraph_ids(
    const docx_parse::ParsedDocument& model);
// Every table of the body, a table before the tables nested in it.
std::vector<SharedTableView> body_table_views(const docx_parse::ParsedDocument& model);
std::vector<SharedSectionView> section_views(const docx_parse::ParsedDocument& model);
std::vector<SharedHeaderFooterView> header_views(const docx_parse::ParsedDocument& model);
std::vector<SharedHeaderFooterView> footer_views(const docx_parse::ParsedDocument& model);
StructureView document_structure(const docx_parse::ParsedDocument& model);
// The non-empty plain texts of the body paragraphs, one per line.
std::string document_text(const docx_parse::ParsedDocument& model);
std::string document_repr(const docx_parse::ParsedDocument& model);

// Why an identity lookup found no single paragraph. Both read alike to Python: an identity
// two paragraphs carry addresses neither.
enum class ParagraphIdMiss { NotFound, MoreThanOne };
std::variant<SharedParagraphView, ParagraphIdMiss> paragraph_view_by_id(
    const docx_parse::ParsedDocument& model, std::string_view id);
// "no paragraph with ID {}", the identity quoted.
std::string paragraph_id_miss_message(std::string_view id);

// The paragraph at `index` in the order of body_paragraph_views, or the paragraph count when
// the index is not below it.
std::variant<SharedParagraphView, uint64_t> paragraph_view_by_index(
    const docx_parse::ParsedDocument& model, uint64_t index);

}  // namespace qmd::python
