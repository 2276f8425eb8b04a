// Small story content built in code, for the tests of the views and the queries over a model.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "docx_model/story_content.hpp"

namespace qmd::document::testing {

namespace dp = docx;

// Builds runs, paragraphs, cells and tables by nesting one builder's result in the next. Arguments
// are taken by value and moved inward, so a caller can hand over temporaries without copying.
inline dp::Run text_run(std::string text) {
  dp::Run r;
  r.content = {dp::TextItem{std::move(text), std::nullopt}};
  return r;
}

inline dp::Paragraph text_paragraph(std::string text,
                                    std::optional<std::string> id = std::nullopt) {
  // Without an id the paragraph keeps an absent one, not an empty string.
  dp::Paragraph p;
  p.para_id = std::move(id);
  p.content = {dp::InlineNode(text_run(std::move(text)))};
  return p;
}

inline dp::TableCell cell(std::vector<dp::BlockContent> blocks) {
  dp::TableCell c;
  c.content = std::move(blocks);
  return c;
}

inline dp::Table table(std::vector<std::vector<dp::TableCell>> rows) {
  dp::Table t;
  for (auto& cells : rows) {
    dp::TableRow r;
    r.cells = std::move(cells);
    t.rows.push_back(std::move(r));
  }
  return t;
}

inline dp::Table one_cell_table(std::vector<dp::BlockContent> blocks) {
  // The outer braces are the list of rows, the inner ones the cells of its single row.
  return table({{cell(std::move(blocks))}});
}

}  // namespace qmd::document::testing
