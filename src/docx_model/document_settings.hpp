// The document-wide settings (the settings part). Filled with defaults
// until the settings part is read; the seeding looks members up by key in the value form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "docx_model/note_properties.hpp"

namespace qmd::docx {

// w:themeFontLang; its w:val is not kept.
struct ThemeFontLanguages {
  std::optional<std::string> east_asia;
  std::optional<std::string> bidi;
  friend bool operator==(const ThemeFontLanguages&, const ThemeFontLanguages&) = default;
};

struct CompatibilityFlags {
  // The Word version the layout should imitate; 12 unless the settings say 11 to 15.
  uint8_t compatibility_mode = 12;
  bool no_leading = false;
  bool do_not_expand_shift_return = false;
  bool use_word97_line_break_rules = false;
  bool balance_single_byte_double_byte_width = false;
  friend bool operator==(const CompatibilityFlags&, const CompatibilityFlags&) = default;
};

// The attributes of w:revisionView; w:insDel is held as insertions_deletions.
struct RevisionView {
  std::optional<bool> markup;
  std::optional<bool> comments;
  std::optional<bool> insertions_deletions;
  std::optional<bool> formatting;
  friend bool operator==(const RevisionView&, const RevisionView&) = default;
};

struct DocumentSettings {
  double default_tab_stop = 720;  // twips
  std::optional<std::string> default_table_style;
  std::optional<ThemeFontLanguages> theme_font_lang;
  CompatibilityFlags compatibility_flags;
  std::optional<bool> update_fields;
  std::optional<bool> even_and_odd_headers;
  std::optional<bool> track_revisions;
  std::optional<bool> do_not_track_moves;
  std::optional<bool> do_not_track_formatting;
  std::optional<RevisionView> revision_view;
  // Document-wide note properties; absent when the settings give none.
  std::optional<NoteProperties> footnote_pr;
  std::optional<NoteProperties> endnote_pr;
  friend bool operator==(const DocumentSettings&, const DocumentSettings&) = default;
};

}  // namespace qmd::docx

