// Footnote and endnote properties of a section or of the whole document, with
// the special notes they name as separators.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace qmd::docx {

namespace json = qmd::json;

struct NoteSeparatorReference {
  std::optional<std::string> kind;  // "separator", "continuationSeparator", "continuationNotice"
  std::optional<double> note_id;
  friend bool operator==(const NoteSeparatorReference&, const NoteSeparatorReference&) = default;
};

inline auto describe_json(json::type_tag<NoteSeparatorReference>) {
  return json::record<NoteSeparatorReference>("NoteSeparatorReference",
      json::field(&NoteSeparatorReference::kind, "kind"),
      json::field(&NoteSeparatorReference::note_id, "noteId"));
}

struct NoteProperties {
  std::optional<std::string> position;
  std::optional<std::string> num_fmt;
  std::optional<double> num_start;
  std::optional<std::string> num_restart;
  std::optional<std::string> custom_number_format;
  std::optional<std::vector<NoteSeparatorReference>> separators;

  bool all_absent() const {
    return !position && !num_fmt && !num_start && !num_restart && !custom_number_format && !separators;
  }
  friend bool operator==(const NoteProperties&, const NoteProperties&) = default;
};

inline auto describe_json(json::type_tag<NoteProperties>) {
  return json::record<NoteProperties>("NoteProperties",
      json::field(&NoteProperties::position, "position"),
      json::field(&NoteProperties::num_fmt, "numFmt"),
      json::field(&NoteProperties::num_start, "numStart"),
      json::field(&NoteProperties::num_restart, "numRestart"),
      json::field(&NoteProperties::custom_number_format, "customNumberFormat"),
      json::field(&NoteProperties::separators, "separators"));
}

}  // namespace qmd::docx
