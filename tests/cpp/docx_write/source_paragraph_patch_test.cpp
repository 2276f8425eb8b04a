/*
 * Checks that paragraphs of an existing main document part can be rewritten in place while the
 * text around them keeps its bytes. The helpers build a small part, pair it with the SHA-256
 * digest of its text and a list of paragraph addresses, and run the patcher on a list of model
 * blocks. An address holds a path of child positions and a block index, and both must lead to the
 * same paragraph. Expected texts join the source's own start tag and properties to the content
 * that the paragraph writer gives for the model paragraph, cut out by paragraph_frame.
 */
#include "docx_write/source_paragraph_patch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ascii.hpp"
#include "docx_write/paragraph_writer.hpp"
#include "opc/package_digest.hpp"
#include "opc/package_error.hpp"
#include "support/save_fixtures.hpp"
#include "support/story_builders.hpp"

namespace qmd::docx::source_paragraph_patch_test {
namespace {

using document::testing::one_cell_table;
using document::testing::text_paragraph;

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The namespace is a parameter so that a test can bind the w prefix to something that is not quite
// WordprocessingML.
std::string part_with(std::string_view body, std::string_view w_namespace = kW) {
  return "<?xml version=\"1.0\"?><w:document xmlns:w=\"" + std::string(w_namespace) + "\"><w:body>" +
         std::string(body) + "</w:body></w:document>";
}

// The digest comes from the text passed here, so a test that patches a different text from the one
// it addresses runs into the digest refusal.
SourceParagraphs addressing(std::string_view part, std::vector<SourceParagraphAddress> paragraphs) {
  return SourceParagraphs{opc::package_sha256_hex(part), std::move(paragraphs)};
}

std::string written(const Paragraph& p) {
  // Starts a fresh context from the same seed and clock as patch() does, so the content a test
  // expects can be compared with what the patcher writes.
  SerializerContext ctx = new_serializer_context(testing::kTestSeed, testing::kTestClock).value();
  return write_paragraph(p, ctx).value();
}

// The written paragraph's content, without its start tag and properties.
std::string content_of(const Paragraph& p) {
  const std::string w = written(p);
  const ParagraphElementFrame frame = paragraph_frame(w);
  return w.substr(frame.content_start, frame.content_end - frame.content_start);
}

Result<std::string, opc::PackageError> patch(const std::vector<BlockContent>& blocks, std::string_view part,
                                             const SourceParagraphs& addresses) {
  SerializerContext ctx = new_serializer_context(testing::kTestSeed, testing::kTestClock).value();
  return patch_source_paragraphs(blocks, part, addresses, ctx);
}

// Success becomes "<ok>", so a test that expects a refusal shows a readable difference instead of
// asking a good result for its error.
std::string failure(const Result<std::string, opc::PackageError>& r) {
  return r.ok() ? "<ok>" : opc::package_error_display(r.error());
}

TEST(ParagraphFrame, FindsTheContent) {
  using Kind = ParagraphElementFrame::Kind;
  struct Case {
    std::string element;
    Kind kind;
    size_t start = 0;
    size_t end = 0;
  };
  // Offsets count bytes from the start of the element. In the third case the start tag takes 5,
  // the comment 8 and the properties 22, so the content starts at 35, and the 6 bytes of the run
  // end it at 41. An empty element has no room for content, so both offsets equal its length, 12.
  const std::vector<Case> cases = {
      {"<w:p a='1'/>", Kind::kEmptyElement, 12, 12},
      {"<w:p></w:p>", Kind::kFull, 5, 5},
      {"<w:p><!--c--><w:pPr><w:jc/></w:pPr><w:r/></w:p>", Kind::kFull, 35, 41},
      {"<w:p><w:pPr/><w:r/></w:p>", Kind::kFull, 13, 19},
      {"<w:p><w:pPrX/><w:r/></w:p>", Kind::kFull, 5, 20},  // not the properties element
      {"<w:p>text</w:p >", Kind::kNotAParagraph},           // the end tag must be exact
      {"<w:pPr></w:pPr>", Kind::kNotAParagraph},
      {"<w:p/><x/>", Kind::kNotAParagraph},
      {"<w:p>", Kind::kNotAParagraph},
      {"<w:p><w:pPr></w:p>", Kind::kNotAParagraph},  // properties running past the end
  };
  for (const Case& c : cases) {
    const ParagraphElementFrame f = paragraph_frame(c.element);
    EXPECT_EQ(f.kind, c.kind) << c.element;
    // The offsets have no expected value when the text is not a paragraph, so the zeros in those
    // cases are not compared.
    if (c.kind == Kind::kNotAParagraph) continue;
    EXPECT_EQ(f.content_start, c.start) << c.element;
    EXPECT_EQ(f.content_end, c.end) << c.element;
  }
}

TEST(PatchSourceParagraphs, KeepsTheSourceFrameAndTakesTheModelContent) {
  const Paragraph one = text_paragraph("one");
  const Paragraph two = text_paragraph("two");
  struct Case {
    std::string name;
    std::string source;  // the addressed paragraph in the source
    std::string expected_head;
  };
  const std::vector<Case> cases = {
      {"start tag and properties kept", "<w:p w:rsidR=\"1\"><!--c--><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r/></w:p>",
       "<w:p w:rsidR=\"1\"><!--c--><w:pPr><w:jc w:val=\"left\"/></w:pPr>"},
      {"empty element opened", "<w:p w:rsidR=\"1\" \n/>", "<w:p w:rsidR=\"1\">"},
  };
  for (const Case& c : cases) {
    // The first paragraph is not addressed and must keep its source bytes, although model block 0
    // holds other text. The section properties after the patched paragraph must stay as well.
    const std::string part = part_with("<w:p><w:r/></w:p>" + c.source + "<w:sectPr/>");
    // The path {0, 1} ends at the second child of the body, and the 1 after it picks model block
    // 1, so the text "two" goes in.
    const auto r = patch({one, two}, part, addressing(part, {{{0, 1}, 1}}));
    ASSERT_TRUE(r.ok()) << c.name << failure(r);
    EXPECT_EQ(r.value(), part_with("<w:p><w:r/></w:p>" + c.expected_head + content_of(two) + "</w:p><w:sectPr/>"))
        << c.name;
  }

  // Neighbours both patch; the digest may be written in upper case; no address keeps the text.
  const std::string part = part_with("<w:p/><w:p/>");
  // The addresses are listed against document order and both paragraphs grow, so neither edit may
  // shift the place of the other.
  SourceParagraphs both = addressing(part, {{{0, 1}, 1}, {{0, 0}, 0}});
  for (char& c : both.main_part_digest) c = ascii_upper(c);
  const auto r = patch({one, two}, part, both);
  ASSERT_TRUE(r.ok()) << failure(r);
  EXPECT_EQ(r.value(), part_with("<w:p>" + content_of(one) + "</w:p><w:p>" + content_of(two) + "</w:p>"));
  EXPECT_EQ(patch({}, part, addressing(part, {})).value(), part);
}

TEST(PatchSourceParagraphs, CustomXmlWrappersAreInThePath) {
  const std::string part = part_with("<w:customXml w:element=\"x\"><w:p/><w:p/></w:customXml><w:p/>");
  const Paragraph p = text_paragraph("new");
  // The wrapper adds a step to the path but does not count as a block. {0, 0, 1} enters the
  // customXml at body position 0 and reaches its second paragraph, which is block 1 of the three
  // paragraphs.
  const auto r = patch({p, p, p}, part, addressing(part, {{{0, 0, 1}, 1}}));
  ASSERT_TRUE(r.ok()) << failure(r);
  EXPECT_EQ(r.value(), part_with("<w:customXml w:element=\"x\"><w:p/><w:p>" + content_of(p) +
                                 "</w:p></w:customXml><w:p/>"));
  // Counted through the wrapper, the blocks run from 0 to 2, so index 3 is one past the end even
  // though the model list is as long as the body.
  EXPECT_EQ(failure(patch({p, p, p}, part, addressing(part, {{{0, 3}, 3}}))),
            "canonical encoding failed: S13 package save: body block 3 does not exist");
}

TEST(PatchSourceParagraphs, Refusals) {
  const std::string part = part_with("<w:p/><w:tbl/><w:p/>");
  const std::vector<BlockContent> blocks = {text_paragraph("a"), one_cell_table({}), one_cell_table({})};
  const std::string prefix = "canonical encoding failed: S13 package save: ";
  std::string changed = part;
  // Alters one letter of the end tag and keeps the length, so the two texts differ in content but
  // not in size.
  changed[changed.size() - 3] = 'X';
  struct Case {
    std::string name;
    std::string part;
    SourceParagraphs addresses;
    std::string message;  // after the prefix
  };
  // After the first case, each one carries the digest of its own text, so the digest check passes
  // and the later check is reached. Model blocks 1 and 2 are both tables, yet the two cases about
  // a wrong path report the body block: the source side is checked before the model side.
  const std::vector<Case> cases = {
      {"digest of another text", part, addressing(changed, {}),
       "the main document part is not the one the source paragraphs address"},
      {"not UTF-8", "\xff", addressing("\xff", {}), "the main document part is not UTF-8"},
      {"w with white space", part_with("", std::string(" ") + std::string(kW)),
       addressing(part_with("", std::string(" ") + std::string(kW)), {}),
       "the main document part does not bind the w prefix to WordprocessingML"},
      {"no body", "<w:document xmlns:w=\"" + std::string(kW) + "\"/>",
       addressing("<w:document xmlns:w=\"" + std::string(kW) + "\"/>", {}), "the main document part has no body"},
      {"a table at the address", part, addressing(part, {{{0, 1}, 1}}),
       "body block 1 is not the paragraph at the addressed path"},
      {"a path that is not the block's", part, addressing(part, {{{0, 0}, 2}}),
       "body block 2 is not the paragraph at the addressed path"},
      {"a table in the model", part, addressing(part, {{{0, 2}, 2}}), "model block 2 is not a paragraph"},
      {"one paragraph twice", part, addressing(part, {{{0, 0}, 0}, {{0, 0}, 0}}), "source paragraphs overlap"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(patch(blocks, c.part, c.addresses)), prefix + c.message) << c.name;
}

}  // namespace
}  // namespace qmd::docx::source_paragraph_patch_test
