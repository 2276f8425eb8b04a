#include "docx_document/views.hpp"

#include <fmt/format.h>

#include "base/quoted_literal.hpp"

namespace qmd::document {


namespace {

using qmd::quoted_literal;

std::string quoted_or_none(const std::optional<std::string>& text) {
  return text ? quoted_literal(*text) : std::string("None");
}

std::string decimal_or_none(const std::optional<uint32_t>& value) {
  return value ? fmt::format("{}", *value) : std::string("None");
}

}  // namespace

std::string view_repr(const ParagraphView& v) {
  return fmt::format("Paragraph(id={}, text={})", quoted_or_none(v.id), quoted_literal(v.text));
}

std::string view_repr(const TextRunView& v) {
  return fmt::format("TextRun({})", quoted_literal(v.text));
}

std::string view_repr(const TableView& v) { return fmt::format("Table(rows={})", v.rows.size()); }

std::string view_repr(const TableRowView& v) {
  return fmt::format("TableRow(cells={})", v.cells.size());
}

std::string view_repr(const TableCellView& v) {
  return fmt::format("TableCell(text={})", quoted_literal(v.text));
}

std::string view_repr(const SectionView& v) {
  return fmt::format("Section(id={}, paragraphs={})", quoted_or_none(v.id), v.paragraphs.size());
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
  return fmt::format("Edit(para_id={}, start={}, end={})", quoted_or_none(v.para_id),
                     decimal_or_none(v.start), decimal_or_none(v.end));
}

void append_line(std::string& joined, std::string_view text) {
  if (text.empty()) return;
  if (!joined.empty()) joined += '\n';
  joined += text;
}

std::string paragraphs_text(const std::vector<SharedParagraphView>& paragraphs) {
  std::string joined;
  for (const auto& p : paragraphs) append_line(joined, p->text);
  return joined;
}

}  // namespace qmd::document
