// Shapes and groups on a display page: paths mapped into the box, plain and full paints,
// transforms, accessibility and scene metadata, and text bodies placed by the paragraph calls they
// make. Text boxes and anchored drawings are in text_box_painting_test.cpp.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "display_builder/body_paragraphs.hpp"
#include "display_builder/painter_depth.hpp"
#include "display_builder/shape_paints.hpp"
#include "display_builder/shape_painting.hpp"
#include "display_list/primitive.hpp"
#include "display_list/primitive_json.hpp"
#include "json/record.hpp"
#include "pagination/anchored_placement.hpp"
#include "paint_fixtures.hpp"
#include "shape_painting_helpers.hpp"

namespace qmd::display_builder::shape_painting_test {
namespace {

using namespace shape_testing;

// Paints blocks built in memory and compares the resulting JSON text exactly, so key order, number
// format and missing keys are all part of what is checked. Most tests go through paint_shape; the
// fill and stroke rows call the paint functions directly, where none means that no paint came
// back. Text bodies are judged by the paragraph calls they make, recorded while a WatchParagraphs
// is alive. The last tests cover groups, whose members are painted after the group at offsets from
// its box, and the limit on nesting.
TEST(ShapePainting, PathMappedIntoTheBox) {
  build_input::ShapeBlockIn block;
  // Path coordinates are fractions of the box: the point (1, 1) in a 100 by 50 box at (10, 20)
  // lands at 10 + 100 = 110 and 20 + 50 = 70.
  block.geometry_path = {display::ShapeMove{DisplayNumber::from_unsigned(0), DisplayNumber::from_unsigned(0)},
                         display::ShapeLine{DisplayNumber::from_unsigned(1), DisplayNumber::from_unsigned(0)},
                         display::ShapeLine{DisplayNumber::from_unsigned(1), DisplayNumber::from_unsigned(1)},
                         display::ShapeClose{}};
  // A title becomes ariaLabel and also keeps the shape from being marked decorative.
  block.title = "t";
  EXPECT_EQ(painted_shape(shape_at(10, 20, 100, 50), block),
            std::vector<std::string>{
                R"({"kind":"shape","x":10,"y":20,"w":100,"h":50,"geometryPath":[{"type":"move","x":10,"y":20},)"
                R"({"type":"line","x":110,"y":20},{"type":"line","x":110,"y":70},{"type":"close"}],)"
                R"("blockKey":"s","ariaLabel":"t"})"});

  // Curves map every control point; thousandths round half away from zero; a box value that is
  // not finite is 0, and so is −0.
  block.geometry_path = {display::ShapeQuad{n(0.33333), n(0.5), n(-0.0000005), n(1)},
                         display::ShapeCubic{n(0.1), n(0.2), n(0.3), n(0.4), n(0.5), n(0.6)}};
  // The y of the box is NaN, so every y sum is NaN and is written 0, whatever the curve holds. The
  // x values show the real mapping: 0.33333 × 100 gives 33.333, and -0.0000005 × 100 rounds to a
  // zero written without its sign.
  EXPECT_EQ(painted_shape(shape_at(0, std::numeric_limits<double>::quiet_NaN(), 100, 10), block)[0],
            R"({"kind":"shape","x":0,"y":0,"w":100,"h":10,"geometryPath":[)"
            R"({"type":"quad","cpx":33.333,"cpy":0,"x":0,"y":0},)"
            R"({"type":"cubic","cp1x":10,"cp1y":0,"cp2x":30,"cp2y":0,"x":50,"y":0}],"blockKey":"s","ariaLabel":"t"})");
}

// The plain fill, stroke, transform and decorative flag, and the full paints beside them.
TEST(ShapePainting, PaintTransformAndMetadataRows) {
  struct Case {
    std::string name;
    // Takes both the block and the fragment because the id comes from the fragment, and the
    // document range can come from either.
    std::function<void(build_input::ShapeBlockIn&, build_input::ShapeFragmentIn&)> change;
    std::string expected;  // after {"kind":"shape","x":1,"y":2,"w":3,"h":4,"geometryPath":[]
  };
  // Passing nullopt leaves the member unset, which the painter tells apart from a given value: a
  // gradient with no colour gets the plain fill #ffffff, while its fillPaint has no color key.
  const auto fill = [](std::optional<std::string> type, std::optional<std::string> color) {
    build_input::ShapeFillIn f;
    f.type = std::move(type);
    f.color = std::move(color);
    return f;
  };
  // Never sets a colour, so the #000000 in the expected strokes is the painter's default and
  // strokePaint carries no color key.
  const auto stroke = [](std::optional<double> width, std::optional<std::string> dash) {
    build_input::ShapeStrokeIn s;
    s.width = width;
    s.dash = std::move(dash);
    return s;
  };
  // The second member stays unset in every row. A rotation of 0 without a flip writes no transform
  // at all, while 12.3456 is written as 12.346 and 30.0 as 30.
  const auto turn = [](std::optional<double> rotation, std::optional<bool> flip_v = std::nullopt) {
    return build_input::ShapeTransformIn{rotation, std::nullopt, flip_v};
  };
  // The plain fill and stroke keys hold what is drawn, and fillPaint and strokePaint beside them
  // keep the given values. A width of 1.23456 is thus 1.235 in stroke but stays 1.23456 in
  // strokePaint. Widths 0 and -2 give no plain stroke yet still appear in strokePaint, and a
  // missing width draws as 1. A dash of "solid" or "" is left out of the plain stroke only. An
  // empty stroke still draws, but has nothing to keep in strokePaint.
  const std::vector<Case> cases = {
      {"nothing: decorative", [](auto&, auto&) {}, R"(,"decorative":true,"blockKey":"s"})"},
      {"fill none with a colour", [&](auto& b, auto&) { b.fill = fill("none", "#c62828"); },
       R"(,"decorative":true,"blockKey":"s","fillPaint":{"color":"#c62828","kind":"none"}})"},
      {"gradient without colour", [&](auto& b, auto&) { b.fill = fill("gradient", std::nullopt); },
       R"(,"fill":"#ffffff","decorative":true,"blockKey":"s","fillPaint":{"kind":"gradient"}})"},
      {"solid", [&](auto& b, auto&) { b.fill = fill("solid", "#c62828"); },
       R"(,"fill":"#c62828","decorative":true,"blockKey":"s","fillPaint":{"color":"#c62828","kind":"solid"}})"},
      {"stroke {}", [&](auto& b, auto&) { b.stroke = build_input::ShapeStrokeIn{}; },
       R"(,"stroke":{"color":"#000000","width":1},"decorative":true,"blockKey":"s"})"},
      {"stroke width 0, dash solid", [&](auto& b, auto&) { b.stroke = stroke(0, "solid"); },
       R"(,"decorative":true,"blockKey":"s","strokePaint":{"dash":"solid","width":0.0}})"},
      {"stroke width -2", [&](auto& b, auto&) { b.stroke = stroke(-2, std::nullopt); },
       R"(,"decorative":true,"blockKey":"s","strokePaint":{"width":-2.0}})"},
      {"dash solid is no dash", [&](auto& b, auto&) { b.stroke = stroke(2.5, "solid"); },
       R"(,"stroke":{"color":"#000000","width":2.5},"decorative":true,"blockKey":"s",)"
       R"("strokePaint":{"dash":"solid","width":2.5}})"},
      {"empty dash is no dash", [&](auto& b, auto&) { b.stroke = stroke(std::nullopt, ""); },
       R"(,"stroke":{"color":"#000000","width":1},"decorative":true,"blockKey":"s","strokePaint":{"dash":""}})"},
      {"dash stays", [&](auto& b, auto&) { b.stroke = stroke(1.23456, "dash"); },
       R"(,"stroke":{"color":"#000000","width":1.235,"dash":"dash"},"decorative":true,"blockKey":"s",)"
       R"("strokePaint":{"dash":"dash","width":1.23456}})"},
      {"rotation 0", [&](auto& b, auto&) { b.transform = turn(0); }, R"(,"decorative":true,"blockKey":"s"})"},
      {"rotation 0 with flipV", [&](auto& b, auto&) { b.transform = turn(0, true); },
       R"(,"transform":{"flipV":true},"decorative":true,"blockKey":"s"})"},
      {"rotation 12.3456", [&](auto& b, auto&) { b.transform = turn(12.3456); },
       R"(,"transform":{"rotation":12.346},"decorative":true,"blockKey":"s"})"},
      {"rotation 45.0005", [&](auto& b, auto&) { b.transform = turn(45.0005); },
       R"(,"transform":{"rotation":45.001},"decorative":true,"blockKey":"s"})"},
      {"rotation 30.0", [&](auto& b, auto&) { b.transform = turn(30.0); },
       R"(,"transform":{"rotation":30},"decorative":true,"blockKey":"s"})"},
      {"empty title", [](auto& b, auto&) { b.title = ""; }, R"(,"blockKey":"s","ariaLabel":""})"},
      {"description only", [](auto& b, auto&) { b.description = "d"; }, R"(,"blockKey":"s","ariaDescription":"d"})"},
      {"a text body is not decorative", [](auto& b, auto&) { b.inner_text.push_back(paragraph("p", 1)); },
       R"(,"blockKey":"s"})"},
      {"decorative given false wins", [](auto& b, auto&) { b.decorative = false; }, R"(,"blockKey":"s"})"},
      {"decorative given true with a title", [](auto& b, auto&) {
         // An explicit flag beats the rule that a title makes a shape not decorative, so both keys
         // are written.
         b.decorative = true;
         b.title = "t";
       },
       R"(,"decorative":true,"blockKey":"s","ariaLabel":"t"})"},
      {"hidden false", [](auto& b, auto&) { b.hidden = false; }, R"(,"decorative":true,"blockKey":"s"})"},
      {"hidden true", [](auto& b, auto&) { b.hidden = true; },
       R"(,"decorative":true,"blockKey":"s","hiddenObject":true})"},
      {"scene g1",
       [](auto& b, auto&) { b.scene = json::Value(json::make_object({{"root", json::make_object({{"id", "g1"}})}})); },
       R"(,"decorative":true,"blockKey":"s","groupId":"g1","drawingScene":{"root":{"id":"g1"}}})"},
      {"scene 7",
       [](auto& b, auto&) { b.scene = json::Value(json::make_object({{"root", json::make_object({{"id", 7}})}})); },
       R"(,"decorative":true,"blockKey":"s","drawingScene":{"root":{"id":7}}})"},
      {"scene not an object", [](auto& b, auto&) { b.scene = json::Value("root"); },
       R"(,"decorative":true,"blockKey":"s","drawingScene":"root"})"},
      {"number id", [](auto&, auto& f) { f.box.block_id = json::Value(12); }, R"(,"decorative":true,"blockId":12})"},
      {"null id", [](auto&, auto& f) { f.box.block_id = json::Value(); }, R"(,"decorative":true})"},
      {"docStart from the block's pmStart",
       [](auto& b, auto&) {
         // With no doc_start given, docStart falls back to pm_start, 7. For the end both are
         // given, and doc_end 9 wins over pm_end 8.
         b.range.pm_start = 7;
         b.range.doc_end = 9;
         b.range.pm_end = 8;
       },
       R"(,"decorative":true,"docStart":7,"docEnd":9,"blockKey":"s"})"},
      {"the fragment's pmStart before the block's docStart",
       [](auto& b, auto& f) {
         // The fragment's range is consulted before the block's: its pm_start 3 wins even over the
         // block's doc_start 7.
         f.range.pm_start = 3;
         b.range.doc_start = 7;
       },
       R"(,"decorative":true,"docStart":3,"blockKey":"s"})"},
      {"order, effects and text body properties",
       [](auto& b, auto&) {
         // The relative height comes out as logicalOrder. Text body properties without any inner
         // text leave the shape decorative; only actual paragraphs change that.
         b.relative_height = 5;
         b.effects = {json::Value("glow")};
         b.effect_extent = json::Value(1);
         b.text_body_properties = json::Value(json::make_object({{"autoFit", true}}));
       },
       R"(,"decorative":true,"blockKey":"s","logicalOrder":5,"effects":["glow"],"effectExtent":1,)"
       R"("textBodyProperties":{"autoFit":true}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh block and fragment for each row, so no setting leaks into the next one.
    build_input::ShapeBlockIn block;
    build_input::ShapeFragmentIn fragment = shape_at(1, 2, 3, 4);
    c.change(block, fragment);
    const std::vector<std::string> out = painted_shape(fragment, block);
    // Stops before out[0] is read from an empty list; being an assertion, it also ends the
    // remaining rows.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], R"({"kind":"shape","x":1,"y":2,"w":3,"h":4,"geometryPath":[])" + c.expected);
  }
}

TEST(ShapePaints, FillRows) {
  struct Case {
    std::string name;
    std::function<void(build_input::ShapeFillIn&)> change;
    std::string expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A picture source is kept only with a data: or blob: prefix in lower case; the bare prefix is
  // enough, and a relative path is dropped. An index of 0 counts as given. When nothing is left to
  // keep the result is none, not an empty object.
  const std::vector<Case> cases = {
      {"{}", [](auto&) {}, "none"},
      {"relative picture source alone", [](auto& f) { f.picture_src = "media/image1.png"; }, "none"},
      {"data: alone", [](auto& f) { f.picture_src = "data:"; }, R"({"pictureSrc":"data:"})"},
      {"blob: address", [](auto& f) { f.picture_src = "blob:x"; }, R"({"pictureSrc":"blob:x"})"},
      {"prefix case matters", [](auto& f) { f.picture_src = "DATA:x"; }, "none"},
      {"empty stops", [](auto& f) { f.type = "gradient"; }, R"({"kind":"gradient"})"},
      {"themeRefIndex 0", [](auto& f) { f.theme_ref_index = 0; }, R"({"themeRefIndex":0})"},
      {"non-finite numbers dropped",
       [nan](auto& f) {
         // Both numbers are dropped, and as nothing else is set the whole paint disappears.
         f.gradient_angle = nan;
         f.picture_opacity = std::numeric_limits<double>::infinity();
       },
       "none"},
      {"gradient, pattern and picture settings",
       [](auto& f) {
         // Sets neither a type nor a picture source, so kind and pictureSrc are missing from the
         // expected text. The rectangles and the tile are passed through as any JSON value; 1, 2
         // and 3 merely tell them apart. A null stop keeps its place in the list.
         f.gradient_type = "linear";
         f.gradient_angle = 90;
         f.gradient_stops = {json::Value(), json::Value("s")};
         f.pattern_preset = "pct5";
         f.foreground_color = "#111111";
         f.background_color = "#222222";
         f.picture_rel_id = "rId3";
         f.picture_fill_mode = "stretch";
         f.picture_src_rect = json::Value(1);
         f.picture_tile = json::Value(2);
         f.picture_stretch_rect = json::Value(3);
         f.picture_opacity = 0.5;
       },
       R"({"angle":90.0,"backgroundColor":"#222222","foregroundColor":"#111111","gradientType":"linear",)"
       R"("patternPreset":"pct5","pictureFillMode":"stretch","pictureOpacity":0.5,"pictureRelId":"rId3",)"
       R"("pictureSrcRect":1,"pictureStretchRect":3,"pictureTile":2,"stops":[null,"s"]})"},
  };
  EXPECT_EQ(value_text(shape_fill_paint(nullptr)), "none");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build_input::ShapeFillIn fill;
    c.change(fill);
    EXPECT_EQ(value_text(shape_fill_paint(&fill)), c.expected);
  }
}

// One stroke is filled in step by step, so the order of the checks matters: each one sees what the
// earlier lines set.
TEST(ShapePaints, StrokeRows) {
  EXPECT_EQ(value_text(shape_stroke_paint(nullptr)), "none");
  build_input::ShapeStrokeIn stroke;
  EXPECT_EQ(value_text(shape_stroke_paint(&stroke)), "none");
  // The non-finite entry is removed but the key stays with an empty list, because a dash list was
  // given. The untouched stroke just above, whose list is empty from the start, yields none.
  stroke.custom_dash = {std::numeric_limits<double>::quiet_NaN()};
  EXPECT_EQ(value_text(shape_stroke_paint(&stroke)), R"({"customDash":[]})");
  stroke.custom_dash = {3, std::numeric_limits<double>::infinity(), 1.5};
  stroke.color = "#123456";
  stroke.compound = "dbl";
  stroke.alignment = "in";
  stroke.cap = "rnd";
  stroke.join = "miter";
  stroke.miter_limit = 8;
  // A width that is not finite is left out, so the expected text has no width key.
  stroke.width = std::numeric_limits<double>::quiet_NaN();
  stroke.head_end = json::Value(json::make_object({{"type", "arrow"}}));
  // Holds a JSON null, which counts as present and is written as "tailEnd":null. Left unset, the
  // key would be missing, as in the check above.
  stroke.tail_end = json::Value();
  EXPECT_EQ(value_text(shape_stroke_paint(&stroke)),
            R"({"alignment":"in","cap":"rnd","color":"#123456","compound":"dbl","customDash":[3.0,1.5],)"
            R"("headEnd":{"type":"arrow"},"join":"miter","miterLimit":8.0,"tailEnd":null})");
}

// Box height 100 at Y 20 with insets 5 and paragraphs 20 and 30 high.
TEST(ShapePainting, TextBodyAnchors) {
  WatchParagraphs watch;
  struct Case {
    std::string anchor;  // empty: no anchor key
    double height;
    std::vector<double> ys;
  };
  // The text is 20 + 30 = 50 high. In a box of 100 the insets leave 90, so 40 is spare: top starts
  // at 20 + 5 = 25, middle at 25 + 20 = 45, bottom at 25 + 40 = 65, and the second paragraph
  // follows 20 lower. In a box of 40 only 30 is left; the negative spare room counts as 0, so the
  // text starts at the top inset and overflows downwards. The anchor "ctr" behaves like top here.
  const std::vector<Case> cases = {
      {"", 100, {25, 45}},        {"top", 100, {25, 45}},     {"ctr", 100, {25, 45}},
      {"middle", 100, {45, 65}},  {"bottom", 100, {65, 85}},  {"middle", 40, {25, 45}},
      {"bottom", 40, {25, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchor + " " + std::to_string(c.height));
    // The recorder appends, so calls from the previous row would otherwise be counted again.
    paragraph_calls().clear();
    build_input::ShapeBlockIn block;
    block.inner_text = {paragraph("p1", 3), paragraph("p2", 9)};
    block.inner_measures = {measure(20, 2), measure(30, 3)};
    // The right margin is a string on purpose: it counts 0, so the width is 100 - 4 - 0 = 96 and
    // not 90.
    json::Object props = json::make_object(
        {{"margins", json::make_object({{"top", 5}, {"bottom", 5}, {"left", 4}, {"right", "6"}})}});
    if (!c.anchor.empty()) {
      // The new object is built from the old margins before the assignment replaces them. Rows
      // with an empty anchor skip this, so the key is really missing and not an empty string.
      props = json::make_object({{"margins", props.find("margins")->as_object()}, {"anchor", c.anchor}});
    }
    block.text_body_properties = json::Value(std::move(props));
    std::vector<display::Primitive> primitives;
    paint_shape(primitives, shape_at(10, 20, 100, c.height), block, PagePaintContext{});
    ASSERT_EQ(paragraph_calls().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      const ParagraphCall& call = paragraph_calls()[i];
      EXPECT_EQ(call.y, c.ys[i]);
      // The fragment's own position and the origin handed over beside it must agree, here and for
      // x.
      EXPECT_EQ(call.origin_y, c.ys[i]);
      // A margin that is not a number counts 0.
      EXPECT_EQ(call.x, 14);
      EXPECT_EQ(call.origin_x, 14);
      EXPECT_EQ(call.width, 96);
      EXPECT_TRUE(call.stamped);
    }
    EXPECT_EQ(paragraph_calls()[0].block_id, R"("p1")");
    EXPECT_EQ(paragraph_calls()[1].height, 30);
    EXPECT_EQ(paragraph_calls()[1].from_line, 0u);
    // The line range covers the whole paragraph: its end is the number of lines in the measure at
    // the same index, 3 for p2.
    EXPECT_EQ(paragraph_calls()[1].to_line, 3u);
    EXPECT_EQ(paragraph_calls()[1].pm_start, 9);
  }
}

TEST(ShapePainting, ParagraphsAndMeasuresByPosition) {
  WatchParagraphs watch;
  build_input::ShapeBlockIn block;
  // Anchored at the bottom, the first paragraph's y reveals how much height was counted: 100 minus
  // the text height.
  block.text_body_properties = json::Value(json::make_object({{"anchor", "bottom"}}));
  // Three paragraphs, two measures: the third draws nothing.
  block.inner_text = {paragraph("a", 1), paragraph("b", 2), paragraph("c", 3)};
  block.inner_measures = {measure(10), measure(10)};
  std::vector<display::Primitive> primitives;
  paint_shape(primitives, shape_at(0, 0, 50, 100), block, PagePaintContext{});
  ASSERT_EQ(paragraph_calls().size(), 2u);
  // Only the two measures count: 100 - (10 + 10) = 80.
  EXPECT_EQ(paragraph_calls()[0].y, 80);
  // Two paragraphs, three measures: the third measure still makes the text taller.
  paragraph_calls().clear();
  block.inner_text.pop_back();
  block.inner_measures.push_back(measure(30));
  paint_shape(primitives, shape_at(0, 0, 50, 100), block, PagePaintContext{});
  ASSERT_EQ(paragraph_calls().size(), 2u);
  // The unpaired measure adds its 30: 100 - (10 + 10 + 30) = 50, and the second paragraph follows
  // 10 lower.
  EXPECT_EQ(paragraph_calls()[0].y, 50);
  EXPECT_EQ(paragraph_calls()[1].y, 60);
}

TEST(ShapePainting, GroupMembersAfterTheGroupWithContentControls) {
  build_input::ShapeBlockIn grp;
  // A member without content controls of its own takes over the group's, so child is expected to
  // show outer.
  grp.sdt_groups = {group("outer")};
  build_input::ShapeBlockIn child;
  child.id = json::Value(31);
  // Member positions are offsets from the group's box: x is 100 + 10 = 110, and the unset y stays
  // at the group's 200.
  child.x = 10;
  child.width = 30;
  child.height = 40;
  child.range.pm_start = 4;
  child.range.doc_end = 6;
  child.range.pm_end = 5;
  // Copied after the size is set, so inner keeps the 30 by 40 while the lines below replace its
  // id, position and range.
  build_input::ShapeBlockIn inner = child;
  inner.id = json::Value("k");
  // Its own control replaces the inherited one: the path holds only inner at depth 1, not outer
  // followed by inner.
  inner.sdt_groups = {group("inner")};
  inner.x.reset();
  // Negative offsets are not clamped: 200 - 5 = 195 puts the member above the group's box.
  inner.y = -5;
  inner.range = {};
  grp.children = {child, inner};
  EXPECT_EQ(painted_shape(shape_at(100, 200, 300, 400, json::Value(12)), grp),
            (std::vector<std::string>{
                R"({"kind":"shape","x":100,"y":200,"w":300,"h":400,"geometryPath":[],"decorative":true,"blockId":12,)"
                R"("sdt":{"groupId":"outer","sdtType":"richText","depth":1},)"
                R"("sdtPath":[{"groupId":"outer","sdtType":"richText","depth":1}]})",
                R"({"kind":"shape","x":110,"y":200,"w":30,"h":40,"geometryPath":[],"decorative":true,)"
                R"("docStart":4,"docEnd":6,"blockId":31,"sdt":{"groupId":"outer","sdtType":"richText","depth":1},)"
                R"("sdtPath":[{"groupId":"outer","sdtType":"richText","depth":1}]})",
                R"({"kind":"shape","x":100,"y":195,"w":30,"h":40,"geometryPath":[],"decorative":true,"blockKey":"k",)"
                R"("sdt":{"groupId":"inner","sdtType":"richText","depth":1},)"
                R"("sdtPath":[{"groupId":"inner","sdtType":"richText","depth":1}]})"}));
}

// Members nested past the painters' ceiling draw nothing; the ceiling is free again afterwards.
TEST(ShapePainting, NestingPastTheCeilingDrawsNothing) {
  build_input::ShapeBlockIn root;
  // Walks down the chain as it grows. Each children vector gets just one element and is not
  // touched again, so the pointer stays valid.
  build_input::ShapeBlockIn* at = &root;
  for (int i = 0; i < 200; ++i) {
    at->children.emplace_back();
    at = &at->children.back();
  }
  std::vector<display::Primitive> primitives;
  paint_shape(primitives, shape_at(0, 0, 1, 1), root, PagePaintContext{});
  // The root takes up one level itself. The chain has 201 shapes, so this only tests the cut while
  // the ceiling is lower than that.
  EXPECT_EQ(primitives.size(), kMaxPainterDepth);
  primitives.clear();
  // Starts two levels down, where 199 shapes remain. Reaching the same count again shows that the
  // first paint gave back every level it took; a level still held would make this one stop
  // earlier.
  paint_shape(primitives, shape_at(0, 0, 1, 1), root.children[0].children[0], PagePaintContext{});
  EXPECT_EQ(primitives.size(), kMaxPainterDepth);
}

}  // namespace
}  // namespace qmd::display_builder::shape_painting_test
