// Typeset rows read from a JSON text into records and written back in the layout number form.
//
// `bench_layout_input <rows.json>`: the file is a JSON list of typeset rows as a measuring caller
// writes them (made by bench/run.py, which times Python's json.loads and json.dumps on the same
// bytes). The list is read in one pass into records and written back; then the same rows twice
// and four times over, whose times should grow linearly. Prints, per scale, the rows, the MB, the
// read and write milliseconds and MB/s.
// `bench_layout_input --envelope <envelope.json>...`: layout inputs of measured blocks (made by
// bench/_layout_envelopes.py), each read whole and its top-level paragraph blocks written back as
// one array; prints, per file, the entries, the MB, the read milliseconds, MB/s, the peak of the
// bytes a read allocates (the records it returns included), and the write milliseconds and MB/s
// of what was written.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "best_time.hpp"
#include "counted_allocations.hpp"
#include "whole_file.hpp"
#include "json/record.hpp"
#include "json/content.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "layout_input/paragraph_block_io.hpp"
#include "layout_input/typeset_row_io.hpp"
#include "layout_input/typeset_row_json.hpp"

namespace {

using qmd::layout::TypesetRow;

// The elements of the text's first array `times` over, what stands around it kept.
std::string repeated(const std::string& text, int times) {
  const size_t open = text.find('[');
  const size_t close = text.rfind(']');
  if (open == std::string::npos || close == std::string::npos || close <= open) std::abort();
  const std::string inner = text.substr(open + 1, close - open - 1);
  std::string out = text.substr(0, open + 1);
  for (int i = 0; i < times; ++i) {
    if (i) out.push_back(',');
    out += inner;
  }
  out += text.substr(close);
  return out;
}

// The paragraph blocks of an input written back as one JSON array.
void write_paragraphs(const qmd::layout::Input& input, std::string& out) {
  out.clear();
  out.push_back('[');
  for (const qmd::layout::MeasuredBlock& entry : input.measured) {
    const auto* paragraph = std::get_if<qmd::layout::ParagraphBlock>(&entry.block);
    if (!paragraph) continue;
    if (out.size() > 1) out.push_back(',');
    qmd::layout::write_paragraph_block(out, *paragraph);
  }
  out.push_back(']');
}

// What was written reads back to the input's paragraphs.
bool paragraphs_read_back(const qmd::layout::Input& input, const std::string& written) {
  auto parsed = qmd::json::parse_content(written);
  if (!parsed.ok()) return false;
  size_t i = 0;
  for (const qmd::layout::MeasuredBlock& entry : input.measured) {
    const auto* paragraph = std::get_if<qmd::layout::ParagraphBlock>(&entry.block);
    if (!paragraph) continue;
    if (i >= parsed->elements.size()) return false;
    auto back = qmd::layout::read_paragraph_block(parsed->elements[i++]);
    if (!back.ok() || !(*back == *paragraph)) return false;
  }
  return i == parsed->elements.size();
}

int envelope_run(int count, char** paths) {
  std::printf("file entries mb read_ms read_mb_s peak_mb write_ms write_mb_s\n");
  for (int i = 0; i < count; ++i) {
    const std::string text = read_whole_file(paths[i]);
    auto first = qmd::layout::read_layout_input(text);
    if (!first.ok()) {
      std::fprintf(stderr, "unreadable input: %s\n", first.error().to_string().c_str());
      return 1;
    }
    size_t sink = 0;
    const double read_s = best_seconds(3, [&] { sink += qmd::layout::read_layout_input(text)->measured.size(); });
    const double mb = static_cast<double>(text.size()) / 1e6;
    const size_t entries = first->measured.size();
    std::string out;
    out.reserve(text.size());
    const double write_s = best_seconds(3, [&] { write_paragraphs(*first, out); });
    if (!paragraphs_read_back(*first, out)) {
      std::fprintf(stderr, "the written paragraphs do not read back\n");
      return 1;
    }
    const double out_mb = static_cast<double>(out.size()) / 1e6;
    first = qmd::layout::Input{};
    const counted::ReadMemory memory = counted::read_memory([&] { return qmd::layout::read_layout_input(text); });
    std::printf("%d %zu %.1f %.1f %.1f %.1f %.1f %.1f\n", i, entries, mb, read_s * 1e3, mb / read_s,
                static_cast<double>(memory.peak) / 1e6, write_s * 1e3, out_mb / write_s);
    if (sink == 0) return 1;
  }
  return 0;
}

void write_rows(const std::vector<TypesetRow>& rows, std::string& out) {
  out.clear();
  out.push_back('[');
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i) out.push_back(',');
    qmd::layout::write_typeset_row(out, rows[i]);
  }
  out.push_back(']');
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <rows.json> | --envelope <envelope.json>...\n", argv[0]);
    return 2;
  }
  if (std::string(argv[1]) == "--envelope") return argc < 3 ? 2 : envelope_run(argc - 2, argv + 2);
  const std::string base = read_whole_file(argv[1]);
  std::printf("scale rows mb read_ms write_ms read_mb_s write_mb_s\n");
  for (int scale : {1, 2, 4}) {
    const std::string text = scale == 1 ? base : repeated(base, scale);
    auto first = qmd::json::read_json_text_in_one_pass<std::vector<TypesetRow>>(text);
    if (!first.ok()) {
      std::fprintf(stderr, "unreadable input: %s\n", first.error().to_string().c_str());
      return 1;
    }
    const std::vector<TypesetRow> rows = std::move(first).value();
    size_t sink = 0;
    const double read_s = best_seconds(3, [&] {
      sink += qmd::json::read_json_text_in_one_pass<std::vector<TypesetRow>>(text)->size();
    });
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    const double write_s = best_seconds(3, [&] { write_rows(rows, out); });
    // What was written reads back to the same rows.
    auto back = qmd::json::read_json_text_in_one_pass<std::vector<TypesetRow>>(out);
    if (!back.ok() || *back != rows) {
      std::fprintf(stderr, "the written rows do not read back\n");
      return 1;
    }
    const double mb = static_cast<double>(text.size()) / 1e6;
    const double out_mb = static_cast<double>(out.size()) / 1e6;
    std::printf("%d %zu %.1f %.1f %.1f %.1f %.1f\n", scale, rows.size(), mb, read_s * 1e3, write_s * 1e3, mb / read_s,
                out_mb / write_s);
  }
  return 0;
}
