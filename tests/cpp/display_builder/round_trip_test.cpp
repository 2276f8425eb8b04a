// Every kind of layout input record, written by the encoder and read back: the builder's input
// carries the values written, so it equals the one read from the same records given as text.
#include <gtest/gtest.h>

#include <string>

#include "build_input/build_input_wire.hpp"
#include "display_builder/resident_layout.hpp"
#include "json/content.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "pagination/layout_document.hpp"

namespace qmd::display_builder::round_trip_test {
namespace {

// The line ends at run 4, the last of the paragraph's five runs. It carries an advance, so a line
// with more than the plain numbers is part of the round trip.
const std::string kLine =
    R"({"headRun":0,"headChar":0,"tailRun":4,"tailChar":0,"width":5.5,"ascent":8,"descent":2,"lineHeight":12,)"
    R"("leftOffset":1,"syntheticFallback":false,"runAdvances":[{"runIndex":0,"advance":3.5}]})";

// Text runs with formatting, tabs, line breaks, fields and image runs with an inline shape whose
// child has children; tables nesting a table, images with anchors, shapes with children, text
// boxes, charts and the three breaks.
const std::string kEntries =
    R"({"block":{"kind":"paragraph","id":"p","paraId":"A1","pmStart":1,"pmEnd":30,)"
    R"("attrs":{"alignment":"center","spacing":{"before":4,"after":6},"indent":{"left":10,"hanging":5},)"
    R"("tabs":[{"val":"left","pos":72,"leader":"dot"}]},"runs":[)"
    R"({"kind":"text","text":"héllo","bold":true,"fontSize":14.5,"color":"FF0000","underline":{"style":"double"},)"
    R"("pmStart":2,"pmEnd":7},)"
    R"({"kind":"tab","width":20,"pmStart":7,"pmEnd":8},)"
    R"({"kind":"lineBreak","pmStart":8,"pmEnd":9},)"
    R"({"kind":"field","fieldType":"PAGE","instruction":"PAGE","fallback":"1","pmStart":9,"pmEnd":10},)"
    R"({"kind":"image","src":"img","width":12,"height":8,"alt":"alt text","pmStart":10,"pmEnd":11,)"
    R"("inlineShape":{"id":"g","shapeType":"group","geometryPath":[],"width":12,"height":8,"children":[)"
    R"({"id":"g1","shapeType":"group","geometryPath":[],"width":6,"height":4,"children":[)"
    R"({"id":"g2","shapeType":"rect","geometryPath":[{"type":"move","x":0,"y":0}],"width":3,"height":2,)"
    R"("children":[]}]}]}}]},)"
    R"("measure":{"kind":"paragraph","lines":[)" + kLine + R"(],"totalHeight":12}},)"
    R"({"block":{"kind":"table","id":"t","rows":[{"id":"r","cells":[{"id":"c","blocks":[)"
    R"({"kind":"table","id":"u","rows":[{"id":"s","cells":[{"id":"e","blocks":[)"
    R"({"kind":"paragraph","id":"q","runs":[{"kind":"text","text":"x"}]}]}]}]}]},)"
    R"({"id":"d","blocks":[]}]}]},)"
    R"("measure":{"kind":"table","rows":[{"cells":[{"blocks":[{"kind":"table","rows":[{"cells":[{"blocks":[)"
    R"({"kind":"paragraph","lines":[],"totalHeight":0}],"width":2,"height":2}],"height":2}],"columnWidths":[2],)"
    R"("totalWidth":2,"totalHeight":2}],"width":5,"height":5,"colSpan":1},{"blocks":[],"width":5,"height":5,)"
    R"("rowSpan":2.0}],"height":5}],"columnWidths":[5,5],"totalWidth":10,"totalHeight":5}},)"
    R"({"block":{"kind":"image","id":"i","src":"a","width":10.5,"height":10,"alt":"pic",)"
    R"("anchor":{"isAnchored":true,"offsetH":3,"relativeHeight":5,"position":{"horizontal":{"posOffset":2,)"
    R"("relativeTo":"page"}}}},"measure":{"kind":"image","width":10.5,"height":10}},)"
    R"({"block":{"kind":"shape","id":"s","shapeType":"group","geometryPath":[],"width":4,"height":4,)"
    R"("children":[{"id":"c1","shapeType":"ellipse","geometryPath":[],"width":2,"height":2,"children":[]}]},)"
    R"("measure":{"kind":"shape","width":4,"height":4,"innerMeasures":[]}},)"
    R"({"block":{"kind":"textBox","id":"b","width":40,"height":20,"content":[)"
    R"({"kind":"paragraph","id":"bp","runs":[{"kind":"text","text":"in box"}]}]},)"
    R"("measure":{"kind":"textBox","width":40,"height":20,"innerMeasures":[{"lines":[],"totalHeight":0}]}},)"
    R"({"block":{"kind":"chart","id":"ch","chart":{},"width":30,"height":20},)"
    R"("measure":{"kind":"chart","width":30,"height":20}},)"
    R"({"block":{"kind":"pageBreak","id":"pb"},"measure":{"kind":"pageBreak"}},)"
    R"({"block":{"kind":"columnBreak","id":"cb"},"measure":{"kind":"columnBreak"}},)"
    R"({"block":{"kind":"sectionBreak","id":"sb","type":"nextPage"},"measure":{"kind":"sectionBreak"}})";

// The same entries go two ways. One reads them as layout records, paginates them and encodes the
// result; the other parses the text and hands it to the builder's reader directly. A member that
// the record types or the encoder dropped or altered would make the two readings differ.
TEST(RoundTrip, EveryRecordKindComesBackAsWritten) {
  const std::string text = R"({"measured":[)" + kEntries + "]}";
  auto input = layout::read_layout_input(text);
  ASSERT_TRUE(input.ok()) << input.error().to_string();
  // Pagination takes over the input that was read, so everything after this line works from the
  // laid out document and not from the input.
  auto laid_out = pagination::layout_document(std::move(input).value());
  ASSERT_TRUE(laid_out.ok()) << laid_out.error().message;
  const auto& l = *laid_out;
  auto encoded = encode_resident_layout({*l.measured, l.options, l.result}, "{}");
  ASSERT_TRUE(encoded.ok()) << encoded.error();

  // The layout is an empty object because this text never went through pagination. Only the
  // measured entries of the two readings are compared, so the difference in pages does not matter.
  auto given = json::parse_value(R"({"layout":{},"measured":[)" + kEntries + "]}");
  ASSERT_TRUE(given.ok());
  // The encoder's value has integral numbers made integers, so the given text needs the same step
  // before it is read. The row span written as 2.0, for example, becomes 2 on both sides.
  normalise_json_numbers(*given);
  auto expected = build_input::read_build_input(std::move(given).value());
  ASSERT_TRUE(expected.ok()) << expected.error().to_string();
  // The paragraph, table, picture, shape, text box and chart with the three breaks make nine. The
  // count has to be asserted first, because the loop would pass without a single comparison if the
  // list were empty.
  ASSERT_EQ(encoded->measured.size(), 9u);
  for (size_t i = 0; i < encoded->measured.size(); ++i) {
    // Entries are compared one at a time, so a failure names the index of the record kind that did
    // not come back, and the others are still checked.
    EXPECT_TRUE(encoded->measured[i] == expected->measured[i]) << "entry " << i;
  }
  // The comparison is not between two empty readings.
  const auto& paragraph = *std::get<0>(encoded->measured[0].block);
  // The five runs are text, tab, line break, field and picture. The count is asserted because the
  // next check takes the first run by index.
  ASSERT_EQ(paragraph.runs.size(), 5u);
  // The text holds a letter outside ASCII, so its bytes must survive both the writing and the
  // reading.
  EXPECT_EQ(std::get<build_input::TextRunIn>(paragraph.runs[0]).text, "héllo");
  EXPECT_EQ(paragraph.pm_end, 30);
  // Alternative 1 of the block is the table, as 0 is the paragraph. The id is compared as a JSON
  // value because ids may be text or numbers, and a text id has to stay text.
  EXPECT_EQ(std::get<1>(encoded->measured[1].block)->id, json::Value("t"));
  // The encoded side must also carry the pages that pagination made, which the comparison of
  // entries does not look at.
  EXPECT_FALSE(encoded->layout.pages.empty());
}

}  // namespace
}  // namespace qmd::display_builder::round_trip_test
