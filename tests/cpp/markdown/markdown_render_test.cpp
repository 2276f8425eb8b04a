// The renderer on records built in code, where the structured reader's checks do not stand in
// front of it: ill-formed UTF-8, nesting past any reader's bound, generated content of every
// kind, and the result's JSON form.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "markdown/markdown_render.hpp"
#include "markdown/markdown_text.hpp"
#include "markdown/render_state.hpp"
#include "support/structured_generator.hpp"

namespace qmd::markdown::markdown_render_test {
namespace {

using namespace qmd::structured;

bool valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

Inline text_inline(std::string text) {
  Inline item;
  item.anchor = ParagraphAnchor{"body", "P"};
  item.content = TextInline{std::move(text)};
  return item;
}

Block paragraph_block(std::vector<Inline> inlines) {
  Block b;
  b.anchor = ParagraphAnchor{"body", "P"};
  b.body = ParagraphBlock{ParagraphData{std::nullopt, std::move(inlines)}};
  return b;
}

DocxStructuredContent one_story(std::vector<Block> blocks) {
  DocxStructuredContent content;
  ExportStory story;
  story.story = "body";
  story.blocks = std::move(blocks);
  content.stories.push_back(std::move(story));
  return content;
}

TEST(MarkdownRender, IllFormedUtf8InRecordsIsWrittenAsReplacementCharacters) {
  Inline linked = text_inline("l\xff");
  linked.link = Link{"https://x/\xc3", std::string("t\xed\xa0\x80")};
  auto content = one_story({paragraph_block({text_inline("a\xc3(b\xf0\x9f"), linked})});
  content.stories[0].story = "s\x80";
  auto result = render_structured_markdown(content, 1024);
  ASSERT_TRUE(result.ok());
  EXPECT_TRUE(valid_utf8(result->markdown)) << result->markdown;
  EXPECT_NE(result->markdown.find("a\xef\xbf\xbd(b\xef\xbf\xbd"), std::string::npos) << result->markdown;
}

TEST(MarkdownRender, NestingPastTheRenderBoundIsLeftOutWithoutRecursingFurther) {
  Block deep = paragraph_block({text_inline("bottom")});
  for (int i = 0; i < 1000; ++i) {
    Block control;
    control.anchor = ParagraphAnchor{"body", "C"};
    control.body = ContentControlBlock{ControlMetadata{}, std::nullopt, {std::move(deep)}};
    deep = std::move(control);
  }
  Inline nested = text_inline("leaf");
  for (int i = 0; i < 1000; ++i) {
    Inline control;
    control.content = ContentControlInline{ControlMetadata{}, {std::move(nested)}};
    nested = std::move(control);
  }
  auto content = one_story({std::move(deep), paragraph_block({std::move(nested), text_inline("after")})});
  auto result = render_structured_markdown(content, std::nullopt);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->anchors.size(), size_t{kMaxRenderDepth} + 1 + 1);
  EXPECT_EQ(result->markdown.find("bottom"), std::string::npos);
  EXPECT_EQ(result->markdown.find("leaf"), std::string::npos);
  EXPECT_NE(result->markdown.find("after"), std::string::npos);
}

TEST(MarkdownRender, GeneratedContentStaysWithinItsLimitAndRendersAlike) {
  for (uint64_t seed = 0; seed < 300; ++seed) {
    testing::SeededChoices choices(seed);
    testing::StructuredGenerator generator(choices, 4);
    const DocxStructuredContent content = generator.root();
    const uint32_t limit = 1024 + static_cast<uint32_t>(choices.below(4096));
    auto first = render_structured_markdown(content, limit);
    auto second = render_structured_markdown(content, limit);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(*first, *second) << seed;
    const std::string& md = first->markdown;
    EXPECT_LE(md.size(), limit) << seed;
    EXPECT_TRUE(valid_utf8(md)) << seed;
    if (!md.empty()) {
      EXPECT_EQ(md.back(), '\n') << seed;
      EXPECT_FALSE(md.size() >= 2 && md[md.size() - 2] == '\n') << seed;
    }
  }
}

// A marked run's white space stands outside its marks, whichever character ends or starts the
// run: the one blank after a letter, a blank after a letter past ASCII, wide white space, or a
// run of white space alone.
TEST(MarkdownRender, MarkedRunsLeaveTheirWhiteSpaceOutsideTheMarks) {
  struct Case {
    std::string first, second, expected;
  };
  const Case cases[] = {
      {"ab ", "c", "**ab** c"},
      {" ab", "c", " **ab**c"},
      {"a", "b", "**a**b"},
      {"\xc3\xa9 ", "c", "**\xc3\xa9** c"},
      {"ab\t", "c", "**ab**\tc"},
      {"ab  ", "c", "**ab**  c"},
      {"ab\xc2\xa0", "c", "**ab**\xc2\xa0" "c"},
      {"ab \xe2\x80\x83", "c", "**ab** \xe2\x80\x83" "c"},
      {"ab\n", "c", "**ab** c"},
      {" ", "c", " c"},
      {"a!", " [c]", "**a\\!** \\[c\\]"},
  };
  for (const Case& c : cases) {
    Inline bold = text_inline(c.first);
    bold.marks = std::vector<FormattingMark>{BoldMark{}};
    auto result = render_structured_markdown(one_story({paragraph_block({bold, text_inline(c.second)})}), std::nullopt);
    ASSERT_TRUE(result.ok());
    const std::string& md = result->markdown;
    const size_t line = md.rfind("-->\n") + 4;
    EXPECT_EQ(md.substr(line), c.expected + "\n") << c.first;
  }
}

// A text of several of the pieces a long rendering sets aside: cut at any limit, it is the whole
// text's longest run of stories and blocks that fits, with its anchors, as one buffer gave it.
TEST(MarkdownRender, ALongTextCutAnywhereIsTheWholeTextsPrefixOfUnitsThatFit) {
  DocxStructuredContent content;
  for (const auto& [name, blocks] : {std::pair{"body", 700}, std::pair{"second", 500}}) {
    ExportStory story;
    story.story = name;
    for (int b = 0; b < blocks; ++b) {
      std::string text = std::string(name) + " block " + std::to_string(b) + " ";
      while (text.size() < 900) text += "word" + std::to_string(text.size() % 97) + " ";
      story.blocks.push_back(paragraph_block({text_inline(std::move(text))}));
    }
    content.stories.push_back(std::move(story));
  }
  auto whole = render_structured_markdown(content, kMaxMaxBytes);
  ASSERT_TRUE(whole.ok());
  const std::string& text = whole->markdown;
  ASSERT_GT(text.size(), size_t{4} << 18);
  ASSERT_FALSE(whole->truncated);
  // Every story header and block starts with its comment; a unit ends where the next one starts.
  std::vector<size_t> unit_starts;
  for (size_t at = text.find("<!-- docx-"); at != std::string::npos; at = text.find("<!-- docx-", at + 1))
    unit_starts.push_back(at);
  for (const size_t limit : {size_t{1} << 18, (size_t{1} << 18) + 1, size_t{700000}, size_t{631000},
                             size_t{1} << 20, text.size() - 500}) {
    auto cut = render_structured_markdown(content, static_cast<uint32_t>(limit));
    ASSERT_TRUE(cut.ok());
    const size_t end = *std::prev(std::upper_bound(unit_starts.begin(), unit_starts.end(), limit));
    std::string expected = text.substr(0, end);
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == ' ')) expected.pop_back();
    expected += '\n';
    EXPECT_TRUE(cut->truncated) << limit;
    EXPECT_EQ(cut->markdown, expected) << limit;
    const size_t markers = static_cast<size_t>(
        std::count_if(unit_starts.begin(), unit_starts.end(),
                      [&](size_t at) { return at < end && text.compare(at, 17, "<!-- docx-export:") == 0; }));
    ASSERT_EQ(cut->anchors.size(), markers) << limit;
    for (size_t i = 0; i < markers; ++i) ASSERT_EQ(cut->anchors[i], whole->anchors[i]) << limit;
  }
}

// Blocks shorter than a piece, longer than a piece's room and in between, and markers whose
// numbers gain a digit: the pieces set aside join into every block's text once, in order.
TEST(MarkdownRender, PiecesOfAnySizeJoinIntoEveryBlockOnceInOrder) {
  std::vector<size_t> sizes = {10, 40000, 400000, 10, 300000, 200000};
  sizes.insert(sizes.end(), 1050, 300);
  std::vector<std::string> texts;
  std::vector<Block> blocks;
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::string text = "b" + std::to_string(i);
    while (text.size() < sizes[i]) text += " word";
    texts.push_back(text);
    blocks.push_back(paragraph_block({text_inline(std::move(text))}));
  }
  auto rendered = render_structured_markdown(one_story(std::move(blocks)), kMaxMaxBytes);
  ASSERT_TRUE(rendered.ok());
  const std::string& markdown = rendered->markdown;
  std::string expected = markdown.substr(0, markdown.find("<!-- docx-export:0 -->"));
  for (size_t i = 0; i < texts.size(); ++i) {
    expected += "<!-- docx-export:" + std::to_string(i) + " -->\n" + texts[i] + "\n\n";
  }
  expected.resize(expected.size() - 1);
  EXPECT_EQ(markdown.size(), expected.size());
  EXPECT_TRUE(markdown == expected);
  EXPECT_EQ(rendered->anchors.size(), texts.size());
}

TEST(MarkdownRenderState, TheEstimateIsALowerBoundThatSkipsLeadingWhiteSpace) {
  RenderState state;
  state.limit = 20;
  state.skip_leading_space = true;
  EXPECT_TRUE(state.charge(" \xe3\x80\x80" "a \xc2\xa0\xc3\xa9"));  // spaces, a, space, NBSP, e acute
  EXPECT_EQ(state.estimate, 5u);
  EXPECT_FALSE(state.skip_leading_space);
  state.accepted = 10;
  EXPECT_TRUE(state.charge("12345"));
  EXPECT_FALSE(state.charge("6"));
  const uint64_t stopped = state.estimate;
  EXPECT_FALSE(state.charge(std::string(1000, 'x')));
  EXPECT_EQ(state.estimate, stopped);  // nothing more is charged once the block cannot fit

  // A long ASCII text stops one byte past the limit, as a count byte by byte would, and a limit
  // at the top of the range counts every byte.
  RenderState run;
  run.limit = 8;
  run.accepted = 3;
  EXPECT_FALSE(run.charge("ab cdefghij"));
  EXPECT_EQ(run.estimate, 6u);
  RenderState unbounded;
  unbounded.limit = UINT64_MAX;
  EXPECT_TRUE(unbounded.charge("abc \xc3\xa9 def"));
  EXPECT_EQ(unbounded.estimate, 10u);
}

// A text charged whole, as one that fits whatever it holds is, counts what a count character by
// character gives: at a limit that leaves the room of that count alone (which the text's bytes
// exceed), the count is the same, and one byte less does not fit.
TEST(MarkdownRenderState, AWholeTextCountsAsItsCharactersDo) {
  const std::string texts[] = {
      "plain ascii text longer than one block of sixteen",
      "\xc2\xa0\xc2\x85 nbsp and next line \xe3\x80\x80 ideographic space \xe1\x9a\x80 ogham",
      "\xe2\x80\x80\xe2\x80\x8a\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\x9f at the start, then text",
      "not spaces: \xe2\x80\x8b\xe2\x80\xa7\xe3\x80\x81\xc2\xa1\xe1\x9a\x81 and \xc3\xa9l\xc3\xa9ments",
      "ill-formed: \xc2 \xe2\x80 \xe3\x80 \xff\xfe and a lead at the end \xc2",
      "fifteen bytes..\xc2\xa0sixteen bytes...\xe3\x80\x80",
  };
  for (const std::string& text : texts) {
    uint64_t expected = 0;
    for (size_t i = 0; i < text.size();) {
      const size_t at = i;
      expected += is_white_space(next_char(text, i)) ? 1 : i - at;
    }
    RenderState whole;
    whole.limit = 1 << 20;
    EXPECT_TRUE(whole.charge(text)) << text;
    EXPECT_EQ(whole.estimate, expected) << text;
    RenderState tight;
    tight.limit = expected;
    EXPECT_TRUE(tight.charge(text)) << text;
    EXPECT_EQ(tight.estimate, expected) << text;
    RenderState short_of_it;
    short_of_it.limit = expected - 1;
    EXPECT_FALSE(short_of_it.charge(text)) << text;
  }
}

// A cut block takes its markers' anchors back; cuts at and around a chunk's edge keep the rest
// in order. Paragraphs' anchors, held apart from their stories, come back with the story they
// were given, through story changes and among anchors of other kinds, copied, moved or cut.
TEST(MarkdownRenderState, AnchorsCutBackAtAnyCountKeepTheirOrder) {
  const auto anchor = [](size_t n) {
    if (n % 5 == 3) return Anchor{TableAnchor{"body", static_cast<uint32_t>(n)}};
    const std::string story = n / 7 % 3 == 1 ? "body:t" + std::to_string(n / 7) + ":r0c0-a-long-story-id" : "body";
    const std::string id = n % 11 == 0 ? "a-paragraph-id-past-the-short-form-" + std::to_string(n) : std::to_string(n);
    return Anchor{ParagraphAnchor{story, n % 13 == 0 ? "" : id}};
  };
  for (const size_t cut : {size_t{0}, size_t{1}, size_t{511}, size_t{512}, size_t{513}, size_t{1024}, size_t{1100}}) {
    AnchorChunks anchors;
    for (size_t n = 0; n < 1100; ++n) anchors.push_back(anchor(n));
    anchors.truncate(cut);
    ASSERT_EQ(anchors.size(), cut);
    anchors.push_back(anchor(5000));
    ASSERT_EQ(anchors.size(), cut + 1) << cut;
    for (size_t n = 0; n < cut; ++n) ASSERT_EQ(anchors[n], anchor(n)) << cut;
    EXPECT_EQ(anchors[cut], anchor(5000));
    anchors.push_back(anchor(5003));
    const Anchor copied_in = anchor(5001);
    anchors.push_back(copied_in);
    EXPECT_EQ(anchors[cut + 1], anchor(5003));
    EXPECT_EQ(anchors[cut + 2], anchor(5001));
    anchors.truncate(cut + 1);
    anchors.push_back(anchor(5008));
    EXPECT_EQ(anchors[cut + 1], anchor(5008));
    const AnchorChunks copy = anchors;
    EXPECT_EQ(copy, anchors);
    const AnchorChunks moved = std::move(anchors);
    EXPECT_EQ(moved, copy);
    EXPECT_EQ(moved.size(), cut + 2);
    EXPECT_EQ(moved[cut], anchor(5000));
    EXPECT_EQ(anchors.size(), 0u);
  }
}

TEST(MarkdownRender, TheResultIsWrittenWithItsKeysInOrder) {
  MarkdownResult result;
  result.markdown = "a\"\n";
  result.anchors.push_back(TableAnchor{"body", 2});
  result.anchors.push_back(ParagraphAnchor{"body", "0000000A"});
  result.diagnostics.push_back(Diagnostic{DiagnosticCode::truncated, DiagnosticSeverity::warning, std::nullopt, "m"});
  result.truncated = true;
  std::string out;
  write_markdown_result(result, out);
  EXPECT_EQ(out,
            "{\"markdown\":\"a\\\"\\n\",\"anchors\":[{\"marker\":\"docx-export:0\",\"anchor\":{\"kind\":\"table\","
            "\"story\":\"body\",\"tableIndex\":2}},{\"marker\":\"docx-export:1\",\"anchor\":{\"kind\":"
            "\"paragraph\",\"story\":\"body\",\"paraId\":\"0000000A\"}}],\"diagnostics\":[{\"code\":\"truncated\",\"severity\":"
            "\"warning\",\"anchor\":null,\"message\":\"m\"}],\"truncated\":true}");
}

}  // namespace
}  // namespace qmd::markdown::markdown_render_test
