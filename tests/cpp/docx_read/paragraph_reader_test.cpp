// The paragraph reader's own work around the inline content: identity attributes, the rendered
// page break before the first content, the properties element, the paragraph mark's tracked
// changes and the section a paragraph ends.
#include <gtest/gtest.h>

#include <string>

#include "opc/package_error.hpp"
#include "docx_read/block_content_reader.hpp"
#include "support/story_reader_state.hpp"
#include "support/xml_fixture.hpp"
#include "docx_model/numbering_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_model/style_sheet_json.hpp"
#include "docx_model/theme_json.hpp"

namespace qmd::docx::paragraph_reader_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

constexpr std::string_view kPart = "word/document.xml";

struct Reader : testing::StoryReaderState {

  // The paragraph's compact JSON, or the error's display text.
  std::string json(const std::string& p, bool in_header_footer = false) {
    const StoryReadContext ctx = context(kPart);
    const XmlElement& tree = read_fixture(p);
    auto r = read_paragraph(ctx, tree, 0, in_header_footer);
    return r.ok() ? json::to_json_text(*r) : package_error_display(r.error());
  }
};

struct Case {
  std::string p;
  std::string json;
};

void expect_all(std::initializer_list<Case> cases, bool in_header_footer = false) {
  for (const Case& c : cases) {
    Reader reader;
    EXPECT_EQ(reader.json(c.p, in_header_footer), c.json) << c.p;
  }
}

const std::string kEmpty = R"("content":[])";

TEST(ParagraphReader, IdentityAttributes) {
  constexpr const char* kW14 = R"(xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")";
  constexpr const char* kOther = R"(xmlns:x="http://schemas.microsoft.com/office/word/2010/wordml")";
  expect_all({
      // The w14 paraId under another prefix names itself; an unprefixed one is found too.
      {std::string("<w:p ") + kOther + R"( x:paraId="0000000A"/>)",
       R"({"type":"paragraph","paraId":"0000000A","extraAttributes":[{"name":"xmlns:x","value":"http://schemas.microsoft.com/office/word/2010/wordml"}],)" + kEmpty + "}"},
      {std::string("<w:p ") + kOther + R"( x:paraId="0000000G"/>)",
       R"({"type":"paragraph","paraIdAttribute":"x:paraId","extraAttributes":[{"name":"xmlns:x","value":"http://schemas.microsoft.com/office/word/2010/wordml"},{"name":"x:paraId","value":"0000000G"}],)" + kEmpty + "}"},
      {R"(<w:p paraId="7fffffff" w:paraId="00000001"/>)", R"({"type":"paragraph","paraId":"7fffffff","extraAttributes":[{"name":"w:paraId","value":"00000001"}],)" + kEmpty + "}"},
      // An invalid first candidate decides: the later valid one is not tried.
      {R"(<w:p paraId="xyz" w:paraId="00000001"/>)",
       R"({"type":"paragraph","extraAttributes":[{"name":"paraId","value":"xyz"},{"name":"w:paraId","value":"00000001"}],)" + kEmpty + "}"},
      // An unprefixed textId is used but, being no w: or w14: one, also kept as written.
      {R"(<w:p textId="0000FFFF"/>)",
       R"({"type":"paragraph","textId":"0000FFFF","extraAttributes":[{"name":"textId","value":"0000FFFF"}],)" + kEmpty + "}"},
      {std::string("<w:p ") + kW14 + R"( w:textId="abc" w14:paraId="00000002"/>)",
       R"({"type":"paragraph","paraId":"00000002","textId":"00042021","extraAttributes":[{"name":"xmlns:w14","value":"http://schemas.microsoft.com/office/word/2010/wordml"}],)" + kEmpty + "}"},
  });
  // Source ordinals are copied only when the open records them, and only "w:p" has one.
  Reader ordinals;
  EXPECT_EQ(ordinals.json("<w:p/>"), R"({"type":"paragraph",)" + kEmpty + "}");
  ordinals.budget.record_source_ordinals = true;
  EXPECT_EQ(ordinals.json("<w:p/>"), R"({"type":"paragraph","sourceOrdinal":0,)" + kEmpty + "}");
  EXPECT_EQ(ordinals.json("<x:p/>"), R"({"type":"paragraph",)" + kEmpty + "}");
  // Each replaced textId advances the shared generator.
  Reader reader;
  EXPECT_EQ(reader.json(R"(<w:p w:textId="FFFFFFFF"/>)"), R"({"type":"paragraph","textId":"00042021",)" + kEmpty + "}");
  EXPECT_EQ(reader.json(R"(<w:p w:textId="FFFFFFFF"/>)"), R"({"type":"paragraph","textId":"04080601",)" + kEmpty + "}");
}

TEST(ParagraphReader, RenderedPageBreakBefore) {
  const std::string text = "<w:r><w:t>x</w:t></w:r>";
  const std::string marker = "<w:r><w:lastRenderedPageBreak/></w:r>";
  const std::string page = R"(<w:r><w:br w:type="page"/></w:r>)";
  auto with = [](const std::string& content) { return R"({"type":"paragraph","content":[)" + content + R"(],"renderedPageBreakBefore":true})"; };
  const std::string text_json = R"({"type":"run","content":[{"type":"text","text":"x"}]})";
  const std::string marker_json = R"({"type":"run","content":[]})";
  expect_all({
      {"<w:p>" + marker + text + "</w:p>", with(marker_json + "," + text_json)},
      {"<w:p>" + marker + "</w:p>", R"({"type":"paragraph","content":[)" + marker_json + "]}"},
      {"<w:p>" + text + marker + "</w:p>", R"({"type":"paragraph","content":[)" + text_json + "," + marker_json + "]}"},
      // Wrappers are looked through; a break of another type is content.
      {"<w:p><w:pPr/><w:proofErr/><w:hyperlink><w:ins>" + page + "</w:ins></w:hyperlink></w:p>",
       with(R"({"type":"hyperlink","children":[]})")},
      {R"(<w:p><w:r><w:br w:type="column"/></w:r>)" + page + "</w:p>",
       R"({"type":"paragraph","content":[{"type":"run","content":[{"type":"break","breakType":"column"}]},{"type":"run","content":[{"type":"break","breakType":"page"}]}]})"},
  });
  // Headers and footers never carry it.
  expect_all({{"<w:p>" + page + "</w:p>", R"({"type":"paragraph","content":[{"type":"run","content":[{"type":"break","breakType":"page"}]}]})"}},
             true);
}

TEST(ParagraphReader, PropertiesMarkChangesAndSection) {
  expect_all({
      // A w:pPr holding only w:shd, w:tabs or w:framePr keeps an (empty) formatting.
      {R"(<w:p><w:pPr><w:tabs/></w:pPr></w:p>)", R"({"type":"paragraph","formatting":{},)" + kEmpty + "}"},
      {R"(<w:p><w:pPr><w:shd/></w:pPr></w:p>)", R"({"type":"paragraph","formatting":{},)" + kEmpty + "}"},
      {R"(<w:p><w:pPr><w:framePr w:hAnchor="Page" w:wrap=""/></w:pPr></w:p>)", R"({"type":"paragraph","formatting":{},)" + kEmpty + "}"},
      {R"(<w:p><w:pPr><w:framePr w:w="100x" w:hAnchor="page" w:vAnchor="text" w:xAlign="center" w:wrap="around"/></w:pPr></w:p>)",
       R"({"type":"paragraph","formatting":{"frame":{"width":100.0,"hAnchor":"page","vAnchor":"text","xAlign":"center","wrap":"around"}},)" + kEmpty + "}"},
      {R"(<w:p><w:pPr><w:spacing w:after="120" w:before="x"/></w:pPr></w:p>)",
       R"({"type":"paragraph","formatting":{"spaceAfter":120.0,"spacingExplicit":{"after":true}},)" + kEmpty + "}"},
      // The mark's deletion; an insertion without a usable id is dropped.
      {R"(<w:p><w:pPr><w:rPr><w:ins w:id="x"/><w:del w:id="4" w:date="2024"/></w:rPr></w:pPr></w:p>)",
       R"({"type":"paragraph","formatting":{},"pPrDel":{"id":4.0,"author":"","date":"2024"},)" + kEmpty + "}"},
      {R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="12240"/></w:sectPr></w:pPr></w:p>)",
       R"({"type":"paragraph",)" + kEmpty + R"(,"sectionProperties":{"pageWidth":12240.0}})"},
  });
}

}  // namespace
}  // namespace qmd::docx::paragraph_reader_test
