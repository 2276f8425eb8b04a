/*
 * Turns one paragraph into either an unsupported "w:p" block or a ParagraphClass with style,
 * heading and list data. classify_paragraph runs its refusals first: moved boundaries, then,
 * outside the accepted view, tracked changes to paragraph properties and to run formatting. A
 * paragraph that passes gets its style id, then its heading level from resolve_heading, then its
 * list data from list_info. That last step advances the numbering held in the shared
 * ListMarkerState, so paragraphs have to be classified once each and in story order; a refused
 * paragraph leaves the numbering untouched.
 */
#include "structured_export/paragraph_classification.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "export_session/export_session.hpp"
#include "json/number_format.hpp"
#include "seeding/json_lookup.hpp"
#include "structured_export/attribute_number.hpp"
#include "structured_export/formatting_marks.hpp"
#include "structured_export/story_selection.hpp"

namespace qmd::structured_export {
namespace {

using structured::DiagnosticCode;
using structured::DiagnosticSeverity;
using structured::RevisionView;

constexpr std::string_view kBoundaryMessage =
    "A tracked paragraph-mark change moves this paragraph's boundaries, which this view cannot reconstruct.";
constexpr std::string_view kNoEarlierStyleMessage =
    "A tracked paragraph formatting change records no earlier properties, so the paragraph's earlier style cannot be "
    "reconstructed.";
constexpr std::string_view kNumberingChangeMessage =
    "A tracked paragraph formatting change alters this paragraph's numbering, which this view cannot reconstruct.";
constexpr std::string_view kMarkupStyleMessage =
    "A tracked paragraph formatting change alters this paragraph's style or outline level, which the markup view "
    "cannot attribute.";
constexpr std::string_view kStyleRunsMessage =
    "A tracked paragraph style change alters the style's run formatting, which this view cannot reconstruct in the "
    "paragraph's marks.";
constexpr std::string_view kRunMarksMessage =
    "Tracked run formatting changes alter this paragraph's marks, which this view cannot reconstruct.";

// A format name outside this list makes list_info warn and drop the marker, even if
// resolve_list_marker produced a text.
constexpr std::array<std::string_view, 11> kRenderedFormats = {
    "none",        "bullet",      "decimal",      "upperRoman",   "lowerRoman",  "upperLetter",
    "lowerLetter", "decimalZero", "decimalZero3", "decimalZero4", "decimalZero5"};

// A missing key and a value of another type both give null. The result points into the map's own
// value and must not outlive it.
const crdt::ValueMap* map_member(AttributeLookup map, std::string_view key) {
  const crdt::Value* v = map.find(key);
  return v != nullptr && v->is_map() ? &v->as_map() : nullptr;
}

std::optional<std::string_view> text_member(AttributeLookup map, std::string_view key) {
  const crdt::Value* v = map.find(key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->as_string();
}

// Needs a real boolean: a missing key, a number 1 or a text "true" all count as false.
bool is_true(AttributeLookup map, std::string_view key) {
  const crdt::Value* v = map.find(key);
  return v != nullptr && v->is_bool() && v->as_bool();
}

// A number or an integer; a text does not count.
std::optional<double> numeric_value(const crdt::Value* v) {
  if (v == nullptr || !(v->is_number() || v->is_integer())) return std::nullopt;
  return attribute_number(v);
}

// Accepts a null map, so the result of map_member can be passed straight in.
std::optional<double> numeric_member(const crdt::ValueMap* map, std::string_view key) {
  return numeric_value(map != nullptr ? map->find(key) : nullptr);
}

// resolve_heading also passes null here, when no style definition was found.
std::optional<double> style_outline_level(const json::Value* style) {
  const json::Value* level = seeding::member(seeding::member(style, "pPr"), "outlineLevel");
  if (level == nullptr || !level->is_number()) return std::nullopt;
  return level->to_double();
}

// NaN fails the comparisons and 2.5 fails the trunc test, so a level that passes converts to
// uint8_t without loss.
bool is_whole_level(double v) { return v >= 0 && v <= 8 && v == std::trunc(v); }

// A paragraph ends at its own mark and starts after the previous one, so both marks are checked.
// Accepting a deleted mark, or undoing an inserted one, joins two paragraphs; the markup view
// minds either kind. One deleted mark therefore refuses two paragraphs in the accepted view: its
// own and the one that follows.
bool boundaries_moved(RevisionView view, const ParagraphInput& p) {
  switch (view) {
    case RevisionView::accepted: return p.mark.deleted || (p.previous_mark && p.previous_mark->deleted);
    case RevisionView::original: return p.mark.inserted || (p.previous_mark && p.previous_mark->inserted);
    case RevisionView::markup:
      return p.accepted.mark_tracked || (p.accepted_previous != nullptr && p.accepted_previous->mark_tracked);
  }
  // Reached only for a view value that no case above names.
  return false;
}

// Whether a run boundary of the mark records a tracked change of its run's properties.
bool records_run_property_changes(const MarkAttributes& mark) {
  const crdt::Value* boundaries = mark.find("_originalRunBoundaries");
  if (boundaries == nullptr || !boundaries->is_array()) return false;
  return std::any_of(boundaries->as_array().begin(), boundaries->as_array().end(), [](const crdt::Value& entry) {
    if (!entry.is_map()) return false;
    const crdt::Value* changes = entry.as_map().find("propertyChanges");
    return changes != nullptr && changes->is_array() && !changes->as_array().empty();
  });
}

// Whether the tracked run changes leave the marks as they are, so that the current marks also hold
// for the earlier state. Each change's previous formatting must give the same marks as the run's
// current formatting: a run bold both before and after passes, one that became bold fails.
bool marks_rebuildable(AttributeLookup mark) {
  const crdt::Value* boundaries = mark.find("_originalRunBoundaries");
  if (boundaries == nullptr || !boundaries->is_array() || boundaries->as_array().empty()) return false;
  bool cleared = false;
  for (const crdt::Value& entry : boundaries->as_array()) {
    if (!entry.is_map() || entry.as_map().empty()) continue;
    const crdt::Value* changes = entry.as_map().find("propertyChanges");
    // An entry without a change list proves nothing either way: it neither refuses nor sets
    // `cleared`.
    if (changes == nullptr || !changes->is_array()) continue;
    const auto current = formatting_marks_of(map_member(entry.as_map(), "formatting"));
    for (const crdt::Value& change : changes->as_array()) {
      const crdt::ValueMap* previous = change.is_map() ? map_member(change.as_map(), "previousFormatting") : nullptr;
      if (formatting_marks_of(previous) != current) return false;
    }
    cleared = true;
  }
  // Still false when no entry carried a change list. The session may report tracked run changes
  // that the mark does not describe, and then nothing shows that the marks stayed the same.
  return cleared;
}

// Gives none for a paragraph that is no list item. When the marker cannot be resolved, the list
// data is still returned with a warning, and info.marker keeps its initial value.
std::optional<structured::ListInfo> list_info(WalkContext& ctx, AttributeLookup mark,
                                              const structured::Anchor& anchor, ListMarkerState& markers) {
  const crdt::ValueMap* num_pr = map_member(mark, "numPr");
  const crdt::Value* num_id_value = num_pr != nullptr ? num_pr->find("numId") : nullptr;
  const std::optional<double> num_id = attribute_number(num_id_value);
  // In WordprocessingML a numId of 0 switches numbering off, so it means no list, not an instance
  // numbered 0.
  if (!num_id || *num_id == 0) return std::nullopt;

  structured::ListInfo info;
  info.num_id = value_text(*num_id_value).value_or(std::string());
  if (const crdt::Value* abstract = mark.find("listAbstractNumId")) info.abstract_num_id = value_text(*abstract);
  if (const std::optional<std::string_view> suffix = text_member(mark, "listMarkerSuffix")) {
    if (*suffix == "nothing") info.suffix = structured::ListSuffix::nothing;
    if (*suffix == "space") info.suffix = structured::ListSuffix::space;
  }
  info.marker_hidden = is_true(mark, "listMarkerHidden");

  const double level = attribute_number(*num_pr, "ilvl").value_or(0);
  // This returns before resolve_list_marker, so an item with a bad level is not counted. The
  // reported level is forced into range: 12 becomes 8, while -1 and 2.5 become 0.
  if (!is_whole_level(level)) {
    push_diagnostic(ctx, DiagnosticCode::unsupported_numbering, DiagnosticSeverity::warning, anchor,
                    "Numbering level " + json::ecmascript_double(level) + " is outside 0..8, so the marker is unresolved.");
    info.level = level > 8 ? 8 : 0;
    return info;
  }
  info.level = static_cast<uint8_t>(level);

  const std::vector<std::string> formats = level_formats_of(mark.find("listLevelNumFmts"));
  const bool bullet = is_true(mark, "listIsBullet");
  std::optional<std::string> format;
  // The bullet flag wins, then the format listed for the level, then the paragraph's own
  // "listNumFmt". With two listed formats, an item at level 2 falls through to "listNumFmt".
  if (bullet) {
    format = "bullet";
  } else if (info.level < formats.size()) {
    format = formats[info.level];
  } else if (const std::optional<std::string_view> own = text_member(mark, "listNumFmt")) {
    format = std::string(*own);
  }

  // Called before any format check because it also does the counting: an item whose marker ends up
  // unresolved still takes its number, and later items keep theirs.
  ListMarkerOutcome outcome = resolve_list_marker(mark, markers);

  // The formats the marker depends on. A text such as "%1.%2" needs those of two levels, so an
  // unrendered format on a parent level also leaves this item's marker unresolved. A bullet, or an
  // item without marker text, depends on its own format alone.
  std::vector<std::string> used;
  const std::optional<std::string_view> marker_text = text_member(mark, "listMarker");
  if (bullet || !marker_text) {
    if (format) used.push_back(*format);
  } else {
    for (int k = 1; k <= 9; ++k) {
      if (auto f = level_placeholder_format(*marker_text, formats, format, k)) used.push_back(std::move(*f));
    }
  }
  // Points into `used`, which must not change from here on.
  const std::string* unrendered = nullptr;
  for (const std::string& f : used) {
    if (std::find(kRenderedFormats.begin(), kRenderedFormats.end(), f) == kRenderedFormats.end()) {
      unrendered = &f;
      break;
    }
  }

  info.format = format.value_or(std::string());
  const auto warn = [&](std::string message) {
    push_diagnostic(ctx, DiagnosticCode::unsupported_numbering, DiagnosticSeverity::warning, anchor,
                    std::move(message));
  };
  // At most one warning per item, the most basic cause first. The outcome's text is taken only
  // once the formats have passed.
  if (!format) {
    warn("Numbering instance " + info.num_id + " has no resolved format, so its marker is unresolved.");
  } else if (unrendered != nullptr) {
    warn("Numbering format " + *unrendered + " is not rendered, so the marker is unresolved.");
  } else if (const auto* failed = std::get_if<NumberNotWritable>(&outcome)) {
    std::string number;
    json::append_i64(number, failed->number);
    warn("Number " + number + " cannot be written in format " + failed->format + ", so the marker is unresolved.");
  } else if (const auto* marker = std::get_if<Marker>(&outcome)) {
    info.marker = marker->text;
  } else {
    // NoMarker is a resolved result, an empty marker, and so gives no warning.
    info.marker = std::string();
  }
  return info;
}

}  // namespace

structured::Block unsupported_paragraph_block(WalkContext& ctx, const structured::Anchor& anchor, std::string element,
                                              std::string message) {
  push_diagnostic(ctx, DiagnosticCode::unsupported_revision, DiagnosticSeverity::warning, anchor, std::move(message));
  structured::Block block;
  block.anchor = anchor;
  block.body = structured::UnsupportedBlock{std::move(element)};
  return block;
}

bool formatting_value_differs(const crdt::ValueMap& earlier, const crdt::ValueMap* current, std::string_view key) {
  const auto present = [&](const crdt::ValueMap* map) -> const crdt::Value* {
    const crdt::Value* v = map != nullptr ? map->find(key) : nullptr;
    return v == nullptr || v->is_null() || v->is_undefined() ? nullptr : v;
  };
  const crdt::Value* a = present(&earlier);
  const crdt::Value* b = present(current);
  // A value on one side alone is a difference; none on both sides is not, so a null matches a
  // missing key.
  if (a == nullptr || b == nullptr) return (a == nullptr) != (b == nullptr);
  return !(*a == *b);
}

// `direct` is the level on the mark itself, `recorded` the one in its "_originalFormatting".
HeadingInputs heading_inputs(AttributeLookup mark) {
  return {numeric_value(mark.find("outlineLevel")), numeric_member(map_member(mark, "_originalFormatting"), "outlineLevel")};
}

// The first level present wins: direct, recorded, the style's, then the document default's. The
// source is worked out afterwards by comparing values.
std::optional<structured::HeadingInfo> resolve_heading(std::optional<double> direct, std::optional<double> recorded,
                                                       const std::optional<std::string>& style_id,
                                                       const session::SessionData* session) {
  std::optional<std::string> resolved;
  const json::Value* style = nullptr;
  std::optional<double> default_level;
  if (session != nullptr) {
    const seeding::SeedStyles& styles = session->seed_data.styles;
    if (style_id && styles.styles.contains(*style_id)) {
      resolved = style_id;
    } else {
      // An id the document does not define falls back to the default paragraph style, whose
      // definition may be missing too; `style` then stays null.
      resolved = styles.default_paragraph_style;
    }
    if (resolved) {
      if (auto it = styles.styles.find(*resolved); it != styles.styles.end()) style = &it->second;
    }
    if (styles.document_defaults) default_level = style_outline_level(&*styles.document_defaults);
  } else {
    resolved = style_id;
  }
  const std::optional<double> style_level = style_outline_level(style);

  const std::optional<double> level = direct         ? direct
                                      : recorded     ? recorded
                                      : style_level  ? style_level
                                                     : default_level;
  if (!level) {
    // With no level from any source, the style id itself decides: "Heading1" gives level 0 and
    // "Heading9" level 8, while "Heading10" fails the length test. It reads `style_id`, not
    // `resolved`, so it also works without a session or for an undefined style. The length test
    // must precede the index 7.
    if (style_id && style_id->size() == 8 && (style_id->starts_with("Heading") || style_id->starts_with("heading")) &&
        (*style_id)[7] >= '1' && (*style_id)[7] <= '9') {
      return structured::HeadingInfo{static_cast<uint8_t>((*style_id)[7] - '1'), structured::BuiltinStyleOutline{*style_id}};
    }
    return std::nullopt;
  }
  // An out-of-range level ends the search instead of falling through: a direct 9 means no heading
  // even when the style says 0.
  if (!is_whole_level(*level)) return std::nullopt;
  structured::HeadingInfo heading;
  heading.outline_level = static_cast<uint8_t>(*level);
  // Equal values go to the first match in this order, whichever input supplied the level. A direct
  // 1 over a style with 1 is credited to the style; a direct 2 over that style matches nothing and
  // ends in the last branch.
  if (recorded == level) {
    heading.source = structured::DirectOutline{};
  } else if (style_level == level) {
    // `resolved` holds a value here, since a style level comes from a style looked up through it.
    heading.source = structured::StyleOutline{*resolved};
  } else if (default_level == level) {
    heading.source = structured::DocumentDefaultOutline{};
  } else {
    heading.source = structured::DirectOutline{};
  }
  return heading;
}

Classification classify_paragraph(WalkContext& ctx, const ParagraphInput& p, const structured::Anchor& anchor,
                                  ListMarkerState& markers) {
  const RevisionView view = ctx.options.revision_view;
  const bool formatting = ctx.options.include_formatting;
  const MarkAttributes& mark = p.accepted.mark_attributes;
  const std::optional<std::string> original_style = p.original != nullptr ? p.original->style_id() : std::nullopt;

  if (boundaries_moved(view, p)) return unsupported_paragraph_block(ctx, anchor, "w:p", std::string(kBoundaryMessage));

  const crdt::ValueMap* earlier = nullptr;
  bool changed = false;
  if (view != RevisionView::accepted) {
    const crdt::Value* change = mark.find("pPrChange");
    // Only the first entry is read. `changed` can be true with `earlier` null, when the entry has
    // no "previousFormatting" map.
    if (change != nullptr && change->is_array() && !change->as_array().empty() && change->as_array().front().is_map()) {
      changed = true;
      earlier = map_member(change->as_array().front().as_map(), "previousFormatting");
    }
    bool check_runs = formatting;
    if (changed) {
      const crdt::ValueMap* current = map_member(mark, "_originalFormatting");
      const std::optional<std::string> earlier_style = earlier != nullptr ? original_style : std::nullopt;
      const std::optional<std::string> current_style = p.accepted.style_id();
      const bool style_changed = earlier_style != current_style;
      // Without earlier properties the earlier style counts as none, so this refuses a paragraph
      // that has a style now. One without a style goes on, compared against an empty map.
      if (earlier == nullptr && style_changed) {
        return unsupported_paragraph_block(ctx, anchor, "w:p", std::string(kNoEarlierStyleMessage));
      }
      // Without a session the two styles' run attributes cannot be compared, so a style change
      // counts as altering them.
      const bool alters_runs =
          style_changed && formatting &&
          !(ctx.session != nullptr && session::run_attributes_equal(*ctx.session, current_style, earlier_style));
      const crdt::ValueMap empty;
      const crdt::ValueMap& before = earlier != nullptr ? *earlier : empty;
      // Checked for both views, since list_info reads the numbering from the current mark
      // whichever view is exported.
      if (formatting_value_differs(before, current, "numPr")) {
        return unsupported_paragraph_block(ctx, anchor, "w:p", std::string(kNumberingChangeMessage));
      }
      // The original view can switch to the earlier style and outline level further down, so it
      // refuses a style change only when run formatting is affected. The markup view refuses any
      // change of style or level.
      if (view == RevisionView::markup) {
        if (style_changed || formatting_value_differs(before, current, "outlineLevel")) {
          return unsupported_paragraph_block(ctx, anchor, "w:p", std::string(kMarkupStyleMessage));
        }
      } else if (alters_runs) {
        return unsupported_paragraph_block(ctx, anchor, "w:p", std::string(kStyleRunsMessage));
      }
    }
    // Read only here, where a view other than the accepted one needs it: most exports never ask.
    const auto runs_tracked = [&] {
      return records_run_property_changes(mark) ||
             (ctx.session != nullptr &&
              session::has_tracked_run_changes(*ctx.session, p.story_id, p.accepted.paragraph_id));
    };
    // The order of the tests matters: with formatting left out, the session is not asked at all.
    if (check_runs && runs_tracked() && !marks_rebuildable(mark)) {
      return unsupported_paragraph_block(ctx, anchor, "w:p", std::string(kRunMarksMessage));
    }
  }

  ParagraphClass result;
  result.style_id = view == RevisionView::original ? original_style : p.accepted.style_id();
  // Only a warning: the undefined id stays in the result, while resolve_heading falls back to the
  // default style.
  if (ctx.session != nullptr && result.style_id && !ctx.session->seed_data.styles.styles.contains(*result.style_id)) {
    push_diagnostic(ctx, DiagnosticCode::unresolved_style, DiagnosticSeverity::warning, anchor,
                    "Style " + *result.style_id + " is not defined in the document; the default paragraph style applies.");
  }

  HeadingInputs inputs;
  // `direct` stays empty because the mark's own level is the later state. With 0 on the mark and 2
  // in the earlier properties, the original view yields 2; with no earlier level, the earlier
  // style decides.
  if (view == RevisionView::original && changed && earlier != nullptr) {
    inputs.recorded = attribute_number(*earlier, "outlineLevel");
  } else {
    inputs = heading_inputs(mark);
  }
  result.heading = resolve_heading(inputs.direct, inputs.recorded, result.style_id, ctx.session);
  // Kept last so that every refusal above returns before the item is counted.
  result.list = list_info(ctx, mark, anchor, markers);
  return result;
}

}  // namespace qmd::structured_export
