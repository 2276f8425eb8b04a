// What the property readers build, written out and read again, is what they built: snippets of
// the readers' own tests go through read, write, read. Each family names what its writer leaves
// out or spells its own way, and the record expected back is the first read with only that
// changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "docx_model/property_changes_json.hpp"
#include "docx_model/section_properties_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_model/text_formatting_json.hpp"
#include "docx_read/block_content_reader.hpp"
#include "docx_read/row_cell_properties_reader.hpp"
#include "docx_read/run_properties_reader.hpp"
#include "docx_read/section_properties_reader.hpp"
#include "docx_read/table_properties_reader.hpp"
#include "docx_write/paragraph_properties_writer.hpp"
#include "docx_write/property_element_pieces.hpp"
#include "docx_write/run_properties_writer.hpp"
#include "docx_write/section_properties_writer.hpp"
#include "docx_write/table_properties_writer.hpp"
#include "support/story_reader_state.hpp"
#include "support/xml_fixture.hpp"

namespace qmd::docx::property_writers_round_trip_test {

using namespace qmd::xml;
namespace {

using testing::read_fixture;

// The root of a written element, or null when the writer wrote nothing.
const XmlElement* reread(const std::string& written) { return written.empty() ? nullptr : &read_fixture(written); }

// Records are compared as JSON text so that a failure prints them readably. An absent record gives
// the word none, which no record's own text equals, so absent and empty stay distinct.
template <class T>
std::string json_or_none(const std::optional<T>& record) {
  return record ? json::to_json_text(*record) : "none";
}

// --- Run properties -----------------------------------------------------------------------------

bool writes_nothing(const ColorValue& c) {
  // An auto that is false counts like an absent one: neither gives the writer anything to put in
  // an attribute.
  return !c.auto_.value_or(false) && !is_set(c.rgb) && !is_set(c.theme_color) && !is_set(c.theme_tint) &&
         !is_set(c.theme_shade);
}

// Exact spelling matters: a name in other letter case is not in the list and, like "none", is
// expected to leave no highlight in the written text.
bool is_highlight_name(const std::string& s) {
  static const char* kNames[] = {"black", "blue",       "cyan",  "darkBlue",  "darkCyan", "darkGray",
                                 "darkGreen", "darkMagenta", "darkRed", "darkYellow", "green", "lightGray",
                                 "magenta",   "red",         "white",   "yellow"};
  return std::find(std::begin(kNames), std::end(kNames), s) != std::end(kNames);
}

// A shading's missing pattern is spelt "clear"; its colour's theme fields are not written.
void shading_as_written(ShadingProperties& s) {
  if (!s.pattern) s.pattern = "clear";
  // Only the pattern colour loses its theme fields. The fill is left as read, so a w:themeFill
  // such as background1 must survive the round trip.
  if (s.color) {
    ColorValue& c = *s.color;
    c.theme_color.reset();
    c.theme_tint.reset();
    c.theme_shade.reset();
  }
}

// A side styled "none" or "nil" is written with its style alone.
void borders_as_written(OptionalBox<Borders>& borders) {
  if (!borders) return;
  Borders& b = *borders;
  for (auto* side : {&b.top, &b.bottom, &b.left, &b.right, &b.inside_h, &b.inside_v, &b.between, &b.bar}) {
    // The new spec is built from the old side's style before it replaces that side, which drops
    // every other field. A top of "nil" with size 4 is expected back as "nil" alone.
    if (*side && ((*side)->style == "none" || (*side)->style == "nil")) *side = BorderSpec{(*side)->style};
  }
}

// What the run properties writer leaves out, drops or fills in.
std::optional<TextFormatting> as_written(std::optional<TextFormatting> f) {
  // The record comes by value, so the caller's first read stays as it was while this copy is
  // turned into the expectation.
  if (!f) return f;
  f->language.reset();        // never written
  f->modern_effects.reset();  // never written
  if (f->highlight && !is_highlight_name(*f->highlight)) f->highlight.reset();  // "none" writes nothing
  if (f->vert_align == "baseline") f->vert_align.reset();
  if (f->effect == "none") f->effect.reset();
  if (f->emphasis_mark == "none") f->emphasis_mark.reset();
  if (f->color && writes_nothing(*std::as_const(f->color))) f->color.reset();
  if (f->underline && f->underline->color) {
    // Auto has to go before the test below: with w:val="wave" and w:color="auto" a true auto would
    // make writes_nothing answer false, and the expected record would keep a colour that is not
    // written.
    f->underline->color->auto_.reset();  // an underline colour's auto is not written
    if (writes_nothing(*f->underline->color)) f->underline->color.reset();
  }
  if (f->shading) shading_as_written(*f->shading);
  if (f->font_family) {
    FontFamily& fonts = *f->font_family;  // empty names are not written
    // Empty names go first, then the family as a whole is compared with a blank one. Arial with an
    // empty hAnsi keeps ascii and hint; a family whose names were all empty disappears.
    for (auto* name : {&fonts.ascii, &fonts.h_ansi, &fonts.east_asia, &fonts.cs, &fonts.ascii_theme,
                       &fonts.h_ansi_theme, &fonts.east_asia_theme, &fonts.cs_theme, &fonts.hint}) {
      if (*name && (*name)->empty()) name->reset();
    }
    if (fonts == FontFamily{}) f->font_family.reset();
  }
  // This check must come last, because each reset above may have removed the only field. A record
  // that held nothing but a "baseline" alignment is then expected back as no record at all.
  if (*f == TextFormatting{}) return std::nullopt;
  return f;
}

// The first read is the reference, so a snippet may hold values the reader rejects: what matters
// is that writing and reading again loses nothing beyond what as_written takes out. A lost
// property that as_written does not name fails the test.
TEST(PropertyWritersRoundTrip, RunProperties) {
  // Strings without a comma between them join into one snippet, as with the long one that starts
  // with the Emphasis style.
  const char* snippets[] = {
      "<w:b/>", R"(<w:b w:val="0"/>)", R"(<w:i/><w:iCs w:val="1"/><w:bCs/><w:strike/><w:dstrike w:val="off"/>)",
      R"(<w:smallCaps/><w:caps/><w:vanish/><w:emboss/><w:imprint/><w:outline/><w:shadow/>)",
      R"(<w:rtl/><w:cs w:val="0"/><w:snapToGrid w:val="false"/>)", R"(<w:sz w:val="24"/>)", R"(<w:sz w:val="21.5"/>)",
      R"(<w:sz w:val="-4"/><w:szCs w:val=" +7pt"/>)",
      R"(<w:spacing w:val="-20"/><w:position w:val="6"/><w:w w:val="150"/><w:kern w:val="28"/>)",
      R"(<w:vertAlign w:val="superscript"/>)", R"(<w:vertAlign w:val="baseline"/>)", R"(<w:highlight w:val="darkYellow"/>)",
      R"(<w:highlight w:val="none"/>)", R"(<w:effect w:val="blinkBackground"/><w:em w:val="dot"/><w:rStyle w:val="Strong"/>)",
      R"(<w:color w:val="auto"/>)", R"(<w:color w:val="AUTO"/>)", R"(<w:color/>)",
      R"(<w:color w:val="" w:themeColor="accent1" w:themeTint="99" w:themeShade=""/>)", R"(<w:u w:val="none"/>)",
      R"(<w:u w:val="wave" w:color="auto"/>)", R"(<w:u w:val="double" w:color=""/>)",
      R"(<w:u w:val="single" w:themeColor="accent2" w:themeShade="BF"/>)",
      R"(<w:shd w:val="clear" w:color="auto" w:fill="FFFF00"/>)", R"(<w:shd/>)", R"(<w:shd/><w:b/>)",
      R"(<w:lang w:val=" en-US " w:eastAsia="zh-Hant-TW" w:bidi="ar-SA"/>)", R"(<w:rFonts/>)",
      R"(<w:rFonts w:ascii="Arial" w:hAnsi="" w:hint="eastAsia"/>)",
      R"(<w:rFonts w:asciiTheme="minorHAnsi" w:cstheme="minorBidi" w:csTheme="x"/>)",
      R"(<w:rStyle w:val="Emphasis"/><w:rFonts w:ascii="Consolas"/><w:b/><w:i w:val="0"/><w:color w:val="1F3864"/>)"
      R"(<w:sz w:val="28"/><w:szCs w:val="28"/><w:u w:val="single"/><w:lang w:val="en-GB"/><w:highlight w:val="yellow"/>)",
      R"(<w:rStyle w:val="a&amp;b&quot;"/><w:effect w:val="x&lt;y"/>)",
  };
  for (const char* snippet : snippets) {
    const auto first = read_run_properties(&read_fixture(std::string("<w:rPr>") + snippet + "</w:rPr>"), nullptr);
    const std::string written = write_run_properties(first);
    // When nothing was written, reread gives null and the reader is called with that null, which
    // stands for a missing w:rPr.
    const auto second = read_run_properties(reread(written), nullptr);
    EXPECT_EQ(json_or_none(second), json_or_none(as_written(first))) << snippet << "\n" << written;
  }
}

// --- Paragraph properties -----------------------------------------------------------------------

// A paragraph holding only what its w:pPr gives.
Paragraph read_paragraph_properties_of(const std::string& ppr) {
  // A new state for each call, so nothing one read collects can influence the next.
  testing::StoryReaderState state;
  auto p = read_paragraph(state.context("word/document.xml"), read_fixture("<w:p>" + ppr + "</w:p>"), 0, false);
  // A non-fatal check, since ASSERT macros need a function returning void; the caller then goes on
  // with an empty paragraph after the failure has been recorded.
  EXPECT_TRUE(p.ok()) << ppr;
  Paragraph out;
  if (!p.ok()) return out;
  // Only what w:pPr provides is copied. Content, identity and the rest of the paragraph would
  // otherwise enter the JSON comparison.
  out.formatting = p->formatting;
  out.property_changes = p->property_changes;
  out.p_pr_ins = p->p_pr_ins;
  out.p_pr_del = p->p_pr_del;
  out.section_properties = p->section_properties;
  return out;
}

// The input holds pointers into p, so p has to outlive the write call. What the paragraph lacks is
// left at the input's default.
std::string write_paragraph_properties_of(const Paragraph& p) {
  ParagraphPropertiesInput input;
  if (p.formatting) input.formatting = &*p.formatting;
  if (p.property_changes) input.property_changes = *p.property_changes;
  if (p.p_pr_ins) input.mark_inserted = &*p.p_pr_ins;
  if (p.p_pr_del) input.mark_deleted = &*p.p_pr_del;
  if (p.section_properties) input.section_properties = &*p.section_properties;
  return write_paragraph_properties(input);
}

// keeps_empty says whether the second read still had a formatting record. It decides only between
// an empty record and none: content is not excused by it, because the second read must still equal
// the record left here.
void paragraph_formatting_as_written(std::optional<ParagraphFormatting>& f, bool keeps_empty) {
  if (!f) return;
  // as_written may return nothing, in which case the run properties vanish here and may leave the
  // whole formatting blank for the last check.
  if (f->run_properties) f->run_properties = as_written(*std::as_const(f->run_properties));
  if (f->shading) shading_as_written(*f->shading);
  borders_as_written(f->borders);
  if (f->tabs && f->tabs->empty()) f->tabs.reset();
  if (*f == ParagraphFormatting{} && !keeps_empty) f.reset();
}

TEST(PropertyWritersRoundTrip, ParagraphProperties) {
  // When one w:ind has both w:firstLine and w:hanging, the standard lets hanging win, so the
  // record may hold less than the snippet spells out. The test needs only that the second read
  // agrees with the first.
  const char* snippets[] = {
      R"(<w:spacing w:before="120" w:after="240.5" w:line="276" w:lineRule="auto"/>)",
      R"(<w:spacing w:beforeLines="100" w:afterLines="x"/>)",
      R"(<w:spacing w:beforeAutospacing="1" w:afterAutospacing="true"/>)",
      R"(<w:spacing w:beforeAutospacing="on" w:afterAutospacing=""/>)",
      R"(<w:ind w:firstLine="720" w:hanging="360"/>)", R"(<w:ind w:hanging="360"/>)", R"(<w:ind w:firstLine="720"/>)",
      R"(<w:ind w:hanging="0"/>)", R"(<w:ind w:hangingChars="100" w:leftChars="200" w:rightChars="-50"/>)",
      R"(<w:ind w:start="567" w:end="10"/>)", R"(<w:ind w:left="1440" w:right="-20"/>)",
      R"(<w:pBdr><w:top/></w:pBdr>)", R"(<w:pBdr><w:top w:sz="4"/></w:pBdr>)",
      R"(<w:pBdr><w:between w:val="double" w:sz="6" w:space="1" w:color="FF0000" w:shadow="true" w:frame="1"/><w:bar w:val=""/></w:pBdr>)",
      R"(<w:pBdr><w:left w:val="single" w:shadow="0" w:frame="false"/></w:pBdr>)",
      R"(<w:pBdr><w:right w:val="single" w:themeColor="accent1"/><w:bottom w:val="single" w:color="auto"/></w:pBdr>)",
      R"(<w:shd w:val="clear" w:fill="FFFF00"/>)", R"(<w:shd/>)",
      R"(<w:tabs><w:tab w:val="left" w:pos="720"/><w:tab w:val="clear" w:pos="360" w:leader="dot"/></w:tabs>)",
      R"(<w:tabs><w:tab w:pos="720"/><w:tab w:val="left" w:pos="x"/><w:tab w:val="" w:pos="-5" w:leader=""/></w:tabs>)",
      "<w:keepNext/>", R"(<w:keepNext w:val="0"/>)",
      R"(<w:keepLines w:val="off"/><w:widowControl w:val="false"/><w:pageBreakBefore w:val="x"/><w:contextualSpacing/>)",
      R"(<w:bidi/><w:suppressLineNumbers/><w:suppressAutoHyphens w:val="0"/><w:snapToGrid/><w:autoSpaceDE/><w:autoSpaceDN w:val="off"/>)",
      R"(<w:numPr><w:ilvl w:val="2"/></w:numPr>)", R"(<w:numPr><w:numId w:val="0"/><w:ilvl w:val="x"/></w:numPr>)",
      R"(<w:jc w:val="both"/><w:pStyle w:val="Heading1"/><w:outlineLvl w:val="1"/>)", "<w:rPr/>",
      "<w:rPr><w:b/></w:rPr>",
      R"(<w:framePr w:w="2880" w:vAnchor="margin" w:x="-10" w:y="5" w:xAlign="center" w:yAlign="top" w:wrap="around"/>)",
      R"(<w:rPr><w:ins w:id="3" w:author="A" w:date="2024"/><w:del w:id="4" w:author=" B "/><w:i/></w:rPr>)",
      R"(<w:rPr><w:del w:id="4" w:date="2024"/></w:rPr>)",
      R"(<w:jc w:val="center"/><w:pPrChange w:id="7" w:author="  Ann " w:date=" 2024-01-01T00:00:00Z"><w:pPr>)"
      R"(<w:jc w:val="left"/><w:ind w:left="360"/></w:pPr></w:pPrChange>)",
      R"(<w:sectPr><w:pgSz w:w="12240"/><w:cols w:num="2"/></w:sectPr>)",
  };
  for (const char* snippet : snippets) {
    const std::string ppr = std::string("<w:pPr>") + snippet + "</w:pPr>";
    Paragraph first = read_paragraph_properties_of(ppr);
    // With nothing to write this is an empty string, and the next read then sees a w:p without
    // properties, so no null case arises as it does for run properties.
    const std::string written = write_paragraph_properties_of(first);
    // Read before the expectation is completed, because whether an empty formatting survives is
    // taken from this result.
    const Paragraph second = read_paragraph_properties_of(written);
    // Left out or spelt out by the writer: an empty author of the mark becomes "Unknown"; a
    // formatting kept only because its w:pPr held an empty w:shd, w:tabs or w:rPr may come back
    // without it.
    std::optional<ParagraphFormatting> f = first.formatting;
    paragraph_formatting_as_written(f, second.formatting.has_value());
    first.formatting = f;
    // The insertion and deletion marks follow the same rule; the w:del with an id and a date but
    // no author is the snippet for it.
    for (auto* mark : {&first.p_pr_ins, &first.p_pr_del}) {
      if (*mark && (*mark)->author.empty()) (*mark)->author = "Unknown";
    }
    // The whole paragraph is compared, tracked property change and section included, with no
    // adjustment for those two.
    EXPECT_EQ(json::to_json_text(second), json::to_json_text(first)) << snippet << "\n" << written;
  }
}

// --- Tables, rows and cells ---------------------------------------------------------------------

TEST(PropertyWritersRoundTrip, TableProperties) {
  // w:between is not a table border in the standard, so this list also checks that reader and
  // writer treat such a stray side consistently.
  const char* snippets[] = {
      R"(<w:tblW w:w="5000" w:type="pct"/>)", R"(<w:tblW w:type="auto"/>)",
      R"(<w:tblInd w:w="-120" w:type="dxa"/><w:tblCellSpacing w:w="2" w:type="nil"/>)",
      R"(<w:tblCellMar><w:top w:w="108" w:type="dxa"/><w:bottom w:w="x"/></w:tblCellMar>)", R"(<w:jc w:val="start"/>)",
      R"(<w:jc w:val="right"/>)", R"(<w:tblLayout w:type="autofit"/>)", R"(<w:bidiVisual w:val="FALSE"/>)",
      R"(<w:tblOverlap w:val="never"/>)",
      R"(<w:tblStyle w:val="Grid1"/><w:tblW w:w="5000" w:type="pct"/><w:jc w:val="center"/><w:tblLook w:val="04A0"/>)",
      R"(<w:tblLook w:val="04A0" w:firstRow="1" w:lastRow="0" w:noVBand="1"/>)",
      R"(<w:tblpPr w:horzAnchor="margin" w:vertAnchor="text" w:tblpXSpec="center" w:tblpY="1" w:leftFromText="180" w:rightFromText="180"/>)",
      R"(<w:tblBorders><w:top w:val="single" w:sz="4"/><w:insideV w:val="nil"/><w:between w:val="single"/></w:tblBorders>)",
      R"(<w:shd w:fill="FFFFFF" w:themeFill="background1"/>)",
      R"(<w:shd w:color="auto" w:themeColor="text1" w:val="clear"/>)",
      R"(<w:jc w:val="center"/><w:tblPrChange w:id="1" w:author="A"><w:tblPr><w:jc w:val="right"/></w:tblPr></w:tblPrChange>)",
  };
  for (const char* snippet : snippets) {
    const XmlElement& tbl_pr = read_fixture(std::string("<w:tblPr>") + snippet + "</w:tblPr>");
    const auto formatting = read_table_properties(&tbl_pr);
    // The change is read with the formatting already read from the same element, so the second
    // pass has to hand over its own formatting, not the first one's.
    const auto changes = read_table_property_change(&tbl_pr, formatting);
    // Formatting goes in as a pointer that may be null, changes as a span that may be empty; both
    // refer to the optionals above, which live until the end of the loop body.
    const std::string written = write_table_properties(
        formatting ? &*formatting : nullptr, changes ? std::span<const TablePropertyChange>(*changes) : std::span<const TablePropertyChange>());
    const XmlElement* again = reread(written);
    auto expected = formatting;
    if (expected) {
      if (expected->shading) shading_as_written(*expected->shading);
      borders_as_written(expected->borders);
    }
    EXPECT_EQ(json_or_none(read_table_properties(again)), json_or_none(expected)) << snippet << "\n" << written;
    // Changes are compared without adjustment, so a snippet with w:tblPrChange should hold only
    // properties that are written as read, like the alignments here.
    EXPECT_EQ(json_or_none(read_table_property_change(again, read_table_properties(again))), json_or_none(changes))
        << snippet << "\n" << written;
  }
}

TEST(PropertyWritersRoundTrip, RowAndCellProperties) {
  // One snippet carries both w:del and w:ins, yet the structural change is a single record: what
  // the reader makes of the pair must come back the same after writing.
  const char* rows[] = {
      R"(<w:trHeight w:val="400" w:hRule="exact"/>)", R"(<w:tblHeader w:val="no"/>)", R"(<w:jc w:val="center"/>)",
      R"(<w:cnfStyle w:val="100000000000"/>)", R"(<w:cnfStyle w:val="010101010101"/><w:cantSplit/><w:hidden/>)",
      R"(<w:del w:id="2" w:author="B"/><w:ins w:id="1" w:author="A" w:date="d"/>)",
      R"(<w:trPrChange w:id="3" w:author="A"><w:trPr><w:cantSplit/></w:trPr></w:trPrChange>)",
  };
  for (const char* snippet : rows) {
    const XmlElement& tr_pr = read_fixture(std::string("<w:trPr>") + snippet + "</w:trPr>");
    const auto formatting = read_row_properties(&tr_pr);
    std::optional<TableRowPropertyChange> change;
    // The lookup goes by local name and gives null when there is no such child, which leaves the
    // change absent.
    if (const XmlElement* c = child_by_local_name(tr_pr.children, "trPrChange")) change = read_row_property_change(*c, formatting);
    const auto structural = read_row_structural_change(&tr_pr);
    // The writer takes a list of changes while at most one is read here, so a span of length 1 is
    // laid over the optional's value.
    const std::string written = write_row_properties(
        formatting ? &*formatting : nullptr,
        change ? std::span<const TableRowPropertyChange>(&*change, 1) : std::span<const TableRowPropertyChange>(),
        structural ? &*structural : nullptr);
    const XmlElement* again = reread(written);
    // No adjustment for rows: the formatting that was read must come back in full.
    EXPECT_EQ(json_or_none(read_row_properties(again)), json_or_none(formatting)) << snippet << "\n" << written;
    EXPECT_EQ(json_or_none(read_row_structural_change(again)), json_or_none(structural)) << snippet << "\n" << written;
    std::optional<TableRowPropertyChange> change_again;
    // The readers above accept a null element, but this lookup needs the children, so nothing
    // written means no change read.
    if (again) {
      if (const XmlElement* c = child_by_local_name(again->children, "trPrChange")) {
        change_again = read_row_property_change(*c, read_row_properties(again));
      }
    }
    EXPECT_EQ(json_or_none(change_again), json_or_none(change)) << snippet << "\n" << written;
  }
  // w:cellMerge, w:cellIns and w:cellDel are structural changes and travel apart from the
  // formatting. One snippet gives a w:cellDel without an id and another a w:tcPrChange without an
  // author; whatever is read in their place must be stable too.
  const char* cells[] = {
      R"(<w:vMerge/>)", R"(<w:vMerge w:val="restart"/>)", R"(<w:gridSpan w:val="2"/>)",
      R"(<w:vAlign w:val="bottom"/><w:textDirection w:val="btLr"/>)", R"(<w:noWrap/><w:tcFitText/><w:hideMark w:val="x"/>)",
      R"(<w:tcW w:w="2400" w:type="dxa"/><w:tcMar><w:left w:w="0" w:type="dxa"/></w:tcMar>)",
      R"(<w:tcBorders><w:top w:val="single"/><w:insideH w:val="dotted" w:sz="2"/></w:tcBorders><w:shd w:fill="FF0000"/>)",
      R"(<w:cnfStyle w:val="000000000001"/>)", R"(<w:cellMerge w:id="3" w:vMerge="rest" w:vMergeOrig="cont"/>)",
      R"(<w:cellIns w:id="4" w:author="D"/>)", R"(<w:cellDel w:author="C"/>)",
      R"(<w:tcPrChange w:id="5"><w:tcPr><w:noWrap/></w:tcPr></w:tcPrChange>)",
  };
  for (const char* snippet : cells) {
    const XmlElement& tc_pr = read_fixture(std::string("<w:tcPr>") + snippet + "</w:tcPr>");
    const auto formatting = read_cell_properties(&tc_pr);
    std::optional<TableCellPropertyChange> change;
    if (const XmlElement* c = child_by_local_name(tc_pr.children, "tcPrChange")) change = read_cell_property_change(*c, formatting);
    const auto structural = read_cell_structural_change(&tc_pr);
    const std::string written = write_cell_properties(
        formatting ? &*formatting : nullptr,
        change ? std::span<const TableCellPropertyChange>(&*change, 1) : std::span<const TableCellPropertyChange>(),
        structural ? &*structural : nullptr);
    const XmlElement* again = reread(written);
    // Unlike rows, cells have shading and borders, so the same two adjustments as for tables are
    // made on a copy.
    auto expected = formatting;
    if (expected) {
      if (expected->shading) shading_as_written(*expected->shading);
      borders_as_written(expected->borders);
    }
    EXPECT_EQ(json_or_none(read_cell_properties(again)), json_or_none(expected)) << snippet << "\n" << written;
    EXPECT_EQ(json_or_none(read_cell_structural_change(again)), json_or_none(structural)) << snippet << "\n" << written;
    std::optional<TableCellPropertyChange> change_again;
    if (again) {
      if (const XmlElement* c = child_by_local_name(again->children, "tcPrChange")) {
        change_again = read_cell_property_change(*c, read_cell_properties(again));
      }
    }
    EXPECT_EQ(json_or_none(change_again), json_or_none(change)) << snippet << "\n" << written;
  }
}

// --- Sections -----------------------------------------------------------------------------------

TEST(PropertyWritersRoundTrip, SectionProperties) {
  // The page sizes use several units: 8.5in and 215.9mm are one length, 612 points or 12240
  // twentieths of a point, and 51pc at 12 points a pica is the same again. Likewise -0.5in equals
  // -720 and .5in equals 720.
  const char* snippets[] = {
      R"(<w:pgSz w:w="12240" w:h=" 15840 "/>)", R"(<w:pgSz w:w="8.5in" w:h="215.9mm"/>)", R"(<w:pgSz w:w="51pc" w:h="1.5pi"/>)",
      R"(<w:pgSz w:orient="landscape"/>)",
      R"(<w:pgMar w:top="-720" w:bottom="-0.5in" w:left="-720" w:right="1." w:header=".5in" w:footer="720" w:gutter="0"/>)",
      R"(<w:cols w:num="2"><w:col w:w="3000" w:space="720"/><w:col/><w:col w:w="1in"/></w:cols>)",
      R"(<w:cols w:space="720"><w:col/><w:col/><w:col/></w:cols>)", R"(<w:cols w:equalWidth="0" w:sep="1"/>)",
      R"(<w15:footnoteColumns w:val="2"/>)", R"(<w:type w:val="evenPage"/><w:vAlign w:val="both"/>)",
      R"(<w:titlePg/><w:bidi/><w:evenAndOddHeaders w:val="x"/>)", R"(<w:paperSrc w:first="7" w:other="3"/>)",
      R"(<w:lnNumType w:countBy="5" w:start="1" w:distance="0.25in" w:restart="newPage"/>)", R"(<w:pgNumType/>)",
      R"(<w:pgNumType w:start="3" w:fmt="lowerRoman" w:chapStyle="1" w:chapSep="hyphen"/>)",
      R"(<w:docGrid w:type="lines" w:linePitch="360" w:charSpace="-1"/>)",
      R"(<w:pgBorders w:offsetFrom="page" w:zOrder="back"><w:left w:val="single" w:sz="4" w:space="24"/><w:top w:val="double"/></w:pgBorders>)",
      R"(<w:footnotePr><w:pos w:val="pageBottom"/></w:footnotePr><w:endnotePr><w:pos w:val="docEnd"/><w:numStart w:val="2"/></w:endnotePr>)",
      R"(<w:headerReference w:type="first" r:id="rId2"/><w:footerReference r:id="rId9" w:type="even"/><w:headerReference w:type="default" r:id="rId3"/>)",
      R"(<w:background w:color="FF0000"/><w:footnotePr><w:numFmt w:val="decimalZero" w:format="[1]"/><w:footnote w:id="-1"/></w:footnotePr>)",
  };
  for (const char* snippet : snippets) {
    SectionProperties first = read_section_properties(read_fixture(std::string("<w:sectPr>") + snippet + "</w:sectPr>"));
    const std::string written = write_section_properties(first);
    // The section reader takes a reference, so an empty result cannot be passed on as null; an
    // empty w:sectPr is read in its place.
    const SectionProperties second = read_section_properties(written.empty() ? read_fixture("<w:sectPr/>") : *reread(written));
    // Never written: the section's id and background, and the custom formats and separators of
    // its note properties.
    first.section_id.reset();
    first.background.reset();
    for (auto* notes : {&first.footnote_pr, &first.endnote_pr}) {
      if (!*notes) continue;
      (*notes)->custom_number_format.reset();
      (*notes)->separators.reset();
      // If those two fields were all there was, the writer has nothing to put in the element, so
      // the whole record is expected to be gone and not to come back empty.
      if ((*notes)->all_absent()) notes->reset();
    }
    EXPECT_EQ(json::to_json_text(second), json::to_json_text(first)) << snippet << "\n" << written;
  }
}

}  // namespace
}  // namespace qmd::docx::property_writers_round_trip_test
