/*
 * Checks how a theme part in a package becomes a Theme, and how font references and scheme colour
 * names are then answered from it. The helpers wrap XML as a package entry, run read_theme_part on
 * it and hand back a Theme, so most tests compare plain values. One shared theme text feeds the
 * colour, font, language and run colour tests, and a change to it moves expectations in several
 * places. The later tests build themes in memory from default_theme() and look at fallback order:
 * the theme first, then the built-in defaults.
 */
#include "docx_read/theme_reader.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "opc/package_error.hpp"
#include "docx_read/theme_colors.hpp"
#include "support/xml_fixture.hpp"
#include "docx_model/document_settings_json.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "docx_model/theme_json.hpp"

namespace qmd::docx::theme_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

// Both arguments are taken by value and moved on; the bytes end up in a shared, immutable string
// that the entry co-owns, so nothing here depends on the caller's buffer.
PackageEntry entry(std::string name, std::string bytes) {
  return PackageEntry{std::move(name), std::make_shared<const std::string>(std::move(bytes))};
}

// Each call makes its own limits and budget, so what one read uses up cannot affect the next. The
// failure is recorded with EXPECT because ASSERT returns void and cannot stand in a function with
// a result; after a failure the caller gets an empty Theme{}, not the default theme. r.error() is
// evaluated just when the check fails.
Theme read_package_theme(std::vector<PackageEntry> entries,
                         std::optional<ThemeFontLanguages> languages = std::nullopt) {
  ParseLimits limits;
  ParseBudget budget(limits);
  auto r = read_theme_part(entries, budget, languages);
  EXPECT_TRUE(r.ok()) << package_error_display(r.error());
  return r.ok() ? std::move(r.value()) : Theme{};
}

// Stores the XML under the fixed part name that the reader looks for; tests of other names go
// through read_package_theme.
Theme read_theme_xml(std::string xml, std::optional<ThemeFontLanguages> languages = std::nullopt) {
  return read_package_theme({entry("word/theme/theme1.xml", std::move(xml))}, std::move(languages));
}

// Each slot holds a different form, so edits here must keep the odd ones: empty lastClr and val, a
// colour after white space, a scheme colour before an RGB one, and the undeclared prefix x.
// accent5, accent6 and the followed hyperlink colour are absent, so they come from the defaults.
// The major font has no latin element, and the minor font repeats both latin and the Hant script.
constexpr const char* kThemeXml = R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Facet">
  <a:themeElements>
    <a:clrScheme name="Facet">
      <a:dk1><a:sysClr val="windowText" lastClr=""/></a:dk1>
      <a:lt1><a:sysClr val="window" lastClr="FEFEFE"/></a:lt1>
      <a:dk2><a:srgbClr val="2c3c43"/></a:dk2>
      <a:lt2><a:srgbClr val=""/></a:lt2>
      <a:accent1> <a:srgbClr val="90C226"/></a:accent1>
      <a:accent2><a:schemeClr val="accent1"/><a:srgbClr val="123456"/></a:accent2>
      <a:accent3><a:sysClr val="WindowText"/></a:accent3>
      <a:accent4><a:sysClr val="highlight"/></a:accent4>
      <a:hlink><x:srgbClr val="6B9F25"/></a:hlink>
    </a:clrScheme>
    <a:fontScheme name="Facet">
      <a:majorFont><a:ea typeface="Yu Gothic"/><a:font script="Jpan" typeface="MS Gothic"/><a:font script="Hans" typeface=""/></a:majorFont>
      <a:minorFont>
        <a:latin typeface="Trebuchet MS"/><a:latin typeface="Second"/><a:ea typeface=""/><a:cs/>
        <a:font script="Hant" typeface="PMingLiU"/><a:font script="Arab" typeface="Arial"/>
        <a:font script="Hant" typeface="MingLiU"/><a:font script="Hebr" typeface="David"/>
      </a:minorFont>
    </a:fontScheme>
  </a:themeElements>
</a:theme>)";

// Unusable input counts as a missing part here, not as an error: the helper also expects r.ok()
// for each of these reads. The literal values at the top pin the defaults themselves, since
// comparing two default themes would not notice a changed default.
TEST(ThemePart, MissingOrUnusablePartGivesDefaultTheme) {
  const Theme defaults = default_theme();
  EXPECT_EQ(defaults.name, "Office Theme");
  EXPECT_EQ(defaults.color_scheme.dk1, "000000");
  EXPECT_EQ(defaults.color_scheme.accent1, "4472C4");
  EXPECT_EQ(defaults.color_scheme.fol_hlink, "954F72");
  EXPECT_EQ(defaults.font_scheme.major_font.latin, "Calibri Light");
  EXPECT_EQ(defaults.font_scheme.minor_font.latin, "Calibri");
  EXPECT_TRUE(defaults.color_map.empty());

  EXPECT_EQ(read_package_theme({}), defaults);
  EXPECT_EQ(read_theme_xml("   \n"), defaults);
  // The explicit length is needed because the const char* constructor would stop at the first NUL.
  // The 21 bytes are 19 of markup, the written NUL and the literal's own terminator.
  EXPECT_EQ(read_theme_xml(std::string("<a:theme name=\"x\"/>\0", 21)), defaults);
  // The markup is well formed, but the byte 0xFF never occurs in UTF-8, so the part is treated as
  // unusable.
  EXPECT_EQ(read_theme_xml("<a:theme name=\"\xff\"/>"), defaults);
  // Only the fixed name counts; another theme part is not looked at.
  EXPECT_EQ(read_package_theme({entry("word/theme/theme2.xml", kThemeXml)}), defaults);
}

TEST(ThemePart, FixedNameMatchesWithoutCaseAndMalformedPartFails) {
  EXPECT_EQ(read_package_theme({entry("Word/Theme/Theme1.XML", kThemeXml)}).name, "Facet");
  ParseLimits limits;
  ParseBudget budget(limits);
  // a:x is still open when a:theme closes. Such a part is an error, unlike the blank or
  // undecodable ones above, so read_theme_part is called directly: the helper would report the
  // expected failure as a test failure.
  const std::vector<PackageEntry> broken = {entry("word/theme/theme1.xml", "<a:theme><a:x></a:theme>")};
  EXPECT_FALSE(read_theme_part(broken, budget, std::nullopt).ok());
}

TEST(ThemePart, NameAndMissingElements) {
  EXPECT_EQ(read_theme_xml("<a:theme/>").name, "Office Theme");
  // An absent name takes the default, while a name that is present but empty is kept as empty.
  const Theme empty_name = read_theme_xml("<a:theme name=\"\"><a:themeElements/></a:theme>");
  EXPECT_EQ(empty_name.name, "");
  EXPECT_EQ(empty_name.color_scheme, default_color_scheme());
  EXPECT_EQ(empty_name.font_scheme.major_font, default_major_font());
  // A collection element that is present replaces the whole default.
  const Theme only_ea = read_theme_xml(
      "<theme><themeElements><fontScheme><majorFont><ea typeface=\"SimHei\"/></majorFont></fontScheme>"
      "</themeElements></theme>");
  // The braces are latin, ea, cs and the script fonts. latin is therefore empty here and does not
  // fall back to "Calibri Light", while the minor collection, which is absent, does take its
  // default.
  EXPECT_EQ(only_ea.font_scheme.major_font, (ThemeFonts{"", "SimHei", "", {}}));
  EXPECT_EQ(only_ea.font_scheme.minor_font, default_minor_font());
}

TEST(ThemePart, ColourSchemeForms) {
  const ThemeColorScheme s = read_theme_xml(kThemeXml).color_scheme;
  EXPECT_EQ(s.dk1, "000000");   // sysClr by its name when lastClr is empty
  EXPECT_EQ(s.lt1, "FEFEFE");   // lastClr wins
  EXPECT_EQ(s.dk2, "2c3c43");   // kept as written, case included
  EXPECT_EQ(s.lt2, "E7E6E6");   // empty srgbClr keeps the default
  EXPECT_EQ(s.accent1, "90C226");  // white space before the colour is skipped
  EXPECT_EQ(s.accent2, "ED7D31");  // a scheme colour first: default, the second form unused
  EXPECT_EQ(s.accent3, "A5A5A5");  // system colour names compare with case
  // The system colour highlight has no lastClr at all, so its value comes from its name. accent5
  // on the next line is not in the XML and shows the default.
  EXPECT_EQ(s.accent4, "0078D7");
  EXPECT_EQ(s.accent5, "5B9BD5");
  EXPECT_EQ(s.hlink, "6B9F25");    // any prefix names the form
}

TEST(ThemePart, FontCollections) {
  const Theme t = read_theme_xml(kThemeXml);
  const ThemeFonts& minor = t.font_scheme.minor_font;
  EXPECT_EQ(minor.latin, "Trebuchet MS");
  EXPECT_EQ(minor.ea, "");
  EXPECT_EQ(minor.cs, "");
  // Copying to a vector makes the comparison cover the order too. Repeats follow two rules: the
  // first latin element wins ("Second" is ignored), but the last Hant typeface wins while keeping
  // the position of the first.
  std::vector<std::pair<std::string, std::string>> fonts(minor.fonts.begin(), minor.fonts.end());
  EXPECT_EQ(fonts, (std::vector<std::pair<std::string, std::string>>{
                       {"Hant", "MingLiU"}, {"Arab", "Arial"}, {"Hebr", "David"}}));
  EXPECT_EQ(t.font_scheme.major_font.latin, "");
  // Two script fonts are written, Jpan and Hans; the one with the empty typeface is not stored.
  EXPECT_EQ(t.font_scheme.major_font.fonts.size(), 1u);
}

TEST(ThemePart, ScriptFontsFromLanguageSettings) {
  auto with = [](std::optional<std::string> ea, std::optional<std::string> bidi) {
    return read_theme_xml(kThemeXml, ThemeFontLanguages{std::move(ea), std::move(bidi)});
  };
  // A language tag is turned into a script and the script into a typeface of the same collection,
  // which fills an empty slot: zh-TW gives Hant and then "MingLiU", he-IL gives Hebr and then
  // "David".
  const Theme tw = with("zh-TW", "he-IL");
  EXPECT_EQ(tw.font_scheme.minor_font.ea, "MingLiU");
  EXPECT_EQ(tw.font_scheme.minor_font.cs, "David");
  EXPECT_EQ(tw.font_scheme.major_font.ea, "Yu Gothic");  // set by the part: never replaced
  EXPECT_EQ(with("ZH-HK", std::nullopt).font_scheme.minor_font.ea, "MingLiU");
  // The minor collection has no Hans font, so the slot stays empty instead of borrowing the Hant
  // one.
  EXPECT_EQ(with("zh-Hans-CN", std::nullopt).font_scheme.minor_font.ea, "");
  // One-letter tags name no script, so the result equals a read without any languages.
  EXPECT_EQ(with("j", "a").font_scheme.minor_font, read_theme_xml(kThemeXml).font_scheme.minor_font);

  EXPECT_EQ(east_asian_script_for_language("ja-JP"), "Jpan");
  EXPECT_EQ(east_asian_script_for_language("ko"), "Hang");
  EXPECT_EQ(east_asian_script_for_language("zh-hant"), "Hant");
  // A later subtag can decide: mo makes this Hant although cn comes first. The subtag must stand
  // apart, though, since "zhtw" below gives Hans.
  EXPECT_EQ(east_asian_script_for_language("zh-cn-mo"), "Hant");
  EXPECT_EQ(east_asian_script_for_language("zh-cn"), "Hans");
  EXPECT_EQ(east_asian_script_for_language("zhtw"), "Hans");
  EXPECT_EQ(east_asian_script_for_language("z"), std::nullopt);
  EXPECT_EQ(complex_script_for_language("AR-EG"), "Arab");
  EXPECT_EQ(complex_script_for_language("iw"), "Hebr");
  EXPECT_EQ(complex_script_for_language("th"), "Thai");
  EXPECT_EQ(complex_script_for_language("ne-NP"), "Deva");
  EXPECT_EQ(complex_script_for_language("fa"), std::nullopt);
}

TEST(ThemeFontsResolution, ReferencesBySetAndScript) {
  // One reference is resolved against no theme, the default theme and the custom theme. Without a
  // theme the answer depends just on the set: "Calibri Light" for major references, "Calibri" for
  // the rest.
  struct Case {
    const char* reference;
    const char* without_theme;
    const char* with_default;
    const char* with_custom;
  };
  Theme custom = default_theme();
  // The two collections have opposite gaps: major lacks latin and cs, minor lacks ea. This makes a
  // fallback visible, as "+mn-ea" finds no ea and yields "Minor Latin".
  custom.font_scheme.major_font = ThemeFonts{"", "Major EA", "", {}};
  custom.font_scheme.minor_font = ThemeFonts{"Minor Latin", "", "Minor CS", {}};
  // An empty reference does not consult the theme, so it stays "Calibri" even for the custom one.
  // An unfinished word such as "mino" still yields the latin font of its set, and a bare "cs"
  // reads the minor set and, like the long forms, keeps an empty answer.
  const Case cases[] = {
      {"", "Calibri", "Calibri", "Calibri"},
      {"+mj-lt", "Calibri Light", "Calibri Light", "Calibri Light"},  // empty latin falls back
      {"+mn-lt", "Calibri", "Calibri", "Minor Latin"},
      {"+mn-ea", "Calibri", "Calibri", "Minor Latin"},  // short form: empty ea gives latin
      {"minorEastAsia", "Calibri", "", ""},             // long form: the empty answer stands
      {"+mj-ea", "Calibri Light", "Calibri Light", "Major EA"},
      {"majorEastAsia", "Calibri Light", "", "Major EA"},
      {"++mj-cs", "Calibri Light", "Calibri Light", "Calibri Light"},
      {"minorBidi", "Calibri", "", "Minor CS"},
      {"MAJORHANSI", "Calibri Light", "Calibri Light", "Calibri Light"},
      {"majorHAnsi", "Calibri Light", "Calibri Light", "Calibri Light"},
      {"xy-ea", "Calibri", "Calibri", "Minor Latin"},
      {"major", "Calibri Light", "Calibri Light", "Calibri Light"},
      {"mino", "Calibri", "Calibri", "Minor Latin"},
      {"cs", "Calibri", "", "Minor CS"},
  };
  const Theme defaults = default_theme();
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_theme_font(nullptr, c.reference), c.without_theme) << c.reference;
    EXPECT_EQ(resolve_theme_font(&defaults, c.reference), c.with_default) << c.reference;
    EXPECT_EQ(resolve_theme_font(&custom, c.reference), c.with_custom) << c.reference;
  }
}

TEST(ThemeColours, SchemeLookup) {
  EXPECT_EQ(lookup_scheme_color(nullptr, "accent2"), "ED7D31");
  EXPECT_EQ(lookup_scheme_color(nullptr, "text2"), "44546A");
  // The default scheme knows text2 and background1 but not the short bg1, and a name it does not
  // know gives black.
  EXPECT_EQ(lookup_scheme_color(nullptr, "bg1"), "000000");
  EXPECT_EQ(lookup_scheme_color(nullptr, "nothing"), "000000");
  Theme t = default_theme();
  t.color_scheme.accent1 = "1A2B3C";
  EXPECT_EQ(lookup_scheme_color(&t, "accent1"), "1A2B3C");
  EXPECT_EQ(lookup_scheme_color(&t, "tx1"), "000000");
  // The map is keyed by the long name but also serves the short one: tx1 is looked up as text1,
  // which leads to accent1 and so to 1A2B3C.
  t.color_map.put("text1", "accent1");
  t.color_map.put("background1", "nothing");
  EXPECT_EQ(lookup_scheme_color(&t, "tx1"), "1A2B3C");
  EXPECT_EQ(lookup_scheme_color(&t, "bg1"), "000000");  // the default scheme does not know bg1
  // Changing lt1 separates the two sources: FFFFFF can now come just from the default scheme and
  // FAFAFA just from the theme.
  t.color_scheme.lt1 = "FAFAFA";
  // Mapped to no slot of the theme: the default scheme is asked for the name as given.
  EXPECT_EQ(lookup_scheme_color(&t, "background1"), "FFFFFF");
  EXPECT_EQ(lookup_scheme_color(&t, "lt1"), "FAFAFA");
}

TEST(ThemeColours, ChartColourResolution) {
  // A null resolved means that no colour is expected. The designated initializers below must
  // follow the declaration order of the ColorValue fields.
  struct Case {
    ColorValue color;
    const char* resolved;
  };
  // A shade scales towards black: 0x80 is 128 of 255, so FFFFFF becomes 808080. A tint of 00
  // leaves nothing of the colour and gives white. Modifiers that do not parse, exceed FF or are
  // negative are ignored. Luminance works with hue and saturation held: 4472C4 has lightness
  // 0.518, times 0.75 is 0.388, which is 2F5597. Huge factors end at white instead of overflowing.
  const Case cases[] = {
      {{.rgb = "ff0000"}, "#FF0000"},
      {{.rgb = "#00ff00"}, "#00FF00"},
      {{.rgb = "F00"}, nullptr},
      {{.rgb = ""}, nullptr},
      {{.rgb = "##00ff00"}, nullptr},
      {{.theme_color = "background1"}, "#FFFFFF"},
      {{.theme_color = "bg1"}, "#000000"},
      {{.auto_ = true}, nullptr},
      {{.rgb = "FFFFFF", .theme_shade = "80"}, "#808080"},
      {{.rgb = "123456", .theme_tint = "00"}, "#FFFFFF"},
      {{.rgb = "123456", .theme_tint = "zz", .theme_shade = "100"}, "#123456"},
      {{.rgb = "4472C4", .luminance_modulation = 0.75}, "#2F5597"},
      {{.rgb = "4472C4", .luminance_offset = 0.0}, "#4472C4"},
      {{.rgb = "4472C4", .luminance_modulation = -1.0}, "#4472C4"},
      {{.rgb = "808080", .saturation_modulation = 5.0}, "#808080"},
      {{.rgb = "4472C4", .luminance_modulation = 0.6, .luminance_offset = 0.4}, "#8FAADC"},
      {{.rgb = "000000", .luminance_modulation = 1e308, .luminance_offset = 1e308}, "#FFFFFF"},
  };
  for (const Case& c : cases) {
    const auto r = resolve_chart_color(c.color);
    // The null case needs its own branch, because comparing a string with a null char pointer is
    // undefined.
    if (c.resolved) EXPECT_EQ(r, c.resolved) << json::to_json_text(c.color);
    else EXPECT_EQ(r, std::nullopt) << json::to_json_text(c.color);
  }
  EXPECT_EQ(resolve_chart_color(std::nullopt), std::nullopt);
  // The limit is on the value, not on the number of digits: 0000FF is 255/255 = 1.0, while 100 is
  // 256 and is refused.
  EXPECT_EQ(parse_hex_fraction("0000FF"), 1.0);
  EXPECT_EQ(parse_hex_fraction("100"), std::nullopt);
  EXPECT_EQ(parse_hex_fraction(""), std::nullopt);
  EXPECT_EQ(parse_hex_fraction("8g"), std::nullopt);
}

TEST(ThemeColours, RunColourReadAgainstPackageTheme) {
  // The property readers keep the stated colour; resolving happens against the package theme.
  const Theme t = read_theme_xml(kThemeXml);
  // The lookup returns the theme's own spelling, lower case included; upper-casing and the leading
  // # belong to resolve_chart_color.
  EXPECT_EQ(lookup_scheme_color(&t, "dk2"), "2c3c43");
  EXPECT_EQ(lookup_scheme_color(&t, "text2"), "2c3c43");
  EXPECT_EQ(lookup_scheme_color(&t, "accent6"), "70AD47");
}

}  // namespace
}  // namespace qmd::docx::theme_test
