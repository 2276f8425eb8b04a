/*
 * Reads a tracked change's value into a revision record, then joins its details with the side into
 * a key; finding that key among the caller's move keys turns an insertion into move_to or a
 * deletion into move_from.
 */
#include "structured_export/revisions.hpp"

#include <cmath>
#include <optional>

#include "structured_export/attribute_number.hpp"

namespace qmd::structured_export {
namespace {

std::optional<std::string> id_text(const crdt::Value& v) {
  if (v.is_number() && !std::isfinite(v.as_number())) return std::nullopt;
  return attribute_text(&v);
}

std::optional<std::string> string_member(const crdt::ValueMap& map, std::string_view key) {
  const crdt::Value* v = map.find(key);
  // A number here is dropped, where an id may be one.
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return std::string(v->as_string());
}

// Id, author and date, all absent unless the id reads.
structured::Revision details_of(const crdt::Value& value) {
  structured::Revision r;
  if (!value.is_map()) return r;
  const crdt::ValueMap* from = &value.as_map();
  // A nested "info" map replaces the outer one entirely: outer keys are no fallback.
  if (const crdt::Value* info = from->find("info"); info != nullptr && info->is_map()) from = &info->as_map();
  if (from->empty()) return r;
  const crdt::Value* id = from->find("id");
  // Tried only when "id" is absent, not when it is present but unreadable.
  if (id == nullptr) id = from->find("revisionId");
  if (id == nullptr) return r;
  r.id = id_text(*id);
  if (!r.id) return r;
  r.author = string_member(*from, "author");
  r.date = string_member(*from, "date");
  return r;
}

}  // namespace

std::string revision_key(RevisionSide side, const structured::Revision& details) {
  std::string key = side == RevisionSide::insertion ? "ins" : "del";
  for (const std::optional<std::string>* part : {&details.id, &details.author, &details.date}) {
    // Written even before an absent part, so id 7 with only a date cannot match id 7 with only an
    // author.
    key += '\x01';
    if (*part) key += **part;
  }
  return key;
}

structured::Revision read_revision(const crdt::Value& value, RevisionSide side, const MoveKeys* moves) {
  structured::Revision r = details_of(value);
  const bool moved = moves != nullptr && moves->contains(revision_key(side, r));
  if (side == RevisionSide::insertion) {
    r.kind = moved ? structured::RevisionKind::move_to : structured::RevisionKind::insertion;
  } else {
    r.kind = moved ? structured::RevisionKind::move_from : structured::RevisionKind::deletion;
  }
  return r;
}

}  // namespace qmd::structured_export
