// Footnote and endnote properties of a section or of the whole document, with
// the special notes they name as separators.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/special_members.hpp"

namespace qmd::docx {

struct NoteSeparatorReference {
  std::optional<std::string> kind;  // "separator", "continuationSeparator", "continuationNotice"
  std::optional<double> note_id;
  friend bool operator==(const NoteSeparatorReference&, const NoteSeparatorReference&) = default;
};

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
  QMD_RECORD_MEMBERS_DECLARED(NoteProperties);
};

}  // namespace qmd::docx
