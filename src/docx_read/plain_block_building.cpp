// The builders of plain blocks: paragraphs and tables the prescan read without a tree, built
// in place and, for long stretches, on several cores, giving the records the tree reader gives.
#include "docx_read/block_content_reader.hpp"
#include "docx_read/block_reading_parts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iterator>
#include <mutex>
#include <new>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/split_across_cores.hpp"
#include "base/worker_threads.hpp"
#include "docx_read/paragraph_identity.hpp"
#include "docx_read/content_control_reader.hpp"
#include "docx_read/custom_xml_reader.hpp"
#include "docx_read/paragraph_properties_reader.hpp"
#include "docx_read/row_cell_properties_reader.hpp"
#include "docx_read/run_formatting_reader.hpp"
#include "docx_read/run_content_reader.hpp"
#include "docx_read/run_reader.hpp"
#include "docx_read/section_properties_reader.hpp"
#include "docx_read/spanning_fields.hpp"
#include "docx_read/table_properties_reader.hpp"
#include "docx_read/text_box_reader.hpp"
#include "base/unicode.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;
using namespace block_reading;

namespace {

// Counts one more record against its limit on the paths taken once per cell and paragraph.
// The budget's own count gives a result that can hold an error's texts, and making and dropping
// one on every success costs more than the count itself: here a success is a comparison, and
// only a count that would pass the limit is left to the budget, which refuses it as always.
bool one_more(uint64_t& counter, uint64_t limit) {
  if (counter >= limit) return false;
  ++counter;
  return true;
}

// The rendered page break before a plain paragraph, found as rendered_page_break_before finds it
// in a tree.
std::optional<bool> plain_rendered_page_break_before(const PlainBlock& block, const PlainParagraph& p) {
  bool seen = false;
  for (const PlainRun& run : block.runs_of(p)) {
    for (const PlainRunItem& item : block.items_of(run)) {
      switch (item.kind) {
        case PlainRunItem::Kind::rendered_page_break: seen = true; break;
        case PlainRunItem::Kind::line_break:
          if (block.breaks[item.start].type == std::optional<std::string_view>("page")) return true;
          return seen ? std::optional<bool>(true) : std::nullopt;
        default: return seen ? std::optional<bool>(true) : std::nullopt;
      }
    }
  }
  return std::nullopt;
}

// The record of a plain paragraph, once counted: the steps of read_paragraph and
// read_inline_content that build it, which cannot fail. `braces` is set when a text holds "{".
std::shared_ptr<Paragraph> make_plain_paragraph(const StoryReadContext& ctx, const PlainBlock& block,
                                                const PlainParagraph& paragraph, bool in_header_footer,
                                                bool& braces) {
  // Built where it will be held: a paragraph record is large, and moving it costs about as
  // much as filling it.
  std::shared_ptr<Paragraph> record =
      ctx.paragraph_slabs ? ctx.paragraph_slabs->make_shared<Paragraph>() : std::make_shared<Paragraph>();
  Paragraph& out = *record;
  read_paragraph_identity(out, block.attributes_of(paragraph), paragraph.key_attribute, paragraph.ordinal, ctx);
  if (!in_header_footer) out.rendered_page_break_before = plain_rendered_page_break_before(block, paragraph);
  out.content.reserve(paragraph.run_count);
  for (const PlainRun& plain : block.runs_of(paragraph)) {
    // Filled where it is held, like the paragraph: the list has room for every run.
    Run& run = std::get<Run>(std::get<InlineNode>(
        out.content.emplace_back(std::in_place_index<0>, std::in_place_index<0>)));
    if (plain.has_properties) run.formatting = *plain.formatting;
    for (const PlainRunItem& item : block.items_of(plain)) {
      switch (item.kind) {
        case PlainRunItem::Kind::text: {
          const std::string_view text = block.text_of(item);
          if (!braces && text.find('{') != std::string_view::npos) braces = true;
          // Made in its place: a text moved in through the unions is copied at each move when
          // it is short. Built apart and then handed over, it takes no more room than its length.
          TextItem& made = std::get<TextItem>(run.content.emplace_back(std::in_place_index<0>));
          made.text = std::string(text);
          if (item.preserve_space) made.preserve_space = true;
          break;
        }
        case PlainRunItem::Kind::tab: run.content.push_back(TabItem{}); break;
        case PlainRunItem::Kind::line_break: {
          const PlainBreak& b = block.breaks[item.start];
          run.content.push_back(break_item(b.type, b.clear));
          break;
        }
        case PlainRunItem::Kind::carriage_return:
          run.content.push_back(BreakItem{"textWrapping", std::nullopt});
          break;
        case PlainRunItem::Kind::rendered_page_break: break;
      }
    }
  }
  if (paragraph.has_properties) {
    out.formatting = paragraph.properties->formatting;
    out.list_rendering = paragraph.properties->list_rendering;
  }
  return record;
}

}  // namespace

bool BlockSequenceReader::can_add_plain_block(PlainBlock& block) const {
  if (block.with_properties == 0) return true;
  const InlineReadContext& ic = ctx_.inline_context;
  for (PlainCell& cell : block.cells) {
    if (!cell.has_properties) continue;
    if (!ic.formatting) return false;
    cell.formatting = ic.formatting->find_cell_markup(block.key_of(cell), cell.key_hash);
    if (!cell.formatting) return false;
  }
  for (PlainParagraph& paragraph : block.paragraphs) {
    if (!paragraph.has_properties) continue;
    if (!ic.formatting) return false;
    paragraph.properties =
        ic.formatting->find_paragraph_markup(block.key_of(paragraph), paragraph.key_hash, paragraph_markup_context(ctx_));
    if (!paragraph.properties) return false;
  }
  for (PlainRun& run : block.runs) {
    if (!run.has_properties) continue;
    if (!ic.formatting) return false;
    run.formatting = ic.formatting->find_run_markup(block.key_of(run), run.key_hash, ic.theme);
    if (!run.formatting) return false;
  }
  return true;
}

Status<PackageError> BlockSequenceReader::add_plain_rows(const StoryReadContext& ctx, const PlainBlock& block,
                                                          size_t first, size_t last, bool cells_nest,
                                                          size_t open_around, std::vector<TableRow>& rows,
                                                          size_t at, double& widest_row) const {
  // The steps of read_table_row and read_blocks, in their order, for rows without properties
  // whose cells hold plain paragraphs.
  const InlineReadContext& ic = ctx.inline_context;
  ParseBudget& budget = *ic.budget;
  for (size_t r = first; r < last; ++r) {
    const PlainRow& plain_row = block.rows[r];
    QMD_TRY(budget.count_table_row(ic.part_name));
    // Rows made ahead are filled in place; the others are made as they are reached.
    const size_t place = at + (r - first);
    TableRow& row = place < rows.size() ? rows[place] : rows.emplace_back();
    row.cells.clear();
    row.cells.reserve(plain_row.cell_count);
    double row_span = 0;
    for (uint32_t c = 0; c < plain_row.cell_count; ++c) {
      const PlainCell& plain_cell = block.cells[plain_row.first_cell + c];
      if (!one_more(budget.table_cells, budget.limits->table_cells)) return budget.count_table_cell(ic.part_name);
      TableCell& cell = row.cells.emplace_back();
      // Without properties a cell reads as having no formatting, which a new cell already has.
      if (plain_cell.has_properties) cell.formatting = *plain_cell.formatting;
      row_span += cell_span(cell);
      if (!cells_nest) return budget.check_nesting_depth(depth_ + 1, ic.part_name);
      BlockSequenceReader cell_reader(ctx, depth_ + 1, in_header_footer_, open_around);
      cell_reader.nesting_checked_ = true;
      for (uint32_t p = 0; p < plain_cell.paragraph_count; ++p)
        QMD_TRY(cell_reader.add_plain_paragraph(block, block.paragraphs[plain_cell.first_paragraph + p]));
      cell.content = std::move(cell_reader).finish();
      if (cell.content.empty()) {
        QMD_TRY(budget.count_block(ic.part_name));
        QMD_TRY(budget.count_paragraph(ic.part_name));
        cell.content.push_back(empty_paragraph());
      }
    }
    if (row_span > widest_row) widest_row = row_span;
  }
  return Ok{};
}

namespace {

// A plain table of this many cells or more is read on several cores, each reading a stretch of
// its rows, when that gives the records the one-thread read gives: a long table's records cost
// more to build than its bytes to scan.
constexpr size_t kCellsPerCore = 4096;
constexpr size_t kMostCores = 4;
// A long table's stretches come as fast as several cores scan its rows: more build them.
constexpr size_t kMostStretchCores = 6;

// Whether `more` units fit under `limit` after `used`.
bool has_room(uint64_t used, uint64_t limit, uint64_t more) { return used <= limit && more <= limit - used; }

// What the rows of one or more blocks count against the limits.
struct RowCounts {
  uint64_t rows = 0;
  uint64_t cells = 0;
  uint64_t paragraphs = 0;  // and as many blocks

  void add(const RowCounts& more) {
    rows += more.rows;
    cells += more.cells;
    paragraphs += more.paragraphs;
  }
  void add(const PlainBlock& block) { add(block, 0, block.rows.size()); }
  // Those of the block's rows [first, end).
  void add(const PlainBlock& block, size_t first, size_t end) {
    if (first == end) return;
    const size_t first_cell = block.rows[first].first_cell;
    const size_t end_cell = block.rows[end - 1].first_cell + block.rows[end - 1].cell_count;
    rows += end - first;
    cells += end_cell - first_cell;
    // An empty cell is given one empty paragraph.
    for (size_t c = first_cell; c < end_cell; ++c) paragraphs += std::max<uint32_t>(block.cells[c].paragraph_count, 1);
  }
};

// Whether rows making `counts` pass every count they make, after `more_blocks` other blocks:
// then no stretch of them can fail, whatever the order they are read in.
bool rows_fit(const RowCounts& counts, const ParseBudget& budget, uint64_t more_blocks = 0) {
  const ParseLimits& limits = *budget.limits;
  return has_room(budget.table_rows, limits.table_rows, counts.rows) &&
         has_room(budget.table_cells, limits.table_cells, counts.cells) &&
         has_room(budget.blocks, limits.blocks, counts.paragraphs + more_blocks) &&
         has_room(budget.paragraphs, limits.paragraphs, counts.paragraphs);
}

bool rows_fit(const PlainBlock& block, const ParseBudget& budget) {
  RowCounts counts;
  counts.add(block);
  return rows_fit(counts, budget);
}

// Whether some paragraph of `block` is given a made-up textId: the maker's state passes from
// each such paragraph to the next, so only the one-thread read gives them their texts.
bool makes_text_ids(const PlainBlock& block) {
  return std::ranges::any_of(block.paragraphs, [&](const PlainParagraph& p) { return makes_text_id(block.attributes_of(p)); });
}

// Whether a paragraph of the block's rows [first, end) is given a made-up textId.
bool makes_text_ids(const PlainBlock& block, size_t first, size_t end) {
  if (first == 0 && end == block.rows.size()) return makes_text_ids(block);
  for (size_t r = first; r < end; ++r) {
    const PlainRow& row = block.rows[r];
    for (size_t c = row.first_cell; c < row.first_cell + row.cell_count; ++c) {
      const PlainCell& cell = block.cells[c];
      for (size_t p = cell.first_paragraph; p < cell.first_paragraph + cell.paragraph_count; ++p)
        if (makes_text_id(block.attributes_of(block.paragraphs[p]))) return true;
    }
  }
  return false;
}

// What one stretch of a table's rows reads with: a copy of the open's budget as it stood before
// the table, and places of its own for what the open collects.
struct RowStretch {
  std::optional<ParseBudget> budget;
  ReadParaIds para_ids;
  std::optional<Status<PackageError>> read;
  std::exception_ptr thrown;
  double widest_row = 0;

  // `ctx` for this stretch, its paragraphs made in `slabs`. Nothing it reads with is shared with
  // the other stretches: not the interner's table (sharing is a matter of memory, and each
  // cell's and run's formatting is the record its markup reads as already), the slabs, the
  // identities met nor the textId maker (never asked, makes_text_ids having said so).
  StoryReadContext context(const StoryReadContext& ctx, const ParseBudget& before, RecordSlabs* slabs) {
    budget.emplace(before);
    StoryReadContext own = ctx;
    own.inline_context.budget = &*budget;
    own.inline_context.formatting = nullptr;
    own.text_id_state = nullptr;
    own.paragraph_slabs = ctx.paragraph_slabs ? slabs : nullptr;
    if (ctx.read_para_ids) own.read_para_ids = &para_ids;
    return own;
  }

  bool read_ok() const { return read && read->ok(); }

  // Adds what this stretch counted beyond `before` to `total`, and what it met to `ids` and
  // `widest`: what the one-thread read would have left there after these rows.
  void join(ParseBudget& total, const ParseBudget& before, ReadParaIds* ids, double& widest) const {
    const auto add = [](uint64_t& sum, uint64_t from, uint64_t to) { sum += to - from; };
    add(total.table_rows, before.table_rows, budget->table_rows);
    add(total.table_cells, before.table_cells, budget->table_cells);
    add(total.blocks, before.blocks, budget->blocks);
    add(total.paragraphs, before.paragraphs, budget->paragraphs);
    total.braces_read = total.braces_read || budget->braces_read;
    total.nested_hyperlinks_read = total.nested_hyperlinks_read || budget->nested_hyperlinks_read;
    if (ids) ids->note_all(para_ids);
    widest = std::max(widest, widest_row);
  }
};


}  // namespace

bool BlockSequenceReader::add_plain_rows_at_once(const PlainBlock& block, bool cells_nest, size_t open_around,
                                                 Table& t, double& widest_row) const {
  ParseBudget& budget = *ctx_.inline_context.budget;
  if (block.cells.size() < 2 * kCellsPerCore || block.rows.size() < 2 || !cells_nest || !rows_fit(block, budget) ||
      makes_text_ids(block))
    return false;
  const size_t rows_per_core =
      std::max<size_t>(1, kCellsPerCore * block.rows.size() / std::max<size_t>(block.cells.size(), 1));
  std::array<RowStretch, kMostCores> stretches;
  std::array<std::optional<RecordSlabs>, kMostCores> slabs;
  t.rows.resize(block.rows.size());
  const size_t pieces = split_across_cores(
      block.rows.size(), rows_per_core, kMostCores, [&](size_t first, size_t last, size_t i) {
        RowStretch& stretch = stretches[i];
        const StoryReadContext ctx = stretch.context(ctx_, budget, &slabs[i].emplace());
        stretch.read =
            add_plain_rows(ctx, block, first, last, cells_nest, open_around, t.rows, first, stretch.widest_row);
      });
  // rows_fit has said that no count fails; anything else is read again on one thread.
  for (size_t i = 0; i < pieces; ++i)
    if (!stretches[i].read_ok()) return false;
  const ParseBudget before = budget;
  for (size_t i = 0; i < pieces; ++i) stretches[i].join(budget, before, ctx_.read_para_ids, widest_row);
  return true;
}

// The threads that build records of a read while the reader reads on, each making paragraphs in
// slabs of its own when the story makes them in slabs. Their owner tells them to stop waiting
// before they are joined, by `join` or as this goes.
class BuilderThreads {
 public:
  // Up to `threads` running `work(slabs)`, as many as can be started: the work left is done by
  // those there are, or by the reader.
  template <class Work>
  void start(size_t threads, bool with_slabs, Work work) {
    try {
      threads_.reserve(threads);
      slabs_.reserve(threads);
      for (size_t i = 0; i < threads; ++i) {
        RecordSlabs* own = with_slabs ? slabs_.emplace_back(std::make_unique<RecordSlabs>()).get() : nullptr;
        if (!threads_.emplace_back().start([work, own] { work(own); })) {
          threads_.pop_back();
          break;
        }
      }
    } catch (const std::bad_alloc&) {  // fewer builders, or none
    }
  }
  bool empty() const { return threads_.empty(); }
  void join() { threads_.clear(); }

 private:
  std::vector<std::unique_ptr<RecordSlabs>> slabs_;
  std::vector<WorkerThread> threads_;  // last: joined before the slabs go
};

// The stretches of a long plain table's rows (PartTreeHooks), each built on one of a few threads
// as it comes, while the rest of the table is scanned, as add_plain_rows_at_once builds its
// stretches: with a copy of the budget as it stood when the first came, slabs of the thread's
// own, and the identities met noted apart. A stretch built gives its buffers back to the scan
// for the next. The table's reader then checks that the stretches make the table the
// one-thread read makes, or has it read from its tree.
struct PlainTableStretches {
  struct Stretch : RowStretch {
    PlainBlock block;  // given back once built, unless it holds the grid
    // A piece of the rows after the last stretch: rows [first_row, end_row) of that block.
    const PlainBlock* piece_of = nullptr;
    size_t first_row = 0;
    size_t end_row = 0;
    RowCounts counts;
    std::vector<TableRow> rows;
    bool makes_text_ids = false;  // not built: only the one-thread read makes them

    bool stands() const { return !makes_text_ids && read_ok(); }
  };

  PlainTableStretches(const StoryReadContext& story, uint64_t depth, bool in_header_footer, bool nest, size_t open)
      : reader(story, depth, in_header_footer), ctx(story), before(*story.inline_context.budget), cells_nest(nest),
        open_around(open) {}
  ~PlainTableStretches() {
    {
      std::lock_guard lock(mutex);
      abandoning = true;
    }
    ready.notify_all();
  }
  PlainTableStretches(const PlainTableStretches&) = delete;
  PlainTableStretches& operator=(const PlainTableStretches&) = delete;

  void start(size_t threads) {
    builders.start(threads, ctx.paragraph_slabs != nullptr, [this](RecordSlabs* own) { build_queued(own); });
  }

  // Takes the records of `scanned`. When it is `refilled`, it is given the buffers of a stretch
  // built before, when there is one, and room for as many records again; otherwise it is left
  // without buffers, and the spares wait for a block that is refilled.
  void add(PlainBlock& scanned, bool refilled) {
    std::unique_ptr<Stretch> stretch;
    if (refilled) {
      std::lock_guard lock(mutex);
      if (!spare.empty()) {
        stretch = std::move(spare.back());
        spare.pop_back();
      }
    }
    if (!stretch) stretch = std::make_unique<Stretch>();
    scanned.move_records_to(stretch->block, refilled);
    {
      std::lock_guard lock(mutex);
      stretches.push_back(std::move(stretch));
    }
    ready.notify_one();
  }

  // No stretch comes any more: the rows after the last, in `last`, go in pieces to be built
  // with the stretches no builder has taken yet, by the builders and this thread, and the
  // builders are joined. In pieces, as the table's read waits for the last rows built.
  void finish(const PlainBlock& last) {
    const size_t rows = last.rows.size();
    const size_t pieces = std::clamp<size_t>(last.cells.size() / kCellsPerPiece, 1, rows == 0 ? 1 : rows);
    {
      std::lock_guard lock(mutex);
      for (size_t i = 0; i < pieces; ++i) {
        auto piece = std::make_unique<Stretch>();
        piece->piece_of = &last;
        piece->first_row = rows * i / pieces;
        piece->end_row = rows * (i + 1) / pieces;
        stretches.push_back(std::move(piece));
      }
      stopping = true;
    }
    ready.notify_all();
    while (Stretch* stretch = take()) build(*stretch, ctx.paragraph_slabs);
    builders.join();
    finished = true;
  }

  // The next stretch no one has taken, or none.
  Stretch* take() {
    std::lock_guard lock(mutex);
    return next < stretches.size() ? stretches[next++].get() : nullptr;
  }

  void build_queued(RecordSlabs* own) {
    for (;;) {
      Stretch* stretch;
      std::vector<std::unique_ptr<Stretch>> unused;
      {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return stopping || abandoning || next < stretches.size(); });
        if (abandoning || next == stretches.size()) {
          // No stretch comes any more: the spare buffers go here rather than on the reader's thread.
          unused.swap(spare);
          return;
        }
        stretch = stretches[next++].get();
      }
      build(*stretch, own);
    }
  }

  void build(Stretch& stretch, RecordSlabs* stretch_slabs) noexcept {
    try {
      const bool own_rows = stretch.piece_of == nullptr;
      if (own_rows) stretch.block.number_pending();
      const PlainBlock& block = own_rows ? stretch.block : *stretch.piece_of;
      const size_t first = own_rows ? 0 : stretch.first_row;
      const size_t end = own_rows ? block.rows.size() : stretch.end_row;
      stretch.counts.add(block, first, end);
      stretch.makes_text_ids = makes_text_ids(block, first, end);
      if (stretch.makes_text_ids) return;
      const StoryReadContext stretch_ctx = stretch.context(ctx, before, stretch_slabs);
      stretch.read = reader.add_plain_rows(stretch_ctx, block, first, end, cells_nest, open_around, stretch.rows, 0,
                                           stretch.widest_row);
      if (own_rows && block.grid.empty()) {
        // Its records are read: their buffers serve a stretch scanned later, or go here, as
        // the reader's thread has better to do than give back buffers it did not make.
        auto spent = std::make_unique<Stretch>();
        std::swap(spent->block, stretch.block);
        std::lock_guard lock(mutex);
        if (spare.size() < kMostSpare) spare.push_back(std::move(spent));
      }
    } catch (...) {
      stretch.thrown = std::current_exception();
    }
  }

  // About a builder's share of a long table's last rows, which it builds in a millisecond or so.
  static constexpr size_t kCellsPerPiece = 1024;
  // Enough for the scan to hand over the next stretches while the builders are busy.
  static constexpr size_t kMostSpare = 4;

  BlockSequenceReader reader;  // at the table's depth and place, for the rows' cells
  const StoryReadContext& ctx;
  const ParseBudget before;  // the open's budget when the first stretch came
  const bool cells_nest;
  const size_t open_around;
  std::mutex mutex;
  std::condition_variable ready;
  // Every stretch, in order, and once finished the rows after the last.
  std::deque<std::unique_ptr<Stretch>> stretches;
  size_t next = 0;                              // the first no one has taken
  std::vector<std::unique_ptr<Stretch>> spare;  // built, their buffers for the next ones
  bool stopping = false;
  bool abandoning = false;
  bool finished = false;
  BuilderThreads builders;  // last: joined before the rest goes
};

// A long body's plain paragraphs, their records built in batches on a few threads while the
// reader reads on. The reader counts each paragraph, notes its identity and gives it a place
// holding a null record, as only the record is left to make and making it cannot fail. A batch
// copies what its paragraphs are made of; their attributes and breaks stay slices of the input,
// which the reader keeps until the batch is built (first_byte_held), and the formatting records
// they read as are held by the batch, as the interner may give their slots to other markup
// meanwhile. Built batches are put in their places in order as the reader goes, the rest at
// the end. The records are those the reader would make, the interner's sharing aside: a
// paragraph's and run's formatting is the record its markup reads as already.
struct PlainParagraphBuilders {
  // A table of a batch: its rows and grid columns in Batch::tables.
  struct TableAt {
    size_t place = 0;
    uint32_t first_row = 0;
    uint32_t rows = 0;
    uint32_t first_grid = 0;
    uint32_t grid = 0;
    bool has_grid = false;
    size_t open_around = 0;  // fields open for linking around it
  };

  struct Batch {
    PlainBlock block;  // its paragraphs, their keys left out
    std::vector<size_t> places;  // each paragraph's among the reader's blocks
    PlainBlock tables;  // its tables' records, one after another
    std::vector<TableAt> table_places;
    // The records its paragraphs, runs and cells read as, each once, where they stay.
    std::deque<OptionalBox<TextFormatting>> run_formatting;
    std::deque<ParagraphMarkupRead> paragraph_markup;
    std::deque<OptionalBox<TableCellFormatting>> cell_formatting;
    // What its tables' rows count against: the open's budget with these counts from zero,
    // which every count the tables make passes, as the reader found before taking them.
    std::optional<ParseBudget> table_budget;
    std::vector<std::shared_ptr<Paragraph>> built;
    std::vector<BlockContent> built_tables;
    const char* first_byte = nullptr;  // of the input its slices read, once it has any
    bool braces = false;
    bool done = false;
    std::exception_ptr thrown;

    bool empty() const { return places.empty() && table_places.empty(); }
    size_t paragraphs() const { return block.paragraphs.size() + tables.paragraphs.size(); }
    size_t records() const { return run_formatting.size() + paragraph_markup.size() + cell_formatting.size(); }
    void note_slice(const char* at) {
      if (at && (!first_byte || at < first_byte)) first_byte = at;
    }
    void clear() {
      block.clear();
      places.clear();
      tables.clear();
      table_places.clear();
      run_formatting.clear();
      paragraph_markup.clear();
      cell_formatting.clear();
      table_budget.reset();
      built.clear();
      built_tables.clear();
      first_byte = nullptr;
      braces = false;
      done = false;
      thrown = nullptr;
    }
  };

  // A batch is sealed at `batch_paragraphs` paragraphs, or this many formatting records (each
  // found by a walk of those before it).
  static constexpr size_t kRecords = 32;
  // Sealed batches no builder has taken, past which the reader builds one itself: what bounds
  // the memory they hold when the builders fall behind.
  static constexpr size_t kMostWaiting = 8;

  PlainParagraphBuilders(const StoryReadContext& story, uint64_t depth, bool in_header, size_t batch)
      : ctx(story), in_header_footer(in_header), batch_paragraphs(std::max<size_t>(batch, 1)),
        rows_reader(story, depth, in_header) {}
  ~PlainParagraphBuilders() {
    {
      std::lock_guard lock(mutex);
      abandoning = true;
    }
    ready.notify_all();
  }
  PlainParagraphBuilders(const PlainParagraphBuilders&) = delete;
  PlainParagraphBuilders& operator=(const PlainParagraphBuilders&) = delete;

  void start(size_t threads) {
    builders.start(threads, ctx.paragraph_slabs != nullptr, [this](RecordSlabs* own) { build_queued(own); });
  }

  // The paragraph of `one`, a block of one paragraph, goes to the batch being filled; its record
  // will go to `blocks[place]`.
  void add(const PlainBlock& one, size_t place, BlockList& blocks, ParseBudget& budget) {
    if (!filling) filling = spare_batch();
    Batch& b = *filling;
    append_records(b, b.block, one);
    b.places.push_back(place);
    seal_when_full(blocks, budget);
  }

  // The same for a plain table, counted already; `open_around` as the reader would read it with.
  void add_table(const PlainBlock& table, size_t place, size_t open_around, BlockList& blocks, ParseBudget& budget) {
    if (!filling) filling = spare_batch();
    Batch& b = *filling;
    if (!b.table_budget) {
      ParseBudget& counts = b.table_budget.emplace(budget);
      counts.blocks = counts.paragraphs = counts.tables = counts.table_rows = counts.table_cells = 0;
      counts.braces_read = false;
    }
    const TableAt at{place,
                     static_cast<uint32_t>(b.tables.rows.size()),
                     static_cast<uint32_t>(table.rows.size()),
                     static_cast<uint32_t>(b.tables.grid.size()),
                     static_cast<uint32_t>(table.grid.size()),
                     table.has_grid,
                     open_around};
    append_records(b, b.tables, table);
    b.table_places.push_back(at);
    seal_when_full(blocks, budget);
  }

  // Every record in its place: the reader builds what no builder has taken, waits for the rest,
  // and the builders are joined. A builder's failure to allocate is thrown here.
  void finish(BlockList& blocks, ParseBudget& budget) {
    complete();
    put_in_place(blocks, budget);
  }

  // Every batch built and the builders joined, the records left where they are: nothing reads
  // the input any more.
  void complete() noexcept {
    // The batch being filled is the last: built here, it is put in place after the others.
    if (filling && !filling->empty() && !filling->done) build(*filling, ctx.paragraph_slabs);
    while (Batch* b = claim()) build(*b, ctx.paragraph_slabs);
    {
      std::unique_lock lock(mutex);
      done_building.wait(lock, [&] { return std::ranges::all_of(sealed, [](const auto& b) { return b->done; }); });
      stopping = true;
    }
    ready.notify_all();
    builders.join();
  }

  // The first byte of the input that batches not yet built read.
  const char* first_byte_held() const {
    {
      std::lock_guard lock(mutex);
      for (const auto& b : sealed)
        if (!b->done && b->first_byte) return b->first_byte;
    }
    return filling && !filling->done ? filling->first_byte : nullptr;
  }

 private:
  template <class T>
  static const void* record_of(const OptionalBox<T>& box) {
    return box ? &*box : nullptr;
  }

  // The records of `from` after those of `to`, each array copied whole and then given its
  // places there, the formatting each reads as held by the batch.
  static void append_records(Batch& b, PlainBlock& to, const PlainBlock& from) {
    const auto first_attribute = static_cast<uint32_t>(to.attributes.size());
    const auto first_run = static_cast<uint32_t>(to.runs.size());
    const auto first_item = static_cast<uint32_t>(to.items.size());
    const auto first_break = static_cast<uint32_t>(to.breaks.size());
    const auto first_text = static_cast<uint32_t>(to.texts.size());
    const auto first_paragraph = static_cast<uint32_t>(to.paragraphs.size());
    const auto first_cell = static_cast<uint32_t>(to.cells.size());
    const auto first_row = static_cast<uint32_t>(to.rows.size());
    to.attributes.append(from.attributes.data(), from.attributes.size());
    to.runs.append(from.runs.data(), from.runs.size());
    to.items.append(from.items.data(), from.items.size());
    to.breaks.append(from.breaks.data(), from.breaks.size());
    to.texts.append(from.texts.data(), from.texts.size());
    to.paragraphs.append(from.paragraphs.data(), from.paragraphs.size());
    to.cells.append(from.cells.data(), from.cells.size());
    to.rows.append(from.rows.data(), from.rows.size());
    to.grid.append(from.grid.data(), from.grid.size());
    for (PlainParagraph& paragraph : std::span(to.paragraphs).subspan(first_paragraph)) {
      paragraph.first_attribute += first_attribute;
      paragraph.first_run += first_run;
      if (paragraph.has_properties) paragraph.properties = &markup_held(b, *paragraph.properties);
    }
    for (PlainRun& run : std::span(to.runs).subspan(first_run)) {
      run.first_item += first_item;
      if (run.has_properties) run.formatting = &formatting_held(b.run_formatting, *run.formatting);
    }
    for (PlainRunItem& item : std::span(to.items).subspan(first_item)) {
      if (item.kind == PlainRunItem::Kind::text) item.start += first_text;
      if (item.kind == PlainRunItem::Kind::line_break) item.start += first_break;
    }
    for (PlainCell& cell : std::span(to.cells).subspan(first_cell)) {
      cell.first_paragraph += first_paragraph;
      if (cell.has_properties) cell.formatting = &formatting_held(b.cell_formatting, *cell.formatting);
    }
    for (PlainRow& row : std::span(to.rows).subspan(first_row)) row.first_cell += first_cell;
    // The slices of the input it holds: attributes, breaks and grid widths.
    if (!from.attributes.empty()) b.note_slice(from.attributes[0].name.data());
    for (const PlainBreak& line_break : from.breaks) {
      if (line_break.type) b.note_slice(line_break.type->data());
      if (line_break.clear) b.note_slice(line_break.clear->data());
    }
    for (const std::optional<std::string_view>& width : from.grid)
      if (width) b.note_slice(width->data());
  }

  void seal_when_full(BlockList& blocks, ParseBudget& budget) {
    if (filling->paragraphs() >= batch_paragraphs || filling->records() >= kRecords) seal(blocks, budget);
  }

  // `record` as the batch holds it, from now on. Compared by identity: a record the batch holds
  // cannot go, so no other can come to stand at its address.
  template <class T>
  static const OptionalBox<T>& formatting_held(std::deque<OptionalBox<T>>& held_records,
                                               const OptionalBox<T>& record) {
    const void* wanted = record_of(record);
    for (const OptionalBox<T>& held : held_records)
      if (record_of(held) == wanted) return held;
    return held_records.emplace_back(record);
  }
  static const ParagraphMarkupRead& markup_held(Batch& b, const ParagraphMarkupRead& read) {
    for (const ParagraphMarkupRead& held : b.paragraph_markup) {
      if (record_of(held.formatting) == record_of(read.formatting) &&
          record_of(held.list_rendering) == record_of(read.list_rendering))
        return held;
    }
    return b.paragraph_markup.emplace_back(read);
  }

  std::unique_ptr<Batch> spare_batch() {
    if (spare.empty()) return std::make_unique<Batch>();
    std::unique_ptr<Batch> b = std::move(spare.back());
    spare.pop_back();
    return b;
  }

  // The batch being filled goes to the builders, its records now held where they stay; the
  // reader builds one itself when too many wait, and puts in place those built.
  void seal(BlockList& blocks, ParseBudget& budget) {
    if (filling && !filling->empty()) {
      size_t waiting;
      bool wake;
      {
        std::lock_guard lock(mutex);
        sealed.push_back(std::move(filling));
        waiting = sealed.size() - claimed;
        wake = idle > 0;
      }
      // A builder at work takes the batch when done: waking one costs the reader a system call.
      if (wake) ready.notify_one();
      if (waiting > kMostWaiting || builders.empty())
        if (Batch* own = claim()) build(*own, ctx.paragraph_slabs);
    }
    put_in_place(blocks, budget);
  }

  // The oldest batch no one has taken, or none.
  Batch* claim() {
    std::lock_guard lock(mutex);
    return claimed < sealed.size() ? sealed[claimed++].get() : nullptr;
  }

  void build_queued(RecordSlabs* own) {
    for (;;) {
      Batch* b;
      {
        std::unique_lock lock(mutex);
        ++idle;
        ready.wait(lock, [&] { return stopping || abandoning || claimed < sealed.size(); });
        --idle;
        if (abandoning || claimed == sealed.size()) return;
        b = sealed[claimed++].get();
      }
      build(*b, own);
    }
  }

  void build(Batch& b, RecordSlabs* batch_slabs) noexcept {
    try {
      StoryReadContext own = ctx;
      // Noted by the reader, in order; and no paragraph here has a textId made up.
      own.read_para_ids = nullptr;
      own.text_id_state = nullptr;
      own.inline_context.formatting = nullptr;
      own.paragraph_slabs = batch_slabs;
      b.built.reserve(b.block.paragraphs.size());
      for (const PlainParagraph& p : b.block.paragraphs)
        b.built.push_back(make_plain_paragraph(own, b.block, p, in_header_footer, b.braces));
      if (b.table_budget) own.inline_context.budget = &*b.table_budget;
      for (const TableAt& at : b.table_places) b.built_tables.push_back(build_table(own, b.tables, at));
    } catch (...) {
      b.thrown = std::current_exception();
    }
    {
      std::lock_guard lock(mutex);
      b.done = true;
    }
    done_building.notify_one();
  }

  // The steps of add_plain_block for a table whose counts all pass.
  BlockContent build_table(const StoryReadContext& table_ctx, const PlainBlock& tables, const TableAt& at) const {
    auto table = std::make_unique<Table>();
    Table& t = *table;
    t.formatting = read_table_properties(nullptr);
    t.property_changes = read_table_property_change(nullptr, t.formatting);
    if (at.has_grid) {
      GridWidths widths;
      widths.add({tables.grid.data() + at.first_grid, at.grid});
      widths.put_in(t);
    }
    double widest_row = 0;
    t.rows.reserve(at.rows);
    const Status<PackageError> read = rows_reader.add_plain_rows(table_ctx, tables, at.first_row, at.first_row + at.rows,
                                                                  true, at.open_around, t.rows, 0, widest_row);
    // The reader took the table only once every count it makes was found to pass.
    if (!read.ok()) throw std::logic_error("a table built aside failed a count");
    repair_single_cell_spans(t, widest_row);
    return table_block(std::move(table));
  }

  // The built batches at the front, in order, into their places; their buffers serve the next.
  void put_in_place(BlockList& blocks, ParseBudget& budget) {
    for (;;) {
      std::unique_ptr<Batch> b;
      {
        std::lock_guard lock(mutex);
        if (!sealed.empty()) {
          if (!sealed.front()->done) return;
          b = std::move(sealed.front());
          sealed.pop_front();
          --claimed;
        } else if (filling && filling->done) {
          b = std::move(filling);
        } else {
          return;
        }
      }
      if (b->thrown) std::rethrow_exception(b->thrown);
      for (size_t i = 0; i < b->places.size(); ++i)
        blocks[b->places[i]] = json::Shared<Paragraph>(std::shared_ptr<const Paragraph>(std::move(b->built[i])));
      for (size_t i = 0; i < b->table_places.size(); ++i) blocks[b->table_places[i].place] = std::move(b->built_tables[i]);
      budget.braces_read = budget.braces_read || b->braces || (b->table_budget && b->table_budget->braces_read);
      b->clear();
      spare.push_back(std::move(b));
    }
  }

  const StoryReadContext& ctx;
  const bool in_header_footer;
  const size_t batch_paragraphs;
  const BlockSequenceReader rows_reader;  // at the body's depth, for the tables' rows
  std::unique_ptr<Batch> filling;             // the reader's
  std::vector<std::unique_ptr<Batch>> spare;  // the reader's
  mutable std::mutex mutex;
  std::condition_variable ready;          // a batch waits, or the builders are to stop
  std::condition_variable done_building;  // a batch is built
  std::deque<std::unique_ptr<Batch>> sealed;  // in order, until put in place
  size_t claimed = 0;                         // of those, the first ones, taken by someone
  size_t idle = 0;                            // builders waiting for a batch
  bool stopping = false;
  bool abandoning = false;
  BuilderThreads builders;  // last: joined before the rest goes
};

BlockSequenceReader::BlockSequenceReader(const StoryReadContext& ctx, uint64_t depth, bool in_header_footer,
                                         size_t open_around)
    : ctx_(ctx), depth_(depth), in_header_footer_(in_header_footer), open_around_(open_around),
      fields_(open_around) {}

BlockSequenceReader::BlockSequenceReader(BlockSequenceReader&&) noexcept = default;

BlockSequenceReader::~BlockSequenceReader() = default;

bool BlockSequenceReader::builds_plain_stretches() const { return usable_cores() >= 2; }

void BlockSequenceReader::add_plain_stretch(PlainBlock& stretch, bool refilled) {
  if (!stretches_) {
    const InlineReadContext& ic = ctx_.inline_context;
    const bool cells_nest = ic.budget->check_nesting_depth(depth_ + 1, ic.part_name).ok();
    stretches_ = std::make_unique<PlainTableStretches>(ctx_, depth_, in_header_footer_, cells_nest,
                                                       open_around_ + fields_.linked_open());
    // The reader goes on scanning meanwhile.
    stretches_->start(std::min<size_t>(usable_cores(), kMostStretchCores) - 1);
  }
  stretches_->add(stretch, refilled);
}

void BlockSequenceReader::drop_plain_stretches() { stretches_.reset(); }

void BlockSequenceReader::build_paragraphs_aside(const BuildAsideOptions& options) {
  builds_aside_ = usable_cores() >= 2;
  aside_options_ = options;
}

bool BlockSequenceReader::build_aside(const PlainBlock& block) {
  // A batch takes a block of one paragraph whole.
  if (block.table || block.paragraphs.size() != 1) return false;
  const PlainParagraph& paragraph = block.paragraphs[0];
  const std::span<const XmlAttribute> attributes = block.attributes_of(paragraph);
  // The textId maker's state passes from each paragraph given one to the next: those are made
  // here, in order, as no other paragraph asks it.
  if (makes_text_id(attributes)) return false;
  if (!builders_) {
    if (++plain_paragraphs_ < aside_options_.after_paragraphs) return false;
    builders_ =
        std::make_unique<PlainParagraphBuilders>(ctx_, depth_, in_header_footer_, aside_options_.batch_paragraphs);
    builders_->start(std::min<size_t>(usable_cores(), kMostCores) - 1);
  }
  // Noted in the order read, as the reading would note it.
  if (ctx_.read_para_ids)
    if (const std::optional<uint32_t> id = noted_para_id(attributes, paragraph.key_attribute)) ctx_.read_para_ids->note(*id);
  blocks_.emplace_back(json::Shared<Paragraph>(std::shared_ptr<const Paragraph>()));
  builders_->add(block, blocks_.size() - 1, blocks_, *ctx_.inline_context.budget);
  return true;
}

const char* BlockSequenceReader::first_input_byte_held() const {
  return builders_ ? builders_->first_byte_held() : nullptr;
}

void BlockSequenceReader::input_ending() noexcept {
  if (builders_) builders_->complete();
}

bool BlockSequenceReader::plain_stretches_stand(const PlainBlock& last) {
  if (!stretches_) return true;
  PlainTableStretches& stretches = *stretches_;
  if (!stretches.finished) stretches.finish(last);
  RowCounts counts;
  for (const auto& stretch : stretches.stretches) {
    if (stretch->thrown) std::rethrow_exception(stretch->thrown);
    if (!stretch->stands()) return false;
    counts.add(stretch->counts);
  }
  // The table counts as a block and a table before its rows count.
  const ParseBudget& budget = *ctx_.inline_context.budget;
  return stretches.cells_nest && has_room(budget.tables, budget.limits->tables, 1) && rows_fit(counts, budget, 1);
}

void BlockSequenceReader::add_stretched_rows(PlainTableStretches& stretches, Table& t, double& widest_row) {
  ParseBudget& budget = *ctx_.inline_context.budget;
  size_t rows = 0;
  for (const auto& stretch : stretches.stretches) rows += stretch->rows.size();
  t.rows.reserve(rows);
  for (const auto& stretch : stretches.stretches) {
    stretch->join(budget, stretches.before, ctx_.read_para_ids, widest_row);
    std::move(stretch->rows.begin(), stretch->rows.end(), std::back_inserter(t.rows));
  }
}

bool BlockSequenceReader::build_table_aside(const PlainBlock& block) {
  const InlineReadContext& ic = ctx_.inline_context;
  ParseBudget& budget = *ic.budget;
  // A long table is read on several cores at once as it stands.
  if (block.cells.size() >= 2 * kCellsPerCore || makes_text_ids(block)) return false;
  RowCounts counts;
  counts.add(block);
  // Only a table that nothing can fail: one that fails does so where the reader fails it.
  if (!has_room(budget.tables, budget.limits->tables, 1) || !rows_fit(counts, budget, 1) ||
      !budget.check_nesting_depth(depth_ + 1, ic.part_name).ok())
    return false;
  // What reading it counts: itself as a block and a table, its rows, cells and paragraphs (an
  // empty cell is given one), each paragraph as a block too.
  budget.blocks += 1 + counts.paragraphs;
  budget.tables += 1;
  budget.table_rows += counts.rows;
  budget.table_cells += counts.cells;
  budget.paragraphs += counts.paragraphs;
  // Noted in the order read, as the reading would note them.
  if (ctx_.read_para_ids)
    for (const PlainParagraph& p : block.paragraphs)
      if (const std::optional<uint32_t> id = noted_para_id(block.attributes_of(p), p.key_attribute))
        ctx_.read_para_ids->note(*id);
  const size_t open_around = open_around_ + fields_.linked_open();
  fields_.note_block(blocks_.size(), FieldCharTally{}, nullptr);
  blocks_.emplace_back(json::Shared<Table>(std::shared_ptr<const Table>()));
  builders_->add_table(block, blocks_.size() - 1, open_around, blocks_, budget);
  return true;
}

Status<PackageError> BlockSequenceReader::add_plain_block(const PlainBlock& block) {
  if (!block.table) return add_plain_paragraph(block, block.paragraphs[0]);
  // The table's first rows, when they came in stretches: their records are built or being built.
  const std::unique_ptr<PlainTableStretches> stretches = std::move(stretches_);
  if (!stretches && builders_ && build_table_aside(block)) return Ok{};
  // The steps of `add`, read_table_on_heap, read_table_row and read_blocks, in their order, for
  // a table without table or row properties whose cells hold plain paragraphs.
  const InlineReadContext& ic = ctx_.inline_context;
  ParseBudget& budget = *ic.budget;
  QMD_TRY(budget.count_block(ic.part_name));
  const size_t open_around = open_around_ + fields_.linked_open();
  QMD_TRY(budget.count_table(ic.part_name));
  auto table_holder = std::make_unique<Table>();
  Table& t = *table_holder;
  t.formatting = read_table_properties(nullptr);
  t.property_changes = read_table_property_change(nullptr, t.formatting);
  if (block.has_grid) {
    // The grid is in the stretch it was scanned in.
    GridWidths widths;
    if (stretches)
      for (const auto& stretch : stretches->stretches) widths.add({stretch->block.grid.data(), stretch->block.grid.size()});
    widths.add({block.grid.data(), block.grid.size()});
    widths.put_in(t);
  }
  // Every cell is one level deeper than the table, so the nesting check that each cell makes
  // has one answer for the whole table; it still fails where the first cell would fail it.
  const bool cells_nest = budget.check_nesting_depth(depth_ + 1, ic.part_name).ok();
  // Summed while each cell is at hand, rather than in a second walk of a long table.
  double widest_row = 0;
  if (stretches) {
    // plain_stretches_stand has found that every count passes.
    add_stretched_rows(*stretches, t, widest_row);
  } else if (!add_plain_rows_at_once(block, cells_nest, open_around, t, widest_row)) {
    t.rows.reserve(block.rows.size());
    QMD_TRY(add_plain_rows(ctx_, block, 0, block.rows.size(), cells_nest, open_around, t.rows, 0, widest_row));
  }
  repair_single_cell_spans(t, widest_row);
  fields_.note_block(blocks_.size(), FieldCharTally{}, nullptr);
  blocks_.push_back(table_block(std::move(table_holder)));
  return Ok{};
}

Status<PackageError> BlockSequenceReader::add_plain_paragraph(const PlainBlock& block,
                                                              const PlainParagraph& paragraph) {
  // The steps of `add`, read_paragraph and read_inline_content, in their order, for a paragraph
  // that holds no field character or wrapper, and whose properties, if any, carry no change and
  // no section.
  const InlineReadContext& ic = ctx_.inline_context;
  ParseBudget& budget = *ic.budget;
  if (!one_more(budget.blocks, budget.limits->blocks)) return budget.count_block(ic.part_name);
  // The paragraph and its runs are checked at this reader's depth, which passes every time once
  // it has passed.
  if (!nesting_checked_) {
    QMD_TRY(budget.check_nesting_depth(depth_, ic.part_name));
    nesting_checked_ = true;
  }
  if (!one_more(budget.paragraphs, budget.limits->paragraphs)) return budget.count_paragraph(ic.part_name);
  // Nothing after the counts can fail: the record may be built later, elsewhere.
  if (builds_aside_ && build_aside(block)) {
    fields_.note_block(blocks_.size() - 1, FieldCharTally{}, nullptr);
    return Ok{};
  }
  std::shared_ptr<Paragraph> record =
      make_plain_paragraph(ctx_, block, paragraph, in_header_footer_, ic.budget->braces_read);
  if (ic.formatting) record->formatting = ic.formatting->share(std::move(record->formatting));
  const Paragraph& out = *record;
  blocks_.emplace_back(json::Shared<Paragraph>(std::shared_ptr<const Paragraph>(std::move(record))));
  fields_.note_block(blocks_.size() - 1, FieldCharTally{}, &out);
  return Ok{};
}

BlockList BlockSequenceReader::finish() && {
  if (builders_) {
    builders_->finish(blocks_, *ctx_.inline_context.budget);
    builders_.reset();
  }
  fields_.link(blocks_);
  return std::move(blocks_);
}

}  // namespace qmd::docx
