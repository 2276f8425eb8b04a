// The main story read two ways from arbitrary bytes: block by block while the part is parsed (as
// the open reads it, plain paragraphs straight from their bytes), and from the part's whole tree.
// Both must end alike: the same failure, or bodies with the same JSON text, and the same counts
// left in the budget. The first byte chooses the limits, tight ones letting the story's limits
// and the XML's fire in either order, and whether source ordinals are recorded.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "docx_model/parsed_document_json.hpp"
#include "docx_read/main_story_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "opc/package_error.hpp"
#include "opc/parse_budget.hpp"
#include "opc/relationships.hpp"

using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;
namespace json = qmd::json;

namespace {

constexpr std::string_view kPart = "word/document.xml";

struct Reading {
  ParseBudget budget;
  RelationshipMap relationships;
  FormattingInterner interner;
  FieldCharMarks marks;
  uint32_t text_id_state = 7;

  Reading(const ParseLimits& limits, bool ordinals) : budget(limits) { budget.record_source_ordinals = ordinals; }

  StoryReadContext context() {
    StoryReadContext ctx;
    ctx.inline_context = {&budget, kPart, &relationships, nullptr};
    ctx.inline_context.formatting = &interner;
    ctx.text_id_state = &text_id_state;
    ctx.field_chars = &marks;
    return ctx;
  }

  std::string outcome(const qmd::Result<ParsedDocumentBody, PackageError>& body) const {
    const std::string counts = " events " + std::to_string(budget.xml_events) + " text " +
                               std::to_string(budget.xml_text_bytes) + " braces " + std::to_string(budget.braces_read);
    if (!body.ok()) return "story: " + package_error_display(body.error()) + counts;
    return json::to_json_text(*body) + " ids " + std::to_string(text_id_state) + counts;
  }
};

std::string whole_tree(std::string_view bytes, const ParseLimits& limits, bool ordinals) {
  Reading r(limits, ordinals);
  auto tree = parse_part_tree(bytes, kPart, r.budget, &r.marks);
  if (!tree.ok()) return "xml: " + xml_error_display(tree.error());
  if (tree->empty()) return "empty";
  StoryReadContext ctx = r.context();
  ctx.release_read_blocks = &tree.value();
  return r.outcome(read_main_story(tree->root(), ctx));
}

std::string block_by_block(std::string_view bytes, const ParseLimits& limits, bool ordinals) {
  Reading r(limits, ordinals);
  MainStoryStream story(r.context());
  auto tree = parse_part_tree(bytes, kPart, r.budget, &r.marks, &story);
  if (!tree.ok()) return "xml: " + xml_error_display(tree.error());
  if (tree->empty()) return "empty";
  return r.outcome(std::move(story).finish(tree->root()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ParseLimits limits;
  const uint8_t knob = data[0];
  if (knob & 1) {
    limits.xml_events = 40 + 8 * (knob >> 4);
    limits.paragraphs = 1 + ((knob >> 1) & 7);
    limits.blocks = 2 + ((knob >> 2) & 7);
    limits.xml_depth = 6 + ((knob >> 3) & 15);
    limits.nesting_depth = (knob >> 5) & 3;
    limits.tables = 1 + ((knob >> 6) & 1);
    limits.table_rows = 1 + ((knob >> 3) & 3);
    limits.table_cells = 1 + ((knob >> 1) & 7);
  }
  const bool ordinals = (knob & 6) == 6;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (whole_tree(bytes, limits, ordinals) != block_by_block(bytes, limits, ordinals)) std::abort();
  return 0;
}
