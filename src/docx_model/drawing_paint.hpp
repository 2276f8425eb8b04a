// The full fill and stroke paints of a shape: solid, gradient, pattern, picture and theme fills,
// and strokes with their dashes, compounds, joins and ends. Every field is optional: absent means
// the document did not give the value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "docx_model/boxed.hpp"
#include "docx_model/drawing_image.hpp"
#include "docx_model/run_formatting_colors.hpp"
#include "base/special_members.hpp"

namespace qmd::docx {

// Four insets: thousandths of a percent of the box for DrawingML rectangles, EMU for text margins.
struct RelativeRect {
  std::optional<double> left;
  std::optional<double> top;
  std::optional<double> right;
  std::optional<double> bottom;
  friend bool operator==(const RelativeRect&, const RelativeRect&) = default;
};

struct PaintStop {
  std::optional<double> position;
  std::optional<ColorValue> color;
  friend bool operator==(const PaintStop&, const PaintStop&) = default;
};

struct PictureTile {
  std::optional<double> offset_x;  // CSS pixels
  std::optional<double> offset_y;
  std::optional<double> scale_x;  // a factor, 1 = 100 %
  std::optional<double> scale_y;
  std::optional<std::string> alignment;
  std::optional<std::string> flip;  // "x", "y" or "xy"
  friend bool operator==(const PictureTile&, const PictureTile&) = default;
};

struct ShapeFillPaint {
  std::optional<std::string> kind;  // "none", "solid", "gradient", "pattern", "picture", "theme"
  std::optional<ColorValue> color;
  std::optional<std::string> theme_color;
  std::optional<std::string> gradient_type;
  std::optional<double> angle;
  std::optional<std::vector<PaintStop>> stops;
  std::optional<std::string> path_shape;
  std::optional<RelativeRect> focus_rect;
  std::optional<bool> rotate_with_shape;
  std::optional<std::string> pattern_preset;
  OptionalBox<ColorValue> foreground_color;
  OptionalBox<ColorValue> background_color;
  OptionalBox<Image> picture;
  std::optional<double> theme_ref_index;
  std::optional<RelativeRect> src_rect;
  std::optional<std::string> fill_mode;  // "tile" or "stretch"
  std::optional<PictureTile> tile;
  std::optional<RelativeRect> stretch_rect;
  std::optional<double> picture_opacity;
  QMD_RECORD_MEMBERS_DECLARED(ShapeFillPaint);
};
QMD_BOX_MEMBERS_DECLARED(ShapeFillPaint);

// The end of a stroke; unlike LineEnd, every key is optional and left out when absent.
struct StrokeEnd {
  std::optional<std::string> type;
  std::optional<std::string> width;
  std::optional<std::string> length;
  friend bool operator==(const StrokeEnd&, const StrokeEnd&) = default;
};

struct ShapeStrokePaint {
  OptionalBox<ShapeFillPaint> fill;
  std::optional<double> width;
  std::optional<std::string> dash;
  std::optional<std::vector<double>> custom_dash;  // dash then space, per a:ds
  std::optional<std::string> compound;
  std::optional<std::string> alignment;
  std::optional<std::string> cap;
  std::optional<std::string> join;
  std::optional<double> miter_limit;
  std::optional<StrokeEnd> head_end;
  std::optional<StrokeEnd> tail_end;
  std::optional<double> theme_ref_index;
  QMD_RECORD_MEMBERS_DECLARED(ShapeStrokePaint);
};
QMD_BOX_MEMBERS_DECLARED(ShapeStrokePaint);

}  // namespace qmd::docx
