// The JSON descriptions of the records in control_listing/control_records.hpp: included only
// where their JSON forms are written or read.
#pragma once

#include "control_listing/control_records.hpp"
#include "json/record.hpp"
#include "structured/content_json.hpp"

namespace qmd::listing {

// The constraint admits exactly one tag type, so the overloads below, which share a name and
// differ in nothing else a call could see, never compete, and no implicit conversion can pick the
// wrong one.
template <std::same_as<json::type_tag<IdQuery>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The four query alternatives ask for unknown keys to be refused, which the snapshot and listing
  // records below do not: a misspelt key in a query ends in a refusal instead of being passed
  // over.
  return json::record<R>("variant ContentControlQuery::Id",
      json::field(&R::control_id, "controlId")).refusing_unknown_keys().counted_in_words();
}
template <std::same_as<json::type_tag<TagQuery>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant ContentControlQuery::Tag",
      json::field(&R::tag, "tag")).refusing_unknown_keys().counted_in_words();
}
template <std::same_as<json::type_tag<OoxmlIdQuery>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant ContentControlQuery::OoxmlId",
      json::field(&R::ooxml_id, "ooxmlId")).refusing_unknown_keys().counted_in_words();
}
template <std::same_as<json::type_tag<AliasQuery>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant ContentControlQuery::Alias",
      json::field(&R::alias, "alias")).refusing_unknown_keys().counted_in_words();
}
template <std::same_as<json::type_tag<ContentControlQuery>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The "kind" member chooses the alternative, and that alternative's own record reads the rest:
  // {"kind":"tag","tag":"total"} gives a TagQuery holding "total". Keep the variants in the order
  // of ContentControlQuery, since refusals list the kinds in that order.
  return json::tagged_union<R>("ContentControlQuery", "kind",
      json::variant<IdQuery>("id"),
      json::variant<TagQuery>("tag"),
      json::variant<OoxmlIdQuery>("ooxmlId"),
      json::variant<AliasQuery>("alias"));
}

template <std::same_as<json::type_tag<UnavailableReason>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::string_enum<R>("UnavailableReason",
      {{R::non_text_content, "non-text-content"},
       {R::tracked_revisions, "tracked-revisions"},
       {R::provenance_unavailable, "provenance-unavailable"},
       {R::unsupported_story, "unsupported-story"}});
}
template <std::same_as<json::type_tag<TextValue>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant ControlValue::Text", json::field(&R::text, "text"));
}
template <std::same_as<json::type_tag<UnavailableValue>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant ControlValue::Unavailable",
      json::field(&R::reason, "reason"));
}
template <std::same_as<json::type_tag<ControlValue>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // snapshot_json_size repeats these kind names by hand, so a renamed kind has to change there
  // too. A TextValue of "ab" is written {"kind":"text","text":"ab"}: 14 bytes up to the kind, 8
  // for the next key, 4 for the quoted text and 1 for the brace, 27 in all.
  return json::tagged_union<R>("ControlValue", "kind",
      json::variant<TextValue>("text"),
      json::variant<UnavailableValue>("unavailable"));
}

template <std::same_as<json::type_tag<EffectiveLock>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("EffectiveLock",
      json::field(&R::content, "content"),
      json::field(&R::control, "control"),
      json::field(&R::known, "known"));
}

template <std::same_as<json::type_tag<Placement>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The enumerator is in_line because inline is a C++ keyword. snapshot_json_size holds its own
  // copies of both names with their quotes, 7 and 8 bytes long, which must stay equal to these.
  return json::string_enum<R>("Placement", {{R::block, "block"}, {R::in_line, "inline"}});
}

template <std::same_as<json::type_tag<ControlSnapshot>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // An absent optional is written as null and its key kept, which is why snapshot_json_size counts
  // 4 bytes for it. A field added, renamed or dropped here needs the same change in that count, or
  // listing_fits measures a different text from the one write_listing produces.
  return json::record<R>("ControlSnapshot",
      json::field(&R::control_id, "controlId"),
      json::field(&R::ooxml_id, "ooxmlId").null_when_absent(),
      json::field(&R::control_type, "controlType"),
      json::field(&R::tag, "tag").null_when_absent(),
      json::field(&R::alias, "alias").null_when_absent(),
      json::field(&R::lock, "lock").null_when_absent(),
      json::field(&R::showing_placeholder, "showingPlaceholder"),
      json::field(&R::data_bound, "dataBound"),
      json::field(&R::placement, "placement"),
      json::field(&R::anchor, "anchor"),
      json::field(&R::parent_control_id, "parentControlId").null_when_absent(),
      json::field(&R::value, "value"),
      json::field(&R::multi_line, "multiLine").null_when_absent(),
      json::field(&R::effective_lock, "effectiveLock"));
}

template <std::same_as<json::type_tag<ContentControlListing>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // listing_fits measures this record once with an empty controls array, then adds the size of
  // each control and one comma between neighbours: three controls add their three sizes plus 2.
  return json::record<R>("ContentControlListing",
      json::field(&R::schema_version, "schemaVersion"),
      json::field(&R::anchor_scope, "anchorScope"),
      json::field(&R::included_stories, "includedStories"),
      json::field(&R::controls, "controls"),
      json::field(&R::complete, "complete"),
      json::field(&R::diagnostics, "diagnostics"));
}

}  // namespace qmd::listing

// The names are fully qualified because the list is expanded outside the namespace, once here to
// declare the codecs and once in the source file to define them. A type entered here needs a
// describe_json overload above.
#define QMD_CONTROL_LISTING_JSON_RECORDS(X) \
  X(::qmd::listing::IdQuery)                \
  X(::qmd::listing::TagQuery)               \
  X(::qmd::listing::OoxmlIdQuery)           \
  X(::qmd::listing::AliasQuery)             \
  X(::qmd::listing::ContentControlQuery)    \
  X(::qmd::listing::UnavailableReason)      \
  X(::qmd::listing::Placement)              \
  X(::qmd::listing::TextValue)              \
  X(::qmd::listing::UnavailableValue)       \
  X(::qmd::listing::ControlValue)           \
  X(::qmd::listing::EffectiveLock)          \
  X(::qmd::listing::ControlSnapshot)        \
  X(::qmd::listing::ContentControlListing)
QMD_CONTROL_LISTING_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
