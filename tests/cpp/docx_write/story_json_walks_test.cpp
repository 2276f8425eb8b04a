/*
 * Checks the walks that read and replace paragraph ids in stories held as JSON. One walk takes a
 * plan from source ordinals to new ids and writes them into paragraph objects and into the XML
 * text of raw fragments; the other gathers the ids in use into a set of numbers. Both are run on
 * hand-written JSON and on a very deep tree. The last tests go through the entry points that take
 * model types, where the comment remap also has to report a list that does not survive the trip
 * through JSON.
 */
#include "docx_write/story_json_walks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/content.hpp"

namespace qmd::docx::story_json_walks_test {
namespace {

json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

struct RemapCase {
  const char* name;
  const char* input;
  ParaIdRemap plan;
  const char* expected;
};

TEST(RemapParagraphIdsInJson, Table) {
  // A raw fragment numbers its paragraphs on from its own ordinal: with sourceOrdinal 10 its three
  // paragraphs are 10, 11 and 12, so a plan for 11 changes the second, and plans for 13 and 9
  // change nothing. An ordinal has to be written as a whole number in range. The plans for the odd
  // ones are chosen to catch careless conversion: 4294967296 cut to 32 bits would be 0, and 2.5
  // cut to a whole number would be 2.
  const RemapCase cases[] = {
      {"planned paragraph gains the id and loses the repeat flag",
       R"({"type":"paragraph","sourceOrdinal":3,"paraId":"00000001","repeatedParaId":true})",
       {{3, "0000002A"}},
       R"({"type":"paragraph","sourceOrdinal":3,"paraId":"0000002A"})"},
      {"unplanned paragraph is left alone",
       R"({"type":"paragraph","sourceOrdinal":3,"repeatedParaId":true})", {{4, "0000002A"}},
       R"({"type":"paragraph","sourceOrdinal":3,"repeatedParaId":true})"},
      {"no ordinal, no remap", R"({"type":"paragraph"})", {{0, "0000002A"}}, R"({"type":"paragraph"})"},
      {"ordinal of 2^32 is ignored", R"({"type":"paragraph","sourceOrdinal":4294967296})",
       {{0, "0000002A"}}, R"({"type":"paragraph","sourceOrdinal":4294967296})"},
      {"fractional ordinal is ignored", R"({"type":"paragraph","sourceOrdinal":2.5})", {{2, "0000002A"}},
       R"({"type":"paragraph","sourceOrdinal":2.5})"},
      {"ordinal written as a float is ignored", R"({"type":"paragraph","sourceOrdinal":2.0})",
       {{2, "0000002A"}}, R"({"type":"paragraph","sourceOrdinal":2.0})"},
      {"negative ordinal is ignored", R"({"type":"paragraph","sourceOrdinal":-1})", {{0, "0000002A"}},
       R"({"type":"paragraph","sourceOrdinal":-1})"},
      {"paragraph nested in a table cell",
       R"({"type":"table","rows":[{"cells":[{"content":[{"type":"paragraph","sourceOrdinal":7}]}]}]})",
       {{7, "0000000B"}},
       R"({"type":"table","rows":[{"cells":[{"content":[{"type":"paragraph","sourceOrdinal":7,"paraId":"0000000B"}]}]}]})"},
      {"second paragraph of a fragment",
       R"({"type":"rawXml","sourceOrdinal":10,"xml":"<w:tbl xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"><w:p/><w:p/><w:p/></w:tbl>"})",
       {{11, "0000000B"}},
       R"({"type":"rawXml","sourceOrdinal":10,"xml":"<w:tbl xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"><w:p/><w:p w14:paraId=\"0000000B\"/><w:p/></w:tbl>"})"},
      {"plan past the fragment's paragraphs",
       R"({"type":"rawXml","sourceOrdinal":10,"xml":"<w:tbl><w:p/><w:p/><w:p/></w:tbl>"})",
       {{13, "0000000D"}, {9, "00000009"}},
       R"({"type":"rawXml","sourceOrdinal":10,"xml":"<w:tbl><w:p/><w:p/><w:p/></w:tbl>"})"},
      {"verbatimXml of a note, unscannable xml kept",
       R"({"sourceOrdinal":0,"verbatimXml":"<w:footnote><w:p w14:paraId=\"00000001\"/></w:footnote>","xml":"<w:p"})",
       {{0, "00000005"}},
       R"({"sourceOrdinal":0,"verbatimXml":"<w:footnote><w:p w14:paraId=\"00000005\"/></w:footnote>","xml":"<w:p"})"},
  };
  for (const RemapCase& c : cases) {
    json::Value value = parse(c.input);
    remap_paragraph_ids_in_json(value, c.plan);
    // Both sides are compared as parsed values, so the way the expected JSON is spelled does not
    // matter.
    EXPECT_EQ(value, parse(c.expected)) << c.name;
  }
}

TEST(RemapParagraphIdsInJson, DeepNestingNeedsNoRecursion) {
  json::Value value = json::Value(json::Object{});
  json::Value* innermost = &value;
  // At 100000 levels, a walk that called itself for each level would be likely to run out of
  // stack, so finishing at all is part of the test.
  for (int level = 0; level < 100000; ++level) {
    innermost->as_object().put("content", json::Value(json::Array{json::Value(json::Object{})}));
    // Looks the child up again inside the tree, because the next level must be added to the stored
    // object and not to the temporary that was passed in.
    innermost = &innermost->as_object().find("content")->as_array()[0];
  }
  innermost->as_object().put("type", json::Value("paragraph"));
  innermost->as_object().put("sourceOrdinal", json::Value(uint64_t{1}));
  remap_paragraph_ids_in_json(value, {{1, "00000001"}});
  EXPECT_EQ(innermost->as_object().find("paraId")->as_string(), "00000001");
  // The same tree serves the collecting walk, which must reach the id just written; "00000001" is
  // read as hexadecimal and gives 1.
  UsedParaIds used;
  collect_story_para_ids(value, used);
  EXPECT_EQ(used, (UsedParaIds{1}));
  // Deep values must not be destroyed recursively by the test either.
  while (value.is_object() && value.as_object().find("content") != nullptr) {
    // The child is moved out to a local first, because assigning to value drops the tree that
    // holds it. Each round then destroys one shallow level.
    json::Value child = std::move(value.as_object().find("content")->as_array()[0]);
    value = std::move(child);
  }
}

TEST(CollectStoryParaIds, TakesValidIdsFromParagraphsAndFragments) {
  // An id counts when it has eight hexadecimal digits of either case and lies below 0x80000000, so
  // "2A", "80000000" and "zz" are left out and "7fffffff" is taken. The numeric paraId 5 is passed
  // over, but the walk still goes into that object's children, and an object needs no type for its
  // id to count.
  const json::Value value = parse(R"([
    {"type":"paragraph","paraId":"0000002A"},
    {"type":"paragraph","paraId":"2A"},
    {"type":"paragraph","paraId":"80000000"},
    {"type":"paragraph","paraId":"7fffffff"},
    {"paraId":5,"children":[{"paraId":"00000003"}]},
    {"verbatimXml":"<w:footnote><w:p w14:paraId=\"00000010\"/><w:p w14:paraId=\"zz\"/></w:footnote>"},
    {"xml":"<w:p"}
  ])");
  UsedParaIds used;
  collect_story_para_ids(value, used);
  EXPECT_EQ(used, (UsedParaIds{0x2A, 0x7FFFFFFF, 3, 0x10}));
}

TEST(CollectStoryParaIds, EntryPoints) {
  Note note;
  note.verbatim_xml = "<w:footnote><w:p w14:paraId=\"00000011\"/></w:footnote>";
  Paragraph paragraph;
  paragraph.para_id = "00000012";
  HeaderFooter header;
  header.content.emplace_back(paragraph);
  DocumentBody body;
  // The header already holds its own paragraph with 00000012, so this changes just the one that
  // goes into the body.
  paragraph.para_id = "00000013";
  body.content.emplace_back(paragraph);
  UsedParaIds used;
  // The three collectors add to the same set, so ids found by an earlier call must still be there
  // at the end.
  collect_note_para_ids({note}, used);
  collect_header_footer_para_ids({{"rId1", header}}, used);
  collect_body_para_ids(body, used);
  EXPECT_EQ(used, (UsedParaIds{0x11, 0x12, 0x13}));
}

TEST(RemapCommentParagraphIds, RemapsAndReportsReadBackFailures) {
  Comment comment;
  comment.id = 1;
  Paragraph paragraph;
  paragraph.source_ordinal = 2;
  comment.content.push_back(paragraph);
  // The list gets a copy, so comment itself stays without a paraId and can serve as the start of
  // the failing case below.
  std::vector<Comment> comments{comment};
  ASSERT_TRUE(remap_comment_paragraph_ids(comments, {{2, "0000ABCD"}}).ok());
  EXPECT_EQ(comments[0].content[0].para_id, "0000ABCD");

  // A NaN id has no JSON form, so the list cannot be read back; it stays as it was.
  std::vector<Comment> broken{comment};
  broken[0].id = std::numeric_limits<double>::quiet_NaN();
  auto failed = remap_comment_paragraph_ids(broken, {{2, "0000ABCD"}});
  ASSERT_FALSE(failed.ok());
  const auto* form = std::get_if<opc::CanonicalEncodingError>(&failed.error().form);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->message.empty());
  // The message comes without the prefix that save errors carry elsewhere in these tests.
  EXPECT_EQ(form->message.find("S13 package save"), std::string::npos);
  EXPECT_FALSE(broken[0].content[0].para_id.has_value());
}

}  // namespace
}  // namespace qmd::docx::story_json_walks_test
