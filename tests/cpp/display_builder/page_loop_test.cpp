// The page loop seen through its painters: each is replaced by one that writes what it was handed
// into a log, so the tests see which painter the loop calls, in what order and with what, whatever
// the painters themselves draw.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "build_input/build_input_wire.hpp"
#include "display_builder/build_display_list.hpp"
#include "display_builder/resident_layout.hpp"
#include "json/content.hpp"

namespace qmd::display_builder::page_loop_test {
namespace {

using build_input::BuildInputWire;
using build_input::ParaBordersIn;

// The recording painters capture nothing, so they reach the log and the input through these two
// globals. Only build() sets them, and one build has to finish before the next begins.
std::vector<std::string> g_log;
// Set only while a build runs. entry_name() dereferences it unchecked, so it may be called only
// from a painter during that time.
const BuildInputWire* g_input = nullptr;

// The position in `measured` of the block at `block`, so that two blocks of one id differ.
std::string entry_name(const void* block) {
  // Compares addresses, not ids: the loop has to hand its painters the very block that lies in the
  // input. A copy of it would be named "?".
  for (size_t i = 0; i < g_input->measured.size(); ++i) {
    const bool same = std::visit(
        [block](const auto& held) {
          // An unsupported entry is sorted out at compile time, so the dereference in the other
          // branch is never compiled for it.
          if constexpr (std::is_same_v<std::decay_t<decltype(held)>, build_input::UnsupportedBlockIn>) {
            return false;
          } else {
            return static_cast<const void*>(&*held) == block;
          }
        },
        g_input->measured[i].block);
    if (same) return "#" + std::to_string(i);
  }
  return "?";
}

// Tests use the top border's colour as a label for whose borders were passed. A null pointer, a
// missing top and a missing colour all give "-", so the log cannot tell these apart.
std::string borders_name(const ParaBordersIn* borders) {
  return borders && borders->top && borders->top->color ? *borders->top->color : "-";
}

// Fills the table with painters that log their call and draw nothing. Where the loop expects a
// result, they return the plainest one that lets it carry on.
PainterTable recording_painters() {
  PainterTable t;
  t.paragraph = [](std::vector<display::Primitive>&, const build_input::ParagraphFragmentIn&,
                   const build_input::ParagraphBlockIn& block, const build_input::ParagraphExtentIn&,
                   const PagePaintContext& context, const ParaBordersIn* previous, double x, double y,
                   const ParaBordersIn* next, bool stamp) {
    // Coordinates are cut to whole numbers to keep the lines short. A false stamp adds a word that
    // no expected line contains, so each logged paragraph also proves that stamp was true.
    g_log.push_back("paragraph " + entry_name(&block) + " prev=" + borders_name(previous) +
                    " next=" + borders_name(next) + " at " + std::to_string(int(x)) + "," + std::to_string(int(y)) +
                    (stamp ? "" : " unstamped") + (context.font_chains ? " shaped" : ""));
  };
  t.table = [](std::vector<display::Primitive>&, const build_input::TableFragmentIn&,
               const build_input::TableBlockIn& block, const build_input::TableExtentIn&,
               const PagePaintContext&) { g_log.push_back("table " + entry_name(&block)); };
  // Unlike the other block painters this one takes a pointer, because the loop calls it even when
  // no image block was found; "none" records that call.
  t.image = [](const build_input::ImageFragmentIn&, const build_input::ImageBlockIn* block,
               std::vector<display::Primitive>&) { g_log.push_back("image " + (block ? entry_name(block) : "none")); };
  t.text_box = [](std::vector<display::Primitive>&, const build_input::TextBoxFragmentIn&,
                  const build_input::TextBoxBlockIn& block, std::span<const build_input::ParagraphExtentIn>,
                  const PagePaintContext&) { g_log.push_back("textBox " + entry_name(&block)); };
  t.shape = [](std::vector<display::Primitive>&, const build_input::ShapeFragmentIn&,
               const build_input::ShapeBlockIn& block,
               const PagePaintContext&) { g_log.push_back("shape " + entry_name(&block)); };
  t.chart = [](std::vector<display::Primitive>&, const build_input::ChartFragmentIn&,
               const build_input::ChartBlockIn& block) { g_log.push_back("chart " + entry_name(&block)); };
  t.anchored_image = [](std::vector<display::Primitive>&, const build_input::ParagraphBlockIn&,
                        const build_input::ImageRunIn& run, const PageFrame& frame, double anchor_y) {
    // Anchored pictures are told apart by their source text, since several of them can belong to
    // one paragraph. The frame is logged to show that the page's content size reaches the painter.
    g_log.push_back("anchored " + run.src + " y=" + std::to_string(int(anchor_y)) +
                    " frame=" + std::to_string(int(frame.content_width)) + "x" +
                    std::to_string(int(frame.content_height)));
  };
  t.watermark = [](const build_input::WatermarkIn&, const build_input::PageIn&,
                   std::vector<display::Primitive>&) { g_log.push_back("watermark"); };
  t.page_border = [](const build_input::PageBordersIn& borders, const build_input::PageIn&,
                     uint64_t number) -> std::optional<display::PageBorderPrimitive> {
    g_log.push_back("border " + borders.display.value_or("-") + " of page " + std::to_string(number));
    // An empty border is returned rather than none, so a test can count what the loop stores on
    // the page.
    return display::PageBorderPrimitive{};
  };
  t.choose_hf = [](const build_input::HeadersFootersIn&, const build_input::PageIn&, build_input::HfKind kind,
                   uint64_t number) -> const build_input::HfVariantIn* {
    g_log.push_back(std::string(kind == build_input::HfKind::header ? "header" : "footer") + " of page " +
                    std::to_string(number));
    // Answers that there is no such header or footer. The question itself is still logged, which
    // is what the tests look at.
    return nullptr;
  };
  t.note_area = [](const build_input::NoteAreaIn& area, const build_input::PageIn&, const PagePaintContext&) {
    g_log.push_back("notes " + area.kind.value_or("-"));
    // An empty region is enough to show that the loop adds one note area to the page for the call.
    return display::NoteRegion{};
  };
  return t;
}

// Parses the text and brings its numbers into the form the input reader is given. gtest's ASSERT
// macros cannot be used in a function that returns a value, so bad text is reported by EXPECT and
// an empty value goes on in its place.
json::Value normalised(std::string_view text) {
  auto parsed = json::parse_value(text);
  EXPECT_TRUE(parsed.ok()) << text;
  json::Value value = parsed.ok() ? std::move(parsed).value() : json::Value();
  normalise_json_numbers(value);
  return value;
}

// A failed read marks the test as failed and yields an empty input, so the caller never touches
// the value of a failed result.
BuildInputWire read_input(std::string_view text) {
  auto read = build_input::read_build_input(normalised(text));
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().to_string());
  return read.ok() ? std::move(read).value() : BuildInputWire{};
}

// What one build leaves behind: the painter calls in order, and the records that the loop put
// together from their results.
struct Built {
  std::vector<std::string> log;
  display::DisplayListRecords list;
};

// The input has to stay in place for the whole build, as the painters find block positions by
// address. The log holds text only, so it remains usable once the input is gone.
Built build(std::string_view text) {
  const BuildInputWire input = read_input(text);
  g_input = &input;
  // Needed on each build, because the log of the previous one was moved out and a moved-from
  // vector has no promised content.
  g_log.clear();
  text::FontStore store;
  Built built;
  built.list = build_display_list(input, store, recording_painters());
  built.log = std::move(g_log);
  // Cleared before the local input goes out of scope, so that the global never points at a dead
  // object.
  g_input = nullptr;
  return built;
}

// A letter page with margins of 96, which leaves a content area of 624 by 864. Further members are
// pasted in after the fragments and must therefore begin with a comma; the helpers below follow
// the same rule.
std::string page(const std::string& fragments, const std::string& members = "") {
  return R"({"size":{"w":816,"h":1056},"margins":{"top":96,"right":96,"bottom":96,"left":96},"fragments":[)" +
         fragments + "]" + members + "}";
}

std::string input(const std::string& measured, const std::string& pages, const std::string& members = "") {
  return R"({"measured":[)" + measured + R"(],"layout":{"pages":[)" + pages + "]}" + members + "}";
}

// One text run with one character, and a line that runs from character 0 to 1 of run 0, so the two
// fit each other as defaults.
const std::string kText = R"({"kind":"text","text":"a"})";
const std::string kLine =
    R"({"headRun":0,"headChar":0,"tailRun":0,"tailChar":1,"width":5,"ascent":8,"descent":2,"lineHeight":12})";

// The id is pasted in as raw JSON, so a string id must bring its own quotes. That is what lets a
// test use a number, null or true as an id.
std::string paragraph(const std::string& id, const std::string& members = "", const std::string& runs = kText,
                      const std::string& lines = kLine) {
  return R"({"block":{"kind":"paragraph","id":)" + id + R"(,"runs":[)" + runs + "]" + members +
         R"(},"measure":{"kind":"paragraph","lines":[)" + lines + R"(],"totalHeight":12}})";
}

// The colour serves as a name for the paragraph's borders in the log, not as a real colour.
std::string bordered(const std::string& id, const std::string& color) {
  return paragraph(id, R"(,"attrs":{"borders":{"top":{"color":")" + color + R"("}}})");
}

std::string paragraph_at(const std::string& id, int y, int from = 0, int to = 1, const std::string& members = "") {
  return R"({"kind":"paragraph","blockId":)" + id + R"(,"x":96,"y":)" + std::to_string(y) +
         R"(,"width":624,"height":12,"fromLine":)" + std::to_string(from) + R"(,"toLine":)" + std::to_string(to) +
         members + "}";
}

// The source is a free label that reappears in the log; the wrap type, display mode and position
// come in through the members.
std::string image_run(const std::string& src, const std::string& members) {
  return R"({"kind":"image","src":")" + src + R"(","width":10,"height":10)" + members + "}";
}

// Left without its closing brace on purpose: shape() appends further members and then closes the
// object.
const std::string kShapeBlock = R"({"kind":"shape","id":"s","shapeType":"rect","geometryPath":[],"width":4,)"
                                R"("height":4,"children":[])";
const std::string kShapeFragment = R"({"kind":"shape","blockId":"s","x":0,"y":0,"width":4,"height":4})";

std::string shape(const std::string& members) {
  return R"({"block":)" + kShapeBlock + members + R"(},"measure":{"kind":"shape","width":4,"height":4}})";
}

// An input without pages, and even without a measured list, still gives a valid result that
// carries the contract version, and no painter is called.
TEST(PageLoop, NoPagesKeepTheContractVersion) {
  const Built built = build(R"({"contractVersion":3,"layout":{"pages":[]}})");
  EXPECT_TRUE(built.list.pages.empty());
  EXPECT_EQ(built.list.contractVersion, 3u);
  EXPECT_TRUE(built.log.empty());
}

// Ids are compared by their text, so the number 7 meets the string "7", and true meets "true". The
// text must be the same throughout: "07" does not find "7", and its fragment is not painted.
TEST(PageLoop, FragmentsFindTheirBlockByIdText) {
  struct Row {
    std::string block_id;
    std::string fragment_id;
    std::string painted;
  };
  const Row rows[] = {
      {"7", R"("7")", "paragraph #0"},
      {R"("7")", "7", "paragraph #0"},
      {"null", "null", "paragraph #0"},
      {"7.5", R"("7.5")", "paragraph #0"},
      {R"("7")", R"("07")", ""},
      {"true", R"("true")", "paragraph #0"},
  };
  for (const Row& row : rows) {
    const Built built = build(input(paragraph(row.block_id), page(paragraph_at(row.fragment_id, 96))));
    // Cuts the line before the border part, leaving just the painter and the block; an empty log
    // stands for nothing painted.
    const std::string painted = built.log.empty() ? "" : built.log[0].substr(0, built.log[0].find(" prev"));
    EXPECT_EQ(painted, row.painted) << row.block_id << " / " << row.fragment_id;
  }
  // A block of a kind the builder does not draw is never indexed: it hides no later block.
  const std::string page_break = R"({"block":{"kind":"pageBreak","id":"p"},"measure":{"kind":"pageBreak"}})";
  // The page break has the same id and comes first, yet the fragment finds the paragraph at
  // position 1.
  const Built built = build(input(page_break + "," + paragraph(R"("p")"), page(paragraph_at(R"("p")", 96))));
  ASSERT_EQ(built.log.size(), 1u);
  EXPECT_EQ(built.log[0], "paragraph #1 prev=- next=- at 96,96");
}

// Eleven fragments give eight calls. Table and chart fragments that name a block of another kind
// are dropped, as is the unknown kind. An image fragment in the same position still reaches its
// painter, without a block.
TEST(PageLoop, DispatchesEachKindAndTheFirstBlockOfAnIdWins) {
  const std::string table = R"({"block":{"kind":"table","id":"t","rows":[]},"measure":{"kind":"table","rows":[],)"
                            R"("columnWidths":[],"totalWidth":0,"totalHeight":0}})";
  const std::string chart = R"({"block":{"kind":"chart","id":"c","chart":{"chartType":"bar","series":[]},)"
                            R"("width":4,"height":4},"measure":{"kind":"chart","width":4,"height":4}})";
  const std::string image = R"({"block":{"kind":"image","id":"i","src":"a","width":4,"height":4},)"
                            R"("measure":{"kind":"image","width":4,"height":4}})";
  const std::string text_box = R"({"block":{"kind":"textBox","id":"x","content":[]},)"
                               R"("measure":{"kind":"textBox","width":4,"height":4,"innerMeasures":[]}})";
  const std::string box = R"("x":0,"y":0,"width":4,"height":4)";
  // Id "d" is given to two paragraphs, at positions 0 and 1, and the log must name position 0. The
  // fragments follow an order of kinds that differs from the blocks' only slightly, so a wrong
  // dispatch shows up at once.
  const std::string fragments =
      paragraph_at(R"("d")", 96) + R"(,{"kind":"table","blockId":"t","rowStart":0,"rowEnd":0,)" + box + "}" +
      R"(,{"kind":"chart","blockId":"c",)" + box + "}" + R"(,{"kind":"image","blockId":"i",)" + box + "}" +
      R"(,{"kind":"image","blockId":"missing",)" + box + "}" + R"(,{"kind":"image","blockId":"d",)" + box + "}" +
      R"(,{"kind":"textBox","blockId":"x",)" + box + "}" + "," + kShapeFragment +
      // A table fragment naming a paragraph, and a chart fragment naming a shape, paint nothing.
      R"(,{"kind":"table","blockId":"d","rowStart":0,"rowEnd":0,)" + box + "}" + R"(,{"kind":"chart","blockId":"s",)" +
      box + "}" + R"(,{"kind":"somethingElse"})";
  const Built built = build(input(paragraph(R"("d")") + "," + paragraph(R"("d")") + "," + table + "," + chart + "," +
                                      image + "," + text_box + "," + shape(""),
                                  page(fragments)));
  const std::vector<std::string> expected = {"paragraph #0 prev=- next=- at 96,96",
                                             "table #2",
                                             "chart #3",
                                             "image #4",
                                             "image none",
                                             "image none",
                                             "textBox #5",
                                             "shape #6"};
  EXPECT_EQ(built.log, expected);
}

// Fragments follow the blocks, so the block after the last one found is tried first: a later
// block of the same id standing there must not win over the first.
TEST(PageLoop, TheBlockAfterTheLastFoundNeverHidesTheFirstOfAnId) {
  const std::string measured = paragraph(R"("d")") + "," + paragraph(R"("x")") + "," + paragraph(R"("d")") + "," +
                               paragraph(R"("y")");
  // After "x" at position 1 the next block tried is position 2, which also has the id "d", but the
  // answer has to be position 0. The second page asks for "d" again as a continued fragment and
  // must get the same block, then moves on to "y" at position 3.
  const Built built = build(input(
      measured, page(paragraph_at(R"("x")", 0) + "," + paragraph_at(R"("d")", 20)) + "," +
                    page(paragraph_at(R"("d")", 0, 0, 1, R"(,"carriedFromPrev":true)") + "," + paragraph_at(R"("y")", 20))));
  const std::vector<std::string> expected = {"paragraph #1 prev=- next=- at 96,0", "paragraph #0 prev=- next=- at 96,20",
                                             "paragraph #0 prev=- next=- at 96,0", "paragraph #3 prev=- next=- at 96,20"};
  EXPECT_EQ(built.log, expected);
}

// A paragraph is handed the borders of its direct neighbours in the fragment list. Whatever stands
// between two paragraphs, even a fragment that paints nothing, separates them in both directions.
TEST(PageLoop, BordersCarryOverOnlyBetweenAdjacentParagraphs) {
  // Four paragraphs carry a letter as their border colour and "e" carries none, so the log shows
  // exactly whose borders arrived.
  const std::string measured = bordered(R"("a")", "A") + "," + bordered(R"("b")", "B") + "," +
                               bordered(R"("c")", "C") + "," + bordered(R"("d")", "D") + "," + paragraph(R"("e")");
  struct Row {
    std::string fragments;
    std::vector<std::string> log;
  };
  const std::string unsupported = R"({"kind":"somethingElse"})";
  const std::string image = R"({"kind":"image","blockId":"none","x":0,"y":0,"width":4,"height":4})";
  // In the last row "e" sits between A and C and receives both. "c" then gets nothing from "e",
  // which has no borders, and nothing from the missing paragraph after it.
  const Row rows[] = {
      {paragraph_at(R"("a")", 0) + "," + paragraph_at(R"("b")", 20),
       {"paragraph #0 prev=- next=B at 96,0", "paragraph #1 prev=A next=- at 96,20"}},
      {paragraph_at(R"("a")", 0) + "," + unsupported + "," + paragraph_at(R"("b")", 20),
       {"paragraph #0 prev=- next=- at 96,0", "paragraph #1 prev=- next=- at 96,20"}},
      {paragraph_at(R"("a")", 0) + "," + image + "," + paragraph_at(R"("b")", 20),
       {"paragraph #0 prev=- next=- at 96,0", "image none", "paragraph #1 prev=- next=- at 96,20"}},
      // A paragraph without borders passes none on; one whose block is missing is not painted and
      // breaks the join like any other fragment.
      {paragraph_at(R"("a")", 0) + "," + paragraph_at(R"("e")", 20) + "," + paragraph_at(R"("c")", 40) + "," +
           paragraph_at(R"("gone")", 60) + "," + paragraph_at(R"("d")", 80),
       {"paragraph #0 prev=- next=- at 96,0", "paragraph #4 prev=A next=C at 96,20",
        "paragraph #2 prev=- next=- at 96,40", "paragraph #3 prev=- next=- at 96,80"}},
  };
  for (const Row& row : rows) EXPECT_EQ(build(input(measured, page(row.fragments))).log, row.log) << row.fragments;
  // The carry-over starts empty on every page.
  const Built two_pages =
      build(input(measured, page(paragraph_at(R"("a")", 0)) + "," + page(paragraph_at(R"("b")", 0))));
  // Neither direction crosses the page break: "a" does not see the borders of "b" as its next, and
  // "b" does not see those of "a" as its previous.
  const std::vector<std::string> expected = {"paragraph #0 prev=- next=- at 96,0", "paragraph #1 prev=- next=- at 96,0"};
  EXPECT_EQ(two_pages.log, expected);
}

// Objects behind the text are painted first, by rising relativeHeight and, where that is equal, by
// pmStart; then comes the body, then the objects in front in run order. The wrap types
// topAndBottom and none, and a run with no wrap type or display mode, never reach the anchored
// painter.
TEST(PageLoop, AnchoredObjectsAreLayeredBehindAndInFrontOfTheBody) {
  const std::string runs =
      image_run("front-square", R"(,"wrapType":"square")") + "," +
      image_run("behind-5", R"(,"wrapType":"behind","position":{"relativeHeight":5},"pmStart":1)") + "," +
      image_run("top-and-bottom", R"(,"wrapType":"topAndBottom")") + "," +
      image_run("behind-float", R"(,"wrapType":"behind","displayMode":"float","position":{"relativeHeight":9})") +
      "," + image_run("behind-2", R"(,"wrapType":"behind","position":{"relativeHeight":2},"pmStart":9)") + "," +
      image_run("float", R"(,"displayMode":"float")") + "," + image_run("none", R"(,"wrapType":"none")") + "," +
      image_run("behind-2-early", R"(,"wrapType":"behind","position":{"relativeHeight":2},"pmStart":4)") + "," +
      image_run("in-line", "");
  // Run 8 is the last of the nine, so this single line covers every picture and they all belong to
  // the one fragment.
  const std::string every_run = R"({"headRun":0,"headChar":0,"tailRun":8,"tailChar":0,"width":5,"ascent":8,)"
                                R"("descent":2,"lineHeight":12})";
  // With height 3 the shape has to land between the pictures of heights 2 and 5, which shows that
  // shapes and pictures are sorted together and not one kind after the other.
  const std::string behind_shape = shape(R"(,"position":{},"behindDoc":true,"relativeHeight":3)");
  const Built built = build(input(paragraph(R"("p")", "", runs, every_run) + "," + behind_shape,
                                  page(paragraph_at(R"("p")", 200) + "," + kShapeFragment)));
  // Both pictures of height 2 are settled by pmStart: 4 comes before 9, although the run with 9
  // stands earlier in the paragraph. The y of 200 is that of the paragraph's fragment.
  const std::vector<std::string> expected = {
      "anchored behind-2-early y=200 frame=624x864",
      "anchored behind-2 y=200 frame=624x864",
      "shape #1",
      "anchored behind-5 y=200 frame=624x864",
      "anchored behind-float y=200 frame=624x864",
      "paragraph #0 prev=- next=- at 96,200",
      "anchored front-square y=200 frame=624x864",
      "anchored float y=200 frame=624x864",
  };
  EXPECT_EQ(built.log, expected);
  // Without a position the same shape is a body fragment, painted in fragment order.
  const Built in_flow = build(input(paragraph(R"("p")") + "," + shape(R"(,"behindDoc":true,"relativeHeight":3)"),
                                    page(kShapeFragment + "," + paragraph_at(R"("p")", 200))));
  const std::vector<std::string> in_order = {"shape #1", "paragraph #0 prev=- next=- at 96,200"};
  EXPECT_EQ(in_flow.log, in_order);
}

// Each picture goes with the fragment that holds its line, so a paragraph on two pages neither
// repeats nor loses one.
TEST(PageLoop, AParagraphSplitOverPagesPaintsEachAnchoredPictureOnce) {
  // Line 0 holds the text run, line 1 the picture; a picture no line covers goes with the first
  // fragment.
  const std::string runs = kText + "," + image_run("on-line-1", R"(,"wrapType":"behind")") + "," +
                           image_run("uncovered", R"(,"wrapType":"square")");
  const std::string lines =
      kLine + R"(,{"headRun":1,"headChar":0,"tailRun":1,"tailChar":1,"width":5,"ascent":8,"descent":2,)"
              R"("lineHeight":12})";
  const std::string measured = paragraph(R"("p")", "", runs, lines);
  const Built built =
      build(input(measured, page(paragraph_at(R"("p")", 1000, 0, 1, R"(,"carriedToNext":true)")) + "," +
                                page(paragraph_at(R"("p")", 96, 1, 2, R"(,"carriedFromPrev":true)"))));
  const std::vector<std::string> expected = {
      "paragraph #0 prev=- next=- at 96,1000", "anchored uncovered y=1000 frame=624x864",
      "anchored on-line-1 y=96 frame=624x864", "paragraph #0 prev=- next=- at 96,96"};
  EXPECT_EQ(built.log, expected);
}

// Follows the page's own members into the result, and the page-level painters in their order:
// watermark, border, header, footer, notes.
TEST(PageLoop, PageMembersContextAndFurniture) {
  // The numbers are all different, 7, 2, 1 and 3, so a member copied into the wrong field is
  // caught.
  const std::string numbered = page("", R"(,"number":7,"pageLabel":"vii","sectionId":"s1","sectionIndex":2,)"
                                        R"("sectionPageIndex":1,"sectionPageNumber":3,"background":"#ffeedd")");
  // This page gives no number and no label, which shows the fallbacks. Its note area is still
  // painted although it is a filler.
  const std::string filler = page("", R"(,"parityFiller":true,"noteAreas":[{"kind":"footnote"}])");
  const Built built =
      build(input("", numbered + "," + filler,
                  R"(,"headersFooters":{"watermark":{"kind":"text","text":"DRAFT"}},"fontChains":{"k":[0]},)"
                  R"("options":{"pageBorders":{"display":"allPages"}})"));
  ASSERT_EQ(built.list.pages.size(), 2u);
  const display::DisplayPage& first = built.list.pages[0];
  // The index counts positions from 0 and ignores the page's own number 7.
  EXPECT_EQ(first.pageIndex, 0u);
  EXPECT_EQ(first.width, display::DisplayNumber::from_unsigned(816));
  EXPECT_EQ(first.height, display::DisplayNumber::from_unsigned(1056));
  EXPECT_EQ(first.pageLabel, "vii");
  EXPECT_EQ(first.sectionId, "s1");
  EXPECT_EQ(first.sectionIndex, 2u);
  EXPECT_EQ(first.sectionPageIndex, 1u);
  EXPECT_EQ(first.sectionPageNumber, 3u);
  EXPECT_EQ(first.background, "#ffeedd");
  EXPECT_EQ(built.list.pages[1].pageIndex, 1u);
  // A missing label stays missing; it is not made up from the page number.
  EXPECT_FALSE(built.list.pages[1].pageLabel);
  // The watermark and the page border are drawn on the parity filler too; its header and footer
  // are not chosen. The page number is the page's own, else its position plus 1.
  const std::vector<std::string> expected = {"watermark",        "border allPages of page 7", "header of page 7",
                                             "footer of page 7", "watermark", "border allPages of page 2",
                                             "notes footnote"};
  EXPECT_EQ(built.log, expected);
  // The recorders returned an empty note region and an empty border, and the loop has stored one
  // of each on the filler page.
  EXPECT_EQ(built.list.pages[1].noteAreas.size(), 1u);
  EXPECT_EQ(built.list.pages[1].pageBorders.size(), 1u);
}

// The font store is empty in both builds, so the word "shaped" depends on the input's fontChains
// alone and not on any loaded font.
TEST(PageLoop, OnlyFontChainsMakeAShapingContext) {
  const std::string body = page(paragraph_at(R"("p")", 0));
  EXPECT_EQ(build(input(paragraph(R"("p")"), body)).log[0], "paragraph #0 prev=- next=- at 96,0");
  EXPECT_EQ(build(input(paragraph(R"("p")"), body, R"(,"fontChains":{"serif":[0]})")).log[0],
            "paragraph #0 prev=- next=- at 96,0 shaped");
}

}  // namespace
}  // namespace qmd::display_builder::page_loop_test
