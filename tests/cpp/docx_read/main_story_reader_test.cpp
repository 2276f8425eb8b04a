// The main story: its sections cut at the paragraphs that carry section properties, their
// ranges of blocks assigned when the open finishes, and the root attributes to write back.
#include "docx_read/main_story_reader.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "docx_read/package_opener.hpp"
#include "opc/part_names.hpp"
#include "docx_read/section_properties_reader.hpp"
#include "support/test_zip_builder.hpp"
#include "support/story_reader_state.hpp"
#include "support/xml_fixture.hpp"
#include "docx_model/parsed_document_json.hpp"

namespace qmd::docx::main_story_reader_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

constexpr std::string_view kPart = "word/document.xml";

struct Reader : testing::StoryReaderState {
  StoryReadContext ctx() { return context(kPart); }
};

// "[start,end)" for each section, and the section's properties in JSON.
std::string describe_sections(const ParsedDocumentBody& body) {
  if (!body.sections) return "no sections";
  std::string out;
  for (const SectionContentRange& s : *body.sections) {
    if (!out.empty()) out += " ";
    out += "[" + std::to_string(s.content_start) + "," + std::to_string(s.content_end) + ")" +
           json::to_json_text(s.properties);
  }
  return out;
}

const std::string kClosing = R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="1"/></w:sectPr></w:pPr></w:p>)";

TEST(MainStoryReader, SectionsEndAtParagraphsWithSectionProperties) {
  struct Case {
    std::string body;  // the children of w:body
    std::string sections;
  };
  const std::string final_sect = R"(<w:sectPr><w:pgSz w:w="9"/></w:sectPr>)";
  const Case cases[] = {
      // The usual file: one section with the body's own properties.
      {"<w:p/><w:p/>" + final_sect, R"([0,2){"pageWidth":9.0})"},
      // Paragraph-level properties in the second and fifth of seven blocks.
      {"<w:p/>" + kClosing + "<w:p/><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>" + kClosing + "<w:p/><w:p/>" + final_sect,
       R"([0,2){"pageWidth":1.0} [2,5){"pageWidth":1.0} [5,7){"pageWidth":9.0})"},
      // A wrapper's paragraphs are blocks of the body, a closing one among them included.
      {"<w:customXml>" + kClosing + "<w:p/></w:customXml><w:p/>" + final_sect,
       R"([0,1){"pageWidth":1.0} [1,3){"pageWidth":9.0})"},
      // Ending with a closing paragraph: the body's own properties open no further section.
      {"<w:p/>" + kClosing + final_sect, R"([0,2){"pageWidth":1.0})"},
      {final_sect, R"([0,0){"pageWidth":9.0})"},
      // A cell's paragraph closes no section of the body.
      {"<w:tbl><w:tr><w:tc>" + kClosing + "</w:tc></w:tr></w:tbl>", "[0,1)" + json::to_json_text(default_section_properties())},
      {"", "[0,0)" + json::to_json_text(default_section_properties())},
  };
  for (const Case& c : cases) {
    Reader reader;
    const XmlElement& root = read_fixture("<w:document><w:body>" + c.body + "</w:body></w:document>");
    auto body = read_main_story(root, reader.ctx());
    ASSERT_TRUE(body.ok()) << c.body;
    ASSERT_TRUE(body->sections) << c.body;
    assign_section_content_ranges(body->content, *body->sections);
    EXPECT_EQ(describe_sections(*body), c.sections) << c.body;
  }
}

TEST(MainStoryReader, SectionRangesFollowTheClosingParagraphs) {
  struct Case {
    std::vector<size_t> closing;  // the blocks that carry section properties
    size_t blocks;
    size_t sections;
    std::string ranges;
  };
  const Case cases[] = {
      {{2, 6}, 10, 3, "[0,3) [3,7) [7,10)"},
      // Fewer sections than boundaries: the blocks after the last range belong to none.
      {{2, 6}, 10, 2, "[0,3) [3,7)"},
      // More sections than boundaries: the extra ones are empty, at the end.
      {{2, 6}, 10, 4, "[0,3) [3,7) [7,10) [10,10)"},
      {{2}, 3, 1, "[0,3)"},
      {{}, 0, 1, "[0,0)"},
  };
  for (const Case& c : cases) {
    std::vector<BlockContent> blocks;
    for (size_t i = 0; i < c.blocks; ++i) {
      Paragraph p;
      for (size_t k : c.closing)
        if (k == i) p.section_properties = SectionProperties{};
      blocks.push_back(BlockContent(std::move(p)));
    }
    std::vector<SectionContentRange> sections(c.sections, SectionContentRange{std::nullopt, {}, 99, 99});
    assign_section_content_ranges(blocks, sections);
    std::string got;
    for (const SectionContentRange& s : sections) {
      got += (got.empty() ? "[" : " [") + std::to_string(s.content_start) + "," + std::to_string(s.content_end) + ")";
    }
    EXPECT_EQ(got, c.ranges) << c.blocks << " blocks, " << c.sections << " sections";
  }
}

TEST(MainStoryReader, TheOpenedBodyCarriesTheRanges) {
  const std::string document = "<w:document xmlns:w=\"urn:w\"><w:body><w:p/>" + kClosing +
                               "<w:p/><w:sectPr/></w:body></w:document>";
  testing::ZipBuilder zip;
  zip.add_stored("[Content_Types].xml", "<Types/>")
      .add_stored("_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" +
                                     std::string(kOfficeDocumentType) + "\" Target=\"word/document.xml\"/></Relationships>")
      .add_deflated("word/document.xml", document);
  auto opened = open_package(zip.build(), OpenRequest{}, ParseLimits{});
  ASSERT_TRUE(opened.ok()) << package_error_display(opened.error());
  const ParsedDocumentBody& body = opened->model.package.document;
  ASSERT_TRUE(body.sections);
  ASSERT_EQ(body.sections->size(), 2u);
  EXPECT_EQ((*body.sections)[0].content_end, 2u);
  EXPECT_EQ((*body.sections)[1].content_start, 2u);
  EXPECT_EQ((*body.sections)[1].content_end, 3u);
}

TEST(MainStoryReader, SectionsAndRootBindings) {
  struct StoryCase {
    std::string xml;
    std::string json;
  };
  const std::string sect_a = R"(<w:sectPr><w:headerReference w:type="default" r:id="rId1"/></w:sectPr>)";
  const StoryCase cases[] = {
      {"<w:document><w:body/></w:document>", ""},
      {"<w:documentX><w:body><w:p/></w:body></w:documentX>", R"({"content":[]})"},
      {"<w:document/>", R"({"content":[]})"},
      {R"(<w:document xmlns:w="urn:w" xmlns:w14="urn:w14" xmlns:wp15="urn:wp15" mc:Ignorable="w14" xmlns="urn:d"><w:body>)"
       "<w:p><w:pPr>" + sect_a + "</w:pPr></w:p><w:p/><w:tbl><w:tr><w:tc><w:p><w:pPr><w:sectPr/></w:pPr></w:p></w:tc></w:tr></w:tbl>"
       R"(<w:sectPr><w:pgSz w:w="100"/></w:sectPr></w:body></w:document>)",
       ""},
  };
  for (const StoryCase& c : cases) {
    Reader reader;
    const XmlElement& root = read_fixture(c.xml);
    auto body = read_main_story(root, reader.ctx());
    ASSERT_TRUE(body.ok()) << c.xml;
    if (!c.json.empty()) EXPECT_EQ(json::to_json_text(*body), c.json) << c.xml;
  }
  Reader reader;
  {
    const XmlElement& root = read_fixture("<w:document><w:body/></w:document>");
    auto body = read_main_story(root, reader.ctx());
    ASSERT_TRUE(body.ok() && body->sections);
    ASSERT_EQ(body->sections->size(), 1u);
    EXPECT_EQ((*body->sections)[0].content_start, 0u);
    EXPECT_EQ((*body->sections)[0].content_end, 0u);
    EXPECT_FALSE(body->final_section_properties);
  }
  const XmlElement& root = read_fixture(cases[3].xml);
  auto body = read_main_story(root, reader.ctx());
  ASSERT_TRUE(body.ok() && body->sections);
  ASSERT_EQ(body->sections->size(), 2u);
  assign_section_content_ranges(body->content, *body->sections);
  EXPECT_EQ(json::to_json_text(body->custom_root_bindings),
            R"([{"name":"xmlns:wp15","value":"urn:wp15"},{"name":"mc:Ignorable","value":"w14"}])");
  const auto& second = (*body->sections)[1];
  EXPECT_EQ(second.content_start, 1u);
  EXPECT_EQ(second.content_end, 3u);
  // The second section inherits the first one's header; the body's own properties do not.
  ASSERT_TRUE(second.properties.header_references);
  EXPECT_EQ(second.properties.header_references->size(), 1u);
  ASSERT_TRUE(body->final_section_properties);
  EXPECT_FALSE(body->final_section_properties->header_references);
  EXPECT_TRUE(is_custom_root_binding("xmlns:cx1"));
  EXPECT_FALSE(is_custom_root_binding("xmlns:w16sdtdh"));
  EXPECT_TRUE(is_custom_root_binding("xmln"));
}

// The open frees each top-level block's subtree once read and walks only the blocks marked as
// holding field characters; what it reads must not change, and the body's own section
// properties must still be read, wherever they stand among the blocks.
TEST(MainStoryReader, FreeingReadBlocksAndSkippingUnmarkedOnesChangesNothingRead) {
  const std::string field_begin = R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>)";
  // Enough blocks that the tree's memory spans many blocks of its arena.
  std::string filler;
  for (int i = 0; i < 400; ++i)
    filler += R"(<w:p w:rsidR="00A1"><w:pPr><w:jc w:val="both"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">x &amp; y </w:t></w:r></w:p>)";
  const std::string blocks =
      R"(<w:p><w:r><w:t>a</w:t></w:r>)" + field_begin +
      R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r></w:p><w:customXml w:element="x"><w:p><w:r><w:t>b</w:t></w:r></w:p></w:customXml>)"
      R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
      R"(<w:sdt><w:sdtContent><w:p><w:r><w:fldChar w:fldCharType="end"/></w:r><w:r><w:t>d</w:t></w:r></w:p></w:sdtContent></w:sdt>)" +
      filler + R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="1"/></w:sectPr></w:pPr></w:p>)";
  const std::string section = R"(<w:sectPr><w:pgSz w:w="9"/></w:sectPr>)";
  for (bool section_first : {false, true}) {
    const std::string document = R"(<w:document xmlns:w="urn:w"><w:body>)" +
                                 (section_first ? section + blocks : blocks + section) +
                                 "</w:body></w:document>";
    Reader kept_state;
    const XmlElement& kept = read_fixture(document);
    auto expected = read_main_story(kept, kept_state.ctx());
    ASSERT_TRUE(expected.ok());

    Reader freed_state;
    ParseLimits limits;
    ParseBudget budget(limits);
    FieldCharMarks marks;
    auto tree = parse_part_tree(document, kPart, budget, &marks);
    ASSERT_TRUE(tree.ok());
    const size_t whole = tree->arena_bytes();
    StoryReadContext ctx = freed_state.ctx();
    ctx.release_read_blocks = &tree.value();
    ctx.field_chars = &marks;
    auto got = read_main_story(tree->root(), ctx);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(json::to_json_text(*got), json::to_json_text(*expected));
    ASSERT_TRUE(got->final_section_properties);
    EXPECT_EQ(json::to_json_text(*got->final_section_properties), R"({"pageWidth":9.0})");
    EXPECT_LT(tree->arena_bytes(), whole) << "the read blocks' memory went";
  }
}

// The open reads each block of the body as it closes while the part is parsed and keeps none of
// the tree: what it reads must be what reading the whole tree gives, whatever crosses blocks.
TEST(MainStoryReader, ReadingBlocksWhileParsingGivesWhatTheWholeTreeGives) {
  const auto fld = [](std::string_view type) {
    return "<w:r><w:fldChar w:fldCharType=\"" + std::string(type) + "\"/></w:r>";
  };
  const std::string section = R"(<w:sectPr><w:pgSz w:w="9"/></w:sectPr>)";
  // Past a megabyte of input, so that what has been read goes while the parse goes on.
  std::string filler;
  while (filler.size() < (size_t{3} << 19))
    filler += R"(<w:p w14:paraId="0000000A"><w:pPr><w:jc w:val="both"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">x &amp; y </w:t></w:r></w:p>)";
  const std::string cases[] = {
      // A field begun in the first block, its separator inside a wrapper, its end in a content
      // control after a table; another never ended.
      "<w:body><w:p>" + fld("begin") + "<w:r><w:instrText>PAGE</w:instrText></w:r></w:p><w:customXml><w:p>" +
          fld("separate") + "</w:p></w:customXml><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"
          "<w:sdt><w:sdtContent><w:p>" + fld("end") + "<w:r><w:t>d</w:t></w:r></w:p></w:sdtContent></w:sdt><w:p>" +
          fld("begin") + "</w:p><w:p/>" + section + "</w:body>",
      // A section break, the body's own properties before the last blocks, foreign and math
      // blocks, text between blocks, and a second body, which is not the story's.
      "<w:body> " + kClosing + section + R"(<x:foo xmlns:x="urn:x" a="&amp;"><x:bar>t</x:bar></x:foo>)"
          "\n<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath><w:p/><w:sectPr/></w:body><w:body><w:p/></w:body>",
      section + "<w:body/>",
      "<w:background/>",
      "<w:body>" + filler + fld("begin") + kClosing + filler + section + "</w:body>",
  };
  for (const std::string& body : cases) {
    const std::string document =
        R"(<w:document xmlns:w="urn:w" xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" xmlns:cx="urn:cx">)" +
        body + "</w:document>";
    Reader whole_state;
    auto expected = read_main_story(read_fixture(document), whole_state.ctx());
    ASSERT_TRUE(expected.ok()) << body.substr(0, 200);

    Reader streamed_state;
    ParseLimits limits;
    ParseBudget budget(limits);
    FieldCharMarks marks;
    StoryReadContext ctx = streamed_state.ctx();
    ctx.field_chars = &marks;
    MainStoryStream story(ctx);
    auto tree = parse_part_tree(document, kPart, budget, &marks, &story);
    ASSERT_TRUE(tree.ok());
    auto got = std::move(story).finish(tree->root());
    ASSERT_TRUE(got.ok()) << body.substr(0, 200);
    EXPECT_EQ(json::to_json_text(*got), json::to_json_text(*expected)) << body.substr(0, 200);
    EXPECT_EQ(streamed_state.text_id_state, whole_state.text_id_state);
    if (body.size() > filler.size()) {
      // The tree kept nothing of the blocks: one of its arena blocks is all that is left.
      ParseBudget whole_budget(limits);
      auto whole = parse_part_tree(document, kPart, whole_budget);
      ASSERT_TRUE(whole.ok());
      EXPECT_LT(tree->arena_bytes() * 8, whole->arena_bytes());
    }
  }
}

// A block reader's failure waits for the end of the parse: a failure of the XML met in a later
// block, or an XML limit reached there, is what the open reports, as when the whole tree was
// read before the story.
TEST(MainStoryReader, TheXmlDecidesOverABlockReadEarlier) {
  std::string blocks;
  for (int i = 0; i < 40; ++i) blocks += "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
  const auto open = [](const std::string& body, const ParseLimits& limits) {
    testing::ZipBuilder zip;
    zip.add_stored("[Content_Types].xml", "<Types/>")
        .add_stored("_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" +
                                       std::string(kOfficeDocumentType) + "\" Target=\"word/document.xml\"/></Relationships>")
        .add_deflated("word/document.xml", "<w:document xmlns:w=\"urn:w\"><w:body>" + body + "</w:document>");
    auto opened = open_package(zip.build(), OpenRequest{}, limits);
    return opened.ok() ? std::string("opened") : package_error_display(opened.error());
  };
  ParseLimits two_paragraphs;
  two_paragraphs.paragraphs = 2;
  ParseLimits few_events = two_paragraphs;
  few_events.xml_events = 100;
  ParseLimits shallow = two_paragraphs;
  shallow.xml_depth = 5;
  ParseLimits few_attributes = two_paragraphs;
  few_attributes.attributes_per_element = 3;
  const std::string ok = blocks + "</w:body>";
  struct Case {
    std::string body;
    ParseLimits limits;
    std::string expected;
  };
  const Case cases[] = {
      {ok, two_paragraphs, "resource limit paragraphs exceeded in word/document.xml"},
      {ok, ParseLimits{}, "opened"},
      {blocks + "</w:bodx>", two_paragraphs, open(blocks + "</w:bodx>", ParseLimits{})},
      {blocks + "<w:p>", two_paragraphs, open(blocks + "<w:p>", ParseLimits{})},
      {ok, few_events, "resource limit xmlEvents exceeded in word/document.xml"},
      {blocks + "<w:p><w:r><w:t><w:x/></w:t></w:r></w:p></w:body>", shallow,
       "resource limit xmlDepth exceeded in word/document.xml"},
      {blocks + R"(<w:p a="1" b="2" c="3" d="4"/></w:body>)", few_attributes,
       "resource limit attributesPerElement exceeded in word/document.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(open(c.body, c.limits), c.expected) << c.body.substr(c.body.size() - 40);
  EXPECT_NE(cases[2].expected.find("word/document.xml"), std::string::npos) << cases[2].expected;
  EXPECT_NE(cases[3].expected, "opened");
}


// A package whose main part's body holds `body`, paragraph identities bound to their namespace.
std::string body_package(const std::string& body) {
  testing::ZipBuilder zip;
  zip.add_stored("[Content_Types].xml", "<Types/>")
      .add_stored("_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" +
                                     std::string(kOfficeDocumentType) + "\" Target=\"word/document.xml\"/></Relationships>")
      .add_deflated("word/document.xml",
                    R"(<w:document xmlns:w="urn:w" xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"><w:body>)" +
                        body + "</w:body></w:document>");
  return zip.build();
}

// The opened model's JSON text and whether identities repeat, or the open's failure.
std::string open_seeded(const std::string& package, const ParseLimits& limits) {
  // The made-up textIds follow from the seed, which is otherwise the package's digest.
  OpenRequest request;
  request.determinism_seed = std::string(64, 'a');
  request.record_source_ordinals = true;
  auto opened = open_package(package, request, limits);
  if (!opened.ok()) return package_error_display(opened.error());
  return json::to_json_text(opened->model) + (opened->repeated_para_ids ? " repeats" : "");
}

// A long table's rows are read on several cores at once, while the table is scanned (a table of
// many bytes) or once it has been (one of many small cells): the records, the identities met, the
// made-up textIds and the limits' failures are what reading the table from its tree gives. An
// XML comment, which only the tree reads, makes the reference.
TEST(MainStoryReader, ALongTableReadOnSeveralCoresGivesWhatItsTreeGives) {
  const auto cell = [](int k, std::string_view text_id) -> std::string {
    switch (k % 6) {
      case 0: return "<w:tc><w:p><w:r><w:t>cell " + std::to_string(k) + "</w:t></w:r></w:p></w:tc>";
      case 1:
        return R"(<w:tc><w:tcPr><w:tcW w:w="900" w:type="dxa"/></w:tcPr><w:p w14:paraId="1A2B3C4D" w14:textId=")" +
               std::string(text_id) +
               R"("><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">{name} </w:t></w:r></w:p></w:tc>)";
      case 2: return "<w:tc></w:tc>";
      case 3: return R"(<w:tc><w:p/><w:p><w:r><w:tab/><w:br w:type="page"/><w:t>a &amp; b</w:t></w:r></w:p></w:tc>)";
      case 4: return "<w:tc><w:p w14:paraId=\"" + fmt::format("{:08X}", k) + "\"><w:r><w:t>x</w:t></w:r></w:p></w:tc>";
      default: return R"(<w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr><w:p><w:r><w:cr/></w:r></w:p></w:tc>)";
    }
  };
  struct Shape {
    int rows;
    bool small_cells;
    std::string last_row;  // ends the table
  };
  const auto document = [&](const Shape& shape, std::string_view text_id, std::string_view comment) {
    // The first table reads every formatting markup from its tree, so that the long one can be
    // read from its bytes.
    std::string body = "<w:tbl><w:tr>" + cell(1, "77777777") + cell(5, "") + "</w:tr></w:tbl>";
    body += "<w:tbl>" + std::string(comment) + R"(<w:tblGrid><w:gridCol w:w="900"/></w:tblGrid>)";
    for (int r = 0, k = 0; r < shape.rows; ++r) {
      body += "<w:tr>";
      for (int c = 0; c < 7; ++c, ++k) body += shape.small_cells && k % 100 != 1 ? "<w:tc><w:p/></w:tc>" : cell(k, text_id);
      body += "</w:tr>";
    }
    body += shape.last_row + "</w:tbl><w:p/>";
    return body_package(body);
  };
  // A row of one cell, whose span the table's widest row decides; one that is not plain, and one
  // whose formatting was not read before: the rows before them are read from the tree too.
  const std::string one_cell = "<w:tr>" + cell(0, "") + "</w:tr>";
  const Shape shapes[] = {
      {1500, false, one_cell},
      {1500, false, one_cell + R"(<w:tr><w:tc><w:p><w:bookmarkStart w:id="1" w:name="b"/></w:p></w:tc></w:tr>)"},
      {1500, false, one_cell + "<w:tr><w:tc><w:p><w:r><w:rPr><w:i/></w:rPr><w:t>i</w:t></w:r></w:p></w:tc></w:tr>"},
      {1300, true, one_cell},
  };
  ParseLimits few_cells;
  few_cells.table_cells = 7000;
  ParseLimits few_paragraphs;
  few_paragraphs.paragraphs = 9000;
  const std::pair<ParseLimits, std::string_view> cases[] = {
      {ParseLimits{}, R"({"package":{"document":{"content":[{"type":"table")"},
      {few_cells, "resource limit tableCells exceeded in word/document.xml"},
      {few_paragraphs, "resource limit paragraphs exceeded in word/document.xml"},
  };
  for (const Shape& shape : shapes) {
    // A usable textId, and one made up for each paragraph in turn.
    for (std::string_view text_id : {"77777777", "FFFFFFFF"}) {
      for (const auto& [limits, start] : cases) {
        const std::string got = open_seeded(document(shape, text_id, ""), limits);
        const std::string expected = open_seeded(document(shape, text_id, "<!--tree-->"), limits);
        EXPECT_TRUE(got.starts_with(start)) << got.substr(0, 200);
        // Where they part, rather than two texts of megabytes.
        const size_t at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
        EXPECT_EQ(got.substr(at, 200), expected.substr(at, 200))
            << shape.rows << " " << shape.last_row.size() << " " << text_id << ", at " << at;
      }
    }
  }
}

// A long body's plain paragraphs and tables have their records built on other threads while the
// body is read on: the records, the identities met, the made-up textIds, the fields that span
// them, the sections and the limits' failures are what reading every block from its tree gives. An XML
// comment in each paragraph, which only the tree reads, makes the reference.
TEST(MainStoryReader, ParagraphsBuiltAsideGiveWhatTheirTreesGive) {
  const auto paragraph = [](int k, std::string_view mark) -> std::string {
    const std::string id = fmt::format("{:08X}", k % 997 == 5 ? 7 : k + 1);  // a few repeat
    const std::string open = "<w:p w14:paraId=\"" + id + "\">" + std::string(mark);
    switch (k % 9) {
      case 0: return open + "<w:r><w:t>plain " + std::to_string(k) + "</w:t></w:r></w:p>";
      case 1:
        return open + R"(<w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">bold </w:t></w:r><w:r><w:t>then not</w:t></w:r></w:p>)";
      case 2: return "<w:p>" + std::string(mark) + "<w:r><w:tab/><w:br w:type=\"page\"/><w:t>a &amp; b</w:t><w:cr/></w:r></w:p>";
      case 3:
        // A made-up textId now and then; a usable one otherwise.
        return "<w:p w14:paraId=\"" + id + "\" w14:textId=\"" + (k % 27 == 3 ? "FFFFFFFF" : "12345678") + "\" w:rsidR=\"00A1\">" +
               std::string(mark) + "<w:r><w:rPr><w:i/></w:rPr><w:t>styled</w:t></w:r></w:p>";
      case 4: return k > 9000 ? open + "<w:r><w:t>{name} late</w:t></w:r></w:p>" : open + "</w:p>";
      default: return open + "<w:r><w:t>" + std::string(40, 'x') + " é " + std::to_string(k) + "</w:t></w:r></w:p>";
    }
  };
  // A table of cells with and without formatting, an empty one, one spanning the grid and one
  // alone in its row, whose span the widest row decides.
  const auto table = [&](int k, std::string_view mark) {
    return R"(<w:tbl><w:tblGrid><w:gridCol w:w="900"/><w:gridCol w:w="1200"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w="900" w:type="dxa"/></w:tcPr>)" +
           paragraph(k, mark) + R"(</w:tc><w:tc></w:tc></w:tr><w:tr><w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr>)" +
           paragraph(k + 1, mark) + paragraph(k + 3, mark) + "</w:tc></w:tr><w:tr><w:tc>" + paragraph(k + 5, mark) +
           "</w:tc></w:tr></w:tbl>";
  };
  const auto document = [&](int paragraphs, std::string_view mark) {
    // The formatting markups are all read from a tree first, so that the others can be read from
    // their bytes.
    std::string body = paragraph(1, "<!--tree-->") + paragraph(3, "<!--tree-->") + paragraph(30, "<!--tree-->") +
                       table(1, "<!--tree-->");
    for (int k = 0; k < paragraphs; ++k) {
      body += paragraph(k, mark);
      if (k % 300 == 150) body += table(k, mark);
      // A field begun in one paragraph spans the plain ones up to the one that ends it.
      if (k % 2000 == 1500)
        body += R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>IF 1</w:instrText></w:r></w:p>)";
      if (k % 2000 == 1510)
        body += R"(<w:p><w:r><w:fldChar w:fldCharType="separate"/></w:r></w:p>)";
      if (k % 2000 == 1530) body += R"(<w:p><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)";
      if (k == paragraphs / 2) body += kClosing;
    }
    return body_package(body + "<w:sectPr/>");
  };
  ParseLimits few_paragraphs;
  few_paragraphs.paragraphs = 5000;
  ParseLimits few_blocks;
  few_blocks.blocks = 7000;
  ParseLimits few_tables;
  few_tables.tables = 20;
  ParseLimits few_cells;
  few_cells.table_cells = 61;
  // Exactly what the longer body holds: 81 tables of 3 rows and 4 cells.
  ParseLimits just_enough;
  just_enough.tables = 81;
  just_enough.table_rows = 243;
  just_enough.table_cells = 324;
  const std::pair<ParseLimits, std::string_view> cases[] = {
      {ParseLimits{}, R"({"package":{"document":{"content":[{"type":"paragraph")"},
      {few_paragraphs, "resource limit paragraphs exceeded in word/document.xml"},
      {few_blocks, "resource limit blocks exceeded in word/document.xml"},
      {few_tables, "resource limit tables exceeded in word/document.xml"},
      {few_cells, "resource limit tableCells exceeded in word/document.xml"},
      {just_enough, R"({"package":{"document":{"content":[{"type":"paragraph")"},
  };
  // A body of about 1.5 MB, whose input goes back to the system as it is read, and one long
  // enough to be scanned ahead on other threads as well.
  for (int paragraphs : {12000, 24000}) {
    const std::string got_package = document(paragraphs, "");
    const std::string tree_package = document(paragraphs, "<!--tree-->");
    for (const auto& [limits, start] : cases) {
      const std::string got = open_seeded(got_package, limits);
      const std::string expected = open_seeded(tree_package, limits);
      EXPECT_TRUE(got.starts_with(start)) << got.substr(0, 200);
      const size_t at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
      EXPECT_EQ(got.substr(at, 200), expected.substr(at, 200)) << paragraphs << " paragraphs, at " << at;
      if (start.starts_with("{")) {
        EXPECT_TRUE(got.ends_with(" repeats"));
        EXPECT_NE(got.find("{name} late"), std::string::npos);
      }
    }
  }
}

// The last batch of blocks built aside may hold only a table of empty cells, and a part may fail
// to read after many blocks were given to the builders: both read as the tree reads them.
TEST(MainStoryReader, TheEndsOfABodyBuiltAsideReadAsTheirTrees) {
  const auto body = [](int paragraphs, std::string_view mark, std::string_view end) {
    std::string xml;
    for (int k = 0; k < paragraphs; ++k)
      xml += "<w:p>" + std::string(mark) + "<w:r><w:t>p " + std::to_string(k) + "</w:t></w:r></w:p>";
    return body_package(xml + std::string(end));
  };
  const std::string empty_cells = "<w:tbl><w:tr><w:tc></w:tc><w:tc></w:tc></w:tr></w:tbl>";
  const std::string malformed = "<w:p></w:x>";
  // The failure's place differs by the comments' bytes.
  const auto without_place = [](std::string text) {
    if (const size_t at = text.find(" at byte "); at != std::string::npos) text.erase(at, text.find(':', at) - at);
    return text;
  };
  for (int paragraphs : {2047, 2048, 3071, 6000}) {
    for (const std::string& end : {empty_cells, malformed}) {
      const std::string got = open_seeded(body(paragraphs, "", end), ParseLimits{});
      const std::string expected = open_seeded(body(paragraphs, "<!--tree-->", end), ParseLimits{});
      EXPECT_EQ(without_place(got), without_place(expected)) << paragraphs << " " << end;
      EXPECT_EQ(got.starts_with("{"), end == empty_cells) << got.substr(0, 200);
    }
  }
}

}  // namespace
}  // namespace qmd::docx::main_story_reader_test
