// Replacing a range of one story by a new text, untracked: the range leaves the story (a removed
// paragraph end merges two paragraphs into the first one's identity, and the story's last
// paragraph end always stays), the new text goes where the range began with the formatting of
// what it replaces, and both ends of the new text are resolved to offsets inside paragraphs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "crdt/doc.hpp"
#include "docx_edit/edit_error.hpp"
#include "docx_edit/edit_origin.hpp"
#include "docx_edit/story_content.hpp"

namespace qmd::edit {

class EditingDoc;

// Offsets count the story's UTF-16 units; start <= end.
struct StoryRange {
  std::string story_id;
  uint32_t start = 0;
  uint32_t end = 0;
};

// A place inside one paragraph of a story: the paragraph's id and the UTF-16 offset from its
// start.
struct StoryPosition {
  std::string story_id;
  std::string para_id;
  uint32_t offset = 0;
  friend bool operator==(const StoryPosition&, const StoryPosition&) = default;
};

struct ReplacedText {
  StoryPosition start;
  StoryPosition end;
};

// Ordered by key bytes when taken from a segment; each key once.
using AttributeList = std::vector<std::pair<std::string, crdt::Value>>;

struct PilcrowAt {
  uint32_t offset = 0;
  crdt::Map map;
};

// {"ins": ins or null, "del": del or null}.
crdt::ValueMap change_marks(std::optional<crdt::Value> ins, std::optional<crdt::Value> del);

// The segments of the chunks overlapping [from, to), in story order, offsets from the story's
// start, their texts held by the content (it outlives writes). Reads the text itself, not the
// cached content.
StoryContent story_segments_between(const crdt::Text& story, const crdt::Txn& txn, uint32_t from, uint32_t to);

std::optional<PilcrowAt> last_pilcrow(const crdt::Text& story, const crdt::Txn& txn);

// The segment's attributes without the change marks and the null entries.
AttributeList segment_formatting(const StorySegment& segment);

// What text inserted at `offset` takes over: the formatting of the unit before it, else of the
// unit at it (paragraph ends give none). A link continues only into text inside the same link.
AttributeList formatting_at(std::span<const StorySegment> segments, uint32_t offset);

// The attribute map of inserted text: the list, and neither change mark.
crdt::ValueMap insertion_attributes(const AttributeList& formatting);

// An entry of a pilcrow map that travels with a merged paragraph: anything but its identity, its
// kind and nested types.
bool non_identity_attribute(std::string_view key, const crdt::Entry& entry);
std::vector<std::string> attribute_keys_except_kind(const crdt::Map& map, const crdt::Txn& txn);

// Removes [start, end) using the segments listed around it. The story's last pilcrow is never
// removed; when paragraph ends go, the surviving end takes the identity and attributes of the
// first one removed.
Status<DocumentEditError> delete_story_range(crdt::WriteTxn& txn, crdt::Text story, uint32_t start,
                                             uint32_t end, std::span<const StorySegment> segments);

// The paragraph holding `offset` (a pilcrow's own offset belongs to the paragraph it ends; past
// the last one, the end of the last paragraph) and the offset inside it.
Result<StoryPosition, DocumentEditError> resolve_story_position(std::string_view story_id, const crdt::Text& story,
                                                                const crdt::Txn& txn, uint32_t offset);
Result<ReplacedText, DocumentEditError> resolve_story_range(std::string_view story_id, const crdt::Text& story,
                                                            const crdt::Txn& txn, uint32_t start, uint32_t end);

// Replaces the range by `text` inside the caller's write transaction. The caller has refused
// paragraph breaks in the text and an empty text over an empty range. On a failure the
// transaction keeps what was written before it; the caller drops the document.
Result<ReplacedText, DocumentEditError> replace_story_text(EditingDoc& doc, crdt::WriteTxn& txn,
                                                           const StoryRange& range, std::string_view text);

// The characters that end a paragraph or a line: LF, VT, CR, U+2028 and U+2029.
bool holds_paragraph_break(std::string_view text);

// The first character of the text that XML cannot hold (see CharacterNotAllowed), if any. A
// form feed is held: the save writes it as a page break.
std::optional<uint32_t> character_xml_cannot_hold(std::string_view text);

// What one paragraph's text replacement gives back: the paragraph's new text as the story holds
// it after the edit, and where it lies.
struct ParagraphTextEdit {
  std::string text;
  ReplacedText range;
};

// The edit of one paragraph in an editing document of its own: the story "body" holds the
// paragraph's old text and one pilcrow (its id, style and alignment), the whole text is
// replaced under `origin`, and the story is read back. The document lives for this call only.
using ParagraphEditFailure = std::variant<StoryEditError, DocumentEditError>;
Result<ParagraphTextEdit, ParagraphEditFailure> replace_paragraph_story_text(
    std::string_view para_id, std::string_view old_text, std::string_view p_style, std::string_view alignment,
    std::string_view new_text, EditOrigin origin);

}  // namespace qmd::edit
