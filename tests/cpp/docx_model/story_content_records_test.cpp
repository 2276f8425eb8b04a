// Inline nodes, fields, content controls, tracked inline content, paragraphs, tables and the
// block union through every JSON form, with the refusals and union fallbacks of their readers.
#include "docx_model/story_content_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "json/canonical_record.hpp"
#include "json/value_writer.hpp"
#include "support/json_forms.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::story_content_records_test {

using qmd::testing::made;

namespace {

using testing::expect_round_trip;
using testing::read_outcome;
using testing::ReadFrom;
using ModelRun = docx::Run;  // gtest's fixtures have a member named Run

// The outcome is compared whole: "ok " followed by the compact text of the record read, or the
// exact error. Since the text is written anew, it shows what the reader kept and not what the
// input said.
struct Case {
  const char* text;
  const char* outcome;
};

// An untagged union tries its alternatives and reports just this when none fits. The reason a
// particular alternative failed, such as a missing key, is lost, which is why so many rows below
// share this outcome.
const char* const kNoInlineNode = "data did not match any variant of untagged enum InlineNode";
// The same kind of message for blocks. A bad block deep inside a table cell surfaces as this text,
// not as an error about the table.
const char* const kNoBlock = "data did not match any variant of untagged enum BlockContent";

// Reads each case from text and from a union's buffered content (both keep repeated keys).
template <class T>
void expect_outcomes(const std::vector<Case>& cases) {
  // Requires both sources to agree on every row. Inputs whose wording depends on the source can't
  // go in these tables and are checked one at a time with an explicit ReadFrom.
  for (const Case& c : cases) {
    EXPECT_EQ(read_outcome<T>(c.text, ReadFrom::text), c.outcome) << c.text;
    EXPECT_EQ(read_outcome<T>(c.text, ReadFrom::content), c.outcome) << c.text;
  }
}

// The space flag is left absent, so the item is written with just its type and text.
ModelRun text_run(std::string text) { return ModelRun{.content = {TextItem{std::move(text), std::nullopt}}}; }

// Content control properties of one kind and nothing else.
SdtProperties sdt_typed(std::string type) {
  SdtProperties properties;
  properties.sdt_type = std::move(type);
  return properties;
}

// Fills the record for the round trip tests, with values at the edges: false flags, zero, empty
// strings and empty nested records. Those are the ones a writer could mistake for unset.
SdtProperties every_sdt_property() {
  SdtProperties built;
  built.sdt_type = "dropDownList";
  built.id = 12;
  built.alias = "A";
  built.tag = "t";
  built.lock = "sdtLocked";
  built.placeholder = "DefaultPlaceholder";
  built.showing_placeholder = false;
  built.date_format = "d/M";
  // The second entry has two empty strings and must survive as an entry; both members are required
  // by the reader, so they can't be dropped when empty.
  built.list_items = std::vector<SdtListItem>{{"One", "1"}, {"", ""}};
  built.checked = true;
  built.run_properties = made<TextFormatting>([&](TextFormatting& r) { r.italic = true; });
  built.temporary = false;
  built.label = 3;
  // This is 2^32 - 1, the largest unsigned 32-bit value, held here as a double, which represents
  // it exactly.
  built.tab_index = 4294967295.0;
  built.multi_line = true;
  built.date_state = SdtDateState{"2024-01-02", "d", "en-US", "gregorian", "dateTime"};
  built.list_last_value = "1";
  built.checked_state = SdtCheckboxGlyph{"2612", "MS Gothic"};
  // A glyph that is present with nothing set. It has to come back as an empty record and not as an
  // absent one.
  built.unchecked_state = SdtCheckboxGlyph{};
  built.gallery = SdtGalleryState{"Tables", "General", true};
  built.appearance = "tags";
  built.color = ColorValue{.rgb = "FF0000"};
  built.control_state = SdtControlState{"1", false, 0, "1", true, false};
  built.repeating_section = false;
  built.repeating_section_item = true;
  built.data_binding = SdtDataBinding{"/a[1]", "{X}", "xmlns:a='u'"};
  built.raw_properties_xml = "<w:sdtPr/>";
  built.raw_end_properties_xml = "<w:sdtEndPr/>";
  return built;
}

// One inline node of every member, nested where a member holds others.
std::vector<InlineNode> every_inline_node() {
  // Shared by the simple field's structured result and by its field tree below, so the same
  // content is written at two different depths.
  StructuredFieldContent result{.inline_nodes = std::vector<InlineNode>{InlineNode(text_run("1"))}};
  Hyperlink link = made<Hyperlink>([&](Hyperlink& r) {
    r.r_id = "rId4";
    r.href = "https://example.org/";
    r.anchor = "top";
    r.tooltip = "tip";
    r.target = "_blank";
    r.history = false;
    r.doc_location = "loc";
    r.children = {InlineNode(text_run("link"))};
    // The structured children differ from the plain ones by a bookmark end. If a reader filled one
    // list from the other, the comparison would fail.
    r.structured_children = std::vector<InlineNode>{InlineNode(text_run("link")), InlineNode(BookmarkEnd{.id = 1})};
  });
  SimpleField simple = made<SimpleField>([&](SimpleField& r) {
    r.instruction = " PAGE ";
    r.field_type = "PAGE";
    r.content = {text_run("1")};
    r.fld_lock = true;
    r.structured_result = result;
    r.field_tree = StructuredFieldTree{.version = 1, .result = result};
  });
  ComplexField complex = made<ComplexField>([&](ComplexField& r) {
    r.instruction = "REF x";
    r.field_type = "REF";
    r.field_code = {text_run("REF x")};
    r.field_result = {};
    r.formatting = TextFormatting{};
    r.dirty = true;
    r.structured_code = StructuredFieldContent{};
    // A field result may hold blocks, so inline content leads back to paragraphs. This closes the
    // recursion between the two unions and tests it in a small case.
    r.structured_result = StructuredFieldContent{.blocks = std::vector<BlockContent>{BlockContent(Paragraph{})}};
    // The inner braces make one child tree with nothing set, which is written as {} and must not
    // disappear from the list.
    r.field_tree = StructuredFieldTree{.version = 1, .children = std::vector<StructuredFieldTree>{{}}, .display_mode = "result"};
  });
  // Puts the full property record and a hyperlink with its own children inside a control, so that
  // three levels of inline nodes are written and read.
  InlineSdt control{.properties = every_sdt_property(),
                    .content = {InlineNode(text_run("in")), InlineNode(Boxed<Hyperlink>(link))}};
  // Hyperlinks, fields and controls hold inline nodes themselves, so they go into the union
  // through Boxed; a type can't contain itself by value. The raw node uses the largest ordinal its
  // reader accepts.
  return {InlineNode(text_run("plain")),
          InlineNode(Boxed<Hyperlink>(link)),
          InlineNode(BookmarkStart{.id = 0, .name = "_Toc1", .col_first = 0, .col_last = 2,
                                   .position = ContentPosition{}}),
          InlineNode(BookmarkEnd{.id = 0, .position = ContentPosition{4}}),
          InlineNode(Boxed<SimpleField>(simple)),
          InlineNode(Boxed<ComplexField>(complex)),
          InlineNode(Boxed<InlineSdt>(control)),
          InlineNode(MathEquation{.display = "block", .omml_xml = "<m:oMathPara>\n</m:oMathPara>", .plain_text = "x"}),
          InlineNode(Boxed<RawInlineXml>(RawInlineXml{.xml = "<w:customXml/>", .source_ordinal = 4294967295u}))};
}

// Sets the paragraph's members and then appends every inline node, a tracked group holding the
// same nodes, and the range markers. The table tests place it at the bottom of nested tables.
Paragraph full_paragraph() {
  Paragraph p;
  p.para_id = "1A2B3C4D";
  p.repeated_para_id = true;
  p.para_id_attribute = "x:paraId";
  // Zero is a real ordinal here and has to stay distinct from an absent one.
  p.source_ordinal = 0;
  p.text_id = "77777777";
  p.extra_attributes = {RawAttribute{"w:rsidR", "00AB"}, RawAttribute{"xmlns:q", "urn:q"}};
  p.formatting = made<ParagraphFormatting>([&](ParagraphFormatting& r) { r.style_id = "Heading1"; });
  // Present but empty, which must be read back as an empty list and not as none.
  p.property_changes = std::vector<ParagraphPropertyChange>{};
  p.p_pr_ins = TrackedChangeInfo{1, "A", "2024"};
  p.p_pr_del = TrackedChangeInfo{2, "B", std::nullopt};
  p.list_rendering = ListRendering{.marker = "%1.", .level = 0, .num_id = 3, .num_fmt = "decimal",
                                   .marker_color = ColorValue{.auto_ = true}, .level_num_fmts = {"decimal"},
                                   .abstract_num_id = 1};
  p.rendered_page_break_before = true;
  p.section_properties = SectionProperties{};
  // The nodes are moved out of a temporary list that lives until the loop ends. The tracked group
  // below calls the builder again because these nodes have been emptied by then.
  for (InlineNode& node : every_inline_node()) p.content.emplace_back(std::move(node));
  p.content.emplace_back(TrackedInline{"moveTo", TrackedChangeInfo{5, "C", std::nullopt}, every_inline_node()});
  p.content.emplace_back(RangeStart{"moveToRangeStart", 6, "move1"});
  p.content.emplace_back(RangeEnd{"moveToRangeEnd", 6});
  // An offset of 0.0 is set explicitly, while the matching end has none, so the pair checks that
  // zero and absent stay apart.
  p.content.emplace_back(CommentRange{"commentRangeStart", 0, 0.0});
  p.content.emplace_back(CommentRange{"commentRangeEnd", 0, std::nullopt});
  return p;
}

// Puts the given blocks in the first cell of the first row, and adds a default cell and a default
// row beside them. Callers rely on that place: the nesting test follows rows[0].cells[0] down
// through each table.
Table table_holding(std::vector<BlockContent> cell_content) {
  TableCell cell = made<TableCell>([&](TableCell& r) {
    r.formatting = TableCellFormatting{};
    r.property_changes = std::vector<TableCellPropertyChange>{};
    // The row and cell changes differ in which optional members they fill: the cell has both
    // trailing strings but no date, and the row has a date but neither string.
    r.structural_change = TableStructuralChangeInfo{"tableCellMerge", {3, "A", std::nullopt}, "cont", "rest"};
    r.content = std::move(cell_content);
  });
  TableRow row = made<TableRow>([&](TableRow& r) {
    r.formatting = TableRowFormatting{};
    r.structural_change = TableStructuralChangeInfo{"tableRowInsertion", {4, "A", "d"}, std::nullopt, std::nullopt};
    r.cells = {cell, TableCell{}};
  });
  return made<Table>([&](Table& r) {
    r.formatting = TableFormatting{};
    r.property_changes = std::vector<TablePropertyChange>{};
    // The zero width in the middle must keep its place, since dropping it would shift the later
    // widths to other columns.
    r.column_widths = std::vector<double>{720, 0, 360.5};
    r.rows = {row, TableRow{}};
  });
}

// Takes each node alone first, so a failure points to one kind, then the whole list, which also
// goes through the canonical form.
TEST(InlineNodeJson, EveryMemberRoundTrips) {
  for (const InlineNode& node : every_inline_node()) expect_round_trip(node);
  expect_round_trip(every_inline_node());
  ASSERT_TRUE(json::to_canonical_value(every_inline_node()).ok());
}

TEST(InlineNodeJson, Writers) {
  EXPECT_EQ(json::to_json_text(InlineNode(Boxed<Hyperlink>())), R"({"type":"hyperlink","children":[]})");
  // The id and name are written even at their defaults, while col_last is unset and left out. The
  // empty position is present and becomes {}.
  EXPECT_EQ(json::to_json_text(InlineNode(BookmarkStart{.col_first = 0, .position = ContentPosition{}})),
            R"({"type":"bookmarkStart","id":0.0,"name":"","colFirst":0.0,"position":{}})");
  // The ordinal is an integer and is written as 7, unlike the ids, which are floating point and
  // gain a decimal part.
  EXPECT_EQ(json::to_json_text(InlineNode(Boxed<RawInlineXml>(RawInlineXml{.xml = "<a/>", .source_ordinal = 7}))),
            R"({"type":"rawXml","xml":"<a/>","sourceOrdinal":7})");
  EXPECT_EQ(json::value_to_text(json::to_json_value(InlineNode(MathEquation{.display = "inline", .omml_xml = "<m/>"}))),
            R"({"display":"inline","ommlXml":"<m/>","type":"mathEquation"})");
  // Content with neither inline nodes nor blocks is {}, which differs from content with empty
  // lists; the field record test below reads the latter back with both keys.
  EXPECT_EQ(json::to_json_text(StructuredFieldContent{}), "{}");
  EXPECT_EQ(json::to_json_text(StructuredFieldTree{.version = 1}), R"({"version":1.0})");
}

// Shows how the union treats near misses. Keys that belong to other kinds are ignored once the tag
// fits, so a run with "children" and "xml" is still a run. An ordinal of 4294967295 is read, but
// 4294967296, -1 and 1.5 don't fit an unsigned 32-bit integer and leave no alternative. One bad
// child also refuses its parent, and a run may be given as an array.
TEST(InlineNodeJson, Readers) {
  expect_outcomes<InlineNode>({
      {R"({"type":"hyperlink"})", kNoInlineNode},
      {R"({"type":"hyperlink","children":[],"structuredChildren":null,"rId":null})",
       R"(ok {"type":"hyperlink","children":[]})"},
      {R"({"type":"Hyperlink","children":[]})", kNoInlineNode},
      {R"({"children":[]})", kNoInlineNode},
      {R"({"type":"run","content":[],"children":[],"xml":"x"})", R"(ok {"type":"run","content":[]})"},
      {R"({"type":"hyperlink","children":[{"type":"bogus"}]})", kNoInlineNode},
      {R"({"type":"bookmarkStart","id":1,"name":"b","colFirst":0})",
       R"(ok {"type":"bookmarkStart","id":1.0,"name":"b","colFirst":0.0})"},
      {R"({"type":"bookmarkStart","id":1})", kNoInlineNode},
      {R"({"type":"bookmarkEnd","id":1,"position":{"x":1}})", R"(ok {"type":"bookmarkEnd","id":1.0,"position":{}})"},
      {R"({"type":"rawXml","xml":"<a/>","sourceOrdinal":4294967295})",
       R"(ok {"type":"rawXml","xml":"<a/>","sourceOrdinal":4294967295})"},
      {R"({"type":"rawXml","xml":"<a/>","sourceOrdinal":4294967296})", kNoInlineNode},
      {R"({"type":"rawXml","xml":"<a/>","sourceOrdinal":-1})", kNoInlineNode},
      {R"({"type":"rawXml","xml":"<a/>","sourceOrdinal":1.5})", kNoInlineNode},
      {R"({"type":"mathEquation","display":"weird","ommlXml":""})",
       R"(ok {"type":"mathEquation","display":"weird","ommlXml":""})"},
      {R"({"type":"simpleField","instruction":"page","fieldType":"page","content":[]})",
       R"(ok {"type":"simpleField","instruction":"page","fieldType":"page","content":[]})"},
      {R"({"type":"complexField","instruction":"","fieldType":"","fieldCode":[]})", kNoInlineNode},
      {R"({"type":"simpleField","instruction":"","fieldType":"","content":[],)"
       R"("fieldTree":{"children":[{"children":[{}]}],"other":1}})",
       R"(ok {"type":"simpleField","instruction":"","fieldType":"","content":[],"fieldTree":{"children":[{"children":[{}]}]}})"},
      {R"({"type":"inlineSdt","properties":{"sdtType":"richText"},"content":[]})",
       R"(ok {"type":"inlineSdt","properties":{"sdtType":"richText"},"content":[]})"},
      {R"({"type":"inlineSdt","properties":{},"content":[]})", kNoInlineNode},
      {R"({"type":"rawXml","xml":"<a/>","xml":"<b/>"})", kNoInlineNode},
      {R"(["run",null,null,[]])", R"(ok {"type":"run","content":[]})"},
  });
}

// Read directly, these records name themselves in the error. Inside an inline node the same
// failure would be hidden behind the union's general message.
TEST(FieldRecordsJson, NestedRecordsNameThemselvesWhenRefused) {
  EXPECT_EQ(read_outcome<StructuredFieldContent>(R"("x")"),
            R"(invalid type: string "x", expected struct StructuredFieldContent)");
  EXPECT_EQ(read_outcome<StructuredFieldTree>("3"), "invalid type: integer `3`, expected struct StructuredFieldTree");
  // The member inline_nodes has the key "inline" in JSON, and both empty lists are kept.
  EXPECT_EQ(read_outcome<StructuredFieldContent>(R"({"inline":[],"blocks":[]})"), R"(ok {"inline":[],"blocks":[]})");
}

// Only sdtType is required. The other members are optional, which decides how null, missing and
// not-a-number values behave in this test.
TEST(ContentControlJson, PropertiesAndTheirRefusals) {
  expect_round_trip(every_sdt_property());
  // The lambda is called at once, so the record can be built by assignment inside an expression.
  // Its glyph has a font but no character, and only the font may appear in the text.
  expect_round_trip([&] {
    SdtProperties built;
    built.sdt_type = "checkbox";
    built.checked_state = SdtCheckboxGlyph{std::nullopt, "F"};
    return built;
  }());
  EXPECT_EQ(json::to_json_text([&] {
    SdtProperties built;
    built.sdt_type = "checkbox";
    built.checked_state = SdtCheckboxGlyph{std::nullopt, "F"};
    return built;
  }()),
            R"({"sdtType":"checkbox","checkedState":{"font":"F"}})");
  // A label that isn't a number is written as null, and null reads as absent for this optional
  // member. The record that comes back therefore equals one with just its type, so the label is
  // lost without an error.
  const SdtProperties nan_label = [&] {
    SdtProperties built;
    built.sdt_type = "x";
    built.label = std::numeric_limits<double>::quiet_NaN();
    return built;
  }();
  EXPECT_EQ(json::to_json_text(nan_label), R"({"sdtType":"x","label":null})");
  EXPECT_EQ(*json::read_json_text<SdtProperties>(json::to_json_text(nan_label)), sdt_typed("x"));
  // The properties are a plain record and not a union, so an inner failure keeps its own message:
  // a list item without its value reports that key. An empty list is kept and a null one is
  // dropped, and the unknown key is skipped along with its nested content.
  expect_outcomes<SdtProperties>({
      {R"({"sdtType":"plainText","unknown":{"deep":[1]}})", R"(ok {"sdtType":"plainText"})"},
      {R"({"id":12,"sdtType":"date"})", R"(ok {"sdtType":"date","id":12.0})"},
      {R"({"sdtType":"a","id":"12"})", R"(invalid type: string "12", expected f64)"},
      {R"({"id":1})", "missing field `sdtType`"},
      {R"({"sdtType":null})", "invalid type: null, expected a string"},
      {R"({"sdtType":"l","listItems":[]})", R"(ok {"sdtType":"l","listItems":[]})"},
      {R"({"sdtType":"l","listItems":null})", R"(ok {"sdtType":"l"})"},
      {R"({"sdtType":"l","listItems":[{"displayText":"a"}]})", "missing field `value`"},
      {R"({"sdtType":"d","dateState":{}})", R"(ok {"sdtType":"d","dateState":{}})"},
      {R"({"sdtType":"d","tag":"a","tag":"b"})", "duplicate field `tag`"},
  });
}

TEST(ContentControlJson, BlockControls) {
  // The type is a free string that is carried through: "custom" is written as it stands and not
  // replaced by a fixed tag.
  const BlockSdt control{.type = "custom", .properties = sdt_typed("group"),
                         .content = {BlockContent(Paragraph{})}};
  expect_round_trip(control);
  EXPECT_EQ(json::to_json_text(control),
            R"({"type":"custom","properties":{"sdtType":"group"},"content":[{"type":"paragraph","content":[]}]})");
  // All three keys are required. That properties can't be left out matters to the block union,
  // which tells a control from a paragraph by it.
  expect_outcomes<BlockSdt>({
      {R"({"type":"blockSdt","properties":{"sdtType":"x"}})", "missing field `content`"},
      {R"({"type":"blockSdt","content":[]})", "missing field `properties`"},
      {R"({"properties":{"sdtType":"x"},"content":[]})", "missing field `type`"},
  });
}

TEST(TrackedInlineJson, ItemsThroughTheParagraphContent) {
  // The type string is looked at before anything else. Tags of tracked changes and ranges go to
  // their own records, whose errors stay precise, as with the missing name. Other tags fall
  // through to the inline nodes and their general message. Without a string type there is nothing
  // to choose by, so even the array form of a run, which an inline node accepts, is refused. A
  // comment range can't sit inside an insertion, whose content takes inline nodes only.
  expect_outcomes<ParagraphContentItem>({
      {R"({"type":"moveToRangeEnd","id":5})", R"(ok {"type":"moveToRangeEnd","id":5.0})"},
      {R"({"type":"moveFromRangeStart","id":5})", "missing field `name`"},
      {R"({"type":"moveFromRangeStart","id":5,"name":"m","x":1})",
       R"(ok {"type":"moveFromRangeStart","id":5.0,"name":"m"})"},
      {R"({"type":"commentRangeEnd","id":1,"offset":null})", R"(ok {"type":"commentRangeEnd","id":1.0})"},
      {R"({"type":"commentRangeStart","id":1,"offset":0})",
       R"(ok {"type":"commentRangeStart","id":1.0,"offset":0.0})"},
      {R"({"type":"commentRangeStart","id":"1"})", R"(invalid type: string "1", expected f64)"},
      {R"({"type":"commentRangeStart","id":null})", "invalid type: null, expected f64"},
      {R"({"type":"insertion","info":{"id":1,"author":"A"},"content":[]})",
       R"(ok {"type":"insertion","info":{"id":1.0,"author":"A"},"content":[]})"},
      {R"({"type":"deletion","info":{"id":1},"content":[]})", "missing field `author`"},
      {R"({"type":"moveFrom","info":{"id":1,"author":"A"}})", "missing field `content`"},
      {R"({"type":"insertion","info":{"id":1,"author":"A"},"content":[{"type":"commentRangeStart","id":1}]})",
       kNoInlineNode},
      {R"({"type":"run","content":[]})", R"(ok {"type":"run","content":[]})"},
      {R"({"type":"bogus"})", kNoInlineNode},
      {R"({"type":1})", "paragraph content requires a string type"},
      {R"({})", "paragraph content requires a string type"},
      {R"("text")", "paragraph content requires a string type"},
      {R"(["run",null,null,[]])", "paragraph content requires a string type"},
  });
  // The id is required here, so the null written for NaN can't be read back; compare the content
  // control's label, where the same null passes as absent.
  const ParagraphContentItem nan_id = RangeEnd{"moveFromRangeEnd", std::numeric_limits<double>::quiet_NaN()};
  EXPECT_EQ(json::to_json_text(nan_id), R"({"type":"moveFromRangeEnd","id":null})");
  EXPECT_FALSE(json::read_json_text<ParagraphContentItem>(json::to_json_text(nan_id)).ok());
}

// Pins which empty members are written. The value form sorts its keys, so "content" comes before
// "type" there, while the text form starts with the type.
TEST(ParagraphJson, Writers) {
  EXPECT_EQ(json::to_json_text(Paragraph{}), R"({"type":"paragraph","content":[]})");
  EXPECT_EQ(json::value_to_text(json::to_json_value(Paragraph{})), R"({"content":[],"type":"paragraph"})");
  // With one attribute the list is written as objects with a name and a value, placed before the
  // content. With none, the key is left out, as the first check of this test shows.
  const Paragraph one_attribute = [&] {
    Paragraph built;
    built.extra_attributes = {RawAttribute{"w:rsidR", "1"}};
    return built;
  }();
  EXPECT_EQ(json::to_json_text(one_attribute),
            R"({"type":"paragraph","extraAttributes":[{"name":"w:rsidR","value":"1"}],"content":[]})");
  // Unlike the extra attributes, an empty list of changes is written, because here absent and
  // empty are two different states.
  const Paragraph empty_changes = [&] {
    Paragraph built;
    built.property_changes = std::vector<ParagraphPropertyChange>{};
    return built;
  }();
  EXPECT_EQ(json::to_json_text(empty_changes), R"({"type":"paragraph","propertyChanges":[],"content":[]})");
  EXPECT_EQ(json::to_json_text([&] {
    Paragraph built;
    built.source_ordinal = 12;
    return built;
  }()),
            R"({"type":"paragraph","sourceOrdinal":12,"content":[]})");
}

// Covers the default paragraph, the one with an empty list of changes, and the full one. The full
// one is also the input for the canonical form, which is required to succeed.
TEST(ParagraphJson, RoundTrips) {
  expect_round_trip(Paragraph{});
  expect_round_trip([&] {
    Paragraph built;
    built.property_changes = std::vector<ParagraphPropertyChange>{};
    return built;
  }());
  expect_round_trip(full_paragraph());
  ASSERT_TRUE(json::to_canonical_value(full_paragraph()).ok());
}

TEST(ParagraphJson, Readers) {
  // Null stands for absent in optional members, but extraAttributes is a plain list: it may be
  // missing or empty, not null. The type is required yet not compared, so a paragraph typed
  // "table" is read and keeps that string. The array form needs exactly 15 slots, with lists in
  // the seventh and twelfth for the attributes and the content. A bad ordinal gives one of two
  // errors: out of range for 4294967296 and -1, wrong type for 1.5.
  expect_outcomes<Paragraph>({
      {R"({"type":"paragraph","content":[],"extraAttributes":[]})", R"(ok {"type":"paragraph","content":[]})"},
      {R"({"type":"paragraph","content":[],"propertyChanges":[]})",
       R"(ok {"type":"paragraph","propertyChanges":[],"content":[]})"},
      {R"({"type":"paragraph","content":[],"paraId":null,"formatting":null,"renderedPageBreakBefore":null})",
       R"(ok {"type":"paragraph","content":[]})"},
      {R"({"type":"paragraph","content":[],"extraAttributes":null})", "invalid type: null, expected a sequence"},
      {R"({"type":"paragraph","content":null})", "invalid type: null, expected a sequence"},
      {R"({"type":"paragraph","content":[],"xml":{"a":[1,2]}})", R"(ok {"type":"paragraph","content":[]})"},
      {R"({"type":"paragraph","content":[],"paraId":"1","paraId":"1"})", "duplicate field `paraId`"},
      {R"({"type":"table","content":[]})", R"(ok {"type":"table","content":[]})"},
      {R"({"type":"paragraph"})", "missing field `content`"},
      {R"({})", "missing field `type`"},
      {R"({"type":"paragraph","content":[{}]})", "paragraph content requires a string type"},
      {R"({"type":"paragraph","content":[{"type":1}]})", "paragraph content requires a string type"},
      {R"({"type":"paragraph","content":["text"]})", "paragraph content requires a string type"},
      {R"({"type":"paragraph","content":[{"type":"commentRangeEnd","id":2}]})",
       R"(ok {"type":"paragraph","content":[{"type":"commentRangeEnd","id":2.0}]})"},
      {R"({"type":"paragraph","content":[],"sourceOrdinal":4294967295})",
       R"(ok {"type":"paragraph","sourceOrdinal":4294967295,"content":[]})"},
      {R"({"type":"paragraph","content":[],"sourceOrdinal":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"type":"paragraph","content":[],"sourceOrdinal":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"type":"paragraph","content":[],"sourceOrdinal":1.5})",
       "invalid type: floating point `1.5`, expected u32"},
      {R"({"type":"paragraph","content":[],"extraAttributes":[["w:a","1"]]})",
       R"(ok {"type":"paragraph","extraAttributes":[{"name":"w:a","value":"1"}],"content":[]})"},
      {R"({"type":"paragraph","content":[],"extraAttributes":[{"name":"w:a","extra":1}]})", "missing field `value`"},
      {R"({"type":"paragraph","content":[],"extraAttributes":[{"value":"1","name":"w:a","extra":1}]})",
       R"(ok {"type":"paragraph","extraAttributes":[{"name":"w:a","value":"1"}],"content":[]})"},
      {R"(["paragraph",null,null,null,null,null,[],null,null,null,null,[],null,null,null])",
       R"(ok {"type":"paragraph","content":[]})"},
      {R"(["paragraph",null,null,null,null,null,[],null,null,null,null,[],null,null])",
       "invalid length 14, expected struct Paragraph with 15 elements"},
  });
  // One slot too many. The wording for extra elements depends on the source, so this row names its
  // source and stays out of the shared table.
  EXPECT_EQ(read_outcome<Paragraph>(R"(["paragraph",null,null,null,null,null,[],null,null,null,null,[],null,null,null,1])",
                                    ReadFrom::value),
            "invalid length 16, expected fewer elements in array");
  // The same three-element attribute is read from two sources: buffered content names the length
  // it wanted, while a value just says that there should be fewer elements.
  const char* three_texts = R"({"type":"paragraph","content":[],"extraAttributes":[["w:a","1","2"]]})";
  EXPECT_EQ(read_outcome<Paragraph>(three_texts, ReadFrom::content), "invalid length 3, expected 2 elements in sequence");
  EXPECT_EQ(read_outcome<Paragraph>(three_texts, ReadFrom::value), "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(read_outcome<Paragraph>(R"("p")"), R"(invalid type: string "p", expected struct Paragraph)");
}

TEST(TableJson, WritersAndRoundTrips) {
  // An empty table still writes its rows, since the reader refuses a table without them.
  EXPECT_EQ(json::to_json_text(Table{}), R"({"type":"table","rows":[]})");
  EXPECT_EQ(json::to_json_text(made<Table>([&](Table& r) {
    r.rows = {made<TableRow>([&](TableRow& f) { f.cells = {TableCell{}}; })};
  })),
            R"({"type":"table","rows":[{"type":"tableRow","cells":[{"type":"tableCell","content":[]}]}]})");
  // Trailing zero widths are kept, so the list has as many entries after writing as before.
  EXPECT_EQ(json::to_json_text(made<Table>([&](Table& r) { r.column_widths = std::vector<double>{720, 0, 0}; })),
            R"({"type":"table","columnWidths":[720.0,0.0,0.0],"rows":[]})");
  expect_round_trip(Table{});
  const Table inner = table_holding({BlockContent(full_paragraph())});
  // Three tables deep: this one holds a middle table, which holds the inner one, whose cell has
  // the full paragraph. The empty paragraph after the middle table checks that a block following a
  // nested table is kept too.
  const Table outer = table_holding({BlockContent(table_holding({BlockContent(inner)})), BlockContent(Paragraph{})});
  expect_round_trip(outer);
  expect_round_trip(BlockContent(outer));
  // A row and a cell can be written and read on their own, not just as part of a table.
  expect_round_trip(outer.rows[0]);
  expect_round_trip(outer.rows[0].cells[0]);
  expect_round_trip(TableRow{});
  expect_round_trip(TableCell{});
  auto back = json::read_json_text<BlockContent>(json::to_json_text(BlockContent(outer)));
  ASSERT_TRUE(back.ok());
  // The nested tables come back as tables at every level.
  const TableCell& cell = (*std::get<json::Shared<Table>>(*back)).rows[0].cells[0];
  const Table& middle = *std::get<json::Shared<Table>>(cell.content[0]);
  EXPECT_TRUE(std::holds_alternative<json::Shared<Table>>(middle.rows[0].cells[0].content[0]));
}

TEST(TableJson, Readers) {
  // As with paragraphs, the type of a table, row or cell is required but its text isn't checked,
  // so "row" and "cell" pass unchanged. Missing keys at any of the three levels are reported by
  // name. Only a bad block inside a cell turns into the union's message, because a cell's content
  // is a list of block unions.
  expect_outcomes<Table>({
      {R"({"type":"table","rows":[]})", R"(ok {"type":"table","rows":[]})"},
      {R"({"type":"table","rows":[],"columnWidths":[]})", R"(ok {"type":"table","columnWidths":[],"rows":[]})"},
      {R"({"type":"table","rows":[],"columnWidths":[720,360.5]})",
       R"(ok {"type":"table","columnWidths":[720.0,360.5],"rows":[]})"},
      {R"({"type":"table","rows":[],"columnWidths":[720,null]})", "invalid type: null, expected f64"},
      {R"({"type":"table","rows":[],"propertyChanges":null,"extra":1})", R"(ok {"type":"table","rows":[]})"},
      {R"({"type":"table","rows":[],"propertyChanges":[]})", R"(ok {"type":"table","propertyChanges":[],"rows":[]})"},
      {R"({"type":"paragraph","rows":[]})", R"(ok {"type":"paragraph","rows":[]})"},
      {R"({"type":"table"})", "missing field `rows`"},
      {R"({"type":"table","rows":null})", "invalid type: null, expected a sequence"},
      {R"({"type":"table","rows":[{"type":"tableRow"}]})", "missing field `cells`"},
      {R"({"type":"table","rows":[{"type":"row","cells":[],"structuralChange":null}]})",
       R"(ok {"type":"table","rows":[{"type":"row","cells":[]}]})"},
      {R"({"type":"table","rows":[{"type":"tableRow","cells":[{"type":"cell","content":[]}]}]})",
       R"(ok {"type":"table","rows":[{"type":"tableRow","cells":[{"type":"cell","content":[]}]}]})"},
      {R"({"type":"table","rows":[{"type":"tableRow","cells":[{"type":"tableCell"}]}]})", "missing field `content`"},
      {R"({"type":"table","rows":[{"type":"tableRow","cells":[{"type":"tableCell","content":[{"type":"x"}]}]}]})",
       kNoBlock},
      {R"({"type":"table","rows":[],"rows":[]})", "duplicate field `rows`"},
  });
}

TEST(BlockContentJson, ListsAndTheUnionsOrder) {
  const std::vector<BlockContent> none;
  EXPECT_EQ(json::to_json_text(none), "[]");
  expect_round_trip(none);
  // One block of three kinds, to see which alternative each one is read as.
  const std::vector<BlockContent> three{BlockContent(Paragraph{}), BlockContent(Table{}),
                                        BlockContent(RawInlineXml{.xml = "<w:altChunk/>"})};
  expect_round_trip(three);
  auto back = json::read_json_text<std::vector<BlockContent>>(json::to_json_text(three));
  ASSERT_TRUE(back.ok());
  // The indexes pin the order of the alternatives, with the paragraph first, the table second and
  // raw XML fourth. Reordering the union would change which record is tried first and so what
  // ambiguous input becomes.
  EXPECT_EQ((*back)[0].index(), 0u);
  EXPECT_EQ((*back)[1].index(), 1u);
  EXPECT_EQ((*back)[2].index(), 3u);
  // Copies of a block list share the records.
  const std::vector<BlockContent> copy = three;
  // Copying the list copies handles, and both lists then refer to the same table record instead of
  // holding a duplicate each.
  EXPECT_TRUE(std::get<json::Shared<Table>>(copy[1]).shares_with(std::get<json::Shared<Table>>(three[1])));

  // A paragraph with a stray "rows" key is read as a paragraph and loses that key. A table without
  // rows fits nothing, since it has no content to pass as a paragraph either. The raw XML tag is
  // matched by case.
  expect_outcomes<BlockContent>({
      {R"({"type":"RawXml","xml":"<a/>"})", kNoBlock},
      {R"({"type":"table"})", kNoBlock},
      {R"({"type":"rawXml","xml":"<a/>"})", R"(ok {"type":"rawXml","xml":"<a/>"})"},
      {R"({"type":"paragraph","rows":[],"content":[]})", R"(ok {"type":"paragraph","content":[]})"},
      {R"(3)", kNoBlock},
  });
  // One block that can't be read refuses the whole list; the two good ones before it aren't
  // returned.
  EXPECT_EQ(read_outcome<std::vector<BlockContent>>(
                R"([{"type":"paragraph","content":[]},{"type":"table","rows":[]},{"type":"x"}])", ReadFrom::text),
            kNoBlock);
  // The list itself isn't a union, so a wrong outer type gets its own message.
  EXPECT_EQ(read_outcome<std::vector<BlockContent>>(R"({"type":"paragraph"})"),
            "invalid type: map, expected a sequence");
}

// A block content control whose content also reads as paragraph content (none, or raw XML
// only) stays a content control: reading it as a paragraph would lose its properties.
TEST(BlockContentJson, ContentControlsAreNotReadAsParagraphs) {
  // The empty content is what makes this control ambiguous, and the extra tag gives it a property
  // whose loss would show in the comparison.
  const BlockSdt empty{.properties = [&] {
    SdtProperties built;
    built.sdt_type = "richText";
    built.tag = "keep";
    return built;
  }()};
  const BlockSdt raw_only{.properties = sdt_typed("group"),
                          .content = {BlockContent(RawInlineXml{.xml = "<w:bookmarkStart/>"})}};
  const BlockSdt with_paragraph{.properties = sdt_typed("richText"), .content = {BlockContent(Paragraph{})}};
  // The list in the loop header holds copies of the three controls. The paragraph case is included
  // as the plain one, so that a failure of the first two can be told from a general fault.
  for (const BlockSdt& control : {empty, raw_only, with_paragraph}) {
    const BlockContent block(control);
    expect_round_trip(block);
    // Reads through the value form and then asks for the alternative by type. The text alone
    // wouldn't settle it, because a paragraph can carry the type "blockSdt" as well.
    auto back = json::read_json_value<BlockContent>(json::to_json_value(block));
    ASSERT_TRUE(back.ok());
    ASSERT_TRUE(std::holds_alternative<json::Shared<BlockSdt>>(*back)) << json::to_json_text(block);
  }
  // A control without "properties" is still read as a paragraph, as the order of tries says.
  EXPECT_EQ(read_outcome<BlockContent>(R"({"type":"blockSdt","content":[]})"),
            R"(ok {"type":"blockSdt","content":[]})");
}

// Nesting through tables, cells and content controls is bounded by the reader's depth: a model
// read back from JSON can be no deeper, and deeper input is refused, not a stack overflow.
TEST(BlockContentJson, NestingIsBounded) {
  // Each level opens an object and an array, and the paragraph at the bottom adds one more of
  // each. A depth of 60 thus gives 122 nested containers and a depth of 64 gives 130.
  auto nested_controls = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"type":"blockSdt","properties":{"sdtType":"group"},"content":[)";
    text += R"({"type":"paragraph","content":[]})";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
  };
  // The control for the refusals below: 60 levels must still be read, so the bound lies between
  // this and 64. The error text is printed if it fails.
  auto shallow = json::read_json_text<BlockContent>(nested_controls(60));
  ASSERT_TRUE(shallow.ok()) << shallow.error().to_string();
  expect_round_trip(*shallow);
  // Starts just past the bound and goes far beyond it. At 100000 levels, a reader that recursed
  // without counting would exhaust the stack and end the whole test program.
  for (int depth : {64, 1000, 100000}) {
    const std::string text = nested_controls(depth);
    EXPECT_FALSE(json::read_json_text<BlockContent>(text).ok()) << depth;
    auto content = json::parse_content(text);
    // The refusal may come from parsing or from reading the parsed content, and either is
    // accepted. The second step runs only if the first succeeded, so a failed result isn't
    // dereferenced.
    EXPECT_FALSE(content.ok() && json::read_json_content<BlockContent>(*content).ok()) << depth;
  }

  // A value built by code, deeper than any model the package readers build.
  json::Value deep = json::to_json_value(Paragraph{});
  // Each pass wraps the value in six containers: a content array, a cell, a cells array, a row, a
  // rows array and a table. Dividing by 6 rounds down, and the extra pass makes up for it: a bound
  // of 100 would give 17 passes and 102 levels.
  for (int i = 0; i < json::kMaxModelNestingDepth / 6 + 1; ++i) {
    json::Array content;
    // The value built so far is moved to the bottom of the new cell, and the finished table is
    // assigned back at the end of the pass. Copying it instead would repeat the whole nesting each
    // time.
    content.push_back(std::move(deep));
    json::Object cell;
    cell.put("type", json::Value("tableCell"));
    cell.put("content", json::Value(std::move(content)));
    json::Array cells;
    cells.push_back(json::Value(std::move(cell)));
    json::Object row;
    row.put("type", json::Value("tableRow"));
    row.put("cells", json::Value(std::move(cells)));
    json::Array rows;
    rows.push_back(json::Value(std::move(row)));
    json::Object table;
    table.put("type", json::Value("table"));
    table.put("rows", json::Value(std::move(rows)));
    deep = json::Value(std::move(table));
  }
  // No text is parsed on this path, so the parser's own depth check can't help and the model
  // reader has to count for itself. Its error must come through as it is, not be turned into the
  // union's message about no matching variant.
  auto refused = json::read_json_value<BlockContent>(deep);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "recursion limit exceeded");

  // Hyperlinks nested in hyperlinks meet the same bound.
  std::string links;
  // The innermost hyperlink has an empty list of children, so the text is complete and correct
  // JSON at every level. Depth is then the only ground on which it can be refused.
  for (int i = 0; i < 5000; ++i) links += R"({"type":"hyperlink","children":[)";
  for (int i = 0; i < 5000; ++i) links += "]}";
  EXPECT_FALSE(json::read_json_text<InlineNode>(links).ok());
}

}  // namespace
}  // namespace qmd::docx::story_content_records_test
