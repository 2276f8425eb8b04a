// Tables of the body read from the model's records seed what their JSON form seeds: the table
// embed (table, row and cell attribute maps), the cell stories, their source paths, the table
// layouts and the overlays the table style gives the cells' paragraphs.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "docx_read/package_opener.hpp"
#include "docx_source/part_index.hpp"
#include "json/attribute_entries.hpp"
#include "seeding/direct_paragraphs.hpp"
#include "seeding/document_seeding.hpp"
#include "seeding/story_insertions.hpp"
#include "embed_entries.hpp"
#include "package_stories.hpp"

namespace qmd::seeding::table_roads_test {
namespace {

using namespace testing;

const std::string kStyles = story_part(
    "w:styles",
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
    R"(<w:style w:type="table" w:default="1" w:styleId="Plain"><w:name w:val="Plain"/>)"
    R"(<w:tblPr><w:tblCellMar><w:start w:w="90" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>)"
    R"(<w:style w:type="table" w:styleId="Base"><w:name w:val="Base"/><w:basedOn w:val="Plain"/>)"
    R"(<w:tblPr><w:tblBorders><w:insideH w:val="single" w:sz="4"/><w:top w:val="double" w:sz="8"/></w:tblBorders></w:tblPr></w:style>)"
    R"(<w:style w:type="table" w:styleId="Banded"><w:name w:val="Banded"/><w:basedOn w:val="Base"/>)"
    R"(<w:pPr><w:spacing w:after="0"/></w:pPr><w:tblPr><w:tblStyleRowBandSize w:val="2"/></w:tblPr>)"
    R"(<w:tblStylePr w:type="firstRow"><w:pPr><w:jc w:val="center"/></w:pPr></w:tblStylePr>)"
    R"(<w:tblStylePr w:type="band1Horz"><w:pPr><w:ind w:left="100"/></w:pPr></w:tblStylePr>)"
    R"(<w:tblStylePr w:type="band2Vert"><w:pPr><w:ind w:left="200"/></w:pPr></w:tblStylePr>)"
    R"(<w:tblStylePr w:type="lastCol"><w:pPr><w:ind w:left="300"/></w:pPr></w:tblStylePr>)"
    R"(<w:tblStylePr w:type="seCell"><w:pPr><w:ind w:left="400"/></w:pPr></w:tblStylePr></w:style>)");

const std::string kTheme = R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="T">)"
                           R"(<a:themeElements><a:clrScheme name="T"><a:dk1><a:srgbClr val="101010"/></a:dk1>)"
                           R"(<a:accent1><a:srgbClr val="4472C4"/></a:accent1></a:clrScheme></a:themeElements></a:theme>)";

std::string cell(const std::string& properties, const std::string& blocks) {
  return "<w:tc>" + (properties.empty() ? "" : "<w:tcPr>" + properties + "</w:tcPr>") + blocks + "</w:tc>";
}

std::string row(const std::string& properties, const std::string& cells) {
  return "<w:tr>" + (properties.empty() ? "" : "<w:trPr>" + properties + "</w:trPr>") + cells + "</w:tr>";
}

std::string grid(int columns, int width) {
  std::string out = "<w:tblGrid>";
  for (int c = 0; c < columns; ++c) out += R"(<w:gridCol w:w=")" + std::to_string(width + c) + R"("/>)";
  return out + "</w:tblGrid>";
}

const std::string kChange = R"(w:id="7" w:author="Ann" w:date="2024-05-01T00:00:00Z")";

// Each table stresses one side of the cells: merges and spans, the style's regions and look,
// cell formatting and its changes, rows' formatting and changes, nesting.
const std::string kTables =
    // Merges down and across, a row of continuations alone, a span of 0, grid before and after,
    // a row of no cells, repeated cells that share their formatting.
    "<w:tbl>" + grid(4, 1000) +
    row(R"(<w:gridBefore w:val="1"/><w:gridAfter w:val="1"/>)",
        cell(R"(<w:vMerge w:val="restart"/>)", paragraph("a")) + cell(R"(<w:gridSpan w:val="0"/>)", "") +
            cell(R"(<w:gridSpan w:val="2"/><w:vMerge w:val="restart"/>)", paragraph("b"))) +
    row("", cell("<w:vMerge/>", "<w:p/>") + cell(R"(<w:gridSpan w:val="0"/>)", paragraph("c")) +
                cell(R"(<w:gridSpan w:val="2"/><w:vMerge w:val="continue"/>)", "<w:p/>")) +
    row("", cell("<w:vMerge/>", "<w:p/>") + cell(R"(<w:gridSpan w:val="2"/><w:vMerge/>)", "<w:p/>")) +
    row("", "") +
    row("", cell(R"(<w:tcW w:w="900" w:type="dxa"/>)", paragraph("d")) +
                cell(R"(<w:tcW w:w="900" w:type="dxa"/>)", paragraph("e")) +
                cell(R"(<w:gridSpan w:val="9"/>)", paragraph("f"))) +
    "</w:tbl>" + paragraph("between") +
    // A banded style through two ancestors, its look from the table; the last row and column.
    R"(<w:tbl><w:tblPr><w:tblStyle w:val="Banded"/><w:tblW w:w="5000" w:type="pct"/><w:jc w:val="center"/>)"
    R"(<w:tblLook w:val="04A0" w:firstRow="1" w:lastRow="1" w:lastColumn="1" w:noVBand="0"/><w:bidiVisual/>)"
    R"(<w:tblCellMar><w:end w:w="70" w:type="dxa"/><w:top w:w="20" w:type="dxa"/></w:tblCellMar></w:tblPr>)" +
    grid(3, 2000) +
    row(R"(<w:tblHeader/><w:trHeight w:val="400" w:hRule="exact"/>)",
        cell("", paragraph("h1")) + cell("", paragraph("h2")) + cell("", paragraph("h3"))) +
    row("", cell("", paragraph("r1")) + cell("", paragraph("r2")) + cell("", paragraph("r3"))) +
    row("", cell("", paragraph("r4")) + cell("", paragraph("r5")) + cell("", paragraph("r6"))) +
    row("", cell("", paragraph("l1")) + cell("", paragraph("l2")) + cell("", paragraph("l3"))) + "</w:tbl>" +
    // Cell formatting of every kind, tracked cell and row changes; the default table style.
    R"(<w:tbl><w:tblPr><w:tblPrChange )" + kChange + R"(><w:tblPr><w:jc w:val="left"/></w:tblPr></w:tblPrChange></w:tblPr>)" +
    grid(2, 3000) +
    row(R"(<w:ins )" + kChange + "/>",
        cell(R"(<w:shd w:val="clear" w:fill="auto" w:themeFill="accent1" w:themeFillTint="99"/><w:vAlign w:val="center"/>)"
             R"(<w:textDirection w:val="btLr"/><w:noWrap/><w:tcMar><w:start w:w="50" w:type="dxa"/></w:tcMar>)"
             R"(<w:tcBorders><w:top w:val="single" w:sz="12"/></w:tcBorders>)",
             paragraph("styled")) +
            cell(R"(<w:shd w:val="clear" w:fill="#a1b2c3"/><w:cellIns )" + kChange + "/>", paragraph("inserted"))) +
    row(R"(<w:del )" + kChange + "/>",
        cell(R"(<w:tcW w:w="100" w:type="pct"/><w:cellMerge w:vMerge="rest" )" + kChange + "/>", paragraph("merged")) +
            cell(R"(<w:tcPrChange )" + kChange + R"(><w:tcPr><w:tcW w:w="10" w:type="dxa"/></w:tcPr></w:tcPrChange>)",
                 paragraph("changed"))) +
    row(R"(<w:trPrChange )" + kChange + R"(><w:trPr><w:trHeight w:val="10"/></w:trPr></w:trPrChange>)",
        cell(R"(<w:cellDel )" + kChange + "/>", paragraph("deleted")) + cell("", "")) +
    "</w:tbl>" +
    // Tables in a cell, in a nested table's cell and in a block control; no grid at all.
    "<w:tbl>" +
    row("", cell("", paragraph("outer") + "<w:tbl>" + grid(1, 500) +
                         row("", cell("", "<w:tbl>" + row("", cell("", paragraph("deepest"))) + "</w:tbl><w:p/>")) +
                         "</w:tbl><w:p/>")) +
    "</w:tbl>" +
    R"(<w:sdt><w:sdtPr><w:tag w:val="t"/></w:sdtPr><w:sdtContent><w:tbl>)" + grid(1, 800) +
    row("", cell("", paragraph("in control"))) + "</w:tbl></w:sdtContent></w:sdt>" + paragraph("end") + "<w:sectPr/>";

std::string tables_package() {
  return package_bytes(kTables, {{"rId6", "styles", "styles.xml"}, {"rId9", "theme", "theme/theme1.xml"}},
                       {{"word/styles.xml", kStyles}, {"word/theme/theme1.xml", kTheme}});
}

TEST(TableRoads, TablesReadFromTheModelSeedWhatTheirFormsSeed) {
  const std::string bytes = tables_package();
  const docx::ParsedDocument model = open_bytes(bytes).model;
  const source::PackagePartIndex index = part_index_of(bytes);
  auto values = seed_document(model, &index, ItemOrder::model, kBodyWindowBlocks, ParagraphRoad::values);
  ASSERT_TRUE(values.ok());
  const std::vector<std::string> expected = seeding_readout(values.value());
  // The fixture reaches what it is for: merged rows, overlays, attributes of changes.
  const std::string all = [&] {
    std::string out;
    for (const std::string& line : expected) out += line + "\n";
    return out;
  }();
  for (const char* part : {"\"rowspan\":2", "cellMarker", "tcPrChange", "trIns", "trDel", "trPrChange", "tblPrChange",
                           "basedOnStyleIds", "\"header\":true", "backgroundColor", "A1B2C3"}) {
    EXPECT_NE(all.find(part), std::string::npos) << part;
  }
  for (size_t window : {size_t{1}, size_t{2}, kBodyWindowBlocks}) {
    auto direct = seed_document(model, &index, ItemOrder::model, window, ParagraphRoad::direct);
    ASSERT_TRUE(direct.ok()) << window;
    EXPECT_EQ(seeding_readout(direct.value()), expected) << window;
    EXPECT_EQ(direct->working_block.table_layouts, values->working_block.table_layouts) << window;
    EXPECT_EQ(direct->context.source_paths, values->context.source_paths) << window;
    EXPECT_EQ(direct->fonts, values->fonts) << window;
  }
}

// Each attribute map drops its nulls as it is made and the embed as a whole is not walked for
// them again, so none may reach a table's embed from its rows, cells or changes, on either road.
TEST(TableRoads, TableEmbedsHoldNoNullMember) {
  const std::string bytes = tables_package();
  const docx::ParsedDocument model = open_bytes(bytes).model;
  const source::PackagePartIndex index = part_index_of(bytes);
  for (const ParagraphRoad road : {ParagraphRoad::values, ParagraphRoad::direct}) {
    auto seeded = seed_document(model, &index, ItemOrder::model, kBodyWindowBlocks, road);
    ASSERT_TRUE(seeded.ok());
    size_t tables = 0;
    for (const SeededStory& story : seeded->context.stories) {
      for (const SeededSegment& segment : story.segments) {
        const auto* embed = std::get_if<SeededEmbed>(&segment.content);
        if (embed == nullptr || embed->kind != "table") continue;
        ++tables;
        const json::Value payload(embed->payload);
        EXPECT_EQ(json::value_to_text(json::strip_nulls(payload)), json::value_to_text(payload)) << story.story_id;
      }
    }
    EXPECT_EQ(tables, 7u);
  }
}

// Cells of one formatting record in tables that differ in borders, margins, direction and look
// get each table's own attribute maps, though the maps of cells met before are kept across tables.
TEST(TableRoads, CellsOfOneFormattingTakeEachTablesOwnMaps) {
  const std::string cells = row("", cell(R"(<w:tcW w:w="900" w:type="dxa"/>)", paragraph("x")) +
                                        cell(R"(<w:tcW w:w="900" w:type="dxa"/>)", paragraph("y")));
  const std::string body =
      "<w:tbl>" + grid(2, 900) + cells + cells + "</w:tbl><w:p/>" +
      R"(<w:tbl><w:tblPr><w:tblBorders><w:insideV w:val="single" w:sz="4"/></w:tblBorders></w:tblPr>)" + grid(2, 900) +
      cells + "</w:tbl><w:p/>" +
      R"(<w:tbl><w:tblPr><w:tblCellMar><w:start w:w="10" w:type="dxa"/></w:tblCellMar></w:tblPr>)" + grid(2, 900) +
      cells + "</w:tbl><w:p/>" +
      R"(<w:tbl><w:tblPr><w:bidiVisual/><w:tblLook w:val="0020" w:firstRow="1"/></w:tblPr>)" + grid(2, 900) + cells +
      "</w:tbl><w:p/>" + "<w:tbl>" + grid(2, 450) + cells + "</w:tbl><w:p/>" + "<w:tbl>" + grid(2, 900) + cells +
      "</w:tbl><w:sectPr/>";
  const std::string bytes = package_bytes(body);
  const docx::ParsedDocument model = open_bytes(bytes).model;
  const source::PackagePartIndex index = part_index_of(bytes);
  auto values = seed_document(model, &index, ItemOrder::model, kBodyWindowBlocks, ParagraphRoad::values);
  auto direct = seed_document(model, &index, ItemOrder::model, kBodyWindowBlocks, ParagraphRoad::direct);
  ASSERT_TRUE(values.ok());
  ASSERT_TRUE(direct.ok());
  EXPECT_EQ(seeding_readout(direct.value()), seeding_readout(values.value()));
}

// The form the road from the model makes of a table holds its cells' blocks alone, the table
// itself found by that form, its nested tables by theirs.
TEST(TableRoads, TheFormOfATableHoldsItsCellsBlocksAlone) {
  const docx::ParsedDocument model = open_bytes(tables_package()).model;
  const auto& blocks = model.package.document.content;
  std::vector<const docx::Table*> tables;
  for (const docx::BlockContent& block : blocks)
    if (const auto* table = std::get_if<json::Shared<docx::Table>>(&block)) tables.push_back(&**table);
  ASSERT_EQ(tables.size(), 4u);

  json::Value form;
  FormattingForms forms;
  DirectForms directs;
  direct_table_form(*tables[3], form, forms, directs);
  EXPECT_EQ(directs.find_table(form), tables[3]);
  const json::Value& outer = form.as_object().find("rows")->as_array()[0].as_array()[0];
  ASSERT_EQ(outer.as_array().size(), 3u);
  EXPECT_NE(directs.find(outer.as_array()[0]), nullptr);
  const json::Value& nested = outer.as_array()[1];
  EXPECT_EQ(json::value_to_text(*nested.as_object().find("type")), "\"table\"");
  EXPECT_NE(directs.find_table(nested), nullptr);
  EXPECT_EQ(nested.as_object().size(), 2u);
}

// An export's seeding records no source path for a cell where no raw block can stand; a raw block
// in a cell, or in a table inside one, keeps the story and path the session's road gives it,
// beside tables of plain cells.
TEST(TableRoads, RawBlocksInCellsKeepTheirPathsWhenTheBodyIsMadeIntoContent) {
  const std::string raw = R"(<x:note xmlns:x="urn:example"/>)";
  const std::string body =
      "<w:tbl>" + grid(2, 900) + row("", cell("", paragraph("plain")) + cell("", paragraph("beside"))) + "</w:tbl>" +
      "<w:tbl>" + grid(2, 900) + row("", cell("", paragraph("a")) + cell("", paragraph("b") + raw)) + "</w:tbl>" +
      "<w:tbl>" + grid(1, 900) +
      row("", cell("", "<w:tbl>" + grid(1, 500) + row("", cell("", raw + paragraph("deep"))) + "</w:tbl><w:p/>")) +
      "</w:tbl>" + paragraph("end") + "<w:sectPr/>";
  const std::string bytes = package_bytes(body);
  const docx::ParsedDocument model = open_bytes(bytes).model;
  const source::PackagePartIndex index = part_index_of(bytes);
  auto segments = seed_document(model, &index, ItemOrder::model, kBodyWindowBlocks, ParagraphRoad::direct,
                                BodyContent::segments);
  ASSERT_TRUE(segments.ok());
  const std::vector<RawBlockRecord>& expected = segments->working_block.raw_blocks;
  ASSERT_EQ(expected.size(), 2u);
  for (size_t window : {size_t{1}, kBodyWindowBlocks}) {
    auto pieces = seed_document(model, &index, ItemOrder::model, window, ParagraphRoad::direct, BodyContent::pieces);
    ASSERT_TRUE(pieces.ok()) << window;
    EXPECT_EQ(pieces->working_block.raw_blocks, expected) << window;
  }
}

// The table embeds of a body made into its content as it is seeded are made as the editing
// document holds them while their tables are seeded: each is what converting the JSON payload the
// other road gives makes of it, member for member and families alike, with a field's result
// block among them and a look met again in later cells, rows and tables. The cells' stories,
// built one after another sharing their text blocks, each hold their texts once the seeding is
// done and the stories before them are gone.
TEST(TableRoads, TablesMadeReadyWhileSeededHoldWhatTheirPayloadsConvertTo) {
  const auto fld = [](const char* type) { return std::string(R"(<w:r><w:fldChar w:fldCharType=")") + type + R"("/></w:r>)"; };
  const std::string spanning = "<w:p>" + fld("begin") + "<w:r><w:instrText> 7 </w:instrText></w:r>" + fld("separate") +
                               "<w:r><w:t>first</w:t></w:r></w:p>" + "<w:tbl>" + grid(2, 700) +
                               row("", cell("", paragraph("in result")) + cell("", paragraph("beside"))) + "</w:tbl>" +
                               "<w:p>" + fld("end") + "</w:p>";
  const std::string body = kTables.substr(0, kTables.find("<w:sectPr")) + spanning + kTables;
  const std::string bytes = package_bytes(body, {{"rId6", "styles", "styles.xml"}, {"rId9", "theme", "theme/theme1.xml"}},
                                          {{"word/styles.xml", kStyles}, {"word/theme/theme1.xml", kTheme}});
  const docx::ParsedDocument model = open_bytes(bytes).model;
  const source::PackagePartIndex index = part_index_of(bytes);
  const auto texts_of = [](const edit::FreshStory& story) {
    std::string out = story.story_id + ":";
    for (const crdt::BulkInsert& piece : story.pieces) out.append(piece.text_in_use()).append("|");
    return out;
  };

  auto segments = seed_document(model, &index, ItemOrder::model, kBodyWindowBlocks, ParagraphRoad::direct,
                                BodyContent::segments);
  ASSERT_TRUE(segments.ok());
  std::vector<EmbedEntries> expected;
  std::vector<std::string> expected_texts;
  FontNames expected_fonts;
  bool block_id = false;
  for (const SeededStory& story : segments->context.stories) {
    for (const SeededSegment& segment : story.segments) {
      const auto* embed = std::get_if<SeededEmbed>(&segment.content);
      if (embed != nullptr && embed->kind == "table") block_id = block_id || embed->payload.find("blockId") != nullptr;
    }
    auto built = build_fresh_story(story);
    ASSERT_TRUE(built.ok()) << story.story_id;
    embed_entries(built->story, "table", expected);
    expected_texts.push_back(texts_of(built->story));
    expected_fonts.insert(built->fonts.begin(), built->fonts.end());
  }
  EXPECT_TRUE(block_id);
  ASSERT_EQ(expected.size(), 15u);

  for (size_t window : {size_t{1}, size_t{3}, kBodyWindowBlocks}) {
    SCOPED_TRACE(window);
    auto pieces = seed_document(model, &index, ItemOrder::model, window, ParagraphRoad::direct, BodyContent::pieces);
    ASSERT_TRUE(pieces.ok());
    ASSERT_FALSE(pieces->drained.failure);
    std::vector<EmbedEntries> made;
    std::vector<std::string> texts;
    FontNames fonts;
    // Each story read and dropped before the next, as the write drops each once written.
    for (FreshStoryContent& built : pieces->drained.built) {
      const FreshStoryContent taken = std::move(built);
      embed_entries(taken.story, "table", made);
      texts.push_back(texts_of(taken.story));
      fonts.insert(taken.fonts.begin(), taken.fonts.end());
    }
    EXPECT_EQ(texts, expected_texts);
    expect_embed_entries_identical(made, expected);
    EXPECT_EQ(fonts, expected_fonts);
  }
}

}  // namespace
}  // namespace qmd::seeding::table_roads_test
