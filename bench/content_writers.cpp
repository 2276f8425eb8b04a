// Writes the blocks of a long body back as WordprocessingML, as a save's full rewrite does: all
// blocks appended to one writer, then each block built as a text of its own and copied into the
// part, beside serialising the part's parsed tree back to text (what a tree writer without any
// model to interpret costs on the same markup). Prints one line:
// "content_writers <MB written> <appending MB/s> <per-block MB/s> <tree MB/s>".
#include <cstdio>
#include <memory>
#include <string>

#include "best_time.hpp"
#include "docx_read/block_content_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_write/body_block_writer.hpp"
#include "docx_write/serializer_context.hpp"
#include "opc/parse_budget.hpp"
#include "opc/relationships.hpp"
#include "xml/xml_capture.hpp"
#include "xml_document_sample.hpp"

using namespace qmd;

int main() {
  const std::string xml = bench::sample_document_xml(60000);
  opc::ParseLimits limits;
  opc::ParseBudget budget(limits);
  auto tree = docx::parse_part_tree(xml, "word/document.xml", budget);
  if (!tree.ok() || tree->empty()) return 1;
  const xml::XmlElement* body = nullptr;
  for (const xml::XmlNode& n : tree->root().children) {
    if (n.is_element() && xml::local_name(n.as_element().name) == "body") body = &n.as_element();
  }
  if (!body) return 1;
  opc::RelationshipMap relationships;
  uint32_t text_id_state = 1;
  docx::StoryReadContext ctx;
  ctx.inline_context = {&budget, "word/document.xml", &relationships, nullptr};
  ctx.text_id_state = &text_id_state;
  auto blocks = docx::read_block_content(ctx, *body, 0, false);
  if (!blocks.ok()) return 1;

  constexpr std::string_view kSeed = "0000000100000000000000000000000000000000000000000000000000000000";
  size_t written = 0;
  const double appending = best_seconds(5, [&] {
    auto context = docx::new_serializer_context(kSeed, "2024-05-01T12:30:00.000Z").value();
    docx::XmlWriter w(xml.size());
    for (const docx::BlockContent& block : *blocks) {
      if (!docx::append_body_block(w, block, context).ok()) std::abort();
    }
    written = std::move(w).finish().value().size();
  });
  const double per_block = best_seconds(5, [&] {
    auto context = docx::new_serializer_context(kSeed, "2024-05-01T12:30:00.000Z").value();
    std::string part;
    part.reserve(xml.size());
    for (const docx::BlockContent& block : *blocks) part += docx::write_body_blocks(block, context).value();
    if (part.size() != written) std::abort();
  });
  size_t tree_bytes = 0;
  const double tree_text = best_seconds(5, [&] { tree_bytes = xml::element_xml_string(*body).size(); });
  const double mb = static_cast<double>(written) / 1e6;
  std::printf("content_writers %.1f %.0f %.0f %.0f\n", mb, mb / appending, mb / per_block,
              static_cast<double>(tree_bytes) / 1e6 / tree_text);
  return 0;
}
