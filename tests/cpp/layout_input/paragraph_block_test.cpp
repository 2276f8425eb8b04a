// Paragraph blocks, runs, image runs and shapes read from buffered values as the block union hands
// them over, with their exact refusals, and written back in the form the layout result repeats.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/content.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "layout_input/paragraph_block_io.hpp"
#include "layout_input/paragraph_block_json.hpp"
#include "support/layout_reading.hpp"

namespace qmd::layout::paragraph_block_test {
namespace {

// The outcome is either the text written back or the exact error message, so one table can hold
// accepted and refused inputs side by side.
struct Case {
  std::string text;
  std::string outcome;
};

// Joins n nulls with commas and adds none at either end: nulls(3) is "null,null,null" and nulls(0)
// is empty. Callers put their own comma before it.
std::string nulls(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += i ? ",null" : "null";
  return out;
}

std::string paragraph_written(std::string_view text) {
  // A refusal is returned as its message in place of the written text, which lets the tables
  // compare both through one call.
  auto r = read_paragraph_block(buffered(text));
  if (!r.ok()) return r.error().to_string();
  std::string out;
  write_paragraph_block(out, *r);
  return out;
}

// One run read from a list holding it alone, and written back.
std::string run_written(std::string_view run) {
  // The reader takes a list of runs, so a single run is wrapped in brackets first. A refusal
  // inside the run comes back as the error of the whole list.
  auto r = read_layout_run(buffered("[" + std::string(run) + "]"));
  if (!r.ok()) return r.error().to_string();
  std::string out;
  write_layout_run(out, r->at(0));
  return out;
}

std::string shape_written(std::string_view text) {
  auto r = read_shape_block(buffered(text));
  if (!r.ok()) return r.error().to_string();
  std::string out;
  write_shape_block(out, *r);
  return out;
}

// Keys match by exact case, so "Runs" is passed over as unknown and "ID" leaves `id` missing. An
// unknown key may repeat, but a known one may not, even when its first value was null.
TEST(ParagraphBlockRead, ObjectAndArrayFormsWithTheirRefusals) {
  const std::string kSequence = "invalid type: null, expected a sequence";
  // Members are written in a fixed order whatever the input order, numbers held as doubles gain
  // ".0", and nulls are left out while an empty sdtGroups stays. The array form needs exactly
  // seven slots, with id second and runs fourth. Too few slots and too many give differently
  // worded errors: 6 names the struct, 8 names the element count.
  const Case cases[] = {
      {R"({"id":3,"runs":[]})", R"({"id":3.0,"runs":[]})"},
      {R"({"id":"p1","runs":[],"attrs":{}})", R"({"id":"p1","runs":[],"attrs":{}})"},
      {R"({"id":1,"runs":[],"attrs":null,"paraId":null,"sdtGroups":null,"pmStart":null,"pmEnd":null})",
       R"({"id":1.0,"runs":[]})"},
      {R"({"kind":"paragraph","id":1,"runs":[],"x":[{}],"x":1,"Runs":null,"pmStart":-1.5,"sdtGroups":[]})",
       R"({"sdtGroups":[],"id":1.0,"runs":[],"pmStart":-1.5})"},
      {"[null,1,null,[],null,null,null]", R"({"id":1.0,"runs":[]})"},
      {"{}", "missing field `id`"},
      {R"({"runs":[]})", "missing field `id`"},
      {R"({"ID":1,"runs":[]})", "missing field `id`"},
      {R"({"id":1})", "missing field `runs`"},
      {R"({"id":1,"runs":null})", kSequence},
      {R"({"id":1,"runs":{}})", "invalid type: map, expected a sequence"},
      {R"({"id":null,"runs":[]})", "data did not match any variant of untagged enum BlockId"},
      {R"({"id":1,"runs":[],"runs":[]})", "duplicate field `runs`"},
      {R"({"id":1,"runs":[],"attrs":null,"attrs":{}})", "duplicate field `attrs`"},
      {"[null,1,null,[],null,null]", "invalid length 6, expected struct ParagraphBlock with 7 elements"},
      {"[]", "invalid length 0, expected struct ParagraphBlock with 7 elements"},
      {"[null,1,null,[],null,null,null,null]", "invalid length 8, expected 7 elements in sequence"},
      {R"("p")", "invalid type: string \"p\", expected struct ParagraphBlock"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the input is
  // printed to show which row failed.
  for (const Case& c : cases) EXPECT_EQ(paragraph_written(c.text), c.outcome) << c.text;
}

TEST(ParagraphAttrsRead, FieldsFormsAndRefusals) {
  // Wraps the attributes in the smallest valid paragraph, so a refusal in a table row comes from
  // the attributes and not from a missing id or runs.
  const auto attrs = [](std::string_view members) { return R"({"id":1,"runs":[],"attrs":)" + std::string(members) + "}"; };
  // An empty horizontalRules is dropped on writing while an empty tabs is kept, and a null is
  // refused for the first but means unset for the second. Keys inside pPrIns come out sorted, so
  // b, a becomes a, b. The array form has 38 slots: one list plus nulls(37) is accepted, nulls(36)
  // makes 37 and nulls(38) makes 39, and both are refused.
  const Case cases[] = {
      {attrs(R"({"listMarkerFontSize":12,"alignment":"any words","widowControl":false,"tabs":[]})"),
       R"({"id":1.0,"runs":[],"attrs":{"alignment":"any words","widowControl":false,"tabs":[],)"
       R"("listMarkerFontSize":12.0}})"},
      {attrs(R"({"pPrIns":{"b":1,"a":2.5},"pPrDel":null,"horizontalRules":[],"tabs":null,"borders":{}})"),
       R"({"id":1.0,"runs":[],"attrs":{"borders":{},"pPrIns":{"a":2.5,"b":1}}})"},
      {attrs("[[]," + nulls(37) + "]"), R"({"id":1.0,"runs":[],"attrs":{}})"},
      {attrs("[]"), "invalid length 1, expected struct ParagraphAttrs with 38 elements"},
      {attrs("[[]," + nulls(36) + "]"), "invalid length 37, expected struct ParagraphAttrs with 38 elements"},
      {attrs("[[]," + nulls(38) + "]"), "invalid length 39, expected 38 elements in sequence"},
      {attrs(R"({"horizontalRules":null})"), "invalid type: null, expected a sequence"},
      {attrs(R"({"keepNext":"true"})"), "invalid type: string \"true\", expected a boolean"},
      {attrs(R"({"keepNext":1})"), "invalid type: integer `1`, expected a boolean"},
      {attrs(R"({"listMarkerFontSize":"12"})"), "invalid type: string \"12\", expected f64"},
      {attrs(R"({"alignment":null,"alignment":"left"})"), "duplicate field `alignment`"},
      {attrs(R"("left")"), "invalid type: string \"left\", expected struct ParagraphAttrs"},
  };
  for (const Case& c : cases) EXPECT_EQ(paragraph_written(c.text), c.outcome) << c.text;
  // Set to false and left unset differ.
  EXPECT_NE(*read_paragraph_attrs(buffered(R"({"widowControl":false})")), ParagraphAttrs{});
  // A null where the attributes would stand is accepted as unset, unlike the bare string refused
  // in the table above.
  EXPECT_EQ(*read_buffered_paragraph_attrs(buffered("null")), std::nullopt);
  // The matcher returns the field's position, counted from 0, and runs sits in the fourth of seven
  // slots. A name that does not match gets 7, one past the last position.
  EXPECT_EQ(match_paragraph_block_field("runs"), 3u);
  EXPECT_EQ(match_paragraph_block_field("Runs"), 7u);
}

// The kind may stand anywhere in an object but must come first in an array. It can be a name or a
// number: 0 reads as text and 3 as lineBreak, while 5, 99 and unknown names give an unsupported
// run whose other members are not checked.
TEST(LayoutRunRead, KindsTagsAndArrayForms) {
  // Members that belong to another kind are dropped, such as width on a text run. In the array
  // form text, tab and field are refused, while lineBreak takes exactly two values after the tag.
  // Its length errors leave the tag out: ["lineBreak"] reports 0 and ["lineBreak",1,2,3] reports
  // 3. A kind of the wrong type is reported even when a second kind follows, ahead of the
  // duplicate.
  const Case cases[] = {
      {R"({"kind":"text","text":"ab"})", R"({"kind":"text","text":"ab"})"},
      {R"({"bold":true,"text":"x","kind":"text","fontSize":12})", R"({"kind":"text","bold":true,"fontSize":12.0,"text":"x"})"},
      {R"({"kind":"text","text":"x","width":1,"leaderGlyphs":"-","fieldType":"f","Bold":1})",
       R"({"kind":"text","text":"x"})"},
      {R"({"kind":"Text","text":1})", R"({"kind":"unsupported"})"},
      {R"({"kind":"shape","x":[{}]})", R"({"kind":"unsupported"})"},
      {R"({"kind":"unsupported"})", R"({"kind":"unsupported"})"},
      {R"(["footnote",1,{"a":[]}])", R"({"kind":"unsupported"})"},
      {R"({"kind":0,"text":"x"})", R"({"kind":"text","text":"x"})"},
      {R"({"kind":3,"pmEnd":2})", R"({"kind":"lineBreak","pmEnd":2.0})"},
      {R"({"kind":5,"text":"x"})", R"({"kind":"unsupported"})"},
      {R"({"kind":99})", R"({"kind":"unsupported"})"},
      {R"({"kind":-1})", "invalid type: integer `-1`, expected variant identifier"},
      {R"({"kind":1.5})", "invalid type: floating point `1.5`, expected variant identifier"},
      {R"({"kind":true})", "invalid type: boolean `true`, expected variant identifier"},
      {R"({"kind":null})", "invalid type: null, expected variant identifier"},
      {R"({"text":"x"})", "missing field `kind`"},
      {R"({"kind":"text","kind":"text","text":"x"})", "duplicate field `kind`"},
      {R"({"kind":1.5,"kind":"text","text":"x"})", "invalid type: floating point `1.5`, expected variant identifier"},
      {"[]", "missing field `kind`"},
      {R"("text")", "invalid type: string \"text\", expected internally tagged enum Run"},
      {R"(["text","x"])", "invalid type: sequence, expected struct TextRun"},
      {R"(["tab"])", "invalid type: sequence, expected struct TabRun"},
      {R"(["field","f"])", "invalid type: sequence, expected struct FieldRun"},
      {R"({"kind":"lineBreak","bold":true,"pmStart":4})", R"({"kind":"lineBreak","pmStart":4.0})"},
      {R"(["lineBreak",1,null])", R"({"kind":"lineBreak","pmStart":1.0})"},
      {R"(["lineBreak"])", "invalid length 0, expected struct LineBreakRun with 2 elements"},
      {R"(["lineBreak",1,2,3])", "invalid length 3, expected 2 elements in sequence"},
      {R"({"kind":"lineBreak","pmEnd":1,"pmEnd":1})", "duplicate field `pmEnd`"},
      {R"({"kind":"tab","width":0})", R"({"kind":"tab","width":0.0})"},
      {R"({"kind":"tab","leaderGlyphs":"..","italic":false})", R"({"kind":"tab","italic":false,"leaderGlyphs":".."})"},
      {R"({"kind":"field","fieldType":"PAGE","rawType":null,"fallback":"1","color":"red"})",
       R"({"kind":"field","color":"red","fieldType":"PAGE","fallback":"1"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(run_written(c.text), c.outcome) << c.text;
  // These go to the reader without the wrapping list, to pin down that the outer value itself has
  // to be a sequence.
  EXPECT_EQ(outcome(read_layout_run(buffered("null"))), "invalid type: null, expected a sequence");
  EXPECT_EQ(outcome(read_layout_run(buffered("{}"))), "invalid type: map, expected a sequence");
}

// When a run has several faults, the one among its own keys is reported first, whatever the order
// in the text. A missing text therefore hides a repeated bold, and a bad pmStart hides a bad bold
// that stands before it.
TEST(LayoutRunRead, OwnKeysAreSettledBeforeTheFormatting) {
  // Integer fields tell a wrong type from a wrong range: 2.0 for logicalOrder is an invalid type,
  // while -1 there and 256 for bidiLevel are invalid values, with 255 the largest accepted. An
  // empty commentIds is written back, but a null modernEffects is not. The formatting members
  // shown come before text in the output, and inlineSdtWidget comes after it with its keys sorted.
  const Case cases[] = {
      {R"({"kind":"text","bold":true,"bold":false})", "missing field `text`"},
      {R"({"kind":"text","bold":"x","pmStart":"y","text":"t"})", "invalid type: string \"y\", expected f64"},
      {R"({"kind":"text","bold":"x","text":"t"})", "invalid type: string \"x\", expected a boolean"},
      {R"({"kind":"text","text":"t","text":"u","bold":true,"bold":true})", "duplicate field `text`"},
      {R"({"kind":"field","fieldType":null})", "invalid type: null, expected a string"},
      {R"({"kind":"field"})", "missing field `fieldType`"},
      {R"({"kind":"text","text":"t","commentIds":[1,null]})", "invalid type: null, expected f64"},
      {R"({"kind":"text","text":"t","commentIds":1})", "invalid type: integer `1`, expected a sequence"},
      {R"({"kind":"text","text":"t","commentIds":[],"modernEffects":null})",
       R"({"kind":"text","commentIds":[],"text":"t"})"},
      {R"({"kind":"text","text":"t","bidiLevel":255,"logicalOrder":0})",
       R"({"kind":"text","logicalOrder":0,"bidiLevel":255,"text":"t"})"},
      {R"({"kind":"text","text":"t","bidiLevel":256})", "invalid value: integer `256`, expected u8"},
      {R"({"kind":"text","text":"t","logicalOrder":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"kind":"text","text":"t","logicalOrder":2.0})", "invalid type: floating point `2.0`, expected u64"},
      {R"({"kind":"text","text":"t","inlineSdtWidget":{"b":1,"a":2.5}})",
       R"({"kind":"text","text":"t","inlineSdtWidget":{"a":2.5,"b":1}})"},
      {R"({"kind":"text","text":"t","hyperlink":{"href":"h","target":null},"underline":{"style":"single"},)"
       R"("language":{"latin":"en"},"fontSlots":{"ascii":"A"}})",
       R"({"kind":"text","underline":{"style":"single"},"fontSlots":{"ascii":"A"},"language":{"latin":"en"},)"
       R"("hyperlink":{"href":"h"},"text":"t"})"},
      {R"({"kind":"text","text":"t","hyperlink":{"tooltip":"x"}})", "missing field `href`"},
  };
  for (const Case& c : cases) EXPECT_EQ(run_written(c.text), c.outcome) << c.text;
  // A run that carries no formatting, or only nulls, holds none.
  auto runs = read_layout_run(buffered(R"([{"kind":"text","text":"a"},{"kind":"text","text":"a","bold":null}])"));
  ASSERT_TRUE(runs.ok()) << outcome(runs);
  // std::get throws if the run was read as another kind, so these lines check the variant as well.
  EXPECT_FALSE(std::get<TextRun>(runs->at(0)).formatting.has_value());
  EXPECT_FALSE(std::get<TextRun>(runs->at(1)).formatting.has_value());
  // bidiLevel has position 42, and 43 is the answer for a name that is no formatting field. The
  // run's own key text gets that answer too, which keeps it apart from the formatting.
  EXPECT_EQ(match_run_formatting_field("bidiLevel"), 42u);
  EXPECT_EQ(match_run_formatting_field("text"), 43u);
}

TEST(ImageRunRead, FieldsDefaultedTailAndRefusals) {
  // Holds the keys of a valid image without a tail. The added members have to bring their own
  // leading comma, and an empty string adds nothing.
  const auto image = [](std::string_view members) {
    return R"({"kind":"image","src":"s","width":100,"height":50)" + std::string(members) + "}";
  };
  // Builds the array form with the given number of values after the tag. Three are the source,
  // width and height, and the rest are nulls: 40 gives those three plus 37 nulls. The condition
  // avoids a trailing comma when nothing follows.
  const auto array = [](int values) { return R"(["image","s",1,1)" + (values > 3 ? "," + nulls(values - 3) : "") + "]"; };
  // A short array does not always report its own length. 18 and 39 values report themselves, but 4
  // values report 5, and both 19 and 25 report 33, so the number marks the slot where reading gave
  // up and not the size of the input. In the object form, rotationBounds keeps its integers as
  // given while width turns into 100.0, and wrapPolygon may hold nulls. A fault inside inlineShape
  // surfaces with the nested shape's own message.
  const Case cases[] = {
      {image(""), R"({"kind":"image","src":"s","width":100.0,"height":50.0})"},
      {image(R"(,"cropLeft":null,"cropTop":0,"Src":"t","kind2":1,"inlineShape":null)"),
       R"({"kind":"image","src":"s","width":100.0,"height":50.0,"cropTop":0.0})"},
      {image(R"(,"rotationBounds":{"width":1,"height":2,"offsetX":3,"offsetY":4},"wrapPolygon":[])"),
       R"({"kind":"image","src":"s","width":100.0,"height":50.0,)"
       R"("rotationBounds":{"height":2,"offsetX":3,"offsetY":4,"width":1},"wrapPolygon":[]})"},
      {image(R"(,"outline":{},"position":{},"hyperlink":{"href":"h"},"wrapPolygon":[null,{"y":1,"x":0}])"),
       R"({"kind":"image","src":"s","width":100.0,"height":50.0,"position":{},"wrapPolygon":[null,{"x":0,"y":1}],)"
       R"("outline":{},"hyperlink":{"href":"h"}})"},
      {R"({"kind":"image","src":"s"})", "missing field `width`"},
      {R"({"kind":"image","Src":"s"})", "missing field `src`"},
      {image(R"(,"width":1)"), "duplicate field `width`"},
      {R"({"kind":"image","src":"s","width":null,"height":1})", "invalid type: null, expected f64"},
      {R"({"kind":"image","src":"s","width":"100","height":1})", "invalid type: string \"100\", expected f64"},
      {image(R"(,"wrapPolygon":{})"), "invalid type: map, expected a sequence"},
      {image(R"(,"flipH":1)"), "invalid type: integer `1`, expected a boolean"},
      {image(R"(,"hyperlink":{"tooltip":"t"})"), "missing field `href`"},
      {image(R"(,"inlineShape":{"kind":"shape","id":1,"shapeType":"r","geometryPath":[],"width":1,"height":1})"),
       "missing field `children`"},
      {array(40), R"({"kind":"image","src":"s","width":1.0,"height":1.0})"},
      {array(39), "invalid length 39, expected struct ImageRun with 40 elements"},
      {array(25), "invalid length 33, expected struct ImageRun with 40 elements"},
      {array(19), "invalid length 33, expected struct ImageRun with 40 elements"},
      {array(18), "invalid length 18, expected struct ImageRun with 40 elements"},
      {array(4), "invalid length 5, expected struct ImageRun with 40 elements"},
      {array(41), "invalid length 41, expected 40 elements in sequence"},
  };
  for (const Case& c : cases) EXPECT_EQ(run_written(c.text), c.outcome) << c.text;
  // The nested shape carries its own kind key, which the shape reader accepts and passes over.
  const auto shape = read_buffered_inline_shape(
      buffered(R"({"kind":"shape","id":1,"shapeType":"r","geometryPath":[],"width":1,"height":1,"children":[]})"));
  ASSERT_TRUE(shape.ok()) << outcome(shape);
  EXPECT_EQ((*shape)->shape_type, "r");
  // The call succeeds on null and gives an empty result, so an image with a null inlineShape is
  // read as one without a shape.
  EXPECT_FALSE(read_buffered_inline_shape(buffered("null"))->has_value());
  // Positions run from 0 to 39 for the 40 fields, so pmEnd is the last and 40 means no match. The
  // match is by exact case here too.
  EXPECT_EQ(match_image_run_field("pmEnd"), 39u);
  EXPECT_EQ(match_image_run_field("Src"), 40u);
}

TEST(ShapeBlockRead, RequiredKeysValuesAndWriting) {
  // Five members without braces and without children, so that each row can add children, leave it
  // out or repeat a key.
  const std::string least = R"("id":"s","shapeType":"rect","geometryPath":[],"width":10,"height":5)";
  // The written form of the same members, with the opening brace and a trailing comma but no end;
  // each row completes it.
  const std::string written = R"({"id":"s","shapeType":"rect","geometryPath":[],"width":10.0,"height":5.0,)";
  // The array form has 30 slots: the 14 values spelled out plus nulls(16), so nulls(15) gives 29
  // and nulls(17) gives 31. wrapDistances is written as top, right, bottom, left with double
  // values, although the input has another order and integers. relativeHeight stays an integer and
  // refuses even 3.0. The nested row puts four shapes inside one another, and each level is
  // written in the same form, without the unknown kind. A null children is refused just as a
  // missing one is.
  const Case cases[] = {
      {"{" + least + R"(,"children":[],"fill":null,"kind":"shape"})", written + R"("children":[]})"},
      {"{" + least + R"(,"children":[],"transform":{"b":[1],"a":"x"},"scene":1,"fill":"red","stroke":[2.5],)"
       R"("textBodyProperties":true,"wrapDistances":{"left":4,"top":1,"bottom":0,"right":0},"position":{},"relativeHeight":7,)"
       R"("innerText":[{"id":1,"runs":[]},{"id":2,"runs":[],"kind":"paragraph"}],)"
       R"("innerMeasures":[{"lines":[],"totalHeight":3}],"pmEnd":2})",
       R"({"id":"s","shapeType":"rect","geometryPath":[],"fill":"red","stroke":[2.5],"transform":{"a":"x","b":[1]},)"
       R"("width":10.0,"height":5.0,"innerText":[{"id":1.0,"runs":[]},{"id":2.0,"runs":[]}],)"
       R"("innerMeasures":[{"lines":[],"totalHeight":3.0}],"children":[],"scene":1,"textBodyProperties":true,)"
       R"("wrapDistances":{"top":1.0,"right":0.0,"bottom":0.0,"left":4.0},"position":{},"relativeHeight":7,)"
       R"("pmEnd":2.0})"},
      {"{" + least + R"(,"children":[{"kind":"x",)" + least + R"(,"children":[{)" + least +
           R"(,"children":[{)" + least + R"(,"children":[]}]}]}]})",
       written + R"("children":[)" + written + R"("children":[)" + written + R"("children":[)" + written +
           R"("children":[]}]}]}]})"},
      {"{" + least + "}", "missing field `children`"},
      {R"({"id":1,"shapeType":"r","width":1,"height":1})", "missing field `geometryPath`"},
      {R"({"id":1,"shapeType":"r","geometryPath":null,"width":1,"height":1,"children":[]})",
       "invalid type: null, expected a sequence"},
      {"{" + least + R"(,"children":null})", "invalid type: null, expected a sequence"},
      {"{" + least + R"(,"children":[],"relativeHeight":3.0})", "invalid type: floating point `3.0`, expected u64"},
      {"{" + least + R"(,"children":[],"relativeHeight":-1})", "invalid value: integer `-1`, expected u64"},
      {"{" + least + R"(,"children":[],"wrapDistances":1})", "invalid type: integer `1`, expected struct BoxEdges"},
      {"{" + least + R"(,"children":[],"children":[]})", "duplicate field `children`"},
      {R"([null,1,"r",[],null,null,null,1,1,null,null,null,null,[],)" + nulls(16) + "]",
       R"({"id":1.0,"shapeType":"r","geometryPath":[],"width":1.0,"height":1.0,"children":[]})"},
      {R"([null,1,"r",[],null,null,null,1,1,null,null,null,null,[],)" + nulls(15) + "]",
       "invalid length 29, expected struct ShapeBlock with 30 elements"},
      {R"([null,1,"r",[],null,null,null,1,1,null,null,null,null,[],)" + nulls(17) + "]",
       "invalid length 31, expected 30 elements in sequence"},
  };
  for (const Case& c : cases) EXPECT_EQ(shape_written(c.text), c.outcome) << c.text;
}

// The union hands paragraph and shape bodies over from the text; their failures stand where the
// block ends.
TEST(ParagraphBlockRead, ThroughTheLayoutInput) {
  // Supplies the measure and then closes the entry, the measured list and the whole input. The
  // text before it must therefore end right after the block, with the entry still open.
  const std::string measure = R"(,"measure":{"kind":"paragraph","lines":[],"totalHeight":0}}]})";
  const auto input = read_layout_input(R"({"measured":[{"block":{"kind":"paragraph","id":1,"runs":[)"
                                       R"({"kind":"text","text":"a","bold":true},["lineBreak",null,null]]})" +
                                       measure);
  ASSERT_TRUE(input.ok()) << input.error().to_string();
  // Refers into input, so input has to stay alive while the runs are checked.
  const auto& paragraph = std::get<ParagraphBlock>(input->measured.at(0).block);
  ASSERT_EQ(paragraph.runs.size(), 2u);
  EXPECT_EQ(std::get<TextRun>(paragraph.runs[0]).formatting->bold, true);
  // In the array form of the union the tag comes first and the shape's 30 slots follow it, so the
  // slots are shifted by one against the table for shapes on their own.
  const auto shape = read_layout_input(R"({"measured":[{"block":["shape",null,1,"r",[],null,null,null,1,1,)" +
                                       nulls(4) + ",[]," + nulls(16) + "]" + measure);
  ASSERT_TRUE(shape.ok()) << shape.error().to_string();
  EXPECT_EQ(std::get<json::Boxed<ShapeBlock>>(shape->measured.at(0).block)->width, 1.0);

  // The columns point at the block's closing brace. In the first row the faulty run ends at column
  // 72, the list at 73 and the block at 74, which is the position reported. In the second row the
  // block closes at column 45.
  const Case cases[] = {
      {R"({"measured":[{"block":{"kind":"paragraph","id":1,"runs":[{"kind":"text"}]})" + measure,
       "missing field `text` at line 1 column 74"},
      {R"({"measured":[{"block":{"kind":"shape","id":1})" + measure, "missing field `shapeType` at line 1 column 45"},
  };
  for (const Case& c : cases) {
    auto r = read_layout_input(c.text);
    // An input that is unexpectedly accepted shows up as "ok" against the expected message, so the
    // error is not touched when there is none.
    EXPECT_EQ(r.ok() ? "ok" : r.error().to_string(), c.outcome) << c.text;
  }
}

TEST(LayoutRunWrite, FormattingMembersIntoAnOpenObject) {
  RunFormatting formatting;
  formatting.font_size = 12;
  // Makes the list present but empty, which must be written as [] and not left out like the unset
  // fields.
  formatting.comment_ids.emplace();
  formatting.bidi_level = 3;
  // The object is left open on purpose. The writer puts a comma before each member and adds no
  // closing brace, so it can only follow at least one member already written.
  std::string out = R"({"kind":"text")";
  write_run_formatting(out, formatting);
  EXPECT_EQ(out, R"({"kind":"text","fontSize":12.0,"commentIds":[],"bidiLevel":3)");
  out.clear();
  // With no field set the writer adds nothing, not even a comma, so a caller may call it without
  // checking first.
  write_run_formatting(out, RunFormatting{});
  EXPECT_EQ(out, "");
  // The second member is the run's own key, with a number that would not do as text. The read
  // still succeeds, so a key outside the formatting is passed over without a look at its value.
  const json::ContentMember members[] = {{"fontSize", 0, buffered("7")}, {"text", 0, buffered("1")}};
  // The reader is handed pointers to picked members, so the members array has to outlive the call.
  const json::ContentMember* picked[] = {&members[0], &members[1]};
  auto read = read_run_formatting(picked);
  ASSERT_TRUE(read.ok()) << outcome(read);
  EXPECT_EQ(read->font_size, 7.0);
}

}  // namespace
}  // namespace qmd::layout::paragraph_block_test
