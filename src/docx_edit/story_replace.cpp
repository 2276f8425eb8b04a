/*
 * Edits a story held as a sequence of UTF-16 units in which each paragraph end is an embedded
 * pilcrow map occupying one unit. An edit reads segments around the range first, removes the
 * range, inserts the new text at the range's start, and then resolves both ends against the
 * resulting story. That order matters, because segment offsets describe the story before the first
 * write. Paragraph identity lives in the pilcrow maps, so removing one means moving its entries
 * onto the pilcrow that remains. The single-paragraph entry point builds a temporary document,
 * runs the same replacement on it and reads the text back.
 */
#include "docx_edit/story_replace.hpp"

#include <algorithm>

#include "base/utf16.hpp"
#include "docx_edit/editing_doc.hpp"

namespace qmd::edit {

namespace {

using document_edit::IndexOutsideStory;

constexpr std::string_view kBodyStory = "body";

// Clamps instead of wrapping: 2^32 + 5 becomes UINT32_MAX, where a plain cast would give 5 and
// point near the story's start.
uint32_t saturating_u32(uint64_t n) { return static_cast<uint32_t>(std::min<uint64_t>(n, UINT32_MAX)); }

// The subtraction runs after the offset check, so it cannot wrap, whereas offset + length could. A
// segment of length 0 covers nothing.
bool covers(const StorySegment& s, uint32_t at) { return s.offset <= at && at - s.offset < s.length; }

const StorySegment* first_covering(std::span<const StorySegment> segments, uint32_t at) {
  for (const StorySegment& s : segments)
    if (covers(s, at)) return &s;
  return nullptr;
}

// The map's "paraId" when it is a string, else the empty text.
std::string para_id_of(const crdt::Map& map, const crdt::Txn& txn) {
  const std::optional<crdt::Entry> id = map.get(txn, "paraId");
  if (id && id->value() && id->value()->is_string()) return std::string(id->value()->as_string());
  return {};
}

// Writes into a text or map of a live document fail only past 2^32 - 1 units; that is reported
// where the write happened.
DocumentEditError write_failure(uint32_t index, uint32_t length) { return {IndexOutsideStory{index, length}}; }

// An empty or inverted range succeeds without a write. delete_story_range relies on this when the
// kept pilcrow sits at either edge of its range.
Status<DocumentEditError> remove_units(crdt::WriteTxn& txn, crdt::Text story, uint32_t from, uint32_t to) {
  if (from >= to) return Ok{};
  if (!story.remove(txn, from, to - from).ok()) return make_err(write_failure(to, story.len(txn)));
  return Ok{};
}

// Scans the story as it stands now, so after a removal it finds the pilcrow that ends the
// paragraph holding `start`.
std::optional<crdt::Map> first_pilcrow_from(const crdt::Text& story, const crdt::Txn& txn, uint32_t start) {
  for (const crdt::Chunk& chunk : story.chunks(txn)) {
    if (chunk.offset >= start && chunk.embed && is_pilcrow_map(*chunk.embed, txn)) return chunk.embed;
  }
  return std::nullopt;
}

// Gives the survivor the identity and attributes of the first removed paragraph end, unless it
// already carries that identity.
Status<DocumentEditError> merge_identity(crdt::WriteTxn& txn, crdt::Map survivor, const std::string& para_id,
                                         AttributeList attributes) {
  const std::optional<crdt::Entry> own = survivor.get(txn, "paraId");
  // Equal ids occur when the survivor is itself the first paragraph end in the range, as when all
  // of "ab¶" is deleted. Its attributes are then already the right ones.
  if (own && own->value() && own->value()->is_string() && own->value()->as_string() == para_id) return Ok{};
  const auto fail = [&] { return make_err(DocumentEditError{document_edit::InvalidUpdate{"paragraph merge"}}); };
  // The keys come as a separate list, so entries can be removed while looping. "paraId" is among
  // them and is written again below; "_kind" stays, so the map remains a pilcrow.
  for (const std::string& key : attribute_keys_except_kind(survivor, txn)) {
    if (!survivor.remove(txn, key).ok()) return fail();
  }
  if (!survivor.insert(txn, "paraId", crdt::Value(para_id)).ok()) return fail();
  for (auto& [key, value] : attributes) {
    if (!survivor.insert(txn, std::move(key), std::move(value)).ok()) return fail();
  }
  return Ok{};
}

}  // namespace

// Both keys are present in the result even without a mark, as explicit nulls; segment_formatting
// skips such nulls when it reads formatting back.
crdt::ValueMap change_marks(std::optional<crdt::Value> ins, std::optional<crdt::Value> del) {
  crdt::ValueMap marks;
  marks.put("ins", ins ? std::move(*ins) : crdt::Value(nullptr));
  marks.put("del", del ? std::move(*del) : crdt::Value(nullptr));
  return marks;
}

StoryContent story_segments_between(const crdt::Text& story, const crdt::Txn& txn, uint32_t from, uint32_t to) {
  StoryContent out;
  for (crdt::Chunk& chunk : story.chunks(txn, from, to)) {
    StorySegment& s = out.segments.emplace_back();
    // A chunk that is not an embed has its text moved into `held`, and the segment refers to it
    // there, so the segments must not be used after the returned content is gone.
    if (!fill_segment_embed(s, chunk, txn)) s.text = out.held.emplace_back(std::move(chunk.text));
  }
  return out;
}

std::optional<PilcrowAt> last_pilcrow(const crdt::Text& story, const crdt::Txn& txn) {
  std::optional<PilcrowAt> last;
  for (const crdt::Chunk& chunk : story.chunks(txn)) {
    // Later hits overwrite earlier ones, so the whole story is scanned; a story without a pilcrow
    // gives nullopt.
    if (chunk.embed && is_pilcrow_map(*chunk.embed, txn)) last = PilcrowAt{chunk.offset, *chunk.embed};
  }
  return last;
}

AttributeList segment_formatting(const StorySegment& segment) {
  AttributeList out;
  for (const auto& [key, value] : *segment.attributes) {
    if (key == "ins" || key == "del" || value.is_null()) continue;
    out.emplace_back(key, value);
  }
  return out;
}

// Segments need to list the units at offset - 1 and at offset; a unit missing from them counts as
// giving no formatting.
AttributeList formatting_at(std::span<const StorySegment> segments, uint32_t offset) {
  const StorySegment* before = nullptr;
  if (offset > 0) {
    before = first_covering(segments, offset - 1);
    // After a paragraph end the insertion opens a new paragraph, so the previous paragraph's end
    // must not supply formatting and the unit at `offset` is used instead.
    if (before && before->kind == StorySegment::Kind::pilcrow) before = nullptr;
  }
  const StorySegment* at = first_covering(segments, offset);
  if (at && at->kind == StorySegment::Kind::pilcrow) at = nullptr;
  const StorySegment* source = before ? before : at;
  // With formatting taken from the unit at `offset`, there is no link on the left to continue, so
  // `next` stays null and the link is dropped below.
  const StorySegment* next = before ? at : nullptr;
  if (!source) return {};
  AttributeList out = segment_formatting(*source);
  const auto link = std::find_if(out.begin(), out.end(), [](const auto& e) { return e.first == "hyperlink"; });
  if (link != out.end()) {
    const crdt::Value* following = next ? next->attributes->find("hyperlink") : nullptr;
    // For a link over units 3 to 7, an insertion at 5 has the same link on both sides and keeps
    // it; one at 8 has it just on the left and loses it.
    if (!following || !(*following == link->second)) out.erase(link);
  }
  return out;
}

crdt::ValueMap insertion_attributes(const AttributeList& formatting) {
  crdt::ValueMap map;
  for (const auto& [key, value] : formatting) map.put(key, value);
  map.put("ins", nullptr);
  map.put("del", nullptr);
  return map;
}

// Tests the value pointer, not what it points to, so an attribute holding an explicit null still
// travels.
bool non_identity_attribute(std::string_view key, const crdt::Entry& entry) {
  return key != "paraId" && key != "_kind" && entry.value() != nullptr;
}

std::vector<std::string> attribute_keys_except_kind(const crdt::Map& map, const crdt::Txn& txn) {
  std::vector<std::string> keys;
  for (auto& [key, entry] : map.entries(txn)) {
    if (key != "_kind") keys.push_back(std::move(key));
  }
  return keys;
}

// Take "ab¶cd¶", pilcrows at 2 and 5. Deleting [1, 4) leaves "ad¶", and the pilcrow once at 5
// takes the entries of the one at 2. Deleting [1, 6) keeps the last pilcrow, leaves "a¶" and moves
// the same entries onto it.
Status<DocumentEditError> delete_story_range(crdt::WriteTxn& txn, crdt::Text story, uint32_t start,
                                             uint32_t end, std::span<const StorySegment> segments) {
  const StorySegment* first_removed_end = nullptr;
  for (const StorySegment& s : segments) {
    if (s.kind == StorySegment::Kind::pilcrow && s.offset >= start && s.offset < end) {
      first_removed_end = &s;
      break;
    }
  }
  // Searched in the whole story, since the segments list just the surroundings of the range and
  // cannot tell whether a pilcrow is the last.
  const std::optional<PilcrowAt> last = last_pilcrow(story, txn);

  // Read before anything is removed: the map's values do not outlive the next write.
  std::string merged_id;
  AttributeList merged_attributes;
  if (first_removed_end && first_removed_end->map) {
    merged_id = para_id_of(*first_removed_end->map, txn);
    for (auto& [key, entry] : first_removed_end->map->entries(txn)) {
      if (non_identity_attribute(key, entry)) merged_attributes.emplace_back(std::move(key), *entry.value());
    }
  }

  std::optional<crdt::Map> survivor;
  if (last && last->offset >= start && last->offset < end) {
    // The part behind the kept pilcrow goes first; removing the front part first would shift the
    // pilcrow and make last->offset stale.
    QMD_TRY(remove_units(txn, story, last->offset + 1, end));
    QMD_TRY(remove_units(txn, story, start, last->offset));
    survivor = last->map;
  } else {
    QMD_TRY(remove_units(txn, story, start, end));
    // The last pilcrow lies outside the range here, so the next one from `start` now ends the
    // merged paragraph.
    if (first_removed_end) survivor = first_pilcrow_from(story, txn, start);
  }
  if (!first_removed_end || !survivor) return Ok{};
  return merge_identity(txn, *survivor, merged_id, std::move(merged_attributes));
}

// In "ab¶cd¶", offset 2 gives the first paragraph at 2, offset 3 the second at 0, and offset 9
// runs past the end and is clamped to the second at 2.
Result<StoryPosition, DocumentEditError> resolve_story_position(std::string_view story_id, const crdt::Text& story,
                                                                const crdt::Txn& txn, uint32_t offset) {
  struct Paragraph {
    uint32_t start = 0;
    uint32_t end = 0;
    crdt::Map map;
  };
  std::optional<Paragraph> chosen;
  uint32_t next_start = 0;
  for (const crdt::Chunk& chunk : story.chunks(txn)) {
    if (!chunk.embed || !is_pilcrow_map(*chunk.embed, txn)) continue;
    // Overwritten for each pilcrow passed, so when the loop ends without a break the last
    // paragraph remains chosen.
    chosen = Paragraph{next_start, chunk.offset, *chunk.embed};
    next_start = chunk.offset + 1;
    if (chunk.offset >= offset) break;
  }
  // Without a pilcrow there is no paragraph to point into, even if the story holds text; this is
  // reported as StoryNotFound.
  if (!chosen) return make_err(DocumentEditError{document_edit::StoryNotFound{std::string(story_id)}});
  const uint32_t clamped = std::min(offset, chosen->end);
  const uint32_t inside = clamped > chosen->start ? clamped - chosen->start : 0;
  return StoryPosition{std::string(story_id), para_id_of(chosen->map, txn), inside};
}

Result<ReplacedText, DocumentEditError> resolve_story_range(std::string_view story_id, const crdt::Text& story,
                                                            const crdt::Txn& txn, uint32_t start, uint32_t end) {
  QMD_TRY_ASSIGN(StoryPosition first, resolve_story_position(story_id, story, txn, start));
  QMD_TRY_ASSIGN(StoryPosition last, resolve_story_position(story_id, story, txn, end));
  return ReplacedText{std::move(first), std::move(last)};
}

// Replacing [1, 4) of "ab¶cd¶" by "X" first leaves "ad¶", then gives "aXd¶"; the result runs from
// 1 to 2 in the merged paragraph, which carries the first paragraph's id.
Result<ReplacedText, DocumentEditError> replace_story_text(EditingDoc&, crdt::WriteTxn& txn, const StoryRange& range,
                                                           std::string_view text) {
  auto found = story_text(txn, range.story_id);
  if (!found.ok()) return make_err(lift_story_edit_error(std::move(found).error()));
  crdt::Text story = found.value();
  const uint32_t length = story.len(txn);
  // With this check and the next one, start <= end <= length holds, so the start needs no bound of
  // its own.
  if (range.end > length) return make_err(DocumentEditError{IndexOutsideStory{range.end, length}});
  if (range.start > range.end) {
    return make_err(DocumentEditError{document_edit::InvalidRange{range.start, range.end}});
  }

  // Widened by one unit on each side so formatting_at can see the neighbours: an empty range at 3
  // reads [2, 4). The guards stop the widening from wrapping at 0 and UINT32_MAX.
  const uint32_t from = range.start == 0 ? 0 : range.start - 1;
  const uint32_t to = range.end == UINT32_MAX ? UINT32_MAX : range.end + 1;
  const StoryContent between = story_segments_between(story, txn, from, to);
  const std::vector<StorySegment>& segments = between.segments;
  AttributeList carried;
  // The first text segment touched decides for the whole new text: replacing bold "ab" followed by
  // plain "cd" gives bold. An empty range strictly inside a segment matches too; at a boundary
  // between segments nothing matches, and formatting_at chooses.
  const auto overlapping = std::find_if(segments.begin(), segments.end(), [&](const StorySegment& s) {
    return s.kind == StorySegment::Kind::text && s.offset < range.end && s.offset + s.length > range.start;
  });
  carried = overlapping != segments.end() ? segment_formatting(*overlapping) : formatting_at(segments, range.start);

  if (range.start < range.end) QMD_TRY(delete_story_range(txn, story, range.start, range.end, segments));
  const uint64_t inserted = qmd::utf16_length(text);
  if (!text.empty() && !story.insert(txn, range.start, text, insertion_attributes(carried)).ok()) {
    return make_err(write_failure(range.start, story.len(txn)));
  }
  // Resolved after the writes, so the paragraph ids reflect any merge. The end is counted in
  // UTF-16 units, not in the bytes of `text`.
  return resolve_story_range(range.story_id, story, txn, range.start,
                             saturating_u32(uint64_t{range.start} + inserted));
}

bool holds_paragraph_break(std::string_view text) {
  // A byte scan is enough for these three, because ASCII bytes do not occur inside a multi-byte
  // UTF-8 sequence.
  for (char c : text)
    if (c == '\n' || c == '\v' || c == '\r') return true;
  // U+2028 and U+2029 are E2 80 A8 and E2 80 A9; valid UTF-8 has no other place for that run.
  return text.find("\xE2\x80\xA8") != std::string_view::npos || text.find("\xE2\x80\xA9") != std::string_view::npos;
}

// A NUL byte gives an optional that holds 0, so callers must test whether a value is present, not
// whether it is nonzero.
std::optional<uint32_t> character_xml_cannot_hold(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') return byte;
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
    if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF) {
      // The cast is needed where char is signed, since a plain char would then be negative and
      // never equal 0xBE or 0xBF. The valid U+FFFD, EF BF BD, passes.
      const auto last = static_cast<unsigned char>(text[i + 2]);
      if (last == 0xBE) return 0xFFFEu;
      if (last == 0xBF) return 0xFFFFu;
    }
  }
  return std::nullopt;
}

Result<ParagraphTextEdit, ParagraphEditFailure> replace_paragraph_story_text(
    std::string_view para_id, std::string_view old_text, std::string_view p_style, std::string_view alignment,
    std::string_view new_text, EditOrigin origin) {
  // Checked before the document is built: building it cannot fail, so no failure is hidden.
  if (holds_paragraph_break(new_text)) return make_err(DocumentEditError{document_edit::BreakInInsertedText{}});
  // Runs after the break check, so a vertical tab is reported as a break and not as a forbidden
  // character.
  if (const auto c = character_xml_cannot_hold(new_text)) {
    return make_err(DocumentEditError{document_edit::CharacterNotAllowed{*c}});
  }
  if (old_text.empty() && new_text.empty()) return make_err(DocumentEditError{document_edit::EmptyRange{}});

  EditingDoc doc;
  const uint32_t old_length = saturating_u32(qmd::utf16_length(old_text));
  {
    // This block's scope ends the setup transaction before the edit opens its own; a write opened
    // while another is still open is refused.
    auto opened = doc.doc().write(doc.local_origin());
    if (!opened.ok()) return make_err(DocumentEditError{document_edit::InvalidUpdate{opened.error().message}});
    crdt::WriteTxn& txn = opened.value();
    std::optional<crdt::Map> stories = txn.root_map(kStoriesRoot);
    if (!stories) return make_err(StoryEditError{story_edit::StoryNotFound{std::string(kBodyStory)}});
    if (stories->contains(txn, kBodyStory)) {
      return make_err(StoryEditError{story_edit::StoryAlreadyExists{std::string(kBodyStory)}});
    }
    auto story = stories->insert_text(txn, std::string(kBodyStory));
    if (!story.ok()) return make_err(DocumentEditError{document_edit::InvalidUpdate{story.error().message}});
    if (!old_text.empty() && !story->insert(txn, 0, old_text, change_marks(std::nullopt, std::nullopt)).ok()) {
      return make_err(write_failure(0, 0));
    }
    // The pilcrow goes right behind the old text: for "abc" it stands at 3. The range [0, 3)
    // replaced below therefore leaves it out, and the paragraph keeps its id.
    auto pilcrow = story->insert_embed(txn, old_length, change_marks(std::nullopt, std::nullopt));
    if (!pilcrow.ok()) return make_err(write_failure(old_length, story->len(txn)));
    const std::pair<const char*, std::string_view> entries[] = {
        {"_kind", kPilcrowKind}, {"paraId", para_id}, {"pStyle", p_style}, {"alignment", alignment}};
    for (const auto& [key, value] : entries) {
      if (!pilcrow->insert(txn, key, crdt::Value(value)).ok()) return make_err(write_failure(old_length, old_length));
    }
  }

  ReplacedText range;
  {
    auto opened = doc.doc().write(doc.origin_bytes(origin));
    if (!opened.ok()) return make_err(DocumentEditError{document_edit::InvalidUpdate{opened.error().message}});
    // With an empty old text the range is [0, 0) and its sole neighbour is the pilcrow, so the new
    // text gets no formatting.
    QMD_TRY_ASSIGN(range, replace_story_text(doc, opened.value(), StoryRange{std::string(kBodyStory), 0, old_length},
                                             new_text));
  }

  const crdt::ReadTxn txn = doc.doc().read();
  auto story = story_text(txn, kBodyStory);
  if (!story.ok()) return make_err(std::move(story).error());
  std::string text;
  bool ended = false;
  for (const crdt::Chunk& chunk : story.value().chunks(txn)) {
    if (chunk.embed && is_pilcrow_map(*chunk.embed, txn)) {
      ended = true;
      break;
    }
    if (!chunk.embed) text += chunk.text;
  }
  // Text counts as the paragraph's just when a pilcrow closes it; otherwise an empty text is
  // returned, without an error.
  if (!ended) text.clear();
  return ParagraphTextEdit{std::move(text), std::move(range)};
}

}  // namespace qmd::edit
