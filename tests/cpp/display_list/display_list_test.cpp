// Whole display lists read from text: the page records in one pass, each primitive buffered
// whole with its metadata; each row is a text and its written-back form or its refusal.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "display_list/display_page_json.hpp"

namespace qmd::display::display_list_test {
namespace {

// The written-back text, or "error: " and the message (without its position).
std::string adopted(std::string_view text) {
  // A refusal comes back as plain text, so a table of rows can hold refusals and written-back
  // texts in the same column. The test that checks the place of a refusal calls from_json itself.
  auto list = DisplayList::from_json(text);
  if (!list.ok()) return "error: " + list.error().message;
  return list->json();
}

// A display list of one page holding `primitives`, and that page's primitives written back.
std::string page_with(const std::string& primitives) {
  // The argument is spliced in unparsed: an empty string gives an empty list, and an unfinished
  // one gives a broken page. The members stand in the writer's own order and spelling, so a page
  // whose primitives are already in written form is its own expected result.
  return R"({"pages":[{"pageIndex":0,"width":816,"height":1056,"primitives":[)" + primitives + "]}]}";
}
// Cuts the page away again, so that a row shows just the primitive. The cut goes by length and
// doesn't compare what it drops, so the writer has to give the page's members back exactly as
// page_with spells them.
std::string primitive_round_trip(const std::string& primitive) {
  const std::string written = adopted(page_with(primitive));
  // A written list opens with `{`, so a text starting with "error: " can't be one. The refusal has
  // to leave here, before the cut below would tear it apart.
  if (written.rfind("error: ", 0) == 0) return written;
  const std::string prefix = R"({"pages":[{"pageIndex":0,"width":816,"height":1056,"primitives":[)";
  // The prefix has 65 characters and the tail `]}]}` has 4. A primitive of 50 characters makes a
  // text of 119, and 119 - 65 - 4 gives the 50 back. A change to page_with's opening must be made
  // in the prefix too.
  return written.substr(prefix.size(), written.size() - prefix.size() - 4);
}

struct Row {
  std::string input;
  std::string expected;
};

void expect_rows(std::string (*read)(const std::string&), const std::vector<Row>& rows) {
  for (const Row& row : rows) EXPECT_EQ(read(row.input), row.expected) << row.input;
}

std::string whole(const std::string& text) { return adopted(text); }

// Unknown keys are read past, though their values must be well formed: `[1,2}` under `x` is
// refused. Null stands for absence on `contractVersion`, `header` and `contentBounds`, but not on
// the list `pageBorders`. When several required keys are absent, the first in the record's order
// is named, so a page without `width` and `primitives` reports `width`.
TEST(DisplayListText, TheListAndItsPages) {
  // For an array that ends early, the length in the refusal is the position of the first absent
  // element that has no default, not the count given. `[]` reports 1, since `contractVersion` at 0
  // may be absent and `pages` at 1 may not. A page of `[0,1,2]` reports 10, as positions 3 to 9
  // can be left out and `primitives` stands at 10. Elements too many are refused as trailing
  // characters.
  expect_rows(whole, {
      {R"({"pages":[]})", R"({"pages":[]})"},
      {R"( { "extra" : {"a":[1]}, "pages" : [ ], "contractVersion" : 3 } )", R"({"contractVersion":3,"pages":[]})"},
      {R"({"contractVersion":null,"pages":[]})", R"({"pages":[]})"},
      {R"({"contractVersion":-1,"pages":[]})", "error: invalid value: integer `-1`, expected u32"},
      {R"({"contractVersion":4294967296,"pages":[]})", "error: invalid value: integer `4294967296`, expected u32"},
      {R"({"contractVersion":3})", "error: missing field `pages`"},
      {R"({"pages":[],"pages":[]})", "error: duplicate field `pages`"},
      {R"([3,[]])", R"({"contractVersion":3,"pages":[]})"},
      {"[]", "error: invalid length 1, expected struct DisplayList with 2 elements"},
      {"[3]", "error: invalid length 1, expected struct DisplayList with 2 elements"},
      {"[3,[],1]", "error: trailing characters"},
      {"  ", "error: EOF while parsing a value"},
      {R"({"pages":[]} x)", "error: trailing characters"},
      {"7", "error: invalid type: integer `7`, expected struct DisplayList"},
      {page_with(""), page_with("")},
      {R"({"pages":[{"pageIndex":0,"width":816,"height":1056}]})", "error: missing field `primitives`"},
      {R"({"pages":[{"pageIndex":0,"height":1056}]})", "error: missing field `width`"},
      {R"({"pages":[{"pageIndex":-1,"width":1,"height":1,"primitives":[]}]})", "error: invalid value: integer `-1`, expected u64"},
      {R"({"pages":[{"pageIndex":1.0,"width":1,"height":1,"primitives":[]}]})", "error: invalid type: floating point `1.0`, expected u64"},
      {R"({"pages":[{"pageIndex":0,"width":true,"height":1,"primitives":[]}]})", "error: invalid type: boolean `true`, expected a JSON number"},
      {R"({"pages":[{"pageIndex":0,"width":816.0,"width":1,"height":1,"primitives":[]}]})", "error: duplicate field `width`"},
      {R"({"pages":[{"pageIndex":0,"width":816.0,"height":1,"primitives":[],"x":{"a":[1,{}]}}]})", R"({"pages":[{"pageIndex":0,"width":816.0,"height":1,"primitives":[]}]})"},
      {R"({"pages":[{"pageIndex":0,"width":816.0,"height":1,"primitives":[],"x":[1,2}]})", "error: expected `,` or `]`"},
      {R"({"pages":[{"pageIndex":0,"width":1,"height":1,"primitives":[],"pageBorders":null}]})", "error: invalid type: null, expected a sequence"},
      {R"({"pages":[{"pageIndex":0,"width":1,"height":1,"primitives":[],"header":null,"contentBounds":null}]})", R"({"pages":[{"pageIndex":0,"width":1,"height":1,"primitives":[]}]})"},
      {R"({"pages":[null]})", "error: invalid type: null, expected struct DisplayPage"},
      {R"({"pages":[[0,1,2,[1,2,3,4],[],null,null,null,null,null,[]]]})", R"({"pages":[{"pageIndex":0,"width":1,"height":2,"contentBounds":{"x":1,"y":2,"width":3,"height":4},"primitives":[]}]})"},
      {R"({"pages":[[0,1,2]]})", "error: invalid length 10, expected struct DisplayPage with 16 elements"},
      {R"({"pages":[[0,1]]})", "error: invalid length 2, expected struct DisplayPage with 16 elements"},
      {R"({"pages":[[0,1,2,null,[],null,null,null,null,null,[],null,[],null,null,[],7]]})", "error: trailing characters"},
      {R"({"pages":[{"pageIndex":0,"width":1,"height":1,"primitives":[],"contentBounds":[1,2,3]}]})", "error: invalid length 3, expected struct DisplayBounds with 4 elements"},
  });
}

// These records are read straight from the text, so a `kind` that is a number or an empty object
// gives "expected value", where a buffered record would name the type it found. A variant may be
// its bare name or an object with that name as key and null as value; both are written as the
// name.
TEST(DisplayListText, PageSideRecords) {
  // `extra` needs at least one member, since the comma before it is fixed. It stands after
  // `primitives`, where the writer also puts `header`, `pageBorders` and `noteAreas`, so the
  // helper can build both inputs and expected texts.
  const auto page = [](const std::string& extra) {
    return R"({"pages":[{"pageIndex":0,"width":1,"height":1,"primitives":[],)" + extra + "}]}";
  };
  // The writer keeps its own order whatever the input's: in the `noteAreas` row `kind` comes last
  // in the input and first in the result. An area without members is still written, as `{}`, so
  // the areas after it keep their positions.
  expect_rows(whole, {
      {page(R"("header":{"rId":"rId1","kind":"Header","y":0,"height":1,"primitives":[]})"), "error: unknown variant `Header`, expected `header` or `footer`"},
      {page(R"("header":{"rId":"rId1","kind":{"footer":null},"y":0,"height":1,"primitives":[]})"), page(R"("header":{"rId":"rId1","kind":"footer","y":0,"height":1,"primitives":[]})")},
      {page(R"("header":{"rId":"rId1","kind":1,"y":0,"height":1,"primitives":[]})"), "error: expected value"},
      {page(R"("header":{"rId":"rId1","kind":{},"y":0,"height":1,"primitives":[]})"), "error: expected value"},
      {page(R"("header":{"rId":"rId1","kind":{"header":1},"y":0,"height":1,"primitives":[]})"), "error: invalid type: integer `1`, expected unit"},
      {page(R"("pageBorders":[{"x":0,"y":0,"w":1,"h":1,"zOrder":"middle"}])"), "error: unknown variant `middle`, expected `front` or `back`"},
      {page(R"("pageBorders":[{"x":0,"y":0,"w":1,"h":1,"zOrder":null,"top":null,"left":{"width":1,"color":"#000","style":"double"}}])"), page(R"("pageBorders":[{"x":0,"y":0,"w":1,"h":1,"left":{"width":1,"color":"#000","style":"double"}}])")},
      {page(R"("pageBorders":[{"x":0,"y":0,"w":1,"h":1,"top":{"width":1,"color":"red"}}])"), "error: missing field `style`"},
      {page(R"("noteAreas":[{},{"noteIds":[-1,0,2],"notes":[[1,2,3,"a"]],"kind":"footnote"}])"), page(R"("noteAreas":[{},{"kind":"footnote","noteIds":[-1,0,2],"notes":[{"id":1,"anchorDocStart":2,"anchorDocEnd":3,"label":"a"}]}])")},
      {page(R"("noteAreas":[{"noteIds":[1.5]}])"), "error: invalid type: floating point `1.5`, expected i64"},
  });
}

// Numbers come in two sorts. A text run's `x` or `width` keeps the form it was read in, so 12 and
// 12.0 stay apart. A glyph run's `size` and its glyphs' coordinates are f64, so 12 comes back as
// 12.0. The refusals differ too: "expected a JSON number" against "expected f64".
TEST(DisplayListText, TextAndGlyphRunPrimitives) {
  const std::string text = R"({"kind":"text","text":"a\"\\\n\u0001é","x":12,"baselineY":12.0,"width":-3,"font":"14px Calibri","color":"#000"})";
  // Absent members are looked for after the values are read: the row without `baselineY` is
  // refused for its string `letterSpacing`. A key of another kind is read past like an unknown
  // one, as `x` and `font` are on a glyph run. A false `rtl` is written, because it differs from
  // an absent one, while a false `allCaps` is left out.
  expect_rows(primitive_round_trip, {
      {text, text},
      {R"({"text":"a","x":12,"baselineY":12.0,"width":-3,"font":"f","color":"c","kind":"text"})", R"({"kind":"text","text":"a","x":12,"baselineY":12.0,"width":-3,"font":"f","color":"c"})"},
      {R"({"kind":"text","x":1})", "error: missing field `text`"},
      {R"({"kind":"text","text":"a"})", "error: missing field `x`"},
      {R"({"kind":"Text","text":"a"})", "error: unknown variant `Text`, expected one of `text`, `glyphRun`, `rect`, `line`, `image`, `shape`, `decoration`"},
      {R"({"kind":"text","kind":"text"})", "error: duplicate field `kind`"},
      {R"({"kind":0})", "error: invalid type: integer `0`, expected variant identifier"},
      {R"({"x":1})", "error: missing field `kind`"},
      {R"(["text","a"])", "error: invalid type: sequence, expected struct TextRunPrimitive"},
      {"[]", "error: missing field `kind`"},
      {"7", "error: invalid type: integer `7`, expected internally tagged enum Primitive"},
      {R"({"kind":"text","text":"a","x":1,"baselineY":1,"width":1,"font":"f","color":"c","rtl":false,"allCaps":false,"opacity":null,"nope":[1]})", R"({"kind":"text","text":"a","x":1,"baselineY":1,"width":1,"font":"f","color":"c","rtl":false})"},
      {R"({"kind":"text","text":"a","x":1,"baselineY":1,"width":1,"font":"f","color":"c","allCaps":null})", "error: invalid type: null, expected a boolean"},
      {R"({"kind":"text","text":"a","x":"1","baselineY":1,"width":1,"font":"f","color":"c"})", "error: invalid type: string \"1\", expected a JSON number"},
      {R"({"kind":"rect","x":1,"y":1,"w":1,"h":1,"fill":"f","opacity":0.5})", R"({"kind":"rect","x":1,"y":1,"w":1,"h":1,"fill":"f","opacity":0.5})"},
      {R"({"kind":"text","text":"a","x":1,"baselineY":1,"width":1,"font":"f","color":"c","opacity":0.5,"opacity":0.25})", "error: duplicate field `opacity`"},
      {R"({"kind":"glyphRun","fontId":0,"size":12,"color":"c","text":"ab","glyphs":[{"id":1,"x":0,"y":1.5,"cluster":0,"advance":7},[2,7,1.5,1,7.25]]})", R"({"kind":"glyphRun","fontId":0,"size":12.0,"color":"c","text":"ab","glyphs":[{"id":1,"x":0.0,"y":1.5,"cluster":0,"advance":7.0},{"id":2,"x":7.0,"y":1.5,"cluster":1,"advance":7.25}]})"},
      {R"({"kind":"glyphRun","fontId":-1,"size":12,"color":"c","text":"","glyphs":[]})", "error: invalid value: integer `-1`, expected u32"},
      {R"({"kind":"glyphRun","fontId":1.5,"size":12,"color":"c","text":"","glyphs":[]})", "error: invalid type: floating point `1.5`, expected u32"},
      {R"({"kind":"glyphRun","fontId":0,"size":12,"color":"c","text":"","glyphs":[]})", R"({"kind":"glyphRun","fontId":0,"size":12.0,"color":"c","text":"","glyphs":[]})"},
      {R"({"kind":"glyphRun","fontId":0,"size":12,"color":"c","text":"","glyphs":[[2,7,1.5,1]]})", "error: invalid length 4, expected struct PlacedGlyph with 7 elements"},
      {R"({"kind":"glyphRun","fontId":0,"size":12,"color":"c","text":"","glyphs":[{"id":1,"x":0,"y":1,"cluster":0}]})", "error: missing field `advance`"},
      {R"({"kind":"glyphRun","fontId":0,"size":12,"color":"c","text":"","glyphs":[{"id":1,"x":0,"y":1,"cluster":0,"advance":1,"bidiLevel":256}]})", "error: invalid value: integer `256`, expected u8"},
      {R"({"kind":"glyphRun","fontId":0,"size":null,"color":"c","text":"","glyphs":[]})", "error: invalid type: null, expected f64"},
      {R"({"kind":"text","text":"a","x":1,"width":1,"font":"f","color":"c","letterSpacing":"1"})", "error: invalid type: string \"1\", expected a JSON number"},
      {R"({"kind":"text","text":"a","x":1,"baselineY":1,"width":1,"font":"f","color":"c","color":"d"})", "error: duplicate field `color`"},
      {R"({"kind":"text","text":"a","x":1,"baselineY":1,"width":1,"font":"f","color":"c","fontId":1,"glyphs":[],"href":"h","href":"i"})", "error: duplicate field `href`"},
      {R"({"kind":"text"})", "error: missing field `text`"},
      {R"({"kind":"glyphRun"})", "error: missing field `fontId`"},
      {R"({"kind":"glyphRun","fontId":7.0,"size":1,"color":"c","text":"","glyphs":[]})", "error: invalid type: floating point `7.0`, expected u32"},
      {R"({"kind":"glyphRun","fontId":4294967296,"size":1,"color":"c","text":"","glyphs":[]})", "error: invalid value: integer `4294967296`, expected u32"},
      {R"({"kind":"glyphRun","fontId":0,"size":1,"color":"c","text":""})", "error: missing field `glyphs`"},
      {R"({"kind":"glyphRun","fontId":0,"size":1,"color":"c","text":"","glyphs":null})", "error: invalid type: null, expected a sequence"},
      {R"({"kind":"glyphRun","fontId":0,"size":1,"color":"c","text":"","glyphs":[[1,2,3,4,5,6,7,8]]})", "error: invalid length 8, expected 7 elements in sequence"},
      {R"({"kind":"glyphRun","fontId":0,"size":1,"color":"c","text":"","x":1,"font":"f","glyphs":[{"id":1,"x":0,"y":1,"cluster":0,"advance":1,"extra":1}]})", R"({"kind":"glyphRun","fontId":0,"size":1.0,"color":"c","text":"","glyphs":[{"id":1,"x":0.0,"y":1.0,"cluster":0,"advance":1.0}]})"},
  });
}

// The first four rows each leave out one required member. Later ones show that emptiness can carry
// meaning: an empty `dash` or `geometryPath` is written as `[]`, and a `transform` whose one flag
// is false is still written, as `{}`, since its presence is held apart from its contents.
TEST(DisplayListText, GraphicPrimitives) {
  // A `crop` given as an array runs top, right, bottom, left, so `[0,0.5,0,0]` sets `right`. A
  // line checks `role` against its four names and refuses `Border` for its capital, but on a
  // decoration the key is skipped, even with the value `x`.
  expect_rows(primitive_round_trip, {
      {R"({"kind":"rect","x":1,"y":1,"w":1,"h":1})", "error: missing field `fill`"},
      {R"({"kind":"line","x1":0,"y1":0,"x2":1,"y2":1,"strokeWidth":1})", "error: missing field `color`"},
      {R"({"kind":"shape","x":0,"y":0,"w":1,"h":1})", "error: missing field `geometryPath`"},
      {R"({"kind":"decoration","x":0,"y":0,"w":1,"h":1,"color":"c"})", "error: missing field `deco`"},
      {R"({"kind":"line","x1":0,"y1":0,"x2":1,"y2":1,"strokeWidth":1,"color":"c","dash":[3,1.5],"role":"table-cut","borderStyle":{"thickThin":{}},"borderOwner":{"textBox":null}})", R"({"kind":"line","x1":0,"y1":0,"x2":1,"y2":1,"strokeWidth":1,"color":"c","dash":[3,1.5],"role":"table-cut","borderStyle":"thickThin","borderOwner":"textBox"})"},
      {R"({"kind":"line","x1":0,"y1":0,"x2":1,"y2":1,"strokeWidth":1,"color":"c","dash":[],"role":null})", R"({"kind":"line","x1":0,"y1":0,"x2":1,"y2":1,"strokeWidth":1,"color":"c","dash":[]})"},
      {R"({"kind":"line","x1":0,"y1":0,"x2":1,"y2":1,"strokeWidth":1,"color":"c","role":"Border"})", "error: unknown variant `Border`, expected one of `border`, `table-border`, `table-cut`, `separator`"},
      {R"({"kind":"line","x1":0,"y1":0,"x2":1,"y2":1,"strokeWidth":1,"color":"c","dash":["1"]})", "error: invalid type: string \"1\", expected a JSON number"},
      {R"({"kind":"decoration","deco":"comment-range","x":0,"y":0,"w":1,"h":1,"color":"c","dashed":false,"borderStyle":"solid","role":"x"})", R"({"kind":"decoration","deco":"comment-range","x":0,"y":0,"w":1,"h":1,"color":"c"})"},
      {R"({"kind":"decoration","deco":null,"x":0,"y":0,"w":1,"h":1,"color":"c"})", "error: invalid type: null, expected string or map"},
      {R"({"kind":"image","relId":"rId5","x":0,"y":0,"w":1,"h":1,"decorative":false,"crop":[0,0.5,0,0]})", R"({"kind":"image","relId":"rId5","x":0,"y":0,"w":1,"h":1,"crop":{"top":0,"right":0.5,"bottom":0,"left":0}})"},
      {R"({"kind":"image","relId":"r","x":0,"y":0,"w":1,"h":1,"decorative":true,"decorative":false})", "error: duplicate field `decorative`"},
      {R"({"kind":"shape","x":0,"y":0,"w":1,"h":1,"geometryPath":[],"decorative":true})", R"({"kind":"shape","x":0,"y":0,"w":1,"h":1,"geometryPath":[],"decorative":true})"},
      {R"({"kind":"shape","x":0,"y":0,"w":1,"h":1,"geometryPath":[{"type":"move","x":0,"y":0},["close"]],"transform":{"flipH":false},"stroke":{"color":"c"}})", "error: missing field `width`"},
      {R"({"kind":"shape","x":0,"y":0,"w":1,"h":1,"geometryPath":[{"type":"move","x":0,"y":0},["close"]],"transform":{"flipH":false}})", R"({"kind":"shape","x":0,"y":0,"w":1,"h":1,"geometryPath":[{"type":"move","x":0,"y":0},{"type":"close"}],"transform":{}})"},
      {R"({"kind":"rect","x":1,"y":1,"w":1,"h":1,"fill":"f","revision":1})", "error: invalid type: integer `1`, expected struct Revision"},
  });
}

// A primitive whose tag comes first is read as its members are met; one whose tag comes later is
// read from its buffered copy. Each row is a kind and its other members: both orders give the
// same records.
TEST(DisplayListText, ATagFirstReadsAsABufferedPrimitiveDoes) {
  // The members carry neither braces nor an outer comma, so the tag can go on either side. They
  // mix the kind's own keys with metadata, nulls, unknown keys and array forms, where two ways of
  // reading could come apart.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"text", R"("text":"a\u00e9","x":1,"baselineY":2.5,"width":-3,"font":"f","color":"c","rtl":false,"allCaps":false)"},
      {"text", R"("text":"","x":1,"baselineY":1,"width":1,"font":"","color":"","opacity":null,"docStart":null,"nope":{"a":[1,{}]})"},
      {"text", R"("text":"a","x":1,"baselineY":1,"width":1,"font":"f","color":"c","opacity":0.5,"docStart":3,"paraId":"p","cell":{"row":1,"col":2,"rowSpan":1,"colSpan":1})"},
      {"glyphRun", R"("fontId":0,"size":12,"color":"c","text":"ab","glyphs":[{"id":1,"x":0,"y":1.5,"cluster":0,"advance":7},[2,7,1.5,1,7.25]],"href":"h")"},
      {"rect", R"("x":1,"y":1,"w":1,"h":1,"fill":"f","opacity":0.5,"lineIndex":4,"drawingScene":[[1],{"a":2}])"},
      {"line", R"("x1":0,"y1":0,"x2":1,"y2":1,"strokeWidth":1,"color":"c","dash":[3,1.5],"role":"table-cut","borderStyle":{"thickThin":{}})"},
      {"image", R"("x":0,"y":0,"w":1,"h":1,"relId":"rId5","decorative":true,"crop":[0,0.5,0,0],"revision":{"author":"A","date":"d","revisionId":"1","kind":"ins"})"},
      {"shape", R"("x":0,"y":0,"w":1,"h":1,"geometryPath":[{"type":"move","x":0,"y":0},["close"]],"transform":{"flipH":false},"fillPaint":{"b":1,"a":2})"},
      {"decoration", R"("deco":"comment-range","x":0,"y":0,"w":1,"h":1,"color":"c","dashed":false,"borderStyle":"solid")"},
  };
  for (const auto& [kind, members] : rows) {
    const std::string tag = R"("kind":")" + kind + '"';
    auto first = DisplayList::from_json(page_with("{" + tag + "," + members + "}"));
    auto last = DisplayList::from_json(page_with("{" + members + "," + tag + "}"));
    ASSERT_TRUE(first.ok() && last.ok()) << members;
    // Comparing the records catches what the text leaves out: a null `opacity` or an unknown key
    // isn't written, so a trace of it held by one order of reading would show here and not in the
    // text.
    EXPECT_EQ(first->records(), last->records()) << members;
    EXPECT_EQ(first->json(), last->json()) << members;
  }
}

// A primitive's strings are held in place up to seven bytes and in a block of their own past
// that: texts on both sides of the bound, and with a NUL or a multi-byte character, come back
// whole, and a copy of the list holds its own.
TEST(DisplayListText, StringsOnBothSidesOfTheInPlaceBound) {
  // The two colours have 7 and 8 bytes, the last size held in place and the first in a block.
  // `éééé` is four characters but eight bytes in UTF-8, so it is past the bound. The NULs reach
  // the JSON reader as escapes, so the C string isn't cut short, and they decode to four bytes:
  // NUL, b, c, NUL.
  for (const char* fill : {"", "a", "#1f3864", "#1f38640", "\\u0000bc\\u0000", "éééé",
                           "a much longer fill than any colour"}) {
    const std::string rect = std::string(R"({"kind":"rect","x":0,"y":0,"w":1,"h":1,"fill":")") + fill + R"("})";
    auto list = DisplayList::from_json(page_with(rect));
    ASSERT_TRUE(list.ok()) << rect;
    const DisplayList copy = *list;
    EXPECT_EQ(copy.records(), list->records());
    EXPECT_EQ(primitive_round_trip(rect), rect);
  }
}

// Numbers are held in two four-byte halves: the values that fill either half, or straddle them,
// come back with every bit and in their form.
TEST(DisplayListText, NumbersKeepEveryBitOfTheirForm) {
  // The first value sets every bit of both halves, 4294967296 one bit of the upper half,
  // 4294967295 the whole lower half, and -4294967297 is 0xFFFFFFFE above 0xFFFFFFFF. Of the
  // doubles, 5e-324 is the lowest bit alone and -0.0 the sign bit alone. Each number is spelled as
  // the writer spells it, since whole texts are compared.
  for (const char* number : {"18446744073709551615", "4294967296", "4294967295", "-9223372036854775808",
                             "-4294967297", "1.7976931348623157e308", "5e-324", "-0.0", "0.1"}) {
    const std::string rect = std::string(R"({"kind":"rect","x":)") + number + R"(,"y":0,"w":1,"h":1,"fill":"f"})";
    EXPECT_EQ(primitive_round_trip(rect), rect);
  }
}

// Buffered values share the parser's room from one primitive to the next: a value refused deep
// inside its arrays and objects leaves nothing behind for the next read.
TEST(DisplayListText, AReadAfterARefusedValueStartsClean) {
  // The value is left open on purpose, and page_with's own tail supplies the `]` after `[2,`,
  // which makes the trailing comma. Three arrays and an object are open inside `drawingScene` at
  // that point.
  EXPECT_EQ(adopted(page_with(R"({"kind":"rect","drawingScene":[[1,{"a":[2,)")), "error: trailing comma");
  // This read has to follow the refusal in the same test. Its value has a similar shape, so
  // elements left over from the refused one would change the text that comes back.
  const std::string page = page_with(R"({"kind":"rect","x":1,"y":1,"w":1,"h":1,"fill":"f","drawingScene":[[1],{"a":2}]})");
  EXPECT_EQ(adopted(page), page);
}

TEST(DisplayListText, RefusalsAreWhereTheReadingStood) {
  auto bad_metadata = DisplayList::from_json("{\"pages\":[{\"pageIndex\":0,\"width\":1,\"height\":1,\"primitives\":[\n"
                                             "{\"kind\":\"rect\",\"x\":1,\"y\":1,\"w\":1,\"h\":1,\"fill\":\"f\",\"docStart\":1.0}]}]}");
  ASSERT_FALSE(bad_metadata.ok());
  // `1.0` takes columns 62 to 64 of the second line, and 65 is the primitive's closing brace: the
  // place is where the reader stood when it refused, not where the value begins. The line break
  // before the primitive keeps the page's members out of the column count.
  EXPECT_EQ(bad_metadata.error().to_string(), "invalid type: floating point `1.0`, expected i64 at line 2 column 65");
}

TEST(DisplayListText, NestingStopsAtTheTextsBound) {
  // The list's object, its pages array, the page, its primitives array and the primitive are five
  // levels; the free-form value brings the total to 127, then to 128.
  const auto nested = [](int total) {
    // A total of 127 takes 122 pairs of brackets, and 128 takes 123. If the text around the value
    // gains or loses a level, the 5 has to change with it.
    const int levels = total - 5;
    return R"({"pages":[{"pageIndex":0,"width":1,"height":1,"primitives":[{"kind":"rect","x":1,"y":1,"w":1,"h":1,"fill":"f","drawingScene":)" +
           std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']') + "}]}]}";
  };
  const std::string deepest = nested(127);
  EXPECT_EQ(adopted(deepest), deepest);
  EXPECT_EQ(adopted(nested(128)), "error: recursion limit exceeded");
}

// `opacity` and `decorative` are keys of some kinds and of the metadata: the writer writes each
// side where it stands, and the reader gives the key to the kind.
TEST(DisplayListValue, KeysSharedByAKindAndTheMetadata) {
  // Built from records because reading can't make this case: the reader gives a shared key to the
  // kind, so a metadata side that holds one has to be filled in by hand.
  const auto page_of = [](Primitive p) {
    DisplayListRecords records;
    records.pages.emplace_back();
    records.pages.back().primitives.push_back(std::move(p));
    return DisplayList::from_records(std::move(records));
  };
  PrimitiveMetadata opaque;
  opaque.opacity = DisplayNumber::from_double(0.5);
  const DisplayList text = page_of(Primitive{TextRunPrimitive{"a", {}, {}, {}, {}, "f", "c"}, opaque});
  auto text_back = DisplayList::from_json(text.json());
  ASSERT_TRUE(text_back.ok());
  const Primitive& read = text_back->pages()[0].primitives[0];
  // The value has changed sides: it was written from the metadata and read into the kind. The
  // metadata held nothing else, so none is left. The text stays the same, since it doesn't tell
  // which side a key came from.
  EXPECT_EQ(*std::get<0>(read.kind)->opacity, DisplayNumber::from_double(0.5));
  EXPECT_FALSE(read.metadata.has_value());
  EXPECT_EQ(text_back->json(), text.json());

  PrimitiveMetadata decorative;
  decorative.decorative = true;
  ImagePrimitive image{"rId1", {}, {}, {}, {}, {}, {}, {}, false, {}, {}};
  // The image's own false flag isn't written and the metadata's true one is, so the text has the
  // key once. Index 4 below is the image's place among the kinds, counted from `text` at 0, in the
  // order the refusal of an unknown kind lists them.
  auto image_back = DisplayList::from_json(page_of(Primitive{image, decorative}).json());
  ASSERT_TRUE(image_back.ok());
  EXPECT_TRUE(std::get<4>(image_back->pages()[0].primitives[0].kind)->decorative);
  // With both sides set the writer puts the key in twice and the reader refuses the repeat.
  // Records built by hand must set one side only if their text is to be read again.
  image.decorative = true;
  auto both = DisplayList::from_json(page_of(Primitive{image, decorative}).json());
  ASSERT_FALSE(both.ok());
  EXPECT_EQ(both.error().message, "duplicate field `decorative`");
}

// The text and the page's list are held at their size, not at the room the writer and the list
// reader grew them to.
TEST(DisplayListValue, HeldAtItsOwnSize) {
  std::string primitives;
  // A vector that doubles its room would stand at 128 after 100 elements, so leftover room would
  // show. The text of some five thousand characters is far past what a std::string can hold within
  // itself, where the capacity wouldn't follow the size.
  for (int i = 0; i < 100; ++i) primitives += std::string(i ? "," : "") + R"({"kind":"rect","x":1,"y":1,"w":1,"h":1,"fill":"f"})";
  auto list = DisplayList::from_json(page_with(primitives));
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(list->json().capacity(), list->json().size());
  EXPECT_EQ(list->pages()[0].primitives.capacity(), 100u);
}

TEST(DisplayListValue, CopiesAreIndependent) {
  DisplayListRecords records;
  records.contractVersion = 2;
  DisplayPage page;
  page.width = DisplayNumber::from_unsigned(816);
  page.height = DisplayNumber::from_double(1056.5);
  page.primitives.push_back(Primitive{RectPrimitive{{}, {}, {}, {}, "#fff"}, {}});
  page.primitives.push_back(Primitive{RectPrimitive{{}, {}, {}, {}, "#000"}, {}});
  records.pages.push_back(page);
  const DisplayList value = DisplayList::from_records(records);
  DisplayList first = value;
  DisplayList second = value;
  EXPECT_EQ(first.json(), R"({"contractVersion":2,"pages":[{"pageIndex":0,"width":816,"height":1056.5,"primitives":[{"kind":"rect","x":0,"y":0,"w":0,"h":0,"fill":"#fff"},{"kind":"rect","x":0,"y":0,"w":0,"h":0,"fill":"#000"}]}]})");
  first = DisplayList::from_records({});
  EXPECT_EQ(second.json(), value.json());
  EXPECT_EQ(second.page_primitive_count(), 2u);
  EXPECT_EQ(first.page_primitive_count(), 0u);
  // Equal texts would also come from two lists sharing one set of records; the different addresses
  // show that the copy holds its own.
  EXPECT_NE(&second.pages(), &value.pages());
}

}  // namespace
}  // namespace qmd::display::display_list_test
