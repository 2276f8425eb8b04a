// The placement of a DrawingML object in a story: the wp:inline or wp:anchor wrapper of a
// w:drawing with its extent, effect extent, non-visual properties, distances, position axes,
// wrapping and anchor flags. `read_picture_drawing` assembles a picture from them; the shape,
// text box, chart and VML readers take the building blocks they need.
//
// Lengths stay in EMU as written. Nothing here fails: missing or unreadable values take the
// stated defaults. The picture path, the shape path and the chart path parse a few values
// differently (relativeHeight above all) because the records they feed have always been read
// that way; they share code only where their rules agree.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "docx_model/chart.hpp"
#include "docx_model/drawing_image.hpp"
#include "opc/media.hpp"
#include "opc/relationships.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// Children of a wrap polygon looked at, kept or not.
inline constexpr size_t kMaxWrapPolygonChildren = 2048;
// The magnitude past which a wrap polygon point is dropped.
inline constexpr double kMaxWrapPolygonCoordinate = 1e9;

// What wp:docPr says of a drawing; strings left absent when empty unless noted.
struct DrawingProperties {
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::optional<std::string> descr;
  std::optional<std::string> title;
  bool decorative = false;
  std::optional<std::string> hyperlink_id;  // r:id of the a:hlinkClick
  std::optional<std::string> tooltip;       // empty kept
  std::optional<std::string> target_frame;  // empty kept
  std::optional<bool> history;              // absent without an a:hlinkClick
  bool hidden = false;
};

// The picture of a relationship: its data URL shared with the media entry, its media type and
// file name; all absent when the id is empty, the relationships are absent, or the id or its
// media part is not found.
struct ImageSource {
  std::optional<SharedText> src;
  std::optional<std::string> mime_type;
  std::optional<std::string> filename;
};
ImageSource image_lookup(std::string_view relationship_id, const opc::RelationshipMap* relationships,
                         const opc::MediaTable& media);

// The anchor's distances from text, each present when it has a leading number.
struct AnchorDistances {
  std::optional<double> top;
  std::optional<double> bottom;
  std::optional<double> left;
  std::optional<double> right;
};

// The picture of a w:drawing's children, placed; none for a text box, or without an inline or
// anchor wrapper.
std::optional<Image> read_picture_drawing(const xml::XmlChildren& drawing, const opc::RelationshipMap* relationships,
                                          const opc::MediaTable& media);

// The first wp:inline or wp:anchor among a w:drawing's children.
const xml::XmlElement* placement_wrapper(const xml::XmlChildren& drawing);
// The wps:wsp of a word-processing text box (wrapper, a:graphic, a:graphicData, the first
// wps:wsp, which holds a wps:txbx); none for any other drawing.
const xml::XmlElement* text_box_shape(const xml::XmlChildren& drawing);
bool is_text_box_drawing(const xml::XmlChildren& drawing);
std::optional<ImagePadding> read_effect_extent(const xml::XmlElement* effect_extent);
DrawingProperties read_drawing_properties(const xml::XmlElement* doc_pr);
// r:embed, else r:link (each also without prefix); empty when neither.
std::string blip_relationship_id(const xml::XmlElement* blip);
std::optional<Transform2D> read_picture_transform(const xml::XmlChildren& wrapper);
bool is_wrap_element(std::string_view name);
ImageWrap read_wrap(const xml::XmlElement* wrap, bool behind_doc, const AnchorDistances* distances);
std::optional<PositionAxis> read_horizontal_position(const xml::XmlElement* position);
std::optional<PositionAxis> read_vertical_position(const xml::XmlElement* position);

// The shape variants of the anchor's wrap and position.
ImageWrap read_anchor_wrap(const xml::XmlElement& anchor);
std::optional<ImagePosition> read_anchor_position(const xml::XmlElement& anchor);

// A bare inline picture of 0 by 0 for a relationship id.
Image image_for_relationship(std::string_view relationship_id);

// The chart's description, decoration, wrap, position and z-order from the drawing around it.
void apply_chart_placement(Chart& chart, const xml::XmlChildren& drawing);
// (cx, cy) of the wrapper's extent when both have leading numbers.
std::optional<std::pair<double, double>> drawing_extent(const xml::XmlChildren& drawing);
// A chart anchor's relativeHeight: decimal, or a 0x, 0b or 0o integer; absent when unreadable.
std::optional<double> chart_relative_height(std::string_view text);

}  // namespace qmd::docx
