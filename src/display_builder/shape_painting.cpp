/*
 * Appends display primitives for shapes, shape groups, text boxes and anchored drawings. A shape
 * adds its own outline and fill, then its text paragraphs, then its children, each of which comes
 * back through the same shape painter with a box in page coordinates. A text box adds its frame
 * and then its paragraphs. Both stack paragraphs through one replaceable painter, both stop when
 * the nesting guard refuses, and both stamp content controls last, over the primitives they added.
 * An anchored drawing is first given a position on the page and then painted as an ordinary shape.
 */
#include "display_builder/shape_painting.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "display_builder/block_stamps.hpp"
#include "display_builder/body_paragraphs.hpp"
#include "display_builder/border_lines.hpp"
#include "display_builder/painter_depth.hpp"
#include "display_builder/sdt_stamping.hpp"
#include "display_builder/shape_paints.hpp"
#include "display_list/rounded_number.hpp"
#include "pagination/anchored_placement.hpp"

namespace qmd::display_builder {

// Hands out a reference to one painter shared by the whole process, so assigning to it redirects
// the paragraphs of shapes and text boxes painted afterwards. Until then it is the ordinary
// paragraph painter.
ParagraphPainter& body_paragraph_painter() {
  static ParagraphPainter painter = &paint_paragraph_fragment;
  return painter;
}

namespace {

using display::rounded_display_number;

// Where an inner box's content starts and how wide it runs; its paragraphs stack down from `y`.
struct ContentBox {
  double x = 0;
  double y = 0;
  double width = 0;
};

// Each paragraph that has a measure, stacked from the box's top; one without a measure is skipped.
void paint_stacked_paragraphs(std::vector<display::Primitive>& primitives, const ContentBox& box,
                              std::span<const build_input::ParagraphBlockIn> paragraphs,
                              std::span<const build_input::ParagraphExtentIn> measures,
                              const PagePaintContext& context) {
  // Paragraphs and measures pair up by index, so surplus measures are ignored too.
  const size_t count = std::min(paragraphs.size(), measures.size());
  double cursor = 0;
  for (size_t i = 0; i < count; ++i) {
    const build_input::ParagraphBlockIn& paragraph = paragraphs[i];
    const build_input::ParagraphExtentIn& measure = measures[i];
    // With the box at 100 and heights of 20 and 30, the paragraphs start at 100 and 120, and a
    // third would start at 150.
    const double y = box.y + cursor;
    build_input::ParagraphFragmentIn fragment;
    fragment.box = build_input::FragmentBoxIn{paragraph.id, box.x, y, box.width, measure.total_height};
    fragment.from_line = 0;
    fragment.to_line = measure.lines.size();
    fragment.pm_start = paragraph.pm_start;
    fragment.pm_end = paragraph.pm_end;
    body_paragraph_painter()(primitives, fragment, paragraph, measure, context, nullptr, box.x, y, nullptr, true);
    cursor += measure.total_height;
  }
}

// Null stands for an absent value, a value that is not an object, or a missing key. A found member
// is a pointer into the caller's value and must not outlive it.
const json::Value* member_of(const std::optional<json::Value>& value, std::string_view key) {
  if (!value || !value->is_object()) return nullptr;
  return value->as_object().find(key);
}

// The scene's group is named by the string at /root/id; anything else names none.
std::optional<std::string> scene_group_id(const std::optional<json::Value>& scene) {
  const json::Value* root = member_of(scene, "root");
  if (!root || !root->is_object()) return std::nullopt;
  const json::Value* id = root->as_object().find("id");
  if (!id || !id->is_string()) return std::nullopt;
  return id->as_string();
}

// Collects what the primitive says beyond its geometry: document range, identity, accessibility
// texts, stacking order and paints. Optional parts are written only when the block has them, apart
// from the stacking order and the effects, which are assigned as they stand.
display::PrimitiveMetadata shape_metadata(const build_input::ShapeFragmentIn& fragment,
                                          const build_input::ShapeBlockIn& block) {
  display::PrimitiveMetadata metadata;
  const build_input::DocRangeIn& placed = fragment.range;
  const build_input::DocRangeIn& own = block.range;
  // The placed fragment wins over the block, and within each the doc position wins over the pm
  // one. A fragment with only a pm start of 5 therefore gives 5 even if the block has a doc start
  // of 3.
  metadata.docStart = placed.doc_start ? placed.doc_start
                      : placed.pm_start ? placed.pm_start
                      : own.doc_start   ? own.doc_start
                                        : own.pm_start;
  // The end is chosen separately from the start, so the two may come from different sources.
  metadata.docEnd = placed.doc_end ? placed.doc_end
                    : placed.pm_end ? placed.pm_end
                    : own.doc_end   ? own.doc_end
                                    : own.pm_end;
  set_block_identity(metadata, fragment.box.block_id);
  set_sdt_groups(metadata, block.sdt_groups);
  if (block.title) metadata.ariaLabel = *block.title;
  if (block.description) metadata.ariaDescription = *block.description;
  // Hiding is only a mark on the metadata; the shape is appended all the same.
  if (block.hidden == true) metadata.hiddenObject = true;
  metadata.logicalOrder = block.relative_height;
  if (std::optional<std::string> group = scene_group_id(block.scene)) metadata.groupId = std::move(*group);
  // This paint is separate from the plain colour that append_shape_primitive puts on the shape
  // itself, so a change to how fills are read has to consider both places.
  if (auto paint = shape_fill_paint(block.fill ? &*block.fill : nullptr)) metadata.fillPaint = std::move(*paint);
  if (auto paint = shape_stroke_paint(block.stroke ? &*block.stroke : nullptr)) {
    metadata.strokePaint = std::move(*paint);
  }
  metadata.effects = block.effects;
  if (block.effect_extent) metadata.effectExtent = *block.effect_extent;
  if (block.scene) metadata.drawingScene = *block.scene;
  if (block.text_body_properties) metadata.textBodyProperties = *block.text_body_properties;
  return metadata;
}

// Path coordinates are fractions of the box: 0 its left or top edge, 1 its right or bottom edge.
struct BoxMapping {
  // These are the unrounded box values; rounding happens once, on each finished coordinate.
  double x, y, w, h;
  // With x 100 and w 200, a fraction of 0.25 lands at 150. Fractions outside 0 to 1 are not
  // clamped: 1.5 lands at 400, beyond the right edge.
  display::DisplayNumber across(const display::DisplayNumber& v) const {
    return rounded_display_number(v.to_double() * w + x);
  }
  display::DisplayNumber down(const display::DisplayNumber& v) const {
    return rounded_display_number(v.to_double() * h + y);
  }
  // std::visit picks one of these overloads by the command's kind, so a new kind of path command
  // needs its own overload before this compiles.
  display::ShapePathCommand operator()(const display::ShapeMove& c) const {
    return display::ShapeMove{across(c.x), down(c.y)};
  }
  display::ShapePathCommand operator()(const display::ShapeLine& c) const {
    return display::ShapeLine{across(c.x), down(c.y)};
  }
  display::ShapePathCommand operator()(const display::ShapeQuad& c) const {
    // Control points go through the same mapping as end points, which keeps the curve's form when
    // the box is stretched.
    return display::ShapeQuad{across(c.cpx), down(c.cpy), across(c.x), down(c.y)};
  }
  display::ShapePathCommand operator()(const display::ShapeCubic& c) const {
    return display::ShapeCubic{across(c.cp1x), down(c.cp1y), across(c.cp2x), down(c.cp2y), across(c.x), down(c.y)};
  }
  // Closing a path has no coordinates to map.
  display::ShapePathCommand operator()(const display::ShapeClose&) const { return display::ShapeClose{}; }
};

// Reduces the stroke to colour, width and dash. No stroke record, or a width of zero or less,
// means no outline at all.
std::optional<display::ShapeStrokePrimitive> plain_stroke(const build_input::ShapeStrokeIn* stroke) {
  if (!stroke) return std::nullopt;
  if (stroke->width && *stroke->width <= 0) return std::nullopt;
  display::ShapeStrokePrimitive out;
  out.color = stroke->color.value_or("#000000");
  // An absent width is not the same as zero: it draws an outline 1 wide.
  out.width = rounded_display_number(stroke->width.value_or(1));
  // Solid is expressed by leaving the dash unset, so a reader of the primitive need not test for
  // the word.
  if (stroke->dash && !stroke->dash->empty() && *stroke->dash != "solid") out.dash = *stroke->dash;
  return out;
}

std::optional<display::ShapeTransformPrimitive> plain_transform(
    const std::optional<build_input::ShapeTransformIn>& in) {
  if (!in) return std::nullopt;
  display::ShapeTransformPrimitive out;
  // NaN is not 0, so it is taken (and stored as 0).
  if (in->rotation && !(*in->rotation == 0)) out.rotation = rounded_display_number(*in->rotation);
  out.flipH = in->flip_h.value_or(false);
  out.flipV = in->flip_v.value_or(false);
  // A rotation of 0 with neither flip changes nothing, so the shape gets no transform record.
  if (!out.rotation.has_value() && !out.flipH && !out.flipV) return std::nullopt;
  return out;
}

// Kept out of the recursive painter so that each nested call's frame stays small.
[[gnu::noinline]] void append_shape_primitive(std::vector<display::Primitive>& primitives,
                                              const build_input::ShapeFragmentIn& fragment,
                                              const build_input::ShapeBlockIn& block) {
  const build_input::FragmentBoxIn& b = fragment.box;
  display::ShapePrimitive shape;
  shape.x = rounded_display_number(b.x);
  shape.y = rounded_display_number(b.y);
  shape.w = rounded_display_number(b.width);
  shape.h = rounded_display_number(b.height);
  // The mapping takes the raw box and not the rounded one stored above, so a path point is rounded
  // once and does not inherit the box's rounding error.
  const BoxMapping mapping{b.x, b.y, b.width, b.height};
  shape.geometryPath.reserve(block.geometry_path.size());
  for (const display::ShapePathCommand& command : block.geometry_path) {
    // The cast hands std::visit the variant type itself, since a command is a type of its own
    // around it.
    shape.geometryPath.push_back(std::visit(mapping, static_cast<const display::ShapePathCommand::variant&>(command)));
  }
  // A missing fill or the type "none" leaves the shape unfilled; any other type without a colour
  // falls back to white.
  if (block.fill && block.fill->type != "none") shape.fill = block.fill->color.value_or("#ffffff");
  if (auto stroke = plain_stroke(block.stroke ? &*block.stroke : nullptr)) shape.stroke = std::move(*stroke);
  if (auto transform = plain_transform(block.transform)) shape.transform = std::move(*transform);
  // An explicit flag wins, even when it is false. Without one, the shape counts as decorative only
  // if it has no title, no description and no text of its own; its children are not consulted.
  shape.decorative = block.decorative.value_or(!block.title && !block.description && block.inner_text.empty());

  display::Primitive primitive;
  primitive.kind = display::OutOfLine<display::ShapePrimitive>(std::move(shape));
  primitive.metadata = display::HeldMetadata(shape_metadata(fragment, block));
  primitives.push_back(std::move(primitive));
}

// A number of the text body's properties; any other value counts 0.
double body_number(const json::Value* object, std::string_view key) {
  if (!object || !object->is_object()) return 0;
  const json::Value* v = object->as_object().find(key);
  return v && v->is_number() ? v->to_double() : 0;
}

// The text body sits inside the box's insets, anchored at its top, middle or bottom; it is neither
// scaled nor clipped to the shape.
[[gnu::noinline]] void paint_text_body(std::vector<display::Primitive>& primitives, const build_input::FragmentBoxIn& b,
                                       const build_input::ShapeBlockIn& block, const PagePaintContext& context) {
  // The text height has to be known before the first paragraph is placed, because middle and
  // bottom anchoring depend on the space left over.
  double text_height = 0;
  for (const build_input::ParagraphExtentIn& measure : block.inner_measures) text_height += measure.total_height;
  const json::Value* margins = member_of(block.text_body_properties, "margins");
  const double left = body_number(margins, "left"), right = body_number(margins, "right");
  const double top = body_number(margins, "top"), bottom = body_number(margins, "bottom");
  const json::Value* anchor = member_of(block.text_body_properties, "anchor");
  // Only the exact words "middle" and "bottom" move the text; an absent anchor or any other value
  // leaves it at the top.
  const std::string_view anchored = anchor && anchor->is_string() ? std::string_view(anchor->as_string()) : "";
  // A box 100 high with insets of 10 above and below and 40 of text leaves 40: middle shifts the
  // text by 20, bottom by 40. With 120 of text the room is -40, and the floors below turn that
  // into no shift, so the text starts at the top inset and runs over downwards.
  const double room = std::max(b.height - top - bottom, 0.0) - text_height;
  double offset = 0;
  if (anchored == "middle") offset = std::max(room * 0.5, 0.0);
  if (anchored == "bottom") offset = std::max(room, 0.0);
  // Insets wider than the box give a content width of 0, never a negative one.
  const ContentBox box{b.x + left, b.y + top + offset, std::max(b.width - left - right, 0.0)};
  paint_stacked_paragraphs(primitives, box, block.inner_text, block.inner_measures, context);
}

// A member's box is its offset inside the group's, at its own size, unscaled.
[[gnu::noinline]] void paint_group_member(std::vector<display::Primitive>& primitives,
                                          const build_input::FragmentBoxIn& group,
                                          const build_input::ShapeBlockIn& child, const PagePaintContext& context) {
  build_input::ShapeFragmentIn fragment;
  // A child at x 20 in a group at x 100 is painted at 120. Because this box is already in page
  // coordinates, offsets add up correctly through nested groups. A missing offset counts as 0.
  fragment.box = build_input::FragmentBoxIn{child.id, group.x + child.x.value_or(0), group.y + child.y.value_or(0),
                                            child.width, child.height};
  const build_input::DocRangeIn& own = child.range;
  // The child's own range is used, not the group's, so the primitive points at the member's place
  // in the document.
  fragment.range.doc_start = own.doc_start ? own.doc_start : own.pm_start;
  fragment.range.doc_end = own.doc_end ? own.doc_end : own.pm_end;
  fragment.range.pm_start = own.pm_start;
  fragment.range.pm_end = own.pm_end;
  // This closes the recursion: the child passes the same depth guard and may have text and
  // children of its own.
  paint_shape(primitives, fragment, child, context);
}

// Bundles what the four edges share. It holds references, so the list, the block and the colour
// string must outlive it.
struct OutlineContext {
  std::vector<display::Primitive>& primitives;
  const build_input::TextBoxBlockIn& block;
  double width;
  const std::string& color;
};

// One side of a text box's outline: a border line of the box's style along the outline's middle.
void paint_text_box_outline_edge(const OutlineContext& outline, double x1, double y1, double x2, double y2) {
  display::Primitive primitive;
  // No metadata is written here, unlike for the fill rectangle, and apply_sdt_groups passes over
  // lines as well.
  primitive.kind = display::OutOfLine<display::LinePrimitive>(border_line(
      x1, y1, x2, y2, outline.width, outline.color, outline.block.outline_style, display::BorderOwner::textBox));
  outline.primitives.push_back(std::move(primitive));
}

// Appends the fill first and the outline after it, so the edges follow the rectangle in the list.
// Either can be absent without affecting the other.
[[gnu::noinline]] void paint_text_box_frame(std::vector<display::Primitive>& primitives,
                                            const build_input::TextBoxFragmentIn& fragment,
                                            const build_input::TextBoxBlockIn& block) {
  const build_input::FragmentBoxIn& b = fragment.box;
  // Only this rectangle carries the box's document range and block identity, so a box without a
  // fill colour adds no frame primitive that has them.
  if (block.fill_color) {
    display::PrimitiveMetadata metadata;
    metadata.docStart = fragment.pm_start;
    metadata.docEnd = fragment.pm_end;
    set_block_identity(metadata, b.block_id);
    display::RectPrimitive rect;
    rect.x = rounded_display_number(b.x);
    rect.y = rounded_display_number(b.y);
    rect.w = rounded_display_number(b.width);
    rect.h = rounded_display_number(b.height);
    rect.fill = *block.fill_color;
    display::Primitive primitive;
    primitive.kind = display::OutOfLine<display::RectPrimitive>(std::move(rect));
    primitive.metadata = display::HeldMetadata(std::move(metadata));
    primitives.push_back(std::move(primitive));
  }
  if (block.outline_width && *block.outline_width > 0) {
    const double width = *block.outline_width;
    // This needs a named local, because the outline context keeps a reference to it.
    const std::string color = block.outline_color.value_or("#000000");
    const OutlineContext outline{primitives, block, width, color};
    // Moving each line in by half its width keeps the stroke inside the box: an outline 4 wide on
    // a box from 0 to 200 runs along 2 and 198 and covers 0 to 4 and 196 to 200.
    const double half = width * 0.5;
    const double left = b.x + half, top = b.y + half;
    const double right = b.x + b.width - half, bottom = b.y + b.height - half;
    paint_text_box_outline_edge(outline, left, top, right, top);
    paint_text_box_outline_edge(outline, right, top, right, bottom);
    paint_text_box_outline_edge(outline, left, bottom, right, bottom);
    paint_text_box_outline_edge(outline, left, top, left, bottom);
  }
}

}  // namespace

void paint_shape(std::vector<display::Primitive>& primitives, const build_input::ShapeFragmentIn& fragment,
                 const build_input::ShapeBlockIn& block, const PagePaintContext& context) {
  // The guard has to remain a local of this function so that it lives through the text and the
  // children painted below. When it refuses, the shape and everything inside it are left out.
  const PainterDepth depth;
  if (!depth.allowed()) return;
  // Taken before anything is appended, so the stamping at the end covers the shape, its text and
  // its children.
  const size_t first = primitives.size();
  append_shape_primitive(primitives, fragment, block);
  if (!block.inner_text.empty()) paint_text_body(primitives, fragment.box, block, context);
  // Children come after the group's own shape and text, in the order the block lists them.
  for (const build_input::ShapeBlockIn& child : block.children) {
    paint_group_member(primitives, fragment.box, child, context);
  }
  // Must come last. Nested calls have by now stamped their children with their own controls, and
  // this call fills in only primitives that have none; stamping the outer groups first would keep
  // the inner ones from being recorded.
  apply_sdt_groups(primitives, first, block.sdt_groups);
}

// The paragraph measures arrive as an argument here, whereas a shape block carries its own. The
// nesting guard is the same one that shapes use.
void paint_text_box(std::vector<display::Primitive>& primitives, const build_input::TextBoxFragmentIn& fragment,
                    const build_input::TextBoxBlockIn& block,
                    std::span<const build_input::ParagraphExtentIn> inner_measures, const PagePaintContext& context) {
  const PainterDepth depth;
  if (!depth.allowed()) return;
  // Marks where this box's primitives begin, for the stamping at the end.
  const size_t first = primitives.size();
  paint_text_box_frame(primitives, fragment, block);
  const build_input::FragmentBoxIn& b = fragment.box;
  // The outline pushes the content in from the top and left only; its right edge stays.
  const double offset = block.outline_width.value_or(0);
  // The defaults apply only when the whole margins record is absent, not side by side.
  const build_input::TextBoxMarginsIn margins =
      block.margins.value_or(build_input::TextBoxMarginsIn{.top = 4, .bottom = 0, .left = 7, .right = 7});
  // With the default margins and an outline 2 wide, a box at (100, 50) starts its text at x 109
  // and y 56.
  const ContentBox box{b.x + offset + margins.left, b.y + offset + margins.top,
                       std::max(b.width - margins.left - margins.right, 0.0)};
  paint_stacked_paragraphs(primitives, box, block.content, inner_measures, context);
  apply_sdt_groups(primitives, first, block.sdt_groups);
}

// Finds where an anchored drawing belongs on the page and paints it there as a shape. The width
// and height come from the caller and are used both for resolving the position and for the final
// box.
void place_anchored_drawing(std::vector<display::Primitive>& primitives, const build_input::ShapeBlockIn& block,
                            const PagePaintContext& context, const build_input::PageIn& page, double width,
                            double height, double current_y) {
  pagination::AnchorFrame frame;
  frame.page_width = page.size.w;
  frame.page_height = page.size.h;
  frame.left_margin = page.margins.left;
  frame.right_margin = page.margins.right;
  frame.top_margin = page.margins.top;
  frame.bottom_margin = page.margins.bottom;
  // The text area is treated as one column between the side margins: a page 816 wide with margins
  // of 96 has a column starting at 96 and 624 wide.
  frame.column_x = page.margins.left;
  frame.cursor_y = current_y;
  frame.column_width = page.size.w - page.margins.left - page.margins.right;
  frame.available_height = 0;
  // Page numbers count from the context, not from the page record; page 1 is odd.
  frame.odd_page = context.page_number % 2 == 1;
  // A block without a position passes an empty one on, so the resolver still decides where the
  // drawing goes.
  std::optional<layout::ImageRunPosition> position;
  if (block.position) position = *block.position;
  const pagination::AnchorPoint at = pagination::resolve_anchor_frame(position, frame, width, height);

  build_input::ShapeFragmentIn fragment;
  // The resolved point is the box's top left corner in page coordinates, which is what the shape
  // painter and its children build on.
  fragment.box = build_input::FragmentBoxIn{block.id, at.x, at.y, width, height};
  // Copying the block's range gives the fragment the same positions, so the metadata is the same
  // whichever of the two it is read from.
  fragment.range = block.range;
  fragment.is_anchored = block.position.has_value();
  paint_shape(primitives, fragment, block, context);
}

}  // namespace qmd::display_builder
