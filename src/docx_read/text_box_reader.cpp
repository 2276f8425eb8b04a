#include "docx_read/text_box_reader.hpp"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_model/story_content_json.hpp"
#include "docx_read/drawing_fill.hpp"
#include "docx_read/drawing_outline.hpp"
#include "docx_read/drawing_placement.hpp"
#include "docx_read/drawing_properties.hpp"
#include "docx_read/graphic_reader.hpp"
#include "docx_read/shape_reader.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

bool is_set(const ShapeTextBodyProperties& p) {
  const RelativeRect& m = p.margins;
  return p.vertical || p.rotation || p.upright || p.anchor || p.anchor_center || p.columns || p.column_spacing ||
         p.wrap || p.horizontal_overflow || p.vertical_overflow || m.left || m.top || m.right || m.bottom ||
         p.auto_fit || p.font_scale || p.line_spacing_reduction || p.from_word_art || p.preset_text_warp;
}

// The shape of a text box that the graphic reader does not give: its frame, fill and outline.
Shape plain_text_box(const XmlElement& wrapper, const XmlElement& shape) {
  Shape out;
  out.type = "shape";
  out.shape_type = "textBox";
  DrawingProperties properties = read_drawing_properties(child_exact(wrapper.children, "wp:docPr"));
  out.id = std::move(properties.id);
  out.name = std::move(properties.name);
  // A side missing, unreadable or past the drawings' magnitude is 0.
  const XmlElement* extent = child_exact(wrapper.children, "wp:extent");
  out.size = extent ? ImageSize{usable_number(*extent, "cx").value_or(0), usable_number(*extent, "cy").value_or(0)}
                    : ImageSize{0, 0};
  if (wrapper.name == "wp:anchor") {
    out.position = read_anchor_position(wrapper);
    out.wrap = read_anchor_wrap(wrapper);
  }
  const XmlElement* sp_pr = child_exact(shape.children, "wps:spPr");
  out.fill = read_shape_fill(sp_pr);
  out.outline = read_outline(sp_pr);
  return out;
}

// The blocks of the text box's w:txbxContent, each as its JSON value.
[[gnu::noinline]] Result<std::vector<json::Value>, PackageError> read_text_box_content(const StoryReadContext& ctx,
                                                                                     const XmlElement& drawing,
                                                                                     uint64_t depth) {
  std::vector<json::Value> values;
  const XmlElement* shape = find_element_by_name(drawing, "wps:wsp");
  const XmlElement* txbx = shape ? child_exact(shape->children, "wps:txbx") : nullptr;
  const XmlElement* content = txbx ? child_exact(txbx->children, "w:txbxContent") : nullptr;
  if (!content) return values;
  const uint64_t inner = depth == UINT64_MAX ? depth : depth + 1;
  const std::string_view part = ctx.inline_context.part_name;
  QMD_TRY(ctx.inline_context.budget->check_nesting_depth(inner, part));
  if (ctx.text_box_depth >= kTextBoxNestingCeiling) return make_err(limit_error(limit_name::kNestingDepth, part));
  StoryReadContext inside = ctx;
  ++inside.text_box_depth;
  QMD_TRY_ASSIGN(BlockList blocks, read_block_content(inside, *content, inner, false));
  values.reserve(blocks.size());
  for (const BlockContent& block : blocks) values.push_back(json::to_json_value(block));
  return values;
}

// The runs of a paragraph that receive its text boxes: for `holder`, the run its w:r became,
// else (a field took it in) the item at its ordinal when that is a run, or the last run when the
// ordinal lies past the items; none otherwise. A run of a tracked change that a field took in has
// no place. The last run is looked for once, however many boxes fall back to it: the pass adds
// no item to the paragraph.
class Receivers {
 public:
  explicit Receivers(Paragraph& paragraph) : paragraph_(paragraph) {}

  Run* of(const DrawingRun& holder) {
    const size_t n = paragraph_.content.size();
    if (holder.inner) {
      auto* change = holder.item && *holder.item < n ? std::get_if<TrackedInline>(&paragraph_.content[*holder.item])
                                                     : nullptr;
      if (!change || *holder.inner >= change->content.size()) return nullptr;
      return std::get_if<Run>(&change->content[*holder.inner]);
    }
    if (holder.item && *holder.item < n) return run_at(*holder.item);
    if (holder.ordinal < n) return run_at(holder.ordinal);
    if (!last_run_) {
      last_run_.emplace();
      for (size_t i = n; i-- > 0;) {
        if (run_at(i)) {
          *last_run_ = i;
          break;
        }
      }
    }
    return *last_run_ ? run_at(**last_run_) : nullptr;
  }

 private:
  Run* run_at(size_t i) {
    auto* node = std::get_if<InlineNode>(&paragraph_.content[i]);
    return node ? std::get_if<Run>(node) : nullptr;
  }

  Paragraph& paragraph_;
  std::optional<std::optional<size_t>> last_run_;  // outer: looked for yet
};

// The box's shape holding `content`. Apart from read_shape_body, whose frame is on the path of
// every text box nested in another: the records built here never sit on it.
[[gnu::noinline]] ShapeItem text_box_item(const XmlElement& drawing, const XmlElement& shape_element,
                                          std::vector<json::Value> content) {
  std::optional<ShapeTextBodyProperties> properties;
  if (const XmlElement* body = child_exact(shape_element.children, "wps:bodyPr")) {
    properties = read_text_box_body_properties(*body);
  }
  std::optional<Shape> shape = read_graphic(drawing.children);
  if (!shape) shape = plain_text_box(*placement_wrapper(drawing.children), shape_element);
  ShapeTextBody text = properties ? text_body_from(*properties) : ShapeTextBody{};
  text.content = std::move(content);
  shape->text_body = std::move(text);
  if (!shape->text_body_properties && properties) shape->text_body_properties = std::move(*properties);
  return ShapeItem(std::move(*shape));
}

}  // namespace

std::optional<ShapeTextBodyProperties> read_text_box_body_properties(const XmlElement& body) {
  ShapeTextBodyProperties p = read_body_properties(body, BodyFlags::exactly_one);
  if (p.rotation && !(std::fabs(*p.rotation) <= kDrawingMaxMagnitude)) p.rotation.reset();
  if (!is_set(p)) return std::nullopt;
  return p;
}

namespace {

Status<PackageError> read_box(const StoryReadContext& ctx, Receivers& receivers, const XmlElement& drawing,
                              const DrawingRun& holder, uint64_t depth) {
  const XmlElement* shape_element = text_box_shape(drawing.children);
  if (!shape_element) return Ok{};
  QMD_TRY_ASSIGN(std::vector<json::Value> content, read_text_box_content(ctx, drawing, depth));
  ShapeItem item = text_box_item(drawing, *shape_element, std::move(content));
  if (Run* run = receivers.of(holder)) run->content.push_back(std::move(item));
  return Ok{};
}

}  // namespace

Status<PackageError> read_shape_body(const StoryReadContext& ctx, Paragraph& paragraph, const XmlElement& drawing,
                                     const DrawingRun& holder, uint64_t depth) {
  Receivers receivers(paragraph);
  return read_box(ctx, receivers, drawing, holder, depth);
}

Status<PackageError> read_text_boxes(const StoryReadContext& ctx, Paragraph& paragraph, const DrawingRuns& runs,
                                     uint64_t depth) {
  if (paragraph.content.empty()) return Ok{};
  Receivers receivers(paragraph);
  for (const DrawingRun& holder : runs) {
    for (const XmlNode& n : holder.run->children) {
      if (!n.is_element()) continue;
      const XmlElement& child = n.as_element();
      const std::string_view local = local_name(child.name);
      if (local == "drawing") {
        QMD_TRY(read_box(ctx, receivers, child, holder, depth));
        continue;
      }
      if (local != "AlternateContent") continue;
      const XmlElement* branch = child_by_local_name(child.children, "Choice");
      if (!branch) branch = child_by_local_name(child.children, "Fallback");
      if (!branch) continue;
      for (const XmlNode& b : branch->children) {
        if (b.is_element() && local_name(b.as_element().name) == "drawing")
          QMD_TRY(read_box(ctx, receivers, b.as_element(), holder, depth));
      }
    }
  }
  return Ok{};
}

}  // namespace qmd::docx
