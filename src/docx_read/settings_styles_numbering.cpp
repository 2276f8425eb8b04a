/*
 * Reads the settings, styles and numbering parts of a package into their model records. Each part
 * function finds and parses its part through parse_used_part, then hands the root to an element
 * function that does the reading and can also be called on a tree obtained elsewhere. A part that
 * yields no tree is not an error: settings and numbering come back with nothing set, styles as
 * absent. The one ParseBudget is passed through all the parsing, and the numbering reader also
 * charges it for entries it then drops. Single values that cannot be used are skipped, while
 * errors from parsing or the budget go back to the caller.
 */
#include "docx_read/settings_styles_numbering.hpp"

#include <algorithm>

#include "opc/part_names.hpp"
#include "docx_read/note_properties_reader.hpp"
#include "docx_read/numbering_reader.hpp"
#include "docx_read/paragraph_properties_reader.hpp"
#include "docx_read/property_values.hpp"
#include "docx_read/run_properties_reader.hpp"
#include "docx_read/styles_reader.hpp"
#include "base/unicode.hpp"
#include "docx_read/part_tree.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

constexpr double kMaxDefaultTabStop = 31680;  // 22 inches in twips
// A mode below the minimum is ignored, while one above the maximum is lowered to it.
constexpr double kMinCompatibilityMode = 11;
constexpr double kMaxCompatibilityMode = 15;


// The tree of a used part; empty for an absent, refused or rootless one.
Result<XmlDocument, PackageError> parse_used_part(const std::vector<PackageEntry>& entries, std::string_view part,
                                                  bool empty_is_used, ParseBudget& budget) {
  // A missing part gives an empty document and no error, so callers have to test tree.empty()
  // before they ask for the root.
  const PackageEntry* entry = find_entry_by_fixed_name(entries, part);
  if (!entry) return XmlDocument{};
  const std::string_view bytes = entry->data();
  // With empty_is_used an empty part goes on to the parser instead of counting as absent. Only the
  // numbering part asks for that. Bytes that are not text count as absent in either case.
  if ((bytes.empty() && !empty_is_used) || !is_text(bytes)) return XmlDocument{};
  return parse_part_tree(entry->bytes, part, budget);
}

// w:revisionView's attributes compare in any letter case, unlike the elements' w:val.
std::optional<bool> revision_view_flag(const XmlElement& e, std::string_view local) {
  auto v = w_attribute(e, local);
  if (!v) return std::nullopt;
  // A missing attribute was returned as absent above, so "not stated" stays apart from an explicit
  // off.
  return on_off_any_case(v);
}

std::optional<NoteProperties> document_note_properties(const XmlElement& root, std::string_view local,
                                                       NoteKind kind) {
  const XmlElement* e = property_child(root, local);
  if (!e) return std::nullopt;
  NoteProperties p = read_note_properties(*e, kind);
  // An element that holds nothing usable gives the same result as no element.
  if (p.all_absent()) return std::nullopt;
  return p;
}

CompatibilityFlags read_compatibility(const XmlElement* compat) {
  CompatibilityFlags flags;
  // Without a w:compat element the record keeps its initial values.
  if (!compat) return flags;
  // These flags are plain booleans: a missing element and an explicit off both read as false.
  flags.no_leading = on_off_child(*compat, "noLeading").value_or(false);
  flags.do_not_expand_shift_return = on_off_child(*compat, "doNotExpandShiftReturn").value_or(false);
  flags.use_word97_line_break_rules = on_off_child(*compat, "useWord97LineBreakRules").value_or(false);
  flags.balance_single_byte_double_byte_width =
      on_off_child(*compat, "balanceSingleByteDoubleByteWidth").value_or(false);
  for (const XmlElement* setting : children_named(compat->children, kWordPrefix, "compatSetting")) {
    // Both the name and the uri must match, since other settings use the same element. A missing
    // attribute never matches.
    if (w_attribute(*setting, "name") != "compatibilityMode" ||
        w_attribute(*setting, "uri") != kWordCompatibilityUri) {
      continue;
    }
    auto mode = attribute_number(*setting, kWordPrefix, "val");
    // A mode of 12 is kept, 16 becomes 15, and 10 leaves the field as it was. Limiting the value
    // before the cast keeps it within uint8_t, and the cast drops any fraction.
    if (mode && *mode >= kMinCompatibilityMode) {
      flags.compatibility_mode = static_cast<uint8_t>(std::min(*mode, kMaxCompatibilityMode));
    }
    // The first matching setting decides, even when its value was unusable; later ones are not
    // consulted.
    break;
  }
  return flags;
}

// Returns a plain bool, so the result cannot tell a missing attribute from one that is off.
bool latent_flag(const XmlElement& e, std::string_view local) { return exactly_one(w_attribute(e, local)); }

LatentStyles read_latent_styles(const XmlElement& e) {
  LatentStyles l;
  l.def_locked_state = latent_flag(e, "defLockedState");
  l.def_ui_priority = attribute_number(e, kWordPrefix, "defUIPriority");
  l.def_semi_hidden = latent_flag(e, "defSemiHidden");
  l.def_unhide_when_used = latent_flag(e, "defUnhideWhenUsed");
  l.def_q_format = latent_flag(e, "defQFormat");
  l.count = attribute_number(e, kWordPrefix, "count");
  return l;
}

std::optional<DocumentDefaults> read_document_defaults(const XmlElement& e, const Theme* theme) {
  DocumentDefaults d;
  if (const XmlElement* r = property_child(e, "rPrDefault")) {
    d.r_pr = read_run_properties(property_child(*r, "rPr"), theme);
  }
  if (const XmlElement* p = property_child(e, "pPrDefault")) {
    d.p_pr = read_paragraph_properties(property_child(*p, "pPr"), theme);
  }
  // With neither run nor paragraph defaults the whole record is absent, even though the element
  // was there.
  if (!d.r_pr && !d.p_pr) return std::nullopt;
  return d;
}

Result<std::optional<AbstractNumbering>, PackageError> read_abstract_numbering(const XmlElement& e,
                                                                               std::string_view part,
                                                                               ParseBudget& budget) {
  // Charged before the id is checked, so entries that are dropped count against the budget too.
  QMD_TRY(budget.count_leaf_value(part));
  auto id = attribute_number(e, kWordPrefix, "abstractNumId");
  // An entry without an id cannot be referred to. It is reported as a success holding nothing,
  // which the caller skips, and does not fail the part.
  if (!id) return std::optional<AbstractNumbering>{};
  AbstractNumbering a;
  a.abstract_num_id = *id;
  a.multi_level_type = enumerated_child_value(e, "multiLevelType", {"singleLevel", "multilevel", "hybridMultilevel"});
  a.num_style_link = verbatim_text_child(e, "numStyleLink");
  a.style_link = verbatim_text_child(e, "styleLink");
  a.name = verbatim_text_child(e, "name");
  for (const XmlElement* lvl : children_named(e.children, kWordPrefix, "lvl")) {
    // Charged for each w:lvl, whether or not read_numbering_level then gives a level.
    QMD_TRY(budget.count_leaf_value(part));
    if (auto level = read_numbering_level(*lvl)) a.levels.push_back(std::move(*level));
  }
  // Puts the levels in ascending order whatever their order in the file. The sort is stable, so
  // two entries with the same ilvl stay in document order.
  std::stable_sort(a.levels.begin(), a.levels.end(),
                   [](const ListLevel& x, const ListLevel& y) { return x.ilvl < y.ilvl; });
  return std::optional<AbstractNumbering>{std::move(a)};
}

Result<std::optional<NumberingInstance>, PackageError> read_numbering_instance(const XmlElement& e,
                                                                               std::string_view part,
                                                                               ParseBudget& budget) {
  QMD_TRY(budget.count_leaf_value(part));
  auto num_id = attribute_number(e, kWordPrefix, "numId");
  auto abstract_id = number_child(e, "abstractNumId");
  // An instance needs its own id and the abstract definition it points to. Whether that definition
  // exists is not checked here.
  if (!num_id || !abstract_id) return std::optional<NumberingInstance>{};
  NumberingInstance n;
  n.num_id = *num_id;
  n.abstract_num_id = *abstract_id;
  for (const XmlElement* o : children_named(e.children, kWordPrefix, "lvlOverride")) {
    // Made before the ilvl check, so an instance whose overrides all lack an ilvl ends up with a
    // present but empty list.
    if (!n.level_overrides) n.level_overrides.emplace();
    QMD_TRY(budget.count_leaf_value(part));
    auto ilvl = attribute_number(*o, kWordPrefix, "ilvl");
    if (!ilvl) continue;
    LevelOverride lo;
    lo.ilvl = *ilvl;
    // The start value and the replacement level are independent: an override may carry either,
    // both or neither.
    lo.start_override = number_child(*o, "startOverride");
    if (const XmlElement* lvl = property_child(*o, "lvl")) lo.lvl = read_numbering_level(*lvl);
    n.level_overrides->push_back(std::move(lo));
  }
  return std::optional<NumberingInstance>{std::move(n)};
}

}  // namespace

DocumentSettings read_settings_element(const XmlElement& root) {
  DocumentSettings s;
  // Accepts values above 0 and up to 31680 inclusive; anything else leaves the field at its
  // initial value. 720 is taken, 0 and 31681 are not.
  if (auto tab = number_child(root, "defaultTabStop"); tab && *tab > 0 && *tab <= kMaxDefaultTabStop) {
    s.default_tab_stop = *tab;
  }
  s.default_table_style = text_child(root, "defaultTableStyle");
  if (const XmlElement* lang = property_child(root, "themeFontLang")) {
    ThemeFontLanguages l{text_attribute(*lang, "eastAsia"), text_attribute(*lang, "bidi")};
    // Stored only when at least one language is given, so a present record is never empty.
    if (l.east_asia || l.bidi) s.theme_font_lang = std::move(l);
  }
  s.update_fields = on_off_child(root, "updateFields");
  s.track_revisions = on_off_child(root, "trackRevisions");
  s.do_not_track_moves = on_off_child(root, "doNotTrackMoves");
  s.do_not_track_formatting = on_off_child(root, "doNotTrackFormatting");
  if (const XmlElement* view = property_child(root, "revisionView")) {
    // Present whenever the element is, and each flag may still be absent on its own.
    s.revision_view = RevisionView{revision_view_flag(*view, "markup"), revision_view_flag(*view, "comments"),
                                   revision_view_flag(*view, "insDel"), revision_view_flag(*view, "formatting")};
  }
  s.footnote_pr = document_note_properties(root, "footnotePr", NoteKind::footnote);
  s.endnote_pr = document_note_properties(root, "endnotePr", NoteKind::endnote);
  s.compatibility_flags = read_compatibility(property_child(root, "compat"));
  s.even_and_odd_headers = on_off_child(root, "evenAndOddHeaders");
  return s;
}

Result<DocumentSettings, PackageError> read_settings_part(const std::vector<PackageEntry>& entries,
                                                          ParseBudget& budget) {
  QMD_TRY_ASSIGN(XmlDocument tree, parse_used_part(entries, kSettingsPart, false, budget));
  // No tree means default settings, so the caller need not handle a missing part separately.
  if (tree.empty()) return DocumentSettings{};
  return read_settings_element(tree.root());
}

Result<StyleSheet, PackageError> read_styles_element(const XmlElement& root, const Theme* theme,
                                                     std::string_view part, ParseBudget& budget) {
  StyleSheet sheet;
  if (const XmlElement* d = property_child(root, "docDefaults")) sheet.doc_defaults = read_document_defaults(*d, theme);
  if (const XmlElement* l = property_child(root, "latentStyles")) sheet.latent_styles = read_latent_styles(*l);
  // Styles come from the root's direct children. This is the one step here that can fail; the
  // defaults and latent styles above cannot.
  QMD_TRY_ASSIGN(sheet.styles, read_styles(root.children, theme, part, budget));
  return sheet;
}

Result<std::optional<StyleSheet>, PackageError> read_styles_part(const std::vector<PackageEntry>& entries,
                                                                 const Theme* theme, ParseBudget& budget) {
  QMD_TRY_ASSIGN(XmlDocument tree, parse_used_part(entries, kStylesPart, false, budget));
  // Absent, unlike the settings and numbering parts, so the caller can tell a package without a
  // style sheet from one whose sheet sets nothing.
  if (tree.empty()) return std::optional<StyleSheet>{};
  std::optional<StyleSheet> sheet;
  QMD_TRY_ASSIGN(sheet.emplace(), read_styles_element(tree.root(), theme, kStylesPart, budget));
  return sheet;
}

Result<NumberingDefinitions, PackageError> read_numbering_element(const XmlElement& root,
                                                                  std::string_view part,
                                                                  ParseBudget& budget) {
  NumberingDefinitions defs;
  // Definitions and instances are gathered in separate passes, each list in document order, so the
  // two kinds may be mixed in the file. Repeated ids are all kept.
  for (const XmlElement* e : children_named(root.children, kWordPrefix, "abstractNum")) {
    QMD_TRY_ASSIGN(std::optional<AbstractNumbering> a, read_abstract_numbering(*e, part, budget));
    if (a) defs.abstract_nums.push_back(std::move(*a));
  }
  for (const XmlElement* e : children_named(root.children, kWordPrefix, "num")) {
    QMD_TRY_ASSIGN(std::optional<NumberingInstance> n, read_numbering_instance(*e, part, budget));
    if (n) defs.nums.push_back(std::move(*n));
  }
  return defs;
}

Result<NumberingDefinitions, PackageError> read_numbering_part(const std::vector<PackageEntry>& entries,
                                                               ParseBudget& budget) {
  // Passes true, so an empty numbering part reaches the parser, where the settings and styles
  // readers would treat it as missing.
  QMD_TRY_ASSIGN(XmlDocument tree, parse_used_part(entries, kNumberingPart, true, budget));
  if (tree.empty()) return NumberingDefinitions{};
  return read_numbering_element(tree.root(), kNumberingPart, budget);
}

}  // namespace qmd::docx
