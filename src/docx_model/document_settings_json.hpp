// The JSON descriptions of the records in docx_model/document_settings.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/document_settings.hpp"
#include "docx_model/note_properties_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<ThemeFontLanguages>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Both members are optionals, so a w:themeFontLang element that gives neither language still
  // differs from an absent one: the outer optional in DocumentSettings is then set.
  return json::record<R>("ThemeFontLanguages",
      json::field(&R::east_asia, "eastAsia"),
      json::field(&R::bidi, "bidi"));
}

template <std::same_as<json::type_tag<CompatibilityFlags>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The members are plain values with defaults, so an unset flag and one set to false look the
  // same. The description adds no range for compatibilityMode; a value outside 11 to 15 is not
  // turned into 12 here.
  return json::record<R>("CompatibilityFlags",
      json::field(&R::compatibility_mode, "compatibilityMode"),
      json::field(&R::no_leading, "noLeading"),
      json::field(&R::do_not_expand_shift_return, "doNotExpandShiftReturn"),
      json::field(&R::use_word97_line_break_rules, "useWord97LineBreakRules"),
      json::field(&R::balance_single_byte_double_byte_width,
                  "balanceSingleByteDoubleByteWidth"));
}

template <std::same_as<json::type_tag<RevisionView>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The optionals keep three states apart: shown, hidden and not stated. The JSON key follows the
  // member name, "insertionsDeletions", and not the attribute's w:insDel.
  return json::record<R>("RevisionView",
      json::field(&R::markup, "markup"),
      json::field(&R::comments, "comments"),
      json::field(&R::insertions_deletions, "insertionsDeletions"),
      json::field(&R::formatting, "formatting"));
}

template <std::same_as<json::type_tag<DocumentSettings>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The seeding finds settings by these keys, so renaming one here also affects that lookup.
  // defaultTabStop is a number in twips: the default 720 is half an inch, at 1440 twips to the
  // inch. compatibilityFlags is a plain record and so is present even before the settings part is
  // read, while footnotePr and endnotePr stay absent unless given.
  return json::record<R>("DocumentSettings",
      json::field(&R::default_tab_stop, "defaultTabStop"),
      json::field(&R::default_table_style, "defaultTableStyle"),
      json::field(&R::theme_font_lang, "themeFontLang"),
      json::field(&R::compatibility_flags, "compatibilityFlags"),
      json::field(&R::update_fields, "updateFields"),
      json::field(&R::even_and_odd_headers, "evenAndOddHeaders"),
      json::field(&R::track_revisions, "trackRevisions"),
      json::field(&R::do_not_track_moves, "doNotTrackMoves"),
      json::field(&R::do_not_track_formatting, "doNotTrackFormatting"),
      json::field(&R::revision_view, "revisionView"),
      json::field(&R::footnote_pr, "footnotePr"),
      json::field(&R::endnote_pr, "endnotePr"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in style_numbering_json.cpp.
#define QMD_DOCUMENT_SETTINGS_JSON_RECORDS(X) \
  X(::qmd::docx::ThemeFontLanguages) \
  X(::qmd::docx::CompatibilityFlags) \
  X(::qmd::docx::RevisionView) \
  X(::qmd::docx::DocumentSettings)
// Declares the codecs of the four settings records. NoteProperties, held twice by
// DocumentSettings, is not listed because it is not a record of this header.
QMD_DOCUMENT_SETTINGS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
