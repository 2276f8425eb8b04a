// The inline walk over one paragraph written straight into an editing document, with the story
// state built by hand around it.
#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "docx_edit/story_content.hpp"
#include "export_session/export_session.hpp"
#include "export_session/source_records.hpp"
#include "structured_export/attribute_number.hpp"
#include "structured_export/inline_walk.hpp"
#include "written_story.hpp"

namespace qmd::structured_export::inline_walk_test {
namespace {

using structured::Anchor;
using structured::Inline;

using testing::walk_options;

// One paragraph with id "P" in the story "body"; pieces are appended in order, each text with
// its attributes or, with `embed` set, an embed holding those entries.
class Paragraph {
 public:
  // A new story ends with its paragraph mark, which is an embed, so the last chunk is the map that
  // receives the paragraph's id. Without the id the ranges could not name the paragraph "P".
  Paragraph() {
    EXPECT_TRUE(edit::create_stories(doc_, std::vector<std::string>{"body"}).ok());
    auto txn = doc_.doc().write(doc_.local_origin());
    EXPECT_TRUE(txn.ok());
    auto text = edit::story_text(*txn, "body");
    const auto chunks = text->chunks(*txn);
    crdt::Map mark = *chunks.back().embed;
    EXPECT_TRUE(mark.insert(*txn, "paraId", crdt::Value("P")).ok());
  }

  Paragraph& text(std::string_view utf8, crdt::ValueMap attributes = {}) {
    auto txn = doc_.doc().write(doc_.local_origin());
    auto story = edit::story_text(*txn, "body");
    EXPECT_TRUE(story->insert(*txn, end_, utf8, attributes).ok());
    // The mark is one unit long and stays last, so length minus one is the place just before it.
    // Taking it from the story and not from the size of the string counts UTF-16 units, not bytes.
    end_ = story->len(*txn) - 1;
    return *this;
  }

  // The embed is put in empty and its entries are written through the map that the insertion
  // returns. It takes up one unit, whatever it holds.
  Paragraph& embed(crdt::ValueMap entries, crdt::ValueMap attributes = {}) {
    auto txn = doc_.doc().write(doc_.local_origin());
    auto story = edit::story_text(*txn, "body");
    auto map = story->insert_embed(*txn, end_, attributes);
    EXPECT_TRUE(map.ok());
    for (const auto& [key, value] : entries) EXPECT_TRUE(map->insert(*txn, key, value).ok());
    end_ = story->len(*txn) - 1;
    return *this;
  }

  // A package-only item of the paragraph standing at `position`.
  Paragraph& package_only(uint32_t position, session::PackageOnlyItem item, bool nested = false) {
    records_.push_back(std::move(item));
    package_only_["P"].push_back(PackageOnlyInline{position, nested, std::nullopt, &records_.back()});
    return *this;
  }

  // Copies of what the walk leaves in its context and state, both of which are local to walk() and
  // gone when it returns.
  struct Walked {
    std::vector<Inline> inlines;
    bool excluded = false;
    bool stopped = false;
    std::vector<structured::Diagnostic> diagnostics;
    std::vector<ResultPiece> handed_on;
    std::map<std::pair<uint64_t, uint64_t>, Anchor> field_result_anchors;
  };

  // With `own_read`, the paragraph's items are a read of the walk's own, which it may thin.
  Walked walk(const ExportOptions& o, std::optional<Anchor> paragraph_override = std::nullopt, bool own_read = false) {
    // The export runs without a session; the package-only items are handed to the state by hand
    // further down.
    WalkContext ctx(o, nullptr);
    ProjectionCache projections(doc_);
    const crdt::ReadTxn txn = doc_.doc().read();
    StoryState state{DocumentHandle{doc_, txn, projections}, "body"};
    // Both projections are set whatever view is asked for, since the markup view anchors deleted
    // text in the original and other text in the accepted one.
    state.accepted = projections.cached(txn, "body", ProjectionView::accepted);
    state.original = projections.cached(txn, "body", ProjectionView::original);
    state.items = edit::read_story_content(doc_, "body", edit::story_text(txn, "body").value(), txn);
    // The state gets a copy. The walk removes the items it places, so a test can walk the same
    // paragraph again and find them still there.
    state.package_only_items = package_only_;
    state.paragraph_override = std::move(paragraph_override);
    EXPECT_FALSE(state.accepted->paragraphs.empty());
    // EXPECT only records the failure and runs on, so this return keeps the next line from
    // indexing an empty list.
    if (state.accepted->paragraphs.empty()) return {};
    const auto& paragraph = state.accepted->paragraphs[0];
    std::vector<edit::StorySegment> own;
    for (const auto& s : state.items->segments) {
      // Takes the segments from the paragraph's start up to its mark and leaves the mark itself
      // out, so it does not turn up as an inline.
      if (s.offset >= paragraph.content_start && s.offset < paragraph.mark_position) own.push_back(s);
    }
    edit::StoryContent content;
    content.segments = std::move(own);
    // This pointer is what tells the walk that the segments are its own. Without it the walk sees
    // the same segments but has to leave them whole.
    if (own_read) state.own_items = &content;
    Walked w;
    walk_paragraph_inlines(w.inlines, ctx, state, 0, content.segments, 0);
    w.excluded = ctx.revision_content_excluded;
    w.stopped = ctx.stopped;
    w.diagnostics = ctx.pending;
    w.handed_on = ctx.pending_result_pieces;
    w.field_result_anchors = state.field_result_anchors;
    // Items left in the map would be placed again by a later step, so the walk has to take the
    // paragraph's entry out even when some items had nowhere to go.
    EXPECT_FALSE(state.package_only_items.contains("P")) << "the paragraph's items are placed once";
    return w;
  }

 private:
  edit::EditingDoc doc_;
  // A deque and not a vector: appending to a deque leaves the existing elements where they are, so
  // the addresses kept in package_only_ stay valid as more items are added.
  std::deque<session::PackageOnlyItem> records_;
  std::unordered_map<std::string, std::vector<PackageOnlyInline>> package_only_;
  // Where the next piece goes: just before the paragraph mark, and 0 while the paragraph is empty.
  uint32_t end_ = 0;
};

Anchor range(uint32_t start, uint32_t end, structured::RangeView view = structured::RangeView::accepted) {
  return structured::TextRange{"body", {"P", start}, {"P", end}, view};
}

// An inline in a line: its content, "@" its anchor ("a2-4" an accepted range, "o2-4" an
// original one, "P" the paragraph), then "+" each revision with its id.
std::string describe(const Inline& item) {
  // The last return gives "<?>" for a kind without its own spelling, so an unexpected inline is
  // seen in the comparison. The cast names the variant that the inline kind derives from, which
  // the visiting function works on.
  std::string out = structured::visit_alternatives(
      [](const auto& content) -> std::string {
        using T = std::decay_t<decltype(content)>;
        if constexpr (std::is_same_v<T, structured::TextInline>) return content.text;
        if constexpr (std::is_same_v<T, structured::TabInline>) return "<tab>";
        if constexpr (std::is_same_v<T, structured::BreakInline>) {
          return content.break_type == structured::BreakType::page ? "<page>" : "<other break>";
        }
        if constexpr (std::is_same_v<T, structured::UnsupportedInline>) return "<" + content.element + ">";
        return "<?>";
      },
      static_cast<const structured::InlineKind::variant&>(item.content));
  out += '@';
  if (const auto* r = std::get_if<structured::TextRange>(&item.anchor)) {
    // A range outside paragraph "P" of the body is spelled out as such, since its offsets alone
    // could look right by chance.
    if (r->story != "body" || r->start.para_id != "P" || r->end.para_id != "P") return out + "elsewhere";
    out += r->view == structured::RangeView::accepted ? 'a' : 'o';
    out += std::to_string(r->start.offset) + "-" + std::to_string(r->end.offset);
  } else if (item.anchor == Anchor{structured::ParagraphAnchor{"body", "P"}}) {
    out += 'P';
  } else {
    out += "other";
  }
  for (const auto& revision : item.revisions) {
    out += revision.kind == structured::RevisionKind::insertion  ? "+ins"
           : revision.kind == structured::RevisionKind::deletion ? "+del"
                                                                 : "+move";
    // A revision without an id adds nothing after its kind, as in "+ins".
    out += revision.id.value_or("");
  }
  return out;
}

std::vector<std::string> described(const std::vector<Inline>& inlines) {
  std::vector<std::string> out;
  for (const auto& item : inlines) out.push_back(describe(item));
  return out;
}

crdt::Value change(std::string id) { return crdt::ValueMap{{"id", std::move(id)}}; }

// The break can carry a tracked change of its own, since no text attribute could hold it for an
// item that lives only in the package.
session::PackageOnlyItem page_break(std::optional<seeding::RevisionMark> revision = std::nullopt) {
  return {session::PackageBreak{seeding::BreakKind::page, std::move(revision), session::placement::Always{}}, {}};
}

session::PackageOnlyItem unsupported(std::string element) { return {session::UnsupportedElement{std::move(element)}, {}}; }

// The last case shows the counting: x is 1 unit, the character outside the basic plane is 2 and y
// is 1, so the first text covers 0-4 and the tab 4-5, although the text has more bytes than that.
TEST(InlineWalk, TextIsCutAtTabsAndCountedInUtf16Units) {
  const struct {
    std::string text;
    std::vector<std::string> inlines;
  } cases[] = {
      {"a\tb", {"a@a0-1", "<tab>@a1-2", "b@a2-3"}},
      {"\t", {"<tab>@a0-1"}},
      {"\t\t", {"<tab>@a0-1", "<tab>@a1-2"}},
      {"x\xF0\x9F\x98\x80y\tz", {"x\xF0\x9F\x98\x80y@a0-4", "<tab>@a4-5", "z@a5-6"}},
  };
  for (const auto& c : cases) {
    Paragraph p;
    p.text(c.text);
    EXPECT_EQ(described(p.walk(walk_options()).inlines), c.inlines) << c.text;
  }
}

TEST(InlineWalk, AReadOfTheWalksOwnGivesTheTextsAKeptReadGives) {
  Paragraph p;
  // The pieces cover a text used whole, one cut at a tab, one cut by a package item and one the
  // accepted view leaves out. Position 50 is five units into the third text, which starts at 45.
  p.text("a text longer than a short string")
      .text("cut\tat a tab", {{"bold", true}})
      .text("cut by a break", {{"italic", true}})
      .text("deleted text", {{"del", change("1")}})
      .package_only(50, page_break());
  // The two views differ in whether the deleted text is placed, so thinning is tried both with a
  // text that is skipped and with one that is used.
  for (const auto& o : {walk_options(), walk_options(structured::RevisionView::markup)}) {
    const std::vector<std::string> kept = described(p.walk(o).inlines);
    EXPECT_EQ(described(p.walk(o, std::nullopt, true).inlines), kept);
    // The kept read is the document's, shared with every later reader: a walk leaves it whole.
    EXPECT_EQ(described(p.walk(o).inlines), kept);
  }
  // Spelled out once, so that the comparisons above cannot pass with two equally wrong results.
  // The third text is cut into "cut b" and "y a break", and the deleted text is absent.
  EXPECT_EQ(described(p.walk(walk_options(), std::nullopt, true).inlines),
            (std::vector<std::string>{"a text longer than a short string@a0-33", "cut@a33-36", "<tab>@a36-37",
                                      "at a tab@a37-45", "cut b@a45-50", "<page>@P", "y a break@a50-59"}));
}

TEST(InlineWalk, PackageOnlyItemsStandWhereTheyWere) {
  Paragraph p;
  p.text("ab").text("cd", {{"bold", true}});
  // Added from the last to the first, so the walk has to order them by position. Position 1 cuts
  // "ab", position 2 falls on the border to "cd", and 99 is past the end and lands after the last
  // text.
  p.package_only(99, page_break()).package_only(2, unsupported("w:foo")).package_only(1, page_break());
  const auto w = p.walk(walk_options());
  // Cut inside "ab", before "cd" at its very start, and one past the paragraph at the end.
  EXPECT_EQ(described(w.inlines),
            (std::vector<std::string>{"a@a0-1", "<page>@P", "b@a1-2", "<w:foo>@P", "cd@a2-4", "<page>@P"}));
  // Only the unsupported element is reported. The page breaks appear in the export as breaks, so
  // there is nothing to tell.
  ASSERT_EQ(w.diagnostics.size(), 1u);
  EXPECT_EQ(w.diagnostics[0].message, "An inline w:foo is not represented in the export; it stays in the package.");
  EXPECT_EQ(w.diagnostics[0].anchor, (Anchor{structured::ParagraphAnchor{"body", "P"}}));
}

TEST(InlineWalk, ACutBetweenTheHalvesOfAnAstralCharacterMovesPastIt) {
  Paragraph p;
  // The character covers units 1 to 3, so a cut at 2 would split its surrogate pair. The break
  // moves on to 3, after the whole character.
  p.text("x\xF0\x9F\x98\x80y").package_only(2, page_break());
  EXPECT_EQ(described(p.walk(walk_options()).inlines),
            (std::vector<std::string>{"x\xF0\x9F\x98\x80@a0-3", "<page>@P", "y@a3-4"}));
}

TEST(InlineWalk, ATrackedPackageBreakFollowsTheView) {
  // The break is an insertion. The accepted view shows it as an ordinary break, the original view
  // leaves it out and reports the exclusion, and the markup view shows it with its revision.
  const struct {
    structured::RevisionView view;
    std::vector<std::string> inlines;
    bool excluded;
  } cases[] = {
      {structured::RevisionView::accepted, {"<page>@P", "a@a0-1"}, false},
      {structured::RevisionView::original, {"a@o0-1"}, true},
      {structured::RevisionView::markup, {"<page>@P+ins5", "a@a0-1"}, false},
  };
  for (const auto& c : cases) {
    Paragraph p;
    p.text("a").package_only(0, page_break(seeding::RevisionMark{seeding::RevisionMark::Kind::insertion, "5", {}, {}}));
    const auto w = p.walk(walk_options(c.view));
    EXPECT_EQ(described(w.inlines), c.inlines);
    EXPECT_EQ(w.excluded, c.excluded);
  }
}

// Ranges count offsets in the view they name, so the text after an insertion and a deletion
// lines up with the same text in the other views.
TEST(InlineWalk, TrackedTextIsAnchoredInTheViewItBelongsTo) {
  // In the accepted view the deleted "ef" takes no space, so "gh" follows "cd" and all join as
  // 0-6; the original view does the same without "cd". In markup each text is counted in the view
  // it belongs to, which is why "cd" and "ef" both cover 2-4. The text "ij", inserted and then
  // deleted, is in neither view and can only be anchored to the paragraph.
  const struct {
    structured::RevisionView view;
    std::vector<std::string> inlines;
  } cases[] = {
      {structured::RevisionView::accepted, {"abcdgh@a0-6"}},
      {structured::RevisionView::original, {"abefgh@o0-6"}},
      {structured::RevisionView::markup, {"ab@a0-2", "cd@a2-4+ins1", "ef@o2-4+del2", "gh@a4-6", "ij@P+ins3+del4"}},
  };
  for (const auto& c : cases) {
    Paragraph p;
    p.text("ab").text("cd", {{"ins", change("1")}}).text("ef", {{"del", change("2")}}).text("gh");
    p.text("ij", {{"ins", change("3")}, {"del", change("4")}});
    const auto w = p.walk(walk_options(c.view));
    EXPECT_EQ(described(w.inlines), c.inlines);
    // The accepted and the original view each leave something out here, so both report it; markup
    // shows it all.
    EXPECT_EQ(w.excluded, c.view != structured::RevisionView::markup);
  }
}

// Texts join as they are placed exactly where the merge of the whole list would join them: the
// same marks, link and revisions, and a range that follows on from the one before.
TEST(InlineWalk, TextsJoinWhereTheMergeWouldJoinThem) {
  using Pieces = std::vector<std::pair<std::string, crdt::ValueMap>>;
  const crdt::ValueMap plain;
  const crdt::ValueMap sized{{"size", 24}};  // no mark of its own: reads as the plain text does
  const crdt::ValueMap bold{{"bold", true}};
  const crdt::ValueMap linked{{"hyperlink", "https://a.example"}};
  const crdt::ValueMap deleted{{"del", change("1")}};
  // Joining needs equal marks, link and revisions and a range that starts where the last one
  // ended. Bold and linked texts therefore stay apart from plain ones, and a tab always parts the
  // texts around it. In markup the deleted "xx" stands between "ab" and "cd", so those two do not
  // join even though their accepted ranges meet at 2.
  const struct {
    Pieces pieces;
    structured::RevisionView view;
    std::vector<std::string> inlines;
  } cases[] = {
      {{{"ab", plain}, {"cd", sized}, {"ef", plain}}, structured::RevisionView::accepted, {"abcdef@a0-6"}},
      {{{"ab", plain}, {"cd", bold}, {"ef", bold}}, structured::RevisionView::accepted, {"ab@a0-2", "cdef@a2-6"}},
      {{{"ab", plain}, {"\tcd", sized}}, structured::RevisionView::accepted, {"ab@a0-2", "<tab>@a2-3", "cd@a3-5"}},
      {{{"ab", plain}, {"cd\t", sized}, {"ef", plain}},
       structured::RevisionView::accepted,
       {"abcd@a0-4", "<tab>@a4-5", "ef@a5-7"}},
      {{{"ab", plain}, {"cd", linked}, {"ef", plain}}, structured::RevisionView::accepted, {"ab@a0-2", "cd@a2-4", "ef@a4-6"}},
      // Left out of the view, a deleted text leaves the texts on either side following on.
      {{{"ab", plain}, {"xx", deleted}, {"cd", sized}}, structured::RevisionView::accepted, {"abcd@a0-4"}},
      {{{"ab", plain}, {"xx", deleted}, {"cd", sized}},
       structured::RevisionView::markup,
       {"ab@a0-2", "xx@o2-4+del1", "cd@a2-4"}},
      {{{"ab", plain}, {"xx", deleted}, {"cd", sized}}, structured::RevisionView::original, {"abxxcd@o0-6"}},
  };
  for (const auto& c : cases) {
    Paragraph p;
    std::string texts;
    for (const auto& [text, attributes] : c.pieces) {
      p.text(text, attributes);
      // Builds a label such as "ab|cd|ef|" that names the failing case in the output.
      texts += text + "|";
    }
    EXPECT_EQ(described(p.walk(walk_options(c.view)).inlines), c.inlines) << texts;
  }
  // A package-only item between two texts keeps them apart; under an override every range is the
  // same anchor, and equally formatted texts join across it.
  Paragraph p;
  // The item at 4 falls between "cd" and "ef". The ranges would meet there, but the item stands
  // between them in the list, so only "ab" and "cd" join.
  p.text("ab").text("cd", sized).package_only(4, unsupported("w:x")).text("ef");
  EXPECT_EQ(described(p.walk(walk_options()).inlines), (std::vector<std::string>{"abcd@a0-4", "<w:x>@P", "ef@a4-6"}));
  const Anchor cell = structured::UnlocatedAnchor{"body", structured::UnlocatedReason::duplicate_paragraph_id};
  Paragraph q;
  // The leading tab is cut off and keeps its own inline; the bold "cd" and "ef" after it join, and
  // the plain "ab" stays apart.
  q.text("ab").text("\tcd", bold).text("ef", bold);
  EXPECT_EQ(described(q.walk(walk_options(), cell).inlines),
            (std::vector<std::string>{"ab@other", "<tab>@other", "cdef@other"}));
}

TEST(InlineWalk, AnOverrideStandsForEveryRange) {
  Paragraph p;
  // The paragraph has texts, a tab and a package break, so the loop below also covers the break,
  // which would otherwise be anchored to the paragraph.
  p.text("a\tb").package_only(1, page_break());
  const Anchor cell = structured::UnlocatedAnchor{"body", structured::UnlocatedReason::duplicate_paragraph_id};
  for (const auto& item : p.walk(walk_options(), cell).inlines) EXPECT_EQ(item.anchor, cell);
}

TEST(InlineWalk, MarksAreAListOnlyWhenFormattingIsIncluded) {
  Paragraph p;
  // One text, one embed of an unknown kind and one package break, since each of them gets its
  // marks in a different way.
  p.text("a").embed({{"_kind", "mystery"}}).package_only(0, page_break());
  ExportOptions o = walk_options();
  // An empty list says that there are no marks; the missing value below says that formatting was
  // not asked for. The two must not be mixed up.
  for (const auto& item : p.walk(o).inlines) EXPECT_EQ(item.marks, std::vector<structured::FormattingMark>{});
  o.include_formatting = false;
  for (const auto& item : p.walk(o).inlines) EXPECT_EQ(item.marks, std::nullopt);
}

TEST(InlineWalk, LinksComeFromTextOrAMapWithAnHref) {
  // A link needs an address that is not empty, given either as text or as the "href" of a map. A
  // tooltip alone makes no link, and a tooltip given as the number 2 reads as "2".
  const struct {
    crdt::Value value;
    json::Boxed<structured::Link> link;
  } cases[] = {
      {"", {}},
      {"https://a.example", structured::Link{"https://a.example", std::nullopt}},
      {crdt::ValueMap{{"href", "x"}}, structured::Link{"x", std::nullopt}},
      {crdt::ValueMap{{"href", "x"}, {"tooltip", 2}}, structured::Link{"x", "2"}},
      {crdt::ValueMap{{"href", ""}, {"tooltip", "t"}}, {}},
      {crdt::ValueMap{{"tooltip", "t"}}, {}},
      {true, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(link_from_attribute(&c.value), c.link);
  // A null pointer stands for an attribute that is not there and gives no link.
  EXPECT_FALSE(link_from_attribute(nullptr));
}

TEST(InlineWalk, FieldResultPiecesGoToTheFieldThatNamesThem) {
  // The index is passed as a value of its own so that the test can give it as a number or as text.
  const auto piece = [](int id, crdt::Value index) {
    return crdt::ValueMap{{"fieldResult", crdt::ValueMap{{"id", id}, {"index", std::move(index)}}}};
  };
  // Any embed naming a result takes its pieces; one that is no field leaves them in the slot,
  // where the hand-over can be seen.
  const crdt::ValueMap field{{"_kind", "ref"}, {"resultProjection", crdt::ValueMap{{"id", "7"}}}};
  // The id is the text "7" here and the number 7 on the pieces; they match because both are read
  // as whole numbers.
  Paragraph p;
  // The index "1.9" is cut to 1. The piece for result 8 finds no embed that names it and is lost,
  // and the one with index -1 names no item and is dropped.
  p.text("before").text("r0", piece(7, 0)).text("lost", piece(8, 0)).text("r1", piece(7, "1.9"));
  p.text("dropped", piece(7, -1)).embed(field).text("after");
  const auto w = p.walk(walk_options());
  // Pieces never stand in the paragraph's own list, but they still take up room: 2 + 4 + 2 + 7 =
  // 15 units after "before" put the embed at 21.
  EXPECT_EQ(described(w.inlines), (std::vector<std::string>{"before@a0-6", "<ref>@a21-22", "after@a22-27"}));
  ASSERT_EQ(w.handed_on.size(), 2u);
  EXPECT_EQ(w.handed_on[0].index, 0);
  EXPECT_EQ(described(w.handed_on[0].inlines), std::vector<std::string>{"r0@a6-8"});
  EXPECT_EQ(w.handed_on[1].index, 1);
  EXPECT_EQ(described(w.handed_on[1].inlines), std::vector<std::string>{"r1@a12-14"});
}

TEST(AttributeWholeNumber, CutsTowardZeroClampsAndReadsNaNAsZero) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // Fractions are cut toward zero, so -2.9 gives -2 and not -3. Values beyond the range stop at
  // its ends, the infinities included, and NaN gives 0. Hexadecimal text and booleans are not
  // numbers and give no value at all, which is different from 0.
  const struct {
    crdt::Value value;
    std::optional<int64_t> expected;
  } cases[] = {
      {2.9, 2}, {-2.9, -2}, {"7", 7}, {"1e300", kMax}, {"-inf", kMin}, {"NaN", 0},
      {int64_t{kMax}, kMax}, {int64_t{kMin}, kMin}, {"0x10", std::nullopt}, {true, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(attribute_whole_number(crdt::ValueMap{{"id", c.value}}, "id"), c.expected);
}

TEST(InlineWalk, BlockResultFieldsRecordTheirAnchorsByOrdinal) {
  // Digits after trimming and an array of blocks make this a block result field. The second embed
  // has the array too, but "PAGE" is not a number, so it records nothing and takes no ordinal.
  const crdt::ValueMap blocks{{"_kind", "field"}, {"instruction", " 12 "}, {"fieldResultBlocks", crdt::Array{}}};
  const crdt::ValueMap inline_result{{"_kind", "field"}, {"instruction", "PAGE"}, {"fieldResultBlocks", crdt::Array{}}};
  const crdt::ValueMap numbered{{"_kind", "field"}, {"instruction", 4}, {"fieldResultBlocks", crdt::Array{}}};
  Paragraph p;
  // The deleted field takes ordinal 0 but no room in the accepted view. The "PAGE" field is then
  // at 0-1, "x" at 1-2, and the two other block fields at 2-3 and 3-4 with the ordinals 1 and 2.
  p.embed(blocks, {{"del", change("1")}}).embed(inline_result).text("x").embed(blocks).embed(numbered);
  const auto w = p.walk(walk_options());
  // The first is left out by the view yet keeps its ordinal; an instruction given as a number
  // reads as its digits.
  const std::map<std::pair<uint64_t, uint64_t>, Anchor> expected{{{0, 1}, range(2, 3)}, {{0, 2}, range(3, 4)}};
  EXPECT_EQ(w.field_result_anchors, expected);
}

TEST(InlineWalk, ControlIdsCountTheControlsAViewLeavesOut) {
  Paragraph p;
  // The deleted control takes number 0 though the view leaves it out. The second one is therefore
  // number 1 in every view, and its id does not change with the view that is exported.
  p.embed({{"_kind", "sdt"}}, {{"del", change("1")}}).text("x").embed({{"_kind", "sdt"}});
  const auto w = p.walk(walk_options());
  ASSERT_EQ(w.inlines.size(), 2u);
  const auto* control = structured::alternative_if<structured::ContentControlInline>(w.inlines[1].content);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->control.control_id, "body|P|1");
}

TEST(InlineWalk, NestedItemsGoToTheEmbedAtTheirPosition) {
  Paragraph p;
  // Both items are marked as nested, so they belong inside whatever stands at their position.
  // Position 1 is the control; position 0 is the text "a", which cannot hold anything.
  p.text("a").embed({{"_kind", "sdt"}}).package_only(1, page_break(), true).package_only(0, unsupported("w:x"), true);
  const auto w = p.walk(walk_options());
  // The one inside the control goes with it; the one at a text item has nowhere to go.
  ASSERT_EQ(w.inlines.size(), 2u);
  const auto* control = structured::alternative_if<structured::ContentControlInline>(w.inlines[1].content);
  ASSERT_NE(control, nullptr);
  ASSERT_EQ(control->inlines.size(), 1u);
  EXPECT_EQ(control->inlines[0].content, structured::InlineKind{structured::BreakInline{structured::BreakType::page}});
  // The unsupported item was dropped without a word; had it been placed, it would have raised its
  // diagnostic.
  EXPECT_TRUE(w.diagnostics.empty());
}

TEST(InlineWalk, RunningOutOfBytesMidTextKeepsWhatCameBeforeAndPlacesTheRest) {
  Paragraph p;
  // The first text covers 0-5 and the bold one 5-10, so one break lies inside the text that no
  // longer fits and the other inside one that is never reached.
  p.text("ab\tcd").text("never", {{"bold", true}}).package_only(4, page_break()).package_only(6, page_break());
  ExportOptions o = walk_options();
  o.max_bytes = 100;  // "ab" (2 + 48) and the tab (48) fit; "cd" does not
  const auto w = p.walk(o);
  EXPECT_TRUE(w.stopped);
  // Texts stop with the budget, but both breaks are still placed, in their order, after what was
  // kept.
  EXPECT_EQ(described(w.inlines), (std::vector<std::string>{"ab@a0-2", "<tab>@a2-3", "<page>@P", "<page>@P"}));
}

TEST(InlineWalk, AnEmbedWithoutAKindIsAnEmbed) {
  Paragraph p;
  // With no "_kind" entry the inline is reported under the plain name "embed", and it still takes
  // its one unit in the range.
  p.embed({});
  EXPECT_EQ(described(p.walk(walk_options()).inlines), std::vector<std::string>{"<embed>@a0-1"});
}

}  // namespace
}  // namespace qmd::structured_export::inline_walk_test

namespace qmd::structured_export::inline_walk_test {
namespace {

TEST(BlockResultField, NeedsDigitsTrimmedAsSeedingTrimsThemAndAnArrayOfBlocks) {
  // A proper array of blocks, shared by the cases below, so that only the instruction decides
  // between them.
  const crdt::Value blocks{crdt::Array{crdt::Value("body:p1")}};
  // Trimming takes Unicode spaces as well as plain blanks, but only at the ends, so "1 2" fails. A
  // text of nothing but a space is empty once trimmed and has no digits. The number 12.0 reads as
  // "12", while a boolean is no instruction. The string literal is split after \xa0 because a hex
  // escape would otherwise swallow the digits that follow.
  const struct {
    crdt::Value instruction;
    bool expected;
  } cases[] = {
      {crdt::Value(" 12 "), true},
      {crdt::Value("\xc2\xa0" "12\xe2\x80\x83"), true},  // no-break space and em space
      {crdt::Value(12.0), true},
      {crdt::Value("1 2"), false},
      {crdt::Value("PAGE"), false},
      {crdt::Value("\xc2\xa0"), false},
      {crdt::Value(true), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_block_result_field(crdt::ValueMap{{"instruction", c.instruction}, {"fieldResultBlocks", blocks}}),
              c.expected);
  }
  // Digits alone are not enough: without the list of blocks the field has an ordinary result.
  EXPECT_FALSE(is_block_result_field(crdt::ValueMap{{"instruction", crdt::Value("12")}}));
  // The same block name given as plain text and not inside an array does not count as a list of
  // blocks.
  EXPECT_FALSE(is_block_result_field(
      crdt::ValueMap{{"instruction", crdt::Value("12")}, {"fieldResultBlocks", crdt::Value("body:p1")}}));
}

}  // namespace
}  // namespace qmd::structured_export::inline_walk_test
