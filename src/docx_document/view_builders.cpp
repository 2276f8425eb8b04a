#include "docx_document/view_builders.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "base/split_across_cores.hpp"

namespace qmd::document {

using namespace qmd::docx;

namespace {

using docx::BlockContent;
using docx::Paragraph;
using docx::Table;
using docx::TableCell;
using docx::TableRow;

void no_paragraph(const json::Shared<Paragraph>&) {}
void no_table(const json::Shared<Table>&) {}

// Calls `on_table` for each table of the blocks that no table holds, in document order;
// block content controls are entered, tables are not.
template <class OnTable>
void walk_outside_tables(const std::vector<BlockContent>& blocks, OnTable&& on_table) {
  std::vector<std::pair<const std::vector<BlockContent>*, size_t>> stack{{&blocks, 0}};
  while (!stack.empty()) {
    auto& [list, next] = stack.back();
    if (next == list->size()) {
      stack.pop_back();
      continue;
    }
    const BlockContent& block = (*list)[next++];
    if (const auto* t = std::get_if<json::Shared<Table>>(&block)) {
      on_table(*t);
    } else if (const auto* sdt = std::get_if<json::Shared<docx::BlockSdt>>(&block)) {
      stack.emplace_back(&(*sdt)->content, 0);
    }
  }
}

// The cells of a table's rows [first, last) one after the other, row by row; none past the last.
class CellCursor {
 public:
  CellCursor(const Table& table, size_t first, size_t last) : rows_(table.rows), row_(first), end_(last) {}
  const TableCell* next() {
    while (row_ < end_ && cell_ == rows_[row_].cells.size()) {
      ++row_;
      cell_ = 0;
    }
    return row_ < end_ ? &rows_[row_].cells[cell_++] : nullptr;
  }

 private:
  const std::vector<TableRow>& rows_;
  size_t row_;
  size_t end_;
  size_t cell_ = 0;
};

// A table of this many cells or more has its rows' views built in up to four stretches at
// once: each cell's text is a walk through records spread over the whole model.
constexpr size_t kCellsPerCore = 4096;
constexpr size_t kMostTableCores = 4;

}  // namespace

std::vector<const Paragraph*> collect_paragraphs(std::span<const BlockContent> blocks) {
  std::vector<const Paragraph*> out;
  walk_blocks(blocks, [&](const json::Shared<Paragraph>& p) { out.push_back(&*p); }, no_table);
  return out;
}

uint64_t count_paragraphs(std::span<const BlockContent> blocks) {
  uint64_t count = 0;
  walk_blocks(blocks, [&](const json::Shared<Paragraph>&) { ++count; }, no_table);
  return count;
}

std::vector<ParagraphView> paragraph_views(std::span<const BlockContent> blocks) {
  std::vector<ParagraphView> out;
  out.reserve(count_paragraphs(blocks));
  walk_blocks(blocks, [&](const json::Shared<Paragraph>& p) { out.emplace_back(p); }, no_table);
  return out;
}

std::vector<const Table*> collect_tables(std::span<const BlockContent> blocks) {
  std::vector<const Table*> out;
  walk_blocks(blocks, no_paragraph, [&](const json::Shared<Table>& t) { out.push_back(&*t); });
  return out;
}

uint64_t count_tables(std::span<const BlockContent> blocks) {
  uint64_t count = 0;
  walk_blocks(blocks, no_paragraph, [&](const json::Shared<Table>&) { ++count; });
  return count;
}

SharedTableView ViewBuilder::table(const Table& table) {
  return table_view(table, nullptr, nullptr);
}

SharedTableView ViewBuilder::table(const json::Shared<Table>& table) {
  return table_view(*table, &table.pointer(), nullptr);
}

SharedTableView ViewBuilder::table_view(const Table& table,
                                        const std::shared_ptr<const Table>* owner,
                                        std::vector<const json::Shared<Table>*>* nested_out) {
  if (auto at = tables_.find(&table); at != tables_.end()) {
    if (nested_out) {
      for (const auto& row : table.rows) {
        for (const auto& cell : row.cells) {
          walk_blocks(cell.content, no_paragraph,
                      [&](const json::Shared<Table>& t) { nested_out->push_back(&t); });
        }
      }
    }
    return at->second;
  }
  std::vector<const json::Shared<Table>*> nested;
  std::shared_ptr<TableView> view = build_table(table, owner, nested);
  if (!nested.empty()) {
    // The walk met each table before those inside it, so built from the last back, every
    // nested table finds the views of its own nested tables made. No recursion on depth.
    std::vector<const json::Shared<Table>*> inner;
    for (auto t = nested.rbegin(); t != nested.rend(); ++t) {
      if (tables_.count(&***t)) continue;
      inner.clear();
      tables_.emplace(&***t, build_table(***t, &(*t)->pointer(), inner));
    }
    // The cells' lists, one after the other, name the nested tables in the walk's order.
    auto next = nested.begin();
    for (TableRowView& row : view->rows) {
      for (TableCellView& cell : row.cells) {
        for (SharedTableView& t : cell.tables) {
          if (!t) t = tables_.at(&***next);
          ++next;
        }
      }
    }
  }
  if (nested_out) *nested_out = std::move(nested);
  return tables_.emplace(&table, std::move(view)).first->second;
}

std::vector<SharedTableView> ViewBuilder::tables(const std::vector<BlockContent>& blocks) {
  std::vector<SharedTableView> out;
  std::vector<const json::Shared<Table>*> nested;
  // Only the tables outside every table are walked to; the build of each lists the tables
  // inside it, so the cells are walked once.
  walk_outside_tables(blocks, [&](const json::Shared<Table>& t) {
    nested.clear();
    out.push_back(table_view(*t, &t.pointer(), &nested));
    for (const json::Shared<Table>* n : nested) out.push_back(tables_.at(&**n));
  });
  return out;
}

std::shared_ptr<TableView> ViewBuilder::build_table(
    const Table& table, const std::shared_ptr<const Table>* owner,
    std::vector<const json::Shared<Table>*>& nested) {
  auto v = std::make_shared<TableView>();
  v->column_widths = table.column_widths;
  v->rows.resize(table.rows.size());
  size_t cells = 0;
  for (const auto& row : table.rows) cells += row.cells.size();
  if (!owner || cells < 2 * kCellsPerCore) {
    build_rows(table, 0, table.rows.size(), owner, *v, nested, records_, text_);
    return v;
  }
  struct Stretch {
    std::shared_ptr<const Table> owner;
    std::vector<const json::Shared<Table>*> nested;
    std::vector<const Paragraph*> records;
    std::string text;
  };
  std::array<Stretch, kMostTableCores> stretches;
  const size_t rows_per_core = std::max<size_t>(1, kCellsPerCore * table.rows.size() / cells);
  const size_t count = split_across_cores(
      table.rows.size(), rows_per_core, kMostTableCores, [&](size_t first, size_t last, size_t i) {
        Stretch& stretch = stretches[i];
        stretch.nested.clear();
        // Counted apart from the table's own count, which the other stretches' paragraph
        // views would contend for; the table stays alive while it is.
        stretch.owner = std::shared_ptr<const Table>(owner->get(), [keep = *owner](const Table*) {});
        build_rows(table, first, last, &stretch.owner, *v, stretch.nested, stretch.records, stretch.text);
      });
  for (size_t i = 0; i < count; ++i)
    nested.insert(nested.end(), stretches[i].nested.begin(), stretches[i].nested.end());
  return v;
}

void ViewBuilder::build_rows(const Table& table, size_t first, size_t last, const std::shared_ptr<const Table>* owner,
                             TableView& v, std::vector<const json::Shared<Table>*>& nested,
                             std::vector<const Paragraph*>& records, std::string& text) const {
  // What each cell holds first, then the texts, so that the paragraphs of the cells ahead
  // are known while a cell's text is read.
  records.clear();
  // Each cell's block list lies apart from the cell, wherever it was allocated while reading,
  // and each row's cells apart from the row: the cells are asked for well ahead, their lists a
  // few cells ahead, so that a long table does not wait for every one in turn.
  CellCursor cells_ahead(table, first, last);
  CellCursor lists_ahead(table, first, last);
  for (size_t k = 0; k < 16; ++k) {
    if (const TableCell* cell = cells_ahead.next()) __builtin_prefetch(cell);
    if (k % 2 == 1) lists_ahead.next();
  }
  const auto prefetch_ahead = [&] {
    if (const TableCell* cell = cells_ahead.next()) __builtin_prefetch(cell);
    if (const TableCell* cell = lists_ahead.next()) __builtin_prefetch(cell->content.data());
  };
  for (size_t r = first; r < last; ++r) {
    const TableRow& row = table.rows[r];
    TableRowView& row_view = v.rows[r];
    row_view.cells.clear();
    row_view.cells.reserve(row.cells.size());
    for (const auto& cell : row.cells) {
      prefetch_ahead();
      TableCellView& cell_view = row_view.cells.emplace_back();
      walk_blocks(
          cell.content,
          [&](const json::Shared<Paragraph>& p) {
            // The table's record holds the paragraph, so sharing the table's ownership keeps
            // it alive, and counts on one hot record instead of one per paragraph.
            if (owner) {
              cell_view.paragraphs.emplace_back(std::shared_ptr<const Paragraph>(*owner, &*p));
            } else {
              cell_view.paragraphs.emplace_back(p);
            }
            records.push_back(&*p);
          },
          // Shared through the builder: the cells of enclosing tables list these tables too.
          [&](const json::Shared<Table>& t) {
            auto at = tables_.find(&*t);
            cell_view.tables.push_back(at != tables_.end() ? at->second : nullptr);
            nested.push_back(&t);
          });
    }
  }
  const auto record_at = [&](size_t k) -> const Paragraph& { return *records[k]; };
  size_t next = 0;
  for (size_t r = first; r < last; ++r) {
    for (TableCellView& cell_view : v.rows[r].cells) {
      text.clear();
      for (const ParagraphView& p : cell_view.paragraphs) {
        prefetch_paragraph_texts(record_at, next++, records.size());
        append_paragraph_line(text, p.record());
      }
      cell_view.text = text;
    }
  }
}

SharedSectionView section_view(const std::optional<std::string>& section_id,
                               const docx::SectionProperties& properties,
                               std::span<const BlockContent> blocks) {
  auto v = std::make_shared<SectionView>();
  v->id = section_id ? section_id : properties.section_id;
  v->page_width = properties.page_width;
  v->page_height = properties.page_height;
  v->orientation = properties.orientation;
  v->margin_top = properties.margin_top;
  v->margin_bottom = properties.margin_bottom;
  v->margin_left = properties.margin_left;
  v->margin_right = properties.margin_right;
  v->paragraphs = paragraph_views(blocks);
  return v;
}

SharedHeaderFooterView header_footer_view(std::string_view rel_id, std::string_view hdr_ftr_type,
                                          const std::vector<BlockContent>& blocks) {
  auto v = std::make_shared<HeaderFooterView>();
  v->rel_id = std::string(rel_id);
  v->kind = std::string(hdr_ftr_type);
  v->paragraphs = paragraph_views(blocks);
  return v;
}

}  // namespace qmd::document
