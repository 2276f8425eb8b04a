/*
 * Turns the resident layout records into a JSON value and, for the builder, reads that value back
 * as its input. The path runs from encode_layout through encode_page to encode_fragment, whose
 * visitor puts the keys of the fragment's kind, and the caller's ResolvedLines choice travels down
 * it unchanged. Both entry points keep one order: parse the extras, check for room, put the parts,
 * normalise the numbers. encode_resident_value stops there, while encode_resident_layout goes on
 * to the reader and, for empty extras, converts the measured blocks straight from their records.
 * No mutable state outlives a call.
 */
#include "display_builder/resident_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <variant>

#include "display_builder/resident_measures.hpp"
#include "json/content.hpp"
#include "json/json_error.hpp"
#include "json/number_normalization.hpp"
#include "json/record.hpp"
#include "json/record_engine.hpp"
#include "layout_input/layout_envelope_json.hpp"
#include "layout_input/layout_options_json.hpp"
#include "layout_input/layout_result_json.hpp"
#include "layout_input/paragraph_block_json.hpp"
#include "layout_input/resolved_line.hpp"

namespace qmd::display_builder {

namespace {

using json::Array;
using json::Object;
using json::Value;

// An absent member leaves its key out altogether; a reader that needs an explicit null gets it
// elsewhere, from null_absent_spans or options_value. Numbers go in as floats here, and
// normalise_json_numbers later makes the integral ones integers, so 12.0 ends as 12.
void put_optional(Object& o, std::string_view key, const std::optional<double>& v) {
  if (v) o.put(std::string(key), Value::floating(*v));
}
void put_optional(Object& o, std::string_view key, const std::optional<bool>& v) {
  if (v) o.put(std::string(key), Value(*v));
}
void put_optional(Object& o, std::string_view key, const std::optional<uint64_t>& v) {
  if (v) o.put(std::string(key), Value(*v));
}
void put_optional(Object& o, std::string_view key, const std::optional<std::string>& v) {
  if (v) o.put(std::string(key), Value(*v));
}
// For members that are records themselves: their own JSON writer decides the keys inside, and this
// decides only whether the outer key appears.
template <class T>
void put_optional_record(Object& o, std::string_view key, const std::optional<T>& v) {
  if (v) o.put(std::string(key), json::to_json_value(*v));
}

// The id keeps its kind, so the number 7 and the text "7" stay different ids in the value.
Value block_id_value(const layout::FragmentBlockId& id) {
  if (const auto* number = std::get_if<double>(&id)) return Value::floating(*number);
  return Value(std::get<std::string_view>(id));
}

// The members shared by the fragment kinds. The position and size are put without a test, while
// the pm range appears only as far as it is known: a fragment may carry one end without the other.
void put_place(Object& o, std::string_view kind, const layout::FragmentPlace& at) {
  o.put("kind", Value(kind));
  o.put("blockId", block_id_value(at.block_id));
  o.put("x", Value::floating(at.x));
  o.put("y", Value::floating(at.y));
  o.put("width", Value::floating(at.width));
  put_optional(o, "pmStart", at.pm_start);
  put_optional(o, "pmEnd", at.pm_end);
  o.put("height", Value::floating(at.height));
}

void put_anchor(Object& o, const layout::AnchoredFragmentPlace& f) {
  put_optional(o, "isAnchored", f.is_anchored);
  put_optional(o, "zIndex", f.z_index);
}

// The shown lines of a paragraph fragment, from its block and line range.
Value resolved_lines_value(const layout::ParagraphFragment& f) {
  // A fragment without its block or its measure gives an empty array, not a missing key.
  Array lines;
  if (f.block && f.measure) {
    const uint64_t end = std::min<uint64_t>(f.to_line, f.measure->lines.size());
    // The test guards the unsigned subtraction: with from_line 7 and end 5 the difference would
    // wrap to a huge count and the reserve would fail. The loop below needs no such guard, as it
    // does not start.
    if (f.from_line < end) lines.reserve(static_cast<size_t>(end - f.from_line));
    for (uint64_t i = f.from_line; i < end; ++i) {
      lines.push_back(encode_resolved_line(layout::resolve_line(*f.block, f.measure->lines[i])));
    }
  }
  return Value(std::move(lines));
}

// The visitor over the fragment kinds. It holds a reference to the object being filled, so it must
// not outlive that object, and a kind that none of its overloads accepts fails to compile at the
// std::visit in encode_fragment.
struct FragmentKeys {
  Object& o;
  ResolvedLines lines;
  void operator()(const layout::ParagraphFragment& f) const {
    put_place(o, "paragraph", f);
    o.put("fromLine", Value(f.from_line));
    o.put("toLine", Value(f.to_line));
    put_optional(o, "carriedFromPrev", f.carried_from_prev);
    put_optional(o, "carriedToNext", f.carried_to_next);
    // Left out means no key at all, which differs from the empty array written for a fragment that
    // shows no lines.
    if (lines == ResolvedLines::written) o.put("resolvedLines", resolved_lines_value(f));
  }
  void operator()(const layout::TableFragment& f) const {
    put_place(o, "table", f);
    o.put("rowStart", Value(f.row_start));
    o.put("rowEnd", Value(f.row_end));
    put_optional(o, "isFloating", f.is_floating);
    put_optional(o, "carriedFromPrev", f.carried_from_prev);
    put_optional(o, "carriedToNext", f.carried_to_next);
    put_optional(o, "headerRowCount", f.header_row_count);
    put_optional(o, "clipTop", f.clip_top);
    put_optional(o, "clipBottom", f.clip_bottom);
  }
  void operator()(const layout::ImageFragment& f) const {
    put_place(o, "image", f);
    put_anchor(o, f);
  }
  // Shapes and charts differ only in the kind text, so a key added here reaches both.
  void drawing(std::string_view kind, const layout::DrawingFragmentPlace& f) const {
    put_place(o, kind, f);
    put_optional(o, "docStart", f.doc_start);
    put_optional(o, "docEnd", f.doc_end);
    put_anchor(o, f);
  }
  void operator()(const layout::ShapeFragment& f) const { drawing("shape", f); }
  void operator()(const layout::ChartFragment& f) const { drawing("chart", f); }
  // A text box writes its zIndex directly instead of through put_anchor, so it has isFloating but
  // no isAnchored.
  void operator()(const layout::TextBoxFragment& f) const {
    put_place(o, "textBox", f);
    put_optional(o, "isFloating", f.is_floating);
    put_optional(o, "zIndex", f.z_index);
  }
};

Value fragments_value(const std::vector<layout::LayoutFragment>& fragments, ResolvedLines lines) {
  Array out;
  out.reserve(fragments.size());
  for (const layout::LayoutFragment& f : fragments) out.push_back(encode_fragment(f, lines));
  return Value(std::move(out));
}

// A cell measure's spans are null when absent, in tables at any depth: the walk keeps its own
// stack, so a deep nesting costs no call depth.
void null_absent_spans(const layout::TableExtent& table, Value& written) {
  // Each entry pairs a table's record with the value written from it. The pointers lead into
  // arrays that the walk does not resize, so they stay good until popped.
  std::vector<std::pair<const layout::TableExtent*, Value*>> pending{{&table, &written}};
  while (!pending.empty()) {
    const auto [extent, value] = pending.back();
    pending.pop_back();
    Value* rows = value->as_object().find("rows");
    // Record and value are walked by the same index, so their lengths must agree; where they do
    // not, this table is left as written and the walk goes on with the next one pending.
    if (!rows || !rows->is_array() || rows->as_array().size() != extent->rows.size()) continue;
    for (size_t r = 0; r < extent->rows.size(); ++r) {
      Value* cells = rows->as_array()[r].as_object().find("cells");
      const auto& cell_extents = extent->rows[r].cells;
      if (!cells || !cells->is_array() || cells->as_array().size() != cell_extents.size()) continue;
      for (size_t c = 0; c < cell_extents.size(); ++c) {
        Object& cell = cells->as_array()[c].as_object();
        // Only a missing key is filled: a span already written, such as 2, keeps its value.
        if (!cell.find("colSpan")) cell.put("colSpan", Value());
        if (!cell.find("rowSpan")) cell.put("rowSpan", Value());
        // Looked up after the two puts above, because adding members to the cell may move those it
        // already has and leave an earlier pointer dangling.
        Value* blocks = cell.find("blocks");
        const auto& block_extents = cell_extents[c].blocks;
        if (!blocks || !blocks->is_array() || blocks->as_array().size() != block_extents.size()) continue;
        for (size_t b = 0; b < block_extents.size(); ++b) {
          // Other kinds of block hold no cells, so only nested tables are queued, each to be
          // handled by a later turn of the outer loop.
          if (const auto* inner = std::get_if<layout::TableExtent>(&block_extents[b])) {
            pending.emplace_back(inner, &blocks->as_array()[b]);
          }
        }
      }
    }
  }
}

// The bytes of the copies of the sections' column layouts that the pages repeat, each layout
// sized once however many pages hold it. Every other member of the value is the size of the
// records it comes from.
uint64_t repeated_column_bytes(const layout::LayoutResult& result) {
  constexpr uint64_t kMember = sizeof(json::ObjectMember);
  const layout::ColumnLayout* seen = nullptr;
  uint64_t size = 0;
  uint64_t total = 0;
  for (const layout::LayoutPage& page : result.pages) {
    // The same test as in encode_page, which writes no columns for a single column; the two must
    // change together or the sum no longer matches what is written.
    if (!page.columns || page.columns->count <= 1) continue;
    // Only the latest layout is remembered, by address. Pages holding A, A, B, A size A, then B,
    // then A again, while the total still counts four copies.
    if (page.columns.get() != seen) {
      seen = page.columns.get();
      const uint64_t definitions = seen->columns ? seen->columns->size() : 0;
      // Five members for the layout itself, then a value and two members for each column
      // definition: three definitions come to eleven members and three values.
      size = 5 * kMember + definitions * (sizeof(Value) + 2 * kMember);
    }
    total += size;
    // Tested after every addition, so an oversized sum stops at once, and a returned total is at
    // most PTRDIFF_MAX, which lets ensure_room_for_copies cast it to size_t without loss.
    if (total > static_cast<uint64_t>(PTRDIFF_MAX)) throw std::bad_alloc();
  }
  return total;
}

// A value too large to hold fails with std::bad_alloc before anything large is built: the
// repeated copies are asked for at once, then given back for the value to take piece by piece.
void ensure_room_for_copies(const layout::LayoutResult& result) {
  const uint64_t bytes = repeated_column_bytes(result);
  if (bytes == 0) return;
  // Nothing is stored in this block; operator new itself throws when the request cannot be met.
  void* room = ::operator new(static_cast<size_t>(bytes));
  ::operator delete(room);
}

// The blocks keep their order, and the measure goes through encode_block_extent rather than the
// plain writer so that absent cell spans come out null.
Value measured_value(const std::vector<layout::MeasuredBlock>& measured) {
  Array out;
  out.reserve(measured.size());
  for (const layout::MeasuredBlock& entry : measured) {
    Object o;
    o.put("block", json::to_json_value(entry.block));
    o.put("measure", encode_block_extent(entry.measure));
    out.emplace_back(std::move(o));
  }
  return Value(std::move(out));
}

// The options as the layout input writes them, with every absent member null but the restarts,
// which stay left out.
Value options_value(const layout::LayoutOptions& options) {
  // An optional member missing from this list stays left out when absent, so a new option that
  // must read as null needs its key added here.
  static constexpr std::string_view kNullWhenAbsent[] = {
      "contractVersion", "pageSize", "margins", "finalPageSize", "finalMargins",
      "columns", "pageGap", "defaultLineHeight", "headerContentHeights", "footerContentHeights",
      "titlePage", "evenAndOddHeaders", "footnoteReservedHeights", "bodyBreakType", "sections"};
  Value value = json::to_json_value(options);
  Object& o = value.as_object();
  for (const std::string_view key : kNullWhenAbsent) {
    if (!o.find(key)) o.put(std::string(key), Value());
  }
  return value;
}

// The display extras: one JSON object, whatever blanks stand around it.
Result<Object, std::string> parse_display_extras(std::string_view text) {
  auto parsed = json::parse_value(text);
  if (!parsed.ok()) return Err{std::string(messages::kParseDisplayExtras) + parsed.error().to_string()};
  Value value = std::move(parsed).value();
  if (!value.is_object()) {
    // Placed where the value began, as the reader places a refusal of a whole value.
    const size_t begin = text.find_first_not_of(" \t\n\r");
    // The offset is one past the first character that is not blank: for "  [1]" begin is 2 and 3
    // is passed on. Text holding nothing but blanks would give its end.
    json::ReadError error{json::messages::invalid_type(json::detail::unexpected_of(value), "a JSON object"),
                          json::position_of_offset(text, begin == std::string_view::npos ? text.size() : begin + 1)};
    return Err{std::string(messages::kParseDisplayExtras) + error.to_string()};
  }
  // Moved out of the local value, so large extras are not copied.
  return std::move(value.as_object());
}

}  // namespace

void normalise_json_numbers(Value& value) { json::normalize_integral_numbers(value); }

Value encode_size(const layout::Size& size) {
  Object o;
  o.put("w", Value::floating(size.w));
  o.put("h", Value::floating(size.h));
  return Value(std::move(o));
}

Value encode_block_extent(const layout::BlockExtent& extent) {
  Value value = json::to_json_value(extent);
  if (const auto* table = std::get_if<layout::TableExtent>(&extent)) null_absent_spans(*table, value);
  return value;
}

Value encode_page_margins(const layout::PageMargins& margins) { return json::to_json_value(margins); }

Value encode_fragment(const layout::LayoutFragment& fragment, ResolvedLines lines) {
  Object o;
  // The fragment type derives from its variant, and the cast hands std::visit that base.
  std::visit(FragmentKeys{o, lines}, static_cast<const layout::LayoutFragment::variant&>(fragment));
  return Value(std::move(o));
}

Value encode_resolved_line(const layout::ResolvedLine& line) {
  Array segments;
  segments.reserve(static_cast<size_t>(line.size()));
  // Both ends are inclusive, so first 3 and last 5 give segments 3, 4 and 5. Such a range cannot
  // itself express a line without segments, hence the separate test for an empty line.
  for (uint64_t i = line.first; !line.empty() && i <= line.last; ++i) {
    const layout::ResolvedSegment segment = line.segment(i);
    Object o;
    o.put("run", json::to_json_value(layout::segment_run(segment)));
    o.put("text", Value(layout::segment_text(segment)));
    segments.emplace_back(std::move(o));
  }
  Object o;
  o.put("segments", Value(std::move(segments)));
  return Value(std::move(o));
}

Value encode_page(const layout::LayoutPage& p, ResolvedLines lines) {
  Object o;
  o.put("number", Value(uint64_t{p.number}));
  o.put("fragments", fragments_value(p.fragments, lines));
  // A copy, since the record is only read. The signs of top and bottom are dropped, so a top of
  // -72 is written as 72; left and right pass unchanged.
  layout::PageMargins margins = p.margins;
  margins.top = std::fabs(margins.top);
  margins.bottom = std::fabs(margins.bottom);
  o.put("margins", encode_page_margins(margins));
  o.put("size", encode_size(p.size));
  const layout::PageExtras* extras = p.extras ? &*p.extras : nullptr;
  // Absent, zero and negative heights are all written the same way, as no key.
  if (p.footnote_reserved_height && *p.footnote_reserved_height > 0) {
    put_optional(o, "footnoteReservedHeight", p.footnote_reserved_height);
  }
  if (p.columns && p.columns->count > 1) o.put("columns", json::to_json_value(*p.columns));
  // Comparing the optional with true treats absent and false alike: the key appears only for a
  // filler page.
  if (p.parity_filler == true) o.put("parityFiller", Value(true));
  // Pages without extras end here. A key taken from the page itself must be put above this line,
  // or such pages would lose it.
  if (!extras) return Value(std::move(o));
  put_optional(o, "orientation", extras->orientation);
  put_optional(o, "sectionIndex", extras->section_index);
  put_optional_record(o, "headerFooterRefs", extras->header_footer_refs);
  put_optional_record(o, "footnoteIds", extras->footnote_ids);
  put_optional(o, "footnoteColumns", extras->footnote_columns);
  put_optional(o, "sectionId", extras->section_id);
  put_optional(o, "sectionPageIndex", extras->section_page_index);
  put_optional(o, "sectionPageNumber", extras->section_page_number);
  put_optional(o, "pageLabel", extras->page_label);
  put_optional_record(o, "pageNumbering", extras->page_numbering);
  put_optional(o, "headerDistance", extras->header_distance);
  put_optional(o, "footerDistance", extras->footer_distance);
  put_optional_record(o, "pageBorders", extras->page_borders);
  put_optional_record(o, "watermark", extras->watermark);
  put_optional(o, "verticalAlign", extras->vertical_align);
  put_optional_record(o, "noteAreas", extras->note_areas);
  return Value(std::move(o));
}

Value encode_layout(const layout::LayoutResult& result, ResolvedLines lines) {
  Object o;
  o.put("pageSize", encode_size(result.page_size));
  Array pages;
  pages.reserve(result.pages.size());
  for (const layout::LayoutPage& page : result.pages) pages.push_back(encode_page(page, lines));
  o.put("pages", Value(std::move(pages)));
  // Unlike a page's columns, these are written whenever present, even with a count of one.
  put_optional_record(o, "columns", result.columns);
  put_optional(o, "pageGap", result.page_gap);
  return Value(std::move(o));
}

Result<Value, std::string> encode_resident_value(const ResidentLayout& resident, std::string_view display_extras,
                                                 ResolvedLines lines) {
  QMD_TRY_ASSIGN(Object top, parse_display_extras(display_extras));
  // Comes before the first put of a record, so that running out of room is found before the
  // measured blocks and pages have been built.
  ensure_room_for_copies(resident.result);
  top.put("measured", measured_value(resident.measured));
  top.put("options", options_value(resident.options));
  top.put("layout", encode_layout(resident.result, lines));
  Value value(std::move(top));
  // Has to follow the last put, because a number added afterwards would stay a float.
  normalise_json_numbers(value);
  return value;
}

Result<build_input::BuildInputWire, std::string> encode_resident_layout(const ResidentLayout& resident,
                                                                        std::string_view display_extras,
                                                                        ResolvedLines lines) {
  QMD_TRY_ASSIGN(Object top, parse_display_extras(display_extras));
  // Any key at all takes this road, even one such as "layout" that is then overwritten. The object
  // parsed above serves only for this test here, and encode_resident_value parses the text again.
  if (!top.empty()) {
    QMD_TRY_ASSIGN(Value value, encode_resident_value(resident, display_extras, lines));
    auto read = build_input::read_build_input(std::move(value));
    if (!read.ok()) return Err{std::string(messages::kParseResident) + read.error().to_string()};
    return std::move(read).value();
  }
  // Without extras the value holds "layout", "measured" and "options", read in that order, and
  // only the first two can be refused: the pages go through the value, and the measured blocks,
  // most of the layout, are made from their records (through the value only where that could
  // read otherwise), their refusal reported only when the pages were read.
  ensure_room_for_copies(resident.result);
  // The parsed object is empty at this point and becomes the container for the two parts.
  top.put("options", options_value(resident.options));
  top.put("layout", encode_layout(resident.result, lines));
  Value value(std::move(top));
  normalise_json_numbers(value);
  // The value has no "measured" key on this road; that member of the result is filled from the
  // records below.
  auto read = build_input::read_build_input(std::move(value));
  if (!read.ok()) return Err{std::string(messages::kParseResident) + read.error().to_string()};
  auto measured = measured_blocks_from_records(resident.measured);
  if (!measured.ok()) return Err{std::string(messages::kParseResident) + measured.error().to_string()};
  // Set last, once neither side can be refused, so a caller does not get an input with pages but
  // no measured blocks.
  read->measured = std::move(measured).value();
  return std::move(read).value();
}

}  // namespace qmd::display_builder
