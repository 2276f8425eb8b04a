// Comments read from the comments part and joined with their companion parts: authors and
// their palette slots, resolved state, reply threads, durable ids, UTC dates, the identity of a
// comment's last paragraph, and the failures that end the read.
#include "docx_read/comments_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "opc/package_error.hpp"
#include "json/record.hpp"
#include "support/json_forms.hpp"
#include "support/story_reader_state.hpp"
#include "support/xml_fixture.hpp"
#include "docx_model/document_body_json.hpp"
#include "docx_model/numbering_json.hpp"
#include "docx_model/style_sheet_json.hpp"
#include "docx_model/theme_json.hpp"

namespace qmd::docx::comments_reader_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

// Paragraph identities are recognised by this namespace and not by the prefix, so one test binds
// it to a prefix other than w14.
constexpr std::string_view kW14 = "http://schemas.microsoft.com/office/word/2010/wordml";

// Adds a read of the comments part to the shared reader state. Tests change the inherited limits
// before they call read, and errors name the part passed to the context.
struct Reader : testing::StoryReaderState {

  Result<std::vector<Comment>, PackageError> read(const std::string& comments_xml,
                                                  const CommentCompanionParts& companions) {
    const XmlElement& root = read_fixture(comments_xml);
    return read_comment_elements(root, companions, context(kCommentsPart));
  }
};

// Each comment's compact JSON without its two block lists, one per line; or the error.
std::string summary(const Result<std::vector<Comment>, PackageError>& r) {
  if (!r.ok()) return package_error_display(r.error());
  std::string out;
  // Each comment is taken by value because its lists are cleared, which the const result would not
  // allow.
  for (Comment c : *r) {
    c.content.clear();
    c.block_content.clear();
    std::string text = json::to_json_text(c);
    // Once cleared, the lists print in exactly these forms: "content" with the comma after it, and
    // "blockContent", the last member, with the comma before it. If the writer ever left one out,
    // find would give npos and erase would throw instead of passing quietly.
    for (std::string_view lists : {std::string_view(R"("content":[],)"), std::string_view(R"(,"blockContent":[])")}) {
      text.erase(text.find(lists), lists.size());
    }
    out += text + "\n";
  }
  return out;
}

std::string comments_root(const std::string& children) {
  return R"(<w:comments xmlns:w="urn:w" xmlns:w14=")" + std::string(kW14) + R"(">)" + children + "</w:comments>";
}

// Makes a comment with a single paragraph, so an identity given here is the one the comment takes.
// An empty para_id leaves the attribute out. The attributes are pasted in as they are and may
// carry their own namespace declarations.
std::string comment(const std::string& attributes, const std::string& para_id = "") {
  std::string p = para_id.empty() ? "<w:p/>" : R"(<w:p w14:paraId=")" + para_id + R"("/>)";
  return "<w:comment " + attributes + ">" + p + "</w:comment>";
}

struct Case {
  std::string name;
  std::string comments;  // the children of w:comments
  // The members are filled by position in the tests: commentsExtensible, then commentsExtended,
  // then commentsIds. A nullopt, or an empty pair of braces, stands for a companion part that is
  // absent.
  CommentCompanionParts companions;
  std::string expected;
};

void expect_all(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // A new reader for each case keeps whatever one read leaves in its state from reaching the
    // next.
    Reader reader;
    EXPECT_EQ(summary(reader.read(comments_root(c.comments), c.companions)), c.expected) << c.name;
  }
}

TEST(CommentsReader, AttributesAuthorsAndPaletteSlots) {
  // A palette slot belongs to an author, not to a comment: Unknown takes slot 0, Ann takes 1, and
  // the third comment, again without an author, goes back to 0. In the second case "ann" and "Ann"
  // are two authors. Two comments that both end up with id 0 are both kept.
  expect_all({
      {"authors in order of first appearance; a missing one is Unknown",
       comment(R"(w:id="1")") + comment(R"(w:id="2" w:author="Ann" w:initials="A" w:date="2024-01-02T03:04:05Z")") +
           comment(R"(w:id="3")"),
       {},
       R"({"id":1.0,"author":"Unknown","status":"active","paletteIndex":0.0}
{"id":2.0,"author":"Ann","initials":"A","date":"2024-01-02T03:04:05Z","status":"active","paletteIndex":1.0}
{"id":3.0,"author":"Unknown","status":"active","paletteIndex":0.0}
)"},
      {"ids read as leading numbers, 0 when unreadable; authors compared exactly",
       comment(R"(w:id="12abc" w:author="ann")") + comment(R"(w:id="x" w:author="Ann")") + comment(R"(w:author="ann")"),
       {},
       R"({"id":12.0,"author":"ann","status":"active","paletteIndex":0.0}
{"id":0.0,"author":"Ann","status":"active","paletteIndex":1.0}
{"id":0.0,"author":"ann","status":"active","paletteIndex":0.0}
)"},
      {"only comment elements count; other children are skipped",
       "text<w:other/>" + comment(R"(w:id="4" w:author="B")"), {},
       R"({"id":4.0,"author":"B","status":"active","paletteIndex":0.0}
)"},
      {"a root that is not a comments element gives none", "", {}, ""},
  });
  // The helper writes a w:comments root, so another root has to be spelled out by hand. The
  // w:comment inside it is not read, and the result is an empty list, not an error.
  Reader reader;
  EXPECT_EQ(summary(reader.read(R"(<w:commentsX xmlns:w="urn:w">)" + comment(R"(w:id="1")") + "</w:commentsX>", {})), "");
}

TEST(CommentsReader, WalksAtMostTheFirst100000ChildElements) {
  std::string filler;
  // With 99999 fillers, comment 1 is child element 100000 and is the last one read; comment 2 is
  // element 100001 and is not reached. The text between them does not count. Stopping there is no
  // error: the result is still ok.
  for (int i = 0; i < 99999; ++i) filler += "<x/>";
  Reader reader;
  auto r = reader.read(comments_root(filler + "text" + comment(R"(w:id="1")") + comment(R"(w:id="2")")), {});
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ(r->front().id, 1);
}

TEST(CommentsReader, ResolvedStateAndThreads) {
  // The entries cover an exact "1", a "true" that must not count here, a pair of ids in lower
  // case, a parent that no comment has, and an entry without a paraId, which joins to nothing.
  const std::string extended =
      R"(<w15:commentsEx xmlns:w15="urn:w15">)"
      R"(<w15:commentEx w15:paraId="0000000A" w15:done="1"/>)"
      R"(<w15:commentEx w15:paraId="0000000B" w15:done="true"/>)"
      R"(<w15:commentEx w15:paraId="0000000c" w15:paraIdParent="0000000a"/>)"
      R"(<w15:commentEx w15:paraId="0000000D" w15:paraIdParent="0000000A"/>)"
      R"(<w15:commentEx w15:paraId="0000000E" w15:paraIdParent="00000099"/>)"
      R"(<w15:commentEx w15:done="1"/>)"
      "</w15:commentsEx>";
  // Comment 3 finds parent 1 although its entry is in lower case. Comment 4 has its own parentId
  // of 2, which wins over the 1 its entry would give. Comment 5 names the unknown paragraph
  // 00000099 and gets no parent. Comment 6 is resolved by "true", since the comment's own done
  // attribute accepts that while commentsExtended does not.
  expect_all({
      {"done from commentsExtended only when exactly 1; replies from their parent's paraId",
       comment(R"(w:id="1")", "0000000A") + comment(R"(w:id="2")", "0000000B") +
           comment(R"(w:id="3")", "0000000C") +
           comment(R"(w:id="4" w16cid:parentId="2" xmlns:w16cid="urn:cid")", "0000000D") +
           comment(R"(w:id="5")", "0000000E") + comment(R"(w:id="6" w:done="true")") +
           comment(R"(w:id="7" w:done="1" w:parentId="1")"),
       {std::nullopt, extended, std::nullopt},
       R"({"id":1.0,"author":"Unknown","done":true,"status":"resolved","paraId":"0000000A","paletteIndex":0.0}
{"id":2.0,"author":"Unknown","status":"active","paraId":"0000000B","paletteIndex":0.0}
{"id":3.0,"author":"Unknown","parentId":1.0,"status":"active","paraId":"0000000C","paletteIndex":0.0}
{"id":4.0,"author":"Unknown","parentId":2.0,"status":"active","paraId":"0000000D","paletteIndex":0.0}
{"id":5.0,"author":"Unknown","status":"active","paraId":"0000000E","paletteIndex":0.0}
{"id":6.0,"author":"Unknown","done":true,"status":"resolved","paletteIndex":0.0}
{"id":7.0,"author":"Unknown","parentId":1.0,"done":true,"status":"resolved","paletteIndex":0.0}
)"},
  });
}

TEST(CommentsReader, DurableIdsPersonIdsAndUtcDates) {
  const std::string long_id(300, 'd');
  std::string emoji;
  for (int i = 0; i < 200; ++i) emoji += "\xF0\x9F\x98\x80";
  // An emoji takes two UTF-16 units, so 127 of them make 254 units. The 200 in the other string
  // make 400; a cut at 255 would fall inside the 128th, so the expected id stops at 127.
  std::string emoji_127;
  for (int i = 0; i < 127; ++i) emoji_127 += "\xF0\x9F\x98\x80";
  const std::string ids =
      R"(<w16cid:commentsIds xmlns:w16cid="urn:cid">)"
      R"(<w16cid:commentId w16cid:paraId="0A1B2C3D" w16cid:durableId="1111AAAA"/>)"
      R"(<w16cid:commentId w16cid:paraId="00000002" w16cid:durableId="22222222"/>)"
      R"(<w16cid:commentId w16cid:paraId="00000003" w16cid:durableId=")" + emoji + R"("/>)"
      R"(<w16cid:commentId w16cid:paraId="00000004"/>)"
      "</w16cid:commentsIds>";
  // Dates are matched by durable id, whatever case each part writes it in.
  const std::string extensible =
      R"(<w16cex:commentsExtensible xmlns:w16cex="urn:cex" xmlns:w15="urn:w15">)"
      R"(<w16cex:commentExtensible w16cex:durableId="1111aaaa" w16cex:dateUtc="2024-05-06T07:08:09Z"/>)"
      R"(<w16cex:commentExtensible w16cex:durableId="33333333" w15:dateUtc="2024-12-31T00:00:00Z"/>)"
      R"(<w16cex:commentExtensible w16cex:durableId="22222222"/>)"
      "</w16cex:commentsExtensible>";
  // Comment 2 shows the order of preference: its w16cid durable id 33333333 beats both the w16cex
  // one and the 22222222 from commentsIds, and person P1 under w16du beats P2. Its date then comes
  // from the entry for 33333333. Comment 5 has a paraId but no durable id, so no UTC date can be
  // found and the local date stays.
  expect_all({
      {"joins on paraIds in any case; the comment's own ids win; long ids cut to 255 UTF-16 units",
       comment(R"(w:id="1" w:date="local")", "0a1b2c3d") +
           comment(R"(w:id="2" w:date="local" w16cid:durableId="33333333" w16cex:durableId="44444444" )"
                   R"(w16du:personId="P1" w16cid:personId="P2" xmlns:w16cid="urn:cid" xmlns:w16cex="urn:cex" xmlns:w16du="urn:du")",
                   "00000002") +
           comment(R"(w:id="3" w16cex:durableId=")" + long_id + R"(" xmlns:w16cex="urn:cex")") +
           comment(R"(w:id="4" w16cid:personId="P3" xmlns:w16cid="urn:cid")", "00000003") +
           comment(R"(w:id="5" w:date="local")", "00000004"),
       {extensible, std::nullopt, ids},
       R"({"id":1.0,"author":"Unknown","date":"2024-05-06T07:08:09Z","status":"active","durableId":"1111AAAA","paraId":"0A1B2C3D","dateUtc":"2024-05-06T07:08:09Z","paletteIndex":0.0}
{"id":2.0,"author":"Unknown","date":"2024-12-31T00:00:00Z","status":"active","authorId":"P1","durableId":"33333333","paraId":"00000002","dateUtc":"2024-12-31T00:00:00Z","paletteIndex":0.0}
{"id":3.0,"author":"Unknown","status":"active","durableId":")" + std::string(255, 'd') + R"(","paletteIndex":0.0}
{"id":4.0,"author":"Unknown","status":"active","authorId":"P3","durableId":")" + emoji_127 + R"(","paraId":"00000003","paletteIndex":0.0}
{"id":5.0,"author":"Unknown","date":"local","status":"active","paraId":"00000004","paletteIndex":0.0}
)"},
  });
}

TEST(CommentsReader, IdentityOfTheLastParagraphCarryingOne) {
  // In the first case the last two of four paragraphs have no usable identity, so 00000002 is
  // taken from the second. In the table case 00000009 comes later in the text but sits in a cell,
  // so 00000001 stands. Identities are written in upper case, as 0000ab01 becoming 0000AB01 shows.
  expect_all({
      {"the last paragraph with an identity; an empty one counts as none",
       R"(<w:comment w:id="1"><w:p w14:paraId="00000001"/><w:p w14:paraId="00000002"/><w:p/><w:p w14:paraId=""/></w:comment>)",
       {},
       R"({"id":1.0,"author":"Unknown","status":"active","paraId":"00000002","paletteIndex":0.0}
)"},
      {"written under any prefix bound to the 2010 namespace",
       R"(<w:comment w:id="1"><w:p xmlns:x=")" + std::string(kW14) + R"(" x:paraId="0000ab01"/></w:comment>)", {},
       R"({"id":1.0,"author":"Unknown","status":"active","paraId":"0000AB01","paletteIndex":0.0}
)"},
      {"paragraphs inside a table do not count",
       R"(<w:comment w:id="1"><w:p w14:paraId="00000001"/><w:tbl><w:tr><w:tc><w:p w14:paraId="00000009"/></w:tc></w:tr></w:tbl></w:comment>)",
       {},
       R"({"id":1.0,"author":"Unknown","status":"active","paraId":"00000001","paletteIndex":0.0}
)"},
  });
}

TEST(CommentsReader, TablesStayInBlockContentOnly) {
  Reader reader;
  auto r = reader.read(comments_root(R"(<w:comment w:id="1"><w:p w14:paraId="00000001"/>)"
                                     R"(<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/></w:comment>)"),
                       {});
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->size(), 1u);
  const Comment& c = r->front();
  // The comment holds a paragraph, a table and a paragraph. The block list keeps all three in
  // order, while the content keeps the paragraphs alone, so index 1 there corresponds to index 2
  // here. The paragraphs are compared by value.
  ASSERT_EQ(c.block_content.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<json::Shared<Table>>(c.block_content[1]));
  ASSERT_EQ(c.content.size(), 2u);
  EXPECT_EQ(c.content[0], *std::get<json::Shared<Paragraph>>(c.block_content[0]));
  EXPECT_EQ(c.content[1], *std::get<json::Shared<Paragraph>>(c.block_content[2]));
}

TEST(CommentsReader, FailuresEndTheRead) {
  struct Failure {
    std::string name;
    std::string comments;
    CommentCompanionParts companions;
    uint64_t comments_limit;
    std::string expected_prefix;
  };
  const std::string three = comment(R"(w:id="1")") + comment(R"(w:id="2")") + comment(R"(w:id="3")");
  // Each case is meant to fail for one reason. Only the first has a low comments limit; the others
  // allow 100, so the count cannot fail before the fault under test. The last case nests one
  // content control in another, which is deeper than the limit of 1 set below.
  const std::vector<Failure> failures = {
      {"a third comment past a limit of 2", three, {}, 2, "resource limit comments exceeded in word/comments.xml"},
      {"a malformed commentsIds part", three, {std::nullopt, std::nullopt, "<w16cid:commentsIds>"}, 100,
       "malformed XML in word/commentsIds.xml"},
      {"a malformed commentsExtensible part", three, {"<a><b></a>", std::nullopt, std::nullopt}, 100,
       "malformed XML in word/commentsExtensible.xml"},
      {"a malformed commentsExtended part", three, {std::nullopt, "<?xml", std::nullopt}, 100,
       "malformed XML in word/commentsExtended.xml"},
      {"blocks past the nesting limit", R"(<w:comment><w:sdt><w:sdtContent><w:sdt><w:sdtContent/></w:sdt></w:sdtContent></w:sdt></w:comment>)",
       {}, 100, "resource limit nestingDepth exceeded in word/comments.xml"},
  };
  for (const Failure& f : failures) {
    Reader reader;
    reader.limits.comments = f.comments_limit;
    reader.limits.nesting_depth = 1;
    const std::string outcome = summary(reader.read(comments_root(f.comments), f.companions));
    EXPECT_EQ(outcome.substr(0, f.expected_prefix.size()), f.expected_prefix) << f.name << ": " << outcome;
  }
  // Within the limit every comment is read.
  Reader reader;
  // The limit is inclusive: three comments pass with a limit of 3, whereas the third failed above
  // with a limit of 2.
  reader.limits.comments = 3;
  auto r = reader.read(comments_root(three), {});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->size(), 3u);
}

TEST(TruncateUtf16, NeverSplitsACharacter) {
  struct Cut {
    std::string text;
    size_t max;
    std::string expected;
  };
  // The maximum counts UTF-16 units, not bytes. The letter and the emoji make three units, so a
  // limit of 2 would split the emoji and only the letter is kept, one unit short of the limit.
  // With a limit of 1 the two-byte character is kept whole.
  const std::vector<Cut> cuts = {
      {"abc", 2, "ab"},
      {"abc", 5, "abc"},
      {"a\xF0\x9F\x98\x80", 2, "a"},                // the emoji takes two units
      {"a\xF0\x9F\x98\x80", 3, "a\xF0\x9F\x98\x80"},
      {"\xC3\xA9\xE2\x82\xAC", 1, "\xC3\xA9"},         // two- and three-byte characters take one
      {"x", 0, ""},
  };
  for (const Cut& c : cuts) EXPECT_EQ(truncate_utf16(c.text, c.max), c.expected) << c.text;
}

TEST(AttributeOfEither, TakesTheFirstNamePresent) {
  // All three attributes share the local name id and differ in prefix and value, so the value
  // returned shows which one was picked. The order of the arguments decides, not the order in the
  // element.
  const XmlElement& e = read_fixture(R"(<c a:id="1" b:id="2" id="3" xmlns:a="urn:a" xmlns:b="urn:b"/>)");
  EXPECT_EQ(attribute_of_either(e, "a:id", "b:id"), "1");
  EXPECT_EQ(attribute_of_either(e, "b:id", "a:id"), "2");
  // Read like attribute_value: an unprefixed attribute stands in for the first name.
  EXPECT_EQ(attribute_of_either(e, "c:id", "b:id"), "3");
  EXPECT_EQ(attribute_of_either(e, "c:other", "d:other"), std::nullopt);
}

TEST(CommentRecords, ListsReadWholeOrNotAtAll) {
  struct ListCase {
    std::string text;
    std::string outcome;  // "ok " and the list written again, or "refused"
  };
  // In the accepted case a null member reads as absent, an unknown member is dropped, and the
  // missing status, paletteIndex and blockContent are written with their defaults. One comment
  // without its content refuses the whole list, including the valid one before it. The list of
  // bare values is refused as well.
  const std::vector<ListCase> cases = {
      {R"([{"id":1,"author":"A","content":[],"initials":null,"done":false,"other":1}])",
       R"(ok [{"id":1.0,"author":"A","content":[],"done":false,"status":"","paletteIndex":0.0,"blockContent":[]}])"},
      {R"([{"id":1,"author":"A","content":[]},{"id":2,"author":"B"}])", "refused"},  // the second lacks its content
      {R"([[1,"A",null,null,[],null,null,"",null,null,null,null,0,[],0]])", "refused"},  // fifteen values
      {R"({"id":1,"author":"A","content":[]})", "refused"},  // not a list
  };
  for (const ListCase& c : cases) {
    const std::string outcome = testing::read_outcome<std::vector<Comment>>(c.text);
    // The rfind call with position 0 tests whether the outcome starts with "ok ". Anything else is
    // reduced to "refused", so the table does not depend on the wording of errors; the full
    // outcome is still printed when a case fails.
    EXPECT_EQ(outcome.rfind("ok ", 0) == 0 ? outcome : "refused", c.outcome) << c.text << ": " << outcome;
  }
}

}  // namespace
}  // namespace qmd::docx::comments_reader_test
