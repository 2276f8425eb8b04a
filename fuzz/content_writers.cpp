// The content writers over hostile input, as a save meets it. The first byte chooses the road:
// even, the rest is a story part whose blocks the readers build and the writers write back, and
// what they write must read again as well-formed XML; odd, the rest is JSON text read as one
// block (the form text boxes keep theirs in), which the writers must write or refuse without
// crashing, recursing past the model's depth or writing out of proportion to the input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "docx_model/story_content_json.hpp"
#include "docx_read/block_content_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_write/body_block_writer.hpp"
#include "docx_write/serializer_context.hpp"
#include "json/record.hpp"
#include "opc/parse_budget.hpp"
#include "opc/relationships.hpp"
#include "registry.hpp"

namespace qmd::fuzz::content_writers_fuzz {
using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;
namespace json = qmd::json;

namespace {

constexpr std::string_view kSeed = "0000000100000000000000000000000000000000000000000000000000000000";
constexpr std::string_view kClock = "2024-05-01T12:30:00.000Z";

void check(bool condition) {
  if (!condition) std::abort();
}

// Written text read inside a root declaring the usual prefixes; the reader's limits may stop it,
// but never for being malformed.
void check_reads_again(const std::string& written) {
  std::string part = "<w:body xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\">";
  part += written;
  part += "</w:body>";
  ParseLimits limits;
  limits.xml_depth += 16;  // an empty cell gains a paragraph
  ParseBudget budget(limits);
  auto tree = parse_part_tree(part, "rewritten.xml", budget);
  if (!tree.ok()) check(!std::holds_alternative<MalformedXmlError>(tree.error().form));
}

void write_blocks(std::string_view bytes) {
  ParseLimits limits;
  ParseBudget budget(limits);
  auto tree = parse_part_tree(bytes, "word/document.xml", budget);
  if (!tree.ok() || tree->empty()) return;
  RelationshipMap relationships;
  uint32_t text_id_state = 7;
  StoryReadContext ctx;
  ctx.inline_context = {&budget, "word/document.xml", &relationships, nullptr};
  ctx.text_id_state = &text_id_state;
  auto blocks = read_block_content(ctx, tree->root(), 0, false);
  if (!blocks.ok()) return;
  SerializerContext context = new_serializer_context(kSeed, kClock).value();
  for (const BlockContent& block : *blocks) {
    auto written = write_body_blocks(block, context);
    if (written.ok()) check_reads_again(*written);
    check(context.pending_page_breaks.empty());
  }
}

void write_json_block(std::string_view text) {
  auto block = json::read_json_text<BlockContent>(text);
  if (!block.ok()) return;
  SerializerContext context = new_serializer_context(kSeed, kClock).value();
  auto written = write_body_blocks(*block, context);
  check(context.pending_page_breaks.empty());
  // Each input byte may become a whole grid column of a span or a few dozen bytes of markup,
  // never more.
  if (written.ok()) check(written->size() <= 4096 + 4096 * text.size());
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    write_blocks(rest);
  } else {
    write_json_block(rest);
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::content_writers_fuzz
