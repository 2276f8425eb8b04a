// The failures of editing, as values with fixed messages. A story-level step fails with a
// StoryEditError; the operations that callers reach return a DocumentEditError, into which
// every StoryEditError lifts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace qmd::edit {

namespace story_edit {
// The forms are plain aggregates that hold just the values their messages print; the wording
// itself is kept out of them.
struct StoryAlreadyExists { std::string story_id; };
struct StoryNotFound { std::string story_id; };
struct CommentNotFound { std::string comment_id; };
struct ParagraphNotFound { std::string para_id; };
struct InvalidRange { uint32_t start = 0; uint32_t end = 0; };
struct IndexOutsideStory { uint32_t index = 0; uint32_t length = 0; };
struct ExpectedPilcrow { std::string story_id; uint32_t offset = 0; };
// Lifts to document_edit::FinalParagraph, the one story form whose fields are joined into a single
// string on the way.
struct FinalParagraphMerge { std::string story_id; uint32_t offset = 0; };
struct InvalidComment { std::string detail; };
// Lifts to document_edit::InvalidUpdate, so a document-level caller cannot tell it from a failed
// update.
struct InvalidStateVector { std::string detail; };
struct InvalidUpdate { std::string detail; };
struct SchemaManagedProperty { std::string property; };
}  // namespace story_edit

// A default-made value holds the first form, StoryAlreadyExists with an empty id. It does not
// stand for "no error", and reordering the list changes what it holds.
struct StoryEditError {
  std::variant<story_edit::StoryAlreadyExists, story_edit::StoryNotFound, story_edit::CommentNotFound,
               story_edit::ParagraphNotFound, story_edit::InvalidRange, story_edit::IndexOutsideStory,
               story_edit::ExpectedPilcrow, story_edit::FinalParagraphMerge, story_edit::InvalidComment,
               story_edit::InvalidStateVector, story_edit::InvalidUpdate,
               story_edit::SchemaManagedProperty>
      form;
};

namespace document_edit {
// Several names repeat those in story_edit but are separate types. Code that builds an error must
// pick the namespace that matches the wrapper it returns.
struct StoryNotFound { std::string story_id; };
struct StoryAlreadyExists { std::string story_id; };
struct ParagraphNotFound { std::string para_id; };
struct EmbedNotFound { std::string embed_id; };
struct CommentNotFound { std::string comment_id; };
struct TrackedChangeNotFound { std::string change_id; };
struct StyleNotDefined { std::string style_id; };
struct SearchTextNotFound { std::string text; };
struct SearchTextAmbiguous { std::string text; uint64_t count = 0; };
struct EmptyRange {};
// add_anchored_comment returns this for end <= start, so an empty comment range such as 5..5 lands
// here and not in EmptyRange.
struct InvalidRange { uint32_t start = 0; uint32_t end = 0; };
// For a comment range the index is its end, which may equal the length: 10 in a story of length 10
// is accepted, 11 is not.
struct IndexOutsideStory { uint32_t index = 0; uint32_t length = 0; };
struct ExpectedPilcrow { std::string story_id; uint32_t offset = 0; };
// A string and not an id with an offset, because a lifted FinalParagraphMerge arrives as
// "story:offset".
struct FinalParagraph { std::string paragraph; };
struct FirstParagraph { std::string paragraph; };
struct RangeOverlapsChange {};
struct NotTopLevel {};
struct LockedContentControl {};
struct BreakInInsertedText {};
struct SchemaManagedProperty { std::string property; };
struct InvalidFormatValue { std::string detail; };
struct TableNotFound { uint32_t table = 0; std::string story_id; };
struct InvalidTable { std::string detail; };
// The detail is the bare reason. The display text adds "invalid comment: " in front, so a detail
// that began with it would show it twice.
struct InvalidComment { std::string detail; };
struct InvalidUpdate { std::string detail; };
struct TextControlContent {};
// A character XML cannot hold (a C0 control other than tab, line feed, carriage return and form
// feed; U+FFFE; U+FFFF), which no saved package could carry.
struct CharacterNotAllowed { uint32_t code_point = 0; };
}  // namespace document_edit

// Needs a form for each story form to lift into, though not one of the same name:
// FinalParagraphMerge and InvalidStateVector go to differently named ones.
struct DocumentEditError {
  std::variant<document_edit::StoryNotFound, document_edit::StoryAlreadyExists,
               document_edit::ParagraphNotFound, document_edit::EmbedNotFound,
               document_edit::CommentNotFound, document_edit::TrackedChangeNotFound,
               document_edit::StyleNotDefined, document_edit::SearchTextNotFound,
               document_edit::SearchTextAmbiguous, document_edit::EmptyRange, document_edit::InvalidRange,
               document_edit::IndexOutsideStory, document_edit::ExpectedPilcrow,
               document_edit::FinalParagraph, document_edit::FirstParagraph,
               document_edit::RangeOverlapsChange, document_edit::NotTopLevel,
               document_edit::LockedContentControl, document_edit::BreakInInsertedText,
               document_edit::SchemaManagedProperty, document_edit::InvalidFormatValue,
               document_edit::TableNotFound, document_edit::InvalidTable, document_edit::InvalidComment,
               document_edit::InvalidUpdate, document_edit::TextControlContent,
               document_edit::CharacterNotAllowed>
      form;
};

// The prefixes of the two decoder failures, followed by the decoder's own text.
inline constexpr std::string_view kInvalidStateVectorPrefix = "invalid state vector: ";
// Also precedes the detail of a state vector failure once that has been lifted.
inline constexpr std::string_view kInvalidUpdatePrefix = "invalid update: ";

std::string story_edit_error_display(const StoryEditError& e);
std::string edit_error_display(const DocumentEditError& e);
// Consumes its argument; move the error in when it is no longer needed.
DocumentEditError lift_story_edit_error(StoryEditError e);

}  // namespace qmd::edit
