/*
 * Pins the debug strings that view_repr gives for the document views and the way paragraph texts
 * are joined into lines. Views are built by hand, either by filling their fields or by wrapping a
 * shared record, and the result is compared with literal strings. The last test uses no views: it
 * calls the join on raw record pointers and compares the appending form with the returning form on
 * long inputs.
 */
#include "docx_document/views.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/story_builders.hpp"

namespace qmd::document::views_test {

namespace {

using testing::text_run;

// The view takes a shared const record, so one is built here for each call. A nullopt id is what
// later shows as id=None.
ParagraphView paragraph(std::optional<std::string> id, std::string text) {
  return ParagraphView(std::make_shared<const docx::Paragraph>(
      testing::text_paragraph(std::move(text), std::move(id))));
}

TEST(ViewRepr, EachClassInItsFormat) {
  TableView table;
  table.rows.resize(3);
  TableRowView row;
  row.cells.resize(2);
  SectionView section;
  section.paragraphs.assign(4, paragraph(std::nullopt, ""));
  SectionView section_with_id;
  section_with_id.id = "s1";
  HeaderFooterView header{"rId7", "default", {}};
  // Only the first three counts appear in the repr: 12, 3 and 2 become body_paragraphs,
  // body_tables and sections.
  StructureView structure{12, 3, 2, 1, 1, 0, 0};
  EditView edit;
  edit.para_id = "0A1B2C3D";
  edit.start = 0;
  // The largest 32-bit value must print as a number; only an unset end prints None, as the
  // EditView{} case shows.
  edit.end = 4294967295u;
  TableCellView cell;
  cell.text = "a\tb";
  const TextRunView run(std::make_shared<const docx::Run>(text_run("bold")), true);

  // The expected texts are raw strings, so the real tab in the cell's text must come out as a
  // backslash followed by a t.
  const std::pair<std::string, std::string> cases[] = {
      {view_repr(paragraph("00000001", "Hello")), R"(Paragraph(id="00000001", text="Hello"))"},
      {view_repr(paragraph(std::nullopt, "")), R"(Paragraph(id=None, text=""))"},
      {view_repr(run), R"(TextRun("bold"))"},
      {view_repr(table), "Table(rows=3)"},
      {view_repr(row), "TableRow(cells=2)"},
      {view_repr(cell), R"(TableCell(text="a\tb"))"},
      {view_repr(section), "Section(id=None, paragraphs=4)"},
      {view_repr(section_with_id), R"(Section(id="s1", paragraphs=0))"},
      {view_repr(header), R"(HeaderFooter(rel_id="rId7", kind="default"))"},
      {view_repr(structure), "Structure(body_paragraphs=12, body_tables=3, sections=2)"},
      {view_repr(edit), R"(Edit(para_id="0A1B2C3D", start=0, end=4294967295))"},
      {view_repr(EditView{}), "Edit(para_id=None, start=None, end=None)"},
  };
  for (const auto& [shown, expected] : cases) EXPECT_EQ(shown, expected);
}

TEST(ViewRepr, QuotesDocumentTextSoItsEdgesShow) {
  const std::pair<std::string, std::string> cases[] = {
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\dir", R"("C:\\dir")"},
      {"a\tb\nc\rd", R"("a\tb\nc\rd")"},
      {std::string("nul\0", 4), R"("nul\0")"},
      {"page\fbreak", R"("page\u{c}break")"},
      {"it's", R"("it's")"},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},                  // printable, shown as itself
      {"e\xCC\x81", R"("e\u{301}")"},                      // combining acute accent
      {"zero\xE2\x80\x8Bwidth", R"("zero\u{200b}width")"},  // format character
      {"no\xC2\xA0" "break", R"("no\u{a0}break")"},        // space separator other than U+0020
      {"line\xE2\x80\xA8sep", R"("line\u{2028}sep")"},
      {"private\xEE\x80\x80", R"("private\u{e000}")"},
      {"one space", R"("one space")"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(view_repr(paragraph(std::nullopt, text)),
              "Paragraph(id=None, text=" + expected + ")")
        << text;
  }
}

TEST(LineJoin, EmptyTextsTakeNoLine) {
  // An empty text adds no separator either: "a", "", "b" gives "a\nb", not "a\n\nb". A lone tab is
  // not empty and keeps its line.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, ""},
      {{"", ""}, ""},
      {{"a", "", "b"}, "a\nb"},
      {{"", "a"}, "a"},
      {{"a", ""}, "a"},
      {{"\t"}, "\t"},
  };
  for (const auto& [texts, expected] : cases) {
    std::vector<ParagraphView> paragraphs;
    for (const auto& t : texts) paragraphs.push_back(paragraph({}, t));
    EXPECT_EQ(paragraphs_text(paragraphs), expected);
  }
}


// A long body's text is joined in stretches on several cores: the same line join, whichever
// stretches hold only empty texts and whatever the buffer held before.
TEST(LineJoin, ALongJoinInStretchesIsTheOneJoin) {
  std::vector<std::shared_ptr<const docx::Paragraph>> records;
  for (int i = 0; i < 90000; ++i) {
    // Empty texts fill the start, a wide middle band, every seventh place and the last place. The
    // first 40000 records end in a text (p39999), while all 90000 end in an empty one, so both
    // endings are met.
    const bool empty = i < 20000 || (i >= 50000 && i < 70000) || i % 7 == 0 || i == 89999;
    records.push_back(std::make_shared<const docx::Paragraph>(
        testing::text_paragraph(empty ? "" : "p" + std::to_string(i) + (i % 5 == 0 ? "\t" : ""))));
  }
  for (size_t count : {size_t{40000}, size_t{90000}}) {
    std::vector<const docx::Paragraph*> paragraphs;
    // These are borrowed pointers; records owns the paragraphs and has to outlive both joins.
    for (size_t i = 0; i < count; ++i) paragraphs.push_back(records[i].get());
    const std::string one = paragraphs_text(paragraphs);
    for (std::string_view before : {"", "head"}) {
      TextBuffer joined;
      joined.append(before);
      append_paragraphs_text(joined, paragraphs);
      // A newline goes between the old buffer and the join only when both hold something: "head"
      // is followed by "\n" and then "p20000\t", the first text that is not empty.
      EXPECT_EQ(joined.view(), std::string(before) + (before.empty() || one.empty() ? "" : "\n") + one) << count;
    }
  }
}

}  // namespace
}  // namespace qmd::document::views_test
