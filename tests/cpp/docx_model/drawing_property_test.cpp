// Generated drawing records of every type, shapes nested through scenes and groups among them,
// through every writer and reader: each form reads back to an equal record, and the compact text
// of a record read from compact text is that text again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "docx_model/drawing_image_json.hpp"
#include "docx_model/drawing_paint_json.hpp"
#include "docx_model/drawing_shape_json.hpp"
#include "docx_model/run_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "support/json_forms.hpp"
#include "support/record_generator.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::drawing_property_test {

using qmd::testing::made;

namespace {

using ModelRun = docx::Run;  // gtest's fixtures have a member named Run

// Produces random drawing records by combining the base class's draws, such as text(),
// opt_number() and coin(), with choices from its own engine. Small builders for paddings, axes,
// outlines and paints feed the larger ones for images, shapes and scene nodes. Shapes and nodes
// can contain each other, so those two builders take a depth that shrinks with each nested call.
// For a given seed the sequence of calls fixes the sequence of records.
class DrawingGenerator : public testing::RecordGenerator {
 public:
  // Gives its own engine a seed that differs from the one handed to the base class but is still
  // fixed by it, so a failing seed can be run again.
  explicit DrawingGenerator(uint32_t seed) : RecordGenerator(seed), rng_(seed ^ 0x5eedu) {}

  // Yields 0 to n - 1, so below(3) is 0, 1 or 2. The argument must not be zero, as it is the
  // divisor of a remainder.
  size_t below(size_t n) { return rng_() % n; }
  // Covers the three states the reader has to keep apart: no list, an empty list, and a list with
  // items. The item type has to be named by the caller, while the type of the callback is deduced.
  template <class T, class Make>
  std::optional<std::vector<T>> maybe_list(Make make) {
    if (coin()) return std::nullopt;
    std::vector<T> list;
    // Zero to two items, which keeps nested records small; zero gives an empty list that is
    // present, not an absent one.
    for (size_t i = below(3); i > 0; --i) list.push_back(make());
    return list;
  }

  // Values go in by position, so the order must follow the member order of the record. Braces also
  // guarantee evaluation from left to right, which keeps the draws reproducible; arguments of an
  // ordinary function call have no such order.
  ImagePadding padding() { return {opt_number(), opt_number(), opt_number(), opt_number()}; }
  RelativeRect rect() { return {opt_number(), opt_number(), opt_number(), opt_number()}; }
  PositionAxis axis() { return {text(), opt_text(), opt_number(), opt_number()}; }
  // The last two values are the horizontal and vertical axes. They are always generated, since a
  // position without either of them does not read.
  ImagePosition position() {
    return {opt_bool(), maybe<OptionalPoint>([&] { return OptionalPoint{opt_number(), opt_number()}; }),
            opt_number(), opt_bool(), opt_bool(), opt_bool(), axis(), axis()};
  }
  ImageWrap wrap() {
    return {text(), opt_text(), opt_number(), opt_number(), opt_number(), opt_number(),
            maybe_list<ImageWrapPoint>([&] { return ImageWrapPoint{opt_number(), opt_number()}; })};
  }
  Transform2D transform() { return {opt_number(), opt_bool(), opt_bool()}; }
  // Stops are a plain list here, not an optional one, so it starts empty and gains at most two
  // entries instead of going through maybe_list.
  GradientFill gradient() {
    GradientFill g{text(), opt_number(), {}};
    for (size_t i = below(3); i > 0; --i) g.stops.push_back({number(), color()});
    return g;
  }
  LineEnd line_end() { return {text(), opt_text(), opt_text()}; }
  // Assigned by name rather than by position, so a reordered record would not silently shift
  // values between the text members.
  ShapeOutline outline() {
    ShapeOutline o;
    o.width = opt_number();
    o.color = opt_color();
    o.gradient = maybe<GradientFill>([&] { return gradient(); });
    o.style = opt_text();
    o.cap = opt_text();
    o.join = opt_text();
    o.head_end = maybe<LineEnd>([&] { return line_end(); });
    o.tail_end = maybe<LineEnd>([&] { return line_end(); });
    return o;
  }
  ShapeFill fill() { return {text(), opt_color(), maybe<GradientFill>([&] { return gradient(); })}; }

  // Type, r_id, size and wrap get a value each time because reading requires them; the remaining
  // members are left to chance, which mixes present and absent keys within one record.
  Image image() {
    Image i;
    i.type = text();
    i.id = opt_text();
    i.name = opt_text();
    i.r_id = text();
    // Wrapped in SharedText because the member holds a shared handle rather than a string of its
    // own.
    if (coin()) i.src = SharedText(text());
    i.mime_type = opt_text();
    i.filename = opt_text();
    i.alt = opt_text();
    i.title = opt_text();
    // Both sides have to be finite: a NaN or an infinity would be written as null, and a required
    // number does not accept null on reading.
    i.size = {number(), number()};
    i.original_size = maybe<ImageSize>([&] { return ImageSize{number(), number()}; });
    i.wrap = wrap();
    if (coin()) i.position = position();
    i.transform = maybe<Transform2D>([&] { return transform(); });
    i.padding = maybe<ImagePadding>([&] { return padding(); });
    i.crop = maybe<ImageCrop>([&] { return ImageCrop{opt_number(), opt_number(), opt_number(), opt_number()}; });
    i.shape_type = opt_text();
    i.opacity = opt_number();
    i.decorative = opt_bool();
    i.layout_in_cell = opt_bool();
    i.allow_overlap = opt_bool();
    i.hlink_href = opt_text();
    if (coin()) i.outline = outline();
    if (coin()) {
      // Two optional levels are nested here: the ordered list may be absent, empty or filled, and
      // so may the colors of each effect in it.
      i.effects = ImageEffects{opt_number(), opt_number(), opt_number(), maybe_list<ImageEffect>([&] {
                                 return ImageEffect{opt_text(), opt_number(), opt_number(),
                                                    maybe_list<std::string>([&] { return text(); }), opt_text()};
                               })};
    }
    i.rotation_bounds = maybe<ImageRotationBounds>(
        [&] { return ImageRotationBounds{opt_number(), opt_number(), opt_number(), opt_number()}; });
    if (coin()) i.hyperlink = ImageHyperlink{opt_text(), opt_text(), opt_text(), opt_bool(), opt_text()};
    i.effect_extent = maybe<ImagePadding>([&] { return padding(); });
    return i;
  }

  // The first two numbers are optional and come out as null when unset; height, the third, must
  // have a value for the rule to read back.
  HorizontalRule rule() { return {opt_number(), opt_number(), number(), text(), coin(), text(), text()}; }

  // The flag decides whether the paint may carry a whole Image as its picture. Scene nodes pass
  // false; shapes and strokes pass true.
  ShapeFillPaint fill_paint(bool with_picture) {
    ShapeFillPaint p;
    p.kind = opt_text();
    p.color = opt_color();
    p.theme_color = opt_text();
    p.gradient_type = opt_text();
    p.angle = opt_number();
    p.stops = maybe_list<PaintStop>([&] { return PaintStop{opt_number(), opt_color()}; });
    p.path_shape = opt_text();
    p.focus_rect = maybe<RelativeRect>([&] { return rect(); });
    p.rotate_with_shape = opt_bool();
    p.pattern_preset = opt_text();
    p.foreground_color = opt_color();
    p.background_color = opt_color();
    // The flag is tested before the coin, so with false no coin is drawn and the later draws for
    // the same seed come from a different place in the sequence.
    if (with_picture && coin()) p.picture = image();
    p.theme_ref_index = opt_number();
    p.src_rect = maybe<RelativeRect>([&] { return rect(); });
    p.fill_mode = opt_text();
    p.tile = maybe<PictureTile>([&] {
      return PictureTile{opt_number(), opt_number(), opt_number(), opt_number(), opt_text(), opt_text()};
    });
    p.stretch_rect = maybe<RelativeRect>([&] { return rect(); });
    p.picture_opacity = opt_number();
    return p;
  }

  ShapeStrokePaint stroke_paint() {
    ShapeStrokePaint s;
    // A stroke reuses the fill paint, so pictures, stops and tiles are also exercised one level
    // deeper.
    if (coin()) s.fill = fill_paint(true);
    s.width = opt_number();
    s.dash = opt_text();
    s.custom_dash = maybe_list<double>([&] { return number(); });
    s.compound = opt_text();
    s.alignment = opt_text();
    s.cap = opt_text();
    s.join = opt_text();
    s.miter_limit = opt_number();
    s.head_end = maybe<StrokeEnd>([&] { return StrokeEnd{opt_text(), opt_text(), opt_text()}; });
    s.tail_end = maybe<StrokeEnd>([&] { return StrokeEnd{opt_text(), opt_text(), opt_text()}; });
    s.theme_ref_index = opt_number();
    return s;
  }

  GeometryPathCommand command() {
    // One case per kind of path command, with the default standing for 4. A new kind needs both a
    // case and a larger argument to below, or it would never be drawn.
    switch (below(5)) {
      case 0: return PathMoveTo{number(), number()};
      case 1: return PathLineTo{number(), number()};
      case 2: return PathQuadTo{number(), number(), number(), number()};
      case 3: return PathCubicTo{number(), number(), number(), number(), number(), number()};
      default: return PathClose{};
    }
  }

  ShapeEffect effect() {
    return {opt_text(), opt_color(), opt_number(), opt_number(), opt_number(), opt_number(), opt_number(), opt_text()};
  }

  // Content of a text body is raw JSON, not a typed record, so besides a paragraph it gets bare
  // numbers, a string, null and a nested array. These have to pass through unchanged.
  json::Value block() {
    static const char* const kBlocks[] = {R"({"type":"paragraph","content":[]})", "1", "-2.5", R"("x")", "null",
                                          R"([{"a":[true,false]},{}])"};
    // The bound must equal the number of texts above, six. A larger one would read past the array,
    // and a smaller one would leave the last texts unused.
    return json::parse_value(kBlocks[below(6)]).value();
  }

  // Eleven values by position: nine numbers followed by two booleans.
  SceneTransform scene_transform() {
    return {opt_number(), opt_number(), opt_number(), opt_number(), opt_number(), opt_number(),
            opt_number(), opt_number(), opt_number(), opt_bool(),   opt_bool()};
  }

  // Depth is how many further levels may hang below this node. At 0 it gets neither a shape nor
  // children, which ends the recursion.
  DrawingSceneNode node(int depth) {
    DrawingSceneNode n;
    n.kind = opt_text();
    n.id = opt_text();
    n.name = opt_text();
    // Shapes and nodes draw on the same allowance: node(3) may hold a shape(2), whose scene may
    // hold a node(1), and so on down. Passing depth on undiminished would remove the bound on the
    // recursion.
    if (depth > 0 && coin()) n.shape = shape(depth - 1);
    if (depth > 0) n.children = maybe_list<DrawingSceneNode>([&] { return node(depth - 1); });
    n.transform = maybe<SceneTransform>([&] { return scene_transform(); });
    if (coin()) n.fill = fill_paint(false);
    n.effects = maybe_list<ShapeEffect>([&] { return effect(); });
    n.relationship_id = opt_text();
    return n;
  }

  // Like node(), it stops nesting at depth 0, where it gets no children and no scene; its other
  // members do not depend on the depth.
  Shape shape(int depth) {
    Shape s;
    s.type = text();
    s.shape_type = text();
    s.text_box = opt_bool();
    s.id = opt_text();
    s.name = opt_text();
    s.size = {number(), number()};
    s.offset = maybe<ShapeOffset>([&] { return ShapeOffset{number(), number()}; });
    if (coin()) s.position = position();
    s.wrap = maybe<ImageWrap>([&] { return wrap(); });
    s.fill = maybe<ShapeFill>([&] { return fill(); });
    if (coin()) s.outline = outline();
    s.transform = maybe<Transform2D>([&] { return transform(); });
    if (coin()) {
      // Built before the record so that it can be moved in as its last member. The blocks are
      // therefore drawn before the other values of the text body.
      std::vector<json::Value> content;
      for (size_t i = below(3); i > 0; --i) content.push_back(block());
      s.text_body = ShapeTextBody{opt_bool(), opt_number(), opt_text(), opt_bool(), opt_text(),
                                  maybe<RelativeRect>([&] { return rect(); }), std::move(content)};
    }
    s.geometry_path = maybe_list<GeometryPathCommand>([&] { return command(); });
    if (depth > 0) s.children = maybe_list<Shape>([&] { return shape(depth - 1); });
    s.custom_geometry = opt_text();
    // The scene's root may again hold shapes, so this is the second way, besides children, for a
    // shape to contain shapes.
    if (depth > 0 && coin()) {
      s.scene = DrawingScene{opt_number(), maybe<DrawingSceneNode>([&] { return node(depth - 1); }), opt_text(),
                             opt_text(), opt_bool(), opt_bool()};
    }
    if (coin()) s.fill_paint = fill_paint(true);
    if (coin()) s.stroke_paint = stroke_paint();
    s.effects = maybe_list<ShapeEffect>([&] { return effect(); });
    s.effect_extent = maybe<ImagePadding>([&] { return padding(); });
    if (coin()) {
      // The values follow the member order of the record. The rectangle is the only one set each
      // time, and its own four sides may still be absent.
      s.text_body_properties =
          ShapeTextBodyProperties{opt_text(),   opt_number(), opt_bool(), opt_text(), opt_bool(), opt_number(),
                                  opt_number(), opt_text(),   opt_text(), opt_text(), rect(),     opt_text(),
                                  opt_number(), opt_number(), opt_bool(), opt_text()};
    }
    s.title = opt_text();
    s.description = opt_text();
    s.decorative = opt_bool();
    s.hidden = opt_bool();
    s.relative_height = opt_number();
    return s;
  }

 private:
  // Advances with each call to below(), so adding or removing a draw anywhere changes the records
  // that come after it for the same seed.
  std::mt19937 rng_;
};

// Every writer's form reads back equal, and reading compact text then writing it again changes
// nothing.
template <class T>
void expect_stable(const T& record) {
  // Checks equality of records; the steps below check equality of texts, which would also catch a
  // difference in the output that comparing records does not see.
  testing::expect_round_trip(record);
  const std::string text = json::to_json_text(record);
  auto read = json::read_json_text<T>(text);
  // A fatal failure leaves only this helper, so the calling test goes on with its next record. The
  // text is printed because the generated input is not visible otherwise.
  ASSERT_TRUE(read.ok()) << text;
  EXPECT_EQ(json::to_json_text(*read), text);
}

TEST(DrawingProperty, GeneratedRecordsSurviveEveryForm) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    // Adds the seed to the message of a failure inside this pass, which is what one needs to build
    // the same records again.
    SCOPED_TRACE(seed);
    // A new generator for each seed makes a pass independent of the earlier ones, so a single seed
    // can be tried alone.
    DrawingGenerator g(seed);
    expect_stable(g.image());
    expect_stable(g.rule());
    expect_stable(g.fill_paint(true));
    expect_stable(g.stroke_paint());
    expect_stable(g.command());
    expect_stable(g.node(3));
    // Kept in a variable because the same shape is checked on its own and then inside the run.
    const Shape shape = g.shape(4);
    expect_stable(shape);
    // Puts the three kinds of drawing item in one content list, so the reader has to choose the
    // right one for each entry.
    const ModelRun run{.content = {DrawingItem{g.image()}, ShapeItem{shape}, HorizontalRuleItem{g.rule()}}};
    expect_stable(run);
  }
}

// A shape inside a scene inside a shape, several times over, keeps every level.
TEST(DrawingProperty, ShapesNestThroughScenes) {
  Shape shape;
  shape.type = "shape";
  shape.shape_type = "rect";
  // Each pass puts the current shape into the new group twice, in a scene node and in children, so
  // the innermost rectangle ends up 2^8 = 256 times in the result. One more level doubles the size
  // of the record and its text.
  for (int level = 0; level < 8; ++level) {
    // Takes a copy of the shape, which is needed again below for the group's children.
    DrawingSceneNode leaf = made<DrawingSceneNode>([&](DrawingSceneNode& r) { r.kind = "shape"; r.shape = shape; });
    Shape group;
    group.type = "shape";
    group.shape_type = "group";
    group.scene = DrawingScene{.version = 1, .root = made<DrawingSceneNode>([&](DrawingSceneNode& r) {
      r.kind = "group";
      r.children = std::vector{leaf};
    })};
    group.children = std::vector<Shape>{shape};
    // The new group becomes the shape that the next pass wraps. Moving it is fine because it is
    // not used again, and the old shape already lives on as copies inside it.
    shape = std::move(group);
  }
  expect_stable(shape);
  // The same shape once more, wrapped as run content, where the reader must first recognise the
  // kind of item.
  expect_stable(RunContent{ShapeItem{shape}});
}

// The deepest scenes the drawing readers build, as nested groups of nodes and as groups of shapes,
// travel inside a paragraph's run through every form.
TEST(DrawingProperty, ScenesAtTheReadersCeiling) {
  // Already counts as the first level: a node holding a plain rectangle, with no children.
  DrawingSceneNode node = made<DrawingSceneNode>([&](DrawingSceneNode& r) {
    r.kind = "shape";
    Shape built;
    built.type = "shape";
    built.shape_type = "rect";
    r.shape = built;
  });
  Shape shape;
  shape.type = "shape";
  shape.shape_type = "rect";
  // Starts at 1 because the innermost node and shape are a level themselves. With a limit of 4 the
  // loop would wrap three times and give four levels.
  for (size_t level = 1; level < kMaxDrawingSceneLevels; ++level) {
    // The lambda refers to node itself, but it copies the old value into the list before the
    // result is assigned back, so each group holds the previous level.
    node = made<DrawingSceneNode>([&](DrawingSceneNode& r) { r.kind = "group"; r.children = std::vector{node}; });
    Shape group;
    group.type = "shape";
    group.shape_type = "group";
    group.children = std::vector{shape};
    shape = std::move(group);
  }
  // Attached after the loop, so only the outermost shape has a scene. The two deep chains, groups
  // of nodes and groups of shapes, then sit side by side in one record.
  shape.scene = DrawingScene{.version = 1, .root = node};
  Paragraph paragraph;
  // The paragraph, its run and the shape item add nesting of their own on top of the deepest
  // scene, so the readers and writers have to allow for more than the scene limit alone.
  paragraph.content.push_back(InlineNode{ModelRun{.content = {ShapeItem{shape}}}});
  testing::expect_round_trip(paragraph);
}

}  // namespace
}  // namespace qmd::docx::drawing_property_test
