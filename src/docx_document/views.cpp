#include "docx_document/views.hpp"

#include <fmt/format.h>

#include <array>
#include <cstring>

#include "base/quoted_literal.hpp"
#include "base/split_across_cores.hpp"

namespace qmd::document {

namespace {

using qmd::quoted_literal;

std::string quoted_or_none(const std::optional<std::string_view>& text) {
  return text ? quoted_literal(*text) : std::string("None");
}

std::string decimal_or_none(const std::optional<uint32_t>& value) {
  return value ? fmt::format("{}", *value) : std::string("None");
}

std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

// Calls `on_run(run, direct)` for each run a paragraph shows, in order: its own runs (direct),
// the runs directly inside its hyperlinks and the result runs of its fields (nested).
template <class OnRun>
void for_each_shown_run(const docx::Paragraph& paragraph, OnRun&& on_run) {
  for (const auto& item : paragraph.content) {
    const auto* node = std::get_if<docx::InlineNode>(&item);
    if (!node) continue;
    if (const auto* run = std::get_if<docx::Run>(node)) {
      on_run(*run, true);
    } else if (const auto* link = std::get_if<docx::Boxed<docx::Hyperlink>>(node)) {
      for (const auto& child : (*link)->children) {
        if (const auto* nested = std::get_if<docx::Run>(&child)) on_run(*nested, false);
      }
    } else if (const auto* simple = std::get_if<docx::Boxed<docx::SimpleField>>(node)) {
      for (const docx::Run& nested : (*simple)->content) on_run(nested, false);
    } else if (const auto* complex = std::get_if<docx::Boxed<docx::ComplexField>>(node)) {
      for (const docx::Run& nested : (*complex)->field_result) on_run(nested, false);
    }
  }
}

// Calls `on_text(piece)` for each piece of a run's text: its text items, and when it is
// direct its tabs and breaks.
template <class OnText>
void for_each_text_piece(const docx::Run& run, bool direct, OnText&& on_text) {
  for (const auto& item : run.content) {
    if (const auto* text = std::get_if<docx::TextItem>(&item)) {
      on_text(std::string_view(text->text));
    } else if (!direct) {
      continue;
    } else if (std::holds_alternative<docx::TabItem>(item)) {
      on_text(std::string_view("\t"));
    } else if (const auto* br = std::get_if<docx::BreakItem>(&item)) {
      const bool page = br->break_type && *br->break_type == "page";
      on_text(page ? std::string_view("\f") : std::string_view("\n"));
    }
  }
}

size_t run_text_size(const docx::Run& run, bool direct) {
  size_t size = 0;
  for_each_text_piece(run, direct, [&](std::string_view piece) { size += piece.size(); });
  return size;
}

template <class Out>
void append_run_text(Out& out, const docx::Run& run, bool direct) {
  for_each_text_piece(run, direct, [&](std::string_view piece) { out.append(piece); });
}

size_t paragraph_text_size(const docx::Paragraph& paragraph) {
  size_t size = 0;
  for_each_shown_run(paragraph,
                     [&](const docx::Run& run, bool direct) { size += run_text_size(run, direct); });
  return size;
}

template <class Out>
void append_paragraph_text(Out& out, const docx::Paragraph& paragraph) {
  for_each_shown_run(paragraph,
                     [&](const docx::Run& run, bool direct) { append_run_text(out, run, direct); });
}

template <class Out>
void append_line_of(Out& joined, const docx::Paragraph& paragraph) {
  // The separator goes first and is taken back when the text turns out empty, so the
  // paragraph is walked once.
  const size_t mark = joined.size();
  if (mark != 0) joined.push_back('\n');
  append_paragraph_text(joined, paragraph);
  if (mark != 0 && joined.size() == mark + 1) joined.resize(mark);
}

// Appends the line join of the paragraphs' texts to `joined`.
template <class Out, class Paragraphs, class RecordOf>
void append_paragraph_lines(Out& joined, const Paragraphs& paragraphs, RecordOf&& record_of) {
  const auto record_at = [&](size_t k) -> const docx::Paragraph& {
    return record_of(paragraphs[k]);
  };
  for (size_t k = 0; k < paragraphs.size(); ++k) {
    prefetch_paragraph_texts(record_at, k, paragraphs.size());
    append_line_of(joined, record_at(k));
  }
}

// The line join of the paragraphs' texts, in one buffer of the exact size. Sizing takes a
// walk of its own, which costs about what the writing does; a buffer grown as it is written
// would leave the memory of every size it passed through behind it, a third again of the text.
template <class Paragraphs, class RecordOf>
std::string join_paragraph_texts(const Paragraphs& paragraphs, RecordOf&& record_of) {
  const auto record_at = [&](size_t k) -> const docx::Paragraph& {
    return record_of(paragraphs[k]);
  };
  size_t size = 0;
  for (size_t k = 0; k < paragraphs.size(); ++k) {
    prefetch_paragraph_texts(record_at, k, paragraphs.size());
    if (const size_t n = paragraph_text_size(record_at(k))) size += n + 1;
  }
  std::string joined;
  // One byte over, for the separator written before an empty text is known to be empty.
  joined.reserve(size);
  append_paragraph_lines(joined, paragraphs, record_of);
  return joined;
}

const docx::Paragraph& record_in(const ParagraphView& p) { return p.record(); }

size_t row_text_size(const TableRowView& row) {
  if (row.cells.empty()) return 0;
  size_t size = row.cells.size() - 1;
  for (const TableCellView& cell : row.cells) size += cell.text.size();
  return size;
}

void append_row_text(std::string& out, const TableRowView& row) {
  for (const TableCellView& cell : row.cells) {
    if (&cell != &row.cells.front()) out += '\t';
    out += cell.text;
  }
}

}  // namespace

// ---- Runs ----

const docx::TextFormatting* TextRunView::formatting() const {
  return run_->formatting ? &*run_->formatting : nullptr;
}

size_t TextRunView::text_size() const { return run_text_size(*run_, direct_); }

void TextRunView::append_text(std::string& out) const { append_run_text(out, *run_, direct_); }

void TextRunView::append_text(TextBuffer& out) const { append_run_text(out, *run_, direct_); }

std::string TextRunView::text() const {
  std::string out;
  out.reserve(text_size());
  append_text(out);
  return out;
}

std::optional<bool> TextRunView::bold() const {
  const auto* f = formatting();
  return f ? f->bold : std::nullopt;
}

std::optional<bool> TextRunView::italic() const {
  const auto* f = formatting();
  return f ? f->italic : std::nullopt;
}

std::optional<std::string_view> TextRunView::underline() const {
  const auto* f = formatting();
  if (!f || !f->underline) return std::nullopt;
  return std::string_view(f->underline->style);
}

std::optional<bool> TextRunView::strike() const {
  const auto* f = formatting();
  return f ? f->strike : std::nullopt;
}

std::optional<double> TextRunView::font_size() const {
  const auto* f = formatting();
  if (!f || !f->font_size) return std::nullopt;
  return *f->font_size * 0.5;  // the model holds half-points
}

std::optional<std::string_view> TextRunView::font_family() const {
  const auto* f = formatting();
  if (!f || !f->font_family) return std::nullopt;
  // Only the ascii and hAnsi slots name a font the run shows; a theme slot the reader could
  // not resolve leaves them absent.
  return view_of(f->font_family->ascii ? f->font_family->ascii : f->font_family->h_ansi);
}

std::optional<std::string_view> TextRunView::color() const {
  const auto* f = formatting();
  if (!f || !f->color) return std::nullopt;
  return view_of(f->color->rgb);
}

std::optional<std::string_view> TextRunView::style_id() const {
  const auto* f = formatting();
  return f ? view_of(f->style_id) : std::nullopt;
}

// ---- Paragraphs ----

std::optional<std::string_view> ParagraphView::id() const { return view_of(record_->para_id); }

std::optional<std::string_view> ParagraphView::style() const {
  return record_->formatting ? view_of(record_->formatting->style_id) : std::nullopt;
}

std::optional<std::string_view> ParagraphView::alignment() const {
  return record_->formatting ? view_of(record_->formatting->alignment) : std::nullopt;
}

std::vector<TextRunView> ParagraphView::runs() const {
  size_t count = 0;
  for_each_shown_run(*record_, [&](const docx::Run&, bool) { ++count; });
  std::vector<TextRunView> out;
  out.reserve(count);
  for_each_shown_run(*record_, [&](const docx::Run& run, bool direct) {
    // Shares the paragraph's ownership: the run lives inside its record.
    out.emplace_back(std::shared_ptr<const docx::Run>(record_, &run), direct);
  });
  return out;
}

size_t ParagraphView::text_size() const { return paragraph_text_size(*record_); }

void ParagraphView::append_text(std::string& out) const { append_paragraph_text(out, *record_); }

void ParagraphView::append_text(TextBuffer& out) const { append_paragraph_text(out, *record_); }

std::string ParagraphView::text() const {
  std::string out;
  out.reserve(text_size());
  append_text(out);
  return out;
}

// ---- Tables ----

std::string TableRowView::text() const {
  std::string out;
  out.reserve(row_text_size(*this));
  append_row_text(out, *this);
  return out;
}

std::string TableView::text() const {
  size_t size = 0;
  for (const TableRowView& row : rows) {
    if (const size_t n = row_text_size(row)) size += n + 1;
  }
  std::string out;
  if (size == 0) return out;
  out.reserve(size - 1);
  for (const TableRowView& row : rows) {
    // An empty row takes no line.
    if (row_text_size(row) == 0) continue;
    if (!out.empty()) out += '\n';
    append_row_text(out, row);
  }
  return out;
}

std::string SectionView::text() const { return paragraphs_text(paragraphs); }

std::string HeaderFooterView::text() const { return paragraphs_text(paragraphs); }

// ---- Reprs ----

std::string view_repr(const ParagraphView& v) {
  return fmt::format("Paragraph(id={}, text={})", quoted_or_none(v.id()),
                     quoted_literal(v.text()));
}

std::string view_repr(const TextRunView& v) {
  return fmt::format("TextRun({})", quoted_literal(v.text()));
}

std::string view_repr(const TableView& v) { return fmt::format("Table(rows={})", v.rows.size()); }

std::string view_repr(const TableRowView& v) {
  return fmt::format("TableRow(cells={})", v.cells.size());
}

std::string view_repr(const TableCellView& v) {
  return fmt::format("TableCell(text={})", quoted_literal(v.text));
}

std::string view_repr(const SectionView& v) {
  return fmt::format("Section(id={}, paragraphs={})", quoted_or_none(view_of(v.id)),
                     v.paragraphs.size());
}

std::string view_repr(const HeaderFooterView& v) {
  return fmt::format("HeaderFooter(rel_id={}, kind={})", quoted_literal(v.rel_id),
                     quoted_literal(v.kind));
}

std::string view_repr(const StructureView& v) {
  return fmt::format("Structure(body_paragraphs={}, body_tables={}, sections={})",
                     v.body_paragraphs, v.body_tables, v.sections);
}

std::string view_repr(const EditView& v) {
  return fmt::format("Edit(para_id={}, start={}, end={})", quoted_or_none(view_of(v.para_id)),
                     decimal_or_none(v.start), decimal_or_none(v.end));
}

// ---- Joins ----

std::string paragraphs_text(const std::vector<ParagraphView>& paragraphs) {
  return join_paragraph_texts(paragraphs, record_in);
}

void append_paragraphs_text(std::string& joined, const std::vector<ParagraphView>& paragraphs) {
  append_paragraph_lines(joined, paragraphs, record_in);
}

void append_paragraph_line(std::string& joined, const docx::Paragraph& paragraph) {
  append_line_of(joined, paragraph);
}

namespace {

// Writes texts into bytes sized beforehand.
class FixedWriter {
 public:
  explicit FixedWriter(char* at) : end_(at) {}
  void append(std::string_view text) {
    std::memcpy(end_, text.data(), text.size());
    end_ += text.size();
  }

 private:
  char* end_;
};

// A body of this many paragraphs or more has its text joined in up to four stretches at once:
// the walk through records spread over the whole model costs more than the text's bytes.
constexpr size_t kParagraphsPerCore = size_t{1} << 14;
constexpr size_t kMostCores = 4;

}  // namespace

void append_paragraphs_text(TextBuffer& joined,
                            const std::vector<const docx::Paragraph*>& paragraphs) {
  const auto record_of = [](const docx::Paragraph* p) -> const docx::Paragraph& { return *p; };
  if (paragraphs.size() < 2 * kParagraphsPerCore) return append_paragraph_lines(joined, paragraphs, record_of);
  const auto record_at = [&](size_t k) -> const docx::Paragraph& { return *paragraphs[k]; };
  // Each stretch is measured, then written in its place: the line join of the non-empty texts,
  // the stretches' joins joined by a line end in turn.
  struct Stretch {
    size_t first = 0;
    size_t last = 0;
    size_t bytes = 0;  // its own join's
    size_t at = 0;     // where it goes
  };
  std::array<Stretch, kMostCores> stretches;
  const size_t count = split_across_cores(
      paragraphs.size(), kParagraphsPerCore, kMostCores, [&](size_t first, size_t last, size_t i) noexcept {
        Stretch& s = stretches[i];
        s = Stretch{first, last, 0, 0};
        bool any = false;
        for (size_t k = first; k < last; ++k) {
          prefetch_paragraph_texts(record_at, k, last);
          if (const size_t n = paragraph_text_size(record_at(k))) {
            s.bytes += n + (any ? 1 : 0);
            any = true;
          }
        }
      });
  size_t at = joined.size();
  for (size_t i = 0; i < count; ++i) {
    if (stretches[i].bytes == 0) continue;
    if (at != 0) ++at;  // the line end before it
    stretches[i].at = at;
    at += stretches[i].bytes;
  }
  const size_t before = joined.size();
  char* const base = joined.extend(at - before) - before;
  // The line ends between stretches, then each stretch's join in its place.
  for (size_t i = 0; i < count; ++i) {
    if (stretches[i].bytes != 0 && stretches[i].at != 0) base[stretches[i].at - 1] = '\n';
  }
  split_across_cores(count, 1, kMostCores, [&](size_t first, size_t last, size_t) noexcept {
    for (size_t i = first; i < last; ++i) {
      const Stretch& s = stretches[i];
      if (s.bytes == 0) continue;
      FixedWriter out(base + s.at);
      bool any = false;
      for (size_t k = s.first; k < s.last; ++k) {
        prefetch_paragraph_texts(record_at, k, s.last);
        // An empty text takes no line.
        if (paragraph_text_size(record_at(k)) == 0) continue;
        if (any) out.append("\n");
        any = true;
        append_paragraph_text(out, record_at(k));
      }
    }
  });
}

std::string paragraphs_text(const std::vector<const docx::Paragraph*>& paragraphs) {
  return join_paragraph_texts(
      paragraphs, [](const docx::Paragraph* p) -> const docx::Paragraph& { return *p; });
}

}  // namespace qmd::document
