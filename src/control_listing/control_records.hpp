// The records of a content-control listing: the query that selects controls by one identifier,
// the snapshot written for each control, and the listing result. Plain structs; their JSON forms
// are in control_listing/control_records_json.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "structured/content.hpp"

namespace qmd::listing {

// Queries, in the order in which refusals list their kinds.
struct IdQuery {
  std::string control_id;
  friend bool operator==(const IdQuery&, const IdQuery&) = default;
};
struct TagQuery {
  std::string tag;
  friend bool operator==(const TagQuery&, const TagQuery&) = default;
};
struct OoxmlIdQuery {
  std::string ooxml_id;
  friend bool operator==(const OoxmlIdQuery&, const OoxmlIdQuery&) = default;
};
struct AliasQuery {
  std::string alias;
  friend bool operator==(const AliasQuery&, const AliasQuery&) = default;
};
struct ContentControlQuery : std::variant<IdQuery, TagQuery, OoxmlIdQuery, AliasQuery> {
  using variant::variant;
};

enum class UnavailableReason : uint8_t { non_text_content, tracked_revisions, provenance_unavailable, unsupported_story };

struct TextValue {
  std::string text;
  friend bool operator==(const TextValue&, const TextValue&) = default;
};
struct UnavailableValue {
  UnavailableReason reason = UnavailableReason::non_text_content;
  friend bool operator==(const UnavailableValue&, const UnavailableValue&) = default;
};
struct ControlValue : std::variant<TextValue, UnavailableValue> {
  using variant::variant;
};

struct EffectiveLock {
  bool content = false;
  bool control = false;
  bool known = true;
  friend bool operator==(const EffectiveLock&, const EffectiveLock&) = default;
};

enum class Placement : uint8_t { block, in_line };

struct ControlSnapshot {
  std::string control_id;
  std::optional<std::string> ooxml_id;
  std::string control_type;
  std::optional<std::string> tag;
  std::optional<std::string> alias;
  std::optional<std::string> lock;
  bool showing_placeholder = false;
  bool data_bound = false;
  Placement placement = Placement::in_line;
  structured::Anchor anchor;
  std::optional<std::string> parent_control_id;
  ControlValue value;
  std::optional<bool> multi_line;
  EffectiveLock effective_lock;
  friend bool operator==(const ControlSnapshot&, const ControlSnapshot&) = default;
};

struct ContentControlListing {
  structured::SchemaVersion schema_version;
  structured::AnchorScope anchor_scope = structured::AnchorScope::snapshot;
  std::vector<structured::StoryCategory> included_stories;
  std::vector<ControlSnapshot> controls;
  bool complete = true;
  std::vector<structured::Diagnostic> diagnostics;
  friend bool operator==(const ContentControlListing&, const ContentControlListing&) = default;
};

// Whether the control's field named by the query is present and equal to the query's text,
// byte for byte.
bool query_matches(const ContentControlQuery& query, const ControlSnapshot& control);

// The size of the control's compact JSON text, counted from the record by hand: the generic
// writer's tables and sink calls were most of the byte check of a listing of many controls.
uint64_t snapshot_json_size(const ControlSnapshot& control);

// Whether the listing's compact JSON text takes at most `max_bytes` bytes; counts without writing
// and stops at the first control past the limit.
bool listing_fits(const ContentControlListing& listing, uint64_t max_bytes);

}  // namespace qmd::listing
