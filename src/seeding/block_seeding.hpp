// The blocks of a story that story seeding hands on: a paragraph becomes its content's segments
// and a pilcrow embed, with its breaks around it; a table becomes one embed and a story per cell.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "seeding/seed_context.hpp"
#include "seeding/story_block_seeding.hpp"
#include "seeding/table_seeding.hpp"

namespace qmd::seeding {

// `counters` are the story's, already past this paragraph's key; `blocks` are the story's
// blocks, in which fields whose result spans the following blocks find those blocks' keys.
// `prepared`, when given, is seed_paragraph's result for the paragraph under the context's styles,
// made ahead; it is taken. `direct`, when given, is what the road from the model reads of the
// paragraph, whose `paragraph` value is then its form without runs, and `looks` the run looks and
// pilcrows of the thread's paragraphs under the context's styles; `drained` as
// seed_direct_paragraph takes it, for a paragraph of given blocks. `feed`, when given, is the
// drain of the story, to which a paragraph read from the model is fed (seed_direct_paragraph).
void seed_paragraph_block(SeedContext& context, size_t story_index, StoryBlockSource& blocks,
                          const json::Value& paragraph, uint64_t index, const std::string& key, bool given_blocks,
                          bool break_embeds, const BlockCounters& counters, FieldResultBlockMap& field_results,
                          SeededParagraph* prepared = nullptr, const DirectParagraph* direct = nullptr,
                          DirectLooks* looks = nullptr, bool drained = false, StoryDrain* feed = nullptr);

// The synthetic paragraph closing a story that ends in a table or a block control.
void seed_trailing_paragraph(SeedContext& context, size_t story_index, const BlockCounters& counters);

// `number` is the table's number in its story, `key` its table id.
void seed_table_block(SeedContext& context, size_t story_index, const json::Value& table, uint64_t index,
                      const std::string& key, uint64_t number, FieldResultBlockMap& field_results);

// The table embed's rows: each row's "trPr" and its cells' "tcPr" and story ids.
json::Array table_rows_json(const std::vector<SeededRow>& rows, uint64_t first_row, std::string_view story_id,
                            uint64_t number);

// The parent story's source path followed by `steps`; nothing when the parent has none.
std::optional<std::vector<SourceStep>> child_source_path(const SeedContext& context, std::string_view parent,
                                                        std::initializer_list<SourceStep> steps);

// Stores the parent's source path followed by `steps` as the child's, when the parent has one.
void record_child_path(SeedContext& context, std::string_view parent, const std::string& child,
                       std::initializer_list<SourceStep> steps);

// Whether content shows anything: a non-empty text, a drawing, a shape, a chart or an equation.
// A paragraph form that `directs` holds counts with its runs, read from the model.
bool has_visible_content(const json::Value& content, const DirectForms* directs = nullptr);

// has_visible_content of the paragraph whose form without runs is `form`, its runs read from the
// model.
bool direct_has_visible_content(const json::Value& form, const DirectParagraph& direct);

// Whether a run anywhere inside records changes of its properties.
bool has_tracked_run_formatting(const json::Value& content);

// Adds "ins" or "del", the id, the author and the date of every move inside, joined by U+0001.
void collect_move_keys(const json::Value& value, std::set<std::string, std::less<>>& keys);

}  // namespace qmd::seeding
