// A seeded story as the operations that write it, and the font families it names.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/utf16.hpp"
#include "docx_edit/story_writes.hpp"
#include "docx_edit/value_conversion.hpp"
#include "json/value_writer.hpp"
#include "seeding/story_insertions.hpp"
#include "json_values.hpp"

namespace qmd::seeding::story_insertions_test {
namespace {

using testing::parsed;

SeededSegment text(std::string t, const char* attributes = "{}") {
  SeededSegment s;
  s.content = std::move(t);
  s.attributes = parsed(attributes).as_object();
  return s;
}

SeededSegment embed(std::string kind, const char* payload = "{}", const char* attributes = "{}") {
  SeededSegment s;
  s.content = SeededEmbed{std::move(kind), parsed(payload).as_object()};
  s.attributes = parsed(attributes).as_object();
  return s;
}

std::string map_text(const crdt::ValueMap& m) { return json::value_to_text(edit::crdt_value_to_json(crdt::Value(m))); }

// One line per op: "remove 0+1", "text 'ab'@0 {...}", "embed kind@1 {payload} {attributes}",
// "comment id [0,2)".
std::vector<std::string> describe(const std::vector<edit::StoryOp>& ops) {
  std::vector<std::string> out;
  for (const edit::StoryOp& op : ops) {
    if (const auto* d = std::get_if<edit::story_op::Delete>(&op)) {
      out.push_back("remove " + std::to_string(d->index) + "+" + std::to_string(d->length));
    } else if (const auto* t = std::get_if<edit::story_op::InsertText>(&op)) {
      out.push_back("text '" + t->text + "'@" + std::to_string(t->index) + " " + map_text(t->attributes));
    } else if (const auto* e = std::get_if<edit::story_op::InsertEmbed>(&op)) {
      crdt::ValueMap payload;
      for (const auto& [k, v] : e->payload) payload.put(k, v);
      out.push_back("embed " + e->kind + "@" + std::to_string(e->index) + " " + map_text(payload) + " " +
                    map_text(e->attributes));
    } else {
      const auto& c = std::get<edit::story_op::AddComment>(op);
      std::string line = "comment " + c.id;
      for (const auto& [start, end] : c.ranges) line += " [" + std::to_string(start) + "," + std::to_string(end) + ")";
      EXPECT_TRUE(c.author.empty() && c.date.empty() && c.body.is_null());
      out.push_back(line);
    }
  }
  return out;
}

std::vector<std::string> ops_of(std::vector<SeededSegment> segments, std::vector<RangeGroup> groups = {}) {
  SeededStory story;
  story.story_id = "body";
  story.segments = std::move(segments);
  story.range_groups = std::move(groups);
  auto built = build_story_insertions(std::move(story));
  EXPECT_TRUE(built.ok());
  if (!built.ok()) return {built.error()};
  EXPECT_EQ(built->story_id, "body");
  return describe(built->ops);
}

using Lines = std::vector<std::string>;

// Segments of a new kind beside the plain segments that must build what they build.
struct SegmentsBesideCopies {
  const char* name;
  std::vector<SeededSegment> segments;
  std::vector<SeededSegment> copies;
};

TEST(StoryInsertions, RunsMergeByAttributesAndEmbedsBreakThem) {
  const char* bold = R"({"bold":true})";
  struct Case {
    const char* name;
    std::vector<SeededSegment> segments;
    Lines expected;
  } cases[] = {
      {"no segments", {}, {"remove 0+1"}},
      {"equal attributes merge", {text("ab", bold), text("cd", bold)}, {"remove 0+1", R"(text 'abcd'@0 {"bold":true})"}},
      {"different attributes split",
       {text("ab", bold), text("cd")},
       {"remove 0+1", R"(text 'ab'@0 {"bold":true})", "text 'cd'@2 {}"}},
      {"an embed breaks a run",
       {text("a", bold), embed("pilcrow", R"({"paraId":"P1"})", R"({"pStyle":"Normal"})"), text("b", bold)},
       {"remove 0+1", R"(text 'a'@0 {"bold":true})", R"(embed pilcrow@1 {"paraId":"P1"} {"pStyle":"Normal"})",
        R"(text 'b'@2 {"bold":true})"}},
      {"astral characters count two units",
       {text("a\xF0\x9F\x98\x80"), embed("pilcrow")},
       {"remove 0+1", "text 'a\xF0\x9F\x98\x80'@0 {}", "embed pilcrow@3 {} {}"}},
      {"an empty segment adds nothing", {text(""), text("", bold)}, {"remove 0+1"}},
      // The empty segment flushes the run, and the next text starts a run of its own without
      // comparing with the attributes the empty one left behind.
      {"an empty segment of other attributes flushes",
       {text("ab", bold), text(""), text("cd", bold)},
       {"remove 0+1", R"(text 'ab'@0 {"bold":true})", R"(text 'cd'@2 {"bold":true})"}},
  };
  for (Case& c : cases) EXPECT_EQ(ops_of(std::move(c.segments)), c.expected) << c.name;
}

// A fresh story's runs and embeds share the attribute maps they carry; read back as operations
// (the road of a story whose text is not well-formed) it is the story's operations, each with
// its own copy.
TEST(StoryInsertions, AFreshStoryReadsAsTheStoryOperations) {
  const char* bold = R"({"bold":true})";
  auto segments = [&] {
    std::vector<SeededSegment> out;
    out.push_back(text("a", bold));
    out.push_back(embed("pilcrow", R"({"paraId":"P1"})"));
    out.push_back(text("b\xFF", bold));
    out.push_back(text("c"));
    out.push_back(embed("pilcrow", R"({"paraId":"P2"})", bold));
    out.push_back(text("d", bold));
    out.push_back(embed("pilcrow", R"({"paraId":"P3"})"));
    return out;
  };
  const std::vector<RangeGroup> groups = {{"5", {{0, 2}}}};
  SeededStory story;
  story.story_id = "body";
  story.segments = segments();
  story.range_groups = groups;
  auto fresh = build_fresh_story(std::move(story));
  ASSERT_TRUE(fresh.ok());
  EXPECT_FALSE(fresh->story.well_formed);
  ASSERT_EQ(fresh->story.pieces.size(), 7u);
  // One map for the three bold pieces, one for the plain ones.
  EXPECT_EQ(fresh->story.shared_attributes.size(), 2u);
  EXPECT_EQ(fresh->story.pieces[0].shared_attributes, fresh->story.pieces[2].shared_attributes);
  EXPECT_EQ(fresh->story.pieces[0].shared_attributes, fresh->story.pieces[4].shared_attributes);
  EXPECT_EQ(describe(edit::fresh_story_operations(std::move(fresh->story))), ops_of(segments(), groups));
}

// Segments measured when seeded make runs of the units and well-formedness the joined text's own
// measure gives; a text not measured (malformed or not), in any place of a run, has the run
// measured whole.
TEST(StoryInsertions, MeasuredSegmentsMakeTheRunsTheirTextsMeasureAs) {
  const auto measured = [](std::string t) {
    SeededSegment s = text(t);
    const Utf16Measure m = measure_utf16(t);
    s.length = saturating_units(m.units);
    s.measured = m.well_formed;
    return s;
  };
  const auto unmeasured = [](std::string t) {
    SeededSegment s = text(t);
    s.length = saturating_units(utf16_length(t));
    return s;
  };
  const std::vector<std::pair<const char*, std::vector<SeededSegment>>> cases = {
      {"measured alone", {measured("caf\xC3\xA9 \xF0\x9F\x98\x80"), measured("\t")}},
      {"a character split across segments", {measured("ab"), unmeasured("\xC3"), unmeasured("\xA9")}},
      {"malformed first", {unmeasured("\xF0\x9F"), measured("x"), measured("y")}},
      {"malformed last", {measured("x"), unmeasured("\xFF")}},
      {"an empty text first", {unmeasured(""), measured("\xF0\x9F\x98\x80")}},
  };
  for (const auto& [name, segments] : cases) {
    std::string joined;
    for (const SeededSegment& s : segments) joined += s.text();
    SeededStory story;
    story.story_id = "body";
    story.segments = segments;
    auto fresh = build_fresh_story(std::move(story));
    ASSERT_TRUE(fresh.ok()) << name;
    ASSERT_EQ(fresh->story.pieces.size(), 1u) << name;
    const Utf16Measure whole = measure_utf16(joined);
    EXPECT_EQ(fresh->story.pieces[0].text_in_use(), joined) << name;
    EXPECT_EQ(fresh->story.well_formed, whole.well_formed) << name;
    EXPECT_EQ(fresh->story.pieces[0].units, whole.well_formed ? whole.units : 0u) << name;
  }
}

// Texts borrowed from where the model holds them build the pieces their own copies build, each
// run's text in the story's held blocks: alone, joined to owned texts either side, across blocks
// that fill and past the largest block; a copy of the story keeps the texts once it is gone.
TEST(StoryInsertions, BorrowedTextsBuildWhatTheirOwnCopiesBuild) {
  const char* bold = R"({"bold":true})";
  const std::string held_texts[] = {"borrowed", std::string(100, 'x'), std::string(70000, 'y'), "caf\xC3\xA9"};
  const auto borrowed = [](const std::string& t, const char* attributes = "{}") {
    SeededSegment s = text("", attributes);
    s.borrowed_text = t;
    return s;
  };
  using Case = SegmentsBesideCopies;
  std::vector<Case> cases;
  cases.push_back({"alone, around an embed",
                   {borrowed(held_texts[0]), embed("pilcrow"), borrowed(held_texts[3], bold)},
                   {text(held_texts[0]), embed("pilcrow"), text(held_texts[3], bold)}});
  cases.push_back({"joined to owned texts",
                   {text("a"), borrowed(held_texts[0]), text("b"), borrowed(held_texts[3]), embed("pilcrow")},
                   {text("a"), text(held_texts[0]), text("b"), text(held_texts[3]), embed("pilcrow")}});
  cases.push_back({"two borrowed joined", {borrowed(held_texts[0]), borrowed(held_texts[1])},
                   {text(held_texts[0]), text(held_texts[1])}});
  Case many{"across blocks and past the largest", {}, {}};
  for (int i = 0; i < 300; ++i) {
    const std::string& t = held_texts[i % 2 == 0 ? 1 : (i % 50 == 1 ? 2 : 0)];
    many.segments.push_back(borrowed(t, i % 3 == 0 ? bold : "{}"));
    many.copies.push_back(text(t, i % 3 == 0 ? bold : "{}"));
  }
  cases.push_back(std::move(many));
  for (Case& c : cases) {
    SeededStory story;
    story.story_id = "body";
    story.segments = std::move(c.segments);
    std::optional<edit::FreshStory> copy;
    {
      auto fresh = build_fresh_story(std::move(story));
      ASSERT_TRUE(fresh.ok()) << c.name;
      copy = fresh->story;
    }
    EXPECT_EQ(describe(edit::fresh_story_operations(std::move(*copy))), ops_of(std::move(c.copies))) << c.name;
  }
}

// A table's payload converts as its JSON does, whether its records repeat within the table and
// across the story's tables or not: cells of one attribute set, one differing only in a zero's
// sign and one in a string, a row's and a table's records met again, rows and cells that are no
// records, and the families named inside a repeated record.
TEST(StoryInsertions, TablePayloadsConvertAsTheirJsonDoes) {
  const char* cell = R"({"story":"c","tcPr":{"width":{"type":"dxa","value":0.0},"fontFamily":"Cell Font"}})";
  const char* signed_cell = R"({"story":"d","tcPr":{"width":{"type":"dxa","value":-0.0},"fontFamily":"Cell Font"}})";
  const char* other_cell = R"({"story":"e","tcPr":{"width":{"type":"pct","value":0.0}}})";
  const std::string row = std::string(R"({"cells":[)") + cell + "," + signed_cell + "," + other_cell + "," + cell +
                          R"(],"trPr":{"h":1}})";
  const std::string payload = R"({"blockId":"b","grid":[1,2],"rows":[)" + row + "," + row +
                              R"(,7,{"cells":5}],"tblPr":{"borders":{"top":{"sz":4}}}})";
  const auto segments = [&](const char* kind) {
    std::vector<SeededSegment> out;
    for (int t = 0; t < 2; ++t) {
      out.push_back(embed(kind, payload.c_str()));
      out.push_back(embed("pilcrow"));
    }
    return out;
  };
  Lines expected = ops_of(segments("plain"));
  for (std::string& line : expected) {
    if (line.starts_with("embed plain")) line.replace(0, 11, "embed table");
  }
  EXPECT_EQ(ops_of(segments("table")), expected);
  SeededStory story;
  story.segments = segments("table");
  auto built = build_fresh_story(std::move(story));
  ASSERT_TRUE(built.ok());
  EXPECT_EQ(built->fonts, (FontNames{"Cell Font"}));
  // The texts print both zeros alike: each cell's zero keeps its own sign, in either table.
  for (const size_t piece : {size_t{0}, size_t{2}}) {
    const crdt::Value* rows = nullptr;
    built->story.pieces[piece].for_each_entry([&](std::string_view key, const crdt::Value& value) {
      if (key == "rows") rows = &value;
    });
    ASSERT_NE(rows, nullptr);
    const crdt::Array& cells = rows->as_array()[1].as_map().find("cells")->as_array();
    for (size_t c = 0; c < 4; ++c) {
      const crdt::Value* zero = cells[c].as_map().find("tcPr")->as_map().find("width")->as_map().find("value");
      ASSERT_TRUE(zero != nullptr && zero->is_number());
      EXPECT_EQ(std::signbit(zero->as_number()), c == 1) << piece << " " << c;
    }
  }
}

TEST(StoryInsertions, CommentAnchorsComeLastInGroupOrder) {
  EXPECT_EQ(ops_of({}, {{"0", {{0, 1}}}}), (Lines{"remove 0+1", "comment 0 [0,1)"}));
  EXPECT_EQ(ops_of({text("abc"), embed("pilcrow")}, {{"7", {{0, 1}, {2, 4}}}, {"3", {{1, 2}}}}),
            (Lines{"remove 0+1", "text 'abc'@0 {}", "embed pilcrow@3 {} {}", "comment 7 [0,1) [2,4)", "comment 3 [1,2)"}));
}

TEST(StoryInsertions, IntegersBeyondTheDocumentRangeFailTheWholeStory) {
  const char* too_big = R"({"n":18446744073709551615})";
  for (auto segments : {std::vector<SeededSegment>{text("a"), text("b", too_big)},
                        std::vector<SeededSegment>{embed("x", too_big)}, std::vector<SeededSegment>{embed("x", "{}", too_big)}}) {
    SeededStory story;
    story.segments = std::move(segments);
    auto built = build_story_insertions(std::move(story));
    ASSERT_FALSE(built.ok());
    EXPECT_NE(built.error().find("18446744073709551615"), std::string::npos) << built.error();
  }

  SeededStory story;
  story.segments = {text("a", R"({"big":9007199254740993,"safe":9007199254740991})")};
  auto built = build_story_insertions(std::move(story));
  ASSERT_TRUE(built.ok());
  const auto& run = std::get<edit::story_op::InsertText>(built->ops.at(1));
  ASSERT_TRUE(run.attributes.find("big")->is_integer());
  EXPECT_EQ(run.attributes.find("big")->as_integer(), 9007199254740993);
  ASSERT_TRUE(run.attributes.find("safe")->is_number());
  EXPECT_EQ(run.attributes.find("safe")->as_number(), 9007199254740991.0);
}

// Text segments carrying a look's shared attributes build what the same segments carrying
// copies of them build: runs merge across two looks of equal attributes and across a shared and
// an own copy, a failing conversion fails the story with the same message, and the fonts match.
TEST(StoryInsertions, SharedAttributesBuildWhatTheirCopiesBuild) {
  const char* bold = R"({"bold":true,"fontFamily":"Georgia"})";
  const char* too_big = R"({"n":18446744073709551615})";
  const auto bold_a = attribute_shape(parsed(bold).as_object());
  const auto bold_b = attribute_shape(parsed(bold).as_object());
  const auto plain = attribute_shape({});
  const auto big = attribute_shape(parsed(too_big).as_object());
  ASSERT_EQ(big->map, nullptr);
  const auto shared = [](std::string t, const std::shared_ptr<const AttributeShape>& shape) {
    SeededSegment s;
    s.content = std::move(t);
    s.shared_attributes = shape;
    return s;
  };
  // Each list beside the same segments, each carrying a copy of its attributes.
  using Case = SegmentsBesideCopies;
  std::vector<Case> cases;
  cases.push_back({"one look", {shared("a", bold_a), shared("b", bold_a)}, {text("a", bold), text("b", bold)}});
  cases.push_back({"two looks alike", {shared("a", bold_a), shared("b", bold_b)}, {text("a", bold), text("b", bold)}});
  cases.push_back({"a shared beside an own copy",
                   {text("a", bold), shared("b", bold_a), text("c", bold), shared("", plain), shared("d", plain)},
                   {text("a", bold), text("b", bold), text("c", bold), text(""), text("d")}});
  cases.push_back({"looks apart, around an embed",
                   {shared("a", plain), shared("b", bold_a), embed("pilcrow"), shared("c", bold_a)},
                   {text("a"), text("b", bold), embed("pilcrow"), text("c", bold)}});
  cases.push_back({"a look that does not convert", {shared("a", plain), shared("b", big)}, {text("a"), text("b", too_big)}});
  for (Case& c : cases) {
    const auto build = [](std::vector<SeededSegment> segments) {
      SeededStory story;
      story.segments = std::move(segments);
      return build_story_insertions(std::move(story));
    };
    auto expected = build(std::move(c.copies));
    auto built = build(std::move(c.segments));
    ASSERT_EQ(built.ok(), expected.ok()) << c.name;
    if (!expected.ok()) {
      EXPECT_EQ(built.error(), expected.error()) << c.name;
      continue;
    }
    EXPECT_EQ(describe(built->ops), describe(expected->ops)) << c.name;
    EXPECT_EQ(built->fonts, expected->fonts) << c.name;
  }
}

TEST(StoryInsertions, ReadyPilcrowsNameTheFamiliesOfEveryLookOfTheirRuns) {
  const auto first = run_record_shape(parsed(R"({"fontFamily":"First Font","text":""})").as_object());
  const auto second = run_record_shape(parsed(R"({"fontFamily":{"ascii":"Second Font"},"text":""})").as_object());
  const auto plain = run_record_shape(parsed(R"({"text":""})").as_object());
  const auto shape = pilcrow_shape(json::Object{});
  ASSERT_NE(shape, nullptr);
  struct Case {
    std::vector<std::shared_ptr<const RunRecordShape>> runs;
    FontNames fonts;
  };
  const Case cases[] = {
      {{first, second, plain, first}, {"First Font", "Second Font"}},
      {{plain, second, second}, {"Second Font"}},
      {{first}, {"First Font"}},
      {{plain}, {}},
  };
  for (const Case& c : cases) {
    auto ready = std::make_shared<ReadyPilcrow>();
    ready->shape = shape;
    ready->para_id = "p";
    for (const auto& look : c.runs) ready->add_run(look);
    SeededStory story;
    story.story_id = "body";
    SeededSegment& pilcrow = story.segments.emplace_back();
    pilcrow.content = SeededEmbed{"pilcrow", {}, ready};
    pilcrow.length = 1;
    auto built = build_fresh_story(std::move(story));
    ASSERT_TRUE(built.ok());
    EXPECT_EQ(built->fonts, c.fonts) << c.runs.size();
  }
}

TEST(StoryInsertions, FontsComeTrimmedFromAttributesAndNestedPayloads) {
  SeededStory story;
  story.segments = {
      text("a", R"({"fontFamily":{"ascii":" Georgia ","hAnsi":"Georgia","eastAsia":"","cs":5}})"),
      text("b", R"({"fontFamily":"   ","FontFamily":"Upper","other":{"fontFamily":"Deep"}})"),
      embed("list", R"({"level":{"markerFontFamily":"Symbol","items":[{"listMarkerFontFamily":"\u00a0Wingdings"}]}})"),
      embed("x", R"({"fontFamily":["Array"],"name":"fontFamily"})", R"({"markerFontFamily":{"cs":"Mangal"}})"),
  };
  auto built = build_story_insertions(std::move(story));
  ASSERT_TRUE(built.ok());
  EXPECT_EQ(built->fonts, (FontNames{"Deep", "Georgia", "Mangal", "Symbol", "Wingdings"}));
}

TEST(StoryInsertions, ValueFontsSeeEveryEntryOnce) {
  FontNames fonts;
  collect_value_fonts(parsed(R"([{"fontFamily":{"ascii":"A","hAnsi":"B"}},[[{"x":{"markerFontFamily":"C"}}]],"fontFamily"])"),
                      fonts);
  EXPECT_EQ(fonts, (FontNames{"A", "B", "C"}));
  collect_entry_fonts("listMarkerFontFamily", parsed(R"("  D ")"), fonts);
  collect_entry_fonts("fontfamily", parsed(R"("E")"), fonts);
  EXPECT_EQ(fonts, (FontNames{"A", "B", "C", "D"}));
  // A family named by neighbouring slots and again after another.
  collect_entry_fonts("fontFamily", parsed(R"({"ascii":"F","hAnsi":"F","eastAsia":"G","cs":"F"})"), fonts);
  collect_entry_fonts("fontFamily", parsed(R"({"ascii":"H","hAnsi":" H","cs":"I"})"), fonts);
  EXPECT_EQ(fonts, (FontNames{"A", "B", "C", "D", "F", "G", "H", "I"}));
}

// Shallow values are walked one way and deep ones another: a family named at each level of a
// value 40 deep, objects and arrays alternating, is found at every level, the deepest included.
TEST(StoryInsertions, ValueFontsAreFoundAtEveryDepth) {
  std::string text = R"({"fontFamily":"F40"})";
  for (int level = 39; level >= 0; --level) {
    const std::string name = "F" + std::to_string(level);
    text = level % 2 == 0 ? R"({"fontFamily":")" + name + R"(","inner":)" + text + "}"
                          : R"([{"markerFontFamily":")" + name + R"("},)" + text + "]";
  }
  FontNames fonts;
  collect_value_fonts(parsed(text), fonts);
  EXPECT_EQ(fonts.size(), 41u);
  for (int level = 0; level <= 40; ++level) EXPECT_TRUE(fonts.contains("F" + std::to_string(level))) << level;

  // An embed's payload names its families as it converts, by both of its walks; the fresh story
  // and the operations find the same ones.
  const std::string payload = R"({"listMarkerFontFamily":"Top","deep":)" + text + "}";
  for (bool fresh : {false, true}) {
    SeededStory story;
    story.segments = {embed("x", payload.c_str())};
    FontNames found;
    if (fresh) {
      auto built = build_fresh_story(std::move(story));
      ASSERT_TRUE(built.ok());
      found = built->fonts;
    } else {
      auto built = build_story_insertions(std::move(story));
      ASSERT_TRUE(built.ok());
      found = built->fonts;
    }
    EXPECT_EQ(found.size(), 42u) << fresh;
    EXPECT_TRUE(found.contains("Top")) << fresh;
    for (int level = 0; level <= 40; ++level) EXPECT_TRUE(found.contains("F" + std::to_string(level))) << level;
  }
}

}  // namespace
}  // namespace qmd::seeding::story_insertions_test

namespace qmd::seeding::story_insertions_test {
namespace {

// A control's payload made ready builds what its JSON payload builds on both sinks: the same
// entries (the operation's without "_kind", the piece's led by it) and the families of its looks
// and members; beside it, a control's JSON payload whose member does not convert still fails
// the story with that member's message.
TEST(StoryInsertions, ReadyControlsBuildWhatTheirPayloadsBuild) {
  const char* georgia = R"({"fontFamily":{"ascii":"Georgia","hAnsi":"Georgia"}})";
  const auto ready_segment = [&] {
    auto ready = std::make_shared<ReadyControl>();
    ready->kind_first = true;
    ready->entries.emplace_back("_kind", crdt::Value("sdt"));
    crdt::ValueMap text_entry;
    text_entry.put("attrs", crdt::Value(*attribute_shape(parsed(georgia).as_object())->map));
    text_entry.put("kind", crdt::Value("text"));
    text_entry.put("text", crdt::Value("v"));
    ready->entries.emplace_back("content", crdt::Value(crdt::Array{crdt::Value(std::move(text_entry))}));
    ready->entries.emplace_back("tag", crdt::Value("t"));
    ready->looks.note(attribute_shape({}));
    ready->looks.note(attribute_shape(parsed(georgia).as_object()));
    SeededSegment s = embed("sdt");
    std::get<SeededEmbed>(s.content).ready_table = std::move(ready);
    s.length = 2;
    return s;
  };
  const std::string payload = std::string(R"({"content":[{"attrs":)") + georgia + R"(,"kind":"text","text":"v"}],"tag":"t"})";

  SeededStory ready_story;
  ready_story.segments.push_back(ready_segment());
  SeededStory json_story;
  json_story.segments.push_back(embed("sdt", payload.c_str()));
  auto ready_ops = build_story_insertions(ready_story);
  auto json_ops = build_story_insertions(json_story);
  ASSERT_TRUE(ready_ops.ok());
  ASSERT_TRUE(json_ops.ok());
  EXPECT_EQ(describe(ready_ops->ops), describe(json_ops->ops));
  EXPECT_EQ(ready_ops->fonts, json_ops->fonts);
  EXPECT_TRUE(ready_ops->fonts.contains("Georgia"));

  ready_story.segments.clear();
  ready_story.segments.push_back(ready_segment());
  json_story.segments.clear();
  json_story.segments.push_back(embed("sdt", payload.c_str()));
  auto ready_piece = build_fresh_story(std::move(ready_story));
  auto json_piece = build_fresh_story(std::move(json_story));
  ASSERT_TRUE(ready_piece.ok());
  ASSERT_TRUE(json_piece.ok());
  ASSERT_EQ(ready_piece->story.pieces.size(), json_piece->story.pieces.size());
  const auto entries = [](const crdt::BulkInsert& piece) {
    std::vector<std::pair<std::string, crdt::Value>> out;
    piece.for_each_entry([&](std::string_view key, const crdt::Value& value) { out.emplace_back(key, value); });
    return out;
  };
  EXPECT_EQ(entries(ready_piece->story.pieces.front()), entries(json_piece->story.pieces.front()));
  EXPECT_EQ(ready_piece->fonts, json_piece->fonts);

  SeededStory failing;
  failing.segments.push_back(ready_segment());
  failing.segments.push_back(embed("sdt", R"({"id":18446744073709551615})"));
  auto failed = build_fresh_story(std::move(failing));
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().find("18446744073709551615"), std::string::npos) << failed.error();
}

}  // namespace
}  // namespace qmd::seeding::story_insertions_test
