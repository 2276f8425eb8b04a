/*
 * Builds the shapes, and the JSON text inside them, for a diagram known only by its node texts.
 * diagram_node_boxes works out positions as shares of the frame and has diagram_node_box make each
 * box, through append_row for those that stand in a row. The box builder wraps its text as one run
 * in one centred paragraph. diagram_group_shape works apart from that: it takes finished shapes
 * and puts them in an invisible frame.
 */
#include "drawingml/diagram_layout.hpp"

#include <algorithm>
#include <utility>

namespace qmd::drawingml {

using docx::Shape;

namespace {

// The widest margin between boxes and around them, EMU; narrower frames take 4 % of their width.
constexpr double kMaxBoxGap = 182880;

json::Value text_item(std::string text) {
  json::Object item;
  item.put("type", json::Value("text"));
  item.put("text", json::Value(std::move(text)));
  return json::Value(std::move(item));
}

docx::ColorValue theme_color(std::string_view name) {
  docx::ColorValue color;
  color.theme_color = std::string(name);
  return color;
}

// `count` boxes of one height side by side at `y`, the gap before each and after the last.
void append_row(std::vector<Shape>& boxes, std::span<const std::string> texts, std::string_view shape_type,
                double frame_width, double gap, double y, double height) {
  const double count = static_cast<double>(texts.size());
  // There is one gap more than there are boxes: three boxes in a frame of 1000 with gap 40 are
  // (1000 - 160) / 3 = 280 wide, at x 40, 360 and 680. The floor of 1 keeps widths positive once
  // the gaps use up the frame, which at a 4 % gap happens from 24 boxes on; the row may then run
  // past the frame.
  const double width = std::max((frame_width - gap * (count + 1)) / count, 1.0);
  for (size_t i = 0; i < texts.size(); ++i) {
    const double x = gap + static_cast<double>(i) * (gap + width);
    boxes.push_back(diagram_node_box(texts[i], shape_type, x, y, width, height));
  }
}

}  // namespace

json::Value diagram_run_value(std::string text, std::optional<json::Value> formatting) {
  json::Object run;
  run.put("type", json::Value("run"));
  json::Array content;
  content.push_back(text_item(std::move(text)));
  run.put("content", json::Value(std::move(content)));
  // Without formatting the key is left out, not written as null.
  if (formatting) run.put("formatting", std::move(*formatting));
  return json::Value(std::move(run));
}

json::Value diagram_paragraph_value(std::string_view alignment, json::Array runs) {
  json::Object formatting;
  formatting.put("alignment", json::Value(alignment));
  json::Object paragraph;
  paragraph.put("type", json::Value("paragraph"));
  paragraph.put("formatting", json::Value(std::move(formatting)));
  paragraph.put("content", json::Value(std::move(runs)));
  return json::Value(std::move(paragraph));
}

Shape diagram_node_box(std::string text, std::string_view shape_type, double x, double y, double width,
                       double height) {
  Shape box;
  box.type = "shape";
  box.shape_type = std::string(shape_type);
  box.offset = docx::ShapeOffset{x, y};
  box.size = docx::ImageSize{width, height};
  // Fill and outline name theme colours and hold no fixed ones.
  box.fill = docx::ShapeFill{"solid", theme_color("accent1"), std::nullopt};
  docx::ShapeOutline outline;
  outline.width = 9525;
  outline.color = theme_color("dk1");
  box.outline = std::move(outline);
  docx::ShapeTextBody body;
  json::Array runs;
  runs.push_back(diagram_run_value(std::move(text)));
  body.content.push_back(diagram_paragraph_value("center", std::move(runs)));
  box.text_body = std::move(body);
  return box;
}

std::vector<Shape> diagram_node_boxes(DiagramLayout layout, std::span<const std::string> texts, double width,
                                      double height) {
  std::vector<Shape> boxes;
  if (texts.empty()) return boxes;
  boxes.reserve(texts.size());
  // The cap takes over in frames wider than 4572000 EMU.
  const double gap = std::min(0.04 * width, kMaxBoxGap);
  // The first text becomes the root, centred from 0.31 to 0.69 of the width and from 0.08 to 0.30
  // of the height. The others share one row from 0.58 to 0.80, however they were nested.
  if (layout == DiagramLayout::hierarchy) {
    const double root_width = 0.38 * width;
    boxes.push_back(diagram_node_box(texts.front(), "roundRect", (width - root_width) * 0.5, 0.08 * height,
                                     root_width, 0.22 * height));
    // A lone node gets only the root box; the check also keeps append_row from dividing by a count
    // of zero.
    if (texts.size() > 1) append_row(boxes, texts.subspan(1), "roundRect", width, gap, 0.58 * height, 0.22 * height);
    return boxes;
  }
  // The row is centred vertically: a height of 1000 gives boxes of 450 at y 275. The two lower
  // bounds matter only for tiny frames.
  const double box_height = std::max(0.45 * height, 1.0);
  const double y = std::max((height - box_height) * 0.5, 0.0);
  append_row(boxes, texts, layout == DiagramLayout::process ? "chevron" : "roundRect", width, gap, y, box_height);
  return boxes;
}

Shape diagram_group_shape(std::vector<Shape> shapes, std::optional<docx::DrawingScene> scene, double width,
                          double height) {
  Shape group;
  group.type = "shape";
  group.shape_type = "rect";
  group.size = docx::ImageSize{width, height};
  // Fill and outline are set explicitly to none and zero width, not left absent.
  group.fill = docx::ShapeFill{"none", std::nullopt, std::nullopt};
  docx::ShapeOutline outline;
  outline.width = 0;
  group.outline = std::move(outline);
  group.children = std::move(shapes);
  if (scene) group.scene = std::move(*scene);
  return group;
}

}  // namespace qmd::drawingml
