// The records of the resident layout as the encoder writes them: the exact key sets of blocks,
// measures, runs, fragments and option records, with absent members null or left out, and the
// builder's input read back from them.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "display_builder/resident_layout.hpp"
#include "json/value_writer.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "pagination/layout_document.hpp"

namespace qmd::display_builder::encoded_records_test {
namespace {

// The paginated layout is kept beside its encoded value. When a step fails, the members after it
// stay default-constructed, and looking up a key in such a value gives the "<missing>" text of
// at().
struct Encoded {
  pagination::DocumentLayout laid_out;
  json::Value value;
};

// A layout input text paginated and encoded with its resolved lines.
Encoded encoded(const std::string& text) {
  // The text is read, paginated and encoded in turn, each step using the result of the one before.
  // Failures are recorded with EXPECT and an early return, because the ASSERT macros can only be
  // used in functions that return void.
  Encoded out;
  auto input = layout::read_layout_input(text);
  EXPECT_TRUE(input.ok()) << text << ": " << (input.ok() ? "" : input.error().to_string());
  if (!input.ok()) return out;
  // Pagination takes the input by move, so nothing may use it after this line; the measured blocks
  // are then reached through the layout.
  auto result = pagination::layout_document(std::move(input).value());
  EXPECT_TRUE(result.ok()) << text << ": " << (result.ok() ? "" : result.error().message);
  if (!result.ok()) return out;
  out.laid_out = std::move(result).value();
  // The result has been moved from by now, so the encoder must read from the copy held in `out`.
  auto value = encode_resident_value({*out.laid_out.measured, out.laid_out.options, out.laid_out.result}, "{}",
                                     ResolvedLines::written);
  EXPECT_TRUE(value.ok());
  if (value.ok()) out.value = std::move(value).value();
  return out;
}

// An absent key gives the text "<missing>", while a key written as null gives null, so the tests
// can tell the two apart. The fallback is static because a reference to it is returned. It is no
// object itself, so lookups can be chained: a key missing at the first step is still missing at
// the second. A reference to a found member is good only as long as `v` lives.
const json::Value& at(const json::Value& v, std::string_view key) {
  static const json::Value missing("<missing>");
  const json::Value* found = v.is_object() ? v.as_object().find(key) : nullptr;
  return found ? *found : missing;
}

std::string text(const json::Value& v) { return json::value_to_text(v); }

// One measured entry's block and measure as written, in one text.
std::string entry_text(const std::string& block, const std::string& measure) {
  // The encoded value stays in a local until the text has been made, because the references taken
  // from it below point into it.
  const Encoded e = encoded(R"({"measured":[{"block":)" + block + R"(,"measure":)" + measure + "}]}");
  const json::Value& measured = at(e.value, "measured");
  // A layout that could not be read or paginated has no measured entries. The marker makes the row
  // fail on its comparison instead of on an index into nothing.
  if (!measured.is_array() || measured.as_array().empty()) return "<none>";
  return text(measured.as_array()[0]);
}

// The width is given as 12.0 on purpose: the rows expect the integer 12 back.
const std::string kLine =
    R"({"headRun":0,"headChar":0,"tailRun":0,"tailChar":1,"width":12.0,"ascent":8,"descent":2,"lineHeight":12})";
// This text is built from kLine when the program starts. Such constants are initialised in the
// order they stand in the file, so kLine has to come first.
const std::string kParagraphMeasure = R"({"kind":"paragraph","lines":[)" + kLine + R"(],"totalHeight":12})";

// Each row compares the complete text of a block and its measure, so one key too many fails as
// surely as one too few. Keys are expected in alphabetical order, whatever their order in the
// input. Most absent members leave no key, but a measured cell's two spans are written as null.
TEST(EncodedRecords, MeasuredBlockKeySets) {
  struct Row {
    std::string block;
    std::string measure;
    std::string expected;
  };
  // This table is placed inside a cell of another one further down, to show that nested blocks are
  // written by the same rules as outer ones.
  const std::string cell_table =
      R"({"kind":"table","id":"u","rows":[{"id":"s","cells":[{"id":"e","blocks":[]}]}]})";
  // Only the row span is given, so the nested cell must come out with "rowSpan" 3 and "colSpan"
  // null. The outer cells cover the opposite case: one has a column span alone and the other has
  // neither.
  const std::string cell_table_measure =
      R"({"kind":"table","rows":[{"cells":[{"blocks":[],"width":2,"height":2,"rowSpan":3}],"height":2}],)"
      R"("columnWidths":[2],"totalWidth":2,"totalHeight":2})";
  // Keys the records do not know are dropped: the page break's measure comes in with "x" and goes
  // out with its kind alone. Fractions survive, as its pmEnd of 4.5 shows.
  const std::vector<Row> rows = {
      // Nothing optional: exactly the id, the kind and the runs.
      {R"({"kind":"paragraph","id":"p","runs":[]})", R"({"kind":"paragraph","lines":[],"totalHeight":0})",
       R"({"block":{"id":"p","kind":"paragraph","runs":[]},"measure":{"kind":"paragraph","lines":[],"totalHeight":0}})"},
      // A numeric id and integral floats come out as integers; a line has its eight keys.
      {R"({"kind":"paragraph","id":7,"runs":[{"kind":"text","text":"a"}]})", kParagraphMeasure,
       R"({"block":{"id":7,"kind":"paragraph","runs":[{"kind":"text","text":"a"}]},"measure":{"kind":"paragraph",)"
       R"("lines":[{"ascent":8,"descent":2,"headChar":0,"headRun":0,"lineHeight":12,"tailChar":1,"tailRun":0,)"
       R"("width":12}],"totalHeight":12}})"},
      {R"({"kind":"pageBreak","id":1})", R"({"kind":"pageBreak"})",
       R"({"block":{"id":1,"kind":"pageBreak"},"measure":{"kind":"pageBreak"}})"},
      {R"({"kind":"pageBreak","id":1,"pmStart":3,"pmEnd":4.5})", R"({"kind":"pageBreak","x":1})",
       R"({"block":{"id":1,"kind":"pageBreak","pmEnd":4.5,"pmStart":3},"measure":{"kind":"pageBreak"}})"},
      {R"({"kind":"sectionBreak","id":1,"type":"oddPage"})", R"({"kind":"sectionBreak"})",
       R"({"block":{"id":1,"kind":"sectionBreak","type":"oddPage"},"measure":{"kind":"sectionBreak"}})"},
      {R"({"kind":"columnBreak","id":1})", R"({"kind":"columnBreak"})",
       R"({"block":{"id":1,"kind":"columnBreak"},"measure":{"kind":"columnBreak"}})"},
      // A plain underline is true, a styled one its object.
      {R"({"kind":"paragraph","id":1,"runs":[{"kind":"text","text":"a","underline":true},)"
       R"({"kind":"text","text":"b","underline":{"color":"FF0000"}}]})",
       kParagraphMeasure,
       R"({"block":{"id":1,"kind":"paragraph","runs":[{"kind":"text","text":"a","underline":true},)"
       R"({"kind":"text","text":"b","underline":{"color":"FF0000"}}]},"measure":{"kind":"paragraph","lines":[)"
       R"({"ascent":8,"descent":2,"headChar":0,"headRun":0,"lineHeight":12,"tailChar":1,"tailRun":0,"width":12}],)"
       R"("totalHeight":12}})"},
      // Spans are null when absent, in tables nested to any depth; a span of 2.0 is the integer 2.
      {R"({"kind":"table","id":"t","rows":[{"id":"r","cells":[{"id":"c","blocks":[)" + cell_table +
           R"(]},{"id":"d","blocks":[]}]}]})",
       R"({"kind":"table","rows":[{"cells":[{"blocks":[)" + cell_table_measure +
           R"(],"width":5,"height":5},{"blocks":[],"width":5,"height":5,"colSpan":2.0}],"height":5}],)"
           R"("columnWidths":[5,5],"totalWidth":10,"totalHeight":5})",
       R"({"block":{"id":"t","kind":"table","rows":[{"cells":[{"blocks":[{"id":"u","kind":"table","rows":[{"cells":)"
       R"([{"blocks":[],"id":"e"}],"id":"s"}]}],"id":"c"},{"blocks":[],"id":"d"}],"id":"r"}]},"measure":)"
       R"({"columnWidths":[5,5],"kind":"table","rows":[{"cells":[{"blocks":[{"columnWidths":[2],"kind":"table",)"
       R"("rows":[{"cells":[{"blocks":[],"colSpan":null,"height":2,"rowSpan":3,"width":2}],"height":2}],)"
       R"("totalHeight":2,"totalWidth":2}],"colSpan":null,"height":5,"rowSpan":null,"width":5},{"blocks":[],)"
       R"("colSpan":2,"height":5,"rowSpan":null,"width":5}],"height":5}],"totalHeight":5,"totalWidth":10}})"},
      // A false synthetic fallback and a present, empty list of advances are written.
      {R"({"kind":"paragraph","id":1,"runs":[{"kind":"text","text":"a"}]})",
       R"({"kind":"paragraph","lines":[{"headRun":0,"headChar":0,"tailRun":0,"tailChar":1,"width":1,"ascent":1,)"
       R"("descent":1,"lineHeight":1,"syntheticFallback":false,"runAdvances":[]}],"totalHeight":1})",
       R"({"block":{"id":1,"kind":"paragraph","runs":[{"kind":"text","text":"a"}]},"measure":{"kind":"paragraph",)"
       R"("lines":[{"ascent":1,"descent":1,"headChar":0,"headRun":0,"lineHeight":1,"runAdvances":[],)"
       R"("syntheticFallback":false,"tailChar":1,"tailRun":0,"width":1}],"totalHeight":1}})"},
      // Groups nest their children to any depth; only the block has a kind.
      {R"({"kind":"shape","id":"s","shapeType":"group","geometryPath":[],"width":4,"height":4,"children":[)"
       R"({"id":"a","shapeType":"group","geometryPath":[],"width":2,"height":2,"children":[)"
       R"({"id":"b","shapeType":"rect","geometryPath":[{"type":"close"}],"width":1,"height":1,"children":[]}]}]})",
       R"({"kind":"shape","width":4,"height":4,"innerMeasures":[]})",
       R"({"block":{"children":[{"children":[{"children":[],"geometryPath":[{"type":"close"}],"height":1,"id":"b",)"
       R"("shapeType":"rect","width":1}],"geometryPath":[],"height":2,"id":"a","shapeType":"group","width":2}],)"
       R"("geometryPath":[],"height":4,"id":"s","kind":"shape","shapeType":"group","width":4},)"
       R"("measure":{"height":4,"innerMeasures":[],"kind":"shape","width":4}})"},
      // "relativeHeight" is an unsigned integer.
      {R"({"kind":"image","id":"i","src":"a","width":10,"height":10,"anchor":{"isAnchored":true,"relativeHeight":5}})",
       R"({"kind":"image","width":10,"height":10})",
       R"({"block":{"anchor":{"isAnchored":true,"relativeHeight":5},"height":10,"id":"i","kind":"image","src":"a",)"
       R"("width":10},"measure":{"height":10,"kind":"image","width":10}})"},
  };
  // The input block is added to the message, since the rows have no names.
  for (const Row& row : rows) EXPECT_EQ(entry_text(row.block, row.measure), row.expected) << row.block;
}

// What pagination refuses to lay out can still be encoded: unknown kinds are written as their
// kind alone, and NaN widths of a table's columns as null elements.
TEST(EncodedRecords, UnsupportedKindsAndNonFiniteElements) {
  // The records are built by hand and handed straight to the encoder, without the reader and
  // pagination that encoded() runs first.
  layout::ParagraphBlock paragraph;
  paragraph.id = std::string("p");
  // The paragraph keeps its id and its list of runs; only the run inside is reduced to its kind.
  paragraph.runs.push_back(layout::UnsupportedRun{});
  layout::TableExtent table;
  // JSON has no NaN, so the element becomes null. It keeps its place in the list, and the columns
  // after it would keep their index.
  table.column_widths = {1.5, std::numeric_limits<double>::quiet_NaN()};
  // A block and its measure are written independently of each other, so the last entry can pair an
  // unsupported block with a table's measure and still have the table's members written in full.
  const std::vector<layout::MeasuredBlock> measured = {
      {layout::UnsupportedBlock{}, layout::UnsupportedExtent{}},
      {paragraph, layout::ParagraphExtent{}},
      {layout::UnsupportedBlock{}, table},
  };
  // Default options and a result without pages are enough here, as only the "measured" list is
  // compared.
  const layout::LayoutOptions options;
  const layout::LayoutResult result;
  auto value = encode_resident_value({measured, options, result}, "{}");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(text(at(*value, "measured")),
            R"([{"block":{"kind":"unsupported"},"measure":{"kind":"unsupported"}},)"
            R"({"block":{"id":"p","kind":"paragraph","runs":[{"kind":"unsupported"}]},)"
            R"("measure":{"kind":"paragraph","lines":[],"totalHeight":0}},)"
            R"({"block":{"kind":"unsupported"},"measure":{"columnWidths":[1.5,null],"kind":"table","rows":[],)"
            R"("totalHeight":0,"totalWidth":0}}])");
}

TEST(EncodedRecords, OptionRecords) {
  // The input covers a map with number-like keys, a list with a null element, and a column layout
  // whose count is a float and whose list of definitions is empty.
  const Encoded e = encoded(
      R"({"measured":[],"options":{"footnoteReservedHeights":{"3":5,"10":7.5},)"
      R"("sectionPageRestarts":[null,{"start":5,"alignParity":true}],"columns":{"count":2.0,"gap":10,"columns":[]}}})");
  const json::Value& options = at(e.value, "options");
  // Unlike blocks, the options write their absent members as null; "sectionPageRestarts" is the
  // exception checked below. The reserved heights are sorted as texts, so "10" stands before "3".
  // The null in the restarts stays, because dropping it would move the second section's restart to
  // the first place. The count of 2.0 comes out as 2, and the empty list of columns is written,
  // not left out.
  EXPECT_EQ(text(options),
            R"({"bodyBreakType":null,"columns":{"columns":[],"count":2,"gap":10},"contractVersion":null,)"
            R"("defaultLineHeight":null,"evenAndOddHeaders":null,"finalMargins":null,"finalPageSize":null,)"
            R"("footerContentHeights":null,"footnoteReservedHeights":{"10":7.5,"3":5},"headerContentHeights":null,)"
            R"("margins":null,"pageGap":null,"pageSize":null,)"
            R"("sectionPageRestarts":[null,{"alignParity":true,"start":5}],"sections":null,"titlePage":null})");
  // Without restarts the key is left out.
  EXPECT_EQ(at(at(encoded(R"({"measured":[]})").value, "options"), "sectionPageRestarts").as_string(), "<missing>");
}

}  // namespace
}  // namespace qmd::display_builder::encoded_records_test
