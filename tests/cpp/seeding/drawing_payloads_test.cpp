// Pictures, charts and shapes as flat display payloads: pixels, float, transform and border.
#include <gtest/gtest.h>

#include "json/content.hpp"
#include "json/value_writer.hpp"
#include "seeding/drawing_payloads.hpp"
#include "json_values.hpp"

namespace qmd::seeding::drawing_payloads_test {
namespace {

using json::Value;
using testing::parsed;

// The payload without the members every picture has, unless the case is about them.
std::string image_members(const char* picture, std::initializer_list<std::string_view> keys) {
  // Parses the picture text, seeds the whole payload, then copies over just the asked-for keys, so
  // a case can spell out a few members and leave the rest alone.
  const json::Object payload = seed_image_payload(parsed(picture));
  json::Object picked;
  for (std::string_view key : keys) {
    // A key the payload lacks is skipped instead of being written as null. That lets a case assert
    // absence: "{}" means that none of the asked-for members was made.
    if (const Value* v = payload.find(key)) picked.put(std::string(key), *v);
  }
  // The text lists its members in sorted order, whatever the order of `keys`, so expected texts
  // must be written sorted: "cropRight" comes before "cropTop" although it is asked for after it.
  return json::value_to_text(Value(std::move(picked)));
}

TEST(DrawingPayloads, SizesInPixels) {
  // An inch is 914400 EMU and 96 CSS pixels, so one pixel is 9525 EMU.
  EXPECT_EQ(emu_to_px(914400), 96.0);
  // The unfiltered payload, to pin the members a picture gets even when it says nothing of them:
  // "src" and "wrapType" as empty strings, no float, block display. The height is 457200 / 9525 =
  // 48, and pixel sizes are written as doubles, hence "48.0".
  EXPECT_EQ(json::value_to_text(Value(seed_image_payload(parsed("{\"size\":{\"width\":914400,\"height\":457200}}")))),
            "{\"cssFloat\":\"none\",\"displayMode\":\"block\",\"height\":48.0,\"src\":\"\",\"width\":96.0,\"wrapType\":\"\"}");
  // A value that is no picture object still gives the same defaults, with width and height left
  // out.
  EXPECT_EQ(json::value_to_text(Value(seed_image_payload(Value()))),
            "{\"cssFloat\":\"none\",\"displayMode\":\"block\",\"src\":\"\",\"wrapType\":\"\"}");
  // A zero size and a size given as a string both count as no size, so neither member is made.
  EXPECT_EQ(image_members("{\"size\":{\"width\":0,\"height\":\"5\"}}", {"width", "height"}), "{}");
  // A zero distance is a distance; a zero effect extent is none.
  EXPECT_EQ(image_members("{\"wrap\":{\"distT\":0,\"distB\":9525,\"distL\":\"1\"},\"padding\":{\"top\":0,\"left\":19050}}",
                          {"distTop", "distBottom", "distLeft", "effectExtentTop", "effectExtentLeft"}),
            "{\"distBottom\":1.0,\"distTop\":0.0,\"effectExtentLeft\":2.0}");
}

// For "square" and "tight" the picture floats to the side opposite its text: wrapText "right"
// leaves the text on the right and gives cssFloat "left". With "bothSides" the horizontal
// alignment decides instead, and a centred "through" picture stays a block. "behind" and "inFront"
// display as float but keep cssFloat "none", even when wrapText names a side. Type names match by
// exact case, so "Square" is copied to wrapType yet wraps nothing, and a type that is no string
// becomes "".
TEST(DrawingPayloads, WrapGivesFloatAndDisplayMode) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\"wrap\":{\"type\":\"square\",\"wrapText\":\"right\"}}",
       "{\"cssFloat\":\"left\",\"displayMode\":\"float\",\"wrapText\":\"right\",\"wrapType\":\"square\"}"},
      {"{\"wrap\":{\"type\":\"tight\",\"wrapText\":\"left\"}}",
       "{\"cssFloat\":\"right\",\"displayMode\":\"float\",\"wrapText\":\"left\",\"wrapType\":\"tight\"}"},
      {"{\"wrap\":{\"type\":\"square\",\"wrapText\":\"bothSides\"},\"position\":{\"horizontal\":{\"alignment\":\"right\"}}}",
       "{\"cssFloat\":\"right\",\"displayMode\":\"float\",\"wrapText\":\"bothSides\",\"wrapType\":\"square\"}"},
      {"{\"wrap\":{\"type\":\"through\"},\"position\":{\"horizontal\":{\"alignment\":\"center\"}}}",
       "{\"cssFloat\":\"none\",\"displayMode\":\"block\",\"wrapType\":\"through\"}"},
      {"{\"wrap\":{\"type\":\"behind\"}}", "{\"cssFloat\":\"none\",\"displayMode\":\"float\",\"wrapType\":\"behind\"}"},
      {"{\"wrap\":{\"type\":\"inFront\",\"wrapText\":\"right\"}}",
       "{\"cssFloat\":\"none\",\"displayMode\":\"float\",\"wrapText\":\"right\",\"wrapType\":\"inFront\"}"},
      {"{\"wrap\":{\"type\":\"topAndBottom\"}}",
       "{\"cssFloat\":\"none\",\"displayMode\":\"block\",\"wrapType\":\"topAndBottom\"}"},
      {"{\"wrap\":{\"type\":\"inline\"}}", "{\"cssFloat\":\"none\",\"displayMode\":\"inline\",\"wrapType\":\"inline\"}"},
      {"{\"wrap\":{\"type\":\"none\"}}", "{\"cssFloat\":\"none\",\"displayMode\":\"block\",\"wrapType\":\"none\"}"},
      {"{\"wrap\":{\"type\":\"Square\",\"wrapText\":\"right\"}}",
       "{\"cssFloat\":\"none\",\"displayMode\":\"block\",\"wrapText\":\"right\",\"wrapType\":\"Square\"}"},
      {"{\"wrap\":{\"type\":4}}", "{\"cssFloat\":\"none\",\"displayMode\":\"block\",\"wrapType\":\"\"}"},
  };
  for (const auto& [picture, payload] : cases) {
    // wrapText is asked for in each case, so its absence is checked as well: the "behind" picture
    // has none and its payload must not invent one.
    EXPECT_EQ(image_members(picture, {"cssFloat", "displayMode", "wrapType", "wrapText"}), payload) << picture;
  }
}

// The rotation comes before the flips in one CSS text, joined by a space. Flips go by truthiness
// (0 is off, "y" is on), while a rotation must be a number other than zero. Widths are EMU turned
// to pixels and rounded to hundredths: 12700 / 9525 = 1.333 gives 1.33. A border style is made
// only along with a width, so an outline with a colour and "dot" but no width gives the colour
// alone.
TEST(DrawingPayloads, TransformAndBorder) {
  // The tiny rotation 1e-7 must come out in plain decimals, not with an exponent. The width 47.625
  // is picked because 47.625 / 9525 is 0.005, just halfway between two hundredths.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"transform\":{\"rotation\":90,\"flipH\":true,\"flipV\":0}}", "{\"transform\":\"rotate(90deg) scaleX(-1)\"}"},
      {"{\"transform\":{\"rotation\":-45.5,\"flipV\":\"y\"}}", "{\"transform\":\"rotate(-45.5deg) scaleY(-1)\"}"},
      {"{\"transform\":{\"rotation\":1e-7}}", "{\"transform\":\"rotate(0.0000001deg)\"}"},
      {"{\"transform\":{\"rotation\":0}}", "{}"},
      {"{\"transform\":{\"rotation\":\"90\"}}", "{}"},
      {"{\"transform\":[1]}", "{}"},
      {"{\"outline\":{\"width\":12700}}", "{\"borderStyle\":\"solid\",\"borderWidth\":1.33}"},
      {"{\"outline\":{\"width\":-12700,\"style\":\"sysDash\"}}", "{\"borderStyle\":\"dashed\",\"borderWidth\":-1.33}"},
      {"{\"outline\":{\"width\":12700,\"style\":\"dot\"}}", "{\"borderStyle\":\"dotted\",\"borderWidth\":1.33}"},
      {"{\"outline\":{\"width\":12700,\"style\":\"lgDashDotDot\"}}", "{\"borderStyle\":\"dashed\",\"borderWidth\":1.33}"},
      {"{\"outline\":{\"width\":12700,\"style\":\"solid\"}}", "{\"borderStyle\":\"solid\",\"borderWidth\":1.33}"},
      // Halves of a hundredth go away from zero.
      {"{\"outline\":{\"width\":47.625}}", "{\"borderStyle\":\"solid\",\"borderWidth\":0.01}"},
      {"{\"outline\":{\"width\":-47.625}}", "{\"borderStyle\":\"solid\",\"borderWidth\":-0.01}"},
      {"{\"outline\":{\"color\":{\"rgb\":\"FF0000\"},\"style\":\"dot\"}}", "{\"borderColor\":\"#FF0000\"}"},
      {"{\"outline\":{\"width\":0,\"color\":{\"rgb\":\"#00FF00\"}}}", "{\"borderColor\":\"##00FF00\"}"},
      {"{\"outline\":\"thin\"}", "{}"},
  };
  for (const auto& [picture, payload] : cases) {
    EXPECT_EQ(image_members(picture, {"transform", "borderWidth", "borderColor", "borderStyle"}), payload) << picture;
  }
}

// Of an axis, "alignment" is renamed to "align" and "offset" is dropped, while "posOffset" stays
// in its source units: -9525 is not turned into -1 pixel. Crop values are copied as they are too,
// whole or fractional, and a null one is left out. "src" is there in each case, as "" when the
// picture has no string for it.
TEST(DrawingPayloads, PositionCropAndCopiedMembers) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\"position\":{\"horizontal\":{\"relativeTo\":\"column\",\"alignment\":\"left\",\"offset\":5}}}",
       "{\"position\":{\"horizontal\":{\"align\":\"left\",\"relativeTo\":\"column\"}},\"src\":\"\"}"},
      {"{\"position\":null}", "{\"position\":{},\"src\":\"\"}"},
      {"{\"position\":{\"horizontal\":null,\"vertical\":{\"posOffset\":-9525},\"relativeHeight\":251659264}}",
       "{\"position\":{\"horizontal\":{},\"relativeHeight\":251659264,\"vertical\":{\"posOffset\":-9525}},\"src\":\"\"}"},
      {"{\"crop\":{\"top\":1000,\"right\":0.5,\"left\":null}}", "{\"cropRight\":0.5,\"cropTop\":1000,\"src\":\"\"}"},
      // Copied members keep whatever they hold, less their null members.
      {"{\"src\":\"media/image1.png\",\"alt\":{\"a\":null,\"b\":[null]},\"rId\":\"rId4\",\"opacity\":0.5,"
       "\"layoutInCell\":true,\"allowOverlap\":false,\"hlinkHref\":\"https://example.com\",\"shapeType\":\"rect\"}",
       "{\"allowOverlap\":false,\"alt\":{\"b\":[null]},\"hlinkHref\":\"https://example.com\",\"layoutInCell\":true,"
       "\"opacity\":0.5,\"rId\":\"rId4\",\"shapeType\":\"rect\",\"src\":\"media/image1.png\"}"},
      {"{\"src\":7}", "{\"src\":\"\"}"},
  };
  for (const auto& [picture, payload] : cases) {
    EXPECT_EQ(image_members(picture, {"position", "cropTop", "cropRight", "cropBottom", "cropLeft", "src", "alt",
                                      "rId", "opacity", "layoutInCell", "allowOverlap", "hlinkHref", "shapeType"}),
              payload)
        << picture;
  }
  // Called on its own, the axis function keeps its three members as nulls, even for a value that
  // is no object. Inside a picture's payload those nulls are gone, which is why a null
  // "horizontal" shows as {} in the cases above.
  EXPECT_EQ(json::value_to_text(position_axis_payload(Value(3))), "{\"align\":null,\"posOffset\":null,\"relativeTo\":null}");
}

// A chart falls back to 320 by 220 pixels, each side on its own: width 0 gives 320 while height
// 1828800 / 9525 gives 192. The source object travels along as JSON text held in a string, hence
// the doubled escapes.
TEST(DrawingPayloads, ChartsAndShapes) {
  // With an empty table no field order is known, so the chart texts come out with sorted keys.
  const FormattingKeyTable none;
  const std::pair<const char*, const char*> cases[] = {
      {"{\"chartType\":\"bar\",\"title\":\"Sales\",\"rId\":\"rId9\",\"path\":\"word/charts/chart1.xml\"}",
       "{\"chartJson\":\"{\\\"chartType\\\":\\\"bar\\\",\\\"path\\\":\\\"word/charts/chart1.xml\\\",\\\"rId\\\":"
       "\\\"rId9\\\",\\\"title\\\":\\\"Sales\\\"}\",\"chartType\":\"bar\",\"height\":220.0,\"path\":"
       "\"word/charts/chart1.xml\",\"rId\":\"rId9\",\"title\":\"Sales\",\"width\":320.0}"},
      {"{\"size\":{\"width\":0,\"height\":1828800}}",
       "{\"chartJson\":\"{\\\"size\\\":{\\\"height\\\":1828800,\\\"width\\\":0}}\",\"height\":192.0,\"width\":320.0}"},
      {"7", "{\"chartJson\":\"7\",\"height\":220.0,\"width\":320.0}"},
  };
  for (const auto& [chart, payload] : cases) {
    EXPECT_EQ(json::value_to_text(Value(seed_chart_payload(parsed(chart), none))), payload) << chart;
  }
  // The table maps an item's sorted text to its text in source order. This shape sorts to the key
  // held here, so the payload carries the text with "w" first.
  const FormattingKeyTable table{{"{\"geometry\":\"rect\",\"w\":1}", "{\"w\":1,\"geometry\":\"rect\"}"}};
  EXPECT_EQ(json::value_to_text(Value(seed_shape_payload(parsed("{\"w\":1,\"geometry\":\"rect\"}"), table))),
            "{\"shapeJson\":\"{\\\"w\\\":1,\\\"geometry\\\":\\\"rect\\\"}\"}");
  // With "w" at 2.5 the sorted text is not in the table, and that sorted text itself is used.
  EXPECT_EQ(json::value_to_text(Value(seed_shape_payload(parsed("{\"w\":2.5,\"geometry\":\"rect\"}"), table))),
            "{\"shapeJson\":\"{\\\"geometry\\\":\\\"rect\\\",\\\"w\\\":2.5}\"}");
}

TEST(DrawingPayloads, DrawingMarksAreTrackedChangesAndHiddenOnly) {
  // Seven marks go in and three stay. They keep their order and their attributes, such as the
  // author of the deletion.
  const SeededMarks marks{{"bold", {}},      {"deletion", {{"author", "A"}}}, {"hyperlink", {}},
                          {"hidden", {}},    {"comment", {{"id", "1"}}},       {"insertion", {}},
                          {"footnoteRef", {}}};
  EXPECT_EQ(drawing_marks(marks),
            (SeededMarks{{"deletion", {{"author", "A"}}}, {"hidden", {}}, {"insertion", {}}}));
}

}  // namespace
}  // namespace qmd::seeding::drawing_payloads_test
