// The laid-out pages as the encoder writes them: fragments with their exact key sets, note areas,
// the lines a paragraph fragment shows when they are asked for, and the builder's input that is
// the same with them and without.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "display_builder/resident_layout.hpp"
#include "paint_fixtures.hpp"
#include "json/value_writer.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "pagination/layout_document.hpp"

// paint_fixtures.hpp says whether the child runs without an address-space limit.

namespace qmd::display_builder::encoded_pages_test {
namespace {

using testing::in_limited_child;

std::string text(const json::Value& v) { return json::value_to_text(v); }

std::string fragment_text(const layout::LayoutFragment& f, ResolvedLines lines = ResolvedLines::left_out) {
  return text(encode_fragment(f, lines));
}

TEST(EncodedPages, FragmentKeySets) {
  layout::ParagraphFragment paragraph;
  paragraph.block_id = 3.0;
  paragraph.x = 1;
  paragraph.y = 2.5;
  paragraph.width = 10;
  paragraph.from_line = 0;
  paragraph.to_line = 2;
  paragraph.height = 24;
  EXPECT_EQ(fragment_text(paragraph),
            R"({"blockId":3.0,"fromLine":0,"height":24.0,"kind":"paragraph","toLine":2,"width":10.0,"x":1.0,"y":2.5})");
  // No block to resolve from: a present, empty list.
  EXPECT_EQ(fragment_text(paragraph, ResolvedLines::written),
            R"({"blockId":3.0,"fromLine":0,"height":24.0,"kind":"paragraph","resolvedLines":[],"toLine":2,)"
            R"("width":10.0,"x":1.0,"y":2.5})");

  layout::TableFragment table;
  const layout::BlockId id = std::string("t");
  table.block_id = layout::FragmentBlockId(id);
  table.row_start = 1;
  table.row_end = 3;
  table.header_row_count = 1.0;
  table.clip_bottom = std::numeric_limits<double>::quiet_NaN();
  table.pm_start = 2.5;
  json::Value written = encode_fragment(table, ResolvedLines::left_out);
  normalise_json_numbers(written);
  EXPECT_EQ(text(written), R"({"blockId":"t","clipBottom":null,"headerRowCount":1,"height":0,"kind":"table",)"
                           R"("pmStart":2.5,"rowEnd":3,"rowStart":1,"width":0,"x":0,"y":0})");

  layout::ImageFragment image;
  image.is_anchored = true;
  image.z_index = 3;
  EXPECT_EQ(fragment_text(image),
            R"({"blockId":0.0,"height":0.0,"isAnchored":true,"kind":"image","width":0.0,"x":0.0,"y":0.0,"zIndex":3.0})");
  layout::ShapeFragment shape;
  shape.doc_start = 4;
  layout::ChartFragment chart;
  chart.doc_start = 4;
  std::string shape_text = fragment_text(shape);
  std::string chart_text = fragment_text(chart);
  EXPECT_EQ(shape_text.replace(shape_text.find("shape"), 5, "chart"), chart_text);
  layout::TextBoxFragment box;
  box.is_floating = false;
  EXPECT_EQ(fragment_text(box),
            R"({"blockId":0.0,"height":0.0,"isFloating":false,"kind":"textBox","width":0.0,"x":0.0,"y":0.0})");
}

TEST(EncodedPages, PageMembersAndNoteAreas) {
  layout::LayoutPage page;
  page.number = 4;
  page.margins = {-72, 72, -72, 72, std::nullopt, 30};
  page.size = {816, 1056};
  page.footnote_reserved_height = 0;  // written only above 0
  layout::PageExtras extras;
  layout::NoteArea empty_area;
  layout::NoteArea area;
  area.separator = layout::LayoutNote{};
  area.notes = std::vector<layout::LayoutNote>{};
  extras.note_areas = std::vector<layout::NoteArea>{empty_area, area};
  extras.section_page_number = 2;
  page.extras = std::move(extras);
  json::Value written = encode_page(page, ResolvedLines::left_out);
  normalise_json_numbers(written);
  EXPECT_EQ(text(written),
            R"({"fragments":[],"margins":{"bottom":72,"footer":30,"left":72,"right":72,"top":72},)"
            R"("noteAreas":[{},{"notes":[],"separator":{}}],"number":4,"sectionPageNumber":2,)"
            R"("size":{"h":1056,"w":816}})");
}

// Runs "r0".."r{n-1}" under lines that each cover all of them, every line cutting the first and
// the last run.
layout::Input overlapping_lines(size_t runs, size_t lines) {
  layout::ParagraphBlock block;
  block.id = std::string("p");
  for (size_t i = 0; i < runs; ++i) {
    layout::TextRun run;
    run.text = "r" + std::to_string(i);
    run.pm_start = static_cast<double>(i * 4);
    block.runs.emplace_back(std::move(run));
  }
  layout::ParagraphExtent measure;
  for (size_t i = 0; i < lines; ++i) {
    layout::TypesetRow row;
    row.head_run = 0;
    row.head_char = 1;
    row.tail_run = runs - 1;
    row.tail_char = 1;
    row.line_height = 0.001;
    measure.lines.push_back(row);
  }
  measure.total_height = 0.001 * static_cast<double>(lines);
  layout::Input input;
  input.measured.push_back({std::move(block), std::move(measure)});
  return input;
}

TEST(EncodedPages, ResolvedLinesWhenAsked) {
  const auto laid_out = pagination::layout_document(overlapping_lines(3, 2));
  ASSERT_TRUE(laid_out.ok());
  const auto& l = *laid_out;
  auto value = encode_resident_value({*l.measured, l.options, l.result}, "{}", ResolvedLines::written);
  ASSERT_TRUE(value.ok());
  const json::Value& fragment =
      value->as_object().find("layout")->as_object().find("pages")->as_array()[0].as_object().find("fragments")
          ->as_array()[0];
  EXPECT_EQ(text(*fragment.as_object().find("resolvedLines")),
            R"([{"segments":[{"run":{"kind":"text","pmEnd":2,"pmStart":1,"text":"0"},"text":"0"},)"
            R"({"run":{"kind":"text","pmStart":4,"text":"r1"},"text":"r1"},)"
            R"({"run":{"kind":"text","pmEnd":9,"pmStart":8,"text":"r"},"text":"r"}]},)"
            R"({"segments":[{"run":{"kind":"text","pmEnd":2,"pmStart":1,"text":"0"},"text":"0"},)"
            R"({"run":{"kind":"text","pmStart":4,"text":"r1"},"text":"r1"},)"
            R"({"run":{"kind":"text","pmEnd":9,"pmStart":8,"text":"r"},"text":"r"}]}])");
  // A line whose tail comes before its head shows nothing.
  layout::ParagraphBlock block;
  layout::TypesetRow row;
  row.head_run = 1;
  EXPECT_EQ(text(encode_resolved_line(layout::resolve_line(block, row))), R"({"segments":[]})");
}

// Every fragment kind, small: the builder's input is the same whether the lines are written.
TEST(EncodedPages, BuildInputIgnoresTheResolvedLines) {
  const std::string text_input =
      R"({"measured":[{"block":{"kind":"paragraph","id":"p","runs":[{"kind":"text","text":"ab","pmStart":1}]},)"
      R"("measure":{"kind":"paragraph","lines":[{"headRun":0,"headChar":1,"tailRun":0,"tailChar":2,"width":5,)"
      R"("ascent":8,"descent":2,"lineHeight":12}],"totalHeight":12}},)"
      R"({"block":{"kind":"table","id":"t","rows":[{"id":"r","cells":[{"id":"c","blocks":[]}]}]},)"
      R"("measure":{"kind":"table","rows":[{"cells":[{"blocks":[],"width":5,"height":5}],"height":5}],)"
      R"("columnWidths":[5],"totalWidth":5,"totalHeight":5}},)"
      R"({"block":{"kind":"image","id":"i","src":"a","width":10,"height":10},)"
      R"("measure":{"kind":"image","width":10,"height":10}},)"
      R"({"block":{"kind":"shape","id":"s","shapeType":"rect","geometryPath":[],"children":[],"width":4,"height":4},"measure":{"kind":"shape","width":4,"height":4,"innerMeasures":[]}},)"
      R"({"block":{"kind":"chart","id":"c","chart":{},"width":4,"height":4},)"
      R"("measure":{"kind":"chart","width":4,"height":4}},)"
      R"({"block":{"kind":"textBox","id":"b","width":4,"height":4,"content":[]},)"
      R"("measure":{"kind":"textBox","width":4,"height":4,"innerMeasures":[]}}]})";
  auto input = layout::read_layout_input(text_input);
  ASSERT_TRUE(input.ok()) << input.error().to_string();
  auto laid_out = pagination::layout_document(std::move(input).value());
  ASSERT_TRUE(laid_out.ok()) << laid_out.error().message;
  const auto& l = *laid_out;
  auto left_out = encode_resident_layout({*l.measured, l.options, l.result}, "{}", ResolvedLines::left_out);
  auto written = encode_resident_layout({*l.measured, l.options, l.result}, "{}", ResolvedLines::written);
  ASSERT_TRUE(left_out.ok()) << left_out.error();
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(*left_out, *written);
  EXPECT_EQ(left_out->layout.pages.at(0).fragments.size(), 6u);
}

// 20,000 runs under 20,000 lines that each show them all: the lines left out, the round trip
// stays the size of its input, well inside 1 GiB of address space.
TEST(EncodedPages, OverlappingLinesCostNothingOnTheLayoutRoad) {
  EXPECT_EQ(in_limited_child([] {
              auto laid_out = pagination::layout_document(overlapping_lines(20000, 20000));
              if (!laid_out.ok()) return 2;
              const auto& l = *laid_out;
              auto read = encode_resident_layout({*l.measured, l.options, l.result}, "{}");
              return read.ok() && read->measured.size() == 1 ? 0 : 3;
            }),
            0);
}

// A section's column layout stands once in the records and once on each of its pages in the
// value: a layout of many column definitions over many pages is too large to build, and fails
// before it is built. Where the child's address space cannot be limited (under the address
// sanitizer) the encoding succeeds instead, and a hundredth of the definitions takes it through
// the same code: built whole, the full layout took three minutes there.
TEST(EncodedPages, RepeatedColumnsTooLargeFailBeforeTheyAreBuilt) {
#ifdef QMD_ADDRESS_SPACE_UNLIMITED
  constexpr int kDefinitions = 4000;
#else
  constexpr int kDefinitions = 400000;
#endif
  std::string definitions;
  for (int i = 0; i < kDefinitions; ++i) definitions += i ? R"(,{"width":1})" : R"({"width":1})";
  std::string entries;
  for (int i = 0; i < 100; ++i) {
    entries += std::string(i ? "," : "") +
               R"({"block":{"kind":"paragraph","id":1,"runs":[{"kind":"text","text":"a"}]},)"
               R"("measure":{"kind":"paragraph","lines":[{"headRun":0,"headChar":0,"tailRun":0,"tailChar":1,)"
               R"("width":1,"ascent":1,"descent":1,"lineHeight":800}],"totalHeight":800}})";
  }
  auto input = layout::read_layout_input(R"({"measured":[)" + entries + R"(],"options":{"columns":{"count":2,)"
                                         R"("gap":10,"columns":[)" + definitions + "]}}}");
  ASSERT_TRUE(input.ok()) << input.error().to_string();
  auto laid_out = pagination::layout_document(std::move(input).value());
  ASSERT_TRUE(laid_out.ok());
  const auto& l = *laid_out;
  ASSERT_GE(l.result.pages.size(), 40u);
  ASSERT_TRUE(l.result.pages[0].columns);
  // The child's peak resident size grows by little more than the options' one copy.
  const auto peak_kb = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };
  const int code = in_limited_child([&] {
    const long before = peak_kb();
    try {
      auto read = encode_resident_layout({*l.measured, l.options, l.result}, "{}");
      return read.ok() ? 0 : 1;
    } catch (const std::bad_alloc&) {
      return peak_kb() - before < 200 * 1024 ? 7 : 8;
    }
  });
#ifdef QMD_ADDRESS_SPACE_UNLIMITED
  EXPECT_EQ(code, 0);
#else
  EXPECT_EQ(code, 7);
#endif
}

}  // namespace
}  // namespace qmd::display_builder::encoded_pages_test

// The suite's units are compiled in batches: the next one in this unit starts without the macro.
#undef QMD_ADDRESS_SPACE_UNLIMITED
