// Which comments of the model's JSON form are usable, and the texts and blocks they give.
#include <gtest/gtest.h>

#include "json/value_writer.hpp"
#include "seeding/comment_records.hpp"
#include "json_values.hpp"

namespace qmd::seeding::comment_records_test {
namespace {

using testing::parsed;

// The record in one line, "skipped" for none: id|author|date|parent|done|blocks.
std::string describe(const std::optional<CommentRecord>& r) {
  if (!r) return "skipped";
  auto opt = [](const std::optional<std::string>& s) { return s ? *s : std::string("-"); };
  return r->id + "|" + opt(r->author) + "|" + opt(r->date) + "|" + opt(r->parent_id) + "|" +
         (r->done ? "done" : "open") + "|" + json::value_to_text(json::Value(r->blocks));
}

TEST(CommentRecords, ReadFromTheModelForm) {
  struct Case {
    const char* comment;
    const char* expected;
  } cases[] = {
      {R"({"id":7})", "7|-|-|-|open|[]"},
      {R"({"id":7.5})", "7.5|-|-|-|open|[]"},
      {R"({"id":-3})", "-3|-|-|-|open|[]"},
      {R"({"id":1e15})", "1000000000000000.0|-|-|-|open|[]"},
      {R"({"id":"c1","author":"Ann","date":"2024-01-02","parentId":4,"done":true})",
       "c1|Ann|2024-01-02|4|done|[]"},
      {R"({"id":"0","author":"","date":null,"parentId":[1],"done":"true"})", "0|-|-|-|open|[]"},
      {R"({"id":"1","done":1})", "1|-|-|-|open|[]"},
      // Blocks win when they hold something; an empty list falls back to the flat content.
      {R"({"id":"1","blockContent":[{"type":"paragraph"}],"content":[{"x":1}]})", R"(1|-|-|-|open|[{"type":"paragraph"}])"},
      {R"({"id":"1","blockContent":[],"content":[{"x":1}]})", R"(1|-|-|-|open|[{"x":1}])"},
      {R"({"id":"1","blockContent":{},"content":"text"})", "1|-|-|-|open|[]"},
      {R"({"id":""})", "skipped"},
      {R"({"id":null})", "skipped"},
      {R"({"id":true})", "skipped"},
      {R"({"id":["1"]})", "skipped"},
      {R"({"author":"Ann"})", "skipped"},
      {R"(["1"])", "skipped"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(read_comment_record(parsed(c.comment))), c.expected) << c.comment;
}

}  // namespace
}  // namespace qmd::seeding::comment_records_test
