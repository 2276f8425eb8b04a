// The layout input reader on hostile bytes: the bytes give an Input or exactly one refusal with
// its place in the text (line 1 or more), deep nesting included; what reads, read again, gives the
// same records, and its paragraphs and shapes, written back, read to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "json/content.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "layout_input/paragraph_block_io.hpp"

namespace {

template <class T, class Read, class Write>
void written_reads_back(const T& record, Read read, Write write) {
  std::string text;
  write(text, record);
  auto content = qmd::json::parse_content(text);
  if (!content.ok()) std::abort();
  auto back = read(*content);
  if (!back.ok() || !(*back == record)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto input = qmd::layout::read_layout_input(text);
  if (!input.ok()) {
    const qmd::json::ReadError& e = input.error();
    if (e.message.empty() || !e.has_position()) std::abort();
    const std::string placed = e.to_string();
    if (placed.find(" at line ") == std::string::npos) std::abort();
    return 0;
  }
  auto again = qmd::layout::read_layout_input(text);
  if (!again.ok() || !(*again == *input)) std::abort();
  for (const qmd::layout::MeasuredBlock& entry : input->measured) {
    if (const auto* paragraph = std::get_if<qmd::layout::ParagraphBlock>(&entry.block)) {
      written_reads_back(*paragraph, qmd::layout::read_paragraph_block, qmd::layout::write_paragraph_block);
    } else if (const auto* shape = std::get_if<qmd::json::Boxed<qmd::layout::ShapeBlock>>(&entry.block)) {
      written_reads_back(**shape, qmd::layout::read_shape_block, qmd::layout::write_shape_block);
    }
  }
  return 0;
}
