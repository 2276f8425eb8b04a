/*
 * Pins the message of every story edit error and document edit error, and the lifting of the first
 * kind into the second. Each test walks a table with one row per alternative of the error's
 * variant, in the order the variant declares them. A static_assert on the table's length and a
 * check of each row's index together prove that no alternative is left out or listed twice. The
 * two tests each open a different namespace, since both namespaces define names such as
 * StoryNotFound.
 */
#include "docx_edit/edit_error.hpp"

#include <gtest/gtest.h>

namespace qmd::edit::edit_error_test {
namespace {

TEST(EditError, StoryEditErrorsHaveTheirMessagesAndLiftToTheDocumentForm) {
  using namespace story_edit;
  // One row per alternative: the error, its own message, and the message after lifting. The last
  // two are mostly equal; they differ for FinalParagraphMerge and InvalidStateVector.
  struct Case {
    StoryEditError error;
    std::string message;
    std::string lifted;  // the message of the lifted error
  };
  const Case cases[] = {
      {{StoryAlreadyExists{"body"}}, "story body already exists", "story body already exists"},
      {{StoryNotFound{"body"}}, "story body was not found", "story body was not found"},
      {{CommentNotFound{"c1"}}, "comment c1 was not found", "comment c1 was not found"},
      {{ParagraphNotFound{"1:0"}}, "paragraph 1:0 was not found", "paragraph 1:0 was not found"},
      {{InvalidRange{5, 3}}, "invalid range 5..3", "invalid range 5..3"},
      {{IndexOutsideStory{9, 4}}, "index 9 is outside the story length 4", "index 9 is outside the story length 4"},
      {{ExpectedPilcrow{"hf:1", 7}}, "expected a pilcrow embed at hf:1:7", "expected a pilcrow embed at hf:1:7"},
      {{FinalParagraphMerge{"body", 12}}, "cannot merge the final paragraph at body:12",
       "paragraph body:12 is the final paragraph of its story"},
      {{InvalidComment{"no range"}}, "invalid comment: no range", "invalid comment: no range"},
      // Both decoder failures are one failure once lifted.
      {{InvalidStateVector{"eof"}}, "invalid state vector: eof", "invalid update: eof"},
      {{InvalidUpdate{"eof"}}, "invalid update: eof", "invalid update: eof"},
      {{SchemaManagedProperty{"numPr"}}, "paragraph property numPr is managed by the schema",
       "paragraph property numPr is managed by the schema"},
  };
  // A new alternative without a row here stops the build. Its row must go at the matching
  // position, because the loop compares the row number with the variant index.
  static_assert(std::variant_size_v<decltype(StoryEditError::form)> == std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.message);
    EXPECT_EQ(c.error.form.index(), i);
    EXPECT_EQ(story_edit_error_display(c.error), c.message);
    // Goes through the lift and then the document form's own display, so a lift to the wrong
    // alternative shows up as a different message.
    EXPECT_EQ(edit_error_display(lift_story_edit_error(c.error)), c.lifted);
  }
  const DocumentEditError merge = lift_story_edit_error({FinalParagraphMerge{"body", 12}});
  // ASSERT rather than EXPECT, because std::get on the next line would throw if another
  // alternative were held.
  ASSERT_TRUE(std::holds_alternative<document_edit::FinalParagraph>(merge.form));
  // The lift folds story and index into one paragraph name: "body" and 12 become "body:12".
  EXPECT_EQ(std::get<document_edit::FinalParagraph>(merge.form).paragraph, "body:12");
  // Compares the alternatives themselves, which equal messages alone would not prove to be the
  // same.
  EXPECT_EQ(lift_story_edit_error({InvalidStateVector{"x"}}).form.index(),
            lift_story_edit_error({InvalidUpdate{"x"}}).form.index());
}

TEST(EditError, DocumentEditErrorsHaveTheirMessages) {
  using namespace document_edit;
  // Some rows fix how numbers are printed. The index 4294967295 must stay unsigned and not turn
  // into -1, and the character 0xFFFE is written in uppercase hex as U+FFFE. Alternatives without
  // fields, such as EmptyRange, have a fixed sentence.
  const std::pair<DocumentEditError, std::string> cases[] = {
      {{StoryNotFound{"body"}}, "story body was not found"},
      {{StoryAlreadyExists{"body"}}, "story body already exists"},
      {{ParagraphNotFound{"p"}}, "paragraph p was not found"},
      {{EmbedNotFound{"e"}}, "embed e was not found"},
      {{CommentNotFound{"c"}}, "comment c was not found"},
      {{TrackedChangeNotFound{"7"}}, "tracked change 7 was not found"},
      {{StyleNotDefined{"Heading9"}}, "style Heading9 is not defined"},
      {{SearchTextNotFound{"needle"}}, "search text needle was not found"},
      {{SearchTextAmbiguous{"a", 3}}, "search text a occurs 3 times; narrow the search"},
      {{EmptyRange{}}, "the range is empty"},
      {{InvalidRange{5, 3}}, "invalid range 5..3"},
      {{IndexOutsideStory{4294967295u, 1}}, "index 4294967295 is outside the story length 1"},
      {{ExpectedPilcrow{"body", 0}}, "expected a pilcrow embed at body:0"},
      {{FinalParagraph{"body:12"}}, "paragraph body:12 is the final paragraph of its story"},
      {{FirstParagraph{"1:0"}}, "paragraph 1:0 is the first paragraph of its story"},
      {{RangeOverlapsChange{}}, "the range overlaps a tracked change"},
      {{NotTopLevel{}}, "the target is not top-level content of its story"},
      {{LockedContentControl{}}, "the target is inside a locked content control"},
      {{BreakInInsertedText{}}, "inserted text may not contain paragraph or line breaks"},
      {{SchemaManagedProperty{"pStyle"}}, "paragraph property pStyle is managed by the schema"},
      {{InvalidFormatValue{"bold"}}, "invalid format value: bold"},
      {{TableNotFound{2, "body"}}, "table 2 was not found in story body"},
      {{InvalidTable{"no rows"}}, "invalid table: no rows"},
      {{InvalidComment{"x"}}, "invalid comment: x"},
      {{InvalidUpdate{"truncated"}}, "invalid update: truncated"},
      {{TextControlContent{}},
       "a text content control holds its text as content; fill it with setContentControlText"},
      {{CharacterNotAllowed{0xFFFE}},
       "inserted text may not contain the character U+FFFE, which a document cannot hold"},
  };
  // Same guard as for the story errors: the table must grow with the variant, and in its order.
  static_assert(std::variant_size_v<decltype(DocumentEditError::form)> == std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].second);
    // If rows are out of order this fails even when every message is right, which keeps each row
    // tied to its own alternative.
    EXPECT_EQ(cases[i].first.form.index(), i);
    EXPECT_EQ(edit_error_display(cases[i].first), cases[i].second);
  }
}

}  // namespace
}  // namespace qmd::edit::edit_error_test
