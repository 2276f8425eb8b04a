// The runs of a paragraph in the builder's input: text, tab, image, line-break and field runs,
// each text, tab and field run with its formatting and annotations in the run's own object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/special_members.hpp"
#include "build_input/shared_parts.hpp"
#include "display_list/content_control_records.hpp"
#include "json/content.hpp"
#include "json/value.hpp"

namespace qmd::build_input {

struct RunLanguageIn {
  std::optional<std::string> latin;
  std::optional<std::string> east_asia;
  std::optional<std::string> bidi;
  friend bool operator==(const RunLanguageIn&, const RunLanguageIn&) = default;
};

struct HyperlinkIn {
  std::optional<std::string> href;
  std::optional<bool> no_default_style;
  std::optional<std::string> tooltip;
  std::optional<std::string> target;
  std::optional<bool> history;
  std::optional<std::string> doc_location;
  friend bool operator==(const HyperlinkIn&, const HyperlinkIn&) = default;
};

// Nothing ties the keys together: the builder judges combinations such as both super- and
// subscript.
struct RunPropertiesIn {
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<json::Value> underline;  // any JSON value the layout input carried, held as is
  std::optional<bool> strike;
  std::optional<std::string> color;
  std::optional<std::string> highlight;
  std::optional<std::string> font_family;
  std::optional<double> font_size;  // points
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
  std::optional<std::string> text_effect;
  std::optional<json::Value> modern_effects;
  std::optional<int64_t> footnote_ref_id;
  std::optional<int64_t> endnote_ref_id;
  std::optional<std::vector<int64_t>> comment_ids;  // an empty list is not none
  std::optional<bool> is_insertion;
  std::optional<bool> is_deletion;
  std::optional<std::string> change_author;
  std::optional<std::string> change_date;
  std::optional<int64_t> change_revision_id;
  std::optional<HyperlinkIn> hyperlink;
  std::optional<display::InlineSdtWidgetAttrs> inline_sdt_widget;
  std::optional<RunLanguageIn> language;
  std::optional<uint64_t> logical_order;
  std::optional<uint8_t> bidi_level;
  friend bool operator==(const RunPropertiesIn&, const RunPropertiesIn&) = default;
};

// One glyph repeated across a tab.
struct LeaderGlyphIn {
  std::optional<std::string> glyph;
  std::optional<uint64_t> count;
  std::optional<double> advance;
  std::optional<std::string> font;
  std::optional<double> font_size;
  std::optional<std::string> color;
  friend bool operator==(const LeaderGlyphIn&, const LeaderGlyphIn&) = default;
};

struct TextRunIn {
  std::string text;
  std::optional<int64_t> pm_start;
  std::optional<int64_t> pm_end;
  RunPropertiesIn properties;
  friend bool operator==(const TextRunIn&, const TextRunIn&) = default;
};

struct TabRunIn {
  std::optional<int64_t> pm_start;
  std::optional<int64_t> pm_end;
  std::optional<double> width;
  std::optional<LeaderGlyphIn> leader_glyphs;
  RunPropertiesIn properties;
  friend bool operator==(const TabRunIn&, const TabRunIn&) = default;
};

struct FieldRunIn {
  std::optional<std::string> field_type;
  std::optional<std::string> raw_type;
  std::optional<std::string> instruction;
  std::optional<std::string> fallback;
  std::optional<int64_t> pm_start;
  std::optional<int64_t> pm_end;
  RunPropertiesIn properties;
  friend bool operator==(const FieldRunIn&, const FieldRunIn&) = default;
};

// Carries no formatting: every key but its two positions is ignored.
struct LineBreakRunIn {
  std::optional<int64_t> pm_start;
  std::optional<int64_t> pm_end;
  friend bool operator==(const LineBreakRunIn&, const LineBreakRunIn&) = default;
};

// Placement along one axis of a floating drawing; the builder gives the texts their meaning.
struct AnchorAxisIn {
  std::optional<std::string> relative_to;
  std::optional<double> pos_offset;
  std::optional<std::string> align;
  friend bool operator==(const AnchorAxisIn&, const AnchorAxisIn&) = default;
};

struct AnchorPosIn {
  std::optional<AnchorAxisIn> horizontal;
  std::optional<AnchorAxisIn> vertical;
  std::optional<uint64_t> relative_height;  // place in the stacking order of anchored objects
  friend bool operator==(const AnchorPosIn&, const AnchorPosIn&) = default;
};

// A picture among a paragraph's runs, in the line or floating beside it. `effects`, `outline` and
// `inline_shape` are held as the layout input gave them; the painter reads the inline shape later.
struct ImageRunIn {
  std::string src;
  double width = 0;
  double height = 0;
  std::optional<std::string> alt;
  std::optional<std::string> shape_type;
  std::optional<std::string> transform;
  std::optional<std::string> wrap_type;
  std::optional<std::string> display_mode;
  std::optional<std::string> css_float;
  std::optional<AnchorPosIn> position;
  std::optional<double> crop_top;
  std::optional<double> crop_right;
  std::optional<double> crop_bottom;
  std::optional<double> crop_left;
  PictureLookIn look;
  std::vector<json::Value> effects;
  std::optional<json::Value> outline;
  std::optional<bool> decorative;
  std::optional<HyperlinkIn> hyperlink;
  std::optional<json::Value> inline_shape;
  std::optional<bool> is_insertion;
  std::optional<bool> is_deletion;
  std::optional<std::string> change_author;
  std::optional<std::string> change_date;
  std::optional<double> change_revision_id;
  std::optional<std::string> hlink_href;
  std::optional<int64_t> pm_start;
  std::optional<int64_t> pm_end;
  friend bool operator==(const ImageRunIn&, const ImageRunIn&) = default;
};

// A run of a kind the builder does not draw; whatever its object held is dropped.
struct UnsupportedRunIn {
  friend bool operator==(const UnsupportedRunIn&, const UnsupportedRunIn&) = default;
};

struct RunIn : std::variant<TextRunIn, TabRunIn, ImageRunIn, LineBreakRunIn, FieldRunIn, UnsupportedRunIn> {
  QMD_UNION_MEMBERS_DECLARED(RunIn);
};

// A paragraph's runs from the builder's value (numbers already normalised); its strings are
// moved out.
Result<std::vector<RunIn>, json::ReadError> read_run_list(json::Value&& value);

}  // namespace qmd::build_input
