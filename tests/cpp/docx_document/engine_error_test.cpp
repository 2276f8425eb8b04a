/*
 * Checks how engine errors are shown to a caller: the text built for an error and the exception
 * class it is raised as. One table pairs sample errors with both results, and a second pins the
 * names and numeric values of the export refusal codes. The functions tested depend on the error
 * alone, so the rows are independent and can stand in any order.
 */
#include "docx_document/engine_error.hpp"

#include <gtest/gtest.h>

namespace qmd::document::engine_error_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using namespace engine_error;
using opc::container_error;

// One row: an error with the exact text and the exception class expected for it.
struct Case {
  EngineError error;
  std::string message;
  ExceptionClass raised_as;
};

// The paragraph identities in the rows come already quoted, and the message prints them as given
// without adding quotes. For a refused export the message is the code's name, a colon and the
// text; the "{}" given as the middle value does not appear.
TEST(EngineError, EachKindHasItsMessageAndException) {
  // In a row the outer braces build the Case, the next pair the EngineError, and inside is the
  // kind. The number in LayoutInput picks the prefix: 1 gives "invalid: ", while 2 and 0 both give
  // "unsupported: ". Mind the argument order of the two render caps: RenderSideCap has the cap
  // last, RenderPixelCap has it first. There 5000 x 4000 is 20000000 pixels, above the cap of
  // 16777216.
  const Case cases[] = {
      {{Package{container_error("not a zip archive")}},
       "container error: not a zip archive", ExceptionClass::ParseError},
      {{StoryEdit{{edit::story_edit::StoryNotFound{"body"}}}}, "story body was not found",
       ExceptionClass::EditError},
      {{EditRejected{{edit::document_edit::InvalidUpdate{"truncated"}}}}, "invalid update: truncated",
       ExceptionClass::EditError},
      {{LayoutInput{1, "no blocks"}}, "invalid: no blocks", ExceptionClass::LayoutError},
      {{LayoutInput{2, "floating tables"}}, "unsupported: floating tables",
       ExceptionClass::LayoutError},
      {{LayoutInput{0, "x"}}, "unsupported: x", ExceptionClass::LayoutError},
      {{LayoutFailed{"build failed"}}, "build failed", ExceptionClass::LayoutError},
      {{ParagraphNotFound{"\"0A1B\""}}, "paragraph \"0A1B\" was not found",
       ExceptionClass::KeyError},
      {{DuplicateParagraphId{"\"0A1B\""}}, "more than one paragraph has the ID \"0A1B\"",
       ExceptionClass::KeyError},
      {{NotPlainParagraph{"\"0A1B\""}}, "paragraph \"0A1B\" is not a plain single-run paragraph",
       ExceptionClass::UnsupportedEditError},
      {{InvalidArgument{"font family is empty"}}, "font family is empty",
       ExceptionClass::ValueError},
      {{InvalidInput{"image relationship id is empty"}}, "image relationship id is empty",
       ExceptionClass::ValueError},
      {{RegistrationLimit{"more than 256 images"}}, "more than 256 images",
       ExceptionClass::RenderError},
      {{RenderSideCap{16385, 1, 16384}},
       "requested render is 16385x1px, exceeds the 16384px per-side cap; lower the page "
       "dimensions",
       ExceptionClass::RenderError},
      {{RenderPixelCap{16777216, 5000, 4000}},
       "requested render is 5000x4000px, exceeds the 16777216-pixel allocation cap; lower the "
       "page dimensions",
       ExceptionClass::RenderError},
      {{RenderFailed{"bad color: #zz"}}, "bad color: #zz", ExceptionClass::RenderError},
      {{ExportRefused{ExportRefusalCode::InvalidOptions, std::nullopt,
                      "maxBlocks must be at least 1"}},
       "invalid-options: maxBlocks must be at least 1", ExceptionClass::ExportError},
      {{ExportRefused{ExportRefusalCode::LayoutNotConverged, "{}", "gave up"}},
       "layout-not-converged: gave up", ExceptionClass::ExportError},
  };
  for (const auto& c : cases) {
    // The expectations do not stop the loop, so the trace tells which row a failure belongs to.
    SCOPED_TRACE(c.message);
    EXPECT_EQ(engine_error_display(c.error), c.message);
    EXPECT_EQ(engine_error_exception(c.error), c.raised_as);
  }
}

// The index in the table is the expected numeric value, so the codes must run from 0 without gaps.
// Inserting a code in the middle of the enum, or reordering it, fails here even if the names stay
// right.
TEST(EngineError, RefusalCodesAreNamedInTheirOrder) {
  const std::pair<ExportRefusalCode, std::string_view> cases[] = {
      {ExportRefusalCode::InvalidOptions, "invalid-options"},
      {ExportRefusalCode::LimitExceeded, "limit-exceeded"},
      {ExportRefusalCode::Unsupported, "unsupported"},
      {ExportRefusalCode::StaleDocument, "stale-document"},
      {ExportRefusalCode::StaleLayout, "stale-layout"},
      {ExportRefusalCode::LayoutUnavailable, "layout-unavailable"},
      {ExportRefusalCode::UnsupportedRevisionLayout, "unsupported-revision-layout"},
      {ExportRefusalCode::LayoutNotConverged, "layout-not-converged"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(static_cast<size_t>(cases[i].first), i);
    EXPECT_EQ(export_refusal_code_name(cases[i].first), cases[i].second);
  }
}

}  // namespace
}  // namespace qmd::document::engine_error_test
