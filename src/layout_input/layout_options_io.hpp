// Reading, matching and writing the layout options and the records they share with section
// break blocks and the layout result.
//
// Two paths read the same records by the same rules: the direct path reads a JSON text (the
// envelope's "options"), the buffered path reads content that an enclosing union has already
// buffered (a section break block's members). They differ only where the section break kind says
// so. Every failure is the JSON reader's error; nothing of a record that fails is kept.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/content.hpp"
#include "json/json_error.hpp"
#include "layout_input/layout_options.hpp"

namespace qmd::layout {

template <class T>
using ReadResult = Result<T, json::ReadError>;

using ColumnDefinitions = std::vector<ColumnDefinition>;
using SectionPageRestarts = std::vector<std::optional<SectionPageRestart>>;
using SectionContracts = std::vector<SectionLayoutContract>;

// Direct path: `text` is the value and nothing but whitespace may follow it. Null is refused
// for the options themselves and gives none for the others.
ReadResult<LayoutOptions> read_layout_options(std::string_view text);
ReadResult<std::optional<Size>> read_size(std::string_view text);
ReadResult<std::optional<PageMargins>> read_page_margins(std::string_view text);
ReadResult<std::optional<ColumnLayout>> read_column_layout(std::string_view text);
ReadResult<std::optional<ColumnDefinitions>> read_column_definitions(std::string_view text);
ReadResult<std::optional<SectionBreakKind>> read_section_break_kind(std::string_view text);
ReadResult<std::optional<SectionPageRestarts>> read_section_page_restarts(std::string_view text);
ReadResult<std::optional<SectionContracts>> read_section_contracts(std::string_view text);

// Buffered path: a buffered null gives none.
ReadResult<std::optional<Size>> read_buffered_size(const json::Content& value);
ReadResult<std::optional<PageMargins>> read_buffered_page_margins(const json::Content& value);
ReadResult<std::optional<ColumnLayout>> read_buffered_column_layout(const json::Content& value);
ReadResult<std::optional<ColumnDefinitions>> read_buffered_column_definitions(const json::Content& value);
ReadResult<std::optional<SectionBreakKind>> read_buffered_section_break_kind(const json::Content& value);

// The member index of an exact, case-sensitive key in declaration order; none for a key the
// record does not have, which readers skip. The build input's margins and column layouts match
// their keys with these too.
std::optional<size_t> match_page_margins_field(std::string_view key);
std::optional<size_t> match_column_layout_field(std::string_view key);
// The kind of a name, or the unknown-name refusal listing the five names in index order.
Result<SectionBreakKind, std::string> match_section_break_kind(std::string_view name);
std::string_view section_break_kind_name(SectionBreakKind kind);

// Writers append to a JSON text being written; the enclosing writer places the separating comma.
// `"key":{"w":..,"h":..}`, the layout result's "pageSize" and "size".
void write_size(std::string& out, std::string_view key, const Size& size);
// `"columns":{...}`: "count" and "gap" always, the others only when present.
void write_column_layout(std::string& out, const ColumnLayout& columns);
void write_column_definition(std::string& out, const ColumnDefinition& column);

}  // namespace qmd::layout
