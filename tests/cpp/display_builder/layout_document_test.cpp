// The layout road end to end: a layout input text paginated, encoded and read back. Values the
// layout input takes as given but the builder's input refuses fail the layout late, with the
// round trip's text; the rest come back as they were written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_builder/layout_document.hpp"
#include "layout_input/layout_envelope_io.hpp"

namespace qmd::display_builder::layout_document_test {
namespace {

// One line over the first character of run 0, enough for the one-letter text "a" that several rows
// use.
const std::string kLine =
    R"({"headRun":0,"headChar":0,"tailRun":0,"tailChar":1,"width":5,"ascent":8,"descent":2,"lineHeight":12})";
// The total height repeats the single line's lineHeight of 12, so change the two together.
const std::string kParagraphMeasure = R"({"kind":"paragraph","lines":[)" + kLine + R"(],"totalHeight":12})";

// `runs` is a whole JSON array, while `members` is spliced in behind it and must be empty or start
// with a comma. The same one-line measure goes with whatever runs are given.
std::string paragraph(const std::string& runs, const std::string& members = "") {
  return R"({"block":{"kind":"paragraph","id":"p","runs":)" + runs + members + R"(},"measure":)" + kParagraphMeasure +
         "}";
}

// `members` follows the height directly, so it too needs its leading comma. Block and measure both
// say 10 by 10.
std::string image(const std::string& members) {
  return R"({"block":{"kind":"image","id":"i","src":"a","width":10,"height":10)" + members +
         R"(},"measure":{"kind":"image","width":10,"height":10}})";
}

// Tells by its text which stage stopped the entry: the reader's and the paginator's errors get a
// prefix, the round trip's message comes back bare. A row expecting a bare message therefore also
// checks that the layout input accepted the value and that pagination got through.
std::string outcome(const std::string& entry) {
  auto input = layout::read_layout_input(R"({"measured":[)" + entry + "]}");
  if (!input.ok()) return "input refused: " + input.error().to_string();
  auto laid_out = layout_document(std::move(input).value());
  if (laid_out.ok()) return "ok";
  if (const auto* failure = std::get_if<RoundTripFailure>(&laid_out.error())) return failure->message;
  return "pagination: " + std::get<pagination::LayoutFailure>(laid_out.error()).message;
}

TEST(LayoutDocument, PassThroughRefusals) {
  const std::string text = R"({"kind":"text","text":"a"})";
  // Ends inside the open cell, after a comma. The row adds the cell's last member and closes cell,
  // cells, row and rows with "}]}]" after it.
  const std::string cell_with = R"({"block":{"kind":"table","id":"t","rows":[{"id":"r","cells":[{"id":"c","blocks":[],)";
  // The first brace closes the block left open by `cell_with`; the one measured row and cell match
  // the block's.
  const std::string table_measure =
      R"(},"measure":{"kind":"table","rows":[{"cells":[{"blocks":[],"width":5,"height":5}],"height":5}],)"
      R"("columnWidths":[5],"totalWidth":5,"totalHeight":5}})";
  // Left open after the height, so a row can append members, each with its leading comma, before
  // `shape_measure` closes the block.
  const std::string shape = R"({"block":{"kind":"shape","id":"s","shapeType":"rect","children":[],"width":4,)"
                            R"("height":4)";
  const std::string shape_measure = R"(},"measure":{"kind":"shape","width":4,"height":4,"innerMeasures":[]}})";
  struct Row {
    std::string entry;
    std::string expected;
  };
  const std::string refused = "parse resident display input: ";
  // Each refused entry carries one value of the wrong type or name, or lacks a key. The path
  // command "Move" appears twice: refused on a shape block, accepted within an image run's inline
  // shape.
  const std::vector<Row> rows = {
      {paragraph("[" + text + "]", R"(,"pmStart":2.5,"pmEnd":4)"),
       refused + "invalid type: floating point `2.5`, expected i64"},
      {paragraph(R"([{"kind":"tab","leaderGlyphs":"x"}])"), refused + R"(invalid type: string "x", expected struct LeaderGlyphIn)"},
      {paragraph(R"([{"kind":"text","text":"a","inlineSdtWidget":{}}])"), refused + "missing field `kind`"},
      {paragraph("[" + text + "]", R"(,"attrs":{"listMarkerRevision":"moveFrom"})"),
       refused + "unknown variant `moveFrom`, expected `ins` or `del`"},
      {cell_with + R"("trackedMarker":{"kind":"Ins"}}]}])" + table_measure, refused + "unknown variant `Ins`, expected one of `ins`, `del`, `merge`"},
      {shape + R"(,"geometryPath":[{"type":"Move"}])" + shape_measure,
       refused + "unknown variant `Move`, expected one of `move`, `line`, `quad`, `cubic`, `close`"},
      {shape + R"(,"geometryPath":[],"fill":{"gradientStops":null})" + shape_measure,
       refused + "invalid type: null, expected a sequence"},
      {image(R"(,"crop":"x")"), refused + R"(invalid type: string "x", expected struct CropIn)"},
      {image(R"(,"rotationBounds":{"width":"1"})"), refused + R"(invalid type: string "1", expected f64)"},
      {R"({"block":{"kind":"chart","id":"c","chart":{"series":[{"values":[null]}]},"width":4,"height":4},)"
       R"("measure":{"kind":"chart","width":4,"height":4}})",
       refused + "invalid type: null, expected f64"},
      // The builder's input takes a malformed inline shape of an image run as absent.
      {paragraph(R"([{"kind":"image","src":"a","width":2,"height":2,"inlineShape":{"id":"x","shapeType":"rect","geometryPath":[{"type":"Move"}],"children":[],"width":2,"height":2}}])"), "ok"},
  };
  for (const Row& row : rows) EXPECT_EQ(outcome(row.entry), row.expected) << row.entry;
}

}  // namespace
}  // namespace qmd::display_builder::layout_document_test
