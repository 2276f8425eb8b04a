// Fields as one embed each, summed up by their cached result, and tracked changes as revision marks.
#include <gtest/gtest.h>

#include "json/content.hpp"
#include "json/value_writer.hpp"
#include "seeding/field_seeding.hpp"
#include "json_values.hpp"

namespace qmd::seeding::field_seeding_test {
namespace {

using json::Value;
using testing::parsed;

// Joins the names in mark order with single spaces and leaves the attributes out. No marks give an
// empty string, which is how a case says that nothing applies.
std::string mark_names(const SeededMarks& marks) {
  std::string out;
  for (const SeededMark& m : marks) out += (out.empty() ? "" : " ") + m.name;
  return out;
}

// The payload without its "fieldData", which the key tests look at on their own.
std::string payload_text(SeededField f) {
  // The field is taken by value, so erasing the member changes this copy and not the caller's
  // field.
  f.payload.erase("fieldData");
  return json::value_to_text(Value(f.payload));
}

// The display text joins the text items of the runs that stand directly in the result: "abc" and
// "def" give "abcdef". The tab, the text item without a text, the run inside a hyperlink and the
// text outside a run add nothing. A simple field's result is its "content", a complex field's its
// "fieldResult".
TEST(FieldSeeding, PayloadSumsUpTheCachedResult) {
  const FormattingKeyTable none;
  struct Case {
    const char* record;
    const char* payload;
  };
  // The second record has text in its field code alone, which is no result, so hasCachedResult
  // stays false. A null type or instruction is left out of the payload. Flags count when they are
  // true booleans, so "yes" and 1 read as false, and a display mode that is no string falls back
  // to "result". A record that is no object gives a complex field with these defaults.
  const Case cases[] = {
      {"{\"type\":\"simpleField\",\"fieldType\":\"PAGE\",\"instruction\":\" PAGE \",\"content\":["
       "{\"type\":\"run\",\"content\":[{\"type\":\"text\",\"text\":\"abc\"}]},"
       "{\"type\":\"run\",\"content\":[{\"type\":\"tab\"},{\"type\":\"text\",\"text\":\"def\"},{\"type\":\"text\"}]},"
       "{\"type\":\"hyperlink\",\"children\":[{\"type\":\"run\",\"content\":[{\"type\":\"text\",\"text\":\"no\"}]}]},"
       "{\"type\":\"text\",\"text\":\"no\"}]}",
       "{\"dirty\":false,\"displayMode\":\"result\",\"displayText\":\"abcdef\",\"fieldKind\":\"simple\","
       "\"fieldType\":\"PAGE\",\"fldLock\":false,\"hasCachedResult\":true,\"instruction\":\" PAGE \","
       "\"modelKind\":\"field\"}"},
      {"{\"type\":\"complexField\",\"fieldCode\":[{\"type\":\"run\",\"content\":[{\"type\":\"text\",\"text\":\"x\"}]}]}",
       "{\"dirty\":false,\"displayMode\":\"result\",\"displayText\":\"\",\"fieldKind\":\"complex\",\"fldLock\":false,"
       "\"hasCachedResult\":false,\"modelKind\":\"field\"}"},
      // Display mode, locks and null members as the record gives them.
      {"{\"type\":\"complexField\",\"fieldType\":null,\"instruction\":null,\"fldLock\":true,\"dirty\":true,"
       "\"fieldTree\":{\"displayMode\":\"code\"},\"fieldResult\":[{\"type\":\"run\",\"content\":"
       "[{\"type\":\"text\",\"text\":\"7\"}]}]}",
       "{\"dirty\":true,\"displayMode\":\"code\",\"displayText\":\"7\",\"fieldKind\":\"complex\",\"fldLock\":true,"
       "\"hasCachedResult\":true,\"modelKind\":\"field\"}"},
      {"{\"type\":\"simpleField\",\"fldLock\":\"yes\",\"dirty\":1,\"fieldTree\":{\"displayMode\":3},\"content\":7}",
       "{\"dirty\":false,\"displayMode\":\"result\",\"displayText\":\"\",\"fieldKind\":\"simple\",\"fldLock\":false,"
       "\"hasCachedResult\":false,\"modelKind\":\"field\"}"},
      {"\"field\"",
       "{\"dirty\":false,\"displayMode\":\"result\",\"displayText\":\"\",\"fieldKind\":\"complex\",\"fldLock\":false,"
       "\"hasCachedResult\":false,\"modelKind\":\"field\"}"},
  };
  for (const auto& c : cases) EXPECT_EQ(payload_text(seed_field(parsed(c.record), nullptr, none)), c.payload) << c.record;
}

TEST(FieldSeeding, FieldDataIsTheRecordsFormattingKey) {
  const Value record = parsed("{\"type\":\"simpleField\",\"sourceOrdinal\":3,\"instruction\":\"PAGE\",\"fldLock\":true}");
  // With an empty table the field data is the record's own sorted text, less its "sourceOrdinal".
  // The pointer from `find` leads into a temporary field that lives to the end of this expression,
  // so it must not be kept.
  EXPECT_EQ(*seed_field(record, nullptr, {}).payload.find("fieldData"),
            Value("{\"fldLock\":true,\"instruction\":\"PAGE\",\"type\":\"simpleField\"}"));
  // The key here is the very text expected above. Once it is found, its value with "type" first
  // takes the place of the sorted text.
  const FormattingKeyTable table{{"{\"fldLock\":true,\"instruction\":\"PAGE\",\"type\":\"simpleField\"}",
                                  "{\"type\":\"simpleField\",\"instruction\":\"PAGE\",\"fldLock\":true}"}};
  EXPECT_EQ(*seed_field(record, nullptr, table).payload.find("fieldData"),
            Value("{\"type\":\"simpleField\",\"instruction\":\"PAGE\",\"fldLock\":true}"));
}

TEST(FieldSeeding, MarksComeFromTheFirstFormattedResultRunOverTheBase) {
  // The base gives each field an underline before its own formatting is laid over it. It shows up
  // in all the cases but the last, where the field's style "none" switches it off.
  const Value base = parsed("{\"underline\":{\"style\":\"single\"}}");
  const std::pair<const char*, const char*> cases[] = {
      // The first result run that has formatting wins, whatever the field's own formatting.
      {"{\"type\":\"complexField\",\"formatting\":{\"bold\":true},\"fieldResult\":[{\"type\":\"run\"},"
       "{\"type\":\"run\",\"formatting\":{\"italic\":true}},{\"type\":\"run\",\"formatting\":{\"strike\":true}}]}",
       "italic underline"},
      {"{\"type\":\"complexField\",\"formatting\":{\"bold\":true},\"fieldResult\":[{\"type\":\"run\"}]}",
       "bold underline"},
      // A simple field has no formatting of its own to fall back on.
      {"{\"type\":\"simpleField\",\"formatting\":{\"bold\":true},\"content\":[{\"type\":\"run\"}]}", "underline"},
      // A null formatting counts as found and adds nothing.
      {"{\"type\":\"complexField\",\"formatting\":{\"bold\":true},\"fieldResult\":[{\"type\":\"run\",\"formatting\":null}]}",
       "underline"},
      {"{\"type\":\"complexField\",\"formatting\":{\"underline\":{\"style\":\"none\"}}}", ""},
  };
  for (const auto& [record, marks] : cases) {
    EXPECT_EQ(mark_names(seed_field(parsed(record), &base, {}).marks), marks) << record;
  }
  // With neither a base nor formatted runs there is nothing to make marks from.
  EXPECT_TRUE(seed_field(parsed("{\"type\":\"simpleField\"}"), nullptr, {}).marks.empty());
}

// A type outside the known four, or a node that is no object, reads as a deletion. An id is kept
// as text whether it was a string or a number: 7 gives "7", 1.5 gives "1.5", and 1e15, being a
// double, gives "1000000000000000.0". An author that is empty or no string is absent, as is a date
// that is no string, and an "info" that is no object leaves all three absent.
TEST(FieldSeeding, RevisionMarksReadKindAndChangeInfo) {
  using K = RevisionMark::Kind;
  // Each expected mark lists its kind, id, author and date, in that order.
  const std::pair<const char*, RevisionMark> cases[] = {
      {"{\"type\":\"deletion\",\"info\":{\"id\":7,\"author\":\"\"}}", {K::deletion, "7", std::nullopt, std::nullopt}},
      {"{\"type\":\"moveTo\"}", {K::move_to, std::nullopt, std::nullopt, std::nullopt}},
      {"{\"type\":\"insertion\",\"info\":{\"id\":\"3\",\"author\":\"A\",\"date\":\"2024-01-02T03:04:05Z\"}}",
       {K::insertion, "3", "A", "2024-01-02T03:04:05Z"}},
      {"{\"type\":\"moveFrom\",\"info\":{\"id\":1.5,\"author\":true,\"date\":[],\"extra\":1}}",
       {K::move_from, "1.5", std::nullopt, std::nullopt}},
      {"{\"type\":\"other\",\"info\":{\"id\":1e15,\"author\":null}}",
       {K::deletion, "1000000000000000.0", std::nullopt, std::nullopt}},
      {"{\"type\":\"insertion\",\"info\":\"x\"}", {K::insertion, std::nullopt, std::nullopt, std::nullopt}},
      {"[\"insertion\"]", {K::deletion, std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const auto& [node, mark] : cases) EXPECT_EQ(seed_revision_mark(parsed(node)), mark) << node;
}

}  // namespace
}  // namespace qmd::seeding::field_seeding_test
