// The JSON descriptions of the records in layout_input/paragraph_block.hpp: included only where
// their JSON forms are written or read. The build input reads the paragraph block's key table.
#pragma once

#include <cstddef>
#include <string_view>

#include "json/record.hpp"
#include "layout_input/block_extents_json.hpp"
#include "layout_input/block_parts_json.hpp"
#include "layout_input/image_block_json.hpp"
#include "layout_input/paragraph_block.hpp"
#include "layout_input/paragraph_borders_json.hpp"
#include "layout_input/paragraph_spacing_json.hpp"
#include "layout_input/run_formatting_json.hpp"
#include "layout_input/table_borders_json.hpp"

namespace qmd::layout {

// Text, tab and field runs flatten this record, so its keys share one JSON object with theirs. A
// key added here must differ from those runs' own keys, such as "text", "width" or "fieldType":
// the run settles its own keys first, and the formatting would not receive the shared one.
template <std::same_as<json::type_tag<RunFormatting>> Tag>
constexpr auto describe_json(Tag) {
  using F = json::described_t<Tag>;
  // The order is also a numbering: match_run_formatting_field gives 0 for "bold", 42 for
  // "bidiLevel" and 43 for a key not listed. A field inserted in the middle moves the position of
  // each later one, and a field added anywhere moves the no-match value. "commentIds" is not
  // marked to be left out when empty, so a list that is present but empty is still written.
  return json::record<F>("RunFormatting",
      json::field(&F::bold, "bold"),
      json::field(&F::italic, "italic"),
      json::field(&F::underline, "underline"),
      json::field(&F::strike, "strike"),
      json::field(&F::color, "color"),
      json::field(&F::highlight, "highlight"),
      json::field(&F::font_family, "fontFamily"),
      json::field(&F::font_slots, "fontSlots"),
      json::field(&F::font_size, "fontSize"),
      json::field(&F::font_size_cs, "fontSizeCs"),
      json::field(&F::bold_cs, "boldCs"),
      json::field(&F::italic_cs, "italicCs"),
      json::field(&F::complex_script, "complexScript"),
      json::field(&F::language, "language"),
      json::field(&F::letter_spacing, "letterSpacing"),
      json::field(&F::superscript, "superscript"),
      json::field(&F::subscript, "subscript"),
      json::field(&F::all_caps, "allCaps"),
      json::field(&F::small_caps, "smallCaps"),
      json::field(&F::position_px, "positionPx"),
      json::field(&F::horizontal_scale, "horizontalScale"),
      json::field(&F::kerning_min_pt, "kerningMinPt"),
      json::field(&F::imprint, "imprint"),
      json::field(&F::emboss, "emboss"),
      json::field(&F::text_shadow, "textShadow"),
      json::field(&F::text_outline, "textOutline"),
      json::field(&F::emphasis_mark, "emphasisMark"),
      json::field(&F::hidden, "hidden"),
      json::field(&F::rtl, "rtl"),
      json::field(&F::snap_to_grid, "snapToGrid"),
      json::field(&F::text_effect, "textEffect"),
      json::field(&F::modern_effects, "modernEffects"),
      json::field(&F::hyperlink, "hyperlink"),
      json::field(&F::footnote_ref_id, "footnoteRefId"),
      json::field(&F::endnote_ref_id, "endnoteRefId"),
      json::field(&F::comment_ids, "commentIds"),
      json::field(&F::is_insertion, "isInsertion"),
      json::field(&F::is_deletion, "isDeletion"),
      json::field(&F::change_author, "changeAuthor"),
      json::field(&F::change_date, "changeDate"),
      json::field(&F::change_revision_id, "changeRevisionId"),
      json::field(&F::logical_order, "logicalOrder"),
      json::field(&F::bidi_level, "bidiLevel"));
}

// The formatting's keys are read after the run's own keys are settled, so a run's own refusals
// come first; the flattened formatting leaves these kinds without an array form.
template <std::same_as<json::type_tag<TextRun>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The flattened formatting is listed first, which puts its members ahead of the run's own when
  // written. A run with only bold set and the text "ab" gives
  // {"kind":"text","bold":true,"text":"ab"}: the "kind" comes from the Run union, and the absent
  // positions and widget leave no key.
  return json::record<R>("TextRun",
      json::flatten(&R::formatting),
      json::field(&R::text, "text"),
      json::field(&R::pm_start, "pmStart"),
      json::field(&R::pm_end, "pmEnd"),
      json::field(&R::inline_sdt_widget, "inlineSdtWidget"));
}

// Tab runs share the formatting keys with text runs but carry no text of their own.
template <std::same_as<json::type_tag<TabRun>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Every member is optional or boxed, so a tab with nothing set is written as just
  // {"kind":"tab"}.
  return json::record<R>("TabRun",
      json::flatten(&R::formatting),
      json::field(&R::pm_start, "pmStart"),
      json::field(&R::pm_end, "pmEnd"),
      json::field(&R::width, "width"),
      json::field(&R::leader_glyphs, "leaderGlyphs"));
}

// Nothing is flattened here, which is why a key such as "bold" on a line break matches no field
// and is skipped.
template <std::same_as<json::type_tag<LineBreakRun>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Without flattened formatting this kind keeps an array form. Neither field is defaulted, so
  // that form needs both values, the start before the end.
  return json::record<R>("LineBreakRun",
      json::field(&R::pm_start, "pmStart"),
      json::field(&R::pm_end, "pmEnd"));
}

// This describes the field run itself, not the box that holds it. The boxing appears only in the
// Run union, which names json::Boxed<FieldRun> as its alternative.
template <std::same_as<json::type_tag<FieldRun>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // "fieldType" is the one member that is not optional, so it is written for each field run, after
  // the formatting. It is separate from the "kind" key, which is "field" for all of these runs.
  return json::record<R>("FieldRun",
      json::flatten(&R::formatting),
      json::field(&R::field_type, "fieldType"),
      json::field(&R::raw_type, "rawType"),
      json::field(&R::instruction, "instruction"),
      json::field(&R::fallback, "fallback"),
      json::field(&R::pm_start, "pmStart"),
      json::field(&R::pm_end, "pmEnd"));
}

// The record has no fields, so nothing of the original run survives reading. A run of an unknown
// kind "x" with ten members is written back as {"kind":"unsupported"}, without its own kind name.
template <std::same_as<json::type_tag<UnsupportedRun>> Tag>
constexpr auto describe_json(Tag) { return json::record<json::described_t<Tag>>("UnsupportedRun"); }

// The defaulted fields (4 and 19 to 32) may be left off the end of the array form, so a short
// array names the first missing field that is not defaulted: 5 for four values, 33 for 19 to 33.
template <std::same_as<json::type_tag<ImageRun>> Tag>
constexpr auto describe_json(Tag) {
  using I = json::described_t<Tag>;
  // Fields 33 to 39 are not defaulted, so an array shorter than forty values is still refused; in
  // that form the defaulted marks only change which field the refusal names. A new field shifts
  // these positions and the 40 that match_image_run_field gives for an unknown key. Formatting is
  // not flattened into an image run: "hyperlink", "isInsertion" and the change keys are fields of
  // its own, and a key such as "bold" matches nothing. "inlineShape" leads back to ShapeBlock,
  // whose paragraphs may hold further image runs.
  return json::record<I>("ImageRun",
      json::field(&I::src, "src"),
      json::field(&I::width, "width"),
      json::field(&I::height, "height"),
      json::field(&I::alt, "alt"),
      json::field(&I::shape_type, "shapeType").defaulted(),
      json::field(&I::transform, "transform"),
      json::field(&I::position, "position"),
      json::field(&I::wrap_type, "wrapType"),
      json::field(&I::display_mode, "displayMode"),
      json::field(&I::css_float, "cssFloat"),
      json::field(&I::dist_top, "distTop"),
      json::field(&I::dist_bottom, "distBottom"),
      json::field(&I::dist_left, "distLeft"),
      json::field(&I::dist_right, "distRight"),
      json::field(&I::crop_top, "cropTop"),
      json::field(&I::crop_right, "cropRight"),
      json::field(&I::crop_bottom, "cropBottom"),
      json::field(&I::crop_left, "cropLeft"),
      json::field(&I::opacity, "opacity"),
      json::field(&I::rotation_deg, "rotationDeg").defaulted(),
      json::field(&I::flip_h, "flipH").defaulted(),
      json::field(&I::flip_v, "flipV").defaulted(),
      json::field(&I::rotation_bounds, "rotationBounds").defaulted(),
      json::field(&I::wrap_text, "wrapText").defaulted(),
      json::field(&I::wrap_polygon, "wrapPolygon").defaulted(),
      json::field(&I::allow_overlap, "allowOverlap").defaulted(),
      json::field(&I::layout_in_cell, "layoutInCell").defaulted(),
      json::field(&I::effect_extent, "effectExtent").defaulted(),
      json::field(&I::effects, "effects").defaulted(),
      json::field(&I::outline, "outline").defaulted(),
      json::field(&I::decorative, "decorative").defaulted(),
      json::field(&I::hyperlink, "hyperlink").defaulted(),
      json::field(&I::inline_shape, "inlineShape").defaulted(),
      json::field(&I::is_insertion, "isInsertion"),
      json::field(&I::is_deletion, "isDeletion"),
      json::field(&I::change_author, "changeAuthor"),
      json::field(&I::change_date, "changeDate"),
      json::field(&I::change_revision_id, "changeRevisionId"),
      json::field(&I::pm_start, "pmStart"),
      json::field(&I::pm_end, "pmEnd"));
}

// Integer kinds are taken (runs are always read from buffered content); one past the kinds reads
// as unsupported, and an unsupported run drops whatever it holds, object members or elements.
template <std::same_as<json::type_tag<Run>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The variants must stay in the order of the alternatives in Run, since an integer kind selects
  // by position: 0 is a text run, 2 an image, 4 a field, and both 5 and 9 give the unsupported
  // run. Image and field runs are named with their box because the box is the alternative that the
  // variant holds. A new kind has to go before the fallback in both places, which moves the number
  // of the fallback.
  return json::tagged_union<R>("Run", "kind",
      json::variant<TextRun>("text"),
      json::variant<TabRun>("tab"),
      json::variant<json::Boxed<ImageRun>>("image"),
      json::variant<LineBreakRun>("lineBreak"),
      json::variant<json::Boxed<FieldRun>>("field"),
      json::fallback<UnsupportedRun>("unsupported").taking_any_body())
      .indexes_past_the_end_fall_back();
}

// The array form may leave off only the rules, which an empty array then has none of.
template <std::same_as<json::type_tag<ParagraphAttrs>> Tag>
constexpr auto describe_json(Tag) {
  using A = json::described_t<Tag>;
  // horizontal_rules is a plain vector, so an absent key and an empty list end up the same in
  // memory, and leaving it out when empty keeps a paragraph without rules from gaining a key.
  // "tabs" is an optional vector and carries no such mark, so an empty list of tabs is written and
  // stays apart from none. The keys cannot be derived from the member names by rule: auto_space_de
  // is "autoSpaceDE", with both last letters in capitals.
  return json::record<A>("ParagraphAttrs",
      json::field(&A::horizontal_rules, "horizontalRules").defaulted().left_out_when_empty(),
      json::field(&A::alignment, "alignment"),
      json::field(&A::spacing, "spacing"),
      json::field(&A::spacing_explicit, "spacingExplicit"),
      json::field(&A::indent, "indent"),
      json::field(&A::keep_next, "keepNext"),
      json::field(&A::keep_lines, "keepLines"),
      json::field(&A::widow_control, "widowControl"),
      json::field(&A::page_break_before, "pageBreakBefore"),
      json::field(&A::page_break_before_run, "pageBreakBeforeRun"),
      json::field(&A::style_id, "styleId"),
      json::field(&A::effective_style_id, "effectiveStyleId"),
      json::field(&A::contextual_spacing, "contextualSpacing"),
      json::field(&A::bidi, "bidi"),
      json::field(&A::borders, "borders"),
      json::field(&A::shading, "shading"),
      json::field(&A::tabs, "tabs"),
      json::field(&A::num_pr, "numPr"),
      json::field(&A::list_marker, "listMarker"),
      json::field(&A::list_is_bullet, "listIsBullet"),
      json::field(&A::list_marker_hidden, "listMarkerHidden"),
      json::field(&A::list_marker_font_family, "listMarkerFontFamily"),
      json::field(&A::list_marker_font_size, "listMarkerFontSize"),
      json::field(&A::list_marker_bold, "listMarkerBold"),
      json::field(&A::list_marker_italic, "listMarkerItalic"),
      json::field(&A::list_marker_color, "listMarkerColor"),
      json::field(&A::list_marker_suffix, "listMarkerSuffix"),
      json::field(&A::list_marker_revision, "listMarkerRevision"),
      json::field(&A::default_tab_stop_twips, "defaultTabStopTwips"),
      json::field(&A::default_font_size, "defaultFontSize"),
      json::field(&A::default_font_family, "defaultFontFamily"),
      json::field(&A::suppress_empty_paragraph_height, "suppressEmptyParagraphHeight"),
      json::field(&A::snap_to_grid, "snapToGrid"),
      json::field(&A::auto_space_de, "autoSpaceDE"),
      json::field(&A::auto_space_dn, "autoSpaceDN"),
      json::field(&A::doc_grid_pitch_px, "docGridPitchPx"),
      json::field(&A::p_pr_ins, "pPrIns"),
      json::field(&A::p_pr_del, "pPrDel"));
}

// The same key table stands for the build input's paragraph block.
template <std::same_as<json::type_tag<ParagraphBlock>> Tag>
constexpr auto describe_json(Tag) {
  using P = json::described_t<Tag>;
  // There is no "kind" here: it belongs to the union around the block, and a text box's content is
  // read through this same description without one. The order fixes what
  // match_paragraph_block_field returns, for example 0 for "sdtGroups", 3 for "runs" and 6 for
  // "pmEnd". Adding or moving a field therefore also affects the build input, which relies on
  // those positions.
  return json::record<P>("ParagraphBlock",
      json::field(&P::sdt_groups, "sdtGroups"),
      json::field(&P::id, "id"),
      json::field(&P::para_id, "paraId"),
      json::field(&P::runs, "runs"),
      json::field(&P::attrs, "attrs"),
      json::field(&P::pm_start, "pmStart"),
      json::field(&P::pm_end, "pmEnd"));
}

// A paragraph block key's position in declaration order (0 to 6), 7 for any other key. Defined
// beside the codec: inline, it compiled the block's whole description in every includer.
size_t match_paragraph_block_field(std::string_view key);

// No field is defaulted: the array form needs all thirty values.
template <std::same_as<json::type_tag<ShapeBlock>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  // The description is recursive through its data: "children" holds shapes again, and "innerText"
  // holds paragraphs whose image runs may carry an inline shape. An array of twenty-nine values
  // lacks "pmEnd" and is refused, although that member is optional. "docStart" and "docEnd" are
  // members apart from "pmStart" and "pmEnd", and neither pair fills in for the other. An empty
  // "children" list is not marked to be left out, so it is written as an empty array.
  return json::record<S>("ShapeBlock",
      json::field(&S::sdt_groups, "sdtGroups"),
      json::field(&S::id, "id"),
      json::field(&S::shape_type, "shapeType"),
      json::field(&S::geometry_path, "geometryPath"),
      json::field(&S::fill, "fill"),
      json::field(&S::stroke, "stroke"),
      json::field(&S::transform, "transform"),
      json::field(&S::width, "width"),
      json::field(&S::height, "height"),
      json::field(&S::x, "x"),
      json::field(&S::y, "y"),
      json::field(&S::inner_text, "innerText"),
      json::field(&S::inner_measures, "innerMeasures"),
      json::field(&S::children, "children"),
      json::field(&S::scene, "scene"),
      json::field(&S::effects, "effects"),
      json::field(&S::text_body_properties, "textBodyProperties"),
      json::field(&S::wrap_distances, "wrapDistances"),
      json::field(&S::position, "position"),
      json::field(&S::wrap_type, "wrapType"),
      json::field(&S::wrap_text, "wrapText"),
      json::field(&S::relative_height, "relativeHeight"),
      json::field(&S::behind_doc, "behindDoc"),
      json::field(&S::decorative, "decorative"),
      json::field(&S::title, "title"),
      json::field(&S::description, "description"),
      json::field(&S::doc_start, "docStart"),
      json::field(&S::doc_end, "docEnd"),
      json::field(&S::pm_start, "pmStart"),
      json::field(&S::pm_end, "pmEnd"));
}

// No field is defaulted: the array form needs all twenty-two values.
template <std::same_as<json::type_tag<TextBoxBlock>> Tag>
constexpr auto describe_json(Tag) {
  using T = json::described_t<Tag>;
  // paragraph_block_io.hpp offers a reader for text boxes but no writer. "width" is a plain number
  // while "height" is optional, so a box without a height stays distinct from one whose height is
  // 0. The four distances are separate keys here, where a shape keeps its own in the single
  // "wrapDistances" record.
  return json::record<T>("TextBoxBlock",
      json::field(&T::sdt_groups, "sdtGroups"),
      json::field(&T::id, "id"),
      json::field(&T::width, "width"),
      json::field(&T::height, "height"),
      json::field(&T::fill_color, "fillColor"),
      json::field(&T::outline_width, "outlineWidth"),
      json::field(&T::outline_color, "outlineColor"),
      json::field(&T::outline_style, "outlineStyle"),
      json::field(&T::margins, "margins"),
      json::field(&T::content, "content"),
      json::field(&T::display_mode, "displayMode"),
      json::field(&T::css_float, "cssFloat"),
      json::field(&T::wrap_type, "wrapType"),
      json::field(&T::wrap_text, "wrapText"),
      json::field(&T::anchor_target, "anchorTarget"),
      json::field(&T::position, "position"),
      json::field(&T::dist_top, "distTop"),
      json::field(&T::dist_bottom, "distBottom"),
      json::field(&T::dist_left, "distLeft"),
      json::field(&T::dist_right, "distRight"),
      json::field(&T::pm_start, "pmStart"),
      json::field(&T::pm_end, "pmEnd"));
}

}  // namespace qmd::layout

// Their codecs are lowered once: the runs' in layout_run_json.cpp, the paragraphs', shapes' and
// text boxes' in paragraph_block_json.cpp.
#define QMD_LAYOUT_RUN_JSON_RECORDS(X) \
  X(::qmd::layout::RunFormatting)      \
  X(::qmd::layout::TextRun)            \
  X(::qmd::layout::TabRun)             \
  X(::qmd::layout::LineBreakRun)       \
  X(::qmd::layout::FieldRun)           \
  X(::qmd::layout::UnsupportedRun)     \
  X(::qmd::layout::ImageRun)           \
  X(::qmd::layout::Run)
// The records are split into two lists because each list is handed to the defining macro in a
// different source file. A record belongs in exactly one of them: in both, its codec would be
// defined twice, and in neither it would have no declaration here. ParagraphAttrs has its own
// entry beside ParagraphBlock because it is also read by itself.
#define QMD_PARAGRAPH_BLOCK_JSON_RECORDS(X) \
  X(::qmd::layout::ParagraphAttrs)          \
  X(::qmd::layout::ParagraphBlock)          \
  X(::qmd::layout::ShapeBlock)              \
  X(::qmd::layout::TextBoxBlock)
// Declaring and defining from the same lists keeps the two in step, so an entry added to a list
// reaches both. The global spelling of the names matters here and in the source files, where the
// lists are expanded outside the namespace.
QMD_LAYOUT_RUN_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
QMD_PARAGRAPH_BLOCK_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
