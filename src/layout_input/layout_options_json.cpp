/*
 * Gives the option and page-setup records their codecs and wraps them in named functions. The
 * direct readers go through read_direct and the buffered ones through read_buffered, so the two
 * paths differ only in the source they hand to the codec. The key and name lookups use the same
 * descriptions as the readers, which keeps both in step. The writers append to the caller's string
 * in the layout number form.
 */
#include "layout_input/layout_json.hpp"
#include "layout_input/layout_options_io.hpp"
#include "layout_input/layout_options_json.hpp"

QMD_LAYOUT_OPTIONS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::layout {

namespace {

template <class T>
ReadResult<T> read_direct(std::string_view text) {
  return json::read_json_text_in_one_pass<T>(text);
}

template <class T>
ReadResult<T> read_buffered(const json::Content& value) {
  return json::read_json_content<T>(value);
}

// Looks a key up in the record's own description, so the index follows the field order given
// there: for PageMargins "top" gives 0 and "footer" gives 5. Code that branches on the index
// depends on that order.
template <class T>
std::optional<size_t> match_member(std::string_view key) {
  const auto& description = json::description_of<T>();
  const size_t index = description.match(key);
  // An index equal to the number of fields means that nothing matched; it must not leave here as
  // if it were a member.
  if (index == description.size) return std::nullopt;
  return index;
}

}  // namespace

// Asks for the bare record where the readers below ask for an optional, which is why null is an
// error here and none there.
ReadResult<LayoutOptions> read_layout_options(std::string_view text) { return read_direct<LayoutOptions>(text); }
ReadResult<std::optional<Size>> read_size(std::string_view text) { return read_direct<std::optional<Size>>(text); }
ReadResult<std::optional<PageMargins>> read_page_margins(std::string_view text) {
  return read_direct<std::optional<PageMargins>>(text);
}
ReadResult<std::optional<ColumnLayout>> read_column_layout(std::string_view text) {
  return read_direct<std::optional<ColumnLayout>>(text);
}
ReadResult<std::optional<ColumnDefinitions>> read_column_definitions(std::string_view text) {
  return read_direct<std::optional<ColumnDefinitions>>(text);
}
ReadResult<std::optional<SectionBreakKind>> read_section_break_kind(std::string_view text) {
  return read_direct<std::optional<SectionBreakKind>>(text);
}
ReadResult<std::optional<SectionPageRestarts>> read_section_page_restarts(std::string_view text) {
  return read_direct<std::optional<SectionPageRestarts>>(text);
}
ReadResult<std::optional<SectionContracts>> read_section_contracts(std::string_view text) {
  return read_direct<std::optional<SectionContracts>>(text);
}

ReadResult<std::optional<Size>> read_buffered_size(const json::Content& value) {
  return read_buffered<std::optional<Size>>(value);
}
ReadResult<std::optional<PageMargins>> read_buffered_page_margins(const json::Content& value) {
  return read_buffered<std::optional<PageMargins>>(value);
}
ReadResult<std::optional<ColumnLayout>> read_buffered_column_layout(const json::Content& value) {
  return read_buffered<std::optional<ColumnLayout>>(value);
}
ReadResult<std::optional<ColumnDefinitions>> read_buffered_column_definitions(const json::Content& value) {
  return read_buffered<std::optional<ColumnDefinitions>>(value);
}
ReadResult<std::optional<SectionBreakKind>> read_buffered_section_break_kind(const json::Content& value) {
  return read_buffered<std::optional<SectionBreakKind>>(value);
}

std::optional<size_t> match_page_margins_field(std::string_view key) { return match_member<PageMargins>(key); }
std::optional<size_t> match_column_layout_field(std::string_view key) { return match_member<ColumnLayout>(key); }

// Matches the JSON spelling, not the enumerator: "nextPage" gives next_page, while "next_page"
// ends in the refusal text.
Result<SectionBreakKind, std::string> match_section_break_kind(std::string_view name) {
  const auto& description = json::description_of<SectionBreakKind>();
  if (const SectionBreakKind* kind = description.find(name)) return *kind;
  return Err<std::string>{description.unknown(name)};
}

std::string_view section_break_kind_name(SectionBreakKind kind) {
  return json::description_of<SectionBreakKind>().name_of(kind);
}

// A Size of 816 by 1056 under "pageSize" appends "pageSize":{"w":816.0,"h":1056.0}.
void write_size(std::string& out, std::string_view key, const Size& size) { write_layout_member(out, key, size); }
void write_column_layout(std::string& out, const ColumnLayout& columns) {
  write_layout_member(out, "columns", columns);
}
// Writes the bare object without a key, as an element of a column array needs it.
void write_column_definition(std::string& out, const ColumnDefinition& column) { write_layout_json(column, out); }

}  // namespace qmd::layout
