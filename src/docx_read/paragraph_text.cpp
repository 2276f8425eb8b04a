#include "docx_read/paragraph_text.hpp"

#include <algorithm>
#include <type_traits>
#include <unordered_set>

namespace qmd::docx {


namespace {

bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_name_byte(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool is_variable_name(std::string_view s) {
  return !s.empty() && is_name_start(s.front()) && std::all_of(s.begin() + 1, s.end(), is_name_byte);
}

// Appends the variables of `text` that `seen` does not hold yet.
// Linear: the closing brace is searched again only once the scan has passed it, and a candidate
// is checked only up to its first byte that cannot be in a name (any inner '{' is one).
void collect_variables(std::string_view text, std::vector<std::string>& out,
                       std::unordered_set<std::string>& seen) {
  size_t pos = 0;
  size_t close = 0;
  bool have_close = false;
  while (true) {
    const size_t open = text.find('{', pos);
    if (open == std::string_view::npos) return;
    if (!have_close || close <= open) {
      close = text.find('}', open + 1);
      have_close = true;
    }
    if (close == std::string_view::npos) return;
    const std::string_view candidate = text.substr(open + 1, close - open - 1);
    if (is_variable_name(candidate) && seen.emplace(candidate).second) {
      out.emplace_back(candidate);
      pos = close + 1;
    } else {
      // A name between doubled braces is found from the inner brace.
      pos = open + 1;
    }
  }
}

void append_run_text(const Run& run, std::string& out, bool with_tabs_and_breaks) {
  for (const RunContent& item : run.content) {
    if (const auto* t = std::get_if<TextItem>(&item)) {
      out += t->text;
    } else if (!with_tabs_and_breaks) {
      continue;
    } else if (std::holds_alternative<TabItem>(item)) {
      out += '\t';
    } else if (const auto* b = std::get_if<BreakItem>(&item)) {
      out += b->break_type == "page" ? '\f' : '\n';
    }
  }
}

// Offers `fn(run, with_tabs_and_breaks)` the runs the plain text is made of, in order: a
// paragraph's own runs with their tabs and breaks, the runs of hyperlinks, of simple fields and of
// complex field results with their text only. Stops when `fn` returns true, and says whether it did.
template <class Fn>
bool any_text_run(const std::vector<ParagraphContentItem>& content, Fn fn) {
  const auto any_of_runs = [&fn](const auto& runs) {
    for (const auto& r : runs) {
      const Run* run = nullptr;
      if constexpr (std::is_same_v<std::decay_t<decltype(r)>, Run>) run = &r;
      else run = std::get_if<Run>(&r);
      if (run && fn(*run, false)) return true;
    }
    return false;
  };
  for (const ParagraphContentItem& item : content) {
    const auto* node = std::get_if<InlineNode>(&item);
    if (!node) continue;
    if (const Run* run = std::get_if<Run>(node)) {
      if (fn(*run, true)) return true;
    } else if (const auto* link = std::get_if<Boxed<Hyperlink>>(node)) {
      if (any_of_runs((*link)->children)) return true;
    } else if (const auto* simple = std::get_if<Boxed<SimpleField>>(node)) {
      if (any_of_runs((*simple)->content)) return true;
    } else if (const auto* complex = std::get_if<Boxed<ComplexField>>(node)) {
      if (any_of_runs((*complex)->field_result)) return true;
    }
  }
  return false;
}

// Whether any text the paragraph's plain text is made of holds `c`: tabs and breaks add none.
bool run_text_holds(const std::vector<ParagraphContentItem>& content, char c) {
  return any_text_run(content, [c](const Run& run, bool) {
    for (const RunContent& item : run.content)
      if (const auto* t = std::get_if<TextItem>(&item); t && t->text.find(c) != std::string::npos) return true;
    return false;
  });
}

// Paragraphs of the blocks in document order, entering tables (rows, cells, their blocks) but
// not block content controls or raw XML. Tables nest in cells; a stack of block lists keeps a
// deep table from deepening the call stack.
void collect_blocks(const std::vector<BlockContent>& blocks, std::vector<std::string>& out,
                    std::unordered_set<std::string>& seen) {
  std::string text;  // one buffer for every paragraph's text
  std::vector<std::pair<const std::vector<BlockContent>*, size_t>> pending{{&blocks, 0}};
  while (!pending.empty()) {
    auto& [list, next] = pending.back();
    if (next == list->size()) {
      pending.pop_back();
      continue;
    }
    const BlockContent& block = (*list)[next++];
    if (const auto* p = std::get_if<json::Shared<Paragraph>>(&block)) {
      // A variable needs an opening brace in some run's text; most paragraphs have none and are
      // passed without building their text.
      if (!run_text_holds((*p)->content, '{')) continue;
      text.clear();
      append_paragraph_plain_text((*p)->content, text);
      collect_variables(text, out, seen);
    } else if (const auto* t = std::get_if<json::Shared<Table>>(&block)) {
      std::vector<const std::vector<BlockContent>*> cells;
      for (const TableRow& row : (*t)->rows)
        for (const TableCell& cell : row.cells) cells.push_back(&cell.content);
      for (auto it = cells.rbegin(); it != cells.rend(); ++it) pending.emplace_back(*it, 0);
    }
  }
}

}  // namespace

void append_paragraph_plain_text(const std::vector<ParagraphContentItem>& content, std::string& out) {
  any_text_run(content, [&out](const Run& run, bool with_tabs_and_breaks) {
    append_run_text(run, out, with_tabs_and_breaks);
    return false;
  });
}

std::string paragraph_plain_text(const std::vector<ParagraphContentItem>& content) {
  std::string out;
  append_paragraph_plain_text(content, out);
  return out;
}

std::vector<std::string> template_variables_in_text(std::string_view text) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  collect_variables(text, out, seen);
  return out;
}

std::vector<std::string> collect_template_variables(const std::vector<BlockContent>& body) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  collect_blocks(body, out, seen);
  return out;
}

std::vector<std::string> table_template_variables(const Table& table) {
  return collect_template_variables({BlockContent(table)});
}

}  // namespace qmd::docx
