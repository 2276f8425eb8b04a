// The picture, shape, paint and scene records through their JSON forms: one table per family of
// input texts and what they read as (the compact text, then the value form's sorted text where
// its key order differs) or the refusal, and the canonical values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "docx_model/drawing_image_json.hpp"
#include "docx_model/drawing_paint_json.hpp"
#include "docx_model/drawing_shape_json.hpp"
#include "docx_model/run_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "json/canonical_record.hpp"
#include "json/value_writer.hpp"
#include "support/record_rows.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::drawing_records_test {

using qmd::testing::made;

namespace {

using testing::expect_rows;
using testing::read_outcome;
using testing::row_outcome;
using testing::ReadFrom;
using testing::Row;
using ModelRun = docx::Run;  // gtest's fixtures have a member named Run

// JSON has no NaN, so the writers put null in its place, and a record holding one cannot be
// compared for equality because NaN differs from itself. The tests that use it check the written
// text, or clear the member before comparing.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each drawing payload costs its run item one pointer, so the union stays as small as its text items.
static_assert(sizeof(DrawingItem) == sizeof(void*) && sizeof(ShapeItem) == sizeof(void*) &&
              sizeof(HorizontalRuleItem) == sizeof(void*));
// The right side lists alternatives that carry no drawing payload by value. If a new RunContent
// alternative outgrew the largest of them, the two sizes would differ and the build would stop
// here, so larger payloads belong behind a pointer.
static_assert(sizeof(RunContent) == sizeof(std::variant<TextItem, BreakItem, SymbolItem, FieldCharItem, OpaqueDrawingItem>));

// In a row, " | " parts the compact text from the sorted one. A row without it that reads
// successfully expects both forms to give the same text, which happens when the written keys
// already stand in alphabetical order.
TEST(DrawingSimplePaint, TransformFillOutlineGradientLineEnd) {
  // The unknown key `rot` is dropped while `rotation` is kept and written as a float. A false flag
  // counts as set and is written back, unlike an absent one, and a number inside a string is not
  // converted.
  expect_rows<Transform2D>({
      {R"({})", "{}"},
      {R"({"flipV":true,"rotation":90,"rot":5400000})", R"({"rotation":90.0,"flipV":true} | {"flipV":true,"rotation":90.0})"},
      {R"({"flipH":false})", R"({"flipH":false})"},
      {R"({"rotation":"90"})", R"(invalid type: string "90", expected f64)"},
  });
  // Only `type` is demanded, even when a color is given. A null optional member reads as absent,
  // so `gradient` disappears from the output, while a color must be a record and not a bare name.
  expect_rows<ShapeFill>({
      {R"({"type":"none"})", R"({"type":"none"})"},
      {R"({"color":{"rgb":"FF0000"}})", "missing field `type`"},
      {R"({"type":"solid","color":{"rgb":"FF0000"},"gradient":null})",
       R"({"type":"solid","color":{"rgb":"FF0000"}} | {"color":{"rgb":"FF0000"},"type":"solid"})"},
      {R"({"type":"solid","color":"red"})", R"(invalid type: string "red", expected struct ColorValue)"},
  });
  // `stops` must be present but may be empty. A stop may also be an array in member order, so
  // `[0,{"auto":true}]` reads as position 0.0 with that color. Null is refused for `position`
  // because that member is required, not optional.
  expect_rows<GradientFill>({
      {R"({"type":"linear"})", "missing field `stops`"},
      {R"({"type":"linear","stops":[]})", R"({"type":"linear","stops":[]} | {"stops":[],"type":"linear"})"},
      {R"({"stops":[{"position":50000,"color":{}},[0,{"auto":true}]],"angle":90,"type":"radial"})",
       R"({"type":"radial","angle":90.0,"stops":[{"position":50000.0,"color":{}},{"position":0.0,"color":{"auto":true}}]})"
       R"( | {"angle":90.0,"stops":[{"color":{},"position":50000.0},{"color":{"auto":true},"position":0.0}],"type":"radial"})"},
      {R"({"type":"linear","stops":[{"position":null,"color":{}}]})", "invalid type: null, expected f64"},
      {R"({"type":"linear","stops":[{"position":1}]})", "missing field `color`"},
  });
  // Eight explicit nulls leave an empty outline. Keys match by exact case, so `Type` is unknown
  // and dropped. The outline omits its own unset members, yet the nested `tailEnd` still writes
  // its unset width and length as null.
  expect_rows<ShapeOutline>({
      {R"({})", "{}"},
      {R"({"width":null,"color":null,"gradient":null,"style":null,"cap":null,"join":null,"headEnd":null,"tailEnd":null})",
       "{}"},
      {R"({"cap":"rnd","width":9525,"Type":"x","tailEnd":{"type":"arrow"}})",
       R"({"width":9525.0,"cap":"rnd","tailEnd":{"type":"arrow","width":null,"length":null}})"
       R"( | {"cap":"rnd","tailEnd":{"length":null,"type":"arrow","width":null},"width":9525.0})"},
      {R"({"width":"thick"})", R"(invalid type: string "thick", expected f64)"},
      {R"({"headEnd":{"type":"oval","width":2}})", "invalid type: integer `2`, expected a string"},
  });
  // Unset `width` and `length` are written as null instead of being left out, so dropping them
  // would change the text of every line end. The array form follows the order type, width, length.
  expect_rows<LineEnd>({
      {R"({"type":"arrow"})", R"({"type":"arrow","width":null,"length":null} | {"length":null,"type":"arrow","width":null})"},
      {R"({"type":"arrow","width":null,"length":"lg"})",
       R"({"type":"arrow","width":null,"length":"lg"} | {"length":"lg","type":"arrow","width":null})"},
      {R"({"width":"sm"})", "missing field `type`"},
      {R"(["oval","sm","med"])", R"({"type":"oval","width":"sm","length":"med"} | {"length":"med","type":"oval","width":"sm"})"},
  });
}

// The tag selects the command, and the command selects which coordinates are required. The tag may
// be a name, a zero-based index, or the first element of an array.
TEST(DrawingGeometryPath, TaggedCommandsAndIndexTags) {
  // The tag may follow the coordinates, as in the first row. Coordinates the chosen command does
  // not use are dropped: `x` on a close, `cpx` on a line. A repeated key is refused even when both
  // values agree. Index 1 means line and index 4 means close, so reordering the commands would
  // change what such input reads as.
  expect_rows<GeometryPathCommand>({
      {R"({"x":1,"y":2,"type":"move"})", R"({"type":"move","x":1.0,"y":2.0})"},
      {R"({"type":"close","x":5})", R"({"type":"close"})"},
      {R"({"type":"line","x":1})", "missing field `y`"},
      {R"({"type":"line","x":1,"y":0.5,"cpx":3})", R"({"type":"line","x":1.0,"y":0.5})"},
      {R"({"type":1,"x":0,"y":0})", R"({"type":"line","x":0.0,"y":0.0})"},
      {R"({"type":4})", R"({"type":"close"})"},
      {R"({"type":"quad","cpx":-2,"cpy":12,"x":1,"y":1})",
       R"({"type":"quad","cpx":-2.0,"cpy":12.0,"x":1.0,"y":1.0} | {"cpx":-2.0,"cpy":12.0,"type":"quad","x":1.0,"y":1.0})"},
      {R"({"type":"cubic","cp1x":0,"cp1y":0,"cp2x":1,"cp2y":1,"x":1,"y":0})",
       R"({"type":"cubic","cp1x":0.0,"cp1y":0.0,"cp2x":1.0,"cp2y":1.0,"x":1.0,"y":0.0})"
       R"( | {"cp1x":0.0,"cp1y":0.0,"cp2x":1.0,"cp2y":1.0,"type":"cubic","x":1.0,"y":0.0})"},
      {R"({"type":"line","x":null,"y":0})", "invalid type: null, expected f64"},
      {R"({"type":"line","x":1,"x":1,"y":0})", "duplicate field `x`"},
      {R"({"type":"move","type":"move","x":1,"y":0})", "duplicate field `type`"},
      {R"({"x":1,"y":0})", "missing field `type`"},
      {R"(["move",0,0])", R"({"type":"move","x":0.0,"y":0.0})"},
      {R"(["close"])", R"({"type":"close"})"},
  });
  // This is the tail of the refusal for an unknown name. Names are case-sensitive, so `Line` is
  // refused although `line` is listed.
  const char* const five = "one of `move`, `line`, `quad`, `cubic`, `close`";
  EXPECT_EQ(row_outcome<GeometryPathCommand>(R"({"type":"Line","x":0,"y":0})"),
            std::string("unknown variant `Line`, expected ") + five);
  // Five commands give the indexes 0 to 4, which makes 5 the first one out of range.
  EXPECT_EQ(row_outcome<GeometryPathCommand>(R"({"type":5,"x":0,"y":0})"),
            "invalid value: integer `5`, expected variant index 0 <= i < 5");
  // A boolean can be neither a name nor an index, so it fails as a wrong type before any command
  // is looked up.
  EXPECT_EQ(row_outcome<GeometryPathCommand>(R"({"type":true})"), "invalid type: boolean `true`, expected variant identifier");
  // An empty array has no first element to serve as the tag, so it gives the same refusal as an
  // object without `type`.
  EXPECT_EQ(row_outcome<GeometryPathCommand>("[]"), "missing field `type`");
  // The length is counted after the tag: `["move",0]` leaves one element where move needs two, x
  // and y.
  EXPECT_EQ(row_outcome<GeometryPathCommand>(R"(["move",0])"),
            "invalid length 1, expected struct variant GeometryPathCommand::Move with 2 elements");

  // The six values run cp1x, cp1y, cp2x, cp2y, x, y, so the NaN lands in cp2x and only that key is
  // written as null.
  const GeometryPathCommand bent = PathCubicTo{0, 1, kNaN, 3, 4, 5};
  EXPECT_EQ(json::to_json_text(bent), R"({"type":"cubic","cp1x":0.0,"cp1y":1.0,"cp2x":null,"cp2y":3.0,"x":4.0,"y":5.0})");
  // Writing a NaN coordinate succeeds but the result cannot be read back, since a required
  // coordinate refuses null. Such a path survives as text only.
  EXPECT_EQ(read_outcome<GeometryPathCommand>(json::to_json_text(bent)), "invalid type: null, expected f64");
}

TEST(DrawingPaints, FillAndStrokePaints) {
  // No key is required here, not even `kind`. Duplicates are judged by the key having been seen,
  // so `kind` given first as null and then as a name is still refused. Unknown keys such as `tint`
  // are skipped whatever they nest. In array form a null fills a slot, but 18 slots for 19 members
  // is still too short.
  expect_rows<ShapeFillPaint>({
      {R"({"kind":"none"})", R"({"kind":"none"})"},
      {R"({"kind":"gradient","stops":[],"angle":null})", R"({"kind":"gradient","stops":[]})"},
      {R"({"kind":"solid","tint":{"deep":[[{}]]}})", R"({"kind":"solid"})"},
      {R"({"kind":"solid","kind":"none"})", "duplicate field `kind`"},
      {R"({"kind":null,"kind":"none"})", "duplicate field `kind`"},
      {R"({"angle":"45"})", R"(invalid type: string "45", expected f64)"},
      {R"({"kind":"picture","fillMode":"tile","tile":{"offsetX":3,"flip":"none","alignment":"tl"},)"
       R"("picture":{"type":"image","rId":"r","size":{"width":1,"height":1},"wrap":{"type":"inline"}}})",
       R"({"kind":"picture","picture":{"type":"image","rId":"r","size":{"width":1.0,"height":1.0},)"
       R"("wrap":{"type":"inline"}},"fillMode":"tile","tile":{"offsetX":3.0,"alignment":"tl","flip":"none"}})"
       R"( | {"fillMode":"tile","kind":"picture","picture":{"rId":"r","size":{"height":1.0,"width":1.0},)"
       R"("type":"image","wrap":{"type":"inline"}},"tile":{"alignment":"tl","flip":"none","offsetX":3.0}})"},
      {R"({"kind":"picture","picture":{"type":"image"}})", "missing field `rId`"},
      {R"([null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null])",
       "invalid length 18, expected struct ShapeFillPaint with 19 elements"},
  });
  // Both members are optional in object form, but the array form needs both slots. This differs
  // from the stops of GradientFill, where a missing color is refused.
  expect_rows<PaintStop>({
      {R"({})", "{}"},
      {R"([1])", "invalid length 1, expected struct PaintStop with 2 elements"},
  });
  // Nulls count as elements, so five of them are refused for being one slot short and not for
  // being null.
  expect_rows<PictureTile>({
      {R"([null,null,null,null,null])", "invalid length 5, expected struct PictureTile with 6 elements"},
  });
  // Output follows the member order, left before bottom, whatever order the input used. A scalar
  // is refused outright because only an object or an array can supply the members.
  expect_rows<RelativeRect>({
      {R"({"bottom":1,"left":2})", R"({"left":2.0,"bottom":1.0} | {"bottom":1.0,"left":2.0})"},
      {R"(true)", "invalid type: boolean `true`, expected struct RelativeRect"},
  });
  // Unlike LineEnd, this record leaves unset members out, so `type` alone is written back alone.
  // Three nulls fill every slot and give an empty record, while two are too few.
  expect_rows<StrokeEnd>({
      {R"({"type":"triangle"})", R"({"type":"triangle"})"},
      {R"([null,null,null])", "{}"},
      {R"([null,null])", "invalid length 2, expected struct StrokeEnd with 3 elements"},
  });
  // An empty dash list and an empty `headEnd` count as set and are written back, so they stay
  // distinct from absent ones. The entries of the dash list are plain numbers, so a null among
  // them is refused.
  expect_rows<ShapeStrokePaint>({
      {R"({"customDash":[],"fill":{"kind":"theme","themeRefIndex":2},"headEnd":{}})",
       R"({"fill":{"kind":"theme","themeRefIndex":2.0},"customDash":[],"headEnd":{}})"
       R"( | {"customDash":[],"fill":{"kind":"theme","themeRefIndex":2.0},"headEnd":{}})"},
      {R"({"customDash":[1,null]})", "invalid type: null, expected f64"},
      {R"({"customDash":{}})", "invalid type: map, expected a sequence"},
  });
  // Infinity has no JSON literal, so the record is built in code instead of being read.
  const ShapeStrokePaint dashed = made<ShapeStrokePaint>([&](ShapeStrokePaint& r) {
    r.custom_dash = std::vector<double>{100, std::numeric_limits<double>::infinity()};
  });
  // Infinity is written as null just as NaN is, and the list keeps its two entries. As with the
  // null entry refused in the table above, this text would not read back.
  EXPECT_EQ(json::to_json_text(dashed), R"({"customDash":[100.0,null]})");
}

TEST(DrawingShapeParts, TextBodiesEffectsAndOffsets) {
  // The entries of `content` are kept as plain JSON values: the number stays `1` instead of
  // becoming `1.0`, and nested nulls and empty objects survive. The list itself must be present
  // and must be an array, though it may be empty.
  expect_rows<ShapeTextBody>({
      {R"({"content":[]})", R"({"content":[]})"},
      {R"({"vertical":false})", "missing field `content`"},
      {R"({"content":[1,"a",{"type":"paragraph","z":[null,{}]},null],"margins":{}})",
       R"({"margins":{},"content":[1,"a",{"type":"paragraph","z":[null,{}]},null]})"
       R"( | {"content":[1,"a",{"type":"paragraph","z":[null,{}]},null],"margins":{}})"},
      {R"({"content":{}})", "invalid type: map, expected a sequence"},
      {R"([null,null,null,null,null,null])", "invalid length 6, expected struct ShapeTextBody with 7 elements"},
  });
  // `margins` is the one key these rows demand: an empty object satisfies it, while null does not.
  // `columns` is a number written as a float, so 2 becomes 2.0.
  expect_rows<ShapeTextBodyProperties>({
      {R"({"margins":{}})", R"({"margins":{}})"},
      {R"({"vertical":"vertical","wrap":"square","autoFit":"none"})", "missing field `margins`"},
      {R"({"margins":null})", "invalid type: null, expected struct RelativeRect"},
      {R"({"margins":{"left":91440},"columns":2})",
       R"({"columns":2.0,"margins":{"left":91440.0}})"},
  });
  // A distance of 0 is a set value and is written, not treated as absent. The kind `unknown` is
  // kept as ordinary text beside the raw name.
  expect_rows<ShapeEffect>({
      {R"({"rawName":"innerShdw","kind":"shadow","distance":0})",
       R"({"kind":"shadow","distance":0.0,"rawName":"innerShdw"} | {"distance":0.0,"kind":"shadow","rawName":"innerShdw"})"},
      {R"({"rawName":"effectDag","kind":"unknown"})", R"({"kind":"unknown","rawName":"effectDag"})"},
      {R"(7)", "invalid type: integer `7`, expected struct ShapeEffect"},
  });
  // Both coordinates are required, so a missing one, a null one and a one-element array are each
  // refused with their own message.
  expect_rows<ShapeOffset>({
      {R"({"y":2,"x":1})", R"({"x":1.0,"y":2.0})"},
      {R"({"x":1})", "missing field `y`"},
      {R"({"x":null,"y":1})", "invalid type: null, expected f64"},
      {R"([1])", "invalid length 1, expected struct ShapeOffset with 2 elements"},
  });
  // A NaN coordinate still produces its key, with null as the value; the table above shows that
  // null `x` being refused on reading.
  EXPECT_EQ(json::to_json_text(ShapeOffset{kNaN, 0}), R"({"x":null,"y":0.0})");
}

TEST(DrawingScenes, ScenesNodesAndTransforms) {
  // `version` is a number, so 1 is written as 1.0. The `root` node is read in the same pass, and
  // its empty child list is kept.
  expect_rows<DrawingScene>({
      {R"({"version":1})", R"({"version":1.0})"},
      {R"({"version":1,"root":{"kind":"canvas","children":[]}})",
       R"({"version":1.0,"root":{"kind":"canvas","children":[]}} | {"root":{"children":[],"kind":"canvas"},"version":1.0})"},
      {R"([1,null,null,null,null])", "invalid length 5, expected struct DrawingScene with 6 elements"},
  });
  // Eleven nulls fill every slot and leave nothing set, while ten fall one short. A `flipH` of
  // false is kept, as it is in Transform2D.
  expect_rows<SceneTransform>({
      {R"([null,null,null,null,null,null,null,null,null,null,null])", "{}"},
      {R"([null,null,null,null,null,null,null,null,null,null])",
       "invalid length 10, expected struct SceneTransform with 11 elements"},
      {R"({"flipH":false,"offsetX":12700})", R"({"offsetX":12700.0,"flipH":false} | {"flipH":false,"offsetX":12700.0})"},
  });
  // Nodes nest through `children`, and a node may hold a whole Shape. Unknown keys are dropped at
  // each level shown: `Kind` and `x` on nodes, `rotation` on the shape. A required key missing in
  // the nested shape refuses the outer node with the inner message, here `size`.
  expect_rows<DrawingSceneNode>({
      {R"({})", "{}"},
      {R"({"kind":null,"id":null,"name":null,"shape":null,"children":null,"transform":null,"fill":null,)"
       R"("effects":null,"relationshipId":null})",
       "{}"},
      {R"({"Kind":"group","children":[{"kind":"shape","x":{},"shape":{"type":"shape","shapeType":"rect",)"
       R"("size":{"width":1,"height":1},"rotation":3}},{"kind":"picture","relationshipId":"rId2"}],"kind":"group"})",
       R"({"kind":"group","children":[{"kind":"shape","shape":{"type":"shape","shapeType":"rect",)"
       R"("size":{"width":1.0,"height":1.0}}},{"kind":"picture","relationshipId":"rId2"}]})"
       R"( | {"children":[{"kind":"shape","shape":{"shapeType":"rect","size":{"height":1.0,"width":1.0},)"
       R"("type":"shape"}},{"kind":"picture","relationshipId":"rId2"}],"kind":"group"})"},
      {R"({"children":[],"children":[]})", "duplicate field `children`"},
      {R"({"kind":3})", "invalid type: integer `3`, expected a string"},
      {R"({"children":{}})", "invalid type: map, expected a sequence"},
      {R"({"shape":{"type":"shape","shapeType":"rect"}})", "missing field `size`"},
      {R"([null,null,null,null,null,null,null,null])",
       "invalid length 8, expected struct DrawingSceneNode with 9 elements"},
  });
}

TEST(DrawingShape, RequiredKeysListsAndNesting) {
  // `type`, `shapeType` and `size` are required. A null `textBox` reads as absent, but an empty
  // `children` or `transform` is kept. `rotation` is not a key of the shape itself and is dropped.
  // Nested records may use their array forms, so `[0,0]` is a size and `["move",0,0]` a path
  // command. A refusal in a child, a path command or the body properties refuses the whole shape.
  expect_rows<Shape>({
      {R"({"size":{"width":1,"height":2},"shapeType":"rect","type":"shape"})",
       R"({"type":"shape","shapeType":"rect","size":{"width":1.0,"height":2.0}})"
       R"( | {"shapeType":"rect","size":{"height":2.0,"width":1.0},"type":"shape"})"},
      {R"({"type":"shape","shapeType":"rect"})", "missing field `size`"},
      {R"({"shapeType":"rect","size":{"width":1,"height":2}})", "missing field `type`"},
      {R"({"type":"shape","size":{"width":1,"height":2}})", "missing field `shapeType`"},
      {R"({"type":"shape","shapeType":"rect","size":null})", "invalid type: null, expected struct ImageSize"},
      {R"({"type":"shape","shapeType":"r","size":[0,0],"textBox":null,"rotation":7,"children":[],"transform":{}})",
       R"({"type":"shape","shapeType":"r","size":{"width":0.0,"height":0.0},"transform":{},"children":[]})"
       R"( | {"children":[],"shapeType":"r","size":{"height":0.0,"width":0.0},"transform":{},"type":"shape"})"},
      {R"({"type":"shape","shapeType":"r","size":[0,0],"name":"a","name":"b"})", "duplicate field `name`"},
      {R"({"type":"shape","shapeType":"r","size":[0,0],"geometryPath":[["move",0,0],{"type":4}]})",
       R"({"type":"shape","shapeType":"r","size":{"width":0.0,"height":0.0},)"
       R"("geometryPath":[{"type":"move","x":0.0,"y":0.0},{"type":"close"}]})"
       R"( | {"geometryPath":[{"type":"move","x":0.0,"y":0.0},{"type":"close"}],"shapeType":"r",)"
       R"("size":{"height":0.0,"width":0.0},"type":"shape"})"},
      {R"({"type":"shape","shapeType":"r","size":[0,0],"children":[{"type":"shape"}]})", "missing field `shapeType`"},
      {R"({"type":"shape","shapeType":"r","size":[0,0],"textBodyProperties":{}})", "missing field `margins`"},
      {R"({"type":"shape","shapeType":"r","size":[0,0],"geometryPath":[{"type":"arc"}]})",
       "unknown variant `arc`, expected one of `move`, `line`, `quad`, `cubic`, `close`"},
  });

  // Every member present: the 27 keys in declaration order.
  Shape shape;
  // `size` is not assigned below because it is required and is written even at its zero default;
  // the other 26 members are set by hand. A new member needs a line here and a place in the
  // expected text.
  shape.type = "shape";
  shape.shape_type = "textBox";
  shape.text_box = true;
  shape.id = "4";
  shape.name = "Text Box 4";
  shape.offset = ShapeOffset{};
  shape.position = ImagePosition{};
  shape.wrap = ImageWrap{.type = "square"};
  shape.fill = ShapeFill{.type = "none"};
  shape.outline = ShapeOutline{};
  shape.transform = Transform2D{};
  // Default-built records show which inner keys are unconditional: this one still writes
  // `content`, and the text body properties still write `margins`.
  shape.text_body = ShapeTextBody{};
  shape.geometry_path = std::vector<GeometryPathCommand>{};
  shape.children = std::vector<Shape>{};
  shape.custom_geometry = "g";
  shape.scene = DrawingScene{};
  shape.fill_paint = ShapeFillPaint{};
  shape.stroke_paint = ShapeStrokePaint{};
  shape.effects = std::vector<ShapeEffect>{};
  shape.effect_extent = ImagePadding{};
  shape.text_body_properties = ShapeTextBodyProperties{};
  shape.title = "t";
  shape.description = "d";
  // False is assigned on purpose, since a set flag is written whatever its value and an unset one
  // is omitted.
  shape.decorative = false;
  shape.hidden = false;
  // A set optional number that is not finite still writes its key, with null as the value.
  shape.relative_height = kNaN;
  // The comparison is on text, so it fixes the key order as well as the values.
  EXPECT_EQ(json::to_json_text(shape),
            R"({"type":"shape","shapeType":"textBox","textBox":true,"id":"4","name":"Text Box 4",)"
            R"("size":{"width":0.0,"height":0.0},"offset":{"x":0.0,"y":0.0},"position":{"horizontal":)"
            R"({"relativeTo":""},"vertical":{"relativeTo":""}},"wrap":{"type":"square"},"fill":{"type":"none"},)"
            R"("outline":{},"transform":{},"textBody":{"content":[]},"geometryPath":[],"children":[],)"
            R"("customGeometry":"g","scene":{},"fillPaint":{},"strokePaint":{},"effects":[],"effectExtent":{},)"
            R"("textBodyProperties":{"margins":{}},"title":"t","description":"d","decorative":false,"hidden":false,)"
            R"("relativeHeight":null})");
  // The relative height that is not finite reads back absent.
  auto back = json::read_json_text<Shape>(json::to_json_text(shape));
  // The result is dereferenced below, so a failed read has to end the test here.
  ASSERT_TRUE(back.ok());
  // The null written for NaN is read as an absent optional, so the original must lose the member
  // too. Left in place, the NaN would make the equality below fail.
  shape.relative_height.reset();
  EXPECT_EQ(*back, shape);
}

TEST(DrawingRecords, TooLongArraysByReadingPath) {
  // One rule for every record, whichever path reads it.
  const char* const too_long = R"([1,2,3])";
  // ImageSize has two members, so the third element is one too many. From a parsed value the
  // refusal names the full length, 3, but not how many elements were expected.
  EXPECT_EQ(read_outcome<ImageSize>(too_long, ReadFrom::value), "invalid length 3, expected fewer elements in array");
  // From buffered content the same array is refused with the expected count, 2, in the message.
  EXPECT_EQ(read_outcome<ImageSize>(too_long, ReadFrom::content), "invalid length 3, expected 2 elements in sequence");
  auto from_text = json::read_json_text<ImageSize>(too_long);
  ASSERT_FALSE(from_text.ok());
  // The text reader takes two elements and then meets a third instead of the closing bracket.
  // Column 6 of `[1,2,3]` is where the 3 stands, so this refusal gives a position and not a
  // length.
  EXPECT_EQ(from_text.error().to_string(), "trailing characters at line 1 column 6");
  // Inside run content the record is read from buffered content.
  EXPECT_EQ(read_outcome<RunContent>(R"({"type":"shape","shape":["shape","r",null,null,null,[1,2,3],null,null,)"
                                     R"(null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,)"
                                     R"(null,null,null,null]})"),
            "invalid length 3, expected 2 elements in sequence");
}

// The canonical values carry the same keys as the other forms, every number a float.
TEST(DrawingRecords, CanonicalValues) {
  // Takes a record, or a parsed JSON value, through its canonical value to text, so a record can
  // be checked against JSON written out by hand.
  auto canonical_text = [](const auto& record) {
    auto v = json::to_canonical_value(record);
    std::string out;
    if (!v.ok() || !json::write_canonical_json(*v, out).ok()) return std::string("failed");
    return out;
  };
  // The input gives the integer 3 and leaves the other five members unset. The canonical object
  // must then hold one entry, with unset members omitted and the number equal to 3.0.
  auto tile = json::read_json_text<PictureTile>(R"({"offsetX":3})");
  ASSERT_TRUE(tile.ok());
  const auto tile_value = json::to_canonical_value(*tile);
  ASSERT_TRUE(tile_value.ok());
  ASSERT_EQ(tile_value->as_object().size(), 1u);
  EXPECT_EQ(tile_value->as_object()[0].second, json::CanonicalValue::number(3.0));

  // The nulls that LineEnd writes for its unset members appear in the canonical form too, so they
  // must be spelled out on the expected side.
  EXPECT_EQ(canonical_text(LineEnd{.type = "triangle"}), canonical_text(json::parse_value(
                                                             R"({"type":"triangle","width":null,"length":null})").value()));
  // A command without coordinates has only its tag in the canonical object.
  EXPECT_EQ(canonical_text(GeometryPathCommand{PathClose{}}),
            canonical_text(json::parse_value(R"({"type":"close"})").value()));
  // The canonical form keeps the key of a NaN coordinate as well: six coordinates and the tag make
  // 7 entries, of which one is null.
  const auto cubic = json::to_canonical_value(GeometryPathCommand{PathCubicTo{0, 1, kNaN, 3, 4, 5}});
  ASSERT_TRUE(cubic.ok());
  size_t nulls = 0;
  // Each comparison adds 1 for a null and 0 otherwise, which gives the count checked below.
  for (const auto& [key, value] : cubic->as_object()) nulls += value.kind() == json::CanonicalValue::Kind::null;
  EXPECT_EQ(cubic->as_object().size(), 7u);
  EXPECT_EQ(nulls, 1u);
  const auto size = json::to_canonical_value(ImageSize{});
  ASSERT_TRUE(size.ok());
  // Both dimensions default to zero and must appear as numbers; the key is streamed so that a
  // failure tells which one differed.
  for (const auto& [key, value] : size->as_object()) {
    EXPECT_EQ(value, json::CanonicalValue::number(0.0)) << key;
  }
  // The required `stops` is written even when empty, while the unset angle is left out.
  EXPECT_EQ(canonical_text(GradientFill{.type = "linear"}),
            canonical_text(json::parse_value(R"({"type":"linear","stops":[]})").value()));
  // The shape is built in place with only `children` set. The three required keys appear at their
  // defaults, the set but empty list is kept, and nothing else is written.
  EXPECT_EQ(canonical_text([&] {
    Shape built;
    built.children = std::vector<Shape>{};
    return built;
  }()),
            canonical_text(json::parse_value(R"({"type":"","shapeType":"","size":{"width":0.0,"height":0.0},)"
                                             R"("children":[]})").value()));
  // Both axes are required records, so a default position still writes each of them.
  EXPECT_EQ(canonical_text(ImagePosition{}),
            canonical_text(json::parse_value(R"({"horizontal":{"relativeTo":""},"vertical":{"relativeTo":""}})").value()));
}

// The same payloads are read first as a run and then as that run inside a paragraph, so the second
// half repeats the check one level deeper.
TEST(DrawingRunContent, PayloadsInsideParagraphRuns) {
  // The items vary how input may arrive: the first puts its payload before the tag, the second
  // gives sizes as arrays and nests a shape in a scene, and the last uses index 1, which is `tab`
  // in the tag order listed further down.
  const char* const items =
      R"([{"image":{"type":"image","rId":"rId4","size":{"width":914400,"height":457200},"wrap":{"type":"inline"}},)"
      R"("type":"drawing"},{"type":"shape","shape":{"type":"shape","shapeType":"ellipse","size":[1,1],)"
      R"("scene":{"root":{"kind":"group","children":[{"kind":"shape","shape":{"type":"shape","shapeType":"rect",)"
      R"("size":[2,2]}}]}}}},{"type":"horizontalRule","rule":{"height":19050,"alignment":"center","noShade":false,)"
      R"("color":"#C0C0C0","xml":"<v:rect/>"}},{"type":1}])";
  const std::string run_text = std::string(R"({"type":"run","content":)") + items + "}";
  auto run = json::read_json_text<ModelRun>(run_text);
  ASSERT_TRUE(run.ok()) << run.error().to_string();
  // The later lookups index into this list, so a wrong count has to stop the test.
  ASSERT_EQ(run->content.size(), 4u);
  // std::get throws if the item holds another alternative, so these lookups also check which kind
  // each tag produced.
  const auto& drawing = std::get<DrawingItem>(run->content[0]);
  EXPECT_EQ(drawing.image->r_id, "rId4");
  const auto& shape = std::get<ShapeItem>(run->content[1]);
  // This follows the shape's scene to its root, the first child node and the shape that node
  // holds, which shows that the innermost record survived the nesting.
  EXPECT_EQ(shape.shape->scene->root->children->at(0).shape->shape_type, "rect");
  EXPECT_EQ(std::get<HorizontalRuleItem>(run->content[2]).rule->height, 19050);
  // Unlike Shape, the rule writes its unset `width` and `widthPercent` as null. The height read
  // from the integer 19050 is written as a float.
  EXPECT_EQ(json::to_json_text(run->content[2]),
            R"({"type":"horizontalRule","rule":{"width":null,"widthPercent":null,"height":19050.0,)"
            R"("alignment":"center","noShade":false,"color":"#C0C0C0","xml":"<v:rect/>"}})");
  testing::expect_round_trip(*run);

  // The run text is reused unchanged, so a failure below but not above points to the paragraph
  // level.
  const std::string paragraph_text =
      std::string(R"({"type":"paragraph","paraId":"1","sourceOrdinal":0,"content":[)") + run_text + "]}";
  auto paragraph = json::read_json_text<Paragraph>(paragraph_text);
  ASSERT_TRUE(paragraph.ok()) << paragraph.error().to_string();
  testing::expect_round_trip(*paragraph);

  // The tags are still the twenty, in their order.
  EXPECT_EQ(read_outcome<RunContent>(R"({"type":"picture"})"),
            "unknown variant `picture`, expected one of `text`, `tab`, `break`, `symbol`, `footnoteRef`, "
            "`endnoteRef`, `footnoteRefMark`, `endnoteRefMark`, `separator`, `continuationSeparator`, "
            "`commentReference`, `fieldChar`, `instrText`, `softHyphen`, `noBreakHyphen`, `drawing`, `shape`, "
            "`horizontalRule`, `chart`, `opaqueDrawing`");
  // A payload refused deep down refuses the run, and the record names its place.
  EXPECT_EQ(read_outcome<RunContent>(R"({"type":"drawing","image":{"type":"image","rId":"r","size":[1,1],)"
                                     R"("wrap":{"type":"inline","polygon":[{"x":true}]}}})"),
            "invalid type: boolean `true`, expected f64");
}

}  // namespace
}  // namespace qmd::docx::drawing_records_test
