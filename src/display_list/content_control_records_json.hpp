// The JSON descriptions of the records in display_list/content_control_records.hpp: included only
// where their JSON forms are written or read.
#pragma once

#include "display_list/content_control_records.hpp"
#include "display_list/display_number_json.hpp"
#include "json/record.hpp"

namespace qmd::display {

// Gives the content-control records their JSON keys, then declares their codecs through the list
// at the end. The widget's description has a second use: its key order is what
// match_sdt_widget_field turns into an enum value. `groupId` and `sdtType` are plain strings with
// no absent state, so their keys carry no modifier, while the optional members may be missing.
template <std::same_as<json::type_tag<SdtAttrs>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("SdtAttrs",
      json::field(&R::groupId, "groupId"),
      json::field(&R::sdtType, "sdtType"),
      json::field(&R::depth, "depth").may_be_left_off(),
      json::field(&R::tag, "tag").may_be_left_off(),
      json::field(&R::alias, "alias").may_be_left_off(),
      json::field(&R::lock, "lock").may_be_left_off(),
      json::field(&R::checked, "checked").may_be_left_off(),
      json::field(&R::bound, "bound").may_be_left_off(),
      json::field(&R::repeatingItem, "repeatingItem").may_be_left_off());
}

template <std::same_as<json::type_tag<InlineSdtListItemAttrs>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("InlineSdtListItemAttrs",
      json::field(&R::displayText, "displayText").may_be_left_off(),
      json::field(&R::value, "value").may_be_left_off());
}

// The keys here are the ones match_sdt_widget_field gives, in the same order.
template <std::same_as<json::type_tag<InlineSdtWidgetAttrs>> Tag>
constexpr auto describe_json(Tag) {
  using W = json::described_t<Tag>;
  // match_sdt_widget_field casts a key's position here straight to `SdtWidgetField`, so this list
  // and the enum must change together: "dateFormat" is at 11 and gives `dateFormat`, and a key
  // that matches none of the 14 gives 14, `ignore`. `pos` starts at 0 in the struct, but its key
  // is not marked as defaulted; the initialiser serves values made in code.
  return json::record<W>("InlineSdtWidgetAttrs",
      json::field(&W::kind, "kind"),
      json::field(&W::controlKind, "controlKind").may_be_left_off(),
      json::field(&W::groupId, "groupId"),
      json::field(&W::pos, "pos"),
      json::field(&W::tag, "tag").may_be_left_off(),
      json::field(&W::alias, "alias").may_be_left_off(),
      json::field(&W::checked, "checked").may_be_left_off(),
      json::field(&W::controlId, "controlId").may_be_left_off(),
      json::field(&W::value, "value").may_be_left_off(),
      json::field(&W::selectedIndex, "selectedIndex").may_be_left_off(),
      json::field(&W::listItems, "listItems").defaulted().left_out_when_empty(),
      json::field(&W::dateFormat, "dateFormat").may_be_left_off(),
      json::field(&W::dateLanguage, "dateLanguage").may_be_left_off(),
      json::field(&W::locked, "locked").may_be_left_off());
}

}  // namespace qmd::display

// Their codecs are lowered once, in content_control_records_json.cpp.
#define QMD_CONTENT_CONTROL_RECORDS_JSON_RECORDS(X) \
  X(::qmd::display::SdtAttrs) X(::qmd::display::InlineSdtListItemAttrs) X(::qmd::display::InlineSdtWidgetAttrs)
// Adding a record to the list covers its codec only. A record whose comparison is merely declared
// in its struct also needs a `QMD_COMPARISON_DEFINED` line in the source file, as `SdtAttrs` and
// the widget have.
QMD_CONTENT_CONTROL_RECORDS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
