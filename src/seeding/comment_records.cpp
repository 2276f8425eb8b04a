#include "seeding/comment_records.hpp"

#include <string>
#include <utility>

#include "json/script_text.hpp"
#include "seeding/json_lookup.hpp"

namespace qmd::seeding {
namespace {

// A non-empty string as it is, a number in its short text; nothing for anything else.
std::optional<std::string> id_like_text(const json::Value* v) {
  if (v == nullptr) return std::nullopt;
  if (v->is_string()) {
    if (v->as_string().empty()) return std::nullopt;
    return v->as_string();
  }
  if (v->is_number()) return json::json_number_text(*v);
  return std::nullopt;
}

}  // namespace

std::optional<CommentRecord> read_comment_record(const json::Value& comment) {
  if (!comment.is_object()) return std::nullopt;
  std::optional<std::string> id = id_like_text(member(comment, "id"));
  if (!id) return std::nullopt;
  CommentRecord record;
  record.id = std::move(*id);
  record.author = id_like_text(member(comment, "author"));
  record.date = id_like_text(member(comment, "date"));
  record.parent_id = id_like_text(member(comment, "parentId"));
  const json::Value* done = member(comment, "done");
  record.done = done != nullptr && done->is_bool() && done->as_bool();
  // The comment's body as blocks wins when it has any; the older flat content stands in.
  const json::Array* blocks = array_of(member(comment, "blockContent"));
  if (blocks == nullptr || blocks->empty()) blocks = array_of(member(comment, "content"));
  if (blocks != nullptr) record.blocks = *blocks;
  return record;
}

}  // namespace qmd::seeding
