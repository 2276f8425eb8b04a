// A w:drawing that holds a DrawingML shape, group or canvas instead of a picture, as one placed
// Shape (with the group's scene); and the walk that attaches each picture fill's data, found by
// relationship id, once the shape tree is complete.
#pragma once

#include <cstddef>
#include <optional>

#include "docx_model/drawing_shape.hpp"
#include "opc/media.hpp"
#include "opc/relationships.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// `drawing` is the children of a w:drawing. None without a wrapper, graphic, graphic data or a
// shape, group or canvas in it.
std::optional<Shape> read_graphic(const xml::XmlChildren& drawing);

// Only data held inside the package is attached; an external target keeps no source.
void resolve_picture_fill(ShapeFillPaint* fill, const opc::RelationshipMap& relationships,
                          const opc::MediaTable& media);
void resolve_shape_picture_fills(Shape& shape, const opc::RelationshipMap& relationships,
                                 const opc::MediaTable& media, size_t depth);
void resolve_scene_node_picture_fills(DrawingSceneNode& node, const opc::RelationshipMap& relationships,
                                      const opc::MediaTable& media, size_t depth);

}  // namespace qmd::docx
