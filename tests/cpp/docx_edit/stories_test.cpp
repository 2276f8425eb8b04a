#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <deque>

#include "docx_edit/embed_records.hpp"
#include "docx_edit/story_content.hpp"
#include "json/content.hpp"
#include "fixture.hpp"
#include "support/crdt_state.hpp"

namespace qmd::edit::stories_test {
namespace {

using namespace testing;
using crdt::Value;
using crdt::ValueMap;

TEST(Stories, CreatingStoriesGivesEachOneEmptyParagraph) {
  EditingDoc doc;
  must(create_stories(doc, std::vector<std::string>{}));
  EXPECT_EQ(doc.revision(), 0u);

  must(create_stories(doc, std::vector<std::string>{"body", "hf:1"}));
  EXPECT_EQ(spelled_story(doc, "body"), "[{_kind=pilcrow,alignment=left,pStyle=Normal,paraId=1:0}]");
  EXPECT_EQ(spelled_story(doc, "hf:1"), "[{_kind=pilcrow,alignment=left,pStyle=Normal,paraId=1:1}]");

  const crdt::ReadTxn txn = doc.doc().read();
  auto body = story_text(txn, "body");
  ASSERT_TRUE(body.ok());
  auto content = read_story_content(doc, "body", body.value(), txn);
  ASSERT_EQ(content->segments.size(), 1u);
  const StorySegment& s = content->segments[0];
  EXPECT_EQ(s.kind, StorySegment::Kind::pilcrow);
  EXPECT_EQ(s.offset, 0u);
  EXPECT_EQ(s.length, 1u);
  EXPECT_TRUE(s.attributes->empty());  // the null "ins" and "del" are not stored
  ASSERT_TRUE(s.map);
  EXPECT_EQ(s.map->get(txn, "paraId")->value()->as_string(), "1:0");
}

TEST(Stories, ARepeatedIdFailsOnItsSecondOccurrence) {
  EditingDoc doc;
  auto r = create_stories(doc, std::vector<std::string>{"a", "comment:1", "a", "b"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(story_edit_error_display(r.error()), "story a already exists");
  // The stories before it stay, each with its pilcrow; the refused id still used a local id.
  EXPECT_EQ(spelled_story(doc, "a"), "[{_kind=pilcrow,alignment=left,pStyle=Normal,paraId=1:0}]");
  EXPECT_EQ(spelled_story(doc, "comment:1"), "[{_kind=pilcrow,alignment=left,pStyle=Normal,paraId=1:1}]");
  EXPECT_EQ(spelled_story(doc, "b"), "<story b was not found>");
  EXPECT_EQ(doc.next_local_id(), "1:3");
}

TEST(Stories, SegmentsCountUtf16UnitsAndSplitAtAttributeChanges) {
  auto doc = doc_with({"body"});
  must(write(*doc, "body",
             {story_op::InsertText{"a\xF0\x9F\x98\x80" "b", {}, 0}, story_op::InsertText{"c", {{"bold", true}}, 4},
              story_op::InsertEmbed{"image", {{"rId", Value("r1")}}, {}, 5}}));
  const crdt::ReadTxn txn = doc->doc().read();
  auto content = read_story_content(*doc, "body", story_text(txn, "body").value(), txn);
  ASSERT_EQ(content->segments.size(), 4u);
  const auto& s = content->segments;
  EXPECT_EQ(s[0].text, "a\xF0\x9F\x98\x80" "b");
  EXPECT_EQ(s[0].offset, 0u);
  EXPECT_EQ(s[0].length, 4u);
  EXPECT_EQ(s[1].text, "c");
  EXPECT_EQ(spelled(*s[1].attributes), "{bold=true}");
  EXPECT_EQ(s[2].kind, StorySegment::Kind::embed);
  EXPECT_EQ(s[2].offset, 5u);
  EXPECT_EQ(s[3].kind, StorySegment::Kind::pilcrow);
  EXPECT_EQ(s[3].offset, 6u);
  EXPECT_EQ(s[3].length, 1u);
}

TEST(Stories, TheContentCacheHoldsUntilACommittedChange) {
  auto doc = doc_with({"body", "gone"});
  auto read = [&](std::string_view id) {
    const crdt::ReadTxn txn = doc->doc().read();
    return read_story_content(*doc, id, story_text(txn, id).value(), txn);
  };
  auto first = read("body");
  EXPECT_EQ(read("body"), first);
  (void)read("gone");
  { auto unchanged = doc->doc().write(doc->local_origin()); }
  EXPECT_EQ(read("body"), first);

  {
    auto txn = doc->doc().write(doc->local_origin());
    ASSERT_TRUE(txn->root_map("stories")->remove(txn.value(), "gone").ok());
  }
  auto rebuilt = read("body");
  EXPECT_NE(rebuilt, first);
  EXPECT_EQ(rebuilt->segments.size(), first->segments.size());
  EXPECT_EQ(read("body"), rebuilt);
}

TEST(Stories, AReadForOneReaderSharesAKeptReadAndKeepsNoneOfItsOwn) {
  auto doc = doc_with({"body", "hf:1"});
  must(write(*doc, "body", {story_op::InsertText{"abc", {}, 0}}));
  const auto once = [&](std::string_view id) {
    const crdt::ReadTxn txn = doc->doc().read();
    return read_story_content_once(*doc, id, story_text(txn, id).value(), txn);
  };
  const auto kept = [&](std::string_view id) {
    const crdt::ReadTxn txn = doc->doc().read();
    return read_story_content(*doc, id, story_text(txn, id).value(), txn);
  };
  // Nothing kept yet: a read of its own, the same segments, and a later read keeps another.
  OnceRead own = once("body");
  ASSERT_NE(own.own, nullptr);
  EXPECT_EQ(own.own, own.content.get());
  ASSERT_EQ(own.content->segments.size(), 2u);
  EXPECT_EQ(own.content->segments[0].text, "abc");
  own.own->segments[0].text = {};  // its reader thins it; no other read sees that
  const auto first = kept("body");
  EXPECT_NE(first, own.content);
  EXPECT_EQ(first->segments[0].text, "abc");
  // A kept read of the same revision is handed out shared, never to be thinned.
  OnceRead shared = once("body");
  EXPECT_EQ(shared.own, nullptr);
  EXPECT_EQ(shared.content, first);
  // A committed change makes the kept read stale: the next reader has its own again.
  must(write(*doc, "hf:1", {story_op::InsertText{"x", {}, 0}}));
  OnceRead after = once("body");
  EXPECT_NE(after.own, nullptr);
  EXPECT_NE(after.content, first);
}

// The texts of a story's segments, as one reader or another reads them.
std::vector<std::string> segment_texts(const StoryContent& content) {
  std::vector<std::string> out;
  for (const StorySegment& s : content.segments) out.emplace_back(s.text);
  return out;
}

TEST(Stories, AReadShowsTheStoredTextOrHoldsWhatItHadToGatherOrMend) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, std::string>> inserts;  // (unit, UTF-8) at the story's start on
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"one stretch", {{0, "abc"}}, {"abc", ""}},
      // "b" is stored after "c": the one run lies in two places.
      {"pieces apart", {{0, "ac"}, {1, "b"}}, {"abc", ""}},
      // A pair split by an edit leaves two halves, each read as U+FFFD.
      {"halves", {{0, "a\xF0\x9F\x98\x80" "b"}, {2, "x"}}, {"a\xEF\xBF\xBDx\xEF\xBF\xBD" "b", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = doc_with({"body"});
    for (const auto& [at, utf8] : c.inserts) {
      auto txn = doc->doc().write(doc->local_origin());
      ASSERT_TRUE(txn.ok());
      crdt::Text body = story_text(txn.value(), "body").value();
      ASSERT_TRUE(body.insert(txn.value(), at, utf8).ok());
    }
    std::shared_ptr<const StoryContent> kept;
    {
      const crdt::ReadTxn txn = doc->doc().read();
      const crdt::Text body = story_text(txn, "body").value();
      OnceRead own = read_story_content_once(*doc, "body", body, txn);
      ASSERT_NE(own.own, nullptr);
      EXPECT_EQ(segment_texts(*own.content), c.texts);
      kept = read_story_content(*doc, "body", body, txn);
      EXPECT_EQ(segment_texts(*kept), c.texts);
    }
    // A kept read holds its texts itself: writes that move the store's bytes leave it whole.
    must(write(*doc, "body", {story_op::InsertText{std::string(4096, 'z'), {}, 0}}));
    EXPECT_EQ(segment_texts(*kept), c.texts);
  }
}

// A record of the given entries, kept alive with it.
struct Record {
  ValueMap entries;
  EmbedRecord view() const { return embed_record_of(entries); }
};

TEST(EmbedRecords, TextControlsAndTheirTypes) {
  const std::string plain_text_properties = R"({"sdtType":"plainText","tag":"t"})";
  struct Case {
    Record record;
    std::string type;
    bool text_control_with_value;
  };
  const Case cases[] = {
      {{{{"_kind", Value("sdt")}, {"value", Value("v")}}}, "richText", true},
      {{{{"_kind", Value("sdt")}, {"value", Value("v")}, {"sdtType", Value("date")}}}, "date", false},
      {{{{"_kind", Value("sdt")}, {"value", Value(nullptr)}}}, "richText", false},
      {{{{"_kind", Value("sdt")}, {"value", Value(crdt::Undefined{})}}}, "richText", false},
      {{{{"_kind", Value("sdt")}}}, "richText", false},
      {{{{"_kind", Value("image")}, {"value", Value("v")}}}, "richText", false},
      // The properties text decides for an inline control only.
      {{{{"_kind", Value("sdt")}, {"value", Value(1.0)}, {"sdtType", Value("date")},
         {"propertiesJson", Value(plain_text_properties)}}},
       "plainText",
       true},
      {{{{"_kind", Value("blockSdt")}, {"value", Value("v")}, {"sdtType", Value("date")},
         {"propertiesJson", Value(plain_text_properties)}}},
       "date",
       false},
      // Properties that are not JSON, not an object, or name no string type fall back.
      {{{{"_kind", Value("sdt")}, {"sdtType", Value("comboBox")}, {"propertiesJson", Value("{")}}}, "comboBox", false},
      {{{{"_kind", Value("sdt")}, {"propertiesJson", Value(R"(["sdtType"])")}}}, "richText", false},
      {{{{"_kind", Value("sdt")}, {"propertiesJson", Value(R"({"sdtType":3})")}}}, "richText", false},
      {{{{"_kind", Value("sdt")}, {"propertiesJson", Value(R"({"sdtType":"a","sdtType":"b"})")}}}, "b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(spelled(c.record.entries));
    const EmbedRecord record = c.record.view();
    EXPECT_EQ(embed_sdt_type(record), c.type);
    EXPECT_EQ(is_text_control_with_value(record), c.text_control_with_value);
  }

  // Past 1,000,000 bytes the properties are not read.
  std::string big = R"({"sdtType":"plainText","pad":")" + std::string(1000000, 'x') + "\"}";
  const Record oversized{{{"_kind", Value("sdt")}, {"propertiesJson", Value(big)}}};
  EXPECT_EQ(embed_sdt_type(oversized.view()), "richText");
}

// The type read straight from the text, held to the value tree's answer on texts that take
// every branch of the scan: escapes in keys and values, repeats, nesting, numbers of every form,
// whitespace, and texts malformed at every step.
TEST(EmbedRecords, ThePropertiesTypeIsTheParsedObjectsOwn) {
  const auto parsed_type = [](const std::string& text) -> std::string {
    auto parsed = json::parse_value(text);
    if (parsed.ok() && parsed->is_object()) {
      const json::Value* type = parsed->as_object().find("sdtType");
      if (type && type->is_string()) return type->as_string();
    }
    return "fallback";
  };
  const std::string deep_ok = std::string(126, '[') + std::string(126, ']');
  const std::string too_deep = std::string(127, '[') + std::string(127, ']');
  const std::vector<std::string> texts = {
      R"({"sdtType":"plainText","tag":"t"})",
      " \t\r\n{ \"sdtType\" :\n\"date\" , \"a\" : [1, {\"sdtType\":\"inner\"}] } \n",
      R"({"sdt\u0054ype":"escapedKey"})",
      R"({"sdtType":"a\"b\\c\/\u00e9\ud83d\ude00"})",
      "{\"sdtType\":\"caf\xc3\xa9\"}",
      "{\"sdtType\":\"bad\xc3\"}",
      R"({"sdtType":"\ud800"})",
      R"({"sdtType":"\x"})",
      "{\"sdtType\":\"tab\there\"}",
      R"({"sdtType":"a","sdtType":"b"})",
      R"({"sdtType":"a","sdtType":null})",
      R"({"sdtType":null,"sdtType":"b"})",
      R"({"sdtType":{"sdtType":"x"}})",
      R"({"SdtType":"x","sdtTyp":"y","sdtTypes":"z"})",
      R"({"n":-0.5e+10,"m":0,"k":123456789012345678901234567890,"f":1.25,"sdtType":"numbers"})",
      R"({"n":01,"sdtType":"x"})",
      R"({"n":1.,"sdtType":"x"})",
      R"({"n":-,"sdtType":"x"})",
      R"({"t":true,"f":false,"z":null,"sdtType":"literals"})",
      R"({"t":tru,"sdtType":"x"})",
      R"({"sdtType":"x"} trailing)",
      R"({"sdtType":"x"}})",
      R"({"sdtType":"x",})",
      R"({"sdtType" "x"})",
      R"({"sdtType":"x")",
      R"({"sdtType":"x)",
      R"({sdtType:"x"})",
      R"({,"sdtType":"x"})",
      R"({"a":1 "sdtType":"x"})",
      R"({})",
      "{",
      "",
      "  ",
      R"(["sdtType","x"])",
      R"("sdtType")",
      "{\"d\":" + deep_ok + ",\"sdtType\":\"deep\"}",
      "{\"d\":" + too_deep + ",\"sdtType\":\"tooDeep\"}",
      std::string("{\"sdtType\":\"nul\0\"}", 17),
      std::string("{\"sdtType\":\"x\"}\0", 16),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const Record record{{{"_kind", Value("sdt")}, {"sdtType", Value("fallback")}, {"propertiesJson", Value(text)}}};
    EXPECT_EQ(embed_sdt_type(record.view()), parsed_type(text));
  }
}

ValueMap node(std::string kind, ValueMap payload) {
  return ValueMap{{"kind", Value(std::move(kind))}, {"payload", Value(std::move(payload))}};
}

TEST(EmbedRecords, TextControlValuesAreFoundAtTheirPaths) {
  const Value content(crdt::Array{
      Value(node("paragraph", {{"content", Value(crdt::Array{Value(1.0), Value(node("sdt", {{"value", Value("x")}}))})}})),
      Value("not a node"),
      Value(node("sdt", {{"value", Value("y")}, {"sdtType", Value("plainText")}})),
      Value(ValueMap{{"payload", Value(ValueMap{{"_kind", Value("sdt")}, {"value", Value("z")}})}}),
  });
  std::vector<uint32_t> path{9};
  std::vector<TextControlValue> found;
  collect_text_control_values(&content, path, found);
  EXPECT_EQ(path, std::vector<uint32_t>{9});
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].path, (std::vector<uint32_t>{9, 0, 1}));
  EXPECT_EQ(found[0].value, Value("x"));
  EXPECT_EQ(found[0].sdt_type, "richText");
  EXPECT_EQ(found[1].path, (std::vector<uint32_t>{9, 2}));
  EXPECT_EQ(found[1].sdt_type, "plainText");
  EXPECT_EQ(found[2].path, (std::vector<uint32_t>{9, 3}));

  // Deep nesting is walked with a stack of its own.
  Value deep(crdt::Array{Value(node("sdt", {{"value", Value("deep")}}))});
  for (int i = 0; i < 2000; ++i) {
    ValueMap payload;
    payload.put("content", std::move(deep));
    ValueMap wrapper;
    wrapper.put("kind", Value("blockSdt"));
    wrapper.put("payload", Value(std::move(payload)));
    crdt::Array nodes;
    nodes.emplace_back(std::move(wrapper));
    deep = Value(std::move(nodes));
  }
  path.clear();
  found.clear();
  collect_text_control_values(&deep, path, found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path.size(), 2001u);
}

TEST(EmbedRecords, ChangesMayRemoveButNeverAddOrChangeATextControlValue) {
  const Value with_control(crdt::Array{Value(0.0), Value(0.0), Value(node("sdt", {{"value", Value("v")}}))});
  const Value with_changed(crdt::Array{Value(0.0), Value(0.0), Value(node("sdt", {{"value", Value("w")}}))});
  const Value without_value(crdt::Array{Value(0.0), Value(0.0), Value(node("sdt", {}))});
  const Value nan_value(crdt::Array{Value(node("sdt", {{"value", Value(std::nan(""))}}))});
  const Record empty{};
  const Record block{{{"_kind", Value("blockSdt")}, {"content", with_control}}};
  const Record block_changed{{{"_kind", Value("blockSdt")}, {"content", with_changed}}};
  const Record block_plain{{{"_kind", Value("blockSdt")}, {"content", without_value}}};
  const Record block_nan{{{"_kind", Value("blockSdt")}, {"content", nan_value}}};
  const Record control{{{"_kind", Value("sdt")}, {"value", Value("v")}}};
  const Record control_changed{{{"_kind", Value("sdt")}, {"value", Value("w")}}};
  const Record control_block{{{"_kind", Value("blockSdt")}, {"value", Value("v")}}};
  struct Case {
    const Record* before;
    const Record* after;
    bool preserved;
  };
  const Case cases[] = {
      {&empty, &block, false},         {&empty, &block_plain, true},       {&block, &block, true},
      {&block, &block_changed, false}, {&block, &block_plain, true},       {&block_nan, &block_nan, false},
      {&empty, &control, false},       {&control, &control, true},         {&control, &control_changed, false},
      {&control, &control_block, false}, {&control, &empty, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(text_control_values_preserved(cases[i].before->view(), cases[i].after->view()), cases[i].preserved);
  }
}

TEST(Stories, InsertedEmbedsMayNotCarryATextControlValue) {
  auto doc = doc_with({"body"});
  const crdt::Array holding_value{Value(0.0), Value(0.0),
                                  Value(node("sdt", {{"value", Value("typed")}}))};
  const crdt::Array without_value{Value(0.0), Value(0.0), Value(node("sdt", {}))};
  std::vector<StoryWrite> refused;
  refused.push_back({"body", {story_op::InsertText{"x", {}, 0},
                              story_op::InsertEmbed{"blockSdt", {{"content", Value(holding_value)}}, {}, 1}}});
  const uint64_t revision = doc->revision();
  EXPECT_EQ(failure(apply_story_ops(*doc, std::move(refused), EditOrigin::Local)),
            "a text content control holds its text as content; fill it with setContentControlText");
  EXPECT_EQ(doc->revision(), revision);  // nothing written, not even the text before it

  // The operation's kind decides, whatever "_kind" the payload claims.
  std::vector<StoryWrite> disguised;
  disguised.push_back({"body", {story_op::InsertEmbed{"sdt", {{"_kind", Value("image")}, {"value", Value("v")}}, {}, 0}}});
  EXPECT_NE(failure(apply_story_ops(*doc, std::move(disguised), EditOrigin::Local)), "ok");

  // Not only a control's content is looked into: any embed's, a paragraph end's too.
  for (const char* kind : {"image", "pilcrow"}) {
    std::vector<StoryWrite> nested;
    nested.push_back({"body", {story_op::InsertEmbed{kind, {{"content", Value(holding_value)}}, {}, 0}}});
    EXPECT_EQ(failure(apply_story_ops(*doc, std::move(nested), EditOrigin::Local)),
              "a text content control holds its text as content; fill it with setContentControlText")
        << kind;
  }
  EXPECT_EQ(doc->revision(), revision);

  std::vector<StoryWrite> accepted;
  accepted.push_back({"body", {story_op::InsertEmbed{"blockSdt", {{"content", Value(without_value)}}, {}, 0}}});
  must(apply_story_ops(*doc, std::move(accepted), EditOrigin::Agent));
  EXPECT_EQ(doc->revision(), revision + 1);
}

// A fresh story written whole and the same content written as its operations leave the same
// document and fail alike: well-formed runs (one bulk insertion), a text that is not
// well-formed (the operations' road), a pilcrow's identity entries filtered, comments
// anchored, a text control value refused, a missing story, nothing to insert.
TEST(Stories, AFreshStoryIsWrittenAsItsOperationsWould) {
  const crdt::Array holding_value{Value(0.0), Value(0.0), Value(node("sdt", {{"value", Value("typed")}}))};
  auto pilcrow = [](std::string origin) {
    return crdt::BulkInsert::map(ValueMap{{"ins", nullptr}}, {{"_kind", Value("pilcrow")}, {"paraOrigin", Value(std::move(origin))},
                                                               {"pStyle", Value("Quote")}});
  };
  auto comment = [](uint32_t start, uint32_t end) {
    story_op::AddComment c;
    c.id = "7";
    c.ranges = {{start, end}};
    c.author = "Ann";
    return c;
  };
  struct Case {
    std::string story_id;
    std::vector<crdt::BulkInsert> pieces;
    bool well_formed = true;
    std::vector<story_op::AddComment> comments;
    std::string outcome = "ok";
  };
  std::vector<Case> cases;
  cases.push_back({"body",
                   {crdt::BulkInsert::run("ab", ValueMap{{"bold", true}}), crdt::BulkInsert::run("c", ValueMap{{"bold", true}}),
                    pilcrow("imported"), crdt::BulkInsert::run("d", ValueMap{{"bold", nullptr}, {"i", true}}), pilcrow("synthetic")},
                   true,
                   {comment(1, 3)}});
  cases.push_back({"body",
                   {crdt::BulkInsert::run("x\xFF", ValueMap{{"bold", true}}), crdt::BulkInsert::run("y", {}), pilcrow("x")},
                   false,
                   {comment(0, 2)}});
  cases.push_back({"body",
                   {crdt::BulkInsert::map({}, {{"_kind", Value("blockSdt")}, {"content", Value(holding_value)}})},
                   true,
                   {},
                   "a text content control holds its text as content; fill it with setContentControlText"});
  cases.push_back({"missing", {crdt::BulkInsert::run("x", {})}, true, {}, "story missing was not found"});
  cases.push_back({"body", {}});
  // More attribute names than a story mostly carries, some of them only ever null: each name set
  // somewhere is one formatting pass, and clocks follow them.
  Case many{"body", {}};
  for (int k = 0; k < 40; ++k) {
    ValueMap attributes;
    attributes.put("n" + std::to_string(k % 23), k % 5 == 0 ? Value(nullptr) : Value(k));
    attributes.put("z" + std::to_string(k % 3), nullptr);
    many.pieces.push_back(crdt::BulkInsert::run("r", std::move(attributes)));
  }
  cases.push_back(std::move(many));
  const std::string_view roots[] = {kStoriesRoot, kCommentsRoot};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    auto fresh = doc_with({"body"});
    auto by_ops = doc_with({"body"});
    std::vector<FreshStory> stories{{cases[i].story_id, cases[i].pieces, cases[i].well_formed, cases[i].comments}};
    std::vector<StoryWrite> writes{{cases[i].story_id, fresh_story_operations(stories[0])}};
    const std::string outcome = failure(apply_story_ops(*by_ops, std::move(writes), EditOrigin::Local));
    EXPECT_EQ(outcome, cases[i].outcome);
    EXPECT_EQ(failure(apply_fresh_stories(*fresh, std::move(stories), EditOrigin::Local)), outcome);
    EXPECT_EQ(qmd::testing::crdt_state(fresh->doc(), roots), qmd::testing::crdt_state(by_ops->doc(), roots));
    EXPECT_EQ(qmd::testing::next_item_clock(fresh->doc()), qmd::testing::next_item_clock(by_ops->doc()));
  }
}

// A story whose texts lie in blocks it alone holds, the first block also holding a text before
// the story's own (a table's cells share theirs), is written as its operations would write it
// while the write lets each block go once past it (under ASan a block let go too early is read
// after it is freed); an embed's entries changed through a copy of the story stay as they were.
TEST(Stories, AStoryWrittenFromItsHeldBlocksEndsAsItsOperationsAndItsCopiesKeepTheirOwn) {
  std::vector<std::shared_ptr<const char[]>> blocks;
  std::vector<std::string_view> texts;
  const std::vector<std::vector<std::string>> laid = {{"before", "ab", "c\xC3\xA9"}, {"de", "f"}, {"ghi"}};
  for (const auto& block_texts : laid) {
    size_t size = 0;
    for (const std::string& t : block_texts) size += t.size();
    auto block = std::make_shared_for_overwrite<char[]>(size);
    char* next = block.get();
    for (const std::string& t : block_texts) {
      std::memcpy(next, t.data(), t.size());
      texts.emplace_back(next, t.size());
      next += t.size();
    }
    blocks.push_back(std::move(block));
  }
  auto pilcrow = [] {
    return crdt::BulkInsert::map({}, {{"_kind", Value("pilcrow")}, {"paraId", Value("1")}, {"pStyle", Value("Quote")}});
  };
  FreshStory story{"body", {}, true, {}};
  story.held_texts = blocks;
  // Every text but the first block's first, which is not the story's.
  for (size_t t = 1; t < texts.size(); ++t) {
    story.pieces.push_back(crdt::BulkInsert::run(texts[t], t % 2 == 0 ? ValueMap{{"bold", true}} : ValueMap{}));
    if (t == 2 || t == 4) story.pieces.push_back(pilcrow());
  }
  blocks.clear();
  const std::vector<StoryOp> expected = fresh_story_operations(story);
  FreshStory copy = story;
  const size_t embed = 2;
  ASSERT_TRUE(copy.pieces[embed].embed);
  copy.pieces[embed].entries.list()[2].second = Value("Changed");
  copy.pieces[embed].entries.list().pop_back();
  EXPECT_EQ(story.pieces[embed].entries.size(), 3u);
  EXPECT_EQ(story.pieces[embed].entries[2].second, Value("Quote"));
  // The story alone holds its blocks now.
  copy = FreshStory{};

  auto fresh = doc_with({"body"});
  auto by_ops = doc_with({"body"});
  std::vector<StoryWrite> writes{{"body", expected}};
  ASSERT_EQ(failure(apply_story_ops(*by_ops, std::move(writes), EditOrigin::Local)), "ok");
  std::vector<FreshStory> stories;
  stories.push_back(std::move(story));
  ASSERT_EQ(failure(apply_fresh_stories(*fresh, std::move(stories), EditOrigin::Local)), "ok");
  const std::string_view roots[] = {kStoriesRoot, kCommentsRoot};
  EXPECT_EQ(qmd::testing::crdt_state(fresh->doc(), roots), qmd::testing::crdt_state(by_ops->doc(), roots));
  EXPECT_EQ(qmd::testing::next_item_clock(fresh->doc()), qmd::testing::next_item_clock(by_ops->doc()));
}

// Paragraph ends filled from prepared entries are written as the same ends written as operations:
// what the shared entries decide (a kind that is no paragraph end's, an identity entry to drop, a
// control's value) holds for every end filled from them, and each end's own identity entry is
// still checked on its own.
TEST(Stories, PreparedParagraphEndsAreWrittenAsTheirOperationsWould) {
  using Entries = std::vector<std::pair<std::string, Value>>;
  auto prepared = [](Entries entries, std::vector<uint32_t> own) {
    return std::make_shared<const crdt::PreparedEntries>(crdt::PreparedEntries{std::move(entries), std::move(own)});
  };
  const auto plain = prepared({{"_kind", Value("pilcrow")}, {"pStyle", Value("Quote")}, {"paraId", Value()},
                               {"sourceParaId", Value()}},
                              {2, 3});
  const auto made_up = prepared({{"_kind", Value("pilcrow")}, {"paraOrigin", Value("imported")}, {"paraId", Value()}},
                                {2});
  const auto image = prepared({{"_kind", Value("image")}, {"paraOrigin", Value("imported")}, {"paraId", Value()}},
                              {2});
  const crdt::Array holding_value{Value(0.0), Value(0.0), Value(node("sdt", {{"value", Value("typed")}}))};
  const auto holding = prepared({{"_kind", Value("pilcrow")}, {"content", Value(holding_value)}, {"paraId", Value()}},
                                {2});
  std::deque<std::vector<Value>> own_values;  // held for as long as the pieces, as a writer holds them
  auto end = [&own_values](const std::shared_ptr<const crdt::PreparedEntries>& from, Entries own) {
    std::vector<Value>& values = own_values.emplace_back();
    for (auto& [key, value] : own) values.push_back(std::move(value));
    return crdt::BulkInsert::prepared_map(ValueMap{{"ins", nullptr}}, *from, values);
  };
  struct Case {
    std::vector<crdt::BulkInsert> pieces;
    std::string outcome = "ok";
  };
  std::vector<Case> cases;
  cases.push_back({{crdt::BulkInsert::run("a", {}), end(plain, {{"", Value("p1")}, {"", Value("0A1B2C3D")}}),
                    crdt::BulkInsert::run("b", {}), end(plain, {{"", Value("p2")}, {"", Value("not an id")}}),
                    end(plain, {{"", Value("p3")}, {"", Value("7E2F0011")}})}});
  cases.push_back({{end(made_up, {{"", Value("p1")}}), crdt::BulkInsert::run("c", {}), end(made_up, {{"", Value("p2")}}),
                    end(image, {{"", Value("i1")}})}});
  cases.push_back({{end(plain, {{"", Value("p1")}, {"", Value("0A1B2C3D")}}), end(holding, {{"", Value("p2")}})},
                   "a text content control holds its text as content; fill it with setContentControlText"});
  const std::string_view roots[] = {kStoriesRoot, kCommentsRoot};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    auto fresh = doc_with({"body"});
    auto by_ops = doc_with({"body"});
    FreshStory story{"body", cases[i].pieces, true, {}};
    story.prepared_entries = {plain, made_up, image, holding};
    std::vector<StoryWrite> writes{{"body", fresh_story_operations(story)}};
    EXPECT_EQ(failure(apply_story_ops(*by_ops, std::move(writes), EditOrigin::Local)), cases[i].outcome);
    std::vector<FreshStory> stories{std::move(story)};
    EXPECT_EQ(failure(apply_fresh_stories(*fresh, std::move(stories), EditOrigin::Local)), cases[i].outcome);
    EXPECT_EQ(qmd::testing::crdt_state(fresh->doc(), roots), qmd::testing::crdt_state(by_ops->doc(), roots));
    EXPECT_EQ(qmd::testing::next_item_clock(fresh->doc()), qmd::testing::next_item_clock(by_ops->doc()));
  }
}

// Stories made for their fresh writes and stories made as create_stories makes them end alike
// once written, item ids, clocks and the next paragraph id included, and fail alike: well-formed
// and not well-formed stories side by side, an empty one, ids that repeat, name a story already
// there or differ from the stories', and a story taken away, or taken away and made again,
// between the making and the write.
TEST(Stories, StoriesMadeForTheirFreshWritesEndAsStoriesMadeThenWritten) {
  auto fresh = [](std::string id, bool well_formed) {
    FreshStory story;
    story.story_id = std::move(id);
    story.well_formed = well_formed;
    story.pieces.push_back(crdt::BulkInsert::run(well_formed ? "ab" : "a\xFF", ValueMap{{"bold", true}}));
    story.pieces.push_back(crdt::BulkInsert::map({}, {{"_kind", Value("pilcrow")}, {"pStyle", Value("Quote")}}));
    return story;
  };
  struct Case {
    std::vector<std::string> held;  // stories there before
    std::vector<std::string> ids;
    std::vector<std::pair<std::string, bool>> stories;  // id, well-formed
    bool written = true;
    std::string removed = {};  // a story removed once made
    bool remade = false;       // and made again, an empty text
  };
  const Case cases[] = {
      {{}, {"a", "b", "c"}, {{"a", true}, {"b", false}, {"c", true}}},
      {{}, {"a", "a"}, {{"a", true}, {"a", true}}, false},
      {{"b"}, {"a", "b"}, {{"a", true}, {"b", true}}, false},
      {{}, {"a", "b"}, {{"b", true}, {"a", true}}},
      {{}, {"a", "b"}, {{"a", true}, {"b", true}}, false, "b"},
      {{}, {"a", "b"}, {{"a", true}, {"b", true}}, false, "b", true},
  };
  const std::string_view roots[] = {kStoriesRoot, kCommentsRoot};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    std::string states[2];
    for (int road = 0; road < 2; ++road) {
      auto doc = doc_with(cases[i].held);
      std::vector<FreshStory> stories;
      for (const auto& [id, well_formed] : cases[i].stories) stories.push_back(fresh(id, well_formed));
      // An empty story: its paragraph end removed and nothing written.
      if (i == 0) stories.back().pieces.clear();
      const Status<StoryEditError> created =
          road == 0 ? create_stories(*doc, cases[i].ids) : create_fresh_stories(*doc, cases[i].ids, stories);
      if (created.ok() && !cases[i].removed.empty()) {
        auto txn = doc->doc().write("elsewhere");
        crdt::Map root = *txn.value().root_map(kStoriesRoot);
        ASSERT_TRUE(root.remove(txn.value(), cases[i].removed).ok());
        if (cases[i].remade) ASSERT_TRUE(root.insert_text(txn.value(), cases[i].removed).ok());
      }
      std::string& state = states[road];
      state = created.ok() ? failure(apply_fresh_stories(*doc, std::move(stories), EditOrigin::Local))
                           : story_edit_error_display(created.error());
      state += "\n" + qmd::testing::crdt_state(doc->doc(), roots) + doc->next_local_id() + " next " +
               std::to_string(qmd::testing::next_item_clock(doc->doc()));
    }
    EXPECT_EQ(states[1], states[0]);
    EXPECT_EQ(states[0].starts_with("ok\n"), cases[i].written) << states[0];
  }
}

TEST(Stories, ApplyingStoryOpsStopsAtTheFirstFailingStory) {
  auto doc = doc_with({"a", "b"});
  std::vector<StoryWrite> writes;
  writes.push_back({"a", {story_op::InsertText{"kept", {}, 0}}});
  writes.push_back({"missing", {story_op::InsertText{"x", {}, 0}}});
  writes.push_back({"b", {story_op::InsertText{"never", {}, 0}}});
  EXPECT_EQ(failure(apply_story_ops(*doc, std::move(writes), EditOrigin::Remote)), "story missing was not found");
  EXPECT_EQ(spelled_story(*doc, "a"), "\"kept\"[{_kind=pilcrow,alignment=left,pStyle=Normal,paraId=1:0}]");
  EXPECT_EQ(spelled_story(*doc, "b"), "[{_kind=pilcrow,alignment=left,pStyle=Normal,paraId=1:1}]");
  // Identities live in the pilcrows; the two identity roots are declared and stay empty.
  const crdt::ReadTxn txn = doc->doc().read();
  EXPECT_EQ(txn.root_map("paragraphIds")->len(txn), 0u);
  EXPECT_EQ(txn.root_map("sourceParagraphIds")->len(txn), 0u);
}

}  // namespace
}  // namespace qmd::edit::stories_test
