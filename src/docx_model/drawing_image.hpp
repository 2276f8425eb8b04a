// Pictures and the small records that hang off them and off shapes: size, padding, crop, colour
// effects, rotation bounds, click hyperlink, floating position and wrapping, the 2-D transform,
// the simple fill and outline of a shape, and the horizontal rule of a run.
//
// Texts are kept as given: the value sets noted below are what the drawing readers produce, not
// what the JSON reader checks. Lengths are EMU, angles degrees clockwise.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "docx_model/boxed.hpp"
#include "docx_model/run_formatting_colors.hpp"
#include "json/shared.hpp"
#include "opc/media.hpp"
#include "base/special_members.hpp"

namespace qmd::docx {

struct ImageSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// Top, bottom, left, right: the order of wp:effectExtent's meaning, not of ImageCrop.
struct ImagePadding {
  std::optional<double> top;
  std::optional<double> bottom;
  std::optional<double> left;
  std::optional<double> right;
  friend bool operator==(const ImagePadding&, const ImagePadding&) = default;
};

// Fractions of the picture cut away, left, top, right, bottom as a:srcRect gives them.
struct ImageCrop {
  std::optional<double> left;
  std::optional<double> top;
  std::optional<double> right;
  std::optional<double> bottom;
  friend bool operator==(const ImageCrop&, const ImageCrop&) = default;
};

struct ImageEffect {
  std::optional<std::string> kind;  // "brightnessContrast", "blur", "alpha", "unknown", ...
  std::optional<double> amount;
  std::optional<double> threshold;
  std::optional<std::vector<std::string>> colors;
  std::optional<std::string> raw_name;  // the source element's local name, for the kinds that keep it
  friend bool operator==(const ImageEffect&, const ImageEffect&) = default;
};

struct ImageEffects {
  std::optional<double> brightness;
  std::optional<double> contrast;
  std::optional<double> saturation;
  std::optional<std::vector<ImageEffect>> ordered;
  friend bool operator==(const ImageEffects&, const ImageEffects&) = default;
};
QMD_BOX_MEMBERS_DECLARED(ImageEffects);

// The axis-aligned box a rotated picture covers, relative to the unrotated picture.
struct ImageRotationBounds {
  std::optional<double> width;
  std::optional<double> height;
  std::optional<double> offset_x;
  std::optional<double> offset_y;
  friend bool operator==(const ImageRotationBounds&, const ImageRotationBounds&) = default;
};

struct ImageHyperlink {
  std::optional<std::string> href;
  std::optional<std::string> tooltip;
  std::optional<std::string> target;  // the target frame
  std::optional<bool> history;
  std::optional<std::string> doc_location;
  friend bool operator==(const ImageHyperlink&, const ImageHyperlink&) = default;
};
QMD_BOX_MEMBERS_DECLARED(ImageHyperlink);

// The simple position of an anchor: the same shape as ImageWrapPoint, kept a type of its own.
struct OptionalPoint {
  std::optional<double> x;
  std::optional<double> y;
  friend bool operator==(const OptionalPoint&, const OptionalPoint&) = default;
};

struct PositionAxis {
  std::string relative_to;  // "column", "paragraph", "page", "margin", ... as written
  std::optional<std::string> alignment;
  std::optional<double> pos_offset;
  std::optional<double> offset;  // the VML offset; DrawingML positions leave it absent
  friend bool operator==(const PositionAxis&, const PositionAxis&) = default;
};

struct ImagePosition {
  std::optional<bool> use_simple_pos;
  std::optional<OptionalPoint> simple_pos;
  std::optional<double> relative_height;
  std::optional<bool> behind_doc;
  std::optional<bool> hidden;
  std::optional<bool> locked;
  PositionAxis horizontal;
  PositionAxis vertical;
  friend bool operator==(const ImagePosition&, const ImagePosition&) = default;
};
QMD_BOX_MEMBERS_DECLARED(ImagePosition);

struct ImageWrapPoint {
  std::optional<double> x;
  std::optional<double> y;
  friend bool operator==(const ImageWrapPoint&, const ImageWrapPoint&) = default;
};

struct ImageWrap {
  std::string type;  // "inline", "square", "tight", "through", "topAndBottom", "inFront", "behind"
  std::optional<std::string> wrap_text;
  std::optional<double> dist_t;
  std::optional<double> dist_b;
  std::optional<double> dist_l;
  std::optional<double> dist_r;
  std::optional<std::vector<ImageWrapPoint>> polygon;
  friend bool operator==(const ImageWrap&, const ImageWrap&) = default;
};

struct Transform2D {
  std::optional<double> rotation;  // degrees, clockwise
  std::optional<bool> flip_h;
  std::optional<bool> flip_v;
  friend bool operator==(const Transform2D&, const Transform2D&) = default;
};

struct GradientStop {
  double position = 0;  // thousandths of a percent, unscaled
  ColorValue color;
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct GradientFill {
  std::string type;  // "linear", "rectangular", "radial" or "path"
  std::optional<double> angle;
  std::vector<GradientStop> stops;
  friend bool operator==(const GradientFill&, const GradientFill&) = default;
};

// The simple fill of a shape; the richer paint is ShapeFillPaint.
struct ShapeFill {
  std::string type;  // "none", "solid", "gradient", "pattern" or "picture"
  std::optional<ColorValue> color;
  std::optional<GradientFill> gradient;
  friend bool operator==(const ShapeFill&, const ShapeFill&) = default;
};

// An arrowhead or other decoration of a simple outline. Unlike StrokeEnd its width and length
// classes are always written, null when absent.
struct LineEnd {
  std::string type;  // "none", "oval", "arrow", "stealth", "diamond" or "triangle"
  std::optional<std::string> width;
  std::optional<std::string> length;
  friend bool operator==(const LineEnd&, const LineEnd&) = default;
};

struct ShapeOutline {
  std::optional<double> width;  // a length, unlike LineEnd's size class
  std::optional<ColorValue> color;
  std::optional<GradientFill> gradient;
  std::optional<std::string> style;  // the preset dash name
  std::optional<std::string> cap;
  std::optional<std::string> join;
  std::optional<LineEnd> head_end;
  std::optional<LineEnd> tail_end;
  QMD_RECORD_MEMBERS_DECLARED(ShapeOutline);
};
QMD_BOX_MEMBERS_DECLARED(ShapeOutline);

// A data URL shared with the media entry that holds it: copying a picture copies a handle, not
// the picture's bytes.
using SharedText = json::Shared<std::string>;

// The data URL of a media entry as the model holds it, without a copy.
SharedText shared_data_url(const opc::SharedMediaEntry& entry);

struct Image {
  std::string type;  // "image" from the readers
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::string r_id;
  std::optional<SharedText> src;  // the data URL of the picture's media part
  std::optional<std::string> mime_type;
  std::optional<std::string> filename;
  std::optional<std::string> alt;
  std::optional<std::string> title;
  ImageSize size;
  std::optional<ImageSize> original_size;
  ImageWrap wrap;
  OptionalBox<ImagePosition> position;
  std::optional<Transform2D> transform;
  std::optional<ImagePadding> padding;
  std::optional<ImageCrop> crop;
  std::optional<std::string> shape_type;
  std::optional<double> opacity;
  std::optional<bool> decorative;
  std::optional<bool> layout_in_cell;
  std::optional<bool> allow_overlap;
  std::optional<std::string> hlink_href;
  OptionalBox<ShapeOutline> outline;
  OptionalBox<ImageEffects> effects;
  std::optional<ImageRotationBounds> rotation_bounds;
  OptionalBox<ImageHyperlink> hyperlink;
  std::optional<ImagePadding> effect_extent;
  QMD_RECORD_MEMBERS_DECLARED(Image);
};
QMD_BOX_MEMBERS_DECLARED(Image);

// The box a picture of `size` covers once turned by the rotation of `transform`; absent when it
// is not turned. The readers store it; nothing recomputes it later.
std::optional<ImageRotationBounds> rotation_bounds(const ImageSize& size, const std::optional<Transform2D>& transform);

// A legacy VML horizontal line. Written with all seven keys, the two widths null when absent.
struct HorizontalRule {
  std::optional<double> width;
  std::optional<double> width_percent;  // of the available width, above 0 up to 100 from the readers
  double height = 0;
  std::string alignment;  // "left", "center" or "right"
  bool no_shade = false;
  std::string color;
  std::string xml;  // the rule's markup, replayed by the writers
  friend bool operator==(const HorizontalRule&, const HorizontalRule&) = default;
};

}  // namespace qmd::docx
