/*
 * Turns a comment's index ranges into stored anchors and reads a stored anchor back. Writing runs
 * in the caller's transaction: ranges are checked, both ends encoded as relative positions, and
 * one record is put under the comments root. Reading decodes a single anchor value. The two
 * directions share the keys "story", "start" and "end", so a key changed in one must change in the
 * other.
 */
#include "docx_edit/comment_anchors.hpp"

#include <fmt/format.h>

#include "docx_edit/editing_doc.hpp"

namespace qmd::edit {

namespace {

DocumentEditError invalid_comment(std::string detail) {
  return {document_edit::InvalidComment{std::move(detail)}};
}

// An absent key and a value that is not bytes give the same error; bytes that fail to decode pass
// on the decoder's own message.
Result<crdt::RelativePosition, AnchorError> read_position(const crdt::ValueMap& anchor, std::string_view key) {
  const crdt::Value* bytes = anchor.find(key);
  if (!bytes || !bytes->is_bytes()) return make_err(AnchorError{fmt::format("anchor {} is missing", key)});
  auto position = crdt::RelativePosition::decode(bytes->as_bytes());
  if (!position.ok()) return make_err(AnchorError{std::move(position).error().message});
  return position.value();
}

}  // namespace

Status<DocumentEditError> add_anchored_comment(const crdt::Text& story, std::string_view story_id,
                                               crdt::WriteTxn& txn, story_op::AddComment op) {
  if (op.ranges.empty()) return make_err(invalid_comment("at least one anchored range is required"));
  const uint32_t length = story.len(txn);
  crdt::Array anchors;
  anchors.reserve(op.ranges.size());
  for (const auto& [start, end] : op.ranges) {
    // With length 10, 4..10 passes, 4..4 is an invalid range and 4..11 reports index 11 outside
    // 10. The two checks together imply start < length, so start needs no check of its own.
    if (end <= start) return make_err(DocumentEditError{document_edit::InvalidRange{start, end}});
    if (end > length) return make_err(DocumentEditError{document_edit::IndexOutsideStory{end, length}});
    // For 2..5 the start follows unit 2 and the end follows unit 4. A range that is not empty has
    // both units.
    const auto start_position = story.relative_position(txn, start, crdt::Assoc::after);
    if (!start_position) return make_err(invalid_comment("start anchor could not be made"));
    const auto end_position = story.relative_position(txn, end, crdt::Assoc::before);
    if (!end_position) return make_err(invalid_comment("end anchor could not be made"));
    crdt::ValueMap anchor;
    anchor.put("story", crdt::Value(std::string(story_id)));
    anchor.put("start", crdt::Value(start_position->encode()));
    anchor.put("end", crdt::Value(end_position->encode()));
    anchors.emplace_back(std::move(anchor));
  }

  // "comments" is declared by EditingDoc's constructor.
  std::optional<crdt::Map> comments = txn.root_map(kCommentsRoot);
  if (!comments) return make_err(invalid_comment("comments root is declared by EditingDoc::new"));
  auto record = comments->insert_map(txn, op.id);
  if (!record.ok()) return make_err(invalid_comment(record.error().message));
  const std::pair<const char*, crdt::Value> entries[] = {
      {"author", crdt::Value(std::move(op.author))}, {"date", crdt::Value(std::move(op.date))},
      {"parentId", crdt::Value(nullptr)},           {"done", crdt::Value(false)},
      {"body", std::move(op.body)},                 {"anchors", crdt::Value(std::move(anchors))}};
  for (const auto& [key, value] : entries) {
    if (auto put = record->insert(txn, key, value); !put.ok()) return make_err(invalid_comment(put.error().message));
  }
  return Ok{};
}

// The first failing part, in the order story, start, end, decides the error.
Result<CommentAnchor, AnchorError> read_anchor(const crdt::Value& anchor) {
  if (!anchor.is_map()) return make_err(AnchorError{"anchor must be a map"});
  const crdt::ValueMap& map = anchor.as_map();
  const crdt::Value* story = map.find("story");
  if (!story || !story->is_string()) return make_err(AnchorError{"anchor story is missing"});
  QMD_TRY_ASSIGN(crdt::RelativePosition start, read_position(map, "start"));
  QMD_TRY_ASSIGN(crdt::RelativePosition end, read_position(map, "end"));
  return CommentAnchor{std::string(story->as_string()), start, end};
}

}  // namespace qmd::edit
