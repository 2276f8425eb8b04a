// Tables of the builder's input: the table block with its floating position, rows, cells, cell
// borders, padding and tracked-change markers, and the measures of tables, rows and cells, read
// from the content a block or measure union took apart.
#include <gtest/gtest.h>

#include <string>

#include "build_input/measured_blocks_json.hpp"
#include "json/content.hpp"
#include "read_rows.hpp"

namespace qmd::build_input::table_records_test {
namespace {

using testing::expect_rows;
using testing::in_union;


// Parses the text and reads a T from the resulting content, without the in_union step the rows
// take. Both copies of a repeated key have to survive parse_content, because the duplicate field
// errors expected below come from the reading that follows it. Success is a bare "ok" without the
// value read, so this suits cases that are meant to fail; rows that check values go through
// in_union.
template <class T>
std::string read_content(std::string_view text) {
  auto content = json::parse_content(text);
  // Text that does not parse must stop here, before the content is dereferenced. The separate word
  // keeps a slip in a test's JSON from looking like an error of the record.
  if (!content.ok()) return "unparsed";
  auto read = json::read_json_content<T>(*content);
  // The "error: " prefix is the one the rows expect too, so an expected text has the same form on
  // either path.
  return read.ok() ? "ok" : "error: " + read.error().message;
}

// The id is the one member a table block must have, yet null is a valid id: leaving the key out
// fails, while {"id":null} reads. Number and string ids stay apart, so 7 comes back as 7 and "7"
// as "7". Optional members given as null are dropped from the output, as "floating":null shows,
// but an empty floating object stays as {}, so a table with an empty position still differs from
// one with none.
TEST(TableBlocks, BlockAndFloatingPosition) {
  // In array form the members go by position, starting with sdtGroups, id and rows. The length in
  // a "too short" error is the index of the element that was missed, not the array's size: "[]"
  // and "[[]]" both report 1, since sdtGroups has a default at index 0 and the id at index 1 has
  // none. The floating position has no such defaults in array form: nine nulls fail with length 9,
  // ten nulls read as {}, and eleven are too many. For compatibilityMode, 256 and -1 are values
  // out of range for u8, while 14.5 is already the wrong type.
  expect_rows(in_union<TableBlockIn>, {
      {R"({"id":"t1"})", R"(ok {"sdtGroups":[],"id":"t1","rows":[]})"},
      {R"({"id":null})", R"(ok {"sdtGroups":[],"id":null,"rows":[]})"},
      {R"({"id":7})", R"(ok {"sdtGroups":[],"id":7,"rows":[]})"},
      {R"({"id":"7"})", R"(ok {"sdtGroups":[],"id":"7","rows":[]})"},
      {"{}", "error: missing field `id`"},
      {R"([[],"t1"])", R"(ok {"sdtGroups":[],"id":"t1","rows":[]})"},
      {"[]", "error: invalid length 1, expected struct TableBlockIn with 11 elements"},
      {"[[]]", "error: invalid length 1, expected struct TableBlockIn with 11 elements"},
      {R"([[],1,[],null,null,null,null,null,null,null,null,null])", "error: invalid length 12, expected 11 elements in sequence"},
      // The layout input's own keys are skipped.
      {R"({"id":1,"columnWidths":[1],"gridWidths":"x","width":{},"widthType":5,"preferredWidth":[],"layoutMode":1,)"
       R"("widthAlgorithm":null,"styleCascade":[1],"background":7,"pmStart":1.5,"pmEnd":"e"})",
       R"(ok {"sdtGroups":[],"id":1,"rows":[]})"},
      {R"({"id":1,"bidi":true,"justification":"center","indent":12,"cellMarginLeft":5.4,"caption":"C","description":"D"})",
       R"(ok {"sdtGroups":[],"id":1,"rows":[],"bidi":true,"justification":"center","indent":12.0,"cellMarginLeft":5.4,"caption":"C","description":"D"})"},
      {R"({"id":1,"compatibilityMode":15})", R"(ok {"sdtGroups":[],"id":1,"rows":[],"compatibilityMode":15})"},
      {R"({"id":1,"compatibilityMode":256})", "error: invalid value: integer `256`, expected u8"},
      {R"({"id":1,"compatibilityMode":-1})", "error: invalid value: integer `-1`, expected u8"},
      {R"({"id":1,"compatibilityMode":14.5})", "error: invalid type: floating point `14.5`, expected u8"},
      {R"({"id":1,"compatibilityMode":"15"})", R"(error: invalid type: string "15", expected u8)"},
      {R"({"id":1,"rows":null})", "error: invalid type: null, expected a sequence"},
      {R"({"id":1,"sdtGroups":{}})", "error: invalid type: map, expected a sequence"},
      {R"({"id":1,"bidi":"yes"})", R"(error: invalid type: string "yes", expected a boolean)"},
      {R"({"id":1,"justification":2})", "error: invalid type: integer `2`, expected a string"},
      {R"({"id":1,"indent":"2"})", R"(error: invalid type: string "2", expected f64)"},
      {R"("t")", R"(error: invalid type: string "t", expected struct TableBlockIn)"},
      {R"({"id":1,"floating":null})", R"(ok {"sdtGroups":[],"id":1,"rows":[]})"},
      {R"({"id":1,"floating":{}})",
       R"(ok {"sdtGroups":[],"id":1,"rows":[],"floating":{}})"},
      {R"({"id":1,"floating":{"vertAnchor":"text","tblpY":24}})",
       R"(ok {"sdtGroups":[],"id":1,"rows":[],"floating":{"vertAnchor":"text","tblpY":24.0}})"},
      {R"({"id":1,"floating":[null,null,null,null,null,null,null,null,null]})",
       "error: invalid length 9, expected struct FloatingTablePosition with 10 elements"},
      {R"({"id":1,"floating":[]})", "error: invalid length 0, expected struct FloatingTablePosition with 10 elements"},
      {R"({"id":1,"floating":[null,null,null,null,null,null,null,null,null,null]})",
       R"(ok {"sdtGroups":[],"id":1,"rows":[],"floating":{}})"},
      {R"({"id":1,"floating":[null,null,null,null,null,null,null,null,null,null,null]})",
       "error: invalid length 11, expected 10 elements in sequence"},
      {R"({"id":1,"floating":{"tblpX":"1"}})", R"(error: invalid type: string "1", expected f64)"},
      {R"({"id":1,"floating":{"horzAnchor":1}})", "error: invalid type: integer `1`, expected a string"},
      {R"({"id":1,"floating":"left"})", R"(error: invalid type: string "left", expected struct FloatingTablePosition)"},
  });
  // A repeated key is an error even when both values are equal; neither the first nor the last one
  // wins.
  EXPECT_EQ(read_content<TableBlockIn>(R"({"id":1,"rows":[],"rows":[]})"), "error: duplicate field `rows`");
}

// Rows and cells, unlike the table block, have no member that must be given: "{}" reads as an
// empty list with nothing else. Their array forms may also stop short, so "[[],true]" is a row
// with no cells that is a header, while surplus elements are refused. Keys the records don't know
// are skipped whatever their type, as with "gridBefore":-1 or "id":[].
TEST(TableBlocks, RowsAndCells) {
  const auto row = [](std::string_view text) { return in_union<TableRowIn>(text); };
  // An error inside a nested record comes up unchanged, with no path to it: a revisionId of 1.5
  // reports just the float and the i64 expected. Output follows the record's own member order, so
  // a revision given as author, revisionId is shown as revisionId, author. Null is allowed for an
  // optional member such as isHeader or trackedDel, but not for the list of cells or for an
  // element in it.
  expect_rows(row, {
      {"{}", R"(ok {"cells":[]})"},
      {R"({"cells":[],"isHeader":null})", R"(ok {"cells":[]})"},
      {R"({"isHeader":false})", R"(ok {"cells":[],"isHeader":false})"},
      {"[[],true]", R"(ok {"cells":[],"isHeader":true})"},
      {R"({"height":12,"cantSplit":"x","gridBefore":-1,"id":[]})", R"(ok {"cells":[]})"},
      {R"({"isHeader":"true"})", R"(error: invalid type: string "true", expected a boolean)"},
      {R"({"cells":null})", "error: invalid type: null, expected a sequence"},
      {R"({"cells":[null]})", "error: invalid type: null, expected struct TableCellIn"},
      {R"({"cells":[3]})", "error: invalid type: integer `3`, expected struct TableCellIn"},
      {R"({"trackedIns":{"author":"A","revisionId":4},"trackedDel":null})",
       R"(ok {"cells":[],"trackedIns":{"revisionId":4,"author":"A"}})"},
      {R"({"trackedDel":{"revisionId":1.5}})", "error: invalid type: floating point `1.5`, expected i64"},
      {"[[],null,null,null,null]", "error: invalid length 5, expected 4 elements in sequence"},
  });
  // Spans are plain u32 values here, with no lower bound of one: a colSpan or rowSpan of 0 comes
  // back as 0, so code that uses a span has to cope with it. The top value 4294967295 reads, and
  // one more is refused as out of range.
  const auto cell = [](std::string_view text) { return in_union<TableCellIn>(text); };
  // The tracked marker is the strict part of a cell. Its kind is matched by exact case, so "Ins"
  // is unknown, and with both members missing the error names kind, the one checked first. The
  // array form reports where it ran out: [] gives length 0 and ["ins"] gives length 1. An info of
  // null fails, although a trackedMarker may carry an empty info object. In the cell's own array
  // form, blocks is the second element, after textDirection.
  expect_rows(cell, {
      {"{}", R"(ok {"blocks":[]})"},
      {R"({"colSpan":0,"rowSpan":4294967295})", R"(ok {"blocks":[],"colSpan":0,"rowSpan":4294967295})"},
      {R"({"colSpan":2,"rowSpan":0})", R"(ok {"blocks":[],"colSpan":2,"rowSpan":0})"},
      {R"({"colSpan":4294967296})", "error: invalid value: integer `4294967296`, expected u32"},
      {R"({"colSpan":-1})", "error: invalid value: integer `-1`, expected u32"},
      {R"({"rowSpan":1.5})", "error: invalid type: floating point `1.5`, expected u32"},
      {R"({"colSpan":"2"})", R"(error: invalid type: string "2", expected u32)"},
      {R"({"blocks":null})", "error: invalid type: null, expected a sequence"},
      {R"({"textDirection":"BTLR","verticalAlign":"middle","background":"#FFFF00","noWrap":true})",
       R"(ok {"textDirection":"BTLR","blocks":[],"background":"#FFFF00","verticalAlign":"middle","noWrap":true})"},
      {R"({"width":100,"widthValue":"x","widthType":1,"preferredWidth":{},"gridStart":-4,"minContentWidth":[],"maxContentWidth":null,"id":{}})",
       R"(ok {"blocks":[]})"},
      {R"({"noWrap":"no"})", R"(error: invalid type: string "no", expected a boolean)"},
      {R"({"background":1})", "error: invalid type: integer `1`, expected a string"},
      // Borders and padding: array forms stop short, null sides are none.
      {R"({"borders":[null,{"color":"#000000","width":1}]})",
       R"(ok {"blocks":[],"borders":{"right":{"color":"#000000","width":1.0}}})"},
      {R"({"padding":[4,8]})", R"(ok {"blocks":[],"padding":{"top":4.0,"right":8.0}})"},
      {R"({"padding":{"top":null,"left":3}})", R"(ok {"blocks":[],"padding":{"left":3.0}})"},
      {R"({"padding":{"top":"3"}})", R"(error: invalid type: string "3", expected f64)"},
      {R"({"padding":[1,2,3,4,5]})", "error: invalid length 5, expected 4 elements in sequence"},
      {R"({"borders":[null,null,null,null,null]})", "error: invalid length 5, expected 4 elements in sequence"},
      {R"({"borders":"none"})", R"(error: invalid type: string "none", expected struct CellBordersIn)"},
      {R"({"padding":true})", "error: invalid type: boolean `true`, expected struct CellPaddingIn"},
      // Tracked-change markers: both members needed.
      {R"({"trackedMarker":{"kind":"merge","info":{"author":"B"}}})",
       R"(ok {"blocks":[],"trackedMarker":{"kind":"merge","info":{"author":"B"}}})"},
      {R"({"trackedMarker":["ins",{}]})", R"(ok {"blocks":[],"trackedMarker":{"kind":"ins","info":{}}})"},
      {R"({"trackedMarker":{"info":{}}})", "error: missing field `kind`"},
      {R"({"trackedMarker":{"kind":"del"}})", "error: missing field `info`"},
      {R"({"trackedMarker":{}})", "error: missing field `kind`"},
      {R"({"trackedMarker":{"kind":"del","info":null}})", "error: invalid type: null, expected struct RevisionInfoIn"},
      {R"({"trackedMarker":["ins"]})", "error: invalid length 1, expected struct CellMarkerIn with 2 elements"},
      {R"({"trackedMarker":[]})", "error: invalid length 0, expected struct CellMarkerIn with 2 elements"},
      {R"({"trackedMarker":["ins",{},null]})", "error: invalid length 3, expected 2 elements in sequence"},
      {R"({"trackedMarker":"ins"})", R"(error: invalid type: string "ins", expected struct CellMarkerIn)"},
      {R"({"trackedMarker":{"kind":"Ins","info":{}}})", "error: unknown variant `Ins`, expected one of `ins`, `del`, `merge`"},
      {"[null,[],null,null,null,null,null,null,null,null,null]", "error: invalid length 11, expected 10 elements in sequence"},
  });
  // Goes through read_content because the row has to be read from content that still holds both
  // "cells" keys.
  EXPECT_EQ(read_content<TableRowIn>(R"({"cells":[],"cells":[]})"), "error: duplicate field `cells`");
}

// Measures fall back on defaults where block records leave members out: a missing total is shown
// as 0.0 and a missing list as []. The default stands in for an absent key, not for null, so
// "totalWidth":null is an error. Changing these members to optional ones would alter both results.
TEST(TableMeasures, TableRowAndCellMeasures) {
  // The array order is rows, columnWidths, totalWidth, totalHeight, so "[[],[],1,2]" gives a width
  // of 1.0 and a height of 2.0, and a fifth element is refused. Whole numbers are taken as f64 and
  // shown with ".0". Errors from two levels down, such as a cell given as true, name the innermost
  // record that was expected.
  expect_rows(in_union<TableExtentIn>, {
      {"{}", R"(ok {"rows":[],"columnWidths":[],"totalWidth":0.0,"totalHeight":0.0})"},
      {R"({"totalWidth":null})", "error: invalid type: null, expected f64"},
      {R"({"totalHeight":12})", R"(ok {"rows":[],"columnWidths":[],"totalWidth":0.0,"totalHeight":12.0})"},
      {R"({"columnWidths":[100,50.5]})", R"(ok {"rows":[],"columnWidths":[100.0,50.5],"totalWidth":0.0,"totalHeight":0.0})"},
      {R"({"columnWidths":[100,null]})", "error: invalid type: null, expected f64"},
      {R"({"columnWidths":["100"]})", R"(error: invalid type: string "100", expected f64)"},
      {R"({"columnWidths":null})", "error: invalid type: null, expected a sequence"},
      {R"({"rows":null})", "error: invalid type: null, expected a sequence"},
      {R"({"rows":[null]})", "error: invalid type: null, expected struct TableRowExtentIn"},
      {R"({"rows":[{"cells":[true]}]})", "error: invalid type: boolean `true`, expected struct TableCellExtentIn"},
      {"[[],[],1,2,3]", "error: invalid length 5, expected 4 elements in sequence"},
      {"[[],[],1,2]", R"(ok {"rows":[],"columnWidths":[],"totalWidth":1.0,"totalHeight":2.0})"},
  });
  // A row measure may leave out its height, in the array form too, and then reads as 0.0 high.
  expect_rows(in_union<TableRowExtentIn>, {
      {"[[]]", R"(ok {"cells":[],"height":0.0})"},
      {R"({"cells":null})", "error: invalid type: null, expected a sequence"},
      {"[[],1,2]", "error: invalid length 3, expected 2 elements in sequence"},
  });
  // The cell's colSpan and rowSpan are skipped here, since spans belong to the cell of the block
  // and not to its measure. The last row nests three measures: a pageBreak becomes "unsupported"
  // and loses its other members instead of failing the cell, the paragraph gets an empty list of
  // lines, and the array ["table",[],[50]] takes its kind from the first element, then rows and
  // columnWidths, with both totals left at 0.0.
  expect_rows(in_union<TableCellExtentIn>, {
      {"[[],120,18]", R"(ok {"blocks":[],"width":120.0,"height":18.0})"},
      {R"({"colSpan":2,"rowSpan":3,"width":120,"height":18})", R"(ok {"blocks":[],"width":120.0,"height":18.0})"},
      {R"({"blocks":null})", "error: invalid type: null, expected a sequence"},
      {R"({"width":"1"})", R"(error: invalid type: string "1", expected f64)"},
      {"[[],1,2,3]", "error: invalid length 4, expected 3 elements in sequence"},
      // Cell measures hold measures of any kind, in place.
      {R"({"blocks":[{"kind":"pageBreak","x":[]},{"kind":"paragraph","totalHeight":14},["table",[],[50]]]})",
       R"(ok {"blocks":[{"kind":"unsupported"},{"kind":"paragraph","lines":[],"totalHeight":14.0},)"
       R"({"kind":"table","rows":[],"columnWidths":[50.0],"totalWidth":0.0,"totalHeight":0.0}],"width":0.0,"height":0.0})"},
  });
  // Scalars follow the same rule as lists: a second "height" is refused even though it repeats the
  // first value.
  EXPECT_EQ(read_content<TableRowExtentIn>(R"({"height":1,"height":1})"), "error: duplicate field `height`");
}

}  // namespace
}  // namespace qmd::build_input::table_records_test
