// The state of one Markdown rendering, shared by the block, inline and HTML-island renderers
// (an internal header of the layer).
//
// Everything is written into `out`: the accepted text is the pieces set aside, then
// out[0, accepted - set_aside), and the top-level block being rendered grows past it until it is
// kept or cut away. A paragraph's inline text is written straight into `out`, its marks and line
// starts rewritten there; that of a heading, list item or table cell goes to `inline_text` first,
// since it is stripped or escaped once more as it is copied into `out`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "markdown/emphasis.hpp"
#include "markdown/markdown_render.hpp"
#include "structured/content.hpp"

namespace qmd::markdown {

// The lossy notes; each message is reported at most once per rendering.
enum class LossyNote : uint8_t {
  deep_heading,
  unresolved_list_marker,
  hidden_list_marker,
  literal_list_marker,
  field_result_blocks,
  hidden_text,
  unsafe_link,
  skipped_grid_columns,
  html_list_marker,
  count,
};

std::string_view lossy_note_message(LossyNote note);

struct RenderState {
  std::string out;
  size_t accepted = 0;  // bytes of the whole text, the pieces set aside included
  // Accepted text moved out of `out` at a block's end, each piece with at most a quarter of its
  // size spare, and their bytes. A drained export renders beside the editing document: one
  // buffer for the whole text, grown by doubling, held up to its size again in spare room (three
  // times it while it moved), and that was part of the call's peak. `take_text` puts the pieces
  // together.
  std::vector<std::string> set_aside;
  size_t set_aside_bytes = 0;
  std::string inline_text;
  // The marks of the inline text being written, written into it in place once it is complete.
  EmphasisTrack emphasis;
  // Room for the delimiters of a text whose marks are settled as it is written.
  EmphasisTrack::Delimiters delimiters;
  // Of the markers written so far, in order, held in chunks for the same reason: the result
  // takes them as they are.
  AnchorChunks anchors;
  uint32_t notes = 0;          // bit per LossyNote recorded so far
  uint32_t pending_notes = 0;  // those first recorded by the current top-level block
  uint64_t estimate = 0;       // lower bound of the bytes the current top-level block adds
  uint64_t limit = 0;
  bool skip_leading_space = false;
  // Of the inline text being written (render_inline_text clears them): whether it wrote a line
  // feed, which only a break writes (every other line end is escaped as a space), and whether it
  // holds a field or a content control, the only inlines that may carry blocks.
  bool line_feed_written = false;
  bool nested_inlines_seen = false;
  bool truncated = false;
  bool list_open = false;
  // While list_open: the column where the last list item's text starts. A list item is
  // indented at most three columns past it, so that no reader takes it for indented code.
  size_t list_content_column = 0;

  // Whether the current top-level block may still fit.
  bool within_limit() const { return accepted + estimate <= limit; }
  // The bytes written so far, the block being rendered included.
  size_t written() const { return set_aside_bytes + out.size(); }
  // Drops what the block being rendered wrote past the accepted text.
  void cut_to_accepted() { out.resize(accepted - set_aside_bytes); }
  // Takes everything written as accepted; sets `out` aside once it holds a piece's worth.
  void accept_written();
  // The whole text, each piece let go as soon as it is copied.
  std::string take_text();

  void record(LossyNote note) {
    const uint32_t bit = 1u << static_cast<unsigned>(note);
    if (notes & bit) return;
    notes |= bit;
    pending_notes |= bit;
  }

  // Whether the text fits in the estimate's room whatever its characters count as, past leading
  // space: its count is then the text's size less wide_white_space_surplus.
  bool fits_whole(std::string_view text) const {
    return !skip_leading_space && within_limit() && text.size() <= limit - (accepted + estimate);
  }

  // Adds the text's size to the estimate (white space counts 1 byte, and nothing while
  // skip_leading_space holds); gives whether the block may still fit.
  bool charge(std::string_view text);

  // Allocates the block's marker and writes "<!-- docx-export:{n} -->" to `into`. The anchor is
  // taken from `own` when given (the block's own, which its caller lets go), else copied.
  // With `line_end`, the line's "\n" goes with it.
  void block_marker(const structured::Block& block, std::string& into, structured::Anchor* own = nullptr,
                    bool line_end = false);

  static constexpr size_t kNoMarkerLine = ~size_t{0};
  // The line of the marker whose number is marker_line_index_, or none (block_marker's own),
  // with room for its line end.
  char marker_line_[64];
  size_t marker_line_size_ = 0;
  size_t marker_line_index_ = kNoMarkerLine;
};

// The blocks of the block-level field results among the inlines, in order, at any depth.
void collect_field_result_blocks(const std::vector<structured::Inline>& inlines,
                                 std::vector<const structured::Block*>& blocks, int depth);
bool has_field_result_blocks(const std::vector<structured::Inline>& inlines, int depth);

// The inlines as Markdown, appended to `into`.
void render_markdown_inlines(RenderState& state, const std::vector<structured::Inline>& inlines,
                             std::string& into, int depth);

// The tag of a tracked change: "del" for a deletion or a move's source, else "ins".
inline std::string_view revision_tag(structured::RevisionKind kind) {
  return kind == structured::RevisionKind::deletion || kind == structured::RevisionKind::move_from ? "del" : "ins";
}

// The attribute text of a tracked change's tag.
void append_revision_attributes(std::string& out, const structured::Revision& revision);

// The HTML islands: a table, blocks and inlines written as HTML into state.out.
void render_html_table(RenderState& state, const structured::TableData& table, int depth);
void render_html_blocks(RenderState& state, const std::vector<structured::Block>& blocks, int depth);
void render_html_blocks(RenderState& state, const std::vector<const structured::Block*>& blocks, int depth);
void render_html_inlines(RenderState& state, const std::vector<structured::Inline>& inlines, int depth);

}  // namespace qmd::markdown
