/*
 * Checks the small value parsers for VML attributes and the walks that collect VML shapes. Most
 * tests are tables of input text and expected value, where an absent attribute is nullopt and is
 * kept apart from an empty one. The parsers take a style text apart and turn its pieces into
 * numbers, pixel lengths, fractions, colours and EMU. The walks come in two kinds, one going by
 * the literal prefix and one by the namespace declarations met on the way, and the limits on depth
 * and count are tested on trees built in memory.
 */
#include "docx_read/vml_values.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "support/xml_fixture.hpp"

namespace qmd::docx::vml_values_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

// Joins the entries in stored order, so a comparison covers the order of keys as well as their
// values. An empty style gives an empty text.
std::string style_text(const VmlStyle& style) {
  std::string out;
  for (const auto& [key, value] : style.items()) out += key + "=" + value + "|";
  return out;
}

TEST(VmlStyle, ParsesDeclarationsLastValueWinsFirstPositionKept) {
  struct Case {
    std::optional<std::string_view> text;
    const char* parsed;
  };
  // The first colon splits a piece, so "a:b:c" is key a with value "b:c". Keys are lower-cased and
  // values keep their case. A piece without a colon or with an empty key is dropped, but an empty
  // value is kept, as with k. Trimming also takes the no-break space and U+2003 and leaves inner
  // spaces alone. Names such as __proto__ are refused after lower-casing, hence also PROTOTYPE.
  const Case cases[] = {
      {std::nullopt, ""},
      {"", ""},
      {"Width:10pt; width : 20pt;;position:absolute", "width=20pt|position=absolute|"},
      {"margin-left:-3pt;Z-INDEX:-251658240;mso-position-horizontal:Center",
       "margin-left=-3pt|z-index=-251658240|mso-position-horizontal=Center|"},
      {"no colon; :empty key;k: ;  \u00a0key\u00a0 : \u2003v a l\u2003 ", "k=|key=v a l|"},
      {"a:b:c;font-family:\"Arial\"", "a=b:c|font-family=\"Arial\"|"},
      {"__proto__:1;PROTOTYPE:2;constructor:3;proto:4", "proto=4|"},
      {"a:1;", "a=1|"},
  };
  for (const auto& c : cases) EXPECT_EQ(style_text(parse_vml_style(c.text)), c.parsed) << c.text.value_or("(absent)");
  EXPECT_EQ(parse_vml_style("WIDTH:1px").find("width"), "1px");
  EXPECT_EQ(parse_vml_style("width:1px").find("WIDTH"), std::nullopt);  // lookups take lower-case keys
}

TEST(VmlStyle, BoundsKeysValuesPiecesAndText) {
  const std::string key128(128, 'k');
  const std::string key129(129, 'k');
  // The longest key kept has 128 bytes; a longer one is dropped whole and not cut, so one entry
  // remains.
  EXPECT_EQ(parse_vml_style(key128 + ":1;" + key129 + ":2").size(), 1u);

  // 600 declarations: only the first 512 pieces are looked at, declarations or not.
  std::string many;
  for (int i = 0; i < 600; ++i) many += "k" + std::to_string(i) + ":" + std::to_string(i) + ";";
  const VmlStyle first512 = parse_vml_style(many);
  EXPECT_EQ(first512.size(), 512u);
  EXPECT_EQ(first512.find("k511"), "511");
  EXPECT_EQ(first512.find("k512"), std::nullopt);
  // Empty pieces count too: a:1 comes after 600 of them and is never reached.
  EXPECT_EQ(parse_vml_style(std::string(600, ';') + "a:1").size(), 0u);

  // One 70000-byte value: the text is cut to 65536 bytes, then the value to 4096.
  const VmlStyle long_value = parse_vml_style("v:" + std::string(70000, 'x'));
  ASSERT_TRUE(long_value.find("v"));
  EXPECT_EQ(long_value.find("v")->size(), 4096u);
  // The key late starts past byte 65536, so it is gone before the text is split into declarations.
  const VmlStyle late_key = parse_vml_style("v:" + std::string(65540, 'x') + ";late:1");
  EXPECT_EQ(late_key.find("late"), std::nullopt);

  // A value cut inside a three-byte character keeps the whole characters before it.
  const std::string euros = std::string(4095, 'x') + "\u20ac";
  EXPECT_EQ(parse_vml_style("v:" + euros).find("v")->size(), 4095u);
}

TEST(VmlNumber, ReadsTheLeadingNumberLikeParseFloat) {
  struct Case {
    std::string_view text;
    std::optional<double> value;
  };
  // An exponent without digits is left off, so "1e" is 1, and text after the number is ignored. A
  // value too large for a double is refused, but one too small becomes 0. The literal "\xff" "1"
  // is in two pieces because a hex escape would otherwise take the 1 as another digit.
  const Case cases[] = {
      {" -.5e-3abc", -0.0005},
      {"1e", 1},
      {"1e+", 1},
      {"2E+2px", 200},
      {"+7.", 7},
      {"\u00a0\t 12.5pt", 12.5},
      {"32768f", 32768},
      {"0.5", 0.5},
      {"-.", std::nullopt},
      {"+.", std::nullopt},
      {".", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"--1", std::nullopt},
      {"e5", std::nullopt},
      {"1e999", std::nullopt},
      {"1e-999", 0},
      {"\xff" "1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(vml_number(c.text), c.value) << c.text;
  // Long inputs must not break the parser: 400 digits exceed the range of a double, a 40-digit
  // exponent exceeds any built-in integer, and 100000 zeros after the point shrink the value to 0.
  EXPECT_EQ(vml_number(std::string(400, '9')), std::nullopt);
  EXPECT_EQ(vml_number("1e" + std::string(40, '9')), std::nullopt);
  EXPECT_EQ(vml_number("0." + std::string(100000, '0') + "1"), 0.0);
}

TEST(VmlLength, ConvertsUnitsToPixels) {
  // points is the second argument of vml_length: when true, a number without a unit is in points,
  // otherwise in pixels. It also narrows the units, as "1pc" is refused with it.
  struct Case {
    std::optional<std::string_view> text;
    bool points;
    std::optional<double> px;
  };
  // The scale is 96 pixels or 72 points to the inch, so 12pt is 12 * 96 / 72 = 16. Units must be
  // lower case and directly after the number. A plus sign and an exponent are not accepted, which
  // is why "1e12" fails although 1000000000000px, exactly at the limit, passes.
  const Case cases[] = {
      {"12pt", false, 16},
      {"1in", false, 96},
      {"2.54cm", false, 96},
      {"25.4mm", false, 96},
      {"1pc", false, 16},
      {"10", false, 10},
      {"10px", true, 10},
      {"-5.5px", false, -5.5},
      {" 7px\u00a0", false, 7},
      {".5in", false, 48},
      {"1pc", true, std::nullopt},
      {"1 pt", false, std::nullopt},
      {"1\tpx", false, std::nullopt},
      {"+3pt", false, std::nullopt},
      {"1e2px", false, std::nullopt},
      {"5em", false, std::nullopt},
      {"5%", false, std::nullopt},
      {"5emu", false, std::nullopt},
      {"5PT", false, std::nullopt},
      {"5p", false, std::nullopt},
      {"pt", false, std::nullopt},
      {"1-2pt", false, std::nullopt},
      {"1.2.3pt", false, std::nullopt},
      {"-", false, std::nullopt},
      {"", false, std::nullopt},
      {"  ", false, std::nullopt},
      {std::nullopt, false, std::nullopt},
      {"1000000000000px", false, 1e12},
      {"1000000000001px", false, std::nullopt},
      {"1e12", false, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto px = vml_length(c.text, c.points);
    // Must come before the value check, which reads through both optionals.
    ASSERT_EQ(px.has_value(), c.px.has_value()) << c.text.value_or("(absent)");
    // Compares with a tolerance of a few units in the last place, since conversions such as 2.54cm
    // need not come out exact.
    if (px) EXPECT_DOUBLE_EQ(*px, *c.px) << c.text.value_or("(absent)");
  }
  EXPECT_DOUBLE_EQ(*vml_length("10", true), 10.0 * 96 / 72);
  EXPECT_EQ(vml_length(std::string(400, '9') + "px", false), std::nullopt);
  EXPECT_EQ(vml_length(std::string(400, '9') + "in", false), std::nullopt);
}

TEST(VmlDecimalAndFraction, ReadWholeTextsAndClampFractions) {
  struct Case {
    std::string_view text;
    std::optional<double> value;
  };
  // The whole text has to be a number here, so "1px" and "1e" fail where vml_number would read 1.
  // Blank text is 0, which gives an empty z-index a value.
  const Case decimals[] = {
      {"", 0},         {"  ", 0},          {" -251658240 ", -251658240}, {"+1.5e2", 150},
      {".5", 0.5},     {"5.", 5},          {"1e", std::nullopt},         {"+-1", std::nullopt},
      {"1px", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e400", std::nullopt},
  };
  for (const auto& c : decimals) EXPECT_EQ(vml_decimal(c.text), c.value) << c.text;

  struct FractionCase {
    std::optional<std::string_view> text;
    std::optional<double> value;
  };
  // With a trailing f in either case the number is divided by 65536, without it the number is the
  // fraction itself: 32768f is 0.5. Results are clamped to 0 to 1, so 1.5 gives 1 and -2 gives 0.
  // Blank text gives no value, unlike the decimal reader.
  const FractionCase fractions[] = {
      {"32768f", 0.5}, {"65536F", 1}, {" 0.25 ", 0.25}, {"1.5", 1},  {"-2", 0},
      {"f", std::nullopt}, {"", std::nullopt}, {std::nullopt, std::nullopt}, {"x", std::nullopt},
      {"6554f", 6554.0 / 65536},
  };
  for (const auto& c : fractions) EXPECT_EQ(vml_fraction(c.text), c.value) << c.text.value_or("(absent)");
}

TEST(VmlColor, AcceptsHexAndNamedColoursElseDefaultSilver) {
  struct Case {
    std::optional<std::string_view> text;
    const char* color;
  };
  // Names come back in lower case, but hex digits keep the case they had. Six digits may lack the
  // # and get one; three digits need it, so "abc" falls back to silver. Anything after the colour,
  // such as "[2]", makes the whole text unusable, and a name outside the accepted list, such as
  // orange, falls back as well.
  const Case cases[] = {
      {"Red", "red"},
      {" FUCHSIA ", "fuchsia"},
      {"silver", "silver"},
      {"ff0000", "#ff0000"},
      {"#FF0000", "#FF0000"},
      {" #aBc ", "#aBc"},
      {"abc", "#C0C0C0"},
      {"#red", "#C0C0C0"},
      {"##abc", "#C0C0C0"},
      {"#ff00", "#C0C0C0"},
      {"#gg0000", "#C0C0C0"},
      {"#ff0000 [2]", "#C0C0C0"},
      {"red [10]", "#C0C0C0"},
      {"fill darken(128)", "#C0C0C0"},
      {"orange", "#C0C0C0"},
      {"", "#C0C0C0"},
      {std::nullopt, "#C0C0C0"},
  };
  for (const auto& c : cases) EXPECT_EQ(vml_color(c.text), c.color) << c.text.value_or("(absent)");
}

TEST(VmlPixels, PixelRuleRoundsHalvesUpAndBoundsMagnitude) {
  EXPECT_EQ(vml_pixels_to_emu(400), 3810000.0);
  // Half an EMU shows the direction of rounding: 0.5 goes up to 1 and -0.5 goes up to 0, not away
  // from zero to -1.
  EXPECT_EQ(vml_pixels_to_emu(0.5 / 9525), 1.0);
  EXPECT_EQ(vml_pixels_to_emu(-0.5 / 9525), 0.0);
  // The limit of 1e12 applies to the result in EMU and is inclusive; past it, on either side of
  // zero, there is no value.
  EXPECT_EQ(vml_pixels_to_emu(1e12 / 9525), 1e12);
  EXPECT_EQ(vml_pixels_to_emu(2e12 / 9525), std::nullopt);
  EXPECT_EQ(vml_pixels_to_emu(-2e12 / 9525), std::nullopt);
  // EXPECT_EQ compares doubles exactly, so the order of division and multiplication in the
  // expected value matters.
  EXPECT_EQ(vml_style_width(parse_vml_style("width:100pt")), 100.0 / 72 * 96);
  EXPECT_EQ(vml_style_width(parse_vml_style("width:100")), 100.0);  // unitless is pixels here
  EXPECT_EQ(vml_style_width(parse_vml_style("height:100")), std::nullopt);
}

TEST(VmlText, CutsAtCharacterStarts) {
  EXPECT_EQ(cut_to_bytes("abc", 5), "abc");
  EXPECT_EQ(cut_to_bytes("abc", 2), "ab");
  // Byte 2 lies inside the euro sign, so the cut moves back to its first byte and leaves just the
  // "a".
  EXPECT_EQ(cut_to_bytes("a\u20ac", 2), "a");        // would split the euro sign
  EXPECT_EQ(cut_to_bytes("a\U0001F600", 4), "a");    // four-byte character
  EXPECT_EQ(cut_to_bytes("a\U0001F600", 5), "a\U0001F600");
  EXPECT_EQ(cut_to_bytes("\x80\x80\x80\x80\x80", 4), "\x80");  // not UTF-8: moves back at most 3
  // Just A to Z are changed; the bytes of a non-ASCII letter such as É pass through.
  EXPECT_EQ(ascii_lowercase("WaterMark\u00c9"), "watermark\u00c9");
}

// Gives each element as its name with prefix, then # and the id if there is one, so a failure
// shows which elements were found and in what order.
std::vector<std::string> names_of(const std::vector<const XmlElement*>& elements) {
  std::vector<std::string> out;
  for (const XmlElement* e : elements)
    out.push_back(std::string(e->name) + (e->attributes.find("id") ? "#" + std::string(*e->attributes.find("id")) : ""));
  return out;
}

TEST(VmlShapes, WalksInPreOrderByLiteralName) {
  const XmlElement& pict = read_fixture(
      R"(<w:pict xmlns:w="urn:w" xmlns:v="urn:schemas-microsoft-com:vml" xmlns:x="urn:schemas-microsoft-com:vml">)"
      R"(<v:group id="g"><v:shape id="1"><v:shape id="2"/></v:shape><v:rect id="3"/></v:group>)"
      R"(<x:shape id="other-prefix"/><v:oval id="4"/><v:roundrect id="5"/><v:line id="no"/><shape id="no"/></w:pict>)");
  // The group is entered but not listed, and v:line is no shape here. x:shape is missed although x
  // is bound to the VML namespace, because this walk compares the written name.
  EXPECT_EQ(names_of(collect_vml_shapes(pict)),
            (std::vector<std::string>{"v:shape#1", "v:shape#2", "v:rect#3", "v:oval#4", "v:roundrect#5"}));
  EXPECT_EQ(names_of(collect_v_shapes(pict)), (std::vector<std::string>{"v:shape#1", "v:shape#2"}));
  // The start element itself is looked at.
  const XmlElement& lone = read_fixture(R"(<v:shape xmlns:v="urn:v" id="self"/>)");
  EXPECT_EQ(names_of(collect_v_shapes(lone)), std::vector<std::string>{"v:shape#self"});
}

TEST(VmlShapes, StopsAtTheDepthAndCountLimits) {
  // Built in memory: the XML reader itself refuses trees deeper than 256.
  XmlTreeBuilder tree;
  // Level 0 is the root and levels 1 to 300 are nested shapes. The walk finds 256 of them, so it
  // goes down to level 256 and drops the rest without an error.
  for (int level = 0; level <= 300; ++level) {
    tree.open_element(level == 0 ? "root" : "v:shape");
    tree.end_attributes();
  }
  for (int level = 0; level <= 300; ++level) tree.close_element();
  const XmlDocument deep = tree.finish();
  EXPECT_EQ(collect_v_shapes(deep.root()).size(), 256u);

  // The builder is used again after finish() to make a second, separate document.
  tree.open_element("root");
  tree.end_attributes();
  for (int i = 0; i < 10005; ++i) {
    tree.open_element("v:shape");
    tree.end_attributes();
    tree.close_element();
  }
  tree.close_element();
  // The document needs a name of its own: wide and the collected pointers refer into it and are
  // used until the end of the test.
  const XmlDocument wide_tree = tree.finish();
  const XmlElement& wide = wide_tree.root();
  const auto capped = collect_vml_shapes(wide);
  ASSERT_EQ(capped.size(), 10000u);
  // Comparing addresses proves that the cap keeps the first 10000 siblings in document order.
  EXPECT_EQ(capped.back(), &wide.children[9999].as_element());
}

// Reduces the entries to their shapes so that both kinds of walk can be compared in the same
// notation; the scopes are checked separately.
std::vector<std::string> names_of(const std::vector<VmlShapeEntry>& entries) {
  std::vector<const XmlElement*> shapes;
  for (const auto& entry : entries) shapes.push_back(entry.shape);
  return names_of(shapes);
}

TEST(VmlShapes, NamespaceAwareWalkGoesByTheScopeInForce) {
  const XmlElement& root = read_fixture(
      R"(<root xmlns:v="urn:not-vml" xmlns:w="urn:w"><w:holder>)"
      R"(<v:rect id="literal-v"/>)"
      R"(<x:shape xmlns:x="urn:schemas-microsoft-com:vml" id="bound-x"/>)"
      R"(<rect xmlns="urn:schemas-microsoft-com:vml" id="default-ns"><line id="no"/><oval id="inner-default"/></rect>)"
      R"(<w:group xmlns:v="urn:elsewhere"><v:shape id="rebound-v"/></w:group>)"
      R"(<x:oval xmlns:x="urn:other" id="other-x"/><v:line id="not-a-shape"/></w:holder></root>)");
  const XmlElement& pict = *child_by_local_name(root.children, "holder");
  // The walk starts below the root: the root's binding of "v" is not seen there.
  EXPECT_EQ(names_of(collect_vml_shapes_in_scope(pict)),
            (std::vector<std::string>{"v:rect#literal-v", "x:shape#bound-x", "rect#default-ns", "oval#inner-default"}));
  // Starting at the root brings its binding of v to another namespace into force, so literal-v is
  // no longer found.
  EXPECT_EQ(names_of(collect_vml_shapes_in_scope(root)),
            (std::vector<std::string>{"x:shape#bound-x", "rect#default-ns", "oval#inner-default"}));
  const auto entries = collect_vml_shapes_in_scope(pict);
  ASSERT_EQ(entries.size(), 4u);
  // A scope records declarations met on the walk; the fallback for v is not among them. The empty
  // prefix below stands for the default namespace, which the nested oval inherits.
  EXPECT_EQ(entries[0].scope.lookup("v"), std::nullopt);
  EXPECT_EQ(entries[1].scope.lookup("x"), kVmlNamespace);
  EXPECT_EQ(entries[3].scope.lookup(""), kVmlNamespace);
}

TEST(VmlShapes, OfficeAttributesByPrefixAndScope) {
  const XmlElement& rect = read_fixture(
      R"(<v:rect xmlns:v="urn:schemas-microsoft-com:vml" xmlns:p="urn:schemas-microsoft-com:office:office")"
      R"( xmlns:q="urn:other" q:hr="q" p:hr="p" hrstd="plain" o:hrpct="500" q:hralign="right"/>)");
  const VmlNamespaceScope outside;
  // entered() gives a new scope with the declarations of rect added and leaves outside as it was,
  // so the cases can use both side by side.
  const VmlNamespaceScope inside = outside.entered(rect);
  struct Case {
    const VmlNamespaceScope* scope;
    const char* local;
    std::optional<std::string_view> value;
  };
  const Case cases[] = {
      {&inside, "hr", "p"},        // q is bound elsewhere; p to the office namespace
      {&outside, "hr", std::nullopt},
      {&inside, "hrstd", "plain"}, // without prefix: always found
      {&outside, "hrstd", "plain"},
      {&inside, "hrpct", "500"},   // "o" is not declared, so it stands for the office namespace
      {&inside, "hralign", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(office_attribute(rect.attributes, *c.scope, c.local), c.value) << c.local;

  const XmlElement& rebound = read_fixture(R"(<v:rect xmlns:v="urn:v" xmlns:o="urn:not-office" o:hr="t"/>)");
  // Once o is bound to another namespace, its default meaning no longer applies. Without that
  // scope, in the line below, the same attribute is found.
  EXPECT_EQ(office_attribute(rebound.attributes, VmlNamespaceScope().entered(rebound), "hr"), std::nullopt);
  EXPECT_EQ(office_attribute(rebound.attributes, VmlNamespaceScope(), "hr"), "t");
}

TEST(VmlShapes, WatermarkCandidates) {
  struct Case {
    const char* shape;
    bool candidate;
  };
  // The id, the type or the picture settings can each mark a watermark. gain and blacklevel count
  // without a prefix, and gain also with o, but not with x. Just the first imagedata is looked at,
  // so a gain on the second one changes nothing.
  const Case cases[] = {
      {R"(<v:shape xmlns:v="urn:v" id="PowerPlusWaterMarkObject1"/>)", true},
      {R"(<v:shape xmlns:v="urn:v" type="#_x0000_t136"/>)", true},
      {R"(<v:shape xmlns:v="urn:v" xmlns:o="urn:o"><v:imagedata o:gain="19661f"/></v:shape>)", true},
      {R"(<v:shape xmlns:v="urn:v"><v:imagedata gain="19661f"/></v:shape>)", true},
      {R"(<v:shape xmlns:v="urn:v"><v:imagedata blacklevel="22938f"/></v:shape>)", true},
      {R"(<v:shape xmlns:v="urn:v" xmlns:x="urn:x"><v:imagedata x:gain="1"/></v:shape>)", false},
      {R"(<v:shape xmlns:v="urn:v"><v:imagedata/><v:imagedata gain="1"/></v:shape>)", false},
      {R"(<v:shape xmlns:v="urn:v" id="shape1" type="#_x0000_t75"><v:imagedata/></v:shape>)", false},
      {R"(<v:shape xmlns:v="urn:v"/>)", false},
  };
  for (const auto& c : cases) {
    const XmlElement& shape = read_fixture(c.shape);
    // The id is lower-cased here because is_watermark_candidate takes it in that form; a missing
    // id is passed as an empty text.
    const std::string id = ascii_lowercase(attribute_by_name(shape, "id").value_or(""));
    EXPECT_EQ(is_watermark_candidate(shape, id), c.candidate) << c.shape;
  }
}

}  // namespace
}  // namespace qmd::docx::vml_values_test
