/*
 * Cuts a document body into its sections by block ranges and maps edit origins to their names and
 * back. The section functions build on one another, so the bounds check in section_range covers
 * them all.
 */
#include "docx_document/opened_document.hpp"


#include <array>
#include <utility>
#include <vector>


namespace qmd::document {

using namespace qmd::xml;
using namespace qmd::opc;
using namespace qmd::docx;

namespace {

// Indexed by the numeric value of EditOrigin, so the order here must follow the enum's.
constexpr std::array<std::string_view, 4> kEditOriginNames{"local", "agent", "remote", "system"};

}  // namespace

std::span<const docx::BlockContent> section_range(std::span<const docx::BlockContent> body, uint64_t content_start,
                                                  uint64_t content_end) {
  // Passing both tests means start <= end <= size, so the casts and the subtraction below lose
  // nothing. With 5 blocks, [2, 5) gives blocks 2 to 4, while [4, 6) gives none.
  if (content_end > body.size() || content_end < content_start) return {};
  return body.subspan(static_cast<size_t>(content_start), static_cast<size_t>(content_end - content_start));
}

std::vector<docx::BlockContent> section_blocks(
    const std::vector<docx::BlockContent>& body, uint64_t content_start,
    uint64_t content_end) {
  const std::span<const docx::BlockContent> range = section_range(body, content_start, content_end);
  return {range.begin(), range.end()};
}

std::optional<std::vector<docx::Section>> working_sections(
    const docx::ParsedDocumentBody& body) {
  if (!body.sections) return std::nullopt;
  std::vector<docx::Section> out;
  out.reserve(body.sections->size());
  for (const docx::SectionContentRange& s : *body.sections) {
    // A section whose range is out of bounds is still listed, with no blocks.
    out.push_back(docx::Section{s.id, s.properties,
                                      section_blocks(body.content, s.content_start, s.content_end)});
  }
  return out;
}

std::string_view edit_origin_name(EditOrigin origin) {
  return kEditOriginNames[static_cast<size_t>(origin)];
}

std::optional<EditOrigin> edit_origin_from_name(std::string_view name) {
  for (size_t i = 0; i < kEditOriginNames.size(); ++i) {
    if (kEditOriginNames[i] == name) return static_cast<EditOrigin>(i);
  }
  return std::nullopt;
}

}  // namespace qmd::document
