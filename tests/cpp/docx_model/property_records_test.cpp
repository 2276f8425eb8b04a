/*
 * Checks the paragraph, table and section property records as a whole: random records must survive
 * a round trip, chosen records must give an exact text, and chosen inputs must read or fail with
 * an exact message. RecordGenerator feeds the round trips, building large records out of its
 * smaller generators. The reader tests run tables of cases through expect_reads, and a few inputs
 * go through read_from_content, whose treatment of repeated keys and overlong arrays is pinned
 * separately. The last tests cover how a StoryReferenceList takes over missing types from an
 * earlier list.
 */
#include <gtest/gtest.h>

#include <limits>

#include "docx_model/paragraph_parts_json.hpp"
#include "docx_model/row_cell_formatting_json.hpp"
#include "docx_model/section_properties_json.hpp"
#include "support/property_record_helpers.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::property_records_test {

using qmd::testing::made;

namespace {

using testing::expect_round_trip;
using testing::FieldGenerator;
using testing::read_from_content;
using testing::read_from_value;

// The outcome is either "ok " followed by the compact text of the record that was read, or the
// error message alone, so successes and failures fit in one table.
struct Case {
  const char* input;
  const char* outcome;
};

// T can't be deduced from the cases and has to be named at each call. The checks don't stop at the
// first mismatch, and a failing row prints its input, which is how it is found in the table.
template <class T>
void expect_reads(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(read_from_value<T>(c.input), c.outcome) << c.input;
}

// --- Generators of whole records ------------------------------------------------------------

struct RecordGenerator : FieldGenerator {
  using FieldGenerator::FieldGenerator;

  // Throughout the generator, text(), number() and flag() feed optional members, while any_text()
  // and any_number() feed members that must be present. Braced initialisers are evaluated from
  // left to right, so the draws happen in a fixed order.
  ColorValue color() { return ColorValue{.rgb = text(), .theme_color = text(), .auto_ = flag(), .alpha = number()}; }
  // The style is mandatory, hence any_text(); the reader tests below show that a border without it
  // is refused.
  BorderSpec border() { return BorderSpec{any_text(), maybe<ColorValue>([&] { return color(); }), number(), number(), flag(), flag()}; }
  std::optional<BorderSpec> side() { return maybe<BorderSpec>([&] { return border(); }); }
  // One side() call is needed per member, twelve in all. With fewer, the code would still compile
  // and the remaining sides would stay empty in each generated record.
  Borders borders() {
    return Borders{side(), side(), side(), side(), side(), side(), side(), side(), side(), side(), side(), side()};
  }
  ShadingProperties shading() {
    return ShadingProperties{maybe<ColorValue>([&] { return color(); }), maybe<ColorValue>([&] { return color(); }), text()};
  }
  // Both parts are mandatory, so a measurement is either complete or, through maybe_measurement(),
  // absent as a whole.
  TableMeasurement measurement() { return TableMeasurement{any_number(), any_text()}; }
  std::optional<TableMeasurement> maybe_measurement() { return maybe<TableMeasurement>([&] { return measurement(); }); }
  CellMargins margins() {
    return CellMargins{maybe_measurement(), maybe_measurement(), maybe_measurement(),
                       maybe_measurement(), maybe_measurement(), maybe_measurement()};
  }
  TableLook look() { return TableLook{flag(), flag(), flag(), flag(), flag(), flag(), text()}; }
  FloatingTableProperties floating() {
    return FloatingTableProperties{text(), text(), number(), text(), number(), text(), number(), number(), number(), number()};
  }
  TableFormatting table() {
    return made<TableFormatting>([&](TableFormatting& r) {
      r.width = maybe_measurement();
      r.justification = text();
      r.cell_spacing = maybe_measurement();
      r.indent = maybe_measurement();
      // A nested record is optional and so is what it holds, so a table can come out without
      // borders, with an empty borders object or with some sides set. These are different texts
      // and each has to survive the round trip.
      r.borders = maybe<Borders>([&] { return borders(); });
      r.cell_margins = maybe<CellMargins>([&] { return margins(); });
      r.layout = text();
      r.style_id = text();
      r.look = maybe<TableLook>([&] { return look(); });
      r.shading = maybe<ShadingProperties>([&] { return shading(); });
      r.overlap = text();
      r.floating = maybe<FloatingTableProperties>([&] { return floating(); });
      r.bidi = flag();
      r.style_row_band_size = number();
      r.style_col_band_size = number();
    });
  }
  // Aggregate initialisation would accept fewer flags in silence, so the twelve calls must be kept
  // in step with the record.
  ConditionalFormatStyle cnf() {
    return ConditionalFormatStyle{flag(), flag(), flag(), flag(), flag(), flag(),
                                  flag(), flag(), flag(), flag(), flag(), flag()};
  }
  TableRowFormatting row() {
    return made<TableRowFormatting>([&](TableRowFormatting& r) {
      r.height = maybe_measurement();
      r.height_rule = text();
      r.header = flag();
      r.cant_split = flag();
      r.justification = text();
      r.hidden = flag();
      r.conditional_format = maybe<ConditionalFormatStyle>([&] { return cnf(); });
      r.grid_before = number();
      r.grid_after = number();
      r.width_before = maybe_measurement();
      r.width_after = maybe_measurement();
    });
  }
  TableCellFormatting cell() {
    return made<TableCellFormatting>([&](TableCellFormatting& r) {
      r.width = maybe_measurement();
      r.borders = maybe<Borders>([&] { return borders(); });
      r.margins = maybe<CellMargins>([&] { return margins(); });
      r.shading = maybe<ShadingProperties>([&] { return shading(); });
      r.vertical_align = text();
      r.text_direction = text();
      r.grid_span = number();
      r.v_merge = text();
      r.fit_text = flag();
      r.no_wrap = flag();
      r.hide_mark = flag();
      r.conditional_format = maybe<ConditionalFormatStyle>([&] { return cnf(); });
    });
  }
  TabStop tab() { return TabStop{any_number(), any_text(), text()}; }
  ParagraphFrame frame() {
    return ParagraphFrame{number(), number(), text(), text(), number(), number(), text(), text(), text()};
  }
  NoteProperties notes() {
    return made<NoteProperties>([&](NoteProperties& r) {
      r.position = text();
      r.num_fmt = text();
      r.num_start = number();
      r.num_restart = text();
      r.custom_number_format = text();
      // The outer maybe decides whether the list exists, the inner list how many entries it has. A
      // missing list and an empty one must stay apart, since the empty one is written as [].
      r.separators = maybe<std::vector<NoteSeparatorReference>>([&] {
        return list<NoteSeparatorReference>([&] { return NoteSeparatorReference{text(), number()}; });
      });
    });
  }
  // Both strings of a story reference are mandatory, so no entry is generated that its reader
  // would refuse for a missing field.
  StoryReferenceList references() {
    return StoryReferenceList(list<StoryReference>([&] { return StoryReference{any_text(), any_text()}; }));
  }
  // Members not assigned here stay absent in each generated section. A member added to the record
  // needs a line here before the round trip can exercise it.
  SectionProperties section() {
    SectionProperties s;
    s.section_id = text();
    s.page_width = number();
    s.orientation = text();
    s.margin_top = number();
    s.gutter = number();
    s.column_count = number();
    s.equal_width = flag();
    s.separator = flag();
    s.columns = maybe<std::vector<Column>>([&] { return list<Column>([&] { return Column{number(), number()}; }); });
    s.footnote_columns = number();
    s.section_start = text();
    s.bidi = flag();
    s.header_references = maybe<StoryReferenceList>([&] { return references(); });
    s.footer_references = maybe<StoryReferenceList>([&] { return references(); });
    s.title_pg = flag();
    s.line_numbers = maybe<LineNumbering>([&] { return LineNumbering{number(), number(), number(), text()}; });
    s.page_numbering = maybe<PageNumberingProperties>([&] { return PageNumberingProperties{number(), text(), number(), text()}; });
    // Page borders are filled by assignment, using four sides plus three text settings, and not
    // the twelve sides of a Borders record.
    s.page_borders = maybe<PageBorders>([&] {
      PageBorders b;
      b.top = side();
      b.bottom = side();
      b.left = side();
      b.right = side();
      b.display = text();
      b.offset_from = text();
      b.z_order = text();
      return b;
    });
    s.background = maybe<SectionBackground>([&] {
      return SectionBackground{maybe<ColorValue>([&] { return color(); }), text(), text(), text()};
    });
    s.footnote_pr = maybe<NoteProperties>([&] { return notes(); });
    s.endnote_pr = maybe<NoteProperties>([&] { return notes(); });
    s.doc_grid = maybe<DocumentGrid>([&] { return DocumentGrid{text(), number(), number()}; });
    s.paper_src_other = number();
    return s;
  }
};

TEST(PropertyRecords, RoundTripThroughEveryForm) {
  // The fixed seed makes a failure repeatable. All records are drawn from this one generator, so
  // adding, removing or moving a call below changes the records that come after it.
  RecordGenerator g(7);
  // Sixteen records per pass over 300 passes give 4800 round trips, enough to mix present and
  // absent members in many ways.
  for (int i = 0; i < 300; ++i) {
    expect_round_trip(g.border());
    expect_round_trip(g.borders());
    expect_round_trip(g.tab());
    expect_round_trip(SpacingExplicit{g.flag(), g.flag()});
    expect_round_trip(g.frame());
    expect_round_trip(NumberingProperties{g.number(), g.number()});
    expect_round_trip(g.measurement());
    expect_round_trip(g.margins());
    expect_round_trip(g.look());
    expect_round_trip(g.floating());
    expect_round_trip(g.table());
    expect_round_trip(g.cnf());
    expect_round_trip(g.row());
    expect_round_trip(g.cell());
    expect_round_trip(g.notes());
    expect_round_trip(g.section());
  }
}

// --- Compact text --------------------------------------------------------------------------

TEST(PropertyRecords, CompactTextKeepsDeclarationOrderAndWholeNumbersKeepAFraction) {
  // Numbers are stored as floating point, and a whole one keeps a fraction in the text: 1440 is
  // written as 1440.0. The expected strings must be spelled the same way.
  EXPECT_EQ(json::to_json_text(TableMeasurement{1440, "dxa"}), "{\"value\":1440.0,\"type\":\"dxa\"}");
  EXPECT_EQ(json::to_json_text(TableMeasurement{-120, "dxa"}), "{\"value\":-120.0,\"type\":\"dxa\"}");
  EXPECT_EQ(json::to_json_text(TableLook{true, true, false, false, false, true, "04A0"}),
            "{\"firstColumn\":true,\"firstRow\":true,\"lastColumn\":false,\"lastRow\":false,"
            "\"noHBand\":false,\"noVBand\":true,\"value\":\"04A0\"}");
  // tblp_x is left out while tblp_x_spec is given, so the text holds tblpXSpec without tblpX: each
  // optional member is decided on its own.
  EXPECT_EQ(json::to_json_text(FloatingTableProperties{.horz_anchor = "margin", .vert_anchor = "text",
                                                       .tblp_x_spec = "center", .tblp_y = 1,
                                                       .left_from_text = 180, .right_from_text = 180}),
            "{\"horzAnchor\":\"margin\",\"vertAnchor\":\"text\",\"tblpXSpec\":\"center\",\"tblpY\":1.0,"
            "\"leftFromText\":180.0,\"rightFromText\":180.0}");
  EXPECT_EQ(json::to_json_text(made<TableFormatting>([&](TableFormatting& r) {
    r.width = TableMeasurement{5000, "pct"};
    r.justification = "center";
    r.style_id = "Grid1";
    r.look = TableLook{true, true, false, false, false, true, "04A0"};
  })),
            "{\"width\":{\"value\":5000.0,\"type\":\"pct\"},\"justification\":\"center\",\"styleId\":\"Grid1\","
            "\"look\":{\"firstColumn\":true,\"firstRow\":true,\"lastColumn\":false,\"lastRow\":false,"
            "\"noHBand\":false,\"noVBand\":true,\"value\":\"04A0\"}}");
  EXPECT_EQ(json::to_json_text(made<TableCellFormatting>([&](TableCellFormatting& r) {
    r.v_merge = "continue";
  })), "{\"vMerge\":\"continue\"}");
  // A flag that is present but false must be written, because leaving it out would turn it into
  // "not specified".
  EXPECT_EQ(json::to_json_text(made<TableRowFormatting>([&](TableRowFormatting& r) {
    r.cant_split = false;
  })), "{\"cantSplit\":false}");
  EXPECT_EQ(json::to_json_text(made<TableRowFormatting>([&](TableRowFormatting& r) {
    r.grid_before = 2;
  })), "{\"gridBefore\":2.0}");
  // With no member set, both records still write an object, {}, and not null.
  EXPECT_EQ(json::to_json_text(ConditionalFormatStyle{}), "{}");
  EXPECT_EQ(json::to_json_text(Borders{}), "{}");
  EXPECT_EQ(json::to_json_text(BorderSpec{.style = "single", .shadow = false}), "{\"style\":\"single\",\"shadow\":false}");
  // The empty braces give an absent leader, so its key is left out.
  EXPECT_EQ(json::to_json_text(TabStop{720, "clear", {}}), "{\"position\":720.0,\"alignment\":\"clear\"}");
  EXPECT_EQ(json::to_json_text(NumberingProperties{.ilvl = 2}), "{\"ilvl\":2.0}");
  EXPECT_EQ(json::to_json_text(DocumentGrid{"lines", 360, {}}), "{\"type\":\"lines\",\"linePitch\":360.0}");
  EXPECT_EQ(json::to_json_text(made<NoteProperties>([&](NoteProperties& r) {
    r.num_start = 1;
  })), "{\"numStart\":1.0}");
  EXPECT_EQ(json::to_json_text(made<NoteProperties>([&](NoteProperties& r) {
    // JSON has no notation for NaN, so a present NaN becomes null and its key stays. An absent
    // number would have dropped the key instead.
    r.num_start = std::numeric_limits<double>::quiet_NaN();
  })),
            "{\"numStart\":null}");
  // The id holds a quote and a backslash. Each gains a backslash in the text, so the four
  // characters r"\1 become six between the enclosing quotes.
  EXPECT_EQ(json::to_json_text(StoryReference{"default", "r\"\\1"}), "{\"type\":\"default\",\"rId\":\"r\\\"\\\\1\"}");
  SectionProperties s;
  // Both lists are present but empty and are written as []. headerReferences is assigned first yet
  // appears second, since the order comes from the record and not from the assignments.
  s.header_references = StoryReferenceList(std::vector<StoryReference>{});
  s.columns = std::vector<Column>{};
  EXPECT_EQ(json::to_json_text(s), "{\"columns\":[],\"headerReferences\":[]}");
}

TEST(PropertyRecords, ValueFormOrdersKeysByTheirBytes) {
  Borders b;
  // Fills the sides through their addresses in member order, starting with top, so that the sorted
  // order checked below can't come from the order of assignment.
  for (auto* side : {&b.top, &b.bottom, &b.left, &b.right, &b.inside_h, &b.inside_v, &b.between, &b.bar, &b.start,
                     &b.end, &b.tl2br, &b.tr2bl}) {
    *side = BorderSpec{.style = "x"};
  }
  const std::string text = json::value_to_text(json::to_json_value(b));
  std::vector<std::string> keys;
  // Each side is an object, so its key ends where ":{ starts with the closing quote. Searching
  // back from there finds the opening quote. For {"bar":{ the closing quote is at 5 and the
  // opening one at 1, so three characters from position 2 give bar. The inner style key is skipped
  // because a string follows it, not a brace.
  for (size_t p = text.find("\":{"); p != std::string::npos; p = text.find("\":{", p + 1)) {
    const size_t open = text.rfind('"', p - 1);
    keys.push_back(text.substr(open + 1, p - open - 1));
  }
  // Comparison is byte by byte: tl2br comes before top because l is less than o, and tr2bl comes
  // last.
  EXPECT_EQ(keys, (std::vector<std::string>{"bar", "between", "bottom", "end", "insideH", "insideV", "left", "right",
                                            "start", "tl2br", "top", "tr2bl"}));
}

// --- Readers -------------------------------------------------------------------------------

TEST(PropertyRecords, BorderAndParagraphPartReaders) {
  // Nothing is converted between kinds: the integer 1 is refused for a flag. In array form each
  // position counts, so five elements for six members is an error even though the missing one is
  // optional.
  expect_reads<BorderSpec>({
      {"{\"style\":\"single\"}", "ok {\"style\":\"single\"}"},
      {"{\"size\":4,\"space\":1,\"color\":{\"rgb\":\"FF0000\"}}", "missing field `style`"},
      {"{\"style\":\"single\",\"size\":4.5}", "ok {\"style\":\"single\",\"size\":4.5}"},
      {"{\"style\":\"single\",\"shadow\":1}", "invalid type: integer `1`, expected a boolean"},
      {"[\"single\",null,null,null,null]", "invalid length 5, expected struct BorderSpec with 6 elements"},
      {"\"single\"", "invalid type: string \"single\", expected struct BorderSpec"},
  });
  // An unknown side is ignored, but a known side that can't be read makes the whole record fail.
  // The message is the inner one and does not name the side.
  expect_reads<Borders>({
      {"{}", "ok {}"},
      {"{\"top\":null}", "ok {}"},
      {"{\"diagonal\":{\"style\":\"single\"}}", "ok {}"},
      {"{\"top\":{\"size\":1}}", "missing field `style`"},
  });
  // When both mandatory members are missing, position is the one reported. Input keys may come in
  // either order; the text written back has position first.
  expect_reads<TabStop>({
      {"{}", "missing field `position`"},
      {"{\"position\":720,\"leader\":\"dot\"}", "missing field `alignment`"},
      {"{\"alignment\":\"left\",\"position\":720.0}", "ok {\"position\":720.0,\"alignment\":\"left\"}"},
  });
  expect_reads<SpacingExplicit>({{"{\"after\":false}", "ok {\"after\":false}"}, {"{}", "ok {}"}});
  expect_reads<ParagraphFrame>({{"{\"width\":2880.5}", "ok {\"width\":2880.5}"},
                                {"[1,2,null,null,5,6,null,null]", "invalid length 8, expected struct ParagraphFrame with 9 elements"}});
  // An explicit 0 is kept as 0.0, while null reads as absent. A number in quotes is refused.
  expect_reads<NumberingProperties>({
      {"{}", "ok {}"},
      {"{\"numId\":null}", "ok {}"},
      {"{\"numId\":\"3\"}", "invalid type: string \"3\", expected f64"},
      {"{\"numId\":0}", "ok {\"numId\":0.0}"},
  });
}

TEST(PropertyRecords, TableRecordReaders) {
  // The unit is not checked against a list: PCT is accepted and keeps its capitals. The unknown
  // unit key is skipped along with the array it holds.
  expect_reads<TableMeasurement>({
      {"{\"value\":1440,\"type\":\"dxa\"}", "ok {\"value\":1440.0,\"type\":\"dxa\"}"},
      {"{\"type\":\"auto\"}", "missing field `value`"},
      {"{\"value\":0}", "missing field `type`"},
      {"{\"value\":\"1440\",\"type\":\"dxa\"}", "invalid type: string \"1440\", expected f64"},
      {"{\"value\":5,\"type\":\"PCT\",\"unit\":[1]}", "ok {\"value\":5.0,\"type\":\"PCT\"}"},
  });
  expect_reads<CellMargins>({{"{}", "ok {}"}, {"{\"left\":null}", "ok {}"}});
  expect_reads<TableLook>({
      {"{\"firstRow\":\"true\"}", "invalid type: string \"true\", expected a boolean"},
      {"{\"firstRow\":null}", "ok {}"},
  });
  // A null look disappears, while an empty floating object is kept as {}. Text such as "both"
  // passes through unchanged, since the reader checks the kind of a value and not its meaning.
  expect_reads<TableFormatting>({
      {"{}", "ok {}"},
      {"{\"bidi\":false}", "ok {\"bidi\":false}"},
      {"{\"bidi\":null}", "ok {}"},
      {"{\"justification\":\"both\"}", "ok {\"justification\":\"both\"}"},
      {"{\"styleRowBandSize\":\"2\"}", "invalid type: string \"2\", expected f64"},
      {"{\"bidi\":\"true\"}", "invalid type: string \"true\", expected a boolean"},
      {"{\"styleRowBandSize\":2}", "ok {\"styleRowBandSize\":2.0}"},
      {"{\"caption\":\"x\"}", "ok {}"},
      {"{\"look\":null,\"floating\":{}}", "ok {\"floating\":{}}"},
  });
  expect_reads<TableRowFormatting>({
      {"{\"gridBefore\":\"2\"}", "invalid type: string \"2\", expected f64"},
      {"{\"header\":null}", "ok {}"},
      {"{\"header\":1}", "invalid type: integer `1`, expected a boolean"},
      {"{\"gridBefore\":2,\"other\":{}}", "ok {\"gridBefore\":2.0}"},
  });
  expect_reads<TableCellFormatting>({
      {"{\"gridSpan\":\"2\"}", "invalid type: string \"2\", expected f64"},
      {"{\"noWrap\":null}", "ok {}"},
  });
  // read_from_content treats a repeated key as an error and does not let the first or the last
  // value win.
  EXPECT_EQ(read_from_content<TableRowFormatting>("{\"hidden\":true,\"hidden\":false}"), "duplicate field `hidden`");
  // An array one element too long is refused even when all its elements are null.
  EXPECT_EQ(read_from_content<CellMargins>("[null,null,null,null,null,null,null]"),
            "invalid length 7, expected 6 elements in sequence");
}

TEST(PropertyRecords, SectionRecordReaders) {
  // Keys are case-sensitive, so PageWidth counts as unknown and is ignored. Null is fine for a
  // whole list but not for an element of it. Nested records may also be arrays: [720,null] reads
  // as a column with just a width, while [720] is one element short.
  expect_reads<SectionProperties>({
      {"{}", "ok {}"},
      {"[]", "invalid length 0, expected struct SectionProperties with 33 elements"},
      {"{\"pageWidth\":12240}", "ok {\"pageWidth\":12240.0}"},
      {"{\"pageWidth\":\"12240\"}", "invalid type: string \"12240\", expected f64"},
      {"{\"PageWidth\":1,\"x\":[{}]}", "ok {}"},
      {"{\"orientation\":\"sideways\",\"titlePg\":false}", "ok {\"orientation\":\"sideways\",\"titlePg\":false}"},
      {"{\"headerReferences\":null}", "ok {}"},
      {"{\"headerReferences\":{}}", "invalid type: map, expected a sequence"},
      {"{\"headerReferences\":[null]}", "invalid type: null, expected struct StoryReference"},
      {"{\"pageBorders\":{\"top\":{\"size\":1}}}", "missing field `style`"},
      {"{\"background\":{\"color\":\"FF0000\"}}", "invalid type: string \"FF0000\", expected struct ColorValue"},
      {"{\"columns\":[[720,null]]}", "ok {\"columns\":[{\"width\":720.0}]}"},
      {"{\"columns\":[[720]]}", "invalid length 1, expected struct Column with 2 elements"},
      {"{\"docGrid\":{\"type\":\"snapToChars\"}}", "ok {\"docGrid\":{\"type\":\"snapToChars\"}}"},
      {"{\"lineNumbers\":{\"restart\":1}}", "invalid type: integer `1`, expected a string"},
  });
  // Builds an array with one null per member: the first is in the opening text and the loop adds
  // 32, giving the 33 that the reader expects. All members are optional, so the result is an empty
  // record.
  std::string nulls = "[null";
  for (int i = 1; i < 33; ++i) nulls += ",null";
  EXPECT_EQ(read_from_value<SectionProperties>(nulls + "]"), "ok {}");
  // Neither member is optional here, so null is an error and not an absence. Too few and too many
  // elements produce different messages.
  expect_reads<StoryReference>({
      {"{\"rId\":\"rId1\",\"type\":\"even\",\"more\":[1]}", "ok {\"type\":\"even\",\"rId\":\"rId1\"}"},
      {"{\"type\":\"first\"}", "missing field `rId`"},
      {"{}", "missing field `type`"},
      {"[\"first\"]", "invalid length 1, expected struct StoryReference with 2 elements"},
      {"[\"a\",\"b\",\"c\"]", "invalid length 3, expected fewer elements in array"},
      {"{\"type\":null,\"rId\":\"r\"}", "invalid type: null, expected a string"},
  });
  expect_reads<PageBorders>({
      {"[null,null,null,null,null,null,null]", "ok {}"},
      {"[null,null,null,null,null,null]", "invalid length 6, expected struct PageBorders with 7 elements"},
      {"{\"display\":3}", "invalid type: integer `3`, expected a string"},
  });
  // An empty object is a valid separator because both of its members are optional; null in its
  // place is not.
  expect_reads<NoteProperties>({
      {"{\"separators\":[]}", "ok {\"separators\":[]}"},
      {"{\"separators\":null}", "ok {}"},
      {"{\"separators\":[{}]}", "ok {\"separators\":[{}]}"},
      {"{\"separators\":[null]}", "invalid type: null, expected struct NoteSeparatorReference"},
      {"{\"numStart\":\"1\"}", "invalid type: string \"1\", expected f64"},
      {"[null,null,null,null,null]", "invalid length 5, expected struct NoteProperties with 6 elements"},
      {"[null,null,null,null,null,null,null]", "invalid length 7, expected fewer elements in array"},
  });
  // The same seven nulls fail in the table above with "expected fewer elements in array". The two
  // reading routes word this error differently, and both wordings are pinned.
  EXPECT_EQ(read_from_content<NoteProperties>("[null,null,null,null,null,null,null]"),
            "invalid length 7, expected 6 elements in sequence");
  // The repeat is reported even though the first top was null: the key counts as seen whatever its
  // value.
  EXPECT_EQ(read_from_content<PageBorders>("{\"top\":null,\"top\":{\"style\":\"x\"}}"), "duplicate field `top`");
}

TEST(StoryReferenceList, InheritsMissingTypesInTheOrderOfThePreviousList) {
  const StoryReferenceList previous({{"default", "r1"}, {"even", "r2"}, {"default", "r3"}});
  StoryReferenceList own({{"first", "r4"}, {"even", "r5"}});
  // Types are compared as they stood in own before the call. Even is already there, so r2 is
  // dropped; default is not, so both of its entries, r1 and r3, are appended in their old order.
  // Adding the first default must not block the second.
  own.add_missing_from(previous);
  EXPECT_EQ(own.to_vector(), (std::vector<StoryReference>{{"first", "r4"}, {"even", "r5"}, {"default", "r1"},
                                                          {"default", "r3"}}));
  // Through many sections the list keeps one segment per type it shows.
  StoryReferenceList chain(std::vector<StoryReference>{{"default", "a"}});
  // Even rounds start with an empty list and inherit everything; odd rounds bring their own first
  // and inherit just default. From round 1 on the list holds two entries, and the last round, 999,
  // is odd, which gives first before default.
  for (int i = 0; i < 1000; ++i) {
    StoryReferenceList next(i % 2 ? std::vector<StoryReference>{{"first", "f"}} : std::vector<StoryReference>{});
    next.add_missing_from(chain);
    chain = next;
  }
  EXPECT_EQ(chain.to_vector(), (std::vector<StoryReference>{{"first", "f"}, {"default", "a"}}));
  EXPECT_EQ(json::to_json_text(chain), "[{\"type\":\"first\",\"rId\":\"f\"},{\"type\":\"default\",\"rId\":\"a\"}]");
}

TEST(StoryReferenceList, ManyDistinctTypesStayCheapToInheritAndWrite) {
  // The types run from t0 to t49999, all distinct, so a search through the whole list for each
  // entry would take billions of steps and make the test noticeably slow.
  std::vector<StoryReference> many;
  for (int i = 0; i < 50000; ++i) many.push_back({"t" + std::to_string(i), "r"});
  const StoryReferenceList previous(many);
  StoryReferenceList own(std::vector<StoryReference>{{"t7", "mine"}});
  // The result is true here, where entries were added, and false further down, where both lists
  // are empty. The remaining checks on own depend on this step, so a failure ends the test.
  ASSERT_TRUE(own.add_missing_from(previous));
  // One own entry plus the 49999 types it lacked; t7 is not added again.
  EXPECT_EQ(own.size(), 50000u);
  // The entry that own started with stays in front and keeps its id, although the previous list
  // has r for the same type.
  EXPECT_EQ(own.to_vector().front().r_id, "mine");
  // The size is worked out separately from the writing, so it must agree with the real text byte
  // for byte, including the inherited entries.
  EXPECT_EQ(json::json_size(own), json::to_json_text(own).size());
  StoryReferenceList none;
  EXPECT_FALSE(none.add_missing_from(StoryReferenceList()));
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace qmd::docx::property_records_test
