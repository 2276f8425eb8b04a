/*
 * Checks how DrawingML colour elements are read, first as colour values that keep theme names and
 * modifiers, then as final "#RRGGBB" texts. Small fragments are parsed and their children handed
 * to read_color or read_fill_color, and the result is compared as a whole. A test between the two
 * covers the percentage-to-hex conversion behind tint and shade at values far outside the normal
 * range.
 */
#include "docx_read/drawing_color.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "docx_read/theme_colors.hpp"
#include "support/color_values.hpp"
#include "support/xml_fixture.hpp"

namespace qmd::docx::drawing_color_test {
namespace {

using qmd::testing::read_fixture;
using namespace qmd::xml;
using qmd::testing::rgb;
using qmd::testing::scheme;

std::optional<ColorValue> color_of(const std::string& children) {
  // The reader gets the children, not the fill element itself, so it sees the colour elements as
  // siblings.
  return read_color(read_fixture("<a:solidFill xmlns:a=\"urn:a\">" + children + "</a:solidFill>").children);
}

// A kind without a usable val yields to the next one, so an srgbClr with no val lets the schemeClr
// count, while an empty val is taken as it is. Unknown, empty or differently cased scheme names
// become "dk1", but an unknown preset name gives no colour at all.
TEST(DrawingColor, ReadsTheKindsInTheirFixedOrderWithTheirModifiers) {
  struct Case {
    const char* children;
    std::optional<ColorValue> expected;
  };
  // Takes the colour by value and returns the changed copy, so that an expected value can be
  // written in one expression.
  auto with = [](ColorValue c, auto&& set) { set(c); return c; };
  // Tint and shade are parts of 255 written in hex: 40000 is 40%, 102 or "66"; 75000 is 191.25,
  // rounded to "BF"; 50000 is 127.5, rounded up to "80". 150000 gives 383, "17F", and -40000 gives
  // -102 as 64-bit two's complement. The other modifiers become fractions, so an alpha of 1000000
  // is 10, while 1000001 and a negative lumOff are dropped.
  const Case cases[] = {
      // The kind order, not the document order, decides.
      {R"(<a:schemeClr val="accent1"/><a:srgbClr val="FF0000"/>)", rgb("FF0000")},
      {R"(<a:srgbClr/><a:schemeClr val="bg1"/>)", scheme("background1")},
      {R"(<a:srgbClr val=""/>)", rgb("")},
      {R"(<a:srgbClr val="ff00zz"/>)", rgb("ff00zz")},
      {R"(<a:schemeClr val="phClr"/>)", scheme("dk1")},
      {R"(<a:schemeClr val=""/>)", scheme("dk1")},
      {R"(<a:schemeClr val="tx1"/>)", scheme("text1")},
      {R"(<a:schemeClr val="tx2"/>)", scheme("text2")},
      {R"(<a:schemeClr val="bg2"/>)", scheme("background2")},
      {R"(<a:schemeClr val="folHlink"/>)", scheme("folHlink")},
      {R"(<a:schemeClr val="Accent1"/>)", scheme("dk1")},
      {R"(<a:schemeClr val="accent2"><a:lumMod val="75000"/><a:lumOff val="25000"/></a:schemeClr>)",
       with(scheme("accent2"), [](ColorValue& c) { c.luminance_modulation = 0.75; c.luminance_offset = 0.25; })},
      {R"(<a:schemeClr val="tx1"><a:shade val="50000"/></a:schemeClr>)",
       with(scheme("text1"), [](ColorValue& c) { c.theme_shade = "80"; })},
      {R"(<a:srgbClr val="123456"><a:tint val="40000"/><a:shade val="75000"/></a:srgbClr>)",
       with(rgb("123456"), [](ColorValue& c) { c.theme_tint = "66"; c.theme_shade = "BF"; })},
      // Not limited to one byte, and never clamped.
      {R"(<a:srgbClr val="123456"><a:tint val="150000"/><a:shade val="0"/></a:srgbClr>)",
       with(rgb("123456"), [](ColorValue& c) { c.theme_tint = "17F"; c.theme_shade = "00"; })},
      {R"(<a:srgbClr val="123456"><a:tint val="-40000"/><a:shade val="100000"/></a:srgbClr>)",
       with(rgb("123456"), [](ColorValue& c) { c.theme_tint = "FFFFFFFFFFFFFF9A"; c.theme_shade = "FF"; })},
      // Only the first of a kind counts, usable or not.
      {R"(<a:srgbClr val="123456"><a:tint/><a:tint val="40000"/><a:satMod val="x"/></a:srgbClr>)", rgb("123456")},
      {R"(<a:srgbClr val="123456"><a:lumOff val="-10000"/><a:alpha val="1000001"/></a:srgbClr>)", rgb("123456")},
      {R"(<a:srgbClr val="123456"><a:alpha val="1000000"/><a:satMod val="120000"/><a:hueOff val="5"/></a:srgbClr>)",
       with(rgb("123456"), [](ColorValue& c) { c.alpha = 10; c.saturation_modulation = 1.2; })},
      {R"(<a:sysClr val="windowText"/>)", rgb("000000")},
      {R"(<a:sysClr val="window" lastClr="FFFFFF"><a:alpha val="50000"/></a:sysClr>)", rgb("FFFFFF")},
      {R"(<a:prstClr val="magenta"/>)", rgb("FF00FF")},
      {R"(<a:prstClr val="Red"/>)", std::nullopt},
      {R"(<a:prstClr val="orange"/>)", std::nullopt},
      {R"(<a:prstClr/>)", std::nullopt},
      // Only the exact "a:" prefix is DrawingML here.
      {R"(<srgbClr val="FF0000"/><x:schemeClr xmlns:x="urn:a" val="accent1"/>)", std::nullopt},
      {R"(<a:scrgbClr r="0" g="0" b="0"/><a:hslClr hue="0" sat="0" lum="0"/>)", std::nullopt},
      {"text only", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<ColorValue> got = color_of(c.children);
    EXPECT_EQ(got, c.expected) << c.children;
    // Checked only when a colour was read, since nullopt is a valid expected result.
    if (got) EXPECT_FALSE(got->auto_) << c.children;
  }
}

TEST(DrawingColor, TintAndShadeTextsSaturateInsteadOfOverflowing) {
  // The value is held at the limits of a signed 64-bit integer, where a plain conversion from
  // double would be undefined. NaN counts as zero, padded to two digits.
  EXPECT_EQ(drawing_percentage_byte_text(1e300), "7FFFFFFFFFFFFFFF");
  EXPECT_EQ(drawing_percentage_byte_text(-1e300), "8000000000000000");
  EXPECT_EQ(drawing_percentage_byte_text(std::nan("")), "00");
  EXPECT_EQ(drawing_percentage_byte_text(50000), "80");
}

TEST(DrawingColor, FillColorResolvesAgainstTheDefaultPalette) {
  auto fill = [](const std::string& children) {
    // The wrapper has another prefix here, which makes no difference because only its children are
    // passed on.
    return read_fill_color(read_fixture("<c:solidFill xmlns:a=\"urn:a\">" + children + "</c:solidFill>").children);
  };
  // The result is in upper case and must be a full six-digit colour: "F00" gives nothing here,
  // although read_color passes on even "ff00zz". A shade of 50% has the byte text "80", which
  // turns white into #808080.
  EXPECT_EQ(fill(R"(<a:srgbClr val="ff0000"/>)"), "#FF0000");
  EXPECT_EQ(fill(R"(<a:schemeClr val="accent2"/>)"), "#ED7D31");
  EXPECT_EQ(fill(R"(<a:schemeClr val="bg1"/>)"), "#FFFFFF");
  EXPECT_EQ(fill(R"(<a:schemeClr val="bg1"><a:shade val="50000"/></a:schemeClr>)"), "#808080");
  EXPECT_EQ(fill(R"(<a:srgbClr val="F00"/>)"), std::nullopt);
  EXPECT_EQ(fill(R"(<a:prstClr val="orange"/>)"), std::nullopt);
}

}  // namespace
}  // namespace qmd::docx::drawing_color_test
