// The JSON descriptions of the records in display_list/revision_records.hpp: included only where
// their JSON forms are written or read.
#pragma once

#include "display_list/display_number_json.hpp"
#include "display_list/revision_records.hpp"
#include "json/record.hpp"

namespace qmd::display {

// Maps tracked changes, structural changes, fields and note references to their JSON keys and
// names. Each description pairs members with key strings, and enums with the words that stand for
// them, and the records reach their enums through the types of their members. The list at the end
// declares a codec for each type, which the matching source file defines.
template <std::same_as<json::type_tag<RevisionKind>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The strings are the stored form: renaming an enumerator changes no document, while changing a
  // string makes existing ones unreadable. The buffered allowance concerns the mode that
  // read_primitive_metadata sets, through which listMarkerRevision and a revision's kind are read.
  return json::string_enum<R>("RevisionKind", {{R::ins, "ins"}, {R::del, "del"}})
      .empty_map_taken_as_unit_when_buffered();
}

template <std::same_as<json::type_tag<Revision>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // No field is marked as one that may be left off, unlike the date of a structural revision,
  // which is optional.
  return json::record<R>("Revision",
      json::field(&R::author, "author"),
      json::field(&R::date, "date"),
      json::field(&R::revisionId, "revisionId"),
      json::field(&R::kind, "kind"));
}

template <std::same_as<json::type_tag<StructuralRevisionScope>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  // Scope and kind are separate enums, so a deleted row is scope "row" with kind "del".
  return json::string_enum<S>("StructuralRevisionScope",
      {{S::pmark, "pmark"}, {S::table, "table"}, {S::row, "row"}, {S::cell, "cell"}}).empty_map_taken_as_unit_when_buffered();
}

template <std::same_as<json::type_tag<StructuralRevisionKind>> Tag>
constexpr auto describe_json(Tag) {
  using K = json::described_t<Tag>;
  // Has "merge" besides the two kinds of an ordinary revision, so the two enums cannot share one
  // description.
  return json::string_enum<K>("StructuralRevisionKind", {{K::ins, "ins"}, {K::del, "del"}, {K::merge, "merge"}})
      .empty_map_taken_as_unit_when_buffered();
}

template <std::same_as<json::type_tag<StructuralRevision>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The indexes are optional, so row 0 stays distinct from no row given.
  return json::record<R>("StructuralRevision",
      json::field(&R::scope, "scope"),
      json::field(&R::author, "author"),
      json::field(&R::date, "date").may_be_left_off(),
      json::field(&R::revisionId, "revisionId"),
      json::field(&R::kind, "kind"),
      json::field(&R::rowIndex, "rowIndex").may_be_left_off(),
      json::field(&R::colIndex, "colIndex").may_be_left_off());
}

template <std::same_as<json::type_tag<FieldMetadata>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // All three keys may be left off, so a field with none of them is still a present record, not an
  // absent one.
  return json::record<R>("FieldMetadata",
      json::field(&R::category, "category").may_be_left_off(),
      json::field(&R::type, "type").may_be_left_off(),
      json::field(&R::instruction, "instruction").may_be_left_off());
}

template <std::same_as<json::type_tag<NoteRefMetadata>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The kind is free text here, not an enum, so a word other than "footnote" or "endnote" is kept
  // as it is.
  return json::record<R>("NoteRefMetadata",
      json::field(&R::kind, "kind").may_be_left_off(),
      json::field(&R::id, "id").may_be_left_off());
}

}  // namespace qmd::display

// Their codecs are lowered once, in revision_records_json.cpp.
#define QMD_REVISION_RECORDS_JSON_RECORDS(X)                                                        \
  X(::qmd::display::RevisionKind) X(::qmd::display::Revision) X(::qmd::display::StructuralRevisionScope) \
  X(::qmd::display::StructuralRevisionKind) X(::qmd::display::StructuralRevision)                  \
  X(::qmd::display::FieldMetadata) X(::qmd::display::NoteRefMetadata)
// A type added above must also be added to the list, or it gets neither a declared nor a defined
// codec.
QMD_REVISION_RECORDS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
