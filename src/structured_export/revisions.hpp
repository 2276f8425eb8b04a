// Tracked changes of the editing document as revision records: the "ins" or "del" attribute of
// changed content into kind, id, author and date, with moves told apart by the keys the seeding
// recorded for them.
#pragma once

#include <set>
#include <string>

#include "crdt/value.hpp"
#include "structured/content.hpp"

namespace qmd::structured_export {

enum class RevisionSide : uint8_t { insertion, deletion };

using MoveKeys = std::set<std::string, std::less<>>;

// Never fails: a value without a usable id gives a revision of the side with nothing else.
structured::Revision read_revision(const crdt::Value& value, RevisionSide side, const MoveKeys* moves = nullptr);

// "ins" or "del", the id, the author and the date joined by U+0001, an absent part empty.
std::string revision_key(RevisionSide side, const structured::Revision& details);

}  // namespace qmd::structured_export
