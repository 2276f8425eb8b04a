// The chart part reader over small chart XML fixtures: its value parsers and allowances, caches
// and labels, axes, plot groups and the chart space.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "docx_read/chart_elements.hpp"
#include "docx_read/chart_part_reader.hpp"
#include "support/xml_fixture.hpp"
#include "xml/xml_reader.hpp"

namespace qmd::docx::chart_reader_test {
namespace {

using qmd::testing::read_fixture;
using namespace qmd::xml;

// A gap in a value list is NaN, and NaN never equals itself, so comparing whole ChartNumbers lists
// below works only while that type's equality treats two gaps as the same. Single slots are tested
// with std::isnan instead of EXPECT_EQ for that reason.
constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

// The first element of the fragment, prefixes c and a bound.
const XmlElement& element(const std::string& xml) {
  // The result refers into the parsed tree rather than to a copy, so callers may take its address,
  // as the cache tests do with &element(...). The wrapper supplies the namespace bindings, which
  // is why the fragments carry no xmlns of their own.
  const XmlElement& holder = read_fixture(R"(<holder xmlns:c="urn:c" xmlns:a="urn:a">)" + xml + "</holder>");
  for (const XmlNode& n : holder.children)
    if (n.is_element()) return n.as_element();
  // ADD_FAILURE records the failure and carries on, since a function that returns a value cannot
  // use the ASSERT macros. The holder is returned just to give the caller a valid reference.
  ADD_FAILURE() << "no element in " << xml;
  return holder;
}

// Tests use this to build input past a cap, such as 5000 labels or 70 plot groups, without writing
// it out.
std::string repeated(const std::string& piece, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// The second argument lands inside c:chart just before the plot area. Titles and legends are
// passed there, while plot groups and axes go into the first argument.
std::optional<Chart> chart_of(const std::string& plot_area, const std::string& around = "") {
  return read_chart_part(element("<c:chartSpace><c:chart>" + around + "<c:plotArea>" + plot_area +
                                 "</c:plotArea></c:chart></c:chartSpace>"));
}

// --- Values and allowances ----------------------------------------------------------------------

TEST(ChartValues, NumberParserTakesDecimalAndPrefixedForms) {
  // Space is trimmed from both ends, the no-break space (bytes C2 A0) included; that literal is
  // split because \xA0 followed by 7 would be read as one longer hex escape. A plus may follow a
  // prefix (0X+1f is 31) but no sign may precede it. Sixteen F digits still fit in 64 bits,
  // seventeen digits starting with 1 do not. Underflow such as 1e-400 gives 0, whereas overflow
  // such as 1e400 gives no value.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {" 150 ", 150},  {"0x1F", 31},    {"0X+1f", 31},   {"0o17", 15},        {"0b101", 5},
      {"1e3", 1000},   {"-2.5", -2.5},  {"+.5", 0.5},    {"5.", 5},           {"1e-400", 0},
      {"\xC2\xA0" "7\n", 7},            {"0x", std::nullopt}, {"0b102", std::nullopt},
      {"0x1FFFFFFFFFFFFFFFF", std::nullopt}, {"0xFFFFFFFFFFFFFFFF", 18446744073709551615.0},
      {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e400", std::nullopt}, {"", std::nullopt},
      {".", std::nullopt},   {"1e", std::nullopt},  {"1,5", std::nullopt},   {"12pt", std::nullopt},
      {"-0x5", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_chart_number(text), expected) << text;
}

TEST(ChartValues, UnsignedParserTakesBareDigitsOnly) {
  // The limit is exactly 32 bits: 4294967295 passes and 4294967296, one more, is refused rather
  // than wrapped. Surrounding spaces and leading zeros are allowed, but even a plus sign is
  // refused, unlike in parse_chart_number.
  const std::pair<const char*, std::optional<uint32_t>> cases[] = {
      {"007", 7}, {" 5 ", 5}, {"4294967295", 4294967295u}, {"4294967296", std::nullopt},
      {"+5", std::nullopt}, {"5.0", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_chart_u32(text), expected) << text;
}

TEST(ChartValues, TextsValsAndPaletteColours) {
  // Text made up of nothing but spaces counts as absent, not as an empty string.
  EXPECT_EQ(trimmed_text("   "), std::nullopt);
  EXPECT_EQ(trimmed_text(" a b "), "a b");
  // The attribute's text comes back untrimmed, so any trimming is left to the parser that receives
  // it. A prefixed c:val is accepted just like a bare val.
  EXPECT_EQ(val_attribute(element(R"(<c:x val=" 1 "/>)")), " 1 ");
  EXPECT_EQ(val_attribute(element(R"(<c:x c:val="2"/>)")), "2");
  EXPECT_EQ(val_attribute(element(R"(<c:x other="2"/>)")), std::nullopt);
  EXPECT_EQ(default_series_color(0), "#4472C4");
  EXPECT_EQ(default_series_color(6), "#264478");
  EXPECT_EQ(default_series_color(7), "#9E480E");
  // The palette has eight colours and wraps, so position 8 gets the colour of position 0.
  EXPECT_EQ(default_series_color(8), "#4472C4");
  ChartAllowances a;
  // Spending more than is left must stop at 0. The counter is unsigned, so a plain subtraction
  // would wrap to a huge allowance and lift the bound altogether.
  a.spend_points(ChartAllowances::kPoints + 5);
  EXPECT_EQ(a.points, 0u);
}

// --- Caches, points, labels, text properties ----------------------------------------------------

std::string pt(const std::string& idx, const std::string& v) {
  // An empty idx leaves the attribute out instead of writing idx="", which makes the reader work
  // out the slot from the points before it.
  return "<c:pt" + (idx.empty() ? std::string() : " idx=\"" + idx + "\"") + "><c:v>" + v + "</c:v></c:pt>";
}

TEST(ChartCaches, NumberCachesLaySlotsByIndex) {
  struct Case {
    const char* name;
    std::string cache;
    ChartNumbers expected;
  };
  // Slots follow idx, not document order, and the holes between them become gaps. ptCount can only
  // shorten: with ptCount 3 and points at 0 and 3, the point at 3 is dropped and no gaps are added
  // for slots 1 and 2, leaving {1}. Without idx, an unreadable value uses up no slot, so 1, x, 3
  // gives {1, 3}. A negative idx is ignored and the point takes the next slot.
  const Case cases[] = {
      {"ptCount never lengthens", "<c:ptCount val=\"5\"/>" + pt("0", "1") + pt("3", "4"), {1, kGap, kGap, 4}},
      {"ptCount cuts", "<c:ptCount val=\"3\"/>" + pt("0", "1") + pt("3", "4"), {1}},
      {"out of order", pt("2", "3") + pt("0", "1"), {1, kGap, 3}},
      {"a repeated idx keeps the later", pt("1", "5") + pt("1", "6"), {kGap, 6}},
      {"no idx skips unreadable values", pt("", "1") + pt("", "x") + pt("", "3"), {1, 3}},
      {"value with spaces, idx with plus", pt("+1", " 7 "), {kGap, 7}},
      {"a negative idx takes the next", pt("0", "1") + pt("-1", "2"), {1, 2}},
      {"the top index does not wrap", pt("18446744073709551615", "1") + pt("", "2"), ChartNumbers(100000, kGap)},
      {"no points", "<c:ptCount val=\"4\"/>", {}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh allowance, because the reader spends from it and an earlier long list
    // would otherwise shorten a later one.
    ChartAllowances a;
    ChartNumbers got = read_number_cache(&element("<c:val><c:numRef><c:numCache>" + c.cache +
                                                  "</c:numCache></c:numRef></c:val>"), a);
    // The one case of full length is checked by its size and its two ends. The size check has to
    // be an ASSERT, since front() and back() are undefined on an empty list.
    if (c.expected.size() == 100000) {
      ASSERT_EQ(got.size(), 100000u) << c.name;
      // The top index and the one after it (which saturates there too) are past the list.
      EXPECT_TRUE(std::isnan(got.front()) && std::isnan(got.back())) << c.name;
    } else {
      EXPECT_EQ(got, c.expected) << c.name;
    }
  }
}

TEST(ChartCaches, AFarIndexIsBoundedAndSpendsTheAllowance) {
  ChartAllowances a;
  // Index 1000000 lies past the bound of 100000 slots. The point stretches the list up to the
  // bound but its value is not stored, so the last slot is a gap.
  const ChartNumbers got = read_number_cache(&element("<c:numLit>" + pt("0", "1") + pt("1000000", "2") + "</c:numLit>"), a);
  ASSERT_EQ(got.size(), 100000u);
  EXPECT_EQ(got[0], 1);
  EXPECT_TRUE(std::isnan(got[99999]));
  // The whole list costs 100000, one for each slot: 2 for the points read and 99998 for the slots
  // beyond that number. Charging for the points alone would let a tiny cache with a far index fill
  // a long list almost for free.
  EXPECT_EQ(a.points, ChartAllowances::kPoints - 2 - 99998);

  ChartAllowances spent;
  // With nothing left the reader returns an empty list; running out is not an error. With 3 left,
  // the first three of four points are kept and the allowance ends at exactly 0.
  spent.points = 0;
  EXPECT_TRUE(read_number_cache(&element("<c:numLit>" + pt("0", "1") + "</c:numLit>"), spent).empty());
  ChartAllowances small;
  small.points = 3;
  EXPECT_EQ(read_number_cache(&element("<c:numLit>" + pt("0", "1") + pt("1", "2") + pt("2", "3") + pt("3", "4") +
                                       "</c:numLit>"), small),
            (ChartNumbers{1, 2, 3}));
  EXPECT_EQ(small.points, 0u);
}

TEST(ChartCaches, TextPointsKeepEveryPointAndTheirIndexesSaturate) {
  ChartAllowances a;
  // Unlike a number cache, a text cache keeps a slot for whatever it meets: "x" stays as text and
  // a point with no value becomes an empty string, so later texts hold their positions. Each text
  // is trimmed, turning " 3 " into "3".
  const XmlElement& cache = element("<c:strCache>" + pt("", "1") + pt("", "x") + "<c:pt/>" + pt("", " 3 ") + "</c:strCache>");
  EXPECT_EQ(read_text_cache(cache, cache, a), (std::vector<std::string>{"1", "x", "", "3"}));
  // The second argument is both input and output: a point without idx takes its slot from it, and
  // it is then moved on for the following point. At the largest 64-bit value it stays put, because
  // wrapping to 0 would send the next point back to the first slot.
  uint64_t next = 18446744073709551615u;
  const auto point = read_text_point(element(pt("", "a")), next);
  EXPECT_EQ(point.index, 18446744073709551615u);
  EXPECT_EQ(next, 18446744073709551615u);
}

TEST(ChartLabels, PointLabelsAndSettings) {
  // The flat text joins everything without a break, giving ABC. The runs keep more: the field
  // appears by its type F instead of its stored text B, and the paragraph boundary becomes a
  // separate "\n" run.
  const auto label = read_point_label(element(R"(<c:dLbl><c:idx val="2"/><c:tx><c:rich>
      <a:p><a:r><a:t>A</a:t></a:r><a:fld id="x" type="F"><a:t>B</a:t></a:fld></a:p>
      <a:p><a:r><a:t>C</a:t></a:r></a:p></c:rich></c:tx><c:showVal val="1"/><c:dLblPos val=""/></c:dLbl>)"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->index, 2);
  EXPECT_EQ(label->text, "ABC");
  EXPECT_EQ(label->runs, (std::vector<ChartLabelRun>{ChartLabelRun::text("A"), ChartLabelRun::field("F"),
                                                     ChartLabelRun::text("\n"), ChartLabelRun::text("C")}));
  EXPECT_EQ(label->labels.show_value, true);
  // An empty position is kept as an empty string, which is distinct from an absent one.
  EXPECT_EQ(label->labels.position, "");

  // A label without idx is still kept, with no index. A single plain run adds nothing to the flat
  // text, so the runs are left unset.
  const auto plain = read_point_label(element(R"(<c:dLbl><c:tx><c:rich><a:p><a:r><a:t>A</a:t></a:r></a:p></c:rich></c:tx></c:dLbl>)"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->index, std::nullopt);
  EXPECT_EQ(plain->runs, std::nullopt);
  // An idx that is present but unreadable discards the whole label, whereas a missing one does
  // not. Data points follow the same rule.
  EXPECT_EQ(read_point_label(element(R"(<c:dLbl><c:idx val="two"/></c:dLbl>)")), std::nullopt);

  // The function takes the child list, not the element. The separator is not trimmed, because a
  // single space is a meaningful separator, but an empty element gives none. The flags accept 1, 0
  // and true, while "yes" leaves the setting unset rather than false. Font size is in hundredths
  // of a point, so 900 becomes 9.
  const ChartDataLabels settings = read_data_label_settings(element(R"(<c:dLbls><c:separator> </c:separator>
      <c:showCatName val="true"/><c:showPercent val="0"/><c:showSerName val="yes"/>
      <c:numFmt formatCode="0.0%" sourceLinked="0"/><c:txPr><a:p><a:pPr><a:defRPr sz="900"/></a:pPr></a:p></c:txPr></c:dLbls>)").children);
  EXPECT_EQ(settings.separator, " ");
  EXPECT_EQ(settings.show_category_name, true);
  EXPECT_EQ(settings.show_percent, false);
  EXPECT_EQ(settings.show_series_name, std::nullopt);
  EXPECT_EQ(settings.number_format, "0.0%");
  ASSERT_TRUE(settings.text);
  EXPECT_EQ(settings.text->size_pt, 9);
  EXPECT_EQ(read_data_label_settings(element("<c:dLbls><c:separator/></c:dLbls>").children).separator, std::nullopt);
}

TEST(ChartLabels, ManyLabelsAreCutAndCounted) {
  ChartAllowances a;
  // The labels are cut at 4096 but all 5000 are charged to the allowance. Settings that follow the
  // labels, here showVal, must still be read after the cut.
  const auto labels = read_data_labels(&element("<c:dLbls>" + repeated(R"(<c:dLbl><c:idx val="1"/></c:dLbl>)", 5000) +
                                                "<c:showVal val=\"1\"/></c:dLbls>"), a);
  ASSERT_TRUE(labels && labels->points);
  EXPECT_EQ(labels->points->size(), 4096u);
  EXPECT_EQ(labels->show_value, true);
  EXPECT_EQ(a.points, ChartAllowances::kPoints - 5000);
}

TEST(ChartTexts, TxTextsTextPropertiesAndLines) {
  EXPECT_EQ(read_tx_text(&element("<c:tx><c:strRef><c:strCache><c:pt idx=\"0\"><c:v>  Sales </c:v></c:pt></c:strCache></c:strRef></c:tx>")), "Sales");
  EXPECT_EQ(read_tx_text(&element("<c:tx><c:rich><a:p><a:r><a:t>Sa</a:t></a:r><a:r><a:t>les</a:t></a:r></a:p></c:rich></c:tx>")), "Sales");
  // An empty rich text and a blank value both count as no text, so the result is absent rather
  // than an empty string.
  EXPECT_EQ(read_tx_text(&element("<c:tx><c:rich><a:p/></c:rich><c:v> </c:v></c:tx>")), std::nullopt);

  struct Case {
    const char* xml;
    std::optional<ChartTextProperties> expected;
  };
  // Builds the expected value from a default object, so a case names just the properties it
  // expects and any other property the reader sets by mistake makes the comparison fail.
  auto props = [](auto&& set) { ChartTextProperties p; set(p); return p; };
  // Size and spacing are in hundredths of a point: 1100 gives 11 and -300 gives -3. A size of 0 or
  // below, "True" with a capital and spacing of 400001 are each ignored, and when no property
  // survives the result is absent instead of an empty object. A bad size on a:rPr does not stop
  // the italic on a:defRPr from being found.
  const Case cases[] = {
      {R"(<c:txPr><a:p><a:pPr><a:defRPr sz="1100" b="1" i="false" spc="-300"><a:latin typeface=" Arial "/></a:defRPr></a:pPr></a:p></c:txPr>)",
       props([](ChartTextProperties& p) { p.size_pt = 11; p.bold = true; p.italic = false; p.spacing_pt = -3; p.font = "Arial"; })},
      {R"(<c:txPr><a:rPr sz="0" b="True" spc="400001"/></c:txPr>)", std::nullopt},
      {R"(<c:txPr><a:rPr sz="-200"/><a:defRPr i="1"/></c:txPr>)", props([](ChartTextProperties& p) { p.italic = true; })},
      // The first solidFill under the properties wins, even inside the text outline.
      {R"(<c:txPr><a:defRPr><a:ln><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill></a:ln><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></a:defRPr></c:txPr>)",
       props([](ChartTextProperties& p) { p.color = "#00FF00"; })},
  };
  for (const Case& c : cases) EXPECT_EQ(read_text_properties(&element(c.xml)), c.expected) << c.xml;

  // A shape without a:ln has no line at all, while an empty a:ln gives a line with default fields.
  // Callers can therefore tell "not stated" from "stated without details".
  EXPECT_EQ(read_chart_line(&element(R"(<c:spPr><a:noFill/></c:spPr>)")), std::nullopt);
  EXPECT_EQ(read_chart_line(&element(R"(<c:spPr><a:ln/></c:spPr>)")), ChartLine{});
  // The no-fill flag and a colour can both be set, since one does not cancel the other. The
  // accent1 scheme colour resolves to the first palette colour with no theme given. The width
  // stays in the file's own units, 12700 to the point.
  EXPECT_EQ(read_chart_line(&element(R"(<c:spPr><a:ln w="9525"><a:noFill/><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:ln></c:spPr>)")),
            (ChartLine{true, "#4472C4", 9525}));
  // The search stays within the first c:spPr and takes the first solidFill at any depth, so the
  // outline's colour wins and the second c:spPr is never consulted.
  EXPECT_EQ(read_shape_fill_color(element(R"(<c:ser><c:spPr><a:noFill/><a:ln><a:solidFill><a:srgbClr val="112233"/></a:solidFill></a:ln></c:spPr><c:spPr><a:solidFill><a:srgbClr val="445566"/></a:solidFill></c:spPr></c:ser>)").children),
            "#112233");
}

TEST(ChartPoints, DataPointsTakeTheirOwnThenTheSeriesThenThePaletteColour) {
  const XmlElement& colored = element(R"(<c:dPt><c:idx val="3"/><c:explosion val="12"/><c:spPr><a:solidFill><a:srgbClr val="010203"/></a:solidFill></c:spPr></c:dPt>)");
  // The arguments after the element are the series' own colour, whether colours vary by point, and
  // the position of the series. The point's own fill beats all three.
  EXPECT_EQ(read_data_point(colored, std::nullopt, true, 0), (ChartPoint{3, 12, "#010203"}));
  const XmlElement& plain = element(R"(<c:dPt><c:idx val="3"/></c:dPt>)");
  EXPECT_EQ(read_data_point(plain, "#ABCDEF", true, 0), (ChartPoint{3, std::nullopt, "#ABCDEF"}));
  // With varying colours the palette is indexed by the point's idx, so 3 gives the fourth colour.
  // Without them it is indexed by the series position, so 1 gives the second colour whatever the
  // idx.
  EXPECT_EQ(read_data_point(plain, std::nullopt, true, 0), (ChartPoint{3, std::nullopt, "#FFC000"}));
  EXPECT_EQ(read_data_point(plain, std::nullopt, false, 1), (ChartPoint{3, std::nullopt, "#ED7D31"}));
  const XmlElement& no_index = element("<c:dPt/>");
  // Colours vary here, but there is no idx to look up, so the series position 2 picks the third
  // colour.
  EXPECT_EQ(read_data_point(no_index, std::nullopt, true, 2), (ChartPoint{std::nullopt, std::nullopt, "#A5A5A5"}));
  // As with labels, an idx that cannot be read drops the point, while a missing idx keeps it.
  EXPECT_EQ(read_data_point(element(R"(<c:dPt><c:idx val="abc"/></c:dPt>)"), std::nullopt, true, 0), std::nullopt);
}

// --- Axes ---------------------------------------------------------------------------------------

TEST(ChartAxes, AxisFieldsAndTheirLetterCaseRules) {
  // Position letters are turned into words, whereas tick marks, crossings and label positions keep
  // the file's spelling. Ids stay text and are not parsed. An unreadable number such as the minor
  // unit x is left unset without affecting its neighbours.
  const ChartAxis value = read_axis(element(R"(<c:valAx><c:axId val="7"/><c:scaling><c:orientation val="maxMin"/>
      <c:max val="100"/><c:min val="0"/><c:logBase val="10"/></c:scaling><c:delete val="1"/><c:axPos val="t"/>
      <c:majorGridlines><c:spPr><a:ln><a:noFill/></a:ln></c:spPr></c:majorGridlines><c:minorGridlines/>
      <c:title><c:tx><c:rich><a:p><a:r><a:t>Ye</a:t></a:r><a:r><a:t>ars</a:t></a:r></a:p></c:rich></c:tx></c:title>
      <c:numFmt formatCode="" sourceLinked="1"/><c:majorTickMark val="out"/><c:minorTickMark val=""/>
      <c:tickLblPos val="nextTo"/><c:crossAx val="9"/><c:crosses val="autoZero"/><c:crossesAt val="2.5"/>
      <c:crossBetween val="midCat"/><c:majorUnit val="10"/><c:minorUnit val="x"/></c:valAx>)"));
  EXPECT_EQ(value.axis_type, "value");
  EXPECT_EQ(value.id, "7");
  EXPECT_TRUE(value.reversed);
  EXPECT_EQ(value.min, 0);
  EXPECT_EQ(value.max, 100);
  EXPECT_EQ(value.logarithmic_base, 10);
  EXPECT_TRUE(value.hidden);
  EXPECT_EQ(value.position, "top");
  EXPECT_TRUE(value.major_gridlines && value.minor_gridlines);
  // Whether gridlines exist and how they are drawn are separate facts. The major ones are present
  // with a line marked as not filled; the minor ones are present with no line description.
  EXPECT_EQ(value.major_gridline_line, (ChartLine{true, std::nullopt, std::nullopt}));
  EXPECT_EQ(value.minor_gridline_line, std::nullopt);
  EXPECT_EQ(value.title, "Years");
  // An empty format code is kept as an empty string; a c:numFmt without the attribute gives no
  // format, as checked at the end of this test.
  EXPECT_EQ(value.number_format, "");
  EXPECT_EQ(value.major_tick_mark, "out");
  EXPECT_EQ(value.minor_tick_mark, "");
  EXPECT_EQ(value.tick_label_position, "nextTo");
  EXPECT_EQ(value.cross_axis_id, "9");
  EXPECT_EQ(value.crosses, "autoZero");
  EXPECT_EQ(value.crosses_at, 2.5);
  EXPECT_EQ(value.cross_between, "midCat");
  EXPECT_EQ(value.major_unit, 10);
  EXPECT_EQ(value.minor_unit, std::nullopt);
  // read_axis never sees the series, so it has no labels to give. They appear later on the chart's
  // category axis, taken from the series' categories.
  EXPECT_EQ(value.labels, std::nullopt);

  struct Case {
    const char* xml;
    const char* axis_type;
    std::optional<std::string> position, crosses, cross_between;
    bool reversed, hidden;
  };
  // Matching is exact in letter case and spelling: B, autozero, midcat and the full word bottom
  // are all refused. An axis is hidden only by delete="1", so "true" leaves it visible. An axis
  // element of unknown name is read as a value axis.
  const Case cases[] = {
      {R"(<c:catAx><c:axPos val="B"/><c:crosses val="autozero"/><c:crossBetween val="midcat"/><c:delete val="true"/>
          <c:scaling><c:orientation val="minMax"/></c:scaling></c:catAx>)",
       "category", std::nullopt, std::nullopt, std::nullopt, false, false},
      {R"(<c:dateAx><c:axPos val="bottom"/><c:crosses val="max"/><c:crossBetween val="between"/></c:dateAx>)",
       "date", std::nullopt, "max", "between", false, false},
      {R"(<c:serAx><c:axPos val="l"/></c:serAx>)", "series", "left", std::nullopt, std::nullopt, false, false},
      {R"(<c:otherAx><c:axPos val="r"/><c:delete val="1"/></c:otherAx>)", "value", "right", std::nullopt, std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    const ChartAxis axis = read_axis(element(c.xml));
    EXPECT_EQ(axis.axis_type, c.axis_type) << c.xml;
    EXPECT_EQ(axis.position, c.position) << c.xml;
    EXPECT_EQ(axis.crosses, c.crosses) << c.xml;
    EXPECT_EQ(axis.cross_between, c.cross_between) << c.xml;
    EXPECT_EQ(axis.reversed, c.reversed) << c.xml;
    EXPECT_EQ(axis.hidden, c.hidden) << c.xml;
  }
  EXPECT_EQ(read_axis(element(R"(<c:catAx><c:numFmt/></c:catAx>)")).number_format, std::nullopt);
  EXPECT_EQ(read_axis(element(R"(<c:catAx><c:title/></c:catAx>)")).title, std::nullopt);
}

// --- Plot groups and series ---------------------------------------------------------------------

std::string values_of(const std::vector<std::string>& values) {
  std::string out = "<c:val><c:numRef><c:f>Sheet1!$B$2</c:f><c:numCache><c:formatCode>General</c:formatCode>";
  // An empty string leaves its point out but still uses up its index, so {"1", "", "3"} writes
  // points 0 and 2 and the reader sees a gap at 1.
  for (size_t i = 0; i < values.size(); ++i)
    if (!values[i].empty()) out += pt(std::to_string(i), values[i]);
  return out + "</c:numCache></c:numRef></c:val>";
}

std::string series(const std::string& inside = "") { return "<c:ser>" + inside + values_of({"1", "2"}) + "</c:ser>"; }

TEST(ChartPlotGroups, KindsAndVaryingByPoint) {
  // The kind comes from the local element name with any 3D part dropped, so even an unbound prefix
  // x works, but BarChart with a capital does not. A bar chart is "bar" only when barDir says so,
  // and "column" otherwise.
  const std::pair<const char*, std::optional<std::string>> kinds[] = {
      {R"(<c:bar3DChart><c:barDir val="bar"/></c:bar3DChart>)", "bar"},
      {"<c:barChart/>", "column"},
      {R"(<c:barChart><c:barDir val="col"/></c:barChart>)", "column"},
      {"<c:line3DChart/>", "line"}, {"<c:ofPieChart/>", "ofPie"}, {"<c:surface3DChart/>", "surface"},
      {"<x:bubbleChart/>", "bubble"}, {"<c:stockChart/>", "stock"}, {"<c:layout/>", std::nullopt},
      {"<c:BarChart/>", std::nullopt},
  };
  for (const auto& [xml, kind] : kinds) EXPECT_EQ(plot_group_kind(element(xml)), kind) << xml;

  // Pie kinds vary by point unless told not to, even with no series. A bar chart needs both the
  // setting and a single series: with two, colours must tell the series apart, so the answer is
  // false.
  const std::pair<std::string, bool> varying[] = {
      {"<c:pieChart>" + series() + "</c:pieChart>", true},
      {"<c:pie3DChart><c:varyColors val=\"0\"/>" + series() + "</c:pie3DChart>", false},
      {"<c:doughnutChart><c:varyColors val=\"true\"/></c:doughnutChart>", true},
      {"<c:barChart><c:varyColors val=\"1\"/>" + series() + "</c:barChart>", true},
      {"<c:barChart><c:varyColors val=\"1\"/>" + series() + series() + "</c:barChart>", false},
      {"<c:lineChart>" + series() + "</c:lineChart>", false},
  };
  for (const auto& [xml, expected] : varying) EXPECT_EQ(varies_colors_by_point(element(xml)), expected) << xml;
}

TEST(ChartPlotGroups, GroupFieldsAndEnumerations) {
  ChartAllowances a;
  // The empty axis id is skipped without counting towards the cap, so 17 ids of "5" are cut to 16.
  // "Stacked" and "Filled" are refused for their capitals, and the overlap may be negative.
  const ChartPlotGroup group = read_plot_group(element(R"(<c:scatterChart><c:scatterStyle val="lineMarker"/>
      <c:varyColors val="0"/><c:grouping val="Stacked"/><c:axId val=""/>)" +
      repeated(R"(<c:axId val="5"/>)", 17) + R"(<c:overlap val="-20"/><c:gapWidth val="150"/>
      <c:hiLowLines/><c:marker val="1"/><c:wireframe val="x"/><c:radarStyle val="Filled"/>
      <c:sizeRepresents val="w"/><c:bubbleScale val="50"/><c:firstSliceAng val="90"/><c:holeSize val="40"/></c:scatterChart>)"), a);
  EXPECT_EQ(group.chart_type, "scatter");
  EXPECT_EQ(group.scatter_style, "lineMarker");
  EXPECT_FALSE(group.vary_colors);
  EXPECT_EQ(group.grouping, std::nullopt);
  EXPECT_EQ(group.axis_ids, std::vector<std::string>(16, "5"));
  EXPECT_EQ(group.overlap, -20);
  EXPECT_EQ(group.gap_width, 150);
  EXPECT_TRUE(group.hi_low_lines);
  EXPECT_FALSE(group.up_down_bars);
  EXPECT_EQ(group.marker, true);
  EXPECT_EQ(group.wireframe, std::nullopt);
  EXPECT_EQ(group.radar_style, std::nullopt);
  EXPECT_EQ(group.size_represents, "w");
  EXPECT_EQ(group.bubble_scale, 50);
  EXPECT_EQ(group.first_slice_angle, 90);
  EXPECT_EQ(group.hole_size, 40);
  EXPECT_FALSE(group.show_data_labels);
  EXPECT_EQ(group.data_labels, std::nullopt);

  // Labels are shown when the group or one of its series has a c:dLbls that is not deleted, so a
  // live one on a series outweighs a deleted one on the group. Only delete="1" counts as deleted;
  // "true" does not.
  const std::pair<std::string, bool> shown[] = {
      {R"(<c:barChart><c:dLbls><c:delete val="true"/></c:dLbls></c:barChart>)", true},
      {R"(<c:barChart><c:dLbls><c:delete val="1"/></c:dLbls></c:barChart>)", false},
      {R"(<c:barChart><c:dLbls><c:delete val="1"/></c:dLbls><c:ser><c:dLbls/></c:ser></c:barChart>)", true},
      {R"(<c:barChart><c:ser><c:dLbls><c:delete val="1"/></c:dLbls></c:ser></c:barChart>)", false},
  };
  for (const auto& [xml, expected] : shown) {
    ChartAllowances fresh;
    EXPECT_EQ(read_plot_group(element(xml), fresh).show_data_labels, expected) << xml;
  }
}

TEST(ChartPlotGroups, SeriesFields) {
  ChartAllowances a;
  // The first series fills nearly every field and mixes in unreadable values, an order of x and a
  // point idx of z, to show that each is dropped alone. The second uses c:yVal where the first
  // uses c:val. Colours in lower case come out in upper case.
  const ChartPlotGroup group = read_plot_group(element(R"(<c:lineChart><c:grouping val="standard"/><c:axId val="1"/>
      <c:ser><c:idx val="4"/><c:order val="x"/><c:tx><c:v>North</c:v></c:tx>
        <c:marker><c:symbol val=""/><c:size val="7"/><c:spPr><a:solidFill><a:srgbClr val="00ff00"/></a:solidFill></c:spPr></c:marker>
        <c:dPt><c:idx val="1"/></c:dPt><c:dPt/><c:dPt><c:idx val="z"/></c:dPt>
        <c:cat><c:strRef><c:f> Sheet1!$A$2:$A$3 </c:f><c:strCache><c:pt idx="1"><c:v>B</c:v></c:pt><c:pt idx="0"><c:v>A</c:v></c:pt></c:strCache></c:strRef></c:cat>
        <c:xVal><c:numLit><c:pt idx="0"><c:v>5</c:v></c:pt></c:numLit></c:xVal>
        <c:val><c:numRef><c:f>Sheet1!$B$2</c:f><c:numCache><c:formatCode>0.0</c:formatCode><c:pt idx="0"><c:v>1.5</c:v></c:pt></c:numCache></c:numRef></c:val>
        <c:smooth val="true"/><c:dLbls><c:showVal val="1"/></c:dLbls>
        <c:spPr><a:ln w="12700"><a:solidFill><a:srgbClr val="abcdef"/></a:solidFill></a:ln></c:spPr></c:ser>
      <c:ser><c:smooth val="1"/><c:yVal><c:numLit><c:pt><c:v>3</c:v></c:pt></c:numLit></c:yVal><c:bubbleSize><c:numLit><c:pt><c:v>2</c:v></c:pt></c:numLit></c:bubbleSize></c:ser>
      </c:lineChart>)"), a);
  ASSERT_EQ(group.series.size(), 2u);
  const ChartSeries& first = group.series[0];
  EXPECT_EQ(first.name, "North");
  EXPECT_EQ(first.index, 4);
  EXPECT_EQ(first.order, std::nullopt);
  EXPECT_EQ(first.marker, (ChartMarker{"", 7, "#00FF00"}));
  // The line's colour is the series' own colour: the first solidFill under its spPr.
  EXPECT_EQ(first.color, "#ABCDEF");
  // Three c:dPt elements give two points: the one with idx z is dropped and the one without idx is
  // kept. Both take the series' own colour, which here comes from its line.
  EXPECT_EQ(first.points, (std::vector<ChartPoint>{{1, std::nullopt, "#ABCDEF"}, {std::nullopt, std::nullopt, "#ABCDEF"}}));
  EXPECT_EQ(first.categories, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(first.category_formula, "Sheet1!$A$2:$A$3");
  EXPECT_EQ(first.x_values, (ChartNumbers{5}));
  EXPECT_EQ(first.values, (ChartNumbers{1.5}));
  EXPECT_EQ(first.value_formula, "Sheet1!$B$2");
  EXPECT_EQ(first.value_format, "0.0");
  // Axis ids and grouping are stated on the group and copied onto each series, so a series can be
  // used without its group.
  EXPECT_EQ(first.axis_ids, (std::vector<std::string>{"1"}));
  EXPECT_EQ(first.grouping, "standard");
  // Only smooth="1" is taken as true; "true" leaves the field unset, unlike the label flags.
  EXPECT_EQ(first.smooth, std::nullopt);
  ASSERT_TRUE(first.data_labels);
  EXPECT_EQ(first.data_labels->show_value, true);
  EXPECT_EQ(first.line, (ChartLine{false, "#ABCDEF", 12700}));

  const ChartSeries& second = group.series[1];
  EXPECT_EQ(second.values, (ChartNumbers{3}));
  EXPECT_EQ(second.bubble_sizes, (ChartNumbers{2}));
  EXPECT_EQ(second.smooth, true);
  // This series states no colour, so it takes the palette colour of its position, 1.
  EXPECT_EQ(second.color, "#ED7D31");
  EXPECT_TRUE(second.categories.empty());
  EXPECT_EQ(second.x_values, std::nullopt);
}

TEST(ChartPlotGroups, CategoriesComeFromTheFirstCacheFound) {
  struct Case {
    const char* name;
    std::string inside;
    std::vector<std::string> categories;
    std::optional<ChartNumbers> x_values;
  };
  // Categories come from c:cat even when c:xVal stands before it, and a string cache wins over a
  // number cache in the same element. The numbers of c:xVal are read separately in either case. A
  // missing index 2 is an empty text in one list and a gap in the other. In the multi-level case
  // ptCount 2 cuts Mar, and the second level is not used.
  const Case cases[] = {
      {"scatter x values give texts and numbers",
       R"(<c:xVal><c:numRef><c:numCache><c:pt idx="0"><c:v>5</c:v></c:pt><c:pt idx="1"><c:v>10</c:v></c:pt><c:pt idx="3"><c:v>15</c:v></c:pt></c:numCache></c:numRef></c:xVal>)",
       {"5", "10", "", "15"}, ChartNumbers{5, 10, kGap, 15}},
      {"cat before xVal",
       R"(<c:xVal><c:numLit><c:pt><c:v>5</c:v></c:pt></c:numLit></c:xVal><c:cat><c:numRef><c:numCache><c:pt><c:v> 7 </c:v></c:pt></c:numCache></c:numRef></c:cat>)",
       {"7"}, ChartNumbers{5}},
      {"string cache over number cache",
       R"(<c:cat><c:numLit><c:pt><c:v>1</c:v></c:pt></c:numLit><c:strLit><c:pt><c:v>s</c:v></c:pt></c:strLit></c:cat>)",
       {"s"}, std::nullopt},
      {"multi-level cache reads its first level",
       R"(<c:cat><c:multiLvlStrRef><c:multiLvlStrCache><c:ptCount val="2"/><c:lvl><c:pt idx="0"><c:v>Jan</c:v></c:pt><c:pt idx="1"><c:v>Feb</c:v></c:pt><c:pt idx="2"><c:v>Mar</c:v></c:pt></c:lvl><c:lvl><c:pt idx="0"><c:v>Q1</c:v></c:pt></c:lvl></c:multiLvlStrCache></c:multiLvlStrRef></c:cat>)",
       {"Jan", "Feb"}, std::nullopt},
      {"no cache", R"(<c:cat><c:strRef><c:f>A1</c:f></c:strRef></c:cat>)", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    ChartAllowances a;
    const ChartPlotGroup group = read_plot_group(element("<c:scatterChart><c:ser>" + c.inside + "</c:ser></c:scatterChart>"), a);
    ASSERT_EQ(group.series.size(), 1u) << c.name;
    EXPECT_EQ(group.series[0].categories, c.categories) << c.name;
    EXPECT_EQ(group.series[0].x_values, c.x_values) << c.name;
  }
}

TEST(ChartPlotGroups, TheSeriesAllowanceRunsOutAcrossGroups) {
  ChartAllowances a;
  // The three groups share one allowance and must be read in this order. The first takes 2, the
  // second gets the remaining 1, and the third gets none but still has its own fields read.
  a.series = 3;
  const ChartPlotGroup first = read_plot_group(element("<c:barChart>" + repeated(series(), 2) + "</c:barChart>"), a);
  const ChartPlotGroup second = read_plot_group(element("<c:lineChart>" + repeated(series(), 2) + "</c:lineChart>"), a);
  const ChartPlotGroup third = read_plot_group(element(R"(<c:areaChart><c:grouping val="stacked"/>)" + series() + "</c:areaChart>"), a);
  EXPECT_EQ(first.series.size(), 2u);
  EXPECT_EQ(second.series.size(), 1u);
  EXPECT_TRUE(third.series.empty());
  EXPECT_EQ(third.grouping, "stacked");
  EXPECT_EQ(a.series, 0u);
}

// --- Chart space --------------------------------------------------------------------------------

TEST(ChartSpace, KindGroupsAndPalettePerGroup) {
  // Axes and layout alone do not make a chart: without at least one recognised plot group there is
  // no result.
  EXPECT_EQ(chart_of(R"(<c:layout/><c:catAx/><c:valAx/>)"), std::nullopt);
  EXPECT_EQ(chart_of(""), std::nullopt);
  EXPECT_EQ(read_chart_part(element("<c:chartSpace/>")), std::nullopt);

  const auto combo = chart_of("<c:barChart>" + repeated(series(), 3) + "</c:barChart><c:lineChart>" +
                              repeated(series("<c:tx><c:v>L</c:v></c:tx><c:dPt><c:idx val=\"0\"/></c:dPt>"), 2) +
                              "</c:lineChart>");
  ASSERT_TRUE(combo);
  // The chart as a whole takes its type from the first group, even when groups of other kinds
  // follow.
  EXPECT_EQ(combo->chart_type, "column");
  ASSERT_EQ(combo->plot_groups.size(), 2u);
  std::vector<std::string> colors;
  for (const ChartSeries& s : combo->series) colors.push_back(s.color);
  // Palette positions restart in each group, so the two line series get the first two colours
  // again instead of continuing at the fourth. The chart's list joins the groups in order, which
  // puts the first line series at index 3.
  EXPECT_EQ(colors, (std::vector<std::string>{"#4472C4", "#ED7D31", "#A5A5A5", "#4472C4", "#ED7D31"}));
  // The chart's own list keeps name, categories, values and colour only.
  ASSERT_EQ(combo->series.size(), 5u);
  EXPECT_EQ(combo->series[3].name, "L");
  EXPECT_EQ(combo->series[3].points, std::nullopt);
  EXPECT_EQ(combo->series[3].axis_ids, std::nullopt);
  EXPECT_TRUE(combo->plot_groups[1].series[0].points);

  const auto nine = chart_of("<c:lineChart>" + repeated(series(), 9) + "</c:lineChart>");
  ASSERT_TRUE(nine);
  EXPECT_EQ(nine->series[8].color, "#4472C4");

  // The chart's own type has fewer values than a group's: ofPie becomes pie, while scatter, area,
  // surface and radar become line. The groups keep the exact kind. The c:layout placed first shows
  // that unrecognised elements are passed over when the type is chosen.
  const std::pair<const char*, const char*> folded[] = {
      {"<c:scatterChart/>", "line"}, {"<c:areaChart/>", "line"}, {"<c:surfaceChart/>", "line"},
      {"<c:ofPieChart/>", "pie"},    {"<c:doughnutChart/>", "doughnut"}, {"<c:radarChart/>", "line"},
  };
  for (const auto& [xml, kind] : folded) {
    const auto chart = chart_of(std::string("<c:layout/>") + xml);
    ASSERT_TRUE(chart) << xml;
    EXPECT_EQ(chart->chart_type, kind) << xml;
  }

  // Plot groups are capped at 64; the surplus is dropped and the chart is still returned.
  const auto seventy = chart_of(repeated("<c:lineChart/>", 70));
  ASSERT_TRUE(seventy);
  EXPECT_EQ(seventy->plot_groups.size(), 64u);
}

TEST(ChartSpace, VaryColoursAddsPointsForFiniteValues) {
  struct Case {
    const char* name;
    std::string inside;
    std::optional<std::vector<ChartPoint>> points;
  };
  const std::string gapped = values_of({"1", "", "3"});
  // Added points are coloured by their index, so the value at index 2 gets the third colour, and
  // the gap at index 1 gets no point. Points from c:dPt come first, and an index they already
  // cover is not added again. One without idx covers nothing, so 0 and 2 are both still added
  // after it. A series with its own colour is left without added points.
  const Case cases[] = {
      {"a point per finite value", gapped, std::vector<ChartPoint>{{0, std::nullopt, "#4472C4"}, {2, std::nullopt, "#A5A5A5"}}},
      {"an own colour adds none",
       R"(<c:spPr><a:solidFill><a:srgbClr val="102030"/></a:solidFill></c:spPr>)" + gapped, std::nullopt},
      {"a dPt keeps its place first",
       R"(<c:dPt><c:idx val="2"/></c:dPt>)" + gapped,
       std::vector<ChartPoint>{{2, std::nullopt, "#A5A5A5"}, {0, std::nullopt, "#4472C4"}}},
      {"a dPt without idx takes the series position's colour",
       "<c:dPt/>" + gapped,
       std::vector<ChartPoint>{{std::nullopt, std::nullopt, "#4472C4"}, {0, std::nullopt, "#4472C4"}, {2, std::nullopt, "#A5A5A5"}}},
  };
  for (const Case& c : cases) {
    const auto chart = chart_of("<c:pieChart><c:ser>" + c.inside + "</c:ser></c:pieChart>");
    ASSERT_TRUE(chart) << c.name;
    EXPECT_EQ(chart->plot_groups[0].series[0].points, c.points) << c.name;
  }
  // The group keeps its setting as written in the file, but two series rule out varying by point,
  // so no points are added.
  const auto clustered = chart_of("<c:barChart><c:varyColors val=\"1\"/>" + repeated("<c:ser>" + gapped + "</c:ser>", 2) + "</c:barChart>");
  ASSERT_TRUE(clustered);
  EXPECT_TRUE(clustered->plot_groups[0].vary_colors);
  EXPECT_EQ(clustered->plot_groups[0].series[0].points, std::nullopt);
}

TEST(ChartSpace, AxesTitleAndLegend) {
  const std::string cat_series = R"(<c:barChart><c:ser><c:cat><c:strLit><c:pt idx="0"><c:v>A</c:v></c:pt><c:pt idx="1"><c:v>B</c:v></c:pt></c:strLit></c:cat></c:ser></c:barChart>)";
  const auto both = chart_of(cat_series + R"(<c:dateAx><c:axId val="d"/></c:dateAx><c:valAx><c:axId val="v"/>
      <c:title><c:tx><c:rich><a:p><a:r><a:t>Amount</a:t></a:r></a:p></c:rich></c:tx></c:title></c:valAx><c:catAx><c:axId val="c"/></c:catAx>)");
  ASSERT_TRUE(both && both->axes && both->axis_list);
  // A c:catAx is preferred as the category axis even though a date axis comes first in the file.
  EXPECT_EQ(both->axes->category->id, "c");
  EXPECT_EQ(both->axes->category->labels, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(both->axes->value->id, "v");
  EXPECT_EQ(both->axis_list->size(), 3u);
  // Labels go on the chosen category axis alone; the full list holds the axes as read, without
  // labels.
  EXPECT_EQ((*both->axis_list)[0].labels, std::nullopt);
  // No chart title of its own: the first title anywhere, here the value axis's.
  EXPECT_EQ(both->title, "Amount");

  const auto date_only = chart_of(R"(<c:lineChart/><c:dateAx><c:axId val="d"/></c:dateAx>)");
  ASSERT_TRUE(date_only && date_only->axes);
  // With no c:catAx the date axis takes the category role. It has no labels here because the chart
  // has no series to supply categories.
  EXPECT_EQ(date_only->axes->category->axis_type, "date");
  EXPECT_EQ(date_only->axes->category->labels, std::nullopt);
  const auto value_only = chart_of(R"(<c:lineChart/><c:valAx/>)");
  ASSERT_TRUE(value_only && value_only->axes);
  // A lone value axis still gives the axes object, with the category left unset. When there are no
  // axes at all, the axes and the list are both absent rather than empty.
  EXPECT_EQ(value_only->axes->category, std::nullopt);
  const auto no_axes = chart_of("<c:pieChart/>");
  ASSERT_TRUE(no_axes);
  EXPECT_EQ(no_axes->axes, std::nullopt);
  EXPECT_EQ(no_axes->axis_list, std::nullopt);
  EXPECT_EQ(no_axes->legend, std::nullopt);
  EXPECT_EQ(no_axes->title, std::nullopt);
  const auto many = chart_of("<c:lineChart/>" + repeated("<c:valAx/>", 130));
  ASSERT_TRUE(many && many->axis_list);
  // The axis list is cut at 128 and the chart is kept.
  EXPECT_EQ(many->axis_list->size(), 128u);

  const auto titled = chart_of("<c:lineChart/>", R"(<c:title><c:tx><c:rich><a:p><a:r><a:t> Sales </a:t></a:r></a:p></c:rich></c:tx></c:title>)");
  ASSERT_TRUE(titled);
  EXPECT_EQ(titled->title, "Sales");

  struct Legend {
    const char* xml;
    std::optional<std::string> position;
    bool overlay;
  };
  // Position codes become words, and unknown or capitalised ones are left unset without losing the
  // legend. An overlay without a val counts as on, and "true" is accepted here, unlike for an
  // axis's delete. The mere presence of c:legend makes it visible, even when empty.
  const Legend legends[] = {
      {R"(<c:legendPos val="tr"/><c:overlay val="1"/>)", "topRight", true},
      {R"(<c:legendPos val="b"/><c:overlay val="true"/>)", "bottom", true},
      {R"(<c:legendPos val="ctr"/><c:overlay/>)", std::nullopt, true},
      {R"(<c:legendPos val="R"/><c:overlay val="false"/>)", std::nullopt, false},
      {R"(<c:overlay val="0"/>)", std::nullopt, false},
      {"", std::nullopt, false},
  };
  for (const Legend& l : legends) {
    const auto chart = chart_of("<c:lineChart/>", std::string("<c:legend>") + l.xml + "</c:legend>");
    ASSERT_TRUE(chart && chart->legend) << l.xml;
    EXPECT_EQ(chart->legend->position, l.position) << l.xml;
    EXPECT_EQ(chart->legend->overlay, l.overlay) << l.xml;
    EXPECT_TRUE(chart->legend->visible) << l.xml;
  }
}

// --- The chart parts of a package ---------------------------------------------------------------

opc::PackageEntry entry(std::string name, std::string bytes) {
  return opc::PackageEntry{std::move(name), std::make_shared<const std::string>(std::move(bytes))};
}

std::string chart_part(const std::string& name) {
  // The name becomes the chart's title, so a test can tell which part a result was read from.
  return R"(<c:chartSpace xmlns:c="urn:c" xmlns:a="urn:a"><c:chart><c:title><c:tx><c:rich><a:p><a:r><a:t>)" + name +
         R"(</a:t></a:r></a:p></c:rich></c:tx></c:title><c:plotArea><c:pieChart/></c:plotArea></c:chart></c:chartSpace>)";
}

std::vector<std::string> keys_of(const ChartEntries& charts) {
  // The entries are an ordered list of pairs, so this keeps the order in which the parts were read
  // and would show a repeated key.
  std::vector<std::string> out;
  for (const auto& [key, chart] : charts) out.push_back(key);
  return out;
}

TEST(ChartParts, EveryChartPartUnderItsTwoKeys) {
  // A leading slash is removed and the extension may be in capitals, but the folder must match in
  // case, so WORD/CHARTS is passed over. The _rels part holds valid chart XML and is still
  // skipped, so its place in the package decides. The malformed chart4 is dropped without
  // affecting the parts after it.
  const std::vector<opc::PackageEntry> entries = {
      entry("word/charts/chart1.xml", chart_part("one")),
      entry("WORD/CHARTS/CHART2.XML", chart_part("two")),
      entry("/word/charts/chart3.xml", chart_part("three")),
      entry("word/charts/_rels/chart1.xml.rels", chart_part("rels")),
      entry("word/charts/colors1.xml", R"(<cs:colorStyle xmlns:cs="urn:cs"/>)"),
      entry("word/charts/chart4.xml", "<c:chartSpace><unclosed>"),
      entry("word/charts/chart5.XML", chart_part("five")),
      entry("word/document.xml", chart_part("document")),
  };
  const ChartEntries charts = read_chart_parts(entries, opc::ParseLimits{});
  EXPECT_EQ(keys_of(charts), (std::vector<std::string>{"word/charts/chart1.xml", "charts/chart1.xml",
                                                       "word/charts/chart3.xml", "charts/chart3.xml",
                                                       "word/charts/chart5.XML", "charts/chart5.XML"}));
  ASSERT_EQ(charts.size(), 6u);
  // Both keys, the full path and the one relative to word/, carry equal charts, and the path field
  // is the full one under either key. No relationship id is set at this stage.
  EXPECT_EQ(charts[0].second, charts[1].second);
  EXPECT_EQ(charts[0].second.type, "chart");
  EXPECT_EQ(charts[0].second.path, "word/charts/chart1.xml");
  EXPECT_EQ(charts[0].second.r_id, std::nullopt);
  EXPECT_EQ(charts[0].second.title, "one");
  EXPECT_EQ(charts[2].second.path, "word/charts/chart3.xml");
  EXPECT_EQ(charts[2].second.title, "three");
}

uint64_t events_of(const std::string& part) {
  // A fresh budget starts its count at nothing, so after parsing it holds the events of this part
  // alone.
  opc::ParseLimits limits;
  xml::XmlBudget budget(limits);
  EXPECT_TRUE(xml::parse_xml_part(part, "p", budget).ok());
  return budget.xml_events;
}

// A chart part of exactly `wanted` XML events, padded with empty extension lists.
std::string chart_part_of_events(uint64_t wanted) {
  // There is no formula here for events per element; the loop adds one empty list at a time and
  // parses each candidate to count it. The variant with text in its last list reaches counts that
  // adding empty lists alone may step over. The bound on n ends the search if no length fits.
  for (size_t n = 0; n < 2 * wanted; ++n) {
    for (const char* last : {"", "<c:extLst>a</c:extLst>"}) {
      const std::string part = R"(<c:chartSpace xmlns:c="urn:c"><c:chart><c:plotArea><c:pieChart/></c:plotArea></c:chart>)" +
                               repeated("<c:extLst/>", n) + last + "</c:chartSpace>";
      if (events_of(part) == wanted) return part;
    }
  }
  ADD_FAILURE() << "no part of " << wanted << " events";
  return {};
}

TEST(ChartParts, ThePartsShareOneAllowanceOfEvents) {
  // The first part spends 600 of the 1000 events, leaving 400, so the second runs out partway and
  // yields no chart.
  const std::string part = chart_part_of_events(600);
  opc::ParseLimits limits;
  limits.xml_events = 1000;
  const std::vector<opc::PackageEntry> entries = {entry("word/charts/chart1.xml", part),
                                                  entry("word/charts/chart2.xml", part)};
  EXPECT_EQ(keys_of(read_chart_parts(entries, limits)),
            (std::vector<std::string>{"word/charts/chart1.xml", "charts/chart1.xml"}));
  // A failed part still spends what it read: the 400 events it parsed leave nothing for a third.
  std::vector<opc::PackageEntry> three = entries;
  // The third part is tiny and would give a chart if events were left. With a limit of 1200 the
  // first two fit exactly and it is again the one left out, so there are 4 entries, two for each
  // chart.
  three.push_back(entry("word/charts/chart3.xml", R"(<c:chartSpace xmlns:c="u"><c:plotArea><c:pieChart/></c:plotArea></c:chartSpace>)"));
  EXPECT_EQ(read_chart_parts(three, limits).size(), 2u);
  limits.xml_events = 1200;
  EXPECT_EQ(read_chart_parts(three, limits).size(), 4u);
}

TEST(ChartParts, GapSlotsAreBoundedOverThePackage) {
  // Each tiny part asks for 100000 slots; together they may fill only the package's allowance.
  const std::string part = R"(<c:chartSpace xmlns:c="u"><c:plotArea><c:lineChart><c:ser><c:val><c:numLit>)"
                           R"(<c:pt idx="99999"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser></c:lineChart></c:plotArea></c:chartSpace>)";
  std::vector<opc::PackageEntry> entries;
  // The number of parts that can fill all their 100000 slots before the package's allowance is
  // used up. Two more are added to go past that point.
  const size_t full = kPackageChartPoints / 100000;
  for (size_t i = 0; i < full + 2; ++i) entries.push_back(entry("word/charts/chart" + std::to_string(i) + ".xml", part));
  const ChartEntries charts = read_chart_parts(entries, opc::ParseLimits{});
  // Parts beyond the allowance still give a chart under both keys; only their values are missing.
  ASSERT_EQ(charts.size(), 2 * entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    // Each part adds two neighbouring entries, so part i is found at 2 * i.
    const ChartNumbers& values = charts[2 * i].second.series.at(0).values;
    EXPECT_EQ(values.size(), i < full ? 100000u : 0u) << i;
  }
}

}  // namespace
}  // namespace qmd::docx::chart_reader_test
