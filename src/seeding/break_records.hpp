// Page and column breaks are no segments of a paragraph: they are reported beside the segments,
// one record each, and story seeding places the breaks from these records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "json/value.hpp"
#include "seeding/field_seeding.hpp"
#include "seeding/paragraph_formatting.hpp"
#include "seeding/paragraph_items.hpp"
#include "seeding/seeded_segment.hpp"

namespace qmd::seeding {

// A number of segments as a story position; no paragraph holds 2^32 of them.
inline uint32_t segment_count(size_t n) { return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n); }

enum class BreakContext : uint8_t {
  // In a run, a hyperlink or a tracked change of the paragraph.
  plain,
  // Inside an inline content control, outside any field.
  content_control,
  // In a field's code or result, also inside a content control.
  field,
};

struct BreakRecord {
  // The number of the paragraph's segments before the break; a break inside a field or a
  // content control has the position of that field or control.
  uint32_t position = 0;
  BreakKind kind = BreakKind::page;
  BreakContext context = BreakContext::plain;
  std::optional<RevisionMark> revision;
  // For a break inside an inline content control: its position in the control's content in
  // UTF-16 units, after the position of each enclosing nested control, outermost first.
  std::optional<std::vector<uint32_t>> path;

  // Whether the break lies inside the embed at its position.
  bool inside_embed() const { return context == BreakContext::content_control; }
  // Nothing for a break in a field (it travels with the field's cached result and yields no
  // item of its own); else whether it lies in a content control.
  std::optional<bool> in_content_control() const {
    if (context == BreakContext::field) return std::nullopt;
    return context == BreakContext::content_control;
  }
  friend bool operator==(const BreakRecord&, const BreakRecord&) = default;
};

// Appends the break records of one item of paragraph content; `base` is the number of the
// paragraph's segments before the item. Paths are found only with `top_level` set.
void locate_content_breaks(const json::Value& item, uint32_t base, const StyleContext& context,
                           const FormattingKeyTable& table, std::vector<BreakRecord>& out, bool top_level);

// Appends the records of a run's breaks and returns the number of segments of its content.
uint32_t locate_run_breaks(const json::Value& run, uint32_t base, BreakContext context,
                           const std::optional<RevisionMark>& revision, const FormattingKeyTable& table,
                           std::vector<BreakRecord>& out);

// The paths of the breaks in an inline content control's content, and the number of page and
// column markers found there (the paths are trustworthy only when the two agree).
std::pair<std::vector<std::vector<uint32_t>>, size_t> control_break_paths(const json::Value& control,
                                                                          const FormattingKeyTable& table);

}  // namespace qmd::seeding
