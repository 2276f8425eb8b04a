// Runs and their content items through every JSON form, with the refusals of their readers.
#include "docx_model/run_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "json/canonical_record.hpp"
#include "json/value_writer.hpp"
#include "support/json_forms.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::run_records_test {

using qmd::testing::made;

namespace {

using testing::expect_round_trip;
using testing::read_outcome;
using testing::ReadFrom;
// gtest's fixtures have a member named Run.
using ModelRun = docx::Run;

// One row of a reader table: the JSON input, and either "ok " plus the compact text of the record
// that was read, or the full refusal message. Both pointers refer to string literals, so rows can
// be copied freely.
struct Case {
  const char* text;
  const char* outcome;
};

// The adjacent literals join into one string, and the order of the tags is part of the expected
// message. A new kind of run content has to be added here at its own position or the unknown tag
// check fails.
const char* const kTwentyTags =
    "one of `text`, `tab`, `break`, `symbol`, `footnoteRef`, `endnoteRef`, `footnoteRefMark`, "
    "`endnoteRefMark`, `separator`, `continuationSeparator`, `commentReference`, `fieldChar`, "
    "`instrText`, `softHyphen`, `noBreakHyphen`, `drawing`, `shape`, `horizontalRule`, `chart`, "
    "`opaqueDrawing`";

// Starts from a std::string because two character pointers can't be added. For "Text" it gives
// "unknown variant `Text`, expected one of `text`, ..." with the whole tag list at the end.
std::string unknown_kind(const char* tag) { return std::string("unknown variant `") + tag + "`, expected " + kTwentyTags; }

// Holds sixteen of the twenty tags; drawing, shape, horizontalRule and chart are not in it.
// RoundTrips uses it both alone and inside a list of runs.
ModelRun run_of_every_kind() {
  // The list of entries is present and empty, which differs from an absent one: the form data
  // reader below keeps "listEntries":[] but drops a null.
  FieldFormData form{.name = "Check1", .control_type = "checkbox", .checked = true, .checkbox_size = 20,
                     .list_entries = std::vector<std::string>{}};
  // Several values are chosen to strain the string writer: text with outer spaces and a quote, and
  // XML with quotes, a newline and a tab. Each must be escaped in JSON and come back unchanged.
  return ModelRun{.formatting = made<TextFormatting>([&](TextFormatting& r) { r.bold = true; }),
             .property_changes = std::vector<RunPropertyChange>{
                 RunPropertyChange{.info = PropertyChangeInfo{1, "A", "2024-01-01", std::nullopt}}},
             .content = {TextItem{" a\"b ", true}, TabItem{}, BreakItem{"page", "all"}, SymbolItem{"Wingdings", "F0FC"},
                         FootnoteRefItem{2, true}, EndnoteRefItem{3, std::nullopt}, FootnoteRefMarkItem{},
                         EndnoteRefMarkItem{}, SeparatorItem{}, ContinuationSeparatorItem{},
                         CommentReferenceItem{7}, FieldCharItem{"begin", true, false, form},
                         InstrTextItem{" PAGE "}, SoftHyphenItem{}, NoBreakHyphenItem{},
                         OpaqueDrawingItem{"alternateContent", "<mc:AlternateContent a=\"1\">\n\t</mc:AlternateContent>"}}};
}

// Pins which members are left out when unset. An empty run still writes "content":[], since the
// readers refuse a run without that key.
TEST(RunJson, Writers) {
  EXPECT_EQ(json::to_json_text(ModelRun{}), R"({"type":"run","content":[]})");
  EXPECT_EQ(json::value_to_text(json::to_json_value(ModelRun{})), R"({"content":[],"type":"run"})");
  // An empty list of property changes is written as [], unlike the default run above, where the
  // list is absent and the key is missing.
  const ModelRun empty_changes{.property_changes = std::vector<RunPropertyChange>{}};
  EXPECT_EQ(json::to_json_text(empty_changes), R"({"type":"run","propertyChanges":[],"content":[]})");
  // Default items write just their tag, so a break without a type or a comment reference without
  // an id adds no null keys. A preserveSpace of false is a set value and stays, as does the empty
  // form data, written as {}.
  EXPECT_EQ(json::to_json_text(ModelRun{.content = {TabItem{}, BreakItem{}, CommentReferenceItem{}, TextItem{"x", false},
                                               FieldCharItem{"end", std::nullopt, std::nullopt, FieldFormData{}}}}),
            R"({"type":"run","content":[{"type":"tab"},{"type":"break"},{"type":"commentReference"},)"
            R"({"type":"text","text":"x","preserveSpace":false},{"type":"fieldChar","charType":"end","formData":{}}]})");
  // The value form sorts the keys of every object, the item's "type" among them.
  EXPECT_EQ(json::value_to_text(json::to_json_value(ModelRun{.content = {SymbolItem{"F", "41"}}})),
            R"({"content":[{"char":"41","font":"F","type":"symbol"}],"type":"run"})");
}

// Covers the absent, empty and filled list of property changes. The canonical form is only
// required to succeed here; its content isn't compared.
TEST(RunJson, RoundTrips) {
  expect_round_trip(ModelRun{});
  expect_round_trip(ModelRun{.property_changes = std::vector<RunPropertyChange>{}});
  expect_round_trip(run_of_every_kind());
  const std::vector<ModelRun> runs{run_of_every_kind(), ModelRun{}};
  expect_round_trip(runs);
  auto canonical = json::to_canonical_value(run_of_every_kind());
  ASSERT_TRUE(canonical.ok());
}

TEST(RunJson, Readers) {
  // The content list is required and may not be null, while formatting and propertyChanges treat
  // null as absent. The tag is matched by case, so "Run" is refused, and a repeated key is an
  // error even when both values are equal.
  const Case cases[] = {
      {R"({"type":"run","content":[],"formatting":null,"propertyChanges":null,"text":"ignored"})",
       R"(ok {"type":"run","content":[]})"},
      {R"({"content":[{"type":"tab","extra":[1,{"a":2}]}],"type":"run"})", R"(ok {"type":"run","content":[{"type":"tab"}]})"},
      {R"({"type":"run"})", "missing field `content`"},
      {R"({"type":"run","content":null})", "invalid type: null, expected a sequence"},
      {R"({"content":[]})", "missing field `type`"},
      {R"({"type":"Run","content":[]})", "unknown variant `Run`, expected `run`"},
      {R"({"type":"hyperlink","content":[]})", "unknown variant `hyperlink`, expected `run`"},
      {R"({"type":1,"content":[]})", "invalid type: integer `1`, expected string or map"},
      {R"({"type":"run","content":[],"content":[]})", "duplicate field `content`"},
      {R"({"type":"run","content":[],"propertyChanges":{}})", "invalid type: map, expected a sequence"},
      {R"("run")", "invalid type: string \"run\", expected struct Run"},
  };
  // Each row is read straight from text and again from buffered content, and both must give the
  // same wording. The input is streamed into the message so that a failing row can be found.
  for (const Case& c : cases) {
    EXPECT_EQ(read_outcome<ModelRun>(c.text, ReadFrom::text), c.outcome) << c.text;
    EXPECT_EQ(read_outcome<ModelRun>(c.text, ReadFrom::content), c.outcome) << c.text;
  }
}

TEST(RunContentJson, ItemsAndTheirRefusals) {
  // Whether null is accepted depends on the item: a comment reference may lack its id, but a
  // footnote reference may not. String members such as charType aren't checked against a list, so
  // "bgin" is kept. In the array form the tag is taken off before the rest is counted, so ["tab"]
  // is complete while ["text"] is reported as length 0 where 2 elements are needed.
  const Case cases[] = {
      {R"({"text":"a","type":"text","preserveSpace":false})", R"(ok {"type":"text","text":"a","preserveSpace":false})"},
      {R"({"type":"text","text":"a","preserveSpace":null})", R"(ok {"type":"text","text":"a"})"},
      {R"({"type":"break","breakType":null,"clear":null})", R"(ok {"type":"break"})"},
      {R"({"type":"commentReference"})", R"(ok {"type":"commentReference"})"},
      {R"({"type":"commentReference","id":null})", R"(ok {"type":"commentReference"})"},
      {R"({"type":"footnoteRef","id":2})", R"(ok {"type":"footnoteRef","id":2.0})"},
      {R"({"type":"footnoteRef","id":null})", "invalid type: null, expected f64"},
      {R"({"type":"endnoteRef"})", "missing field `id`"},
      {R"({"type":"fieldChar","charType":"begin","formData":null})", R"(ok {"type":"fieldChar","charType":"begin"})"},
      {R"({"type":"fieldChar","charType":"bgin"})", R"(ok {"type":"fieldChar","charType":"bgin"})"},
      {R"({"type":"fieldChar"})", "missing field `charType`"},
      {R"({"type":"instrText"})", "missing field `text`"},
      {R"({"type":"symbol","font":"F"})", "missing field `char`"},
      {R"({"type":"opaqueDrawing","kind":"pict"})", "missing field `xml`"},
      {R"({"type":"text","text":1})", "invalid type: integer `1`, expected a string"},
      {R"({"type":"text","text":"a","text":"b"})", "duplicate field `text`"},
      {R"({"type":"tab","type":"tab"})", "duplicate field `type`"},
      {R"({"text":"a"})", "missing field `type`"},
      {R"(["tab"])", R"(ok {"type":"tab"})"},
      {R"(["text"])", "invalid length 0, expected struct variant RunContent::Text with 2 elements"},
      {R"(7)", "invalid type: integer `7`, expected internally tagged enum RunContent"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_outcome<RunContent>(c.text, ReadFrom::text), c.outcome) << c.text;
  // Kept out of the table because its message is assembled at run time. The capital T alone makes
  // the tag unknown.
  EXPECT_EQ(read_outcome<RunContent>(R"({"type":"Text","text":"a"})"), unknown_kind("Text"));
}

// Each drawing kind refuses a payload its own record refuses.
TEST(RunContentJson, DrawingPayloadsAreRefused) {
  // Each row has the right tag and payload key, so the failure comes from the payload's own
  // reader: an empty rule, for instance, is refused for its missing height.
  const Case cases[] = {
      {R"({"type":"drawing","image":{"width":1}})", "missing field `type`"},
      {R"({"type":"shape","shape":{}})", "missing field `type`"},
      {R"({"type":"horizontalRule","rule":{}})", "missing field `height`"},
      {R"({"type":"chart","chart":null})", "invalid type: null, expected struct Chart"},
  };
  // The same item is then wrapped as the only content of a run, which must fail as well. A run
  // reader that skipped bad items would pass the first check and fail this one.
  for (const Case& c : cases) {
    EXPECT_EQ(read_outcome<RunContent>(c.text), c.outcome) << c.text;
    EXPECT_FALSE(json::read_json_text<ModelRun>(std::string(R"({"type":"run","content":[)") + c.text + "]}").ok());
  }
  // A missing payload and a null one are told apart: the first names the absent key, the second
  // the record type that was expected.
  EXPECT_EQ(read_outcome<RunContent>(R"({"type":"drawing"})"), "missing field `image`");
  EXPECT_EQ(read_outcome<RunContent>(R"({"type":"shape","shape":null})"),
            "invalid type: null, expected struct Shape");
}

// JSON has no NaN or infinity, so both are written as null. What happens on reading back depends
// on whether the member is optional: the footnote's required id is refused.
TEST(RunContentJson, NonFiniteNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const RunContent note = FootnoteRefItem{nan, std::nullopt};
  EXPECT_EQ(json::to_json_text(note), R"({"type":"footnoteRef","id":null})");
  EXPECT_FALSE(json::read_json_text<RunContent>(json::to_json_text(note)).ok());
  // Here the loss is silent. The infinite id becomes null, null reads as absent, and the result
  // equals a comment reference that never had an id.
  const RunContent comment = CommentReferenceItem{std::numeric_limits<double>::infinity()};
  EXPECT_EQ(*json::read_json_text<RunContent>(json::to_json_text(comment)), RunContent{CommentReferenceItem{}});
}

TEST(FieldFormDataJson, FormsAndReaders) {
  expect_round_trip(FieldFormData{});
  // Every value differs from an absent one in some way that could get lost: false flags, an empty
  // string inside the list, and a fractional index. The designated initialisers must stay in the
  // order in which the members are declared.
  expect_round_trip(FieldFormData{.name = "n", .enabled = false, .help_text = "h", .status_text = "s",
                                  .entry_macro = "e", .exit_macro = "x", .calculate_on_exit = true,
                                  .control_type = "dropDown", .default_value = "d", .text_type = "t",
                                  .text_format = "f", .checked = false, .default_checked = true,
                                  .checkbox_size = 3277, .list_entries = std::vector<std::string>{"a", ""},
                                  .selected_index = 2.5});
  // No member is required, so {} is a full record. A control type outside any expected set, such
  // as "slider", is kept as written, and one bad list element refuses the whole record.
  const Case cases[] = {
      {R"({})", "ok {}"},
      {R"({"listEntries":[]})", R"(ok {"listEntries":[]})"},
      {R"({"listEntries":null,"other":1})", "ok {}"},
      {R"({"checkboxSize":3277,"selectedIndex":2.5,"controlType":"slider"})",
       R"(ok {"controlType":"slider","checkboxSize":3277.0,"selectedIndex":2.5})"},
      {R"({"listEntries":["a",1]})", "invalid type: integer `1`, expected a string"},
      {R"({"enabled":"yes"})", "invalid type: string \"yes\", expected a boolean"},
      {R"({"name":"a","name":"a"})", "duplicate field `name`"},
      {R"("x")", "invalid type: string \"x\", expected struct FieldFormData"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_outcome<FieldFormData>(c.text, ReadFrom::text), c.outcome) << c.text;
}

}  // namespace
}  // namespace qmd::docx::run_records_test
