// What a picture's primitive takes from its run or block besides its box: the angle and mirroring
// of the CSS transform text, the link keys, the frame of the unrotated picture, the tracked change
// and the crop.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "display_builder/image_attributes.hpp"
#include "display_list/primitive.hpp"
#include "display_list/primitive_json.hpp"
#include "json/record.hpp"

namespace qmd::display_builder::image_attributes_test {
namespace {

// The metadata as it stands in a primitive's object, after the kind.
std::string metadata_text(const display::PrimitiveMetadata& metadata) {
  display::Primitive primitive;
  // A default rectangle serialises to a fixed run of keys, so what follows them can only come from
  // the metadata.
  primitive.kind = display::OutOfLine<display::RectPrimitive>(display::RectPrimitive{});
  primitive.metadata = display::HeldMetadata(metadata);
  const std::string text = json::to_json_text(primitive);
  // The head stops before the closing brace, because metadata keys continue the same object.
  const std::string head = R"({"kind":"rect","x":0,"y":0,"w":0,"h":0,"fill":"")";
  // If the rectangle's own keys ever change, the whole text is returned, so the failed comparison
  // shows what was written instead of a wrongly cut remainder.
  if (!text.starts_with(head)) return text;
  const std::string rest = text.substr(head.size());  // "}" or ",...}"
  // Dropping the leading comma turns ",\"href\":...}" into a complete object; with no metadata the
  // rest is "}" and the result "{}".
  return "{" + (rest.starts_with(",") ? rest.substr(1) : rest);
}

// "none" is not JSON for a crop, so a missing crop cannot be mistaken for one whose edges are all
// 0.
std::string crop_text(const std::optional<display::Crop>& crop) {
  return crop ? json::to_json_text(*crop) : "none";
}

TEST(ImageAttributes, RotationReadsOneNumberBetweenRotateAndDeg) {
  struct Case {
    std::optional<std::string> transform;
    double degrees;
  };
  // Angles are brought into the range from 0 up to, but not including, 360: -90 gives 270, 450
  // gives 90 and 720 gives 0. Whatever is not one finite decimal number gives 0, which covers
  // hexadecimal, "inf", an exponent without digits and 1e400, which overflows a double. The "deg"
  // that counts is the one after "rotate(", and the first rotation wins over a later one.
  const Case cases[] = {
      {"rotate(-90deg)", 270},
      {"translate(3px) rotate( 45.5 deg)", 45.5},
      {"rotate(90rad)", 0},
      {"rotate(abc deg)", 0},
      {"rotate(720deg)", 0},
      {"rotate(450deg)", 90},
      {"rotate(1e2deg)", 100},
      {"rotate(1e400deg)", 0},
      {"rotate(-1e-20deg)", 0},  // normalised up to 360, which is 0
      {"rotate(+.5deg)", 0.5},
      {"rotate(5.deg)", 5},
      {"rotate(infdeg)", 0},
      {"rotate(nandeg)", 0},
      {"rotate(0x10deg)", 0},
      {"rotate(1 2deg)", 0},
      {"rotate(1e deg)", 0},
      {"rotate(\u00a012\u2003deg)", 12},  // trimmed of Unicode white space
      {"rotate(10deg) rotate(20deg)", 10},
      {"deg rotate(7deg)", 7},
      {"rotate(10)", 0},
      {"skew(4deg)", 0},
      {std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transform.value_or("(none)"));
    // The comparison is exact, and 0 stands both for no rotation and for text that could not be
    // read.
    EXPECT_EQ(rotation_from_transform(c.transform), c.degrees);
  }
}

TEST(ImageAttributes, FlipIgnoresSpacesOnlyAndKeepsCase) {
  struct Case {
    std::optional<std::string> transform;
    bool x, y;
  };
  // Once spaces are gone, the text has to contain "scaleX(-1)" or "scaleY(-1)" literally. That is
  // why "scale X(-1)" matches, while a lower-case x, a tab before the number or "-1.5" does not.
  const Case cases[] = {
      {"scaleX( -1 )", true, false},
      {"scalex(-1)", false, false},
      {"scale X(-1)", true, false},
      {"scaleX(\t-1)", false, false},  // only U+0020 is removed
      {"rotate(3deg) scaleY(-1) scaleX(-1)", true, true},
      {"scaleX(-1.5)", false, false},  // the text, not the number, is compared
      {"scaleX(1)", false, false},
      {std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transform.value_or("(none)"));
    // Both axes are asked of each row, so a match on one axis that also reported the other would
    // fail here.
    EXPECT_EQ(transform_has_flip(c.transform, FlipAxis::x), c.x);
    EXPECT_EQ(transform_has_flip(c.transform, FlipAxis::y), c.y);
  }
}

TEST(ImageAttributes, RunMetadataRows) {
  // Builds a fresh 40 by 20 run for each row and lets the row change just what it is about, so no
  // setting carries over from one row to the next.
  const auto run_with = [](auto change) {
    build_input::ImageRunIn run;
    run.src = "rId1";
    run.width = 40;
    run.height = 20;
    change(run);
    return run;
  };
  struct Case {
    std::string name;
    build_input::ImageRunIn run;
    // The whole object is compared as text, so an unexpected extra key or a changed key order
    // fails as well as a wrong value.
    std::string metadata;
  };
  const Case cases[] = {
      {"nothing set", run_with([](auto&) {}), "{}"},
      {"flags false and a transform without a flip leave no flip keys",
       run_with([](auto& r) {
         // A flag that is set to false counts the same as one that is absent: no "flipH":false is
         // written.
         r.look.flip_h = false;
         r.transform = "rotate(5deg)";
       }),
       "{}"},
      {"a flag or the transform mirrors",
       run_with([](auto& r) {
         // The flag and the transform are combined per axis: here flipV comes from the flag and
         // flipH from the transform.
         r.look.flip_v = true;
         r.transform = "scaleX( -1 )";
       }),
       R"({"flipH":true,"flipV":true})"},
      {"tooltip is both tooltip and title; other link keys copied",
       run_with([](auto& r) {
         r.hyperlink = build_input::HyperlinkIn{.href = "https://a.test", .tooltip = "Open", .target = "_blank",
                                                .history = true, .doc_location = "b"};
       }),
       R"({"href":"https://a.test","tooltip":"Open","linkTitle":"Open","linkTarget":"_blank","linkHistory":true,)"
       R"("linkDocLocation":"b"})"},
      {"a hyperlink without href takes hlinkHref",
       run_with([](auto& r) {
         // The hyperlink is present but has no href, so its mere presence must not block the
         // fallback to hlink_href.
         r.hyperlink = build_input::HyperlinkIn{};
         r.hlink_href = "#bookmark";
       }),
       R"({"href":"#bookmark"})"},
      {"hlinkHref alone, refused by the link rule",
       run_with([](auto& r) { r.hlink_href = "javascript:alert(1)"; }), "{}"},
      {"bounds without offsets: the frame at the corner, the picture's own size",
       run_with([](auto& r) { r.look.rotation_bounds = build_input::RotationBoundsIn{.width = 50, .height = 45}; }),
       R"({"contentFrame":{"x":10.5,"y":20,"w":40,"h":20}})"},
      {"bounds with offsets",
       run_with([](auto& r) {
         // The offsets are added to the corner passed in below, (10.5, 20): 10.5 + 5.0004 is
         // rounded to 15.5, and 20 - 2 is 18. The size stays the run's own 40 by 20, whatever the
         // bounds measure.
         r.look.rotation_bounds = build_input::RotationBoundsIn{.offset_x = 5.0004, .offset_y = -2};
       }),
       R"({"contentFrame":{"x":15.5,"y":18,"w":40,"h":20}})"},
      {"shape type, effects and any outline value copied",
       run_with([](auto& r) {
         // The outline is an arbitrary JSON value and is written under "border" as it stands, here
         // a plain string.
         r.shape_type = "ellipse";
         r.effects = {json::Value(uint64_t{1})};
         r.outline = json::Value("thin");
       }),
       R"({"shapeType":"ellipse","effects":[1],"border":"thin"})"},
      {"deleted without author, date or id", run_with([](auto& r) { r.is_deletion = true; }),
       R"({"revision":{"author":"","date":"","revisionId":"","kind":"del"}})"},
      {"inserted and deleted is an insertion; the id in plain decimals",
       run_with([](auto& r) {
         // With both flags set the insertion wins, and a single revision is written.
         r.is_insertion = true;
         r.is_deletion = true;
         r.change_author = "Ann";
         r.change_date = "2024-01-02";
         r.change_revision_id = 7;
       }),
       R"({"revision":{"author":"Ann","date":"2024-01-02","revisionId":"7","kind":"ins"}})"},
      {"a large id without an exponent",
       run_with([](auto& r) {
         // The id is a double but is written as text: all 22 digits appear, where a shortest-form
         // number would read 1e21.
         r.is_deletion = true;
         r.change_revision_id = 1e21;
       }),
       R"({"revision":{"author":"","date":"","revisionId":"1000000000000000000000","kind":"del"}})"},
      {"a fractional id",
       run_with([](auto& r) {
         r.is_insertion = true;
         r.change_revision_id = 2.5;
       }),
       R"({"revision":{"author":"","date":"","revisionId":"2.5","kind":"ins"}})"},
      {"a change author without a change flag writes nothing", run_with([](auto& r) { r.change_author = "Ann"; }),
       "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display::PrimitiveMetadata metadata;
    // The last two arguments are the picture's corner, which matters just to the contentFrame
    // rows.
    transform_list(metadata, c.run, 10.5, 20);
    EXPECT_EQ(metadata_text(metadata), c.metadata);
  }

  // Keys the run does not speak of are left as they were.
  display::PrimitiveMetadata held;
  // transform_list adds to metadata that may already be filled, so a paragraph id set beforehand
  // has to survive the call.
  held.paraId = std::string("p");
  transform_list(held, run_with([](auto& r) { r.hlink_href = "a.docx"; }), 0, 0);
  EXPECT_EQ(metadata_text(held), R"({"paraId":"p","href":"a.docx"})");
}

TEST(ImageAttributes, RunCrop) {
  struct Case {
    std::optional<double> top, right, bottom, left;
    std::string crop;
  };
  // A run's crop exists once one edge is non-zero; -0.0 counts as zero. The missing edges are then
  // written as 0. Values are rounded to three decimals with halves going away from zero, so
  // 0.12345 becomes 0.123 and -0.0005 becomes -0.001.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "none"},
      {0.0, 0.0, -0.0, 0.0, "none"},
      {0.1, 0.0, 0.0, 0.0, R"({"top":0.1,"right":0,"bottom":0,"left":0})"},
      {std::nullopt, std::nullopt, std::nullopt, 0.12345, R"({"top":0,"right":0,"bottom":0,"left":0.123})"},
      {-0.0005, 1.0, std::nullopt, std::nullopt, R"({"top":-0.001,"right":1,"bottom":0,"left":0})"},
  };
  for (const Case& c : cases) {
    build_input::ImageRunIn run;
    run.crop_top = c.top;
    run.crop_right = c.right;
    run.crop_bottom = c.bottom;
    run.crop_left = c.left;
    EXPECT_EQ(crop_text(image_run_crop(run)), c.crop);
  }
}

TEST(ImageAttributes, BlockMetadataAndCrop) {
  build_input::ImageBlockIn block;
  block.width = 30;
  block.height = 10;
  // Spaces are removed even inside the word, so this still reads as scaleX(-1), and the false flag
  // on the next line does not cancel it.
  block.transform = "s c a l e X ( - 1 )";
  block.look.flip_h = false;
  block.hlink_href = "https://a.test";
  block.hlink_title = "Go";
  // An outline that holds a JSON null is still an outline, so "border":null is written; an outline
  // that is not set writes no key.
  block.outline = json::Value();  // a JSON null
  // Just the x offset is set: the frame starts at 2 + 1 = 3 across and stays at the corner's 3
  // down, with the block's size of 30 by 10.
  block.look.rotation_bounds = build_input::RotationBoundsIn{.offset_x = 1};

  display::PrimitiveMetadata metadata;
  // Old values are put in first to show that the block's outline and title replace them.
  metadata.border = json::Value("held before");
  metadata.tooltip = std::string("held before");
  image_block_attributes(metadata, block, 2, 3);
  EXPECT_EQ(metadata_text(metadata),
            R"({"href":"https://a.test","tooltip":"Go","linkTitle":"Go","flipH":true,)"
            R"("contentFrame":{"x":3,"y":3,"w":30,"h":10},"border":null})");

  // Without link, title, flip or outline, those keys are removed, not kept.
  build_input::ImageBlockIn bare;
  // The target is refused by the link rule, so this block has no usable link at all. The metadata
  // filled above is passed in again on purpose: unlike transform_list, image_block_attributes
  // clears the keys the block does not set, contentFrame included.
  bare.hlink_href = "file:///etc/passwd";
  image_block_attributes(metadata, bare, 0, 0);
  EXPECT_EQ(metadata_text(metadata), "{}");

  struct Case {
    std::optional<build_input::CropIn> crop;
    std::string expected;
  };
  // A block's crop is written whenever it is present, even with no edge set, while a run's
  // all-zero crop counts as none. Here 0.0005 rounds to 0.001 and -0.00049 to a plain 0.
  const Case cases[] = {
      {std::nullopt, "none"},
      {build_input::CropIn{}, R"({"top":0,"right":0,"bottom":0,"left":0})"},
      {build_input::CropIn{.left = 0.12345}, R"({"top":0,"right":0,"bottom":0,"left":0.123})"},
      {build_input::CropIn{.top = 0.0005, .bottom = -0.00049}, R"({"top":0.001,"right":0,"bottom":0,"left":0})"},
  };
  for (const Case& c : cases) {
    bare.crop = c.crop;
    EXPECT_EQ(crop_text(image_block_crop(bare)), c.expected);
  }
}

TEST(ImageAttributes, FloatingWrapTypes) {
  for (const char* wrap : {"square", "tight", "through", "inFront", "behind"}) EXPECT_TRUE(is_floating_wrap(wrap));
  // Names are matched with their case, so "Square" does not float, and an empty name is treated
  // like a missing one.
  for (const char* wrap : {"topAndBottom", "none", "inline", "Square", ""}) EXPECT_FALSE(is_floating_wrap(wrap));
  EXPECT_FALSE(is_floating_wrap(std::nullopt));
}

}  // namespace
}  // namespace qmd::display_builder::image_attributes_test
