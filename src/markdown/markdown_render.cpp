#include "markdown/markdown_render.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "markdown/markdown_text.hpp"
#include "markdown/render_state.hpp"
#include "structured/content_json.hpp"
#include "structured/structured_io.hpp"

namespace qmd::markdown {

using namespace qmd::structured;

namespace {

// A view, not a C string: appended without its length counted each time.
constexpr std::string_view kBlockEnd = "\n\n";

constexpr std::string_view kTruncationNotice =
    "The Markdown stopped at its byte limit; content after this point is not included.";

// `own`: the block's anchor, which the marker may take (the caller lets the block go after).
void render_block(RenderState& state, const Block& block, const std::string* note_prefix, int depth,
                  Anchor* own = nullptr);

// The blocks of block-level field results, after the paragraph that holds them.
void render_field_result_blocks(RenderState& state, const std::vector<Inline>& inlines, int depth) {
  // Only a field or a content control holds any: most paragraphs have neither.
  if (std::none_of(inlines.begin(), inlines.end(), [](const Inline& item) {
        return structured::alternative_if<FieldInline>(item.content) != nullptr ||
               structured::alternative_if<ContentControlInline>(item.content) != nullptr;
      })) {
    return;
  }
  std::vector<const Block*> found;
  collect_field_result_blocks(inlines, found, depth + 1);
  if (found.empty()) return;
  state.record(LossyNote::field_result_blocks);
  for (const Block* b : found) {
    if (!state.within_limit()) return;
    render_block(state, *b, nullptr, depth + 1);
  }
}

// The inline text of a paragraph, heading or list item appended to `into`, its marks written in
// there.
void render_inline_text(RenderState& state, const ParagraphData& paragraph, bool skip_leading, int depth,
                        std::string& into) {
  state.emphasis.clear(into.size());
  state.line_feed_written = false;
  state.nested_inlines_seen = false;
  state.skip_leading_space = skip_leading;
  render_markdown_inlines(state, paragraph.inlines, into, depth + 1);
  state.skip_leading_space = false;
  if (state.emphasis.empty()) return;
  state.emphasis.close_all(into.size());
  state.emphasis.assemble_in_place(into);
}

// The inline text of a paragraph, heading or list item, in state.inline_text.
const std::string& render_paragraph_inlines(RenderState& state, const ParagraphData& paragraph, bool skip_leading,
                                            int depth) {
  state.inline_text.clear();
  render_inline_text(state, paragraph, skip_leading, depth, state.inline_text);
  return state.inline_text;
}

// Hard line breaks become "<br>", for a heading line or a table cell; any other line feed a space.
void append_one_line(std::string& out, std::string_view text) {
  // Most lines hold no line feed at all.
  if (text.find('\n') == std::string_view::npos) {
    out += text;
    return;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "<br>";
      ++i;
    } else if (text[i] == '\n') {
      out += ' ';
    } else {
      out += text[i];
    }
  }
}

// A cell's text: one line, and every "|" that an even number of backslashes (none included)
// precedes given one more, so that no cell can end early.
void append_pipe_cell(std::string& out, std::string_view text) {
  // Most cells hold neither.
  if (text.find('|') == std::string_view::npos && text.find('\n') == std::string_view::npos) {
    out += text;
    return;
  }
  size_t backslashes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "<br>";
      ++i;
      backslashes = 0;
      continue;
    }
    if (c == '|' && backslashes % 2 == 0) out += '\\';
    out += c == '\n' ? ' ' : c;
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
}

// Whether a line that starts with `c` may need its start protected.
bool may_start_block(char c) {
  return c == ' ' || c == '\t' || (c >= '0' && c <= '9') || c == '-' || c == '=' || c == '#' || c == '+';
}

bool is_markdown_number(std::string_view marker) {
  size_t digits = 0;
  while (digits < marker.size() && marker[digits] >= '0' && marker[digits] <= '9') ++digits;
  return digits >= 1 && digits <= 9 && marker.size() == digits + 1 &&
         (marker[digits] == '.' || marker[digits] == ')');
}

bool pipe_form_allowed(const TableData& table, int depth) {
  if (table.rows.empty()) return false;
  const size_t columns = table.rows.front().cells.size();
  for (const TableRow& row : table.rows) {
    if (row.grid_before != 0 || row.grid_after != 0 || row.cells.size() != columns) return false;
    for (const TableCell& cell : row.cells) {
      if (cell.grid_span != 1 || cell.row_span != 1 || cell.vertical_merge != VerticalMerge::none ||
          cell.blocks.size() > 1) {
        return false;
      }
      if (cell.blocks.empty()) continue;
      const auto* paragraph = std::get_if<ParagraphBlock>(&cell.blocks.front().body);
      if (!paragraph || has_field_result_blocks(paragraph->paragraph.inlines, depth + 1)) return false;
    }
  }
  return true;
}

void render_pipe_table(RenderState& state, const TableData& table, int depth) {
  std::string& out = state.out;
  for (size_t r = 0; r < table.rows.size(); ++r) {
    if (!state.within_limit()) break;
    out += '|';
    for (const TableCell& cell : table.rows[r].cells) {
      if (!state.within_limit()) break;
      out += ' ';
      if (!cell.blocks.empty()) {
        const Block& block = cell.blocks.front();
        state.block_marker(block, out);
        const auto& paragraph = std::get<ParagraphBlock>(block.body).paragraph;
        append_pipe_cell(out, render_paragraph_inlines(state, paragraph, false, depth + 1));
      }
      out += " |";
    }
    out += '\n';
    if (r == 0) {
      out += '|';
      for (size_t c = 0; c < table.rows.front().cells.size(); ++c) out += " --- |";
      out += '\n';
    }
  }
}

std::string list_marker(RenderState& state, const ListInfo& list) {
  if (!list.marker) {
    state.record(LossyNote::unresolved_list_marker);
    return "-";
  }
  if (list.marker_hidden) {
    state.record(LossyNote::hidden_list_marker);
    return "-";
  }
  if (list.format == "bullet" || list.marker->empty()) return "-";
  if (is_markdown_number(*list.marker)) return *list.marker;
  state.record(LossyNote::literal_list_marker);
  std::string literal = "- ";
  append_markdown_escaped(literal, *list.marker);
  return literal;
}

// A heading line: "#" once per level (at most six), the numbered heading's marker, the text.
void render_heading(RenderState& state, const ParagraphData& paragraph, uint8_t level, const ListInfo* list,
                    const std::string* note_prefix, int depth) {
  std::string& out = state.out;
  if (level > 5) state.record(LossyNote::deep_heading);
  const std::string& text = render_paragraph_inlines(state, paragraph, true, depth);
  if (note_prefix) out += *note_prefix;
  out.append(std::min<size_t>(level, 5) + 1, '#');
  out += ' ';
  if (list && list->marker && !list->marker->empty() && !list->marker_hidden) {
    append_markdown_escaped(out, *list->marker);
    out += ' ';
  }
  const size_t line = out.size();
  append_one_line(out, std::string_view(text).substr(leading_white_space(text)));
  // Hashes that end the line would close the heading and be dropped with its blanks.
  if (out.size() > line && out.back() == '#') out.insert(out.find_last_not_of('#') + 1, 1, '\\');
  out += kBlockEnd;
  render_field_result_blocks(state, paragraph.inlines, depth);
}

// How far a list item's lines are indented: four columns a level, but never past three
// columns beyond where the text of the list item before it starts (none without one), where
// a reader would take the line for indented code instead of a list item.
size_t list_item_indent(const RenderState& state, const ListInfo& list) {
  const size_t wanted = 4 * size_t{list.level};
  if (!state.list_open) return 0;
  return std::min(wanted, state.list_content_column + 3);
}

void render_block(RenderState& state, const Block& block, const std::string* note_prefix, int depth, Anchor* own) {
  if (depth > kMaxRenderDepth) return;
  std::string& out = state.out;
  const auto* list_item = structured::alternative_if<ListItemBlock>(block.body);
  // A numbered heading is written as a heading, not as a line of a list.
  const bool list_line = list_item && !list_item->heading;
  if (!list_line && state.list_open) {
    state.list_open = false;
    out += '\n';
  }
  const size_t indent = list_line ? list_item_indent(state, list_item->list) : 0;
  if (indent != 0) out.append(indent, ' ');
  state.block_marker(block, out, own, true);

  structured::visit_alternatives(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, ParagraphBlock>) {
          // Written straight into `out` and its line starts protected there, never copied.
          if (note_prefix) out += *note_prefix;
          const size_t line = out.size();
          render_inline_text(state, kind.paragraph, false, depth, out);
          // One line that starts with none of the characters that could start a block stays as
          // it is: most paragraphs.
          if (state.line_feed_written || (out.size() > line && may_start_block(out[line]))) {
            protect_line_starts_in_place(out, line, false);
          }
          out += kBlockEnd;
          // Only a field or a content control holds blocks, and most paragraphs have neither.
          if (state.nested_inlines_seen) render_field_result_blocks(state, kind.paragraph.inlines, depth);
        } else if constexpr (std::is_same_v<K, HeadingBlock>) {
          render_heading(state, kind.paragraph, kind.heading.outline_level, nullptr, note_prefix, depth);
        } else if constexpr (std::is_same_v<K, ListItemBlock>) {
          if (kind.heading) {
            render_heading(state, kind.paragraph, kind.heading->outline_level, &kind.list, note_prefix, depth);
            return;
          }
          const std::string& text = render_paragraph_inlines(state, kind.paragraph, true, depth);
          const std::string marker = list_marker(state, kind.list);
          if (note_prefix) out += *note_prefix;
          out.append(indent, ' ');
          out += marker;
          out += ' ';
          append_protected_line_starts(out, text, true);
          out += '\n';
          state.list_open = true;
          // A literal marker is a bullet followed by its text.
          state.list_content_column = indent + (marker.size() > 1 && marker[0] == '-' ? 2 : marker.size() + 1);
          render_field_result_blocks(state, kind.paragraph.inlines, depth);
        } else if constexpr (std::is_same_v<K, TableBlock>) {
          if (pipe_form_allowed(kind.table, depth)) {
            render_pipe_table(state, kind.table, depth);
          } else {
            render_html_table(state, kind.table, depth + 1);
          }
          out += '\n';
        } else if constexpr (std::is_same_v<K, ContentControlBlock>) {
          for (const Block& child : kind.blocks) {
            if (!state.within_limit()) break;
            render_block(state, child, nullptr, depth + 1);
          }
        } else if constexpr (std::is_same_v<K, SectionBreakBlock>) {
          out += "<!-- docx-section-break: ";
          out += name_of(kind.break_type);
          out += " -->\n\n";
        } else if constexpr (std::is_same_v<K, BreakBlock>) {
          out += "<!-- docx-break: ";
          out += name_of(kind.break_type);
          out += " -->\n\n";
        } else if constexpr (std::is_same_v<K, UnsupportedBlock>) {
          out += "<!-- docx-unsupported: ";
          append_comment_safe(out, kind.element);
          out += " -->\n\n";
        }
      },
      static_cast<const BlockBody::variant&>(block.body));
}

std::optional<std::string> note_definition_prefix(const ExportStory& story) {
  if (!story.note_id) return std::nullopt;
  std::string prefix;
  if (story.kind == StoryKind::footnote) {
    prefix = "[^fn-";
  } else if (story.kind == StoryKind::endnote) {
    prefix = "[^en-";
  } else {
    return std::nullopt;
  }
  append_note_label(prefix, *story.note_id);
  prefix += "]: ";
  return prefix;
}

}  // namespace

MarkdownRendering::MarkdownRendering(uint32_t limit) : state_(std::make_unique<RenderState>()) { state_->limit = limit; }
MarkdownRendering::~MarkdownRendering() = default;
MarkdownRendering::MarkdownRendering(MarkdownRendering&&) noexcept = default;
MarkdownRendering& MarkdownRendering::operator=(MarkdownRendering&&) noexcept = default;

// The first story header or top-level block that does not fit stops the rendering: what it
// wrote is cut away and every later call does nothing.
void MarkdownRendering::begin_story(const ExportStory& story) {
  if (stopped_) return;
  RenderState& state = *state_;
  std::string& out = state.out;
  out += "<!-- docx-story: ";
  append_comment_safe(out, story.story);
  out += ' ';
  out += name_of(story.kind);
  out += " -->\n\n";
  if (state.truncated || state.written() > state.limit) {
    state.cut_to_accepted();
    state.truncated = true;
    stopped_ = true;
    return;
  }
  state.accept_written();
  note_prefix_ = note_definition_prefix(story);
  story_blocks_ = 0;
}

void MarkdownRendering::add_block(const Block& block) { add(block, nullptr); }

void MarkdownRendering::add_block(Block&& block) { add(block, &block.anchor); }

void MarkdownRendering::add(const Block& block, Anchor* own) {
  if (stopped_) return;
  RenderState& state = *state_;
  const size_t anchors_before = state.anchors.size();
  const bool list_open_before = state.list_open;
  const size_t list_column_before = state.list_content_column;
  state.estimate = 0;
  state.pending_notes = 0;
  render_block(state, block, story_blocks_++ == 0 && note_prefix_ ? &*note_prefix_ : nullptr, 0, own);
  if (state.within_limit() && state.written() <= state.limit) {
    state.accept_written();
    return;
  }
  state.truncated = true;
  state.cut_to_accepted();
  state.anchors.truncate(anchors_before);
  state.list_open = list_open_before;
  state.list_content_column = list_column_before;
  state.notes &= ~state.pending_notes;
  stopped_ = true;
}

void MarkdownRendering::end_story() {
  if (stopped_) return;
  RenderState& state = *state_;
  state.estimate = 0;
  if (!state.list_open) return;
  state.list_open = false;
  if (state.written() < state.limit) {
    state.out += '\n';
    state.accept_written();
  } else {
    state.truncated = true;
  }
}

MarkdownResult MarkdownRendering::finish(std::vector<Diagnostic> diagnostics, bool content_truncated) && {
  RenderState& state = *state_;
  MarkdownResult result;
  result.diagnostics = std::move(diagnostics);
  std::vector<std::string_view> notes;
  for (size_t n = 0; n < static_cast<size_t>(LossyNote::count); ++n) {
    if (state.notes & (1u << n)) notes.push_back(lossy_note_message(static_cast<LossyNote>(n)));
  }
  std::sort(notes.begin(), notes.end());
  for (std::string_view message : notes) {
    result.diagnostics.push_back(
        Diagnostic{DiagnosticCode::markdown_lossy, DiagnosticSeverity::info, std::nullopt, std::string(message)});
  }
  if (state.truncated) {
    result.diagnostics.push_back(Diagnostic{DiagnosticCode::truncated, DiagnosticSeverity::warning, std::nullopt,
                                            std::string(kTruncationNotice)});
  }

  state.cut_to_accepted();
  std::string out = state.take_text();
  if (!out.empty()) {
    out.resize(trailing_white_space_start(out));
    out += '\n';
  }
  result.markdown = std::move(out);
  result.anchors = std::move(state.anchors);
  result.truncated = content_truncated || state.truncated;
  return result;
}

std::optional<ExportFailure> refuse_max_bytes(uint32_t limit) {
  if (limit < kMinMaxBytes) {
    return ExportFailure{fmt::format("maxBytes must be at least {}", kMinMaxBytes), std::nullopt,
                         ExportFailureCode::invalid_options};
  }
  if (limit > kMaxMaxBytes) {
    return ExportFailure{fmt::format("maxBytes may be at most {}", kMaxMaxBytes), std::nullopt,
                         ExportFailureCode::limit_exceeded};
  }
  return std::nullopt;
}

Result<MarkdownResult, ExportFailure> render_structured_markdown(const DocxStructuredContent& content,
                                                                 std::optional<uint32_t> max_bytes) {
  const uint32_t limit = max_bytes.value_or(kDefaultMaxBytes);
  if (auto refused = refuse_max_bytes(limit)) return make_err(std::move(*refused));
  MarkdownRendering rendering(limit);
  for (const ExportStory& story : content.stories) {
    rendering.begin_story(story);
    for (const Block& block : story.blocks) rendering.add_block(block);
    rendering.end_story();
  }
  return std::move(rendering).finish(content.diagnostics, content.truncated);
}

std::vector<AnchorChunks::Slot>& AnchorChunks::room() {
  if (chunks_.empty() || chunks_.back().size() == kChunkAnchors) chunks_.emplace_back().reserve(kChunkAnchors);
  ++size_;
  return chunks_.back();
}

uint32_t AnchorChunks::story_index(std::string_view story) {
  if (stories_.empty() || stories_.back() != story) stories_.emplace_back(story);
  return static_cast<uint32_t>(stories_.size() - 1);
}

void AnchorChunks::push_other(Anchor&& anchor) {
  const auto index = static_cast<uint32_t>(others_.size());
  others_.push_back(std::move(anchor));
  room().emplace_back(std::string(), index, false);
}

void AnchorChunks::push_back(const Anchor& anchor) {
  if (const auto* paragraph = std::get_if<ParagraphAnchor>(&anchor)) {
    const uint32_t story = story_index(paragraph->story);
    room().emplace_back(paragraph->para_id, story, true);
    return;
  }
  push_other(Anchor(anchor));
}

void AnchorChunks::push_moved(Anchor&& anchor) {
  if (auto* paragraph = std::get_if<ParagraphAnchor>(&anchor)) {
    const uint32_t story = story_index(paragraph->story);
    room().emplace_back(std::move(paragraph->para_id), story, true);
    return;
  }
  push_other(std::move(anchor));
}

Anchor AnchorChunks::operator[](size_t i) const {
  const Parts held = parts(i);
  if (held.other != nullptr) return *held.other;
  return Anchor{ParagraphAnchor{std::string(held.story), std::string(held.para_id)}};
}

void AnchorChunks::truncate(size_t count) {
  if (count >= size_) return;
  // The anchors held apart from the first one dropped on are dropped with it.
  for (size_t i = count; i < size_; ++i) {
    const Slot& slot = chunks_[i / kChunkAnchors][i % kChunkAnchors];
    if (!slot.paragraph) {
      others_.resize(slot.index);
      break;
    }
  }
  const size_t chunks = (count + kChunkAnchors - 1) / kChunkAnchors;
  chunks_.resize(chunks);
  if (chunks != 0) chunks_.back().resize(count - (chunks - 1) * kChunkAnchors);
  size_ = count;
}

bool operator==(const AnchorChunks& a, const AnchorChunks& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

std::string_view marker_text(size_t index, char (&room)[kMarkerRoom]) {
  static constexpr std::string_view kPrefix = "docx-export:";
  std::copy(kPrefix.begin(), kPrefix.end(), room);
  const char* end = std::to_chars(room + kPrefix.size(), room + kMarkerRoom, index).ptr;
  return std::string_view(room, static_cast<size_t>(end - room));
}

void write_markdown_result(const MarkdownResult& result, std::string& out) {
  json::TextSink sink{out};
  sink.put('{');
  json::OpenObject<json::TextSink> o{sink};
  json::write_string_field_json(o, "markdown", result.markdown);
  // Each entry as a MarkdownAnchor record writes it: its marker, then its anchor. The list is read
  // by index, as its chunks hold it.
  [&] {
    if (!o.key("anchors") || !sink.put('[')) return false;
    for (size_t index = 0; index < result.anchors.size(); ++index) {
      char room[kMarkerRoom];
      if (index != 0 && !sink.put(',')) return false;
      if (!sink.put('{')) return false;
      json::OpenObject<json::TextSink> entry{sink};
      if (!json::write_string_field_json(entry, "marker", marker_text(index, room)) ||
          !json::write_record_field(entry, "anchor", result.anchors[index]) || !sink.put('}')) {
        return false;
      }
    }
    return sink.put(']');
  }();
  write_diagnostics(o, result.diagnostics);
  json::write_bool_field_json(o, "truncated", result.truncated);
  sink.put('}');
}

}  // namespace qmd::markdown
