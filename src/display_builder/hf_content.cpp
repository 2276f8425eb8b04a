// A header or footer story drawn into its band: blocks stacked from the story's top with paragraph
// spacing collapsed, floating tables, text boxes and shapes placed by their anchors, and anchored
// pictures and shapes behind or in front of the text.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "display_builder/anchor_frames.hpp"
#include "display_builder/body_paragraphs.hpp"
#include "display_builder/display_values.hpp"
#include "display_builder/fragment_painters.hpp"
#include "display_builder/image_painting.hpp"
#include "display_builder/page_furniture_painters.hpp"

namespace qmd::display_builder {
namespace {

using build_input::HfKind;
using build_input::MeasureKind;

// The larger of two lengths where one may not be a number: that one is ignored.
double larger(double a, double b) {
  // std::max compares with <, which is false for a NaN, so a NaN passed first would come back as
  // the result. Both sides are tested beforehand; two NaNs still give NaN.
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}

// Decides whether text_box() leaves the box out of the vertical flow. A box without a wrap type,
// or with one not listed here, takes up room like any other block unless its display mode is
// "float".
bool floats(const build_input::TextBoxBlockIn& box) {
  if (box.display_mode == "float") return true;
  if (!box.wrap_type) return false;
  const std::string_view w = *box.wrap_type;
  return w == "square" || w == "tight" || w == "through" || w == "inFront" || w == "behind";
}

// A missing offset counts as 0. Otherwise the result is a whole pixel: 914400 EMU give 96.
double axis_offset(const build_input::AnchorAxisIn& axis) { return axis.pos_offset ? emu_to_px(*axis.pos_offset) : 0; }

// The text box's top-left corner on the page, with `anchor_y` its story position.
std::pair<double, double> text_box_place(const build_input::TextBoxBlockIn& box, double w, double h,
                                         const PageFrame& frame, double anchor_y) {
  // Everything below is reckoned from the frame's insets, and the return adds both back. A box
  // with no vertical position therefore ends up at anchor_y exactly.
  const double from_top = anchor_y - frame.top_inset;
  const build_input::AnchorPosIn* position = box.position ? &*box.position : nullptr;
  // The CSS float matters only when no horizontal position is given, since that branch replaces x
  // whatever it holds. With a content width of 600 and a box 150 wide, "right" gives 450.
  double x = box.css_float == "right" ? frame.content_width - w : 0;
  if (position && position->horizontal) {
    const build_input::AnchorAxisIn& axis = *position->horizontal;
    const AnchorFrame f = horizontal_anchor_frame(axis.relative_to, frame);
    const std::string_view align = axis.align ? std::string_view(*axis.align) : std::string_view();
    if (align == "left") {
      x = f.start;
    } else if (align == "right") {
      x = f.start + f.extent - w;
    } else if (align == "center") {
      // A frame starting at 0 with an extent of 600 puts a box 200 wide at 200.
      x = f.start + (f.extent - w) / 2;
    } else {
      // Reached with no alignment or one not named above; the offset then counts from the frame's
      // start.
      x = f.start + axis_offset(axis);
    }
  }
  double y = from_top;
  if (position && position->vertical) {
    const build_input::AnchorAxisIn& axis = *position->vertical;
    const AnchorFrame f = vertical_anchor_frame(axis.relative_to, frame, from_top);
    const std::string_view align = axis.align ? std::string_view(*axis.align) : std::string_view();
    if (align == "top") {
      // Top needs no extent, unlike the two cases below. With an extent of 0 those would lift the
      // box by half or all of its own height, so they fall through to the offset instead.
      y = f.start;
    } else if (align == "center" && f.extent != 0) {
      y = f.start + (f.extent - h) / 2;
    } else if (align == "bottom" && f.extent != 0) {
      y = f.start + f.extent - h;
    } else {
      y = f.start + axis_offset(axis);
    }
  }
  return {x + frame.left_inset, y + frame.top_inset};
}

// Kept apart because one paragraph can add to all three while the story is walked;
// paint_hf_content joins them in the order declared.
struct StoryLayers {
  std::vector<display::Primitive> behind, main, front;
};

// Draws the story's blocks; `top` is the story's top edge on the page.
class StoryPainter {
 public:
  // The page and the context are held by reference and must outlive the painter; the frame is
  // worked out once here.
  StoryPainter(const build_input::PageIn& page, const PagePaintContext& context, double top)
      : page_(page), context_(context), frame_(page_frame(page)), top_(top) {}

  // Call once per block, in story order: each block's place depends on the offset and the pending
  // spacing left by those before it.
  void paint(const build_input::MeasuredBlockIn& measured) {
    const build_input::BlockIn& block = measured.block;
    const build_input::MeasureIn& measure = measured.measure;
    // The block and measure variants list their alternatives in the same order, so equal indexes
    // mean matching kinds. A mismatched pair draws nothing and takes no room; without this test
    // the std::get calls below would throw.
    if (block.index() != measure.index()) return;
    switch (measure.kind()) {
      case MeasureKind::paragraph:
        return paragraph(*std::get<json::Boxed<build_input::ParagraphBlockIn>>(block),
                         std::get<build_input::ParagraphExtentIn>(measure));
      case MeasureKind::table:
        return table(*std::get<json::Boxed<build_input::TableBlockIn>>(block), std::get<build_input::TableExtentIn>(measure));
      case MeasureKind::image:
        return image(*std::get<json::Boxed<build_input::ImageBlockIn>>(block), std::get<build_input::ImageExtentIn>(measure));
      case MeasureKind::text_box:
        return text_box(*std::get<json::Boxed<build_input::TextBoxBlockIn>>(block),
                        std::get<build_input::TextBoxExtentIn>(measure));
      case MeasureKind::shape:
        // Fetched by index, not by type, so the enumerator's value must equal the alternative's
        // position in the variant.
        return shape(*std::get<json::Boxed<build_input::ShapeBlockIn>>(block),
                     std::get<static_cast<size_t>(MeasureKind::shape)>(measure));
      // These draw nothing and leave both the offset and the pending spacing as they were.
      case MeasureKind::chart:
      case MeasureKind::unsupported: return;
    }
  }

  StoryLayers layers;

 private:
  // Where the next block in the flow starts, below any spacing still pending.
  double flow_offset() const { return offset_ + std::max(pending_after_, 0.0); }

  // Adjoining spacings collapse to the larger. With 10 pending, 6 before, 8 after and a measured
  // total of 34, the gap is 10 and the lines take 20; the offset grows by 30 and 8 stays pending.
  void paragraph(const build_input::ParagraphBlockIn& paragraph, const build_input::ParagraphExtentIn& measure) {
    // The two arms differ in type, so this yields a temporary optional, which the reference keeps
    // alive to the end of the method.
    const std::optional<build_input::SpacingIn>& spacing = paragraph.attrs ? paragraph.attrs->spacing : std::nullopt;
    const double before = spacing ? spacing->before.value_or(0) : 0;
    const double after = spacing ? spacing->after.value_or(0) : 0;
    // Anchored pictures count from the end of the previous block, before any gap, and both layers
    // use this same position.
    const double anchor_y = top_ + offset_;
    paint_paragraph_anchored_images(layers.behind, paragraph, frame_, AnchorLayer::behind_text, anchor_y);
    const double gap = larger(pending_after_, before);
    // The measured total includes both spacings. They are taken off so the box covers the lines
    // alone, and the height stops at 0 when they exceed the total.
    const double height = std::max(measure.total_height - before - after, 0.0);
    const double x = page_.margins.left, y = top_ + offset_ + gap;
    build_input::ParagraphFragmentIn fragment;
    fragment.box = build_input::FragmentBoxIn{paragraph.id, x, y, frame_.content_width, height};
    // The whole paragraph is one fragment, as a story is not split across pages here.
    fragment.from_line = 0;
    fragment.to_line = measure.lines.size();
    fragment.pm_start = paragraph.pm_start;
    fragment.pm_end = paragraph.pm_end;
    body_paragraph_painter()(layers.main, fragment, paragraph, measure, context_, nullptr, x, y, nullptr, true);
    paint_paragraph_anchored_images(layers.front, paragraph, frame_, AnchorLayer::in_front_of_text, anchor_y);
    // The spacing after is held back, not added, so the next block can collapse it with its own;
    // after the last block it is never added.
    offset_ += gap + height;
    pending_after_ = after;
  }

  void table(const build_input::TableBlockIn& table, const build_input::TableExtentIn& measure) {
    build_input::TableFragmentIn fragment;
    fragment.row_start = 0;
    fragment.row_end = table.rows.size();
    double x = page_.margins.left, y = top_ + flow_offset();
    // Missing offsets count as 0. Horizontally anything but "page" counts from the left margin;
    // vertically anything but "page" or "margin" counts from the story's top, not from the point
    // the flow has reached.
    if (table.floating) {
      const layout::FloatingTablePosition& at = *table.floating;
      const double tx = at.tblp_x.value_or(0), ty = at.tblp_y.value_or(0);
      x = at.horz_anchor == "page" ? tx : page_.margins.left + tx;
      y = at.vert_anchor == "page" ? ty : at.vert_anchor == "margin" ? page_.margins.top + ty : top_ + ty;
    }
    fragment.box = build_input::FragmentBoxIn{table.id, x, y, measure.total_width, measure.total_height};
    paint_table_fragment(layers.main, fragment, table, measure, context_);
    // A floating table takes no room: the next block starts as if it were absent, with the pending
    // spacing intact.
    if (table.floating) return;
    // flow_offset() already includes the pending spacing, so it must be cleared afterwards or it
    // would count twice. Offset 30, pending 8 and a table 50 high give 88.
    offset_ = flow_offset() + measure.total_height;
    pending_after_ = 0;
  }

  void image(const build_input::ImageBlockIn& image, const build_input::ImageExtentIn& measure) {
    const double at = flow_offset();
    build_input::ImageFragmentIn fragment;
    fragment.box = build_input::FragmentBoxIn{image.id, page_.margins.left, top_ + at, measure.width, measure.height};
    paint_image_fragment(fragment, &image, layers.main);
    offset_ = at + measure.height;
    pending_after_ = 0;
  }

  void text_box(const build_input::TextBoxBlockIn& box, const build_input::TextBoxExtentIn& measure) {
    // A floating box is anchored where the last block ended, ignoring pending spacing; one in the
    // flow starts below that spacing.
    double anchor_y = top_ + offset_;
    if (!floats(box)) {
      const double at = flow_offset();
      anchor_y = top_ + at;
      offset_ = at + measure.height;
      pending_after_ = 0;
    }
    // A box in the flow goes through here too, so its position may draw it elsewhere while its
    // room stays reserved in the flow.
    const auto [x, y] = text_box_place(box, measure.width, measure.height, frame_, anchor_y);
    build_input::TextBoxFragmentIn fragment;
    fragment.box = build_input::FragmentBoxIn{box.id, x, y, measure.width, measure.height};
    fragment.pm_start = box.pm_start;
    fragment.pm_end = box.pm_end;
    // Set from the display mode alone; a box that floats by its wrap type is placed without this
    // mark.
    if (box.display_mode == "float") fragment.is_floating = true;
    paint_text_box(layers.main, fragment, box, measure.inner_measures, context_);
  }

  void shape(const build_input::ShapeBlockIn& shape, const build_input::BoxExtentIn& measure) {
    // Having a position is what takes a shape out of the flow.
    if (!shape.position) {
      const double at = flow_offset();
      place_anchored_drawing(layers.main, shape, context_, page_, measure.width, measure.height, top_ + at);
      offset_ = at + measure.height;
      pending_after_ = 0;
      return;
    }
    // A positioned shape goes behind or in front of the text, never among it; without the flag it
    // goes in front.
    place_anchored_drawing(shape.behind_doc.value_or(false) ? layers.behind : layers.front, shape, context_, page_,
                           measure.width, measure.height, top_ + offset_);
  }

  const build_input::PageIn& page_;
  const PagePaintContext& context_;
  const PageFrame frame_;
  const double top_;
  // Distance from the story's top to the end of the last block in the flow, without the spacing
  // after it.
  double offset_ = 0;
  // Spacing after the last paragraph, not yet part of offset_.
  double pending_after_ = 0;
};

}  // namespace

// The region must already carry its kind and rId, as place_hf_region sets them. A footer story 40
// high on a page of 1056 with a distance of 48 starts at 968.
void paint_hf_content(display::HfRegion& region, const build_input::HeadersFootersContentIn& content,
                      const build_input::PageIn& page, uint64_t page_index, uint64_t page_count,
                      const FontChainTable* font_chains) {
  const HfKind kind = region.kind == display::HfRegionKind::header ? HfKind::header : HfKind::footer;
  const build_input::HfVariantContentIn* variant = nullptr;
  // Searched from the back so the last definition wins; the id alone is not enough, the kind must
  // match too.
  for (auto it = content.variants.rbegin(); it != content.variants.rend() && !variant; ++it) {
    if (it->r_id == region.rId && it->kind == kind) variant = &*it;
  }
  // Cleared before the early return, so a region whose variant is not found ends up empty.
  region.primitives.clear();
  if (!variant) return;

  // The story's own top, without the band's smallest height.
  const double top = kind == HfKind::header
                         ? hf_distance(content.header_distance, page.margins.header)
                         : page.size.h - hf_distance(content.footer_distance, page.margins.footer) -
                               hf_story_height(variant->flow_height, variant->height, variant->measured);

  // The context below points at this table, so it must live until painting ends. A later entry for
  // the same position replaces the earlier one.
  FieldWidthTable field_widths;
  for (const build_input::HfFieldWidthContentIn& field : variant->field_widths) {
    field_widths.insert_or_assign(field.pm_start, FieldWidths{field.fallback_width, field.per_page});
  }
  // A page without a number takes its index plus one, so index 0 shows as 1.
  const PagePaintContext context{page.page_label, page.number.value_or(page_index + 1), page_index, page_count,
                                 font_chains, field_widths.empty() ? nullptr : &field_widths};

  StoryPainter painter(page, context, top);
  for (const build_input::MeasuredBlockIn& block : variant->measured) painter.paint(block);
  StoryLayers& layers = painter.layers;
  // The order of joining is the order of the layers. Reserving comes after this move because the
  // capacity asked for includes the primitives just taken over.
  region.primitives = std::move(layers.behind);
  region.primitives.reserve(region.primitives.size() + layers.main.size() + layers.front.size());
  for (display::Primitive& p : layers.main) region.primitives.push_back(std::move(p));
  for (display::Primitive& p : layers.front) region.primitives.push_back(std::move(p));
}

}  // namespace qmd::display_builder
