// Reading a run's underline, hyperlink, font slots and language slots from the buffered value of
// the block that holds the run, and writing them back. The buffered readers give none for null
// and read anything else as the record.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "json/content.hpp"
#include "json/json_error.hpp"
#include "layout_input/run_formatting.hpp"

namespace qmd::layout {

Result<UnderlineSpec, json::ReadError> read_underline_spec(const json::Content& value);
Result<std::optional<UnderlineSpec>, json::ReadError> read_buffered_underline_spec(const json::Content& value);
Result<HyperlinkInfo, json::ReadError> read_hyperlink_info(const json::Content& value);
Result<std::optional<HyperlinkInfo>, json::ReadError> read_buffered_hyperlink_info(const json::Content& value);
Result<RunFontSlots, json::ReadError> read_run_font_slots(const json::Content& value);
Result<std::optional<RunFontSlots>, json::ReadError> read_buffered_run_font_slots(const json::Content& value);
Result<RunLanguageSlots, json::ReadError> read_run_language_slots(const json::Content& value);
Result<std::optional<RunLanguageSlots>, json::ReadError> read_buffered_run_language_slots(
    const json::Content& value);

// A key's position among the record's keys, the key count (6, 9) for any other key.
size_t match_hyperlink_info_field(std::string_view key);
size_t match_font_slot_name(std::string_view key);

// `true`, `false`, or the styled object with its present members.
void write_underline_spec(std::string& out, const UnderlineSpec& underline);
// `"hyperlink":{...}`, "href" always and the rest when present; the caller places the comma.
void write_hyperlink_field(std::string& out, const HyperlinkInfo& hyperlink);
void write_run_font_slots(std::string& out, const RunFontSlots& slots);
void write_run_language_slots(std::string& out, const RunLanguageSlots& slots);

}  // namespace qmd::layout
