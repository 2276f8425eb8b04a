/*
 * Reads how a drawing sits on the page: its size, text wrap, position and identifying properties.
 * The picture and chart readers first find the wp:inline or wp:anchor wrapper and do nothing
 * without one. An inline wrapper gets a plain inline wrap and no position, while an anchor goes
 * through read_wrap and the two axis readers, whose results set_axes joins. Pictures also resolve
 * their relationship to media bytes before everything is handed to read_picture. No state is kept
 * between calls, and element pointers returned here point into the caller's tree, so they last no
 * longer than it does.
 */
#include "docx_read/drawing_placement.hpp"

#include <cmath>
#include <cstdint>
#include <utility>

#include "base/ascii.hpp"
#include "docx_read/drawing_color.hpp"
#include "docx_read/picture_reader.hpp"
#include "docx_read/property_values.hpp"
#include "docx_read/vml_values.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

// DrawingML angles are 60000ths of a degree.

std::optional<double> leading(const XmlElement* e, std::string_view name) {
  // Accepting null lets callers pass a child lookup straight in, so a missing element and a
  // missing attribute both read as no value.
  if (!e) return std::nullopt;
  const auto v = attribute_by_name(*e, name);
  return v ? parse_leading_number(*v) : std::nullopt;
}

// A missing attribute compares unequal, because an empty optional never equals a value. The match
// is on the exact text "1"; read_anchor_position has its own test that also takes "true".
bool is_one(const XmlElement& e, std::string_view name) { return attribute_by_name(e, name) == "1"; }

// Folds an empty attribute into an absent one, and copies the text so that the result does not
// depend on the tree.
std::optional<std::string> non_empty(std::optional<std::string_view> v) {
  if (!v || v->empty()) return std::nullopt;
  return std::string(*v);
}


// The first match in document order wins. Null means that the anchor names no wrap, which
// read_wrap turns into a floating type.
const XmlElement* first_wrap_element(const XmlChildren& children) {
  for (const XmlNode& child : children) {
    if (child.is_element() && is_wrap_element(child.as_element().name)) return &child.as_element();
  }
  return nullptr;
}

bool has_child_exact(const XmlChildren& children, std::string_view name) { return child_exact(children, name); }

AnchorDistances anchor_distances(const XmlElement& anchor) {
  return AnchorDistances{leading(&anchor, "distT"), leading(&anchor, "distB"), leading(&anchor, "distL"),
                         leading(&anchor, "distR")};
}

// Gives the outline that text follows around the drawing, or none when fewer than two usable
// points remain.
std::optional<std::vector<ImageWrapPoint>> wrap_polygon(const XmlElement& wrap) {
  const XmlElement* polygon = child_exact(wrap.children, "wp:wrapPolygon");
  if (!polygon) return std::nullopt;
  std::vector<ImageWrapPoint> points;
  size_t examined = 0;
  // One pass per kind puts every start point ahead of every lineTo point, whatever their order in
  // the file. The count is not reset between passes, so the limit covers both kinds together and
  // start points can use it up.
  for (std::string_view kind : {std::string_view("start"), std::string_view("lineTo")}) {
    for (const XmlNode& child : polygon->children) {
      if (examined == kMaxWrapPolygonChildren) break;
      if (!child.is_element() || !same_name(local_name(child.as_element().name), kind)) continue;
      // Counted before the coordinates are read, so a point that is then dropped still uses up
      // part of the limit. This bounds the work, not just the size of the result.
      ++examined;
      const XmlElement& point = child.as_element();
      const auto x = leading(&point, "x");
      const auto y = leading(&point, "y");
      if (!x || !y || std::fabs(*x) > kMaxWrapPolygonCoordinate || std::fabs(*y) > kMaxWrapPolygonCoordinate) continue;
      points.push_back(ImageWrapPoint{x, y});
    }
  }
  if (points.size() < 2) return std::nullopt;
  return points;
}

// An alignment takes precedence over an offset, so at most one of the two is set. Offset text that
// gives no number counts as 0, while a position with neither child keeps just its relative_to.
std::optional<PositionAxis> read_axis(const XmlElement* position, std::string_view default_relative_to) {
  if (!position) return std::nullopt;
  PositionAxis axis;
  axis.relative_to = std::string(attribute_by_name(*position, "relativeFrom").value_or(default_relative_to));
  if (const XmlElement* align = child_exact(position->children, "wp:align")) {
    std::string text;
    element_text(*align, text);
    axis.alignment = std::move(text);
  } else if (const XmlElement* offset = child_exact(position->children, "wp:posOffset")) {
    std::string text;
    element_text(*offset, text);
    axis.pos_offset = parse_leading_number(text).value_or(0);
  }
  return axis;
}

PositionAxis default_axis(std::string_view relative_to) {
  PositionAxis axis;
  axis.relative_to = std::string(relative_to);
  return axis;
}

// A position always carries both axes. If a file gives only wp:positionV, the horizontal axis
// becomes "column" with no alignment or offset; these names match the defaults in
// read_horizontal_position and read_vertical_position.
void set_axes(ImagePosition& position, std::optional<PositionAxis> horizontal, std::optional<PositionAxis> vertical) {
  position.horizontal = horizontal ? std::move(*horizontal) : default_axis("column");
  position.vertical = vertical ? std::move(*vertical) : default_axis("paragraph");
}

// Stores a flag only when it is set, so the model does not tell an explicit false from a missing
// attribute.
std::optional<bool> true_or_absent(bool value) {
  if (!value) return std::nullopt;
  return true;
}

// The anchor path of a picture: wrap, position and the two cell flags.
void read_picture_anchor(const XmlElement& anchor, const DrawingProperties& properties, Image& image) {
  const bool behind_doc = is_one(anchor, "behindDoc");
  const bool hidden = is_one(anchor, "hidden");
  // These two flags keep an explicit false: a missing attribute leaves the image's field
  // untouched, while "0" stores false.
  if (auto v = attribute_by_name(anchor, "layoutInCell")) image.layout_in_cell = *v == "1";
  if (auto v = attribute_by_name(anchor, "allowOverlap")) image.allow_overlap = *v == "1";
  std::optional<double> relative_height;
  if (auto v = attribute_by_name(anchor, "relativeHeight")) relative_height = vml_decimal(*v);
  const bool use_simple_pos = is_one(anchor, "simplePos");
  const AnchorDistances distances = anchor_distances(anchor);

  const XmlElement* simple_pos = child_exact(anchor.children, "wp:simplePos");
  const bool locked = has_child_exact(anchor.children, "a:graphicFrameLocks");
  // Set before the early return below, so an anchor that yields no position still has its wrap.
  image.wrap = read_wrap(first_wrap_element(anchor.children), behind_doc, &distances);
  auto horizontal = read_horizontal_position(child_exact(anchor.children, "wp:positionH"));
  auto vertical = read_vertical_position(child_exact(anchor.children, "wp:positionV"));
  // Neither behindDoc nor a wp:simplePos child is enough to create a position here, although
  // read_anchor_position accepts either. The behindDoc flag has already been passed to read_wrap
  // above.
  if (!horizontal && !vertical &&
      !(relative_height || use_simple_pos || properties.hidden || hidden || locked)) {
    return;
  }
  ImagePosition position;
  set_axes(position, std::move(horizontal), std::move(vertical));
  position.relative_height = relative_height;
  // The point is kept even when use_simple_pos is false, whereas read_anchor_position stores it
  // only when the flag is set.
  if (simple_pos) position.simple_pos = OptionalPoint{leading(simple_pos, "x"), leading(simple_pos, "y")};
  position.use_simple_pos = true_or_absent(use_simple_pos);
  position.behind_doc = true_or_absent(behind_doc);
  position.locked = true_or_absent(locked);
  position.hidden = true_or_absent(hidden || properties.hidden);
  image.position = std::move(position);
}

// Reads the whole text as an unsigned number: one leading plus is allowed, and an empty rest or
// any digit outside the base gives no value. For base 16, "1F" goes 1, then 1 * 16 + 15 = 31.
std::optional<double> integer_in_base(std::string_view digits, unsigned base) {
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    const int d = hex_digit_value(c);
    if (d < 0 || static_cast<unsigned>(d) >= base) return std::nullopt;
    // Tested before the multiplication, since unsigned arithmetic would wrap silently. In base 16,
    // sixteen F digits just fit, and any further digit is refused here.
    if (value > (UINT64_MAX - static_cast<unsigned>(d)) / base) return std::nullopt;
    value = value * base + static_cast<unsigned>(d);
  }
  // Values above 2^53 may be rounded, as a double cannot hold every larger integer.
  return static_cast<double>(value);
}

}  // namespace

// Each miss, from an absent relationship table to a target with no media entry, returns the
// default ImageSource instead of failing. The caller therefore still produces an image, with its
// relationship id but no data.
ImageSource image_lookup(std::string_view relationship_id, const RelationshipMap* relationships,
                         const MediaTable& media) {
  ImageSource out;
  if (relationship_id.empty() || !relationships) return out;
  const Relationship* r = relationships->find(relationship_id);
  if (!r) return out;
  ImageLookup found = lookup_media_target(r->target, media);
  if (!found.entry) return out;
  out.src = shared_data_url(found.entry);
  out.mime_type = std::move(found.mime_type);
  out.filename = std::move(found.filename);
  return out;
}

// Looks at direct children only and returns the first wrapper, so a second one in the same drawing
// is ignored.
const XmlElement* placement_wrapper(const XmlChildren& drawing) {
  for (const XmlNode& child : drawing) {
    if (!child.is_element()) continue;
    const XmlElement& e = child.as_element();
    if (e.name == "wp:inline" || e.name == "wp:anchor") return &e;
  }
  return nullptr;
}

// A shape counts as a text box only when it holds a wps:txbx; other shapes give null, as does a
// drawing without a wrapper.
const XmlElement* text_box_shape(const XmlChildren& drawing) {
  const XmlElement* wrapper = placement_wrapper(drawing);
  if (!wrapper) return nullptr;
  const XmlElement* shape = descendant_by_exact_path(
      wrapper->children, {"a:graphic", "a:graphicData", "wps:wsp"});
  return shape && has_child_exact(shape->children, "wps:txbx") ? shape : nullptr;
}

bool is_text_box_drawing(const XmlChildren& drawing) { return text_box_shape(drawing) != nullptr; }

std::optional<Image> read_picture_drawing(const XmlChildren& drawing, const RelationshipMap* relationships,
                                          const MediaTable& media) {
  // Text boxes are turned away here, so a drawing is never read both as a picture and as a text
  // box.
  if (drawing.empty() || is_text_box_drawing(drawing)) return std::nullopt;
  const XmlElement* wrapper = placement_wrapper(drawing);
  if (!wrapper) return std::nullopt;
  const XmlChildren& children = wrapper->children;

  const XmlElement* extent = child_exact(children, "wp:extent");
  const std::optional<ImagePadding> effect_extent = read_effect_extent(child_exact(children, "wp:effectExtent"));
  const DrawingProperties properties = read_drawing_properties(child_exact(children, "wp:docPr"));
  const XmlElement* blip_fill = descendant_by_exact_path(
      children, {"a:graphic", "a:graphicData", "pic:pic", "pic:blipFill"});
  const XmlElement* blip = blip_fill ? child_exact(blip_fill->children, "a:blip") : nullptr;
  // Keeps the pair consistent for read_picture: a fill is passed on only together with its a:blip.
  if (!blip) blip_fill = nullptr;
  Image image = image_for_relationship(blip_relationship_id(blip));
  const ImageSource source = image_lookup(image.r_id, relationships, media);
  const std::optional<Transform2D> transform = read_picture_transform(children);

  // A missing or unreadable extent becomes 0 here, while drawing_extent reports no size at all in
  // that case.
  image.size = ImageSize{leading(extent, "cx").value_or(0), leading(extent, "cy").value_or(0)};
  // An inline picture takes its distances from the wrapper itself and has no wrap text or polygon.
  // For an anchor, read_picture_anchor replaces the initial inline wrap.
  if (wrapper->name == "wp:inline") {
    image.wrap = ImageWrap{"inline", std::nullopt, leading(wrapper, "distT"), leading(wrapper, "distB"),
                           leading(wrapper, "distL"), leading(wrapper, "distR"), std::nullopt};
  } else {
    read_picture_anchor(*wrapper, properties, image);
  }
  read_picture(image, PictureSources{children, blip_fill, blip, properties, source, effect_extent, transform,
                                     relationships});
  return image;
}

std::optional<ImagePadding> read_effect_extent(const XmlElement* effect_extent) {
  if (!effect_extent) return std::nullopt;
  const double l = leading(effect_extent, "l").value_or(0);
  const double t = leading(effect_extent, "t").value_or(0);
  const double r = leading(effect_extent, "r").value_or(0);
  const double b = leading(effect_extent, "b").value_or(0);
  // An extent of four zeros is treated like a missing element, so callers need not test for an
  // empty margin.
  if (l == 0 && t == 0 && r == 0 && b == 0) return std::nullopt;
  // The braces fill the fields by position in the order top, bottom, left, right, which differs
  // from the order in which the sides are read above.
  return ImagePadding{t, b, l, r};
}

DrawingProperties read_drawing_properties(const XmlElement* doc_pr) {
  DrawingProperties p;
  if (!doc_pr) return p;
  p.id = non_empty(attribute_by_name(*doc_pr, "id"));
  p.name = non_empty(attribute_by_name(*doc_pr, "name"));
  p.descr = non_empty(attribute_by_name(*doc_pr, "descr"));
  p.title = non_empty(attribute_by_name(*doc_pr, "title"));
  p.decorative = is_one(*doc_pr, "decorative") || has_child_exact(doc_pr->children, "adec:decorative");
  if (const XmlElement* click = child_exact(doc_pr->children, "a:hlinkClick")) {
    p.hyperlink_id = non_empty(attribute_value(*click, "r", "id"));
    p.tooltip = text_of(attribute_by_name(*click, "tooltip"));
    p.target_frame = text_of(attribute_by_name(*click, "tgtFrame"));
    // True unless the attribute is exactly "0"; a missing attribute also gives true. Without an
    // a:hlinkClick the field keeps its default.
    p.history = attribute_by_name(*click, "history") != "0";
  }
  p.hidden = is_one(*doc_pr, "hidden");
  return p;
}

std::string blip_relationship_id(const XmlElement* blip) {
  if (!blip) return {};
  // An embedded image wins over a linked one when the element carries both.
  if (auto id = attribute_value(*blip, "r", "embed")) return std::string(*id);
  if (auto id = attribute_value(*blip, "r", "link")) return std::string(*id);
  return {};
}

std::optional<Transform2D> read_picture_transform(const XmlChildren& wrapper) {
  const XmlElement* xfrm = descendant_by_exact_path(
      wrapper, {"a:graphic", "a:graphicData", "pic:pic", "pic:spPr", "a:xfrm"});
  if (!xfrm) return std::nullopt;
  Transform2D t;
  if (auto rot = attribute_by_name(*xfrm, "rot"); rot && !rot->empty()) {
    // With 60000 units to a degree, a rot of 5400000 becomes 90 degrees.
    if (auto v = parse_leading_number(*rot)) t.rotation = *v / kAngleUnits;
  }
  t.flip_h = true_or_absent(is_one(*xfrm, "flipH"));
  t.flip_v = true_or_absent(is_one(*xfrm, "flipV"));
  // This tests whether a rotation was read, not its value: rot="0" still returns a transform, with
  // rotation 0. Flips, by contrast, count only when true.
  if (!t.rotation && !t.flip_h && !t.flip_v) return std::nullopt;
  return t;
}

// The names accepted here and the chain in read_wrap must stay in step, because read_wrap calls
// any name it does not recognise "square".
bool is_wrap_element(std::string_view name) {
  return name == "wp:wrapNone" || name == "wp:wrapSquare" || name == "wp:wrapTight" || name == "wp:wrapThrough" ||
         name == "wp:wrapTopAndBottom";
}

// The behind_doc flag affects the type only when there is no wrap element or it is wrapNone. A
// null `distances` means that the anchor offers no fallback distances.
ImageWrap read_wrap(const XmlElement* wrap, bool behind_doc, const AnchorDistances* distances) {
  const AnchorDistances none;
  // `none` is a named local so that this reference stays valid for the whole call when no
  // distances are passed.
  const AnchorDistances& anchor = distances ? *distances : none;
  ImageWrap out;
  const std::string_view floating = behind_doc ? "behind" : "inFront";
  if (!wrap) {
    out.type = std::string(floating);
    out.dist_t = anchor.top;
    out.dist_b = anchor.bottom;
    out.dist_l = anchor.left;
    out.dist_r = anchor.right;
    return out;
  }
  const std::string_view local = local_name(wrap->name);
  if (local == "wrapNone") out.type = std::string(floating);
  else if (local == "wrapTight") out.type = "tight";
  else if (local == "wrapThrough") out.type = "through";
  else if (local == "wrapTopAndBottom") out.type = "topAndBottom";
  else out.type = "square";
  out.wrap_text = text_of(attribute_by_name(*wrap, "wrapText"));
  // A distance on the wrap element overrides the anchor's, side by side. If the anchor has
  // distL="100" and distR="100" and the wrap has only distL="50", the result is 50 on the left and
  // 100 on the right.
  auto side = [&](std::string_view name, const std::optional<double>& fallback) {
    const auto own = leading(wrap, name);
    return own ? own : fallback;
  };
  out.dist_t = side("distT", anchor.top);
  out.dist_b = side("distB", anchor.bottom);
  out.dist_l = side("distL", anchor.left);
  out.dist_r = side("distR", anchor.right);
  out.polygon = wrap_polygon(*wrap);
  return out;
}

std::optional<PositionAxis> read_horizontal_position(const XmlElement* position) {
  return read_axis(position, "column");
}

std::optional<PositionAxis> read_vertical_position(const XmlElement* position) {
  return read_axis(position, "paragraph");
}

// Does for a bare anchor element what read_picture_anchor does for the wrap, with the same
// fallback distances.
ImageWrap read_anchor_wrap(const XmlElement& anchor) {
  const AnchorDistances distances = anchor_distances(anchor);
  return read_wrap(first_wrap_element(anchor.children), is_one(anchor, "behindDoc"), &distances);
}

// Close to the position part of read_picture_anchor but with its own rules: the lock comes from
// the anchor's `locked` attribute rather than a child element, and docPr is not consulted.
std::optional<ImagePosition> read_anchor_position(const XmlElement& anchor) {
  auto is_true = [&](std::string_view name) {
    const auto v = attribute_by_name(anchor, name);
    return v == "1" || v == "true";
  };
  const XmlElement* horizontal_element = child_exact(anchor.children, "wp:positionH");
  const XmlElement* vertical_element = child_exact(anchor.children, "wp:positionV");
  const XmlElement* simple_pos = child_exact(anchor.children, "wp:simplePos");
  const bool use_simple_pos = is_one(anchor, "simplePos");
  const bool behind_doc = is_one(anchor, "behindDoc");
  const std::optional<double> relative_height = leading(&anchor, "relativeHeight");
  const bool has_hidden = attribute_by_name(anchor, "hidden").has_value();
  const bool has_locked = attribute_by_name(anchor, "locked").has_value();
  // For hidden and locked, being present is enough. An anchor with just hidden="0" returns a
  // position with default axes, in which the hidden flag is then left absent.
  if (!horizontal_element && !vertical_element && !has_hidden && !simple_pos && !use_simple_pos &&
      !relative_height && !behind_doc && !has_locked) {
    return std::nullopt;
  }
  ImagePosition position;
  set_axes(position, read_horizontal_position(horizontal_element), read_vertical_position(vertical_element));
  position.relative_height = relative_height;
  position.use_simple_pos = true_or_absent(use_simple_pos);
  if (use_simple_pos && simple_pos) {
    position.simple_pos = OptionalPoint{leading(simple_pos, "x"), leading(simple_pos, "y")};
  }
  position.behind_doc = true_or_absent(behind_doc);
  position.hidden = true_or_absent(is_true("hidden"));
  position.locked = true_or_absent(is_true("locked"));
  return position;
}

// The wrap starts as inline, so the image has a valid type before any wrapper has been read.
Image image_for_relationship(std::string_view relationship_id) {
  Image image;
  image.type = "image";
  image.r_id = std::string(relationship_id);
  image.wrap.type = "inline";
  return image;
}

// Gives both sizes or nothing. A missing wrapper or extent passes through as null, which `leading`
// turns into no value.
std::optional<std::pair<double, double>> drawing_extent(const XmlChildren& drawing) {
  const XmlElement* wrapper = placement_wrapper(drawing);
  const XmlElement* extent = wrapper ? child_exact(wrapper->children, "wp:extent") : nullptr;
  const auto cx = leading(extent, "cx");
  const auto cy = leading(extent, "cy");
  if (!cx || !cy) return std::nullopt;
  return std::pair{*cx, *cy};
}

// Accepts prefixed integers as well as decimals: "0x1F" gives 31, "0b101" gives 5 and "0o17" gives
// 15. A bare "0x" gives no value, because no digits are left. Text without such a prefix, "017"
// included, goes to vml_decimal.
std::optional<double> chart_relative_height(std::string_view text) {
  const std::string_view t = trim_white_space(text);
  if (t.empty()) return std::nullopt;
  if (t.size() >= 2 && t[0] == '0') {
    const char p = t[1];
    if (p == 'x' || p == 'X') return integer_in_base(t.substr(2), 16);
    if (p == 'b' || p == 'B') return integer_in_base(t.substr(2), 2);
    if (p == 'o' || p == 'O') return integer_in_base(t.substr(2), 8);
  }
  return vml_decimal(t);
}

void apply_chart_placement(Chart& chart, const XmlChildren& drawing) {
  const XmlElement* wrapper = placement_wrapper(drawing);
  if (!wrapper) return;
  bool hidden = false;
  if (const XmlElement* doc_pr = child_exact(wrapper->children, "wp:docPr")) {
    chart.description = text_of(attribute_by_name(*doc_pr, "descr"));
    // Assigned only when true, so a value already in the chart is not cleared.
    if (is_one(*doc_pr, "decorative")) chart.decorative = true;
    hidden = is_one(*doc_pr, "hidden");
  }
  if (wrapper->name == "wp:inline") {
    // An inline chart stops here: its position and relative height stay as they were, and the
    // hidden flag read above is not stored.
    chart.wrap = ImageWrap{"inline", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    return;
  }
  const bool behind_doc = is_one(*wrapper, "behindDoc");
  // No anchor distances are passed, so a chart has only those written on the wrap element itself,
  // unlike a picture.
  chart.wrap = read_wrap(first_wrap_element(wrapper->children), behind_doc, nullptr);
  std::optional<double> relative_height;
  if (auto v = attribute_by_name(*wrapper, "relativeHeight")) relative_height = chart_relative_height(*v);
  chart.relative_height = relative_height;
  // An anchored chart always gets a position, even when the anchor gives neither axis; set_axes
  // then supplies both defaults.
  ImagePosition position;
  set_axes(position, read_horizontal_position(child_exact(wrapper->children, "wp:positionH")),
           read_vertical_position(child_exact(wrapper->children, "wp:positionV")));
  position.relative_height = relative_height;
  position.behind_doc = true_or_absent(behind_doc);
  position.hidden = true_or_absent(hidden);
  chart.position = std::move(position);
}

}  // namespace qmd::docx
