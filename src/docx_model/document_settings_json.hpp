// The JSON descriptions of the records in docx_model/document_settings.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/document_settings.hpp"
#include "docx_model/note_properties_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<ThemeFontLanguages>> Tag>
auto describe_json(Tag) {
  return json::record<ThemeFontLanguages>("ThemeFontLanguages",
      json::field(&ThemeFontLanguages::east_asia, "eastAsia"),
      json::field(&ThemeFontLanguages::bidi, "bidi"));
}

template <std::same_as<json::type_tag<CompatibilityFlags>> Tag>
auto describe_json(Tag) {
  return json::record<CompatibilityFlags>("CompatibilityFlags",
      json::field(&CompatibilityFlags::compatibility_mode, "compatibilityMode"),
      json::field(&CompatibilityFlags::no_leading, "noLeading"),
      json::field(&CompatibilityFlags::do_not_expand_shift_return, "doNotExpandShiftReturn"),
      json::field(&CompatibilityFlags::use_word97_line_break_rules, "useWord97LineBreakRules"),
      json::field(&CompatibilityFlags::balance_single_byte_double_byte_width,
                  "balanceSingleByteDoubleByteWidth"));
}

template <std::same_as<json::type_tag<RevisionView>> Tag>
auto describe_json(Tag) {
  return json::record<RevisionView>("RevisionView",
      json::field(&RevisionView::markup, "markup"),
      json::field(&RevisionView::comments, "comments"),
      json::field(&RevisionView::insertions_deletions, "insertionsDeletions"),
      json::field(&RevisionView::formatting, "formatting"));
}

template <std::same_as<json::type_tag<DocumentSettings>> Tag>
auto describe_json(Tag) {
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
  X(::qmd::docx::ThemeFontLanguages) \
  X(::qmd::docx::CompatibilityFlags) \
  X(::qmd::docx::RevisionView) \
  X(::qmd::docx::DocumentSettings)
QMD_DOCUMENT_SETTINGS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
