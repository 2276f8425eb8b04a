// The JSON descriptions of the records in docx_model/note_properties.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/note_properties.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<NoteSeparatorReference>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("NoteSeparatorReference",
      json::field(&R::kind, "kind"),
      json::field(&R::note_id, "noteId"));
}

template <std::same_as<json::type_tag<NoteProperties>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("NoteProperties",
      json::field(&R::position, "position"),
      json::field(&R::num_fmt, "numFmt"),
      json::field(&R::num_start, "numStart"),
      json::field(&R::num_restart, "numRestart"),
      json::field(&R::custom_number_format, "customNumberFormat"),
      json::field(&R::separators, "separators"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in block_formatting_json.cpp.
#define QMD_NOTE_PROPERTIES_JSON_RECORDS(X) \
  X(::qmd::docx::NoteSeparatorReference) \
  X(::qmd::docx::NoteProperties)
QMD_NOTE_PROPERTIES_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
