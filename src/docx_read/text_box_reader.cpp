#include "docx_read/text_box_reader.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "docx_model/story_content_json.hpp"
#include "docx_read/drawing_fill.hpp"
#include "docx_read/drawing_outline.hpp"
#include "docx_read/drawing_placement.hpp"
#include "docx_read/drawing_properties.hpp"
#include "docx_read/field_reader.hpp"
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

// The box's shape holding `content`. Apart from read_text_boxes, whose frame is on the path of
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

// Where the marks of a paragraph's text boxes stand, every copy of a run included: the runs of
// the paragraph's items, of its tracked changes, hyperlinks (runs and structured children),
// content controls, simple fields and complex fields (flat runs, structured content and trees).
// Walked with a list of its own, not by recursion: fields nest in one another within a container.
class MarkSites {
 public:
  MarkSites(Paragraph& paragraph, size_t boxes) : counts_(boxes, 0) {
    for (ParagraphContentItem& item : paragraph.content) {
      if (auto* node = std::get_if<InlineNode>(&item)) pending_.push_back(node);
      else if (auto* change = std::get_if<TrackedInline>(&item)) nodes(change->content);
    }
    while (!pending_.empty()) {
      const Pending next = pending_.back();
      pending_.pop_back();
      if (auto* const* tree = std::get_if<StructuredFieldTree*>(&next)) this->tree(**tree);
      else node(*std::get<InlineNode*>(next));
    }
  }

  struct Site {
    RunContent* item;
    uint32_t box;
  };
  const std::vector<Site>& sites() const { return sites_; }
  // How many marks each box has.
  const std::vector<uint64_t>& counts() const { return counts_; }

 private:
  using Pending = std::variant<InlineNode*, StructuredFieldTree*>;

  void nodes(std::vector<InlineNode>& list) {
    for (InlineNode& n : list) pending_.push_back(&n);
  }
  void content(std::optional<StructuredFieldContent>& c) {
    if (c && c->inline_nodes) nodes(*c->inline_nodes);
  }
  void runs(std::vector<Run>& list) {
    for (Run& r : list) run(r);
  }
  void tree(StructuredFieldTree& t) {
    content(t.code);
    content(t.result);
    if (t.children)
      for (StructuredFieldTree& child : *t.children) pending_.push_back(&child);
  }
  void node(InlineNode& n) {
    if (auto* r = std::get_if<Run>(&n)) {
      run(*r);
    } else if (auto* link = std::get_if<Boxed<Hyperlink>>(&n)) {
      nodes((*link)->children);
      if ((*link)->structured_children) nodes(*(*link)->structured_children);
    } else if (auto* simple = std::get_if<Boxed<SimpleField>>(&n)) {
      runs((*simple)->content);
      content((*simple)->structured_result);
      if ((*simple)->field_tree) pending_.push_back(&*(*simple)->field_tree);
    } else if (auto* complex = std::get_if<Boxed<ComplexField>>(&n)) {
      runs((*complex)->field_code);
      runs((*complex)->field_result);
      content((*complex)->structured_code);
      content((*complex)->structured_result);
      if ((*complex)->field_tree) pending_.push_back(&*(*complex)->field_tree);
    } else if (auto* control = std::get_if<Boxed<InlineSdt>>(&n)) {
      nodes((*control)->content);
    }
  }
  void run(Run& r) {
    for (RunContent& item : r.content) {
      const auto* mark = std::get_if<OpaqueDrawingItem>(&item);
      if (!mark || mark->kind != kTextBoxMarkKind) continue;
      const std::string_view index = mark->xml;
      uint32_t box = 0;
      const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), box);
      if (error != std::errc{} || end != index.data() + index.size() || box >= counts_.size()) continue;
      sites_.push_back(Site{&item, box});
      ++counts_[box];
    }
  }

  std::vector<Pending> pending_;
  std::vector<Site> sites_;
  std::vector<uint64_t> counts_;
};

// The run of a paragraph's own that takes a box whose run left no mark (its content went with the
// field characters it held): the item at the run's ordinal when that is a run, the last run
// when the ordinal lies past the items; none otherwise, and none for a run of an inner container.
class FallbackRuns {
 public:
  explicit FallbackRuns(Paragraph& paragraph) : paragraph_(paragraph) {}

  Run* of(std::optional<uint32_t> ordinal) {
    if (!ordinal) return nullptr;
    const size_t n = paragraph_.content.size();
    if (*ordinal < n) return run_at(*ordinal);
    if (!looked_) {
      looked_ = true;
      for (size_t i = n; i-- > 0 && !last_run_;) last_run_ = run_at(i);
    }
    return last_run_;
  }

 private:
  Run* run_at(size_t i) {
    auto* node = std::get_if<InlineNode>(&paragraph_.content[i]);
    return node ? std::get_if<Run>(node) : nullptr;
  }

  Paragraph& paragraph_;
  bool looked_ = false;
  Run* last_run_ = nullptr;  // the paragraph's items keep their places while boxes are added
};

// Read apart from read_text_boxes, whose frame is on the path of every text box nested in
// another.
[[gnu::noinline]] Result<ShapeItem, PackageError> read_box(const StoryReadContext& ctx, const XmlElement& drawing,
                                                           uint64_t depth) {
  QMD_TRY_ASSIGN(std::vector<json::Value> content, read_text_box_content(ctx, drawing, depth));
  return text_box_item(drawing, *text_box_shape(drawing.children), std::move(content));
}

// Every copy of a box beyond the first counts against the bound of a field's copies: a run
// held by nested fields is copied into each of them.
Status<PackageError> check_copies(const StoryReadContext& ctx, const std::vector<ShapeItem>& shapes,
                                  const std::vector<uint64_t>& counts) {
  uint64_t weight = 0;
  for (size_t i = 0; i < shapes.size(); ++i) {
    if (counts[i] < 2) continue;
    const uint64_t one = sizeof(Shape) + json::to_json_text(shapes[i]).size();
    const uint64_t copies = counts[i] - 1;
    if (one > kMaxFieldWeight / copies || weight > kMaxFieldWeight - one * copies)
      return make_err(limit_error(limit_name::kFieldDepth, ctx.inline_context.part_name));
    weight += one * copies;
  }
  return Ok{};
}

}  // namespace

Status<PackageError> read_text_boxes(const StoryReadContext& ctx, Paragraph& paragraph, const TextBoxMarks& marks,
                                     uint64_t depth) {
  if (paragraph.content.empty()) return Ok{};
  std::vector<ShapeItem> shapes;
  shapes.reserve(marks.boxes.size());
  for (const TextBoxMarks::Box& box : marks.boxes) {
    QMD_TRY_ASSIGN(ShapeItem shape, read_box(ctx, *box.drawing, depth));
    shapes.push_back(std::move(shape));
  }
  const MarkSites found(paragraph, shapes.size());
  QMD_TRY(check_copies(ctx, shapes, found.counts()));
  for (const MarkSites::Site& site : found.sites()) *site.item = shapes[site.box];
  FallbackRuns fallback(paragraph);
  for (size_t i = 0; i < shapes.size(); ++i) {
    if (found.counts()[i] != 0) continue;
    if (Run* run = fallback.of(marks.boxes[i].ordinal)) run->content.emplace_back(std::move(shapes[i]));
  }
  return Ok{};
}

}  // namespace qmd::docx
