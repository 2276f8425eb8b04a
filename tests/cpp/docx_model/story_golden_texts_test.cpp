// The exact compact texts of the story records with every member present: kept attributes,
// form-field data, the run and each kind of its content, the inline items and range marks,
// content-control properties, fields, hyperlinks, inline and block controls, tracked inline
// content, the paragraph and the table with its rows and cells. One table per family, a row per
// record.
#include <gtest/gtest.h>

#include <vector>

#include "docx_model/content_control_properties_json.hpp"
#include "docx_model/field_form_data_json.hpp"
#include "docx_model/inline_items_json.hpp"
#include "docx_model/raw_attribute_json.hpp"
#include "docx_model/run_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "support/golden_texts.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::story_golden_texts_test {

using qmd::testing::made;

namespace {

using testing::expect_golden_texts;
using testing::golden;
using testing::golden_written;
using ModelRun = docx::Run;  // gtest's fixtures have a member named Run

// Leaves every member but the content unset, and the space flag of the text item too, so
// text_run("c") is expected as {"type":"run","content":[{"type":"text","text":"c"}]}. Rows that
// need some inline content use this and tell their runs apart by the letter.
ModelRun text_run(const char* text) { return ModelRun{.content = {TextItem{.text = text}}}; }
// The date is left empty, so its key is missing from the text: by(1, "A") is expected as
// {"id":1.0,"author":"A"}. The TrackedInline row spells out its own info because it needs the date
// as well.
TrackedChangeInfo by(double id, const char* author) { return TrackedChangeInfo{id, author, std::nullopt}; }

// An attribute is written as a bare name and value pair with no "type" tag, and the prefix stays
// part of the name.
TEST(StoryGoldenTexts, RawAttribute) {
  expect_golden_texts({
      golden("RawAttribute", RawAttribute{"w:rsidR", "00AB12CD"}, R"({"name":"w:rsidR","value":"00AB12CD"})"),
  });
}

TEST(StoryGoldenTexts, FieldFormData) {
  // The record is filled by position, so the values must follow the order in which its members are
  // declared. Neighbours of the same type get different values, such as checked true beside
  // defaultChecked false, so that swapping them changes the text. The numbers 20 and 1 are
  // expected as 20.0 and 1.0. The expected text is cut into raw literals that the compiler joins
  // with nothing between them, so each comma has to stand inside a piece.
  expect_golden_texts({
      golden("FieldFormData",
             FieldFormData{"Check1", true, "Tick it", "Status", "OnEnter", "OnExit", false, "checkbox", "none",
                           "regular", "UPPERCASE", true, false, 20, std::vector<std::string>{"a", "b"}, 1},
             R"({"name":"Check1","enabled":true,"helpText":"Tick it","statusText":"Status","entryMacro":"OnEnter",)"
             R"("exitMacro":"OnExit","calculateOnExit":false,"controlType":"checkbox","defaultValue":"none",)"
             R"("textType":"regular","textFormat":"UPPERCASE","checked":true,"defaultChecked":false,)"
             R"("checkboxSize":20.0,"listEntries":["a","b"],"selectedIndex":1.0})"),
  });
}

// Each kind of run content as the run's content list writes it: the tag under "type", then the
// kind's own members.
TEST(StoryGoldenTexts, Run) {
  // Each item is wrapped in RunContent, and the wrapper itself adds no level to the text. Kinds
  // without members come out as the tag alone, as {"type":"tab"} does. The form data of the field
  // character sets just a name and is expected as {"name":"F"}, so unset members are left out,
  // whereas the drawing rows expect their payload key to be there with null. The last row fixes
  // the order inside a run: formatting, then property changes, then content.
  expect_golden_texts({
      golden("TextItem", RunContent(TextItem{"hello ", true}),
             R"({"type":"text","text":"hello ","preserveSpace":true})"),
      golden("TabItem", RunContent(TabItem{}), R"({"type":"tab"})"),
      golden("BreakItem", RunContent(BreakItem{"page", "all"}), R"({"type":"break","breakType":"page","clear":"all"})"),
      golden("SymbolItem", RunContent(SymbolItem{"Wingdings", "F0FC"}),
             R"({"type":"symbol","font":"Wingdings","char":"F0FC"})"),
      golden("FootnoteRefItem", RunContent(FootnoteRefItem{2, true}),
             R"({"type":"footnoteRef","id":2.0,"customMarkFollows":true})"),
      golden("EndnoteRefItem", RunContent(EndnoteRefItem{3, false}),
             R"({"type":"endnoteRef","id":3.0,"customMarkFollows":false})"),
      golden("FootnoteRefMarkItem", RunContent(FootnoteRefMarkItem{}), R"({"type":"footnoteRefMark"})"),
      golden("EndnoteRefMarkItem", RunContent(EndnoteRefMarkItem{}), R"({"type":"endnoteRefMark"})"),
      golden("SeparatorItem", RunContent(SeparatorItem{}), R"({"type":"separator"})"),
      golden("ContinuationSeparatorItem", RunContent(ContinuationSeparatorItem{}),
             R"({"type":"continuationSeparator"})"),
      golden("CommentReferenceItem", RunContent(CommentReferenceItem{4}), R"({"type":"commentReference","id":4.0})"),
      golden("FieldCharItem", RunContent(FieldCharItem{"begin", true, false, FieldFormData{.name = "F"}}),
             R"({"type":"fieldChar","charType":"begin","fldLock":true,"dirty":false,"formData":{"name":"F"}})"),
      golden("InstrTextItem", RunContent(InstrTextItem{" PAGE "}), R"({"type":"instrText","text":" PAGE "})"),
      golden("SoftHyphenItem", RunContent(SoftHyphenItem{}), R"({"type":"softHyphen"})"),
      golden("NoBreakHyphenItem", RunContent(NoBreakHyphenItem{}), R"({"type":"noBreakHyphen"})"),
      // The drawing payloads are not modelled yet: only their keys are fixed here.
      golden_written("DrawingItem", RunContent(DrawingItem{}), R"({"type":"drawing","image":null})"),
      golden_written("ShapeItem", RunContent(ShapeItem{}), R"({"type":"shape","shape":null})"),
      golden_written("HorizontalRuleItem", RunContent(HorizontalRuleItem{}),
                     R"({"type":"horizontalRule","rule":null})"),
      golden_written("ChartRunItem", RunContent(ChartRunItem{}), R"({"type":"chart","chart":null})"),
      golden("OpaqueDrawingItem", RunContent(OpaqueDrawingItem{"pict", "<w:pict/>"}),
             R"({"type":"opaqueDrawing","kind":"pict","xml":"<w:pict/>"})"),
      golden("Run",
             ModelRun{.formatting = made<TextFormatting>([&](TextFormatting& r) { r.bold = true; }),
                      .property_changes = std::vector<RunPropertyChange>{{.info = PropertyChangeInfo{1, "A"}}},
                      .content = {TabItem{}}},
             R"({"type":"run","formatting":{"bold":true},)"
             R"("propertyChanges":[{"type":"runPropertyChange","info":{"id":1.0,"author":"A"}}],)"
             R"("content":[{"type":"tab"}]})"),
  });
}

TEST(StoryGoldenTexts, InlineItems) {
  // Offsets, ids and column numbers are written with a decimal part, while the source ordinal 7
  // stays 7; changing the type of either kind of member would change the text. Column 0 is
  // expected as 0.0, so a zero counts as present. RangeStart, RangeEnd and CommentRange take their
  // tag from their first member, which lets one record stand for several tags, while the bookmark,
  // equation and raw XML rows get theirs without the test setting it.
  expect_golden_texts({
      golden("ContentPosition", ContentPosition{12}, R"({"offset":12.0})"),
      golden("BookmarkStart", BookmarkStart{.id = 5, .name = "_Ref1", .col_first = 0, .col_last = 3,
                                            .position = ContentPosition{1}},
             R"({"type":"bookmarkStart","id":5.0,"name":"_Ref1","colFirst":0.0,"colLast":3.0,)"
             R"("position":{"offset":1.0}})"),
      golden("BookmarkEnd", BookmarkEnd{.id = 5, .position = ContentPosition{2}},
             R"({"type":"bookmarkEnd","id":5.0,"position":{"offset":2.0}})"),
      golden("MathEquation", MathEquation{.display = "block", .omml_xml = "<m:oMathPara/>", .plain_text = "x=1"},
             R"({"type":"mathEquation","display":"block","ommlXml":"<m:oMathPara/>","plainText":"x=1"})"),
      golden("RawInlineXml", RawInlineXml{.xml = "<w:customXml/>", .source_ordinal = 7},
             R"({"type":"rawXml","xml":"<w:customXml/>","sourceOrdinal":7})"),
      golden("RangeStart", RangeStart{"moveFromRangeStart", 6, "move1"},
             R"({"type":"moveFromRangeStart","id":6.0,"name":"move1"})"),
      golden("RangeEnd", RangeEnd{"moveFromRangeEnd", 6}, R"({"type":"moveFromRangeEnd","id":6.0})"),
      golden("CommentRange", CommentRange{"commentRangeStart", 8, 0.5},
             R"({"type":"commentRangeStart","id":8.0,"offset":0.5})"),
  });
}

// Content control properties of one kind and nothing else.
SdtProperties sdt_typed(std::string type) {
  // Starting from a default record keeps every other key out of the text: sdt_typed("group") is
  // expected as {"sdtType":"group"}.
  SdtProperties properties;
  properties.sdt_type = std::move(type);
  return properties;
}

// Sets the members by name, in the same order as the keys of the expected text, so the two can be
// compared side by side. The mix is not a control a document would hold, since a drop-down list
// here also has date, checkbox and gallery state; the aim is for each key to appear once. When a
// member is added to the record, set it here and add its key to the SdtProperties row.
SdtProperties every_sdt_properties_member() {
  SdtProperties built;
  built.sdt_type = "dropDownList";
  built.id = 12;
  built.alias = "Choice";
  built.tag = "choice-tag";
  built.lock = "sdtLocked";
  built.placeholder = "DefaultPlaceholder";
  // False is a value of its own and is expected as "showingPlaceholder":false, unlike an unset
  // member, which has no key.
  built.showing_placeholder = false;
  built.date_format = "d/M/yyyy";
  // The outer braces are the list and the inner ones a single item, giving
  // [{"displayText":"One","value":"1"}].
  built.list_items = std::vector<SdtListItem>{{"One", "1"}};
  built.checked = true;
  built.run_properties = made<TextFormatting>([&](TextFormatting& r) { r.italic = true; });
  built.temporary = false;
  built.label = 3;
  built.tab_index = 4;
  built.multi_line = true;
  // The nested states from here on set one member each, which also shows that their unset members
  // are dropped. Their full forms have rows of their own in the table.
  built.date_state = SdtDateState{.calendar = "hebrew"};
  built.list_last_value = "1";
  // The two glyphs differ in their last digit so that exchanging the checked and unchecked states
  // would show in the text.
  built.checked_state = SdtCheckboxGlyph{.value = "2612"};
  built.unchecked_state = SdtCheckboxGlyph{.value = "2610"};
  built.gallery = SdtGalleryState{.unique = true};
  built.appearance = "tags";
  built.color = ColorValue{.rgb = "FF0000"};
  // Index 0 is a real choice and is expected as "selectedIndex":0.0, not left out as if nothing
  // were selected.
  built.control_state = SdtControlState{.selected_index = 0};
  built.repeating_section = false;
  built.repeating_section_item = true;
  built.data_binding = SdtDataBinding{.xpath = "/a[1]"};
  // The XML is carried as an ordinary JSON string, and its slash is expected without an escape.
  built.raw_properties_xml = "<w:sdtPr/>";
  built.raw_end_properties_xml = "<w:sdtEndPr/>";
  return built;
}

TEST(StoryGoldenTexts, ContentControlProperties) {
  // The small records are filled by position, so their values depend on the order of declaration.
  // In SdtControlState the six values become value, checked, selectedIndex, selectedValue, enabled
  // and placeholder in turn. None of these records has a "type" tag; the kind of a control is kept
  // under "sdtType" instead.
  expect_golden_texts({
      golden("SdtListItem", SdtListItem{"One", "1"}, R"({"displayText":"One","value":"1"})"),
      golden("SdtDateState", SdtDateState{"2024-01-02T00:00:00Z", "d/M/yyyy", "en-GB", "gregorian", "dateTime"},
             R"({"fullDate":"2024-01-02T00:00:00Z","format":"d/M/yyyy","language":"en-GB","calendar":"gregorian",)"
             R"("storageFormat":"dateTime"})"),
      golden("SdtCheckboxGlyph", SdtCheckboxGlyph{"2612", "MS Gothic"}, R"({"value":"2612","font":"MS Gothic"})"),
      golden("SdtGalleryState", SdtGalleryState{"Table of Contents", "Built-In", true},
             R"({"gallery":"Table of Contents","category":"Built-In","unique":true})"),
      golden("SdtControlState", SdtControlState{"Two", false, 1, "2", true, false},
             R"({"value":"Two","checked":false,"selectedIndex":1.0,"selectedValue":"2","enabled":true,)"
             R"("placeholder":false})"),
      golden("SdtDataBinding", SdtDataBinding{"/root[1]/a[1]", "{1111-2222}", "xmlns:ns0='urn:x'"},
             R"({"xpath":"/root[1]/a[1]","storeItemID":"{1111-2222}","prefixMappings":"xmlns:ns0='urn:x'"})"),
      golden("SdtProperties", every_sdt_properties_member(),
             R"({"sdtType":"dropDownList","id":12.0,"alias":"Choice","tag":"choice-tag","lock":"sdtLocked",)"
             R"("placeholder":"DefaultPlaceholder","showingPlaceholder":false,"dateFormat":"d/M/yyyy",)"
             R"("listItems":[{"displayText":"One","value":"1"}],"checked":true,"runProperties":{"italic":true},)"
             R"("temporary":false,"label":3.0,"tabIndex":4.0,"multiLine":true,"dateState":{"calendar":"hebrew"},)"
             R"("listLastValue":"1","checkedState":{"value":"2612"},"uncheckedState":{"value":"2610"},)"
             R"("gallery":{"unique":true},"appearance":"tags","color":{"rgb":"FF0000"},)"
             R"("controlState":{"selectedIndex":0.0},"repeatingSection":false,"repeatingSectionItem":true,)"
             R"("dataBinding":{"xpath":"/a[1]"},"rawPropertiesXml":"<w:sdtPr/>",)"
             R"("rawEndPropertiesXml":"<w:sdtEndPr/>"})"),
  });
}

TEST(StoryGoldenTexts, Fields) {
  // Code and result have the same type, so each gets a run with its own letter, "c" or "r". If the
  // writer put one under the key of the other, the ComplexField text would no longer match. Their
  // blocks stay unset, so no "blocks" key is expected.
  const StructuredFieldContent code{.inline_nodes = std::vector<InlineNode>{InlineNode(text_run("c"))}};
  const StructuredFieldContent result{.inline_nodes = std::vector<InlineNode>{InlineNode(text_run("r"))}};
  // The tree row sets absent against empty: a default content is expected as {}, but one holding
  // an empty block list as {"blocks":[]}. The tree also nests in itself, and the child shows
  // "code" while its parent shows "result", so the two display modes cannot be confused.
  expect_golden_texts({
      golden("StructuredFieldContent",
             StructuredFieldContent{std::vector<InlineNode>{InlineNode(text_run("i"))},
                                    std::vector<BlockContent>{BlockContent(Paragraph{})}},
             R"({"inline":[{"type":"run","content":[{"type":"text","text":"i"}]}],)"
             R"("blocks":[{"type":"paragraph","content":[]}]})"),
      golden("StructuredFieldTree",
             StructuredFieldTree{1, StructuredFieldContent{},
                                 StructuredFieldContent{.blocks = std::vector<BlockContent>{}},
                                 std::vector<StructuredFieldTree>{{.display_mode = "code"}}, "result"},
             R"({"version":1.0,"code":{},"result":{"blocks":[]},"children":[{"displayMode":"code"}],)"
             R"("displayMode":"result"})"),
      golden("SimpleField",
             made<SimpleField>([&](SimpleField& r) {
               // The spaces around the instruction are part of the value and must survive in the
               // text, while the field type beside it has none.
               r.instruction = " PAGE ";
               r.field_type = "PAGE";
               r.content = {text_run("1")};
               r.fld_lock = true;
               r.dirty = false;
               // The plain content holds "1" and the structured result holds "r", so the two forms
               // of the result can be told apart.
               r.structured_result = result;
               // Just the version is set here and just the display mode in the ComplexField row,
               // so each is seen standing alone.
               r.field_tree = StructuredFieldTree{.version = 1};
             }),
             R"({"type":"simpleField","instruction":" PAGE ","fieldType":"PAGE",)"
             R"("content":[{"type":"run","content":[{"type":"text","text":"1"}]}],"fldLock":true,"dirty":false,)"
             R"("structuredResult":{"inline":[{"type":"run","content":[{"type":"text","text":"r"}]}]},)"
             R"("fieldTree":{"version":1.0}})"),
      golden("ComplexField",
             made<ComplexField>([&](ComplexField& r) {
               r.instruction = "REF x";
               r.field_type = "REF";
               r.field_code = {text_run("REF x")};
               r.field_result = {text_run("x")};
               r.formatting = made<TextFormatting>([&](TextFormatting& f) { f.bold = true; });
               // The two flags have the opposite values to those in the SimpleField row, so a
               // writer that fixed either of them, or swapped the pair, would fail one of the
               // rows.
               r.fld_lock = false;
               r.dirty = true;
               r.structured_code = code;
               r.structured_result = result;
               r.field_tree = StructuredFieldTree{.display_mode = "result"};
             }),
             R"({"type":"complexField","instruction":"REF x","fieldType":"REF",)"
             R"("fieldCode":[{"type":"run","content":[{"type":"text","text":"REF x"}]}],)"
             R"("fieldResult":[{"type":"run","content":[{"type":"text","text":"x"}]}],)"
             R"("formatting":{"bold":true},"fldLock":false,"dirty":true,)"
             R"("structuredCode":{"inline":[{"type":"run","content":[{"type":"text","text":"c"}]}]},)"
             R"("structuredResult":{"inline":[{"type":"run","content":[{"type":"text","text":"r"}]}]},)"
             R"("fieldTree":{"displayMode":"result"}})"),
  });
}

TEST(StoryGoldenTexts, InlineContent) {
  // The InlineNode wrapper leaves no trace: the expected text shows the run object directly in the
  // list.
  const std::vector<InlineNode> link_text{InlineNode(text_run("go"))};
  // The position is left unset, so this is expected as {"type":"bookmarkEnd","id":1.0}. The
  // hyperlink and the tracked insertion both use it.
  const std::vector<InlineNode> ending{InlineNode(BookmarkEnd{.id = 1})};
  // The InlineNode row holds its raw XML in a Boxed, and the text is the same flat object as for
  // an unboxed record. The TrackedInline row gives its tag as the first member and has the full
  // change info, date included.
  expect_golden_texts({
      golden("Hyperlink",
             made<Hyperlink>([&](Hyperlink& r) {
               r.r_id = "rId4";
               r.href = "https://example.org/";
               r.anchor = "top";
               r.tooltip = "Tip";
               r.target = "_blank";
               r.history = true;
               r.doc_location = "loc";
               // The two lists get different content, a run here and a bookmark end in the
               // structured one, so that each key can be matched to its member.
               r.children = link_text;
               r.structured_children = ending;
             }),
             R"({"type":"hyperlink","rId":"rId4","href":"https://example.org/","anchor":"top","tooltip":"Tip",)"
             R"("target":"_blank","history":true,"docLocation":"loc",)"
             R"("children":[{"type":"run","content":[{"type":"text","text":"go"}]}],)"
             R"("structuredChildren":[{"type":"bookmarkEnd","id":1.0}]})"),
      golden("InlineSdt", InlineSdt{.properties = sdt_typed("richText"), .content = link_text},
             R"({"type":"inlineSdt","properties":{"sdtType":"richText"},)"
             R"("content":[{"type":"run","content":[{"type":"text","text":"go"}]}]})"),
      golden("InlineNode", InlineNode(Boxed<RawInlineXml>(RawInlineXml{.xml = "<w:smartTag/>"})),
             R"({"type":"rawXml","xml":"<w:smartTag/>"})"),
      golden("TrackedInline", TrackedInline{"insertion", TrackedChangeInfo{5, "Ed", "2024-02-03T04:05:06Z"}, ending},
             R"({"type":"insertion","info":{"id":5.0,"author":"Ed","date":"2024-02-03T04:05:06Z"},)"
             R"("content":[{"type":"bookmarkEnd","id":1.0}]})"),
  });
}

// The order of assignment here is not the order of the keys. The text puts "content" after the
// paragraph mark changes and before "listRendering", "renderedPageBreakBefore" and
// "sectionProperties", although content is set last here. Ids and authors count upwards, 1 with
// "A", 2 with "B" and so on, so a misplaced change can be traced to its member.
Paragraph every_paragraph_member() {
  Paragraph p;
  p.para_id = "1A2B3C4D";
  p.repeated_para_id = true;
  p.para_id_attribute = "w15:paraId";
  // Expected as 12 without a decimal part, unlike the ids and list numbers of the same paragraph.
  p.source_ordinal = 12;
  p.text_id = "0F0F0F0F";
  p.extra_attributes = {RawAttribute{"w:rsidR", "00AB12CD"}};
  p.formatting = made<ParagraphFormatting>([&](ParagraphFormatting& r) { r.style_id = "Body"; });
  p.property_changes = std::vector<ParagraphPropertyChange>{{.type = "paragraphPropertyChange", .info = by(1, "A")}};
  p.p_pr_ins = by(2, "B");
  p.p_pr_del = by(3, "C");
  // The level is not set, yet "level":0.0 is expected between the marker and the number id: it is
  // written with its default instead of being dropped like the unset optional members.
  p.list_rendering =
      ListRendering{.marker = "-", .num_id = 1, .is_bullet = true, .num_fmt = "bullet", .level_num_fmts = {"bullet"}};
  p.rendered_page_break_before = true;
  // The function is called on the spot, so the section properties can be built in place with a
  // single member set.
  p.section_properties = [] {
    SectionProperties s;
    s.section_start = "continuous";
    return s;
  }();
  // Covers several kinds of inline content in one list, whose order must be kept. The deletion has
  // no content and still expects "content":[]. The move marks share id 5, as a start and its end
  // do, and the comment mark has no offset, so its key is missing, unlike the 0.5 in the
  // InlineItems table.
  p.content = {InlineNode(text_run("a")), TrackedInline{"deletion", by(4, "D"), {}},
               RangeStart{"moveToRangeStart", 5, "m"}, RangeEnd{"moveToRangeEnd", 5},
               CommentRange{"commentRangeEnd", 6, std::nullopt}};
  return p;
}

TEST(StoryGoldenTexts, Blocks) {
  // Each container holds a default record of the level below it: a cell holds a paragraph, a row a
  // cell and a table a row. Such a record keeps its tag and its empty list, as in
  // {"type":"tableRow","cells":[]}, so an empty list is written here and not left out. The change
  // ids run on from 7 to 11 across the cell, row and table.
  expect_golden_texts({
      golden("Paragraph", every_paragraph_member(),
             R"({"type":"paragraph","paraId":"1A2B3C4D","repeatedParaId":true,"paraIdAttribute":"w15:paraId",)"
             R"("sourceOrdinal":12,"textId":"0F0F0F0F","extraAttributes":[{"name":"w:rsidR","value":"00AB12CD"}],)"
             R"("formatting":{"styleId":"Body"},)"
             R"("propertyChanges":[{"type":"paragraphPropertyChange","info":{"id":1.0,"author":"A"}}],)"
             R"("pPrIns":{"id":2.0,"author":"B"},"pPrDel":{"id":3.0,"author":"C"},)"
             R"("content":[{"type":"run","content":[{"type":"text","text":"a"}]},)"
             R"({"type":"deletion","info":{"id":4.0,"author":"D"},"content":[]},)"
             R"({"type":"moveToRangeStart","id":5.0,"name":"m"},{"type":"moveToRangeEnd","id":5.0},)"
             R"({"type":"commentRangeEnd","id":6.0}],)"
             R"("listRendering":{"marker":"-","level":0.0,"numId":1.0,"isBullet":true,"numFmt":"bullet",)"
             R"("levelNumFmts":["bullet"]},"renderedPageBreakBefore":true,)"
             R"("sectionProperties":{"sectionStart":"continuous"}})"),
      golden("BlockSdt",
             BlockSdt{.type = "blockSdt", .properties = sdt_typed("group"),
                      .content = {BlockContent(Paragraph{})}},
             R"({"type":"blockSdt","properties":{"sdtType":"group"},"content":[{"type":"paragraph","content":[]}]})"),
      golden("TableCell",
             made<TableCell>([&](TableCell& r) {
               r.formatting = made<TableCellFormatting>([&](TableCellFormatting& f) { f.no_wrap = true; });
               r.property_changes = std::vector<TableCellPropertyChange>{{.type = "tableCellPropertyChange", .info = by(7, "E")}};
               // The tag of a structural change is data set by the test: a cell deletion here and
               // a row insertion in the next row, both through the same record type.
               r.structural_change = TableStructuralChangeInfo{.type = "tableCellDeletion", .info = by(8, "F")};
               r.content = {BlockContent(Paragraph{})};
             }),
             R"({"type":"tableCell","formatting":{"noWrap":true},)"
             R"("propertyChanges":[{"type":"tableCellPropertyChange","info":{"id":7.0,"author":"E"}}],)"
             R"("structuralChange":{"type":"tableCellDeletion","info":{"id":8.0,"author":"F"}},)"
             R"("content":[{"type":"paragraph","content":[]}]})"),
      golden("TableRow",
             made<TableRow>([&](TableRow& r) {
               r.formatting = made<TableRowFormatting>([&](TableRowFormatting& f) { f.cant_split = true; });
               r.property_changes = std::vector<TableRowPropertyChange>{{.type = "tableRowPropertyChange", .info = by(9, "G")}};
               r.structural_change = TableStructuralChangeInfo{.type = "tableRowInsertion", .info = by(10, "H")};
               r.cells = {TableCell{}};
             }),
             R"({"type":"tableRow","formatting":{"cantSplit":true},)"
             R"("propertyChanges":[{"type":"tableRowPropertyChange","info":{"id":9.0,"author":"G"}}],)"
             R"("structuralChange":{"type":"tableRowInsertion","info":{"id":10.0,"author":"H"}},)"
             R"("cells":[{"type":"tableCell","content":[]}]})"),
      golden("Table",
             made<Table>([&](Table& r) {
               r.formatting = made<TableFormatting>([&](TableFormatting& f) { f.style_id = "Grid"; });
               r.property_changes = std::vector<TablePropertyChange>{{.type = "tablePropertyChange", .info = by(11, "I")}};
               // One whole and one fractional width show both forms of a number: 4680 is expected
               // as 4680.0, and 4680.5 keeps its half.
               r.column_widths = std::vector<double>{4680, 4680.5};
               r.rows = {TableRow{}};
             }),
             R"({"type":"table","formatting":{"styleId":"Grid"},)"
             R"("propertyChanges":[{"type":"tablePropertyChange","info":{"id":11.0,"author":"I"}}],)"
             R"("columnWidths":[4680.0,4680.5],"rows":[{"type":"tableRow","cells":[]}]})"),
  });
}

}  // namespace
}  // namespace qmd::docx::story_golden_texts_test
