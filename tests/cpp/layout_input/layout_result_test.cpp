// The layout result written as text: keys in their order, optional keys only when present, the
// lines of paragraph fragments derived from their blocks, and the measure that sizes the text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/text_writer.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "layout_input/layout_result_io.hpp"
#include "layout_input/paragraph_block_io.hpp"
#include "layout_input/resolved_line.hpp"

namespace qmd::layout::layout_result_test {
namespace {

// Gives an empty Input after a refusal. The accessors below then throw from at(0), so a malformed
// fixture fails its test instead of reading memory that isn't there.
Input input_of(const std::string& text) {
  auto r = read_layout_input(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().to_string());
  return r.ok() ? std::move(r).value() : Input{};
}

// A row covering runs [head_run, tail_run] from head_char to tail_char.
std::string row(uint64_t head_run, uint64_t head_char, uint64_t tail_run, uint64_t tail_char) {
  // The tail run is included but the tail character is not: (0, 1, 0, 5) over "Hello" shows
  // "ello". Width, ascent, descent and line height are fixed, since the written lines contain only
  // runs and their text.
  return "{\"headRun\":" + std::to_string(head_run) + ",\"headChar\":" + std::to_string(head_char) +
         ",\"tailRun\":" + std::to_string(tail_run) + ",\"tailChar\":" + std::to_string(tail_char) +
         R"(,"width":1,"ascent":1,"descent":1,"lineHeight":20})";
}

// One paragraph of these runs, measured with these rows.
Input paragraph(const std::string& runs, const std::vector<std::string>& rows) {
  // Rows are joined with commas here, while the runs arrive already joined. Only this one block is
  // measured, so it is found at index 0.
  std::string lines;
  for (const auto& r : rows) lines += (lines.empty() ? "" : ",") + r;
  return input_of(R"({"measured":[{"block":{"kind":"paragraph","id":"p1","runs":[)" + runs +
                  R"(]},"measure":{"kind":"paragraph","lines":[)" + lines + R"(],"totalHeight":20}}]})");
}

// Returns a reference into the input, and fragments further down keep pointers made from it. The
// Input must therefore outlive them and stay where it is in memory. A block of another kind makes
// std::get throw.
const ParagraphBlock& block_of(const Input& input) { return std::get<ParagraphBlock>(input.measured.at(0).block); }
const ParagraphExtent& measure_of(const Input& input) {
  return std::get<ParagraphExtent>(input.measured.at(0).measure);
}

// Resolves one row against the block's runs and writes it. The index counts the rows of the
// measure, and at() throws when it is too large.
std::string line_text(const Input& input, size_t line) {
  std::string out;
  write_resolved_line(out, resolve_line(block_of(input), measure_of(input).lines.at(line)));
  return out;
}

// Leaves the page number at its default, which the goldens show to be 1, and sets all six margins;
// tests that want no header or footer distance replace the margins.
LayoutPage default_page() {
  LayoutPage page;
  page.margins = {96, 96, 96, 96, 96, 96};
  page.size = {816, 1056};
  return page;
}

std::string page_text(const LayoutPage& page) {
  std::string out;
  write_layout_page(out, page);
  return out;
}

TEST(LayoutResultWrite, OnePageOfTheDefaultSetup) {
  // The last two slots are the result's own columns and page gap. While they are empty, neither
  // key appears in the text.
  LayoutResult result{{816, 1056}, {default_page()}, std::nullopt, std::nullopt};
  EXPECT_EQ(write_layout_result(result),
            R"({"pageSize":{"w":816.0,"h":1056.0},"pages":[{"number":1,"fragments":[],"margins":{"top":96.0,)"
            R"("right":96.0,"bottom":96.0,"left":96.0,"header":96.0,"footer":96.0},"size":{"w":816.0,"h":1056.0}}]})");
  result.columns = ColumnLayout{2, 48};
  result.page_gap = 24;
  const std::string text = write_layout_result(result);
  // Compares the end of the text only, as the part before it was pinned above. It shows that
  // columns and pageGap follow the closed page list.
  const std::string tail = R"("h":1056.0}}],"columns":{"count":2.0,"gap":48.0},"pageGap":24.0})";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(LayoutResultWrite, PageKeysOnlyWhenTheyCount) {
  const std::string head = R"({"number":1,"fragments":[],"margins":{"top":72.0,"right":-5.0,"bottom":60.0,"left":96.0},)"
                           R"("size":{"w":816.0,"h":1056.0})";
  LayoutPage page = default_page();
  // Negative top and bottom margins are written without their sign, while a negative right margin
  // keeps it: -72 and -60 become 72.0 and 60.0, but -5 stays -5.0. The absent header and footer
  // leave no keys.
  page.margins = {-72, -5, -60, 96, std::nullopt, std::nullopt};
  EXPECT_EQ(page_text(page), head + "}");

  // Pairs a change to a page with the text it must add after the size. The lambdas capture
  // nothing, which is what lets them convert to plain function pointers.
  struct Case {
    void (*set)(LayoutPage&);
    std::string_view tail;
  };
  // Some values count as nothing to say even when set: a reserved height of 0, a parity filler of
  // false and a layout of one column add no key. A column count of 1.5 is above one, so that
  // layout is written.
  const Case cases[] = {
      {[](LayoutPage& p) { p.footnote_reserved_height = 0; }, ""},
      {[](LayoutPage& p) { p.footnote_reserved_height = 120; }, R"(,"footnoteReservedHeight":120.0)"},
      {[](LayoutPage& p) { p.parity_filler = false; }, ""},
      {[](LayoutPage& p) { p.parity_filler = true; }, R"(,"parityFiller":true)"},
      {[](LayoutPage& p) { p.columns = std::make_shared<const ColumnLayout>(ColumnLayout{1, 0}); }, ""},
      {[](LayoutPage& p) { p.columns = std::make_shared<const ColumnLayout>(ColumnLayout{1.5, 10, true}); },
       R"(,"columns":{"count":1.5,"gap":10.0,"equalWidth":true})"},
      {[](LayoutPage& p) {
         // These two are members of the page itself, yet their keys land among those of the
         // extras: the reserved height between footnoteIds and footnoteColumns, the parity filler
         // after noteAreas. Writing the extras as one block would break this order.
         p.footnote_reserved_height = 1;
         p.parity_filler = true;
         // Creates the extras in place and returns a reference to them, so the assignments below
         // change the page itself and not a copy.
         PageExtras& e = p.extras.emplace();
         e.orientation = "landscape";
         e.section_index = 2;
         // The four slots are told apart by position. Only the second and the fourth are filled,
         // and they come out as headerFirst and footerDefault; the empty ones are left out of the
         // object.
         e.header_footer_refs = HeaderFooterRefs{std::nullopt, "rId1", std::nullopt, "rId2"};
         e.footnote_ids = std::vector<double>{1, 2};
         e.footnote_columns = 2;
         e.section_id = "s";
         // Zero is written here, unlike a zero reserved height, because the section page index is
         // left out only when it is absent.
         e.section_page_index = 0;
         e.section_page_number = 5;
         e.page_label = "v";
         e.page_numbering = json::Value("roman");
         e.header_distance = 36;
         e.footer_distance = 30;
         e.page_borders = json::Value(true);
         e.watermark = json::Value(std::string("draft"));
         e.vertical_align = "center";
         // Indexes and note ids are written as integers (0, -3), positions and heights as
         // floating-point numbers. The separator has no id and so no id key, and the area's three
         // empty slots leave no trace.
         e.note_areas = std::vector<NoteArea>{NoteArea{0, std::nullopt, "footnote", std::nullopt, 900.5, 60,
                                                       std::nullopt, LayoutNote{"separator"},
                                                       std::vector<LayoutNote>{LayoutNote{"footnote", -3}}}};
       },
       R"(,"orientation":"landscape","sectionIndex":2,"headerFooterRefs":{"headerFirst":"rId1",)"
       R"("footerDefault":"rId2"},"footnoteIds":[1.0,2.0],"footnoteReservedHeight":1.0,"footnoteColumns":2.0,)"
       R"("sectionId":"s","sectionPageIndex":0,"sectionPageNumber":5,"pageLabel":"v","pageNumbering":"roman",)"
       R"("headerDistance":36.0,"footerDistance":30.0,"pageBorders":true,"watermark":"draft",)"
       R"("verticalAlign":"center","noteAreas":[{"pageIndex":0,"kind":"footnote","y":900.5,"height":60.0,)"
       R"("separator":{"kind":"separator"},"notes":[{"kind":"footnote","id":-3}]}],"parityFiller":true)"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy; otherwise a member set by one case would show up in the
    // text of the next.
    LayoutPage p = page;
    c.set(p);
    EXPECT_EQ(page_text(p), head + std::string(c.tail) + "}");
  }
}

TEST(LayoutResultWrite, EveryFragmentKindWithAndWithoutItsOptionalKeys) {
  // The two empty slots are pmStart and pmEnd and the last is the height. The height is missing
  // from the shared heads below because it follows keys that belong to the kind, such as toLine or
  // rowEnd.
  const FragmentPlace bare{"p1", 96, 100.5, 624, std::nullopt, std::nullopt, 40};
  FragmentPlace full = bare;
  // A block id can be a number as well as a string; as a number it is written unquoted, as 3.0.
  full.block_id = 3.0;
  full.pm_start = 4;
  full.pm_end = 9;
  const std::string bare_head = R"("blockId":"p1","x":96.0,"y":100.5,"width":624.0)";
  const std::string full_head = R"("blockId":3.0,"x":96.0,"y":100.5,"width":624.0,"pmStart":4.0,"pmEnd":9.0)";

  // No block or measure is attached to this fragment, so its resolvedLines is an empty list, but
  // the key is still written.
  ParagraphFragment paragraph_full{full, 0, 0, true, false};
  // False is written for isFloating because the flag is present. This differs from the page's
  // parityFiller, which is written only when true.
  TableFragment table_full{full, 1, 3, false, true, true, 1, 12.5, 30};
  ImageFragment image_full{{full, true, -1}};
  // Uses the largest 32-bit signed integer as the z index, which must appear in full digits as
  // 2147483647.0 and not in exponent form.
  ShapeFragment shape_full{{{full, true, 2147483647}, 7, 8}};
  ChartFragment chart_full{{{full, false, 1}, 7, 8}};
  TextBoxFragment box_full{full, true, 1};
  struct Case {
    LayoutFragment fragment;
    std::string text;
  };
  const Case cases[] = {
      {ParagraphFragment{bare}, R"({"kind":"paragraph",)" + bare_head +
                                    R"(,"fromLine":0,"toLine":0,"height":40.0,"resolvedLines":[]})"},
      {paragraph_full, R"({"kind":"paragraph",)" + full_head +
                           R"(,"fromLine":0,"toLine":0,"height":40.0,"carriedFromPrev":true,)"
                           R"("carriedToNext":false,"resolvedLines":[]})"},
      {TableFragment{bare, 0, 2}, R"({"kind":"table",)" + bare_head + R"(,"rowStart":0,"rowEnd":2,"height":40.0})"},
      {table_full, R"({"kind":"table",)" + full_head +
                       R"(,"rowStart":1,"rowEnd":3,"height":40.0,"isFloating":false,"carriedFromPrev":true,)"
                       R"("carriedToNext":true,"headerRowCount":1.0,"clipTop":12.5,"clipBottom":30.0})"},
      {ImageFragment{{bare}}, R"({"kind":"image",)" + bare_head + R"(,"height":40.0})"},
      {image_full, R"({"kind":"image",)" + full_head + R"(,"height":40.0,"isAnchored":true,"zIndex":-1.0})"},
      {ShapeFragment{{{bare}}}, R"({"kind":"shape",)" + bare_head + R"(,"height":40.0})"},
      {shape_full, R"({"kind":"shape",)" + full_head +
                       R"(,"height":40.0,"docStart":7.0,"docEnd":8.0,"isAnchored":true,"zIndex":2147483647.0})"},
      {ChartFragment{{{bare}}}, R"({"kind":"chart",)" + bare_head + R"(,"height":40.0})"},
      {chart_full, R"({"kind":"chart",)" + full_head +
                       R"(,"height":40.0,"docStart":7.0,"docEnd":8.0,"isAnchored":false,"zIndex":1.0})"},
      {TextBoxFragment{bare}, R"({"kind":"textBox",)" + bare_head + R"(,"height":40.0})"},
      {box_full, R"({"kind":"textBox",)" + full_head + R"(,"height":40.0,"isFloating":true,"zIndex":1.0})"},
  };
  std::vector<LayoutFragment> all;
  std::string joined;
  for (const Case& c : cases) {
    std::string out;
    write_layout_fragment(out, c.fragment);
    EXPECT_EQ(out, c.text);
    all.push_back(c.fragment);
    // Builds the expected list from the single texts, so the list writer is held to the same
    // output as the single writer, with commas between the fragments and none at the ends.
    joined += (joined.empty() ? "" : ",") + c.text;
  }
  std::string out;
  write_layout_fragments(out, all);
  EXPECT_EQ(out, R"("fragments":[)" + joined + "]");
  // Numbers that are not finite are the one null a result holds.
  std::string odd;
  // NaN becomes null in the same way as infinity, and the key stays. The numeric block id shows
  // the exponent form for a large number.
  write_layout_fragment(odd, ImageFragment{{FragmentPlace{1e16, std::numeric_limits<double>::quiet_NaN(), 1e-6,
                                                          -0.5, std::nullopt, std::nullopt, 0}}});
  EXPECT_EQ(odd, R"({"kind":"image","blockId":1e+16,"x":null,"y":1e-6,"width":-0.5,"height":0.0})");
}

TEST(ResolvedLines, SegmentsOfARow) {
  // Runs are numbered from 0: Hello, tab, image, line break, field and the bold text. The raw
  // string holds JSON escapes, so that last text is five characters: a, a tab, a quote, b and a
  // quote.
  const std::string runs =
      R"({"kind":"text","text":"Hello","pmStart":10,"pmEnd":15},{"kind":"tab","pmStart":15,"width":36},)"
      R"({"kind":"image","src":"m.png","width":4,"height":5},{"kind":"lineBreak"},)"
      R"({"kind":"field","fieldType":"PAGE","pmStart":20},{"kind":"text","text":"a\t\"b\"","bold":true})";
  // The first row starts Hello, which stands at 10, at character 1 and ends before 5, so its
  // positions become 10+1=11 and 10+5=15. The last row has head 7 and tail 2, which gives 17 and
  // 12 with an empty text: the positions follow the row's numbers, not the characters really
  // shown.
  const Input input = paragraph(runs, {row(0, 1, 0, 5), row(0, 0, 5, 6), row(5, 0, 5, 2), row(9, 0, 12, 0),
                                       row(3, 0, 1, 0), row(4, 0, 40, 0), row(0, 7, 0, 2)});
  // A run that isn't text still gets a segment, with an empty text beside a copy of the run.
  const std::string tab = R"({"run":{"kind":"tab","pmStart":15.0,"width":36.0},"text":""})";
  const std::string image = R"({"run":{"kind":"image","src":"m.png","width":4.0,"height":5.0},"text":""})";
  const std::string line_break = R"({"run":{"kind":"lineBreak"},"text":""})";
  const std::string field = R"({"run":{"kind":"field","fieldType":"PAGE","pmStart":20.0},"text":""})";
  // Keys follow the writer's order and not the input's: bold comes before text although the input
  // gives text first.
  const std::string last_whole = R"({"run":{"kind":"text","bold":true,"text":"a\t\"b\""},"text":"a\t\"b\""})";
  // The head run cut at 1: the last four letters, positions moved by the cut.
  EXPECT_EQ(line_text(input, 0),
            R"({"segments":[{"run":{"kind":"text","text":"ello","pmStart":11.0,"pmEnd":15.0},"text":"ello"}]})");
  // Runs shown whole are copies; a tail char past the text still shows the whole run.
  EXPECT_EQ(line_text(input, 1),
            R"({"segments":[{"run":{"kind":"text","text":"Hello","pmStart":10.0,"pmEnd":15.0},"text":"Hello"},)" +
                tab + "," + image + "," + line_break + "," + field + "," + last_whole + "]}");
  // A cut run without a start position has no positions at all.
  EXPECT_EQ(line_text(input, 2),
            R"({"segments":[{"run":{"kind":"text","bold":true,"text":"a\t"},"text":"a\t"}]})");
  // A head beyond the runs, or a tail below the head, shows nothing; a tail beyond them stops at
  // the last run.
  EXPECT_EQ(line_text(input, 3), R"({"segments":[]})");
  EXPECT_EQ(line_text(input, 4), R"({"segments":[]})");
  // The tail run of 40 doesn't exist, so its character 0 cuts nothing, and the last real run is
  // shown whole.
  EXPECT_EQ(line_text(input, 5), R"({"segments":[)" + field + "," + last_whole + "]}");
  // A head char past the text: an empty cut whose positions still move by the line's numbers.
  EXPECT_EQ(line_text(input, 6),
            R"({"segments":[{"run":{"kind":"text","text":"","pmStart":17.0,"pmEnd":12.0},"text":""}]})");
}

// Character offsets count UTF-16 units, so the emoji takes up two of them. A cut between its
// halves can't be written as UTF-8, and the half that is shown turns into U+FFFD.
TEST(ResolvedLines, CutsThroughASurrogatePairLeaveReplacements) {
  // "a" U+1F600 "b": units a=0, pair=1..2, b=3.
  const Input input = paragraph(R"({"kind":"text","text":"a\ud83d\ude00b","pmStart":0})",
                                {row(0, 2, 0, 4), row(0, 0, 0, 2), row(0, 2, 0, 2), row(0, 1, 0, 3)});
  const std::string fffd = "\xEF\xBF\xBD";
  const std::string smile = "\xF0\x9F\x98\x80";
  // Starts at unit 2, the second half of the pair, so a replacement stands before the b. The
  // positions are still plain unit offsets from 0: 2 and 4.
  EXPECT_EQ(line_text(input, 0), R"({"segments":[{"run":{"kind":"text","text":")" + fffd + R"(b","pmStart":2.0,)"
                                     R"("pmEnd":4.0},"text":")" + fffd + R"(b"}]})");
  EXPECT_EQ(line_text(input, 1), R"({"segments":[{"run":{"kind":"text","text":"a)" + fffd + R"(","pmStart":0.0,)"
                                     R"("pmEnd":2.0},"text":"a)" + fffd + R"("}]})");
  // An empty cut inside the pair shows neither half, so it leaves no replacement character.
  EXPECT_EQ(line_text(input, 2), R"({"segments":[{"run":{"kind":"text","text":"","pmStart":2.0,"pmEnd":2.0},)"
                                     R"("text":""}]})");
  // Units 1 to 3 hold both halves, so the character comes through whole.
  EXPECT_EQ(line_text(input, 3), R"({"segments":[{"run":{"kind":"text","text":")" + smile + R"(","pmStart":1.0,)"
                                     R"("pmEnd":3.0},"text":")" + smile + R"("}]})");
}

// --- the measure, and the writer against the records it stands for ---

// A text of `units` characters mixing what the writer treats apart: escapes, multi-byte
// characters and surrogate pairs.
std::string mixed_text(std::mt19937& rng, size_t characters) {
  static const char* const pieces[] = {"a", "b", " ", "\t", "\"", "\\", "\x01", "\xC3\xA9", "\xE2\x82\xAC",
                                       "\xF0\x9F\x98\x80"};
  std::string text;
  // The modulus must equal the number of entries in the table, which is ten: a larger one would
  // read past its end and a smaller one would never pick the emoji. That last piece counts as one
  // character here but as two UTF-16 units, so a text can have more units than asked for.
  for (size_t i = 0; i < characters; ++i) text += pieces[rng() % 10];
  return text;
}

// Gives the string as a JSON literal with its quotes, so callers add none. The sink writes into
// `out`, which must therefore stay alive and be the string that is returned.
std::string escaped(const std::string& s) {
  std::string out;
  json::TextSink sink{out};
  json::write_string(sink, s);
  return out;
}

// A paragraph of random runs, long and short texts among them, and rows that cut and overlap
// them anywhere (past their ends too).
Input random_paragraph(std::mt19937& rng, size_t runs, size_t rows) {
  std::string run_text;
  for (size_t i = 0; i < runs; ++i) {
    if (i) run_text += ",";
    // Four draws in six give a text run, with one in six each for a tab and a line break.
    switch (rng() % 6) {
      case 0: run_text += R"({"kind":"tab","pmStart":3})"; break;
      case 1: run_text += R"({"kind":"lineBreak","pmEnd":2})"; break;
      default: {
        // About a third of the texts have 300 to 699 characters and the others 0 to 11, so empty
        // texts occur too.
        const size_t characters = rng() % 3 == 0 ? 300 + rng() % 400 : rng() % 12;
        run_text += R"({"kind":"text","text":)" + escaped(mixed_text(rng, characters));
        if (rng() % 2) run_text += R"(,"pmStart":)" + std::to_string(rng() % 1000);
        if (rng() % 2) run_text += R"(,"pmEnd":7.5)";
        if (rng() % 3 == 0) run_text += R"(,"italic":true,"fontSize":10.5,"inlineSdtWidget":{"k":[1,"x"]})";
        run_text += "}";
      }
    }
  }
  std::vector<std::string> row_texts;
  for (size_t i = 0; i < rows; ++i) {
    // Drawing from runs + 2 allows two indexes past the last run: with 3 runs the valid ones are 0
    // to 2, and 3 or 4 can come up. One tail in eight is set to the head so that cuts within a
    // single run are common, and other tails may fall below the head.
    const uint64_t head = rng() % (runs + 2);
    const uint64_t tail = rng() % 8 == 0 ? head : rng() % (runs + 2);
    row_texts.push_back(row(head, rng() % 900, tail, rng() % 900));
  }
  return paragraph(run_text, row_texts);
}

TEST(LayoutResultMeasure, EqualsTheWrittenSizeAndTheRecordsItStandsFor) {
  std::mt19937 rng(69);
  // Filled completely before the fragments take pointers into its elements. Adding an input after
  // that could move the elements and leave those pointers dangling.
  std::vector<Input> inputs;
  for (int i = 0; i < 12; ++i) inputs.push_back(random_paragraph(rng, 1 + rng() % 30, 1 + rng() % 90));
  // Pages share one layout through the pointer, though each page still writes it out in full, and
  // the measure must count it for each of them.
  const auto shared_columns = std::make_shared<const ColumnLayout>(
      ColumnLayout{3, 12, false, std::nullopt, std::vector<ColumnDefinition>{{200.0, 12.0}, {}}});
  LayoutResult result{{816, 1056}, {}, ColumnLayout{3, 12}, 8};
  // Ids short and long (long ones are measured once for the fragments that follow one another).
  std::vector<std::string> names;
  for (size_t p = 0; p < inputs.size(); ++p) {
    // Odd entries are 300 quotes and a number. Each quote is escaped to two bytes, so the first of
    // them takes 600 + 1 + 2 = 603 bytes as a JSON string, and a measure that counted raw
    // characters would come out short.
    names.push_back(p % 2 ? std::string(300, '"') + std::to_string(p) : "p" + std::to_string(p));
  }
  for (size_t p = 0; p < inputs.size(); ++p) {
    LayoutPage page = default_page();
    page.number = static_cast<uint32_t>(p + 1);
    page.columns = shared_columns;
    if (p % 3 == 0) page.footnote_reserved_height = 10;
    const Input& input = inputs[p];
    const uint64_t lines = measure_of(input).lines.size();
    // Two fragments of one paragraph, and one of an earlier page's paragraph between others.
    const uint64_t cut = lines / 2;
    // Takes the first half of the rows. With a single row the cut is 0 and this fragment covers
    // none, which tests the empty range as well.
    page.fragments.push_back(
        ParagraphFragment{{names[p], 0, 0, 624}, 0, cut, false, true, &block_of(input),
                          &measure_of(input)});
    page.fragments.push_back(ImageFragment{{{double(p)}, true, 1}});
    // The end lies three past the last row, so both the writer and the measure have to stop at the
    // rows that exist, and at the same one.
    page.fragments.push_back(ParagraphFragment{{names[p]}, cut, lines + 3, true, false, &block_of(input),
                                               &measure_of(input)});
    // Returns to the block of the page before, after fragments of another one, so a count
    // remembered for the latest block must not be applied to this one.
    if (p > 0) {
      page.fragments.push_back(ParagraphFragment{{names[p - 1]}, 0, 2, std::nullopt, std::nullopt,
                                                 &block_of(inputs[p - 1]), &measure_of(inputs[p - 1])});
    }
    result.pages.push_back(std::move(page));
  }
  const std::string text = write_layout_result(result);
  // The measure must be exact and not just an upper bound: it has to follow the writer in each
  // escape, optional key and number form. A change to the writer's output needs the same change
  // there.
  EXPECT_EQ(measure_layout_result(result), text.size());

  // Each line as written equals its segments written from records of their own.
  for (const Input& input : inputs) {
    for (const TypesetRow& r : measure_of(input).lines) {
      const ResolvedLine line = resolve_line(block_of(input), r);
      std::string expected = R"({"segments":[)";
      // The first and last indexes are both inclusive, so a range can't express a line without
      // segments. That is why empty() is asked before the indexes are used.
      for (uint64_t i = line.first; !line.empty() && i <= line.last; ++i) {
        const ResolvedSegment s = line.segment(i);
        if (i != line.first) expected += ",";
        expected += R"({"run":)";
        // Builds a separate run record for the segment and writes it with the ordinary run writer,
        // which makes this the slow but plain reference for the line writer's direct output.
        write_layout_run(expected, segment_run(s));
        expected += R"(,"text":)" + escaped(segment_text(s)) + "}";
      }
      expected += "]}";
      // Finds the row's index from its address, which works only because the loop variable is a
      // reference into that same vector; a copy would give a meaningless difference.
      ASSERT_EQ(line_text(input, static_cast<size_t>(&r - measure_of(input).lines.data())), expected);
    }
  }
}

// Rows that each show almost all of many runs: the text grows with the square of the input, its
// measure with the input alone.
TEST(LayoutResultMeasure, OverlappingRowsAreMeasuredFromWhatWasCountedOnce) {
  const size_t runs = 150;
  std::string run_text;
  for (size_t i = 0; i < runs; ++i) {
    run_text += std::string(i ? "," : "") + R"({"kind":"text","text":")" + std::string(300, 'x') +
                R"(","pmStart":)" + std::to_string(i * 300) + "}";
  }
  std::vector<std::string> rows;
  // The head run stays within the first seven and the tail is always the last run. Character cuts
  // run from 1 to 150 at the head and from 299 down to 150 at the tail, so each row cuts its two
  // end runs at places of its own.
  for (size_t i = 0; i < runs; ++i) rows.push_back(row(i % 7, 1 + i, runs - 1, 299 - i));
  const Input input = paragraph(run_text, rows);
  LayoutPage page = default_page();
  page.fragments.push_back(ParagraphFragment{{1.0}, 0, runs, false, false, &block_of(input),
                                             &measure_of(input)});
  LayoutResult result{{816, 1056}, {page}, std::nullopt, std::nullopt};
  const uint64_t size = measure_layout_result(result);
  // Even a row starting at run 6 shows 142 runs whole, and each text is written twice, in the run
  // and beside it: 142 * 600 = 85200 bytes. Over 150 rows that is about 12.8 million, well above
  // the bound of 6.75 million.
  EXPECT_GT(size, uint64_t{runs} * runs * 300);
  EXPECT_EQ(size, write_layout_result(result).size());
}

}  // namespace
}  // namespace qmd::layout::layout_result_test
