// The body's paragraphs of plain runs read from the model's records against the road through
// their JSON form: both roads must leave the same stories, records, anchors, fonts and sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/worker_threads.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_read/package_opener.hpp"
#include "docx_source/part_index.hpp"
#include "json/value_writer.hpp"
#include "seeding/direct_paragraphs.hpp"
#include "seeding/document_seeding.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/story_block_seeding.hpp"
#include "seeding/story_insertions.hpp"
#include "package_stories.hpp"

namespace qmd::seeding::direct_paragraph_seeding_test {
namespace {

using namespace testing;

const std::string kDirectStyles = story_part(
    "w:styles",
    R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Cambria"/><w:sz w:val="22"/></w:rPr></w:rPrDefault>)"
    R"(</w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:spacing w:before="240"/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:rFonts w:ascii="Georgia"/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/></w:style>)"
    R"(<w:style w:type="character" w:styleId="Hyperlink"><w:name w:val="Hyperlink"/>)"
    R"(<w:rPr><w:color w:val="0563C1"/><w:u w:val="single"/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:styleId="Strong"><w:name w:val="Strong"/><w:rPr><w:b/></w:rPr></w:style>)"
    R"(<w:style w:type="table" w:styleId="Grid"><w:name w:val="Grid"/><w:pPr><w:spacing w:after="0"/></w:pPr>)"
    R"(<w:tblStylePr w:type="firstRow"><w:pPr><w:jc w:val="center"/></w:pPr><w:rPr><w:b/></w:rPr></w:tblStylePr>)"
    R"(<w:tblStylePr w:type="band1Horz"><w:pPr><w:ind w:left="100"/></w:pPr></w:tblStylePr>)"
    R"(<w:tblStylePr w:type="lastCol"><w:pPr><w:ind w:left="300"/></w:pPr></w:tblStylePr></w:style>)");

const std::string kDirectNumbering = story_part(
    "w:numbering", R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/>)"
                   R"(<w:lvlText w:val="%1."/><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum>)"
                   R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)");

std::string run(std::string_view properties, std::string_view content) {
  std::string r = "<w:r>";
  if (!properties.empty()) r += "<w:rPr>" + std::string(properties) + "</w:rPr>";
  return r + std::string(content) + "</w:r>";
}

// Plain paragraphs of every shape the direct road takes, beside paragraphs it leaves to the
// other road (a bookmark, a break, a link, a run with changed properties, a drawing-less field)
// and a field whose result spans the plain paragraphs after it.
const std::string kMixedBody =
    R"(<w:p w14:paraId="0A000001"><w:pPr><w:pStyle w:val="Heading1"/><w:jc w:val="both"/></w:pPr>)" +
    run("", "<w:t>Title</w:t>") + "</w:p>" +
    R"(<w:p w14:paraId="0A000002">)" + run("<w:b/>", R"(<w:t xml:space="preserve">bold </w:t>)") +
    run("<w:i/>", "<w:t>it</w:t><w:tab/><w:t>after tab</w:t>") + run(R"(<w:sz w:val="24"/>)", "<w:t/>") +
    run(R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial"/><w:color w:val="C0102A"/>)", "<w:t>red</w:t>") +
    run(R"(<w:u w:val="single"/>)", "<w:tab/>") + run("", "<w:t>caf\xC3\xA9 \xF0\x9F\x98\x80</w:t>") + "</w:p>" +
    R"(<w:p w14:paraId="0A000002">)" + run("", "<w:t>repeated id</w:t>") + "</w:p>" +
    // The formatting records of the runs above again, under another paragraph style and back.
    R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr>)" + run("<w:b/>", "<w:t>bold heading</w:t>") +
    run("<w:i/>", "<w:t>it</w:t>") + run("", "<w:t>plain</w:t>") + "</w:p>" +
    "<w:p>" + run("<w:i/>", "<w:t>it again</w:t>") + run("<w:b/>", "<w:t>bold again</w:t>") + "</w:p>" +
    "<w:p/>" +
    R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr>)" + run("", "<w:t>listed</w:t>") +
    "</w:p>" +
    R"(<w:p><w:pPr><w:rPr><w:ins w:id="9" w:author="B" w:date="2024-02-02T00:00:00Z"/><w:b/></w:rPr></w:pPr>)" +
    run(R"(<w:rStyle w:val="Hyperlink"/>)", "<w:t>styled as a link</w:t>") +
    run(R"(<w:rStyle w:val="Strong"/><w:color w:val="00FF00"/>)", "<w:t>strong</w:t>") +
    run(R"(<w:rStyle w:val="Missing"/>)", "<w:t>unknown style</w:t>") + "</w:p>" +
    R"(<w:p><w:pPr><w:pPrChange w:id="3" w:author="C"><w:pPr><w:jc w:val="center"/></w:pPr></w:pPrChange></w:pPr>)" +
    run("", "<w:t>changed paragraph</w:t>") + "</w:p>" +
    R"(<w:p><w:bookmarkStart w:id="1" w:name="here"/>)" + run("", "<w:t>marked</w:t>") +
    R"(<w:bookmarkEnd w:id="1"/></w:p>)" +
    "<w:p>" + run("", R"(<w:t>before</w:t><w:br w:type="page"/><w:t>after</w:t>)") + "</w:p>" +
    "<w:p>" + run("", R"(<w:br w:type="column"/>)") + "</w:p>" +
    R"(<w:p><w:hyperlink r:id="rId20">)" + run("", "<w:t>link</w:t>") + "</w:hyperlink></w:p>" +
    "<w:p>" + run(R"(<w:b/><w:rPrChange w:id="4" w:author="D"><w:rPr/></w:rPrChange>)", "<w:t>tracked</w:t>") +
    "</w:p>" +
    R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> 2 </w:instrText></w:r>)"
    R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>first</w:t></w:r></w:p>)" +
    "<w:p>" + run("<w:i/>", "<w:t>second</w:t>") + "</w:p>" +
    R"(<w:p><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)" +
    R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc>)" + paragraph("cell") +
    "</w:tc></w:tr></w:tbl>" +
    R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:type w:val="nextPage"/></w:sectPr></w:pPr>)" +
    run("", "<w:t>ends a section</w:t>") + "</w:p>" +
    "<w:p>" + run("<w:b/>", "<w:t>last</w:t>") + "</w:p><w:sectPr/>";

std::string cell(std::string_view properties, const std::string& blocks) {
  std::string c = "<w:tc>";
  if (!properties.empty()) c += "<w:tcPr>" + std::string(properties) + "</w:tcPr>";
  return c + blocks + "</w:tc>";
}

std::string plain(std::string_view properties, std::string_view text) {
  return "<w:p>" + run(properties, "<w:t>" + std::string(text) + "</w:t>") + "</w:p>";
}

// Tables whose cells hold paragraphs of plain runs of every shape, under a table style whose
// regions give cells paragraph properties of their own, beside cells the direct road leaves (a
// bookmark, a break), cells that show nothing (a tab alone, an empty text, no paragraph), a
// merge, a span and a nested table; then the same paragraphs outside any table.
const std::string kTableBody =
    R"(<w:tbl><w:tblPr><w:tblStyle w:val="Grid"/><w:tblLook w:val="04A0" w:firstRow="1" w:lastColumn="1"/></w:tblPr>)"
    R"(<w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/><w:gridCol w:w="1000"/></w:tblGrid>)" +
    ("<w:tr>" + cell("", plain("<w:b/>", "head")) + cell("", plain("<w:i/>", "head 2")) + cell("", plain("", "h3")) +
     "</w:tr>") +
    ("<w:tr>" + cell(R"(<w:vMerge w:val="restart"/>)", plain("", "merged")) +
     cell("", "<w:p>" + run("<w:i/>", "<w:tab/>") + "</w:p>") + cell("", plain("<w:i/>", "band")) + "</w:tr>") +
    ("<w:tr>" + cell("<w:vMerge/>", "<w:p/>") +
     cell("", "<w:p>" + run(R"(<w:sz w:val="24"/>)", "<w:t/>") + "</w:p>" +
                  R"(<w:tbl><w:tblGrid><w:gridCol w:w="900"/></w:tblGrid><w:tr>)" +
                  cell("", plain(R"(<w:rFonts w:ascii="Verdana"/>)", "nested") +
                               "<w:p>" + run("", R"(<w:t>a</w:t><w:br w:type="page"/>)") + "</w:p>") +
                  "</w:tr></w:tbl><w:p/>") +
     "<w:tc/></w:tr>") +
    ("<w:tr>" +
     cell(R"(<w:gridSpan w:val="3"/>)",
          R"(<w:p><w:bookmarkStart w:id="3" w:name="c"/>)" + run("", "<w:t>marked</w:t>") +
              R"(<w:bookmarkEnd w:id="3"/></w:p>)" +
              R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr>)" + run("<w:b/>", "<w:t>heading</w:t>") + "</w:p>" +
              R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr>)" +
              run("", "<w:t>listed</w:t>") + "</w:p>" + plain("<w:i/>", "band")) +
     "</w:tr>") +
    "</w:tbl>" + plain("<w:b/>", "head") + plain("<w:i/>", "band") +
    R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr>)" + cell("", plain("", "last")) +
    "</w:tr></w:tbl><w:sectPr/>";

std::string mixed_package(const std::string& body) {
  return package_bytes(body,
                       {{"rId6", "styles", "styles.xml"}, {"rId7", "numbering", "numbering.xml"},
                        {"rId8", "fontTable", "fontTable.xml"}, {"rId20", "hyperlink", "http://example.com/", true}},
                       {{"word/styles.xml", kDirectStyles}, {"word/numbering.xml", kDirectNumbering},
                        {"word/fontTable.xml", kFonts}});
}

void expect_same_roads(const std::string& bytes, const std::vector<size_t>& windows) {
  const docx::ParsedDocument model = open_bytes(bytes).model;
  const source::PackagePartIndex index = part_index_of(bytes);
  auto values = seed_document(model, &index, ItemOrder::model, kBodyWindowBlocks, ParagraphRoad::values);
  ASSERT_TRUE(values.ok());
  const std::vector<std::string> expected = seeding_readout(values.value());
  for (size_t window : windows) {
    auto direct = seed_document(model, &index, ItemOrder::model, window, ParagraphRoad::direct);
    ASSERT_TRUE(direct.ok()) << window;
    EXPECT_EQ(seeding_readout(direct.value()), expected) << window;
    EXPECT_EQ(direct->fonts, values->fonts) << window;
    EXPECT_EQ(direct->story_sources.story_block_sequences, values->story_sources.story_block_sequences);
    EXPECT_EQ(direct->story_sources.raw_blocks.size(), values->story_sources.raw_blocks.size());
    EXPECT_EQ(direct->context.paragraph_ids.size(), values->context.paragraph_ids.size());
    EXPECT_EQ(direct->working_block.table_layouts, values->working_block.table_layouts) << window;
  }
}

TEST(DirectParagraphSeeding, BothRoadsSeedTheSame) {
  const std::string bytes = mixed_package(kMixedBody);
  expect_same_roads(bytes, {1, 2, 3, 7, kBodyWindowBlocks});

  // The fixture exercises the road: its plain paragraphs are read directly, the others not.
  const docx::ParsedDocument model = open_bytes(bytes).model;
  size_t direct = 0;
  size_t other = 0;
  for (const docx::BlockContent& block : model.package.document.content) {
    const auto* p = std::get_if<json::Shared<docx::Paragraph>>(&block);
    if (p == nullptr) continue;
    DirectParagraph d;
    FormattingForms forms;
    (direct_paragraph_form(**p, d, forms) ? direct : other) += 1;
  }
  EXPECT_EQ(direct, 13u);
  EXPECT_EQ(other, 6u);
}

// Paragraphs that share their formatting but not their identity (ids present or not, the same
// id twice, a text id, a style of their own).
std::string identities_body() {
  const std::string heading = R"(<w:pPr><w:pStyle w:val="Heading1"/><w:jc w:val="both"/></w:pPr>)";
  std::string body;
  for (int i = 0; i < 4; ++i) {
    const std::string id = "0C00000" + std::to_string(i);
    body += R"(<w:p w14:paraId=")" + id + R"(" w14:textId="7700000)" + std::to_string(i) + R"(">)" + heading +
            run("<w:b/>", "<w:t>h</w:t>") + "</w:p>";
    body += R"(<w:p w14:paraId=")" + id + R"(">)" + run("", "<w:t>p</w:t>") + "</w:p>";
    body += "<w:p>" + run("", "<w:t>q</w:t>") + "</w:p>" + "<w:p>" + heading + run("", "<w:t>r</w:t>") + "</w:p>";
    body += R"(<w:p w14:paraId="0D000001"><w:pPr><w:jc w:val="center"/></w:pPr>)" + run("", "<w:t>s</w:t>") + "</w:p>";
  }
  return body + "<w:sectPr/>";
}

// Such paragraphs get from the forms met before them the form their own record gives, the
// repeated ones made from one met before.
TEST(DirectParagraphSeeding, RepeatedParagraphFormsAreTheRecordsOwn) {
  const std::string bytes = mixed_package(identities_body());
  const docx::ParsedDocument model = open_bytes(bytes).model;
  FormattingForms forms;
  size_t repeated_count = 0;
  for (const docx::BlockContent& block : model.package.document.content) {
    const auto* p = std::get_if<json::Shared<docx::Paragraph>>(&block);
    ASSERT_NE(p, nullptr);
    DirectParagraph d;
    bool repeated = false;
    std::optional<json::Value> form = direct_paragraph_form(**p, d, forms, &repeated);
    ASSERT_TRUE(form.has_value());
    json::Value expected = json::to_json_value(**p);
    expected.as_object().put("content", json::Value(json::Array{}));
    EXPECT_TRUE(*form == expected) << json::value_to_text(*form) << "\n" << json::value_to_text(expected);
    repeated_count += repeated ? 1 : 0;
  }
  EXPECT_GE(repeated_count, 10u);
  expect_same_roads(bytes, {1, 3, kBodyWindowBlocks});
}

// Asked for no form of a repeated paragraph, the forms leave one out for each paragraph repeating
// a shell met before, whose record then gives what the seeding reads of its form's identity and
// whose shell's form gives the rest; a paragraph of a shell not met before keeps its whole form.
TEST(DirectParagraphSeeding, ParagraphsWithoutFormsAreTheirRecordAndTheirShell) {
  const docx::ParsedDocument model = open_bytes(mixed_package(identities_body())).model;
  const auto without_identity = [](json::Value form) {
    for (std::string_view key : {"paraId", "textId", "sourceOrdinal"}) form.as_object().erase(key);
    return form;
  };
  FormattingForms forms;
  size_t formless = 0;
  for (const docx::BlockContent& block : model.package.document.content) {
    const docx::Paragraph& p = *std::get<json::Shared<docx::Paragraph>>(block);
    DirectParagraph d;
    bool repeated = false;
    std::optional<json::Value> form = direct_paragraph_form(p, d, forms, &repeated, ParagraphForm::none);
    ASSERT_TRUE(form.has_value());
    json::Value expected = json::to_json_value(p);
    expected.as_object().put("content", json::Value(json::Array{}));
    if (!d.formless()) {
      EXPECT_FALSE(form->is_null());
      EXPECT_TRUE(*form == expected) << json::value_to_text(*form);
      continue;
    }
    ++formless;
    EXPECT_TRUE(repeated);
    EXPECT_TRUE(form->is_null());
    const json::Object& members = expected.as_object();
    const std::string* id = d.para_id();
    ASSERT_EQ(id != nullptr, members.find("paraId") != nullptr);
    if (id != nullptr) EXPECT_EQ(*id, members.find("paraId")->as_string());
    EXPECT_EQ(d.repeated_para_id(), is_truthy(members.find("repeatedParaId")));
    EXPECT_EQ(p.source_ordinal.has_value(), members.find("sourceOrdinal") != nullptr);
    EXPECT_TRUE(without_identity(*d.shell_form) == without_identity(expected))
        << json::value_to_text(*d.shell_form) << "\n" << json::value_to_text(expected);
    EXPECT_TRUE(&d.members_form(*form) == d.shell_form.get());
  }
  EXPECT_GE(formless, 10u);
}

// Paragraphs of one to nine runs, of formattings alternating, each run's look its own
// formatting's whether its form is held in place or in the list past them.
TEST(DirectParagraphSeeding, ParagraphsOfManyRunsSeedTheSameOnBothRoads) {
  static const char* const kFormattings[] = {"<w:b/>", "", "<w:i/>", R"(<w:sz w:val="30"/>)"};
  std::string body;
  for (size_t runs = 1; runs <= 9; ++runs) {
    body += "<w:p>";
    for (size_t r = 0; r < runs; ++r)
      body += run(kFormattings[(runs + r) % 4], "<w:t>r" + std::to_string(r) + "</w:t>");
    body += "</w:p>";
  }
  const std::string bytes = mixed_package(body + "<w:sectPr/>");
  expect_same_roads(bytes, {1, 4, kBodyWindowBlocks});
  const docx::ParsedDocument model = open_bytes(bytes).model;
  FormattingForms forms;
  size_t runs = 0;
  for (const docx::BlockContent& block : model.package.document.content) {
    const docx::Paragraph& p = *std::get<json::Shared<docx::Paragraph>>(block);
    DirectParagraph d;
    ASSERT_TRUE(direct_paragraph_form(p, d, forms).has_value());
    ++runs;
    ASSERT_EQ(d.run_formatting.size(), runs);
    for (size_t r = 0; r < runs; ++r) {
      const auto& formatting = std::get<docx::Run>(std::get<docx::InlineNode>(p.content[r])).formatting;
      const FormattingForm& form = d.run_formatting[r];
      ASSERT_EQ(form != nullptr, formatting.has_value()) << runs << " " << r;
      if (form != nullptr) EXPECT_TRUE(*form == json::to_json_value(*formatting)) << runs << " " << r;
    }
  }
  EXPECT_EQ(runs, 9u);
}

// A shell's number stands for every form made as it or repeating it, and for nothing else: the
// seeding finds a paragraph's pilcrow entries by it, so a number given twice (by two windows'
// pieces, each with forms of its own) or to two formattings would give a paragraph another's.
TEST(DirectParagraphSeeding, ShellNumbersStandForTheFormsOfOneShellAlone) {
  const std::string heading = R"(<w:pPr><w:pStyle w:val="Heading1"/></w:pPr>)";
  std::string body;
  for (int i = 0; i < 2; ++i) {
    body += R"(<w:p w14:paraId="0E00000)" + std::to_string(i) + R"(">)" + heading + run("", "<w:t>h</w:t>") + "</w:p>";
    body += R"(<w:p w14:paraId="0F00000)" + std::to_string(i) + R"(">)" + run("<w:b/>", "<w:t>p</w:t>") + "</w:p>";
  }
  const docx::ParsedDocument model = open_bytes(mixed_package(body + "<w:sectPr/>")).model;
  const auto numbers = [&model](FormattingForms& forms) {
    std::vector<uint64_t> out;
    for (const docx::BlockContent& block : model.package.document.content) {
      DirectParagraph d;
      EXPECT_TRUE(direct_paragraph_form(*std::get<json::Shared<docx::Paragraph>>(block), d, forms).has_value());
      EXPECT_TRUE(d.moves_free);
      out.push_back(d.shell);
    }
    return out;
  };
  FormattingForms first;
  FormattingForms second;
  const std::vector<uint64_t> a = numbers(first);
  const std::vector<uint64_t> b = numbers(second);
  ASSERT_EQ(a.size(), 4u);
  EXPECT_NE(a[0], 0u);
  EXPECT_NE(a[0], a[1]);
  EXPECT_EQ(a[2], a[0]);
  EXPECT_EQ(a[3], a[1]);
  for (uint64_t n : b) EXPECT_TRUE(std::find(a.begin(), a.end(), n) == a.end()) << n;
}

// A paragraph style's runs are derived once for the forms of one shell under one overlay and
// carry a number for that derivation alone; a run look found by that number is the look its own
// base gives. A number standing for two derivations would give a paragraph another style's runs.
TEST(DirectParagraphSeeding, StyleRunsAndTheirNumbersStandForOneShellAndOverlay) {
  const std::string heading = R"(<w:pPr><w:pStyle w:val="Heading1"/></w:pPr>)";
  std::string body;
  for (int i = 0; i < 2; ++i) {
    body += R"(<w:p w14:paraId="0E10000)" + std::to_string(i) + R"(">)" + heading + run("<w:i/>", "<w:t>h</w:t>") +
            "</w:p>";
    body += R"(<w:p w14:paraId="0F10000)" + std::to_string(i) + R"(">)" + run("<w:i/>", "<w:t>p</w:t>") + "</w:p>";
  }
  const std::string bytes = mixed_package(body + "<w:sectPr/>");
  const docx::ParsedDocument model = open_bytes(bytes).model;
  const source::PackagePartIndex index = part_index_of(bytes);
  auto seeded = seed_document(model, &index);
  ASSERT_TRUE(seeded.ok());
  StyleContext styles = seeded->context.styles;
  ASSERT_TRUE(styles.has_styles);
  StyleContext overlaid = styles;
  overlaid.paragraph_overlay = json::make_object({{"alignment", "center"}});

  FormattingForms forms;
  std::vector<json::Value> held;
  std::vector<DirectParagraph> directs;
  held.reserve(model.package.document.content.size());
  for (const docx::BlockContent& block : model.package.document.content) {
    DirectParagraph& d = directs.emplace_back();
    std::optional<json::Value> form = direct_paragraph_form(*std::get<json::Shared<docx::Paragraph>>(block), d, forms);
    ASSERT_TRUE(form.has_value());
    held.push_back(std::move(*form));
  }
  ASSERT_EQ(held.size(), 4u);
  DirectLooks looks;
  std::vector<uint64_t> numbers;
  for (const StyleContext* context : {&styles, &overlaid, &styles}) {
    for (size_t i = 0; i < held.size(); ++i) {
      const DirectLooks::StyleRuns& runs = looks.style_runs_of(held[i], *context, directs[i].shell);
      const std::optional<json::Value> expected = paragraph_style_runs(*context, held[i]);
      ASSERT_EQ(runs.runs.has_value(), expected.has_value());
      if (expected) EXPECT_TRUE(identical(*runs.runs, *expected)) << i;
      numbers.push_back(runs.number);
      // The look the number finds is the look a fresh table derives from the same base.
      ASSERT_FALSE(directs[i].run_formatting.empty());
      const FormattingForm& italic = directs[i].run_formatting[0];
      const json::Value* base = runs.runs ? &*runs.runs : nullptr;
      const DirectRunLook& look = looks.look_of(italic, base, context->styles, runs.number);
      DirectLooks fresh;
      const DirectRunLook& own = fresh.look_of(italic, base, context->styles);
      EXPECT_TRUE(look.attributes == own.attributes) << i;
      EXPECT_TRUE(look.record == own.record) << i;
    }
  }
  // The heading's and the plain paragraph's, then both again under the overlay: four
  // derivations, the third pass finding the first's.
  ASSERT_EQ(numbers.size(), 12u);
  EXPECT_EQ(numbers[2], numbers[0]);
  EXPECT_EQ(numbers[3], numbers[1]);
  EXPECT_NE(numbers[0], numbers[1]);
  EXPECT_NE(numbers[4], numbers[0]);
  EXPECT_NE(numbers[5], numbers[1]);
  EXPECT_NE(numbers[4], numbers[5]);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(numbers[8 + i], numbers[i]) << i;
  // The fixture tells the styles apart: the heading's runs are bold, the plain paragraph's not.
  DirectLooks apart;
  const auto attributes_of = [&](size_t i) {
    const DirectLooks::StyleRuns& runs = apart.style_runs_of(held[i], styles, directs[i].shell);
    return apart.look_of(directs[i].run_formatting[0], runs.runs ? &*runs.runs : nullptr, styles.styles).attributes;
  };
  EXPECT_FALSE(attributes_of(0) == attributes_of(1));
}

// A body made into its content as it is seeded serves a session that reads no paragraph's record
// and no block's origin: none is made, and what the session reads of the working block is the
// same as when the body's segments are seeded whole.
TEST(DirectParagraphSeeding, ABodyMadeIntoContentMakesNoBlockRecords) {
  const std::string bytes = mixed_package(kTableBody);
  const docx::ParsedDocument model = open_bytes(bytes).model;
  const source::PackagePartIndex index = part_index_of(bytes);
  auto whole = seed_document(model, &index, ItemOrder::model, kBodyWindowBlocks, ParagraphRoad::direct,
                             BodyContent::segments);
  auto pieces = seed_document(model, &index, ItemOrder::model, kBodyWindowBlocks, ParagraphRoad::direct,
                              BodyContent::pieces);
  ASSERT_TRUE(whole.ok());
  ASSERT_TRUE(pieces.ok());
  EXPECT_FALSE(whole->context.paragraphs.empty());
  EXPECT_FALSE(whole->working_block.block_origins.empty());
  EXPECT_TRUE(pieces->context.paragraphs.empty());
  EXPECT_TRUE(pieces->working_block.block_origins.empty());
  EXPECT_EQ(pieces->working_block.anchors, whole->working_block.anchors);
  EXPECT_EQ(pieces->working_block.break_embeds, whole->working_block.break_embeds);
  EXPECT_EQ(pieces->working_block.table_layouts, whole->working_block.table_layouts);
  EXPECT_EQ(pieces->working_block.move_keys, whole->working_block.move_keys);
  EXPECT_EQ(pieces->context.tracked_run_formatting, whole->context.tracked_run_formatting);
}

TEST(DirectParagraphSeeding, TablesCellsSeedTheSameOnBothRoads) {
  const std::string bytes = mixed_package(kTableBody);
  expect_same_roads(bytes, {1, 2, kBodyWindowBlocks});

  // The cells' plain paragraphs, the nested table's included, are read directly: thirteen written
  // and the one empty paragraph the reader gives the cell that has none.
  const docx::ParsedDocument model = open_bytes(bytes).model;
  const auto* table = std::get_if<json::Shared<docx::Table>>(&model.package.document.content.front());
  ASSERT_NE(table, nullptr);
  json::Value form;
  FontNames fonts;
  FormattingForms forms(&fonts);
  DirectForms directs;
  direct_table_form(**table, form, forms, directs);
  EXPECT_EQ(directs.size(), 14u);
  EXPECT_TRUE(fonts.contains("Verdana"));
  EXPECT_FALSE(forms.ordered());
}

TEST(DirectParagraphSeeding, FontsOfDirectRunsAreCollected) {
  const std::string bytes = mixed_package(kMixedBody);
  const source::PackagePartIndex index = part_index_of(bytes);
  auto seeded = seed_document(open_bytes(bytes).model, &index);
  ASSERT_TRUE(seeded.ok());
  EXPECT_TRUE(seeded->fonts.contains("Arial"));
  EXPECT_TRUE(seeded->fonts.contains("Cambria"));
}

std::string control(std::string_view properties, const std::string& content) {
  return "<w:sdt><w:sdtPr>" + std::string(properties) + "</w:sdtPr><w:sdtContent>" + content + "</w:sdtContent></w:sdt>";
}

// Paragraphs of plain runs and inline controls of every property the listing reports, nested,
// styled, beside runs, in cells and in block controls; and controls the road leaves to the
// other one: tracked, holding a field or a break, nested past the depth it reads, beside a
// bookmark or a tracked insertion. The roads must agree on both.
const std::string kControlsBody = [] {
  const std::string v = run("", "<w:t>v</w:t>");
  std::string nested = run("<w:i/>", "<w:t>deep</w:t>");
  for (int i = 0; i < kDirectControlDepth + 1; ++i) nested = control(R"(<w:tag w:val="n)" + std::to_string(i) + R"("/>)", nested);
  const std::string every =
      control(R"(<w:alias w:val="Multi"/><w:tag w:val="m"/><w:id w:val="7"/><w:lock w:val="sdtLocked"/>)"
              R"(<w:rPr><w:rFonts w:ascii="Control Font"/><w:b/></w:rPr><w:text w:multiLine="1"/>)",
              run("<w:b/>", "<w:t>bold</w:t><w:tab/><w:t/>") + run("", "<w:t>plain</w:t>")) +
      control(R"(<w:tag w:val="d"/><w:dropDownList w:lastValue="b"><w:listItem w:displayText="A" w:value="a"/>)"
              R"(<w:listItem w:displayText="B" w:value="b"/></w:dropDownList>)",
              v) +
      control(R"(<w:tag w:val="dt"/><w:dataBinding w:xpath="/r[1]/d[1]" w:storeItemID="{00000000-0000-0000-0000-000000000001}"/>)"
              R"(<w:date w:fullDate="2024-05-01T00:00:00Z"><w:dateFormat w:val="d MMMM"/><w:lid w:val="en-GB"/></w:date>)",
              v) +
      control(R"(<w:tag w:val="p"/><w:placeholder><w:docPart w:val="DefaultPlaceholder"/></w:placeholder><w:showingPlcHdr/>)",
              run(R"(<w:rStyle w:val="Hyperlink"/>)", "<w:t>Click here</w:t>")) +
      control(R"(<w:tag w:val="c"/><w14:checkbox><w14:checked w14:val="1"/></w14:checkbox>)", run("", "<w:t>X</w:t>")) +
      control(R"(<w:tag w:val="empty"/>)", "") +
      control(R"(<w:tag w:val="outer"/><w:lock w:val="contentLocked"/>)",
              v + control(R"(<w:tag w:val="inner"/><w:text/>)", run("<w:i/>", "<w:t>in</w:t>")) + v);
  return R"(<w:p w14:paraId="0B000001"><w:pPr><w:pStyle w:val="Heading1"/></w:pPr>)" + run("", "<w:t>lead </w:t>") +
         every + run("<w:i/>", "<w:t> tail</w:t>") + "</w:p>" +
         "<w:p>" + control(R"(<w:tag w:val="alone"/>)", v) + "</w:p>" +
         "<w:p>" + run("", "<w:t/>") + control(R"(<w:tag w:val="after an empty run"/>)", v) + "</w:p>" +
         "<w:p>" + control(R"(<w:tag w:val="tab"/>)", run("", "<w:tab/>")) + "</w:p>" +
         "<w:p>" + nested + "</w:p>" +
         "<w:p>" + control(R"(<w:tag w:val="tracked"/>)", run(R"(<w:b/><w:rPrChange w:id="4" w:author="D"><w:rPr/></w:rPrChange>)", "<w:t>t</w:t>")) + "</w:p>" +
         "<w:p>" + control(R"(<w:tag w:val="field"/>)", R"(<w:fldSimple w:instr="PAGE"><w:r><w:t>1</w:t></w:r></w:fldSimple>)") + "</w:p>" +
         "<w:p>" + control(R"(<w:tag w:val="break"/>)", run("", R"(<w:t>a</w:t><w:br w:type="page"/><w:t>b</w:t>)")) + "</w:p>" +
         R"(<w:p><w:bookmarkStart w:id="5" w:name="m"/>)" + control(R"(<w:tag w:val="mark"/>)", v) + R"(<w:bookmarkEnd w:id="5"/></w:p>)" +
         R"(<w:p><w:ins w:id="6" w:author="E" w:date="2024-01-01T00:00:00Z">)" + run("", "<w:t>inserted</w:t>") + "</w:ins>" +
         control(R"(<w:tag w:val="beside an insertion"/>)", v) + "</w:p>" +
         R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc><w:p>)" +
         control(R"(<w:tag w:val="cell"/>)", run("", "<w:t>cell</w:t>")) + "</w:p></w:tc><w:tc><w:p>" +
         control(R"(<w:tag w:val="shows nothing"/>)", run("", "<w:tab/>")) + "</w:p></w:tc></w:tr></w:tbl>" +
         control(R"(<w:tag w:val="block"/><w:alias w:val="Block"/><w:id w:val="9"/>)",
                 "<w:p>" + control(R"(<w:tag w:val="in block"/>)", v) + "</w:p>" + plain("<w:b/>", "second") +
                     R"(<w:tbl><w:tblGrid><w:gridCol w:w="900"/></w:tblGrid><w:tr><w:tc>)" + plain("", "cell in block") +
                     "</w:tc></w:tr></w:tbl>" +
                     control(R"(<w:tag w:val="block in block"/>)", plain("", "inner block"))) +
         "<w:p/><w:sectPr/>";
}();

TEST(DirectParagraphSeeding, ParagraphsWithInlineControlsSeedTheSameOnBothRoads) {
  const std::string bytes = mixed_package(kControlsBody);
  expect_same_roads(bytes, {1, 2, 5, kBodyWindowBlocks});

  // The road takes the paragraphs of plain runs and controls, and leaves those whose controls
  // hold anything else or nest too deep.
  const docx::ParsedDocument model = open_bytes(bytes).model;
  size_t direct = 0;
  size_t other = 0;
  size_t controls = 0;
  for (const docx::BlockContent& block : model.package.document.content) {
    const auto* p = std::get_if<json::Shared<docx::Paragraph>>(&block);
    if (p == nullptr) continue;
    DirectParagraph d;
    FontNames fonts;
    FormattingForms forms(&fonts);
    if (direct_paragraph_form(**p, d, forms)) {
      ++direct;
      controls += d.control_properties.size();
      if (controls == 8) EXPECT_TRUE(fonts.contains("Control Font"));
    } else {
      ++other;
    }
  }
  EXPECT_EQ(direct, 5u);
  EXPECT_EQ(other, 6u);
  EXPECT_EQ(controls, 8u + 1 + 1 + 1);

  // A block control's paragraphs are read directly too, the nested control's and the cell's.
  const json::Shared<docx::BlockSdt>* block = nullptr;
  for (const docx::BlockContent& b : model.package.document.content)
    if (block == nullptr) block = std::get_if<json::Shared<docx::BlockSdt>>(&b);
  ASSERT_NE(block, nullptr);
  json::Value form;
  FormattingForms forms;
  DirectForms directs;
  direct_block_control_form(**block, form, forms, directs);
  EXPECT_EQ(directs.size(), 4u);
}

// A long body of such paragraphs, seeded ahead on several cores and across windows.
TEST(DirectParagraphSeeding, LongBodiesOfControlsSeedTheSameAheadAndAcrossWindows) {
  std::string body;
  for (int i = 0; i < 2200; ++i) {
    std::string inner = run(i % 3 == 0 ? "<w:b/>" : "", "<w:t>value " + std::to_string(i) + "</w:t>");
    if (i % 4 == 0) inner += control(R"(<w:tag w:val="n)" + std::to_string(i) + R"("/>)", run("", "<w:t>nested</w:t>"));
    body += "<w:p>" + run("", "<w:t>lead </w:t>") +
            control(R"(<w:alias w:val="Field )" + std::to_string(i) + R"("/><w:tag w:val="t)" + std::to_string(i) +
                        R"("/><w:id w:val=")" + std::to_string(1000 + i) + R"("/>)",
                    inner) +
            "</w:p>";
    if (i % 300 == 7) body += control(R"(<w:tag w:val="b"/>)", plain("", "block"));
  }
  expect_same_roads(mixed_package(body + "<w:sectPr/>"), {1000, kBodyWindowBlocks});
}

// A body long enough to be seeded ahead on several cores, a paragraph at a time on one, across
// windows: the plain paragraphs' records come out as the other road makes them.
TEST(DirectParagraphSeeding, LongBodiesSeedTheSameAheadAndAcrossWindows) {
  std::string body;
  for (int i = 0; i < 2600; ++i) {
    body += "<w:p>" + run(i % 3 == 0 ? "<w:b/>" : "", "<w:t>p" + std::to_string(i) + "</w:t>") +
            run(i % 2 == 0 ? R"(<w:rFonts w:ascii="Arial"/>)" : "", "<w:tab/><w:t>x</w:t>") + "</w:p>";
    if (i % 500 == 7) body += R"(<w:p><w:bookmarkStart w:id="2" w:name="b"/>)" + run("", "<w:t>b</w:t>") + "</w:p>";
  }
  expect_same_roads(mixed_package(body + "<w:sectPr/>"), {1000, kBodyWindowBlocks});
}

// A body made into its content as it is seeded takes its paragraphs of plain runs straight into
// that content, without segments, those seeded ahead on other cores included: the body's length,
// the ranges of a comment on either side of them and the content itself come out as from the
// body's segments seeded whole, whether the body is made a block at a time, in windows shorter
// than it or in one, and whatever the workers to be had.
TEST(DirectParagraphSeeding, ParagraphsTakenIntoABodysContentKeepItsLengthAndComments) {
  const std::string noted = R"(<w:p><w:commentRangeStart w:id="3"/><w:r><w:t>noted</w:t></w:r>)"
                            R"(<w:commentRangeEnd w:id="3"/></w:p>)";
  const std::string mixed = R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>bé</w:t><w:tab/></w:r>)" +
                            run("", "<w:t>tween</w:t>") + "</w:p>";
  const std::string table = R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc>)" +
                            paragraph("cell") + "</w:tc></w:tr></w:tbl>";
  // Runs of one look side by side, of one text each or not, with a look between them.
  const std::string one_look = "<w:p>" + run("<w:i/>", "<w:t xml:space=\"preserve\">one </w:t>") +
                               run("<w:i/>", "<w:t>tw\xC3\xB6</w:t>") + run("<w:i/>", "<w:tab/><w:t>3</w:t>") +
                               run("", "<w:t>plain</w:t>") + run("<w:i/>", "<w:t>four</w:t>") + "</w:p>";
  // Long enough that its paragraphs are seeded ahead in batches, with a comment's range, a
  // table's embed and paragraphs of the JSON road between those fed.
  std::string long_body;
  for (int i = 0; i < 2600; ++i) {
    if (i % 400 == 5) long_body += noted;
    if (i % 700 == 9) long_body += table;
    if (i % 500 == 13) long_body += R"(<w:p><w:bookmarkStart w:id="2" w:name="b"/>)" + run("", "<w:t>b</w:t>") + "</w:p>";
    if (i % 3 == 0) {
      long_body += i % 2 == 0 ? mixed : one_look;
    } else {
      char id[16];
      std::snprintf(id, sizeof id, "%08X", 0x100 + i);
      long_body += paragraph("p" + std::to_string(i), i % 2 == 0 ? std::string_view(id) : std::string_view());
    }
  }
  const std::string short_body =
      paragraph("first", "00000001") + noted + mixed + one_look + paragraph("again", "00000002") + noted;
  WorkerPool no_workers(0);
  for (const std::string* body : {&short_body, static_cast<const std::string*>(&long_body)}) {
    SCOPED_TRACE(body->size());
    const std::string bytes = package_bytes(
        *body, {{"rId5", "comments", "comments.xml"}},
        {{"word/comments.xml", story_part("w:comments", R"(<w:comment w:id="3">)" + paragraph("Why?") + "</w:comment>")}});
    auto whole = seed_package(bytes);
    ASSERT_TRUE(whole.ok());
    SeededStory body_story = whole->context.stories.front();
    ASSERT_EQ(body_story.story_id, "body");
    const uint32_t length = story_length(body_story);
    ASSERT_EQ(body_story.range_groups.size(), 1u);
    ASSERT_GE(body_story.range_groups[0].ranges.size(), 2u);
    auto built = build_fresh_story(body_story);
    ASSERT_TRUE(built.ok());
    for (const bool workers : {true, false}) {
      std::optional<WorkerPool::Use> alone;
      if (!workers) alone.emplace(no_workers);
      for (size_t window : {size_t{1}, size_t{1500}, kBodyWindowBlocks}) {
        SCOPED_TRACE(::testing::Message() << "window " << window << (workers ? ", workers" : ", alone"));
        auto pieces = seed_package(bytes, ItemOrder::model, window, ParagraphRoad::direct, BodyContent::pieces);
        ASSERT_TRUE(pieces.ok());
        const SeededStory& drained = pieces->context.stories.front();
        EXPECT_EQ(drained.length, length);
        EXPECT_EQ(drained.range_groups, body_story.range_groups);
        ASSERT_FALSE(pieces->drained.built.empty());
        const edit::FreshStory& story = pieces->drained.built.front().story;
        ASSERT_EQ(story.comments.size(), built->story.comments.size());
        for (size_t c = 0; c < story.comments.size(); ++c)
          EXPECT_EQ(story.comments[c].ranges, built->story.comments[c].ranges);
        ASSERT_EQ(story.pieces.size(), built->story.pieces.size());
        size_t differing = 0;
        for (size_t i = 0; i < story.pieces.size() && differing < 5; ++i) {
          const crdt::BulkInsert& a = story.pieces[i];
          const crdt::BulkInsert& b = built->story.pieces[i];
          // Prepared or not, the same entries in the same order, the run records as the exports
          // keep them.
          const auto entries_of = [](const crdt::BulkInsert& piece) {
            std::vector<std::pair<std::string, crdt::Value>> out;
            piece.for_each_entry([&](std::string_view key, const crdt::Value& value) {
              out.emplace_back(key, value);
              if (key == "_originalRunBoundaries") keep_exported_run_records(out.back().second);
            });
            return out;
          };
          const bool same = a.text_in_use() == b.text_in_use() && a.units == b.units && a.embed == b.embed &&
                            entries_of(a) == entries_of(b) && a.attributes_in_use() == b.attributes_in_use();
          EXPECT_TRUE(same) << "piece " << i;
          differing += same ? 0 : 1;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qmd::seeding::direct_paragraph_seeding_test
