// Every package that opens also exports in the three revision views, renders, lists its controls
// and finds them by tag, with no failure but the documented refusals, and the Markdown export
// is the rendering of the export: over packages written here (hand-written parts, a generated
// long document) and over the folder of packages that the Markdown export fuzz target's seed
// generator writes (python-docx documents and the packages the Python tests build), which
// ctest hands over in QMD_DOCUMENT_READS_CORPUS; any folder will do, such as the one a Python
// test session fills when QMD_WRITE_OPENED_PACKAGES names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "structured_export/walk_context.hpp"
#include "support/document_reads.hpp"
#include "support/test_zip_builder.hpp"

namespace qmd::document::document_reads_test {
namespace {

using qmd::testing::ZipBuilder;

constexpr std::string_view kNs =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string part(std::string_view root, std::string_view content) {
  return "<" + std::string(root) + " " + std::string(kNs) + ">" + std::string(content) + "</" + std::string(root) + ">";
}

std::string para(std::string_view text) { return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>"; }

std::string tagged(std::string_view tag, std::string_view content) {
  return R"(<w:sdt><w:sdtPr><w:tag w:val=")" + std::string(tag) + R"("/></w:sdtPr><w:sdtContent>)" +
         std::string(content) + "</w:sdtContent></w:sdt>";
}

std::string package_of(std::string_view body, std::vector<std::pair<std::string, std::string>> parts = {},
                       std::string_view relationships = "") {
  ZipBuilder zip;
  zip.add_deflated("word/document.xml", part("w:document", "<w:body>" + std::string(body) + "</w:body>"));
  zip.add_stored("word/_rels/document.xml.rels",
                 R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
                     std::string(relationships) + "</Relationships>");
  for (auto& [name, content] : parts) zip.add_deflated(name, content);
  return zip.build();
}

std::string relationship(std::string_view id, std::string_view type, std::string_view target) {
  return R"(<Relationship Id=")" + std::string(id) + R"(" Type=")" + std::string(kRel) + std::string(type) +
         R"(" Target=")" + std::string(target) + R"("/>)";
}

// Every story, tracked changes, a field, a hyperlink, comment ranges, and controls sharing tags
// across the body, a cell and the header.
std::string every_story_package() {
  const std::string body =
      "<w:p><w:commentRangeStart w:id=\"0\"/><w:r><w:rPr><w:b/></w:rPr><w:t>*bold*</w:t></w:r>"
      "<w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r>"
      "<w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:endnoteReference w:id=\"1\"/></w:r></w:p>"
      "<w:p><w:ins w:id=\"5\" w:author=\"A\"><w:r><w:t>inserted</w:t></w:r></w:ins>"
      "<w:del w:id=\"6\" w:author=\"B\"><w:r><w:delText>deleted</w:delText></w:r></w:del>"
      "<w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t></w:r></w:fldSimple>"
      "<w:hyperlink r:id=\"rIdL\"><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>" +
      tagged("name", para("# not a heading")) + "<w:p>" + tagged("name", "<w:r><w:t>inline</w:t></w:r>") + "</w:p>" +
      "<w:tbl><w:tr><w:tc>" + tagged("cell", para("1. in a cell")) + "</w:tc><w:tc>" + para("b") +
      "</w:tc></w:tr></w:tbl>" +
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
      "<w:footerReference w:type=\"default\" r:id=\"rIdF\"/></w:sectPr>";
  return package_of(
      body,
      {{"word/header1.xml", part("w:hdr", tagged("name", para("head")))},
       {"word/footer1.xml", part("w:ftr", para("foot"))},
       {"word/footnotes.xml", part("w:footnotes", "<w:footnote w:id=\"1\">" + para("note") + "</w:footnote>")},
       {"word/endnotes.xml", part("w:endnotes", "<w:endnote w:id=\"1\">" + para("end") + "</w:endnote>")},
       {"word/comments.xml", part("w:comments", "<w:comment w:id=\"0\" w:author=\"C\">" + tagged("name", para("why")) +
                                                    "</w:comment>")}},
      relationship("rIdH", "header", "header1.xml") + relationship("rIdF", "footer", "footer1.xml") +
          relationship("rIdN", "footnotes", "footnotes.xml") + relationship("rIdE", "endnotes", "endnotes.xml") +
          relationship("rIdC", "comments", "comments.xml") +
          R"(<Relationship Id="rIdL" Type=")" + std::string(kRel) +
          R"x(hyperlink" Target="https://example.com/a(b)" TargetMode="External"/>)x");
}

// Controls whose properties carry members of every kind: a multi-line plain text, a drop-down
// with its items, a date bound to data, a checkbox, and controls holding a field and a nested
// control, inline and as blocks. Their properties reach the listing as JSON text.
std::string controls_of_every_property() {
  auto control = [](std::string_view properties, std::string_view content) {
    return "<w:sdt><w:sdtPr>" + std::string(properties) + "</w:sdtPr><w:sdtContent>" + std::string(content) +
           "</w:sdtContent></w:sdt>";
  };
  const std::string run = "<w:r><w:t>v</w:t></w:r>";
  const std::string field = R"(<w:fldSimple w:instr="DATE \@ &quot;d MMMM&quot;"><w:r><w:t>1 May</w:t></w:r></w:fldSimple>)";
  const std::string body =
      "<w:p>" +
      control(R"(<w:alias w:val="Multi"/><w:tag w:val="m"/><w:id w:val="7"/><w:lock w:val="sdtLocked"/><w:text w:multiLine="1"/>)",
              run) +
      control(R"(<w:tag w:val="d"/><w:dropDownList w:lastValue="b"><w:listItem w:displayText="A" w:value="a"/>)"
              R"(<w:listItem w:displayText="B" w:value="b"/></w:dropDownList>)",
              run) +
      control(R"(<w:tag w:val="dt"/><w:dataBinding w:xpath="/r[1]/d[1]" w:storeItemID="{00000000-0000-0000-0000-000000000001}"/>)"
              R"(<w:date w:fullDate="2024-05-01T00:00:00Z"><w:dateFormat w:val="d MMMM"/><w:lid w:val="en-GB"/></w:date>)",
              run) +
      control(R"(<w:tag w:val="f"/><w:showingPlcHdr/>)", field) +
      control(R"(<w:tag w:val="outer"/><w:lock w:val="contentLocked"/>)",
              run + control(R"(<w:tag w:val="inner"/><w:text/>)", run)) +
      "</w:p>" +
      control(R"(<w:tag w:val="block"/><w:dropDownList><w:listItem w:value="x"/></w:dropDownList>)",
              para("one") + "<w:p>" + field + "</w:p>");
  return package_of(body);
}

// Inline controls of one look many times over, with and without alias, tag and id, and of runs of
// several looks (texts of equal attributes joined, tabs, a family named), nested, in a cell: the
// export road makes their payloads without JSON, and must answer as their JSON form would.
std::string inline_controls_of_many_looks() {
  auto control = [](std::string_view properties, std::string_view content) {
    return "<w:sdt><w:sdtPr>" + std::string(properties) + "</w:sdtPr><w:sdtContent>" + std::string(content) +
           "</w:sdtContent></w:sdt>";
  };
  auto run = [](std::string_view text, std::string_view formatting = {}) {
    return "<w:r>" + (formatting.empty() ? std::string() : "<w:rPr>" + std::string(formatting) + "</w:rPr>") +
           "<w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>";
  };
  const std::string georgia = R"(<w:rFonts w:ascii="Georgia" w:hAnsi="Georgia"/>)";
  std::string body;
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    body += "<w:p>" + run("lead ") +
            control(i % 3 == 0 ? "" : R"(<w:alias w:val="Field )" + n + R"("/><w:tag w:val="t)" + n + R"("/><w:id w:val=")" + n + R"("/>)",
                    run("value " + n)) +
            control(i % 2 == 0 ? "<w:text/>" : "", run("b")) + "</w:p>";
  }
  body += "<w:p>" +
          control(R"(<w:tag w:val="looks"/>)", run("plain ") + run("joined") + run("bold", "<w:b/>") +
                                                  run("font", georgia) + "<w:r><w:tab/><w:t>after</w:t></w:r>") +
          control(R"(<w:alias w:val="Outer"/><w:lock w:val="contentLocked"/>)",
                  run("before ") + control(R"(<w:tag w:val="inner"/>)", run("inner", georgia) + control("<w:text/>", run("deep")))) +
          "</w:p>" + "<w:tbl><w:tr><w:tc><w:p>" + control(R"(<w:tag w:val="cell"/><w:showingPlcHdr/>)", run("in cell")) +
          "</w:p></w:tc></w:tr></w:tbl><w:p/>";
  return package_of(body);
}

std::string nested_tables(int depth) {
  std::string inner = para("level " + std::to_string(depth));
  for (int i = 0; i < depth; ++i) inner = "<w:tbl><w:tr><w:tc>" + inner + "<w:p/></w:tc></w:tr></w:tbl>";
  return package_of(inner + "<w:p/>");
}

std::string nested_inline_controls(int depth) {
  std::string inner = "<w:r><w:t>x</w:t></w:r>";
  for (int i = 0; i < depth; ++i) inner = tagged("t" + std::to_string(i % 3), inner);
  return package_of("<w:p>" + inner + "</w:p>");
}

// Paragraphs whose inlines differ in every field from those of the paragraph before them (marks,
// link, revisions, kind, text length): the Markdown export writes a paragraph's inlines over the
// records the one before it left.
std::string changing_looks() {
  const std::string bold = R"(<w:r><w:rPr><w:b/><w:u w:val="double"/></w:rPr><w:t>bold and underlined, at some length</w:t></w:r>)";
  const std::string tabbed = "<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:tab/></w:r>";
  const std::string link = R"(<w:hyperlink r:id="rIdL" w:tooltip="tip"><w:r><w:t>a link</w:t></w:r></w:hyperlink>)";
  const std::string inserted = R"(<w:ins w:id="1" w:author="A"><w:r><w:t>inserted text</w:t></w:r></w:ins>)";
  const std::string deleted = R"(<w:del w:id="2" w:author="B"><w:r><w:delText>deleted</w:delText></w:r></w:del>)";
  const std::string plain = "<w:r><w:t>plain</w:t></w:r>";
  const auto p = [](const std::string& runs) { return "<w:p>" + runs + "</w:p>"; };
  return package_of(p(bold + tabbed + link + inserted + deleted + bold) + p(plain) + p(inserted + link + bold) +
                        p(tabbed) + "<w:p/>" + p(deleted + plain + tabbed + link) + p(bold) + p(link),
                    {},
                    R"(<Relationship Id="rIdL" Type=")" + std::string(kRel) +
                        R"(hyperlink" Target="https://example.com/a" TargetMode="External"/>)");
}

// A long body: paragraphs with Markdown punctuation, a tagged control and a table every 50.
std::string long_document(int paragraphs) {
  std::string body;
  for (int i = 0; i < paragraphs; ++i) {
    body += para("Paragraph " + std::to_string(i) + " with *stars* and [brackets] &amp; &lt;tags&gt;");
    if (i % 50 == 0) body += tagged("t" + std::to_string(i % 7), para("control")) +
                             "<w:tbl><w:tr><w:tc>" + para("cell") + "</w:tc></w:tr></w:tbl>";
  }
  return package_of(body);
}

// A body of lists that run on across the Markdown export's windows of rendered blocks (numbered
// and bulleted, nested, hidden and literal markers), headings, tables and notes, so that a cut
// or a list's state falls at every kind of place between them. Its brackets, which the Markdown
// escapes, make the Markdown longer than the export's text.
std::string lists_across_windows(int paragraphs) {
  const std::string numbering =
      R"(<w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>)"
      R"(<w:lvlText w:val="%1."/></w:lvl><w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="lowerRoman"/>)"
      R"x(<w:lvlText w:val="(%2)"/></w:lvl><w:lvl w:ilvl="2"><w:start w:val="1"/><w:numFmt w:val="bullet"/>)x"
      R"(<w:lvlText w:val="o"/><w:rPr><w:vanish/></w:rPr></w:lvl></w:abstractNum>)"
      R"(<w:num w:numId="1"><w:abstractNumId w:val="1"/></w:num>)";
  std::string body, notes;
  int note = 0;
  for (int i = 0; i < paragraphs; ++i) {
    const std::string text = "Item " + std::to_string(i) + " *with* `marks`, a\\backslash " + std::string(600, '[');
    if (i % 97 == 0) {
      body += "<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr><w:r><w:t>Part " + std::to_string(i) + "</w:t></w:r></w:p>";
    } else if (i % 211 == 0) {
      body += "<w:tbl><w:tr><w:tc>" + para("cell | " + std::to_string(i)) + "</w:tc><w:tc>" + para("b") + "</w:tc></w:tr></w:tbl>";
    } else if ((i / 13) % 4 != 0) {
      body += "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(i % 3) +
              "\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
      if (i % 151 == 0) {
        ++note;
        body += "<w:r><w:footnoteReference w:id=\"" + std::to_string(note) + "\"/></w:r>";
        notes += "<w:footnote w:id=\"" + std::to_string(note) + "\">" + para("note " + std::to_string(note)) + "</w:footnote>";
      }
      body += "</w:p>";
    } else {
      body += para(text);
    }
  }
  return package_of(body,
                    {{"word/numbering.xml", part("w:numbering", numbering)},
                     {"word/footnotes.xml", part("w:footnotes", notes)}},
                    relationship("rIdN", "numbering", "numbering.xml") + relationship("rIdF", "footnotes", "footnotes.xml"));
}

// No control anywhere, but two header references and a footer reference read one part: the
// listing reports the shared part even so, which the answer without a session must match.
std::string headers_sharing_a_part() {
  return package_of("<w:p><w:r><w:t>body</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdA\"/>"
                    "<w:headerReference w:type=\"first\" r:id=\"rIdB\"/><w:footerReference w:type=\"default\" r:id=\"rIdC\"/>"
                    "</w:sectPr>",
                    {{"word/header1.xml", part("w:hdr", para("head"))}},
                    relationship("rIdA", "header", "header1.xml") + relationship("rIdB", "header", "./header1.xml") +
                        relationship("rIdC", "footer", "header1.xml"));
}

// Only packages that open are asked for their content; false for one that does not.
bool expect_reads(const std::string& name, const std::string& bytes) {
  auto opened = open_document(bytes, opc::ParseLimits{});
  if (!opened.ok()) return false;
  qmd::testing::EngineAnswers answers(**opened);
  for (uint32_t max_bytes : {8388608u, 1024u, 4096u}) {
    EXPECT_EQ(qmd::testing::document_read_problem(answers, max_bytes), "") << name << " at max_bytes " << max_bytes;
  }
  EXPECT_EQ(qmd::testing::invariant_problem(answers), "") << name;
  return true;
}

TEST(DocumentReads, PackagesWrittenHere) {
  const std::vector<std::pair<std::string, std::string>> packages = {
      {"empty body", package_of("")},
      {"every story", every_story_package()},
      {"controls of every property", controls_of_every_property()},
      {"inline controls of one look and of many", inline_controls_of_many_looks()},
      {"tables nested 18 deep", nested_tables(18)},
      {"tables nested 40 deep", nested_tables(40)},
      {"inline controls nested 40 deep", nested_inline_controls(40)},
      {"long document", long_document(2000)},
      {"paragraphs of changing looks", changing_looks()},
      {"headers sharing a part", headers_sharing_a_part()},
      {"no control, one header", package_of(para("sdt is only text here") + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>",
                                            {{"word/header1.xml", part("w:hdr", para("head"))}},
                                            relationship("rIdH", "header", "header1.xml"))},
      {"no control, no header", package_of(para("plain") + para("text"))},
      // The main part's bytes go while the body is seeded when it holds no control; a raw block
      // anchored in it (at the top and in a cell) has them read again for its path and digest.
      {"raw blocks in a main part of no control",
       package_of(para("a") + R"(<x:thing xmlns:x="urn:example"><x:inner/></x:thing>)" + "<w:tbl><w:tr><w:tc>" +
                  R"(<x:cell xmlns:x="urn:example"/>)" + para("b") + "</w:tc></w:tr></w:tbl>" + para("c"))},
      // An export inflates the story parts and the relationship parts alone: parts named in
      // another letter case than their relationships name them are still read, and the others
      // (a picture, the styles) still left out.
      {"story parts in another case beside other parts",
       package_of(tagged("body", para("text")) + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>",
                  {{"word/HEADER1.xml", part("w:hdr", tagged("head", para("head")))},
                   {"word/_rels/Header1.xml.REls", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)"},
                   {"word/FootNotes.xml", part("w:footnotes", "<w:footnote w:id=\"1\">" + para("note") + "</w:footnote>")},
                   {"word/media/image1.png", std::string("\x89PNG\r\n\x1a\n<w:sdt>", 15)},
                   {"word/styles.xml", part("w:styles", "")}},
                  relationship("rIdH", "header", "header1.xml") + relationship("rIdS", "styles", "styles.xml") +
                      relationship("rIdI", "image", "media/image1.png"))},
  };
  for (const auto& [name, bytes] : packages) EXPECT_TRUE(expect_reads(name, bytes)) << name;
}

// The Markdown export renders a long export's blocks a window at a time and lets each window's
// records go: limits that stop the export or its Markdown before, at and after the windows'
// edges, and byte limits that cut the export past its first windows, answer as the rendering of
// the whole structured export at once does.
TEST(DocumentReads, MarkdownRenderedInWindows) {
  auto opened = open_document(lists_across_windows(2200), opc::ParseLimits{});
  ASSERT_TRUE(opened.ok());
  const OpenedDocument& doc = **opened;
  structured_export::ExportRequest whole_request;
  whole_request.stories = qmd::testing::kEveryStory;
  whole_request.max_bytes = 67108864;
  auto whole = export_structured(doc, whole_request);
  ASSERT_TRUE(whole.ok());
  const auto size = static_cast<uint32_t>(whole.value().size());
  ASSERT_GT(size, 8u * 65536u);
  auto markdown = export_markdown_result(doc, whole_request);
  ASSERT_TRUE(markdown.ok());
  ASSERT_FALSE(markdown.value().truncated);
  ASSERT_GT(markdown.value().anchors.size(), 2u * structured_export::kDrainWindowBlocks);
  const auto markdown_size = static_cast<uint32_t>(markdown.value().markdown.size());
  ASSERT_GT(markdown_size, size);

  struct Limits {
    std::optional<uint32_t> max_blocks;
    uint32_t max_bytes;
  };
  const uint32_t window = static_cast<uint32_t>(structured_export::kDrainWindowBlocks);
  const std::vector<Limits> limits = {
      {window - 1, 67108864}, {window, 67108864},    {window + 1, 67108864}, {2 * window + 3, 67108864},
      // The export whole and its Markdown cut by its own byte limit, past the first windows.
      {std::nullopt, size},   {std::nullopt, markdown_size - 1},
      // The export cut near its end, and halfway, where the pass keeping the notice's room stops.
      {std::nullopt, size - 1}, {std::nullopt, size - 130}, {std::nullopt, size / 2}};
  for (const Limits& l : limits) {
    structured_export::ExportRequest request = whole_request;
    request.max_blocks = l.max_blocks;
    request.max_bytes = l.max_bytes;
    qmd::testing::EngineAnswers answers(doc);
    EXPECT_EQ(qmd::testing::export_problem(answers, request), "")
        << "max_blocks " << l.max_blocks.value_or(0) << " max_bytes " << l.max_bytes;
    EXPECT_EQ(qmd::testing::request_problem(answers, request), "")
        << "max_blocks " << l.max_blocks.value_or(0) << " max_bytes " << l.max_bytes;
  }
}

// The words "word", "cell" and "ctrl" followed by digits, in the order the text holds them.
std::vector<std::string> words_in_order(std::string_view text) {
  std::vector<std::string> words;
  for (size_t i = 0; i < text.size();) {
    const bool starts = text.compare(i, 4, "word") == 0 || text.compare(i, 4, "cell") == 0 ||
                        text.compare(i, 4, "ctrl") == 0;
    if (!starts || i + 4 >= text.size() || text[i + 4] < '0' || text[i + 4] > '9') {
      ++i;
      continue;
    }
    size_t end = i + 4;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    words.emplace_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

// A body long enough that its walk hands the room of the read's segments behind it back several
// times over, with tables and block controls between paragraphs on both sides of each page: every
// paragraph's and cell's text comes out once, in the body's order, in the Markdown and in the
// structured export alike, and both answer the same when asked again.
TEST(DocumentReads, ALongBodyReadsWholePastTheSegmentsHandedBack) {
  std::string body;
  std::vector<std::string> expected;
  for (int i = 0; i < 12000; ++i) {
    const std::string n = std::to_string(i);
    body += para("word" + n);
    expected.push_back("word" + n);
    if (i % 397 == 5) {
      body += "<w:tbl><w:tr><w:tc>" + para("cell" + n) + "</w:tc></w:tr></w:tbl>";
      expected.push_back("cell" + n);
    }
    if (i % 701 == 9) {
      body += tagged("t", para("ctrl" + n));
      expected.push_back("ctrl" + n);
    }
  }
  auto opened = open_document(package_of(body), opc::ParseLimits{});
  ASSERT_TRUE(opened.ok());
  const OpenedDocument& doc = **opened;
  structured_export::ExportRequest request;
  request.max_bytes = 67108864;
  request.max_blocks = 1000000;
  auto markdown = export_markdown_result(doc, request);
  ASSERT_TRUE(markdown.ok());
  ASSERT_FALSE(markdown.value().truncated);
  EXPECT_EQ(words_in_order(markdown.value().markdown), expected);
  qmd::testing::EngineAnswers answers(doc);
  const auto& structured = answers.structured(request);
  ASSERT_TRUE(structured.ok());
  EXPECT_EQ(words_in_order(structured.value()), expected);
  EXPECT_EQ(qmd::testing::request_problem(answers, request), "");
}

// A body whose walk reads its items again a window of paragraphs at a time: lists, tables, block
// controls, section breaks, tracked runs and marks, a field whose result runs over several
// paragraphs, a block the export does not represent and a paragraph id given twice, each placed
// on both sides of the windows' edges, a table after the last paragraph. In every view, whole and
// cut by block and byte limits at and around the edges and where a limit cuts the body's read,
// the Markdown is the rendering of the structured export, every answer is the same asked again,
// and each cut by blocks is the beginning of the export without that limit.
TEST(DocumentReads, ABodyReadAWindowAtATimeAnswersAsItsWholeRead) {
  const std::string numbering =
      R"(<w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>)"
      R"(<w:lvlText w:val="%1."/></w:lvl><w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/>)"
      R"x(<w:lvlText w:val="%2)"/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="1"/></w:num>)x";
  const std::string ids = R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" w14:paraId=")";
  const auto near_edge = [](int i, int period) {
    const int at = i % 1024;
    return i % period == 0 || at == 1023 || at == 0 || at == 1;
  };
  std::string body;
  constexpr int kParagraphs = 3100;
  for (int i = 0; i < kParagraphs; ++i) {
    const std::string n = std::to_string(i);
    const std::string words = "<w:r><w:t xml:space=\"preserve\">word" + n + " *plain* </w:t></w:r>";
    if (near_edge(i, 37)) {
      body += "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(i % 2) +
              "\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>" + words + "</w:p>";
    } else if (near_edge(i, 53)) {
      body += R"(<w:p><w:pPr><w:rPr><w:ins w:id="1" w:author="A"/></w:rPr></w:pPr>)" + words +
              R"(<w:ins w:id="2" w:author="A"><w:r><w:t>inserted</w:t></w:r></w:ins>)"
              R"(<w:del w:id="3" w:author="B"><w:r><w:delText>deleted</w:delText></w:r></w:del></w:p>)";
    } else if (i % 59 == 0 || i % 1024 == 1022) {
      body += R"(<w:p><w:pPr><w:rPr><w:del w:id="4" w:author="B"/></w:rPr></w:pPr>)" + words + "</w:p>";
    } else if (i % 101 == 0 || i % 1024 == 1021) {
      body += "<w:p><w:pPr><w:sectPr><w:type w:val=\"continuous\"/></w:sectPr></w:pPr>" + words + "</w:p>";
    } else if (i % 211 == 0 || i % 1024 == 1020) {
      // Its result runs on over the next three paragraphs.
      body += R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> TOC </w:instrText></w:r>)"
              R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)" + words + "</w:p>" + para("result" + n) +
              para("more" + n) + "<w:p>" + words + R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)";
    } else if (i % 307 == 0 || i % 1024 == 1019) {
      body += "<w:p" + ids + "0000ABCD\">" + words + "</w:p>";
    } else {
      body += "<w:p>" + words + "</w:p>";
    }
    if (near_edge(i, 97)) body += "<w:tbl><w:tr><w:tc>" + para("cell" + n) + "</w:tc><w:tc>" + para("b") + "</w:tc></w:tr></w:tbl>";
    if (near_edge(i, 131)) body += tagged("t" + std::to_string(i % 3), para("ctrl" + n));
    if (i % 401 == 7 || i % 1024 == 1023) body += R"(<x:thing xmlns:x="urn:example"><x:inner/></x:thing>)";
  }
  body += "<w:tbl><w:tr><w:tc>" + para("last cell") + "</w:tc></w:tr></w:tbl>";
  auto opened = open_document(package_of(body, {{"word/numbering.xml", part("w:numbering", numbering)}},
                                         relationship("rIdN", "numbering", "numbering.xml")),
                              opc::ParseLimits{});
  ASSERT_TRUE(opened.ok());
  qmd::testing::EngineAnswers answers(**opened);
  for (const structured::RevisionView view : qmd::testing::kRevisionViews) {
    structured_export::ExportRequest request;
    request.revision_view = view;
    request.max_bytes = 67108864;
    request.max_blocks = 1000000;
    const auto& whole = answers.structured(request);
    ASSERT_TRUE(whole.ok());
    const auto size = static_cast<uint32_t>(whole.value().size());
    ASSERT_GT(size, 1u << 20);
    struct Limits {
      uint32_t max_blocks;
      uint32_t max_bytes;
    };
    std::vector<Limits> limits = {{1000000, 67108864}, {1000000, size / 2}};
    if (view == structured::RevisionView::markup) {
      // Blocks at and around the windows' edges (a paragraph and its tables, controls and
      // sections are blocks of their own, so the edges fall near, not at, these), a cut just
      // under the whole, and byte limits whose read budget cuts the body's read.
      for (const uint32_t blocks : {1023u, 1024u, 1025u, 1100u, 2047u, 2048u, 2200u, 3300u}) limits.push_back({blocks, 67108864});
      for (const uint32_t bytes : {size - 1, size - 130, size / 3, 300000u, 40000u}) limits.push_back({1000000, bytes});
    }
    for (const Limits& l : limits) {
      request.max_blocks = l.max_blocks;
      request.max_bytes = l.max_bytes;
      EXPECT_EQ(qmd::testing::export_problem(answers, request), "")
          << "view " << static_cast<int>(view) << " max_blocks " << l.max_blocks << " max_bytes " << l.max_bytes;
      EXPECT_EQ(qmd::testing::request_problem(answers, request), "")
          << "view " << static_cast<int>(view) << " max_blocks " << l.max_blocks << " max_bytes " << l.max_bytes;
    }
  }
}

// QMD_DOCUMENT_READS_SHARD ("K/N") takes every Nth package from the Kth, by name: the corpus is
// read in shards side by side, since read whole it was the slowest test under the sanitizers.
TEST(DocumentReads, EveryCorpusPackage) {
  const char* folder = std::getenv("QMD_DOCUMENT_READS_CORPUS");
  if (folder == nullptr) GTEST_SKIP() << "QMD_DOCUMENT_READS_CORPUS names no folder";
  size_t shard = 0;
  size_t shards = 1;
  if (const char* given = std::getenv("QMD_DOCUMENT_READS_SHARD")) {
    ASSERT_EQ(std::sscanf(given, "%zu/%zu", &shard, &shards), 2) << given;
    ASSERT_LT(shard, shards) << given;
  }
  std::vector<std::filesystem::path> packages;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) packages.push_back(entry.path());
  std::sort(packages.begin(), packages.end());
  size_t opened = 0;
  for (size_t i = shard; i < packages.size(); i += shards) {
    std::ifstream in(packages[i], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (expect_reads(packages[i].filename().string(), bytes.str())) ++opened;
  }
  EXPECT_GT(opened, 0u) << "no package of shard " << shard << "/" << shards << " of " << folder << " opens";
}

}  // namespace
}  // namespace qmd::document::document_reads_test
