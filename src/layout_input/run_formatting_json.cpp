/*
 * Defines the JSON codecs of the underline, hyperlink, font and language records and wraps them in
 * plain functions. Reading and writing go through the generic codec, while the two key matchers
 * ask the record's description directly, so keys and their order have one source.
 */
#include "layout_input/layout_json.hpp"
#include "layout_input/run_formatting_io.hpp"
#include "layout_input/run_formatting_json.hpp"

QMD_RUN_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::layout {

Result<UnderlineSpec, json::ReadError> read_underline_spec(const json::Content& value) {
  return json::read_json_content<UnderlineSpec>(value);
}
Result<std::optional<UnderlineSpec>, json::ReadError> read_buffered_underline_spec(const json::Content& value) {
  // Null gives an empty optional, but `false` gives one holding the boolean false, so having a
  // value does not mean the run is underlined.
  return json::read_json_content<std::optional<UnderlineSpec>>(value);
}
Result<HyperlinkInfo, json::ReadError> read_hyperlink_info(const json::Content& value) {
  return json::read_json_content<HyperlinkInfo>(value);
}
Result<std::optional<HyperlinkInfo>, json::ReadError> read_buffered_hyperlink_info(const json::Content& value) {
  return json::read_json_content<std::optional<HyperlinkInfo>>(value);
}
Result<RunFontSlots, json::ReadError> read_run_font_slots(const json::Content& value) {
  return json::read_json_content<RunFontSlots>(value);
}
Result<std::optional<RunFontSlots>, json::ReadError> read_buffered_run_font_slots(const json::Content& value) {
  return json::read_json_content<std::optional<RunFontSlots>>(value);
}
Result<RunLanguageSlots, json::ReadError> read_run_language_slots(const json::Content& value) {
  return json::read_json_content<RunLanguageSlots>(value);
}
Result<std::optional<RunLanguageSlots>, json::ReadError> read_buffered_run_language_slots(
    const json::Content& value) {
  return json::read_json_content<std::optional<RunLanguageSlots>>(value);
}

// The result follows the field order in the description: "href" is 0, "docLocation" is 5 and an
// unknown key gives 6. Moving a field there changes the indexes callers receive.
size_t match_hyperlink_info_field(std::string_view key) { return json::description_of<HyperlinkInfo>().match(key); }
// Here "ascii" is 0, "hint" is 8 and an unknown key gives 9.
size_t match_font_slot_name(std::string_view key) { return json::description_of<RunFontSlots>().match(key); }

void write_underline_spec(std::string& out, const UnderlineSpec& underline) { write_layout_json(underline, out); }
void write_hyperlink_field(std::string& out, const HyperlinkInfo& hyperlink) {
  // The key is fixed here, unlike in the border writer, which takes it from the caller.
  write_layout_member(out, "hyperlink", hyperlink);
}
void write_run_font_slots(std::string& out, const RunFontSlots& slots) { write_layout_json(slots, out); }
void write_run_language_slots(std::string& out, const RunLanguageSlots& slots) { write_layout_json(slots, out); }

}  // namespace qmd::layout
