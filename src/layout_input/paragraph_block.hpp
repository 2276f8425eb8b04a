// Paragraph blocks with their runs, shapes and text boxes. The records nest in each other (a
// paragraph holds runs, an image run an inline shape, a shape its inner paragraphs and child
// shapes, a text box its paragraphs), so they are declared together; nothing here bounds the nesting, which the text reader's depth limit does.
//
// Runs are the most numerous records of a layout input, so a run keeps in place only what most
// runs have: a text run is its text, two positions and a pointer to its formatting, which most
// runs carry little of and which is held out of line (absent when the run carries none). The
// large kinds (image and field runs) are held out of line by the run union, so that they do not
// set the size of every run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/special_members.hpp"
#include "json/boxed.hpp"
#include "json/value.hpp"
#include "layout_input/block_extents.hpp"
#include "layout_input/block_parts.hpp"
#include "layout_input/image_block.hpp"
#include "layout_input/paragraph_borders.hpp"
#include "layout_input/paragraph_spacing.hpp"
#include "layout_input/run_formatting.hpp"
#include "layout_input/table_borders.hpp"

namespace qmd::layout {

struct ShapeBlock;

// The formatting of a text, tab or field run: its keys stand in the run's own object. The
// sub-records that few runs have are held out of line.
struct RunFormatting {
  std::optional<bool> bold;
  std::optional<bool> italic;
  json::Boxed<UnderlineSpec> underline;
  std::optional<bool> strike;
  std::optional<std::string> color;
  std::optional<std::string> highlight;
  std::optional<std::string> font_family;
  json::Boxed<RunFontSlots> font_slots;
  std::optional<double> font_size;
  std::optional<double> font_size_cs;
  std::optional<bool> bold_cs;
  std::optional<bool> italic_cs;
  std::optional<bool> complex_script;
  json::Boxed<RunLanguageSlots> language;
  std::optional<double> letter_spacing;
  std::optional<bool> superscript;
  std::optional<bool> subscript;
  std::optional<bool> all_caps;
  std::optional<bool> small_caps;
  std::optional<double> position_px;
  std::optional<double> horizontal_scale;
  std::optional<double> kerning_min_pt;
  std::optional<bool> imprint;
  std::optional<bool> emboss;
  std::optional<bool> text_shadow;
  std::optional<bool> text_outline;
  std::optional<std::string> emphasis_mark;
  std::optional<bool> hidden;
  std::optional<bool> rtl;
  std::optional<bool> snap_to_grid;
  std::optional<std::string> text_effect;
  json::Boxed<json::Value> modern_effects;
  json::Boxed<HyperlinkInfo> hyperlink;
  std::optional<double> footnote_ref_id;
  std::optional<double> endnote_ref_id;
  std::optional<std::vector<double>> comment_ids;  // an empty list is present, apart from none
  std::optional<bool> is_insertion;
  std::optional<bool> is_deletion;
  std::optional<std::string> change_author;
  std::optional<std::string> change_date;
  std::optional<double> change_revision_id;
  std::optional<uint64_t> logical_order;
  std::optional<uint8_t> bidi_level;
  friend bool operator==(const RunFormatting&, const RunFormatting&) = default;
};

// The text is held once; the layout result's lines refer to it rather than copy it.
struct TextRun {
  json::Boxed<RunFormatting> formatting;
  std::string text;
  std::optional<double> pm_start;
  std::optional<double> pm_end;
  json::Boxed<json::Value> inline_sdt_widget;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct TabRun {
  json::Boxed<RunFormatting> formatting;
  std::optional<double> pm_start;
  std::optional<double> pm_end;
  std::optional<double> width;
  json::Boxed<json::Value> leader_glyphs;
  friend bool operator==(const TabRun&, const TabRun&) = default;
};

// Takes no formatting: formatting keys on a line break are skipped like any unknown key.
struct LineBreakRun {
  std::optional<double> pm_start;
  std::optional<double> pm_end;
  friend bool operator==(const LineBreakRun&, const LineBreakRun&) = default;
};

struct FieldRun {
  json::Boxed<RunFormatting> formatting;
  std::string field_type;
  std::optional<std::string> raw_type;
  std::optional<std::string> instruction;
  std::optional<std::string> fallback;
  std::optional<double> pm_start;
  std::optional<double> pm_end;
  friend bool operator==(const FieldRun&, const FieldRun&) = default;
};

// A run of a kind the engine does not know: whatever it held was dropped unread. Pagination
// refuses a paragraph that holds one.
struct UnsupportedRun {
  friend bool operator==(const UnsupportedRun&, const UnsupportedRun&) = default;
};

// A picture in the text. Its inline shape is held through an owning pointer: a shape holds
// paragraphs whose runs may again be image runs.
struct ImageRun {
  std::string src;
  double width = 0;
  double height = 0;
  std::optional<std::string> alt;
  std::optional<std::string> shape_type;
  std::optional<std::string> transform;  // as text
  std::optional<ImageRunPosition> position;
  std::optional<std::string> wrap_type;
  std::optional<std::string> display_mode;
  std::optional<std::string> css_float;
  std::optional<double> dist_top;
  std::optional<double> dist_bottom;
  std::optional<double> dist_left;
  std::optional<double> dist_right;
  std::optional<double> crop_top;
  std::optional<double> crop_right;
  std::optional<double> crop_bottom;
  std::optional<double> crop_left;
  std::optional<double> opacity;
  std::optional<double> rotation_deg;
  std::optional<bool> flip_h;
  std::optional<bool> flip_v;
  std::optional<json::Value> rotation_bounds;
  std::optional<std::string> wrap_text;
  std::optional<std::vector<json::Value>> wrap_polygon;
  std::optional<bool> allow_overlap;
  std::optional<bool> layout_in_cell;
  std::optional<json::Value> effect_extent;
  std::optional<std::vector<json::Value>> effects;
  std::optional<CellBorderSpec> outline;
  std::optional<bool> decorative;
  std::optional<HyperlinkInfo> hyperlink;
  json::Boxed<ShapeBlock> inline_shape;
  std::optional<bool> is_insertion;
  std::optional<bool> is_deletion;
  std::optional<std::string> change_author;
  std::optional<std::string> change_date;
  std::optional<double> change_revision_id;
  std::optional<double> pm_start;
  std::optional<double> pm_end;
  friend bool operator==(const ImageRun&, const ImageRun&) = default;
};

// In this order: an integer kind selects by it (5 and above give the unsupported kind).
struct Run : std::variant<TextRun, TabRun, json::Boxed<ImageRun>, LineBreakRun, json::Boxed<FieldRun>,
                          UnsupportedRun> {
  QMD_UNION_MEMBERS_DECLARED(Run);
};

// A paragraph's attributes; the sub-records and values few paragraphs have are out of line.
struct ParagraphAttrs {
  std::vector<HorizontalRule> horizontal_rules;  // an empty list when the key is absent
  std::optional<std::string> alignment;
  std::optional<ParagraphSpacing> spacing;
  std::optional<SpacingExplicit> spacing_explicit;
  std::optional<ParagraphIndent> indent;
  std::optional<bool> keep_next;
  std::optional<bool> keep_lines;
  std::optional<bool> widow_control;
  std::optional<bool> page_break_before;
  std::optional<bool> page_break_before_run;
  std::optional<std::string> style_id;
  std::optional<std::string> effective_style_id;
  std::optional<bool> contextual_spacing;
  std::optional<bool> bidi;
  json::Boxed<ParagraphBorders> borders;
  std::optional<std::string> shading;
  std::optional<std::vector<TabStop>> tabs;  // an empty list is present, apart from none
  std::optional<ListNumPr> num_pr;
  std::optional<std::string> list_marker;
  std::optional<bool> list_is_bullet;
  std::optional<bool> list_marker_hidden;
  std::optional<std::string> list_marker_font_family;
  std::optional<double> list_marker_font_size;
  std::optional<bool> list_marker_bold;
  std::optional<bool> list_marker_italic;
  std::optional<std::string> list_marker_color;
  std::optional<std::string> list_marker_suffix;
  std::optional<std::string> list_marker_revision;
  std::optional<double> default_tab_stop_twips;
  std::optional<double> default_font_size;
  std::optional<std::string> default_font_family;
  std::optional<bool> suppress_empty_paragraph_height;
  std::optional<bool> snap_to_grid;
  std::optional<bool> auto_space_de;
  std::optional<bool> auto_space_dn;
  std::optional<double> doc_grid_pitch_px;
  json::Boxed<json::Value> p_pr_ins;
  json::Boxed<json::Value> p_pr_del;
  friend bool operator==(const ParagraphAttrs&, const ParagraphAttrs&) = default;
};

struct ParagraphBlock {
  SdtGroups sdt_groups;
  BlockId id;
  std::optional<std::string> para_id;
  std::vector<Run> runs;
  json::Boxed<ParagraphAttrs> attrs;
  std::optional<double> pm_start;
  std::optional<double> pm_end;
  friend bool operator==(const ParagraphBlock&, const ParagraphBlock&) = default;
};

// A drawn shape: paints, transform, geometry, scene, text body and effects are JSON values the
// display-list builder interprets. Children and inner paragraphs are held by value.
struct ShapeBlock {
  SdtGroups sdt_groups;
  BlockId id;
  std::string shape_type;
  std::vector<json::Value> geometry_path;
  std::optional<json::Value> fill;
  std::optional<json::Value> stroke;
  std::optional<json::Value> transform;
  double width = 0;
  double height = 0;
  std::optional<double> x;
  std::optional<double> y;
  std::optional<std::vector<ParagraphBlock>> inner_text;
  std::optional<std::vector<ParagraphExtent>> inner_measures;
  std::vector<ShapeBlock> children;
  std::optional<json::Value> scene;
  std::optional<std::vector<json::Value>> effects;
  std::optional<json::Value> text_body_properties;
  std::optional<BoxEdges> wrap_distances;
  std::optional<ImageRunPosition> position;
  std::optional<std::string> wrap_type;
  std::optional<std::string> wrap_text;
  std::optional<uint64_t> relative_height;
  std::optional<bool> behind_doc;
  std::optional<bool> decorative;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<double> doc_start;
  std::optional<double> doc_end;
  std::optional<double> pm_start;
  std::optional<double> pm_end;
  friend bool operator==(const ShapeBlock&, const ShapeBlock&) = default;
};

// A box of paragraphs, in the flow or floating; which, pagination decides from the display mode
// and the wrap type, both held as the caller's text.
struct TextBoxBlock {
  SdtGroups sdt_groups;
  BlockId id;
  double width = 0;
  std::optional<double> height;
  std::optional<std::string> fill_color;
  std::optional<double> outline_width;
  std::optional<std::string> outline_color;
  std::optional<std::string> outline_style;
  std::optional<BoxEdges> margins;
  std::vector<ParagraphBlock> content;
  std::optional<std::string> display_mode;
  std::optional<std::string> css_float;
  std::optional<std::string> wrap_type;
  std::optional<std::string> wrap_text;
  std::optional<std::string> anchor_target;
  std::optional<ImageRunPosition> position;
  std::optional<double> dist_top;
  std::optional<double> dist_bottom;
  std::optional<double> dist_left;
  std::optional<double> dist_right;
  std::optional<double> pm_start;
  std::optional<double> pm_end;
  friend bool operator==(const TextBoxBlock&, const TextBoxBlock&) = default;
};

}  // namespace qmd::layout
