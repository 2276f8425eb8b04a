// The records inside primitives, read from buffered values as a primitive hands them over: each
// row is an input and either its written-back text or its refusal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "record_rows.hpp"

namespace qmd::display::nested_records_test {
namespace {

using testing::round_trip;

struct Row {
  std::string input;
  std::string expected;  // the written-back text, or "error: " and the message
};

// A std::function takes any callable that accepts the text, here one instance of round_trip for
// each record type. A mismatch doesn't stop the loop, and the streamed input tells which row
// failed.
void expect_rows(const std::function<std::string(std::string_view)>& read, const std::vector<Row>& rows) {
  for (const Row& row : rows) EXPECT_EQ(read(row.input), row.expected) << row.input;
}

// Keys match by exact case: `RevisionId` is skipped as unknown, and `revisionId` is then reported
// absent. With `author` and `kind` both absent, `author` is named, as the first in the record's
// order. The output follows that order too, whatever the input's.
TEST(Revisions, RequiredKeysKindsAndArrayForms) {
  // A variant is its name, or an object with exactly one key whose value is null or an empty
  // object. No key and two keys give the same refusal, and a value with contents, such as 1 or
  // `{"a":1}`, is refused as not being a unit.
  expect_rows(round_trip<Revision>, {
      {R"({"author":"a","date":"d","revisionId":"1","kind":"ins"})", R"({"author":"a","date":"d","revisionId":"1","kind":"ins"})"},
      {R"({"kind":"del","revisionId":"1","date":"d","author":"a","x":[1,{}]})", R"({"author":"a","date":"d","revisionId":"1","kind":"del"})"},
      {R"({"author":"a","revisionId":"1","kind":"ins"})", "error: missing field `date`"},
      {R"({"date":"d","revisionId":"1"})", "error: missing field `author`"},
      {R"({"author":"a","date":"d","RevisionId":"1","kind":"ins"})", "error: missing field `revisionId`"},
      {R"({"author":"a","date":"d","revisionId":"1","kind":"INS"})", "error: unknown variant `INS`, expected `ins` or `del`"},
      {R"({"author":"a","date":"d","revisionId":"1","kind":{"del":null}})", R"({"author":"a","date":"d","revisionId":"1","kind":"del"})"},
      {R"({"author":"a","date":"d","revisionId":"1","kind":{"del":{}}})", R"({"author":"a","date":"d","revisionId":"1","kind":"del"})"},
      {R"({"author":"a","date":"d","revisionId":"1","kind":{"del":1}})", "error: invalid type: integer `1`, expected unit"},
      {R"({"author":"a","date":"d","revisionId":"1","kind":{"del":{"a":1}}})", "error: invalid type: map, expected unit"},
      {R"({"author":"a","date":"d","revisionId":"1","kind":{}})", "error: invalid value: map, expected map with a single key"},
      {R"({"author":"a","date":"d","revisionId":"1","kind":{"ins":null,"del":null}})", "error: invalid value: map, expected map with a single key"},
      {R"({"author":"a","date":"d","revisionId":"1","kind":null})", "error: invalid type: null, expected string or map"},
      {R"({"author":"a","date":"d","revisionId":"1","kind":1})", "error: invalid type: integer `1`, expected string or map"},
      {R"({"author":"a","author":"b","date":"d","revisionId":"1","kind":"ins"})", "error: duplicate field `author`"},
      {R"({"author":null,"date":"d","revisionId":"1","kind":"ins"})", "error: invalid type: null, expected a string"},
      {R"(["a","d","1","ins"])", R"({"author":"a","date":"d","revisionId":"1","kind":"ins"})"},
      {R"(["a"])", "error: invalid length 1, expected struct Revision with 4 elements"},
      {R"(["a","d","1","ins","x"])", "error: invalid length 5, expected 4 elements in sequence"},
      {"7", "error: invalid type: integer `7`, expected struct Revision"},
  });
}

TEST(Revisions, StructuralRevisionsFieldsAndNoteReferences) {
  // Position 2 of the array form, `date`, may be absent, so `["cell","a"]` is refused with length
  // 3, the position of `revisionId`. An array that is too long reports its real length instead, as
  // in the row with 8 elements for 7 places. Nulls hold the places of `date` and `rowIndex` so
  // that 3 lands on `colIndex`.
  expect_rows(round_trip<StructuralRevision>, {
      {R"({"rowIndex":2,"kind":"merge","revisionId":"5","author":"a","scope":"row"})", R"({"scope":"row","author":"a","revisionId":"5","kind":"merge","rowIndex":2})"},
      {R"({"scope":"paragraph","author":"a","revisionId":"5","kind":"ins"})", "error: unknown variant `paragraph`, expected one of `pmark`, `table`, `row`, `cell`"},
      {R"({"scope":"row","author":"a","revisionId":"5","kind":"move"})", "error: unknown variant `move`, expected one of `ins`, `del`, `merge`"},
      {R"({"scope":"row","author":"a","revisionId":"5","kind":"ins","rowIndex":-1})", "error: invalid value: integer `-1`, expected u64"},
      {R"({"scope":"row","author":"a","revisionId":"5","kind":"ins","rowIndex":1.0})", "error: invalid type: floating point `1.0`, expected u64"},
      {R"({"scope":"row","author":"a","revisionId":"5","kind":"ins","rowIndex":null,"date":null})", R"({"scope":"row","author":"a","revisionId":"5","kind":"ins"})"},
      {R"(["cell","a",null,"5","del",null,3])", R"({"scope":"cell","author":"a","revisionId":"5","kind":"del","colIndex":3})"},
      {R"(["cell","a"])", "error: invalid length 3, expected struct StructuralRevision with 7 elements"},
      {R"(["cell","a",null,"5","del",null,3,4])", "error: invalid length 8, expected 7 elements in sequence"},
  });
  // No member is required here, so an empty object is a complete record, and the array form may
  // stop after its first element. Too many elements are still refused.
  expect_rows(round_trip<FieldMetadata>, {
      {"{}", "{}"},
      {R"({"instruction":"PAGE","type":"page","category":"c"})", R"({"category":"c","type":"page","instruction":"PAGE"})"},
      {R"(["c"])", R"({"category":"c"})"},
      {R"(["c","t","i","x"])", "error: invalid length 4, expected 3 elements in sequence"},
  });
  // A repeat is judged by the key and not by the value: `id` given as null and then as 2 is a
  // duplicate. The number 9223372036854775808 is 2^63, one past the largest i64.
  expect_rows(round_trip<NoteRefMetadata>, {
      {R"({"id":-3,"kind":"footnote","Kind":1})", R"({"kind":"footnote","id":-3})"},
      {R"({"id":null,"id":2})", "error: duplicate field `id`"},
      {R"({"id":9223372036854775808})", "error: invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"id":"1"})", "error: invalid type: string \"1\", expected i64"},
  });
}

// `pos` is signed and required, so -4 is read while null and absence are refused, each with its
// own message. An empty `listItems` is the same as an absent one and isn't written, but null is no
// list and is refused.
TEST(ContentControls, WidgetsAndTheirListItems) {
  // In the array form `kind` stands at 0, `groupId` at 2, `pos` at 3 and `listItems` at 10.
  // `["k"]` is therefore refused with length 2, as position 1 may be absent. Ten elements stop
  // just before `listItems`, which is then empty, and an eleventh fills it.
  expect_rows(round_trip<InlineSdtWidgetAttrs>, {
      {R"({"kind":"checkbox","groupId":"g","pos":-4})", R"({"kind":"checkbox","groupId":"g","pos":-4})"},
      {R"({"kind":"k","groupId":"g","pos":9223372036854775808})", "error: invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"kind":"k","groupId":"g","pos":null})", "error: invalid type: null, expected i64"},
      {R"({"kind":"k","groupId":"g"})", "error: missing field `pos`"},
      {R"({"kind":"k","groupId":"g","pos":1,"listItems":[]})", R"({"kind":"k","groupId":"g","pos":1})"},
      {R"({"kind":"k","groupId":"g","pos":1,"listItems":null})", "error: invalid type: null, expected a sequence"},
      {R"({"kind":"k","groupId":"g","pos":1,"listItems":[{},["A","a"]]})", R"({"kind":"k","groupId":"g","pos":1,"listItems":[{},{"displayText":"A","value":"a"}]})"},
      {R"({"kind":"k","groupId":"g","pos":1,"listItems":["A"]})", "error: invalid type: string \"A\", expected struct InlineSdtListItemAttrs"},
      {R"({"kind":"k","groupId":"g","pos":1,"listItems":[["A","a","x"]]})", "error: invalid length 3, expected 2 elements in sequence"},
      {R"(["k"])", "error: invalid length 2, expected struct InlineSdtWidgetAttrs with 14 elements"},
      {R"(["k",null,"g",1,null,null,null,null,null,null])", R"({"kind":"k","groupId":"g","pos":1})"},
      {R"(["k",null,"g",1,null,null,null,null,null,null,[["A"]]])", R"({"kind":"k","groupId":"g","pos":1,"listItems":[{"displayText":"A"}]})"},
      {R"(["k","c","g",1,"t","a",true,7,"v",0,[],"f","l",false,1])", "error: invalid length 15, expected 14 elements in sequence"},
  });
}

TEST(ContentControls, BlockControlAttributes) {
  // `checked` has three states: true, false and absent. A false one is written back, so a box that
  // is known to be unchecked isn't confused with a control that has no such state. `depth` is
  // unsigned and must be a whole number in form as well, so 2.0 is refused like -1.
  expect_rows(round_trip<SdtAttrs>, {
      {R"({"sdtType":"text","groupId":"g"})", R"({"groupId":"g","sdtType":"text"})"},
      {R"({"groupId":"g","sdtType":"t","checked":false,"bound":null})", R"({"groupId":"g","sdtType":"t","checked":false})"},
      {R"({"groupId":"g","sdtType":"t","checked":"true"})", "error: invalid type: string \"true\", expected a boolean"},
      {R"({"groupId":"g","sdtType":"t","depth":2})", R"({"groupId":"g","sdtType":"t","depth":2})"},
      {R"({"groupId":"g","sdtType":"t","depth":-1})", "error: invalid value: integer `-1`, expected u64"},
      {R"({"groupId":"g","sdtType":"t","depth":2.0})", "error: invalid type: floating point `2.0`, expected u64"},
      {R"({"groupId":"g"})", "error: missing field `sdtType`"},
      {R"({"tag":"x"})", "error: missing field `groupId`"},
      {R"({"groupId":"g","sdtType":"t","tag":"a","tag":"b"})", "error: duplicate field `tag`"},
      {R"(["g","t"])", R"({"groupId":"g","sdtType":"t"})"},
      {R"(["g"])", "error: invalid length 1, expected struct SdtAttrs with 9 elements"},
      {R"(["g","t",1,"a","b","c",true,false,true,null])", "error: invalid length 10, expected 9 elements in sequence"},
  });
  // The key matcher is also tested directly: a known key gives its own field, and a key that
  // differs just in case falls to `ignore`, which is how unknown keys come to be skipped.
  EXPECT_EQ(match_sdt_widget_field("listItems"), SdtWidgetField::listItems);
  EXPECT_EQ(match_sdt_widget_field("kind"), SdtWidgetField::kind);
  EXPECT_EQ(match_sdt_widget_field("Kind"), SdtWidgetField::ignore);
  EXPECT_EQ(match_sdt_widget_field(""), SdtWidgetField::ignore);
}

TEST(TableRecords, TablesCellsAndFrames) {
  // The counts are checked for type and sign but not against each other: a `rowStart` of 3 with a
  // `rowEnd` of 2, a `rowCount` of 1 and no columns is read and written as it stands. Code that
  // uses these rows can't take their order for granted.
  expect_rows(round_trip<TableMetadata>, {
      {R"({"columnCount":3,"rowCount":5,"rowEnd":2,"rowStart":0,"tableId":"t1"})", R"({"tableId":"t1","rowStart":0,"rowEnd":2,"rowCount":5,"columnCount":3})"},
      {R"({"tableId":"t1","rowStart":0,"rowCount":5,"columnCount":3})", "error: missing field `rowEnd`"},
      {R"({"rowStart":0,"rowCount":5,"columnCount":3})", "error: missing field `tableId`"},
      {R"({"tableId":"t1","rowStart":0,"rowEnd":2,"rowCount":5})", "error: missing field `columnCount`"},
      {R"({"tableId":"t","rowStart":1.0,"rowEnd":2,"rowCount":5,"columnCount":3})", "error: invalid type: floating point `1.0`, expected u64"},
      {R"({"tableId":"t","rowStart":-1,"rowEnd":2,"rowCount":5,"columnCount":3})", "error: invalid value: integer `-1`, expected u64"},
      {R"({"tableId":"t","rowStart":3,"rowEnd":2,"rowCount":1,"columnCount":0,"headerRowCount":null})", R"({"tableId":"t","rowStart":3,"rowEnd":2,"rowCount":1,"columnCount":0})"},
      {R"({"tableId":"t","rowStart":0,"rowEnd":2,"rowCount":5,"columnCount":3,"caption":null,"caption":"c"})", "error: duplicate field `caption`"},
      {R"(["t",0,2,5,3])", R"({"tableId":"t","rowStart":0,"rowEnd":2,"rowCount":5,"columnCount":3})"},
      {R"(["t",0])", "error: invalid length 2, expected struct TableMetadata with 9 elements"},
      {R"(["t",0,2,5,3,1,"c","d","p",null])", "error: invalid length 10, expected 9 elements in sequence"},
  });
  // The four numbers of place and span are required. A false `isHeader` is kept apart from an
  // absent one, while an empty `headerIds` is dropped. A fifth array element is `continuation`, so
  // `[1,2,1,1,true]` sets it.
  expect_rows(round_trip<TableCellRef>, {
      {R"({"row":0,"col":1,"rowSpan":1,"colSpan":2})", R"({"row":0,"col":1,"rowSpan":1,"colSpan":2})"},
      {R"({"row":2,"col":0,"rowSpan":1,"colSpan":1,"cellId":"t1-r2-c0"})", R"({"row":2,"col":0,"rowSpan":1,"colSpan":1,"cellId":"t1-r2-c0"})"},
      {R"({"row":0,"col":1,"rowSpan":1,"colSpan":2,"isHeader":false,"noWrap":null})", R"({"row":0,"col":1,"rowSpan":1,"colSpan":2,"isHeader":false})"},
      {R"({"row":0,"col":1,"rowSpan":1,"colSpan":2,"headerIds":[]})", R"({"row":0,"col":1,"rowSpan":1,"colSpan":2})"},
      {R"({"row":0,"col":1,"rowSpan":1,"colSpan":2,"headerIds":["t1-r0-c1"]})", R"({"row":0,"col":1,"rowSpan":1,"colSpan":2,"headerIds":["t1-r0-c1"]})"},
      {R"({"row":0,"col":1,"rowSpan":1,"colSpan":2,"headerIds":null})", "error: invalid type: null, expected a sequence"},
      {R"({"row":0,"col":1,"rowSpan":1})", "error: missing field `colSpan`"},
      {R"({"row":0,"col":1,"RowSpan":1,"colSpan":1})", "error: missing field `rowSpan`"},
      {R"({"row":-1,"col":1,"rowSpan":1,"colSpan":1})", "error: invalid value: integer `-1`, expected u64"},
      {R"({"row":1.5,"col":1,"rowSpan":1,"colSpan":1})", "error: invalid type: floating point `1.5`, expected u64"},
      {R"([1,2,1,1,true])", R"({"row":1,"col":2,"rowSpan":1,"colSpan":1,"continuation":true})"},
      {R"([1,2,1])", "error: invalid length 3, expected struct TableCellRef with 14 elements"},
      {"true", "error: invalid type: boolean `true`, expected struct TableCellRef"},
  });
  // A frame may lack any of its sides, and a side may be negative. The numbers keep their form, so
  // 2.0 isn't shortened to 2 and 1e16 isn't spelled out.
  expect_rows(round_trip<ContentFrame>, {
      {R"({"x":10,"y":20})", R"({"x":10,"y":20})"},
      {R"({})", R"({})"},
      {R"({"h":-2.5,"w":null,"x":1e16})", R"({"x":1e16,"h":-2.5})"},
      {R"([1,2.0,3,4])", R"({"x":1,"y":2.0,"w":3,"h":4})"},
      {R"({"x":"1"})", "error: invalid type: string \"1\", expected a JSON number"},
  });
}

TEST(AnnotationRecords, CommentsLeadersSlicesChartsAndClips) {
  // `replyCount` isn't compared with the replies present: 20 stands beside a list of two. A reply
  // given as `["n","d"]` fills `authorName` and `date`, the first two places.
  expect_rows(round_trip<CommentMetadata>, {
      {"{}", "{}"},
      {R"({"replies":[]})", "{}"},
      {R"({"replies":null})", "error: invalid type: null, expected a sequence"},
      {R"({"replyCount":20,"replies":[{"text":"r"},["n","d"]],"status":"active"})", R"({"status":"active","replyCount":20,"replies":[{"text":"r"},{"authorName":"n","date":"d"}]})"},
      {R"({"replies":[1]})", "error: invalid type: integer `1`, expected struct CommentReplyMetadata"},
  });
  // 4294967295 is the largest u32, so the next number is refused. `x` and `size` keep the form
  // they came in, 12 and 12.0.
  expect_rows(round_trip<LeaderGlyphMetadata>, {
      {R"({"fontId":4294967295,"x":12,"size":12.0})", R"({"x":12,"fontId":4294967295,"size":12.0})"},
      {R"({"fontId":4294967296})", "error: invalid value: integer `4294967296`, expected u32"},
      {R"({"fontId":-1})", "error: invalid value: integer `-1`, expected u32"},
      {R"("...")", "error: invalid type: string \"...\", expected struct LeaderGlyphMetadata"},
  });
  // `SourceStart` differs in case and is skipped before its type matters, so its string value does
  // no harm beside the number under `sourceStart`.
  expect_rows(round_trip<HighlightSliceMetadata>, {
      {R"({"SourceStart":"x","sourceStart":3,"descent":0.00025,"includesTrailingWhitespace":true})", R"({"sourceStart":3,"descent":0.00025,"includesTrailingWhitespace":true})"},
      {R"([1,2,1.5e-7,1e300])", R"({"sourceStart":1,"sourceEnd":2,"ascent":1.5e-7,"descent":1e300})"},
  });
  // With a single required member, `{}` is refused by the member's name and `[]` by its length, 0.
  expect_rows(round_trip<ChartA11yAttrs>, {
      {R"({"label":"Sales"})", R"({"label":"Sales"})"},
      {"{}", "error: missing field `label`"},
      {"[]", "error: invalid length 0, expected struct ChartA11yAttrs with 1 element"},
      {R"(["a","b"])", "error: invalid length 2, expected 1 element in sequence"},
  });
  expect_rows(round_trip<ClipGroupMetadata>, {
      {R"({"id":"g","clip":null})", R"({"id":"g"})"},
      {R"({"id":"clip-t1-r0-c0","clip":[1,2,3,4],"opacity":0.5})", R"({"id":"clip-t1-r0-c0","clip":{"x":1,"y":2,"w":3,"h":4},"opacity":0.5})"},
      {R"({"clip":[1,2,3,4,5]})", "error: invalid length 5, expected 4 elements in sequence"},
      {R"({"clip":{"w":-3}})", R"({"clip":{"w":-3}})"},
  });
  // The matcher gives a key's position among the five names, 0 to 4, and 5 for a key that is none
  // of them. The whole name has to match: `source`, the beginning of two of them, gives 5.
  EXPECT_EQ(match_highlight_slice_field("sourceStart"), 0u);
  EXPECT_EQ(match_highlight_slice_field("includesTrailingWhitespace"), 4u);
  EXPECT_EQ(match_highlight_slice_field("sourcestart"), 5u);
  EXPECT_EQ(match_highlight_slice_field("source"), 5u);
}

// The tag may stand anywhere among the members. Unlike a primitive's `kind`, it may also be a
// number, the position in the list of names: 1 is `line` and 4 is `close`. 5 is refused as out of
// range, while -1 isn't taken for a position at all.
TEST(ShapeParts, PathCommands) {
  // In the array form the tag comes first and isn't counted: `["line",1]` is refused with length 1
  // where 2 elements are expected. `close` takes no coordinates, so `[4]` is complete and an `x`
  // beside the name is dropped.
  expect_rows(round_trip<ShapePathCommand>, {
      {R"({"type":"move","x":0,"y":0})", R"({"type":"move","x":0,"y":0})"},
      {R"({"x":0,"y":0,"type":"move"})", R"({"type":"move","x":0,"y":0})"},
      {R"({"type":"line","x":5})", "error: missing field `y`"},
      {R"({"type":"arc","x":1,"y":2})", "error: unknown variant `arc`, expected one of `move`, `line`, `quad`, `cubic`, `close`"},
      {R"({"type":"Line","x":1,"y":2})", "error: unknown variant `Line`, expected one of `move`, `line`, `quad`, `cubic`, `close`"},
      {R"({"x":1,"y":2})", "error: missing field `type`"},
      {R"({"type":"line","type":"line","x":1,"y":2})", "error: duplicate field `type`"},
      {R"({"type":"close","x":3})", R"({"type":"close"})"},
      {R"({"type":1,"x":3,"y":4})", R"({"type":"line","x":3,"y":4})"},
      {R"({"type":5})", "error: invalid value: integer `5`, expected variant index 0 <= i < 5"},
      {R"({"type":-1})", "error: invalid type: integer `-1`, expected variant identifier"},
      {R"({"type":"quad","cpx":1,"cpy":2,"x":3,"y":4,"w":9})", R"({"type":"quad","cpx":1,"cpy":2,"x":3,"y":4})"},
      {R"({"type":"cubic","cp1x":1,"cp1y":2,"cp2x":3,"cp2y":4,"x":5,"y":6.25})", R"({"type":"cubic","cp1x":1,"cp1y":2,"cp2x":3,"cp2y":4,"x":5,"y":6.25})"},
      {R"({"type":"line","x":1,"x":2,"y":3})", "error: duplicate field `x`"},
      {R"(["line",1,2])", R"({"type":"line","x":1,"y":2})"},
      {R"([4])", R"({"type":"close"})"},
      {R"(["line",1])", "error: invalid length 1, expected struct variant ShapePathCommand::Line with 2 elements"},
      {R"(["move",1,2,3])", "error: invalid length 3, expected 2 elements in sequence"},
      {"[]", "error: missing field `type`"},
  });
}

TEST(ShapeParts, StrokesTransformsCropsAndLineValues) {
  expect_rows(round_trip<ShapeStrokePrimitive>, {
      {R"({"color":"#000000","width":0.75})", R"({"color":"#000000","width":0.75})"},
      {R"({"color":"#000000"})", "error: missing field `width`"},
      {R"({"width":1,"dash":null,"color":"red"})", R"({"color":"red","width":1})"},
      {R"(["red",1,"dash"])", R"({"color":"red","width":1,"dash":"dash"})"},
      {R"(["red"])", "error: invalid length 1, expected struct ShapeStrokePrimitive with 3 elements"},
  });
  // The flags are plain booleans: absence means false, false isn't written, and null is refused.
  // `rotation` is optional, so null is the same as absence. With nothing required, `[]` reads as
  // an empty transform.
  expect_rows(round_trip<ShapeTransformPrimitive>, {
      {R"({"flipV":true})", R"({"flipV":true})"},
      {R"({"flipH":false})", "{}"},
      {R"({"flipH":null})", "error: invalid type: null, expected a boolean"},
      {R"({"rotation":null})", "{}"},
      {R"([90,true])", R"({"rotation":90,"flipH":true})"},
      {"[]", "{}"},
  });
  // A crop needs its four sides, which an array gives clockwise from the top.
  expect_rows(round_trip<Crop>, {
      {R"({"top":0,"right":0.1,"bottom":0,"left":0})", R"({"top":0,"right":0.1,"bottom":0,"left":0})"},
      {R"({"top":0,"right":0,"bottom":0})", "error: missing field `left`"},
      {"[1,2,3,4]", R"({"top":1,"right":2,"bottom":3,"left":4})"},
  });
  // A style is a bare value and not a record. The object forms are read but not kept: the result
  // is written as the quoted name. A name outside the list is refused with the whole list, in
  // order, so adding a style changes this message.
  expect_rows(round_trip<BorderLineStyle>, {
      {R"("thickThin")", R"("thickThin")"},
      {R"({"thickThin":null})", R"("thickThin")"},
      {R"({"double":{}})", R"("double")"},
      {R"("single")", "error: unknown variant `single`, expected one of `solid`, `double`, `dotted`, `dashed`, `dashDot`, `dashDotDot`, `triple`, `thinThick`, `thickThin`, `wave`, `doubleWave`, `groove`, `ridge`, `inset`, `outset`"},
      {"3", "error: invalid type: integer `3`, expected string or map"},
  });
  // These names are joined by hyphens, while those of the border owners below are in camel case,
  // so neither spelling can be carried over to the other.
  expect_rows(round_trip<LineRole>, {
      {R"("table-cut")", R"("table-cut")"},
      {R"("tableCut")", "error: unknown variant `tableCut`, expected one of `border`, `table-border`, `table-cut`, `separator`"},
  });
  // An object is accepted for its one key, so `{}` and an object with two keys are refused alike.
  // Arrays and booleans are refused by their type before any name is looked at.
  expect_rows(round_trip<BorderOwner>, {
      {R"("textBox")", R"("textBox")"},
      {R"({"textBox":null})", R"("textBox")"},
      {R"({"textBox":{}})", R"("textBox")"},
      {R"("textbox")", "error: unknown variant `textbox`, expected one of `cell`, `fragment`, `paragraph`, `textBox`"},
      {R"({"cell":1})", "error: invalid type: integer `1`, expected unit"},
      {"{}", "error: invalid value: map, expected map with a single key"},
      {R"({"cell":null,"fragment":null})", "error: invalid value: map, expected map with a single key"},
      {"[]", "error: invalid type: sequence, expected string or map"},
      {"true", "error: invalid type: boolean `true`, expected string or map"},
  });
}

}  // namespace
}  // namespace qmd::display::nested_records_test
