// The state of one listing and the turning of a found control into a ControlEntry: its
// properties, lock state, parent, multiLine flag, source facts and value.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "control_listing/control_listing.hpp"
#include "crdt/doc.hpp"

namespace qmd::listing {

struct ParentLink {
  std::string control_id;
  std::optional<std::string> lock;
};
using ParentChain = std::vector<ParentLink>;

using RawBlockIndexKey = std::pair<std::string, std::optional<uint64_t>>;

struct ListingState {
  // `s` none without a story source map; `f` none before the controls were linked.
  ListingState(const source::StorySourceMap* s, const session::ControlFactsByLocation* f);

  std::vector<ControlEntry> entries;
  std::set<std::string, std::less<>> visited;
  std::map<RawBlockIndexKey, std::vector<size_t>> raw_block_index;
  std::set<size_t> parent_records;
  const source::StorySourceMap* sources = nullptr;
  const session::ControlFactsByLocation* facts_by_location = nullptr;
  // The control facts by control key that mark content as tracked or not text, viewing the
  // session's own keys: only those flags change a value, so only those keys are looked up. The
  // keys are whole properties XML, alike for their first tens of bytes: hashed, not ordered.
  struct ViewPairHash {
    size_t operator()(const std::pair<std::string_view, std::string_view>& key) const {
      const std::hash<std::string_view> hash;
      return hash(key.first) * 31u ^ hash(key.second);
    }
  };
  std::unordered_map<std::pair<std::string_view, std::string_view>, const source::ControlFacts*, ViewPairHash>
      flagged_key_facts;
  // The part of the story whose controls were last looked up there: a story's controls come one
  // after another.
  std::string part_story;
  std::optional<std::string> story_part;
  uint64_t visits = 0;
};

struct EffectiveLockAndParent {
  EffectiveLock lock;
  std::optional<std::string> parent_control_id;
};

EffectiveLock lock_flags(const std::optional<std::string>& lock);
EffectiveLockAndParent effective_lock(const std::optional<std::string>& own, const ParentChain& chain);

// Whether the map holds "ins", or else "del", with a value other than null or undefined.
bool is_tracked_attributes(const crdt::ValueMap& attributes);
// A content item's map: tracked when its "attrs" map says so.
bool is_tracked_item(const crdt::ValueMap& item);
// A value other than null or undefined.
bool has_value(const crdt::Value* value);

// Where an inline control's type is read. The seeding writes a payload's "sdtType" and its
// "propertiesJson" from one properties record, so the two give the same type on every payload it
// makes, and a walk of the seeding's own pieces takes the member as it stands; any other payload
// (a session's document, which edits may have written) is read as the properties text says.
enum class ControlTypeSource : uint8_t { properties_text, seeded_member };

// The snapshot fields of an inline control (payload map) or a block control (embed map).
ControlSnapshot inline_control_properties(const crdt::ValueMap& payload, std::string control_id,
                                          ControlTypeSource type_source = ControlTypeSource::properties_text);
ControlSnapshot block_control_properties(const crdt::ValueMap& embed, std::string control_id);

struct Registration {
  ControlSnapshot snapshot;
  std::string story;
  uint8_t category = kNoCategory;
  bool listable = false;
  PlacementAnchor placement_anchor;
  bool tracked = false;
  crdt::ValueMap payload;
  std::optional<session::ControlLocationKey> location_key;
};

size_t register_control(ListingState& state, Registration r, const ParentChain& chain);

// `text` set gives a text value (subject to the tracked state and the facts); else `reason`.
void set_control_value(ControlEntry& entry, std::optional<std::string> text, UnavailableReason reason,
                       bool holds_nested);

void emit_source_controls(ListingState& state, const std::vector<size_t>& records, uint8_t category, bool listable,
                          const ParentChain& chain);
void emit_raw_block_controls(ListingState& state, const std::string& story, uint64_t ordinal, uint8_t category,
                             bool listable, const ParentChain& chain);

}  // namespace qmd::listing
