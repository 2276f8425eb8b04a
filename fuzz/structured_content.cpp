// The structured content on hostile bytes, two ways, chosen by the first byte.
// Even: the rest is a JSON text read as structured content; what reads writes back to a text
// that reads to the same record and writes to the same bytes, measured exactly.
// Odd: the rest chooses records of every kind; each measures as long as it is written, fits a
// budget of exactly its size and fails one a byte smaller, and reads back to itself.
// Both ways, every block, inline and diagnostic measures the same by the export's hand-written
// sizes as by the generic walker.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/record.hpp"
#include "structured/structured_io.hpp"
#include "structured_export/record_sizes.hpp"
#include "support/structured_generator.hpp"
#include "registry.hpp"

namespace qmd::fuzz::structured_content_fuzz {
namespace {

namespace json = qmd::json;
namespace structured = qmd::structured;

void require(bool ok) {
  if (!ok) std::abort();
}

void check_export_sizes(const structured::Block& block) {
  json::JsonSizeCounter counter;
  structured::block_json_size(block, counter);
  require(qmd::structured_export::block_size(block) == counter.count);
}
void check_export_sizes(const structured::Inline& item) {
  require(qmd::structured_export::inline_size(item) == structured::inline_json_size(item));
}
void check_export_sizes(const structured::Diagnostic& diagnostic) {
  require(qmd::structured_export::diagnostic_size(diagnostic) == structured::diagnostic_json_size(diagnostic));
}

template <class T>
void check_record(const T& record) {
  const std::string text = json::to_json_text(record);
  const uint64_t size = json::json_size(record);
  require(size == text.size());
  json::ByteBudget fits{0, size};
  require(json::write_json_budgeted(record, fits) && fits.count == size);
  if (size > 0) {
    json::ByteBudget short_one{0, size - 1};
    require(!json::write_json_budgeted(record, short_one));
    require(short_one.count > size - 1 && short_one.count <= size);
  }
  auto read = json::read_json_text<T>(text);
  require(read.ok() && *read == record);
  require(json::to_json_text(*read) == text);
}

void read_text(std::string_view text) {
  auto read = structured::read_structured_content(text);
  if (!read.ok()) {
    require(read.error().find(" at line ") != std::string::npos);
    return;
  }
  std::string written;
  structured::write_structured_content(*read, written);
  require(json::json_size(*read) == written.size());
  for (const structured::ExportStory& story : read->stories) {
    for (const structured::Block& block : story.blocks) check_export_sizes(block);
  }
  for (const structured::Diagnostic& diagnostic : read->diagnostics) check_export_sizes(diagnostic);
  auto again = structured::read_structured_content(written);
  require(again.ok() && *again == *read);
  std::string rewritten;
  structured::write_structured_content(*again, rewritten);
  require(rewritten == written);
  // A single block, read straight from the text, refuses or reads back the same way.
  auto block = json::read_json_text<structured::Block>(text);
  if (block.ok()) check_record(*block);
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if ((data[0] & 1) == 0) {
    read_text(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
  }
  structured::testing::ByteChoices choices{{data + 1, size - 1}};
  structured::testing::StructuredGenerator<structured::testing::ByteChoices> gen(choices, 4);
  check_record(gen.root());
  const structured::Block block = gen.block(0);
  const structured::Inline item = gen.inline_item(0);
  const structured::Diagnostic diagnostic = gen.diagnostic();
  check_record(block);
  check_record(item);
  check_record(diagnostic);
  check_export_sizes(block);
  check_export_sizes(item);
  check_export_sizes(diagnostic);
  check_record(gen.story());
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::structured_content_fuzz
