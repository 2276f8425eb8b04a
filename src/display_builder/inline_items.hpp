// What a line holds besides plain text: the leaders and underlines of tabs, pictures and shapes
// standing in the line, and the horizontal rules that text items stand for. The paragraph painter
// places the line and moves the pen; these draw at the pen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "build_input/paragraph_block.hpp"
#include "build_input/typeset_lines.hpp"
#include "display_builder/line_content.hpp"
#include "display_builder/page_paint_context.hpp"
#include "display_list/primitive.hpp"

namespace qmd::display_builder {

// A glyph leader's text holds at most this many copies of its glyph, and at most this many bytes:
// a long glyph would otherwise buy ten thousand times its size.
inline constexpr uint64_t kMaxLeaderCopies = 10000;
inline constexpr size_t kMaxLeaderBytes = 65536;

// The leader a tab stop names, drawn as a line under or through the tab's room.
enum class BuiltInLeader : uint8_t { none, dot, middle_dot, hyphen, underscore, heavy };
BuiltInLeader built_in_leader(std::string_view name);

// How many copies of a glyph of `glyph_bytes` bytes a leader writes: `count` when given, else as
// many as `advance` fits in the tab's room (at least one), within both ceilings.
uint64_t leader_copies(std::optional<uint64_t> count, double tab_advance, double advance, size_t glyph_bytes);

// Where the line of the items stands.
struct InlineLine {
  const build_input::LineIn* line = nullptr;
  double top = 0;
  double baseline = 0;
};

// One fragment's painter of these items. Every tab and picture run of the paragraph is drawn at
// most once in a fragment, as a sound measure places it: one that a measure places again only
// takes its room, so that a long glyph, picture source or inline shape cannot be bought over and
// over by repeating a line.
class InlineItemPainter {
 public:
  // `origin_x` is the fragment's x; `left_edge` the start of the room a rule is aligned in.
  InlineItemPainter(const build_input::ParagraphBlockIn& block, LineContentBuilder& lines,
                    const PagePaintContext& context, double origin_x, double left_edge);

  // The tab's leader and underline over its advance from the pen.
  void paint_tab(std::vector<display::Primitive>& primitives, const LineItem& item, double pen_x, double baseline);

  // An inline picture, or the shape its run carries, at the pen; gives how far the pen moves.
  double paint_image(std::vector<display::Primitive>& primitives, const LineItem& item, double pen_x,
                     const InlineLine& line);

  // For a text item standing for a horizontal rule: draws the rule (none for a hidden run) and
  // gives the pen its text starts from; none for any other item.
  struct RuleStand {
    double pen_x = 0;
    bool hidden = false;  // the text then takes no room
  };
  std::optional<RuleStand> paint_rule(std::vector<display::Primitive>& primitives, const LineItem& item,
                                      double pen_x, const InlineLine& line);

 private:
  // False when the run was drawn before in this fragment; marks it drawn.
  bool first_draw(size_t run_index);
  // The leader named by the first stop past the pen, or none.
  BuiltInLeader leader_from_stops(double pen_x);

  const build_input::ParagraphBlockIn& block_;
  LineContentBuilder& lines_;
  const PagePaintContext& context_;
  double origin_x_;
  double left_edge_;
  // Run indices drawn: few (tabs and pictures), and a set costs what they cost, where a flag per
  // run would cost the paragraph's run count in every fragment of it.
  std::unordered_set<size_t> drawn_;
  std::vector<std::pair<double, BuiltInLeader>> stops_;  // stops that name a leader, by px, then list order
  bool stops_ready_ = false;
};

}  // namespace qmd::display_builder
