// Byte-exact output of the property writers, one table of records and texts per writer.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "docx_write/paragraph_properties_writer.hpp"
#include "docx_write/property_element_pieces.hpp"
#include "docx_write/run_properties_writer.hpp"
#include "docx_write/section_properties_writer.hpp"
#include "docx_write/table_properties_writer.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::property_writers_test {

using qmd::testing::made;
using qmd::testing::MadeCase;

namespace {

// Stands for a bad number in the rows below. Rounded fields such as w:position, w:tblW, w:space
// and w:footer turn it into "0", while grid_span drops its element instead, because the value has
// to pass a test before it is written.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Pairs a finished record with its text, for the section and paragraph-input tables. MadeCase
// differs in that its first member is a function that fills in a record, so those loops call
// c.record() where the loops over Case read c.record.
template <class Record>
struct Case {
  Record record;
  std::string expected;
};

// Wraps the record in an optional because that is what the writer takes. The empty optional is a
// separate case, checked on its own at the top of the test.
std::string run(const TextFormatting& f) { return write_run_properties(std::optional<TextFormatting>(f)); }

// Fractions show how numbers are rounded: ties go upwards, so 21.5 gives 22 but -2.5 gives -2, and
// 99.5 gives 100. A kerning of -0.4 comes out as "0", not "-0", and 1e21 keeps its exponent form
// "1e+21".
TEST(RunPropertiesWriter, Goldens) {
  EXPECT_EQ(write_run_properties(std::optional<TextFormatting>()), "");
  // Static storage matters here: the row lambdas capture nothing, so they could not use ordinary
  // locals of the test body. The same holds for the shading below.
  static const ColorValue red{.rgb = "FF0000"};
  static const ShadingProperties fill{.fill = ColorValue{.rgb = "00FF00"}};
  const MadeCase<TextFormatting> cases[] = {
      {[](TextFormatting&) {}, ""},
      {[](TextFormatting& r) {
        // Both members are set, yet neither has an element in the output, and w:rPr itself is left
        // out when it would have no children.
        r.language = RunLanguage{.latin = "en-US"};
        r.modern_effects = TextModernEffects{};
      }, ""},
      {[](TextFormatting& r) { r.bold = true; }, "<w:rPr><w:b/></w:rPr>"},
      {[](TextFormatting& r) { r.bold = false; }, R"(<w:rPr><w:b w:val="0"/></w:rPr>)"},
      {[](TextFormatting& r) { r.font_size = 21.5; }, R"(<w:rPr><w:sz w:val="22"/></w:rPr>)"},
      {[](TextFormatting& r) { r.font_size = -2.5; }, R"(<w:rPr><w:sz w:val="-2"/></w:rPr>)"},
      {[](TextFormatting& r) { r.font_family = FontFamily{.ascii = "", .h_ansi = "", .hint = ""}; }, ""},
      {[](TextFormatting& r) {
        // One non-empty name is enough to open w:rFonts. In the row above each name is an empty
        // string, which counts as absent, so the element disappears altogether.
        r.font_family = FontFamily{.hint = "eastAsia"};
      }, R"(<w:rPr><w:rFonts w:hint="eastAsia"/></w:rPr>)"},
      {[](TextFormatting& r) {
        // The auto flag beats the rgb value for w:color: FF0000 is set but "auto" is written.
        // Underline and shading treat the flag differently, as their rows further down show.
        r.color = ColorValue{.rgb = "FF0000", .auto_ = true};
      }, R"(<w:rPr><w:color w:val="auto"/></w:rPr>)"},
      {[](TextFormatting& r) {
        // A theme colour without rgb or auto gives an element with no w:val. The next rows show
        // that rgb text is copied as it stands, "#" and letter case included, and that an empty
        // rgb with an alpha writes nothing.
        r.color = ColorValue{.theme_color = "accent1"};
      }, R"(<w:rPr><w:color w:themeColor="accent1"/></w:rPr>)"},
      {[](TextFormatting& r) { r.color = ColorValue{.rgb = "#ff00aa", .theme_shade = "BF"}; },
       R"(<w:rPr><w:color w:val="#ff00aa" w:themeShade="BF"/></w:rPr>)"},
      {[](TextFormatting& r) { r.color = ColorValue{.rgb = "", .alpha = 50}; }, ""},
      {[](TextFormatting& r) { r.highlight = "yellow"; }, R"(<w:rPr><w:highlight w:val="yellow"/></w:rPr>)"},
      {[](TextFormatting& r) { r.highlight = "Yellow"; }, ""},
      {[](TextFormatting& r) { r.highlight = "none"; }, ""},
      {[](TextFormatting& r) {
        // A highlight of six hexadecimal digits is no named colour, so it becomes a w:shd fill
        // with a clear pattern. One leading "#" is stripped and the letter case stays: "#a1B2c3"
        // fills with "a1B2c3". Named highlights are matched by exact case, so "Yellow" is dropped,
        // as is "none".
        r.highlight = "#a1B2c3";
      }, R"(<w:rPr><w:shd w:val="clear" w:color="auto" w:fill="a1B2c3"/></w:rPr>)"},
      {[](TextFormatting& r) {
        // The "#" is optional, so this gives the same text as the row above. Two of them, or a
        // letter beyond f as in "a1B2cg", make the value neither a name nor a colour, and nothing
        // is written.
        r.highlight = "a1B2c3";
      }, R"(<w:rPr><w:shd w:val="clear" w:color="auto" w:fill="a1B2c3"/></w:rPr>)"},
      {[](TextFormatting& r) { r.highlight = "##a1B2c3"; }, ""},
      {[](TextFormatting& r) { r.highlight = "a1B2cg"; }, ""},
      // With shading present the hexadecimal highlight gives way to it, in the shading's place.
      {[](TextFormatting& r) { r.underline = UnderlineValue{"single"}; r.highlight = "#a1B2c3"; r.shading = fill; },
       R"(<w:rPr><w:u w:val="single"/><w:shd w:val="clear" w:fill="00FF00"/></w:rPr>)"},
      {[](TextFormatting& r) { r.vert_align = "baseline"; r.effect = "none"; r.emphasis_mark = "none"; }, ""},
      {[](TextFormatting& r) { r.vert_align = "superscript"; r.effect = "blinkBackground"; r.emphasis_mark = "dot"; },
       R"(<w:rPr><w:effect w:val="blinkBackground"/><w:em w:val="dot"/><w:vertAlign w:val="superscript"/></w:rPr>)"},
      {[](TextFormatting& r) { r.underline = UnderlineValue{""}; }, R"(<w:rPr><w:u w:val=""/></w:rPr>)"},
      {[](TextFormatting& r) {
        // For an underline the auto flag adds no w:color next to a theme colour. With auto true
        // and accent2 set, w:themeColor is the sole colour attribute.
        r.underline = UnderlineValue{"wave", ColorValue{.theme_color = "accent2", .auto_ = true}};
      },
       R"(<w:rPr><w:u w:val="wave" w:themeColor="accent2"/></w:rPr>)"},
      {[](TextFormatting& r) { r.shading = ShadingProperties{.color = ColorValue{.auto_ = true}}; },
       R"(<w:rPr><w:shd w:val="clear" w:color="auto"/></w:rPr>)"},
      {[](TextFormatting& r) {
        // In shading, rgb is looked at before the auto flag, and an empty rgb still counts as
        // present, so w:color comes out as "" although auto is true. The fill has no rgb, so its
        // auto flag supplies "auto" beside the theme attributes. An empty pattern is likewise
        // kept, whereas an absent one defaults to "clear".
        r.shading = ShadingProperties{.color = ColorValue{.rgb = "", .auto_ = true}, .fill = ColorValue{.theme_color = "accent1", .theme_tint = "99", .auto_ = true}, .pattern = ""};
      },
       R"(<w:rPr><w:shd w:val="" w:color="" w:fill="auto" w:themeFill="accent1" w:themeFillTint="99"/></w:rPr>)"},
      {[](TextFormatting& r) { r.style_id = "a\"<b>"; }, R"(<w:rPr><w:rStyle w:val="a&quot;&lt;b&gt;"/></w:rPr>)"},
      {[](TextFormatting& r) { r.spacing = 1e21; r.position = kNaN; r.scale = 99.5; r.kerning = -0.4; },
       R"(<w:rPr><w:spacing w:val="1e+21"/><w:w w:val="100"/><w:kern w:val="0"/><w:position w:val="0"/></w:rPr>)"},
      // Every child in its place.
      {[](TextFormatting& r) {
        // The members are set in an order unlike that of the output, so the expected text pins
        // down the writer's own child order: style_id is assigned last but w:rStyle comes first. A
        // false toggle is written with w:val="0" rather than left out, which keeps it distinct
        // from an unset one.
        r.bold = true;
        r.bold_cs = false;
        r.italic = true;
        r.italic_cs = true;
        r.underline = UnderlineValue{"double", red};
        r.strike = true;
        r.double_strike = false;
        r.vert_align = "subscript";
        r.small_caps = true;
        r.all_caps = false;
        r.hidden = true;
        r.color = red;
        // A named highlight keeps its own w:highlight element and can stand beside w:shd. The
        // hexadecimal form competes with the shading for the same element.
        r.highlight = "red";
        r.shading = fill;
        // The size goes to w:sz without any change of unit: 24 in the record is 24 in the text.
        // The same goes for font_size_cs and w:szCs.
        r.font_size = 24;
        r.font_size_cs = 20;
        // Each name has its own attribute, and unset ones are skipped, so w:rFonts carries w:ascii
        // and w:cstheme here and nothing for the names in between.
        r.font_family = FontFamily{.ascii = "Arial", .cs_theme = "minorBidi"};
        r.spacing = -20;
        r.position = 6;
        r.scale = 150;
        r.kerning = 28;
        r.effect = "shimmer";
        r.emphasis_mark = "comma";
        r.emboss = true;
        r.imprint = false;
        r.outline = true;
        r.shadow = false;
        r.rtl = true;
        r.cs = false;
        r.snap_to_grid = true;
        r.style_id = "Strong";
      },
       R"(<w:rPr><w:rStyle w:val="Strong"/><w:rFonts w:ascii="Arial" w:cstheme="minorBidi"/><w:b/><w:bCs w:val="0"/>)"
       R"(<w:i/><w:iCs/><w:caps w:val="0"/><w:smallCaps/><w:strike/><w:dstrike w:val="0"/><w:outline/>)"
       R"(<w:shadow w:val="0"/><w:emboss/><w:imprint w:val="0"/><w:vanish/><w:color w:val="FF0000"/>)"
       R"(<w:spacing w:val="-20"/><w:w w:val="150"/><w:kern w:val="28"/><w:position w:val="6"/><w:sz w:val="24"/>)"
       R"(<w:szCs w:val="20"/><w:highlight w:val="red"/><w:u w:val="double" w:color="FF0000"/><w:effect w:val="shimmer"/>)"
       R"(<w:em w:val="comma"/><w:shd w:val="clear" w:fill="00FF00"/><w:vertAlign w:val="subscript"/><w:rtl/>)"
       R"(<w:cs w:val="0"/><w:snapToGrid/></w:rPr>)"},
  };
  // EXPECT_EQ does not stop at a mismatch, so one run reports each failing row of the table.
  for (const auto& c : cases) EXPECT_EQ(run(c.record()), c.expected);
}

TEST(TablePropertyPieces, Goldens) {
  // Gives each check a fresh writer, lets the callback write to it and returns the text.
  // finished_text is handed the writer by move, so a writer serves one check and is not used again
  // afterwards.
  auto written = [](auto calls) {
    XmlWriter w;
    calls(w);
    return finished_text(std::move(w));
  };
  // The element name comes from the caller, so one function serves w:tblW, w:tcW and others. The
  // width is rounded, 1440.5 to 1441, and the type is copied.
  EXPECT_EQ(written([](XmlWriter& w) { write_table_measurement(w, TableMeasurement{1440.5, "dxa"}, "w:tblW"); }),
            R"(<w:tblW w:w="1441" w:type="dxa"/>)");
  // An empty type is still written as an attribute, and NaN becomes 0. An absent measurement, in
  // the check below, is what makes the element vanish.
  EXPECT_EQ(written([](XmlWriter& w) { write_table_measurement(w, TableMeasurement{kNaN, ""}, "w:tcW"); }),
            R"(<w:tcW w:w="0" w:type=""/>)");
  EXPECT_EQ(written([](XmlWriter& w) { write_table_measurement(w, std::nullopt, "w:tcW"); }), "");
  const TableMeasurement m{5, "dxa"};
  EXPECT_EQ(written([&](XmlWriter& w) {
              // The start and end margins have no output of their own. With nothing else set there
              // would be no children, so the w:tblCellMar wrapper is not opened either.
              write_cell_margins(w, CellMargins{.start = m, .end = m}, "w:tblCellMar");
            }),
            "");
  EXPECT_EQ(written([&](XmlWriter& w) {
              // The sides come out as top, left, bottom, right, whatever order the record declares
              // them in. The start margin is set as well and leaves no trace.
              write_cell_margins(w, CellMargins{.top = m, .bottom = m, .left = m, .right = m, .start = m}, "w:tcMar");
            }),
            R"(<w:tcMar><w:top w:w="5" w:type="dxa"/><w:left w:w="5" w:type="dxa"/>)"
            R"(<w:bottom w:w="5" w:type="dxa"/><w:right w:w="5" w:type="dxa"/></w:tcMar>)");
  EXPECT_EQ(written([](XmlWriter& w) {
              // A table border group picks its sides: inside_v is written, while between, which
              // the paragraph writer does use, is skipped.
              write_table_border_group(w, Borders{.inside_v = BorderSpec{"single"}, .between = BorderSpec{"x"}},
                                       "w:tblBorders");
            }),
            R"(<w:tblBorders><w:insideV w:val="single"/></w:tblBorders>)");
  EXPECT_EQ(written([](XmlWriter& w) {
              // Neither bar nor tl2br belongs to the sides this group writes, so the result is
              // empty text and not an empty w:tcBorders.
              write_table_border_group(w, Borders{.bar = BorderSpec{"x"}, .tl2br = BorderSpec{"x"}}, "w:tcBorders");
            }),
            "");
  EXPECT_EQ(written([](XmlWriter& w) {
              // Shows the three repairs at once: a negative id becomes 0, an author of nothing but
              // blanks and tabs becomes "Unknown", and the date loses its surrounding spaces.
              write_trimmed_change_mark(w, "w:ins", TrackedChangeInfo{-3, " \t ", " 2024-01-01 "});
            }),
            R"(<w:ins w:id="0" w:author="Unknown" w:date="2024-01-01"/>)");
  // This function returns text and takes the inner properties as text already written. Empty inner
  // text gives an opening and a closing tag, not a self-closed element, so callers that want an
  // empty w:tcPr inside must pass it. A date of blanks is dropped.
  EXPECT_EQ(write_property_change("w:tcPrChange", TrackedChangeInfo{4, "Ann", " "}, ""),
            R"(<w:tcPrChange w:id="4" w:author="Ann"></w:tcPrChange>)");
}

TEST(ChangeAttributes, IdsAuthorsAndDates) {
  // One change record with the text expected from each of the two mark writers, so that each row
  // shows where trimming makes a difference and where it does not.
  struct Row {
    TrackedChangeInfo info;
    const char* untrimmed;
    const char* trimmed;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // An id is kept when it is a finite whole number of zero or more; 2.5, -1, NaN and infinity give
  // 0, and -0.0 prints as "0". Both writers replace an empty author with "Unknown" and drop an
  // empty date. They part on blanks: "   " stays as the author in the plain writer but becomes
  // "Unknown" in the trimmed one.
  const Row rows[] = {
      {{7, "Ann", "2024-05-01T00:00:00Z"}, R"(<w:ins w:id="7" w:author="Ann" w:date="2024-05-01T00:00:00Z"/>)",
       R"(<w:ins w:id="7" w:author="Ann" w:date="2024-05-01T00:00:00Z"/>)"},
      {{2.5, "", std::nullopt}, R"(<w:ins w:id="0" w:author="Unknown"/>)", R"(<w:ins w:id="0" w:author="Unknown"/>)"},
      {{-1, "   ", ""}, R"(<w:ins w:id="0" w:author="   "/>)", R"(<w:ins w:id="0" w:author="Unknown"/>)"},
      {{kNaN, " B ", " d "}, R"(<w:ins w:id="0" w:author=" B " w:date=" d "/>)", R"(<w:ins w:id="0" w:author="B" w:date="d"/>)"},
      {{inf, "a&b", std::nullopt}, R"(<w:ins w:id="0" w:author="a&amp;b"/>)", R"(<w:ins w:id="0" w:author="a&amp;b"/>)"},
      {{-0.0, "x", std::nullopt}, R"(<w:ins w:id="0" w:author="x"/>)", R"(<w:ins w:id="0" w:author="x"/>)"},
      {{1e21, "x", std::nullopt}, R"(<w:ins w:id="1e+21" w:author="x"/>)", R"(<w:ins w:id="1e+21" w:author="x"/>)"},
  };
  // Each record goes through both writers, each with an XmlWriter of its own, since taking the
  // finished text uses a writer up.
  for (const Row& r : rows) {
    XmlWriter a;
    write_change_mark(a, "w:ins", r.info);
    EXPECT_EQ(finished_text(std::move(a)), r.untrimmed);
    XmlWriter b;
    write_trimmed_change_mark(b, "w:ins", r.info);
    EXPECT_EQ(finished_text(std::move(b)), r.trimmed);
  }
}

TEST(TablePropertyWriters, Goldens) {
  // A null record stands for no formatting. With no changes and no structural change either, the
  // three writers return empty text instead of an empty property element.
  EXPECT_EQ(write_table_properties(nullptr, {}), "");
  EXPECT_EQ(write_row_properties(nullptr, {}, nullptr), "");
  EXPECT_EQ(write_cell_properties(nullptr, {}, nullptr), "");

  // Table toggles are written when true and left out when false, unlike those of runs and
  // paragraphs, which write w:val="0". A look whose value is empty still gives a bare w:tblLook,
  // and the row and column band sizes have no output.
  const MadeCase<TableFormatting> tables[] = {
      {[](TableFormatting& r) { r.bidi = false; }, ""},
      {[](TableFormatting& r) { r.bidi = true; }, "<w:tblPr><w:bidiVisual/></w:tblPr>"},
      {[](TableFormatting& r) { r.look = TableLook{.first_row = true, .no_v_band = false}; },
       R"(<w:tblPr><w:tblLook w:firstRow="1" w:noVBand="0"/></w:tblPr>)"},
      {[](TableFormatting& r) { r.look = TableLook{.value = ""}; }, "<w:tblPr><w:tblLook/></w:tblPr>"},
      {[](TableFormatting& r) {
        // Zero is a real position, so it is enough to open w:tblpPr. In the next row the single
        // member is an empty string, which counts as absent, and the element is dropped.
        r.floating = FloatingTableProperties{.tblp_y = 0};
      }, R"(<w:tblPr><w:tblpPr w:tblpY="0"/></w:tblPr>)"},
      {[](TableFormatting& r) { r.floating = FloatingTableProperties{.horz_anchor = ""}; }, ""},
      {[](TableFormatting& r) { r.layout = "fixed"; }, R"(<w:tblPr><w:tblLayout w:type="fixed"/></w:tblPr>)"},
      {[](TableFormatting& r) { r.shading = ShadingProperties{.fill = ColorValue{.auto_ = true}}; },
       R"(<w:tblPr><w:shd w:val="clear" w:fill="auto"/></w:tblPr>)"},
      {[](TableFormatting& r) { r.style_row_band_size = 1; r.style_col_band_size = 1; }, ""},
      {[](TableFormatting& r) {
        // Sets one or more members for each table child, to fix the order: w:tblStyle comes first
        // although style_id is set late, and w:tblLook comes last.
        r.width = TableMeasurement{5000, "pct"};
        r.justification = "center";
        r.cell_spacing = TableMeasurement{10, "dxa"};
        // A negative tie rounds upwards, so -108.5 becomes -108. The sign is kept, since an indent
        // may reach out to the left.
        r.indent = TableMeasurement{-108.5, "dxa"};
        r.borders = Borders{.top = BorderSpec{"single"}};
        r.cell_margins = CellMargins{.left = TableMeasurement{108, "dxa"}};
        r.layout = "autofit";
        r.style_id = "Grid";
        r.look = TableLook{.value = "04A0"};
        // A shading with no members set is still a shading: it writes w:shd with the default
        // pattern "clear". Leaving the member unset is what suppresses the element.
        r.shading = ShadingProperties{};
        r.overlap = "never";
        // The offsets are rounded, 1.5 to 2. A numeric position and its named counterpart, such as
        // tblp_x and tblp_x_spec, are both written when both are set; neither replaces the other.
        r.floating = FloatingTableProperties{.horz_anchor = "margin", .vert_anchor = "page", .tblp_x = 1.5, .tblp_x_spec = "center", .tblp_y = 2, .tblp_y_spec = "top", .top_from_text = 3, .bottom_from_text = 4, .left_from_text = 5, .right_from_text = 6};
        r.bidi = true;
      },
       R"(<w:tblPr><w:tblStyle w:val="Grid"/><w:tblpPr w:horzAnchor="margin" w:vertAnchor="page" w:tblpX="2" )"
       R"(w:tblpXSpec="center" w:tblpY="2" w:tblpYSpec="top" w:topFromText="3" w:bottomFromText="4" )"
       R"(w:leftFromText="5" w:rightFromText="6"/><w:tblOverlap w:val="never"/><w:bidiVisual/>)"
       R"(<w:tblW w:w="5000" w:type="pct"/><w:jc w:val="center"/><w:tblCellSpacing w:w="10" w:type="dxa"/>)"
       R"(<w:tblInd w:w="-108" w:type="dxa"/><w:tblBorders><w:top w:val="single"/></w:tblBorders>)"
       R"(<w:shd w:val="clear"/><w:tblLayout w:type="autofit"/><w:tblCellMar><w:left w:w="108" w:type="dxa"/>)"
       R"(</w:tblCellMar><w:tblLook w:val="04A0"/></w:tblPr>)"},
  };
  for (const auto& c : tables) {
    // The record needs a name because the writer takes a pointer to it, and the address of a
    // temporary cannot be taken.
    const TableFormatting record = c.record();
    EXPECT_EQ(write_table_properties(&record, {}), c.expected);
  }

  // Only the first change is written; nothing previous gives the empty element.
  const std::vector<TablePropertyChange> table_changes = {
      {"tablePropertyChange", {1, "A", std::nullopt}, std::nullopt, made<TableFormatting>([&](TableFormatting& r) {
        // This sits in the fourth member of the change, and no w:bidiVisual appears in the
        // expected text below. The writer takes the inner properties from the third member, which
        // is empty here.
        r.bidi = true;
      })},
      {"tablePropertyChange", {2, "B", std::nullopt}, made<TableFormatting>([&](TableFormatting& r) {
        // Here the same formatting is in the third member, so it does show up inside w:tblPrChange
        // once this change is the first in the list.
        r.bidi = true;
      }), std::nullopt}};
  // A null record with a change still needs the outer w:tblPr, because w:tblPrChange has to stand
  // inside it.
  EXPECT_EQ(write_table_properties(nullptr, table_changes),
            R"(<w:tblPr><w:tblPrChange w:id="1" w:author="A"><w:tblPr/></w:tblPrChange></w:tblPr>)");
  const TableFormatting style = made<TableFormatting>([&](TableFormatting& r) { r.style_id = "T"; });
  // Skipping one entry makes the second change the first. The current properties are written
  // before w:tblPrChange, so style T stays outside the change and the older bidi setting inside
  // it.
  EXPECT_EQ(write_table_properties(&style, std::span(table_changes).subspan(1)),
            R"(<w:tblPr><w:tblStyle w:val="T"/><w:tblPrChange w:id="2" w:author="B"><w:tblPr><w:bidiVisual/>)"
            R"(</w:tblPr></w:tblPrChange></w:tblPr>)");

  // A row height writes its value and its rule but not the measurement's type: 240.6 with type
  // "auto" gives w:val="241" and no "auto". The conditional format is a string of twelve digits,
  // one per flag, in which odd_v_band is the fifth and odd_h_band the seventh; with no flag true,
  // the element is left out.
  const MadeCase<TableRowFormatting> rows[] = {
      {[](TableRowFormatting& r) { r.height = TableMeasurement{240.6, "auto"}; r.height_rule = "exact"; },
       R"(<w:trPr><w:trHeight w:val="241" w:hRule="exact"/></w:trPr>)"},
      {[](TableRowFormatting& r) {
        r.height = TableMeasurement{1, "dxa"};
        // An empty rule counts as absent, so w:hRule is left out and the height stands alone.
        r.height_rule = "";
      }, R"(<w:trPr><w:trHeight w:val="1"/></w:trPr>)"},
      {[](TableRowFormatting& r) { r.header = false; r.cant_split = false; r.hidden = false; }, ""},
      {[](TableRowFormatting& r) { r.grid_before = 1; r.grid_after = 2; r.width_before = TableMeasurement{1, "dxa"}; },
       R"(<w:trPr><w:gridBefore w:val="1"/><w:gridAfter w:val="2"/><w:wBefore w:w="1" w:type="dxa"/></w:trPr>)"},
      {[](TableRowFormatting& r) { r.conditional_format = ConditionalFormatStyle{.odd_h_band = true}; },
       R"(<w:trPr><w:cnfStyle w:val="000000100000"/></w:trPr>)"},
      {[](TableRowFormatting& r) { r.conditional_format = ConditionalFormatStyle{.odd_v_band = true}; },
       R"(<w:trPr><w:cnfStyle w:val="000010000000"/></w:trPr>)"},
      {[](TableRowFormatting& r) { r.conditional_format = ConditionalFormatStyle{.first_row = false}; }, ""},
      {[](TableRowFormatting& r) {
        r.height = TableMeasurement{400, "dxa"};
        r.header = true;
        r.cant_split = true;
        r.justification = "center";
        r.hidden = true;
        // first_row is the first of the twelve digits and se_cell the last, which gives
        // 100000000001.
        r.conditional_format = ConditionalFormatStyle{.first_row = true, .se_cell = true};
      },
       R"(<w:trPr><w:cnfStyle w:val="100000000001"/><w:cantSplit/><w:tblHeader/><w:trHeight w:val="400"/>)"
       R"(<w:jc w:val="center"/><w:hidden/></w:trPr>)"},
  };
  for (const auto& c : rows) {
    const TableRowFormatting record = c.record();
    EXPECT_EQ(write_row_properties(&record, {}, nullptr), c.expected);
  }

  // The type string decides which element is written. The "rest" in the third member is a merge
  // value, and it has no effect on a row insertion.
  const TableStructuralChangeInfo row_insert{"tableRowInsertion", {7, " ", std::nullopt}, "rest", std::nullopt};
  const TableStructuralChangeInfo row_delete{"tableRowDeletion", {8, "D", "2024"}, std::nullopt, std::nullopt};
  const TableStructuralChangeInfo cell_insert{"tableCellInsertion", {9, "E", std::nullopt}, std::nullopt, std::nullopt};
  // A merge is the kind that uses the last two members, as w:vMerge and w:vMergeOrig. The id of -1
  // becomes 0 and the blank date is dropped, by the same rules as for the other marks.
  const TableStructuralChangeInfo cell_merge{"tableCellMerge", {-1, "F", " "}, "rest", "cont"};
  EXPECT_EQ(write_row_properties(nullptr, {}, &row_insert), R"(<w:trPr><w:ins w:id="7" w:author="Unknown"/></w:trPr>)");
  EXPECT_EQ(write_row_properties(nullptr, {}, &row_delete),
            R"(<w:trPr><w:del w:id="8" w:author="D" w:date="2024"/></w:trPr>)");
  // A structural change of the wrong kind is ignored: a cell insertion means nothing to the row
  // writer, and in the next check a row insertion means nothing to the cell writer. Neither leaves
  // an empty property element behind.
  EXPECT_EQ(write_row_properties(nullptr, {}, &cell_insert), "");
  EXPECT_EQ(write_cell_properties(nullptr, {}, &row_insert), "");
  EXPECT_EQ(write_cell_properties(nullptr, {}, &cell_insert), R"(<w:tcPr><w:cellIns w:id="9" w:author="E"/></w:tcPr>)");
  EXPECT_EQ(write_cell_properties(nullptr, {}, &cell_merge),
            R"(<w:tcPr><w:cellMerge w:id="0" w:author="F" w:vMerge="rest" w:vMergeOrig="cont"/></w:tcPr>)");
  const TableRowFormatting header = made<TableRowFormatting>([&](TableRowFormatting& r) { r.header = true; });
  const std::vector<TableRowPropertyChange> row_changes = {
      {"tableRowPropertyChange", {3, "R", std::nullopt}, made<TableRowFormatting>([&](TableRowFormatting& r) {
        r.cant_split = true;
      }), std::nullopt}};
  // Pins the order when a row has everything: its own properties first, then the insertion or
  // deletion mark, then the property change with the earlier properties inside.
  EXPECT_EQ(write_row_properties(&header, row_changes, &row_delete),
            R"(<w:trPr><w:tblHeader/><w:del w:id="8" w:author="D" w:date="2024"/><w:trPrChange w:id="3" )"
            R"(w:author="R"><w:trPr><w:cantSplit/></w:trPr></w:trPrChange></w:trPr>)");

  // A span of exactly 1 or NaN writes no w:gridSpan. The test is made on the raw number, before
  // rounding: 1.4 is above 1, so it is written, and then rounds to "1". For v_merge, "restart" is
  // written as a value, while "continue" gives a bare w:vMerge and an empty string nothing.
  const MadeCase<TableCellFormatting> cells[] = {
      {[](TableCellFormatting& r) { r.grid_span = 1; }, ""},
      {[](TableCellFormatting& r) { r.grid_span = 1.4; }, R"(<w:tcPr><w:gridSpan w:val="1"/></w:tcPr>)"},
      {[](TableCellFormatting& r) { r.grid_span = 2.5; }, R"(<w:tcPr><w:gridSpan w:val="3"/></w:tcPr>)"},
      {[](TableCellFormatting& r) { r.grid_span = kNaN; }, ""},
      {[](TableCellFormatting& r) { r.v_merge = "continue"; }, "<w:tcPr><w:vMerge/></w:tcPr>"},
      {[](TableCellFormatting& r) { r.v_merge = "restart"; }, R"(<w:tcPr><w:vMerge w:val="restart"/></w:tcPr>)"},
      {[](TableCellFormatting& r) { r.v_merge = ""; }, ""},
      {[](TableCellFormatting& r) { r.fit_text = false; r.no_wrap = false; r.hide_mark = false; }, ""},
      {[](TableCellFormatting& r) {
        r.width = TableMeasurement{2400, "dxa"};
        // The border style "none" suppresses the remaining attributes, so the size of 4 is not
        // written.
        r.borders = Borders{.bottom = BorderSpec{"none", {}, 4}};
        // A margin of 0 is still a margin, so w:tcMar is written with w:w="0".
        r.margins = CellMargins{.top = TableMeasurement{0, "dxa"}};
        r.shading = ShadingProperties{.pattern = "pct10"};
        r.vertical_align = "center";
        r.text_direction = "btLr";
        r.grid_span = 2;
        // A merge value that is not empty and not "restart" counts as a continuation, so "x" ends
        // up as a bare w:vMerge.
        r.v_merge = "x";
        r.fit_text = true;
        r.no_wrap = true;
        r.hide_mark = true;
        r.conditional_format = ConditionalFormatStyle{.nw_cell = true};
      },
       R"(<w:tcPr><w:cnfStyle w:val="000000001000"/><w:tcW w:w="2400" w:type="dxa"/><w:gridSpan w:val="2"/>)"
       R"(<w:vMerge/><w:tcBorders><w:bottom w:val="none"/></w:tcBorders><w:shd w:val="pct10"/><w:noWrap/>)"
       R"(<w:tcMar><w:top w:w="0" w:type="dxa"/></w:tcMar><w:textDirection w:val="btLr"/><w:tcFitText/>)"
       R"(<w:vAlign w:val="center"/><w:hideMark/></w:tcPr>)"},
  };
  for (const auto& c : cells) {
    const TableCellFormatting record = c.record();
    EXPECT_EQ(write_cell_properties(&record, {}, nullptr), c.expected);
  }
  const std::vector<TableCellPropertyChange> cell_changes = {
      {"tableCellPropertyChange", {5, "C", std::nullopt}, made<TableCellFormatting>([&](TableCellFormatting& r) {
        // A span of 1 writes nothing, so these earlier properties come out as an empty w:tcPr. The
        // change is written all the same, and the writer does not move on to the second one, whose
        // no_wrap is absent from the result.
        r.grid_span = 1;
      }), std::nullopt},
      {"tableCellPropertyChange", {6, "C", std::nullopt}, made<TableCellFormatting>([&](TableCellFormatting& r) {
        r.no_wrap = true;
      }), std::nullopt}};
  EXPECT_EQ(write_cell_properties(nullptr, cell_changes, nullptr),
            R"(<w:tcPr><w:tcPrChange w:id="5" w:author="C"><w:tcPr/></w:tcPrChange></w:tcPr>)");
}

TEST(BorderWriter, Goldens) {
  struct Row {
    BorderSide side;
    BorderSpec border;
    const char* expected;
  };
  // "none" and "nil" write the style alone, but an empty style keeps its attributes: size 6.5
  // becomes 7 and a NaN space 0. The auto flag beats rgb as in w:color, and a theme colour can
  // stand beside it. A tint or shade is written even without a theme colour. Shadow and frame are
  // spelled "true" when set and left out when false.
  const Row rows[] = {
      {BorderSide::top, {"none", ColorValue{.rgb = "FF0000"}, 4, 1, true, true}, R"(<w:top w:val="none"/>)"},
      {BorderSide::bottom, {"nil", {}, 4}, R"(<w:bottom w:val="nil"/>)"},
      {BorderSide::left, {"", {}, 6.5, kNaN}, R"(<w:left w:val="" w:sz="7" w:space="0"/>)"},
      {BorderSide::right, {"single", ColorValue{.rgb = "FF0000", .theme_color = "accent1", .auto_ = true}},
       R"(<w:right w:val="single" w:color="auto" w:themeColor="accent1"/>)"},
      {BorderSide::inside_h, {"single", ColorValue{.rgb = "", .theme_tint = "99", .theme_shade = "BF"}},
       R"(<w:insideH w:val="single" w:themeTint="99" w:themeShade="BF"/>)"},
      {BorderSide::inside_v, {"double", ColorValue{.rgb = "00ff00"}, std::nullopt, std::nullopt, false, true},
       R"(<w:insideV w:val="double" w:color="00ff00" w:frame="true"/>)"},
      {BorderSide::between, {"dotted", {}, std::nullopt, 2, true, false}, R"(<w:between w:val="dotted" w:space="2" w:shadow="true"/>)"},
      {BorderSide::bar, {"x"}, R"(<w:bar w:val="x"/>)"},
  };
  for (const Row& r : rows) {
    XmlWriter w;
    write_border(w, r.side, r.border);
    EXPECT_EQ(finished_text(std::move(w)), r.expected);
  }
}

// A section record with what `set` gives it.
template <class Set>
SectionProperties section(Set set) {
  // Starts from a default record, so members that the callback leaves alone stay unset. The first
  // row of the table shows that such a record writes nothing.
  SectionProperties s;
  set(s);
  return s;
}

TEST(SectionPropertiesWriter, Goldens) {
  // Shared by the page border row. The row lambdas may capture it by reference because each is
  // called at once, while the table is being built.
  const BorderSpec single{"single"};
  const Case<SectionProperties> cases[] = {
      {{}, ""},
      {section([&](SectionProperties& s) {
         // These members are set and still produce nothing. The section id and background have no
         // output here, and the others hold values that the writer leaves out: portrait, a single
         // column, one footnote column, and toggles that are false.
         s.section_id = "s1";
         s.orientation = "portrait";
         s.column_count = 1;
         s.equal_width = std::nullopt;
         s.separator = false;
         s.footnote_columns = 1;
         s.bidi = false;
         s.title_pg = false;
         s.even_and_odd_headers = false;
         // The display setting is an attribute of w:pgBorders, and without any side that element
         // is not opened.
         s.page_borders = made<PageBorders>([&](PageBorders& r) { r.display = "allPages"; });
         s.background = SectionBackground{.theme_color = "x"};
       }),
       ""},
      {section([&](SectionProperties& s) {
         s.page_width = 12240.4;
         s.page_height = 15840;
       }), R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>)"},
      {section([&](SectionProperties& s) {
         // Landscape is the orientation that gets an attribute, and it can open w:pgSz without a
         // width or height.
         s.orientation = "landscape";
       }), R"(<w:sectPr><w:pgSz w:orient="landscape"/></w:sectPr>)"},
      {section([&](SectionProperties& s) {
         s.page_width = 1;
         // The orientation is compared by exact case, so a capital letter makes it count as not
         // landscape. The width is still written.
         s.orientation = "Landscape";
       }), R"(<w:sectPr><w:pgSz w:w="1"/></w:sectPr>)"},
      {section([&](SectionProperties& s) {
         // A count above 1 is written as w:num. The next row has a count of 1 with equal_width
         // false: w:num is missing, but w:equalWidth="0" is enough to open the element. w:cols has
         // a separate closing tag even when it is empty.
         s.column_count = 2;
         s.column_space = 720;
       }), R"(<w:sectPr><w:cols w:num="2" w:space="720"></w:cols></w:sectPr>)"},
      {section([&](SectionProperties& s) { s.column_count = 1; s.equal_width = false; }),
       R"(<w:sectPr><w:cols w:equalWidth="0"></w:cols></w:sectPr>)"},
      {section([&](SectionProperties& s) {
         s.separator = true;
         // Each column gives one w:col in list order, even the first, which has no members set and
         // keeps a space before its slash. A width of 3000.5 rounds to 3001, and a spacing of 0 is
         // written. An empty column list, in the next row, does not open w:cols.
         s.columns = std::vector<Column>{{}, {3000.5, std::nullopt}, {std::nullopt, 0}};
       }),
       R"(<w:sectPr><w:cols w:sep="1"><w:col /><w:col w:w="3001"/><w:col w:space="0"/></w:cols></w:sectPr>)"},
      {section([&](SectionProperties& s) { s.columns = std::vector<Column>{}; }), ""},
      {section([&](SectionProperties& s) { s.vertical_align = "center"; s.title_pg = true; }),
       R"(<w:sectPr><w:vAlign w:val="center"/><w:titlePg/></w:sectPr>)"},
      {section([&](SectionProperties& s) { s.footnote_pr = made<NoteProperties>([&](NoteProperties& r) {
        r.num_start = 1;
      }); }),
       R"(<w:sectPr><w:footnotePr><w:numStart w:val="1"/></w:footnotePr></w:sectPr>)"},
      {section([&](SectionProperties& s) {
         s.footnote_pr = made<NoteProperties>([&](NoteProperties& r) {
           // An empty position counts as absent, and the custom number format and separators have
           // no element here, so w:footnotePr is not opened.
           r.position = "";
           r.custom_number_format = "x";
           r.separators = std::vector<NoteSeparatorReference>{{}};
         });
       }),
       ""},
      {section([&](SectionProperties& s) {
         s.endnote_pr =
             made<NoteProperties>([&](NoteProperties& r) {
               r.position = "docEnd";
               r.num_fmt = "lowerRoman";
               // The starting number is written as it stands, so 2.5 remains "2.5" where widths
               // and margins would be rounded.
               r.num_start = 2.5;
               r.num_restart = "eachSect";
             });
       }),
       R"(<w:sectPr><w:endnotePr><w:pos w:val="docEnd"/><w:numFmt w:val="lowerRoman"/><w:numStart w:val="2.5"/>)"
       R"(<w:numRestart w:val="eachSect"/></w:endnotePr></w:sectPr>)"},
      {section([&](SectionProperties& s) {
         // An empty page numbering record still gives a bare w:pgNumType, whereas a document grid
         // or line numbering with nothing but an empty string gives no element.
         s.page_numbering = PageNumberingProperties{};
       }), "<w:sectPr><w:pgNumType/></w:sectPr>"},
      {section([&](SectionProperties& s) { s.page_numbering = PageNumberingProperties{3, "lowerRoman", 1, "colon"}; }),
       R"(<w:sectPr><w:pgNumType w:fmt="lowerRoman" w:start="3" w:chapStyle="1" w:chapSep="colon"/></w:sectPr>)"},
      {section([&](SectionProperties& s) {
         // The line pitch alone opens w:docGrid. Grid numbers are not rounded, as a later row
         // shows with 312.5 and -0.5, but the line numbering distance is: 360.5 becomes 361.
         s.doc_grid = DocumentGrid{.line_pitch = 360};
       }), R"(<w:sectPr><w:docGrid w:linePitch="360"/></w:sectPr>)"},
      {section([&](SectionProperties& s) { s.doc_grid = DocumentGrid{.type = ""}; }), ""},
      {section([&](SectionProperties& s) { s.doc_grid = DocumentGrid{"lines", 312.5, -0.5}; }),
       R"(<w:sectPr><w:docGrid w:type="lines" w:linePitch="312.5" w:charSpace="-0.5"/></w:sectPr>)"},
      {section([&](SectionProperties& s) { s.line_numbers = LineNumbering{.restart = ""}; }), ""},
      {section([&](SectionProperties& s) { s.line_numbers = LineNumbering{1, 5, 360.5, "newPage"}; }),
       R"(<w:sectPr><w:lnNumType w:countBy="5" w:start="1" w:distance="361" w:restart="newPage"/></w:sectPr>)"},
      {section([&](SectionProperties& s) {
         s.paper_src_first = 7.5;
       }), R"(<w:sectPr><w:paperSrc w:first="7.5"/></w:sectPr>)"},
      {section([&](SectionProperties& s) { s.section_start = "nextPage"; s.even_and_odd_headers = true; }),
       R"(<w:sectPr><w:type w:val="nextPage"/><w:evenAndOddHeaders/></w:sectPr>)"},
      {section([&](SectionProperties& s) { s.footnote_columns = 2.5; s.bidi = true; }),
       R"(<w:sectPr><w15:footnoteColumns w:val="3"/><w:bidi/></w:sectPr>)"},
      {section([&](SectionProperties& s) {
         s.page_borders = made<PageBorders>([&](PageBorders& r) {
           // The sides are written as top, left, bottom, right, although bottom is set before left
           // here. The display and offset settings become attributes of the wrapper.
           r.top = single;
           r.bottom = single;
           r.left = BorderSpec{"double"};
           r.right = single;
           r.display = "firstPage";
           r.offset_from = "page";
           // An empty string counts as absent, so w:pgBorders gets no w:zOrder attribute.
           r.z_order = "";
         });
       }),
       R"(<w:sectPr><w:pgBorders w:display="firstPage" w:offsetFrom="page"><w:top w:val="single"/>)"
       R"(<w:left w:val="double"/><w:bottom w:val="single"/><w:right w:val="single"/></w:pgBorders></w:sectPr>)"},
      {section([&](SectionProperties& s) {
         // The attributes run top, right, bottom, left, then header, footer and gutter. Zeros are
         // written, -720.5 rounds up to -720, and NaN becomes 0, so a margin that is set does not
         // vanish from the text.
         s.margin_top = 1440;
         s.margin_bottom = -720.5;
         s.margin_left = 0;
         s.margin_right = 1e21;
         s.header_distance = 708;
         s.footer_distance = kNaN;
         s.gutter = 0;
       }),
       R"(<w:sectPr><w:pgMar w:top="1440" w:right="1e+21" w:bottom="-720" w:left="0" w:header="708" w:footer="0" )"
       R"(w:gutter="0"/></w:sectPr>)"},
      // Header references first, whatever their types, then footer references.
      {section([&](SectionProperties& s) {
         // The second reference has an empty type and an empty id, and both attributes are still
         // written. References are copied one by one, without dropping blank entries.
         s.header_references = StoryReferenceList(std::vector<StoryReference>{{"even", "rId1"}, {"", ""}});
         s.footer_references = StoryReferenceList(std::vector<StoryReference>{{"default", "r&2"}});
       }),
       R"(<w:sectPr><w:headerReference w:type="even" r:id="rId1"/><w:headerReference w:type="" r:id=""/>)"
       R"(<w:footerReference w:type="default" r:id="r&amp;2"/></w:sectPr>)"},
  };
  for (const auto& c : cases) EXPECT_EQ(write_section_properties(c.record), c.expected);
}

// This overload passes a complete input through. It gives the tests one name for both kinds of
// record.
std::string paragraph(const ParagraphPropertiesInput& input) { return write_paragraph_properties(input); }

// Wraps bare formatting in an input with nothing else set. The input holds a pointer to f, so f
// has to live until the writer returns; a temporary argument does, since it lasts to the end of
// the calling expression.
std::string paragraph(const ParagraphFormatting& f) {
  return write_paragraph_properties(ParagraphPropertiesInput{.formatting = &f});
}

TEST(ParagraphPropertiesWriter, Goldens) {
  EXPECT_EQ(paragraph(ParagraphPropertiesInput{}), "");
  // Most rows isolate one rule. Lengths and positions are rounded, but outline_level is written as
  // given, so 1.5 stays "1.5".
  const MadeCase<ParagraphFormatting> cases[] = {
      {[](ParagraphFormatting&) {}, ""},
      {[](ParagraphFormatting& r) {
        // These members say how other values are to be read or where they came from. With no
        // spacing or indent beside them there is nothing to write.
        r.spacing_explicit = SpacingExplicit{true, true};
        r.hanging_indent = true;
        r.hanging_indent_chars = true;
      }, ""},
      {[](ParagraphFormatting& r) { r.keep_next = false; }, R"(<w:pPr><w:keepNext w:val="0"/></w:pPr>)"},
      {[](ParagraphFormatting& r) {
        r.num_pr = NumberingProperties{3, 0};
        // Numbering that equals what the style supplies is not repeated in the paragraph, so
        // nothing is written.
        r.num_pr_from_style = NumberingProperties{3, 0};
      }, ""},
      {[](ParagraphFormatting& r) {
        r.num_pr = NumberingProperties{3, 0};
        // The comparison covers both members. The number 3 matches, but the level is set on one
        // side and absent on the other, so the whole w:numPr is written, with the level before the
        // number.
        r.num_pr_from_style = NumberingProperties{3, std::nullopt};
      },
       R"(<w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="3"/></w:numPr></w:pPr>)"},
      {[](ParagraphFormatting& r) {
        r.num_pr = NumberingProperties{kNaN, std::nullopt};
        // NaN is not equal to itself, so two records that look alike count as different and the
        // numbering is written, with NaN turned into 0.
        r.num_pr_from_style = NumberingProperties{kNaN, std::nullopt};
      },
       R"(<w:pPr><w:numPr><w:numId w:val="0"/></w:numPr></w:pPr>)"},
      {[](ParagraphFormatting& r) { r.num_pr = NumberingProperties{}; }, ""},
      {[](ParagraphFormatting& r) {
        r.num_pr = NumberingProperties{std::nullopt, 1.5};
      }, R"(<w:pPr><w:numPr><w:ilvl w:val="2"/></w:numPr></w:pPr>)"},
      {[](ParagraphFormatting& r) {
        r.indent_first_line = -360;
        // With the hanging flag true the indent goes to w:hanging without its sign, so -360
        // becomes 360. When the flag is false or unset, the next rows keep the sign and use
        // w:firstLine="-360".
        r.hanging_indent = true;
      }, R"(<w:pPr><w:ind w:hanging="360"/></w:pPr>)"},
      {[](ParagraphFormatting& r) { r.indent_first_line = -360; }, R"(<w:pPr><w:ind w:firstLine="-360"/></w:pPr>)"},
      {[](ParagraphFormatting& r) {
        r.indent_first_line = -360;
        r.hanging_indent = false;
      }, R"(<w:pPr><w:ind w:firstLine="-360"/></w:pPr>)"},
      {[](ParagraphFormatting& r) {
        // Indents counted in characters follow another rule: with no flag set, a negative value
        // selects w:hangingChars by itself. The sign is dropped either way, so -100 with the flag
        // false gives w:firstLineChars="100".
        r.indent_first_line_chars = -100;
      }, R"(<w:pPr><w:ind w:hangingChars="100"/></w:pPr>)"},
      {[](ParagraphFormatting& r) {
        // Negative zero also ends up in w:hangingChars, and it prints as "0" without a minus sign.
        r.indent_first_line_chars = -0.0;
      }, R"(<w:pPr><w:ind w:hangingChars="0"/></w:pPr>)"},
      {[](ParagraphFormatting& r) { r.indent_first_line_chars = -100; r.hanging_indent_chars = false; },
       R"(<w:pPr><w:ind w:firstLineChars="100"/></w:pPr>)"},
      {[](ParagraphFormatting& r) {
        r.indent_first_line_chars = 50;
        // The flag overrules the sign: a positive 50 is written as hanging because the flag is
        // true.
        r.hanging_indent_chars = true;
      }, R"(<w:pPr><w:ind w:hangingChars="50"/></w:pPr>)"},
      {[](ParagraphFormatting& r) {
        r.indent_left = 720;
        r.indent_right = -20;
        r.indent_left_chars = 200;
        r.indent_right_chars = 1.5;
      },
       R"(<w:pPr><w:ind w:left="720" w:leftChars="200" w:right="-20" w:rightChars="2"/></w:pPr>)"},
      {[](ParagraphFormatting& r) {
        // The stops keep the order of the list and are not sorted by position: 720, then 361, then
        // -5. A leader of "none" or an empty one is left out, while an empty alignment is still
        // written as w:val="".
        r.tabs = std::vector<TabStop>{{720, "left", "none"}, {360.5, "", "dot"}, {-5, "right", ""}};
      },
       R"(<w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/><w:tab w:val="" w:pos="361" w:leader="dot"/>)"
       R"(<w:tab w:val="right" w:pos="-5"/></w:tabs></w:pPr>)"},
      {[](ParagraphFormatting& r) { r.tabs = std::vector<TabStop>{}; }, ""},
      {[](ParagraphFormatting& r) {
        r.line_spacing_rule = "auto";
      }, R"(<w:pPr><w:spacing w:lineRule="auto"/></w:pPr>)"},
      {[](ParagraphFormatting& r) { r.line_spacing_rule = ""; }, ""},
      {[](ParagraphFormatting& r) {
        // Each value has its own attribute, so twips, line counts and automatic spacing can stand
        // side by side. Zero is written, and the automatic flags become "1" or "0" when set.
        r.space_before = 1.5;
        r.space_after = 0;
        r.space_before_lines = 100;
        r.space_after_lines = 50;
        r.line_spacing = 276;
        r.line_spacing_rule = "exact";
        r.before_autospacing = true;
        r.after_autospacing = false;
      },
       R"(<w:pPr><w:spacing w:before="2" w:after="0" w:beforeLines="100" w:afterLines="50" w:line="276" )"
       R"(w:lineRule="exact" w:beforeAutospacing="1" w:afterAutospacing="0"/></w:pPr>)"},
      {[](ParagraphFormatting& r) { r.outline_level = 1.5; }, R"(<w:pPr><w:outlineLvl w:val="1.5"/></w:pPr>)"},
      {[](ParagraphFormatting& r) { r.alignment = ""; r.style_id = ""; }, ""},
      {[](ParagraphFormatting& r) { r.frame = ParagraphFrame{.h_anchor = ""}; }, ""},
      {[](ParagraphFormatting& r) {
        r.frame = ParagraphFrame{2880.4, 10, "page", "margin", -10, 5.5, "center", "top", "around"};
      },
       R"(<w:pPr><w:framePr w:w="2880" w:h="10" w:hAnchor="page" w:vAnchor="margin" w:x="-10" w:y="6" )"
       R"(w:xAlign="center" w:yAlign="top" w:wrap="around"/></w:pPr>)"},
      // Only six sides reach a paragraph, in their own order.
      {[](ParagraphFormatting& r) {
        // These sides have no place in w:pBdr, and the wrapper is left out along with them.
        r.borders = Borders{.inside_h = BorderSpec{"x"}, .start = BorderSpec{"x"}, .tr2bl = BorderSpec{"x"}};
      }, ""},
      {[](ParagraphFormatting& r) {
        // The letters show the reordering: the record declares them a, b, c, d, but the text runs
        // a, c, b, d, because left comes before bottom.
        r.borders = Borders{.top = BorderSpec{"a"}, .bottom = BorderSpec{"b"}, .left = BorderSpec{"c"}, .right = BorderSpec{"d"}, .between = BorderSpec{"e"}, .bar = BorderSpec{"f"}};
      },
       R"(<w:pPr><w:pBdr><w:top w:val="a"/><w:left w:val="c"/><w:bottom w:val="b"/><w:right w:val="d"/>)"
       R"(<w:between w:val="e"/><w:bar w:val="f"/></w:pBdr></w:pPr>)"},
      {[](ParagraphFormatting& r) {
        // These run properties go into a w:rPr inside w:pPr. An empty record, in the next row,
        // gives neither of the two elements.
        r.run_properties = made<TextFormatting>([&](TextFormatting& f) { f.bold = true; });
      }, "<w:pPr><w:rPr><w:b/></w:rPr></w:pPr>"},
      {[](ParagraphFormatting& r) { r.run_properties = TextFormatting{}; }, ""},
      {[](ParagraphFormatting& r) {
        // Covers the toggles together with style, shading and alignment. w:jc is written last
        // although it is set first, and toggles that are false, such as bidi and widow_control,
        // are written with w:val="0".
        r.alignment = "both";
        r.bidi = false;
        r.shading = ShadingProperties{.pattern = "solid"};
        r.keep_next = true;
        r.keep_lines = true;
        r.widow_control = false;
        r.page_break_before = true;
        r.contextual_spacing = true;
        r.style_id = "Heading1";
        r.suppress_line_numbers = true;
        r.suppress_auto_hyphens = true;
        r.snap_to_grid = false;
        r.auto_space_de = true;
        r.auto_space_dn = false;
      },
       R"(<w:pPr><w:pStyle w:val="Heading1"/><w:keepNext/><w:keepLines/><w:pageBreakBefore/>)"
       R"(<w:widowControl w:val="0"/><w:suppressLineNumbers/><w:shd w:val="solid"/><w:suppressAutoHyphens/>)"
       R"(<w:autoSpaceDE/><w:autoSpaceDN w:val="0"/><w:bidi w:val="0"/><w:snapToGrid w:val="0"/>)"
       R"(<w:contextualSpacing/><w:jc w:val="both"/></w:pPr>)"},
  };
  for (const auto& c : cases) EXPECT_EQ(paragraph(c.record()), c.expected);
}

// Covers what surrounds the plain formatting: the paragraph mark's own insertion and deletion, the
// section that ends with the paragraph, and the property change, along with the order in which
// they appear.
TEST(ParagraphPropertiesWriter, MarkSectionAndChange) {
  const TrackedChangeInfo blank{1, "   ", std::nullopt};
  const TrackedChangeInfo deleted{2, "Del", "2024-01-01"};
  const ParagraphFormatting bold = made<ParagraphFormatting>([&](ParagraphFormatting& r) {
    r.run_properties = made<TextFormatting>([&](TextFormatting& f) { f.bold = true; });
  });
  // A language has no run element, so this formatting writes nothing on its own. It checks that a
  // deletion mark can still open w:rPr.
  const ParagraphFormatting empty_marks = made<ParagraphFormatting>([&](ParagraphFormatting& r) {
    r.run_properties = made<TextFormatting>([&](TextFormatting& f) { f.language = RunLanguage{.latin = "en"}; });
  });
  // From here on the name refers to this record and hides the helper function called section.
  SectionProperties section;
  section.page_width = 100;
  const ParagraphFormatting centred = made<ParagraphFormatting>([&](ParagraphFormatting& r) {
    r.alignment = "center";
  });
  // In the first change the earlier properties are missing and the centring is in the fourth
  // member, so an empty w:pPr is expected. In the second they are in the third member and get
  // written.
  const std::vector<ParagraphPropertyChange> changes = {
      {"paragraphPropertyChange", {3, "   ", " 2024 "}, std::nullopt, json::Shared<ParagraphFormatting>(centred)},
      {"paragraphPropertyChange", {4, "Z", std::nullopt}, json::Shared<ParagraphFormatting>(centred), std::nullopt}};
  // Carries run properties besides the alignment, to show that the bold is left out once this
  // record is written as the earlier state.
  const ParagraphFormatting previous_everything = made<ParagraphFormatting>([&](ParagraphFormatting& r) {
    r.alignment = "right";
    r.run_properties = made<TextFormatting>([&](TextFormatting& f) { f.bold = true; });
  });
  const std::vector<ParagraphPropertyChange> rich_change = {
      {"paragraphPropertyChange", {2.5, "Q", std::nullopt}, json::Shared<ParagraphFormatting>(previous_everything),
       std::nullopt}};

  // The inputs hold pointers and spans into the locals above, so those must outlive this table,
  // and the changes need named vectors. With base_only set, the mark, the run properties and the
  // section are skipped: bold alone gives empty text, and centred gives nothing but w:jc.
  // Otherwise w:rPr comes before w:sectPr, and w:pPrChange is last.
  const Case<ParagraphPropertiesInput> cases[] = {
      {{.formatting = &empty_marks, .mark_deleted = &deleted},
       R"(<w:pPr><w:rPr><w:del w:id="2" w:author="Del" w:date="2024-01-01"/></w:rPr></w:pPr>)"},
      // The mark's insertion and deletion come before its formatting; a blank author stays blank here.
      {{.formatting = &bold, .mark_inserted = &blank, .mark_deleted = &deleted},
       R"(<w:pPr><w:rPr><w:ins w:id="1" w:author="   "/><w:del w:id="2" w:author="Del" w:date="2024-01-01"/><w:b/>)"
       R"(</w:rPr></w:pPr>)"},
      {{.formatting = &bold, .base_only = true}, ""},
      {{.formatting = &centred, .mark_inserted = &blank, .section_properties = &section, .base_only = true},
       R"(<w:pPr><w:jc w:val="center"/></w:pPr>)"},
      {{.section_properties = &section}, R"(<w:pPr><w:sectPr><w:pgSz w:w="100"/></w:sectPr></w:pPr>)"},
      {{.section_properties = nullptr}, ""},
      // ... but "Unknown" in a property change, where author and date are trimmed.
      {{.property_changes = changes},
       R"(<w:pPr><w:pPrChange w:id="3" w:author="Unknown" w:date="2024"><w:pPr/></w:pPrChange></w:pPr>)"},
      {{.formatting = &centred, .property_changes = std::span(changes).subspan(1)},
       R"(<w:pPr><w:jc w:val="center"/><w:pPrChange w:id="4" w:author="Z"><w:pPr><w:jc w:val="center"/></w:pPr>)"
       R"(</w:pPrChange></w:pPr>)"},
      // The previous properties never carry the mark's run properties, a section or a change.
      {{.property_changes = rich_change},
       R"(<w:pPr><w:pPrChange w:id="0" w:author="Q"><w:pPr><w:jc w:val="right"/></w:pPr></w:pPrChange></w:pPr>)"},
      {{.formatting = &bold, .property_changes = rich_change, .mark_inserted = &deleted, .section_properties = &section},
       R"(<w:pPr><w:rPr><w:ins w:id="2" w:author="Del" w:date="2024-01-01"/><w:b/></w:rPr><w:sectPr>)"
       R"(<w:pgSz w:w="100"/></w:sectPr><w:pPrChange w:id="0" w:author="Q"><w:pPr><w:jc w:val="right"/></w:pPr>)"
       R"(</w:pPrChange></w:pPr>)"},
  };
  for (const auto& c : cases) EXPECT_EQ(paragraph(c.record), c.expected);
}

}  // namespace
}  // namespace qmd::docx::property_writers_test
