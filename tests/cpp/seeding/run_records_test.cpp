// Run boundary records of plain-run paragraphs, and complex fields whose structured code or
// result holds fields and hyperlinks.
#include <gtest/gtest.h>

#include "json/content.hpp"
#include "json/value_writer.hpp"
#include "seeding/paragraph_items.hpp"
#include "seeding/run_records.hpp"
#include "seeding/structured_fields.hpp"
#include "json_values.hpp"

namespace qmd::seeding::run_records_test {
namespace {

using json::Value;
using testing::parsed;

std::string text_of(const Value& v) { return json::value_to_text(v); }

// The records after one run, or "dropped".
std::string record_after(const char* run_text) {
  const Value run = parsed(run_text);
  // The list has to start engaged but empty, because an empty optional is the state that means
  // "dropped". Starting from nullopt would make every case read as dropped.
  std::optional<json::Array> records = json::Array();
  // The run goes in twice, as parsed and as seeded, and the two must belong together: the record
  // shows the run's own "formatting" beside a marks key that comes from seeding.
  append_run_record(records, run, seed_run_content(run, nullptr, {}, std::nullopt, {}, {}), {});
  return records ? text_of(Value(*records)) : "dropped";
}

// A run without content gives a record with no "marksKey" at all, while one whose content has no
// marks gives an empty key. The two are different records.
TEST(RunRecords, OneRecordPerPlainRun) {
  struct Case {
    const char* run;
    const char* records;
  };
  // Page and column breaks take up no text: after "ab" the page break sits at offset 2, and after
  // the "c" that follows the column break sits at 3. Note reference marks are listed by kind
  // without an offset, and an empty "propertyChanges" list is still copied.
  const Case cases[] = {
      {R"({"type":"run","formatting":{"italic":true},"content":[{"type":"text","text":"abc"}]})",
       R"([{"formatting":{"italic":true},"marksKey":"italic:{}","text":"abc"}])"},
      {R"({"type":"run"})", R"([{"text":""}])"},
      {R"({"type":"run","content":[{"type":"text","text":"ab"},{"type":"break","breakType":"page"},
          {"type":"text","text":"c"},{"type":"break","breakType":"column"}]})",
       R"([{"breaks":[{"offset":2,"type":"page"},{"offset":3,"type":"column"}],"marksKey":"","text":"abc"}])"},
      // A character above U+FFFF counts two units.
      {R"({"type":"run","content":[{"type":"text","text":"\ud83d\ude00"},{"type":"break","breakType":"page"}]})",
       "[{\"breaks\":[{\"offset\":2,\"type\":\"page\"}],\"marksKey\":\"\",\"text\":\"\xF0\x9F\x98\x80\"}]"},
      {R"({"type":"run","content":[{"type":"footnoteRef","id":3}]})",
       R"([{"marksKey":"footnoteRef:{\"id\":\"3\",\"noteType\":\"footnote\"}","text":"3"}])"},
      {R"({"type":"run","propertyChanges":[],"content":[{"type":"footnoteRefMark"},{"type":"text","text":"a"},
          {"type":"endnoteRefMark"}]})",
       R"([{"marksKey":"","noteMarks":["footnote","endnote"],"propertyChanges":[],"text":"a"}])"},
      // A line break is an embed of its own: the run is not plain.
      {R"({"type":"run","content":[{"type":"text","text":"a"},{"type":"break","breakType":"textWrapping"}]})",
       "dropped"},
      // A symbol carries a font mark the text does not: two marks keys.
      {R"({"type":"run","content":[{"type":"text","text":"a"},{"type":"symbol","char":"F041","font":"Wingdings"}]})",
       "dropped"},
  };
  for (const Case& c : cases) EXPECT_EQ(record_after(c.run), c.records) << c.run;
}

TEST(RunRecords, DroppedRecordsStayDropped) {
  // This run is plain and would give a record in a live list. It must not revive a dropped one, or
  // the list would describe only the later runs of the paragraph.
  const Value run = parsed(R"({"type":"run","content":[{"type":"text","text":"a"}]})");
  std::optional<json::Array> records;
  append_run_record(records, run, seed_run_content(run, nullptr, {}, std::nullopt, {}, {}), {});
  EXPECT_FALSE(records.has_value());
}

// The field's segments as JSON, each "field" embed shown by its payload less "fieldData".
std::string seeded_field(const Value& field, size_t position) {
  std::vector<SeededSegment> segments = seed_structured_field(field, position, nullptr, {}, {});
  for (SeededSegment& s : segments) {
    // "fieldData" is itself a string of JSON for the field, which would bury the rest of the
    // payload in the expected text.
    if (!s.is_text()) std::get<SeededEmbed>(s.content).payload.erase("fieldData");
  }
  return text_of(Value(segments_to_json(segments)));
}

// The field's own embed comes last, after the segments of what it holds. The position passed in,
// 3, becomes the "id" that ties them together, and "index" is the item's place in the result: the
// run "r" is item 0, so the hyperlink is 1.
TEST(StructuredFields, NestedHyperlinksAndFieldsComeFirst) {
  const char* hyperlink_result = R"({"type":"complexField","structuredResult":{"inline":[
      {"type":"run","content":[{"type":"text","text":"r"}]},
      {"type":"hyperlink","href":"h","children":[{"type":"run","content":[{"type":"text","text":"l"}]}]}]}})";
  EXPECT_TRUE(has_structured_result(parsed(hyperlink_result)));
  EXPECT_EQ(seeded_field(parsed(hyperlink_result), 3),
            R"([{"attributes":{"fieldResult":{"id":3,"index":1},"hyperlink":{"href":"h"}},"kind":"text","text":"l"},)"
            R"({"attributes":{},"embedKind":"field","kind":"embed","payload":{"dirty":false,"displayMode":"result",)"
            R"("displayText":"r","fieldKind":"complex","fldLock":false,"hasCachedResult":true,"modelKind":"field",)"
            R"("resultProjection":{"children":[{"index":1,"item":[{"attributes":{"hyperlink":{"href":"h"}},)"
            R"("kind":"text","text":"l"}]}],"id":3}}}])");

  // Items of the code are numbered downwards from -1, so they cannot clash with result items,
  // which count up from 0. The result here is the number 3, which shows that fields in the code
  // are enough.
  const Value code = parsed(R"({"type":"complexField","instruction":"IF","structuredCode":{"inline":[
      {"type":"simpleField","instruction":"A"},{"type":"simpleField","instruction":"B"}]},"structuredResult":3})");
  ASSERT_TRUE(has_structured_result(code));
  const auto segments = seed_structured_field(code, 0, nullptr, {}, {});
  // The checks below index up to segment 2, so a shorter list has to stop the test here.
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(text_of(*segments[0].attributes.find("fieldResult")), R"({"id":0,"index":-1})");
  EXPECT_EQ(text_of(*segments[1].attributes.find("fieldResult")), R"({"id":0,"index":-2})");
  EXPECT_EQ(segments[0].embed().payload.find("instruction")->as_string(), "A");
  // The expected prefix is exactly 20 characters long, so the check covers the start of the data
  // and leaves the rest open.
  EXPECT_EQ(segments[2].embed().payload.find("fieldData")->as_string().substr(0, 20), R"({"instruction":"IF",)");
}

// Nothing is taken out of a field when its instruction is a bare number, when it is a simple
// field, when the result holds only runs, or when the result is an array instead of an object with
// an "inline" list.
TEST(StructuredFields, WhenTheFieldStaysOneEmbed) {
  for (const char* field : {
           // A bare number, even around a hyperlink.
           R"({"type":"complexField","instruction":" 42 ","structuredResult":{"inline":[{"type":"hyperlink"}]}})",
           R"({"type":"simpleField","structuredResult":{"inline":[{"type":"hyperlink"}]}})",
           R"({"type":"complexField","structuredResult":{"inline":[{"type":"run"}]},"structuredCode":{"inline":3}})",
           R"({"type":"complexField","structuredResult":[{"type":"hyperlink"}]})",
       }) {
    EXPECT_FALSE(has_structured_result(parsed(field))) << field;
  }
  // Spaces around a number are ignored, but one inside it makes " 4 2" an ordinary instruction, so
  // the hyperlink counts again.
  EXPECT_TRUE(has_structured_result(parsed(
      R"({"type":"complexField","instruction":" 4 2","structuredResult":{"inline":[{"type":"hyperlink"}]}})")));
}

}  // namespace
}  // namespace qmd::seeding::run_records_test
