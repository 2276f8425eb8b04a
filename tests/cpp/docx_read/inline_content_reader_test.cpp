/*
 * Checks how the children of a w:p become inline content by comparing the compact JSON of the
 * items, or an error's display text, with a literal string. Reader wraps the fragment in a
 * paragraph, reads it with its own budget, limits and relationships, and prints the outcome; most
 * tests pass it a table of cases through expect_all. Tests of nested results look into the
 * returned items instead. The last two tests feed such items to the plain-text and
 * template-variable functions. Tests that change the limits do so on the Reader, before the read
 * they are meant for.
 */
#include "docx_read/part_tree.hpp"
#include "docx_read/inline_content_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "opc/package_error.hpp"
#include "docx_read/paragraph_text.hpp"
#include "support/xml_fixture.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_model/theme_json.hpp"

namespace qmd::docx::inline_content_reader_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

// A fragment and what it should give. In the plain-text test the json field holds the expected
// plain text instead of JSON.
struct Case {
  std::string xml;  // the children of a w:p
  std::string json;
};

// Holds what a read needs for the length of one test. Reads made through the same Reader share its
// budget and relationships. limits has to stay declared before budget, because members are
// initialised in that order and the budget is built from it.
struct Reader {
  ParseLimits limits;
  ParseBudget budget{limits};
  RelationshipMap relationships;
  // The context points at members of this Reader, so it must not be used after the Reader is gone.
  // The part name given here is the one that shows up in the expected limit errors.
  InlineReadContext ctx() { return {&budget, "word/document.xml", &relationships, nullptr}; }

  InlineResult read(const std::string& children, uint64_t depth = 0) {
    // The children go inside a w:p, which itself counts as paragraph 0 when ordinals are recorded.
    // depth is the nesting level at which the paragraph is taken to start.
    const XmlElement& p = read_fixture("<w:p>" + children + "</w:p>");
    return read_inline_content(p, ctx(), depth, false);
  }
  // The compact JSON of the items, or the error's display text.
  std::string json(const std::string& children, uint64_t depth = 0) {
    // An error becomes text here, so a case can expect a failure in the same way as a result.
    auto r = read(children, depth);
    return r.ok() ? json::to_json_text(*r) : package_error_display(r.error());
  }
};

// A failed case prints its XML and the remaining ones still run.
void expect_all(Reader& reader, std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(reader.json(c.xml), c.json) << c.xml;
}

// The smallest run with text. It and its JSON are used where a test is about what surrounds a run
// and not the run itself.
constexpr const char* kRunA = R"(<w:r><w:t>a</w:t></w:r>)";
constexpr const char* kRunAJson = R"({"type":"run","content":[{"type":"text","text":"a"}]})";

// The text is not escaped for JSON, so it must be free of quotes, backslashes and control
// characters.
std::string run_json(const std::string& text) {
  return R"({"type":"run","content":[{"type":"text","text":")" + text + R"("}]})";
}

// The type is pasted as given, which lets a test write a misspelt one such as "Begin".
std::string field_run(const char* type) {
  return std::string(R"(<w:r><w:fldChar w:fldCharType=")") + type + R"("/></w:r>)";
}

// Field code text in a run of its own; the spaces around it are kept in the items and matter for
// the expected JSON.
std::string instr_run(const std::string& text) { return "<w:r><w:instrText>" + text + "</w:instrText></w:r>"; }
std::string text_run(const std::string& text) { return "<w:r><w:t>" + text + "</w:t></w:r>"; }

// Sorts the elements that are not content into three groups. customXml and smartTag vanish and
// their runs come out in place; unknown elements under w, w14 and mc are dropped; elements with
// another prefix or with none are kept as raw XML, with quotes escaped by the JSON.
TEST(InlineContentReader, EmptyWrappersSkippedAndRaw) {
  Reader r;
  expect_all(r, {
      {"", "[]"},
      {std::string("<w:customXml><w:smartTag>") + kRunA + "</w:smartTag></w:customXml>" + kRunA,
       std::string("[") + kRunAJson + "," + kRunAJson + "]"},
      {R"(<w:pPr/><w:proofErr/><w:permStart/><w:permEnd/><w:unknown/><w14:x/><mc:AlternateContent/>)", "[]"},
      {R"(<x:foreign a="1"><x:i/></x:foreign><plain/>)",
       R"([{"type":"rawXml","xml":"<x:foreign a=\"1\"><x:i/></x:foreign>"},{"type":"rawXml","xml":"<plain/>"}])"},
  });
}

TEST(InlineContentReader, RawXmlCarriesParagraphOrdinalWhenRecorded) {
  Reader r;
  // The option is set on the budget directly, where package tests set it on the request. Raw XML
  // gets an ordinal if it holds a paragraph, so y:z has none.
  r.budget.record_source_ordinals = true;
  // The fixture's own w:p is ordinal 0; the nested one inside the foreign element is 1.
  EXPECT_EQ(r.json("<x:box><w:p/></x:box><y:z/>"),
            R"([{"type":"rawXml","xml":"<x:box><w:p/></x:box>","sourceOrdinal":1},{"type":"rawXml","xml":"<y:z/>"}])");
}

// Offsets count the text before the mark. In the first case "ab" gives 2, the run with a tab and a
// break adds 1 in all, and "c" makes it 4. Bookmarks hold the offset in a position object, comment
// ranges hold it directly, and move ranges have none. Missing or unreadable ids become 0, a
// missing name becomes empty, and the unreadable colLast is left out.
TEST(InlineContentReader, BookmarksRangesAndOffsets) {
  Reader r;
  expect_all(r, {
      {text_run("ab") + "<w:r><w:tab/><w:br/></w:r>" + text_run("c") +
           R"(<w:bookmarkStart w:id="3" w:name="here" w:colFirst="0" w:colLast="x"/><w:bookmarkEnd w:id="3"/>)",
       "[" + run_json("ab") + R"(,{"type":"run","content":[{"type":"tab"},{"type":"break"}]},)" + run_json("c") +
           R"(,{"type":"bookmarkStart","id":3.0,"name":"here","colFirst":0.0,"position":{"offset":4.0}},)"
           R"({"type":"bookmarkEnd","id":3.0,"position":{"offset":4.0}}])"},
      // A character above U+FFFF counts two.
      {text_run("\xF0\x9F\x98\x80") + R"(<w:commentRangeStart w:id="1"/><w:bookmarkStart/>)",
       "[" + run_json("\xF0\x9F\x98\x80") +
           R"(,{"type":"commentRangeStart","id":1.0,"offset":2.0},{"type":"bookmarkStart","id":0.0,"name":"","position":{"offset":2.0}}])"},
      {R"(<w:moveFromRangeStart w:id="5" w:name="m"/><w:moveToRangeStart/><w:moveFromRangeEnd w:id="5"/><w:moveToRangeEnd/><w:commentRangeEnd w:id="x"/>)",
       R"([{"type":"moveFromRangeStart","id":5.0,"name":"m"},{"type":"moveToRangeStart","id":0.0,"name":""},)"
       R"({"type":"moveFromRangeEnd","id":5.0},{"type":"moveToRangeEnd","id":0.0},{"type":"commentRangeEnd","id":0.0,"offset":0.0}])"},
      // Tracked content moves the offset by its runs.
      {"<w:ins>" + text_run("xyz") + "</w:ins><w:commentRangeEnd/>",
       R"([{"type":"insertion","info":{"id":0.0,"author":"Unknown"},"content":[)" + run_json("xyz") +
           R"(]},{"type":"commentRangeEnd","id":0.0,"offset":3.0}])"},
  });
}

// The author is trimmed, and becomes "Unknown" when missing; a negative id becomes 0 and a missing
// date is left out. Inside a deletion, delText and delInstrText turn into text and instrText, but
// a hyperlink in it is read as usual, so its run comes out empty. The nested insertion, and the
// bookmark and simple field in the moved text, are dropped.
TEST(InlineContentReader, TrackedChanges) {
  Reader r;
  expect_all(r, {
      {R"(<w:del w:id="7" w:author=" Ann " w:date="2024-05-01T10:00:00Z"><w:r><w:delText>gone</w:delText><w:delInstrText>PAGE</w:delInstrText></w:r>)"
       R"(<w:ins><w:r><w:t>nested</w:t></w:r></w:ins><w:hyperlink w:anchor="a"><w:r><w:delText>kept?</w:delText></w:r></w:hyperlink></w:del>)",
       R"([{"type":"deletion","info":{"id":7.0,"author":"Ann","date":"2024-05-01T10:00:00Z"},"content":[)"
       R"({"type":"run","content":[{"type":"text","text":"gone"},{"type":"instrText","text":"PAGE"}]},)"
       R"({"type":"hyperlink","href":"#a","anchor":"a","children":[{"type":"run","content":[]}]}]}])"},
      {R"(<w:moveFrom w:id="-1">)" + text_run("m") + R"(</w:moveFrom><w:moveTo w:author="B">)" + text_run("m") +
           R"(<w:bookmarkStart/><w:fldSimple w:instr="PAGE"/></w:moveTo>)",
       R"([{"type":"moveFrom","info":{"id":0.0,"author":"Unknown"},"content":[)" + run_json("m") +
           R"(]},{"type":"moveTo","info":{"id":0.0,"author":"B"},"content":[)" + run_json("m") + "]}]"},
      // Deleted text outside a deletion is not text.
      {"<w:r><w:delText>x</w:delText></w:r>", R"([{"type":"run","content":[]}])"},
  });
}

// A control without sdtContent gives no item. One with content keeps its runs and nested controls,
// while the bookmark, the insertion and the foreign element inside it are dropped. The properties
// are kept twice, as parsed fields and as raw XML, and the type is richText when nothing names
// another.
TEST(InlineContentReader, ContentControls) {
  Reader r;
  expect_all(r, {
      {R"(<w:sdt><w:sdtPr><w:alias w:val="Name"/><w:text/></w:sdtPr></w:sdt>)", "[]"},
      {std::string(R"(<w:sdt><w:sdtPr><w:tag w:val="t"/></w:sdtPr><w:sdtEndPr><w:rPr/></w:sdtEndPr><w:sdtContent>)") +
           kRunA + R"(<w:bookmarkStart/><w:ins>)" + kRunA + R"(</w:ins><x:raw/></w:sdtContent></w:sdt>)",
       R"([{"type":"inlineSdt","properties":{"sdtType":"richText","tag":"t","rawPropertiesXml":"<w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr>",)"
       R"("rawEndPropertiesXml":"<w:sdtEndPr><w:rPr/></w:sdtEndPr>"},"content":[)" + std::string(kRunAJson) + "]}]"},
      {std::string("<w:sdt><w:sdtContent><w:sdt><w:sdtContent>") + kRunA + "</w:sdtContent></w:sdt></w:sdtContent></w:sdt>",
       R"([{"type":"inlineSdt","properties":{"sdtType":"richText"},"content":[{"type":"inlineSdt","properties":{"sdtType":"richText"},"content":[)" +
           std::string(kRunAJson) + "]}]}]"},
  });
}

// oMathPara gives a block equation and a lone oMath an inline one. The plain text joins the direct
// text of the m:t elements: "x", then "=" and "1" around the nested element, whose "no" is
// skipped, which makes "x=1". An equation without text has no plainText key.
TEST(InlineContentReader, MathEquations) {
  Reader r;
  expect_all(r, {
      {R"(<m:oMathPara><m:oMath><m:r><m:t>x</m:t></m:r><m:r><m:t>=<m:x>no</m:x>1</m:t></m:r></m:oMath></m:oMathPara>)",
       R"([{"type":"mathEquation","display":"block","ommlXml":"<m:oMathPara><m:oMath><m:r><m:t>x</m:t></m:r><m:r><m:t>=<m:x>no</m:x>1</m:t></m:r></m:oMath></m:oMathPara>","plainText":"x=1"}])"},
      {"<m:oMath/>", R"([{"type":"mathEquation","display":"inline","ommlXml":"<m:oMath/>"}])"},
  });
}

// Runs between begin and end are gathered into one item. The instruction is trimmed, and its first
// word in capitals becomes the field type, so "ref x" gives REF, while an empty instruction gives
// UNKNOWN.
TEST(InlineContentReader, ComplexFields) {
  Reader r;
  const std::string page_field =
      field_run("begin") + instr_run(" PAGE ") + field_run("separate") + text_run("3") + field_run("end");
  // Code and result each appear three times: as flat run lists, in the structured lists, and in
  // the field tree. The instruction is trimmed, but the instrText item keeps the spaces of " PAGE
  // ".
  const std::string page_json =
      R"({"type":"complexField","instruction":"PAGE","fieldType":"PAGE","fieldCode":[{"type":"run","content":[{"type":"instrText","text":" PAGE "}]}],)"
      R"("fieldResult":[)" + run_json("3") + R"(],"structuredCode":{"inline":[{"type":"run","content":[{"type":"instrText","text":" PAGE "}]}]},)"
      R"("structuredResult":{"inline":[)" + run_json("3") + R"(]},"fieldTree":{"version":1.0,"code":{"inline":[{"type":"run","content":[{"type":"instrText","text":" PAGE "}]}]},)"
      R"("result":{"inline":[)" + run_json("3") + R"(]},"displayMode":"result"}})";
  // In the unterminated case the instruction sits in the same run as the begin mark. It still
  // reaches the instruction, but no run is added to fieldCode, and the structured keys are left
  // out because there is nothing to put in them.
  expect_all(r, {
      {page_field + text_run("after"), "[" + page_json + "," + run_json("after") + "]"},
      // Unterminated: closed at the end of the container, formatting from the begin run.
      {R"(<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType="begin" w:fldLock="1"/><w:instrText>ref x</w:instrText></w:r>)",
       R"([{"type":"complexField","instruction":"ref x","fieldType":"REF","fieldCode":[],"fieldResult":[],"formatting":{"bold":true},"fldLock":true,)"
       R"("fieldTree":{"version":1.0,"displayMode":"result"}}])"},
      // Orphan separate and end stay ordinary runs.
      {field_run("separate") + field_run("end"),
       R"([{"type":"run","content":[{"type":"fieldChar","charType":"separate"}]},{"type":"run","content":[{"type":"fieldChar","charType":"end"}]}])"},
      // A misspelt type neither opens nor closes a field.
      {field_run("Begin") + text_run("x"),
       R"([{"type":"run","content":[{"type":"fieldChar","charType":"Begin"}]},)" + run_json("x") + "]"},
      // Begin and end in one run: an empty field.
      {R"(<w:r><w:fldChar w:fldCharType="end"/><w:fldChar w:fldCharType="begin"/></w:r>)",
       R"([{"type":"complexField","instruction":"","fieldType":"UNKNOWN","fieldCode":[],"fieldResult":[],"fieldTree":{"version":1.0,"displayMode":"result"}}])"},
      // A bookmark inside a field goes to its structured content, without a position.
      {field_run("begin") + field_run("separate") + "<w:bookmarkStart w:id=\"1\"/>" + field_run("end"),
       R"([{"type":"complexField","instruction":"","fieldType":"UNKNOWN","fieldCode":[],"fieldResult":[],)"
       R"("structuredResult":{"inline":[{"type":"bookmarkStart","id":1.0,"name":""}]},)"
       R"("fieldTree":{"version":1.0,"result":{"inline":[{"type":"bookmarkStart","id":1.0,"name":""}]},"displayMode":"result"}}])"},
  });
}

// A PAGE field in the result of an IF field. The inner field must show up as a node in the outer
// one's structured result and as a child of its tree, not as a second item beside it.
TEST(InlineContentReader, NestedComplexFields) {
  Reader r;
  const std::string xml = field_run("begin") + instr_run("IF") + field_run("separate") + field_run("begin") +
                          instr_run("PAGE") + field_run("separate") + text_run("2") + field_run("end") +
                          field_run("end");
  auto items = r.read(xml);
  ASSERT_TRUE(items.ok());
  ASSERT_EQ(items->size(), 1u);
  // Three layers are unwrapped: the item is an inline node, the node is a boxed field, and the
  // star opens the box. A wrong kind throws and fails the test.
  const auto& outer = *std::get<Boxed<ComplexField>>(std::get<InlineNode>((*items)[0]));
  EXPECT_EQ(outer.field_type, "IF");
  EXPECT_TRUE(outer.field_result.empty());  // the inner result is not flattened into the outer
  ASSERT_TRUE(outer.structured_result && outer.structured_result->inline_nodes);
  ASSERT_EQ(outer.structured_result->inline_nodes->size(), 1u);
  const auto& inner = *std::get<Boxed<ComplexField>>((*outer.structured_result->inline_nodes)[0]);
  EXPECT_EQ(inner.field_type, "PAGE");
  ASSERT_TRUE(outer.field_tree->children);
  ASSERT_EQ(outer.field_tree->children->size(), 1u);
  // The outer tree holds an equal copy of the inner field's tree, and it is this copying at each
  // level that makes deep nesting expensive.
  EXPECT_EQ((*outer.field_tree->children)[0], *inner.field_tree);
  // Plain text is taken from the flat result, which is empty for the outer field, so the inner
  // field's "2" does not appear.
  EXPECT_EQ(paragraph_plain_text(*items), "");
}

// Fields that are open at once are bounded in two ways, by their number and by the growth of the
// copied content, and both report fieldDepth.
TEST(InlineContentReader, FieldDepthLimits) {
  Reader r;
  const std::string too_deep = "resource limit fieldDepth exceeded in word/document.xml";
  std::string nested;
  // The fields are left open on purpose. They are all closed at the end of the paragraph, and the
  // five inner ones end up inside the outermost, so a single item remains.
  for (int i = 0; i < 6; ++i) nested += field_run("begin") + instr_run("IF") + field_run("separate") + text_run("x");
  auto six = r.read(nested);
  ASSERT_TRUE(six.ok());
  EXPECT_EQ(six->size(), 1u);
  // The 33rd field open at once fails as soon as it begins.
  std::string open;
  // One more than the 32 that may be open. There is no text in them, so the growth of copies plays
  // no part in this failure.
  for (int i = 0; i < 33; ++i) open += field_run("begin");
  EXPECT_EQ(r.json(open), too_deep);
  // Fields one after another are not nested.
  std::string sequence;
  // Each field closes before the next begins, so the number open at once stays at 1 and all
  // hundred come out as separate items.
  for (int i = 0; i < 100; ++i) sequence += field_run("begin") + field_run("end");
  EXPECT_EQ(r.read(sequence)->size(), 100u);
  // Each level copies the fields inside it into its structured content and its tree, so the
  // size grows geometrically with nesting; well before 32 levels the read fails instead of
  // exhausting memory.
  std::string deep;
  // Exactly 32 levels, which the count alone would allow; the text at each level is what makes the
  // copies grow until the read fails.
  for (int i = 0; i < 32; ++i) deep += field_run("begin") + field_run("separate") + text_run("x");
  EXPECT_EQ(r.json(deep), too_deep);
  std::string simple = text_run("x");
  // Wraps the previous text in a further simple field forty times and adds a "y" at each level, so
  // simple fields are bounded in the same way as complex ones.
  for (int i = 0; i < 40; ++i) simple = "<w:fldSimple>" + simple + text_run("y") + "</w:fldSimple>";
  // Raised so that the forty wrappers do not run into the nesting limit first, which would give a
  // different error.
  r.limits.nesting_depth = 200;
  EXPECT_EQ(r.json(simple), too_deep);
}

// The instruction is kept with its spaces, unlike that of a complex field, while the type is still
// the first word in capitals. A flag that is off, such as fldLock="false", is left out. A field
// without content has no structured result and no tree, and a bookmark inside a field is dropped
// from all of them.
TEST(InlineContentReader, SimpleFields) {
  Reader r;
  expect_all(r, {
      {R"(<w:fldSimple w:instr=" page \* MERGEFORMAT " w:fldLock="false" w:dirty="true"/>)",
       R"([{"type":"simpleField","instruction":" page \\* MERGEFORMAT ","fieldType":"PAGE","content":[],"dirty":true}])"},
      {std::string(R"(<w:fldSimple w:instr="AUTHOR" w:fldLock="1">)") + kRunA + R"(<w:bookmarkStart/></w:fldSimple>)",
       R"([{"type":"simpleField","instruction":"AUTHOR","fieldType":"AUTHOR","content":[)" + std::string(kRunAJson) +
           R"(],"fldLock":true,"structuredResult":{"inline":[)" + kRunAJson + R"(]},"fieldTree":{"version":1.0,"result":{"inline":[)" +
           kRunAJson + "]}}}]"},
  });
}

TEST(InlineContentReader, Hyperlinks) {
  Reader r;
  // The first element spells out std::pair so that the type of the list can be deduced. A
  // javascript target gives no href, whatever its capitals or leading blanks, and neither does a
  // file, empty or blank one. "a b:c" is kept, since text with a space before the colon is no
  // scheme.
  for (auto [id, target] : {std::pair{"https", "https://example.com/a"}, {"js", "JAVASCRIPT:alert(1)"},
                            {"blank", " \tjavascript:alert(1)"}, {"rel", "docs/a.html"}, {"hash", "#top"},
                            {"space", "a b:c"}, {"file", "file:///etc/passwd"}, {"mail", "MailTo:x@y"},
                            {"empty", ""}, {"ws", " \t"}})
    r.relationships.put(Relationship{id, "t", target, std::nullopt});
  // attrs is the complete attribute text; the content is one fixed run, so the cases differ in
  // nothing but the link's own keys.
  auto link = [](const std::string& attrs) { return "<w:hyperlink " + attrs + ">" + std::string(kRunA) + "</w:hyperlink>"; };
  // keys must end with a comma, or be empty, because "children" follows directly.
  auto out = [](const std::string& keys) {
    return R"([{"type":"hyperlink",)" + keys + R"("children":[)" + std::string(kRunAJson) + "]}]";
  };
  // The rId is kept even when no href results or the id is unknown. With the file target the href
  // comes from the anchor, and an empty anchor counts as none. history takes "1" and "0", and
  // "True" is ignored. structuredChildren appears once a child needs more than runs and marks,
  // such as a simple field, an equation or a nested link; the insertion is dropped from both
  // lists.
  expect_all(r, {
      {link(R"(r:id="https")"), out(R"("rId":"https","href":"https://example.com/a",)")},
      {link(R"(r:id="js")"), out(R"("rId":"js",)")},
      {link(R"(r:id="blank")"), out(R"("rId":"blank",)")},
      {link(R"(r:id="rel")"), out(R"("rId":"rel","href":"docs/a.html",)")},
      {link(R"(r:id="hash")"), out(R"("rId":"hash","href":"#top",)")},
      {link(R"(r:id="space")"), out(R"("rId":"space","href":"a b:c",)")},
      {link(R"(r:id="mail")"), out(R"("rId":"mail","href":"MailTo:x@y",)")},
      {link(R"(r:id="empty")"), out(R"("rId":"empty",)")},
      {link(R"(r:id="ws")"), out(R"("rId":"ws",)")},
      {link(R"(r:id="missing")"), out(R"("rId":"missing",)")},
      {link(R"(r:id="file" w:anchor="sec")"), out(R"("rId":"file","href":"#sec","anchor":"sec",)")},
      {link(R"(w:anchor="" w:tooltip="tip" w:tgtFrame="_blank" w:history="1" w:docLocation="loc")"),
       out(R"("tooltip":"tip","target":"_blank","history":true,"docLocation":"loc",)")},
      {link(R"(w:history="True")"), out("")},
      {link(R"(w:history="0")"), out(R"("history":false,)")},
      {std::string("<w:hyperlink>") + kRunA + R"(<w:bookmarkStart w:id="2"/><w:fldSimple w:instr="PAGE"/><m:oMath/><w:hyperlink/><w:ins/></w:hyperlink>)",
       R"([{"type":"hyperlink","children":[)" + std::string(kRunAJson) + R"(,{"type":"bookmarkStart","id":2.0,"name":""}],)"
       R"("structuredChildren":[)" + kRunAJson + R"(,{"type":"bookmarkStart","id":2.0,"name":""},)"
       R"({"type":"simpleField","instruction":"PAGE","fieldType":"PAGE","content":[]},{"type":"mathEquation","display":"inline","ommlXml":"<m:oMath/>"}]}])"},
      // A hyperlink inside a hyperlink gives its content to the outer one, without its target.
      {std::string(R"(<w:hyperlink w:anchor="a">)") + kRunA + R"(<w:hyperlink w:anchor="b">)" + kRunA +
           R"(<w:hyperlink/><w:bookmarkStart w:id="3"/></w:hyperlink></w:hyperlink>)",
       R"([{"type":"hyperlink","href":"#a","anchor":"a","children":[)" + std::string(kRunAJson) + "," + kRunAJson +
           R"(,{"type":"bookmarkStart","id":3.0,"name":""}],"structuredChildren":[)" + kRunAJson + "," + kRunAJson +
           R"(,{"type":"bookmarkStart","id":3.0,"name":""}]}])"},
  });
  // Runs inside a hyperlink keep their field characters: they are not fed to field assembly.
  EXPECT_EQ(r.json("<w:hyperlink>" + field_run("begin") + "</w:hyperlink>"),
            R"([{"type":"hyperlink","children":[{"type":"run","content":[{"type":"fieldChar","charType":"begin"}]}]}])");
  // A hyperlink inside an open field adds its runs to the field's result.
  auto items = r.read(field_run("begin") + field_run("separate") + link("") + field_run("end"));
  ASSERT_TRUE(items.ok());
  // The paragraph gives the field as its first item, with the hyperlink inside it.
  const auto& field = *std::get<Boxed<ComplexField>>(std::get<InlineNode>((*items)[0]));
  ASSERT_EQ(field.field_result.size(), 1u);
  // The flat result holds the bare run: the link around it is not part of this list.
  EXPECT_EQ(json::to_json_text(field.field_result[0]), kRunAJson);
}

// Simple fields inside a hyperlink are subject to both limits, and the test sets nesting_depth so
// that one or the other is met first.
TEST(InlineContentReader, HyperlinkSimpleFieldChains) {
  Reader r;
  // Opens the given number of simple fields, one inside the other, and closes them again, with no
  // text in them.
  auto chain = [](int levels) {
    std::string xml;
    for (int i = 0; i < levels; ++i) xml += "<w:fldSimple>";
    for (int i = 0; i < levels; ++i) xml += "</w:fldSimple>";
    return "<w:hyperlink>" + xml + "</w:hyperlink>";
  };
  // High enough for 34 levels, so the failure of the longer chain comes from the field limit.
  r.limits.nesting_depth = 200;
  EXPECT_TRUE(r.read(chain(8)).ok());
  EXPECT_EQ(r.json(chain(34)), "resource limit fieldDepth exceeded in word/document.xml");
  // Now the nesting limit is the lower one: 12 levels pass 10 well before they reach the field
  // limit.
  r.limits.nesting_depth = 10;
  EXPECT_EQ(r.json(chain(12)), "resource limit nestingDepth exceeded in word/document.xml");
}

// A level equal to the limit is allowed and one above it is not. With a limit of 2, starting at 3
// fails even for an empty paragraph, and an insertion adds a level, so it fails from 2 but is read
// from 1.
TEST(InlineContentReader, NestingDepth) {
  Reader r;
  r.limits.nesting_depth = 2;
  EXPECT_EQ(r.json("", 3), "resource limit nestingDepth exceeded in word/document.xml");
  EXPECT_EQ(r.json("", 2), "[]");
  EXPECT_EQ(r.json("<w:ins/>", 2), "resource limit nestingDepth exceeded in word/document.xml");
  EXPECT_EQ(r.json("<w:ins/>", 1), R"([{"type":"insertion","info":{"id":0.0,"author":"Unknown"},"content":[]}])");
  // A raised limit stops at the fixed ceiling.
  r.limits.nesting_depth = UINT64_MAX;
  std::string deep;
  // The loop includes the ceiling itself and so builds one level more than it allows. The limit
  // set above is the largest possible, so it is the ceiling that stops the read.
  for (uint64_t i = 0; i <= kNestingDepthCeiling; ++i) deep += "<w:sdt><w:sdtContent>";
  for (uint64_t i = 0; i <= kNestingDepthCeiling; ++i) deep += "</w:sdtContent></w:sdt>";
  ParseLimits xml_limits;
  // Each control is two nested elements, so the XML needs a depth limit of its own that is high
  // enough; otherwise parsing would fail before the inline reader is reached.
  xml_limits.xml_depth = 10000;
  ParseBudget xml_budget(xml_limits);
  auto parsed = parse_part_tree("<w:p>" + deep + "</w:p>", "p", xml_budget);
  ASSERT_TRUE(parsed.ok());
  // The element belongs to the parsed tree, which has to stay alive during the read. Depth and
  // budget are those of the Reader, not of the XML parse.
  auto result = read_inline_content(parsed->front(), r.ctx(), 0, false);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(package_error_display(result.error()), "resource limit nestingDepth exceeded in word/document.xml");
}

// The drawing must stand between the two texts of its run, so that the order of the content is
// kept. A drawing without a picture gives an empty rId and zero sizes.
TEST(InlineContentReader, DrawingsTakeThePlaceOfTheirPlaceholders) {
  Reader r;
  // A bare wrapper is a picture without data; an empty w:pict gives nothing.
  EXPECT_EQ(r.json("<w:r><w:t>a</w:t><w:drawing><wp:inline/></w:drawing><w:pict/><w:t>b</w:t></w:r>"),
            R"([{"type":"run","content":[{"type":"text","text":"a"},{"type":"drawing","image":{"type":"image","rId":"",)"
            R"("size":{"width":0.0,"height":0.0},"wrap":{"type":"inline"}}},{"type":"text","text":"b"}]}])");
}

TEST(ParagraphPlainText, OverInlineContent) {
  Reader r;
  // A page break gives a form feed, and the other breaks a newline. Text in hyperlinks, simple
  // fields and complex field results counts, but a tab inside a hyperlink does not. Insertions,
  // content controls, equations, symbols and field codes add nothing.
  const Case cases[] = {
      {text_run("A") + "<w:r><w:tab/></w:r>" + text_run("B") + R"(<w:r><w:br w:type="page"/></w:r>)" + text_run("C") +
           R"(<w:r><w:br w:type="textWrapping"/><w:cr/><w:br/></w:r>)",
       "A\tB\fC\n\n\n"},
      {"<w:hyperlink>" + text_run("h") + "<w:r><w:tab/></w:r></w:hyperlink>" + R"(<w:fldSimple w:instr="X">)" + text_run("s") +
           "</w:fldSimple>" + field_run("begin") + instr_run("code") + field_run("separate") + text_run("r") + field_run("end"),
       "hsr"},
      {"<w:ins>" + text_run("i") + "</w:ins><w:sdt><w:sdtContent>" + text_run("c") + "</w:sdtContent></w:sdt><m:oMath><m:t>m</m:t></m:oMath>",
       ""},
      {R"(<w:r><w:sym w:char="F0E8"/><w:instrText>x</w:instrText><w:noBreakHyphen/></w:r>)", ""},
      // Marks, ranges, deleted and moved text and foreign markup add nothing between the runs.
      {text_run("a") + R"(<w:bookmarkStart w:id="1"/><w:commentRangeStart w:id="2"/><w:del>)" + text_run("d") +
           R"(</w:del><w:moveFrom>)" + text_run("m") + R"(</w:moveFrom><w:moveToRangeStart/><x:raw>r</x:raw>)" +
           R"(<w:bookmarkEnd w:id="1"/><w:hyperlink><w:bookmarkStart/>)" + text_run("b") + "</w:hyperlink>",
       "ab"},
  };
  for (const Case& c : cases) {
    auto items = r.read(c.xml);
    ASSERT_TRUE(items.ok()) << c.xml;
    // The json field is compared as plain text here.
    EXPECT_EQ(paragraph_plain_text(*items), c.json) << c.xml;
  }
}

// Names are listed once, in order of first appearance, and are found even when a name is split
// over two runs. Text that the plain-text function leaves out, such as the insertion and the field
// code, gives no names, and the block content control is skipped altogether.
TEST(TemplateVariables, AcrossRunsTablesAndSkippedBlocks) {
  Reader r;
  // Reads a fragment into a Paragraph. It uses EXPECT because an ASSERT cannot be used in a
  // function that returns a value.
  auto paragraph = [&](const std::string& xml) {
    Paragraph p;
    auto items = r.read(xml);
    EXPECT_TRUE(items.ok());
    p.content = std::move(*items);
    return p;
  };
  // A table for the cell of another table, to show that nested tables are searched.
  Table inner;
  inner.rows.push_back(TableRow{});
  inner.rows[0].cells.push_back(TableCell{});
  inner.rows[0].cells[0].content.push_back(paragraph(text_run("{deep}")));
  Table table;
  table.rows.push_back(TableRow{});
  table.rows[0].cells.push_back(TableCell{});
  // The inner table stands before the paragraph in the cell, which is why "deep" is expected ahead
  // of "cell".
  table.rows[0].cells[0].content = {BlockContent(inner), BlockContent(paragraph(text_run("{cell}")))};
  BlockSdt control;
  control.content.push_back(paragraph(text_run("{hidden}")));
  const std::vector<BlockContent> body = {
      paragraph(text_run("{first") + text_run("_name} {x}")),
      BlockContent(control),
      paragraph("<w:hyperlink>" + text_run("{link}") + "</w:hyperlink><w:ins>" + text_run("{inserted}") + "</w:ins>" +
                field_run("begin") + instr_run("{code}") + field_run("separate") + text_run("{result}") + field_run("end")),
      BlockContent(table),
      paragraph(text_run("{x}")),
  };
  std::string names;
  // Each name is followed by a space, so the expected text ends with one.
  for (const std::string& n : collect_template_variables(body)) names += n + " ";
  // "first_name" is joined from two runs, and the "x" of the last paragraph is not listed again.
  // "hidden", "inserted" and "code" must be missing.
  EXPECT_EQ(names, "first_name x link result deep cell ");
  // Searching the table alone gives the same two names in the same order as the walk over the
  // body.
  EXPECT_EQ(table_template_variables(table), (std::vector<std::string>{"deep", "cell"}));
}

}  // namespace
}  // namespace qmd::docx::inline_content_reader_test
