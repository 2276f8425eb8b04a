// The read-only views the Document queries hand to Python. A view keeps no link to the
// document: a later edit never changes a view already given.
//
// Paragraphs and runs are the model's own records, held shared: the model never changes a
// record in place (an edit puts a changed copy where the record was), so holding the record is
// as good as a copy of it and costs one reference count. What they show (the text, the run
// values) is read from the record when asked. The other views are plain records that own what
// they show.
//
// A table view can appear in several lists at once (a table nested two levels deep is listed
// by both enclosing cells); those lists share one immutable record instead of holding copies,
// since a copy per enclosing table multiplies with every level of nesting.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx_document/text_buffer.hpp"
#include "docx_model/inline_list.hpp"
#include "docx_model/story_content.hpp"

namespace qmd::document {

// One run a paragraph shows. A run of the paragraph's own (direct) shows its tabs and breaks;
// a run inside a hyperlink or a field only its text. Formatting is the run's own: styles are
// not followed.
class TextRunView {
 public:
  // `run` points into a paragraph record that it keeps alive.
  TextRunView(std::shared_ptr<const docx::Run> run, bool direct)
      : run_(std::move(run)), direct_(direct) {}

  size_t text_size() const;
  void append_text(std::string& out) const;
  void append_text(TextBuffer& out) const;
  std::string text() const;
  std::optional<bool> bold() const;
  std::optional<bool> italic() const;
  std::optional<std::string_view> underline() const;  // the underline style
  std::optional<bool> strike() const;
  std::optional<double> font_size() const;  // points
  std::optional<std::string_view> font_family() const;
  std::optional<std::string_view> color() const;
  std::optional<std::string_view> style_id() const;

 private:
  const docx::TextFormatting* formatting() const;

  std::shared_ptr<const docx::Run> run_;
  bool direct_;
};

class ParagraphView {
 public:
  explicit ParagraphView(std::shared_ptr<const docx::Paragraph> record)
      : record_(std::move(record)) {}
  explicit ParagraphView(const json::Shared<docx::Paragraph>& record)
      : record_(record.pointer()) {}

  std::optional<std::string_view> id() const;
  std::optional<std::string_view> style() const;      // its own style id, no chain followed
  std::optional<std::string_view> alignment() const;  // likewise its own alignment
  // Its own runs, the runs directly inside its hyperlinks and the result runs of its fields,
  // in order. Tracked changes, content controls, equations and raw XML show none.
  std::vector<TextRunView> runs() const;
  // The runs' texts, joined.
  size_t text_size() const;
  void append_text(std::string& out) const;
  void append_text(TextBuffer& out) const;
  std::string text() const;

  const docx::Paragraph& record() const { return *record_; }

 private:
  std::shared_ptr<const docx::Paragraph> record_;
};

struct TableView;
using SharedTableView = std::shared_ptr<const TableView>;

struct TableCellView {
  // Every paragraph and every table inside the cell, at any depth, in document order. Nearly
  // every cell holds one paragraph, kept in the cell itself: a long table would otherwise
  // allocate and free a list per cell.
  docx::InlineList<ParagraphView, 1> paragraphs;
  std::vector<SharedTableView> tables;
  std::string text;
};

// A row's and a table's texts are joined from the cells' when asked: most readers want the
// cells', and a table that kept all three would hold its text three times.
struct TableRowView {
  std::vector<TableCellView> cells;

  // The cells' texts separated by tabs; an empty cell takes its place too, so columns stay
  // aligned.
  std::string text() const;
};

struct TableView {
  std::vector<TableRowView> rows;
  std::optional<std::vector<double>> column_widths;

  // The rows' texts, one per line.
  std::string text() const;
};

// Lengths in twips, as the model holds them.
struct SectionView {
  std::optional<std::string> id;
  std::optional<double> page_width;
  std::optional<double> page_height;
  std::optional<std::string> orientation;
  std::optional<double> margin_top;
  std::optional<double> margin_bottom;
  std::optional<double> margin_left;
  std::optional<double> margin_right;
  std::vector<ParagraphView> paragraphs;

  std::string text() const;
};

struct HeaderFooterView {
  std::string rel_id;
  std::string kind;
  std::vector<ParagraphView> paragraphs;

  std::string text() const;
};

using SharedSectionView = std::shared_ptr<const SectionView>;
using SharedHeaderFooterView = std::shared_ptr<const HeaderFooterView>;

struct StructureView {
  uint64_t body_paragraphs = 0;
  uint64_t body_tables = 0;
  uint64_t sections = 0;
  uint64_t headers = 0;
  uint64_t footers = 0;
  uint64_t footnotes = 0;
  uint64_t endnotes = 0;
};

// Offsets count UTF-16 code units inside the paragraph.
struct EditView {
  std::optional<std::string> para_id;
  std::optional<std::string> story;
  std::optional<uint32_t> start;
  std::optional<uint32_t> end;
  std::vector<std::string> new_para_ids;
  std::vector<std::string> revision_ids;
};

// Reads of many paragraph records one after the other (a long text, a table's cells) spend
// most of their time waiting for memory: the records and the content lists they point to lie
// far apart. Called before the record at `at` is read, this asks for the records a few places
// ahead and then for their content lists, so the waits overlap; `record_at(k)` gives the k-th
// of `count` records. Always inlined: a prefetch has no effect the compiler can see, so as a
// call of its own it is found to do nothing and dropped.
template <class RecordAt>
[[gnu::always_inline]] inline void prefetch_paragraph_texts(RecordAt&& record_at, size_t at,
                                                            size_t count) {
  constexpr size_t kRecordAhead = 8;
  constexpr size_t kContentAhead = 4;  // its record was asked for four reads earlier
  if (at + kRecordAhead < count) __builtin_prefetch(&record_at(at + kRecordAhead).content);
  if (at + kContentAhead < count) {
    const auto& content = record_at(at + kContentAhead).content;
    if (!content.empty()) __builtin_prefetch(content.data());
  }
}

// The reprs Python shows; texts from the document are quoted so that quotes, line breaks and
// invisible characters inside them cannot blur where they start and end.
std::string view_repr(const ParagraphView& v);
std::string view_repr(const TextRunView& v);
std::string view_repr(const TableView& v);
std::string view_repr(const TableRowView& v);
std::string view_repr(const TableCellView& v);
std::string view_repr(const SectionView& v);
std::string view_repr(const HeaderFooterView& v);
std::string view_repr(const StructureView& v);
std::string view_repr(const EditView& v);

// The non-empty texts of the paragraphs, one per line, written into one buffer of the exact
// size.
std::string paragraphs_text(const std::vector<ParagraphView>& paragraphs);
std::string paragraphs_text(const std::vector<const docx::Paragraph*>& paragraphs);
// The same join appended to `joined`, which must be empty or end a line join of its own, for
// builders that reuse one buffer.
void append_paragraphs_text(std::string& joined, const std::vector<ParagraphView>& paragraphs);
// The same join written in one pass, for texts too long to walk twice.
void append_paragraphs_text(TextBuffer& joined,
                            const std::vector<const docx::Paragraph*>& paragraphs);
// One paragraph's line of such a join.
void append_paragraph_line(std::string& joined, const docx::Paragraph& paragraph);

}  // namespace qmd::document
