// Numbered paragraphs: the numPr a paragraph takes from its style, its list marker from the
// numbering definitions, the bullet glyph, and which indents the level lends it.
#include <gtest/gtest.h>

#include <string>

#include "docx_read/settings_styles_numbering.hpp"
#include "docx_read/block_content_reader.hpp"
#include "support/xml_fixture.hpp"
#include "docx_model/document_settings_json.hpp"
#include "docx_model/numbering_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_model/style_sheet_json.hpp"
#include "docx_model/theme_json.hpp"

namespace qmd::docx::paragraph_list_rendering_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

constexpr std::string_view kPart = "word/document.xml";

// Level 0 is a symbol-font bullet, level 1 a decimal; both lend indents. Instance 2 renders a
// level that lends none.
constexpr std::string_view kNumbering =
    R"(<w:numbering>)"
    R"(<w:abstractNum w:abstractNumId="1">)"
    R"(<w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/><w:lvlText w:val="&#xA7;"/><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl>)"
    R"(<w:lvl w:ilvl="1"><w:numFmt w:val="decimal"/><w:lvlText w:val="%2."/><w:pPr><w:ind w:left="1440" w:firstLine="100"/></w:pPr></w:lvl>)"
    R"(</w:abstractNum>)"
    R"(<w:abstractNum w:abstractNumId="2"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/><w:lvlText w:val=" "/></w:lvl></w:abstractNum>)"
    R"(<w:num w:numId="1"><w:abstractNumId w:val="1"/></w:num><w:num w:numId="2"><w:abstractNumId w:val="2"/></w:num>)"
    R"(</w:numbering>)";

// ListPara names a level, while IndentedList names just the instance and inherits its left indent
// of 100 from Indented. Plain has paragraph properties but no numbering. Here numId stands before
// ilvl, the reverse of num_pr, so both orders get read.
constexpr std::string_view kStyles =
    R"(<w:styles>)"
    R"(<w:style w:styleId="ListPara"><w:pPr><w:numPr><w:numId w:val="1"/><w:ilvl w:val="1"/></w:numPr></w:pPr></w:style>)"
    R"(<w:style w:styleId="Indented"><w:pPr><w:ind w:left="100"/></w:pPr></w:style>)"
    R"(<w:style w:styleId="IndentedList"><w:basedOn w:val="Indented"/><w:pPr><w:numPr><w:numId w:val="1"/></w:numPr></w:pPr></w:style>)"
    R"(<w:style w:styleId="Plain"><w:pPr><w:jc w:val="left"/></w:pPr></w:style>)"
    R"(</w:styles>)";

// Holds what read_paragraph needs around one paragraph. The budget is initialised from limits, so
// limits has to be declared before it. Tests build a new Reader for each read, so neither the
// budget nor the text id state carries over between cases.
struct Reader {
  ParseLimits limits;
  ParseBudget budget{limits};
  RelationshipMap relationships;
  uint32_t text_id_state = 1;
  StyleSheet sheet;
  NumberingDefinitions definitions;
  // Stays empty when the fixture part is left out; read then passes a null pointer, which is how
  // the tests model a document without that part.
  std::optional<StyleIndex> styles;
  std::optional<NumberingIndex> numbering;

  Reader(bool with_styles, bool with_numbering) {
    if (with_styles) {
      sheet = read_styles_element(read_fixture(kStyles), nullptr, "word/styles.xml", budget).value();
      // The index is built from the sheet, so the sheet has to be filled first. The same holds for
      // the numbering definitions and their index.
      styles.emplace(sheet.styles);
    }
    if (with_numbering) {
      definitions = read_numbering_element(read_fixture(kNumbering), "word/numbering.xml", budget).value();
      numbering.emplace(definitions);
    }
  }

  // The paragraph's formatting and list rendering.
  std::string read(const std::string& p_pr) {
    StoryReadContext ctx;
    ctx.inline_context = {&budget, kPart, &relationships, nullptr};
    ctx.text_id_state = &text_id_state;
    ctx.styles = styles ? &*styles : nullptr;
    ctx.numbering = numbering ? &*numbering : nullptr;
    auto p = read_paragraph(ctx, read_fixture("<w:p>" + p_pr + "</w:p>"), 0, false);
    // An error is returned as text, so it fails the comparison and shows its message in the
    // output.
    if (!p.ok()) return package_error_display(p.error());
    // Formatting and list rendering go into one string, with words for an absent part, so one
    // comparison also shows which of the two an indent ended up in.
    std::string out = p->formatting ? json::to_json_text(*p->formatting) : "no formatting";
    out += " ";
    out += p->list_rendering ? json::to_json_text(*p->list_rendering) : "no list";
    return out;
  }
};

// The arguments are instance first, then level, although the level is written first in the XML.
std::string num_pr(const std::string& num_id, const std::string& ilvl) {
  return R"(<w:numPr><w:ilvl w:val=")" + ilvl + R"("/><w:numId w:val=")" + num_id + R"("/></w:numPr>)";
}

// Left without its closing brace, so that cases can append the indents they expect, or just "}".
// The glyph stands outside the raw literals because escapes are not processed inside them.
const std::string kLevel0 =
    R"({"marker":")" "\u25A0" R"(","level":0.0,"numId":1.0,"isBullet":true,"numFmt":"bullet","levelNumFmts":["bullet"],"abstractNumId":1.0)";
// The marker remains the unexpanded pattern "%2."; no number is put in at this stage. levelNumFmts
// lists the formats from level 0 down to the paragraph's level.
const std::string kLevel1 =
    R"({"marker":"%2.","level":1.0,"numId":1.0,"isBullet":false,"numFmt":"decimal","levelNumFmts":["bullet","decimal"],"abstractNumId":1.0)";

TEST(ParagraphListRendering, OwnNumberingTakesTheLevelsIndentsItDoesNotSet) {
  struct Case {
    std::string ppr;
    std::string expected;
  };
  // The rendering holds just the indents borrowed from the level. A hanging indent of 360 appears
  // as a first line of -360 with hangingIndent set. In the third case startChars blocks the
  // level's left indent, and the unreadable hanging value still blocks its first line, so neither
  // is lent. A firstLineChars of 0 blocks nothing, so 1440 and 100 both come through. Level 4 is
  // not defined in the instance and gives no list.
  const Case cases[] = {
      {"<w:pPr>" + num_pr("1", "0") + "</w:pPr>",
       R"({"numPr":{"numId":1.0,"ilvl":0.0}} )" + kLevel0 + R"(,"indentLeft":720.0,"indentFirstLine":-360.0,"hangingIndent":true})"},
      // A left indent of 0 is still the paragraph's own; a first line of 0 is not.
      {"<w:pPr>" + num_pr("1", "0") + R"(<w:ind w:left="0" w:firstLine="0"/></w:pPr>)",
       R"({"indentLeft":0.0,"indentFirstLine":0.0,"numPr":{"numId":1.0,"ilvl":0.0}} )" + kLevel0 +
           R"(,"indentFirstLine":-360.0,"hangingIndent":true})"},
      {"<w:pPr>" + num_pr("1", "1") + R"(<w:ind w:startChars="200" w:hanging="x"/></w:pPr>)",
       R"({"numPr":{"numId":1.0,"ilvl":1.0}} )" + kLevel1 + "}"},
      {"<w:pPr>" + num_pr("1", "1") + R"(<w:ind w:firstLineChars="0"/></w:pPr>)",
       R"({"indentFirstLineChars":0.0,"numPr":{"numId":1.0,"ilvl":1.0}} )" + kLevel1 + R"(,"indentLeft":1440.0,"indentFirstLine":100.0})"},
      // A level that lends no indents leaves them absent; a blank bullet reads as the bullet.
      {"<w:pPr>" + num_pr("2", "0") + "</w:pPr>",
       R"({"numPr":{"numId":2.0,"ilvl":0.0}} {"marker":")" "\u2022" R"(","level":0.0,"numId":2.0,"isBullet":true,"numFmt":"bullet","levelNumFmts":["bullet"],"abstractNumId":2.0})"},
      // numId 0 takes the paragraph out of numbering; an unknown instance renders nothing.
      {"<w:pPr>" + num_pr("0", "0") + "</w:pPr>", R"({"numPr":{"numId":0.0,"ilvl":0.0}} no list)"},
      {"<w:pPr>" + num_pr("9", "0") + "</w:pPr>", R"({"numPr":{"numId":9.0,"ilvl":0.0}} no list)"},
      {"<w:pPr>" + num_pr("1", "4") + "</w:pPr>", R"({"numPr":{"numId":1.0,"ilvl":4.0}} no list)"},
      {"", "no formatting no list"},
  };
  for (const Case& c : cases) {
    Reader reader(true, true);
    EXPECT_EQ(reader.read(c.ppr), c.expected) << c.ppr;
  }
}

TEST(ParagraphListRendering, NumberingFromTheParagraphStyle) {
  struct Case {
    std::string ppr;
    std::string expected;
  };
  // Numbering taken from the style appears twice, as numPr and as numPrFromStyle, while the
  // paragraph's own numPr appears alone. IndentedList gives no level, so ilvl stays absent from
  // the formatting and level 0 is rendered. The inherited indent of 100 blocks the level's 720 but
  // is not copied into the paragraph's formatting. An unknown style keeps its id and adds nothing.
  const Case cases[] = {
      {R"(<w:pPr><w:pStyle w:val="ListPara"/></w:pPr>)",
       R"({"numPr":{"numId":1.0,"ilvl":1.0},"numPrFromStyle":{"numId":1.0,"ilvl":1.0},"styleId":"ListPara"} )" + kLevel1 +
           R"(,"indentLeft":1440.0,"indentFirstLine":100.0})"},
      // The style's chain sets the left indent, so only the first line comes from the level.
      {R"(<w:pPr><w:pStyle w:val="IndentedList"/></w:pPr>)",
       R"({"numPr":{"numId":1.0},"numPrFromStyle":{"numId":1.0},"styleId":"IndentedList"} )" + kLevel0 +
           R"(,"indentFirstLine":-360.0,"hangingIndent":true})"},
      // The paragraph's own numPr wins over its style's.
      {R"(<w:pPr><w:pStyle w:val="ListPara"/>)" + num_pr("1", "0") + "</w:pPr>",
       R"({"numPr":{"numId":1.0,"ilvl":0.0},"styleId":"ListPara"} )" + kLevel0 +
           R"(,"indentLeft":720.0,"indentFirstLine":-360.0,"hangingIndent":true})"},
      {R"(<w:pPr><w:pStyle w:val="Plain"/></w:pPr>)", R"({"styleId":"Plain"} no list)"},
      {R"(<w:pPr><w:pStyle w:val="Missing"/></w:pPr>)", R"({"styleId":"Missing"} no list)"},
  };
  for (const Case& c : cases) {
    Reader reader(true, true);
    EXPECT_EQ(reader.read(c.ppr), c.expected) << c.ppr;
  }
  // Without a style table nothing comes from the style; without numbering there is no marker.
  EXPECT_EQ(Reader(false, true).read(cases[0].ppr), R"({"styleId":"ListPara"} no list)");
  // The style's numPr still reaches the formatting, because only the marker depends on the
  // numbering definitions.
  EXPECT_EQ(Reader(true, false).read(cases[0].ppr),
            R"({"numPr":{"numId":1.0,"ilvl":1.0},"numPrFromStyle":{"numId":1.0,"ilvl":1.0},"styleId":"ListPara"} no list)");
}

TEST(ParagraphListRendering, BulletMarkers) {
  // Symbol-font characters map to a visible glyph, whether given plainly or in the private use
  // area at F000 plus the code: A7 and F0A7 both give U+25A0. Blank and control characters and
  // other private use ones become U+2022. F8FF is the last code of that area, so F900 is kept.
  // Ordinary text such as "ab" passes through, but "-x" is cut to "-".
  const std::pair<std::string, std::string> cases[] = {
      {"", "\u2022"},           {" \t\u3000", "\u2022"}, {"-x", "-"},           {">", ">"},
      {"n", "\u25A0"},          {"\u00A7", "\u25A0"},    {"\uF0A7", "\u25A0"},  {"\u25A1", "\u25A1"},
      {"o", "\u25CB"},          {"q", "\u25CB"},         {"\uF06F", "\u25CB"},  {"u", "\u25C6"},
      {"\u25C7", "\u25C7"},     {"\u25CF", "\u25CF"},    {"v", "\u2756"},       {"\u00FC", "\u2713"},
      {"\uF0FC", "\u2713"},     {"\u00B7", "\u2022"},    {"\uF0B7", "\u2022"},  {"\u2013", "\u2013"},
      {"\u2014", "\u2014"},     {"\x01", "\u2022"},      {"\u0085", "\u2022"},  {"\uE000", "\u2022"},
      {"\uF8FF", "\u2022"},     {"\uF900", "\uF900"},    {"*", "*"},            {"ab", "ab"},
      {"\U0001F600", "\U0001F600"},
  };
  for (const auto& [marker, glyph] : cases) EXPECT_EQ(normalize_bullet_marker(marker), glyph) << marker;
}

}  // namespace
}  // namespace qmd::docx::paragraph_list_rendering_test
