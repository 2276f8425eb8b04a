// The field-order texts: which items get one, that the first of equal items wins, and that
// every document an open builds, however deep, gets its table.
#include <gtest/gtest.h>

#include "docx_model/parsed_document_json.hpp"
#include "docx_read/package_opener.hpp"
#include "json/script_text.hpp"
#include "opc/parse_limits.hpp"
#include "seeding/document_seeding.hpp"
#include "seeding/field_order_texts.hpp"
#include "json_values.hpp"
#include "seeding_packages.hpp"

namespace qmd::seeding::field_order_texts_test {
namespace {

using testing::parsed;

// A helper that returns a value cannot use ASSERT, which needs a void function. So a text that
// fails to parse is reported by EXPECT, and the caller goes on with an empty table.
FieldOrderTexts collected(std::string_view text) {
  auto read = json::parse_ordered_json(text);
  EXPECT_TRUE(read.ok()) << text;
  FieldOrderTexts texts;
  // The check is needed because EXPECT does not stop the function: without it a failed parse would
  // be dereferenced.
  if (read.ok()) collect_field_order_texts(*read, texts);
  return texts;
}

// The search goes through objects and arrays alike, and looks just at a "type" member that is a
// string of the exact spelling. "Shape", an array holding "chart", a "kind" of "shape", a member
// named "shape" and a bare string all fail to count.
TEST(FieldOrderTexts, OrderedPayloadIsFoundByTypeAtAnyDepth) {
  struct Case {
    const char* value;
    bool expected;
  } cases[] = {
      {R"({})", false},
      {R"({"type":"paragraph","content":[{"type":"run"}]})", false},
      {R"({"a":[[{"b":{"type":"inlineSdt"}}]]})", true},
      {R"([{"type":"complexField"}])", true},
      {R"({"type":"Shape"})", false},
      {R"({"type":["chart"]})", false},
      {R"({"kind":"shape","shape":{}})", false},
      {R"("shape")", false},
  };
  for (const Case& c : cases) EXPECT_EQ(contains_ordered_payload(parsed(c.value)), c.expected) << c.value;
}

// One control gives three entries: its properties as a whole, and the data binding and list items
// inside them once more on their own. Each key has its members sorted at every depth, and each
// value keeps them as written. The control object around the properties gets no entry.
TEST(FieldOrderTexts, ControlPropertiesWithDataBindingAndListItems) {
  const FieldOrderTexts texts = collected(
      R"({"content":[{"type":"inlineSdt","content":[],"properties":{"tag":"t","dataBinding":{"xpath":"/a","storeItemId":"s"},)"
      R"("listItems":[{"value":"v","displayText":"V"}],"alias":"a"}}]})");
  EXPECT_EQ(texts, (FieldOrderTexts{
                       {R"({"alias":"a","dataBinding":{"storeItemId":"s","xpath":"/a"},"listItems":[{"displayText":"V","value":"v"}],"tag":"t"})",
                        R"({"tag":"t","dataBinding":{"xpath":"/a","storeItemId":"s"},"listItems":[{"value":"v","displayText":"V"}],"alias":"a"})"},
                       {R"({"storeItemId":"s","xpath":"/a"})", R"({"xpath":"/a","storeItemId":"s"})"},
                       {R"([{"displayText":"V","value":"v"}])", R"([{"value":"v","displayText":"V"}])"},
                   }));
}

TEST(FieldOrderTexts, EqualItemsGiveOneEntryAndTheFirstTextWins) {
  // Members in another order, a repeated key and a "sourceOrdinal" do not make a chart differ.
  const FieldOrderTexts texts = collected(
      R"([{"type":"chart","z":1,"a":{"y":2,"b":3}},{"a":{"b":3,"y":2},"type":"chart","z":1,"sourceOrdinal":4},)"
      R"({"type":"chart","z":0,"z":1,"a":{"y":2,"b":3}},{"type":"chart","z":2,"a":{"y":2,"b":3}}])");
  // Four charts leave two entries. The second and third sort to the same key as the first, since
  // the ordinal is left out and the last "z" of a repeated pair counts, so the first text stays.
  // The fourth differs by "z":2 and gets its own entry.
  EXPECT_EQ(texts, (FieldOrderTexts{
                       {R"({"a":{"b":3,"y":2},"type":"chart","z":1})", R"({"type":"chart","z":1,"a":{"y":2,"b":3}})"},
                       {R"({"a":{"b":3,"y":2},"type":"chart","z":2})", R"({"type":"chart","z":2,"a":{"y":2,"b":3}})"},
                   }));
}

// The text holds two objects and gives two entries, so the outer field is recorded although a
// second "type" follows its first, and being recorded does not keep the field inside it from being
// found.
TEST(FieldOrderTexts, NestedItemsAndFieldsAreRecordedToo) {
  const FieldOrderTexts texts = collected(
      R"({"type":"complexField","x":{"type":"simpleField","b":1,"a":2},"type":"ignored"})");
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts.at(R"({"a":2,"b":1,"type":"simpleField"})"), R"({"type":"simpleField","b":1,"a":2})");
}

TEST(FieldOrderTexts, DeeplyNestedTablesHoldingAShapeStillGetTheirTable) {
  struct Case {
    int tables;
    uint64_t xml_depth;
    uint64_t nesting_depth;
  } cases[] = {{21, 256, 64}, {128, 1024, 128}};
  for (const Case& c : cases) {
    opc::ParseLimits limits;
    limits.xml_depth = c.xml_depth;
    limits.nesting_depth = c.nesting_depth;
    docx::OpenResult opened =
        testing::open_bytes(testing::package_bytes(testing::nested_tables(c.tables, testing::shape_paragraph())), limits);
    // Without this the later checks would mean little: a model that lost its shape on opening
    // would have nothing to record.
    ASSERT_TRUE(contains_ordered_payload(docx::whole_document_to_value(opened.model.package))) << c.tables;
    auto texts = build_field_order_texts(opened.model);
    ASSERT_TRUE(texts.ok()) << c.tables << ": " << texts.error();
    bool has_shape = false;
    // The search is in the values, which keep the written order with "type" in front; the keys are
    // sorted texts and are not looked at.
    for (const auto& [sorted, ordered] : *texts) has_shape |= ordered.starts_with("{\"type\":\"shape\"");
    EXPECT_TRUE(has_shape) << c.tables;
    // The bound kept for texts from outside refuses the same document.
    EXPECT_FALSE(json::parse_ordered_json("{\"package\":" + docx::whole_document_to_json_text(opened.model.package) + "}").ok());
    // And the whole document seeds: the body and one story per nested cell.
    auto seeded = seed_document(std::move(opened.model), nullptr);
    // The model was moved into the seeding just above, so whatever still needs it has to run
    // before that call.
    ASSERT_TRUE(seeded.ok()) << c.tables << ": " << seeded.error();
    // One story for the body and one for each nested table's cell: 21 tables give 22 stories, and
    // 128 give 129.
    EXPECT_EQ(seeded->context.stories.size(), static_cast<size_t>(c.tables) + 1);
  }
}

// The document's package is left at its defaults and the two lists hold plain strings, so the
// build must succeed with both present and still find nothing to record.
TEST(FieldOrderTexts, TemplateVariablesAndWarningsFollowThePackage) {
  docx::ParsedDocument document;
  document.template_variables = std::vector<std::string>{"client"};
  document.warnings = std::vector<std::string>{"w"};
  auto texts = build_field_order_texts(document);
  ASSERT_TRUE(texts.ok());
  EXPECT_TRUE(texts->empty());
}

}  // namespace
}  // namespace qmd::seeding::field_order_texts_test
