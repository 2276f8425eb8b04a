// Tables that pipe syntax cannot carry, written as HTML: everything inside such a table, however
// deep, is HTML, and every block in it still carries its marker comment. Inlines are wrapped as
// in Markdown: the opening half first, the piece after it, all cut away when the piece is empty.
#include <optional>
#include <string>

#include "markdown/markdown_render.hpp"
#include "markdown/markdown_text.hpp"
#include "markdown/render_state.hpp"

namespace qmd::markdown {

using namespace qmd::structured;

namespace {

// The table is read by the variant's index, so its order must follow the alternatives of
// FormattingMark, as the tables of mark_open and mark_close do. Both callers skip hidden marks
// first, since an empty name would leave a bare pair of angle brackets.
std::string_view mark_tag(const FormattingMark& mark) {
  static constexpr std::string_view kTags[] = {"strong", "em", "u", "s", "sub", "sup", ""};
  return kTags[mark.index()];
}

// Opens the revisions, then the link, then the marks, writes the piece, and closes in the opposite
// order, so the elements nest properly. With a link and the marks strong and em, a text comes out
// as a, em, strong, the text, then strong, em and a closed.
void render_html_inline(RenderState& state, const Inline& item, int depth) {
  std::string& out = state.out;
  const size_t start = out.size();
  std::optional<std::string> destination;
  // Stays empty without a link and also when safe_link_target gives no target; in the second case
  // the text is still written, only without its anchor.
  if (item.link) destination = safe_link_target(item.link->href);

  // Walked backwards so that the first revision ends up innermost; the closing loop at the end
  // walks forwards to match.
  for (auto r = item.revisions.rbegin(); r != item.revisions.rend(); ++r) {
    out += '<';
    out += revision_tag(r->kind);
    append_revision_attributes(out, *r);
    out += '>';
  }
  if (destination) {
    out += "<a href=\"";
    append_html_attribute_escaped(out, *destination);
    out += '"';
    if (item.link->title) {
      out += " title=\"";
      append_html_attribute_escaped(out, *item.link->title);
      out += '"';
    }
    out += '>';
  }
  const auto* text = std::get_if<TextInline>(&item.content);
  // Only a text takes its marks. For any other kind the pointer stays null, and both the opening
  // and the closing loop are skipped.
  const std::vector<FormattingMark>* marks = text && item.marks ? &*item.marks : nullptr;
  bool hidden = false;
  if (marks) {
    for (auto m = marks->rbegin(); m != marks->rend(); ++m) {
      if (std::holds_alternative<HiddenMark>(*m)) {
        // Only remembered here, because the piece may still turn out empty and the inline be cut
        // away.
        hidden = true;
        continue;
      }
      out += '<';
      out += mark_tag(*m);
      out += '>';
    }
  }
  // Everything from start to here is opening tags. If the buffer has not grown past this point
  // after the visit, the inline wrote nothing of its own.
  const size_t piece_start = out.size();

  structured::visit_alternatives(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, TextInline>) {
          // When the charge is refused nothing is appended, so the opening tags written above are
          // taken back below.
          if (state.charge(kind.text)) append_html_escaped(out, kind.text);
        } else if constexpr (std::is_same_v<K, TabInline>) {
          out += '\t';
        } else if constexpr (std::is_same_v<K, BreakInline>) {
          static constexpr std::string_view kBreaks[] = {"<br>", "<!-- docx-break: page -->",
                                                         "<!-- docx-break: column -->"};
          // The remainder keeps the index inside the three entries whatever value the enum holds.
          out += kBreaks[static_cast<size_t>(kind.break_type) % 3];
        } else if constexpr (std::is_same_v<K, NoteReferenceInline>) {
          out += kind.note_kind == NoteKind::footnote ? "<sup>[fn-" : "<sup>[en-";
          append_note_label(out, kind.note_id);  // letters, digits and "-": nothing to escape
          out += "]</sup>";
        } else if constexpr (std::is_same_v<K, FieldInline>) {
          // A result that is not inlines writes nothing here; results made of blocks are written
          // after the paragraph by render_html_field_results.
          if (const auto* result = std::get_if<InlineResult>(&kind.cached_result)) {
            render_html_inlines(state, result->inlines, depth + 1);
          }
        } else if constexpr (std::is_same_v<K, ImageInline>) {
          const std::string_view alt = kind.alt_text ? std::string_view(*kind.alt_text) : "image";
          // Leaves only the lambda: the empty-piece check after the visit still runs and removes
          // the opening tags.
          if (!state.charge(alt)) return;
          out += "<img alt=\"";
          append_html_attribute_escaped(out, alt);
          out += "\">";
        } else if constexpr (std::is_same_v<K, ContentControlInline>) {
          render_html_inlines(state, kind.inlines, depth + 1);
        } else if constexpr (std::is_same_v<K, UnsupportedInline>) {
          out += "<!-- docx-unsupported: ";
          append_comment_safe(out, kind.element);
          out += " -->";
          if (kind.alt_text) append_html_escaped(out, *kind.alt_text);
        }
      },
      static_cast<const InlineKind::variant&>(item.content));

  // Also reached by a comment reference, which matches no branch above, and by a field or content
  // control whose inlines were all cut away themselves.
  if (out.size() == piece_start) {
    out.resize(start);
    return;
  }
  if (marks) {
    for (const auto& m : *marks) {
      if (std::holds_alternative<HiddenMark>(m)) continue;
      out += "</";
      out += mark_tag(m);
      out += '>';
    }
  }
  // Noted only past the empty check, so an inline that left no output reports no loss of its own.
  if (hidden) state.record(LossyNote::hidden_text);
  if (item.link && !destination) state.record(LossyNote::unsafe_link);
  if (destination) out += "</a>";
  for (const auto& r : item.revisions) {
    out += "</";
    out += revision_tag(r.kind);
    out += '>';
  }
}

// Called once the paragraph or heading is closed, because HTML ends an open p element where
// another block such as a table or p starts.
void render_html_field_results(RenderState& state, const std::vector<Inline>& inlines, int depth) {
  std::vector<const Block*> found;
  collect_field_result_blocks(inlines, found, depth + 1);
  if (found.empty()) return;
  state.record(LossyNote::field_result_blocks);
  render_html_blocks(state, found, depth + 1);
}

void render_html_block(RenderState& state, const Block& block, int depth) {
  std::string& out = state.out;
  state.block_marker(block, out);
  structured::visit_alternatives(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, ParagraphBlock>) {
          out += "<p>";
          render_html_inlines(state, kind.paragraph.inlines, depth + 1);
          out += "</p>";
          render_html_field_results(state, kind.paragraph.inlines, depth);
        } else if constexpr (std::is_same_v<K, HeadingBlock>) {
          // Levels count from 0 and HTML has six headings: level 0 gives h1, level 2 gives h3, and
          // 5 or anything above gives h6.
          const char level = static_cast<char>('1' + std::min<int>(kind.heading.outline_level, 5));
          out += "<h";
          out += level;
          out += '>';
          render_html_inlines(state, kind.paragraph.inlines, depth + 1);
          out += "</h";
          out += level;
          out += '>';
          render_html_field_results(state, kind.paragraph.inlines, depth);
        } else if constexpr (std::is_same_v<K, ListItemBlock>) {
          const auto& marker = kind.list.marker;
          out += "<p>";
          // The item becomes a plain p element, so its marker has to stand in the text; with none
          // to show, the loss is noted instead.
          if (!marker || marker->empty() || kind.list.marker_hidden) {
            state.record(LossyNote::html_list_marker);
          } else {
            append_html_escaped(out, *marker);
            out += ' ';
          }
          render_html_inlines(state, kind.paragraph.inlines, depth + 1);
          out += "</p>";
          render_html_field_results(state, kind.paragraph.inlines, depth);
        } else if constexpr (std::is_same_v<K, TableBlock>) {
          render_html_table(state, kind.table, depth + 1);
        } else if constexpr (std::is_same_v<K, ContentControlBlock>) {
          render_html_blocks(state, kind.blocks, depth + 1);
        } else if constexpr (std::is_same_v<K, SectionBreakBlock>) {
          out += "<!-- docx-section-break -->";
        } else if constexpr (std::is_same_v<K, BreakBlock>) {
          out += "<!-- docx-break -->";
        } else if constexpr (std::is_same_v<K, UnsupportedBlock>) {
          out += "<!-- docx-unsupported: ";
          append_comment_safe(out, kind.element);
          out += " -->";
        }
      },
      static_cast<const BlockBody::variant&>(block.body));
}

}  // namespace

// The limit is tested between inlines, never inside one, so an inline once begun still gets its
// closing tags.
void render_html_inlines(RenderState& state, const std::vector<Inline>& inlines, int depth) {
  if (depth > kMaxRenderDepth) return;
  for (const Inline& item : inlines) {
    if (!state.within_limit()) return;
    render_html_inline(state, item, depth);
  }
}

void render_html_blocks(RenderState& state, const std::vector<Block>& blocks, int depth) {
  if (depth > kMaxRenderDepth) return;
  for (const Block& block : blocks) {
    if (!state.within_limit()) return;
    render_html_block(state, block, depth);
  }
}

// The same walk for blocks held by pointer, as render_html_field_results collects them from inside
// the inlines.
void render_html_blocks(RenderState& state, const std::vector<const Block*>& blocks, int depth) {
  if (depth > kMaxRenderDepth) return;
  for (const Block* block : blocks) {
    if (!state.within_limit()) return;
    render_html_block(state, *block, depth);
  }
}

// Past the depth limit not even the table tags are written. Cells render their blocks one level
// deeper, which bounds tables nested in tables.
void render_html_table(RenderState& state, const TableData& table, int depth) {
  if (depth > kMaxRenderDepth) return;
  std::string& out = state.out;
  out += "<table>\n";
  for (const TableRow& row : table.rows) {
    // Breaks rather than returns, here and in the cell loop, so that the open row and table are
    // still closed when the limit is reached.
    if (!state.within_limit()) break;
    const std::string_view tag = row.header ? "th" : "td";
    out += "<tr>";
    for (const TableCell& cell : row.cells) {
      // A place covered by a rowspan takes no cell of its own in HTML: a cell with row_span 2
      // above one with row_span 0 gives a single element with rowspan 2.
      if (cell.row_span == 0) continue;
      if (!state.within_limit()) break;
      out += '<';
      out += tag;
      if (cell.grid_span > 1) {
        out += " colspan=\"";
        out += std::to_string(cell.grid_span);
        out += '"';
      }
      if (cell.row_span > 1) {
        out += " rowspan=\"";
        out += std::to_string(cell.row_span);
        out += '"';
      }
      out += '>';
      render_html_blocks(state, cell.blocks, depth + 1);
      out += "</";
      out += tag;
      out += '>';
    }
    out += "</tr>\n";
  }
  out += "</table>\n";
  // Columns a row skips before or after its cells get no filler, so with grid_before 1 the first
  // cell moves one column left. One note serves the whole table.
  for (const TableRow& row : table.rows) {
    if (row.grid_before != 0 || row.grid_after != 0) {
      state.record(LossyNote::skipped_grid_columns);
      break;
    }
  }
}

}  // namespace qmd::markdown
