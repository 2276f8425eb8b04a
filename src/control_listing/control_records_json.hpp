// The JSON descriptions of the records in control_listing/control_records.hpp: included only
// where their JSON forms are written or read.
#pragma once

#include "control_listing/control_records.hpp"
#include "json/record.hpp"
#include "structured/content_json.hpp"

namespace qmd::listing {

template <std::same_as<json::type_tag<IdQuery>> Tag>
auto describe_json(Tag) {
  return json::record<IdQuery>("variant ContentControlQuery::Id",
      json::field(&IdQuery::control_id, "controlId")).refusing_unknown_keys().counted_in_words();
}
template <std::same_as<json::type_tag<TagQuery>> Tag>
auto describe_json(Tag) {
  return json::record<TagQuery>("variant ContentControlQuery::Tag",
      json::field(&TagQuery::tag, "tag")).refusing_unknown_keys().counted_in_words();
}
template <std::same_as<json::type_tag<OoxmlIdQuery>> Tag>
auto describe_json(Tag) {
  return json::record<OoxmlIdQuery>("variant ContentControlQuery::OoxmlId",
      json::field(&OoxmlIdQuery::ooxml_id, "ooxmlId")).refusing_unknown_keys().counted_in_words();
}
template <std::same_as<json::type_tag<AliasQuery>> Tag>
auto describe_json(Tag) {
  return json::record<AliasQuery>("variant ContentControlQuery::Alias",
      json::field(&AliasQuery::alias, "alias")).refusing_unknown_keys().counted_in_words();
}
template <std::same_as<json::type_tag<ContentControlQuery>> Tag>
auto describe_json(Tag) {
  return json::tagged_union<ContentControlQuery>("ContentControlQuery", "kind",
      json::variant<IdQuery>("id"),
      json::variant<TagQuery>("tag"),
      json::variant<OoxmlIdQuery>("ooxmlId"),
      json::variant<AliasQuery>("alias"));
}

template <std::same_as<json::type_tag<UnavailableReason>> Tag>
auto describe_json(Tag) {
  return json::string_enum<UnavailableReason>("UnavailableReason",
      {{UnavailableReason::non_text_content, "non-text-content"},
       {UnavailableReason::tracked_revisions, "tracked-revisions"},
       {UnavailableReason::provenance_unavailable, "provenance-unavailable"},
       {UnavailableReason::unsupported_story, "unsupported-story"}});
}
template <std::same_as<json::type_tag<TextValue>> Tag>
auto describe_json(Tag) {
  return json::record<TextValue>("variant ControlValue::Text", json::field(&TextValue::text, "text"));
}
template <std::same_as<json::type_tag<UnavailableValue>> Tag>
auto describe_json(Tag) {
  return json::record<UnavailableValue>("variant ControlValue::Unavailable",
      json::field(&UnavailableValue::reason, "reason"));
}
template <std::same_as<json::type_tag<ControlValue>> Tag>
auto describe_json(Tag) {
  return json::tagged_union<ControlValue>("ControlValue", "kind",
      json::variant<TextValue>("text"),
      json::variant<UnavailableValue>("unavailable"));
}

template <std::same_as<json::type_tag<EffectiveLock>> Tag>
auto describe_json(Tag) {
  return json::record<EffectiveLock>("EffectiveLock",
      json::field(&EffectiveLock::content, "content"),
      json::field(&EffectiveLock::control, "control"),
      json::field(&EffectiveLock::known, "known"));
}

template <std::same_as<json::type_tag<Placement>> Tag>
auto describe_json(Tag) {
  return json::string_enum<Placement>("Placement", {{Placement::block, "block"}, {Placement::in_line, "inline"}});
}

template <std::same_as<json::type_tag<ControlSnapshot>> Tag>
auto describe_json(Tag) {
  return json::record<ControlSnapshot>("ControlSnapshot",
      json::field(&ControlSnapshot::control_id, "controlId"),
      json::field(&ControlSnapshot::ooxml_id, "ooxmlId").null_when_absent(),
      json::field(&ControlSnapshot::control_type, "controlType"),
      json::field(&ControlSnapshot::tag, "tag").null_when_absent(),
      json::field(&ControlSnapshot::alias, "alias").null_when_absent(),
      json::field(&ControlSnapshot::lock, "lock").null_when_absent(),
      json::field(&ControlSnapshot::showing_placeholder, "showingPlaceholder"),
      json::field(&ControlSnapshot::data_bound, "dataBound"),
      json::field(&ControlSnapshot::placement, "placement"),
      json::field(&ControlSnapshot::anchor, "anchor"),
      json::field(&ControlSnapshot::parent_control_id, "parentControlId").null_when_absent(),
      json::field(&ControlSnapshot::value, "value"),
      json::field(&ControlSnapshot::multi_line, "multiLine").null_when_absent(),
      json::field(&ControlSnapshot::effective_lock, "effectiveLock"));
}

template <std::same_as<json::type_tag<ContentControlListing>> Tag>
auto describe_json(Tag) {
  return json::record<ContentControlListing>("ContentControlListing",
      json::field(&ContentControlListing::schema_version, "schemaVersion"),
      json::field(&ContentControlListing::anchor_scope, "anchorScope"),
      json::field(&ContentControlListing::included_stories, "includedStories"),
      json::field(&ContentControlListing::controls, "controls"),
      json::field(&ContentControlListing::complete, "complete"),
      json::field(&ContentControlListing::diagnostics, "diagnostics"));
}

}  // namespace qmd::listing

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
