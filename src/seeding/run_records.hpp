// Where one source run ended and the next began: a story cannot show it (equal neighbouring
// text reads as one), so a paragraph of plain runs keeps one record per run for the exports.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "seeding/seeded_segment.hpp"

namespace qmd::seeding {

// Appends the record of `run`, made from the segments seeded for it, to `records`; a run whose
// segments are not all text and note references, or do not share one marks key, drops the
// records (and any later call leaves them dropped).
void append_run_record(std::optional<json::Array>& records, const json::Value& run,
                       const std::vector<SeededSegment>& segments, const FormattingKeyTable& table);

// The same for a run of text and tabs alone, without property changes, read from its model
// record: `formatting` is the run's own formatting in its JSON form, if it has any.
void append_text_run_record(std::optional<json::Array>& records, const json::Value* formatting,
                            const std::vector<SeededSegment>& segments);

// The texts of the segments, a note reference counting as its note's id.
std::string segments_text(std::span<const SeededSegment> segments);

// "footnote" or "endnote" for a note reference mark; nothing for any other item.
std::optional<std::string_view> note_mark_kind(const json::Value& item);

}  // namespace qmd::seeding
