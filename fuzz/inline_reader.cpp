// The inline content reader on every element of an arbitrary XML part, as a paragraph would
// hand it over: it may fail only with a resource limit, and what it builds must read back from
// its compact JSON text unchanged. The plain text and template variables of the result are
// taken too.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>
#include <vector>

#include "docx_read/inline_content_reader.hpp"
#include "docx_read/paragraph_text.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_model/theme_json.hpp"
#include "opc/relationships.hpp"
#include "registry.hpp"

namespace qmd::fuzz::inline_reader_fuzz {
using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;
namespace json = qmd::json;

namespace {

void check(const XmlElement& e, const InlineReadContext& ctx, bool deletion) {
  auto items = read_inline_content(e, ctx, 0, deletion);
  if (!items.ok()) {
    if (!std::holds_alternative<ResourceLimitError>(items.error().form)) std::abort();
    return;
  }
  Paragraph p;
  p.content = std::move(*items);
  (void)template_variables_in_text(paragraph_plain_text(p.content));
  auto back = json::read_json_text<Paragraph>(json::to_json_text(p));
  // The JSON reader bounds nesting on its own; a model nested past it is not a reader fault.
  if (!back.ok() && back.error().message.find("recursion limit") == std::string::npos) std::abort();
  if (back.ok() && !(*back == p)) std::abort();
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ParseLimits limits;
  // The first byte picks the nesting limit and whether source ordinals are recorded, so deep
  // inputs also meet a raised limit (the readers' fixed ceiling must still hold).
  limits.nesting_depth = data[0] & 0x80 ? UINT64_MAX : data[0] & 0x3F;
  ParseBudget budget(limits);
  budget.record_source_ordinals = data[0] & 0x40;
  ParseLimits xml_limits;
  xml_limits.xml_depth = 2048;
  ParseBudget xml_budget(xml_limits);
  auto parsed = parse_part_tree(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1),
                               "fuzz.xml", xml_budget);
  if (!parsed.ok()) return 0;
  RelationshipMap relationships;
  relationships.put(Relationship{"rId1", "t", "https://example.com", std::nullopt});
  relationships.put(Relationship{"rId2", "t", "javascript:x", std::nullopt});
  const InlineReadContext ctx{&budget, "word/document.xml", &relationships, nullptr};
  std::vector<const XmlElement*> pending;
  for (const XmlElement& root : parsed.value()) pending.push_back(&root);
  // Only the top elements and their children: each read covers the subtree below.
  for (size_t i = 0, n = pending.size(); i < n; ++i)
    for (const XmlNode& c : pending[i]->children)
      if (c.is_element()) pending.push_back(&c.as_element());
  for (const XmlElement* e : pending) {
    check(*e, ctx, false);
    check(*e, ctx, true);
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::inline_reader_fuzz
