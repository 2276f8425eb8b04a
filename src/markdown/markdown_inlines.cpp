// Inlines as Markdown. Each inline's wrapping (tracked-change tags, the link, formatting marks)
// is known before its piece is rendered, so the opening half is written first, the piece is
// rendered straight after it into the same buffer, and the whole inline is cut away again when
// the piece turned out empty: no piece is copied or re-rendered whatever the nesting.
//
// The formatting marks of a text that stands outside any link or tracked change are not
// wrapped around it but noted in the state's emphasis track, so that runs sharing a mark
// share its delimiters (emphasis.hpp). Inside a link or a tracked change, whose brackets and
// tags are punctuation a delimiter can always lean on, a text still wraps its own marks.
#include <algorithm>
#include <optional>
#include <string>

#include "markdown/markdown_render.hpp"
#include "markdown/markdown_text.hpp"
#include "markdown/render_state.hpp"

namespace qmd::markdown {

using namespace qmd::structured;

namespace {

std::string_view mark_open(const FormattingMark& mark) {
  static constexpr std::string_view kOpen[] = {"**", "*", "<u>", "~~", "<sub>", "<sup>", ""};
  return kOpen[mark.index()];
}
std::string_view mark_close(const FormattingMark& mark) {
  static constexpr std::string_view kClose[] = {"**", "*", "</u>", "~~", "</sub>", "</sup>", ""};
  return kClose[mark.index()];
}
bool is_hidden(const FormattingMark& mark) { return std::holds_alternative<HiddenMark>(mark); }

// The ASCII white space that leading_white_space and trailing_white_space_start take.
bool is_ascii_blank(unsigned b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

// Leading white space, the marks around the core (the first mark innermost), trailing white
// space. Gives whether a hidden mark was applied.
bool append_marked_text(std::string& into, std::string_view text, const std::vector<FormattingMark>& marks) {
  const size_t core_start = leading_white_space(text);
  const size_t core_end = trailing_white_space_start(text);
  if (core_start >= core_end) {
    append_markdown_escaped(into, text);
    return false;
  }
  bool hidden = false;
  append_markdown_escaped(into, text.substr(0, core_start), false);
  for (auto m = marks.rbegin(); m != marks.rend(); ++m) into += mark_open(*m);
  // Split at white space, the escapes of the core and its neighbours read as the escape of the
  // whole; only a final "!" depends on where the text ends.
  append_markdown_escaped(into, text.substr(core_start, core_end - core_start), core_end == text.size());
  for (const auto& m : marks) {
    into += mark_close(m);
    hidden = hidden || is_hidden(m);
  }
  append_markdown_escaped(into, text.substr(core_end));
  return hidden;
}

void append_note_reference(std::string& into, const NoteReferenceInline& note) {
  into += note.note_kind == NoteKind::footnote ? "[^fn-" : "[^en-";
  append_note_label(into, note.note_id);
  into += ']';
}

// White space at a text's end as append_markdown_escaped writes it: as it stands, but for the
// line ends (which take one of these bytes), each written as a space. Most of it is one blank.
// With `surplus`, its wide_white_space_surplus is added to it.
void append_white_space(std::string& into, std::string_view blanks, size_t* surplus) {
  if (blanks.size() == 1 && blanks[0] == ' ') {
    into.push_back(' ');
    return;
  }
  if (surplus != nullptr && blanks.size() > 1) *surplus += wide_white_space_surplus(blanks);
  if (blanks.find_first_of("\n\r\xE2") != std::string_view::npos) {
    append_markdown_escaped(into, blanks);
  } else {
    into.append(blanks);
  }
}

void append_escaped_piece(std::string& into, std::string_view text, bool ends_the_text, size_t* surplus) {
  if (surplus != nullptr) {
    append_markdown_escaped_counting(into, text, ends_the_text, *surplus);
  } else {
    append_markdown_escaped(into, text, ends_the_text);
  }
}

// A text outside links and tracked changes: its leading and trailing white space stand outside
// every mark, and its core takes its marks, which stay open while the next text touches it.
// A text that surely fits is charged once it is written, with what the escape saw of it, instead
// of read once more beforehand.
void render_free_text(RenderState& state, std::string_view text, const std::optional<std::vector<FormattingMark>>& marks,
                      std::string& into) {
  if (text.empty()) return;
  size_t surplus = 0;
  size_t* const counted = state.fits_whole(text) ? &surplus : nullptr;
  if (counted == nullptr && !state.charge(text)) return;
  EmphasisTrack& emphasis = state.emphasis;
  if (!marks || marks->empty()) {
    emphasis.close_all(into.size());
    append_escaped_piece(into, text, true, counted);
    if (counted != nullptr) state.estimate += text.size() - surplus;
    return;
  }
  // Most texts start and end with an ASCII character that is not white space: judged here
  // without a call.
  const auto first = static_cast<unsigned char>(text.front()), last = static_cast<unsigned char>(text.back());
  const size_t core_start = first < 0x80 && !is_ascii_blank(first) ? 0 : leading_white_space(text);
  size_t core_end = text.size();
  if (last >= 0x80 || is_ascii_blank(last)) {
    // Or they end with one space after such a character.
    const unsigned before_last = text.size() > 1 ? static_cast<unsigned char>(text[text.size() - 2]) : 0x80u;
    core_end = last == ' ' && before_last < 0x80 && !is_ascii_blank(before_last) ? text.size() - 1
                                                                                  : trailing_white_space_start(text);
  }
  if (core_start >= core_end) {
    emphasis.close_all(into.size());
    append_escaped_piece(into, text, true, counted);
  } else {
    const char* const data = text.data();
    if (core_start > 0) {
      emphasis.close_all(into.size());
      append_white_space(into, std::string_view(data, core_start), counted);
    }
    if (std::any_of(marks->begin(), marks->end(), is_hidden)) state.record(LossyNote::hidden_text);
    const std::string_view core(data + core_start, core_end - core_start);
    EmphasisTrack::Delimiters& alone = state.delimiters;
    if (core_end < text.size() && data[core_end] == ' ' &&
        emphasis.settle_alone(into, *marks, core.front(), core.back(), alone)) {
      for (size_t k = 0; k < alone.count; ++k) into += alone.open[k];
      append_escaped_piece(into, core, false, counted);
      char closing[16];
      if (alone.count == 1 && core_end + 1 == text.size() && alone.close[0].size() < sizeof closing) {
        // One mark closed before the text's one trailing space: the two appended at once.
        const std::string_view form = alone.close[0];
        std::copy(form.begin(), form.end(), closing);
        closing[form.size()] = ' ';
        into.append(closing, form.size() + 1);
        if (counted != nullptr) state.estimate += text.size() - surplus;
        return;
      }
      for (size_t k = 0; k < alone.count; ++k) into += alone.close[k];
    } else {
      emphasis.change_to(into.size(), *marks);
      append_escaped_piece(into, core, core_end == text.size(), counted);
    }
    if (core_end < text.size()) {
      emphasis.close_all(into.size());
      if (core_end + 1 == text.size() && last == ' ') {
        into.push_back(' ');
      } else {
        append_white_space(into, std::string_view(data + core_end, text.size() - core_end), counted);
      }
    }
  }
  if (counted != nullptr) state.estimate += text.size() - surplus;
}

// Whether the inline leaves the marks of the text before it open: a nested list of inlines
// does (its texts decide), and so does one that writes nothing.
bool continues_marks(const Inline& item) {
  return structured::alternative_if<FieldInline>(item.content) != nullptr ||
         structured::alternative_if<ContentControlInline>(item.content) != nullptr ||
         structured::alternative_if<CommentReferenceInline>(item.content) != nullptr;
}

void render_inline(RenderState& state, const Inline& item, std::string& into, int depth) {
  const bool wrapped = item.link || !item.revisions.empty();
  if (const auto* text = std::get_if<TextInline>(&item.content); text && !wrapped) {
    render_free_text(state, text->text, item.marks, into);
    return;
  }
  // No mark opened before may run into a link or a tracked change, nor out of one.
  if (wrapped || !continues_marks(item)) state.emphasis.close_all(into.size());
  const size_t start = into.size();
  std::optional<std::string> destination;
  if (item.link) destination = safe_link_target(item.link->href);

  for (auto r = item.revisions.rbegin(); r != item.revisions.rend(); ++r) {
    into += '<';
    into += revision_tag(r->kind);
    append_revision_attributes(into, *r);
    into += '>';
  }
  if (destination) into += '[';
  const size_t piece_start = into.size();
  bool hidden = false;

  structured::visit_alternatives(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, TextInline>) {
          if (!state.charge(kind.text)) return;
          if (item.marks && !item.marks->empty()) {
            hidden = append_marked_text(into, kind.text, *item.marks);
          } else {
            append_markdown_escaped(into, kind.text);
          }
        } else if constexpr (std::is_same_v<K, TabInline>) {
          into += '\t';
        } else if constexpr (std::is_same_v<K, BreakInline>) {
          state.line_feed_written = true;
          static constexpr std::string_view kBreaks[] = {"\\\n", "<!-- docx-break: page -->",
                                                         "<!-- docx-break: column -->"};
          into += kBreaks[static_cast<size_t>(kind.break_type) % 3];
        } else if constexpr (std::is_same_v<K, NoteReferenceInline>) {
          append_note_reference(into, kind);
        } else if constexpr (std::is_same_v<K, FieldInline>) {
          state.nested_inlines_seen = true;
          if (const auto* result = std::get_if<InlineResult>(&kind.cached_result)) {
            render_markdown_inlines(state, result->inlines, into, depth + 1);
          }
        } else if constexpr (std::is_same_v<K, ImageInline>) {
          const std::string_view alt = kind.alt_text ? std::string_view(*kind.alt_text) : "image";
          if (!state.charge(alt)) return;
          into += "![";
          append_markdown_escaped(into, alt);
          into += "]()";
        } else if constexpr (std::is_same_v<K, ContentControlInline>) {
          state.nested_inlines_seen = true;
          render_markdown_inlines(state, kind.inlines, into, depth + 1);
        } else if constexpr (std::is_same_v<K, UnsupportedInline>) {
          into += "<!-- docx-unsupported: ";
          append_comment_safe(into, kind.element);
          into += " -->";
          if (kind.alt_text) append_markdown_escaped(into, *kind.alt_text);
        }
        // A comment reference writes nothing.
      },
      static_cast<const InlineKind::variant&>(item.content));

  if (into.size() == piece_start) {
    into.resize(start);
    state.emphasis.clamp(start);
    return;
  }
  if (wrapped) state.emphasis.close_all(into.size());
  if (hidden) state.record(LossyNote::hidden_text);
  if (item.link && !destination) state.record(LossyNote::unsafe_link);
  if (destination) {
    into += "](";
    for (char c : *destination) {
      if (c == '&') {
        into += "&amp;";
      } else {
        into += c;
      }
    }
    if (item.link->title) {
      into += " \"";
      append_link_title_escaped(into, *item.link->title);
      into += '"';
    }
    into += ')';
  }
  for (const auto& r : item.revisions) {
    into += "</";
    into += revision_tag(r.kind);
    into += '>';
  }
}

}  // namespace

void render_markdown_inlines(RenderState& state, const std::vector<Inline>& inlines, std::string& into, int depth) {
  if (depth > kMaxRenderDepth) return;
  for (const Inline& item : inlines) {
    if (!state.within_limit()) return;
    render_inline(state, item, into, depth);
  }
}

}  // namespace qmd::markdown
