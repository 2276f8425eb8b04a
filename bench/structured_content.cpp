// The structured content's reader and writers.
//
// `bench_structured_content <file.json>`: the file is an export-shaped structured content (made by
// bench/run.py, which times Python's json module on the same bytes); prints MB/s of reading the
// text into records, writing the records back, and measuring them without writing. Then the
// memory of a read: the bytes the records hold once read, and the peak of the bytes allocated
// while reading beyond them, for this reader and for the record framework's reader of a whole
// parsed text on the same bytes, beside the text's size and its largest top-level block's.
// `bench_structured_content --depth`: the same 8 MB of content arranged as tables inside table
// cells to three nesting depths; prints the depth and the milliseconds a read takes, which stay
// within a small factor of each other when reading is linear however deep the content nests.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <malloc.h>

#include "best_time.hpp"
#include "counted_allocation.hpp"
#include "whole_file.hpp"
#include "json/record.hpp"
#include "structured/structured_io.hpp"

namespace {

using namespace qmd::structured;

struct ReadMemory {
  size_t held = 0;  // by the records once read
  size_t peak = 0;  // above what was in use before the read, records included
};

template <class Read>
ReadMemory read_memory(Read&& read) {
  const size_t before = g_in_use;
  g_peak = before;
  auto result = read();
  if (!result.ok()) std::abort();
  return {g_in_use - before, g_peak - before};
}

void print_memory(const std::string& text, const DocxStructuredContent& content) {
  uint64_t largest = 0;
  for (const ExportStory& story : content.stories) {
    for (const Block& block : story.blocks) largest = std::max(largest, qmd::json::json_size(block));
  }
  const ReadMemory one_pass = read_memory([&] { return read_structured_content(text); });
  const ReadMemory tree = read_memory([&] { return qmd::json::read_json_text<DocxStructuredContent>(text); });
  const double text_mb = static_cast<double>(text.size()) / 1e6;
  const auto mb = [](size_t bytes) { return static_cast<double>(bytes) / 1e6; };
  std::printf("text_mb %.2f\nlargest_block_kb %.2f\nrecords_mb %.1f\n", text_mb, static_cast<double>(largest) / 1e3,
              mb(one_pass.held));
  std::printf("peak_mb %.1f\npeak_over_records_kb %.1f\n", mb(one_pass.peak),
              static_cast<double>(one_pass.peak - one_pass.held) / 1e3);
  std::printf("tree_peak_mb %.1f\ntree_peak_over_records_kb %.1f\n", mb(tree.peak),
              static_cast<double>(tree.peak - tree.held) / 1e3);
}

int nesting_of(const std::string& text) {
  int depth = 0, deepest = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

Block paragraph(int n) {
  Inline text;
  text.id = "s0.b" + std::to_string(n) + ".i0";
  text.anchor = ParagraphAnchor{"body", "1A2B3C4D"};
  text.content = TextInline{"The quick brown fox jumps over the lazy dog, paragraph " + std::to_string(n) + "."};
  return Block{"s0.b" + std::to_string(n), ParagraphAnchor{"body", "1A2B3C4D"}, ParagraphBlock{{std::nullopt, {text}}}};
}

// Tables `levels` deep, each cell holding a few paragraphs and the next table.
Block nested_tables(int levels, int& n) {
  if (levels == 0) return paragraph(n++);
  TableCell cell;
  cell.anchor = TableAnchor{"body", 0};
  for (int i = 0; i < 3; ++i) cell.blocks.push_back(paragraph(n++));
  cell.blocks.push_back(nested_tables(levels - 1, n));
  TableRow row;
  row.cells.push_back(std::move(cell));
  return Block{"t" + std::to_string(n), TableAnchor{"body", 0}, TableBlock{TableData{1, {std::move(row)}}}};
}

std::string content_of_depth(int tables, size_t bytes) {
  DocxStructuredContent root;
  root.included_stories = {StoryCategory::body};
  ExportStory body;
  body.story = "body";
  int n = 0;
  uint64_t size = 0;
  while (size < bytes) {
    Block b = nested_tables(tables, n);
    qmd::json::JsonSizeCounter counter;
    block_json_size(b, counter);
    size += counter.count + 1;
    body.blocks.push_back(std::move(b));
  }
  root.stories.push_back(std::move(body));
  std::string text;
  write_structured_content(root, text);
  return text;
}

int depth_run() {
  std::printf("tables depth MB ms\n");
  for (int tables : {0, 3, 8}) {
    const std::string text = content_of_depth(tables, 8u << 20);
    const double s = best_seconds(3, [&] {
      if (!read_structured_content(text).ok()) std::abort();
    });
    std::printf("%d %d %.1f %.1f\n", tables, nesting_of(text), static_cast<double>(text.size()) / 1e6, s * 1e3);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <file.json> | --depth\n", argv[0]);
    return 2;
  }
  if (std::string(argv[1]) == "--depth") return depth_run();
  const std::string text = read_whole_file(argv[1]);
  const double mb = static_cast<double>(text.size()) / 1e6;
  auto first = read_structured_content(text);
  if (!first.ok()) {
    std::fprintf(stderr, "unreadable input: %s\n", first.error().c_str());
    return 1;
  }
  const DocxStructuredContent content = std::move(first).value();
  size_t sink = 0;
  const double read_s = best_seconds(5, [&] { sink += read_structured_content(text)->stories.size(); });
  std::string out;
  const double write_s = best_seconds(5, [&] {
    out.clear();
    write_structured_content(content, out);
  });
  uint64_t measured = 0;
  const double measure_s = best_seconds(5, [&] { measured = qmd::json::json_size(content); });
  if (out != text || measured != text.size()) {
    std::fprintf(stderr, "the text does not write back byte for byte\n");
    return 1;
  }
  std::printf("read %.1f\nwrite %.1f\nmeasure %.1f\n", mb / read_s, mb / write_s, mb / measure_s);
  print_memory(text, content);
  return sink == 0 ? 1 : 0;
}
