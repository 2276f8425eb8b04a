/*
 * Turns one JSON paragraph into a SeededParagraph in a single pass over its content. Each item is
 * dispatched on its "type" and appends its segments to one shared list, while the loop carries the
 * state that later items depend on: the comment ranges still open, and the run records, which last
 * only until something drops them. Once an item's segments are in place, its breaks, element
 * anchors and segment count are taken from their position in that list. The pilcrow attributes
 * come last, since they need the finished segments, counts and records.
 */
#include "seeding/paragraph_seeding.hpp"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "json/script_text.hpp"
#include "seeding/field_seeding.hpp"
#include "seeding/inline_items.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/paragraph_attributes.hpp"
#include "seeding/paragraph_items.hpp"
#include "seeding/run_records.hpp"
#include "seeding/structured_fields.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

// With no `comment_id` the segments keep the ids they came with. A pointer to an empty optional
// still overwrites, so it clears them.
void append_with_comment(std::vector<SeededSegment>& out, std::vector<SeededSegment> more,
                const std::optional<std::string>* comment_id = nullptr) {
  for (SeededSegment& s : more) {
    if (comment_id != nullptr) s.comment_id = *comment_id;
    out.push_back(std::move(s));
  }
}

// A move is recorded as the matching insertion or deletion and told apart by "isMovePair":
// "moveFrom" gives a "deletion" mark with it true, a plain "deletion" the same mark with it false.
SeededMark tracked_mark(const Value& item, std::string_view type) {
  const bool insertion = type == "insertion" || type == "moveTo";
  const Value* info = member(item, "info");
  SeededMark mark{insertion ? "insertion" : "deletion", {}};
  mark.attributes.emplace_back("revisionId", copy_or_null(member(info, "id")));
  mark.attributes.emplace_back("author", copy_or_null(member(info, "author")));
  mark.attributes.emplace_back("date", copy_or_null(member(info, "date")));
  mark.attributes.emplace_back("isMovePair", type == "moveTo" || type == "moveFrom");
  return mark;
}

// Segments of a run's items before its first opaque drawing: where the drawing's name anchors.
uint32_t segments_before_opaque_drawing(const Value& run) {
  static const FormattingKeyTable kNoKeys;
  // Items are seeded here just to be counted, so marks, comment id and keys are left empty.
  // Without an opaque drawing the count covers the whole run.
  size_t n = 0;
  for (const Value& item : elements_of(member(run, "content"))) {
    if (is_string_equal(member(item, "type"), "opaqueDrawing")) break;
    n += seed_inline_item(item, {}, std::nullopt, kNoKeys).size();
  }
  return segment_count(n);
}

}  // namespace

SeededParagraph seed_paragraph(const Value& paragraph, const StyleContext& context, const FormattingKeyTable& table) {
  SeededParagraph out;
  const std::optional<Value> base = paragraph_style_runs(context, paragraph);
  const Value* base_formatting = base ? &*base : nullptr;

  // Ids in the order their ranges opened. The first one marks new segments: with 1 opened and then
  // 2, segments carry 1 until its end and 2 after that.
  std::vector<std::string> open_comments;
  // Nothing here means the records were dropped, by append_run_record or by an item below that
  // cannot keep them; they do not come back within the paragraph.
  std::optional<json::Array> run_records = json::Array();
  std::vector<uint32_t> segment_counts;
  std::vector<SeededSegment>& segments = out.segments;

  const std::span<const Value> content = elements_of(member(paragraph, "content"));
  // At most a record per item: the list is made at its size rather than grown run by run.
  run_records->reserve(content.size());
  for (size_t i = 0; i < content.size(); ++i) {
    const Value& item = content[i];
    const uint32_t s = segment_count(segments.size());
    const std::optional<std::string> comment_id =
        open_comments.empty() ? std::nullopt : std::optional<std::string>(open_comments.front());
    const std::string* type_text = string_of(member(item, "type"));
    const std::string_view type = type_text != nullptr ? std::string_view(*type_text) : std::string_view();
    bool keeps_records = false;

    if (type == "run") {
      std::vector<SeededSegment> run = seed_run_content(item, base_formatting, context.styles, comment_id, {}, table);
      // The record reads `run`, so it has to be made before the segments are moved out on the next
      // line.
      append_run_record(run_records, item, run, table);
      append_with_comment(segments, std::move(run));
      keeps_records = true;
    } else if (type == "hyperlink") {
      append_with_comment(segments, seed_hyperlink(item, base_formatting, context.styles, {}, table), &comment_id);
    } else if (type == "inlineSdt") {
      segments.push_back(make_embed_segment("sdt", inline_sdt_payload(item, base_formatting, context, table), {},
                                            std::nullopt, 2));
    } else if (type == "insertion" || type == "deletion" || type == "moveFrom" || type == "moveTo") {
      const SeededMarks marks{tracked_mark(item, type)};
      for (const Value& element : elements_of(member(item, "content"))) {
        if (is_string_equal(member(element, "type"), "run")) {
          append_with_comment(segments, seed_run_content(element, base_formatting, context.styles, comment_id, marks, table));
        } else {
          append_with_comment(segments, seed_hyperlink(element, base_formatting, context.styles, marks, table),
                     comment_id ? &comment_id : nullptr);
        }
      }
    } else if (type == "commentRangeStart" || type == "commentRangeEnd") {
      keeps_records = true;
      if (const Value* id = member(item, "id")) {
        std::string text = json::json_scalar_text(*id);
        if (type == "commentRangeEnd") {
          // Ids are compared as text. An end with no open start erases nothing, and a repeated
          // start is not added twice.
          std::erase(open_comments, text);
        } else if (std::find(open_comments.begin(), open_comments.end(), text) == open_comments.end()) {
          open_comments.push_back(std::move(text));
        }
      }
    } else if (type == "simpleField" || type == "complexField") {
      if (has_structured_result(item)) {
        append_with_comment(segments, seed_structured_field(item, i, base_formatting, context.styles, table));
      } else {
        SeededField field = seed_field(item, base_formatting, table);
        segments.push_back(make_embed_segment("field", std::move(field.payload), field.marks, std::nullopt, 1));
      }
    } else if (type == "mathEquation") {
      segments.push_back(make_embed_segment("math", equation_payload(item), {}, std::nullopt, 1));
    } else if (type == "rawXml" || type == "bookmarkStart" || type == "bookmarkEnd") {
      keeps_records = true;
    }
    if (!keeps_records) run_records.reset();

    locate_content_breaks(item, s, context, table, out.breaks, true);

    std::vector<std::string> names;
    collect_element_names(item, names);
    if (!names.empty()) {
      const uint32_t now = segment_count(segments.size());
      uint32_t index = now;
      bool in_control = false;
      if (type == "inlineSdt") {
        // The control is a single embed, pushed just above, so the last segment is the one the
        // names lie in.
        index = now - 1;
        in_control = true;
      } else if (type == "rawXml") {
        index = s;
      } else if (type == "run") {
        // With the run starting at segment 4 and two segments before its first opaque drawing,
        // every name of the run anchors at 6.
        index = s + segments_before_opaque_drawing(item);
      }
      for (std::string& name : names) out.anchors.push_back({std::move(name), index, in_control});
    }
    // One count per content item, zero included, so the counts line up with `content` by index.
    segment_counts.push_back(segment_count(segments.size()) - s);
  }

  out.pilcrow_attributes = pilcrow_attribute_entries(
      seed_paragraph_attributes(paragraph, context, segments, segment_counts, std::move(run_records)));
  return out;
}

}  // namespace qmd::seeding
