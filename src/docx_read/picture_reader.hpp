// The picture of a DrawingML drawing (pic:pic): what completes the Image record that the
// placement reader started: non-visual properties, media, crop, preset shape, opacity, blip
// effects, outline, rotation bounds and the click hyperlink. It never fails.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "docx_model/drawing_image.hpp"
#include "docx_read/drawing_placement.hpp"
#include "opc/relationships.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// Element children of an a:blip looked at for effects.
inline constexpr size_t kMaxBlipEffects = 256;
// Bytes of an unknown blip effect's name kept.
inline constexpr size_t kMaxBlipEffectNameChars = 64;

// What the placement reader found for the picture.
struct PictureSources {
  const xml::XmlChildren& wrapper;     // the children of wp:inline or wp:anchor
  const xml::XmlElement* blip_fill;    // pic:blipFill, when an a:blip was found in it
  const xml::XmlElement* blip;         // a:blip
  const DrawingProperties& properties;
  const ImageSource& source;
  const std::optional<ImagePadding>& effect_extent;
  const std::optional<Transform2D>& transform;
  const opc::RelationshipMap* relationships;
};

void read_picture(Image& image, const PictureSources& sources);

// Whether a click target may be followed: no scheme, or http, https, mailto, ftp or tel (any
// case), judged after the control characters and leading blanks that browsers drop.
bool is_allowed_picture_link(std::string_view target);

}  // namespace qmd::docx
