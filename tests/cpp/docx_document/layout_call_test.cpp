/*
 * Runs whole layout calls from the JSON envelope to the JSON record and checks the result or the
 * failure. The helper lay_out chains reading, pagination and writing, and stops at the first step
 * that fails. Both outcomes share one struct, so a single table can hold successes and failures
 * side by side.
 */
#include "docx_document/layout_call.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace qmd::document::layout_call_test {
namespace {

// The whole engine side of one call: read, paginate, write; or the failure's message and the
// exception it is raised as.
struct Outcome {
  // The record's JSON on success, the error's message on failure.
  std::string text;
  uint64_t pages = 0;
  // Empty exactly when the call succeeded; the page count stays 0 on failure.
  std::optional<ExceptionClass> raised_as;
};

// Each step takes over the result of the one before by move, so the earlier results must not be
// read again.
Outcome lay_out(std::string_view envelope) {
  auto input = read_layout_call_input(envelope);
  if (!input.ok()) return {engine_error_display(input.error()), 0, engine_error_exception(input.error())};
  auto laid_out = paginate(std::move(input).value());
  if (!laid_out.ok()) return {engine_error_display(laid_out.error()), 0, engine_error_exception(laid_out.error())};
  LayoutRecord record = write_layout_record(std::move(laid_out).value());
  return {std::move(record.json), record.pages, std::nullopt};
}

// Cut off after "right": so that a case can supply the number and the closing braces.
constexpr const char kMargins[] = R"("margins":{"top":96,"bottom":96,"left":400,"right":)";

TEST(LayoutCall, ReadsPaginatesAndWritesOrNamesTheFailure) {
  struct Case {
    std::string envelope;
    std::string text;
    uint64_t pages;
    std::optional<ExceptionClass> raised_as;
  };
  // Without options the page is 816 by 1056 with margins of 96. In the second case the margins 400
  // + 416 = 816 use up that whole width, so no content area is left. Block kinds are case
  // sensitive, so "Paragraph" is unknown. In the last case the object ends at column 15, a space
  // follows, and the stray bracket is column 17.
  const Case cases[] = {
      {R"({"measured":[]})",
       R"({"pageSize":{"w":816.0,"h":1056.0},"pages":[{"number":1,"fragments":[],"margins":{"top":96.0,)"
       R"("right":96.0,"bottom":96.0,"left":96.0,"header":96.0,"footer":96.0},"size":{"w":816.0,"h":1056.0}}]})",
       1, std::nullopt},
      {std::string(R"({"measured":[],"options":{)") + kMargins + "416}}}",
       "invalid: layoutDocument: page size and margins yield no content area", 0, ExceptionClass::LayoutError},
      {R"({"measured":[{"block":{"kind":"Paragraph","id":1},"measure":{"kind":"pageBreak"}}]})",
       "unsupported: unknown block kind", 0, ExceptionClass::LayoutError},
      {R"({"measured":[]} ])", "invalid layout input: trailing characters at line 1 column 17", 0,
       ExceptionClass::ValueError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.envelope);
    const Outcome outcome = lay_out(c.envelope);
    EXPECT_EQ(outcome.text, c.text);
    EXPECT_EQ(outcome.pages, c.pages);
    EXPECT_EQ(outcome.raised_as, c.raised_as);
  }
}

// Five pairs of a page break and an image give five pages and not six: the first break has nothing
// before it and adds no page.
TEST(LayoutCall, TheRecordCountsThePagesOfTheResult) {
  std::string envelope = R"({"measured":[)";
  for (int i = 0; i < 5; ++i)
    envelope += std::string(i ? "," : "") + R"({"block":{"kind":"pageBreak","id":1},"measure":{"kind":"pageBreak"}},)" +
                R"({"block":{"kind":"image","id":2,"src":"a","width":1,"height":1},"measure":["image",5,5]})";
  const Outcome outcome = lay_out(envelope + "]}");
  ASSERT_FALSE(outcome.raised_as);
  EXPECT_EQ(outcome.pages, 5u);
  EXPECT_NE(outcome.text.find(R"("number":5,)"), std::string::npos);
}

}  // namespace
}  // namespace qmd::document::layout_call_test
