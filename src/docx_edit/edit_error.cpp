/*
 * Renders edit errors as text and lifts story-level errors into document-level ones. Both work by
 * std::visit over the variant in `form`: Message picks a text overload by the form's type, and
 * Lift maps each story form to a document form. A form added to either variant needs a text
 * overload, and one added to the story variant also a Lift operator, or the visit does not
 * compile.
 */
#include "docx_edit/edit_error.hpp"

#include <fmt/format.h>

namespace qmd::edit {

namespace {

// Both vocabularies share their forms' texts: one overload per form, whichever type holds it.
struct Message {
  // One visitor serves both variants because forms of the same name in the two namespaces are
  // distinct types, so overload resolution finds the right text. The overloads may stand below
  // this call, since a member body sees the whole class.
  template <class T>
  std::string operator()(const T& e) const { return text(e); }

  // The helpers from here to schema_managed hold wording used by both vocabularies. A form that
  // goes through the same helper on both sides reads the same before and after lifting.
  static std::string story_not_found(const std::string& id) { return fmt::format("story {} was not found", id); }
  static std::string story_exists(const std::string& id) { return fmt::format("story {} already exists", id); }
  static std::string comment_not_found(const std::string& id) { return fmt::format("comment {} was not found", id); }
  static std::string paragraph_not_found(const std::string& id) {
    return fmt::format("paragraph {} was not found", id);
  }
  // The ends are printed as given, without sorting: start 7 and end 3 give "invalid range 7..3".
  static std::string invalid_range(uint32_t s, uint32_t e) { return fmt::format("invalid range {}..{}", s, e); }
  // The index comes first, then the length: 12 and 10 give "index 12 is outside the story length
  // 10". Both are uint32_t, so swapped arguments would still compile.
  static std::string outside(uint32_t i, uint32_t n) {
    return fmt::format("index {} is outside the story length {}", i, n);
  }
  static std::string expected_pilcrow(const std::string& id, uint32_t at) {
    return fmt::format("expected a pilcrow embed at {}:{}", id, at);
  }
  static std::string invalid_comment(const std::string& d) { return fmt::format("invalid comment: {}", d); }
  // The prefix comes from the header's constant, so this text and code that uses the constant stay
  // in step.
  static std::string invalid_update(const std::string& d) { return fmt::format("{}{}", kInvalidUpdatePrefix, d); }
  static std::string schema_managed(const std::string& p) {
    return fmt::format("paragraph property {} is managed by the schema", p);
  }

  // StoryEditError
  static std::string text(const story_edit::StoryAlreadyExists& e) { return story_exists(e.story_id); }
  static std::string text(const story_edit::StoryNotFound& e) { return story_not_found(e.story_id); }
  static std::string text(const story_edit::CommentNotFound& e) { return comment_not_found(e.comment_id); }
  static std::string text(const story_edit::ParagraphNotFound& e) { return paragraph_not_found(e.para_id); }
  static std::string text(const story_edit::InvalidRange& e) { return invalid_range(e.start, e.end); }
  static std::string text(const story_edit::IndexOutsideStory& e) { return outside(e.index, e.length); }
  static std::string text(const story_edit::ExpectedPilcrow& e) { return expected_pilcrow(e.story_id, e.offset); }
  // This wording is lost on lifting, where the form becomes FinalParagraph with a text of its own.
  static std::string text(const story_edit::FinalParagraphMerge& e) {
    return fmt::format("cannot merge the final paragraph at {}:{}", e.story_id, e.offset);
  }
  static std::string text(const story_edit::InvalidComment& e) { return invalid_comment(e.detail); }
  // The separate prefix shows only for a story error; once lifted, the same detail appears behind
  // the invalid update prefix.
  static std::string text(const story_edit::InvalidStateVector& e) {
    return fmt::format("{}{}", kInvalidStateVectorPrefix, e.detail);
  }
  static std::string text(const story_edit::InvalidUpdate& e) { return invalid_update(e.detail); }
  static std::string text(const story_edit::SchemaManagedProperty& e) { return schema_managed(e.property); }

  // DocumentEditError
  static std::string text(const document_edit::StoryNotFound& e) { return story_not_found(e.story_id); }
  static std::string text(const document_edit::StoryAlreadyExists& e) { return story_exists(e.story_id); }
  static std::string text(const document_edit::ParagraphNotFound& e) { return paragraph_not_found(e.para_id); }
  static std::string text(const document_edit::EmbedNotFound& e) {
    return fmt::format("embed {} was not found", e.embed_id);
  }
  static std::string text(const document_edit::CommentNotFound& e) { return comment_not_found(e.comment_id); }
  static std::string text(const document_edit::TrackedChangeNotFound& e) {
    return fmt::format("tracked change {} was not found", e.change_id);
  }
  static std::string text(const document_edit::StyleNotDefined& e) {
    return fmt::format("style {} is not defined", e.style_id);
  }
  static std::string text(const document_edit::SearchTextNotFound& e) {
    return fmt::format("search text {} was not found", e.text);
  }
  // The search text is inserted without quotes: "total" found 3 times gives "search text total
  // occurs 3 times; narrow the search".
  static std::string text(const document_edit::SearchTextAmbiguous& e) {
    return fmt::format("search text {} occurs {} times; narrow the search", e.text, e.count);
  }
  static std::string text(const document_edit::EmptyRange&) { return "the range is empty"; }
  static std::string text(const document_edit::InvalidRange& e) { return invalid_range(e.start, e.end); }
  static std::string text(const document_edit::IndexOutsideStory& e) { return outside(e.index, e.length); }
  static std::string text(const document_edit::ExpectedPilcrow& e) {
    return expected_pilcrow(e.story_id, e.offset);
  }
  // The paragraph string is printed as it comes. One made by Lift holds story and offset, as in
  // "paragraph main:42 is the final paragraph of its story".
  static std::string text(const document_edit::FinalParagraph& e) {
    return fmt::format("paragraph {} is the final paragraph of its story", e.paragraph);
  }
  static std::string text(const document_edit::FirstParagraph& e) {
    return fmt::format("paragraph {} is the first paragraph of its story", e.paragraph);
  }
  static std::string text(const document_edit::RangeOverlapsChange&) { return "the range overlaps a tracked change"; }
  static std::string text(const document_edit::NotTopLevel&) {
    return "the target is not top-level content of its story";
  }
  static std::string text(const document_edit::LockedContentControl&) {
    return "the target is inside a locked content control";
  }
  static std::string text(const document_edit::BreakInInsertedText&) {
    return "inserted text may not contain paragraph or line breaks";
  }
  static std::string text(const document_edit::SchemaManagedProperty& e) { return schema_managed(e.property); }
  static std::string text(const document_edit::InvalidFormatValue& e) {
    return fmt::format("invalid format value: {}", e.detail);
  }
  static std::string text(const document_edit::TableNotFound& e) {
    return fmt::format("table {} was not found in story {}", e.table, e.story_id);
  }
  static std::string text(const document_edit::InvalidTable& e) { return fmt::format("invalid table: {}", e.detail); }
  static std::string text(const document_edit::InvalidComment& e) { return invalid_comment(e.detail); }
  static std::string text(const document_edit::InvalidUpdate& e) { return invalid_update(e.detail); }
  // The message names the operation to use instead, so renaming that operation means changing this
  // text too.
  static std::string text(const document_edit::TextControlContent&) {
    return "a text content control holds its text as content; fill it with setContentControlText";
  }
  // The code point is padded to at least four uppercase hex digits: 0xB prints as U+000B, and
  // 0xFFFE as U+FFFE.
  static std::string text(const document_edit::CharacterNotAllowed& e) {
    return fmt::format("inserted text may not contain the character U+{:04X}, which a document cannot hold",
                       e.code_point);
  }
};

// Maps each story form to its document form. The operators take non-const references so that
// strings can be moved out, which leaves the visited error's strings unspecified; the visited
// variant must therefore be one the caller can give up.
struct Lift {
  DocumentEditError operator()(story_edit::StoryAlreadyExists& e) const {
    return {document_edit::StoryAlreadyExists{std::move(e.story_id)}};
  }
  DocumentEditError operator()(story_edit::StoryNotFound& e) const {
    return {document_edit::StoryNotFound{std::move(e.story_id)}};
  }
  DocumentEditError operator()(story_edit::CommentNotFound& e) const {
    return {document_edit::CommentNotFound{std::move(e.comment_id)}};
  }
  DocumentEditError operator()(story_edit::ParagraphNotFound& e) const {
    return {document_edit::ParagraphNotFound{std::move(e.para_id)}};
  }
  DocumentEditError operator()(story_edit::InvalidRange& e) const {
    return {document_edit::InvalidRange{e.start, e.end}};
  }
  DocumentEditError operator()(story_edit::IndexOutsideStory& e) const {
    return {document_edit::IndexOutsideStory{e.index, e.length}};
  }
  DocumentEditError operator()(story_edit::ExpectedPilcrow& e) const {
    return {document_edit::ExpectedPilcrow{std::move(e.story_id), e.offset}};
  }
  // FinalParagraph holds one string, so the story id and offset are folded into it: "main" and 42
  // become "main:42". The offset is no longer available as a number afterwards.
  DocumentEditError operator()(story_edit::FinalParagraphMerge& e) const {
    return {document_edit::FinalParagraph{fmt::format("{}:{}", e.story_id, e.offset)}};
  }
  DocumentEditError operator()(story_edit::InvalidComment& e) const {
    return {document_edit::InvalidComment{std::move(e.detail)}};
  }
  // Both decoder failures are one failure to the document's callers.
  DocumentEditError operator()(story_edit::InvalidStateVector& e) const {
    // Just the detail moves over, without a prefix: "invalid state vector: x" is shown as "invalid
    // update: x" after lifting.
    return {document_edit::InvalidUpdate{std::move(e.detail)}};
  }
  DocumentEditError operator()(story_edit::InvalidUpdate& e) const {
    return {document_edit::InvalidUpdate{std::move(e.detail)}};
  }
  DocumentEditError operator()(story_edit::SchemaManagedProperty& e) const {
    return {document_edit::SchemaManagedProperty{std::move(e.property)}};
  }
};

}  // namespace

// Visits a const error, so the value stays whole and can still be lifted after its text is made.
std::string story_edit_error_display(const StoryEditError& e) { return std::visit(Message{}, e.form); }
std::string edit_error_display(const DocumentEditError& e) { return std::visit(Message{}, e.form); }
// Takes the error by value and visits that own copy, so Lift may empty its strings. A caller that
// moves its error in avoids copying them.
DocumentEditError lift_story_edit_error(StoryEditError e) { return std::visit(Lift{}, e.form); }

}  // namespace qmd::edit
