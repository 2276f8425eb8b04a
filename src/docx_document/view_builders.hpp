// The walks over a story's blocks and the builders that turn model records into views. They
// only read the model and never fail on any content.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "docx_model/section_properties.hpp"
#include "docx_model/story_content.hpp"
#include "docx_document/views.hpp"

namespace qmd::document {

// Walks blocks depth first in document order and calls `on_paragraph` and `on_table` with the
// shared record of each paragraph and table met (a table before what its cells hold): table
// cells (row by row, cell by cell) and block content controls are entered where they stand;
// raw XML is passed over. The walk keeps its own stack, so the depth of the model costs no
// call depth.
template <class OnParagraph, class OnTable>
void walk_blocks(std::span<const docx::BlockContent> blocks, OnParagraph&& on_paragraph, OnTable&& on_table);

// The paragraphs of the blocks at every depth, in the walk's order.
std::vector<const docx::Paragraph*> collect_paragraphs(std::span<const docx::BlockContent> blocks);
uint64_t count_paragraphs(std::span<const docx::BlockContent> blocks);
// The same paragraphs as views sharing their records.
std::vector<ParagraphView> paragraph_views(std::span<const docx::BlockContent> blocks);

// The tables of the blocks at every depth, each table before the tables nested in it.
std::vector<const docx::Table*> collect_tables(std::span<const docx::BlockContent> blocks);
uint64_t count_tables(std::span<const docx::BlockContent> blocks);

// Builds table views for one query. A table reached twice (a table nested two levels down is
// listed by both enclosing cells) is built once and its view shared, so nesting costs no more
// than the lists that name it. The builder must not outlive a change of the model.
class ViewBuilder {
 public:
  SharedTableView table(const docx::Table& table);
  // The same, where the table's paragraphs are kept alive through the shared table record.
  SharedTableView table(const json::Shared<docx::Table>& table);
  std::vector<SharedTableView> tables(const std::vector<docx::BlockContent>& blocks);

 private:
  // `owner`, when given, owns `table`. `nested_out`, when given, receives every table inside
  // it, in the walk's order.
  SharedTableView table_view(const docx::Table& table,
                             const std::shared_ptr<const docx::Table>* owner,
                             std::vector<const json::Shared<docx::Table>*>* nested_out);
  // Builds the table's view and appends every table inside it to `nested`, in the walk's
  // order (a table before those inside it). Cells name the views of the nested tables
  // already made and leave the places of the others empty.
  std::shared_ptr<TableView> build_table(const docx::Table& table,
                                         const std::shared_ptr<const docx::Table>* owner,
                                         std::vector<const json::Shared<docx::Table>*>& nested);

  // Rows [first, last) of the table's view, into their places in `v`, with `records` and
  // `text` to work in. Reads the builder's table views and changes nothing of it.
  void build_rows(const docx::Table& table, size_t first, size_t last,
                  const std::shared_ptr<const docx::Table>* owner, TableView& v,
                  std::vector<const json::Shared<docx::Table>*>& nested,
                  std::vector<const docx::Paragraph*>& records, std::string& text) const;

  std::unordered_map<const docx::Table*, SharedTableView> tables_;
  std::string text_;  // where each cell's text is joined before it gets a string of its size
  std::vector<const docx::Paragraph*> records_;  // the paragraphs of the table being built
};

// A section from its identifiers, its page setup and the body blocks of its range.
SharedSectionView section_view(const std::optional<std::string>& section_id,
                               const docx::SectionProperties& properties,
                               std::span<const docx::BlockContent> blocks);

// A header or footer from the relationship id it is kept under, its type and its blocks.
SharedHeaderFooterView header_footer_view(std::string_view rel_id, std::string_view hdr_ftr_type,
                                          const std::vector<docx::BlockContent>& blocks);

template <class OnParagraph, class OnTable>
void walk_blocks(std::span<const docx::BlockContent> blocks, OnParagraph&& on_paragraph, OnTable&& on_table) {
  struct Frame {
    std::span<const docx::BlockContent> blocks;
    size_t next;
  };
  // The list being walked stays out of the stack, so a walk that enters no table or control
  // (most cells) allocates nothing.
  Frame top{blocks, 0};
  std::vector<Frame> stack;
  while (true) {
    if (top.next == top.blocks.size()) {
      if (stack.empty()) return;
      top = stack.back();
      stack.pop_back();
      continue;
    }
    const docx::BlockContent& block = top.blocks[top.next++];
    if (const auto* p = std::get_if<json::Shared<docx::Paragraph>>(&block)) {
      on_paragraph(*p);
    } else if (const auto* t = std::get_if<json::Shared<docx::Table>>(&block)) {
      on_table(*t);
      // Cells go on the stack last first, so the first cell is walked first.
      const docx::Table& table = **t;
      stack.push_back(top);
      for (auto row = table.rows.rbegin(); row != table.rows.rend(); ++row) {
        for (auto cell = row->cells.rbegin(); cell != row->cells.rend(); ++cell) {
          stack.push_back({cell->content, 0});
        }
      }
      top = stack.back();
      stack.pop_back();
    } else if (const auto* sdt = std::get_if<json::Shared<docx::BlockSdt>>(&block)) {
      stack.push_back(top);
      top = {(*sdt)->content, 0};
    }
  }
}

}  // namespace qmd::document
