#include "markdown/render_state.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "markdown/markdown_render.hpp"
#include "markdown/markdown_text.hpp"

namespace qmd::markdown {

using namespace qmd::structured;

std::string_view lossy_note_message(LossyNote note) {
  static constexpr std::array<std::string_view, static_cast<size_t>(LossyNote::count)> kMessages{
      "Heading levels deeper than 6 are rendered as level 6.",
      "Unresolved list markers are rendered as bullets.",
      "Hidden list markers are rendered as bullets.",
      "List markers Markdown cannot number are kept as literal text.",
      "Field results that span blocks are rendered after their paragraph.",
      "Hidden text is rendered as visible text.",
      "Link targets other than http, https, mailto and internal anchors are not linked.",
      "Skipped grid columns are not rendered in HTML tables.",
      "List markers without a rendered value are left out of HTML tables.",
  };
  return kMessages[static_cast<size_t>(note)];
}

namespace {

// The end of the run from `i` of characters that count their bytes past leading space: ASCII
// ones, and well-formed two-byte ones other than the two white spaces among them (U+0085,
// U+00A0), which most accented letters are. Eight bytes are looked at a time, and a word with
// any high bit set is finished character by character.
size_t counted_run_end(std::string_view text, size_t i) {
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  const size_t size = text.size();
  for (;;) {
    for (; size - i >= 8; i += 8) {
      uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      if (word & kHighs) break;
    }
    if (i == size) return size;
    // The last bytes as the word that ends with them, whose bytes before `i` are ASCII already.
    if (size - i < 8 && size >= 8) {
      uint64_t word;
      std::memcpy(&word, text.data() + size - 8, 8);
      if ((word & kHighs) == 0) return size;
    }
    const size_t stop = std::min(size, i + 8);
    while (i < stop) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b < 0x80) {
        ++i;
        continue;
      }
      if (b < 0xC2 || b > 0xDF || i + 1 >= size) return i;
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if ((next & 0xC0) != 0x80 || (b == 0xC2 && (next == 0x85 || next == 0xA0))) return i;
      i += 2;
    }
    if (i >= size) return size;
  }
}

}  // namespace

bool RenderState::charge(std::string_view text) {
  // A text that fits whatever its characters count, past leading space: every character counts
  // its bytes but the white space past ASCII, which counts one.
  if (fits_whole(text)) {
    estimate += text.size() - wide_white_space_surplus(text);
    return true;
  }
  size_t i = 0;
  while (i < text.size() && within_limit()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (!skip_leading_space) {
      // Past leading space such a run counts its bytes, so it is charged at once. A run past the
      // limit is charged byte by byte, up to the byte that first goes past it, as a count
      // character by character stops there as well.
      const size_t run = counted_run_end(text, i) - i;
      const uint64_t room = limit - (accepted + estimate);
      if (run != 0 && run <= room) {
        estimate += run;
        i += run;
        continue;
      }
      if (b < 0x80) {
        size_t ascii = i + 1;
        while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
        const uint64_t take = ascii - i <= room ? ascii - i : room + 1;
        estimate += take;
        i += static_cast<size_t>(take);
        continue;
      }
    }
    if (b < 0x80) {
      ++i;
      if (b == ' ' || (b >= '\t' && b <= '\r')) {
        if (!skip_leading_space) ++estimate;
      } else {
        skip_leading_space = false;
        ++estimate;
      }
      continue;
    }
    const size_t at = i;
    const char32_t c = next_char(text, i);
    if (is_white_space(c)) {
      if (!skip_leading_space) ++estimate;
    } else {
      // An ill-formed sequence is written as U+FFFD, never shorter than its bytes.
      skip_leading_space = false;
      estimate += i - at;
    }
  }
  return within_limit();
}

void RenderState::block_marker(const Block& block, std::string& into, Anchor* own, bool line_end) {
  // "<!-- ", the marker and " -->" put together in one buffer and appended at once. The line is
  // kept for the next marker, whose number is the last one's counted up in place; it is written
  // afresh when the anchors were cut back or the count gains a digit.
  static constexpr std::string_view kOpen = "<!-- docx-export:", kClose = " -->";
  constexpr size_t kMarkerStart = 5;
  static_assert(kOpen.size() + kMarkerRoom + kClose.size() + 1 <= sizeof(marker_line_));
  char* const line = marker_line_;
  if (marker_line_index_ != anchors.size()) {
    std::memcpy(line, kOpen.data(), kOpen.size());
    char* at = std::to_chars(line + kOpen.size(), line + kOpen.size() + kMarkerRoom, anchors.size()).ptr;
    std::memcpy(at, kClose.data(), kClose.size());
    marker_line_size_ = static_cast<size_t>(at - line) + kClose.size();
    marker_line_index_ = anchors.size();
  }
  const std::string_view marker(line + kMarkerStart, marker_line_size_ - kMarkerStart - kClose.size());
  // ASCII, so it counts its bytes.
  if (fits_whole(marker)) {
    estimate += marker.size();
  } else {
    charge(marker);
  }
  // The line end stands after the line's close, where the next marker's digits never reach.
  line[marker_line_size_] = '\n';
  into.append(line, marker_line_size_ + (line_end ? 1 : 0));
  if (own != nullptr) {
    anchors.push_back(std::move(*own));
  } else {
    anchors.push_back(block.anchor);
  }
  char* digit = line + marker_line_size_ - kClose.size();
  while (--digit >= line + kOpen.size() && *digit == '9') *digit = '0';
  if (digit < line + kOpen.size()) {
    marker_line_index_ = kNoMarkerLine;
  } else {
    ++*digit;
    ++marker_line_index_;
  }
}

void RenderState::accept_written() {
  accepted = written();
  // Large enough that the pieces are few, small beside a long text.
  constexpr size_t kPieceBytes = size_t{1} << 18;
  // A piece is set aside at the first block's end past kPieceBytes, so it overruns by one block:
  // room for a piece and a thirty-second holds most pieces with little spare room.
  constexpr size_t kPieceSlack = kPieceBytes / 32;
  constexpr size_t kPieceRoom = kPieceBytes + kPieceSlack;
  if (out.size() < kPieceBytes) {
    // A text long enough to need pieces takes its first piece's room while little of it is
    // written, so that the piece is moved aside as the later ones are.
    if (out.size() >= kPieceBytes / 8 && out.capacity() < kPieceRoom) out.reserve(kPieceRoom);
    return;
  }
  set_aside_bytes += out.size();
  // A piece is moved aside whole when it kept within its room, so its spare room is at most the
  // slack. One that a long block made grow by doubling is copied at its size instead, so that no
  // piece held to the walk's end keeps up to its size again in spare room.
  if (out.capacity() - out.size() <= kPieceSlack) {
    set_aside.push_back(std::move(out));
  } else {
    set_aside.emplace_back(out);
  }
  std::string().swap(out);
  out.reserve(kPieceRoom);
}

std::string RenderState::take_text() {
  if (set_aside.empty()) {
    // A text that took a piece's room and stayed much shorter gives the room back (one grown by
    // doubling never holds more than its size again).
    if (out.capacity() > 2 * out.size() + 64) out.shrink_to_fit();
    return std::move(out);
  }
  std::string text;
  text.reserve(written());
  for (std::string& piece : set_aside) {
    text += piece;
    std::string().swap(piece);
  }
  text += out;
  std::vector<std::string>().swap(set_aside);
  set_aside_bytes = 0;
  std::string().swap(out);
  return text;
}

void collect_field_result_blocks(const std::vector<Inline>& inlines, std::vector<const Block*>& blocks, int depth) {
  if (depth > kMaxRenderDepth) return;
  for (const Inline& item : inlines) {
    if (const auto* field = structured::alternative_if<FieldInline>(item.content)) {
      if (const auto* result = std::get_if<BlocksResult>(&field->cached_result)) {
        for (const Block& b : result->blocks) blocks.push_back(&b);
      } else if (const auto* inline_result = std::get_if<InlineResult>(&field->cached_result)) {
        collect_field_result_blocks(inline_result->inlines, blocks, depth + 1);
      }
    } else if (const auto* control = structured::alternative_if<ContentControlInline>(item.content)) {
      collect_field_result_blocks(control->inlines, blocks, depth + 1);
    }
  }
}

bool has_field_result_blocks(const std::vector<Inline>& inlines, int depth) {
  if (depth > kMaxRenderDepth) return false;
  for (const Inline& item : inlines) {
    if (const auto* field = structured::alternative_if<FieldInline>(item.content)) {
      if (const auto* result = std::get_if<BlocksResult>(&field->cached_result)) {
        if (!result->blocks.empty()) return true;
      } else if (const auto* inline_result = std::get_if<InlineResult>(&field->cached_result)) {
        if (has_field_result_blocks(inline_result->inlines, depth + 1)) return true;
      }
    } else if (const auto* control = structured::alternative_if<ContentControlInline>(item.content)) {
      if (has_field_result_blocks(control->inlines, depth + 1)) return true;
    }
  }
  return false;
}

void append_revision_attributes(std::string& out, const Revision& revision) {
  if (revision.kind == RevisionKind::move_from) out += " data-move=\"from\"";
  if (revision.kind == RevisionKind::move_to) out += " data-move=\"to\"";
  if (revision.author) {
    out += " data-author=\"";
    append_html_attribute_escaped(out, *revision.author);
    out += '"';
  }
  if (revision.date) {
    out += " data-date=\"";
    append_html_attribute_escaped(out, *revision.date);
    out += '"';
  }
}

}  // namespace qmd::markdown
