// Golden bytes of the compact form: each expected text is what Python's
// json.dumps(value, separators=(",", ":"), ensure_ascii=False) gives for the same dictionary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/record.hpp"
#include "structured/structured_io.hpp"

namespace qmd::structured::golden_test {
namespace {

// Writes `record`, checks the bytes, and reads them back to the same record.
template <class T>
void expect_golden(const T& record, const std::string& expected) {
  const std::string text = json::to_json_text(record);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(json::json_size(record), expected.size());
  auto read = json::read_json_text<T>(expected);
  ASSERT_TRUE(read.ok()) << read.error().to_string();
  EXPECT_TRUE(*read == record);
}

std::string repeated(std::string_view piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// One anchor of every kind.
const std::vector<Anchor>& anchors() {
  static const std::vector<Anchor> all = {
      ParagraphAnchor{"body", "1A2B3C4D"},
      TextRange{"body", {"1A2B3C4D", 0}, {"1A2B3C4D", 4294967295u}, RangeView::original},
      TableAnchor{"hf:rId7", 3},
      ControlAnchor{"body:sdt0", "sdt-12"},
      SourcePartAnchor{"word/document.xml", repeated("ab", 32),
       {0, 12, 4294967295u}},
      UnlocatedAnchor{"fn:2", UnlocatedReason::missing_story},
  };
  return all;
}

ControlMetadata control() {
  return {"c1", std::nullopt, "plainText", "t\"q", std::nullopt, "sdtLocked", true, false};
}

Inline plain_inline(std::string id, InlineKind kind) {
  Inline i;
  i.id = std::move(id);
  i.anchor = anchors()[0];
  i.content = std::move(kind);
  return i;
}

TEST(StructuredGolden, RootEnvelopeStoryAndTruncationDiagnostics) {
  DocxStructuredContent root;
  root.included_stories = {StoryCategory::body};
  std::string out;
  write_structured_content(root, out);
  EXPECT_EQ(out,
            "{\"schemaVersion\":1,\"revisionView\":\"accepted\",\"anchorScope\":\"snapshot\",\"includedStories\":[\"body\"],"
            "\"includeFormatting\":true,\"stories\":[],\"diagnostics\":[],\"truncated\":false}");
  EXPECT_EQ(out.size(), 170u);

  root.included_stories.clear();
  expect_golden(root,
                "{\"schemaVersion\":1,\"revisionView\":\"accepted\",\"anchorScope\":\"snapshot\",\"includedStories\":[],"
                "\"includeFormatting\":true,\"stories\":[],\"diagnostics\":[],\"truncated\":false}");

  ExportStory body;
  body.story = "body";
  body.part = "word/document.xml";
  out.clear();
  write_export_story(body, out);
  EXPECT_EQ(out,
            "{\"story\":\"body\",\"kind\":\"body\",\"part\":\"word/document.xml\",\"noteId\":null,\"comment\":null,"
            "\"uses\":[],\"blocks\":[]}");
  EXPECT_EQ(out.size(), 108u);

  Diagnostic too_large{DiagnosticCode::truncated, DiagnosticSeverity::warning, std::nullopt,
                       "The export stopped before a story too large to project within maxBytes; raise maxBytes to "
                       "include it."};
  Diagnostic limits{DiagnosticCode::truncated, DiagnosticSeverity::warning, std::nullopt,
                    "The export stopped at its limits; content after this point is not included."};
  EXPECT_EQ(diagnostic_json_size(too_large), 169u);
  EXPECT_EQ(diagnostic_json_size(limits), 143u);
  expect_golden(limits,
                "{\"code\":\"truncated\",\"severity\":\"warning\",\"anchor\":null,\"message\":\"The export stopped at "
                "its limits; content after this point is not included.\"}");
}

TEST(StructuredGolden, InlinesOfEveryKindWithMarksRevisionsAndLink) {
  std::vector<Inline> inlines;
  Inline text = plain_inline("i0", TextInline{"a \"b\"\\ c\n\t\x01\x7f \xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"});
  text.marks = std::vector<FormattingMark>{BoldMark{},      ItalicMark{},      UnderlineMark{"double"}, StrikeMark{},
                                           SubscriptMark{}, SuperscriptMark{}, HiddenMark{}};
  text.link = Link{"https://x.invalid/?a=1&b=2", std::nullopt};
  text.revisions = {{RevisionKind::insertion, "1", "Ann", "2024-01-02T03:04:05Z"},
                    {RevisionKind::deletion, std::nullopt, std::nullopt, std::nullopt},
                    {RevisionKind::move_from, "3", std::nullopt, std::nullopt},
                    {RevisionKind::move_to, std::nullopt, "Bo", std::nullopt}};
  inlines.push_back(text);
  inlines.push_back(plain_inline("i1", TabInline{}));
  inlines.push_back(plain_inline("i2", BreakInline{BreakType::column}));
  inlines.back().anchor = anchors()[1];
  inlines.push_back(plain_inline("i3", NoteReferenceInline{NoteKind::endnote, "2", "en:2"}));
  inlines.push_back(plain_inline("i4", CommentReferenceInline{"5", std::nullopt}));
  inlines.push_back(plain_inline("i5", FieldInline{"PAGE", " PAGE \\* MERGEFORMAT ",
                                                   InlineResult{{plain_inline("i5.0", TextInline{"7"})}}, false, true}));
  inlines.push_back(plain_inline("i6", ImageInline{"Logo", "rId9", "word/media/image1.png", std::nullopt}));
  inlines.push_back(plain_inline("i7", ContentControlInline{control(), {plain_inline("i7.0", TabInline{})}}));
  inlines.push_back(plain_inline("i8", UnsupportedInline{"w:object", std::nullopt}));
  expect_golden(ParagraphData{"Body Text", inlines}, "{\"styleId\":\"Body Text\",\"inlines\":[{\"id\":\"i0\",\"anchor\":{\"kind\":\"paragraph\",\"story\":\"body\",\"paraId\":\"1A2B3C4D\"},\"marks\":[{\"kind\":\"bold\"},{\"kind\":\"italic\"},{\"kind\":\"underline\",\"style\":\"double\"},{\"kind\":\"strike\"},{\"kind\":\"subscript\"},{\"kind\":\"superscript\"},{\"kind\":\"hidden\"}],\"link\":{\"href\":\"https://x.invalid/?a=1&b=2\",\"title\":null},\"revisions\":[{\"kind\":\"insertion\",\"id\":\"1\",\"author\":\"Ann\",\"date\":\"2024-01-02T03:04:05Z\"},{\"kind\":\"deletion\",\"id\":null,\"author\":null,\"date\":null},{\"kind\":\"moveFrom\",\"id\":\"3\",\"author\":null,\"date\":null},{\"kind\":\"moveTo\",\"id\":null,\"author\":\"Bo\",\"date\":null}],\"kind\":\"text\",\"text\":\"a \\\"b\\\"\\\\ c\\n\\t\\u0001\x7f"" \xc3""\xa9""\xe4""\xb8""\xad""\xf0""\x9f""\x98""\x80""\"},{\"id\":\"i1\",\"anchor\":{\"kind\":\"paragraph\",\"story\":\"body\",\"paraId\":\"1A2B3C4D\"},\"marks\":null,\"link\":null,\"revisions\":[],\"kind\":\"tab\"},{\"id\":\"i2\",\"anchor\":{\"kind\":\"range\",\"story\":\"body\",\"start\":{\"paraId\":\"1A2B3C4D\",\"offset\":0},\"end\":{\"paraId\":\"1A2B3C4D\",\"offset\":4294967295},\"view\":\"original\"},\"marks\":null,\"link\":null,\"revisions\":[],\"kind\":\"break\",\"breakType\":\"column\"},{\"id\":\"i3\",\"anchor\":{\"kind\":\"paragraph\",\"story\":\"body\",\"paraId\":\"1A2B3C4D\"},\"marks\":null,\"link\":null,\"revisions\":[],\"kind\":\"noteReference\",\"noteKind\":\"endnote\",\"noteId\":\"2\",\"story\":\"en:2\"},{\"id\":\"i4\",\"anchor\":{\"kind\":\"paragraph\",\"story\":\"body\",\"paraId\":\"1A2B3C4D\"},\"marks\":null,\"link\":null,\"revisions\":[],\"kind\":\"commentReference\",\"commentId\":\"5\",\"story\":null},{\"id\":\"i5\",\"anchor\":{\"kind\":\"paragraph\",\"story\":\"body\",\"paraId\":\"1A2B3C4D\"},\"marks\":null,\"link\":null,\"revisions\":[],\"kind\":\"field\",\"fieldType\":\"PAGE\",\"instruction\":\" PAGE \\\\* MERGEFORMAT \",\"cachedResult\":{\"kind\":\"inline\",\"inlines\":[{\"id\":\"i5.0\",\"anchor\":{\"kind\":\"paragraph\",\"story\":\"body\",\"paraId\":\"1A2B3C4D\"},\"marks\":null,\"link\":null,\"revisions\":[],\"kind\":\"text\",\"text\":\"7\"}]},\"dirty\":false,\"locked\":true},{\"id\":\"i6\",\"anchor\":{\"kind\":\"paragraph\",\"story\":\"body\",\"paraId\":\"1A2B3C4D\"},\"marks\":null,\"link\":null,\"revisions\":[],\"kind\":\"image\",\"altText\":\"Logo\",\"relationshipId\":\"rId9\",\"part\":\"word/media/image1.png\",\"externalTarget\":null},{\"id\":\"i7\",\"anchor\":{\"kind\":\"paragraph\",\"story\":\"body\",\"paraId\":\"1A2B3C4D\"},\"marks\":null,\"link\":null,\"revisions\":[],\"kind\":\"contentControl\",\"control\":{\"controlId\":\"c1\",\"ooxmlId\":null,\"controlType\":\"plainText\",\"tag\":\"t\\\"q\",\"alias\":null,\"lock\":\"sdtLocked\",\"showingPlaceholder\":true,\"dataBound\":false},\"inlines\":[{\"id\":\"i7.0\",\"anchor\":{\"kind\":\"paragraph\",\"story\":\"body\",\"paraId\":\"1A2B3C4D\"},\"marks\":null,\"link\":null,\"revisions\":[],\"kind\":\"tab\"}]},{\"id\":\"i8\",\"anchor\":{\"kind\":\"paragraph\",\"story\":\"body\",\"paraId\":\"1A2B3C4D\"},\"marks\":null,\"link\":null,\"revisions\":[],\"kind\":\"unsupported\",\"element\":\"w:object\",\"altText\":null}]}");
  expect_golden(CachedResult(MissingResult{}), "{\"kind\":\"missing\"}");
  expect_golden(CachedResult(BlocksResult{}), "{\"kind\":\"blocks\",\"blocks\":[]}");
}

TEST(StructuredGolden, BlocksOfEveryKindWithTableRowsAndCells) {
  const ParagraphData empty;
  TableCell cell{anchors()[2], "body:t0:r0c0", 0, 2, 3, VerticalMerge::restart, std::nullopt,
                 {Block{"s0.b0.r0.c0.b0", anchors()[0], ParagraphBlock{empty}}}};
  TableCell continued{anchors()[2], std::nullopt, 0, 2, 0, VerticalMerge::continue_merge, CellPosition{0, 0}, {}};
  const std::vector<Block> blocks = {
      {"s0.b0", anchors()[0], ParagraphBlock{empty}},
      {"s0.b1", anchors()[1], HeadingBlock{{"Heading1", {}}, {0, StyleOutline{"Heading1"}}}},
      {"s0.b2", anchors()[0], ListItemBlock{empty, {"3", std::nullopt, 8, "decimal", "1.", ListSuffix::tab, false}, {}}},
      {"s0.b3", anchors()[2],
       TableBlock{{2, {TableRow{true, 0, 0, {cell}}, TableRow{false, 0, 4294967295u, {continued}}}}}},
      {"s0.b4", anchors()[3], ContentControlBlock{control(), std::nullopt, {}}},
      {"s0.b5", anchors()[4], SectionBreakBlock{1, SectionBreakType::next_page}},
      {"s0.b6", anchors()[5], BreakBlock{BreakType::page}},
      {"s0.b7", anchors()[0], UnsupportedBlock{"w:altChunk"}},
  };
  const char* const expected[] = {
      "{\"id\":\"s0.b0\",\"anchor\":{\"kind\":\"paragraph\",\"story\":\"body\",\"paraId\":\"1A2B3C4D\"},\"kind\":\"paragraph\",\"paragraph\":{\"styleId\":null,\"inlines\":[]}}",
      "{\"id\":\"s0.b1\",\"anchor\":{\"kind\":\"range\",\"story\":\"body\",\"start\":{\"paraId\":\"1A2B3C4D\",\"offset\":0},\"end\":{\"paraId\":\"1A2B3C4D\",\"offset\":4294967295},\"view\":\"original\"},\"kind\":\"heading\",\"paragraph\":{\"styleId\":\"Heading1\",\"inlines\":[]},\"heading\":{\"outlineLevel\":0,\"source\":{\"kind\":\"style\",\"styleId\":\"Heading1\"}}}",
      "{\"id\":\"s0.b2\",\"anchor\":{\"kind\":\"paragraph\",\"story\":\"body\",\"paraId\":\"1A2B3C4D\"},\"kind\":\"listItem\",\"paragraph\":{\"styleId\":null,\"inlines\":[]},\"list\":{\"numId\":\"3\",\"abstractNumId\":null,\"level\":8,\"format\":\"decimal\",\"marker\":\"1.\",\"suffix\":\"tab\",\"markerHidden\":false},\"heading\":null}",
      "{\"id\":\"s0.b3\",\"anchor\":{\"kind\":\"table\",\"story\":\"hf:rId7\",\"tableIndex\":3},\"kind\":\"table\",\"table\":{\"gridColumns\":2,\"rows\":[{\"header\":true,\"gridBefore\":0,\"gridAfter\":0,\"cells\":[{\"anchor\":{\"kind\":\"table\",\"story\":\"hf:rId7\",\"tableIndex\":3},\"story\":\"body:t0:r0c0\",\"column\":0,\"gridSpan\":2,\"rowSpan\":3,\"verticalMerge\":\"restart\",\"mergeOrigin\":null,\"blocks\":[{\"id\":\"s0.b0.r0.c0.b0\",\"anchor\":{\"kind\":\"paragraph\",\"story\":\"body\",\"paraId\":\"1A2B3C4D\"},\"kind\":\"paragraph\",\"paragraph\":{\"styleId\":null,\"inlines\":[]}}]}]},{\"header\":false,\"gridBefore\":0,\"gridAfter\":4294967295,\"cells\":[{\"anchor\":{\"kind\":\"table\",\"story\":\"hf:rId7\",\"tableIndex\":3},\"story\":null,\"column\":0,\"gridSpan\":2,\"rowSpan\":0,\"verticalMerge\":\"continue\",\"mergeOrigin\":{\"row\":0,\"column\":0},\"blocks\":[]}]}]}}",
      "{\"id\":\"s0.b4\",\"anchor\":{\"kind\":\"control\",\"story\":\"body:sdt0\",\"controlId\":\"sdt-12\"},\"kind\":\"contentControl\",\"control\":{\"controlId\":\"c1\",\"ooxmlId\":null,\"controlType\":\"plainText\",\"tag\":\"t\\\"q\",\"alias\":null,\"lock\":\"sdtLocked\",\"showingPlaceholder\":true,\"dataBound\":false},\"story\":null,\"blocks\":[]}",
      "{\"id\":\"s0.b5\",\"anchor\":{\"kind\":\"sourcePart\",\"part\":\"word/document.xml\",\"partSha256\":\"abababababababababababababababababababababababababababababababab\",\"path\":[0,12,4294967295]},\"kind\":\"sectionBreak\",\"sectionIndex\":1,\"breakType\":\"nextPage\"}",
      "{\"id\":\"s0.b6\",\"anchor\":{\"kind\":\"unlocated\",\"story\":\"fn:2\",\"reason\":\"missing-story\"},\"kind\":\"break\",\"breakType\":\"page\"}",
      "{\"id\":\"s0.b7\",\"anchor\":{\"kind\":\"paragraph\",\"story\":\"body\",\"paraId\":\"1A2B3C4D\"},\"kind\":\"unsupported\",\"element\":\"w:altChunk\"}"};
  for (size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(i);
    expect_golden(blocks[i], expected[i]);
  }
}

TEST(StructuredGolden, CommentStoryDiagnosticAndMarkdownAnchor) {
  ExportStory story;
  story.story = "comment:5";
  story.kind = StoryKind::comment;
  story.part = "word/comments.xml";
  story.comment = CommentMetadata{"5", "Ann", std::nullopt, "4", true, {anchors()[1], anchors()[5]}};
  story.uses = {{0, StoryUseVariant::first_page}, {1, StoryUseVariant::default_page}};
  expect_golden(story, "{\"story\":\"comment:5\",\"kind\":\"comment\",\"part\":\"word/comments.xml\",\"noteId\":null,\"comment\":{\"id\":\"5\",\"author\":\"Ann\",\"date\":null,\"parentId\":\"4\",\"resolved\":true,\"anchors\":[{\"kind\":\"range\",\"story\":\"body\",\"start\":{\"paraId\":\"1A2B3C4D\",\"offset\":0},\"end\":{\"paraId\":\"1A2B3C4D\",\"offset\":4294967295},\"view\":\"original\"},{\"kind\":\"unlocated\",\"story\":\"fn:2\",\"reason\":\"missing-story\"}]},\"uses\":[{\"sectionIndex\":0,\"variant\":\"first\"},{\"sectionIndex\":1,\"variant\":\"default\"}],\"blocks\":[]}");
  expect_golden(Diagnostic{DiagnosticCode::unsupported_numbering, DiagnosticSeverity::error, anchors()[3],
                           "Level 9 of list 3 is outside 0..8."},
                "{\"code\":\"unsupported-numbering\",\"severity\":\"error\",\"anchor\":{\"kind\":\"control\",\"story\":\"body:sdt0\",\"controlId\":\"sdt-12\"},\"message\":\"Level 9 of list 3 is outside 0..8.\"}");
  std::string out;
  json::TextSink sink{out};
  write_markdown_anchor(sink, MarkdownAnchor{"<!--a0-->", anchors()[5]});
  EXPECT_EQ(out, "{\"marker\":\"<!--a0-->\",\"anchor\":{\"kind\":\"unlocated\",\"story\":\"fn:2\",\"reason\":\"missing-story\"}}");
}

}  // namespace
}  // namespace qmd::structured::golden_test
