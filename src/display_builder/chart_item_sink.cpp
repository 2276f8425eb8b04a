/*
 * Receives the chart geometry's items one at a time and appends their display primitives to the
 * caller's list. chart_item looks at the kind of the item, lets the matching helper build the
 * record and round its coordinates, and pairs the result with metadata prepared in the
 * constructor. Shapes use a second copy of that metadata without the decorative key, because their
 * records hold that flag themselves.
 */
#include "display_builder/chart_item_sink.hpp"

#include <type_traits>
#include <utility>

#include "display_list/rounded_number.hpp"
#include "json/number_format.hpp"

namespace qmd::display_builder {
namespace {

namespace chart = drawingml::chart;
using display::rounded_display_number;

// Coordinates are rounded but not shifted by the position of the path item, which shape_primitive
// stores separately.
display::ShapePathCommand shape_command(const chart::GeometryPathCommand& command) {
  return std::visit(
      [](const auto& c) -> display::ShapePathCommand {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, docx::PathMoveTo>) {
          return display::ShapeMove{rounded_display_number(c.x), rounded_display_number(c.y)};
        } else if constexpr (std::is_same_v<T, docx::PathLineTo>) {
          return display::ShapeLine{rounded_display_number(c.x), rounded_display_number(c.y)};
        } else if constexpr (std::is_same_v<T, docx::PathQuadTo>) {
          return display::ShapeQuad{rounded_display_number(c.cpx), rounded_display_number(c.cpy),
                                    rounded_display_number(c.x), rounded_display_number(c.y)};
        } else if constexpr (std::is_same_v<T, docx::PathCubicTo>) {
          return display::ShapeCubic{rounded_display_number(c.cp1x), rounded_display_number(c.cp1y),
                                     rounded_display_number(c.cp2x), rounded_display_number(c.cp2y),
                                     rounded_display_number(c.x), rounded_display_number(c.y)};
        } else {
          // Any alternative not named above ends up as a close, so a new kind of path command
          // needs its own branch before this one.
          return display::ShapeClose{};
        }
      },
      static_cast<const chart::GeometryPathCommand::variant&>(command));
}

// Each kind's record is made in its box, not moved there.
display::OutOfLine<display::RectPrimitive> rect_primitive(const chart::ChartRectItem& item) {
  display::OutOfLine<display::RectPrimitive> held;
  display::RectPrimitive& rect = held.emplace();
  rect.x = rounded_display_number(item.x);
  rect.y = rounded_display_number(item.y);
  rect.w = rounded_display_number(item.width);
  rect.h = rounded_display_number(item.height);
  rect.fill = item.fill;
  return held;
}

// The item's y is used as the baseline of the text, not as the top of its box.
display::OutOfLine<display::TextRunPrimitive> text_primitive(const chart::ChartTextItem& item) {
  double x = item.x;
  double width = item.box_width;
  if (item.centred) {
    // The one estimate the geometry measures its texts with, so that what it centred stays centred.
    width = chart::estimated_text_width(item.text, item.size, item.letter_spacing);
    // Half the spare room goes to each side: a box at 100 that is 80 wide with a text estimated at
    // 50 gives x 115 and width 50. A text of 100 in that box starts at 90 and overhangs both sides
    // equally.
    x += (item.box_width - width) * 0.5;
  }
  display::OutOfLine<display::TextRunPrimitive> held;
  display::TextRunPrimitive& text = held.emplace();
  text.text = item.text;
  // Rounded only after centring, so the shift is computed from the unrounded numbers.
  text.x = rounded_display_number(x);
  text.baselineY = rounded_display_number(item.y);
  text.width = rounded_display_number(width);
  text.font = chart_font_text(item.italic, item.weight, item.size, item.font);
  text.color = item.color;
  // A spacing of zero leaves the field unset instead of writing a zero.
  if (item.letter_spacing != 0) text.letterSpacing = rounded_display_number(item.letter_spacing);
  return held;
}

display::OutOfLine<display::LinePrimitive> line_primitive(const chart::ChartLineItem& item) {
  display::OutOfLine<display::LinePrimitive> held;
  display::LinePrimitive& line = held.emplace();
  line.x1 = rounded_display_number(item.x1);
  line.y1 = rounded_display_number(item.y1);
  line.x2 = rounded_display_number(item.x2);
  line.y2 = rounded_display_number(item.y2);
  line.strokeWidth = rounded_display_number(item.stroke_width);
  line.color = item.stroke;
  return held;
}

// The item is taken by non-const reference because its fill and stroke colour are moved out; the
// caller must not read them afterwards.
display::OutOfLine<display::ShapePrimitive> shape_primitive(chart::ChartPathItem& item, bool decorative) {
  display::OutOfLine<display::ShapePrimitive> held;
  display::ShapePrimitive& shape = held.emplace();
  shape.x = rounded_display_number(item.x);
  shape.y = rounded_display_number(item.y);
  shape.w = rounded_display_number(item.width);
  shape.h = rounded_display_number(item.height);
  shape.geometryPath.reserve(item.commands.size());
  for (const chart::GeometryPathCommand& command : item.commands) shape.geometryPath.push_back(shape_command(command));
  // The geometry has no absent fill of its own: an empty one is none.
  if (!item.fill.empty()) shape.fill = std::move(item.fill);
  // A path without a stroke leaves the shape's stroke unset, as with an empty fill.
  if (item.stroke) {
    shape.stroke = display::ShapeStrokePrimitive{std::move(item.stroke->color),
                                                 rounded_display_number(item.stroke->width), std::nullopt};
  }
  shape.decorative = decorative;
  return held;
}

// Works on its own copy, so the metadata given to rectangles and texts keeps its decorative key.
display::HeldMetadata without_decorative(display::PrimitiveMetadata metadata) {
  metadata.decorative.reset();
  return display::HeldMetadata(std::move(metadata));
}

}  // namespace

// Italic, weight 700, size 12.5 and family Arial give "italic 700 12.5px Arial". The family is
// appended as it stands, without quoting or escaping, and upright text gets no style word at all.
std::string chart_font_text(bool italic, uint16_t weight, double size, std::string_view family) {
  std::string font = italic ? "italic " : "";
  json::append_u64(font, weight);
  font += ' ';
  json::append_plain_decimal(font, size);
  font += "px ";
  font += family;
  return font;
}

// The list is held by reference and must outlive the sink. The base metadata is only read here, so
// a temporary will do, and a missing decorative value counts as false.
ChartItemSink::ChartItemSink(std::vector<display::Primitive>& primitives, const display::PrimitiveMetadata& base)
    : primitives_(primitives),
      metadata_(base),
      shape_metadata_(without_decorative(base)),
      decorative_(base.decorative.value_or(false)) {}

// The item arrives by value, which lets the path branch move texts out of it. Metadata is chosen
// per branch, so a new item kind needs both a helper and a choice of metadata; without a branch it
// would add nothing.
void ChartItemSink::chart_item(chart::ChartItem item) {
  if (auto* rect = std::get_if<chart::ChartRectItem>(&item)) {
    primitives_.push_back({rect_primitive(*rect), metadata_});
  } else if (auto* text = std::get_if<chart::ChartTextItem>(&item)) {
    primitives_.push_back({text_primitive(*text), metadata_});
  } else if (auto* line = std::get_if<chart::ChartLineItem>(&item)) {
    // Lines carry no metadata at all, the chart's identity included.
    primitives_.push_back({line_primitive(*line), {}});
  } else if (auto* path = std::get_if<chart::ChartPathItem>(&item)) {
    primitives_.push_back({shape_primitive(*path, decorative_), shape_metadata_});
  }
}

}  // namespace qmd::display_builder
