// The page side of the builder's input: placed fragments in both forms of their union, pages with
// their sizes, margins, references and column layouts, and note areas with their notes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "build_input/page_records_json.hpp"
#include "json/value.hpp"
#include "layout_input/layout_options_io.hpp"
#include "read_rows.hpp"

namespace qmd::build_input::page_records_test {
namespace {

using testing::direct;
using testing::expect_rows;
using testing::normalised;
using testing::shown;

// Read as parsed, its floats left floats: an integral float is still refused by an integer member.
template <class T>
std::string unnormalised(std::string_view text) {
  // Skipping `normalised` is the whole point of this helper: 3.0 has to reach the reader as a
  // float, not as the integer 3.
  auto parsed = json::parse_value(text);
  // Only a non-fatal check can be used here, because gtest's fatal ones need a function returning
  // void. Execution goes on after a failed parse, so the next line has to cope with one.
  EXPECT_TRUE(parsed.ok()) << text;
  // The parsed value is taken out only when the parse succeeded. After a failure a default value
  // is read in its place, so the helper still returns a string for the caller to compare.
  return shown(json::read_json_value<T>(parsed.ok() ? std::move(*parsed) : json::Value()));
}

// Covers the list reader. Single fragments go through `direct<FragmentIn>` in the other tables.
std::string fragments(std::string_view text) { return shown(read_fragment_in_list(normalised(text))); }

// The four box members as they are written when the input gives none of them: they are not
// optional, and each falls back to zero. There are no braces or outer commas, so the text can be
// spliced in after `blockId`; rows that set a coordinate write out all four themselves.
const char* const kBox = R"("x":0.0,"y":0.0,"width":0.0,"height":0.0)";

// An unknown kind is not an error. It reads as `unsupported`, and its other keys are dropped
// unread, so `"x":"a"` passes there. Kinds match by exact case, which makes `Paragraph` and
// `TextBox` unsupported as well. The tag itself must still be present and be a string: a missing
// `kind` or a 3 fails.
TEST(PageRecords, FragmentObjects) {
  // A `std::string` copy is needed because the rows join it to raw literals with `+`, which does
  // not work between two character pointers.
  const std::string box = kBox;
  // `blockId` is required but may be any JSON value, null included, and is written back as given.
  // That sets it apart from `pmStart`, where null means absent and the member disappears. Line and
  // row numbers are unsigned and refuse -1, while `zIndex` and `docEnd` are signed and keep -3 and
  // -4.
  expect_rows(&direct<FragmentIn>, {
      {R"({"kind":"paragraph","blockId":"p1"})",
       R"(ok {"kind":"paragraph","blockId":"p1",)" + box + R"(,"fromLine":0,"toLine":0})"},
      {R"({"blockId":"t","x":10,"kind":"table"})",
       R"(ok {"kind":"table","blockId":"t","x":10.0,"y":0.0,"width":0.0,"height":0.0,"rowStart":0,"rowEnd":0})"},
      {R"({"kind":"paragraph","blockId":null,"pmStart":null})",
       R"(ok {"kind":"paragraph","blockId":null,)" + box + R"(,"fromLine":0,"toLine":0})"},
      {R"({"kind":"chart","blockId":[1,{"a":2}],"docEnd":-4})",
       R"(ok {"kind":"chart","blockId":[1,{"a":2}],)" + box + R"(,"docEnd":-4})"},
      {R"({"kind":"shape","blockId":1,"zIndex":-3,"isAnchored":true,"docStart":2})",
       R"(ok {"kind":"shape","blockId":1,)" + box + R"(,"docStart":2,"isAnchored":true,"zIndex":-3})"},
      // Keys another kind defines are skipped.
      {R"({"kind":"image","blockId":"i","isAnchored":true,"zIndex":4,"pmEnd":9})",
       R"(ok {"kind":"image","blockId":"i",)" + box + R"(,"pmEnd":9})"},
      {R"({"kind":"paragraph","blockId":"p","rowStart":2,"resolvedLines":[1]})",
       R"(ok {"kind":"paragraph","blockId":"p",)" + box + R"(,"fromLine":0,"toLine":0})"},
      {R"({"kind":"footnote","x":"a"})", R"(ok {"kind":"unsupported"})"},
      {R"({"kind":"Paragraph","blockId":"p"})", R"(ok {"kind":"unsupported"})"},
      {R"({"kind":"TextBox"})", R"(ok {"kind":"unsupported"})"},
      {R"({"kind":"paragraph","x":1})", "error: missing field `blockId`"},
      {R"({"blockId":"p"})", "error: missing field `kind`"},
      {R"({"kind":3,"blockId":"p"})", "error: invalid type: integer `3`, expected variant identifier"},
      {R"({"kind":"paragraph","blockId":"p","x":null})", "error: invalid type: null, expected f64"},
      {R"({"kind":"paragraph","blockId":"p","fromLine":-1})", "error: invalid value: integer `-1`, expected usize"},
      {R"({"kind":"paragraph","blockId":"p","fromLine":1.5})", "error: invalid type: floating point `1.5`, expected usize"},
      {R"({"kind":"shape","blockId":"s","zIndex":2.5})", "error: invalid type: floating point `2.5`, expected i64"},
      {R"({"kind":"table","blockId":"t","headerRowCount":-1})", "error: invalid value: integer `-1`, expected usize"},
      {R"({"kind":"textBox","blockId":"b","isFloating":1})", "error: invalid type: integer `1`, expected a boolean"},
      {"5", "error: invalid type: integer `5`, expected internally tagged enum FragmentIn"},
      {"null", "error: invalid type: null, expected internally tagged enum FragmentIn"},
  });
  // The encoder's integral floats are integers by the time they are read; a float that is not is
  // refused even when whole.
  EXPECT_EQ(unnormalised<FragmentIn>(R"({"kind":"paragraph","blockId":"p","fromLine":3.0})"),
            "error: invalid type: floating point `3.0`, expected usize");
  // The counterpart of the check above: the same text with 3 in place of 3.0 is accepted, also
  // without normalising. The spelling of the number is thus the only cause of the refusal.
  EXPECT_EQ(unnormalised<FragmentIn>(R"({"kind":"paragraph","blockId":"p","fromLine":3})"),
            R"(ok {"kind":"paragraph","blockId":"p",)" + box + R"(,"fromLine":3,"toLine":0})");
}

// The array form puts the tag first and the members after it by position. Lengths in the messages
// leave the tag out: `["paragraph"]` has length 0, and the nine-element image row has length 8
// against 7 members.
TEST(PageRecords, FragmentArrays) {
  const std::string box = kBox;
  // Trailing members may be left off: the paragraph row gives seven of its 11 and stops at
  // `toLine`. The text box row uses a different number in each place, so a shifted position would
  // show in the output. An unsupported kind takes no members here, so `["footnote",1]` is refused,
  // although the object form ignores extra keys.
  expect_rows(&direct<FragmentIn>, {
      {R"(["paragraph","p1",0,0,100,20,0,3])",
       R"(ok {"kind":"paragraph","blockId":"p1","x":0.0,"y":0.0,"width":100.0,"height":20.0,"fromLine":0,"toLine":3})"},
      {R"(["textBox","b",1,2,3,4,5,6,true,7])",
       R"(ok {"kind":"textBox","blockId":"b","x":1.0,"y":2.0,"width":3.0,"height":4.0,"pmStart":5,"pmEnd":6,"isFloating":true,"zIndex":7})"},
      {R"(["paragraph"])", "error: invalid length 0, expected struct ParagraphFragmentIn with 11 elements"},
      {R"(["table"])", "error: invalid length 0, expected struct TableFragmentIn with 12 elements"},
      {R"(["chart"])", "error: invalid length 0, expected struct ChartFragmentIn with 9 elements"},
      {R"(["image","i",0,0,0,0,1,2,3])", "error: invalid length 8, expected 7 elements in sequence"},
      {R"(["footnote"])", R"(ok {"kind":"unsupported"})"},
      {R"(["footnote",1])", "error: invalid length 1, expected 0 elements in sequence"},
      {"[]", "error: missing field `kind`"},
      {"[null]", "error: invalid type: null, expected variant identifier"},
  });
  // Elements are read in order and the first failure ends the list. In the mixed row the first two
  // become `unsupported`, the third lacks `blockId`, and that is the error returned; the 5 after
  // it is not the one reported.
  expect_rows(fragments, {
      {"[]", "ok []"},
      {"{}", "error: invalid type: map, expected a sequence"},
      {"null", "error: invalid type: null, expected a sequence"},
      {R"([["footnote"],{"kind":"x"},{"kind":"paragraph"},5])", "error: missing field `blockId`"},
  });
}

// Page members fall into two groups. Null is taken as absent for `number`, `headerFooterRefs` and
// `columns`, but refused for `size`, `margins`, `noteAreas` and `fragments`, which have a default
// only when the key is missing.
TEST(PageRecords, Pages) {
  // The page that `{}` gives: size, the four sides and both lists are written with zero or empty
  // defaults, while optional members do not appear. Rows whose keys are all skipped expect this
  // same text, so a new member that is written by default has to be added here too.
  const std::string empty_page =
      R"({"size":{"w":0.0,"h":0.0},"margins":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"noteAreas":[],"fragments":[]})";
  // An empty array reads like an empty object, since the array form may leave off every member.
  // The layout's `pageSize` and `pageGap` are skipped whatever their type, even the string "x".
  expect_rows(&direct<LayoutIn>, {
      {"{}", R"(ok {"pages":[]})"},
      {"[]", R"(ok {"pages":[]})"},
      {R"({"pages":[{}],"pageSize":1,"pageGap":"x"})", R"(ok {"pages":[)" + empty_page + "]}"},
      {R"({"pages":null})", "error: invalid type: null, expected a sequence"},
      {R"({"pages":[5]})", "error: invalid type: integer `5`, expected struct PageIn"},
  });
  // An empty object is not the same as null: `"columns":{}` gives a layout with count 0 and gap
  // 0.0, and `"headerFooterRefs":{}` stays as an empty object. Sizes are keyed `w` and `h`, so
  // `width` is skipped and leaves 0.0, while `[816]` fills just the first. When size and margins
  // are both 5, the margins error is the one reported, though size stands first in the input and
  // the output.
  expect_rows(&direct<PageIn>, {
      {"{}", "ok " + empty_page},
      {R"([{"w":816,"h":1056}])",
       R"(ok {"size":{"w":816.0,"h":1056.0},"margins":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"noteAreas":[],"fragments":[]})"},
      {"[{},{},null,null,null,null,null,null,null,null,null,null,[],[],1]",
       "error: invalid length 15, expected fewer elements in array"},
      {R"({"orientation":"landscape","pageBorders":5,"watermark":{"kind":"odd"},"footnoteIds":null})", "ok " + empty_page},
      {R"({"size":[816],"margins":{"top":72,"header":null},"number":null,"headerFooterRefs":null,"columns":null})",
       R"(ok {"size":{"w":816.0,"h":0.0},"margins":{"top":72.0,"right":0.0,"bottom":0.0,"left":0.0},"noteAreas":[],"fragments":[]})"},
      {R"({"size":{"width":3},"number":4,"pageLabel":"iv","sectionIndex":0,"parityFiller":false,"background":"#fff"})",
       R"(ok {"size":{"w":0.0,"h":0.0},"margins":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"number":4,"pageLabel":"iv",)"
       R"("sectionIndex":0,"parityFiller":false,"background":"#fff","noteAreas":[],"fragments":[]})"},
      {R"({"headerFooterRefs":{},"columns":{}})",
       R"(ok {"size":{"w":0.0,"h":0.0},"margins":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"headerFooterRefs":{},)"
       R"("columns":{"count":0,"gap":0.0,"columns":[]},"noteAreas":[],"fragments":[]})"},
      {R"({"columns":{"columns":[{"width":300}],"separator":true}})",
       R"(ok {"size":{"w":0.0,"h":0.0},"margins":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},)"
       R"("columns":{"count":0,"gap":0.0,"separator":true,"columns":[{"width":300.0}]},"noteAreas":[],"fragments":[]})"},
      {R"({"size":null})", "error: invalid type: null, expected struct SizeIn"},
      {R"({"margins":null})", "error: invalid type: null, expected struct MarginsIn"},
      {R"({"margins":{"top":null}})", "error: invalid type: null, expected f64"},
      {R"({"size":5,"margins":5})", "error: invalid type: integer `5`, expected struct MarginsIn"},
      {R"({"number":-1})", "error: invalid value: integer `-1`, expected u64"},
      {R"({"number":2.5})", "error: invalid type: floating point `2.5`, expected u64"},
      {R"({"sectionPageIndex":"0"})", R"(error: invalid type: string "0", expected u64)"},
      {R"({"headerFooterRefs":{"headerFirst":7}})", "error: invalid type: integer `7`, expected a string"},
      {R"({"parityFiller":"yes"})", R"(error: invalid type: string "yes", expected a boolean)"},
      {R"({"columns":{"count":2.5}})", "error: invalid type: floating point `2.5`, expected usize"},
      {R"({"columns":{"count":-1}})", "error: invalid value: integer `-1`, expected usize"},
      {R"({"columns":{"gap":null}})", "error: invalid type: null, expected f64"},
      {R"({"noteAreas":null})", "error: invalid type: null, expected a sequence"},
      {R"({"fragments":null})", "error: invalid type: null, expected a sequence"},
  });
}

// A separator is read as the same struct as a note, as the message for 5 shows. Null leaves it
// out, whereas `{}` keeps a separator with empty `blocks` and `measures`.
TEST(PageRecords, NoteAreas) {
  // Blocks and measures of an unread kind become `unsupported` in place, so positions are kept:
  // three blocks in, three out. The two lists are not checked against each other, as the row with
  // three blocks and two measures shows. The area's `kind` is free text and keeps its case, while
  // a note's own `kind` is dropped. A null id is absent, but 1.5 and 2^63 are errors.
  expect_rows(&direct<NoteAreaIn>, {
      {"{}", R"(ok {"notes":[]})"},
      {R"({"separator":null,"pageIndex":3,"placement":"x"})", R"(ok {"notes":[]})"},
      {R"({"separator":{},"columns":0,"kind":"FOOTNOTE"})",
       R"(ok {"kind":"FOOTNOTE","columns":0,"separator":{"blocks":[],"measures":[]},"notes":[]})"},
      {R"({"notes":[{"id":-1,"kind":"x","customMarkFollows":true,"blocks":[{"kind":"pageBreak"},{"kind":"odd"},{"kind":"columnBreak"}],"measures":[{"kind":"odd"},{"kind":"odd"}]}]})",
       R"(ok {"notes":[{"id":-1,"blocks":[{"kind":"unsupported"},{"kind":"unsupported"},{"kind":"unsupported"}],)"
       R"("measures":[{"kind":"unsupported"},{"kind":"unsupported"}]}]})"},
      {R"({"notes":[{"id":null,"anchorDocStart":-5,"displayLabel":"*"}]})",
       R"(ok {"notes":[{"blocks":[],"measures":[],"anchorDocStart":-5,"displayLabel":"*"}]})"},
      {R"({"notes":null})", "error: invalid type: null, expected a sequence"},
      {R"({"notes":[null]})", "error: invalid type: null, expected struct NoteItemIn"},
      {R"({"separator":5})", "error: invalid type: integer `5`, expected struct NoteItemIn"},
      {R"({"columns":-2})", "error: invalid value: integer `-2`, expected u64"},
      {R"({"notes":[{"id":1.5}]})", "error: invalid type: floating point `1.5`, expected i64"},
      {R"({"notes":[{"id":9223372036854775808}]})", "error: invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"notes":[{"blocks":null}]})", "error: invalid type: null, expected a sequence"},
      {"[null,null,null,null,null,null,[],1]", "error: invalid length 8, expected fewer elements in array"},
      {"[5]", "error: invalid type: integer `5`, expected a string"},
  });
}

// The margins and column layouts read the layout input's keys with its own matchers: one object
// gives the same members through both.
TEST(PageRecords, KeysMatchTheLayoutInput) {
  // Each key has its own number, so two swapped sides could not compare equal. `Top` and `gutter`
  // are decoys: a match that ignored case could let 9 replace the top of 1.
  const std::string margins = R"({"footer":6,"header":5,"left":4,"bottom":3,"right":2,"top":1,"Top":9,"gutter":8})";
  // Our reader takes the normalised value, while the layout input's reader below takes the text
  // itself and does its own parsing.
  auto ours = json::read_json_value<MarginsIn>(normalised(margins));
  auto theirs = layout::read_page_margins(margins);
  ASSERT_TRUE(ours.ok());
  // The result wraps an optional, so both layers are tested, in this order, before `**theirs`
  // unwraps them. The fatal form stops the test before an empty one is dereferenced.
  ASSERT_TRUE(theirs.ok() && theirs->has_value());
  const layout::PageMargins& m = **theirs;
  // The braces fill `MarginsIn` by position, so the arguments have to follow its member order:
  // top, right, bottom, left, header, footer.
  EXPECT_EQ(*ours, (MarginsIn{m.top, m.right, m.bottom, m.left, m.header, m.footer}));
  // Agreement alone would also hold if both readers made the same mistake, for example both taking
  // `Top`. Comparing with the literal numbers rules that out for the first and last member.
  EXPECT_EQ(ours->top, 1);
  EXPECT_EQ(ours->footer, 6);

  // The values differ from the defaults where the page rows show one, such as 3 against count 0
  // and 36 against gap 0.0, so a key that went unread would show. `Count` is the decoy here and
  // comes after the real key.
  const std::string columns = R"({"separator":true,"equalWidth":false,"gap":36,"count":3,"columns":[{"width":100,"space":12}],"Count":7})";
  auto our_columns = json::read_json_value<ColumnLayoutIn>(normalised(columns));
  auto their_columns = layout::read_column_layout(columns);
  ASSERT_TRUE(our_columns.ok());
  ASSERT_TRUE(their_columns.ok() && their_columns->has_value());
  const layout::ColumnLayout& c = **their_columns;
  // Our count is an integer held behind `.value`, so it is cast to compare as a double; a small
  // number such as 3 converts exactly.
  EXPECT_EQ(static_cast<double>(our_columns->count.value), c.count);
  EXPECT_EQ(our_columns->gap, c.gap);
  EXPECT_EQ(our_columns->equal_width, c.equal_width);
  EXPECT_EQ(our_columns->separator, c.separator);
  // The layout input's column list is optional, whereas ours is a plain list that may be empty.
  // This check and the size check after it are fatal because the lines below dereference the
  // optional and index element 0.
  ASSERT_TRUE(c.columns.has_value());
  ASSERT_EQ(our_columns->columns.size(), c.columns->size());
  EXPECT_EQ(our_columns->columns[0].width, (*c.columns)[0].width);
  EXPECT_EQ(our_columns->columns[0].space, (*c.columns)[0].space);
  // Ties the count to the input itself: 3 comes from `count`, where 7 would mean that `Count` had
  // been matched.
  EXPECT_EQ(our_columns->count.value, 3u);
}

}  // namespace
}  // namespace qmd::build_input::page_records_test
