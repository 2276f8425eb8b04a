/*
 * Draws one table cell's content into the page's primitive list. The cell's blocks are stacked
 * once just to learn the content height, which decides the vertical shift and so the content box,
 * and then stacked again by the same code to paint each block at its offset. After each block is
 * painted, the primitives it added are cut to the visible band and marked with the cell. Floating
 * pictures go into the list before and after the blocks, so list order carries the layering. A
 * vertical cell is laid out as if horizontal, with its sides swapped, and turned onto the page as
 * the very last step.
 */
#include "display_builder/cell_content.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "display_builder/block_stamps.hpp"
#include "display_builder/body_paragraphs.hpp"
#include "display_builder/cell_clipping.hpp"
#include "display_builder/chart_painting.hpp"
#include "display_builder/fragment_painters.hpp"
#include "display_builder/image_attributes.hpp"
#include "display_builder/shape_painting.hpp"
#include "pagination/row_breaks.hpp"

namespace qmd::display_builder {

namespace {

using build_input::BlockIn;
using build_input::MeasureIn;
using build_input::MeasureKind;

// A rotated cell lays its content out unclipped: the cell's clip group cuts it once it is turned.
constexpr double kUnbounded = 1e9;

bool is(const std::optional<std::string>& value, std::string_view text) { return value && *value == text; }

// The block's own record, null for a kind the builder does not draw.
template <class T>
const T* block_as(const BlockIn& block) {
  // Gives null both for another kind of block and for an empty box of the right kind, so callers
  // need a single test.
  const auto* boxed = std::get_if<json::Boxed<T>>(&block);
  return boxed && boxed->has_value() ? &**boxed : nullptr;
}

// Relies on the variant's alternatives standing in the same order as the enumerators of
// MeasureKind; a kind added to one must go at the same place in the other.
MeasureKind block_kind(const BlockIn& block) { return static_cast<MeasureKind>(block.index()); }

// The measure at the block's index when it is of the block's kind.
const MeasureIn* matching_measure(const BlockIn& block, std::span<const MeasureIn> measures, size_t i) {
  // Blocks and measures pair up by index, and the measure list may be the shorter one. A block
  // without a matching measure takes no height in the stack.
  if (i >= measures.size() || measures[i].kind() != block_kind(block)) return nullptr;
  // Two unsupported kinds compare equal, so the test above lets them through and they need this
  // one.
  if (block_kind(block) == MeasureKind::unsupported) return nullptr;
  return &measures[i];
}

// Lines of 20 and 20 with a float skip of 10 before the second give 50. Stacking and the painted
// fragment's box both use this sum, so they agree on the paragraph's height.
double lines_height(const build_input::ParagraphExtentIn& measure) {
  double height = 0;
  for (const build_input::LineIn& line : measure.lines) height += line.float_skip_before.value_or(0) + line.line_height;
  return height;
}

// A shape anchored with a wrap that lets the text run through it stands out of the cell's flow.
bool takes_space(const build_input::ShapeBlockIn& shape) {
  // Without an anchor the shape sits in the flow like any other block, whatever its wrap says.
  if (!shape.position) return true;
  const std::optional<std::string>& wrap = shape.wrap_type;
  return is(wrap, "tight") || is(wrap, "square") || is(wrap, "through") || is(wrap, "topAndBottom");
}

// Paragraph and table extents keep their height under another name than the other kinds, hence the
// choice by type at compile time.
double box_height(const MeasureIn& measure) {
  return std::visit(
      [](const auto& m) -> double {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, build_input::UnsupportedMeasureIn>) {
          return 0;
        } else if constexpr (std::is_same_v<M, build_input::ParagraphExtentIn> ||
                             std::is_same_v<M, build_input::TableExtentIn>) {
          return m.total_height;
        } else {
          return m.height;
        }
      },
      static_cast<const MeasureIn::variant&>(measure));
}

// Each block's offset from the content top, handed to `place` in block order; gives the content's
// height. Spacing between paragraphs collapses to the larger of the two; a table floating at a
// distance below the text keeps the cursor where it was but still reaches down the content.
template <class Place>
double stack_blocks(std::span<const BlockIn> blocks, std::span<const MeasureIn> measures, Place&& place) {
  // `cursor` is the bottom of the last block in the flow, `pending` the space after it that is not
  // yet spent, and `lowest` the furthest reach of tables that left the cursor alone.
  double cursor = 0, pending = 0, lowest = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const BlockIn& block = blocks[i];
    const MeasureIn* measure = matching_measure(block, measures, i);
    double offset = cursor;
    if (measure) {
      switch (measure->kind()) {
        case MeasureKind::paragraph: {
          const build_input::ParagraphBlockIn* paragraph = block_as<build_input::ParagraphBlockIn>(block);
          const std::optional<build_input::SpacingIn>& spacing =
              paragraph && paragraph->attrs ? paragraph->attrs->spacing : std::nullopt;
          const double before = spacing ? spacing->before.value_or(0) : 0;
          // A paragraph with 10 after it followed by one with 6 before it leaves a gap of 10, not
          // 16.
          offset = cursor + std::max(pending, before);
          cursor = offset + lines_height(std::get<build_input::ParagraphExtentIn>(*measure));
          // Held back rather than added to the cursor, because the next block decides whether it
          // collapses or is spent in full.
          pending = spacing ? spacing->after.value_or(0) : 0;
          break;
        }
        case MeasureKind::table: {
          // The space is spent in full before the table's position is worked out, since the
          // floating offset is asked for at the final cursor.
          cursor += pending;
          pending = 0;
          const build_input::TableBlockIn* table = block_as<build_input::TableBlockIn>(block);
          const layout::FloatingTablePosition* floating = table && table->floating ? &*table->floating : nullptr;
          const pagination::TextOffset text_offset = pagination::floating_table_text_offset(floating, cursor);
          const double height = std::get<build_input::TableExtentIn>(*measure).total_height;
          if (text_offset.found) {
            offset = text_offset.offset + cursor;
            // With the cursor at 50, an offset of 20 and a height of 100 the table reaches 170,
            // yet the next block still starts from 50.
            lowest = std::max(lowest, offset + height);
          } else {
            offset = cursor;
            cursor = offset + height;
          }
          break;
        }
        case MeasureKind::shape: {
          const build_input::ShapeBlockIn* shape = block_as<build_input::ShapeBlockIn>(block);
          // A shape out of the flow gets the cursor as its offset and leaves both the cursor and
          // the pending space for the next block.
          if (!shape || !takes_space(*shape)) break;
          [[fallthrough]];
        }
        case MeasureKind::image:
        case MeasureKind::text_box:
        case MeasureKind::chart:
          offset = cursor + pending;
          cursor = offset + box_height(*measure);
          pending = 0;
          break;
        case MeasureKind::unsupported: break;
      }
    }
    // Called for every block, even one with no usable measure, so the index the callback sees
    // always matches the block list.
    place(i, offset);
  }
  // Space after the last paragraph counts as content: a cursor of 40 with 8 pending gives 48, or
  // 60 if a floating table reached down to 60.
  return std::max(cursor + pending, lowest);
}

// The rotation of a cell whose text runs vertically: only these two exact names turn it.
double cell_angle(const std::optional<std::string>& direction) {
  if (is(direction, "btLr")) return -90;
  if (is(direction, "tbRl")) return 90;
  return 0;
}

// A border side pushes the content in by its width (1 when none is given) unless it draws nothing.
double inset_of(const std::optional<build_input::BorderEdgeIn>& edge) {
  if (!edge) return 0;
  if (is(edge->style, "nil") || is(edge->style, "none")) return 0;
  // An edge that is present but has no width still insets by 1; an absent edge insets by nothing.
  return edge->width.value_or(1);
}

struct ContentSides {
  double top = 0, left = 0, bottom = 0, right = 0;
};

// The cell's padding on the sides of its content, which turn with the text.
ContentSides content_padding(const json::Boxed<build_input::CellPaddingIn>& padding, double angle) {
  // A missing padding record and a missing side fall back alike: 7 at the left and right, 0 at the
  // top and bottom.
  const build_input::CellPaddingIn p = padding ? *padding : build_input::CellPaddingIn{};
  const double top = p.top.value_or(0), right = p.right.value_or(7), bottom = p.bottom.value_or(0),
               left = p.left.value_or(7);
  // Text running bottom to top starts its lines at the cell's bottom and has its first line at the
  // cell's left, so the content's left is the cell's bottom and its top is the cell's left. The
  // other direction mirrors this. Values are in the member order top, left, bottom, right.
  if (angle < 0) return ContentSides{left, bottom, right, top};
  if (angle > 0) return ContentSides{right, top, left, bottom};
  return ContentSides{top, left, bottom, right};
}

// Where a nested table starts inside the content box: by its floating position against the text
// or margin, else by its justification, else at its indent less the cell margin it was measured
// with (not in documents laid out by the rules after the 14th mode).
double nested_table_x(const build_input::TableBlockIn& table, double content_width, double table_width) {
  if (const json::Boxed<layout::FloatingTablePosition>& floating = table.floating) {
    const std::optional<std::string>& anchor = floating->horz_anchor;
    // Any other anchor falls through to the justification and indent below.
    if (!anchor || *anchor == "text" || *anchor == "margin") {
      const std::optional<std::string>& spec = floating->tblp_x_spec;
      if (is(spec, "left")) return 0;
      if (is(spec, "right")) return content_width - table_width;
      if (is(spec, "center")) return (content_width - table_width) * 0.5;
      // The explicit distance counts only when no named position is given; an unknown name falls
      // through to the justification.
      if (!spec && floating->tblp_x && std::isfinite(*floating->tblp_x)) return *floating->tblp_x;
    }
  }
  // Clamped at 0, so a justified table wider than the content starts at its left edge instead of
  // sticking out there.
  if (is(table.justification, "right")) return std::max(content_width - table_width, 0.0);
  if (is(table.justification, "center")) return std::max((content_width - table_width) * 0.5, 0.0);
  const double indent = table.indent && *table.indent > 0 ? *table.indent : 0;
  const std::optional<double>& margin = table.cell_margin_left;
  const bool later_mode = table.compatibility_mode && *table.compatibility_mode > 14;
  // With no indent and a margin of 7, mode 14 or no mode at all starts the table at -7, while mode
  // 15 starts it at 0.
  const double cell_margin = margin && *margin > 0 && std::isfinite(*margin) && !later_mode ? *margin : 0;
  return indent - cell_margin;
}

// Appends one block at a given top to the shared list. It holds only references, so it must not
// outlive the paint_cell_content call that makes it, and it leaves clipping and cell marks to that
// caller.
struct BlockPainter {
  std::vector<display::Primitive>& primitives;
  const CellContentInput& input;
  const PagePaintContext& context;
  const CellContentBox& box;

  void paragraph(const build_input::ParagraphBlockIn& block, const build_input::ParagraphExtentIn& measure,
                 double top) const {
    build_input::ParagraphFragmentIn fragment;
    fragment.box = build_input::FragmentBoxIn{block.id, box.x, top, box.width, lines_height(measure)};
    // The whole paragraph is drawn, even when the page shows only part of the cell; the clip after
    // painting drops what lies outside the band.
    fragment.from_line = 0;
    fragment.to_line = measure.lines.size();
    if (input.regular) {
      fragment.pm_start = block.pm_start;
      fragment.pm_end = block.pm_end;
    }
    body_paragraph_painter()(primitives, fragment, block, measure, context, nullptr, box.x, top, nullptr, false);
  }

  void table(const build_input::TableBlockIn& block, const build_input::TableExtentIn& measure, double top) const {
    double width = measure.total_width;
    // Written as a negation so that a NaN width also falls back to the sum of the columns.
    if (!(width > 0)) {
      width = 0;
      for (double w : measure.column_widths) width += w;
    }
    build_input::TableFragmentIn fragment;
    fragment.box = build_input::FragmentBoxIn{block.id, box.x + nested_table_x(block, box.width, width), top, width,
                                              measure.total_height};
    fragment.row_start = 0;
    // Every row of the nested table is painted, and rows outside the band go in the caller's clip.
    fragment.row_end = block.rows.size();
    paint_table_fragment(primitives, fragment, block, measure, context);
  }

  void image(const build_input::ImageBlockIn& block, const build_input::ImageExtentIn& measure, double top) const {
    display::PrimitiveMetadata metadata;
    set_block_identity(metadata, block.id);
    if (input.regular) {
      metadata.docStart = block.pm_start;
      metadata.docEnd = block.pm_end;
    }
    image_block_attributes(metadata, block, box.x, top);
    primitives.push_back(display::Primitive{
        display::OutOfLine<display::ImagePrimitive>(image_block_picture(block, box.x, top, measure.width, measure.height)),
        display::HeldMetadata(std::move(metadata))});
  }

  void text_box(const build_input::TextBoxBlockIn& block, const build_input::TextBoxExtentIn& measure,
                double top) const {
    build_input::TextBoxFragmentIn fragment;
    fragment.box = build_input::FragmentBoxIn{block.id, box.x, top, std::max(measure.width, 0.0), measure.height};
    if (input.regular) {
      fragment.pm_start = block.pm_start;
      fragment.pm_end = block.pm_end;
    }
    fragment.is_floating = is(block.display_mode, "float");
    paint_text_box(primitives, fragment, block, measure.inner_measures, context);
  }

  // A shape or chart takes its measured size, or its own where the measure has none.
  template <class Fragment>
  Fragment drawing_fragment(const json::Value& id, const build_input::DocRangeIn& range, double width, double height,
                            const build_input::BoxExtentIn& measure, double top) const {
    Fragment fragment;
    // Width and height fall back separately, so a measure with only one of them still counts for
    // that one.
    fragment.box = build_input::FragmentBoxIn{id, box.x, top, measure.width > 0 ? measure.width : width,
                                              measure.height > 0 ? measure.height : height};
    if (input.regular) fragment.range = range;
    return fragment;
  }

  void paint(const BlockIn& block, const MeasureIn& measure, double top) const {
    // A mismatched pair is left undrawn, just as stack_blocks gives it no height.
    if (measure.kind() != block_kind(block)) return;
    switch (measure.kind()) {
      case MeasureKind::paragraph:
        if (const auto* b = block_as<build_input::ParagraphBlockIn>(block)) {
          paragraph(*b, std::get<build_input::ParagraphExtentIn>(measure), top);
        }
        break;
      case MeasureKind::table:
        if (const auto* b = block_as<build_input::TableBlockIn>(block)) {
          table(*b, std::get<build_input::TableExtentIn>(measure), top);
        }
        break;
      case MeasureKind::image:
        if (const auto* b = block_as<build_input::ImageBlockIn>(block)) {
          image(*b, std::get<build_input::ImageExtentIn>(measure), top);
        }
        break;
      case MeasureKind::text_box:
        if (const auto* b = block_as<build_input::TextBoxBlockIn>(block)) {
          text_box(*b, std::get<build_input::TextBoxExtentIn>(measure), top);
        }
        break;
      case MeasureKind::shape:
        if (const auto* b = block_as<build_input::ShapeBlockIn>(block)) {
          // Taken by the enumerator's value as an index, which again needs the enumerators and the
          // measure variant in the same order.
          const auto fragment = drawing_fragment<build_input::ShapeFragmentIn>(
              b->id, b->range, b->width, b->height, std::get<static_cast<size_t>(MeasureKind::shape)>(measure), top);
          paint_shape(primitives, fragment, *b, context);
        }
        break;
      case MeasureKind::chart:
        if (const auto* b = block_as<build_input::ChartBlockIn>(block)) {
          const auto fragment = drawing_fragment<build_input::ChartFragmentIn>(
              b->id, b->range, b->width, b->height, std::get<static_cast<size_t>(MeasureKind::chart)>(measure), top);
          paint_chart(primitives, fragment, *b);
        }
        break;
      case MeasureKind::unsupported: break;
    }
  }
};

}  // namespace

void paint_cell_content(std::vector<display::Primitive>& primitives, const CellContentInput& input,
                        const PagePaintContext& context) {
  const build_input::TableCellIn& cell = input.cell;
  const CellGeometry& g = input.geometry;
  const std::span<const BlockIn> blocks = cell.blocks;
  const std::span<const MeasureIn> measures = input.measured.blocks;

  const double angle = cell_angle(cell.text_direction);
  const bool rotated = angle != 0;
  const double origin_x = rotated ? 0 : g.x, origin_y = rotated ? 0 : g.top;
  const double frame_width = rotated ? g.height : g.width;
  const double frame_height = rotated ? g.width : g.height;
  // The band is measured down the page, while an unrotated layout still has its lines along
  // another axis, so cutting by it before the turn would drop the wrong primitives.
  const Band band = rotated ? Band{-kUnbounded, kUnbounded} : input.band;

  const ContentSides pad = content_padding(cell.padding, angle);
  const build_input::CellBordersIn* borders = cell.borders ? &*cell.borders : nullptr;
  const double left_inset = borders && g.left_edge ? inset_of(borders->left) : 0;
  const double top_inset = borders && input.row == 0 ? inset_of(borders->top) : 0;
  const double bottom_inset = borders ? inset_of(borders->bottom) : 0;

  // A dry run for the height alone; the vertical shift needs it before anything can be painted.
  const double content_height = stack_blocks(blocks, measures, [](size_t, double) {});
  // Half a pixel of tolerance: content of 99.6 in a frame of 100 counts as filling it and stays at
  // the top.
  const bool fills = rotated ? pad.top + content_height + pad.bottom >= frame_height - 0.5
                             : input.measured.height >= frame_height - 0.5;
  double shift = 0;
  if (!fills && (is(cell.vertical_align, "center") || is(cell.vertical_align, "bottom"))) {
    // A frame of 100 with no padding, borders of 1 above and below and content of 40 leaves 58
    // free: centring shifts by 29, bottom alignment by 58.
    const double free =
        std::max(frame_height - (pad.top + top_inset) - (pad.bottom + bottom_inset) - content_height, 0.0);
    shift = is(cell.vertical_align, "center") ? free * 0.5 : free;
  }
  const CellContentBox box{origin_x + left_inset + pad.left, origin_y + pad.top + top_inset + shift,
                           std::max(frame_width - pad.left - pad.right, 0.0)};

  // Taken before the pictures behind the text are added, so the final rotation turns them too and
  // leaves earlier primitives in the list alone.
  const size_t content_start = primitives.size();
  paint_cell_floating_images(primitives, blocks, measures, input.table_id, box, band, input.ref, input.regular,
                             CellImageLayer::behind);
  const BlockPainter painter{primitives, input, context, box};
  stack_blocks(blocks, measures, [&](size_t i, double offset) {
    // The stack visits every block, but measures[i] exists only for the first measures.size() of
    // them.
    if (i >= measures.size()) return;
    // Limits the clip below to what this block adds; the pictures behind the text were already
    // tested against the band and marked.
    const size_t first = primitives.size();
    painter.paint(blocks[i], measures[i], box.y + offset);
    // A nested table's primitives keep the cells they were drawn in.
    const bool nested_table = block_kind(blocks[i]) == MeasureKind::table;
    clip_cell_primitives(primitives, first, input.regular, nested_table ? nullptr : &input.ref, band.top, band.bottom);
  });
  paint_cell_floating_images(primitives, blocks, measures, input.table_id, box, band, input.ref, input.regular,
                             CellImageLayer::front);
  // Must come last, once both picture layers and all blocks are in the list, because it moves
  // everything from content_start on.
  if (rotated) rotate_cell_primitives(primitives, content_start, CellFrame{angle, g.x, g.top, g.width, g.height});
}

}  // namespace qmd::display_builder
