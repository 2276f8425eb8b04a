/*
 * Builds one Shape from a shape element by finding its spPr and style children once and handing
 * both to a chain of small readers. Properties written on the shape come first, and the style's
 * references serve mostly as a fallback. Fill and line are each read twice: a plain reading, and a
 * detailed one kept only when it says something the plain one cannot. The readers fill separate
 * fields and are independent, except that the geometry needs the size the transform stored. A
 * value that is missing or not recognised mostly stays absent, so nothing here fails.
 */
#include "docx_read/shape_reader.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_read/drawing_color.hpp"
#include "docx_read/drawing_effects.hpp"
#include "docx_read/drawing_fill.hpp"
#include "docx_read/drawing_geometry.hpp"
#include "docx_read/drawing_outline.hpp"
#include "docx_read/property_values.hpp"
#include "drawingml/preset_geometry.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

// A line reference's outline: three quarters of a point, in EMU.
constexpr double kReferenceLineWidth = 9525;


// The exact test compares the written name with its prefix, such as a:noFill, while the local test
// ignores the prefix. The plain outline and fill use the first and the detailed stroke uses the
// second, so the two readings can differ on a document that binds another prefix.
bool has_child_exact(const XmlElement& e, std::string_view name) { return child_exact(e.children, name) != nullptr; }
bool has_child_local(const XmlElement& e, std::string_view local) {
  return child_by_local_name(e.children, local) != nullptr;
}

// The value of `key` in a table of written and stored texts; none for any other.
std::optional<std::string> mapped(std::optional<std::string_view> key,
                                  std::initializer_list<std::pair<std::string_view, std::string_view>> table) {
  // A missing attribute and a text outside the table give the same result, so callers cannot tell
  // an unknown value from an unwritten one.
  if (!key) return std::nullopt;
  for (const auto& [written, stored] : table) {
    if (*key == written) return std::string(stored);
  }
  return std::nullopt;
}

std::optional<std::string> line_cap(const XmlElement& line) {
  return mapped(attribute_by_name(line, "cap"), {{"sq", "square"}, {"rnd", "round"}, {"flat", "flat"}});
}

// The join kinds are tried in a fixed order whatever the order of the children.
template <typename Has>
std::optional<std::string> line_join(Has has) {
  // The first kind found wins, so a line holding both miter and bevel reads as bevel. The caller
  // supplies the test, which lets the same order serve exact and local names.
  for (std::string_view kind : {"bevel", "round", "miter"}) {
    if (has(kind)) return std::string(kind);
  }
  return std::nullopt;
}

// The attribute counts sixty-thousandths of a degree, so 5400000 gives 90. The angle is not
// brought into a 0 to 360 range, and a written 0 gives a present 0 rather than an absent value.
std::optional<double> rotation_degrees(const XmlElement& element) {
  const auto rot = attribute_by_name(element, "rot");
  if (!rot || rot->empty()) return std::nullopt;
  const auto v = parse_leading_number(*rot);
  if (!v) return std::nullopt;
  return *v / 60000;
}

// The shape's own a:ln decides alone once it exists: even an empty one gives an outline with
// absent fields, and the style's lnRef is not merged into it. The reference is consulted only when
// there is no a:ln.
std::optional<ShapeOutline> read_shape_outline(const XmlElement* properties, const XmlElement* style) {
  const XmlElement* line = properties ? child_exact(properties->children, "a:ln") : nullptr;
  if (line) {
    // An explicit noFill ends the reading here, so it also keeps the style's line from showing
    // through.
    if (has_child_exact(*line, "a:noFill")) return std::nullopt;
    ShapeOutline outline;
    outline.width = usable_number(*line, "w");
    // Only a solid fill gives the outline a colour. A line painted otherwise still has an outline,
    // with its colour left absent.
    if (const XmlElement* solid = child_exact(line->children, "a:solidFill")) outline.color = read_color(solid->children);
    if (const XmlElement* dash = child_exact(line->children, "a:prstDash")) {
      outline.style = text_of(attribute_by_name(*dash, "val"));
    }
    outline.cap = line_cap(*line);
    outline.join = line_join([&](std::string_view kind) { return has_child_exact(*line, "a:" + std::string(kind)); });
    if (const XmlElement* head = child_exact(line->children, "a:headEnd")) outline.head_end = read_line_end(*head);
    if (const XmlElement* tail = child_exact(line->children, "a:tailEnd")) outline.tail_end = read_line_end(*tail);
    return outline;
  }
  const XmlElement* reference = style ? child_exact(style->children, "a:lnRef") : nullptr;
  if (!reference) return std::nullopt;
  const auto idx = attribute_by_name(*reference, "idx");
  // Index 0 refers to no line. Other indices are not looked up in a theme, so 1 and 3 both give
  // the same fixed width, and the reference's own colour is required.
  if (idx && *idx == "0") return std::nullopt;
  auto color = read_color(reference->children);
  if (!color) return std::nullopt;
  ShapeOutline outline;
  outline.width = kReferenceLineWidth;
  outline.color = std::move(color);
  return outline;
}

// Flattens the dash stops into alternating dash and space lengths. A stop lacking either number is
// dropped whole so the pairs stay aligned: a stop with d 300000 and sp 100000, then one with only
// d, gives just 300000, 100000.
std::vector<double> custom_dash_values(const XmlChildren& children) {
  std::vector<double> values;
  for (const XmlNode& child : children) {
    if (!child.is_element() || !same_name(local_name(child.as_element().name), "ds")) continue;
    const auto d = usable_number(child.as_element(), "d");
    const auto sp = usable_number(child.as_element(), "sp");
    if (!d || !sp) continue;
    values.push_back(*d);
    values.push_back(*sp);
  }
  return values;
}

// The detailed counterpart of the outline. Unlike there, the style's lnRef is read even when the
// shape has its own line, because its index is recorded either way.
std::optional<ShapeStrokePaint> read_shape_stroke_paint(const XmlElement* properties, const XmlElement* style) {
  const XmlElement* line = properties ? child_by_local_name(properties->children, "ln") : nullptr;
  const XmlElement* reference = style ? descendant_by_local_name(*style, "lnRef") : nullptr;
  if (!line && !reference) return std::nullopt;
  if (line && has_child_local(*line, "noFill")) return std::nullopt;
  ShapeStrokePaint stroke;
  std::optional<ShapeFillPaint> line_paint;
  if (line) {
    if (const XmlElement* dashes = child_by_local_name(line->children, "custDash")) {
      auto values = custom_dash_values(dashes->children);
      // An empty list is left absent, since a present custom dash would by itself make the stroke
      // worth keeping in the test at the end.
      if (!values.empty()) stroke.custom_dash = std::move(values);
    }
    stroke.compound = mapped(attribute_by_name(*line, "cmpd"), {{"sng", "single"},
                                                                 {"dbl", "double"},
                                                                 {"thickThin", "thickThin"},
                                                                 {"thinThick", "thinThick"},
                                                                 {"tri", "triple"}});
    stroke.alignment = mapped(attribute_by_name(*line, "algn"), {{"in", "inset"}, {"ctr", "center"}});
    stroke.cap = line_cap(*line);
    stroke.width = usable_number(*line, "w");
    if (const XmlElement* dash = child_by_local_name(line->children, "prstDash")) {
      stroke.dash = text_of(attribute_by_name(*dash, "val"));
    }
    stroke.join = line_join([&](std::string_view kind) { return has_child_local(*line, kind); });
    if (const XmlElement* miter = child_by_local_name(line->children, "miter")) {
      stroke.miter_limit = usable_number(*miter, "lim");
    }
    if (const XmlElement* head = child_by_local_name(line->children, "headEnd")) stroke.head_end = read_stroke_end(*head);
    if (const XmlElement* tail = child_by_local_name(line->children, "tailEnd")) stroke.tail_end = read_stroke_end(*tail);
    // No style is passed, so this is the line's own paint only; the fallback to the style's lnRef
    // is made separately below.
    line_paint = read_fill_paint(line, nullptr);
  }
  if (reference) stroke.theme_ref_index = usable_number(*reference, "idx");
  if (line_paint) {
    stroke.fill = std::move(*line_paint);
  } else if (reference) {
    // Reached only when the line gave no paint of its own. The theme index is repeated inside the
    // fill, and the colour may still be absent.
    ShapeFillPaint theme;
    theme.kind = "theme";
    theme.color = read_color(reference->children);
    theme.theme_ref_index = stroke.theme_ref_index;
    stroke.fill = std::move(theme);
  }
  // A fill with no kind also differs from solid and so counts as special, while an absent fill
  // does not.
  const bool special_fill = stroke.fill && stroke.fill->kind != std::optional<std::string>("solid");
  // Width, cap, dash, join and line ends do not count here because the plain outline already
  // carries them. A line with just a width and a solid fill, and no lnRef index, therefore gives
  // no stroke paint.
  if (!stroke.custom_dash && !stroke.compound && !stroke.alignment && !stroke.miter_limit &&
      !stroke.theme_ref_index && !special_fill) {
    return std::nullopt;
  }
  return stroke;
}

// Gives one empty paragraph object for each paragraph that is a direct child, so the count and
// order are kept but no text is read. Other children, such as tables, add nothing, and null
// content gives an empty list.
std::vector<json::Value> text_box_paragraph_placeholders(const XmlElement* content) {
  std::vector<json::Value> paragraphs;
  if (!content) return paragraphs;
  for (const XmlNode& child : content->children) {
    if (!child.is_element() || !same_name(local_name(child.as_element().name), "p")) continue;
    json::Object paragraph;
    paragraph.put("type", json::Value("paragraph"));
    paragraph.put("formatting", json::Value(json::Object()));
    paragraph.put("content", json::Value(json::Array()));
    paragraphs.emplace_back(std::move(paragraph));
  }
  return paragraphs;
}

}  // namespace

ShapeTextBodyProperties read_body_properties(const XmlElement& body, BodyFlags flags) {
  const auto flag = [&](std::string_view name) -> std::optional<bool> {
    if (flags == BodyFlags::optional_boolean) return optional_boolean_attribute(&body, name);
    // In this mode a flag is either true or absent, never false: both "0" and "true" leave it
    // absent.
    return attribute_by_name(body, name) == std::optional<std::string_view>("1") ? std::optional<bool>(true) : std::nullopt;
  };
  ShapeTextBodyProperties p;
  p.vertical = mapped(attribute_by_name(body, "vert"), {{"horz", "horizontal"},
                                                        {"vert", "vertical"},
                                                        {"vert270", "vertical270"},
                                                        {"eaVert", "eastAsianVertical"},
                                                        {"mongolianVert", "mongolianVertical"},
                                                        {"wordArtVert", "wordArtVertical"},
                                                        {"wordArtVertRtl", "wordArtVertical"}});
  p.rotation = rotation_degrees(body);
  p.upright = flag("upright");
  p.anchor = mapped(attribute_by_name(body, "anchor"),
                    {{"t", "top"}, {"ctr", "middle"}, {"b", "bottom"}, {"just", "justified"}, {"dist", "distributed"}});
  p.anchor_center = flag("anchorCtr");
  p.columns = usable_number(body, "numCol");
  p.column_spacing = usable_number(body, "spcCol");
  p.wrap = mapped(attribute_by_name(body, "wrap"), {{"square", "square"}, {"none", "none"}});
  p.horizontal_overflow = mapped(attribute_by_name(body, "horzOverflow"), {{"overflow", "overflow"}, {"clip", "clip"}});
  p.vertical_overflow = mapped(attribute_by_name(body, "vertOverflow"),
                               {{"overflow", "overflow"}, {"ellipsis", "ellipsis"}, {"clip", "clip"}});
  // Unwritten insets stay absent instead of taking a default, which lets text_body_from see
  // whether any side was given.
  p.margins.left = usable_number(body, "lIns");
  p.margins.top = usable_number(body, "tIns");
  p.margins.right = usable_number(body, "rIns");
  p.margins.bottom = usable_number(body, "bIns");
  const XmlElement* normal = child_by_local_name(body.children, "normAutofit");
  // When several autofit children are present, noAutofit wins over normAutofit, and that over
  // spAutoFit. The scale and spacing numbers below depend only on normAutofit being there, so they
  // can be set even when the fit is "none".
  if (has_child_local(body, "noAutofit")) p.auto_fit = "none";
  else if (normal) p.auto_fit = "normal";
  else if (has_child_local(body, "spAutoFit")) p.auto_fit = "shape";
  if (normal) {
    p.font_scale = usable_number(*normal, "fontScale");
    p.line_spacing_reduction = usable_number(*normal, "lnSpcReduction");
  }
  p.from_word_art = flag("fromWordArt");
  if (const XmlElement* warp = child_by_local_name(body.children, "prstTxWarp")) {
    p.preset_text_warp = text_of(attribute_by_name(*warp, "prst"));
  }
  return p;
}

ShapeTextBody text_body_from(const ShapeTextBodyProperties& properties) {
  ShapeTextBody text;
  // Every recognised direction but horizontal counts as vertical, rotated and word-art ones
  // included. An absent or unknown direction leaves the flag unset.
  if (properties.vertical && *properties.vertical != "horizontal") text.vertical = true;
  text.rotation = properties.rotation;
  text.anchor = properties.anchor;
  text.anchor_center = properties.anchor_center;
  text.auto_fit = properties.auto_fit;
  // The margins are copied only if at least one side is present; a side present as 0 counts.
  const RelativeRect& m = properties.margins;
  if (m.left || m.top || m.right || m.bottom) text.margins = m;
  return text;
}

namespace {

// Looks for a bodyPr directly under the shape first, then inside a txBody. Either a bodyPr or a
// text box content is enough for a text body, so a shape with only a bodyPr gets one with no
// paragraphs.
void read_text(Shape& shape, const XmlElement& element) {
  const XmlElement* body = child_by_local_name(element.children, "bodyPr");
  if (!body) {
    if (const XmlElement* text_body = child_by_local_name(element.children, "txBody")) {
      body = descendant_by_local_name(*text_body, "bodyPr");
    }
  }
  const XmlElement* txbx = child_by_local_name(element.children, "txbx");
  const XmlElement* content = txbx ? child_exact(txbx->children, "w:txbxContent") : nullptr;
  if (!body && !content) return;
  ShapeTextBody text;
  if (body) {
    ShapeTextBodyProperties properties = read_body_properties(*body, BodyFlags::optional_boolean);
    // This must come before the move below, which empties the properties. It also replaces the
    // whole text body, so the content is set only afterwards.
    text = text_body_from(properties);
    shape.text_body_properties = std::move(properties);
  }
  text.content = text_box_paragraph_placeholders(content);
  shape.text_body = std::move(text);
}

void read_geometry(Shape& shape, const XmlElement* properties, const XmlElement* preset) {
  // A custom path wins over any preset.
  if (auto custom = read_custom_geometry(properties)) {
    shape.geometry_path = std::move(*custom);
    return;
  }
  if (!preset) return;
  const XmlElement* list = child_by_local_name(preset->children, "avLst");
  // A preset without adjust values gets no path here; the shape then carries only its preset name
  // in shape_type.
  if (!list || !child_by_local_name(list->children, "gd")) return;
  const auto name = attribute_by_name(*preset, "prst");
  if (!name) return;
  // A missing extent gives 0 / 0: the preset frame takes a ratio that is not finite as square.
  const double aspect = shape.size.width / shape.size.height;
  if (auto path = drawingml::preset_geometry(*name, preset_adjust_values(*preset), aspect)) {
    shape.geometry_path = std::move(*path);
  }
}

void read_transform(Shape& shape, const XmlElement* properties) {
  const XmlElement* xfrm = properties ? child_exact(properties->children, "a:xfrm") : nullptr;
  if (!xfrm) return;
  if (const XmlElement* ext = child_exact(xfrm->children, "a:ext")) {
    // A missing or unreadable extent becomes 0, so a written a:ext always sets both sides of the
    // size.
    const auto number = [&](std::string_view name) {
      const auto text = attribute_by_name(*ext, name);
      const auto v = text ? parse_leading_number(*text) : std::nullopt;
      return v ? *v : 0.0;
    };
    shape.size = ImageSize{number("cx"), number("cy")};
  }
  Transform2D transform;
  transform.rotation = rotation_degrees(*xfrm);
  if (attribute_by_name(*xfrm, "flipH") == std::optional<std::string_view>("1")) transform.flip_h = true;
  if (attribute_by_name(*xfrm, "flipV") == std::optional<std::string_view>("1")) transform.flip_v = true;
  // The transform is stored only when it says something. A written rotation of 0 is enough, while
  // flips count only when written exactly "1".
  if (transform.rotation || transform.flip_h || transform.flip_v) shape.transform = transform;
}

// Tries the shape's own fill, then its pattern or picture by kind alone, and last the style's
// fillRef.
std::optional<ShapeFill> read_simple_fill(const XmlElement* properties, const XmlElement* style) {
  if (auto fill = read_shape_fill(properties)) {
    // The gradient is read again from its own element for its full content; if no child is written
    // exactly a:gradFill, the first reading stands. The properties pointer is used unchecked, so a
    // gradient must only ever come from non-null properties.
    if (fill->type == "gradient") {
      if (const XmlElement* gradient = child_exact(properties->children, "a:gradFill")) {
        fill = read_gradient_fill(gradient->children);
      }
    }
    return fill;
  }
  if (properties && !properties->children.empty()) {
    if (has_child_exact(*properties, "a:pattFill")) return ShapeFill{"pattern", std::nullopt, std::nullopt};
    if (has_child_exact(*properties, "a:blipFill")) return ShapeFill{"picture", std::nullopt, std::nullopt};
  }
  const XmlElement* reference = style ? child_exact(style->children, "a:fillRef") : nullptr;
  if (!reference) return std::nullopt;
  // Index 0 gives an explicit "none" here, whereas the outline's index 0 gives no value. Any other
  // index, or a missing one, becomes a solid fill in the reference's colour, and without a colour
  // there is no fill.
  if (attribute_by_name(*reference, "idx") == std::optional<std::string_view>("0")) {
    return ShapeFill{"none", std::nullopt, std::nullopt};
  }
  auto color = read_color(reference->children);
  if (!color) return std::nullopt;
  return ShapeFill{"solid", std::move(color), std::nullopt};
}

}  // namespace

Shape read_drawingml_shape(const XmlElement& element) {
  Shape shape;
  shape.type = "shape";
  const XmlElement* properties = child_by_local_name(element.children, "spPr");
  const XmlElement* style = child_by_local_name(element.children, "style");

  // Searched at any depth, since the element may sit directly under the shape or inside a wrapper.
  if (const XmlElement* nv = descendant_by_local_name(element, "cNvPr")) {
    shape.id = text_of(attribute_by_name(*nv, "id"));
    shape.name = text_of(attribute_by_name(*nv, "name"));
    shape.title = text_of(attribute_by_name(*nv, "title"));
    shape.description = text_of(attribute_by_name(*nv, "descr"));
    shape.hidden = optional_boolean_attribute(nv, "hidden");
    shape.decorative = optional_boolean_attribute(nv, "decorative");
  }
  shape.text_box = optional_boolean_attribute(child_by_local_name(element.children, "cNvSpPr"), "txBox");

  const XmlElement* preset = properties ? child_exact(properties->children, "a:prstGeom") : nullptr;
  const auto preset_name = preset ? attribute_by_name(*preset, "prst") : std::nullopt;
  // The name falls back to "rect" also for a shape with custom geometry, so a reader of the Shape
  // should prefer geometry_path when it is set.
  shape.shape_type = preset_name ? std::string(*preset_name) : "rect";

  // Must run before read_geometry, which divides the stored width by the height to get the aspect
  // of an adjusted preset.
  read_transform(shape, properties);
  read_geometry(shape, properties, preset);
  shape.fill = read_simple_fill(properties, style);
  if (auto paint = read_fill_paint(properties, style)) {
    // The detailed paint is kept only for kinds or details the plain fill cannot hold. A solid or
    // gradient paint with neither a focus rectangle nor a rotate-with-shape value is dropped, as
    // shape.fill already covers it.
    const bool richer = paint->kind == std::optional<std::string>("theme") ||
                        paint->kind == std::optional<std::string>("pattern") ||
                        paint->kind == std::optional<std::string>("picture") || paint->focus_rect ||
                        paint->rotate_with_shape;
    if (richer) shape.fill_paint = std::move(*paint);
  }
  shape.effects = read_effects(properties, style);
  if (auto outline = read_shape_outline(properties, style)) shape.outline = std::move(*outline);
  if (auto stroke = read_shape_stroke_paint(properties, style)) shape.stroke_paint = std::move(*stroke);
  read_text(shape, element);
  return shape;
}

}  // namespace qmd::docx
