// Small records that travel inside primitives: comment display data with its replies, the glyphs
// of a tab leader, the source slice a primitive stands for, a chart's accessible label, and clip
// groups with their rectangles (the rectangle is also the `paintClip` of text primitives).
// The larger records' comparisons are compiled once, in their codec's source; they stay
// aggregates, which the tests build by their members' order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/special_members.hpp"
#include "display_list/display_number.hpp"

namespace qmd::display {

struct CommentReplyMetadata {
  std::optional<std::string> authorName;
  std::optional<std::string> date;
  std::optional<std::string> text;
  friend bool operator==(const CommentReplyMetadata&, const CommentReplyMetadata&) = default;
};

// `replyCount` may exceed the length of `replies`: the builder lists only the first replies.
struct CommentMetadata {
  std::optional<std::string> status;
  std::optional<std::string> authorId;
  std::optional<uint64_t> paletteIndex;
  std::optional<std::string> color;
  std::optional<bool> selected;
  std::optional<std::string> authorName;
  std::optional<std::string> date;
  std::optional<std::string> text;
  std::optional<uint64_t> replyCount;
  std::vector<CommentReplyMetadata> replies;
  QMD_COMPARISON_DECLARED(CommentMetadata);
};

struct LeaderGlyphMetadata {
  std::optional<std::string> glyph;
  std::optional<uint64_t> count;
  OptionalNumber x;
  OptionalNumber baselineY;
  OptionalNumber advance;
  OptionalNumber width;
  std::optional<std::string> font;
  std::optional<uint32_t> fontId;
  OptionalNumber size;
  std::optional<std::string> color;
  std::optional<bool> rtl;
  friend bool operator==(const LeaderGlyphMetadata&, const LeaderGlyphMetadata&) = default;
};

struct HighlightSliceMetadata {
  std::optional<uint64_t> sourceStart;
  std::optional<uint64_t> sourceEnd;
  OptionalNumber ascent;
  OptionalNumber descent;
  std::optional<bool> includesTrailingWhitespace;
  friend bool operator==(const HighlightSliceMetadata&, const HighlightSliceMetadata&) = default;
};

// The field of a `HighlightSliceMetadata` key in declaration order, by exact bytes; 5 for any
// other key, whose entry the reader skips.
size_t match_highlight_slice_field(std::string_view key);

struct ChartA11yAttrs {
  std::string label;
  friend bool operator==(const ChartA11yAttrs&, const ChartA11yAttrs&) = default;
};

struct ClipRect {
  OptionalNumber x, y, w, h;
  friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

struct ClipGroupMetadata {
  std::optional<std::string> id;  // a table cell's group is "clip-{table}-r{row}-c{column}"
  std::optional<ClipRect> clip;
  OptionalNumber opacity;
  friend bool operator==(const ClipGroupMetadata&, const ClipGroupMetadata&) = default;
};

}  // namespace qmd::display
