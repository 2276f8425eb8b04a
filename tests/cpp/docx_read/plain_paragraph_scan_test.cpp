// Plain body paragraphs read straight from the bytes must read as their trees do: the same
// records, failures, budget counts and generated identities, whatever the paragraph holds.
#include "docx_read/plain_paragraph_scan.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "docx_model/parsed_document_json.hpp"
#include "docx_read/main_story_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "opc/package_error.hpp"
#include "opc/parse_budget.hpp"
#include "opc/relationships.hpp"
#include "support/main_story_two_ways.hpp"

namespace qmd::docx::plain_paragraph_scan_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using qmd::testing::main_story_from_whole_tree;
using qmd::testing::main_story_streamed;

// Opens two elements, w:document and w:body, and leaves them open for document_of to close. Any
// other root passed there must open the same two.
constexpr std::string_view kRoot =
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"><w:body>)";

std::string document_of(std::string_view body, std::string_view root = kRoot) {
  return std::string(root) + std::string(body) + "</w:body></w:document>";
}

// Gives 24 sets of limits: the defaults, 16 with one limit lowered and 7 with two. Both ways of
// reading have to stop at the same point under each of them.
std::vector<ParseLimits> limit_variants() {
  std::vector<ParseLimits> out(1);
  // The field is a pointer to a member of ParseLimits, so one lambda can lower any limit while the
  // others keep their defaults.
  auto add = [&](auto field, uint64_t value) {
    ParseLimits l;
    l.*field = value;
    out.push_back(l);
  };
  for (uint64_t v : {uint64_t{20}, uint64_t{41}, uint64_t{60}}) add(&ParseLimits::xml_events, v);
  for (uint64_t v : {uint64_t{40}, uint64_t{90}}) add(&ParseLimits::xml_text_bytes, v);
  // Document, body, paragraph, run and text nest five deep, so these values fall around the levels
  // of a plain paragraph.
  for (uint64_t v : {uint64_t{3}, uint64_t{4}, uint64_t{5}}) add(&ParseLimits::xml_depth, v);
  add(&ParseLimits::attributes_per_element, 1);
  add(&ParseLimits::attribute_bytes, 12);
  add(&ParseLimits::paragraphs, 2);
  add(&ParseLimits::blocks, 1);
  add(&ParseLimits::nesting_depth, 0);
  add(&ParseLimits::tables, 1);
  add(&ParseLimits::table_rows, 2);
  add(&ParseLimits::table_cells, 3);
  // Two limits at once, so that the order in which they are checked shows.
  auto add_pair = [&](auto first, uint64_t first_value, auto second, uint64_t second_value) {
    ParseLimits l;
    l.*first = first_value;
    l.*second = second_value;
    out.push_back(l);
  };
  add_pair(&ParseLimits::nesting_depth, 0, &ParseLimits::table_cells, 0);
  add_pair(&ParseLimits::nesting_depth, 0, &ParseLimits::paragraphs, 0);
  add_pair(&ParseLimits::nesting_depth, 0, &ParseLimits::blocks, 1);
  add_pair(&ParseLimits::blocks, 0, &ParseLimits::tables, 0);
  add_pair(&ParseLimits::blocks, 1, &ParseLimits::paragraphs, 0);
  // A table with one row goes past both limits here. Had the two readers checked them in a
  // different order, they would report different failures.
  add_pair(&ParseLimits::tables, 0, &ParseLimits::table_rows, 0);
  add_pair(&ParseLimits::table_rows, 0, &ParseLimits::table_cells, 0);
  return out;
}

void expect_same_reads(const std::string& document) {
  // Built once and shared, since it is read again for each document and each set of limits.
  static const qmd::testing::ListDefinitions lists;
  for (const ParseLimits& limits : limit_variants()) {
    for (bool ordinals : {false, true}) {
      // List definitions go along with ordinals and are null without them, so both readers run
      // with and without list numbering.
      const qmd::testing::ListDefinitions* with = ordinals ? &lists : nullptr;
      // One call makes 96 reads: 24 sets of limits, with and without ordinals, two ways. Adding
      // limit variants therefore slows each test that calls this function.
      EXPECT_EQ(main_story_streamed(document, limits, ordinals, with),
                main_story_from_whole_tree(document, limits, ordinals, with))
          << document << "\nxml_events " << limits.xml_events << " xml_text_bytes " << limits.xml_text_bytes
          << " xml_depth " << limits.xml_depth << " paragraphs " << limits.paragraphs;
    }
  }
}

bool scans(std::string_view block) {
  ParseLimits limits;
  // A new budget with default limits for each call, so an answer depends on the block's markup and
  // not on what was scanned before.
  ParseBudget budget(limits);
  PlainBlock out;
  // The 2 matches the two elements that kRoot leaves open around a block. A scan that succeeds but
  // ends before the last byte counts as not taken.
  return scan_plain_block(block, 2, budget, out) && out.length == block.size();
}

// The paragraphs and tables the scan takes, and some it leaves to the tree; each read both ways,
// twice in a row so that the second finds its formatting markup already read.
TEST(PlainParagraphScan, ReadsAsTheTreeDoes) {
  struct Case {
    // The flag pins which path a block takes, while the comparison below holds for both paths.
    // Without this check, a scan that refused everything would still pass, since the tree would
    // read it all.
    std::string paragraph;
    // Doubling the block also repeats any w14:paraId in it, so both readers have to treat a
    // repeated identity alike.
    bool taken;
  };
  std::string many_attributes = "<w:p";
  // Seventeen attributes on one paragraph are more than the scan accepts, so this one goes to the
  // tree.
  for (int i = 0; i < 17; ++i) many_attributes += " w:a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  many_attributes += "><w:r><w:t>x</w:t></w:r></w:p>";
  // Formatting markup is looked up only up to a size, each w:rPr's own; a block's many small
  // ones together pass it.
  std::string formatted_cells = "<w:tbl><w:tr>";
  // The formatting markup of one cell is 83 bytes, 996 over the twelve cells. The table is still
  // taken because the size bound applies to one w:rPr at a time.
  for (int i = 0; i < 12; ++i) {
    formatted_cells += R"(<w:tc><w:p><w:r><w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial"/><w:color w:val="C0102A"/>)"
                       R"(</w:rPr><w:t>c</w:t></w:r></w:p></w:tc>)";
  }
  formatted_cells += "</w:tr></w:tbl>";
  std::string formatted_runs = "<w:p>";
  // Twelve times 76 bytes of formatting, the same check for the runs of a single paragraph.
  for (int i = 0; i < 12; ++i)
    formatted_runs += R"(<w:r><w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial"/><w:sz w:val="24"/></w:rPr><w:t>r</w:t></w:r>)";
  formatted_runs += "</w:p>";
  std::string long_markup = "<w:p><w:r><w:rPr>";
  // Sixty empty elements of 6 bytes and the w:rPr tags around them make 375 bytes in one piece.
  // That is over the bound, so the paragraph is left to the tree, although the 996 bytes spread
  // over cells above are not.
  for (int i = 0; i < 60; ++i) long_markup += "<w:b/>";
  long_markup += "</w:rPr><w:t>x</w:t></w:r></w:p>";
  // Odd values do not make the scan refuse: a bad identity or an unknown w:clear is taken and must
  // read as in the tree. What it leaves is markup of another kind, such as tracked changes,
  // sections, fields, bookmarks, nested tables, comments, numeric character references or line
  // ends within text. Named entities such as &amp; are taken. When the scan learns a new
  // construct, its flag here changes and the comparison must still hold.
  const Case cases[] = {
      {"<w:p/>", true},
      {"<w:p></w:p >", true},
      {R"(<w:p w14:paraId="0000001F" w14:textId="77777777" w:rsidR="00A1"><w:r><w:t>one</w:t></w:r></w:p>)", true},
      {R"(<w:p w14:paraId="zz" w14:textId="FFFFFFFF"><w:r><w:t>bad identity, generated textId</w:t></w:r></w:p>)", true},
      {R"(<w:p paraId="00000002" w:paraId="00000003"><w:r><w:t/></w:r></w:p>)", true},
      {R"(<w:p w14:paraId='00000004'><w:r w:rsidR="1"><w:rPr><w:b/><w:sz w:val="24"/></w:rPr>)"
       R"(<w:t xml:space="preserve"> a &amp; &quot;b&quot; </w:t><w:tab/><w:t>élit {{x}}</w:t></w:r></w:p>)", true},
      {"<w:p>\n  <w:proofErr w:type=\"spellStart\"/>\n  <w:r>\n <w:rPr>\n  <w:i/>\n </w:rPr><w:t>x</w:t></w:r>\n</w:p>",
       true},
      {R"(<w:p><w:r><w:br/><w:t>after a line break</w:t></w:r></w:p>)", true},
      {R"(<w:p><w:r><w:lastRenderedPageBreak/><w:br w:type="page"/></w:r><w:r><w:br w:type="column" w:clear="all"/></w:r></w:p>)",
       true},
      {R"(<w:p><w:r><w:lastRenderedPageBreak/><w:t>x</w:t></w:r></w:p>)", true},
      {R"(<w:p><w:r><w:br type="page" w:clear="bogus"/><w:cr/></w:r></w:p>)", true},
      {R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial"/><w:color w:val="C0102A"/></w:rPr><w:t>c</w:t></w:r></w:p>)",
       true},
      {R"(<w:p><w:r><w:rPr><w:u w:val="single"></w:u> <w:b/></w:rPr><w:t>c</w:t></w:r></w:p>)", true},
      // Paragraph properties without changes or a section.
      {R"(<w:p><w:pPr><w:jc w:val="both"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>)", true},
      {R"(<w:p w14:paraId="00000006"><w:pPr><w:pStyle w:val="Listed"/><w:spacing w:after="120"/>)"
       R"(<w:ind w:start="720" w:end="10"/><w:rPr><w:b/></w:rPr></w:pPr><w:r><w:t>x</w:t></w:r></w:p>)", true},
      {R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="1"/><w:numId w:val="1"/></w:numPr><w:tabs><w:tab w:val="left" w:pos="9"/>)"
       R"(</w:tabs></w:pPr></w:p>)", true},
      {"<w:p><w:pPr>\n <w:numPr><w:numId w:val=\"1\"/></w:numPr>\n</w:pPr><w:r><w:t>x</w:t></w:r></w:p>", true},
      {R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/><w:numPr><w:numId w:val="1"/></w:numPr><w:ind w:hanging="0"/></w:pPr></w:p>)",
       true},
      {R"(<w:p><w:pPr/><w:r><w:t>x</w:t></w:r></w:p>)", true},
      {R"(<w:p><w:r><w:t>x</w:t></w:r><w:pPr><w:jc w:val="center"/></w:pPr></w:p>)", true},
      // Left to the tree.
      {R"(<w:p><w:pPr><w:jc w:val="left"/><w:pPrChange w:id="1" w:author="a"><w:pPr/></w:pPrChange></w:pPr></w:p>)",
       false},
      {R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="12240"/></w:sectPr></w:pPr></w:p>)", false},
      {R"(<w:p><w:pPr><w:rPr><w:ins w:id="2" w:author="a"/></w:rPr></w:pPr></w:p>)", false},
      {R"(<w:p><w:pPr><w:rPr><w:del w:id="3"/></w:rPr></w:pPr></w:p>)", false},
      {R"(<w:p><w:pPr><w:jc w:val="left"/></w:pPr><w:pPr><w:jc w:val="right"/></w:pPr></w:p>)", false},
      {R"(<w:p><w:r><w:rPr><w:fldChar w:fldCharType="end"/></w:rPr><w:t>x</w:t></w:r></w:p>)", false},
      {R"(<w:p><w:r><w:t>line
end</w:t></w:r></w:p>)", false},
      {R"(<w:p><w:r><w:t>&#65;</w:t></w:r></w:p>)", false},
      {R"(<w:p><w:r><w:t>a<!-- c -->b</w:t></w:r></w:p>)", false},
      {R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r></w:p>)", false},
      {R"(<w:p><w:bookmarkStart w:id="1" w:name="b"/><w:r><w:t>x</w:t></w:r></w:p>)", false},
      {R"(<w:p><w:r><w:rPr><w:b/><w:rPrChange w:id="1"><w:rPr/></w:rPrChange></w:rPr><w:t>x</w:t></w:r></w:p>)", false},
      {R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:rPr><w:i/></w:rPr><w:t>x</w:t></w:r></w:p>)", false},
      {R"(<w:p xmlns:w14="urn:other" w14:paraId="00000005"><w:r><w:t>x</w:t></w:r></w:p>)", false},
      {R"(<w:p><w:r><w:t w:x="1">x</w:t></w:r></w:p>)", false},
      {R"(<w:p><w:r><w:tab>x</w:tab></w:r></w:p>)", false},
      {R"(<w:p>stray text<w:r><w:t>x</w:t></w:r></w:p>)", false},
      {R"(<w:p><w:hyperlink><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>)", false},
      {R"(<w:p a = "1"><w:r><w:t>x</w:t></w:r></w:p>)", false},
      {R"(<w:p a="1	2"><w:r><w:t>x</w:t></w:r></w:p>)", false},
      {R"(<x:p><x:r><x:t>another prefix</x:t></x:r></x:p>)", false},
      {formatted_runs, true},
      {many_attributes, false},
      {long_markup, false},
      // Tables of plain paragraphs.
      {R"(<w:tbl><w:tblGrid><w:gridCol w:w="900"/><w:gridCol w:w="0"/></w:tblGrid><w:tr><w:tc><w:p><w:r>)"
       R"(<w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl>)", true},
      {"<w:tbl>\n<w:tr w:rsidR=\"1\"> <w:tc></w:tc><w:tc/><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p><w:p/></w:tc></w:tr>"
       "<w:tr><w:tc><w:p w14:paraId=\"00000021\"><w:proofErr/><w:r><w:br w:type=\"page\"/></w:r></w:p></w:tc></w:tr></w:tbl>",
       true},
      {R"(<w:tbl><w:tblGrid><w:gridCol/><w:gridCol w:w="abc"/><w:gridCol w="7"/></w:tblGrid></w:tbl>)", true},
      {"<w:tbl/>", true},
      {formatted_cells, true},
      {R"(<w:tbl><w:tblPr><w:tblW w:w="0"/></w:tblPr><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>)", false},
      {R"(<w:tbl><w:tr><w:trPr><w:cantSplit/></w:trPr><w:tc><w:p/></w:tc></w:tr></w:tbl>)", false},
      {R"(<w:tbl><w:tr><w:tc><w:tcPr><w:tcW w:w="9" w:type="dxa"/></w:tcPr><w:p/></w:tc><w:tc><w:p/>)"
       R"(<w:tcPr><w:gridSpan w:val="2"/> <w:vMerge/></w:tcPr></w:tc></w:tr><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>)", true},
      {R"(<w:tbl><w:tr><w:tc><w:tcPr><w:tcW w:w="9"/><w:tcPrChange w:id="1"><w:tcPr/></w:tcPrChange></w:tcPr>)"
       R"(<w:p/></w:tc></w:tr></w:tbl>)", false},
      {R"(<w:tbl><w:tr><w:tc><w:tcPr><w:cellMerge w:id="1" w:vMerge="cont"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>)", false},
      {R"(<w:tbl><w:tr><w:tc><w:tcPr/><w:tcPr/><w:p/></w:tc></w:tr></w:tbl>)", false},
      {R"(<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/></w:tc></w:tr></w:tbl>)", false},
      {R"(<w:tbl><w:tblGrid/><w:tblGrid/></w:tbl>)", false},
      {R"(<w:tbl><w:tr><w:tc><w:p><w:bookmarkEnd w:id="1"/></w:p></w:tc></w:tr></w:tbl>)", false},
      {R"(<w:tbl><w:tr><w:tc><w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt></w:tc></w:tr></w:tbl>)", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scans(c.paragraph), c.taken) << c.paragraph;
    expect_same_reads(document_of(c.paragraph + c.paragraph + "<w:sectPr/>"));
  }
}

// Paragraphs the XML reader refuses, or reads only up to a point, fail alike.
TEST(PlainParagraphScan, FailsAsTheTreeDoes) {
  // Put before each damaged paragraph so that the failure comes after something has been read, and
  // with its formatting markup already seen.
  const std::string plain = R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r></w:p>)";
  // Not all of these are malformed: a name ending in é is valid XML but is not w:p, and a second
  // w:body is well formed. The bytes C3 28 are invalid UTF-8, because C3 needs a continuation byte
  // and 28 is none. Unclosed elements run into the closing tags that document_of appends.
  const std::string bodies[] = {
      plain + "<w:p><w:r><w:t>unclosed",
      plain + "<w:p><w:r><w:t>x</w:t></w:r></w:q>",
      plain + R"(<w:p w:a="1" w:a="2"><w:r><w:t>x</w:t></w:r></w:p>)",
      plain + R"(<w:p w:a="<"><w:r><w:t>x</w:t></w:r></w:p>)",
      plain + "<w:p><w:r><w:t>\xC3\x28</w:t></w:r></w:p>",
      plain + "<w:p><w:r><w:t>&bogus;</w:t></w:r></w:p>",
      plain + "<w:p><w:r><w:t>a &amp b</w:t></w:r></w:p>",
      plain + "<w:p><w:r><w:t>x</w:t></w:r></w:p><w:p><w:r><w:t>x</w:t></w:r>",
      plain + "<w:p/ >",
      plain + "<w:p\xC3\xA9/>",
      plain + plain + "</w:body><w:body>" + plain,
  };
  for (const std::string& body : bodies) expect_same_reads(document_of(body));
}

// A field character anywhere in a paragraph counts, even inside formatting markup read before:
// one there closes the field a paragraph before it left open.
TEST(PlainParagraphScan, FieldCharactersInsideFormattingCloseFieldsAsInTheTree) {
  // Begins a field and gives its result but never ends it, so the field is still open when the
  // next paragraph starts.
  const std::string begun =
      R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>)"
      R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>1</w:t></w:r></w:p>)";
  const std::string closing[] = {
      R"(<w:p><w:r><w:rPr><w:fldChar w:fldCharType="end"/></w:rPr><w:t>x</w:t></w:r></w:p>)",
      R"(<w:p><w:pPr><w:rPr><w:fldChar w:fldCharType="end"/></w:rPr></w:pPr><w:r><w:t>x</w:t></w:r></w:p>)",
  };
  for (const std::string& p : closing) {
    // The scan has to refuse such a paragraph. Had it taken the formatting as plain markup, the
    // end character would go uncounted and the field would stay open.
    EXPECT_FALSE(scans(p)) << p;
    // The first copy ends a field when none is open, and the second ends the one begun between
    // them. By then the same formatting markup has been met once before, which is the case where a
    // remembered reading could hide the field character.
    expect_same_reads(document_of(p + begun + p + "<w:sectPr/>"));
  }
}

// Where the identity prefix is bound decides which attribute carries a paragraph's identity.
TEST(PlainParagraphScan, FindsTheIdentityAttributeThroughTheScope) {
  // Two paraId attributes under different prefixes; which of them is the identity depends on the
  // root, not on the paragraph.
  const std::string paragraph =
      R"(<w:p w14:paraId="00000011" x:paraId="00000012"><w:r><w:t>x</w:t></w:r></w:p>)";
  // The Word 2010 namespace is bound to w14 in the first root, to x in the second and to nothing
  // in the last two. A reader that went by the prefix w14 alone would pick the wrong attribute in
  // the second.
  const std::string roots[] = {
      std::string(kRoot),
      R"(<w:document xmlns:w14="urn:other" xmlns:x="http://schemas.microsoft.com/office/word/2010/wordml"><w:body>)",
      R"(<w:document xmlns:w14="urn:other"><w:body>)",
      "<w:document><w:body>",
  };
  for (const std::string& root : roots) {
    // The scan is given the paragraph without its root, so it takes it in all four cases; the
    // identity has to be settled with the scope at hand.
    EXPECT_TRUE(scans(paragraph));
    expect_same_reads(document_of(paragraph + paragraph, root));
  }
}

// Many paragraphs made of pieces the scan takes and pieces it leaves, in a fixed random order.
TEST(PlainParagraphScan, GeneratedParagraphsReadAsTheTreeDoes) {
  // Few identities are shared by many paragraphs, so repeats are common, and one start has a
  // textId that is not valid.
  const std::vector<std::string> starts = {
      "<w:p>", R"(<w:p w14:paraId="0000000A">)", R"(<w:p w14:paraId="0000000A" w14:textId="1234ABCD">)",
      R"(<w:p w14:textId="nope" w:rsidRDefault="00C1">)", R"(<w:p w:paraId="7FFFFFFF">)"};
  const std::vector<std::string> properties = {
      "", "<w:rPr><w:b/></w:rPr>", "<w:rPr><w:i/></w:rPr>", R"(<w:rPr><w:sz w:val="24"/></w:rPr>)",
      "<w:rPr>\n<w:b/>\n</w:rPr>", R"(<w:rPr><w:rStyle w:val="Strong"/><w:lang w:val="fr-FR"/></w:rPr>)"};
  // Field characters are drawn one by one, so fields may stay open over several paragraphs or end
  // without having begun.
  const std::vector<std::string> items = {
      "<w:t>word</w:t>", R"(<w:t xml:space="preserve"> two &lt;words&gt; </w:t>)", "<w:t>ünïcödé</w:t>",
      "<w:t>{{name}}</w:t>", "<w:tab/>", "<w:br/>", R"(<w:br w:type="page"/>)", "<w:cr/>",
      "<w:lastRenderedPageBreak/>", "<w:t/>", "<w:softHyphen/>", R"(<w:sym w:font="Symbol" w:char="F020"/>)",
      R"(<w:fldChar w:fldCharType="begin"/>)", R"(<w:instrText>PAGE</w:instrText>)", R"(<w:fldChar w:fldCharType="end"/>)"};
  // The empty string is listed three times out of seven, so many paragraphs keep to markup the
  // scan can take.
  const std::vector<std::string> extras = {
      "", "", "", R"(<w:proofErr w:type="gramEnd"/>)", R"(<w:bookmarkStart w:id="3" w:name="m"/>)",
      R"(<w:pPr><w:pStyle w:val="Heading1"/></w:pPr>)", "\n"};
  // The standard fixes the sequence mt19937 gives for a seed, so a failing document comes back on
  // the next run of the same build.
  std::mt19937 rng(11);
  auto pick = [&](const std::vector<std::string>& from) { return from[rng() % from.size()]; };
  // Twelve documents of 25 paragraphs, each paragraph with up to three runs of one to three items.
  for (int document = 0; document < 12; ++document) {
    std::string body;
    for (int p = 0; p < 25; ++p) {
      std::string paragraph = pick(starts) + pick(extras);
      const int runs = static_cast<int>(rng() % 4);
      for (int r = 0; r < runs; ++r) {
        paragraph += "<w:r>" + pick(properties);
        const int n = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < n; ++i) paragraph += pick(items);
        paragraph += "</w:r>";
      }
      body += paragraph + "</w:p>";
      // About one paragraph in ten is repeated inside a one-cell table, identity included. The
      // string has no closing tag yet, so both uses add their own.
      if (rng() % 10 == 0) {
        const std::string cell_properties = rng() % 2 ? R"(<w:tcPr><w:tcW w:w="10" w:type="dxa"/></w:tcPr>)" : "";
        body += "<w:tbl><w:tr><w:tc>" + cell_properties + paragraph + "</w:p></w:tc></w:tr></w:tbl>";
      }
    }
    const ParseLimits limits;
    static const qmd::testing::ListDefinitions lists;
    for (bool ordinals : {false, true}) {
      const qmd::testing::ListDefinitions* with = ordinals ? &lists : nullptr;
      EXPECT_EQ(main_story_streamed(document_of(body), limits, ordinals, with),
                main_story_from_whole_tree(document_of(body), limits, ordinals, with))
          << body;
    }
  }
}


// Takes a long table's stretches, and offers the rows scanned apart at some of its offsets.
struct Collect final : TableStretchSink {
  // Returning false tells the scan to give up, which the test of refused stretches relies on.
  bool take_stretch(PlainBlock& stretch) override {
    if (refuse) return false;
    PlainBlock& taken = stretches.emplace_back();
    // Moves the records out so that the scan can go on filling its own block. The event and text
    // counts stay behind, as the totals checked at the end of a scan are read from that block.
    stretch.move_records_to(taken);
    return true;
  }
  bool take_scanned_rows(const char* at, PlainBlock& pending, size_t& length) override {
    // A length of 0 with a true result means that nothing is offered here and the scan reads the
    // row itself.
    length = 0;
    // Looked up by address, so rows are found only if the table is scanned from the very buffer
    // they were offered from.
    const auto found = offered.find(at);
    if (found == offered.end()) return true;
    // Rows scanned so far must go out before the offered ones, or the table's rows would arrive
    // out of order.
    if (!pending.rows.empty() && !take_stretch(pending)) return false;
    // The offered rows were counted in their own block. Adding their counts here makes the table's
    // totals come out as if it had read them itself.
    pending.events += found->second.events;
    pending.text_bytes += found->second.text_bytes;
    if (!take_stretch(found->second)) return false;
    // Tells the scan how many bytes to skip. It is read after the records have moved, so moving
    // them must leave the length in place.
    length = found->second.length;
    ++taken;
    return true;
  }
  std::deque<PlainBlock> stretches;
  int taken = 0;
  // Rows scanned apart, keyed by the address of their first byte in the table's text.
  std::map<const char*, PlainBlock> offered;
  bool refuse = false;
};

// What a block's rows hold, row by row.
std::vector<std::string> rows_of(const PlainBlock& b) {
  // Turns rows into strings so that blocks cut at different places can be compared. A cell starts
  // with its properties key in brackets, an item other than text becomes "|", and each paragraph
  // ends with "/". The first cell of row 0 in long_table gives "[]r0c0|//".
  std::vector<std::string> rows;
  for (const PlainRow& row : b.rows) {
    std::string& out = rows.emplace_back();
    for (uint32_t c = 0; c < row.cell_count; ++c) {
      const PlainCell& cell = b.cells[row.first_cell + c];
      out += cell.has_properties ? "[" + std::string(b.key_of(cell)) + "]" : "[]";
      for (uint32_t p = 0; p < cell.paragraph_count; ++p) {
        for (const PlainRun& run : b.runs_of(b.paragraphs[cell.first_paragraph + p])) {
          for (const PlainRunItem& item : b.items_of(run)) out += item.kind == PlainRunItem::Kind::text ? b.text_of(item) : "|";
        }
        out += "/";
      }
    }
  }
  return rows;
}

// A table of `count` rows of three cells, a line end after each row; `row_starts` gets each
// row's offset, and the row numbered `odd_row` holds a bookmark, which the scan refuses.
std::string long_table(int count, std::vector<size_t>* row_starts = nullptr, int odd_row = -1) {
  std::string table = R"(<w:tbl><w:tblGrid><w:gridCol w:w="5"/></w:tblGrid>)";
  for (int r = 0; r < count; ++r) {
    // Noted before the row is appended, so the offset is that of its "<w:tr>".
    if (row_starts) row_starts->push_back(table.size());
    table += "<w:tr>";
    for (int c = 0; c < 3; ++c)
      table += "<w:tc>" + std::string(c == 1 ? R"(<w:tcPr><w:tcW w:w="9"/></w:tcPr>)" : "") + "<w:p><w:r><w:t>r" +
               std::to_string(r) + "c" + std::to_string(c) + "</w:t><w:tab/></w:r></w:p><w:p/></w:tc>";
    if (r == odd_row) table += R"(<w:tc><w:p><w:bookmarkStart w:id="1" w:name="b"/></w:p></w:tc>)";
    table += "</w:tr>\n";
  }
  // The paragraph after the table gives the scan bytes beyond the table's end, where it has to
  // stop.
  return table + "</w:tbl><w:p/>";
}

// A long table's rows handed over in stretches as they are scanned: together with the rows
// after the last stretch they are the one scan's, stretch by stretch; a stretch refused fails
// the scan, and a paragraph is never cut.
TEST(PlainParagraphScan, ATableGoesOutInStretchesOfWholeRows) {
  const std::string table = long_table(300);
  ParseLimits limits;
  ParseBudget budget(limits);
  PlainBlock one;
  ASSERT_TRUE(scan_plain_block(table, 2, budget, one));
  // A row takes 239 to 245 bytes. So 1 is less than any row, 500 is about two rows and 4000 about
  // sixteen.
  for (size_t bytes : {1, 500, 4000}) {
    Collect sink;
    PlainBlock rest;
    ASSERT_TRUE(scan_plain_block(table, 2, budget, rest, &sink, bytes));
    // Length and counts cover the whole table, although most of its rows have left the block by
    // now.
    EXPECT_EQ(rest.length, one.length);
    EXPECT_EQ(rest.events, one.events);
    EXPECT_EQ(rest.text_bytes, one.text_bytes);
    ASSERT_FALSE(sink.stretches.empty());
    // The column grid travels with the first stretch, ahead of any later rows.
    EXPECT_EQ(sink.stretches.front().grid.size(), 1u);
    std::vector<std::string> rows;
    for (const PlainBlock& stretch : sink.stretches) {
      EXPECT_FALSE(stretch.rows.empty());
      for (std::string& row : rows_of(stretch)) rows.push_back(std::move(row));
    }
    // The rows after the last stretch remain in the block the scan was given; without them the end
    // of the table would be missing.
    for (std::string& row : rows_of(rest)) rows.push_back(std::move(row));
    EXPECT_EQ(rows, rows_of(one)) << bytes;
    Collect refusing;
    refusing.refuse = true;
    EXPECT_FALSE(scan_plain_block(table, 2, budget, rest, &refusing, bytes));
  }
}

// Rows scanned apart from their table, from any row's start, are the rows its scan reads
// there: whole rows up to the first that starts at the stop, the end of the table or a row the
// scan refuses. The table's scan takes them where they are offered, and hands over in all what
// it reads alone, with the same counts.
TEST(PlainParagraphScan, RowsScannedApartAreTheTablesOwn) {
  std::vector<size_t> starts;
  const std::string table = long_table(300, &starts, 250);
  const std::string_view bytes(table);
  const size_t end_of_rows = bytes.find("</w:tbl>");
  ParseLimits limits;
  ParseBudget budget(limits);
  PlainBlock whole;
  // The whole table cannot be scanned because of row 250, so the rows before it are closed off as
  // a table of their own to compare with.
  ASSERT_TRUE(scan_plain_block(std::string(bytes.substr(0, starts[250])) + "</w:tbl>", 2, budget, whole));
  const std::vector<std::string> rows = rows_of(whole);
  PlainBlock run;
  struct Case {
    int first;
    size_t stop;  // from the first row's start
    int rows;
  };
  // A row is read if it starts before the stop: with the stop exactly at row 10, rows 3 to 9 make
  // 7, and one byte further row 10 makes 8. From row 240 the scan ends before the odd row with 10,
  // at row 250 it reads none, and from 260 it runs to the end of the table with 40.
  for (const Case& c : {Case{0, 1, 1}, Case{3, starts[10] - starts[3], 7}, Case{3, starts[10] - starts[3] + 1, 8},
                        Case{240, SIZE_MAX, 10}, Case{250, SIZE_MAX, 0}, Case{260, SIZE_MAX, 40}}) {
    const size_t length = scan_plain_rows(bytes.substr(starts[c.first]), 2, c.stop, budget, run);
    // The same block is used for all cases, so the scan must clear it first or the rows would add
    // up. Stopping on a wrong count also keeps the index arithmetic below within range.
    ASSERT_EQ(run.rows.size(), static_cast<size_t>(c.rows)) << c.first;
    const size_t last = static_cast<size_t>(c.first + c.rows);
    // Whole rows, the line end after the last left to the table's scan.
    const size_t end = c.rows == 0 ? starts[c.first] : (last < starts.size() ? starts[last] - 1 : end_of_rows - 1);
    EXPECT_EQ(length, end - starts[c.first]) << c.first;
    // The comparison rows end at row 249, so for later starts just the count and the length are
    // checked.
    if (c.first < 250) {
      EXPECT_EQ(rows_of(run), std::vector<std::string>(rows.begin() + c.first, rows.begin() + static_cast<long>(last)));
    }
  }

  // Offered at some rows' starts, cut anywhere, to a scan of the table without its odd row.
  std::vector<size_t> plain_starts;
  const std::string plain = long_table(300, &plain_starts);
  PlainBlock one;
  ASSERT_TRUE(scan_plain_block(plain, 2, budget, one));
  for (size_t stretch_bytes : {size_t{1}, size_t{3000}}) {
    Collect sink;
    // Row 5 gets a stop at 950 bytes, which covers rows 5 to 8. Row 40 gets 2700, which covers
    // rows 40 to 51, so row 41 lies inside rows already taken.
    for (int r : {5, 40, 41, 120, 299}) {
      // The key points into plain, so that string must stay unchanged until the scan below is
      // done.
      PlainBlock& offered = sink.offered[plain.data() + plain_starts[r]];
      ASSERT_GT(scan_plain_rows(std::string_view(plain).substr(plain_starts[r]), 2, 700 + 50 * r, budget, offered), 0u);
    }
    PlainBlock rest;
    ASSERT_TRUE(scan_plain_block(plain, 2, budget, rest, &sink, stretch_bytes));
    EXPECT_EQ(rest.length, one.length);
    // Holds because the sink adds the counts of the rows it supplies to those of the table's
    // block.
    EXPECT_EQ(rest.events, one.events);
    EXPECT_EQ(rest.text_bytes, one.text_bytes);
    std::vector<std::string> handed;
    for (const PlainBlock& stretch : sink.stretches)
      for (std::string& row : rows_of(stretch)) handed.push_back(std::move(row));
    for (std::string& row : rows_of(rest)) handed.push_back(std::move(row));
    EXPECT_EQ(handed, rows_of(one)) << stretch_bytes;
    // Those within rows taken already, and those before the first stretch's end, are not asked.
    EXPECT_EQ(sink.taken, stretch_bytes == 1 ? 4 : 3);
  }
}

}  // namespace
}  // namespace qmd::docx::plain_paragraph_scan_test
