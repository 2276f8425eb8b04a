// The drawing blocks of the builder's input and their measures: shapes (with group members to
// any depth the input has), pictures standing as blocks, and text boxes. Lengths are CSS px.
//
// Each is read from the content a block or measure union took apart. A shape is also read from a
// detached value: the inline shape an image run keeps, which the paragraph painter reads when it
// paints the run. The two roads accept the same JSON and differ only where the reading context
// decides (an overlong array's text, a path command's integer tag).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "build_input/drawing_parts.hpp"
#include "build_input/paragraph_block.hpp"
#include "build_input/paragraph_parts.hpp"
#include "build_input/run_records.hpp"
#include "build_input/shared_parts.hpp"
#include "build_input/typeset_lines.hpp"
#include "display_list/shape_parts.hpp"
#include "json/boxed.hpp"
#include "json/value.hpp"
#include "layout_input/image_block.hpp"

namespace qmd::build_input {

// A single shape, or a group whose members are shapes again. Its outline is in units of its box
// (0 to 1 across and down); a member's `x` and `y` place its box inside the group's. `position`
// carries a `relative_height` and `behind_doc` of its own, apart from the block's.
struct ShapeBlockIn {
  std::vector<SdtGroupIn> sdt_groups;  // outermost first
  json::Value id;                      // as the layout input gave it; null is an identifier
  std::optional<std::string> shape_type;
  std::vector<display::ShapePathCommand> geometry_path;  // coordinates held in their number forms
  json::Boxed<ShapeFillIn> fill;
  json::Boxed<ShapeStrokeIn> stroke;
  std::optional<ShapeTransformIn> transform;
  double width = 0;
  double height = 0;
  std::optional<double> x;  // none counts as 0
  std::optional<double> y;
  std::vector<ParagraphBlockIn> inner_text;
  std::vector<ParagraphExtentIn> inner_measures;  // by position: the i-th measures the i-th paragraph
  std::vector<ShapeBlockIn> children;
  std::optional<json::Value> scene;
  std::vector<json::Value> effects;
  std::optional<json::Value> effect_extent;
  std::optional<json::Value> text_body_properties;
  std::optional<uint64_t> relative_height;
  std::optional<bool> decorative;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<bool> hidden;
  DocRangeIn range;
  json::Boxed<layout::ImageRunPosition> position;
  std::optional<bool> behind_doc;
  std::optional<std::string> wrap_type;
  friend bool operator==(const ShapeBlockIn&, const ShapeBlockIn&) = default;
};

// A picture that stands as a block of its own. `transform` is text ("rotate(30deg) scaleX(-1)")
// that the painter consults only where `rotation_deg`, `flip_h` or `flip_v` say nothing.
struct ImageBlockIn {
  std::vector<SdtGroupIn> sdt_groups;
  json::Value id;
  std::string src;
  double width = 0;
  double height = 0;
  std::optional<std::string> alt;
  std::optional<std::string> shape_type;
  std::optional<std::string> transform;
  PictureLookIn look;
  std::optional<std::string> hlink_href;
  std::optional<std::string> hlink_title;
  std::optional<bool> decorative;
  std::optional<CropIn> crop;
  std::vector<json::Value> effects;
  std::optional<json::Value> outline;
  std::optional<int64_t> pm_start;
  std::optional<int64_t> pm_end;
  friend bool operator==(const ImageBlockIn&, const ImageBlockIn&) = default;
};

// A box with its own paragraphs; its placed size comes from the fragment and its measure.
struct TextBoxBlockIn {
  std::vector<SdtGroupIn> sdt_groups;
  json::Value id;
  std::optional<std::string> fill_color;
  std::optional<double> outline_width;
  std::optional<std::string> outline_color;
  std::optional<std::string> outline_style;
  std::optional<TextBoxMarginsIn> margins;
  std::vector<ParagraphBlockIn> content;  // measured by position in the extent's inner measures
  std::optional<std::string> display_mode;
  std::optional<std::string> css_float;
  std::optional<std::string> wrap_type;
  std::optional<AnchorPosIn> position;
  std::optional<int64_t> pm_start;
  std::optional<int64_t> pm_end;
  friend bool operator==(const TextBoxBlockIn&, const TextBoxBlockIn&) = default;
};

struct TextBoxExtentIn {
  double width = 0;
  double height = 0;
  std::vector<ParagraphExtentIn> inner_measures;  // not compared with the box's paragraphs
  friend bool operator==(const TextBoxExtentIn&, const TextBoxExtentIn&) = default;
};

// The measure of a shape and of a chart: one record, two kinds of measure.
struct BoxExtentIn {
  double width = 0;
  double height = 0;
  friend bool operator==(const BoxExtentIn&, const BoxExtentIn&) = default;
};

struct ImageExtentIn {
  double width = 0;
  double height = 0;
  friend bool operator==(const ImageExtentIn&, const ImageExtentIn&) = default;
};

// From the content a block union took apart: the block list's road.
Result<ShapeBlockIn, json::ReadError> read_shape_block_in(const json::Content& block);
Result<ImageBlockIn, json::ReadError> read_image_block_in(const json::Content& block);
Result<TextBoxBlockIn, json::ReadError> read_text_box_block_in(const json::Content& block);

// An image run's inline shape, read from a copy of the value the run keeps. Its refusal is the
// painter's to drop: the run is then painted as a picture.
Result<ShapeBlockIn, json::ReadError> read_inline_shape_in(const json::Value& inline_shape);

// From the content a measure union took apart; a box extent serves shapes and charts.
Result<TextBoxExtentIn, json::ReadError> read_text_box_extent_in(const json::Content& measure);
Result<BoxExtentIn, json::ReadError> read_box_extent_in(const json::Content& measure);
Result<ImageExtentIn, json::ReadError> read_image_extent_in(const json::Content& measure);

}  // namespace qmd::build_input
