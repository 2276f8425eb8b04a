// What the model's records cost per run and paragraph, and the shared formatting boxes that keep
// it low: a copy shares the record, and changing either copy leaves the other as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "docx_model/story_content.hpp"
#include "docx_model/story_content_json.hpp"
#include "support/json_forms.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::record_footprint_test {

using qmd::testing::made;

namespace {

using ModelRun = docx::Run;  // gtest's fixtures have a member named Run

// A rare, large alternative held inline sizes every item of the union to it: run content is
// by far the most numerous record of a long document, and paragraph content the next.
static_assert(sizeof(RunContent) <= 88, "a rare run-content kind holds its large data inline");
static_assert(sizeof(FieldCharItem) <= sizeof(BreakItem), "form-field data belongs out of line");
// A run keeps its one usual item in itself, which must not widen the paragraph's items: tracked
// content is the widest of them already.
static_assert(sizeof(Run) <= 128);
static_assert(sizeof(ParagraphContentItem) <= 144);
static_assert(sizeof(InlineNode) <= sizeof(TrackedInline));
static_assert(sizeof(Paragraph) <= 272);
static_assert(sizeof(OptionalBox<TextFormatting>) == sizeof(void*));
// The rare kinds hold their texts out of line, so every union is sized for its common member: a
// run's text item, a run among the inline nodes, and a run or tracked content among a
// paragraph's items.
static_assert(sizeof(CompactString) == sizeof(void*));
static_assert(sizeof(RunContent) <= 48);
static_assert(sizeof(RunContent) == sizeof(std::variant<TextItem>));
static_assert(sizeof(Run) <= 72);
static_assert(sizeof(InlineNode) <= 80);
static_assert(sizeof(TrackedInline) <= 80);
static_assert(sizeof(ParagraphContentItem) <= 88);
// A paragraph's usual "type" costs a pointer: the paragraph and its shared count fit 200 bytes.
static_assert(sizeof(Paragraph) <= 184);

struct Footprint {
  const char* name;
  size_t size;
};

TEST(RecordFootprint, PrintsTheSizesOfTheNumerousRecords) {
  const std::vector<Footprint> rows = {
      {"RunContent", sizeof(RunContent)},       {"  TextItem", sizeof(TextItem)},
      {"  BreakItem", sizeof(BreakItem)},       {"  SymbolItem", sizeof(SymbolItem)},
      {"  FieldCharItem", sizeof(FieldCharItem)}, {"  InstrTextItem", sizeof(InstrTextItem)},
      {"  OpaqueDrawingItem", sizeof(OpaqueDrawingItem)}, {"Run", sizeof(ModelRun)},
      {"InlineNode", sizeof(InlineNode)},       {"  BookmarkStart", sizeof(BookmarkStart)},
      {"  MathEquation", sizeof(MathEquation)}, {"ParagraphContentItem", sizeof(ParagraphContentItem)},
      {"  TrackedInline", sizeof(TrackedInline)}, {"  RangeStart", sizeof(RangeStart)},
      {"Paragraph", sizeof(Paragraph)},         {"TextFormatting", sizeof(TextFormatting)},
      {"ParagraphFormatting", sizeof(ParagraphFormatting)}, {"TableCell", sizeof(TableCell)},
  };
  for (const Footprint& row : rows) std::printf("%-24s %4zu\n", row.name, row.size);
}

TEST(RecordFootprint, CopiesShareAFormattingRecordUntilOneChanges) {
  OptionalBox<TextFormatting> first = made<TextFormatting>([&](TextFormatting& r) { r.bold = true; });
  OptionalBox<TextFormatting> second = first;
  EXPECT_TRUE(second.shares_with(first));
  const TextFormatting* shared = &*std::as_const(first);

  second->italic = true;  // the copy gets a record of its own first
  EXPECT_FALSE(second.shares_with(first));
  EXPECT_EQ(&*std::as_const(first), shared);
  EXPECT_EQ(first, made<TextFormatting>([&](TextFormatting& r) { r.bold = true; }));
  EXPECT_EQ(second, (made<TextFormatting>([&](TextFormatting& r) { r.bold = true; r.italic = true; })));

  first->bold = false;  // the sole holder changes its record in place
  EXPECT_EQ(&*std::as_const(first), shared);
  EXPECT_EQ(first, made<TextFormatting>([&](TextFormatting& r) { r.bold = false; }));
}

TEST(RecordFootprint, AChangeThroughARecordStillSharedLeavesEveryOtherHolderAlone) {
  // Assigning, emplacing and resetting a shared box each leave the other holders' record whole.
  ModelRun run{.formatting = made<TextFormatting>([&](TextFormatting& r) { r.bold = true; }),
               .content = {TextItem{"a", std::nullopt}}};
  const ModelRun before = run;
  std::vector<ModelRun> copies(3, run);
  copies[0].formatting = made<TextFormatting>([&](TextFormatting& r) { r.italic = true; });
  copies[1].formatting.emplace().strike = true;
  copies[2].formatting.reset();
  for (const ModelRun& copy : copies) EXPECT_NE(copy, before);
  EXPECT_EQ(run, before);
  EXPECT_TRUE(run.formatting.shares_with(before.formatting));

  Paragraph paragraph;
  paragraph.p_pr_ins = TrackedChangeInfo{1, "A", std::nullopt};
  Paragraph edited = paragraph;
  edited.p_pr_ins->author = "B";
  EXPECT_EQ(std::as_const(paragraph).p_pr_ins->author, "A");
  EXPECT_EQ(std::as_const(edited).p_pr_ins->author, "B");
}

// The texts held out of line read and write as the strings they were: an empty one is written
// as "", and a wrong value is refused with a string's refusal.
TEST(RecordFootprint, TextsHeldOutOfLineKeepTheStringForms) {
  struct Case {
    const char* text;
    const char* outcome;
  };
  const Case cases[] = {
      {R"({"type":"symbol","font":"","char":"F0FC"})", R"(ok {"type":"symbol","font":"","char":"F0FC"})"},
      {R"({"type":"symbol","font":1,"char":"41"})", "invalid type: integer `1`, expected a string"},
      {R"({"type":"symbol","font":null,"char":"41"})", "invalid type: null, expected a string"},
      {R"({"type":"opaqueDrawing","kind":"","xml":""})", R"(ok {"type":"opaqueDrawing","kind":"","xml":""})"},
      {R"({"type":"fieldChar","charType":""})", R"(ok {"type":"fieldChar","charType":""})"},
      {R"({"type":"break","breakType":"","clear":"all"})", R"(ok {"type":"break","breakType":"","clear":"all"})"},
      {R"({"type":"break","breakType":true})", "invalid type: boolean `true`, expected a string"},
  };
  for (const Case& c : cases) EXPECT_EQ(testing::read_outcome<RunContent>(c.text), c.outcome) << c.text;

  const Case inline_cases[] = {
      {R"({"type":"mathEquation","display":"","ommlXml":""})", R"(ok {"type":"mathEquation","display":"","ommlXml":""})"},
  };
  for (const Case& c : inline_cases) EXPECT_EQ(testing::read_outcome<InlineNode>(c.text), c.outcome) << c.text;
  EXPECT_EQ(testing::read_outcome<BookmarkStart>(R"({"type":"bookmarkStart","id":1,"name":[]})"),
            "invalid type: sequence, expected a string");

  EXPECT_EQ(testing::read_outcome<ParagraphContentItem>(R"({"type":"insertion","info":{"id":1,"author":2},"content":[]})"),
            "invalid type: integer `2`, expected a string");
  EXPECT_EQ(testing::read_outcome<ParagraphContentItem>(R"({"type":"insertion","info":{"id":1,"author":""},"content":[]})"),
            R"(ok {"type":"insertion","info":{"id":1.0,"author":""},"content":[]})");
}

TEST(RecordFootprint, AParagraphTypeReadsBackAsWritten) {
  EXPECT_EQ(Paragraph{}.type, "paragraph");
  for (const char* type : {"paragraph", "", "para", "paragraphs"}) {
    const std::string text = std::string(R"({"type":")") + type + R"(","content":[]})";
    EXPECT_EQ(testing::read_outcome<Paragraph>(text), "ok " + text) << type;
  }
  EXPECT_EQ(testing::read_outcome<Paragraph>(R"({"type":null,"content":[]})"), "invalid type: null, expected a string");
  Paragraph other;
  other.type = "";
  Paragraph copy = other;
  other.type = "paragraph";
  EXPECT_EQ(copy.type, "");
  EXPECT_NE(copy, other);
  EXPECT_EQ(other, Paragraph{});
}

TEST(RecordFootprint, ACopyOfAnOutOfLineTextIsItsOwn) {
  CompactString text = "Wingdings";
  CompactString copy = text;
  EXPECT_EQ(copy, text);
  EXPECT_NE(copy.data(), text.data());
  text = CompactString();
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text, "");
  EXPECT_EQ(copy, "Wingdings");
  EXPECT_EQ(std::string_view(copy), "Wingdings");
}

}  // namespace

}  // namespace qmd::docx::record_footprint_test
