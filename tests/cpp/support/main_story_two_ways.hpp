// The main story read two ways, for the checks that the open's block-by-block reading (plain
// paragraphs straight from their bytes) ends exactly as the reading of the part's whole tree:
// each way gives one text holding the body's JSON or the failure, the generated-identity state
// and every count the read left in the budget.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "docx_model/parsed_document_json.hpp"
#include "docx_read/main_story_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "opc/package_error.hpp"
#include "opc/parse_budget.hpp"
#include "opc/relationships.hpp"

namespace qmd::testing {

inline constexpr std::string_view kMainStoryPart = "word/document.xml";

struct MainStoryReading {
  opc::ParseBudget budget;
  opc::RelationshipMap relationships;
  docx::FormattingInterner interner;
  docx::FieldCharMarks marks;
  uint32_t text_id_state = 7;

  MainStoryReading(const opc::ParseLimits& limits, bool ordinals) : budget(limits) {
    budget.record_source_ordinals = ordinals;
  }

  docx::StoryReadContext context() {
    docx::StoryReadContext ctx;
    ctx.inline_context = {&budget, kMainStoryPart, &relationships, nullptr};
    ctx.inline_context.formatting = &interner;
    ctx.text_id_state = &text_id_state;
    ctx.field_chars = &marks;
    return ctx;
  }

  // Everything a read leaves behind that the rest of the open sees.
  std::string outcome(const Result<docx::ParsedDocumentBody, opc::PackageError>& body) const {
    std::string out = body.ok() ? json::to_json_text(*body) : "story: " + opc::package_error_display(body.error());
    return out + " ids " + std::to_string(text_id_state) + " events " + std::to_string(budget.xml_events) +
           " text " + std::to_string(budget.xml_text_bytes) + " blocks " + std::to_string(budget.blocks) +
           " paragraphs " + std::to_string(budget.paragraphs) + " braces " + std::to_string(budget.braces_read);
  }
};

// The story read from the part's whole tree: no paragraph is read from its bytes.
inline std::string main_story_from_whole_tree(std::string_view bytes, const opc::ParseLimits& limits,
                                              bool ordinals) {
  MainStoryReading r(limits, ordinals);
  auto tree = docx::parse_part_tree(bytes, kMainStoryPart, r.budget, &r.marks);
  if (!tree.ok()) return "xml: " + xml::xml_error_display(tree.error());
  if (tree->empty()) return "empty";
  docx::StoryReadContext ctx = r.context();
  ctx.release_read_blocks = &tree.value();
  return r.outcome(docx::read_main_story(tree->root(), ctx));
}

// The story read as the open reads it, block by block while the part is parsed.
inline std::string main_story_streamed(std::string_view bytes, const opc::ParseLimits& limits, bool ordinals) {
  MainStoryReading r(limits, ordinals);
  docx::MainStoryStream story(r.context());
  auto tree = docx::parse_part_tree(bytes, kMainStoryPart, r.budget, &r.marks, &story);
  if (!tree.ok()) return "xml: " + xml::xml_error_display(tree.error());
  if (tree->empty()) return "empty";
  return r.outcome(std::move(story).finish(tree->root()));
}

}  // namespace qmd::testing
