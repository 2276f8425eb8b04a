// Seeding's leaves on arbitrary JSON read through the order-keeping reader: every value as an
// inline item, a field, a picture, a chart, a shape, formatting and paragraph content, with the
// document's own records as the formatting key table. Each call must give a result, never fail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf16.hpp"
#include "json/content.hpp"
#include "json/script_text.hpp"
#include "json/value_writer.hpp"
#include "seeding/content_markers.hpp"
#include "seeding/drawing_payloads.hpp"
#include "seeding/field_seeding.hpp"
#include "seeding/inline_items.hpp"
#include "seeding/paragraph_formatting.hpp"
#include "seeding_input.hpp"
#include "registry.hpp"

namespace qmd::fuzz::seeding_items_fuzz {
namespace {

namespace json = qmd::json;
namespace seeding = qmd::seeding;
using qmd::fuzzing::member;

void check_segments(const std::vector<seeding::SeededSegment>& segments) {
  if (segments.size() > 1) std::abort();
  for (const auto& s : segments) {
    if (s.is_text() && s.length != qmd::utf16_length(s.text())) std::abort();
    if (!s.is_text() && s.length != 1) std::abort();
    for (const auto& a : s.attributes) {
      if (a.value.is_null()) std::abort();
    }
  }
  (void)seeding::segments_to_json(segments);
  (void)seeding::marks_keys(segments);
}

void seed_item(const json::Value& item, const seeding::SeededMarks& marks, const seeding::FormattingKeyTable& table,
               json::Array& entries) {
  auto segments = seeding::seed_inline_item(item, marks, "c", table);
  check_segments(segments);
  for (auto& s : segments) seeding::push_content_op(entries, std::move(s));
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto input = qmd::fuzzing::read_seeding_input(text);
  if (!input) return 0;
  const json::Value& v = input->value;
  const seeding::FormattingKeyTable& table = input->table;
  const seeding::StyleContext& context = input->context;

  const json::Value* style_id = member(v, "styleId");
  const std::optional<std::string_view> style =
      style_id != nullptr && style_id->is_string() ? std::optional<std::string_view>(style_id->as_string()) : std::nullopt;

  // Formatting: the value as run formatting, layered over and under its own members.
  const json::Value* formatting = member(v, "formatting");
  const auto merged = seeding::merge_run_formatting(formatting, &v);
  seeding::SeededMarks marks = seeding::run_marks(v, merged ? &*merged : nullptr, context.styles);
  const seeding::SeededMarks own = seeding::formatting_marks(&v);
  marks.insert(marks.end(), own.begin(), own.end());
  for (const auto& [key, value] : seeding::marks_to_attributes(marks)) {
    if (value.is_null()) std::abort();
  }
  (void)seeding::merge_object_shallow(formatting, &v);
  (void)seeding::merge_paragraph_formatting(formatting, &v);
  (void)seeding::merge_paragraph_formatting(&v, formatting);
  (void)seeding::style_formatting(context, style);
  (void)seeding::style_emphasis_equal(context, style, context.default_paragraph_style);

  // The value as an item, a field, a change and the drawing records; an array as content.
  json::Array entries;
  seed_item(v, marks, table, entries);
  const seeding::SeededField field = seeding::seed_field(v, merged ? &*merged : nullptr, table);
  if (field.payload.find("fieldData") == nullptr) std::abort();
  (void)seeding::seed_revision_mark(v);
  (void)seeding::seed_image_payload(v);
  (void)seeding::seed_chart_payload(v, table);
  (void)seeding::seed_shape_payload(v, table);
  (void)seeding::position_axis_payload(v);
  (void)seeding::drawing_marks(marks);
  std::vector<seeding::ContentMarker> markers;
  if (v.is_array()) {
    seeding::collect_content_markers(v.as_array(), markers);
    for (const json::Value& item : v.as_array()) {
      seed_item(item, marks, table, entries);
      seeding::collect_run_markers(item, markers);
    }
  } else if (const json::Value* content = member(v, "content"); content != nullptr && content->is_array()) {
    seeding::collect_content_markers(content->as_array(), markers);
    for (const json::Value& item : content->as_array()) seed_item(item, marks, table, entries);
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::seeding_items_fuzz
