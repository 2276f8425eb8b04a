// Bodies read into blocks: paragraphs with their identity and properties, tables with their
// spans, content controls, custom XML wrappers, raw foreign markup, and the limits that stop
// the read.
#include "docx_read/block_content_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "opc/package_error.hpp"
#include "docx_read/part_tree.hpp"
#include "support/story_reader_state.hpp"
#include "support/xml_fixture.hpp"
#include "docx_model/numbering_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_model/style_sheet_json.hpp"
#include "docx_model/theme_json.hpp"

namespace qmd::docx::block_content_reader_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

// The expected string is the compact text of the blocks, or the displayed error when the read is
// refused.
struct Case {
  std::string xml;  // the children of a w:body
  std::string json;
};

constexpr std::string_view kPart = "word/document.xml";
// Begins with a space because read() pastes it straight after the opening tag's name. Without this
// declaration the w14 attributes in the cases would have an unbound prefix.
constexpr std::string_view kW14 = R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")";

// Bundles the state a read needs with the steps of a case: json() calls read(), which wraps the
// children in a body, builds the context for kPart and reads the blocks. Tests may change the
// inherited limits first.
struct Reader : testing::StoryReaderState {
  StoryReadContext ctx() { return context(kPart); }

  Result<BlockList, PackageError> read(const std::string& children) {
    const XmlElement& body = read_fixture("<w:body" + std::string(kW14) + ">" + children + "</w:body>");
    return read_block_content(ctx(), body, 0, false);
  }
  // Folds success and failure into one string, so a table of cases can expect either blocks or an
  // error text.
  std::string json(const std::string& children) {
    auto r = read(children);
    return r.ok() ? json::to_json_text(*r) : package_error_display(r.error());
  }
};

void expect_all(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    // A new reader for each case keeps whatever one body leaves in the state from reaching the
    // next. ParagraphIdentity relies on a repeatable start, as it expects the literal replacement
    // textId 00042021.
    Reader reader;
    EXPECT_EQ(reader.json(c.xml), c.json) << c.xml;
  }
}

TEST(BlockContentReader, ParagraphIdentity) {
  // A paraId of eight hex digits such as 1A2B3C4D is taken, while 80000000 and the seven digits of
  // 1A2B3C4 are not. A missing textId stays missing; only one that is present and refused is
  // replaced. Attributes without a member of their own, such as w:rsidR, are kept by name and
  // value.
  expect_all({
      {R"(<w:p w14:paraId="1A2B3C4D" w14:textId="77777777"/>)",
       R"([{"type":"paragraph","paraId":"1A2B3C4D","textId":"77777777","content":[]}])"},
      // Invalid identities: the paraId stays an extra attribute, the textId is replaced.
      {R"(<w:p w14:paraId="80000000" w14:textId="7FFFFFFF"/>)",
       R"([{"type":"paragraph","textId":"00042021","extraAttributes":[{"name":"w14:paraId","value":"80000000"}],"content":[]}])"},
      {R"(<w:p w14:paraId="1A2B3C4"/>)",
       R"([{"type":"paragraph","extraAttributes":[{"name":"w14:paraId","value":"1A2B3C4"}],"content":[]}])"},
      {R"(<w:p w:rsidR="00AB"/>)",
       R"([{"type":"paragraph","extraAttributes":[{"name":"w:rsidR","value":"00AB"}],"content":[]}])"},
  });
}

TEST(BlockContentReader, ParagraphProperties) {
  // The w:ins inside the mark's w:rPr becomes pPrIns on the paragraph, not a run property, and its
  // empty date is dropped. The start and end indents land in indentLeft and indentRight. In a
  // property change, currentFormatting repeats the paragraph's own formatting beside the previous
  // one. A page break ahead of the text sets renderedPageBreakBefore and also stays in the run.
  expect_all({
      // An empty w:pPr gives no formatting; one holding only a w:rPr always gives one.
      {R"(<w:p><w:pPr/></w:p>)", R"([{"type":"paragraph","content":[]}])"},
      {R"(<w:p><w:pPr><w:rPr/></w:pPr></w:p>)", R"([{"type":"paragraph","formatting":{},"content":[]}])"},
      {R"(<w:p><w:pPr><w:rPr><w:b/><w:ins w:id="3" w:author="Ann" w:date=""/></w:rPr></w:pPr></w:p>)",
       R"([{"type":"paragraph","formatting":{"runProperties":{"bold":true}},"pPrIns":{"id":3.0,"author":"Ann"},"content":[]}])"},
      {R"(<w:p><w:pPr><w:ind w:start="720" w:end="360"/></w:pPr></w:p>)",
       R"([{"type":"paragraph","formatting":{"indentLeft":720.0,"indentRight":360.0},"content":[]}])"},
      {R"(<w:p><w:pPr><w:jc w:val="center"/><w:pPrChange w:id="1" w:author="B"><w:pPr><w:jc w:val="left"/></w:pPr></w:pPrChange></w:pPr></w:p>)",
       R"([{"type":"paragraph","formatting":{"alignment":"center"},"propertyChanges":[{"type":"paragraphPropertyChange","info":{"id":1.0,"author":"B"},"previousFormatting":{"alignment":"left"},"currentFormatting":{"alignment":"center"}}],"content":[]}])"},
      // The previous formatting carries its own paragraph mark's run properties.
      {R"(<w:p><w:pPr><w:jc w:val="center"/><w:rPr><w:i/></w:rPr><w:pPrChange w:id="1" w:author="B"><w:pPr><w:jc w:val="left"/><w:rPr><w:b/></w:rPr></w:pPr></w:pPrChange></w:pPr></w:p>)",
       R"([{"type":"paragraph","formatting":{"alignment":"center","runProperties":{"italic":true}},"propertyChanges":[{"type":"paragraphPropertyChange","info":{"id":1.0,"author":"B"},)"
       R"("previousFormatting":{"alignment":"left","runProperties":{"bold":true}},"currentFormatting":{"alignment":"center","runProperties":{"italic":true}}}],"content":[]}])"},
      {R"(<w:p><w:r><w:br w:type="page"/><w:t>x</w:t></w:r></w:p>)",
       R"([{"type":"paragraph","content":[{"type":"run","content":[{"type":"break","breakType":"page"},{"type":"text","text":"x"}]}],"renderedPageBreakBefore":true}])"},
  });
}

TEST(BlockContentReader, ContainersWrappersAndRawMarkup) {
  // The customXml wrapper vanishes and its paragraph moves up a level, the bookmark and section
  // properties give no block, and the foreign element is kept as raw XML. Block math gets a
  // paragraph around it, with the texts "x" and "=1" joined into plainText. A content control that
  // names no type is richText, and one without w:sdtContent has an empty list.
  expect_all({
      {"", "[]"},
      {R"(<w:customXml w:element="x"><w:p/></w:customXml><w:bookmarkStart w:id="0"/><w:sectPr/><x:foo xmlns:x="urn:x"/>)",
       R"([{"type":"paragraph","content":[]},{"type":"rawXml","xml":"<x:foo xmlns:x=\"urn:x\"/>"}])"},
      {R"(<m:oMathPara xmlns:m="urn:m"><m:oMath><m:r><m:t>x</m:t></m:r><m:r><m:t>=1</m:t></m:r></m:oMath></m:oMathPara>)",
       R"([{"type":"paragraph","content":[{"type":"mathEquation","display":"block",)"
       R"("ommlXml":"<m:oMathPara xmlns:m=\"urn:m\"><m:oMath><m:r><m:t>x</m:t></m:r><m:r><m:t>=1</m:t></m:r></m:oMath></m:oMathPara>","plainText":"x=1"}]}])"},
      {R"(<w:sdt><w:sdtPr><w:tag w:val="t"/></w:sdtPr></w:sdt>)",
       R"([{"type":"blockSdt","properties":{"sdtType":"richText","tag":"t","rawPropertiesXml":"<w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr>"},"content":[]}])"},
  });
}

TEST(BlockContentReader, TablesWithNestingAndSpanRepair) {
  // In the first table the grid column without a width counts as 0.0 but still as a column, so the
  // lone cell in the second row gets a span of 3. That row sits in a customXml wrapper, which is
  // looked through, and the bookmark between rows is skipped. The third row's cell already states
  // a span of 2 and keeps it, although the grid has three columns. In the merge case
  // w:vMerge="restart" is dropped, and the missing author becomes "Unknown".
  expect_all({
      // A cell without content gets one empty paragraph; the lone full-width cell gets the span.
      {R"(<w:tbl><w:tblGrid><w:gridCol w:w="100"/><w:gridCol w:w="100"/><w:gridCol/></w:tblGrid>)"
       R"(<w:tr><w:tc/><w:tc/><w:tc/></w:tr><w:bookmarkStart w:id="1"/>)"
       R"(<w:customXml><w:tr><w:tc><w:p/></w:tc></w:tr></w:customXml>)"
       R"(<w:tr><w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>)",
       R"([{"type":"table","columnWidths":[100.0,100.0,0.0],"rows":[)"
       R"({"type":"tableRow","cells":[{"type":"tableCell","content":[{"type":"paragraph","content":[]}]},)"
       R"({"type":"tableCell","content":[{"type":"paragraph","content":[]}]},{"type":"tableCell","content":[{"type":"paragraph","content":[]}]}]},)"
       R"({"type":"tableRow","cells":[{"type":"tableCell","formatting":{"gridSpan":3.0},"content":[{"type":"paragraph","content":[]}]}]},)"
       R"({"type":"tableRow","cells":[{"type":"tableCell","formatting":{"gridSpan":2.0},"content":[{"type":"paragraph","content":[]}]}]}]}])"},
      // Merged cells: a continuing cell alone in its row keeps its span; only "rest" and "cont"
      // are taken from a cell merge; a row both inserted and deleted is an insertion.
      {R"(<w:tbl><w:tblGrid><w:gridCol w:w="5"/><w:gridCol w:w="5"/></w:tblGrid>)"
       R"(<w:tr><w:trPr><w:ins w:id="1" w:author="A"/><w:del w:id="2"/></w:trPr><w:tc><w:tcPr><w:vMerge w:val="restart"/></w:tcPr><w:p/></w:tc><w:tc><w:p/></w:tc></w:tr>)"
       R"(<w:tr><w:tc><w:tcPr><w:vMerge/><w:cellMerge w:id="3" w:vMerge="restart" w:vMergeOrig="cont"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>)",
       R"([{"type":"table","columnWidths":[5.0,5.0],"rows":[{"type":"tableRow","structuralChange":{"type":"tableRowInsertion","info":{"id":1.0,"author":"A"}},)"
       R"("cells":[{"type":"tableCell","formatting":{"vMerge":"restart"},"content":[{"type":"paragraph","content":[]}]},{"type":"tableCell","content":[{"type":"paragraph","content":[]}]}]},)"
       R"({"type":"tableRow","cells":[{"type":"tableCell","formatting":{"vMerge":"continue"},)"
       R"("structuralChange":{"type":"tableCellMerge","info":{"id":3.0,"author":"Unknown"},"vMergeOrig":"cont"},"content":[{"type":"paragraph","content":[]}]}]}]}])"},
      {R"(<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>)",
       R"([{"type":"table","rows":[{"type":"tableRow","cells":[{"type":"tableCell","content":[{"type":"table","rows":[{"type":"tableRow","cells":[{"type":"tableCell","content":[{"type":"paragraph","content":[]}]}]}]}]}]}]}])"},
  });
}

// A lone cell without a span takes the grid's width less the columns its row leaves empty
// before and after it; a row that leaves the grid no more than one column gets no span.
TEST(BlockContentReader, SpanRepairLeavesRoomForEmptyGridColumns) {
  struct SpanCase {
    std::string grid;  // the w:tblGrid, if any
    std::string row_properties;
    std::string span;  // the lone cell's formatting in the compact text, empty for none
  };
  const std::string three = R"(<w:tblGrid><w:gridCol w:w="1"/><w:gridCol w:w="1"/><w:gridCol w:w="1"/></w:tblGrid>)";
  // The span is the grid's three columns less those before and after. One before gives 3 - 1 = 2;
  // one on each side leaves 1, which needs no span; zero on both sides leaves the full 3. A count
  // of 7 is larger than the grid and also gives no span, so the subtraction must not wrap around.
  const SpanCase cases[] = {
      {three, R"(<w:gridAfter w:val="2"/>)", ""},
      {three, R"(<w:gridBefore w:val="1"/>)", R"("formatting":{"gridSpan":2.0},)"},
      {three, R"(<w:gridBefore w:val="1"/><w:gridAfter w:val="1"/>)", ""},
      {three, R"(<w:gridBefore w:val="0"/><w:gridAfter w:val="0"/>)", R"("formatting":{"gridSpan":3.0},)"},
      {three, R"(<w:gridBefore w:val="7"/>)", ""},
      // Unreadable counts leave nothing empty.
      {three, R"(<w:gridAfter w:val="16385"/>)", R"("formatting":{"gridSpan":3.0},)"},
      // Without a grid the widest row sets the width.
      {"", R"(<w:gridAfter w:val="1"/>)", R"("formatting":{"gridSpan":2.0},)"},
  };
  const std::string cell = R"({"type":"tableCell","content":[{"type":"paragraph","content":[]}]})";
  for (const SpanCase& c : cases) {
    Reader reader;
    // The first row has three cells in each case, which makes the width 3 even when there is no
    // grid: with one column empty after it, the lone cell below spans 2.
    const std::string json = reader.json("<w:tbl>" + c.grid + "<w:tr><w:tc/><w:tc/><w:tc/></w:tr><w:tr><w:trPr>" +
                                         c.row_properties + "</w:trPr><w:tc/></w:tr></w:tbl>");
    // Carries the closing brackets of the row, the table and the block list, so it can match only
    // the cell at the very end.
    const std::string lone = R"("cells":[{"type":"tableCell",)" + c.span + R"("content":[{"type":"paragraph","content":[]}]}]}]}])";
    EXPECT_TRUE(json.ends_with(lone)) << c.row_properties << "\n" << json;
    // The full row must come through untouched, with no formatting on its three cells.
    EXPECT_NE(json.find(R"("cells":[)" + cell + "," + cell + "," + cell + "]"), std::string::npos) << json;
  }
}

TEST(BlockContentReader, LimitsStopTheRead) {
  struct LimitCase {
    // A pointer to member lets each row name the one limit it lowers; the others keep the reader's
    // starting values.
    uint64_t ParseLimits::*limit;
    uint64_t value;
    std::string xml;
    std::string error;
  };
  // Holds two tables, two rows and two cells, one of each inside the other, so a limit of 1 admits
  // the outer one and fails on the inner.
  const std::string nested_table = "<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>";
  // A limit is the highest count still allowed: with 1 the second paragraph fails, with 0 the
  // first. A nesting depth of 0 refuses even an empty content control.
  const LimitCase cases[] = {
      {&ParseLimits::blocks, 1, "<w:p/><w:p/>", "resource limit blocks exceeded in word/document.xml"},
      {&ParseLimits::paragraphs, 1, "<w:p/><w:p/>", "resource limit paragraphs exceeded in word/document.xml"},
      // The empty paragraph of an empty cell counts too.
      {&ParseLimits::paragraphs, 0, "<w:tbl><w:tr><w:tc/></w:tr></w:tbl>",
       "resource limit paragraphs exceeded in word/document.xml"},
      {&ParseLimits::tables, 1, nested_table, "resource limit tables exceeded in word/document.xml"},
      {&ParseLimits::table_rows, 1, nested_table, "resource limit tableRows exceeded in word/document.xml"},
      {&ParseLimits::table_cells, 1, nested_table, "resource limit tableCells exceeded in word/document.xml"},
      {&ParseLimits::nesting_depth, 1, nested_table, "resource limit nestingDepth exceeded in word/document.xml"},
      {&ParseLimits::nesting_depth, 0, "<w:sdt/>", "resource limit nestingDepth exceeded in word/document.xml"},
  };
  for (const LimitCase& c : cases) {
    Reader reader;
    // Has to be set before json(), which builds the context and reads in one go.
    reader.limits.*c.limit = c.value;
    EXPECT_EQ(reader.json(c.xml), c.error) << c.xml;
  }
}

// Whatever nesting limit the caller sets, content controls and tables stop at the ceiling.
TEST(BlockContentReader, DeepNestingStopsAtTheCeiling) {
  // The first pair spells out its type because the element type of the list is deduced from it;
  // the second pair then converts.
  for (const auto& [open, close] : {std::pair<std::string, std::string>{"<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>"},
                                    {"<w:tbl><w:tr><w:tc>", "</w:tc></w:tr></w:tbl>"}}) {
    std::string xml = "<w:body>";
    // All the openings come before all the closings, so the 300 units lie inside one another
    // rather than side by side.
    for (int i = 0; i < 300; ++i) xml += open;
    for (int i = 0; i < 300; ++i) xml += close;
    xml += "</w:body>";
    ParseLimits limits;
    // Each table unit adds three elements, so 300 of them plus the body reach a depth of 901. The
    // XML limit must lie above that, or parsing would fail before the block reader is tried.
    limits.xml_depth = 5000;
    // Far above the 300 levels used, so the refusal below can come only from the reader's own
    // ceiling and not from this limit.
    limits.nesting_depth = 100000;
    ParseBudget parse_budget(limits);
    auto tree = parse_part_tree(xml, kPart, parse_budget);
    ASSERT_TRUE(tree.ok());
    // A second budget with the same limits, so nothing the parse has used up counts against the
    // block read.
    ParseBudget budget(limits);
    RelationshipMap rels;
    uint32_t state = 1;
    // The context holds pointers to the budget, the relationships and the state, so these locals
    // must outlive the read. It is built by hand here because the tree is parsed under the raised
    // limits instead of coming from the fixture.
    StoryReadContext ctx{{&budget, kPart, &rels, nullptr}, &state};
    auto r = read_block_content(ctx, tree->front(), 0, false);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(package_error_display(r.error()), "resource limit nestingDepth exceeded in word/document.xml");
  }
}

}  // namespace
}  // namespace qmd::docx::block_content_reader_test
