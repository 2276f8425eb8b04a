/*
 * Turns the generic JSON layer's templates into plain functions, one for each record type and
 * purpose. Writers and counters pass through two small local helpers that pick the codec from the
 * argument's type, while the budget checks and the reader call the JSON layer directly. No state
 * is kept between calls: the output string, running counter or byte budget belongs to the caller
 * and carries the progress from one call to the next.
 */
#include "structured/structured_io.hpp"

#include "json/record.hpp"

namespace qmd::structured {

namespace {
template <class T>
void append(const T& v, std::string& out) {
  json::write_json_text(v, out);
}
// The counter is taken by reference and never reset here, so calls for several records add up to
// one total.
template <class T>
void add_size(const T& v, json::JsonSizeCounter& counter) {
  json::ByteSink bytes(counter);
  json::Codec<T>::write(bytes, v);
}
}  // namespace

void write_structured_content(const DocxStructuredContent& content, std::string& out) { append(content, out); }
void write_export_story(const ExportStory& story, std::string& out) { append(story, out); }
void write_story_use(const StoryUse& use, std::string& out) { append(use, out); }
void write_diagnostic(const Diagnostic& diagnostic, std::string& out) { append(diagnostic, out); }
void write_block(const Block& block, std::string& out) { append(block, out); }
void write_inline(const Inline& item, std::string& out) { append(item, out); }
void write_anchor(const Anchor& anchor, std::string& out) { append(anchor, out); }
void write_table_row(const TableRow& row, std::string& out) { append(row, out); }
void write_table_cell(const TableCell& cell, std::string& out) { append(cell, out); }
void write_cached_result(const CachedResult& result, std::string& out) { append(result, out); }
void write_formatting_mark(const FormattingMark& mark, std::string& out) { append(mark, out); }
void write_revision(const Revision& revision, std::string& out) { append(revision, out); }

// Returns this record's size by itself, unlike the void functions below, which add to the caller's
// counter.
uint64_t diagnostic_json_size(const Diagnostic& diagnostic) { return json::json_size(diagnostic); }
uint64_t inline_json_size(const Inline& item) { return json::json_size(item); }
void export_story_json_size(const ExportStory& story, json::JsonSizeCounter& counter) { add_size(story, counter); }
void block_json_size(const Block& block, json::JsonSizeCounter& counter) { add_size(block, counter); }
// For a list of three categories, the caller makes three calls and adds four bytes: two brackets
// and two commas.
void story_categories_json_size(StoryCategory category, json::JsonSizeCounter& counter) {
  add_size(category, counter);
}

// What one call spends is gone for the next on the same budget, so a false result ends the whole
// measurement, not just this record.
bool budget_anchor(const Anchor& anchor, json::JsonByteBudget& budget) {
  return json::write_json_budgeted(anchor, budget);
}
bool budget_diagnostic(const Diagnostic& diagnostic, json::JsonByteBudget& budget) {
  return json::write_json_budgeted(diagnostic, budget);
}
bool budget_story_category(StoryCategory category, json::JsonByteBudget& budget) {
  return json::write_json_budgeted(category, budget);
}

// The text is used again after a failed read, to turn the error into a message with its line and
// column, so the view must stay valid for the whole call.
Result<DocxStructuredContent, std::string> read_structured_content(std::string_view text) {
  auto read = json::read_json_text_in_one_pass<DocxStructuredContent>(text);
  if (read) return std::move(read).value();
  // Every refusal names where reading stopped.
  return Err<std::string>{json::placed_message(std::move(read).error(), text)};
}

}  // namespace qmd::structured
