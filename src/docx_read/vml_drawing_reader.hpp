// What a w:pict or w:object becomes: a horizontal rule when its only VML shape is a rect marked
// as one, else the first VML shape carrying a picture, inline or floating by its style. Other
// VML is not read. Nothing here fails: a drawing without a rule or a usable picture gives none,
// so that an enclosing mc:AlternateContent can try its next branch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "docx_model/drawing_image.hpp"
#include "opc/media.hpp"
#include "opc/relationships.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// A rule's height when its style gives none: 1.5 pt.
inline constexpr double kVmlRuleDefaultHeightEmu = 19050;
// Bytes of a VML picture's alternative text kept.
inline constexpr size_t kVmlAltMaxBytes = 4096;

using VmlDrawing = std::variant<HorizontalRule, Image>;

std::optional<VmlDrawing> read_vml_drawing(const xml::XmlElement& element, const opc::RelationshipMap* relationships,
                                           const opc::MediaTable& media);

std::optional<HorizontalRule> read_vml_horizontal_rule(const xml::XmlElement& element);
std::optional<Image> read_vml_picture(const xml::XmlElement& element, const opc::RelationshipMap* relationships,
                                      const opc::MediaTable& media);

// Width and height in pixels of a PNG, GIF, BMP or JPEG picture given as a data URL or as bare
// Base64, both above 0; none for anything else. The Base64 text is checked whole in one pass,
// and only the bytes the header walk reads are decoded.
std::optional<std::pair<double, double>> picture_natural_size(std::string_view src);

}  // namespace qmd::docx
