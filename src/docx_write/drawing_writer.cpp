/*
 * Renders one picture or shape of the model as a w:drawing element, streamed into an XmlWriter.
 * The append functions settle the identifier and name, open_frame writes the placement and leaves
 * two elements open, a graphic writer fills in the picture or shape, and close_frame ends both. A
 * shape's text box goes back through append_body_block with the same SerializerContext, so the
 * blocks inside it share the identifier allocator. Because the writer streams, attributes must be
 * written before the children of their element, and the order of the calls is the order of the
 * output. Pictures cannot fail here; shapes can, through the blocks of their text box.
 */
#include "docx_write/drawing_writer.hpp"

#include <fmt/format.h>

#include <cmath>

#include "docx_model/story_content_json.hpp"
#include "docx_read/seeded_ids.hpp"
#include "docx_write/body_block_writer.hpp"
#include "docx_write/property_element_pieces.hpp"
#include "docx_write/run_writer.hpp"

namespace qmd::docx {

using opc::PackageError;

namespace {

constexpr std::string_view kInvalidTextBoxBlock = "shape text body contains an invalid block: {}";
// What Word gives a floating drawing that states no stacking order of its own.
constexpr std::string_view kDefaultRelativeHeight = "251658240";
constexpr double kPerDegree = 60000;        // DrawingML angles are 60000ths of a degree
constexpr double kPerFraction = 100000;     // and its percentages thousandths of a percent

// The allocator advances only when the model gives no identifier, so a call for a drawing that has
// one leaves the numbering of later drawings unchanged.
std::string drawing_id(const std::optional<std::string>& id, SerializerContext& ctx) {
  return is_set(id) ? *id : next_decimal_id(ctx.id_allocator);
}

// A value that is not a number counts as not zero.
bool given_and_not_zero(const std::optional<double>& v) { return v && !(*v == 0); }

// Rounded text content, for the elements whose number is their text.
void append_rounded_text(XmlWriter& w, std::optional<double> value) {
  // The number goes out through write_raw, since digits and a sign need no escaping.
  std::string text;
  append_rounded_number(text, value);
  w.write_raw(text);
}

// Writes the transform even when the model has none, because the extent comes from `size` and not
// from the transform. The rotation is scaled from degrees, so 90 becomes 5400000; a zero rotation
// and false flips are left out. The offset is constant, as the placement is stated by the frame
// around the graphic.
void write_transform(XmlWriter& w, const std::optional<Transform2D>& transform, const ImageSize& size) {
  w.start_element("a:xfrm");
  if (transform) {
    if (given_and_not_zero(transform->rotation)) w.write_rounded_attribute("rot", *transform->rotation * kPerDegree);
    if (transform->flip_h.value_or(false)) w.write_attribute("flipH", "1");
    if (transform->flip_v.value_or(false)) w.write_attribute("flipV", "1");
  }
  w.start_element("a:off");
  w.write_attribute("x", "0");
  w.write_attribute("y", "0");
  w.end_element();
  w.start_element("a:ext");
  w.write_rounded_attribute("cx", size.width);
  w.write_rounded_attribute("cy", size.height);
  w.end_element();
  w.end_element();
}

// An RGB value wins over a theme colour, and a tint wins over a shade. "#FF0000" is written as
// "FF0000", because the attribute takes bare hex digits. A colour with neither value writes
// nothing, so the element the caller opened around it stays empty.
void write_drawing_color(XmlWriter& w, const ColorValue& color) {
  if (is_set(color.rgb)) {
    std::string hex = *color.rgb;
    std::erase(hex, '#');
    w.start_element("a:srgbClr");
    w.write_attribute("val", hex);
    w.end_element();
  } else if (is_set(color.theme_color)) {
    w.start_element("a:schemeClr");
    w.write_attribute("val", *color.theme_color);
    if (is_set(color.theme_tint)) {
      w.start_element("a:tint");
      w.write_attribute("val", *color.theme_tint);
      w.end_element();
    } else if (is_set(color.theme_shade)) {
      w.start_element("a:shade");
      w.write_attribute("val", *color.theme_shade);
      w.end_element();
    }
    w.end_element();
  }
}

void write_line_end(XmlWriter& w, std::string_view name, const LineEnd& end) {
  w.start_element(name);
  w.write_attribute("type", end.type);
  if (is_set(end.width)) w.write_attribute("w", *end.width);
  if (is_set(end.length)) w.write_attribute("len", *end.length);
  w.end_element();
}

// Skips a:ln entirely when no field would add to it. A style of "solid" counts as nothing to say,
// so an outline holding only that style is not written, while "dash" alone is. The children follow
// the order the DrawingML schema fixes: fill, dash, head end, tail end.
void write_outline(XmlWriter& w, const ShapeOutline& outline) {
  const bool dashed = is_set(outline.style) && *outline.style != "solid";
  if (!outline.width && !is_set(outline.cap) && !outline.color && !dashed && !outline.head_end && !outline.tail_end) {
    return;
  }
  w.start_element("a:ln");
  if (outline.width) w.write_number_attribute("w", *outline.width);
  if (is_set(outline.cap)) w.write_attribute("cap", *outline.cap);
  if (outline.color) {
    w.start_element("a:solidFill");
    write_drawing_color(w, *outline.color);
    w.end_element();
  }
  if (dashed) {
    w.start_element("a:prstDash");
    w.write_attribute("val", *outline.style);
    w.end_element();
  }
  if (outline.head_end) write_line_end(w, "a:headEnd", *outline.head_end);
  if (outline.tail_end) write_line_end(w, "a:tailEnd", *outline.tail_end);
  w.end_element();
}

// The empty a:avLst states no adjustments, so the preset keeps its default proportions.
void write_preset_geometry(XmlWriter& w, std::string_view preset) {
  w.start_element("a:prstGeom");
  w.write_attribute("prst", preset);
  append_empty(w, "a:avLst");
  w.end_element();
}

// Width and height are only rounded, not scaled: the model already holds them in the unit of the
// output. The same two values appear again in write_transform, so frame and graphic agree on the
// size.
void write_extent(XmlWriter& w, const ImageSize& size) {
  w.start_element("wp:extent");
  w.write_rounded_attribute("cx", size.width);
  w.write_rounded_attribute("cy", size.height);
  w.end_element();
}

void write_effect_extent(XmlWriter& w, const std::optional<ImagePadding>& padding) {
  // Without padding a default ImagePadding stands in, so the element and its four attributes are
  // written either way.
  const ImagePadding none;
  const ImagePadding& p = padding ? *padding : none;
  w.start_element("wp:effectExtent");
  w.write_rounded_attribute("l", p.left);
  w.write_rounded_attribute("t", p.top);
  w.write_rounded_attribute("r", p.right);
  w.write_rounded_attribute("b", p.bottom);
  w.end_element();
}

void write_position_axis(XmlWriter& w, std::string_view name, const PositionAxis& axis) {
  w.start_element(name);
  w.write_attribute("relativeFrom", axis.relative_to);
  // Alignment and offset exclude each other in the format. When both are set the alignment wins
  // and the offset is not written.
  if (is_set(axis.alignment)) {
    w.start_element("wp:align");
    w.write_text(*axis.alignment);
  } else {
    w.start_element("wp:posOffset");
    append_rounded_text(w, axis.pos_offset);
  }
  w.end_element();
  w.end_element();
}

void write_position(XmlWriter& w, const OptionalBox<ImagePosition>& position) {
  if (position) {
    write_position_axis(w, "wp:positionH", position->horizontal);
    write_position_axis(w, "wp:positionV", position->vertical);
    return;
  }
  // A floating drawing without a position still needs both axes, so it is put at offset zero from
  // its column and paragraph.
  w.write_raw(
      "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
      "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>");
}

// The model's polygon is not written: every tight or through wrap gets the full square.
void write_wrap_polygon(XmlWriter& w, std::string_view name, std::string_view wrap_text) {
  w.start_element(name);
  w.write_attribute("wrapText", wrap_text);
  // The fixed outline starts at the origin, visits the other three corners and returns to the
  // origin, so the polygon is closed.
  w.write_raw(
      "<wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" y=\"0\"/><wp:lineTo x=\"0\" y=\"21600\"/>"
      "<wp:lineTo x=\"21600\" y=\"21600\"/><wp:lineTo x=\"21600\" y=\"0\"/><wp:lineTo x=\"0\" y=\"0\"/>"
      "</wp:wrapPolygon>");
  w.end_element();
}

// The last branch takes in "behind" as well as types not named here. They write the same wrapNone
// element; what sets "behind" apart is the behindDoc attribute that open_frame writes. The wrap
// side applies to square, tight and through wraps only and defaults to both sides.
void write_wrap(XmlWriter& w, const ImageWrap& wrap) {
  const std::string_view wrap_text = is_set(wrap.wrap_text) ? std::string_view(*wrap.wrap_text) : "bothSides";
  if (wrap.type == "square") {
    w.start_element("wp:wrapSquare");
    w.write_attribute("wrapText", wrap_text);
    w.end_element();
  } else if (wrap.type == "tight") {
    write_wrap_polygon(w, "wp:wrapTight", wrap_text);
  } else if (wrap.type == "through") {
    write_wrap_polygon(w, "wp:wrapThrough", wrap_text);
  } else if (wrap.type == "topAndBottom") {
    append_empty(w, "wp:wrapTopAndBottom");
  } else {
    append_empty(w, "wp:wrapNone");
  }
}

// What differs between the frame of a picture and that of a shape.
struct Frame {
  // The reference members borrow from the caller. Both append functions keep the identifier and
  // name in locals that outlive the open_frame call; a temporary string bound here would have to
  // last as long as the frame.
  const std::string& id;
  const std::string& name;
  const ImageWrap* wrap;  // null: a shape without wrap, inline with zero distances
  // True only with a non-null `wrap`, since open_frame dereferences the pointer for a floating
  // drawing.
  bool floating;
  const OptionalBox<ImagePosition>& position;
  const ImageSize& size;
  const Image* image;  // null for a shape
};

// Must run straight after the wp:inline or wp:anchor element is started, because it adds
// attributes to that element. A null wrap passes an empty value for each side.
void write_distances(XmlWriter& w, const ImageWrap* wrap) {
  const std::optional<double> none;
  w.write_rounded_attribute("distT", wrap ? wrap->dist_t : none);
  w.write_rounded_attribute("distB", wrap ? wrap->dist_b : none);
  w.write_rounded_attribute("distL", wrap ? wrap->dist_l : none);
  w.write_rounded_attribute("distR", wrap ? wrap->dist_r : none);
}

// Alternative text, the hidden mark and the aspect lock exist for pictures only; a shape gets an
// empty wp:cNvGraphicFramePr. The lock declares the "a" prefix itself, because the declaration
// made in open_graphic sits on a later sibling and does not reach it.
void write_doc_properties(XmlWriter& w, const Frame& frame) {
  w.start_element("wp:docPr");
  w.write_attribute("id", frame.id);
  w.write_attribute("name", frame.name);
  if (frame.image) {
    if (is_set(frame.image->alt)) w.write_attribute("descr", *frame.image->alt);
    if (frame.image->decorative.value_or(false)) w.write_attribute("hidden", "1");
  }
  w.end_element();
  w.start_element("wp:cNvGraphicFramePr");
  if (frame.image) {
    w.start_element("a:graphicFrameLocks");
    w.write_attribute("xmlns:a", kDrawingMainNamespace);
    w.write_attribute("noChangeAspect", "1");
    w.end_element();
  }
  w.end_element();
}

// Opens w:drawing and its placement and writes every child before the graphic; the caller writes
// the graphic and closes both.
void open_frame(XmlWriter& w, const Frame& frame) {
  w.start_element("w:drawing");
  // The choice of element decides what may follow: the block of extra attributes, the simplePos
  // element and the position belong to an anchor, and an inline drawing has none of them.
  w.start_element(frame.floating ? "wp:anchor" : "wp:inline");
  write_distances(w, frame.wrap);
  if (frame.floating) {
    w.write_attribute("simplePos", "0");
    if (frame.position && frame.position->relative_height) {
      w.write_rounded_attribute("relativeHeight", frame.position->relative_height);
    } else {
      w.write_attribute("relativeHeight", kDefaultRelativeHeight);
    }
    w.write_attribute("behindDoc", frame.wrap && frame.wrap->type == "behind" ? "1" : "0");
    w.write_attribute("locked", "0");
    // A picture may turn these two off; a value it does not give counts as on. A shape has no such
    // fields in the frame, so both are on for it.
    const bool in_cell = frame.image ? frame.image->layout_in_cell.value_or(true) : true;
    const bool overlap = frame.image ? frame.image->allow_overlap.value_or(true) : true;
    w.write_attribute("layoutInCell", in_cell ? "1" : "0");
    w.write_attribute("allowOverlap", overlap ? "1" : "0");
    w.write_raw("<wp:simplePos x=\"0\" y=\"0\"/>");
    write_position(w, frame.position);
  }
  // From here on the schema's order is extent, effect extent, wrap, properties. The wrap element
  // therefore has to stand between the effect extent and wp:docPr, not next to the position it
  // logically belongs to.
  write_extent(w, frame.size);
  if (frame.image) {
    write_effect_extent(w, frame.image->padding);
  } else {
    write_effect_extent(w, std::nullopt);
  }
  // The dereference rests on the rule that a floating frame has a wrap: a picture passes the
  // address of its own, and append_shape_drawing tests the pointer before it sets `floating`.
  if (frame.floating) write_wrap(w, *frame.wrap);
  write_doc_properties(w, frame);
}

// Counterpart of open_frame. The graphic must be closed already, since end_element closes
// whichever element is innermost.
void close_frame(XmlWriter& w) {
  w.end_element();  // wp:inline or wp:anchor
  w.end_element();  // w:drawing
}

// Leaves a:graphic and a:graphicData open, and the caller ends both after its content. The URI
// tells the reader which kind of content follows, so it has to match the namespace of the element
// written inside.
void open_graphic(XmlWriter& w, std::string_view uri) {
  w.start_element("a:graphic");
  w.write_attribute("xmlns:a", kDrawingMainNamespace);
  w.start_element("a:graphicData");
  w.write_attribute("uri", uri);
}

void write_blip_fill(XmlWriter& w, const Image& image) {
  w.start_element("pic:blipFill");
  w.start_element("a:blip");
  // A picture without a relationship keeps no r:embed rather than naming "rId1", which is
  // whatever the part's first relationship happens to be.
  if (!image.r_id.empty()) w.write_attribute("r:embed", image.r_id);
  // Full opacity needs no element, so only values below 1 write one: 0.5 becomes 50000, and a
  // negative value is raised to 0 first.
  if (image.opacity && *image.opacity < 1) {
    w.start_element("a:alphaModFix");
    w.write_rounded_attribute("amt", std::max(0.0, *image.opacity) * kPerFraction);
    w.end_element();
  }
  w.end_element();
  // a:srcRect appears only when at least one side is cropped, and then carries just the sides that
  // are not zero. A left crop of 0.25 alone gives l="25000" and no other attribute.
  if (const auto& crop = image.crop; crop && (given_and_not_zero(crop->left) || given_and_not_zero(crop->top) ||
                                              given_and_not_zero(crop->right) || given_and_not_zero(crop->bottom))) {
    w.start_element("a:srcRect");
    const std::pair<std::string_view, const std::optional<double>*> sides[] = {
        {"l", &crop->left}, {"t", &crop->top}, {"r", &crop->right}, {"b", &crop->bottom}};
    for (const auto& [name, value] : sides) {
      if (given_and_not_zero(*value)) w.write_rounded_attribute(name, **value * kPerFraction);
    }
    w.end_element();
  }
  w.write_raw("<a:stretch><a:fillRect/></a:stretch>");
  w.end_element();
}

// The identifier equals that of wp:docPr, but the name may differ: here it comes from the file
// name, while the frame prefers the picture's name or title.
void write_picture_graphic(XmlWriter& w, const Image& image, const std::string& id, const std::string& name) {
  open_graphic(w, kDrawingPictureNamespace);
  w.start_element("pic:pic");
  w.write_attribute("xmlns:pic", kDrawingPictureNamespace);
  w.start_element("pic:nvPicPr");
  w.start_element("pic:cNvPr");
  w.write_attribute("id", id);
  w.write_attribute("name", name);
  w.end_element();
  append_empty(w, "pic:cNvPicPr");
  w.end_element();
  write_blip_fill(w, image);
  w.start_element("pic:spPr");
  write_transform(w, image.transform, image.size);
  // A picture without a shape type is shown in a plain rectangle.
  write_preset_geometry(w, image.shape_type ? std::string_view(*image.shape_type) : "rect");
  if (image.outline) write_outline(w, *image.outline);
  w.end_element();
  w.end_element();  // pic:pic
  w.end_element();  // a:graphicData
  w.end_element();  // a:graphic
}

// No fill and the type "none" both write an explicit a:noFill. A solid fill without a colour, a
// gradient without its data and an unknown type write nothing, which leaves the fill unstated
// rather than switched off.
void write_fill(XmlWriter& w, const std::optional<ShapeFill>& fill) {
  if (!fill || fill->type == "none") {
    append_empty(w, "a:noFill");
  } else if (fill->type == "solid") {
    if (!fill->color) return;
    w.start_element("a:solidFill");
    write_drawing_color(w, *fill->color);
    w.end_element();
  } else if (fill->type == "gradient" && fill->gradient) {
    const GradientFill& g = *fill->gradient;
    w.start_element("a:gradFill");
    w.start_element("a:gsLst");
    for (const GradientStop& stop : g.stops) {
      w.start_element("a:gs");
      // The stop position goes out as the model holds it, whereas the angle below is scaled from
      // degrees: 45 becomes 2700000, and a missing angle becomes 0.
      w.write_number_attribute("pos", stop.position);
      write_drawing_color(w, stop.color);
      w.end_element();
    }
    w.end_element();
    // Only a linear gradient has its direction written; for other types the list of stops is all
    // that reaches the output.
    if (g.type == "linear") {
      w.start_element("a:lin");
      w.write_number_attribute("ang", g.angle ? kPerDegree * *g.angle : 0.0);
      w.write_attribute("scaled", "1");
      w.end_element();
    }
    w.end_element();
  }
}

// The named direction in the shape's text properties wins over the body's flag: "vertical270"
// gives "vert270" whatever the flag says. A name missing from the table is not passed through; the
// flag then decides between "vert" and "horz".
std::string_view vertical_text(const Shape& shape, const ShapeTextBody& body) {
  if (shape.text_body_properties && shape.text_body_properties->vertical) {
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"vertical", "vert"},          {"vertical270", "vert270"},         {"horizontal", "horz"},
        {"wordArtVertical", "wordArtVert"}, {"eastAsianVertical", "eaVert"}, {"mongolianVertical", "mongolianVert"}};
    for (const auto& [model, written] : kNames) {
      if (*shape.text_body_properties->vertical == model) return written;
    }
  }
  return body.vertical.value_or(false) ? "vert" : "horz";
}

// An empty result stands for both a missing anchor and an unknown one, and write_body_properties
// then leaves the attribute out.
std::string_view anchor_text(const std::optional<std::string>& anchor) {
  if (!anchor) return {};
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"top", "t"}, {"middle", "ctr"}, {"bottom", "b"}, {"justified", "just"}, {"distributed", "dist"}};
  for (const auto& [model, written] : kNames) {
    if (*anchor == model) return written;
  }
  return {};
}

// Draws on two sources: the body gives rotation, anchor, margins and fitting, while the shape's
// text properties give the wrap and the numbers of the normal fit. All attributes have to be
// written before the fitting element, which is the first child.
void write_body_properties(XmlWriter& w, const Shape& shape, const ShapeTextBody& body) {
  w.start_element("wps:bodyPr");
  w.write_rounded_attribute("rot", body.rotation ? std::optional<double>(*body.rotation * kPerDegree) : std::nullopt);
  w.write_attribute("vert", vertical_text(shape, body));
  const auto& properties = shape.text_body_properties;
  if (properties && is_set(properties->wrap)) w.write_attribute("wrap", *properties->wrap);
  if (const std::string_view anchor = anchor_text(body.anchor); !anchor.empty()) w.write_attribute("anchor", anchor);
  if (body.anchor_center.value_or(false)) w.write_attribute("anchorCtr", "1");
  // Each margin stands alone, so a body that gives only the left one writes lIns and leaves the
  // other three unstated.
  if (body.margins) {
    const RelativeRect& m = *body.margins;
    if (m.left) w.write_rounded_attribute("lIns", m.left);
    if (m.top) w.write_rounded_attribute("tIns", m.top);
    if (m.right) w.write_rounded_attribute("rIns", m.right);
    if (m.bottom) w.write_rounded_attribute("bIns", m.bottom);
  }
  // At most one fitting element is written. A value other than these three, or none, leaves the
  // fitting unstated, which differs from the explicit a:noAutofit of "none".
  if (body.auto_fit == "normal") {
    w.start_element("a:normAutofit");
    if (properties) {
      if (properties->font_scale) w.write_rounded_attribute("fontScale", properties->font_scale);
      if (properties->line_spacing_reduction) {
        w.write_rounded_attribute("lnSpcReduction", properties->line_spacing_reduction);
      }
    }
    w.end_element();
  } else if (body.auto_fit == "shape") {
    append_empty(w, "a:spAutoFit");
  } else if (body.auto_fit == "none") {
    append_empty(w, "a:noAutofit");
  }
  w.end_element();
}

// The text box's blocks are kept as their JSON; each is read back into a block before it is
// written.
Status<PackageError> write_text_box(XmlWriter& w, const ShapeTextBody& body, SerializerContext& ctx) {
  w.start_element("wps:txbx");
  w.start_element("w:txbxContent");
  for (const json::Value& value : body.content) {
    auto block = json::read_json_value<BlockContent>(value);
    if (!block.ok()) {
      return make_err(opc::canonical_encoding(fmt::format(kInvalidTextBoxBlock, block.error().message)));
    }
    QMD_TRY(append_body_block(w, block.value(), ctx));
  }
  w.end_element();
  w.end_element();
  return Ok{};
}

// An explicit flag beats the shape type: a "textBox" shape with the flag set to false is no text
// box, and a "rect" with the flag set to true is one.
bool is_text_box(const Shape& shape) { return shape.text_box.value_or(shape.shape_type == "textBox"); }

Status<PackageError> write_shape_graphic(XmlWriter& w, const Shape& shape, SerializerContext& ctx) {
  const bool text_box = is_text_box(shape);
  open_graphic(w, kWordShapeNamespace);
  w.start_element("wps:wsp");
  w.start_element("wps:cNvSpPr");
  if (text_box) w.write_attribute("txBox", "1");
  w.end_element();
  w.start_element("wps:spPr");
  write_transform(w, shape.transform, shape.size);
  // "textBox" is a name of the model, not a DrawingML preset, so it is drawn as a rectangle. This
  // goes by the shape type alone, not by is_text_box.
  write_preset_geometry(w, shape.shape_type == "textBox" ? std::string_view("rect") : shape.shape_type);
  write_fill(w, shape.fill);
  if (shape.outline) write_outline(w, *shape.outline);
  w.end_element();
  if (shape.text_body) {
    const ShapeTextBody& body = *shape.text_body;
    // A text box keeps its content element even when it holds no blocks; another shape gets one
    // only when there is something in it. The body properties follow in either case, after the
    // text, as the schema orders them.
    if (text_box || !body.content.empty()) QMD_TRY(write_text_box(w, body, ctx));
    write_body_properties(w, shape, body);
  }
  w.end_element();  // wps:wsp
  w.end_element();  // a:graphicData
  w.end_element();  // a:graphic
  return Ok{};
}

}  // namespace

void append_image_drawing(XmlWriter& w, const Image& image, SerializerContext& ctx) {
  const std::string id = drawing_id(image.id, ctx);
  const std::optional<std::string>* named = nullptr;
  // The first of name, title and file name that is set becomes the visible name. With none of them
  // and the identifier 7, the frame is named "Picture 7" and the picture inside it "image7".
  for (const auto* candidate : {&image.name, &image.title, &image.filename}) {
    if (is_set(*candidate)) {
      named = candidate;
      break;
    }
  }
  const std::string doc_name = named ? **named : "Picture " + id;
  const std::string picture_name = is_set(image.filename) ? *image.filename : "image" + id;
  // Each wrap type other than "inline" makes the picture float, including types that write_wrap
  // does not know.
  open_frame(w, Frame{id, doc_name, &image.wrap, image.wrap.type != "inline", image.position, image.size, &image});
  write_picture_graphic(w, image, id, picture_name);
  close_frame(w);
}

std::string write_image_drawing(const Image& image, SerializerContext& ctx) {
  XmlWriter w(2048);
  append_image_drawing(w, image, ctx);
  return finished_text(std::move(w));
}

Status<PackageError> append_shape_drawing(XmlWriter& w, const Shape& shape, SerializerContext& ctx) {
  // The identifier is taken before the text box is written. Moving this below write_shape_graphic
  // would give drawings inside the box the lower numbers and change the output.
  const std::string id = drawing_id(shape.id, ctx);
  const std::string name = is_set(shape.name) ? *shape.name : fmt::format("{} {}", is_text_box(shape) ? "TextBox" : "Shape", id);
  const ImageWrap* wrap = shape.wrap ? &*shape.wrap : nullptr;
  // A shape without a wrap is placed inline, as is one whose wrap says "inline"; any other wrap
  // makes it float.
  open_frame(w, Frame{id, name, wrap, wrap && wrap->type != "inline", shape.position, shape.size, nullptr});
  // A failure returns before close_frame, so w:drawing and its placement stay open in a writer the
  // caller passed in.
  QMD_TRY(write_shape_graphic(w, shape, ctx));
  close_frame(w);
  return Ok{};
}

Result<std::string, PackageError> write_shape_drawing(const Shape& shape, SerializerContext& ctx) {
  XmlWriter w(2048);
  auto written = append_shape_drawing(w, shape, ctx);
  return finished_markup(std::move(w), std::move(written));
}

}  // namespace qmd::docx
