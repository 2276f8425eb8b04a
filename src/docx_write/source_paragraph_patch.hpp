// The main part patched at paragraphs the caller addresses by their place in the source part:
// after proving that the part is the one the addresses were made against and that each still
// points at a paragraph, each addressed paragraph takes the model paragraph's content while
// keeping its own start tag and properties byte for byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_model/story_content.hpp"
#include "docx_write/save_request.hpp"
#include "docx_write/serializer_context.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

// Where the content of one w:p element's text lies, and what kind of element it is.
struct ParagraphElementFrame {
  enum class Kind { kFull, kEmptyElement, kNotAParagraph };
  Kind kind = Kind::kNotAParagraph;
  size_t content_start = 0;
  size_t content_end = 0;
};

// Content starts after the start tag and a leading w:pPr, and ends before an exact "</w:p>".
ParagraphElementFrame paragraph_frame(std::string_view element);

// The source element's start tag and properties around the written element's content; nothing
// when either is not a paragraph.
std::optional<std::string> patch_paragraph_content(std::string_view source, std::string_view written);

// The new main part text; failures are save errors, or the reader's and paragraph writer's own.
Result<std::string, opc::PackageError> patch_source_paragraphs(const std::vector<BlockContent>& blocks,
                                                               std::string_view main_part,
                                                               const SourceParagraphs& addresses,
                                                               SerializerContext& ctx);

}  // namespace qmd::docx
