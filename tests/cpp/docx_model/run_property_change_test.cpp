/*
 * Checks the JSON forms of a run's property change and of the tracked change info record, both as
 * text and as a value. Writers are pinned by exact strings, so key order and number format count
 * as part of the result. Readers are driven by tables that pair an input with an outcome, which is
 * either "ok" followed by the record written out again or the exact refusal message. Generated
 * records then go through the round trip helper, which covers combinations the tables don't spell
 * out.
 */
#include "docx_model/run_property_change_json.hpp"

#include <gtest/gtest.h>

#include <string>

#include "docx_model/tracked_change_info_json.hpp"
#include "json/value_writer.hpp"
#include "support/json_forms.hpp"
#include "support/record_generator.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::run_property_change_test {

using qmd::testing::made;

namespace {

using testing::read_outcome;
using testing::ReadFrom;

TEST(RunPropertyChangeJson, Writers) {
  // The two nullopt members, date and rsid, must vanish from the text rather than appear as null,
  // and the whole number 3 is written as 3.0 because the id is a floating point number.
  const RunPropertyChange bare{.info = PropertyChangeInfo{3, "Ann", std::nullopt, std::nullopt}};
  EXPECT_EQ(json::to_json_text(bare), R"({"type":"runPropertyChange","info":{"id":3.0,"author":"Ann"}})");
  EXPECT_EQ(json::value_to_text(json::to_json_value(bare)),
            R"({"info":{"author":"Ann","id":3.0},"type":"runPropertyChange"})");
  // current_formatting is present but empty, so it is written as {}, while the bare record above
  // has no formatting keys at all. A writer that dropped empty formatting would lose that
  // difference.
  const RunPropertyChange full{.info = PropertyChangeInfo{7.5, "B", "2024-05-06T07:08:09Z", "00A1B2C3"},
                               .previous_formatting = made<TextFormatting>([&](TextFormatting& r) { r.bold = true; }),
                               .current_formatting = TextFormatting{}};
  EXPECT_EQ(json::to_json_text(full),
            R"({"type":"runPropertyChange","info":{"id":7.5,"author":"B","date":"2024-05-06T07:08:09Z",)"
            R"("rsid":"00A1B2C3"},"previousFormatting":{"bold":true},"currentFormatting":{}})");
  // Two changes keep their order in a run's list.
  const std::vector<RunPropertyChange> list{full, bare};
  auto back = json::read_json_text<std::vector<RunPropertyChange>>(json::to_json_text(list));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, list);
}

TEST(RunPropertyChangeJson, Readers) {
  struct Case {
    const char* text;
    const char* outcome;
  };
  // An object may list its keys in any order and treats a null optional as absent, but an array
  // must fill every slot: [2,"A",null,"r1"] gives id 2.0, no date and rsid "r1", whereas [2,"A"]
  // is refused for its length. Unknown keys such as "x" are dropped.
  const Case cases[] = {
      {R"({"info":{"id":1,"author":"A"},"type":"runPropertyChange","previousFormatting":null})",
       R"(ok {"type":"runPropertyChange","info":{"id":1.0,"author":"A"}})"},
      {R"({"type":"runPropertyChange"})", "missing field `info`"},
      {R"({"info":{"id":1,"author":"A"}})", "missing field `type`"},
      {R"({"type":"paragraphPropertyChange","info":{"id":1,"author":"A"}})",
       "unknown variant `paragraphPropertyChange`, expected `runPropertyChange`"},
      {R"({"type":"runPropertyChange","info":{"id":1}})", "missing field `author`"},
      {R"({"type":"runPropertyChange","info":{"id":"1","author":"A"}})", R"(invalid type: string "1", expected f64)"},
      {R"({"type":"runPropertyChange","info":{"id":null,"author":"A"}})", "invalid type: null, expected f64"},
      {R"({"type":"runPropertyChange","info":[2,"A",null,"r1"],"currentFormatting":{"x":1}})",
       R"(ok {"type":"runPropertyChange","info":{"id":2.0,"author":"A","rsid":"r1"},"currentFormatting":{}})"},
      {R"({"type":"runPropertyChange","info":[2,"A"]})",
       "invalid length 2, expected struct PropertyChangeInfo with 4 elements"},
      {R"(["runPropertyChange",{"id":0,"author":""},null,null])",
       R"(ok {"type":"runPropertyChange","info":{"id":0.0,"author":""}})"},
      {R"(["runPropertyChange",{"id":0,"author":""}])",
       "invalid length 2, expected struct RunPropertyChange with 4 elements"},
      {R"(["runPropertyChange",{"id":0,"author":""},null,null,null])",
       "invalid length 5, expected fewer elements in array"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_outcome<RunPropertyChange>(c.text), c.outcome) << c.text;
  // Read from a union's buffered content, a longer array names the sequence's length.
  EXPECT_EQ(read_outcome<RunPropertyChange>(R"(["runPropertyChange",{"id":0,"author":""},null,null,1])",
                                            ReadFrom::content),
            "invalid length 5, expected 4 elements in sequence");
}

TEST(TrackedChangeInfoJson, FormsAndReaders) {
  EXPECT_EQ(json::to_json_text(TrackedChangeInfo{5, "Ann", std::nullopt}), R"({"id":5.0,"author":"Ann"})");
  struct Case {
    const char* text;
    const char* outcome;
  };
  // The id and author are required and only the date may be null or missing in an object. The
  // array form still needs its third slot, so [1,"A"] fails where the same two members in an
  // object would pass.
  const Case cases[] = {
      {R"({"author":"A","id":3,"date":null,"extra":1})", R"(ok {"id":3.0,"author":"A"})"},
      {R"({"id":3})", "missing field `author`"},
      {R"({"id":"1","author":"A"})", R"(invalid type: string "1", expected f64)"},
      {R"({"id":null,"author":"A"})", "invalid type: null, expected f64"},
      {R"([1,"A","d"])", R"(ok {"id":1.0,"author":"A","date":"d"})"},
      {R"([1,"A"])", "invalid length 2, expected struct TrackedChangeInfo with 3 elements"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_outcome<TrackedChangeInfo>(c.text), c.outcome) << c.text;
  // A not-a-number id is written as null, and the record then does not read back.
  const std::string nan_text = json::to_json_text(TrackedChangeInfo{std::nan(""), "A", std::nullopt});
  EXPECT_EQ(nan_text, R"({"id":null,"author":"A"})");
  EXPECT_EQ(read_outcome<TrackedChangeInfo>(nan_text), "invalid type: null, expected f64");
}

TEST(RunPropertyChangeJson, RoundTripThroughEveryForm) {
  // Built once, outside the loop, so one generator supplies all 100 passes; building it inside
  // would start each pass from the same number.
  testing::RecordGenerator g(3205);
  for (int i = 0; i < 100; ++i) {
    testing::expect_round_trip(g.run_property_change());
    testing::expect_round_trip(g.tracked_change_info());
  }
}

}  // namespace
}  // namespace qmd::docx::run_property_change_test
