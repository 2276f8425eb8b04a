#include "docx_read/graphic_reader.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "docx_read/drawing_fill.hpp"
#include "docx_read/drawing_placement.hpp"
#include "docx_read/drawing_scene.hpp"
#include "docx_read/shape_reader.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

const XmlElement* graphic_content(const XmlElement& data) {
  for (const XmlNode& node : data.children) {
    if (!node.is_element()) continue;
    const std::string_view local = local_name(node.as_element().name);
    for (std::string_view known : {"sp", "cxnSp", "wsp", "spTree", "grpSp", "wgp", "wpc"}) {
      if (local == known) return &node.as_element();
    }
  }
  return nullptr;
}

double leading_or_zero(const XmlElement& e, std::string_view name) {
  const auto text = attribute_by_name(e, name);
  const auto v = text ? parse_leading_number(*text) : std::nullopt;
  return v ? *v : 0;
}

void apply_doc_properties(Shape& shape, DrawingScene* scene, const XmlElement& doc_pr) {
  const auto title = attribute_by_name(doc_pr, "title");
  const auto descr = attribute_by_name(doc_pr, "descr");
  const auto hidden = optional_boolean_attribute(&doc_pr, "hidden");
  const auto decorative = optional_boolean_attribute(&doc_pr, "decorative");
  if (const auto id = attribute_by_name(doc_pr, "id"); id && !id->empty()) shape.id = std::string(*id);
  if (const auto name = attribute_by_name(doc_pr, "name"); name && !name->empty()) shape.name = std::string(*name);
  if (title && !title->empty()) shape.title = std::string(*title);
  if (descr && !descr->empty()) shape.description = std::string(*descr);
  if (hidden) shape.hidden = hidden;
  if (decorative) shape.decorative = decorative;
  if (!scene) return;
  if (title) scene->title = std::string(*title);
  if (descr) scene->description = std::string(*descr);
  if (hidden) scene->hidden = hidden;
  if (decorative) scene->decorative = decorative;
}

ImagePadding effect_extent_of(const XmlElement& extent) {
  return ImagePadding{usable_number(extent, "t"), usable_number(extent, "b"), usable_number(extent, "l"),
                      usable_number(extent, "r")};
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<Shape> read_graphic(const XmlChildren& drawing) {
  const XmlElement* wrapper = nullptr;
  for (const XmlNode& node : drawing) {
    if (node.is_element() && (node.as_element().name == "wp:inline" || node.as_element().name == "wp:anchor")) {
      wrapper = &node.as_element();
      break;
    }
  }
  if (!wrapper) return std::nullopt;
  const XmlElement* graphic = child_exact(wrapper->children, "a:graphic");
  const XmlElement* data = graphic ? child_exact(graphic->children, "a:graphicData") : nullptr;
  const XmlElement* content = data ? graphic_content(*data) : nullptr;
  if (!content) return std::nullopt;

  std::optional<Shape> shape;
  std::optional<DrawingScene> scene;
  const std::string_view local = local_name(content->name);
  if (local == "sp" || local == "cxnSp" || local == "wsp") {
    shape = read_drawingml_shape(*content);
  } else {
    scene = read_drawing_scene(*content);
    shape = scene->root ? scene_node_to_shape(*scene->root) : std::nullopt;
    if (!shape) return std::nullopt;
  }
  if (const XmlElement* extent = child_exact(wrapper->children, "wp:extent")) {
    shape->size = ImageSize{leading_or_zero(*extent, "cx"), leading_or_zero(*extent, "cy")};
  }
  if (wrapper->name == "wp:anchor") {
    shape->position = read_anchor_position(*wrapper);
    shape->wrap = read_anchor_wrap(*wrapper);
  }
  if (const XmlElement* doc_pr = child_exact(wrapper->children, "wp:docPr")) {
    apply_doc_properties(*shape, scene ? &*scene : nullptr, *doc_pr);
  }
  if (const XmlElement* extent = child_exact(wrapper->children, "wp:effectExtent")) {
    shape->effect_extent = effect_extent_of(*extent);
  }
  if (shape->position) {
    shape->relative_height = shape->position->relative_height;
    if (shape->position->hidden) shape->hidden = shape->position->hidden;
  }
  if (scene) shape->scene = std::move(*scene);
  return shape;
}

void resolve_picture_fill(ShapeFillPaint* fill, const opc::RelationshipMap& relationships,
                          const opc::MediaTable& media) {
  if (!fill || !fill->picture) return;
  Image& picture = *fill->picture;
  if (picture.r_id.empty() || picture.src) return;
  const opc::Relationship* relationship = relationships.find(picture.r_id);
  if (!relationship || relationship->target_mode == opc::TargetMode::External) return;
  ImageSource source = image_lookup(picture.r_id, &relationships, media);
  if (source.src && (starts_with(**source.src, "data:") || starts_with(**source.src, "blob:"))) {
    picture.src = std::move(source.src);
  }
}

void resolve_shape_picture_fills(Shape& shape, const opc::RelationshipMap& relationships,
                                 const opc::MediaTable& media, size_t depth) {
  if (depth > kMaxDrawingSceneLevels) return;
  if (shape.fill_paint) resolve_picture_fill(&*shape.fill_paint, relationships, media);
  if (shape.stroke_paint && shape.stroke_paint->fill) resolve_picture_fill(&*shape.stroke_paint->fill, relationships, media);
  if (shape.children) {
    for (Shape& child : *shape.children) resolve_shape_picture_fills(child, relationships, media, depth + 1);
  }
  if (shape.scene && shape.scene->root) {
    resolve_scene_node_picture_fills(*shape.scene->root, relationships, media, depth + 1);
  }
}

void resolve_scene_node_picture_fills(DrawingSceneNode& node, const opc::RelationshipMap& relationships,
                                      const opc::MediaTable& media, size_t depth) {
  if (depth > kMaxDrawingSceneLevels) return;
  if (node.fill) resolve_picture_fill(&*node.fill, relationships, media);
  if (node.shape) resolve_shape_picture_fills(*node.shape, relationships, media, depth + 1);
  if (node.children) {
    for (DrawingSceneNode& child : *node.children) resolve_scene_node_picture_fills(child, relationships, media, depth + 1);
  }
}

}  // namespace qmd::docx
