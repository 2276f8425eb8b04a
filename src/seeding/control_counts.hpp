// How many content controls the seeded stories hold per package part and properties key: what
// the source locator needs to tell the controls it finds in the part XML that the editing
// document also holds from those it does not.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "docx_source/story_source_map.hpp"
#include "json/value.hpp"
#include "seeding/seed_context.hpp"

namespace qmd::seeding {

// (part name, properties key) -> count; a key is present only with a count of at least 1.
using ControlOccurrenceCounts = std::map<source::ControlKey, uint64_t>;

// Counts the block and inline controls of every story whose part is known. A header or footer
// part reached through two relationship ids counts for the first story that claimed it only.
ControlOccurrenceCounts count_story_controls(std::span<const SeededStory> stories,
                                             const source::StorySourceMap& sources);
// The same counts added to `counts`, for a caller that counts its stories a few at a time: no
// map of each call's own to merge key by key.
void add_story_controls(std::span<const SeededStory> stories, const source::StorySourceMap& sources,
                        ControlOccurrenceCounts& counts);

// One control of `part`, keyed by its stored properties without the placeholder flag (the
// empty key when it has none).
void count_control(std::optional<std::string_view> raw_properties, const std::string& part,
                   ControlOccurrenceCounts& counts);

// The inline controls of an inline control's content, at any depth: only items of kind "sdt"
// are counted and entered.
void count_nested_controls(const json::Value* content, const std::string& part, ControlOccurrenceCounts& counts);

// count_control and count_nested_controls of an inline control whose payload was made ready
// (ReadyControl, held as a table's is): itself, then every nested control at any depth, read
// where the converted entries hold what its JSON payload would.
void count_ready_controls(const ReadyTable& control, const std::string& part, ControlOccurrenceCounts& counts);

}  // namespace qmd::seeding
