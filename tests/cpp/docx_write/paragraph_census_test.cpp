/*
 * Checks a lexical scan of paragraph tags, a count of the paragraphs the writers would produce
 * from a model, and the patching that swaps changed paragraphs into existing part text and leaves
 * the other bytes alone. A patch is possible only when source and model agree on the number of
 * paragraphs and each changed identity names one paragraph on either side; otherwise the result is
 * an empty optional, not an error. The scan is also compared with Expat over random documents, as
 * a wrong byte range would corrupt a patched part.
 */
#include "docx_write/paragraph_census.hpp"

#include <expat.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "docx_model/chart.hpp"
#include "docx_model/drawing_image.hpp"
#include "docx_model/drawing_shape.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_write/paragraph_id_patch.hpp"
#include "docx_write/paragraph_writer.hpp"
#include "json/record.hpp"
#include "support/save_fixtures.hpp"
#include "support/story_builders.hpp"

namespace qmd::docx::paragraph_census_test {
namespace {

using document::testing::cell;
using document::testing::table;
using document::testing::text_paragraph;
using Spans = std::vector<std::pair<size_t, size_t>>;

constexpr std::string_view kP = "<w:p w14:paraId=\"0000ABCD\"><w:r/></w:p>";

TEST(ScanParagraphSpans, CountsAndRanges) {
  struct Case {
    std::string text;
    std::optional<uint64_t> count;  // absent: the text cannot be scanned
    std::string id;
    Spans spans;
  };
  // Ranges are byte offsets with the end excluded. In the nested case the outer start tag takes
  // bytes 0 to 19, the inner element's 26 bytes run from 20 to 46, and the last end tag's 6 bytes
  // bring the outer range to 52.
  const std::vector<Case> cases = {
      {std::string(kP), 1, "0000ABCD", {{0, kP.size()}}},
      // Nested: the inner range first; both tags count.
      {"<w:p w14:paraId='1'><w:p w14:paraId=\"1\"></w:p></w:p>", 2, "1", {{20, 46}, {0, 52}}},
      {"<w:p><w:pPr><w:pStyle w:val='a'/></w:pPr></w:p><w:p/>", 2, "", {}},
      {"<!-- <w:p> --><![CDATA[<w:p>]]><w:p/>", 1, "", {}},
      {"<w:p w14:paraId='7' w14:paraId='8'/>", 1, "7", {{0, 36}}},  // empty element: range of the tag
      {"<w:p w14:paraId='8' w14:paraId='7'/>", 1, "7", {}},           // only the first attribute counts
      {"<w:p w14:paraId='&#65;'/>", 1, "&#65;", {{0, 25}}},           // raw, not decoded
      {"<w:p x='>' w14:paraId=\"2\" ></w:p>", 1, "2", {{0, 33}}},
      {"<w:p></w:p >", std::nullopt, "", {}},  // not an end tag: the paragraph stays open
      {"</w:p>", std::nullopt, "", {}},
      {"<w:p><!-- x</w:p>", std::nullopt, "", {}},
      {"<w:p><![CDATA[</w:p>", std::nullopt, "", {}},
      {"<w:p a='>", std::nullopt, "", {}},
      {"<w:p\f/>", 0, "", {}},  // form feed does not end the name
  };
  for (const Case& c : cases) {
    const auto index = scan_paragraph_spans(c.text);
    ASSERT_EQ(index.has_value(), c.count.has_value()) << c.text;
    if (!index) continue;
    EXPECT_EQ(index->paragraph_count, *c.count) << c.text;
    const auto it = index->spans.find(c.id);
    EXPECT_EQ(it == index->spans.end() ? Spans{} : it->second, c.spans) << c.text;
  }
  // The plain count looks at start tags alone, so the surplus end tag, which would fail the span
  // scan, does no harm here; a tag cut off before its closing bracket still fails.
  EXPECT_EQ(count_paragraph_start_tags("<w:p><w:p/></w:p></w:p>"), 2u);  // nesting unexamined
  EXPECT_EQ(count_paragraph_start_tags("<w:p"), std::nullopt);
}

Paragraph with_run_item(RunContent item) {
  Run run;
  run.content = {std::move(item)};
  return testing::paragraph_of({InlineNode(std::move(run))});
}

// The text box holds its blocks as JSON values, hence the conversion. The inner paragraphs all get
// the same inner_id, so passing one with more than a single inner paragraph creates duplicate
// identities.
Paragraph shape_paragraph(std::string id, size_t inner_paragraphs, std::optional<std::string> inner_id = std::nullopt) {
  Shape shape;
  shape.id = std::move(id);
  ShapeTextBody body;
  for (size_t i = 0; i < inner_paragraphs; ++i) {
    body.content.push_back(json::to_json_value(BlockContent(text_paragraph("in", inner_id))));
  }
  shape.text_body = std::move(body);
  return with_run_item(RunContent(ShapeItem(std::move(shape))));
}

TEST(CensusBlocks, CountsWhatTheWritersWouldWrite) {
  Image unnamed;
  unnamed.type = "image";
  unnamed.id = "";
  MathEquation empty_math;
  Paragraph with_math = testing::paragraph_of({InlineNode(empty_math)});
  Paragraph by_attribute = text_paragraph("a", "");
  // The model's own identity is empty here and the raw attribute supplies it; the census must file
  // the paragraph under 00000005 all the same, or a changed paragraph would be missed.
  by_attribute.extra_attributes = {RawAttribute{"w14:paraId", "00000005"}};
  struct Case {
    std::string name;
    std::vector<BlockContent> blocks;
    bool ok;
    uint64_t count;
    bool refused;
  };
  // A count is expected even where the census fails: the chart's paragraph is counted although its
  // run item makes the call return false. Empty cells are written with a paragraph, so three cells
  // with one text give 1+1+1=3; the text box gives the outer paragraph plus two, also 3.
  const std::vector<Case> cases = {
      {"empty cells hold one paragraph",
       {table({{cell({text_paragraph("a")}), cell({}), cell({})}})}, true, 3, false},
      {"a text box's paragraphs", {shape_paragraph("1", 2)}, true, 3, false},
      {"a shape without id", {shape_paragraph("", 0)}, true, 1, true},
      {"a picture without id", {with_run_item(RunContent(DrawingItem(unnamed)))}, true, 1, true},
      {"a chart without its drawing", {with_run_item(RunContent(ChartRunItem(Chart{})))}, false, 1, false},
      {"an empty equation", {with_math}, true, 1, false},
      {"raw block", {BlockContent(RawInlineXml{{}, "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"})}, true, 1,
       false},
      {"raw block that is no element", {BlockContent(RawInlineXml{{}, "<a>"})}, false, 0, false},
      {"paragraph identity from its attributes", {by_attribute}, true, 1, false},
  };
  const ChangedParaIdSet changed{"00000005"};
  for (const Case& c : cases) {
    ParagraphCensus census;
    census.changed_ids = &changed;
    EXPECT_EQ(census_blocks(census, c.blocks), c.ok) << c.name;
    EXPECT_EQ(census.paragraph_count, c.count) << c.name;
    // A drawing without an id sets refused while the call still succeeds, so the return value
    // alone does not tell the whole outcome.
    EXPECT_EQ(census.refused, c.refused) << c.name;
  }
  ParagraphCensus census;
  census.changed_ids = &changed;
  ASSERT_TRUE(census_blocks(census, {by_attribute, text_paragraph("b", "00000005"), text_paragraph("c", "00000006")}));
  ASSERT_EQ(census.paragraphs.size(), 1u);  // a changed id no paragraph carries has no list
  EXPECT_EQ(census.paragraphs.at("00000005").size(), 2u);
}

std::string main_part(std::string_view body) {
  return "<w:document xmlns:w=\"w\" xmlns:w14=\"x\"><w:body>" + std::string(body) + "</w:body></w:document>";
}

std::string source_paragraph(std::string_view id, std::string_view words) {
  // w:rsidR is in the source text but is not handed to the model paragraphs, so an unchanged
  // paragraph that got written anew would lose it and fail the comparison.
  return "<w:p w14:paraId=\"" + std::string(id) + "\" w:rsidR=\"00AB\"><w:r><w:t>" + std::string(words) +
         "</w:t></w:r></w:p>";
}

TEST(PatchStoryParagraphs, ReplacesOnlyTheChangedParagraphs) {
  SerializerContext ctx = new_serializer_context(testing::kTestSeed, testing::kTestClock).value();
  const std::string tail = "<w:sectPr><!-- kept --></w:sectPr>";
  const std::string current = main_part(source_paragraph("00000001", "one") + source_paragraph("00000002", "two") + tail);
  const std::vector<BlockContent> blocks = {text_paragraph("one", "00000001"), text_paragraph("TWO", "00000002")};

  const auto patched = patch_story_paragraphs(blocks, current, {"00000002"}, ctx);
  ASSERT_TRUE(patched.ok() && patched.value());
  // Written with the same context after the patch, so the expected text matches only while writing
  // this paragraph twice gives the same bytes.
  const std::string written = write_paragraph(std::get<json::Shared<Paragraph>>(blocks[1]).get(), ctx).value();
  EXPECT_EQ(*patched.value(), main_part(source_paragraph("00000001", "one") + written + tail));
  // The rewrite changes the first paragraph's words to x and drops the tail; neither may reach the
  // result, since only the range of 00000002 is taken from it.
  EXPECT_EQ(patch_story_from_rewrite(current, main_part(source_paragraph("00000001", "x") + written), {"00000002"}),
            patched.value());

  struct Case {
    std::string name;
    std::string current;
    std::vector<BlockContent> blocks;
    std::vector<std::string> changed;
    bool patched;
  };
  // In the refused cases apart from the differing counts, source and model both have two
  // paragraphs, so the counts agree and the identities cause the refusal. In the last one both
  // identities are found, but the inner range lies within the outer, and replacing both would
  // write one over the other.
  const std::vector<Case> cases = {
      {"no identities", current, blocks, {}, true},
      {"identity absent from the source", current, blocks, {"00000003"}, false},
      {"identity twice in the source",
       main_part(source_paragraph("00000002", "a") + source_paragraph("00000002", "b")), blocks, {"00000002"}, false},
      {"identity twice in the model", current, {text_paragraph("a", "00000002"), text_paragraph("b", "00000002")},
       {"00000002"}, false},
      {"identity listed twice", current, blocks, {"00000002", "00000002"}, false},
      {"paragraph counts differ", current, {text_paragraph("TWO", "00000002")}, {"00000002"}, false},
      {"a changed paragraph inside another",
       main_part("<w:p w14:paraId=\"00000001\"><w:p w14:paraId=\"00000002\"/></w:p>"),
       {[] {
          Paragraph outer = shape_paragraph("9", 1, "00000002");
          outer.para_id = "00000001";
          return std::vector<BlockContent>{outer};
        }()},
       {"00000001", "00000002"},
       false},
  };
  for (const Case& c : cases) {
    const auto result = patch_story_paragraphs(c.blocks, c.current, c.changed, ctx);
    ASSERT_TRUE(result.ok()) << c.name;
    EXPECT_EQ(result.value().has_value(), c.patched) << c.name;
    if (c.name == "no identities") EXPECT_EQ(result.value(), c.current);
  }
  EXPECT_EQ(patch_story_from_rewrite(current, "<w:p/>", {}), current);
  EXPECT_EQ(patch_story_from_rewrite(current, main_part(source_paragraph("00000001", "x")), {"00000002"}), std::nullopt);
}

// Expat's count of w:p elements, and of those carrying a w14:paraId.
std::pair<uint64_t, uint64_t> expat_paragraphs(const std::string& doc) {
  std::pair<uint64_t, uint64_t> counts{0, 0};
  // Without namespace processing Expat reports names as written, so they compare with w:p and
  // w14:paraId directly.
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &counts);
  XML_SetStartElementHandler(parser, [](void* data, const XML_Char* name, const XML_Char** attributes) {
    if (std::string_view(name) != "w:p") return;
    auto& c = *static_cast<std::pair<uint64_t, uint64_t>*>(data);
    ++c.first;
    for (size_t i = 0; attributes[i]; i += 2) {
      if (std::string_view(attributes[i]) == "w14:paraId") {
        ++c.second;
        break;
      }
    }
  });
  const bool ok = XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  EXPECT_TRUE(ok) << doc;
  return counts;
}

// Well-formed main parts mixing paragraphs (nested, empty, with properties and identities) with
// the markup a lexical scan could mistake for them.
std::string generated_body(std::mt19937& rng, int depth, int& next_id) {
  std::string out;
  // Zero to four items, two on average, and case 1 recurses one time in eight without looking at
  // depth: that is a quarter of a nested call per call, so the recursion dies out. Case 5 adds
  // another quarter while depth is below 4.
  const int items = std::uniform_int_distribution<int>(0, 4)(rng);
  for (int i = 0; i < items; ++i) {
    const int kind = std::uniform_int_distribution<int>(0, 7)(rng);
    // Taken for each item whether used or not, so no identity occurs twice in a document, and
    // counting from 10000000 gives eight digits.
    const std::string id = "w14:paraId=\"" + std::to_string(10000000 + next_id++) + "\"";
    switch (kind) {
      case 0: out += "<w:p " + id + "/>"; break;
      case 1: out += "<w:p\n" + id + " w:x='a>b'>" + generated_body(rng, depth + 1, next_id) + "</w:p>"; break;
      case 2: out += "<w:p><w:pPr><w:pStyle w:val=\"p\"/></w:pPr><w:r><w:t>&lt;w:p&gt;</w:t></w:r></w:p>"; break;
      case 3: out += "<!-- <w:p> </w:p> -->"; break;
      case 4: out += "<w:r><w:t><![CDATA[<w:p " + id + ">]]></w:t></w:r>"; break;
      case 5: out += "<w:pict a=\"&quot;\"><w:p " + id + " >" + (depth < 4 ? generated_body(rng, depth + 1, next_id) : "") + "</w:p></w:pict>"; break;
      case 6: out += "<?pi <w:p>?>"; break;
      default: out += "<w:tbl><w:tc><w:p/></w:tc></w:tbl>"; break;
    }
  }
  return out;
}

TEST(ScanParagraphSpans, AgreesWithAnOutsideReader) {
  std::mt19937 rng(20261215);
  for (int round = 0; round < 300; ++round) {
    int next_id = 0;
    const std::string doc = main_part(generated_body(rng, 0, next_id));
    const auto [paragraphs, identified] = expat_paragraphs(doc);
    const auto index = scan_paragraph_spans(doc);
    ASSERT_TRUE(index) << doc;
    EXPECT_EQ(index->paragraph_count, paragraphs) << doc;
    EXPECT_EQ(count_paragraph_start_tags(doc), paragraphs) << doc;
    uint64_t ranges = 0;
    for (const auto& [id, spans] : index->spans) {
      // Identities are unique within a document, so each must have one range; the total must then
      // equal Expat's number of identified paragraphs.
      EXPECT_EQ(spans.size(), 1u) << id;
      ranges += spans.size();
    }
    EXPECT_EQ(ranges, identified) << doc;
  }
}

}  // namespace
}  // namespace qmd::docx::paragraph_census_test
