// Writing, measuring and reading the structured content.
//
// Every writer here goes through the one description of its record (structured/content_json.hpp)
// and a json sink: appending text, counting the exact size, or counting against a byte budget
// that fails at its first byte past the limit. The same walk serves all three, so a record
// measures exactly as long as it is written, and measuring allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "json/member_writers.hpp"
#include "structured/content.hpp"
#include "structured/content_json.hpp"

namespace qmd::structured {

// --- whole records, appended to `out` in the compact form ---

void write_structured_content(const DocxStructuredContent& content, std::string& out);
void write_export_story(const ExportStory& story, std::string& out);
void write_story_use(const StoryUse& use, std::string& out);
void write_diagnostic(const Diagnostic& diagnostic, std::string& out);
void write_block(const Block& block, std::string& out);
void write_inline(const Inline& item, std::string& out);
void write_anchor(const Anchor& anchor, std::string& out);
void write_table_row(const TableRow& row, std::string& out);
void write_table_cell(const TableCell& cell, std::string& out);
void write_cached_result(const CachedResult& result, std::string& out);
void write_formatting_mark(const FormattingMark& mark, std::string& out);
void write_revision(const Revision& revision, std::string& out);

// --- member writers: into an open object, over any sink (text, counter or budget) ---

template <class Sink>
bool write_blocks_field(json::OpenObject<Sink>& o, const std::vector<Block>& blocks) {
  return json::write_record_field(o, "blocks", blocks);
}
template <class Sink>
bool write_inlines_field(json::OpenObject<Sink>& o, const std::vector<Inline>& inlines) {
  return json::write_record_field(o, "inlines", inlines);
}
template <class Sink>
bool write_anchor_field(json::OpenObject<Sink>& o, const Anchor& anchor) {
  return json::write_record_field(o, "anchor", anchor);
}
template <class Sink>
bool write_paragraph_field(json::OpenObject<Sink>& o, const ParagraphData& paragraph) {
  return json::write_record_field(o, "paragraph", paragraph);
}
template <class Sink>
bool write_text_position_field(json::OpenObject<Sink>& o, std::string_view key, const TextPosition& position) {
  return json::write_record_field(o, key, position);
}
template <class Sink>
bool write_control_metadata(json::OpenObject<Sink>& o, const ControlMetadata& control) {
  return json::write_record_field(o, "control", control);
}
template <class Sink>
bool write_anchor_scope(json::OpenObject<Sink>& o, AnchorScope scope) {
  return json::write_record_field(o, "anchorScope", scope);
}
template <class Sink>
bool write_included_stories(json::OpenObject<Sink>& o, const std::vector<StoryCategory>& categories) {
  return json::write_record_field(o, "includedStories", categories);
}
template <class Sink>
bool write_diagnostics(json::OpenObject<Sink>& o, const std::vector<Diagnostic>& diagnostics) {
  return json::write_record_field(o, "diagnostics", diagnostics);
}
template <class Sink>
bool write_u8_field(json::OpenObject<Sink>& o, std::string_view key, uint8_t v) {
  return o.key(key) && json::write_u64(o.sink, v);
}
// One entry of the Markdown result's anchors: {"marker":...,"anchor":...}.
template <class Sink>
bool write_markdown_anchor(Sink& sink, const MarkdownAnchor& entry) {
  return json::Codec<MarkdownAnchor>::write(sink, entry);
}

// --- exact sizes of the compact form ---

uint64_t diagnostic_json_size(const Diagnostic& diagnostic);
uint64_t inline_json_size(const Inline& item);
// These add to a running count.
void export_story_json_size(const ExportStory& story, json::JsonSizeCounter& counter);
void block_json_size(const Block& block, json::JsonSizeCounter& counter);
// The quoted name alone; the caller counts the list's commas and brackets.
void story_categories_json_size(StoryCategory category, json::JsonSizeCounter& counter);

// --- the byte budget: false at the first write past the limit ---

inline bool budget_included_stories(json::OpenObject<json::JsonByteBudget>& o,
                                    const std::vector<StoryCategory>& categories) {
  return write_included_stories(o, categories);
}
inline bool budget_diagnostics(json::OpenObject<json::JsonByteBudget>& o, const std::vector<Diagnostic>& diagnostics) {
  return write_diagnostics(o, diagnostics);
}
inline bool budget_bool_field(json::OpenObject<json::JsonByteBudget>& o, std::string_view key, bool v) {
  return json::write_bool_field_json(o, key, v);
}
bool budget_anchor(const Anchor& anchor, json::JsonByteBudget& budget);
bool budget_diagnostic(const Diagnostic& diagnostic, json::JsonByteBudget& budget);
bool budget_story_category(StoryCategory category, json::JsonByteBudget& budget);

// --- reading ---

// Reads the whole text (UTF-8) as structured content. A refusal is one message ending in
// " at line {} column {}"; nothing of a refused text is returned. The text is read in one pass:
// the root, the stories and their top-level blocks are built as they are met, and only an
// anchor, or a block's members other than its id and anchor, is parsed whole before it is read,
// so a read holds a parsed copy of one block at a time, never of the whole text.
Result<DocxStructuredContent, std::string> read_structured_content(std::string_view text);

}  // namespace qmd::structured
