// Complex fields that run over several blocks: the blocks they span, the closing runs removed,
// the fields nested in other fields' spans, and the bound that keeps hostile bodies linear.
#include "docx_read/spanning_fields.hpp"

#include <gtest/gtest.h>

#include <string>

#include "opc/package_error.hpp"
#include "docx_read/block_content_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "support/story_reader_state.hpp"
#include "docx_model/numbering_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_model/style_sheet_json.hpp"
#include "docx_model/theme_json.hpp"

namespace qmd::docx::spanning_fields_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

constexpr std::string_view kPart = "word/document.xml";

std::string fld(std::string_view type) {
  return "<w:r><w:fldChar w:fldCharType=\"" + std::string(type) + "\"/></w:r>";
}
std::string instr(std::string_view text) { return "<w:r><w:instrText>" + std::string(text) + "</w:instrText></w:r>"; }
std::string text(std::string_view t) { return "<w:r><w:t>" + std::string(t) + "</w:t></w:r>"; }
std::string p(const std::string& inner) { return "<w:p>" + inner + "</w:p>"; }
std::string cell_table(const std::string& inner) { return "<w:tbl><w:tr><w:tc>" + inner + "</w:tc></w:tr></w:tbl>"; }
std::string repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Reads the children of a w:body; large fixtures need the XML limits raised.
struct Body : testing::StoryReaderState {
  Result<BlockList, PackageError> result = BlockList{};

  explicit Body(const std::string& children, uint64_t nesting_depth = 64) {
    limits.xml_depth = 5000;
    limits.xml_events = 100000000;
    limits.nesting_depth = nesting_depth;
    auto tree = parse_part_tree("<w:body>" + children + "</w:body>", kPart, budget);
    if (!tree.ok()) {
      ADD_FAILURE() << "fixture does not parse";
      return;
    }
    result = read_block_content(context(kPart), tree->front(), 0, false);
  }
  std::string json() const {
    return result.ok() ? json::to_json_text(*result) : package_error_display(result.error());
  }
  const BlockList& blocks() const { return *result; }
};

const ComplexField* field_of(const BlockContent& block, size_t item = 0) {
  const auto* paragraph = std::get_if<json::Shared<Paragraph>>(&block);
  if (!paragraph || (*paragraph)->content.size() <= item) return nullptr;
  const auto* node = std::get_if<InlineNode>(&(*paragraph)->content[item]);
  const auto* field = node ? std::get_if<Boxed<ComplexField>>(node) : nullptr;
  return field ? &field->get() : nullptr;
}

size_t spanned(const std::optional<StructuredFieldContent>& side) {
  return side && side->blocks ? side->blocks->size() : 0;
}

bool same_record(const BlockContent& a, const BlockContent& b) {
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        const auto* y = std::get_if<T>(&b);
        return y && x.shares_with(*y);
      },
      static_cast<const BlockContent::variant&>(a));
}

const std::string kRunPage = R"({"type":"run","content":[{"type":"instrText","text":"PAGE"}]})";
const std::string kParagraphX = R"({"type":"paragraph","content":[{"type":"run","content":[{"type":"text","text":"x"}]}]})";
const std::string kTableX = R"({"type":"table","rows":[{"type":"tableRow","cells":[{"type":"tableCell","content":[)" +
                            kParagraphX + "]}]}]}";

TEST(SpanningFields, BlocksJoinTheFieldTheyContinue) {
  struct Case {
    std::string xml;
    std::string json;
  };
  const std::string toc_code = R"({"inline":[{"type":"run","content":[{"type":"instrText","text":"TOC"}]}]})";
  const std::string toc_result =
      R"({"inline":[{"type":"run","content":[{"type":"text","text":"a"}]}],"blocks":[)" + kParagraphX + "," +
      kParagraphX + "," + kParagraphX + "]}";
  const Case cases[] = {
      // Begins and separates in the first paragraph, ends in the fourth: the three later
      // paragraphs are its result, and the run holding only the end character is gone.
      {p(fld("begin") + instr("TOC") + fld("separate") + text("a")) + p(text("x")) + p(text("x")) +
           p(text("x") + fld("end")) + "<w:p/>",
       R"([{"type":"paragraph","content":[{"type":"complexField","instruction":"TOC","fieldType":"TOC",)"
       R"("fieldCode":[{"type":"run","content":[{"type":"instrText","text":"TOC"}]}],)"
       R"("fieldResult":[{"type":"run","content":[{"type":"text","text":"a"}]}],)"
       R"("structuredCode":)" + toc_code + R"(,"structuredResult":)" + toc_result +
           R"(,"fieldTree":{"version":1.0,"code":)" + toc_code + R"(,"result":)" + toc_result +
           R"(,"displayMode":"result"}}]},)" + kParagraphX + "," + kParagraphX + "," + kParagraphX +
           R"(,{"type":"paragraph","content":[]}])"},
      // A field begun in a table cell is not linked to the blocks after the table; the end run
      // of the next paragraph goes all the same.
      {cell_table(p(fld("begin") + instr("PAGE"))) + p(text("x") + fld("end")),
       R"([{"type":"table","rows":[{"type":"tableRow","cells":[{"type":"tableCell","content":[{"type":"paragraph","content":[)"
       R"({"type":"complexField","instruction":"PAGE","fieldType":"PAGE","fieldCode":[)" + kRunPage +
           R"(],"fieldResult":[],"structuredCode":{"inline":[)" + kRunPage +
           R"(]},"fieldTree":{"version":1.0,"code":{"inline":[)" + kRunPage +
           R"(]},"displayMode":"result"}}]}]}]}]},)" + kParagraphX + "]"},
      // Begun in a body paragraph, ended in the next table's cell: the table is the field's
      // code, and in the cell the end run is removed.
      {p(fld("begin") + instr("PAGE")) + cell_table(p(text("x") + fld("end"))) + "<w:p/>",
       R"([{"type":"paragraph","content":[{"type":"complexField","instruction":"PAGE","fieldType":"PAGE","fieldCode":[)" +
           kRunPage + R"(],"fieldResult":[],"structuredCode":{"inline":[)" + kRunPage + R"(],"blocks":[)" + kTableX +
           R"(]},"fieldTree":{"version":1.0,"code":{"inline":[)" + kRunPage + R"(],"blocks":[)" + kTableX +
           R"(]},"displayMode":"result"}}]},)" + kTableX + R"(,{"type":"paragraph","content":[]}])"},
  };
  for (const Case& c : cases) EXPECT_EQ(Body(c.xml).json(), c.json) << c.xml;
}

TEST(SpanningFields, CodeAndResultSidesFollowTheSeparateCharacter) {
  // The code runs on into the second paragraph; the third holds the separate, so it and the
  // fourth are result.
  const Body body(p(fld("begin") + instr("IF 1")) + p(instr("= 1")) + p(fld("separate") + text("r")) +
                  p(fld("end")));
  ASSERT_TRUE(body.result.ok());
  const ComplexField* f = field_of(body.blocks()[0]);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(spanned(f->structured_code), 1u);
  EXPECT_TRUE(same_record((*f->structured_code->blocks)[0], body.blocks()[1]));
  ASSERT_EQ(spanned(f->structured_result), 2u);
  EXPECT_TRUE(same_record((*f->structured_result->blocks)[0], body.blocks()[2]));
  // No fieldResult runs were read in the first paragraph: the inline side is present and empty.
  EXPECT_EQ(f->structured_result->inline_nodes, std::vector<InlineNode>{});
  ASSERT_TRUE(f->field_tree);
  EXPECT_EQ(f->field_tree->code, f->structured_code);
  EXPECT_EQ(f->field_tree->result, f->structured_result);
  EXPECT_EQ(json::to_json_text(body.blocks()[3]), R"({"type":"paragraph","content":[]})");
}

TEST(SpanningFields, AFieldInsideAnotherSpanIsLinkedFirstAndSharedAmended) {
  // Outer: paragraphs 0 to 4; inner: paragraphs 1 to 3.
  const Body body(p(fld("begin") + instr("IF") + fld("separate")) + p(fld("begin") + instr("PAGE") + fld("separate")) +
                  p(text("x")) + p(fld("end")) + p(fld("end")));
  ASSERT_TRUE(body.result.ok());
  const ComplexField* outer = field_of(body.blocks()[0]);
  const ComplexField* inner = field_of(body.blocks()[1]);
  ASSERT_TRUE(outer && inner);
  ASSERT_EQ(spanned(outer->structured_result), 4u);
  ASSERT_EQ(spanned(inner->structured_result), 2u);
  // The outer field holds the story's own records, the inner one's begin paragraph amended.
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(same_record((*outer->structured_result->blocks)[i], body.blocks()[i + 1]));
  const ComplexField* inner_in_outer = field_of((*outer->structured_result->blocks)[0]);
  ASSERT_NE(inner_in_outer, nullptr);
  EXPECT_EQ(spanned(inner_in_outer->structured_result), 2u);
}

TEST(SpanningFields, AtMostThreeFieldsAreOpenForLinkingAndEndsStillCloseTheRightOnes) {
  // Four nested fields: the fourth begins while three are open and stays as read; its end
  // closes it, not the third, so every linked field keeps its whole span.
  const std::string open = p(fld("begin") + instr("PAGE"));
  const std::string close = p(fld("end"));
  const Body body(repeat(open, 4) + p(text("x")) + repeat(close, 4));
  ASSERT_TRUE(body.result.ok());
  ASSERT_EQ(body.blocks().size(), 9u);
  const size_t expected_code[] = {8, 6, 4, 0};
  for (size_t i = 0; i < 4; ++i) {
    const ComplexField* f = field_of(body.blocks()[i]);
    ASSERT_NE(f, nullptr) << i;
    EXPECT_EQ(spanned(f->structured_code), expected_code[i]) << i;
  }

  // The bound holds along a chain of containers: one field open in the body leaves two for the
  // fields of a table cell after it.
  const Body nested(open + cell_table(repeat(open, 3) + p(text("x"))));
  ASSERT_TRUE(nested.result.ok());
  EXPECT_EQ(spanned(field_of(nested.blocks()[0])->structured_code), 1u);
  const auto& table = std::get<json::Shared<Table>>(nested.blocks()[1]);
  const BlockList& cell = table->rows[0].cells[0].content;
  const size_t expected_in_cell[] = {3, 2, 0};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(spanned(field_of(cell[i])->structured_code), expected_in_cell[i]) << i;
}

// Hostile bodies. None of these may cost more than linear time or memory, nor give a JSON
// form larger than a constant times the document; they prove it by finishing.
TEST(SpanningFields, UnterminatedFieldsStayLinear) {
  const std::string open = p(fld("begin"));
  for (int n : {20000, 80000}) {
    const Body body(repeat(open, n));
    ASSERT_TRUE(body.result.ok()) << body.json();
    const BlockList& blocks = body.blocks();
    ASSERT_EQ(blocks.size(), static_cast<size_t>(n));
    for (size_t i = 0; i < 4; ++i) {
      const ComplexField* f = field_of(blocks[i]);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(spanned(f->structured_code), i < 3 ? blocks.size() - i - 1 : 0u) << i;
    }
    // Shared, not copied: the last block of the first field is the story's own record.
    EXPECT_TRUE(same_record(field_of(blocks[0])->structured_code->blocks->back(), blocks.back()));
    if (n == 20000) {
      // Each paragraph appears in the story and, twice each (structured content and tree), in
      // the three linked fields, themselves nested in one another.
      const uint64_t one = json::json_size(blocks.back());
      EXPECT_LT(json::json_size(blocks), 32 * one * static_cast<uint64_t>(n));
    }
  }
}

TEST(SpanningFields, TenThousandNestedFieldsStayLinear) {
  const int n = 10000;
  const Body body(repeat(p(fld("begin")), n) + repeat(p(fld("end")), n));
  ASSERT_TRUE(body.result.ok()) << body.json();
  const BlockList& blocks = body.blocks();
  ASSERT_EQ(blocks.size(), 2u * n);
  // The three outermost fields span to their own ends; the end paragraphs lost their runs.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(spanned(field_of(blocks[i])->structured_code), 2u * n - 1 - 2 * i) << i;
  EXPECT_EQ(spanned(field_of(blocks[3])->structured_code), 0u);
  EXPECT_EQ(json::to_json_text(blocks.back()), R"({"type":"paragraph","content":[]})");
}

TEST(SpanningFields, FieldsAlongNestedTablesStayLinear) {
  // Each level opens a field and nests a table: linked at every level, every block would sit
  // in twice as many JSON paths as the level above it.
  auto chain = [](int levels) {
    const std::string open = p(fld("begin") + instr("PAGE"));
    return repeat(open + "<w:tbl><w:tr><w:tc>", levels) + "<w:p/>" + repeat("</w:tc></w:tr></w:tbl>", levels);
  };
  const Body shallow(chain(30));
  const Body deep(chain(60));
  ASSERT_TRUE(shallow.result.ok() && deep.result.ok()) << deep.json();
  EXPECT_LT(json::json_size(deep.blocks()), 3 * json::json_size(shallow.blocks()));
  // Past the ceiling the read stops with its error, whatever limit the caller set.
  const Body too_deep(chain(200), 100000);
  EXPECT_EQ(too_deep.json(), "resource limit nestingDepth exceeded in word/document.xml");
}

}  // namespace
}  // namespace qmd::docx::spanning_fields_test
