// The document-wide settings (the settings part), with their JSON forms. Filled with defaults
// until the settings part is read; the seeding looks members up by key in the value form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "docx_model/note_properties.hpp"
#include "json/record.hpp"

namespace qmd::docx {

namespace json = qmd::json;

// w:themeFontLang; its w:val is not kept.
struct ThemeFontLanguages {
  std::optional<std::string> east_asia;
  std::optional<std::string> bidi;
  friend bool operator==(const ThemeFontLanguages&, const ThemeFontLanguages&) = default;
};

inline auto describe_json(json::type_tag<ThemeFontLanguages>) {
  return json::record<ThemeFontLanguages>("ThemeFontLanguages",
      json::field(&ThemeFontLanguages::east_asia, "eastAsia"),
      json::field(&ThemeFontLanguages::bidi, "bidi"));
}

struct CompatibilityFlags {
  // The Word version the layout should imitate; 12 unless the settings say 11 to 15.
  uint8_t compatibility_mode = 12;
  bool no_leading = false;
  bool do_not_expand_shift_return = false;
  bool use_word97_line_break_rules = false;
  bool balance_single_byte_double_byte_width = false;
  friend bool operator==(const CompatibilityFlags&, const CompatibilityFlags&) = default;
};

inline auto describe_json(json::type_tag<CompatibilityFlags>) {
  return json::record<CompatibilityFlags>("CompatibilityFlags",
      json::field(&CompatibilityFlags::compatibility_mode, "compatibilityMode"),
      json::field(&CompatibilityFlags::no_leading, "noLeading"),
      json::field(&CompatibilityFlags::do_not_expand_shift_return, "doNotExpandShiftReturn"),
      json::field(&CompatibilityFlags::use_word97_line_break_rules, "useWord97LineBreakRules"),
      json::field(&CompatibilityFlags::balance_single_byte_double_byte_width,
                  "balanceSingleByteDoubleByteWidth"));
}

// The attributes of w:revisionView; w:insDel is held as insertions_deletions.
struct RevisionView {
  std::optional<bool> markup;
  std::optional<bool> comments;
  std::optional<bool> insertions_deletions;
  std::optional<bool> formatting;
  friend bool operator==(const RevisionView&, const RevisionView&) = default;
};

inline auto describe_json(json::type_tag<RevisionView>) {
  return json::record<RevisionView>("RevisionView",
      json::field(&RevisionView::markup, "markup"),
      json::field(&RevisionView::comments, "comments"),
      json::field(&RevisionView::insertions_deletions, "insertionsDeletions"),
      json::field(&RevisionView::formatting, "formatting"));
}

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

inline auto describe_json(json::type_tag<DocumentSettings>) {
  return json::record<DocumentSettings>("DocumentSettings",
      json::field(&DocumentSettings::default_tab_stop, "defaultTabStop"),
      json::field(&DocumentSettings::default_table_style, "defaultTableStyle"),
      json::field(&DocumentSettings::theme_font_lang, "themeFontLang"),
      json::field(&DocumentSettings::compatibility_flags, "compatibilityFlags"),
      json::field(&DocumentSettings::update_fields, "updateFields"),
      json::field(&DocumentSettings::even_and_odd_headers, "evenAndOddHeaders"),
      json::field(&DocumentSettings::track_revisions, "trackRevisions"),
      json::field(&DocumentSettings::do_not_track_moves, "doNotTrackMoves"),
      json::field(&DocumentSettings::do_not_track_formatting, "doNotTrackFormatting"),
      json::field(&DocumentSettings::revision_view, "revisionView"),
      json::field(&DocumentSettings::footnote_pr, "footnotePr"),
      json::field(&DocumentSettings::endnote_pr, "endnotePr"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in style_numbering_json.cpp.
#define QMD_DOCUMENT_SETTINGS_JSON_RECORDS(X) \
  X(::qmd::docx::DocumentSettings)
QMD_DOCUMENT_SETTINGS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
