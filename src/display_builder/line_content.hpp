// The content of one measured line as painted items in visual order, each with its advance. A
// line that carries its shaping (bidi slices, cluster advances or run advances) is only ordered
// and placed; any other line is estimated: its text widths shared out by character counts and
// scaled to the measured width, its levels resolved here and reordered item by item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "build_input/paragraph_block.hpp"
#include "build_input/typeset_lines.hpp"
#include "build_input/utf16_text.hpp"
#include "display_builder/page_paint_context.hpp"

namespace qmd::display_builder {

enum class LineItemKind : uint8_t { text, tab, image, line_break };

struct LineItem {
  LineItemKind kind = LineItemKind::text;
  uint8_t level = 0;
  bool measured = false;
  bool alone_on_line = false;  // an image that is the line's only content
  std::string_view text;
  const build_input::RunPropertiesIn* run = nullptr;  // text, field and tab items
  const build_input::FieldRunIn* field = nullptr;
  const build_input::ImageRunIn* image = nullptr;
  std::optional<int64_t> pm_start;
  std::optional<int64_t> pm_end;
  std::optional<uint64_t> logical_order;
  uint64_t start_char = 0;
  uint64_t end_char = 0;
  double advance = 0;
  size_t run_index = 0;  // tab and image items: the run they stand for
};

// What the paragraph painter decides once for all lines of a fragment and the line content reads.
struct LineSetting {
  uint8_t paragraph_level = 0;
  double default_size_pt = 11;
  // For the width of a horizontal rule: the fragment's width less the physical indents.
  double rule_room = 0;
};

// The width a text is estimated at from its character count and formatting, in px.
double estimate_text_width(std::string_view text, const build_input::RunPropertiesIn& run, double default_size_pt);

// The characters of `text`: its code points, a byte outside well-formed UTF-8 counting one.
size_t character_count(std::string_view text);

// Cuts an estimated piece into items of one level each, sharing `width` among them by their
// characters (spaces first by `per_space` on a justified line); advances `position` in `levels` by
// the piece's characters. At least one item is appended.
void split_level_runs(std::vector<LineItem>& items, std::string_view text, const build_input::RunPropertiesIn& run,
                      std::optional<int64_t> pm_start, std::optional<int64_t> pm_end, double width, double per_space,
                      std::span<const uint8_t> levels, size_t& position, uint8_t default_level,
                      const build_input::FieldRunIn* field);

// Reverses, from the highest level down to the lowest odd one, every stretch of items at that
// level or above. Levels of 127 and above count as 0.
void reorder_by_levels(std::vector<LineItem>& items);

// "PAGE" is the page's label or number, "NUMPAGES" the page count, any other field its fallback.
std::string_view field_display_text(const build_input::FieldRunIn& field, const PagePaintContext& page,
                                    const std::string& page_number, const std::string& page_count);

// The field's width on this page, and its fallback width, when the header or footer measured it.
struct FieldPageWidth {
  double width = 0;
  double fallback = 0;
};
std::optional<FieldPageWidth> field_page_width(const build_input::FieldRunIn& field, const PagePaintContext& page);

struct LineContent {
  bool estimated = false;
  double content_width = 0;
  double estimated_text_width = 0;  // estimated lines only
  size_t spaces = 0;                // estimated lines only: U+0020 in the line's texts
  double text_room = 0;             // estimated lines only: what the estimated texts are scaled to
};

// Builds one line after another of one fragment; its working lists are reused from line to line,
// and a long run's text is indexed once for all the lines that cut it. Lines of a sound measure
// share out the paragraph's runs and text; a measure whose lines or entries take the same text
// over and over could make a fragment cost (and draw) the text many times over, so the text a
// fragment may take is bounded by a multiple of the paragraph's own, and what lies past that bound
// is not drawn.
class LineContentBuilder {
 public:
  LineContentBuilder(const build_input::ParagraphBlockIn& block, const PagePaintContext& page,
                     const LineSetting& setting);

  // The line's content width and, for a measured line, its items in visual order.
  LineContent prepare(const build_input::LineIn& line);
  // The items of an estimated line, once the justification's extra per space is known.
  void finish(const LineContent& content, double per_space);

  std::span<const LineItem> items() const { return items_; }

  // The position of the line's first line break that has one.
  std::optional<int64_t> first_line_break(const build_input::LineIn& line);

  // Takes `amount` from what the fragment may still cost; false, taking nothing, once it is spent.
  bool charge(uint64_t amount);

  // The horizontal rule a text item stands for: the one with the item's positions.
  const layout::HorizontalRule* rule_of(const LineItem& item) const;
  // A rule's width on the paragraph's room, between 0 and that room.
  double rule_width(const layout::HorizontalRule& rule) const;
  double rule_room() const { return setting_.rule_room; }
  // Whether a rule at `rule_start` stands alone on the line: every other piece has its position
  // or is text that is empty or hidden.
  bool rule_alone(const build_input::LineIn& line, int64_t rule_start);

 private:
  struct Piece {
    LineItemKind kind = LineItemKind::text;
    const build_input::RunIn* run = nullptr;
    const build_input::RunPropertiesIn* properties = nullptr;
    const build_input::FieldRunIn* field = nullptr;
    size_t run_index = 0;
    std::string_view text;
    std::optional<int64_t> pm_start;
    std::optional<int64_t> pm_end;
    double width = 0;              // estimated text width, or the fixed width of the others
    bool joins_levels = false;     // text and field pieces take part in the levels
    bool floating = false;
    bool justifies = false;        // estimated and scaled; its spaces take the justification's extra
  };

  struct RunText {
    std::string_view slice;
    uint64_t units = 0;
  };
  RunText run_text(size_t run_index, std::string_view text, uint64_t start, uint64_t end);
  // The part of text run `r` the line takes, with its positions.
  struct TextPiece {
    std::string_view text;
    std::optional<int64_t> pm_start;
    std::optional<int64_t> pm_end;
  };
  TextPiece text_piece(const build_input::LineIn& line, size_t r, const build_input::TextRunIn& run);
  void measured_items(std::span<const build_input::LinePiece> pieces);
  void estimated_pieces(const build_input::LineIn& line, LineContent& content);
  // The rule with both positions, else the first with the start alone.
  const layout::HorizontalRule* rule_at(std::optional<int64_t> pm_start, std::optional<int64_t> pm_end) const;

  const build_input::ParagraphBlockIn& block_;
  const PagePaintContext& page_;
  LineSetting setting_;
  std::string page_number_;
  std::string page_count_;
  struct RuleKey {
    int64_t start;
    double end;  // one that is not a number sorts last and matches no item
    size_t index;
  };
  std::vector<RuleKey> rules_;  // by start, then end, then list order
  std::unordered_map<size_t, build_input::Utf16Text> long_texts_;
  std::vector<build_input::LinePiece> measured_;
  std::vector<Piece> pieces_;
  std::vector<LineItem> items_;
  std::string joined_;
  std::vector<uint8_t> levels_;
  uint64_t budget_ = 0;
};

}  // namespace qmd::display_builder
