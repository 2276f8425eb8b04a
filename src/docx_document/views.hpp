// The read-only views the Document queries hand to Python: plain records that own what they
// show and keep no link to the document, so a later edit never changes a view already given.
//
// A paragraph or table view can appear in several lists at once (a table nested two levels deep
// is listed by both enclosing cells); those lists share one immutable record instead of holding
// copies, since a copy per enclosing table multiplies with every level of nesting.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qmd::document {

struct TextRunView {
  std::string text;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<std::string> underline;  // the underline style
  std::optional<bool> strike;
  std::optional<double> font_size;  // points
  std::optional<std::string> font_family;
  std::optional<std::string> color;
  std::optional<std::string> style_id;
};

struct ParagraphView {
  std::optional<std::string> id;
  std::optional<std::string> style;      // the paragraph's own style id, no chain followed
  std::optional<std::string> alignment;  // likewise its own alignment
  std::vector<TextRunView> runs;
  std::string text;
};

struct TableView;
using SharedParagraphView = std::shared_ptr<const ParagraphView>;
using SharedTableView = std::shared_ptr<const TableView>;

struct TableCellView {
  // Every paragraph and every table inside the cell, at any depth, in document order.
  std::vector<SharedParagraphView> paragraphs;
  std::vector<SharedTableView> tables;
  std::string text;
};

struct TableRowView {
  std::vector<TableCellView> cells;
  std::string text;
};

struct TableView {
  std::vector<TableRowView> rows;
  std::optional<std::vector<double>> column_widths;
  std::string text;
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
  std::vector<SharedParagraphView> paragraphs;
  std::string text;
};

struct HeaderFooterView {
  std::string rel_id;
  std::string kind;
  std::vector<SharedParagraphView> paragraphs;
  std::string text;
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

// Appends `text` to `joined` as one line of a line join: empty texts take no line, and
// neighbours are separated by U+000A.
void append_line(std::string& joined, std::string_view text);

// The non-empty texts of the paragraphs, one per line.
std::string paragraphs_text(const std::vector<SharedParagraphView>& paragraphs);

}  // namespace qmd::document
