// The walk of built stories against the walk of the same stories written into an editing
// document: pieces made here to meet each way the document's chunks and maps differ from the
// pieces (texts joined or not, empty texts, nulls in attributes, repeated and unsorted keys,
// a pilcrow's identity entries), and the stories whose write the direct walk must leave to the
// session.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "control_listing/control_listing.hpp"
#include "control_listing/control_records_json.hpp"
#include "docx_edit/editing_doc.hpp"
#include "docx_edit/story_writes.hpp"
#include "export_session/story_writing.hpp"
#include "seeding/seeding_packages.hpp"

namespace qmd::listing::built_story_walk_test {
namespace {

using Entries = std::vector<std::pair<std::string, crdt::Value>>;

// A piece's run holds its bytes where its writer keeps them: here, for the whole test program.
crdt::BulkInsert text(std::string t, crdt::ValueMap attributes = {}) {
  // A deque, because adding at its end leaves earlier elements where they are. In a vector, growth
  // would move the strings, and a run made before would point at freed bytes. Nothing is removed,
  // so a run stays valid in whichever test uses it.
  static std::deque<std::string> held;
  return crdt::BulkInsert::run(held.emplace_back(std::move(t)), std::move(attributes));
}
// Entries stay a list of pairs and not a map, so that repeated keys and a chosen order reach the
// piece as written. The arguments change places on the way: attributes come first in
// BulkInsert::map.
crdt::BulkInsert embed(Entries entries, crdt::ValueMap attributes = {}) {
  return crdt::BulkInsert::map(std::move(attributes), std::move(entries));
}
// The kind and paraId go in first and the extra entries after them, in the order given. A case
// that needs the kind elsewhere has to use embed directly.
crdt::BulkInsert pilcrow(std::string para_id, Entries more = {}) {
  Entries entries{{"_kind", crdt::Value("pilcrow")}, {"paraId", crdt::Value(std::move(para_id))}};
  for (auto& e : more) entries.push_back(std::move(e));
  return embed(std::move(entries));
}
// The text key is left out when empty, so a tab or break carries its kind alone.
crdt::Value item(std::string kind, std::string t = {}) {
  crdt::ValueMap m;
  m.put("kind", crdt::Value(std::move(kind)));
  if (!t.empty()) m.put("text", crdt::Value(std::move(t)));
  return crdt::Value(std::move(m));
}
// A control inside another's content keeps its tag and content under "payload", while "attrs",
// which may mark it as inserted, sits beside the payload. Empty attrs are left out altogether.
crdt::Value nested_control(std::string tag, crdt::Array content, crdt::ValueMap attrs = {}) {
  crdt::ValueMap payload;
  payload.put("tag", crdt::Value(std::move(tag)));
  payload.put("content", crdt::Value(std::move(content)));
  crdt::ValueMap m;
  m.put("kind", crdt::Value("sdt"));
  m.put("payload", crdt::Value(std::move(payload)));
  if (!attrs.empty()) m.put("attrs", crdt::Value(std::move(attrs)));
  return crdt::Value(std::move(m));
}
// The outer form of a control is flat, unlike nested_control: members lie next to the kind, with
// the content last. Attributes belong to the piece and not to its entries, which is how a whole
// control is given the "ins" mark.
crdt::BulkInsert inline_control(Entries members, crdt::Array content, crdt::ValueMap attributes = {}) {
  Entries entries{{"_kind", crdt::Value("sdt")}};
  for (auto& e : members) entries.push_back(std::move(e));
  entries.emplace_back("content", crdt::Value(std::move(content)));
  return embed(std::move(entries), std::move(attributes));
}
// One row with a cell for each id. A cell holds no content, just the id of the story that does, so
// that story must be added to the list under the same id.
crdt::Value table_rows(std::vector<std::string> cells) {
  crdt::Array list;
  for (std::string& cell : cells) {
    crdt::ValueMap c;
    c.put("story", crdt::Value(std::move(cell)));
    list.emplace_back(std::move(c));
  }
  crdt::ValueMap row;
  row.put("cells", crdt::Value(std::move(list)));
  return crdt::Value(crdt::Array{crdt::Value(std::move(row))});
}

// Members other than the id and pieces keep their defaults; cases that need comments or a text
// that is not well-formed set those afterwards.
edit::FreshStory story(std::string id, std::vector<crdt::BulkInsert> pieces) {
  edit::FreshStory s;
  s.story_id = std::move(id);
  s.pieces = std::move(pieces);
  return s;
}

using Stories = std::function<std::vector<edit::FreshStory>()>;

// Every member of a walk that a listing, a link or a twin reads, as one text.
std::string walk_text(const Result<WalkResult, structured::ExportFailure>& walk) {
  // A refusal becomes text too, so two walks that fail must fail with the same message to compare
  // equal.
  if (!walk.ok()) return "refused " + walk.error().message;
  std::string out;
  for (const ControlEntry& e : walk.value().entries) {
    // The anchor is written as the index of its variant, with the paragraph id added when it is
    // one that lies in a paragraph.
    out += json::to_json_text(e.snapshot) + " story=" + e.story + " anchor=" + std::to_string(e.placement_anchor.index());
    if (const auto* in = std::get_if<InParagraph>(&e.placement_anchor)) out += " para=" + in->para_id;
    // The location key is compared by its presence alone, and the source paragraph shows "-" when
    // it has none.
    out += " source=" + e.source_paragraph_id.value_or("-") + " keyed=" + std::to_string(e.location_key.has_value()) +
           " nested=" + std::to_string(e.holds_nested) + " tracked=" + std::to_string(e.tracked) +
           " listable=" + std::to_string(e.listable) + " category=" + std::to_string(e.category) + "\n";
  }
  out += "visits=" + std::to_string(walk.value().visits) + "\n";
  // The two lists of diagnostics get different letters, so a message that moved from one list to
  // the other would break the comparison.
  for (const ListingDiagnostic& d : walk.value().listing_diagnostics) out += "L " + d.diagnostic.message + "\n";
  for (const structured::Diagnostic& d : walk.value().control_diagnostics) out += "C " + d.message + "\n";
  return out;
}

// Writes the stories into a fresh editing document and walks that, giving the text direct_walk has
// to match. The stories come from a function and not a ready list because writing consumes them,
// and the direct walk needs a set of its own.
std::string session_walk(const Stories& make) {
  session::BuiltStories built;
  for (edit::FreshStory& s : make()) {
    // The id has to be copied before the next line moves the story away.
    built.story_ids.push_back(s.story_id);
    built.stories.push_back(std::move(s));
  }
  edit::EditingDoc doc;
  auto written = session::write_seeded_stories(doc, std::move(built));
  if (!written.ok()) return "not written " + written.error();
  // Opened after the write, and the walk uses this same transaction for all its reads.
  const crdt::ReadTxn txn = doc.doc().read();
  return walk_text(list_content_controls_impl(doc, txn));
}

// Walks the pieces without a document. The stories stay in a local variable until the walk's text
// is made, and the ids are collected in the same order as the stories.
std::string direct_walk(const Stories& make) {
  const std::vector<edit::FreshStory> stories = make();
  std::vector<std::string> ids;
  for (const edit::FreshStory& s : stories) ids.push_back(s.story_id);
  // Rows given to this function must be ones the direct walk may handle. A failure here is
  // recorded, but the walk still runs, so the difference in the listings is shown as well.
  EXPECT_TRUE(walks_as_written(ids, stories));
  return walk_text(list_built_story_controls(stories, nullptr, nullptr));
}

// No expected listing is written out: the walk of the written document is the standard, so a new
// case needs only its pieces. A change that alters both walks in the same way passes unnoticed
// here.
TEST(BuiltStoryWalk, ReadsThePiecesAsTheWrittenDocumentHoldsThem) {
  // The two bold maps differ just by a null entry, to try neighbouring texts whose attributes may
  // or may not count as the same.
  const crdt::ValueMap bold{{"bold", true}};
  const crdt::ValueMap bold_and_null{{"bold", true}, {"italic", nullptr}};
  const crdt::ValueMap inserted{{"ins", crdt::Value("r1")}};
  struct Row {
    const char* name;
    Stories make;
  };
  const std::vector<Row> rows = {
      {"texts joined and apart around empty texts, a block control after text",
       [=] {
         // The empty text lies between two texts, and the first block control follows text
         // directly while the second follows a pilcrow. Both name the story body/sdt, so one story
         // is met by way of two controls. The fn:1 stories repeat the block control outside the
         // body.
         return std::vector{
             story("body", {text("a\xF0\x9F\x98\x80", bold), text(""), text("b", bold_and_null), text("c"),
                            embed({{"_kind", crdt::Value("blockSdt")}, {"story", crdt::Value("body/sdt")}}),
                            pilcrow("P1"),
                            embed({{"_kind", crdt::Value("blockSdt")}, {"story", crdt::Value("body/sdt")},
                                   {"tag", crdt::Value("block")}}),
                            pilcrow("P2")}),
             story("body/sdt", {text("in", bold), text("side", bold_and_null), pilcrow("P3")}),
             story("fn:1", {embed({{"_kind", crdt::Value("blockSdt")}, {"story", crdt::Value("fn:1/sdt")}}), pilcrow("P4")}),
             story("fn:1/sdt", {text("kept"), text("", inserted), pilcrow("P5")})};
       }},
      {"inline controls: repeated and unsorted keys, nested, tracked items and runs",
       [=] {
         // Content with each kind of item next to a nested control. The first inline control below
         // repeats its tag, "first" and then "last", with an alias between them, so both walks
         // must settle on the same one.
         crdt::Array content{item("text", "x"), item("tab"), item("break"), nested_control("n", {item("text", "y")})};
         // Here the "ins" mark is on the nested control; further down it is on the outer control
         // and on a text run as well, and P2 carries pPrIns instead.
         crdt::Array tracked{nested_control("t", {item("text", "z")}, crdt::ValueMap{{"ins", crdt::Value("r")}})};
         return std::vector{story(
             "body", {text("lead "),
                      inline_control({{"tag", crdt::Value("first")}, {"alias", crdt::Value("A")}, {"tag", crdt::Value("last")},
                                      {"lock", crdt::Value("contentLocked")}},
                                     content),
                      inline_control({{"tag", crdt::Value("t2")}}, tracked, inserted), text("tail", inserted),
                      pilcrow("P1", {{"sourceParaId", crdt::Value("0000ABCD")}}),
                      inline_control({{"tag", crdt::Value("t3")}}, {item("text", "w")}),
                      pilcrow("P2", {{"pPrIns", crdt::Value("r")}})})};
       }},
      {"a pilcrow's identity entries dropped unless of their form, its kind first or not",
       [=] {
         // sourceParaId is given twice in either order, a bad value before a good one and after
         // it. The last pilcrow is built with embed, so that its kind comes after the identity
         // entries.
         return std::vector{story(
             "body", {inline_control({{"tag", crdt::Value("a")}}, {item("text", "a")}),
                      pilcrow("P1", {{"sourceParaId", crdt::Value("not an id")}, {"sourceParaId", crdt::Value("0000ABCD")}}),
                      inline_control({{"tag", crdt::Value("b")}}, {item("text", "b")}),
                      pilcrow("P2", {{"sourceParaId", crdt::Value("0000ABCD")}, {"sourceParaId", crdt::Value("bad")}}),
                      inline_control({{"tag", crdt::Value("c")}}, {item("text", "c")}),
                      embed({{"paraId", crdt::Value("P3")}, {"sourceParaId", crdt::Value("bad")},
                             {"_kind", crdt::Value("pilcrow")}})})};
       }},
      {"tables and cells, a table after text, stories nothing reaches",
       [=] {
         // One table opens the body and the other follows the text "x". No piece in this set
         // points to hf:rId9 or fn:2, which shows how each walk treats stories that nothing links
         // to.
         return std::vector{
             story("body", {embed({{"_kind", crdt::Value("table")}, {"rows", table_rows({"body/t0/r0c0"})}}),
                            text("x"), embed({{"_kind", crdt::Value("table")}, {"rows", table_rows({"body/t1/r0c0"})}}),
                            pilcrow("P1")}),
             story("body/t0/r0c0", {inline_control({{"tag", crdt::Value("cell")}}, {item("text", "c")}), pilcrow("P2")}),
             story("body/t1/r0c0", {inline_control({{"tag", crdt::Value("late")}}, {item("text", "l")}), pilcrow("P3")}),
             story("hf:rId9", {inline_control({{"tag", crdt::Value("lost")}}, {}), pilcrow("P4")}),
             story("fn:2", {inline_control({{"tag", crdt::Value("note")}}, {item("text", "n")}), pilcrow("P5")})};
       }},
      {"no story holds anything", [] { return std::vector{story("body", {})}; }},
  };
  // The name is the one clue to which case differs, as both sides are long texts.
  for (const Row& row : rows) EXPECT_EQ(direct_walk(row.make), session_walk(row.make)) << row.name;
}

// The direct walk may stand in for the session just where writing would succeed and keep the texts
// as they are. walks_as_written has to answer false for the rest, and these rows vary one
// condition at a time against the plain story.
TEST(BuiltStoryWalk, LeavesToTheSessionTheWritesThatFailOrChangeAText) {
  // Ranges are start and end offsets in the story, with the end not included. "ab" and its pilcrow
  // make a length of 3.
  auto comment = [](uint32_t start, uint32_t end) {
    edit::story_op::AddComment c;
    c.id = "c1";
    c.ranges = {{start, end}};
    return c;
  };
  // The ids are kept apart from the stories because both are passed in and may disagree, which the
  // last two rows try.
  struct Row {
    const char* name;
    std::vector<std::string> ids;
    std::function<std::vector<edit::FreshStory>()> make;
    bool direct;
  };
  // Lambdas that capture by reference use the comment helper above, which outlives the loop that
  // calls them.
  const std::vector<Row> rows = {
      {"plain", {"body"}, [] { return std::vector{story("body", {text("ab"), pilcrow("P1")})}; }, true},
      {"a comment inside its story",
       {"body"},
       [&] {
         auto s = story("body", {text("ab"), pilcrow("P1")});
         // 0 to 3 covers the story to its very end, the largest range that still fits.
         s.comments.push_back(comment(0, 3));
         return std::vector{std::move(s)};
       },
       true},
      {"a comment past its story's end",
       {"body"},
       [&] {
         auto s = story("body", {text("ab"), pilcrow("P1")});
         // An end of 4 is one past the length of 3.
         s.comments.push_back(comment(1, 4));
         return std::vector{std::move(s)};
       },
       false},
      {"an empty comment range",
       {"body"},
       [&] {
         auto s = story("body", {text("ab"), pilcrow("P1")});
         s.comments.push_back(comment(1, 1));
         return std::vector{std::move(s)};
       },
       false},
      {"a text not well-formed",
       {"body"},
       [] {
         auto s = story("body", {text("a\xFF"), pilcrow("P1")});
         // The flag is set by hand next to the stray byte, since the story helper does not work it
         // out from the text.
         s.well_formed = false;
         return std::vector{std::move(s)};
       },
       false},
      {"a text control carrying an authored value",
       {"body"},
       [] {
         // The control has a "value" entry and no content; this pair is enough for the answer to
         // be false.
         return std::vector{story("body", {inline_control({{"value", crdt::Value("old")}}, {}), pilcrow("P1")})};
       },
       false},
      {"a story id twice", {"body", "body"}, [] { return std::vector{story("body", {}), story("body", {})}; }, false},
      {"ids not the stories'", {"body", "fn:1"}, [] { return std::vector{story("body", {}), story("fn:2", {})}; }, false},
  };
  for (const Row& row : rows) EXPECT_EQ(walks_as_written(row.ids, row.make()), row.direct) << row.name;
}

}  // namespace
}  // namespace qmd::listing::built_story_walk_test
