/*
 * Turns short JSON texts into the typed inputs of the painters, and painted primitives back into
 * text that a test can compare. On the way in, read_input parses, normalizes and reads a value,
 * and run_properties and Paint::run build on it. On the way out, written and pick turn primitives
 * into full JSON or chosen keys, with joined and pick_all handling whole lists. A rectangle
 * painter stands in for the paragraph painter where only placement matters. The read_input
 * template is defined here, so the instantiations at the end decide which types other test sources
 * can read.
 */
#include "paint_fixtures.hpp"

#include "build_input/measured_blocks_json.hpp"
#include "build_input/page_furniture_json.hpp"
#include "build_input/page_records_json.hpp"
#include "build_input/paragraph_block_json.hpp"
#include "build_input/paragraph_parts_json.hpp"
#include "build_input/run_records_json.hpp"
#include "build_input/table_records_json.hpp"
#include "build_input/typeset_lines_json.hpp"
#include "display_list/primitive_json.hpp"
#include "json/number_normalization.hpp"
#include "json/record.hpp"
#include "json/value_writer.hpp"

namespace qmd::display_builder::testing {

// Bad text is reported with EXPECT, since gtest's fatal ASSERT cannot be used in a function that
// returns a value. The caller gets a default T and the test goes on, so later failures may only
// follow from the first.
template <class T>
T read_input(std::string_view text) {
  auto parsed = json::parse_value(text);
  EXPECT_TRUE(parsed.ok()) << text;
  json::Value v = parsed.ok() ? std::move(*parsed) : json::Value();
  // Must come before the typed read: tests build numbers with std::to_string, so a whole number
  // can arrive as 20.000000.
  json::normalize_integral_numbers(v);
  auto read = json::read_json_value<T>(std::move(v));
  EXPECT_TRUE(read.ok()) << text << ": " << (read.ok() ? "" : read.error().to_string());
  return read.ok() ? std::move(*read) : T{};
}

// Reads the properties by way of a full text run with empty text. The opening brace is replaced by
// the text key and a comma, so {"bold":true} becomes {"text":"","bold":true}. An empty object must
// be written exactly {}, or a stray comma is left behind, and an empty string makes substr throw.
build_input::RunPropertiesIn run_properties(const std::string& properties) {
  const std::string text = R"~({"text":"")~" + std::string(properties == "{}" ? "}" : "," + properties.substr(1));
  return read_input<build_input::TextRunIn>(text).properties;
}

// Paints a run at a fixed place: a line from 80 to 110 with its baseline at 100, starting at x 10.
// Whatever the caller set for these is overwritten in the local copy.
std::vector<display::Primitive> painted_in_line(TextRunItem item) {
  item.x = 10;
  item.baseline_y = 100;
  // An advance of 0 counts as not given, so a test cannot ask for a run of zero width here.
  if (item.advance == 0) item.advance = 40;
  item.line_top = 80;
  item.line_bottom = 110;
  std::vector<display::Primitive> out;
  paint_text_run(out, item);
  return out;
}

// Starts at index `from`, so a test can leave out primitives that were there before. A start past
// the end gives an empty list.
std::vector<std::string> written(const std::vector<display::Primitive>& primitives, size_t from) {
  std::vector<std::string> out;
  for (size_t i = from; i < primitives.size(); ++i) out.push_back(json::to_json_text(primitives[i]));
  return out;
}

// Each text ends with a newline, the last one too, so expected strings must end with one. An empty
// list gives an empty string.
std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += t + "\n";
  return out;
}

// Gives the keys in the order asked for, as in kind="rect" x=96. Values are JSON text, so strings
// keep their quotes. A key the primitive does not write shows as "-", which lets a test check that
// it is absent.
std::string pick(const display::Primitive& p, std::initializer_list<std::string_view> keys) {
  const json::Value v = json::to_json_value(p);
  std::string out;
  for (std::string_view key : keys) {
    const json::Value* found = v.is_object() ? v.as_object().find(key) : nullptr;
    if (!out.empty()) out += ' ';
    out += std::string(key) + "=" + (found ? json::value_to_text(*found) : "-");
  }
  return out;
}

std::vector<std::string> pick_all(const std::vector<display::Primitive>& primitives,
                                  std::initializer_list<std::string_view> keys) {
  std::vector<std::string> out;
  for (const display::Primitive& p : primitives) out.push_back(pick(p, keys));
  return out;
}

// Reads the JSON members afresh at each call, so a test can change one and run again. The
// paragraph's total height is 30 whatever the lines add up to, and the fragment's own box gives
// the painting position.
Painted Paint::run() const {
  const auto b = read_input<build_input::ParagraphBlockIn>(block);
  const auto m = read_input<build_input::ParagraphExtentIn>(R"({"lines":)" + lines + R"(,"totalHeight":30})");
  const auto f = read_input<build_input::ParagraphFragmentIn>(fragment);
  Painted out;
  paint_paragraph_fragment(out.primitives, f, b, m, context, previous, f.box.x, f.box.y, next, stamp_line_range);
  return out;
}

// Builds one line's JSON with fixed sizes. `extra` goes in just before the closing brace, so it
// must be empty or begin with a comma, as in ,"descent":4.
std::string line(int head_run, int head, int tail_run, int tail, const std::string& extra) {
  return R"({"headRun":)" + std::to_string(head_run) + R"(,"headChar":)" + std::to_string(head) + R"(,"tailRun":)" +
         std::to_string(tail_run) + R"(,"tailChar":)" + std::to_string(tail) +
         R"(,"width":50,"ascent":12,"lineHeight":16)" + extra + "}";
}

// Has the paragraph painter's full parameter list so that its address can be swapped in for it.
// Only the fragment's box is used; the separate x and y are ignored. It sets no groupId, so one
// seen in a note's output was added by the note painting.
void paragraph_as_rect(std::vector<display::Primitive>& primitives, const build_input::ParagraphFragmentIn& fragment,
                       const build_input::ParagraphBlockIn&, const build_input::ParagraphExtentIn&,
                       const PagePaintContext&, const build_input::ParaBordersIn*, double, double,
                       const build_input::ParaBordersIn*, bool) {
  display::RectPrimitive rect;
  rect.x = display::rounded_display_number(fragment.box.x);
  rect.y = display::rounded_display_number(fragment.box.y);
  rect.w = display::rounded_display_number(fragment.box.width);
  rect.h = display::rounded_display_number(fragment.box.height);
  primitives.push_back({display::OutOfLine<display::RectPrimitive>(std::move(rect)), {}});
}

// The inputs the suite reads.
template json::Value read_input<json::Value>(std::string_view);
// A type without a line here compiles in a test source but fails to link. To read a new type, add
// its instantiation below the template's definition and include the header with its JSON reader.
template display::Primitive read_input<display::Primitive>(std::string_view);
template build_input::BorderEdgeIn read_input<build_input::BorderEdgeIn>(std::string_view);
template build_input::HeadersFootersContentIn read_input<build_input::HeadersFootersContentIn>(std::string_view);
template build_input::HeadersFootersIn read_input<build_input::HeadersFootersIn>(std::string_view);
template build_input::HfVariantIn read_input<build_input::HfVariantIn>(std::string_view);
template build_input::NoteAreaIn read_input<build_input::NoteAreaIn>(std::string_view);
template build_input::NoteItemIn read_input<build_input::NoteItemIn>(std::string_view);
template build_input::PageBorderSpecIn read_input<build_input::PageBorderSpecIn>(std::string_view);
template build_input::PageBordersIn read_input<build_input::PageBordersIn>(std::string_view);
template build_input::PageIn read_input<build_input::PageIn>(std::string_view);
template build_input::ParaBordersIn read_input<build_input::ParaBordersIn>(std::string_view);
template build_input::ParagraphBlockIn read_input<build_input::ParagraphBlockIn>(std::string_view);
template build_input::ParagraphExtentIn read_input<build_input::ParagraphExtentIn>(std::string_view);
template build_input::ParagraphFragmentIn read_input<build_input::ParagraphFragmentIn>(std::string_view);
template build_input::TableBlockIn read_input<build_input::TableBlockIn>(std::string_view);
template build_input::TableExtentIn read_input<build_input::TableExtentIn>(std::string_view);
template build_input::TableFragmentIn read_input<build_input::TableFragmentIn>(std::string_view);
template build_input::TextRunIn read_input<build_input::TextRunIn>(std::string_view);
template build_input::WatermarkIn read_input<build_input::WatermarkIn>(std::string_view);
// The vector forms take a JSON array as the whole text, not an object.
template std::vector<build_input::BlockIn> read_input<std::vector<build_input::BlockIn>>(std::string_view);
template std::vector<build_input::MeasureIn> read_input<std::vector<build_input::MeasureIn>>(std::string_view);
template std::vector<build_input::SdtGroupIn> read_input<std::vector<build_input::SdtGroupIn>>(std::string_view);

}  // namespace qmd::display_builder::testing
