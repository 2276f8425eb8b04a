// The layout input reader on hostile bytes: the bytes give an Input or exactly one refusal with
// its place in the text (line 1 or more), deep nesting included; what reads, read again, gives the
// same records, and every paragraph, run and shape in it (in table cells, text boxes, shapes and
// image runs as well), written back, reads to the same record. The reader of the whole parsed
// text agrees: the same records, or the same message at the same place (the one-pass reader
// takes every block, extent and run whose kind comes first straight from the text).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/content.hpp"
#include "json/record.hpp"
#include "layout_input/layout_envelope_json.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "layout_input/paragraph_block_io.hpp"
#include "registry.hpp"

namespace qmd::fuzz::layout_input_fuzz {
namespace {

using namespace qmd::layout;

template <class T, class Read, class Write>
void written_reads_back(const T& record, Read read, Write write) {
  std::string text;
  write(text, record);
  auto content = qmd::json::parse_content(text);
  if (!content.ok()) std::abort();
  auto back = read(*content);
  if (!back.ok() || !(*back == record)) std::abort();
}

// A run is read back as the one element of a run list.
void run_reads_back(const Run& run) {
  written_reads_back(
      run,
      [](const qmd::json::Content& c) -> qmd::Result<Run, qmd::json::ReadError> {
        qmd::json::Content list;
        list.kind = qmd::json::Content::Kind::array;
        list.elements.push_back(c);
        QMD_TRY_ASSIGN(std::vector<Run> runs, read_layout_run(list));
        return runs.at(0);
      },
      write_layout_run);
}

void check_shape(const ShapeBlock& shape);

void check_paragraph(const ParagraphBlock& paragraph) {
  written_reads_back(paragraph, read_paragraph_block, write_paragraph_block);
  for (const Run& run : paragraph.runs) {
    run_reads_back(run);
    if (const auto* image = std::get_if<qmd::json::Boxed<ImageRun>>(&run)) {
      if (*image && (*image)->inline_shape) check_shape(*(*image)->inline_shape);
    }
  }
}

void check_shape(const ShapeBlock& shape) {
  written_reads_back(shape, read_shape_block, write_shape_block);
  if (shape.inner_text) {
    for (const ParagraphBlock& p : *shape.inner_text) check_paragraph(p);
  }
  for (const ShapeBlock& child : shape.children) check_shape(child);
}

void check_block(const LayoutBlock& block) {
  if (const auto* paragraph = std::get_if<ParagraphBlock>(&block)) {
    check_paragraph(*paragraph);
  } else if (const auto* shape = std::get_if<qmd::json::Boxed<ShapeBlock>>(&block)) {
    if (*shape) check_shape(**shape);
  } else if (const auto* box = std::get_if<qmd::json::Boxed<TextBoxBlock>>(&block)) {
    if (*box) {
      for (const ParagraphBlock& p : (*box)->content) check_paragraph(p);
    }
  } else if (const auto* table = std::get_if<qmd::json::Boxed<TableBlock>>(&block)) {
    if (!*table) return;
    for (const TableRow& row : (*table)->rows) {
      for (const TableCell& cell : row.cells) {
        for (const LayoutBlock& inner : cell.blocks) check_block(inner);
      }
    }
  }
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto input = read_layout_input(text);
  auto whole = qmd::json::read_json_text<Input>(text);
  if (whole.ok() != input.ok()) std::abort();
  if (input.ok() ? !(*whole == *input) : whole.error().to_string() != input.error().to_string()) std::abort();
  if (!input.ok()) {
    const qmd::json::ReadError& e = input.error();
    if (e.message.empty() || !e.has_position()) std::abort();
    const std::string placed = e.to_string();
    if (placed.find(" at line ") == std::string::npos) std::abort();
    return 0;
  }
  auto again = read_layout_input(text);
  if (!again.ok() || !(*again == *input)) std::abort();
  for (const MeasuredBlock& entry : input->measured) check_block(entry.block);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::layout_input_fuzz
