// The exact markup of the content writers: runs with every content kind, fields, hyperlinks,
// bookmarks, content controls, paragraphs with their identities, tracked changes and comment
// references, tables with their grids, block controls and drawings; and the failures that end a
// call, whatever depth they come from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_write/body_block_writer.hpp"
#include "docx_write/drawing_writer.hpp"
#include "docx_write/inline_writers.hpp"
#include "docx_write/paragraph_writer.hpp"
#include "docx_write/run_writer.hpp"
#include "support/content_writer_fixtures.hpp"

namespace qmd::docx::content_writers_test {

namespace {

using testing::fresh_context;
using testing::from_json;
using testing::outcome;

// One case of an exact-match table. Both members are views, so the text they point at must outlive
// the comparison. String literals do, and a string built inside the table's own braces lives until
// the enclosing call ends.
struct Golden {
  // Parsed afresh for the case and printed when the comparison fails, so a failing row can be
  // found without a case number.
  std::string_view model;  // JSON form
  // The full expected text: the markup itself or, for a model the writer refuses, the error
  // message after "error: ".
  std::string_view written;
};

// The three helpers for runs, inline nodes and blocks share one shape: parse the JSON, write it
// with a new context, and flatten the result to one string. Since a failure becomes text too,
// success and failure cases can sit in the same table.
std::string run_written(std::string_view json) {
  // A new context for each call keeps generated ids and pending page breaks of one case from
  // reaching the next, so the cases can be reordered freely.
  SerializerContext ctx = fresh_context();
  return outcome(write_run(from_json<Run>(json), ctx));
}

std::string inline_written(std::string_view json) {
  SerializerContext ctx = fresh_context();
  return outcome(write_inline_node(from_json<InlineNode>(json), ctx));
}

// The paragraph fixtures leave out their "type".
std::string paragraph_written(std::string_view json) {
  SerializerContext ctx = fresh_context();
  // The fixture's opening brace is dropped and a new one with the type put before the rest:
  // {"content":[]} becomes {"type":"paragraph","content":[]}. The added text ends in a comma, so a
  // fixture needs at least one member; an empty object would leave a trailing comma.
  const std::string typed = R"({"type":"paragraph",)" + std::string(json.substr(1));
  std::string out = outcome(write_paragraph(from_json<Paragraph>(typed), ctx));
  // Whatever page break the paragraph announces has to be taken or withdrawn by the time the
  // writer returns. This runs for each paragraph fixture, so a leftover entry shows up even in
  // tests that are about something else.
  EXPECT_TRUE(ctx.pending_page_breaks.empty());
  return out;
}

// Takes a single block although the writer's name is plural; a table or block control brings its
// nested rows, cells and paragraphs through the same call.
std::string block_written(std::string_view json) {
  SerializerContext ctx = fresh_context();
  return outcome(write_body_blocks(from_json<BlockContent>(json), ctx));
}

// The writer is a template parameter so that plain functions and lambdas both fit. It must accept
// the JSON text and return something comparable with a string view.
template <class F>
void expect_goldens(const std::vector<Golden>& cases, F write) {
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, so one run shows the
  // whole extent of a change.
  for (const Golden& c : cases) EXPECT_EQ(write(c.model), c.written) << c.model;
}

// The first cases fix when text asks for its spaces to be kept: two spaces in a row, a space at
// either end, or the model's own preserveSpace flag. A tab between letters and single inner spaces
// do not ask for it, and empty text still writes an empty w:t. In the raw JSON, \t is an escape,
// while the expected ordinary literal holds a real tab character.
TEST(RunWriter, WritesEveryContentKind) {
  // Optional attributes follow narrow rules. Clear is written for a textWrapping break alone, and
  // not when it is "none" or empty; the break type is matched by case, so "Page" gives a bare
  // w:br. False flags are left out, but an empty font, char or charType is still written. Note ids
  // keep a fraction (2.5), a comment reference without an id loses the attribute, and
  // customMarkFollows and formData leave no trace.
  expect_goldens(
      {
          {R"({"type":"run","content":[]})", "<w:r></w:r>"},
          {R"({"type":"run","content":[{"type":"text","text":"a  b"}]})", R"(<w:r><w:t xml:space="preserve">a  b</w:t></w:r>)"},
          {R"({"type":"run","content":[{"type":"text","text":" lead"}]})", R"(<w:r><w:t xml:space="preserve"> lead</w:t></w:r>)"},
          {R"({"type":"run","content":[{"type":"text","text":"trail "}]})", R"(<w:r><w:t xml:space="preserve">trail </w:t></w:r>)"},
          {R"({"type":"run","content":[{"type":"text","text":"a\tb c d"}]})", "<w:r><w:t>a\tb c d</w:t></w:r>"},
          {R"({"type":"run","content":[{"type":"text","text":"x","preserveSpace":true}]})",
           R"(<w:r><w:t xml:space="preserve">x</w:t></w:r>)"},
          {R"({"type":"run","content":[{"type":"text","text":""}]})", "<w:r><w:t></w:t></w:r>"},
          {R"({"type":"run","content":[{"type":"text","text":"<&\"'>"}]})", "<w:r><w:t>&lt;&amp;&quot;&apos;&gt;</w:t></w:r>"},
          {R"({"type":"run","content":[{"type":"tab"},{"type":"softHyphen"},{"type":"noBreakHyphen"}]})",
           "<w:r><w:tab/><w:softHyphen/><w:noBreakHyphen/></w:r>"},
          {R"({"type":"run","content":[{"type":"break","breakType":"textWrapping","clear":"all"}]})",
           R"(<w:r><w:br w:type="textWrapping" w:clear="all"/></w:r>)"},
          {R"({"type":"run","content":[{"type":"break","breakType":"textWrapping","clear":"none"},)"
           R"({"type":"break","breakType":"textWrapping","clear":""}]})",
           R"(<w:r><w:br w:type="textWrapping"/><w:br w:type="textWrapping"/></w:r>)"},
          {R"({"type":"run","content":[{"type":"break","breakType":"page","clear":"all"},{"type":"break","breakType":"column"}]})",
           R"(<w:r><w:br w:type="page"/><w:br w:type="column"/></w:r>)"},
          {R"({"type":"run","content":[{"type":"break","breakType":"Page","clear":"all"},{"type":"break"}]})",
           "<w:r><w:br/><w:br/></w:r>"},
          {R"({"type":"run","content":[{"type":"symbol","font":"Wingdings","char":"F0FC"},{"type":"symbol","font":"","char":""}]})",
           R"(<w:r><w:sym w:font="Wingdings" w:char="F0FC"/><w:sym w:font="" w:char=""/></w:r>)"},
          {R"({"type":"run","content":[{"type":"footnoteRef","id":2,"customMarkFollows":true},{"type":"endnoteRef","id":2.5}]})",
           R"(<w:r><w:footnoteReference w:id="2"/><w:endnoteReference w:id="2.5"/></w:r>)"},
          {R"({"type":"run","content":[{"type":"footnoteRefMark"},{"type":"endnoteRefMark"},{"type":"separator"},)"
           R"({"type":"continuationSeparator"}]})",
           "<w:r><w:footnoteRef/><w:endnoteRef/><w:separator/><w:continuationSeparator/></w:r>"},
          {R"({"type":"run","content":[{"type":"commentReference","id":4},{"type":"commentReference"}]})",
           R"(<w:r><w:commentReference w:id="4"/><w:commentReference/></w:r>)"},
          {R"({"type":"run","content":[{"type":"fieldChar","charType":"begin","fldLock":true,"dirty":true,)"
           R"("formData":{"name":"Check1","controlType":"checkBox"}}]})",
           R"(<w:r><w:fldChar w:fldCharType="begin" w:fldLock="true" w:dirty="true"/></w:r>)"},
          {R"({"type":"run","content":[{"type":"fieldChar","charType":"end","fldLock":false},{"type":"fieldChar","charType":""}]})",
           R"(<w:r><w:fldChar w:fldCharType="end"/><w:fldChar w:fldCharType=""/></w:r>)"},
          {R"({"type":"run","content":[{"type":"instrText","text":" PAGE "},{"type":"instrText","text":""}]})",
           R"(<w:r><w:instrText xml:space="preserve"> PAGE </w:instrText><w:instrText></w:instrText></w:r>)"},
          {R"({"type":"run","content":[{"type":"opaqueDrawing","kind":"pict","xml":"<w:pict xmlns:w=\"urn:w\"/>"}]})",
           R"(<w:r><w:pict xmlns:w="urn:w"/></w:r>)"},
          {R"({"type":"run","content":[{"type":"horizontalRule","rule":{"width":null,"widthPercent":null,"height":3,)"
           R"("alignment":"center","noShade":true,"color":"a0a0a0","xml":"<w:pict/>"}}]})",
           "<w:r><w:pict/></w:r>"},
          {R"({"type":"run","content":[{"type":"chart","chart":{"type":"chart","chartType":"bar","series":[],"plotGroups":[],)"
           R"("drawingXml":"<w:drawing><wp:inline/></w:drawing>"}}]})",
           "<w:r><w:drawing><wp:inline/></w:drawing></w:r>"},
      },
      run_written);
}

// A form feed splits the text, and each piece decides on its own whether to keep spaces: "a " ends
// in a space and gets the attribute, "b" does not.
TEST(RunWriter, WritesAFormFeedInTextAsAPageBreak) {
  // Empty pieces around form feeds write no w:t, so two breaks stand side by side in the second
  // case. That differs from a text item that is empty as a whole, which does write an empty w:t.
  expect_goldens(
      {
          {R"({"type":"run","content":[{"type":"text","text":"a \fb"}]})",
           R"(<w:r><w:t xml:space="preserve">a </w:t><w:br w:type="page"/><w:t>b</w:t></w:r>)"},
          {R"({"type":"run","content":[{"type":"text","text":"\f\fx\f"}]})",
           R"(<w:r><w:br w:type="page"/><w:br w:type="page"/><w:t>x</w:t><w:br w:type="page"/></w:r>)"},
      },
      run_written);
}

// The w:rPr element appears when there is formatting or a tracked change to hold. An empty
// formatting object alone would not call for it, but the change in the second case does. Changes
// come after the current properties, in model order, and one without previous formatting still
// holds an empty w:rPr.
TEST(RunWriter, WritesPropertiesWithTheirTrackedChanges) {
  // Tracked-change details are normalized on the way out: ids 2.5 and -1 both become 0 while 3
  // stays, a blank author becomes "Unknown", a date loses its surrounding blanks, and a date of
  // blanks alone is left out.
  expect_goldens(
      {
          {R"({"type":"run","formatting":{"bold":true},"content":[{"type":"tab"}]})", "<w:r><w:rPr><w:b/></w:rPr><w:tab/></w:r>"},
          // Formatting that writes nothing, and a change without previous formatting.
          {R"({"type":"run","formatting":{},"propertyChanges":[{"type":"runPropertyChange","info":{"id":3,"author":"Ann"}}],)"
           R"("content":[]})",
           R"(<w:r><w:rPr><w:rPrChange w:id="3" w:author="Ann"><w:rPr/></w:rPrChange></w:rPr></w:r>)"},
          {R"({"type":"run","formatting":{"italic":true},"propertyChanges":[{"type":"runPropertyChange",)"
           R"("info":{"id":2.5,"author":"  ","date":" 2024-01-02T00:00:00Z "},"previousFormatting":{"bold":true}},)"
           R"({"type":"runPropertyChange","info":{"id":-1,"author":"B","date":"  "}}],"content":[]})",
           R"(<w:r><w:rPr><w:i/><w:rPrChange w:id="0" w:author="Unknown" w:date="2024-01-02T00:00:00Z">)"
           R"(<w:rPr><w:b/></w:rPr></w:rPrChange><w:rPrChange w:id="0" w:author="B"><w:rPr/></w:rPrChange>)"
           R"(</w:rPr></w:r>)"},
      },
      run_written);
}

// Charts and stored drawings are copied from saved markup, not rebuilt from the model. With no
// usable markup the whole run has to fail, since leaving the item out would lose content without
// notice.
TEST(RunWriter, ChartsAndStoredDrawingsMustReplay) {
  // The tab ahead of the chart has been handled before the failure, yet the result is the error
  // alone: no partial run is handed back.
  EXPECT_EQ(run_written(R"({"type":"run","content":[{"type":"tab"},{"type":"chart","chart":{"type":"chart","chartType":"bar",)"
                        R"("series":[],"plotGroups":[]}}]})"),
            "error: canonical encoding failed: chart run carries no drawing to replay");
  // A chart's markup must have w:drawing as its root. The w:pict here is well formed and would
  // pass as an opaque drawing of kind "pict", so this case is about the root's name alone.
  EXPECT_EQ(run_written(R"({"type":"run","content":[{"type":"chart","chart":{"type":"chart","chartType":"bar","plotGroups":[],)"
                        R"("series":[],"drawingXml":"<w:pict/>"}}]})"),
            "error: canonical encoding failed: validated XML fragment expected w:drawing, found w:pict");
  // Empty markup counts as zero elements, which breaks the rule of exactly one. A horizontal rule
  // or a math equation with empty markup writes nothing instead.
  EXPECT_EQ(run_written(R"({"type":"run","content":[{"type":"opaqueDrawing","kind":"drawing","xml":""}]})"),
            "error: canonical encoding failed: replayed fragment must contain exactly one element");
  // A rule with no stored markup has nothing to write and is no failure.
  EXPECT_EQ(run_written(R"({"type":"run","content":[{"type":"horizontalRule","rule":{"width":null,"widthPercent":null,)"
                        R"("height":3,"alignment":"center","noShade":true,"color":"","xml":""}}]})"),
            "<w:r></w:r>");
}

// A complex field is written as a frame of runs: begin, instruction, separate, result, end. Lock
// and dirty flags go on the begin character only. A simple field is a single element with its
// content inside, and there a false lock is left out just as it is for field characters.
TEST(InlineWriters, WriteFields) {
  // In the third case the field is italic but its first result run is bold, and bold wins for all
  // the frame runs. Code runs replace the generated instruction run and keep their own formatting,
  // so the run holding X gets no italic. An empty instruction still writes its run. For structured
  // results the presence of "blocks" decides: even an empty list sends the writer back to the
  // result runs.
  expect_goldens(
      {
          {R"({"type":"simpleField","instruction":"PAGE","fieldType":"PAGE","content":[],"fldLock":true})",
           R"(<w:fldSimple w:instr="PAGE" w:fldLock="true"></w:fldSimple>)"},
          {R"({"type":"simpleField","instruction":"A \"q\"","fieldType":"A","fldLock":false,"dirty":true,)"
           R"("content":[{"type":"run","content":[{"type":"text","text":"3"}]}]})",
           R"(<w:fldSimple w:instr="A &quot;q&quot;" w:dirty="true"><w:r><w:t>3</w:t></w:r></w:fldSimple>)"},
          // Every frame run carries the first result run's properties.
          {R"({"type":"complexField","instruction":" PAGE ","fieldType":"PAGE","fieldCode":[],"fldLock":true,)"
           R"("formatting":{"italic":true},"fieldResult":[{"type":"run","formatting":{"bold":true},"content":[{"type":"text","text":"1"}]}]})",
           R"(<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType="begin" w:fldLock="true"/></w:r>)"
           R"(<w:r><w:rPr><w:b/></w:rPr><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r>)"
           R"(<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType="separate"/></w:r>)"
           R"(<w:r><w:rPr><w:b/></w:rPr><w:t>1</w:t></w:r>)"
           R"(<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType="end"/></w:r>)"},
          // Else the field's own; code runs stand for the instruction.
          {R"({"type":"complexField","instruction":"X","fieldType":"X","formatting":{"italic":true},)"
           R"("fieldCode":[{"type":"run","content":[{"type":"instrText","text":"X"}]}],"fieldResult":[]})",
           R"(<w:r><w:rPr><w:i/></w:rPr><w:fldChar w:fldCharType="begin"/></w:r>)"
           R"(<w:r><w:instrText>X</w:instrText></w:r>)"
           R"(<w:r><w:rPr><w:i/></w:rPr><w:fldChar w:fldCharType="separate"/></w:r>)"
           R"(<w:r><w:rPr><w:i/></w:rPr><w:fldChar w:fldCharType="end"/></w:r>)"},
          {R"({"type":"complexField","instruction":"","fieldType":"","fieldCode":[],"fieldResult":[]})",
           R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText></w:instrText></w:r>)"
           R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)"},
          // A structured inline result is written instead of the result runs, unless it has blocks.
          {R"({"type":"complexField","instruction":"R","fieldType":"R","fieldCode":[],)"
           R"("fieldResult":[{"type":"run","content":[{"type":"text","text":"runs"}]}],)"
           R"("structuredResult":{"inline":[{"type":"bookmarkStart","id":1,"name":"b"}]}})",
           R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>R</w:instrText></w:r>)"
           R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:bookmarkStart w:id="1" w:name="b"/>)"
           R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)"},
          {R"({"type":"complexField","instruction":"R","fieldType":"R","fieldCode":[],)"
           R"("fieldResult":[{"type":"run","content":[{"type":"text","text":"runs"}]}],)"
           R"("structuredResult":{"inline":[{"type":"bookmarkStart","id":1,"name":"b"}],"blocks":[]}})",
           R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>R</w:instrText></w:r>)"
           R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>runs</w:t></w:r>)"
           R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)"},
      },
      inline_written);
}

// A hyperlink with no attributes in the model is written as its bare children, without the
// wrapping element. An href is enough to keep the wrapper, but it is not written itself: the
// target is carried by the relationship id.
TEST(InlineWriters, WriteHyperlinksBookmarksEquationsAndRawXml) {
  // Presence, not truth, decides for some values: history false gives "0", and a bookmark's
  // colFirst of 0 is written. Bookmark ids keep their fraction. Equations are copied as stored
  // once the root proves to be m:oMath or m:oMathPara; empty equation markup gives an empty result
  // without an error.
  expect_goldens(
      {
          {R"({"type":"hyperlink","children":[{"type":"run","content":[{"type":"text","text":"bare"}]}]})",
           "<w:r><w:t>bare</w:t></w:r>"},
          {R"({"type":"hyperlink","anchor":"top","children":[]})", R"(<w:hyperlink w:anchor="top"></w:hyperlink>)"},
          {R"({"type":"hyperlink","href":"https://example.com","children":[]})", "<w:hyperlink></w:hyperlink>"},
          {R"({"type":"hyperlink","rId":"rId7","href":"h","anchor":"a","tooltip":"t<","target":"_blank",)"
           R"("history":false,"docLocation":"d","children":[{"type":"bookmarkStart","id":1,"name":"n"},)"
           R"({"type":"run","content":[{"type":"tab"}]},{"type":"bookmarkEnd","id":1}]})",
           R"(<w:hyperlink r:id="rId7" w:anchor="a" w:tooltip="t&lt;" w:tgtFrame="_blank" w:history="0" )"
           R"(w:docLocation="d"><w:bookmarkStart w:id="1" w:name="n"/><w:r><w:tab/></w:r><w:bookmarkEnd w:id="1"/>)"
           R"(</w:hyperlink>)"},
          // Only runs and bookmarks are written inside a hyperlink.
          {R"({"type":"hyperlink","history":true,"children":[{"type":"simpleField","instruction":"PAGE",)"
           R"("fieldType":"PAGE","content":[]},{"type":"inlineSdt","properties":{"sdtType":"richText"},"content":[]}]})",
           R"(<w:hyperlink w:history="1"></w:hyperlink>)"},
          {R"({"type":"bookmarkStart","id":7,"name":"","colFirst":0,"colLast":2})",
           R"(<w:bookmarkStart w:id="7" w:name="" w:colFirst="0" w:colLast="2"/>)"},
          {R"({"type":"bookmarkEnd","id":7.5})", R"(<w:bookmarkEnd w:id="7.5"/>)"},
          {R"({"type":"mathEquation","display":"inline","ommlXml":""})", ""},
          {R"({"type":"mathEquation","display":"inline","ommlXml":"<m:oMath><m:r/></m:oMath>"})",
           "<m:oMath><m:r/></m:oMath>"},
          {R"({"type":"mathEquation","display":"inline","ommlXml":"<m:r/>"})",
           "error: canonical encoding failed: validated math fragment expected m:oMath or m:oMathPara, found m:r"},
          {R"({"type":"rawXml","xml":"<w:customXml w:element=\"x\"/>"})", R"(<w:customXml w:element="x"/>)"},
      },
      inline_written);
}

// Common properties come first in a fixed order: alias, tag, id, lock, placeholder, showingPlcHdr.
// The element for the control's kind closes the list. Rich text has no such element, so its
// properties can be empty.
TEST(InlineWriters, WriteContentControlProperties) {
  // This writer takes no context and its result is compared directly, without outcome, so it needs
  // a lambda of its own instead of one of the shared helpers.
  const auto properties = [](std::string_view json) { return write_sdt_properties(from_json<SdtProperties>(json)); };
  // An empty alias or tag, the lock "unlocked" and a false placeholder flag count as unset. The id
  // is written as it is (-1.5), unlike a tracked change's id, which would turn into 0. Kinds with
  // missing details still write their element: a date without a format, a list without items, and
  // a checkbox without a state, which counts as unchecked.
  expect_goldens(
      {
          {R"({"sdtType":"richText"})", "<w:sdtPr></w:sdtPr>"},
          {R"({"sdtType":"richText","alias":"A","tag":"T","id":7,"lock":"sdtContentLocked",)"
           R"("placeholder":"DefaultPlaceholder","showingPlaceholder":true})",
           R"(<w:sdtPr><w:alias w:val="A"/><w:tag w:val="T"/><w:id w:val="7"/><w:lock w:val="sdtContentLocked"/>)"
           R"(<w:placeholder><w:docPart w:val="DefaultPlaceholder"/></w:placeholder><w:showingPlcHdr/></w:sdtPr>)"},
          {R"({"sdtType":"richText","alias":"","tag":"","id":-1.5,"lock":"unlocked","showingPlaceholder":false})",
           R"(<w:sdtPr><w:id w:val="-1.5"/></w:sdtPr>)"},
          {R"({"sdtType":"date","dateFormat":"d/M/yyyy"})",
           R"(<w:sdtPr><w:date><w:dateFormat w:val="d/M/yyyy"/></w:date></w:sdtPr>)"},
          {R"({"sdtType":"date"})", "<w:sdtPr><w:date/></w:sdtPr>"},
          {R"({"sdtType":"picture"})", "<w:sdtPr><w:picture/></w:sdtPr>"},
          {R"({"sdtType":"comboBox","listItems":[{"displayText":"One","value":"1"},{"displayText":"","value":""}]})",
           R"(<w:sdtPr><w:comboBox w:lastValue=""><w:listItem w:displayText="One" w:value="1"/>)"
           R"(<w:listItem w:displayText="" w:value=""/></w:comboBox></w:sdtPr>)"},
          {R"({"sdtType":"dropDownList"})", R"(<w:sdtPr><w:dropDownList w:lastValue=""/></w:sdtPr>)"},
          // The content control kind is "checkbox"; the form field's "checkBox" names no kind here.
          {R"({"sdtType":"checkbox","checked":true})",
           R"(<w:sdtPr><w14:checkbox><w14:checked w14:val="1"/><w14:checkedState w14:val="2612" w14:font="MS Gothic"/>)"
           R"(<w14:uncheckedState w14:val="2610" w14:font="MS Gothic"/></w14:checkbox></w:sdtPr>)"},
          {R"({"sdtType":"checkbox"})",
           R"(<w:sdtPr><w14:checkbox><w14:checked w14:val="0"/><w14:checkedState w14:val="2612" w14:font="MS Gothic"/>)"
           R"(<w14:uncheckedState w14:val="2610" w14:font="MS Gothic"/></w14:checkbox></w:sdtPr>)"},
          {R"({"sdtType":"checkBox","checked":true})", "<w:sdtPr></w:sdtPr>"},
          {R"({"sdtType":"plainText","multiLine":true})", R"(<w:sdtPr><w:text w:multiLine="1"/></w:sdtPr>)"},
          {R"({"sdtType":"plainText"})", R"(<w:sdtPr><w:text/></w:sdtPr>)"},
      },
      properties);
}

// Stored property markup takes the place of the typed properties: the second control says checked
// checkbox, yet only the stored w:id comes out. Without stored markup an inline control writes
// w:sdtPr even when it is empty, where a block control may leave it out.
TEST(InlineWriters, WriteInlineContentControls) {
  // The check on stored properties is strict in two ways. A single newline after the element
  // already breaks the rule of one subtree, and the root must fit its slot, so a w:sdtPr given as
  // end properties is refused.
  expect_goldens(
      {
          {R"({"type":"inlineSdt","properties":{"sdtType":"richText"},"content":[]})",
           "<w:sdt><w:sdtPr></w:sdtPr><w:sdtContent/></w:sdt>"},
          // Stored properties are checked as one w:sdtPr each and copied as they are.
          {R"({"type":"inlineSdt","properties":{"sdtType":"checkbox","checked":true,)"
           R"("rawPropertiesXml":"<w:sdtPr><w:id w:val=\"3\"/></w:sdtPr>","rawEndPropertiesXml":"<w:sdtEndPr/>"},)"
           R"("content":[{"type":"run","content":[{"type":"text","text":"x"}]}]})",
           R"(<w:sdt><w:sdtPr><w:id w:val="3"/></w:sdtPr><w:sdtEndPr/><w:sdtContent><w:r><w:t>x</w:t></w:r>)"
           R"(</w:sdtContent></w:sdt>)"},
          {R"({"type":"inlineSdt","properties":{"sdtType":"richText","rawPropertiesXml":"<w:sdtPr/>\n"},"content":[]})",
           "error: canonical encoding failed: validated XML fragment must contain exactly one subtree"},
          {R"({"type":"inlineSdt","properties":{"sdtType":"richText","rawEndPropertiesXml":"<w:sdtPr/>"},"content":[]})",
           "error: canonical encoding failed: validated XML fragment expected w:sdtEndPr, found w:sdtPr"},
      },
      inline_written);
}

// The ids need a prefix bound to the w14 namespace at this very element. The writer uses w14
// unless the paragraph's own attributes bind that prefix to something else; then it looks for
// another prefix the paragraph binds to the namespace, and failing that declares a new one. With
// no id to write, nothing is declared.
TEST(ParagraphWriter, ChoosesTheIdentityPrefix) {
  // Ids come before the extra attributes, which keep their order. In the fifth case w14 is taken
  // and w14p0 is already used by w14p0:x, so w14p1 is chosen; the higher w14p2 plays no part.
  // Where w14 means another namespace, a stored w14:paraId is a different attribute and stays
  // beside the new id. When a name repeats, the first value wins, so w:rsidR keeps its escaped
  // first value and 6 is dropped.
  expect_goldens(
      {
          {R"({"content":[]})", "<w:p></w:p>"},
          {R"({"paraId":"1A2B3C4D","textId":"77777777","content":[]})",
           R"(<w:p w14:paraId="1A2B3C4D" w14:textId="77777777"></w:p>)"},
          {R"({"paraId":"","textId":"","content":[]})", "<w:p></w:p>"},
          // w14 bound elsewhere by the paragraph itself: a fresh prefix, declared first.
          {R"({"paraId":"1A2B3C4D","extraAttributes":[{"name":"xmlns:w14","value":"urn:other"}],"content":[]})",
           "<w:p xmlns:w14p0=\"http://schemas.microsoft.com/office/word/2010/wordml\" w14p0:paraId=\"1A2B3C4D\" "
           "xmlns:w14=\"urn:other\"></w:p>"},
          {R"({"textId":"00000001","extraAttributes":[{"name":"xmlns:w14","value":"urn:other"},)"
           R"({"name":"w14p0:x","value":"1"},{"name":"xmlns:w14p2","value":"urn:p2"}],"content":[]})",
           "<w:p xmlns:w14p1=\"http://schemas.microsoft.com/office/word/2010/wordml\" w14p1:textId=\"00000001\" "
           "xmlns:w14=\"urn:other\" w14p0:x=\"1\" xmlns:w14p2=\"urn:p2\"></w:p>"},
          {R"({"extraAttributes":[{"name":"xmlns:w14","value":"urn:other"}],"content":[]})",
           R"(<w:p xmlns:w14="urn:other"></w:p>)"},
          // Another prefix bound to the w14 namespace (blanks around it) carries the ids undeclared.
          {R"({"paraId":"1A2B3C4D","extraAttributes":[{"name":"xmlns:w14","value":"urn:other"},)"
           R"({"name":"xmlns:v14","value":"  http://schemas.microsoft.com/office/word/2010/wordml "},)"
           R"({"name":"w14:paraId","value":"old"}],"content":[]})",
           "<w:p v14:paraId=\"1A2B3C4D\" xmlns:w14=\"urn:other\" "
           "xmlns:v14=\"  http://schemas.microsoft.com/office/word/2010/wordml \" w14:paraId=\"old\"></w:p>"},
          // Under w14 the stored identity attributes are not repeated; without an id they stay.
          {R"({"paraId":"1A2B3C4D","paraIdAttribute":"x14:paraId","extraAttributes":[{"name":"w:paraId","value":"a"},)"
           R"({"name":"w14:paraId","value":"b"},{"name":"x14:paraId","value":"c"},{"name":"w:rsidR","value":"00AB"}],"content":[]})",
           R"(<w:p w14:paraId="1A2B3C4D" w:rsidR="00AB"></w:p>)"},
          {R"({"extraAttributes":[{"name":"w:paraId","value":"a"},{"name":"w14:paraId","value":"b"}],"content":[]})",
           R"(<w:p w:paraId="a" w14:paraId="b"></w:p>)"},
          // Names no XML reader would take are left out; so is a repeat of a name already written.
          {R"({"textId":"00000002","extraAttributes":[{"name":"a b","value":"1"},{"name":"w\u00e9","value":"2"},)"
           R"({"name":"","value":"3"},{"name":"a:b:c","value":"4"},{"name":"w:rsidR","value":"<&>"},)"
           R"({"name":"w14:textId","value":"5"},{"name":"w:rsidR","value":"6"}],"content":[]})",
           R"(<w:p w14:textId="00000002" w:rsidR="&lt;&amp;&gt;"></w:p>)"},
      },
      paragraph_written);
}

// Inside a deletion or a move source, direct runs write their text as w:delText and their
// instructions as w:delInstrText. Runs within a hyperlink in the deletion keep w:t. Insertions and
// move targets leave the text elements alone.
TEST(ParagraphWriter, WritesTrackedChangesAndRanges) {
  // Ids follow two rules side by side. Tracked changes fall back to 0 for 3.5 and -1, while range
  // markers write theirs unchanged, such as -3.5. A range's name is written even when empty, and a
  // member the model does not know, here "extra", has no effect on the output.
  expect_goldens(
      {
          {R"({"content":[{"type":"insertion","info":{"id":3.5,"author":"  "},)"
           R"("content":[{"type":"run","content":[{"type":"text","text":"new"}]}]}]})",
           R"(<w:p><w:ins w:id="0" w:author="Unknown"><w:r><w:t>new</w:t></w:r></w:ins></w:p>)"},
          {R"({"content":[{"type":"moveTo","info":{"id":4,"author":"A","date":" 2024 "},"content":[]}]})",
           R"(<w:p><w:moveTo w:id="4" w:author="A" w:date="2024"></w:moveTo></w:p>)"},
          {R"({"content":[{"type":"deletion","info":{"id":-1,"author":"Ann","date":"2024-01-01T00:00:00Z"},)"
           R"("content":[{"type":"run","content":[{"type":"text","text":"gone"},{"type":"tab"},{"type":"text","text":" x "}]},)"
           R"({"type":"run","content":[{"type":"instrText","text":"PAGE"}]},)"
           R"({"type":"hyperlink","anchor":"a","children":[{"type":"run","content":[{"type":"text","text":"kept"}]}]}]}]})",
           R"(<w:p><w:del w:id="0" w:author="Ann" w:date="2024-01-01T00:00:00Z"><w:r><w:delText>gone</w:delText>)"
           R"(<w:tab/><w:delText xml:space="preserve"> x </w:delText></w:r><w:r><w:delInstrText>PAGE</w:delInstrText>)"
           R"(</w:r><w:hyperlink w:anchor="a"><w:r><w:t>kept</w:t></w:r></w:hyperlink></w:del></w:p>)"},
          {R"({"content":[{"type":"moveFrom","info":{"id":1,"author":"A"},"content":[{"type":"run","content":[{"type":"text","text":""}]}]}]})",
           R"(<w:p><w:moveFrom w:id="1" w:author="A"><w:r><w:delText></w:delText></w:r></w:moveFrom></w:p>)"},
          {R"({"content":[{"type":"moveFromRangeStart","id":2,"name":""},{"type":"moveToRangeStart","id":3,"name":"m&"},)"
           R"({"type":"moveFromRangeEnd","id":2},{"type":"moveToRangeEnd","id":-3.5},{"type":"moveFromRangeStart",)"
           R"("id":1,"name":"x","extra":1}]})",
           R"(<w:p><w:moveFromRangeStart w:id="2" w:name=""/><w:moveToRangeStart w:id="3" w:name="m&amp;"/>)"
           R"(<w:moveFromRangeEnd w:id="2"/><w:moveToRangeEnd w:id="-3.5"/><w:moveFromRangeStart w:id="1" w:name="x"/></w:p>)"},
      },
      paragraph_written);
}

// Kinds the JSON forms refuse can still reach a writer from code: they are left out, runs and all.
TEST(ParagraphWriter, LeavesOutItemsOfUnknownKind) {
  // The paragraph has to be parsed with valid kinds first and altered afterwards. The order of the
  // four items matters: the lines below pick each one by index, and std::get throws if the item
  // there is of another type.
  Paragraph p = from_json<Paragraph>(
      R"({"type":"paragraph","content":[{"type":"insertion","info":{"id":1,"author":"A"},"content":[{"type":"run",)"
      R"("content":[{"type":"tab"}]}]},{"type":"commentRangeEnd","id":6},{"type":"moveToRangeStart","id":1,"name":""},)"
      R"({"type":"moveToRangeEnd","id":1}]})");
  // The insertion holds a run with a tab. Neither may show up in the output, so the wrapper must
  // not be dropped while its runs are kept.
  std::get<TrackedInline>(p.content[0]).type = "formatChange";
  // A range end of a known kind would also bring in a comment reference run; the expected empty
  // paragraph shows that this one adds none.
  std::get<CommentRange>(p.content[1]).type = "commentRangeX";
  // Differs from the valid kind by its first letter's case only, so kinds have to be compared
  // exactly.
  std::get<RangeStart>(p.content[2]).type = "MoveToRangeStart";
  std::get<RangeEnd>(p.content[3]).type = "";
  SerializerContext ctx = fresh_context();
  // Unknown kinds are no failure: the paragraph is still written, just without them.
  EXPECT_EQ(outcome(write_paragraph(p, ctx)), "<w:p></w:p>");
}

// The switch to deleted-text elements is decided for a run as a whole. One drawing among its
// contents keeps the plain w:t for all the text in the run, even though the run stands inside
// w:del.
TEST(ParagraphWriter, DeletedRunsHoldingAPictureKeepTheirText) {
  // The picture's markup is long and carries generated ids, so this test looks for pieces instead
  // of comparing the full paragraph.
  const std::string written = paragraph_written(
      R"({"content":[{"type":"deletion","info":{"id":1,"author":"A"},"content":[{"type":"run","content":[{"type":"text","text":"t"},)"
      R"({"type":"drawing","image":{"type":"image","rId":"rId4","size":{"width":10,"height":10},"wrap":{"type":"inline"}}}]}]}]})");
  EXPECT_NE(written.find("<w:t>t</w:t>"), std::string::npos) << written;
  // Searching for the bare name catches the opening tag with or without attributes as well as the
  // closing one.
  EXPECT_EQ(written.find("delText"), std::string::npos) << written;
}

// A comment's range end needs a reference run to anchor the comment. The writer adds one right
// after the first range end for an id, unless the paragraph already holds a reference to it.
TEST(ParagraphWriter, AddsOneCommentReferenceRunPerRangeEnd) {
  // The run the writer makes by itself, with its fixed character style. References that come from
  // the model, as in the second case, are written with their own formatting and no added style.
  constexpr std::string_view kReference =
      R"(<w:r><w:rPr><w:rStyle w:val="CommentReference"/></w:rPr><w:commentReference w:id="5"/></w:r>)";
  // Ids are compared as numbers, so 5 and 5.0 are the same comment and the second range end adds
  // nothing. In the second case the reference comes later and one level down, so the decision
  // needs a look through the whole paragraph, not just at what has been written. The first
  // expected text is a temporary string; it is safe to view only because the table is built inside
  // this call.
  expect_goldens(
      {
          {R"({"content":[{"type":"commentRangeStart","id":5},{"type":"commentRangeEnd","id":5},)"
           R"({"type":"commentRangeEnd","id":5.0}]})",
           std::string(R"(<w:p><w:commentRangeStart w:id="5"/><w:commentRangeEnd w:id="5"/>)") + std::string(kReference) +
               R"(<w:commentRangeEnd w:id="5"/></w:p>)"},
          // A run that holds the reference, here after the range end inside a hyperlink, is enough.
          {R"({"content":[{"type":"commentRangeEnd","id":5},{"type":"hyperlink","anchor":"a","children":)"
           R"([{"type":"run","content":[{"type":"commentReference","id":5}]}]}]})",
           R"(<w:p><w:commentRangeEnd w:id="5"/><w:hyperlink w:anchor="a"><w:r><w:commentReference w:id="5"/>)"
           R"(</w:r></w:hyperlink></w:p>)"},
      },
      [](std::string_view json) { return paragraph_written(json); });
}

// The paragraph's flag is handed down to whichever run is written first, at any depth, here one
// inside a hyperlink. That run uses it up, so neither the second run nor the empty last one
// repeats it.
TEST(ParagraphWriter, TheFirstRunWrittenTakesTheRenderedPageBreak) {
  // The marker's place is fixed: after the run's properties, which must come first in a run, and
  // ahead of its content.
  EXPECT_EQ(paragraph_written(R"({"renderedPageBreakBefore":true,"content":[{"type":"hyperlink","anchor":"a",)"
                              R"("children":[{"type":"run","formatting":{"bold":true},"content":[{"type":"text","text":"a"}]},)"
                              R"({"type":"run","content":[{"type":"text","text":"b"}]}]},{"type":"run","content":[]}]})"),
            R"(<w:p><w:hyperlink w:anchor="a"><w:r><w:rPr><w:b/></w:rPr><w:lastRenderedPageBreak/><w:t>a</w:t></w:r>)"
            R"(<w:r><w:t>b</w:t></w:r></w:hyperlink><w:r></w:r></w:p>)");
}

// The sources are tried in turn: the table's stored column widths, then the widths of a row's
// cells, then an even split of the table's width. The split uses a dxa width if there is one and
// 9360 otherwise, so a pct width of 5000 over three columns gives 3120 each.
TEST(BodyBlockWriter, DerivesTheColumnGrid) {
  // The JSON is an owned string because several cases are joined from pieces. The array outlives
  // the expressions that build it, so a string view would be left dangling here.
  struct Case {
    std::string table;
    std::vector<double> grid;
  };
  // Three cells without widths: the row fixes the number of columns but offers no sizes, which
  // forces the even split unless the table stores its own widths.
  const std::string no_width_row = R"({"type":"tableRow","cells":[{"type":"tableCell","content":[]},{"type":"tableCell","content":[]},{"type":"tableCell","content":[]}]})";
  // Stored widths of zero or less are skipped and the rest rounded: 1440.4, 0, 2880.5 gives 1440
  // and 2881. If none is usable, their number still counts, so 0 and -1 give two columns of 4680.
  // An even split keeps its total: 5000 over three is 1667, 1667, 1666. Among the rows, 7 and 8
  // win since two cells beat one cell spanning two columns.
  const Case cases[] = {
      {R"({"type":"table","columnWidths":[1440.4,0,2880.5],"rows":[)" + no_width_row + "]}", {1440, 2881}},
      {R"({"type":"table","rows":[)" + no_width_row + "]}", {3120, 3120, 3120}},
      {R"({"type":"table","formatting":{"width":{"value":5000,"type":"dxa"}},"rows":[)" + no_width_row + "]}", {1667, 1667, 1666}},
      {R"({"type":"table","formatting":{"width":{"value":5000,"type":"pct"}},"rows":[)" + no_width_row + "]}", {3120, 3120, 3120}},
      {R"({"type":"table","columnWidths":[0,-1],"rows":[]})", {4680, 4680}},
      {R"({"type":"table","rows":[]})", {}},
      {R"({"type":"table","rows":[{"type":"tableRow","cells":[]}]})", {}},
      // Spans split a cell's width; a width of 1 over three columns gives 1, 1, 1.
      {R"({"type":"table","rows":[{"type":"tableRow","cells":[{"type":"tableCell","formatting":{"width":{"value":2000,"type":"dxa"}},"content":[]},)"
       R"({"type":"tableCell","formatting":{"width":{"value":4000,"type":"dxa"},"gridSpan":2},"content":[]}]}]})",
       {2000, 2000, 2000}},
      {R"({"type":"table","rows":[{"type":"tableRow","cells":[{"type":"tableCell","formatting":{"width":{"value":1,"type":"auto"},"gridSpan":3},"content":[]}]}]})", {1, 1, 1}},
      // A row with a cell lacking a width is no candidate; of equal candidates the first wins, a
      // candidate with more cells wins over an earlier one.
      {R"({"type":"table","rows":[{"type":"tableRow","cells":[{"type":"tableCell","formatting":{"width":{"value":100,"type":"dxa"}},"content":[]},{"type":"tableCell","content":[]}]},)"
       R"({"type":"tableRow","cells":[{"type":"tableCell","formatting":{"width":{"value":300,"type":"dxa"},"gridSpan":2},"content":[]}]},)"
       R"({"type":"tableRow","cells":[{"type":"tableCell","formatting":{"width":{"value":500,"type":"dxa"},"gridSpan":2},"content":[]}]},)"
       R"({"type":"tableRow","cells":[{"type":"tableCell","formatting":{"width":{"value":7,"type":"dxa"}},"content":[]},)"
       R"({"type":"tableCell","formatting":{"width":{"value":8,"type":"dxa"}},"content":[]}]}]})",
       {7, 8}},
      {R"({"type":"table","rows":[{"type":"tableRow","cells":[{"type":"tableCell","formatting":{"width":{"value":300,"type":"dxa"},"gridSpan":2},"content":[]}]},)"
       R"({"type":"tableRow","cells":[{"type":"tableCell","formatting":{"width":{"value":500,"type":"dxa"},"gridSpan":2},"content":[]}]}]})",
       {150, 150}},
      // A stored span past any real table's columns is not taken whole.
      {R"({"type":"table","rows":[{"type":"tableRow","cells":[{"type":"tableCell","formatting":{"gridSpan":1e300},"content":[]}]}]})",
       std::vector<double>(63, std::floor(9360.0 / 63) + 0) },
  };
  for (const Case& c : cases) {
    std::vector<double> grid = table_column_grid(from_json<Table>(c.table));
    // Only the span of 1e300 expects 63 columns. For it the count alone is checked, as the point
    // is that the span is capped; the widths listed in the case are not compared.
    if (c.grid.size() == 63) {
      ASSERT_EQ(grid.size(), 63u);
      continue;
    }
    // The vectors hold doubles and are compared exactly, which works because the widths have been
    // rounded to whole numbers.
    EXPECT_EQ(grid, c.grid) << c.table;
  }
}

// A table without rows or stored widths has no columns, and then neither w:tblPr nor w:tblGrid is
// written. As soon as there is a column both appear, with an empty w:tblPr if there is no
// formatting.
TEST(BodyBlockWriter, WritesTablesAndBlockControls) {
  // A cell without content gets an empty w:p, because a table cell must end with a paragraph. A
  // plain rich text block control leaves out w:sdtPr, but any further property in the model brings
  // it back, even a false flag or an empty tag that writes nothing. When both stored property
  // fragments are wrong, the error names the first one.
  expect_goldens(
      {
          {R"({"type":"table","rows":[]})", "<w:tbl></w:tbl>"},
          {R"({"type":"table","columnWidths":[2880,6480],"rows":[]})",
           R"(<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w="2880"/><w:gridCol w:w="6480"/></w:tblGrid></w:tbl>)"},
          {R"({"type":"table","columnWidths":[100],"rows":[{"type":"tableRow","cells":[{"type":"tableCell","content":[]}]},{"type":"tableRow","cells":[]}]})",
           R"(<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w="100"/></w:tblGrid><w:tr><w:tc><w:p/></w:tc></w:tr>)"
           R"(<w:tr></w:tr></w:tbl>)"},
          {R"({"type":"table","formatting":{"styleId":"Grid"},"rows":[{"type":"tableRow","cells":[{"type":"tableCell","content":[{"type":"paragraph","content":[]}]}]}]})",
           R"(<w:tbl><w:tblPr><w:tblStyle w:val="Grid"/></w:tblPr><w:tblGrid><w:gridCol w:w="9360"/></w:tblGrid>)"
           R"(<w:tr><w:tc><w:p></w:p></w:tc></w:tr></w:tbl>)"},
          {R"({"type":"blockSdt","properties":{"sdtType":"richText"},"content":[{"type":"paragraph","content":[]}]})",
           "<w:sdt><w:sdtContent><w:p></w:p></w:sdtContent></w:sdt>"},
          {R"({"type":"blockSdt","properties":{"sdtType":"richText","showingPlaceholder":false},"content":[]})",
           "<w:sdt><w:sdtPr></w:sdtPr><w:sdtContent/></w:sdt>"},
          {R"({"type":"blockSdt","properties":{"sdtType":"richText","tag":""},"content":[]})",
           "<w:sdt><w:sdtPr></w:sdtPr><w:sdtContent/></w:sdt>"},
          {R"({"type":"blockSdt","properties":{"sdtType":"checkbox","checked":true,"lock":"contentLocked"},"content":[]})",
           R"(<w:sdt><w:sdtPr><w:lock w:val="contentLocked"/><w14:checkbox><w14:checked w14:val="1"/>)"
           R"(<w14:checkedState w14:val="2612" w14:font="MS Gothic"/><w14:uncheckedState w14:val="2610" )"
           R"(w14:font="MS Gothic"/></w14:checkbox></w:sdtPr><w:sdtContent/></w:sdt>)"},
          {R"({"type":"blockSdt","properties":{"sdtType":"richText","rawPropertiesXml":"<w:sdtEndPr/>",)"
           R"("rawEndPropertiesXml":"<w:bad/>"},"content":[]})",
           "error: canonical encoding failed: validated XML fragment expected w:sdtPr, found w:sdtEndPr"},
          {R"({"type":"rawXml","xml":"<w:customXml/>"})", "<w:customXml/>"},
      },
      block_written);
  // Raw block markup must have a single root, too. Only the start of the message is compared, so
  // its wording may change without breaking this test.
  EXPECT_TRUE(block_written(R"({"type":"rawXml","xml":"<a/><b/>"})").starts_with("error: "));
}

// The failing chart sits below a block control, a table, a row, a cell and a paragraph. Each of
// those writers has to hand the error up unchanged, adding no context and returning no partial
// markup.
TEST(BodyBlockWriter, AFailureDeepDownIsTheOutermostResult) {
  // The paragraph asks for a rendered page break and its first run succeeds; the failure comes in
  // the second run, after the paragraph has begun its work with the shared context.
  const std::string failing_cell =
      R"({"type":"tableCell","content":[{"type":"paragraph","renderedPageBreakBefore":true,"content":[{"type":"run","content":[{"type":"tab"}]},)"
      R"({"type":"run","content":[{"type":"chart","chart":{"type":"chart","chartType":"bar","series":[],"plotGroups":[]}}]}]}]})";
  // The paragraph with "before" has been written in full by the time the table fails, so the
  // comparison below also shows that finished siblings are discarded.
  const std::string block = R"({"type":"blockSdt","properties":{"sdtType":"richText"},"content":[)"
                            R"({"type":"paragraph","content":[{"type":"run","content":[{"type":"text","text":"before"}]}]},)"
                            R"({"type":"table","rows":[{"type":"tableRow","cells":[)" + failing_cell + "]}]}]}";
  SerializerContext ctx = fresh_context();
  auto written = write_body_blocks(from_json<BlockContent>(block), ctx);
  EXPECT_EQ(outcome(written), "error: canonical encoding failed: chart run carries no drawing to replay");
  // The context can outlive a failed call, so the failing paragraph must leave no pending break
  // behind for whatever is written with it next.
  EXPECT_TRUE(ctx.pending_page_breaks.empty());
}

// --- Drawings -----------------------------------------------------------------------------------

constexpr std::string_view kPlainImage =
    R"({"type":"image","rId":"rId5","size":{"width":952500,"height":476250.4},"wrap":{"type":"inline"}})";

// A picture without an id takes one generated number from the context and uses it for both of its
// identities, the drawing's and the inner picture's. The numbers from a fresh context are the same
// each time, which is what allows an exact comparison.
TEST(DrawingWriter, WritesAnInlinePictureWithGeneratedIdentity) {
  SerializerContext ctx = fresh_context();
  // Pictures are returned as a plain string, with no result to unwrap. Sizes are rounded to whole
  // units, so the height 476250.4 appears as 476250 in both the extent and the shape properties.
  EXPECT_EQ(write_image_drawing(from_json<Image>(kPlainImage), ctx),
            R"(<w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="952500" cy="476250"/>)"
            R"(<wp:effectExtent l="0" t="0" r="0" b="0"/><wp:docPr id="270369" name="Picture 270369"/>)"
            R"(<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
            R"(noChangeAspect="1"/></wp:cNvGraphicFramePr><a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
            R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
            R"(<pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:nvPicPr>)"
            R"(<pic:cNvPr id="270369" name="image270369"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>)"
            R"(<a:blip r:embed="rId5"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>)"
            R"(<a:off x="0" y="0"/><a:ext cx="952500" cy="476250"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/>)"
            R"(</a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>)");
  // Written with the same context on purpose: the same model must get a new id, since two drawings
  // in one document may not share one.
  const std::string second = write_image_drawing(from_json<Image>(kPlainImage), ctx);
  EXPECT_NE(second.find(R"(<wp:docPr id="67634689" name="Picture 67634689"/>)"), std::string::npos) << second;
}

// A square wrap makes the shape an anchor, with a position for each axis: an alignment where the
// model has one, otherwise an offset. Both text models feed the same w:bodyPr: the direction and
// font scale come from textBodyProperties, while the rotation, anchor and insets come from
// textBody, since the other side's margins are empty.
TEST(DrawingWriter, WritesAFloatingShapeWithItsTextBox) {
  SerializerContext ctx = fresh_context();
  // The odd fractions probe the rounding, which takes halves upward: 114300.5 becomes 114301, but
  // -12.5 becomes -12 and not -13. A bottom margin of 0.4 is still written, as 0.
  auto written = write_shape_drawing(
      from_json<Shape>(R"({"type":"shape","shapeType":"textBox","size":{"width":100,"height":50},)"
                       R"("wrap":{"type":"square","distL":114300.5},"position":{"relativeHeight":3.6,)"
                       R"("horizontal":{"relativeTo":"page","alignment":"center"},"vertical":{"relativeTo":"margin","posOffset":-12.5}},)"
                       R"("transform":{"rotation":90,"flipV":true},"fill":{"type":"solid","color":{"rgb":"#FF00aa"}},)"
                       R"("outline":{"width":12700,"color":{"themeColor":"accent1","themeTint":"99","themeShade":"50"},)"
                       R"("style":"dash","headEnd":{"type":"arrow","width":null,"length":"lg"}},)"
                       R"("textBody":{"rotation":90,"anchor":"middle","anchorCenter":true,"autoFit":"normal",)"
                       R"("margins":{"left":91440,"bottom":0.4},"content":[{"type":"paragraph","content":[]}]},)"
                       R"("textBodyProperties":{"vertical":"eastAsianVertical","wrap":"square","fontScale":92500.4,)"
                       R"("margins":{}}})"),
      ctx);
  // Angles are multiplied by 60000, so 90 degrees reads 5400000. The colour loses its # but keeps
  // its letter case. Given both a tint and a shade, only the tint is written, and the line end's
  // null width is left out.
  EXPECT_EQ(outcome(written),
            R"(<w:drawing><wp:anchor distT="0" distB="0" distL="114301" distR="0" simplePos="0" relativeHeight="4" )"
            R"(behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>)"
            R"(<wp:positionH relativeFrom="page"><wp:align>center</wp:align></wp:positionH>)"
            R"(<wp:positionV relativeFrom="margin"><wp:posOffset>-12</wp:posOffset></wp:positionV>)"
            R"(<wp:extent cx="100" cy="50"/><wp:effectExtent l="0" t="0" r="0" b="0"/>)"
            R"(<wp:wrapSquare wrapText="bothSides"/><wp:docPr id="270369" name="TextBox 270369"/><wp:cNvGraphicFramePr/>)"
            R"(<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
            R"(<a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp>)"
            R"(<wps:cNvSpPr txBox="1"/><wps:spPr><a:xfrm rot="5400000" flipV="1"><a:off x="0" y="0"/>)"
            R"(<a:ext cx="100" cy="50"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)"
            R"(<a:solidFill><a:srgbClr val="FF00aa"/></a:solidFill><a:ln w="12700"><a:solidFill><a:schemeClr val="accent1">)"
            R"(<a:tint val="99"/></a:schemeClr></a:solidFill><a:prstDash val="dash"/><a:headEnd type="arrow" len="lg"/>)"
            R"(</a:ln></wps:spPr><wps:txbx><w:txbxContent><w:p></w:p></w:txbxContent></wps:txbx>)"
            R"(<wps:bodyPr rot="5400000" vert="eaVert" wrap="square" anchor="ctr" anchorCtr="1" lIns="91440" bIns="0">)"
            R"(<a:normAutofit fontScale="92500"/></wps:bodyPr></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>)");
}

// Each case: a picture or shape, and pieces its markup must and must not hold.
struct DrawingCase {
  std::string_view model;
  // Plain substrings of the output. A piece that covers several neighbouring elements also fixes
  // their order and that nothing stands between them.
  std::vector<std::string_view> present;
  // Guards against extra output, mostly attributes or elements that have to be left out and not
  // written with a default. It may be empty.
  std::vector<std::string_view> absent;
};

std::string drawing_written(std::string_view json) {
  SerializerContext ctx = fresh_context();
  // The quoted word picks the writer. "shapeType" in an image does not match, because the closing
  // quote must follow directly, but an image model holding "shape" as a whole string would be sent
  // to the wrong parser.
  if (json.find("\"shape\"") != std::string_view::npos) return outcome(write_shape_drawing(from_json<Shape>(json), ctx));
  return write_image_drawing(from_json<Image>(json), ctx);
}

// Wrapping picks the container. Inline pictures ignore layoutInCell and allowOverlap; other wraps
// become an anchor with defaults for what is missing, such as an offset of 0 from the column and
// the paragraph. A polygon with a single point is replaced by the full rectangle up to 21600, and
// wrapText falls back to bothSides.
TEST(DrawingWriter, WritesTheReducedForm) {
  // For pictures, fractions are scaled by 100000: opacity 0.5 gives 50000 and a left crop of 0.1
  // gives 10000. Opacity 1 and an all-zero crop write nothing, and -0.2 is raised to 0. An empty
  // name gives way to the title. Padding becomes the effect extent, rounded, so 1.5 turns into 2.
  const DrawingCase cases[] = {
      {R"({"type":"image","rId":"rId1","size":{"width":1,"height":1},"wrap":{"type":"behind","distT":5}})",
       {R"(<wp:anchor distT="5" distB="0" distL="0" distR="0" simplePos="0" relativeHeight="251658240" behindDoc="1")",
        R"(<wp:positionH relativeFrom="column"><wp:posOffset>0</wp:posOffset></wp:positionH>)",
        R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>)",
        R"(<wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapNone/><wp:docPr)",
        R"(layoutInCell="1" allowOverlap="1")"},
       {}},
      {R"({"type":"image","rId":"r","size":{"width":1,"height":1},"wrap":{"type":"inline","distB":7},)"
       R"("layoutInCell":false,"allowOverlap":false})",
       {R"(<wp:inline distT="0" distB="7" distL="0" distR="0">)"},
       {"layoutInCell"}},
      {R"({"type":"image","rId":"r","size":{"width":1,"height":1},"wrap":{"type":"square"},"layoutInCell":false})",
       {R"(layoutInCell="0" allowOverlap="1")", R"(<wp:wrapSquare wrapText="bothSides"/>)"},
       {}},
      {R"({"type":"image","id":"9","name":"","title":"T","filename":"f.png","alt":"A","decorative":true,"rId":"r",)"
       R"("size":{"width":1,"height":1},"wrap":{"type":"inline"},"padding":{"top":1.5,"left":2}})",
       {R"(<wp:docPr id="9" name="T" descr="A" hidden="1"/>)", R"(<pic:cNvPr id="9" name="f.png"/>)",
        R"(<wp:effectExtent l="2" t="2" r="0" b="0"/>)"},
       {}},
      {R"({"type":"image","rId":"r","opacity":0.5,"size":{"width":1,"height":1},"wrap":{"type":"inline"}})",
       {R"(<a:blip r:embed="r"><a:alphaModFix amt="50000"/></a:blip>)"}, {}},
      {R"({"type":"image","rId":"r","opacity":1,"size":{"width":1,"height":1},"wrap":{"type":"inline"}})",
       {R"(<a:blip r:embed="r"/>)"}, {"alphaModFix"}},
      {R"({"type":"image","rId":"r","opacity":-0.2,"size":{"width":1,"height":1},"wrap":{"type":"inline"}})",
       {R"(<a:alphaModFix amt="0"/>)"}, {}},
      {R"({"type":"image","rId":"r","crop":{"left":0.1},"size":{"width":1,"height":1},"wrap":{"type":"inline"}})",
       {R"(<a:blip r:embed="r"/><a:srcRect l="10000"/><a:stretch>)"}, {}},
      {R"({"type":"image","rId":"r","crop":{"left":0,"top":0,"right":0,"bottom":0},"size":{"width":1,"height":1},)"
       R"("wrap":{"type":"inline"}})",
       {}, {"srcRect"}},
      // No relationship: no r:embed rather than one naming the part's first relationship.
      {R"({"type":"image","rId":"","size":{"width":1,"height":1},"wrap":{"type":"inline"}})",
       {R"(<a:blip/>)"}, {"r:embed", "rId1"}},
      {R"({"type":"image","rId":"r","shapeType":"ellipse","transform":{"rotation":0,"flipH":true},)"
       R"("outline":{"style":"solid"},"size":{"width":1,"height":1},"wrap":{"type":"inline"}})",
       {R"(<a:xfrm flipH="1"><a:off)", R"(<a:prstGeom prst="ellipse">)"}, {"rot=", "<a:ln"}},
      {R"({"type":"image","rId":"r","size":{"width":1,"height":1},"wrap":{"type":"tight","wrapText":"left",)"
       R"("polygon":[{"x":5,"y":5}]}})",
       {R"(<wp:wrapTight wrapText="left"><wp:wrapPolygon edited="0"><wp:start x="0" y="0"/>)"
        R"(<wp:lineTo x="0" y="21600"/><wp:lineTo x="21600" y="21600"/><wp:lineTo x="21600" y="0"/>)"
        R"(<wp:lineTo x="0" y="0"/></wp:wrapPolygon></wp:wrapTight>)"},
       {}},
      {R"({"type":"image","rId":"r","size":{"width":1,"height":1},"wrap":{"type":"through"}})",
       {R"(<wp:wrapThrough wrapText="bothSides"><wp:wrapPolygon)"}, {}},
      {R"({"type":"image","rId":"r","size":{"width":1,"height":1},"wrap":{"type":"topAndBottom"}})",
       {R"(<wp:wrapTopAndBottom/>)"}, {}},
      // Shapes.
      {R"({"type":"shape","shapeType":"textBox","size":{"width":1,"height":1},"textBody":{"content":[]}})",
       {R"(<wp:inline distT="0" distB="0" distL="0" distR="0">)", R"(<wps:cNvSpPr txBox="1"/>)",
        R"(<a:prstGeom prst="rect">)", R"(name="TextBox 270369")", R"(<a:noFill/>)",
        R"(<wps:txbx><w:txbxContent/></wps:txbx><wps:bodyPr rot="0" vert="horz"/>)"},
       {}},
      {R"({"type":"shape","shapeType":"textBox","textBox":false,"size":{"width":1,"height":1}})",
       {R"(<wps:cNvSpPr/>)", R"(<a:prstGeom prst="rect">)", R"(name="Shape 270369")"},
       {"txBox", "bodyPr", "txbx"}},
      {R"({"type":"shape","shapeType":"ellipse","size":{"width":1,"height":1},"fill":{"type":"solid"},)"
       R"("textBody":{"vertical":true,"autoFit":"shape","content":[]},"textBodyProperties":{"vertical":"sideways","margins":{}}})",
       {R"(<a:prstGeom prst="ellipse"><a:avLst/></a:prstGeom></wps:spPr><wps:bodyPr rot="0" vert="vert"><a:spAutoFit/>)"},
       {"Fill", "txbx"}},
      {R"({"type":"shape","shapeType":"rect","size":{"width":1,"height":1},"fill":{"type":"gradient","gradient":)"
       R"({"type":"linear","angle":45.5,"stops":[{"position":0,"color":{"themeColor":"accent2","themeShade":"80"}},)"
       R"({"position":100000,"color":{"rgb":"#1#2"}}]}},"textBody":{"autoFit":"none","content":[]}})",
       {R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:schemeClr val="accent2"><a:shade val="80"/></a:schemeClr></a:gs>)"
        R"(<a:gs pos="100000"><a:srgbClr val="12"/></a:gs></a:gsLst><a:lin ang="2730000" scaled="1"/></a:gradFill>)",
        R"(<a:noAutofit/>)"},
       {}},
      {R"({"type":"shape","shapeType":"rect","size":{"width":1,"height":1},"fill":{"type":"none"},)"
       R"("outline":{"cap":"rnd","tailEnd":{"type":"","width":"sm","length":null}}})",
       {R"(<a:noFill/><a:ln cap="rnd"><a:tailEnd type="" w="sm"/></a:ln>)"}, {}},
      {R"({"type":"shape","shapeType":"rect","size":{"width":1,"height":1},"fill":{"type":"pattern"}})",
       {R"(</a:prstGeom></wps:spPr>)"}, {"Fill"}},
      {R"({"type":"shape","id":"12","name":"Named","shapeType":"rect","size":{"width":1,"height":1},)"
       R"("wrap":{"type":"inline","distR":3}})",
       {R"(<wp:inline distT="0" distB="0" distL="0" distR="3">)", R"(<wp:docPr id="12" name="Named"/>)"}, {}},
  };
  // Among the shapes, an explicit textBox of false overrides the shape type, though the geometry
  // stays rect. The unknown direction "sideways" falls back to the text body's own vertical flag.
  // A solid fill without a colour and a pattern fill write no fill. A gradient angle of 45.5
  // becomes 2730000, and each # is removed from a colour, so "#1#2" ends as "12".
  for (const DrawingCase& c : cases) {
    // Each case starts from a fresh context, which is why the expected names can all use the same
    // first generated number, 270369.
    const std::string written = drawing_written(c.model);
    // The piece and the full markup are both printed on failure, since a substring check by itself
    // would not show what was written in its place.
    for (std::string_view piece : c.present) EXPECT_NE(written.find(piece), std::string::npos) << piece << "\n" << written;
    for (std::string_view piece : c.absent) EXPECT_EQ(written.find(piece), std::string::npos) << piece << "\n" << written;
  }
}

// The blocks of a text box are turned into typed blocks only when the shape is written. The bad
// one therefore passes the parsing of the shape and has to surface as a write failure.
TEST(DrawingWriter, ATextBoxBlockThatIsNoBlockFailsTheShape) {
  SerializerContext ctx = fresh_context();
  // The first block is valid and the second, with a bare "text" member, matches no block kind. One
  // bad block fails the whole shape; it is not skipped.
  auto written = write_shape_drawing(
      from_json<Shape>(R"({"type":"shape","shapeType":"rect","size":{"width":1,"height":1},)"
                       R"("textBody":{"content":[{"type":"paragraph","content":[]},{"text":5}]}})"),
      ctx);
  EXPECT_EQ(outcome(written),
            "error: canonical encoding failed: shape text body contains an invalid block: "
            "data did not match any variant of untagged enum BlockContent");
}

// Generated ids are handed out in the order they are asked for, so the order of steps inside the
// shape writer is visible in the output. Writing the text box before taking the shape's own id
// would swap the two numbers.
TEST(DrawingWriter, AShapeDrawsItsIdentityBeforeTheDrawingsOfItsTextBox) {
  SerializerContext ctx = fresh_context();
  const std::string inner = R"({"type":"paragraph","content":[{"type":"run","content":[{"type":"drawing","image":)" +
                            std::string(kPlainImage) + "}]}]}";
  // One context serves the shape and everything in its text box, so the nested picture continues
  // the same sequence and cannot repeat the shape's id.
  auto written = write_shape_drawing(
      from_json<Shape>(R"({"type":"shape","shapeType":"rect","size":{"width":1,"height":1},"textBody":{"content":[)" +
                       inner + "]}}"),
      ctx);
  const std::string text = outcome(written);
  EXPECT_NE(text.find(R"(<wp:docPr id="270369" name="Shape 270369"/>)"), std::string::npos) << text;
  // The second number from a fresh context, the same one the second picture gets in the inline
  // picture test.
  EXPECT_NE(text.find(R"(<wp:docPr id="67634689" name="Picture 67634689"/>)"), std::string::npos) << text;
}

}  // namespace

}  // namespace qmd::docx::content_writers_test

namespace qmd::docx::content_writers_test {
namespace {

// The writers descend once per level of the model and add no bound of their own: blocks and
// inline items nested as deep as the model's JSON forms allow (two levels each) are written whole.
TEST(BodyBlockWriter, WritesTheDeepestModel) {
  // Each control costs two levels of nesting in the JSON form, so half the limit is the largest
  // number of controls that one nested chain could have there.
  const int levels = json::kMaxModelNestingDepth / 2;
  // The tab in the innermost run is the marker that the check at the end looks for.
  InlineNode node = testing::from_json<docx::Run>(R"({"type":"run","content":[{"type":"tab"}]})");
  // Built from the inside out: the node so far becomes the only content of a new control, and that
  // control becomes the node. After the move the old value must not be read until it is assigned
  // again at the end of the round.
  for (int i = 0; i < levels; ++i) {
    InlineSdt control;
    control.properties.sdt_type = "richText";
    control.content.push_back(std::move(node));
    // An inline control can hold inline nodes, itself included, so the node keeps it boxed instead
    // of by value.
    node = InlineNode(Boxed<InlineSdt>(std::move(control)));
  }
  Paragraph paragraph;
  paragraph.content.push_back(std::move(node));
  BlockContent block(std::move(paragraph));
  // The same wrapping for blocks, around the paragraph that already holds the full inline chain.
  // The writer therefore passes through twice the number of controls in a single descent, more
  // than either chain alone.
  for (int i = 0; i < levels; ++i) {
    BlockSdt control;
    control.properties.sdt_type = "richText";
    control.content.push_back(std::move(block));
    block = BlockContent(std::move(control));
  }
  SerializerContext ctx = testing::fresh_context();
  auto written = write_body_blocks(block, ctx);
  // ASSERT stops the test here on failure, because the next line reads the string inside the
  // result, which exists only on success.
  ASSERT_TRUE(written.ok());
  // Finding the tab shows that the innermost run was reached; a depth limit that cut off content
  // without an error would pass the check above but fail here.
  EXPECT_NE(written->find("<w:tab/>"), std::string::npos);
}

}  // namespace
}  // namespace qmd::docx::content_writers_test
