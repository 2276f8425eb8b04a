#include "docx_document/view_builders.hpp"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

namespace qmd::document {

using namespace qmd::docx;

namespace {

using docx::BlockContent;
using docx::Paragraph;
using docx::Run;
using docx::Table;

// Walks blocks depth first in document order and calls `on_paragraph` / `on_table` for each
// paragraph and table met (a table before what its cells hold).
template <class OnParagraph, class OnTable>
void walk_blocks(const std::vector<BlockContent>& blocks, OnParagraph&& on_paragraph,
                 OnTable&& on_table) {
  struct Frame {
    const std::vector<BlockContent>* blocks;
    size_t next;
  };
  std::vector<Frame> stack{{&blocks, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.blocks->size()) {
      stack.pop_back();
      continue;
    }
    const BlockContent& block = (*top.blocks)[top.next++];
    if (const auto* p = std::get_if<json::Shared<Paragraph>>(&block)) {
      on_paragraph(**p);
    } else if (const auto* t = std::get_if<json::Shared<Table>>(&block)) {
      on_table(**t);
      // Cells go on the stack last first, so the first cell is walked first.
      const Table& table = **t;
      for (auto row = table.rows.rbegin(); row != table.rows.rend(); ++row) {
        for (auto cell = row->cells.rbegin(); cell != row->cells.rend(); ++cell) {
          stack.push_back({&cell->content, 0});
        }
      }
    } else if (const auto* sdt = std::get_if<json::Shared<docx::BlockSdt>>(&block)) {
      stack.push_back({&(*sdt)->content, 0});
    }
  }
}

// Calls `on_run(run, direct)` for each run a paragraph shows, in order: its own runs (direct),
// the runs directly inside its hyperlinks and the result runs of its fields (nested). Tracked
// changes, content controls, equations and raw XML show none.
template <class OnRun>
void for_each_shown_run(const Paragraph& paragraph, OnRun&& on_run) {
  for (const auto& item : paragraph.content) {
    const auto* node = std::get_if<docx::InlineNode>(&item);
    if (!node) continue;
    if (const auto* run = std::get_if<Run>(node)) {
      on_run(*run, true);
    } else if (const auto* link = std::get_if<docx::Boxed<docx::Hyperlink>>(node)) {
      for (const auto& child : (*link)->children) {
        if (const auto* nested = std::get_if<Run>(&child)) on_run(*nested, false);
      }
    } else if (const auto* simple = std::get_if<docx::Boxed<docx::SimpleField>>(node)) {
      for (const Run& nested : (*simple)->content) on_run(nested, false);
    } else if (const auto* complex =
                   std::get_if<docx::Boxed<docx::ComplexField>>(node)) {
      for (const Run& nested : (*complex)->field_result) on_run(nested, false);
    }
  }
}

// A direct run shows its tabs and breaks; a run inside a hyperlink or field only its text.
void append_run_text(std::string& out, const Run& run, bool direct) {
  for (const auto& item : run.content) {
    if (const auto* text = std::get_if<docx::TextItem>(&item)) {
      out += text->text;
    } else if (!direct) {
      continue;
    } else if (std::holds_alternative<docx::TabItem>(item)) {
      out += '\t';
    } else if (const auto* br = std::get_if<docx::BreakItem>(&item)) {
      out += br->break_type == std::optional<std::string>("page") ? '\f' : '\n';
    }
  }
}

TextRunView build_run_view(const Run& run, bool direct) {
  TextRunView v;
  append_run_text(v.text, run, direct);
  if (!run.formatting) return v;
  const docx::TextFormatting& f = *run.formatting;
  v.bold = f.bold;
  v.italic = f.italic;
  v.strike = f.strike;
  if (f.underline) v.underline = f.underline->style;
  if (f.font_size) v.font_size = *f.font_size * 0.5;  // the model holds half-points
  if (f.font_family) {
    // Only the ascii and hAnsi slots name a font the run shows; a theme slot the reader could
    // not resolve leaves them absent.
    v.font_family = f.font_family->ascii ? f.font_family->ascii : f.font_family->h_ansi;
  }
  if (f.color) v.color = f.color->rgb;
  v.style_id = f.style_id;
  return v;
}

SharedParagraphView build_paragraph_view(const Paragraph& paragraph) {
  auto v = std::make_shared<ParagraphView>();
  v->id = paragraph.para_id;
  if (paragraph.formatting) {
    v->style = paragraph.formatting->style_id;
    v->alignment = paragraph.formatting->alignment;
  }
  size_t runs = 0;
  for_each_shown_run(paragraph, [&](const Run&, bool) { ++runs; });
  v->runs.reserve(runs);
  size_t text_size = 0;
  for_each_shown_run(paragraph, [&](const Run& run, bool direct) {
    text_size += v->runs.emplace_back(build_run_view(run, direct)).text.size();
  });
  v->text.reserve(text_size);
  for (const TextRunView& run : v->runs) v->text += run.text;
  return v;
}

}  // namespace

std::vector<const Paragraph*> collect_paragraphs(const std::vector<BlockContent>& blocks) {
  std::vector<const Paragraph*> out;
  walk_blocks(blocks, [&](const Paragraph& p) { out.push_back(&p); }, [](const Table&) {});
  return out;
}

std::vector<const Table*> collect_tables(const std::vector<BlockContent>& blocks) {
  std::vector<const Table*> out;
  walk_blocks(blocks, [](const Paragraph&) {}, [&](const Table& t) { out.push_back(&t); });
  return out;
}

SharedParagraphView ViewBuilder::paragraph(const Paragraph& paragraph) {
  auto [at, inserted] = paragraphs_.try_emplace(&paragraph);
  if (inserted) at->second = build_paragraph_view(paragraph);
  return at->second;
}

std::vector<SharedParagraphView> ViewBuilder::paragraphs(const std::vector<BlockContent>& blocks) {
  // One walk meets each paragraph once, so only views that tables already made are worth
  // looking up; remembering the others would cost a map entry per paragraph for nothing.
  const auto found = collect_paragraphs(blocks);
  std::vector<SharedParagraphView> out;
  out.reserve(found.size());
  for (const Paragraph* p : found) {
    if (!paragraphs_.empty()) {
      if (auto at = paragraphs_.find(p); at != paragraphs_.end()) {
        out.push_back(at->second);
        continue;
      }
    }
    out.push_back(build_paragraph_view(*p));
  }
  return out;
}

SharedTableView ViewBuilder::table(const Table& table) {
  if (auto at = tables_.find(&table); at != tables_.end()) return at->second;
  // The table and every table inside it, outermost first; built innermost first, each one
  // finds the views of the tables its cells hold already made. No recursion on nesting depth.
  std::vector<const Table*> order{&table};
  for (const auto& row : table.rows) {
    for (const auto& cell : row.cells) {
      for (const Table* nested : collect_tables(cell.content)) order.push_back(nested);
    }
  }
  for (auto t = order.rbegin(); t != order.rend(); ++t) {
    if (!tables_.count(*t)) tables_.emplace(*t, build_table(**t));
  }
  return tables_.at(&table);
}

std::vector<SharedTableView> ViewBuilder::tables(const std::vector<BlockContent>& blocks) {
  const auto found = collect_tables(blocks);
  std::vector<SharedTableView> out;
  out.reserve(found.size());
  for (const Table* t : found) out.push_back(table(*t));
  return out;
}

SharedTableView ViewBuilder::build_table(const Table& table) {
  auto v = std::make_shared<TableView>();
  v->column_widths = table.column_widths;
  v->rows.reserve(table.rows.size());
  for (const auto& row : table.rows) {
    TableRowView& row_view = v->rows.emplace_back();
    row_view.cells.reserve(row.cells.size());
    for (const auto& cell : row.cells) {
      TableCellView& cell_view = row_view.cells.emplace_back();
      // Shared through the builder: the cells of enclosing tables list these paragraphs too.
      const auto found = collect_paragraphs(cell.content);
      cell_view.paragraphs.reserve(found.size());
      for (const Paragraph* p : found) cell_view.paragraphs.push_back(paragraph(*p));
      for (const Table* nested : collect_tables(cell.content)) {
        cell_view.tables.push_back(tables_.at(nested));
      }
      cell_view.text = paragraphs_text(cell_view.paragraphs);
      // Every cell takes its place, an empty one too, so columns stay aligned.
      if (&cell != &row.cells.front()) row_view.text += '\t';
      row_view.text += cell_view.text;
    }
    append_line(v->text, row_view.text);
  }
  return v;
}

SharedSectionView ViewBuilder::section(const std::optional<std::string>& section_id,
                                       const docx::SectionProperties& properties,
                                       const std::vector<BlockContent>& blocks) {
  auto v = std::make_shared<SectionView>();
  v->id = section_id ? section_id : properties.section_id;
  v->page_width = properties.page_width;
  v->page_height = properties.page_height;
  v->orientation = properties.orientation;
  v->margin_top = properties.margin_top;
  v->margin_bottom = properties.margin_bottom;
  v->margin_left = properties.margin_left;
  v->margin_right = properties.margin_right;
  v->paragraphs = paragraphs(blocks);
  v->text = paragraphs_text(v->paragraphs);
  return v;
}

SharedHeaderFooterView ViewBuilder::header_footer(std::string_view rel_id,
                                                  std::string_view hdr_ftr_type,
                                                  const std::vector<BlockContent>& blocks) {
  auto v = std::make_shared<HeaderFooterView>();
  v->rel_id = std::string(rel_id);
  v->kind = std::string(hdr_ftr_type);
  v->paragraphs = paragraphs(blocks);
  v->text = paragraphs_text(v->paragraphs);
  return v;
}

}  // namespace qmd::document
