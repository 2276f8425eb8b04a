// Which stories an export holds, what each is, and in which order: the body, the headers and
// footers tied to the sections that use them, the notes by number, and the comments with their
// metadata and the ranges they annotate.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "crdt/doc.hpp"
#include "docx_edit/editing_doc.hpp"
#include "json/value.hpp"
#include "structured/content.hpp"
#include "structured_export/story_projection.hpp"
#include "structured_export/walk_context.hpp"

namespace qmd::structured_export {

namespace body_source {
// The story exists in the editing document and is read by its id.
struct ById {};
// A comment without a body.
struct Nothing {};
}  // namespace body_source

using BodySource = std::variant<body_source::ById, body_source::Nothing, crdt::Array, std::string, std::vector<json::Value>>;

struct StoryPlan {
  structured::ExportStory story;  // every field but "blocks"
  BodySource body;
};

// The plans in export order; what the selection cannot use becomes a pending diagnostic.
std::vector<StoryPlan> select_stories(WalkContext& ctx, edit::EditingDoc& doc, const crdt::Txn& txn,
                                      ProjectionCache& projections);

// The stories under `story_id` (itself, then those nested in it by id) as compared for a shared
// part: none when one is missing or they are longer than `budget` together.
std::optional<json::Value> snapshot_story(edit::EditingDoc& doc, const crdt::Txn& txn,
                                          const std::set<std::string, std::less<>>& existing, uint64_t budget,
                                          std::string_view story_id);

// An editing-document value as text: a text unchanged, a number without fraction as an integer,
// another number as its shortest decimal; none for any other value.
std::optional<std::string> value_text(const crdt::Value& v);

// Drops paragraph identities and the ids of field-result blocks, and makes nested story and
// block ids relative to `prefix`.
void normalize_snapshot(json::Value& value, std::string_view prefix);

}  // namespace qmd::structured_export
