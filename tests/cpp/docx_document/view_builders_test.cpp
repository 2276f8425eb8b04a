/*
 * Builds views over document model values and checks the text, formatting, nesting and order they
 * show. The helpers at the top assemble paragraphs, runs, links and controls by hand; the tests
 * pass these through view_of, ViewBuilder or section_view and compare the result with literals or
 * with the reader's own text and walks. Many table checks rest on identity: a nested table has one
 * shared record, which a ViewBuilder gives to every cell around it and returns again when asked a
 * second time.
 */
#include "docx_document/view_builders.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "docx_read/paragraph_text.hpp"
#include "support/story_builders.hpp"

namespace qmd::document::view_builders_test {

using namespace qmd::docx;
namespace {

namespace dp = docx;
using testing::cell;
using testing::table;

dp::RunContent text(std::string t) { return dp::TextItem{std::move(t), std::nullopt}; }
// No type at all stands for a plain line break; a given type is kept as spelled, which the "Page"
// case needs.
dp::RunContent brk(std::optional<std::string> type) { return dp::BreakItem{std::move(type), {}}; }
const dp::RunContent kTab = dp::TabItem{};

dp::Run run(std::vector<dp::RunContent> content) {
  dp::Run r;
  r.content = std::move(content);
  return r;
}

dp::Paragraph paragraph(std::vector<dp::ParagraphContentItem> content,
                        std::optional<std::string> id = std::nullopt) {
  dp::Paragraph p;
  p.para_id = std::move(id);
  p.content = std::move(content);
  return p;
}

// Lets a run, field or link be written straight into a paragraph's list: the argument becomes an
// InlineNode and the return value a content item.
dp::ParagraphContentItem item(dp::InlineNode node) { return node; }
dp::ParagraphContentItem direct(std::vector<dp::RunContent> content) {
  return item(run(std::move(content)));
}
// An empty string still gives one run with one text item, so the paragraph has no visible text but
// is not without content.
dp::Paragraph text_paragraph(std::string t, std::optional<std::string> id = std::nullopt) {
  return paragraph({direct({text(std::move(t))})}, std::move(id));
}

dp::ParagraphContentItem hyperlink(std::vector<dp::InlineNode> children) {
  dp::Hyperlink h;
  h.children = std::move(children);
  return item(dp::Boxed<dp::Hyperlink>(std::move(h)));
}

dp::BlockSdt block_sdt(std::vector<dp::BlockContent> blocks) {
  dp::BlockSdt s;
  s.content = std::move(blocks);
  return s;
}

std::vector<std::string> texts(std::span<const ParagraphView> views) {
  std::vector<std::string> out;
  for (const auto& v : views) out.push_back(v.text());
  return out;
}

// A view of its own copy of the paragraph.
ParagraphView view_of(const dp::Paragraph& p) {
  // Shared ownership lets callers pass a temporary paragraph and go on using the view.
  return ParagraphView(std::make_shared<const dp::Paragraph>(p));
}

TEST(ParagraphText, RunsShowTextTabsAndBreaksByWhereTheyStand) {
  dp::SimpleField simple;
  simple.content = {run({text("page "), kTab, text("3")})};
  dp::ComplexField complex;
  complex.field_code = {run({text(" PAGE ")})};
  // The field code " PAGE " must never show, and the page break placed in the result must vanish
  // too, leaving "7".
  complex.field_result = {run({text("7"), brk("page")})};
  dp::TrackedInline inserted;
  inserted.type = "insertion";
  inserted.content = {run({text("ins")})};
  dp::InlineSdt sdt;
  sdt.content = {run({text("sdt")})};
  dp::MathEquation math;
  math.plain_text = "x";
  dp::Hyperlink inner_link;
  inner_link.children = {run({text("deeper")})};

  struct Case {
    const char* name;
    std::vector<dp::ParagraphContentItem> content;
    std::string text;
    size_t runs;
  };
  // In a run directly in the paragraph a page break gives a form feed and other breaks a newline;
  // the type is matched by case, so "Page" counts as another break. Inside links and fields tabs
  // and breaks are dropped: "page ", a tab and "3" give "page 3". Insertions, inline controls,
  // equations and markers give neither text nor runs, while an empty direct run still counts as
  // one.
  const Case cases[] = {
      {"page break", {direct({text("a"), brk("page"), text("b")})}, "a\fb", 1},
      {"page break in other case", {direct({text("a"), brk("Page"), text("b")})}, "a\nb", 1},
      {"column break", {direct({text("a"), brk("column"), text("b")})}, "a\nb", 1},
      {"line break", {direct({text("a"), brk(std::nullopt), text("b")})}, "a\nb", 1},
      {"tab", {direct({text("a"), kTab, text("b")})}, "a\tb", 1},
      {"hyperlink run", {hyperlink({run({text("a"), kTab, text("b"), brk("page")})})}, "ab", 1},
      {"nested hyperlink not entered",
       {hyperlink({run({text("a")}), dp::Boxed<dp::Hyperlink>(inner_link)})}, "a", 1},
      {"simple field", {item(dp::Boxed<dp::SimpleField>(simple))}, "page 3", 1},
      {"complex field result", {item(dp::Boxed<dp::ComplexField>(complex))}, "7", 1},
      {"hidden items",
       {inserted, item(dp::Boxed<dp::InlineSdt>(sdt)), item(math), item(dp::BookmarkStart{}),
        dp::CommentRange{}, dp::RangeStart{}},
       "", 0},
      {"empty run counts", {direct({}), direct({text("x")})}, "x", 2},
  };
  for (const Case& c : cases) {
    const dp::Paragraph p = paragraph(c.content);
    // The reader's plain text and the view's agree.
    EXPECT_EQ(dp::paragraph_plain_text(p.content), c.text) << c.name;
    const auto view = view_of(p);
    EXPECT_EQ(view.text(), c.text) << c.name;
    ASSERT_EQ(view.runs().size(), c.runs) << c.name;
    // Joined in order, the runs must give the paragraph's text, so no visible character may come
    // from outside a run.
    std::string joined;
    for (const auto& r : view.runs()) joined += r.text();
    EXPECT_EQ(joined, c.text) << c.name;
  }
}

TEST(RunView, ShowsOnlyTheRunsOwnFormatting) {
  // Applies the given setter to fresh formatting and returns the view of the only run in a
  // throwaway paragraph.
  auto formatted = [](auto set) {
    dp::TextFormatting f;
    set(f);
    dp::Run r = run({text("x")});
    r.formatting = f;
    return view_of(paragraph({item(r)})).runs().at(0);
  };
  const TextRunView plain = view_of(text_paragraph("x")).runs().at(0);
  EXPECT_FALSE(plain.bold() || plain.italic() || plain.underline() || plain.strike() ||
               plain.font_size() || plain.font_family() || plain.color() || plain.style_id());

  const TextRunView all = formatted([](dp::TextFormatting& f) {
    f.bold = true;
    f.italic = false;
    f.strike = true;
    f.underline = dp::UnderlineValue{"double", std::nullopt};
    // The model holds sizes in half-points, so 21 is shown as 10.5.
    f.font_size = 21;
    // Both names are filled in below, and the ascii one is expected to win.
    f.font_family = dp::FontFamily{};
    f.font_family->ascii = "Calibri";
    f.font_family->h_ansi = "Arial";
    f.color = dp::ColorValue{};
    f.color->rgb = "FF0000";
    f.style_id = "Strong";
    f.bold_cs = false;  // not shown
  });
  EXPECT_EQ(all.bold(), true);
  EXPECT_EQ(all.italic(), false);
  EXPECT_EQ(all.strike(), true);
  EXPECT_EQ(all.underline(), "double");
  EXPECT_EQ(all.font_size(), 10.5);
  EXPECT_EQ(all.font_family(), "Calibri");
  EXPECT_EQ(all.color(), "FF0000");
  EXPECT_EQ(all.style_id(), "Strong");

  struct FontCase {
    std::optional<std::string> ascii, h_ansi, ascii_theme;
    std::optional<std::string> shown;
  };
  // What counts is whether a name is present, not whether it has letters: an empty ascii name
  // still hides "Arial". Without an ascii name h_ansi is used, and a theme reference alone shows
  // no font, since it is not resolved here.
  const FontCase fonts[] = {
      {"", "Arial", std::nullopt, ""},
      {std::nullopt, "Arial", std::nullopt, "Arial"},
      {std::nullopt, std::nullopt, "minorHAnsi", std::nullopt},
  };
  for (const FontCase& c : fonts) {
    const TextRunView v = formatted([&](dp::TextFormatting& f) {
      f.font_family = dp::FontFamily{};
      f.font_family->ascii = c.ascii;
      f.font_family->h_ansi = c.h_ansi;
      f.font_family->ascii_theme = c.ascii_theme;
    });
    EXPECT_EQ(v.font_family(), c.shown);
  }
  // A theme colour has no RGB value of its own, so the view reports none instead of looking one
  // up.
  const TextRunView theme_colour = formatted([](dp::TextFormatting& f) {
    f.color = dp::ColorValue{};
    f.color->theme_color = "accent1";
  });
  EXPECT_EQ(theme_colour.color(), std::nullopt);
}

// The view reports what the paragraph itself carries. With nothing set it answers with no value,
// not with a default such as left alignment.
TEST(ParagraphView, OwnIdentityStyleAndAlignmentOnly) {
  dp::Paragraph styled = text_paragraph("x", "0A1B2C3D");
  styled.formatting = dp::ParagraphFormatting{};
  styled.formatting->style_id = "Heading1";
  styled.formatting->alignment = "center";
  const auto v = view_of(styled);
  EXPECT_EQ(v.id(), "0A1B2C3D");
  EXPECT_EQ(v.style(), "Heading1");
  EXPECT_EQ(v.alignment(), "center");
  const auto bare = view_of(text_paragraph("y"));
  EXPECT_EQ(bare.id(), std::nullopt);
  EXPECT_EQ(bare.style(), std::nullopt);
  EXPECT_EQ(bare.alignment(), std::nullopt);
}

// p1, table [[p2, table [[p3]]], [sdt [p4]]], raw XML, p5
std::vector<dp::BlockContent> mixed_body() {
  // The inner table follows p2 in the first cell, so a walk that goes down before moving on meets
  // p3 ahead of p4.
  dp::Table nested = table({{cell({text_paragraph("p3")})}});
  dp::Table outer = table({{cell({text_paragraph("p2"), nested}),
                            cell({block_sdt({text_paragraph("p4")})})}});
  // The raw XML spells out a paragraph, but it is opaque to the walks and must add nothing to
  // either list.
  return {text_paragraph("p1"), outer, dp::RawInlineXml{{}, "<w:p/>", {}}, text_paragraph("p5")};
}

TEST(Walks, EveryDepthInDocumentOrder) {
  const auto body = mixed_body();
  std::vector<std::string> found;
  for (const dp::Paragraph* p : collect_paragraphs(body)) found.push_back(dp::paragraph_plain_text(p->content));
  EXPECT_EQ(found, (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5"}));
  const auto tables = collect_tables(body);
  ASSERT_EQ(tables.size(), 2u);
  // The cell counts tell the tables apart: two in the outer one, one in the nested one.
  EXPECT_EQ(tables[0]->rows.at(0).cells.size(), 2u);  // the outer table first
  EXPECT_EQ(tables[1]->rows.at(0).cells.size(), 1u);
  EXPECT_TRUE(collect_paragraphs({}).empty());
}

TEST(TableView, RowAndTableTextsKeepEmptyCellsInPlace) {
  struct Case {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row_texts;
    std::string text;
  };
  // Cells are joined by tabs and rows by newlines. Two empty cells give the row text "\t", which
  // keeps its line in the table's text. A single empty cell gives an empty row text, and that row
  // is left out of the table's text, so the last case is "x" and not "\nx".
  const Case cases[] = {
      {{{"a", "", "b"}}, {"a\t\tb"}, "a\t\tb"},
      {{{"", ""}, {"x"}}, {"\t", "x"}, "\t\nx"},
      {{{""}, {"x"}}, {"", "x"}, "x"},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<dp::TableCell>> rows;
    for (const auto& texts_of_row : c.rows) {
      auto& cells = rows.emplace_back();
      for (const auto& t : texts_of_row) cells.push_back(cell({text_paragraph(t)}));
    }
    ViewBuilder builder;
    // The table is a temporary that ends with this statement, so the view must itself keep alive
    // whatever it shows later.
    const auto v = builder.table(table(rows));
    ASSERT_EQ(v->rows.size(), c.row_texts.size());
    for (size_t i = 0; i < v->rows.size(); ++i) EXPECT_EQ(v->rows[i].text(), c.row_texts[i]);
    EXPECT_EQ(v->text(), c.text);
    // No grid in the model gives no widths, which is different from an empty list.
    EXPECT_EQ(v->column_widths, std::nullopt);
  }
  dp::Table with_grid = table({{cell({})}});
  // The fraction checks that widths are passed on as held, without rounding or a change of unit.
  with_grid.column_widths = std::vector<double>{1440, 720.5};
  ViewBuilder builder;
  EXPECT_EQ(builder.table(with_grid)->column_widths, (std::vector<double>{1440, 720.5}));
}

TEST(TableView, CellsHoldEverythingNestedAtAnyDepth) {
  dp::Table deepest = table({{cell({text_paragraph("c")})}});
  dp::Table middle = table({{cell({text_paragraph("b"), deepest})}});
  dp::Table outer = table({{cell({text_paragraph("a"), middle, text_paragraph("")})}});
  ViewBuilder builder;
  const auto v = builder.table(outer);
  const TableCellView& c = v->rows.at(0).cells.at(0);
  // Paragraphs of nested tables stand where their table stands, and the empty last one is kept in
  // the list. The cell's text skips it, so there is no trailing newline.
  EXPECT_EQ(texts(c.paragraphs), (std::vector<std::string>{"a", "b", "c", ""}));
  EXPECT_EQ(c.text, "a\nb\nc");
  // The list is flat: the middle table comes first, then the deepest one inside it.
  ASSERT_EQ(c.tables.size(), 2u);
  EXPECT_EQ(c.tables[0]->text(), "b\nc");
  EXPECT_EQ(c.tables[1]->text(), "c");
  // The deepest table is one record, named by both enclosing cells.
  EXPECT_EQ(c.tables[1], c.tables[0]->rows.at(0).cells.at(0).tables.at(0));
}

TEST(TableView, NestedTablesLandInTheirOwnCellsWhicheverIsBuiltFirst) {
  // [[a, [[a1, [[a2]]]]], [b, [[b1]]]]: two cells, each with its own nesting.
  dp::Table a2 = table({{cell({text_paragraph("a2")})}});
  dp::Table a1 = table({{cell({text_paragraph("a1"), a2})}});
  dp::Table b1 = table({{cell({text_paragraph("b1")})}});
  const std::vector<dp::BlockContent> body{
      table({{cell({text_paragraph("a"), a1}), cell({text_paragraph("b"), b1})}})};
  const auto& outer = std::get<json::Shared<dp::Table>>(body[0]);
  // This must be the very record held in the outer table's cell, not an equal copy, for the
  // builder to recognise it when it reaches the cell.
  const auto& a1_record =
      std::get<json::Shared<dp::Table>>(outer->rows[0].cells[0].content[1]);
  // The first pass builds from the outside in; the second asks for the inner table first. Each
  // pass has its own builder, so no records carry over.
  for (bool inner_first : {false, true}) {
    ViewBuilder builder;
    SharedTableView a1_view;
    if (inner_first) a1_view = builder.table(a1_record);
    const auto v = builder.table(outer);
    const TableCellView& first = v->rows.at(0).cells.at(0);
    const TableCellView& second = v->rows.at(0).cells.at(1);
    ASSERT_EQ(first.tables.size(), 2u);
    EXPECT_EQ(first.tables[0]->text(), "a1\na2");
    EXPECT_EQ(first.tables[1]->text(), "a2");
    EXPECT_EQ(first.tables[1], first.tables[0]->rows.at(0).cells.at(0).tables.at(0));
    // Only b1 belongs here. Tables found under the first cell must not spill into its neighbour.
    ASSERT_EQ(second.tables.size(), 1u);
    EXPECT_EQ(second.tables[0]->text(), "b1");
    // Pointer equality shows that the record built earlier was reused, not built again.
    if (inner_first) EXPECT_EQ(first.tables[0], a1_view);
    EXPECT_EQ(texts(first.paragraphs), (std::vector<std::string>{"a", "a1", "a2"}));
    // The first cell contributes "a\na1\na2" and the second "b\nb1", with a tab between them.
    EXPECT_EQ(v->text(), "a\na1\na2\tb\nb1");
  }
}

TEST(TableView, EveryTableListedInTheWalksOrderOnce) {
  // A [sdt [B]], sdt [C [D]], E: tables inside cells, inside controls in cells and inside
  // controls outside any table.
  const dp::Table b = table({{cell({text_paragraph("B")})}});
  const dp::Table d = table({{cell({text_paragraph("D")})}});
  const std::vector<dp::BlockContent> body{
      table({{cell({text_paragraph("A"), block_sdt({b})})}}),
      block_sdt({table({{cell({text_paragraph("C"), d})}})}),
      table({{cell({text_paragraph("E")})}})};
  ViewBuilder builder;
  const auto views = builder.tables(body);
  std::vector<std::string> shown;
  for (const auto& v : views) shown.push_back(v->text());
  // Each table comes before those inside it. B lies in a control within A's cell, so its text is
  // part of A's and it is also listed by itself.
  EXPECT_EQ(shown, (std::vector<std::string>{"A\nB", "B", "C\nD", "D", "E"}));
  EXPECT_EQ(views.size(), collect_tables(body).size());
  // Asked again, the same builder gives the same records.
  EXPECT_EQ(builder.tables(body), views);
}

// A long table's rows are built in stretches on several cores: the views are those the one
// stretch gives, the tables nested in its cells listed once each, in the walk's order, and the
// same records as the cells name.
TEST(TableView, ALongTableBuiltInStretchesIsBuiltAsInOne) {
  std::vector<std::vector<dp::TableCell>> rows;
  for (int r = 0; r < 3000; ++r) {
    std::vector<dp::TableCell>& row = rows.emplace_back();
    for (int c = 0; c < 3; ++c) {
      const std::string t = std::to_string(r) + "." + std::to_string(c);
      // Cells are numbered r * 3 + c from 0 to 8999, and those numbered 5, 705 and so on up to
      // 8405 get a nested table. The first of them is row 1, column 2.
      if ((r * 3 + c) % 700 == 5) {
        row.push_back(cell({text_paragraph(t), table({{cell({text_paragraph("in " + t)})}})}));
      } else {
        // The extra empty paragraph must survive in the cell's list without changing its text.
        row.push_back(cell({text_paragraph(t), text_paragraph("")}));
      }
    }
  }
  const std::vector<dp::BlockContent> body{table(rows)};
  const dp::Table& record = *std::get<json::Shared<dp::Table>>(body[0]);
  ViewBuilder whole;
  const auto one = whole.table(record);  // not shared: built in one stretch
  // A separate builder, so that nothing built for the reference view can be reused here.
  ViewBuilder stretched;
  const auto views = stretched.tables(body);
  // Integer division gives 12 for 9000 / 700, and the last 1 adds the nested table in the
  // incomplete final group. With the long table itself that makes 14.
  ASSERT_EQ(views.size(), 1 + 3000 * 3 / 700 + 1);
  const TableView& v = *views[0];
  EXPECT_EQ(v.text(), one->text());
  // Starts at 1 because views[0] is the long table. Each nested table met in the cells moves it on
  // by one, so any missing, repeated or misplaced record breaks the match.
  size_t listed = 1;
  for (size_t r = 0; r < v.rows.size(); ++r) {
    for (size_t c = 0; c < v.rows[r].cells.size(); ++c) {
      const TableCellView& cell_view = v.rows[r].cells[c];
      EXPECT_EQ(cell_view.text, one->rows[r].cells[c].text);
      EXPECT_EQ(texts(cell_view.paragraphs), texts(one->rows[r].cells[c].paragraphs));
      for (const SharedTableView& nested : cell_view.tables) EXPECT_EQ(nested, views.at(listed++));
    }
  }
  // Equal only if the list holds no tables beyond those named by the cells.
  EXPECT_EQ(listed, views.size());
}

TEST(TableView, DeepNestingCostsNoCallDepthAndNoCopies) {
  constexpr size_t kDepth = 500;
  dp::Table t = table({{cell({text_paragraph("core")})}});
  // Each pass wraps the table so far in a new one with a single cell, so "core" ends up 500 tables
  // deep and the outermost table comes first in the list.
  for (size_t i = 1; i < kDepth; ++i) t = table({{cell({t})}});
  std::vector<dp::BlockContent> body{t};
  ViewBuilder builder;
  const auto tables = builder.tables(body);
  ASSERT_EQ(tables.size(), kDepth);
  EXPECT_EQ(tables.front()->text(), "core");
  // The outermost cell names all 499 tables below it, and the last of them is the same record as
  // the last in the builder's list.
  EXPECT_EQ(tables.front()->rows[0].cells[0].tables.size(), kDepth - 1);
  EXPECT_EQ(tables.front()->rows[0].cells[0].tables.back(), tables.back());
  // The single paragraph is found once, however many tables enclose it.
  EXPECT_EQ(paragraph_views(body).size(), 1u);
}

// Measurements that are set come through unchanged, and those not set stay without a value instead
// of taking a default.
TEST(SectionView, PageSetupCopiedAsHeldAndItsOwnParagraphs) {
  dp::SectionProperties props;
  props.section_id = "from-properties";
  props.page_width = 12240;
  props.margin_left = 1440;
  props.orientation = "landscape";
  const std::vector<dp::BlockContent> blocks{text_paragraph("a"), text_paragraph(""),
                                             text_paragraph("b")};
  const auto v = section_view(std::nullopt, props, blocks);
  // No ID is passed to section_view, so the one in the properties is used. An ID that is passed
  // wins over it, and with neither the view has none.
  EXPECT_EQ(v->id, "from-properties");
  EXPECT_EQ(v->page_width, 12240.0);
  EXPECT_EQ(v->page_height, std::nullopt);
  EXPECT_EQ(v->margin_left, 1440.0);
  EXPECT_EQ(v->margin_top, std::nullopt);
  EXPECT_EQ(v->orientation, "landscape");
  EXPECT_EQ(v->paragraphs.size(), 3u);
  // The empty paragraph counts among the three but adds no blank line to the text.
  EXPECT_EQ(v->text(), "a\nb");
  EXPECT_EQ(section_view(std::string("own"), props, {})->id, "own");
  EXPECT_EQ(section_view(std::nullopt, dp::SectionProperties{}, {})->id, std::nullopt);
}

// The relationship ID and kind are shown as passed in, and the paragraphs' texts are joined by
// newlines.
TEST(HeaderFooterView, RelationshipIdKindAndParagraphs) {
  const auto v = header_footer_view("rId8", "default", {text_paragraph("Page"), text_paragraph("1")});
  EXPECT_EQ(v->rel_id, "rId8");
  EXPECT_EQ(v->kind, "default");
  EXPECT_EQ(texts(v->paragraphs), (std::vector<std::string>{"Page", "1"}));
  EXPECT_EQ(v->text(), "Page\n1");
}

}  // namespace
}  // namespace qmd::document::view_builders_test
