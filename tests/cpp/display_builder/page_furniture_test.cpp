// The page furniture: borders, the watermark, header and footer variants and the comment pass,
// read from the build input's JSON forms and written back as the display list writes them.
// The note areas and the header and footer stories are in page_story_areas_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "build_input/page_furniture_json.hpp"
#include "display_builder/body_paragraphs.hpp"
#include "display_builder/layout_document.hpp"
#include "display_builder/page_furniture_painters.hpp"
#include "display_list/display_page_json.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "paint_fixtures.hpp"

namespace qmd::display_builder::page_furniture_test {
namespace {

using testing::read_input;

// Letter size with one-inch margins.
const char* const kPage = R"({"size": {"w": 816, "h": 1056}, "margins": {"top": 96, "right": 96, "bottom": 96, "left": 96}})";

// Takes JSON text in and gives JSON text out, so a case compares the painted border exactly as it
// is written. Page number 1 is the default, so a rule limited to the first page still draws unless
// a test passes another number.
std::string border_text(const std::string& borders, const std::string& page = kPage, uint64_t page_number = 1) {
  const auto b = read_input<build_input::PageBordersIn>(borders);
  const auto border = paint_page_border(b, read_input<build_input::PageIn>(page), page_number);
  // The word "none" stands for an empty result, which lets one string comparison cover both a
  // drawn border and no border at all.
  return border ? json::to_json_text(*border) : "none";
}

// Space is in points, 4/3 pixel each, and pushes the box outwards from the text: 24 gives 32, so y
// is 96 - 32 = 64 and the height 864 + 32 = 896. With offsetFrom "page" it pushes inwards from the
// paper's edge instead: y is 32 and the height 1056 - 32 = 1024. A space of 200 would pass the top
// edge, so y stops at 0 and the height at 96 + 864 = 960.
TEST(PageBorder, PlacementAndSides) {
  // Size is in eighths of a point, so pixels are size / 6: 36 gives 6 and 12 gives 2. Size 4 would
  // be 0.667 and is raised to 1, or to 3 for a double line. The zOrder word must match exactly:
  // "back" is obeyed, while "Back" falls to the front.
  const struct {
    std::string borders;
    std::string expected;
  } cases[] = {
      {R"({"top": {"style": "single", "size": 4, "space": 24}})",
       R"({"x":96,"y":64,"w":624,"h":896,"zOrder":"front","top":{"width":1,"color":"#000000","style":"solid"}})"},
      {R"({"top": {"style": "single", "size": 4, "space": 24}, "offsetFrom": "page"})",
       R"({"x":0,"y":32,"w":816,"h":1024,"zOrder":"front","top":{"width":1,"color":"#000000","style":"solid"}})"},
      {R"({"top": {"space": 200}})",
       R"({"x":96,"y":0,"w":624,"h":960,"zOrder":"front","top":{"width":1,"color":"#000000","style":"solid"}})"},
      {R"({"left": {"style": "double", "size": 4}, "right": {"style": "double", "size": 36}, "zOrder": "back"})",
       R"({"x":96,"y":96,"w":624,"h":864,"zOrder":"back","right":{"width":6,"color":"#000000","style":"double"},)"
       R"("left":{"width":3,"color":"#000000","style":"double"}})"},
      {R"({"top": {"style": "none", "space": 10}, "right": {"style": "nil"}, "bottom": {"style": "none"},)"
       R"( "left": {"style": "none"}})",
       "none"},
      // A side that draws nothing still moves the box by its distance.
      {R"({"top": {"style": "none", "space": 24}, "bottom": {"style": "dashSmallGap", "size": 12}, "zOrder": "Back"})",
       R"({"x":96,"y":64,"w":624,"h":896,"zOrder":"front","bottom":{"width":2,"color":"#000000","style":"dashed"}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(border_text(c.borders), c.expected) << c.borders;
}

// Checks one side at a time. A bare six-digit hex colour gains a "#" and keeps its letter case;
// other strings, even the empty one, pass through as they are. The word auto in either case, an
// auto flag even beside an rgb, and values that are not strings all give black.
TEST(PageBorder, StyleWordsAndColours) {
  // A side without a size is 1 wide, or 3 for the styles written as double. Size 13 gives 13 / 6 =
  // 2.1667, written as 2.167, so widths are rounded to three decimals. A style word with no
  // counterpart, such as "wave", becomes solid.
  const struct {
    std::string side;
    std::string expected;
  } cases[] = {
      {R"({"style": "triple"})", R"({"width":3,"color":"#000000","style":"double"})"},
      {R"({"style": "dotted", "color": "1565c0"})", R"({"width":1,"color":"#1565c0","style":"dotted"})"},
      {R"({"style": "threeDEmboss", "color": "AUTO"})", R"({"width":1,"color":"#000000","style":"ridge"})"},
      {R"({"style": "threeDEngrave", "color": "auto"})", R"({"width":1,"color":"#000000","style":"groove"})"},
      {R"({"style": "inset", "color": "red"})", R"({"width":1,"color":"red","style":"inset"})"},
      {R"({"style": "outset", "color": {"auto": true, "rgb": "00FF00"}})", R"({"width":1,"color":"#000000","style":"outset"})"},
      {R"({"style": "wave", "color": {"rgb": "00FF00"}})", R"({"width":1,"color":"#00FF00","style":"solid"})"},
      {R"({"color": {"rgb": 7}})", R"({"width":1,"color":"#000000","style":"solid"})"},
      {R"({"color": 12})", R"({"width":1,"color":"#000000","style":"solid"})"},
      {R"({"color": "#abc"})", R"({"width":1,"color":"#abc","style":"solid"})"},
      {R"j({"color": "rgb(1, 2, 3)"})j", R"j({"width":1,"color":"rgb(1, 2, 3)","style":"solid"})j"},
      {R"({"color": "abcdeg"})", R"({"width":1,"color":"abcdeg","style":"solid"})"},
      {R"({"color": ""})", R"({"width":1,"color":"","style":"solid"})"},
      {R"({"size": 24})", R"({"width":4,"color":"#000000","style":"solid"})"},
      {R"({"size": 13})", R"({"width":2.167,"color":"#000000","style":"solid"})"},
  };
  for (const auto& c : cases) {
    const auto side = page_border_side(read_input<build_input::PageBorderSpecIn>(c.side));
    // Stops the test here when a side draws nothing, because the next line dereferences the
    // result.
    ASSERT_TRUE(side) << c.side;
    EXPECT_EQ(json::to_json_text(*side), c.expected) << c.side;
  }
}

// The side is an empty object, which still counts as a drawn line, so the display word alone
// decides the outcome. The checks against "none" ask only whether something is drawn, not what.
TEST(PageBorder, DisplayRuleFollowsPageNumbers) {
  const std::string first = R"({"top": {}, "display": "firstPage"})";
  const std::string not_first = R"({"top": {}, "display": "notFirstPage"})";
  for (uint64_t n : {5, 6, 7}) EXPECT_EQ(border_text(first, kPage, n), "none") << n;
  EXPECT_NE(border_text(first, kPage, 1), "none");
  EXPECT_EQ(border_text(not_first, kPage, 1), "none");
  EXPECT_NE(border_text(not_first, kPage, 2), "none");
  // An unknown display word places no limit on the pages, so the border is drawn rather than lost.
  EXPECT_NE(border_text(R"({"top": {}, "display": "sometimes"})", kPage, 1), "none");
}

// Gives one JSON string per primitive, so an empty vector means that the mark drew nothing.
std::vector<std::string> watermark(const std::string& mark, const std::string& page = kPage) {
  std::vector<display::Primitive> primitives;
  paint_watermark(read_input<build_input::WatermarkIn>(mark), read_input<build_input::PageIn>(page), primitives);
  return testing::written(primitives);
}

// Text width is taken as 0.62 of the font size per character: 5 × 0.62 × 180 = 558 for DRAFT,
// centred at x = (816 - 558) / 2 = 129. The baseline lies a fifth of the size below the middle,
// 528 + 36 = 564. Forty characters at 180 would overrun the 624 of the text area, so the size
// shrinks to 624 / (40 × 0.62) = 25.161. A fontSize is in points: 300 becomes 400 pixels.
TEST(Watermark, TextSizesAndPlacement) {
  // A picture's 914400 EMU are 96 pixels, doubled by scale to 192, and the missing height follows
  // the width; x is (816 - 192) / 2 = 312. The default side is 624 × 0.75 = 468. A height of 4762
  // EMU is just under half a pixel and counts as missing. A dataUrl wins over relId even when it
  // is empty, and then nothing is drawn.
  const struct {
    std::string mark;
    std::string expected;
  } cases[] = {
      {R"({"kind": "text", "text": "DRAFT", "layout": "diagonal"})",
       R"({"kind":"text","text":"DRAFT","x":129,"baselineY":564,"width":558,"font":"700 180px Calibri, sans-serif",)"
       R"("color":"#C0C0C0","opacity":0.85,"rotationDeg":-45,"decorative":true})"},
      {R"({"kind": "text", "text": "DRAFT", "layout": "horizontal", "semitransparent": true, "font": "Arial",)"
       R"( "color": "red", "decorative": false})",
       R"({"kind":"text","text":"DRAFT","x":129,"baselineY":564,"width":558,"font":"700 180px Arial, sans-serif",)"
       R"("color":"red","opacity":0.5,"decorative":false})"},
      {R"({"kind": "text", "text": "0123456789012345678901234567890123456789"})",
       R"({"kind":"text","text":"0123456789012345678901234567890123456789","x":96,"baselineY":533.032,"width":624,)"
       R"("font":"700 25.161px Calibri, sans-serif","color":"#C0C0C0","opacity":0.85,"decorative":true})"},
      {R"({"kind": "text", "text": "OK", "fontSize": 300})",
       R"({"kind":"text","text":"OK","x":160,"baselineY":608,"width":496,"font":"700 400px Calibri, sans-serif",)"
       R"("color":"#C0C0C0","opacity":0.85,"decorative":true})"},
      // Zero and negative sizes are ignored; a text of spaces counts one character.
      {R"({"kind": "text", "text": "   ", "fontSize": -4})",
       R"({"kind":"text","text":"   ","x":352.2,"baselineY":564,"width":111.6,"font":"700 180px Calibri, sans-serif",)"
       R"("color":"#C0C0C0","opacity":0.85,"decorative":true})"},
      {R"({"kind": "text", "text": ""})", ""},
      // Pictures are centred on the page; their default is a square of three quarters of the text width.
      {R"({"kind": "picture", "relId": "rId4", "widthEmu": 914400, "scale": 2})",
       R"({"kind":"image","relId":"rId4","x":312,"y":432,"w":192,"h":192,"decorative":true})"},
      {R"({"kind": "picture", "dataUrl": "data:image/png;base64,AA==", "relId": "rId4", "washout": true,)"
       R"( "decorative": false})",
       R"({"kind":"image","relId":"data:image/png;base64,AA==","x":174,"y":294,"w":468,"h":468,"opacity":0.5,)"
       R"j("filter":"brightness(1.4) contrast(0.4)"})j"},
      {R"({"kind": "picture", "relId": "rId4", "washout": false, "widthEmu": 0, "heightEmu": 4762})",
       R"({"kind":"image","relId":"rId4","x":174,"y":294,"w":468,"h":468,"decorative":true})"},
      {R"({"kind": "picture", "dataUrl": "", "relId": "rId4"})", ""},
      {R"({"kind": "picture"})", ""},
  };
  // The joined text ends each primitive with a newline, so the expected text gets one too, except
  // where nothing is to be drawn.
  for (const auto& c : cases) EXPECT_EQ(testing::joined(watermark(c.mark)), c.expected.empty() ? "" : c.expected + "\n")
      << c.mark;
}

// The limit is 2048 characters, not bytes, and the cut comes before the font size is worked out.
// Two-byte letters stand in front so that a cut by bytes would keep a different text.
TEST(Watermark, LongTextIsCutBeforeSizing) {
  std::string text;
  for (int i = 0; i < 1500; ++i) text += "é";
  for (int i = 0; i < 1500; ++i) text += "x";
  const auto out = watermark(R"({"kind": "text", "text": ")" + text + R"("})");
  ASSERT_EQ(out.size(), 1u);
  // All 1500 accented letters take 3000 bytes in UTF-8, and 548 letters x fill the rest: 1500 +
  // 548 = 2048 characters.
  const std::string kept = text.substr(0, 1500 * 2 + 548);
  // The closing quote is part of the search, so a text that runs on past the limit does not match.
  EXPECT_NE(out[0].find(R"("text":")" + kept + R"(")"), std::string::npos);
  // 624 / (2048 × 0.62) is under the smallest size.
  EXPECT_NE(out[0].find(R"("font":"700 24px Calibri, sans-serif")"), std::string::npos);
}

}  // namespace
}  // namespace qmd::display_builder::page_furniture_test

namespace qmd::display_builder::page_furniture_test {
namespace {

// Holds the three inputs of the comment pass under names, so a test sets just those it needs. Each
// test fills the members first and calls context() afterwards.
struct Comments {
  std::unordered_set<int64_t> resolved;
  std::vector<build_input::CommentAuthorIn> authors;
  std::vector<build_input::CommentThreadIn> threads;
  CommentContext context() const { return {resolved, authors, threads}; }
};

// Reads primitives from their written form, which lets a test state its input in the same notation
// as its expected output.
std::vector<display::Primitive> primitives_of(const std::vector<std::string>& texts) {
  std::vector<display::Primitive> out;
  for (const std::string& t : texts) out.push_back(testing::read_input<display::Primitive>(t));
  return out;
}

// The parameters stand in the order the tests use most, colour before palette and name, which is
// not the order of the record's members.
build_input::CommentAuthorIn author(std::optional<std::string> id, std::optional<std::string> color,
                                    std::optional<uint64_t> palette = std::nullopt,
                                    std::optional<std::string> name = std::nullopt) {
  // Initialisation goes by position. Name and colour are both optional strings, so swapping them
  // would still compile and give wrong authors.
  return {std::move(id), std::move(name), palette, std::move(color)};
}

// A wash, meaning a decoration of the comment-range kind, and a text, both tied to comment 1. With
// that comment resolved the pass treats them differently.
const char* const kWash1 = R"({"kind":"decoration","deco":"comment-range","x":0,"y":0,"w":5,"h":5,"color":"#ffff00","commentIds":["1"]})";
const char* const kText1 = R"({"kind":"text","text":"a","x":0,"baselineY":0,"width":5,"font":"10px A","color":"#000","commentIds":["1"]})";

// Resolving comment 1 removes its wash from the page, while the text stays and gains a resolved
// status. The line, which has no comment, comes through unchanged, and the survivors keep their
// order.
TEST(CommentPass, ResolvedWashesGoAndTextsStay) {
  Comments c;
  c.resolved = {1};
  auto page = primitives_of({kWash1, kText1, R"({"kind":"line","x1":0,"y1":0,"x2":1,"y2":1,"strokeWidth":1,"color":"#000"})"});
  apply_comment_pass(page, c.context());
  EXPECT_EQ(testing::joined(testing::written(page)),
            R"({"kind":"text","text":"a","x":0,"baselineY":0,"width":5,"font":"10px A","color":"#000","commentIds":["1"],)"
            R"("comment":{"status":"resolved"}})"
            "\n"
            R"({"kind":"line","x1":0,"y1":0,"x2":1,"y2":1,"strokeWidth":1,"color":"#000"})"
            "\n");
}

// A primitive is resolved only when its comments all are: ids 1 and 2 with just 1 resolved stay
// active, and so does an empty list. The id " 1" with a leading space is not taken for 1. Six hex
// digits, with or without "#", become a translucent wash, 1565C0 giving 21, 101, 192; "#fff" is
// passed on as it is.
TEST(CommentPass, StatusAndWashColour) {
  const struct {
    std::vector<std::string> ids;
    std::optional<std::string> author_color;
    std::string status;
    std::string wash;
  } cases[] = {
      {{"1", "2"}, "#1565C0", "active", "rgba(21, 101, 192, 0.15)"},
      {{}, "1565c0", "active", "rgba(21, 101, 192, 0.15)"},
      {{" 1"}, "#fff", "active", "#fff"},
      {{"1"}, "blue", "resolved", "-"},
      {{"7a"}, std::nullopt, "active", "rgba(198, 124, 0, 0.15)"},
  };
  for (const auto& k : cases) {
    // Built anew for each row, so no author colour carries over to the next case.
    Comments c;
    c.resolved = {1};
    c.authors = {author("zz", k.author_color)};  // the single entry matches every commented primitive
    std::string ids;
    // Puts each id in quotes, with commas between them; a row without ids leaves an empty JSON
    // array.
    for (const std::string& id : k.ids) ids += (ids.empty() ? "\"" : ",\"") + id + "\"";
    auto page = primitives_of({R"({"kind":"decoration","deco":"comment-range","x":0,"y":0,"w":5,"h":5,"color":"#ff0",)"
                               R"("commentIds":[)" + ids + "]}"});
    // The return value says whether the primitive stays on the page. It is false for the wash
    // whose comments are all resolved, and the colour and status are then not looked at.
    const bool kept = annotate_comment_primitive(page[0], c.context());
    EXPECT_EQ(kept ? testing::pick(page[0], {"color"}) : "color=-", k.wash == "-" ? "color=-" : "color=\"" + k.wash + "\"") << ids;
    if (kept) {
      // The search text spans both members, so it also fixes that authorId directly follows
      // status.
      EXPECT_NE(testing::written(page)[0].find(R"("status":")" + k.status + R"(","authorId":"zz")"), std::string::npos)
          << testing::written(page)[0];
    }
  }
}

// Covers three things: how a thread and an author entry join into one comment's metadata, the caps
// on that metadata, and the recolouring of tracked changes by their author.
TEST(CommentPass, AuthorsThreadsAndRevisionColours) {
  Comments c;
  // Ann has a palette number and no colour, which gives #1565c0. Bob has neither and gets the
  // fallback #c67c00, the same one that appears as 198, 124, 0 in the wash test.
  c.authors = {author("5", std::nullopt, 9, "Ann"), author("6", std::nullopt, std::nullopt, "Bob")};
  build_input::CommentThreadIn thread;
  thread.id = 6;
  thread.author_id = "u6";
  // Text and replies are both made longer than their limits, 600 against 512 and 20 against 16, so
  // the cuts show.
  thread.text = std::string(600, 'x');
  for (int i = 0; i < 20; ++i) thread.replies.push_back({"R" + std::to_string(i), std::nullopt, "t"});
  c.threads = {thread};
  // The first primitive lists an id that matches nothing before the one that does, so the lookup
  // has to go on past "x". The revisions name their author once by name and once by id.
  auto page = primitives_of({
      R"({"kind":"text","text":"a","x":0,"baselineY":0,"width":5,"font":"10px A","color":"#000","commentIds":["x","6"]})",
      R"({"kind":"decoration","deco":"underline","x":0,"y":0,"w":5,"h":1,"color":"#000",)"
      R"("revision":{"author":"Ann","date":"","revisionId":"1","kind":"ins"}})",
      R"({"kind":"decoration","deco":"strike","x":0,"y":0,"w":5,"h":1,"color":"#000",)"
      R"("revision":{"author":"6","date":"","revisionId":"1","kind":"del"}})",
      R"({"kind":"decoration","deco":"highlight","x":0,"y":0,"w":5,"h":1,"color":"#000",)"
      R"("revision":{"author":"Ann","date":"","revisionId":"1","kind":"ins"}})",
  });
  apply_comment_pass(page, c.context());
  ASSERT_EQ(page.size(), 4u);
  // The reference taken below is reached through this object, so it stays a named local until the
  // last check.
  const display::WholeMetadata m(page[0].metadata);
  ASSERT_TRUE(m.get()->comment);
  const display::CommentMetadata& comment = *m.get()->comment;
  EXPECT_EQ(comment.authorId, "6");  // the entry's id wins over the thread's
  EXPECT_EQ(comment.color, "#c67c00");
  // The count tells the true number of replies, though the list itself is cut to 16.
  EXPECT_EQ(comment.replyCount, 20u);
  EXPECT_EQ(comment.replies.size(), 16u);
  EXPECT_EQ(comment.text->size(), 512u);
  // The underline and the strike take their author's colour, found through the name Ann and the id
  // 6. The highlight keeps its own colour although it carries a revision too.
  EXPECT_EQ(testing::pick(page[1], {"color"}), R"(color="#1565c0")");
  EXPECT_EQ(testing::pick(page[2], {"color"}), R"(color="#c67c00")");
  EXPECT_EQ(testing::pick(page[3], {"color"}), R"(color="#000")");
}

}  // namespace
}  // namespace qmd::display_builder::page_furniture_test

namespace qmd::display_builder::page_furniture_test {
namespace {

// The rId of the header (or footer) variant chosen for a page, or "-".
std::string chosen(const std::string& headers_footers, const std::string& page, uint64_t page_number,
                   build_input::HfKind kind = build_input::HfKind::header) {
  // Kept as a named local, because the variant is returned by pointer and its rId is read after
  // the call.
  const auto hf = testing::read_input<build_input::HeadersFootersIn>(headers_footers);
  const auto* variant = choose_hf_variant(hf, testing::read_input<build_input::PageIn>(page), kind, page_number);
  return variant ? variant->r_id : "-";
}

// A first page and an even page differ when their variant is missing: the first page goes without
// a header, while the even page falls back to the default. A section page index outranks the page
// number, so index 1 on page number 1 is no first page.
TEST(HeaderFooterVariant, Choice) {
  // Variants without a type are defaults. There are two of them so that the rows show which one
  // wins, and d2 standing last does.
  const std::string defaults = R"({"kind": "header", "rId": "d1"}, {"kind": "header", "rId": "d2"})";
  const std::string first = R"({"kind": "header", "type": "first", "rId": "f"})";
  const std::string even = R"({"kind": "header", "type": "even", "rId": "e"})";
  // References differ in the same way: a default reference to an unknown id falls back to d2, but
  // a first-page one does not.
  const struct {
    std::string hf;
    std::string page;
    uint64_t number;
    std::string expected;
  } cases[] = {
      // A title page without a first variant has none; the later of two equal variants wins.
      {R"({"titlePg": true, "variants": [)" + defaults + "]}", "{}", 1, "-"},
      {R"({"titlePg": true, "variants": [)" + defaults + "]}", "{}", 2, "d2"},
      // Without a section page index, page numbers 0 and 1 are both first pages.
      {R"({"titlePg": true, "variants": [)" + defaults + "," + first + "]}", "{}", 0, "f"},
      {R"({"titlePg": true, "variants": [)" + defaults + "," + first + "]}", R"({"sectionPageIndex": 1})", 1, "d2"},
      // A section listed as having a title page has one even when the flag is off.
      {R"({"titlePageSections": [2], "variants": [)" + defaults + "," + first + "]}", R"({"sectionIndex": 2})", 1, "f"},
      {R"({"titlePageSections": [2], "variants": [)" + defaults + "," + first + "]}", R"({"sectionIndex": 3})", 1, "d2"},
      {R"({"evenAndOddHeaders": true, "variants": [)" + defaults + "," + even + "]}", "{}", 2, "e"},
      {R"({"evenAndOddHeaders": true, "variants": [)" + defaults + "," + even + "]}", "{}", 3, "d2"},
      {R"({"evenAndOddHeaders": true, "variants": [)" + defaults + "]}", "{}", 2, "d2"},
      {R"({"evenAndOddSections": [1], "variants": [)" + defaults + "," + even + "]}", R"({"sectionIndex": 1})", 4, "e"},
      // A variant of a section never fits a page of no section.
      {R"({"variants": [{"kind": "header", "rId": "s", "sectionIndex": 0}]})", "{}", 1, "-"},
      {R"({"variants": [{"kind": "header", "rId": "s", "sectionIndex": 0}]})", R"({"sectionIndex": 0})", 1, "s"},
      // References are followed whatever the variant's type; a first page's reference that names
      // nothing leaves the page without a header.
      {R"({"titlePg": true, "variants": [)" + defaults + "," + first + "]}",
       R"({"headerFooterRefs": {"headerFirst": "d1"}})", 1, "d1"},
      {R"({"titlePg": true, "variants": [)" + defaults + "," + first + "]}",
       R"({"headerFooterRefs": {"headerFirst": "zz"}})", 1, "-"},
      {R"({"variants": [)" + defaults + "]}", R"({"headerFooterRefs": {"headerDefault": "zz"}})", 5, "d2"},
      {R"({"variants": [)" + defaults + "]}", R"({"headerFooterRefs": {"headerDefault": "d1"}})", 5, "d1"},
  };
  for (const auto& c : cases) EXPECT_EQ(chosen(c.hf, c.page, c.number), c.expected) << c.hf << " " << c.page << " " << c.number;
  // The variants are all headers, so asking for a footer finds none.
  EXPECT_EQ(chosen(R"({"variants": [)" + defaults + "]}", "{}", 1, build_input::HfKind::footer), "-");
}

// A header starts at its distance plus visualTop, a footer ends at its distance from the page's
// bottom, and no band is lower than 24. With the default distance 48 and visualTop -10, y is 38
// and the height 30 + 10 = 40, as the overhang is added; a positive visualTop moves the band
// without changing its height.
TEST(HeaderFooterVariant, Bands) {
  // A flowHeight wins over height, and measured blocks are summed, 30 + 12.5 = 42.5. The
  // document's headerDistance of 10 beats the page margin's 20. For footers, 1056 - 48 - 24 = 984
  // and 1056 - 30 - 40 = 986.
  const struct {
    std::string hf;
    std::string variant;
    std::string page;
    std::string expected;
  } cases[] = {
      {"{}", R"({"kind": "header", "rId": "h"})", "{}", R"({"rId":"h","kind":"header","y":48,"height":24,"primitives":[]})"},
      {"{}", R"({"kind": "header", "rId": "h", "visualTop": -10, "flowHeight": 30, "height": 99})", "{}",
       R"({"rId":"h","kind":"header","y":38,"height":40,"primitives":[]})"},
      {"{}", R"({"kind": "header", "rId": "h", "visualTop": 5, "height": 30})", R"({"margins": {"header": 20}})",
       R"({"rId":"h","kind":"header","y":25,"height":30,"primitives":[]})"},
      {R"({"headerDistance": 10})",
       R"({"kind": "header", "rId": "h", "measured": [{"block": {"kind": "image", "id": 1}, "measure": {"kind": "image", "width": 1, "height": 30}},)"
       R"( {"block": {"kind": "image", "id": 2}, "measure": {"kind": "image", "width": 1, "height": 12.5}}]})",
       R"({"margins": {"header": 20}})", R"({"rId":"h","kind":"header","y":10,"height":42.5,"primitives":[]})"},
      {R"({"footerDistance": 48})", R"({"kind": "footer", "rId": "f", "height": 10})", R"({"size": {"w": 816, "h": 1056}})",
       R"({"rId":"f","kind":"footer","y":984,"height":24,"primitives":[]})"},
      {"{}", R"({"kind": "footer", "rId": "f", "height": 40})", R"({"size": {"w": 816, "h": 1056}, "margins": {"footer": 30}})",
       R"({"rId":"f","kind":"footer","y":986,"height":40,"primitives":[]})"},
  };
  for (const auto& c : cases) {
    const auto variant = testing::read_input<build_input::HfVariantIn>(c.variant);
    const display::HfRegion region = place_hf_region(variant, variant.kind,
                                                     testing::read_input<build_input::HeadersFootersIn>(c.hf),
                                                     testing::read_input<build_input::PageIn>(c.page));
    EXPECT_EQ(json::to_json_text(region), c.expected) << c.variant;
  }
}

}  // namespace
}  // namespace qmd::display_builder::page_furniture_test
