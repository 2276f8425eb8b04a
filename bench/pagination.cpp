// The layout result's writer and the Paginator.
//
// `bench_pagination [<out.json>]`: results of 2,500, 5,000 and 10,000 pages of ten fragments each
// (seven paragraph fragments whose three lines show five runs with some formatting, two table
// fragments and an anchored image), measured and written; prints, per scale, the pages, the MB,
// the measure and write milliseconds and MB/s, and the bytes the write allocates at its peak
// beside the text's size. The 2,500-page text goes to <out.json> for bench/run.py, which times
// Python's json.dumps of the same result read as a dict. Then the Paginator alone places 250,000,
// 500,000 and 1,000,000 fragments in two-column sections: prints the fragments, milliseconds and
// nanoseconds per fragment. Then tables of 20,000, 40,000 and 80,000 rows of ten cells (three
// lines each, two header rows, a cell spanning three rows every 50 rows) laid out by the table hook:
// prints the rows, milliseconds, nanoseconds per cell and the bytes allocated at the peak beside
// the table's own. Last the hostile tables (one cell spanning 16384 columns and 32768 rows in a
// one-row table; 32,768 rows each starting a cell that spans to the end; one cell of 100,000 lines
// spanning 1,000 rows), laid out and given their grid columns: milliseconds and peak bytes.
//
// `bench_pagination --envelope <envelope.json>...`: layout inputs of measured blocks of every kind
// (made by bench/_layout_envelopes.py), each read, laid out by the layout driver and its result
// written; prints per file the blocks, the units of pagination work (a table counted as its cells,
// at any depth), the MB, the read, pagination and write milliseconds, the pagination ns per unit,
// the bytes the input records hold, the bytes pagination allocates at its peak above them, and
// the result's MB.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "best_time.hpp"
#include "counted_allocations.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "layout_input/layout_result_io.hpp"
#include "pagination/layout_document.hpp"
#include "pagination/paginator.hpp"
#include "pagination/row_breaks.hpp"
#include "pagination/table_hooks.hpp"
#include "whole_file.hpp"

namespace {

using namespace qmd::layout;

const char* const kWords[] = {"layout", "pages", "the", "of", "measured", "résumé", "naïve", "column", "a", "line"};

// The paragraphs a result's fragments show: five runs each, some with formatting, an inline tab,
// three lines cutting the runs between them.
struct Paragraphs {
  std::vector<ParagraphBlock> blocks;
  std::vector<ParagraphExtent> measures;
};

Paragraphs make_paragraphs(size_t count) {
  Paragraphs out;
  out.blocks.reserve(count);
  out.measures.reserve(count);
  uint64_t seed = 69;
  auto next = [&seed] { return (seed = seed * 6364136223846793005ull + 1442695040888963407ull) >> 33; };
  double pm = 0;
  for (size_t i = 0; i < count; ++i) {
    ParagraphBlock block;
    block.id = BlockId("p" + std::to_string(i));
    for (int k = 0; k < 5; ++k) {
      if (k == 2 && i % 5 == 0) {
        TabRun tab;
        tab.pm_start = pm;
        tab.width = 36.25;
        block.runs.emplace_back(std::move(tab));
        continue;
      }
      TextRun run;
      for (int w = 0; w < 6; ++w) run.text += std::string(kWords[next() % 10]) + (w == 2 && k == 1 ? "\t" : " ");
      run.pm_start = pm;
      run.pm_end = pm + static_cast<double>(run.text.size());
      if (next() % 2) {
        RunFormatting& f = run.formatting.emplace();
        f.font_family = "Calibri";
        f.font_size = 11;
        if (next() % 3 == 0) f.bold = true;
      }
      pm += static_cast<double>(run.text.size());
      block.runs.emplace_back(std::move(run));
    }
    ParagraphExtent measure;
    const uint64_t cuts[][4] = {{0, 0, 1, 12}, {1, 12, 3, 9}, {3, 9, 4, 200}};
    for (const auto& c : cuts) {
      TypesetRow row;
      row.head_run = c[0];
      row.head_char = c[1];
      row.tail_run = c[2];
      row.tail_char = c[3];
      row.width = 612.5;
      row.ascent = 12;
      row.descent = 3.5;
      row.line_height = 18.4;
      measure.lines.push_back(row);
    }
    measure.total_height = 55.2;
    out.blocks.push_back(std::move(block));
    out.measures.push_back(std::move(measure));
  }
  return out;
}

LayoutResult make_result(const Paragraphs& paragraphs, size_t pages) {
  LayoutResult result;
  result.page_size = {816, 1056};
  result.columns = ColumnLayout{2, 48};
  const auto columns = std::make_shared<const ColumnLayout>(ColumnLayout{2, 48});
  size_t next_paragraph = 0;
  for (size_t p = 0; p < pages; ++p) {
    LayoutPage page;
    page.number = static_cast<uint32_t>(p + 1);
    page.margins = {96, 96, 96, 96, 48, 48};
    page.size = {816, 1056};
    page.columns = columns;
    double y = 96;
    for (int f = 0; f < 7; ++f, ++next_paragraph) {
      const size_t i = next_paragraph % paragraphs.blocks.size();
      ParagraphFragment fragment;
      fragment.block_id = paragraphs.blocks[i].id;
      fragment.x = f < 4 ? 96 : 432;
      fragment.y = y;
      fragment.width = 624;
      fragment.pm_start = 10.0 * static_cast<double>(i);
      fragment.pm_end = 10.0 * static_cast<double>(i) + 9;
      fragment.from_line = 0;
      fragment.to_line = 3;
      fragment.height = 55.2;
      fragment.carried_from_prev = false;
      fragment.carried_to_next = false;
      fragment.block = &paragraphs.blocks[i];
      fragment.measure = &paragraphs.measures[i];
      page.fragments.emplace_back(std::move(fragment));
      y += 63.2;
    }
    for (int t = 0; t < 2; ++t) {
      TableFragment table;
      table.block_id = BlockId(static_cast<double>(p * 2 + t));
      table.x = 96;
      table.y = y;
      table.width = 624;
      table.row_start = 0;
      table.row_end = 4;
      table.height = 80.5;
      table.carried_from_prev = t == 1;
      table.carried_to_next = false;
      table.header_row_count = 1;
      page.fragments.emplace_back(std::move(table));
      y += 88.5;
    }
    ImageFragment image;
    image.block_id = BlockId("img" + std::to_string(p));
    image.x = 308;
    image.y = 400.25;
    image.width = 200;
    image.height = 150;
    image.is_anchored = true;
    image.z_index = 251658240;
    page.fragments.emplace_back(std::move(image));
    result.pages.push_back(std::move(page));
  }
  return result;
}

double placing_seconds(size_t fragments) {
  using qmd::pagination::Paginator;
  const qmd::pagination::SectionSetup setup{
      PageMargins{96, 96, 96, 96, 48, 48}, std::make_shared<const ColumnLayout>(ColumnLayout{2, 48}), Size{816, 1056}};
  double best = 1e300;
  for (int round = 0; round < 3; ++round) {
    // The pages are released after the time is taken: placing is what is timed.
    std::optional<Paginator> kept;
    const auto start = std::chrono::steady_clock::now();
    auto created = Paginator::create(setup, std::nullopt);
    if (!created.ok()) std::abort();
    Paginator& paginator = kept.emplace(std::move(created).value());
    for (size_t i = 0; i < fragments; ++i) {
      ImageFragment fragment;
      fragment.width = 288;
      fragment.height = 40;
      paginator.place_fragment(std::move(fragment), 40 + static_cast<double>(i % 7), 6, 12);
      if (i % 40 == 39) {
        if (paginator.set_section_page_setup({96, 96, 96, 96}, false, 816, 1056).ok()) paginator.section_break();
      }
    }
    if (paginator.pages.empty()) std::abort();
    best = std::min(best, seconds_since(start));
  }
  return best;
}

// Cells of `lines` lines of `line_height` px, in rows of `cells` cells `row_height` px tall.
struct TableInput {
  TableBlock table;
  TableExtent measure;
};

TableCell table_cell(double lines, double line_height, TableCellExtent& extent) {
  TableCell cell;
  cell.blocks.emplace_back(ParagraphBlock{});
  ParagraphExtent paragraph;
  paragraph.lines.resize(static_cast<size_t>(lines));
  for (auto& line : paragraph.lines) line.line_height = line_height;
  paragraph.total_height = lines * line_height;
  extent.blocks.emplace_back(std::move(paragraph));
  extent.height = paragraph.total_height;
  return cell;
}

TableInput ordinary_table(size_t rows) {
  TableInput t;
  for (size_t r = 0; r < rows; ++r) {
    TableRow& row = t.table.rows.emplace_back();
    TableRowExtent& extent = t.measure.rows.emplace_back();
    extent.height = 60;
    if (r < 2) row.is_header = true;
    for (size_t c = 0; c < 10; ++c) {
      TableCell cell = table_cell(3, 20, extent.cells.emplace_back());
      if (c == 0 && r % 50 == 10) cell.row_span = 3;
      row.cells.push_back(std::move(cell));
    }
  }
  t.measure.total_width = 600;
  t.measure.total_height = 60.0 * static_cast<double>(rows);
  return t;
}

struct TableRun {
  double seconds = 0;
  size_t peak = 0;
  size_t pages = 0;
};

// The hostile tables also take their grid columns, which is where spans once cost the most.
TableRun lay_out(const TableInput& t, int rounds, bool with_grid = false) {
  using qmd::pagination::Paginator;
  const qmd::pagination::SectionSetup setup{PageMargins{96, 96, 96, 96, 48, 48}, nullptr, Size{816, 1056}};
  TableRun run;
  run.seconds = 1e300;
  for (int round = 0; round < rounds; ++round) {
    std::optional<Paginator> kept;
    const size_t before = counted::g_in_use;
    counted::g_peak = before;
    const auto start = std::chrono::steady_clock::now();
    auto created = Paginator::create(setup, std::nullopt);
    if (!created.ok()) std::abort();
    Paginator& paginator = kept.emplace(std::move(created).value());
    qmd::pagination::table_hook(t.table, t.measure, paginator);
    if (with_grid && qmd::pagination::place_table_cells(t.table.rows).empty()) std::abort();
    run.seconds = std::min(run.seconds, seconds_since(start));
    run.peak = counted::g_peak - before;
    run.pages = paginator.pages.size();
  }
  return run;
}

TableInput hostile_wide_cell() {
  TableInput t;
  TableRow& row = t.table.rows.emplace_back();
  TableRowExtent& extent = t.measure.rows.emplace_back();
  TableCell cell = table_cell(3, 20, extent.cells.emplace_back());
  cell.col_span = 16384;
  cell.row_span = 32768;
  row.cells.push_back(std::move(cell));
  extent.height = 60;
  t.measure.total_height = 60;
  return t;
}

TableInput hostile_spans_to_the_end() {
  TableInput t;
  constexpr size_t kRows = 32768;
  for (size_t r = 0; r < kRows; ++r) {
    TableRowExtent& extent = t.measure.rows.emplace_back();
    TableCell cell = table_cell(1, 20, extent.cells.emplace_back());
    cell.row_span = static_cast<double>(kRows - r);
    t.table.rows.emplace_back().cells.push_back(std::move(cell));
    extent.height = 20;
  }
  t.measure.total_height = 20.0 * kRows;
  return t;
}

TableInput hostile_long_cell() {
  TableInput t;
  constexpr size_t kRows = 1000;
  for (size_t r = 0; r < kRows; ++r) {
    t.table.rows.emplace_back();
    t.measure.rows.emplace_back().height = 200;
  }
  TableCell cell = table_cell(100000, 2, t.measure.rows[0].cells.emplace_back());
  cell.row_span = kRows;
  t.table.rows[0].cells.push_back(std::move(cell));
  t.measure.total_height = 200.0 * kRows;
  return t;
}

// Blocks, a table counted as its cells at any depth: what pagination's cost is in proportion to.
size_t work_units(const std::vector<LayoutBlock>& blocks);

size_t work_units_of(const LayoutBlock& block) {
  const auto* table = std::get_if<qmd::json::Boxed<TableBlock>>(&block);
  if (!table || !*table) return 1;
  size_t units = 0;
  for (const TableRow& row : (*table)->rows) {
    for (const TableCell& cell : row.cells) units += 1 + work_units(cell.blocks);
  }
  return units;
}

size_t work_units(const std::vector<LayoutBlock>& blocks) {
  size_t units = 0;
  for (const LayoutBlock& block : blocks) {
    if (std::holds_alternative<qmd::json::Boxed<TableBlock>>(block)) units += work_units_of(block);
  }
  return units;
}

int envelope_run(int count, char** paths) {
  std::printf("file blocks units mb read_ms paginate_ms write_ms ns_per_unit input_bytes paginate_peak_bytes "
              "result_mb\n");
  for (int i = 0; i < count; ++i) {
    const std::string text = read_whole_file(paths[i]);
    const auto read = [&] {
      auto input = qmd::layout::read_layout_input(text);
      if (!input.ok()) {
        std::fprintf(stderr, "unreadable input: %s\n", input.error().to_string().c_str());
        std::exit(1);
      }
      return std::move(input).value();
    };
    const double read_s = best_seconds(3, [&] { read(); });
    size_t blocks = 0;
    size_t units = 0;
    double paginate_s = 1e300;
    std::optional<qmd::pagination::DocumentLayout> laid;
    for (int round = 0; round < 3; ++round) {
      laid.reset();
      Input input = read();
      blocks = input.measured.size();
      units = 0;
      for (const MeasuredBlock& entry : input.measured) units += work_units_of(entry.block);
      const auto start = std::chrono::steady_clock::now();
      auto result = qmd::pagination::layout_document(std::move(input));
      paginate_s = std::min(paginate_s, seconds_since(start));
      if (!result.ok()) {
        std::fprintf(stderr, "layout failed: %s\n", result.error().message.c_str());
        return 1;
      }
      laid.emplace(std::move(result).value());
    }
    std::string written;
    const double write_s = best_seconds(3, [&] {
      written.clear();
      written.shrink_to_fit();
      written = write_layout_result(laid->result);
    });
    const double result_mb = static_cast<double>(written.size()) / 1e6;
    laid.reset();
    written.clear();
    written.shrink_to_fit();
    // The input's records, then pagination's own peak above them: pages, fragments, the plan.
    const size_t before_read = counted::g_in_use;
    Input input = read();
    const size_t input_bytes = counted::g_in_use - before_read;
    const size_t before = counted::g_in_use;
    counted::g_peak = before;
    auto result = qmd::pagination::layout_document(std::move(input));
    const size_t peak = counted::g_peak - before;
    if (!result.ok()) return 1;
    std::printf("%d %zu %zu %.1f %.1f %.1f %.1f %.1f %zu %zu %.1f\n", i, blocks, units,
                static_cast<double>(text.size()) / 1e6, read_s * 1e3, paginate_s * 1e3, write_s * 1e3,
                paginate_s * 1e9 / static_cast<double>(units), input_bytes, peak, result_mb);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--envelope") return argc < 3 ? 2 : envelope_run(argc - 2, argv + 2);
  const Paragraphs paragraphs = make_paragraphs(70000);
  std::printf("scale pages MB measure_ms write_ms measure_MB/s write_MB/s peak_bytes text_bytes\n");
  for (size_t pages : {2500u, 5000u, 10000u}) {
    const LayoutResult result = make_result(paragraphs, pages);
    uint64_t size = 0;
    const double measure = best_seconds(3, [&] { size = measure_layout_result(result); });
    std::string text;
    const double write = best_seconds(3, [&] {
      text.clear();
      text.shrink_to_fit();
      text = write_layout_result(result);
    });
    if (text.size() != size) std::abort();
    text.clear();
    text.shrink_to_fit();
    const size_t before = counted::g_in_use;
    counted::g_peak = before;
    text = write_layout_result(result);
    const size_t peak = counted::g_peak - before;
    const double mb = static_cast<double>(text.size()) / 1e6;
    std::printf("%zu %zu %.2f %.2f %.2f %.1f %.1f %zu %zu\n", pages / 2500, pages, mb, measure * 1e3, write * 1e3,
                mb / measure, mb / write, peak, text.size());
    if (pages == 2500 && argc > 1) {
      std::FILE* f = std::fopen(argv[1], "wb");
      if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
      std::fclose(f);
    }
  }
  std::printf("fragments ms ns_per_fragment\n");
  for (size_t fragments : {250000u, 500000u, 1000000u}) {
    const double seconds = placing_seconds(fragments);
    std::printf("%zu %.2f %.1f\n", fragments, seconds * 1e3, seconds * 1e9 / static_cast<double>(fragments));
  }
  std::printf("table_rows ms ns_per_cell peak_bytes pages\n");
  for (size_t rows : {20000u, 40000u, 80000u}) {
    const TableInput t = ordinary_table(rows);
    const TableRun run = lay_out(t, 3);
    std::printf("%zu %.2f %.1f %zu %zu\n", rows, run.seconds * 1e3, run.seconds * 1e9 / (10.0 * static_cast<double>(rows)),
                run.peak, run.pages);
  }
  std::printf("hostile ms peak_bytes\n");
  const std::pair<const char*, TableInput (*)()> hostile[] = {
      {"wide_cell", hostile_wide_cell}, {"spans_to_the_end", hostile_spans_to_the_end}, {"long_cell", hostile_long_cell}};
  for (const auto& [name, make] : hostile) {
    const TableInput t = make();
    const TableRun run = lay_out(t, 1, true);
    std::printf("%s %.2f %zu\n", name, run.seconds * 1e3, run.peak);
  }
  return 0;
}
