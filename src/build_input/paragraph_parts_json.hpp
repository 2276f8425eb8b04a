// The JSON descriptions of the records in build_input/paragraph_parts.hpp. Every key is optional
// and may be left off the end of the array form.
#pragma once

#include "build_input/paragraph_parts.hpp"
#include "build_input/revision_records_json.hpp"
#include "json/record.hpp"
#include "layout_input/paragraph_borders_json.hpp"

namespace qmd::build_input {

// Absence is kept apart from 0, so a paragraph that sets no spacing differs from one that sets it
// to 0.
template <std::same_as<json::type_tag<SpacingIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // For example, an object with only `before` 0 gives `before` the value 0 and leaves `after`
  // unset.
  return json::record<R>("SpacingIn",
      json::field(&R::before, "before").may_be_left_off(),
      json::field(&R::after, "after").may_be_left_off());
}

// `firstLine` and `hanging` are independent members, though both concern the first line.
template <std::same_as<json::type_tag<IndentIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // When both `firstLine` and `hanging` are given, both are kept; choosing between them is left to
  // the user of the record.
  return json::record<R>("IndentIn",
      json::field(&R::left, "left").may_be_left_off(),
      json::field(&R::right, "right").may_be_left_off(),
      json::field(&R::first_line, "firstLine").may_be_left_off(),
      json::field(&R::hanging, "hanging").may_be_left_off());
}

// `val` and `leader` are held as free text, so an unfamiliar name is not refused here.
template <std::same_as<json::type_tag<TabStopIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // `pos` is not converted on reading: 720 stays 720 twips, which is half an inch, and must not be
  // added to the px lengths of the indents as it stands.
  return json::record<R>("TabStopIn",
      json::field(&R::val, "val").may_be_left_off(),
      json::field(&R::pos, "pos").may_be_left_off(),
      json::field(&R::leader, "leader").may_be_left_off());
}

// Serves each paragraph side through ParaBordersIn, so a key added here is accepted on all six.
template <std::same_as<json::type_tag<BorderEdgeIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // A missing value stays unset for the painters to fill in; a written `width` of 0 is kept as 0
  // and does not count as missing.
  return json::record<R>("BorderEdgeIn",
      json::field(&R::color, "color").may_be_left_off(),
      json::field(&R::style, "style").may_be_left_off(),
      json::field(&R::width, "width").may_be_left_off(),
      json::field(&R::space, "space").may_be_left_off());
}

// The sides stand under the layout input's paragraph-border keys.
template <std::same_as<json::type_tag<ParaBordersIn>> Tag>
constexpr auto describe_json(Tag) {
  using B = json::described_t<Tag>;
  // Borrowed from the layout input, so that both readers of a paragraph's borders use one spelling
  // of each key.
  const auto& keys = layout::kParagraphBorderKeys;
  // Members and keys are paired by index alone, from 0 for `top` to 5 for `bar`. All six members
  // have the same type, so if the key table were reordered this would still compile and would read
  // one side's border into another; change the two together.
  return json::record<B>("ParaBordersIn",
      json::field(&B::top, keys[0]).may_be_left_off(),
      json::field(&B::bottom, keys[1]).may_be_left_off(),
      json::field(&B::left, keys[2]).may_be_left_off(),
      json::field(&B::right, keys[3]).may_be_left_off(),
      json::field(&B::between, keys[4]).may_be_left_off(),
      json::field(&B::bar, keys[5]).may_be_left_off());
}

// Nearly every member is optional, because the painter's fallbacks depend on knowing that a value
// was not given. Giving one a default here would hide that from it.
template <std::same_as<json::type_tag<ParaAttrsIn>> Tag>
constexpr auto describe_json(Tag) {
  using A = json::described_t<Tag>;
  // `horizontalRules` is the one defaulted member: missing and empty both give an empty list.
  // `tabs` is optional instead, so a written empty list stays present with no stops, while a
  // missing key leaves it unset. `listMarkerRevision` holds only a revision kind, whereas `pPrIns`
  // and `pPrDel` hold whole revision records. The array form goes by this order, so new attributes
  // belong at the end.
  return json::record<A>("ParaAttrsIn",
      json::field(&A::horizontal_rules, "horizontalRules").defaulted(),
      json::field(&A::alignment, "alignment").may_be_left_off(),
      json::field(&A::spacing, "spacing").may_be_left_off(),
      json::field(&A::bidi, "bidi").may_be_left_off(),
      json::field(&A::shading, "shading").may_be_left_off(),
      json::field(&A::indent, "indent").may_be_left_off(),
      json::field(&A::borders, "borders").may_be_left_off(),
      json::field(&A::list_marker, "listMarker").may_be_left_off(),
      json::field(&A::list_marker_hidden, "listMarkerHidden").may_be_left_off(),
      json::field(&A::list_marker_font_family, "listMarkerFontFamily").may_be_left_off(),
      json::field(&A::list_marker_font_size, "listMarkerFontSize").may_be_left_off(),
      json::field(&A::list_marker_bold, "listMarkerBold").may_be_left_off(),
      json::field(&A::list_marker_italic, "listMarkerItalic").may_be_left_off(),
      json::field(&A::list_marker_color, "listMarkerColor").may_be_left_off(),
      json::field(&A::list_marker_revision, "listMarkerRevision").may_be_left_off(),
      json::field(&A::default_font_family, "defaultFontFamily").may_be_left_off(),
      json::field(&A::default_font_size, "defaultFontSize").may_be_left_off(),
      json::field(&A::tabs, "tabs").may_be_left_off(),
      json::field(&A::p_pr_ins, "pPrIns").may_be_left_off(),
      json::field(&A::p_pr_del, "pPrDel").may_be_left_off(),
      json::field(&A::auto_space_de, "autoSpaceDE").may_be_left_off(),
      json::field(&A::auto_space_dn, "autoSpaceDN").may_be_left_off());
}

// `id` and `sdtType` are plain strings, so a control that lacks them is still read, with empty
// text in their place.
template <std::same_as<json::type_tag<SdtGroupIn>> Tag>
constexpr auto describe_json(Tag) {
  using G = json::described_t<Tag>;
  // The flags have three states: `checked` unset means the key was not given, which differs from a
  // written false.
  return json::record<G>("SdtGroupIn",
      json::field(&G::id, "id").defaulted(),
      json::field(&G::sdt_type, "sdtType").defaulted(),
      json::field(&G::tag, "tag").may_be_left_off(),
      json::field(&G::alias, "alias").may_be_left_off(),
      json::field(&G::lock, "lock").may_be_left_off(),
      json::field(&G::checked, "checked").may_be_left_off(),
      json::field(&G::bound, "bound").may_be_left_off(),
      json::field(&G::repeating_item, "repeatingItem").may_be_left_off());
}

}  // namespace qmd::build_input

// Their codecs are lowered once, in paragraph_parts_json.cpp.
#define QMD_BUILD_PARAGRAPH_PARTS_JSON_RECORDS(X)                                                   \
  X(::qmd::build_input::SpacingIn) X(::qmd::build_input::IndentIn) X(::qmd::build_input::TabStopIn) \
  X(::qmd::build_input::BorderEdgeIn) X(::qmd::build_input::ParaBordersIn)                          \
  X(::qmd::build_input::ParaAttrsIn) X(::qmd::build_input::SdtGroupIn)
// Declares the codecs of the seven records listed above; paragraph_parts_json.cpp expands the same
// list to define them, so a record added to the list gets both at once. The revision and
// horizontal-rule records used by ParaAttrsIn are not in this list.
QMD_BUILD_PARAGRAPH_PARTS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
