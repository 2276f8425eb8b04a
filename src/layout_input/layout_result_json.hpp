// The JSON descriptions of the page members of layout_input/layout_result.hpp that are plain
// records: written only, every member when present.
#pragma once

#include "json/record.hpp"
#include "layout_input/layout_result.hpp"

namespace qmd::layout {

// The constraint takes exactly one tag type, so a tag for another record never selects this
// overload. The descriptions here share one name and are told apart by that constraint alone.
template <std::same_as<json::type_tag<HeaderFooterRefs>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Each field pairs a member pointer with its JSON key. Renaming the C++ member leaves the output
  // as it was, while editing the string changes it. The fields are written in the order listed.
  return json::record<R>("HeaderFooterRefs",
      json::field(&R::header_default, "headerDefault"),
      json::field(&R::header_first, "headerFirst"),
      json::field(&R::header_even, "headerEven"),
      json::field(&R::footer_default, "footerDefault"),
      json::field(&R::footer_first, "footerFirst"),
      json::field(&R::footer_even, "footerEven"));
}

template <std::same_as<json::type_tag<LayoutNote>> Tag>
constexpr auto describe_json(Tag) {
  using N = json::described_t<Tag>;
  return json::record<N>("LayoutNote",
      json::field(&N::kind, "kind"),
      json::field(&N::id, "id"),
      json::field(&N::display_label, "displayLabel"),
      json::field(&N::blocks, "blocks"),
      json::field(&N::measures, "measures"),
      json::field(&N::height, "height"),
      json::field(&N::anchor_doc_start, "anchorDocStart"),
      json::field(&N::anchor_doc_end, "anchorDocEnd"),
      json::field(&N::custom_mark_follows, "customMarkFollows"));
}

template <std::same_as<json::type_tag<NoteArea>> Tag>
constexpr auto describe_json(Tag) {
  using A = json::described_t<Tag>;
  return json::record<A>("NoteArea",
      json::field(&A::page_index, "pageIndex"),
      json::field(&A::section_id, "sectionId"),
      json::field(&A::kind, "kind"),
      json::field(&A::placement, "placement"),
      json::field(&A::y, "y"),
      json::field(&A::height, "height"),
      json::field(&A::columns, "columns"),
      json::field(&A::separator, "separator"),
      json::field(&A::notes, "notes"));
}

}  // namespace qmd::layout

// Their codecs are lowered once, in layout_result_json.cpp.
#define QMD_LAYOUT_RESULT_JSON_RECORDS(X)  \
  X(::qmd::layout::HeaderFooterRefs)       \
  X(::qmd::layout::LayoutNote)             \
  X(::qmd::layout::NoteArea)
// This expansion stands outside the namespace, so the list has to spell its records from the
// global scope. A record described above also needs an entry in the list, or no codec is declared
// for it here.
QMD_LAYOUT_RESULT_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
