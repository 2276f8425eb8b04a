// The picture records through their JSON forms: sizes, crops, effects, placement, the image and
// the horizontal rule, one table per family.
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
#include "json/value_writer.hpp"
#include "support/record_rows.hpp"

namespace qmd::docx::drawing_image_records_test {
namespace {

using testing::expect_rows;
using testing::read_outcome;
using testing::row_outcome;
using testing::ReadFrom;
using testing::Row;
using ModelRun = docx::Run;  // gtest's fixtures have a member named Run

// JSON has no number for NaN, so the tests below use this to pin down what the writer puts in its
// place and whether that reads back.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(DrawingImageParts, SizePaddingCropEffectsBoundsHyperlink) {
  // Each row pairs an input with its outcome, either an error or the rewritten text. Where two
  // texts stand around a bar, the first has the keys in declaration order and the second sorted by
  // name; a single text means both orders agree. Here unknown keys such as depth are skipped
  // whatever they hold, and an array such as [3,4] fills width and height by position.
  expect_rows<ImageSize>({
      {R"({"height":2,"width":1})", R"({"width":1.0,"height":2.0} | {"height":2.0,"width":1.0})"},
      {R"({"width":0,"height":0,"depth":{"x":[1]}})", R"({"width":0.0,"height":0.0} | {"height":0.0,"width":0.0})"},
      {R"({})", "missing field `width`"},
      {R"({"width":1})", "missing field `height`"},
      {R"({"width":null,"height":1})", "invalid type: null, expected f64"},
      {R"({"width":1,"width":1,"height":1})", "duplicate field `width`"},
      {R"([3,4])", R"({"width":3.0,"height":4.0} | {"height":4.0,"width":3.0})"},
      {R"([3])", "invalid length 1, expected struct ImageSize with 2 elements"},
      {R"("3x4")", R"(invalid type: string "3x4", expected struct ImageSize)"},
  });
  // The four sides are optional, so a missing key and a null both end as absent and are not
  // written, while 0 is kept as 0.0. The array form is stricter: it needs four elements even when
  // they are null.
  expect_rows<ImagePadding>({
      {R"({})", "{}"},
      {R"({"left":19050,"top":0})", R"({"top":0.0,"left":19050.0} | {"left":19050.0,"top":0.0})"},
      {R"({"top":null,"bottom":null,"left":null,"right":null})", "{}"},
      {R"({"top":"1"})", R"(invalid type: string "1", expected f64)"},
      {R"([null,null,null,null])", "{}"},
      {R"([null,null,null])", "invalid length 3, expected struct ImagePadding with 4 elements"},
  });
  // Keys match by exact case. "Left" counts as an unknown key and is skipped without an error,
  // leaving an empty crop.
  expect_rows<ImageCrop>({
      {R"({"top":0,"left":0.25})", R"({"left":0.25,"top":0.0})"},
      {R"({"Left":0.5})", "{}"},
  });
  // An empty ordered list is kept as [], whereas null means absent. List items may use either
  // form: the array ["blur",12,null,null,null] gives kind and amount and leaves the other three
  // unset. Colors must be strings, so the number 1 is refused.
  expect_rows<ImageEffects>({
      {R"({})", "{}"},
      {R"({"ordered":[]})", R"({"ordered":[]})"},
      {R"({"ordered":null})", "{}"},
      {R"({"ordered":[{"kind":"sepia","colors":[],"x":1},["blur",12,null,null,null]],"saturation":1})",
       R"({"saturation":1.0,"ordered":[{"kind":"sepia","colors":[]},{"kind":"blur","amount":12.0}]})"
       R"( | {"ordered":[{"colors":[],"kind":"sepia"},{"amount":12.0,"kind":"blur"}],"saturation":1.0})"},
      {R"({"ordered":[{"colors":[1]}]})", "invalid type: integer `1`, expected a string"},
      {R"({"ordered":{}})", "invalid type: map, expected a sequence"},
  });
  // Offsets may be negative. The sorted text puts width last, after offsetX and offsetY.
  expect_rows<ImageRotationBounds>({
      {R"({"offsetY":-50,"offsetX":50,"height":200,"width":100})",
       R"({"width":100.0,"height":200.0,"offsetX":50.0,"offsetY":-50.0})"
       R"( | {"height":200.0,"offsetX":50.0,"offsetY":-50.0,"width":100.0})"},
  });
  // The doc_location key is spelled with an underscore, unlike its neighbours in other records, so
  // docLocation is skipped as unknown. A repeated key is an error in either order, even when one
  // of the two values is null: a null still counts as having seen the key.
  expect_rows<ImageHyperlink>({
      {R"({"href":"https://a.example/","history":false,"doc_location":"_Top"})",
       R"({"href":"https://a.example/","history":false,"doc_location":"_Top"})"
       R"( | {"doc_location":"_Top","history":false,"href":"https://a.example/"})"},
      {R"({"docLocation":"_Top","history":null})", "{}"},
      {R"({"history":0})", "invalid type: integer `0`, expected a boolean"},
      {R"({"tooltip":"a","tooltip":null})", "duplicate field `tooltip`"},
      {R"({"tooltip":null,"tooltip":"a"})", "duplicate field `tooltip`"},
  });
}

TEST(DrawingPlacement, PositionAxisPointsAndWrap) {
  // Only the two axes are required, and horizontal is reported first when both are missing. An
  // axis also has an array form: ["line",null,null,-3] sets relativeTo and the fourth member,
  // offset. In the array form of the position the axes are elements seven and eight, so the six
  // optional members before them need explicit nulls. An empty simplePos object stays {}, but a
  // null one is dropped.
  expect_rows<ImagePosition>({
      {R"({})", "missing field `horizontal`"},
      {R"({"vertical":{"relativeTo":"paragraph"},"horizontal":{"relativeTo":"column"}})",
       R"({"horizontal":{"relativeTo":"column"},"vertical":{"relativeTo":"paragraph"}})"},
      {R"({"horizontal":{"relativeTo":"page"},"layoutInCell":true})", "missing field `vertical`"},
      {R"({"simplePos":{},"relativeHeight":251658240,"behindDoc":false,"horizontal":{"relativeTo":"page",)"
       R"("alignment":"center","posOffset":1},"vertical":["line",null,null,-3]})",
       R"({"simplePos":{},"relativeHeight":251658240.0,"behindDoc":false,"horizontal":{"relativeTo":"page",)"
       R"("alignment":"center","posOffset":1.0},"vertical":{"relativeTo":"line","offset":-3.0}})"
       R"( | {"behindDoc":false,"horizontal":{"alignment":"center","posOffset":1.0,"relativeTo":"page"},)"
       R"("relativeHeight":251658240.0,"simplePos":{},"vertical":{"offset":-3.0,"relativeTo":"line"}})"},
      {R"({"simplePos":null,"horizontal":{"relativeTo":"a"},"vertical":{"relativeTo":"b"}})",
       R"({"horizontal":{"relativeTo":"a"},"vertical":{"relativeTo":"b"}})"},
      {R"({"behindDoc":"true","horizontal":{"relativeTo":"a"},"vertical":{"relativeTo":"b"}})",
       R"(invalid type: string "true", expected a boolean)"},
      {R"({"horizontal":{"relativeTo":null},"vertical":{"relativeTo":"b"}})", "invalid type: null, expected a string"},
      {R"([null,null,null,null,null,null,{"relativeTo":"a"},{"relativeTo":"b"}])",
       R"({"horizontal":{"relativeTo":"a"},"vertical":{"relativeTo":"b"}})"},
      {R"([null,null,null,null,null,null,{"relativeTo":"a"}])",
       "invalid length 7, expected struct ImagePosition with 8 elements"},
  });
  // Only type is required, and other keys do not make up for it. A polygon keeps an empty list,
  // and its points may lack either coordinate: [1,null] becomes {"x":1.0}, and {} stays an empty
  // point.
  expect_rows<ImageWrap>({
      {R"({"type":"square"})", R"({"type":"square"})"},
      {R"({"wrapText":"bothSides","distT":0})", "missing field `type`"},
      {R"({"type":"wrapSquare","polygon":[]})", R"({"type":"wrapSquare","polygon":[]} | {"polygon":[],"type":"wrapSquare"})"},
      {R"({"type":"tight","polygon":[{},{"x":0,"y":21600},[1,null]],"distL":114300})",
       R"({"type":"tight","distL":114300.0,"polygon":[{},{"x":0.0,"y":21600.0},{"x":1.0}]})"
       R"( | {"distL":114300.0,"polygon":[{},{"x":0.0,"y":21600.0},{"x":1.0}],"type":"tight"})"},
      {R"({"type":"tight","polygon":[{"x":"0"}]})", R"(invalid type: string "0", expected f64)"},
      {R"({"type":null})", "invalid type: null, expected a string"},
  });
}

TEST(DrawingImage, RequiredKeysOptionalFieldsAndArrayForm) {
  // Holds just the four required members. It is read further down to get a base record, which is
  // then filled in.
  const char* const minimal = R"({"type":"image","rId":"rId5","size":{"width":0,"height":0},"wrap":{"type":"inline"}})";
  // With several required keys missing, the error names the earliest in declaration order: the row
  // with only a size reports type, not rId or wrap. RId and hlinkhref differ from real keys only
  // in case and are skipped. In the array form type, rId, size and wrap are elements 1, 4, 10 and
  // 12, and the list must have 27 elements, so dropping one trailing null fails with length 26.
  expect_rows<Image>({
      {R"({"wrap":{"type":"inline"},"size":{"height":0,"width":0},"rId":"rId5","type":"image","RId":"x","hlinkhref":"y"})",
       R"({"type":"image","rId":"rId5","size":{"width":0.0,"height":0.0},"wrap":{"type":"inline"}})"
       R"( | {"rId":"rId5","size":{"height":0.0,"width":0.0},"type":"image","wrap":{"type":"inline"}})"},
      {R"({"type":"image","rId":"r","size":{"width":0,"height":0}})", "missing field `wrap`"},
      {R"({"type":"image","size":{"width":0,"height":0},"wrap":{"type":"inline"}})", "missing field `rId`"},
      {R"({"size":{"width":0,"height":0}})", "missing field `type`"},
      {R"({"type":"image","rId":null,"size":{"width":0,"height":0},"wrap":{"type":"inline"}})",
       "invalid type: null, expected a string"},
      {R"({"type":"image","rId":"r","size":"big","wrap":{"type":"inline"}})",
       R"(invalid type: string "big", expected struct ImageSize)"},
      {R"({"type":"image","rId":"r","size":{"width":1,"height":2},"wrap":{"type":"inline"},"opacity":1,)"
       R"("crop":{"left":0.25},"hyperlink":{"doc_location":"b"},"decorative":false,"effects":{"ordered":[]}})",
       R"({"type":"image","rId":"r","size":{"width":1.0,"height":2.0},"wrap":{"type":"inline"},"crop":{"left":0.25},)"
       R"("opacity":1.0,"decorative":false,"effects":{"ordered":[]},"hyperlink":{"doc_location":"b"}})"
       R"( | {"crop":{"left":0.25},"decorative":false,"effects":{"ordered":[]},"hyperlink":{"doc_location":"b"},)"
       R"("opacity":1.0,"rId":"r","size":{"height":2.0,"width":1.0},"type":"image","wrap":{"type":"inline"}})"},
      {R"({"type":"image","rId":"r","size":{"width":1,"height":2},"wrap":{"type":"inline"},"crop":{},"crop":{}})",
       "duplicate field `crop`"},
      {R"({"type":"image","rId":"r","size":{"width":1,"height":2},"wrap":{"type":"inline"},"opacity":null})",
       R"({"type":"image","rId":"r","size":{"width":1.0,"height":2.0},"wrap":{"type":"inline"}})"
       R"( | {"rId":"r","size":{"height":2.0,"width":1.0},"type":"image","wrap":{"type":"inline"}})"},
      {R"(["image",null,null,"r",null,null,null,null,null,[1,2],null,["inline",null,null,null,null,null,null],)"
       R"(null,null,null,null,null,null,null,null,null,null,null,null,null,null,null])",
       R"({"type":"image","rId":"r","size":{"width":1.0,"height":2.0},"wrap":{"type":"inline"}})"
       R"( | {"rId":"r","size":{"height":2.0,"width":1.0},"type":"image","wrap":{"type":"inline"}})"},
      {R"(["image",null,null,"r",null,null,null,null,null,[1,2],null,["inline",null,null,null,null,null,null],)"
       R"(null,null,null,null,null,null,null,null,null,null,null,null,null,null])",
       "invalid length 26, expected struct Image with 27 elements"},
  });

  // Every field present: the keys stand in declaration order.
  auto full = json::read_json_text<Image>(minimal);
  // Stops the test here on a failed read, since the next line takes the value out of the result.
  ASSERT_TRUE(full.ok());
  // A copy, because *full has to stay as read: it is the starting point again for the part on
  // non-finite numbers, and the expected value there.
  Image image = *full;
  // The 23 assignments from here to effect_extent, together with the four members of the minimal
  // text, cover the 27 members counted by the array form. A new member needs a line here and a key
  // in the text below.
  image.id = "1";
  image.name = "Picture 1";
  image.src = SharedText("data:image/png;base64,AA==");
  image.mime_type = "image/png";
  image.filename = "image1.png";
  image.alt = "a";
  image.title = "t";
  // The size members are required, so a default size writes as {"width":0.0,"height":0.0} rather
  // than {}.
  image.original_size = ImageSize{};
  // Both axes are always written, each with its required relativeTo, here an empty string. Default
  // records made only of optional members, such as the transform below, write as {}.
  image.position = ImagePosition{};
  image.transform = Transform2D{};
  image.padding = ImagePadding{};
  image.crop = ImageCrop{};
  image.shape_type = "ellipse";
  image.opacity = 0.5;
  image.decorative = true;
  image.layout_in_cell = true;
  // False on purpose, next to two true flags: it shows that a set false is written and not taken
  // for absent.
  image.allow_overlap = false;
  image.hlink_href = "h";
  image.outline = ShapeOutline{};
  image.effects = ImageEffects{};
  image.rotation_bounds = ImageRotationBounds{};
  image.hyperlink = ImageHyperlink{};
  // Reuses the ImagePadding record under its own key, effectExtent, so it must not be confused
  // with padding.
  image.effect_extent = ImagePadding{};
  EXPECT_EQ(json::to_json_text(image),
            R"({"type":"image","id":"1","name":"Picture 1","rId":"rId5","src":"data:image/png;base64,AA==",)"
            R"("mimeType":"image/png","filename":"image1.png","alt":"a","title":"t","size":{"width":0.0,"height":0.0},)"
            R"("originalSize":{"width":0.0,"height":0.0},"wrap":{"type":"inline"},"position":{"horizontal":)"
            R"({"relativeTo":""},"vertical":{"relativeTo":""}},"transform":{},"padding":{},"crop":{},)"
            R"("shapeType":"ellipse","opacity":0.5,"decorative":true,"layoutInCell":true,"allowOverlap":false,)"
            R"("hlinkHref":"h","outline":{},"effects":{},"rotationBounds":{},"hyperlink":{},"effectExtent":{}})");
  // The text above checks writing only; this call takes the same full record through reading as
  // well.
  testing::expect_round_trip(image);

  // A non-finite opacity is written as null and reads back absent; a non-finite size is refused.
  image = *full;
  // Assigned after resetting image to the minimal record, so opacity is the one difference from
  // *full.
  image.opacity = kNaN;
  // The writer still emits the key, since the member is set; only its value becomes null. An
  // absent opacity would leave no key.
  EXPECT_EQ(json::to_json_text(image), R"({"type":"image","rId":"rId5","size":{"width":0.0,"height":0.0},)"
                                       R"("wrap":{"type":"inline"},"opacity":null})");
  // Compared with *full rather than with image: the null comes back as an absent opacity, and a
  // NaN would not equal even itself.
  EXPECT_EQ(*json::read_json_text<Image>(json::to_json_text(image)), *full);
  // Opacity is still NaN here, but its null is accepted on reading because the member is optional.
  // The refusal therefore comes from width, which is required and cannot take null.
  image.size.width = std::numeric_limits<double>::infinity();
  EXPECT_EQ(read_outcome<Image>(json::to_json_text(image)), "invalid type: null, expected f64");
}

TEST(DrawingImage, TheDataUrlIsSharedWithTheMediaEntry) {
  auto entry = std::make_shared<opc::MediaEntry>();
  entry->data_url = "data:image/png;base64,cG5n";
  opc::MediaTable table;
  // Stored under the full part name, with the word/ folder. The lookup on the next line passes the
  // target without that folder and must still find this entry.
  table.put("word/media/image1.png", entry);
  const opc::ImageLookup found = opc::lookup_media_target("media/image1.png", table);
  // Compares pointers, so it asks for this very entry and not one with equal contents. The
  // assertion is fatal because the rest of the test relies on found.entry.
  ASSERT_EQ(found.entry, entry);
  EXPECT_EQ(found.data, "data:image/png;base64,cG5n");

  Image image;
  image.src = shared_data_url(found.entry);
  // The copy is the point of the check: duplicating an Image must not duplicate what may be a
  // large data URL.
  const Image copy = image;
  // The two stars reach the string itself, and its address is compared with that of the entry's
  // own member. Comparing the text would also pass for a separate copy.
  EXPECT_EQ(&**copy.src, &entry->data_url);  // a handle, not the bytes again
  // Sharing does not show in the output: the handle writes as an ordinary JSON string.
  EXPECT_EQ(json::to_json_text(copy.src), R"("data:image/png;base64,cG5n")");
}

TEST(DrawingImage, RotationBounds) {
  // A quarter turn swaps the sides, so 200 by 100 gets a box of 100 by 200. Each offset is half
  // the original side minus the new one: (200 - 100) / 2 = 50 and (100 - 200) / 2 = -50, which
  // keeps the box centred on the unrotated picture.
  const auto turned = rotation_bounds(ImageSize{200, 100}, Transform2D{.rotation = 90});
  ASSERT_TRUE(turned);
  // Compared with a tolerance because the sine and cosine of a right angle converted to radians
  // are not exact in floating point.
  EXPECT_NEAR(*turned->width, 100, 1e-9);
  EXPECT_NEAR(*turned->height, 200, 1e-9);
  EXPECT_NEAR(*turned->offset_x, 50, 1e-9);
  EXPECT_NEAR(*turned->offset_y, -50, 1e-9);
  // A negative angle must give a box just as positive in size as its mirror image. For a square of
  // 100 the side becomes 100 times the root of 2, about 141.42, and the offset about -20.71.
  const auto diagonal = rotation_bounds(ImageSize{100, 100}, Transform2D{.rotation = -45});
  ASSERT_TRUE(diagonal);
  EXPECT_NEAR(*diagonal->width, 100 * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(*diagonal->offset_x, (100 - 100 * std::sqrt(2.0)) / 2, 1e-9);
  // No bounds are given when nothing turns: for a zero angle, for a flip without rotation, and for
  // no transform at all. Callers have to tell this empty result from a box equal to the picture.
  EXPECT_EQ(rotation_bounds(ImageSize{200, 100}, Transform2D{.rotation = 0}), std::nullopt);
  EXPECT_EQ(rotation_bounds(ImageSize{200, 100}, Transform2D{.flip_h = true}), std::nullopt);
  EXPECT_EQ(rotation_bounds(ImageSize{200, 100}, std::nullopt), std::nullopt);
}

TEST(DrawingHorizontalRule, AlwaysWritesItsSevenKeys) {
  // Width and widthPercent may be missing or null on reading, yet they are written as null rather
  // than left out, unlike the optional members of the image records. The other five are required
  // and refuse null, and height is the first one reported missing. The misspelt noshade is
  // skipped, so noShade counts as missing.
  expect_rows<HorizontalRule>({
      {R"({"xml":"<v:rect/>","color":"#C0C0C0","noShade":false,"alignment":"center","height":19050})",
       R"({"width":null,"widthPercent":null,"height":19050.0,"alignment":"center","noShade":false,)"
       R"("color":"#C0C0C0","xml":"<v:rect/>"} | {"alignment":"center","color":"#C0C0C0","height":19050.0,)"
       R"("noShade":false,"width":null,"widthPercent":null,"xml":"<v:rect/>"})"},
      {R"({"width":null,"widthPercent":100,"height":1,"alignment":"inside","noShade":true,"color":"","xml":""})",
       R"({"width":null,"widthPercent":100.0,"height":1.0,"alignment":"inside","noShade":true,"color":"","xml":""})"
       R"( | {"alignment":"inside","color":"","height":1.0,"noShade":true,"width":null,"widthPercent":100.0,"xml":""})"},
      {R"({"height":1,"alignment":"a","noshade":true,"color":"c","xml":"x"})", "missing field `noShade`"},
      {R"({"xml":"x"})", "missing field `height`"},
      {R"({"height":null,"alignment":"a","noShade":true,"color":"c","xml":"x"})", "invalid type: null, expected f64"},
      {R"({"height":1,"alignment":"a","noShade":"t","color":"c","xml":"x"})",
       R"(invalid type: string "t", expected a boolean)"},
      {R"([5,null,1,"left",false,"c","x"])",
       R"({"width":5.0,"widthPercent":null,"height":1.0,"alignment":"left","noShade":false,"color":"c","xml":"x"})"
       R"( | {"alignment":"left","color":"c","height":1.0,"noShade":false,"width":5.0,"widthPercent":null,"xml":"x"})"},
      {R"([5,null,1,"left",false,"c"])", "invalid length 6, expected struct HorizontalRule with 7 elements"},
  });
  // A height that is not finite is written as null, which no longer reads.
  const HorizontalRule rule{.height = kNaN, .alignment = "left", .color = "c", .xml = "x"};
  // Three nulls with different origins: width and widthPercent are unset, while height is a NaN.
  // The rule also leaves its shade flag at the default, written as false.
  EXPECT_EQ(json::to_json_text(rule),
            R"({"width":null,"widthPercent":null,"height":null,"alignment":"left","noShade":false,"color":"c","xml":"x"})");
  // The null widths are accepted, so the error comes from height alone. Such a rule can be written
  // but not read again.
  EXPECT_EQ(read_outcome<HorizontalRule>(json::to_json_text(rule)), "invalid type: null, expected f64");
}

}  // namespace
}  // namespace qmd::docx::drawing_image_records_test
