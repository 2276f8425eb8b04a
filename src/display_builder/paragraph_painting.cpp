/*
 * Paints one fragment of a paragraph, a range of its measured lines, into the caller's primitive
 * list. Direction and indents are settled first, then the revision bar, shading and borders are
 * appended, then each line is prepared, aligned, justified and walked item by item with a running
 * pen. The last line's pen and baseline outlive the loop, because the paragraph-mark sign is
 * placed from them. One stamp of positions, paragraph id, line range and content controls is
 * shared by everything drawn, and a closing pass applies it to primitives that do not carry it
 * yet.
 */
#include "display_builder/paragraph_painting.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "base/utf8.hpp"
#include "display_builder/border_lines.hpp"
#include "display_builder/inline_items.hpp"
#include "display_builder/paint_numbers.hpp"
#include "display_builder/line_content.hpp"
#include "display_builder/run_paint_attributes.hpp"
#include "display_builder/sdt_stamping.hpp"
#include "display_builder/structural_revision.hpp"
#include "display_builder/text_run_painting.hpp"

namespace qmd::display_builder {

namespace {

using build_input::ParaAttrsIn;
using build_input::RunPropertiesIn;

constexpr std::string_view kDeletionColor = "#c62828";
constexpr std::string_view kTextColor = "#000000";
constexpr double kDefaultSizePx = 14.666666666666666;  // 11 pt

// Absent, zero, negative and NaN values all give 0, since NaN fails the comparison.
double non_negative(const std::optional<double>& v) { return v && *v > 0 ? *v : 0; }

bool in_ranges(char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> ranges) {
  for (const auto& [lo, hi] : ranges) {
    if (c >= lo && c <= hi) return true;
  }
  return false;
}

// The runs decide a paragraph's direction only from the first run marked right to left on: the
// first strong letter after it settles it, and without one it stays right to left.
bool paragraph_is_rtl(const build_input::ParagraphBlockIn& block) {
  // An explicit bidi flag settles the direction without looking at the runs.
  if (block.attrs && flag(block.attrs->bidi)) return true;
  size_t r = 0;
  for (; r < block.runs.size(); ++r) {
    const auto* text = std::get_if<build_input::TextRunIn>(&block.runs[r]);
    if (text && flag(text->properties.rtl)) break;
  }
  if (r == block.runs.size()) return false;
  for (; r < block.runs.size(); ++r) {
    const auto* text = std::get_if<build_input::TextRunIn>(&block.runs[r]);
    if (!text) continue;
    const std::string_view s = text->text;
    for (size_t i = 0; i < s.size();) {
      const Utf8Char c = decode_utf8_char(s.substr(i, std::min<size_t>(4, s.size() - i)));
      // A byte that does not decode is stepped over singly, so malformed text cannot stall the
      // scan.
      i += c.length ? c.length : 1;
      if (!c.length) continue;
      const char32_t cp = c.code_point;
      // Right-to-left letters are tested before left-to-right ones; a character in neither list,
      // such as a digit or a space, decides nothing and the scan goes on.
      if (in_ranges(cp, {{0x0590, 0x085F}, {0x08A0, 0x08FF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}})) return true;
      if (in_ranges(cp, {{'A', 'Z'}, {'a', 'z'}, {0x00C0, 0x02B8}, {0x0370, 0x0589}, {0x10A0, 0x10FF},
                         {0x1E00, 0x1FFF}})) {
        return false;
      }
    }
  }
  return true;
}

display::Primitive text_primitive(std::string_view text, double x, double baseline, double width, std::string font,
                                  std::string_view color, display::PrimitiveMetadata m) {
  display::TextRunPrimitive t;
  t.text = text;
  t.x = display::rounded_display_number(x);
  t.baselineY = display::rounded_display_number(baseline);
  t.width = display::rounded_display_number(width);
  t.font = font;
  t.color = color;
  return display::Primitive{display::OutOfLine<display::TextRunPrimitive>(std::move(t)), std::move(m)};
}

// The info pointer and the colour are borrowed, so the paragraph's attributes must outlive this
// record. A null info means the mark is not revised.
struct MarkRevision {
  const build_input::RevisionInfoIn* info = nullptr;
  display::StructuralRevisionKind kind = display::StructuralRevisionKind::ins;
  std::string_view color;
};

MarkRevision mark_revision(const ParaAttrsIn* attrs) {
  if (!attrs) return {};
  // An inserted mark wins when the attributes hold both an insertion and a deletion.
  if (attrs->p_pr_ins) return {&*attrs->p_pr_ins, display::StructuralRevisionKind::ins, kInsertionColor};
  if (attrs->p_pr_del) return {&*attrs->p_pr_del, display::StructuralRevisionKind::del, kDeletionColor};
  return {};
}

// Neighbouring paragraphs with the same border set are drawn as one box: the later one draws its
// `between` edge in place of `top`, and the earlier one leaves out its bottom edge.
void paint_borders(std::vector<display::Primitive>& primitives, const build_input::ParaBordersIn& borders,
                   const build_input::ParaBordersIn* previous, const build_input::ParaBordersIn* next, double x,
                   double y, double width, double height, double left_indent, double right_indent) {
  const bool previous_same = same_border_set(previous, &borders);
  const bool next_same = same_border_set(&borders, next);
  const auto& top = previous_same ? borders.between : borders.top;
  const double top_y = y - (top ? top->space.value_or(0) : 0);
  const bool bottom_drawn = borders.bottom && !next_same;
  // The bottom spacing counts only when that edge is drawn. With y 100, height 20 and spacing 4
  // the sides end at 124, but at 120 when the next paragraph continues the box.
  const double bottom_y = y + height + (bottom_drawn ? borders.bottom->space.value_or(0) : 0);
  const double left_x = x + left_indent - (borders.left ? borders.left->space.value_or(0) : 0);
  const double right_x = x + width - right_indent + (borders.right ? borders.right->space.value_or(0) : 0);
  if (top) paint_border_edge(primitives, *top, left_x, top_y, right_x, top_y);
  if (bottom_drawn) paint_border_edge(primitives, *borders.bottom, left_x, bottom_y, right_x, bottom_y);
  if (borders.left) paint_border_edge(primitives, *borders.left, left_x, top_y, left_x, bottom_y);
  if (borders.right) paint_border_edge(primitives, *borders.right, right_x, top_y, right_x, bottom_y);
  // The bar ignores indents and border spacing: it stands 8 px left of the fragment and spans just
  // its height.
  if (borders.bar) paint_border_edge(primitives, *borders.bar, x - 8, y, x - 8, y + height);
}

// The fragment's positions, paragraph, line range and content controls on everything it drew:
// what the painter made itself carries them from the start and is passed over.
void stamp_fragment(std::vector<display::Primitive>& primitives, size_t first, const FragmentStamp& stamp) {
  for (size_t i = first; i < primitives.size(); ++i) {
    if (stamp.carried_by(primitives[i].metadata)) continue;
    display::edit_metadata(primitives[i], [&](display::PrimitiveMetadata& m) { stamp.apply(m); });
  }
}

}  // namespace

void paint_paragraph_fragment(std::vector<display::Primitive>& primitives,
                              const build_input::ParagraphFragmentIn& fragment,
                              const build_input::ParagraphBlockIn& block,
                              const build_input::ParagraphExtentIn& measure, const PagePaintContext& context,
                              const build_input::ParaBordersIn* previous_borders, double origin_x, double origin_y,
                              const build_input::ParaBordersIn* next_borders, bool stamp_line_range) {
  // Marks where this fragment's output begins, so the closing stamp pass leaves earlier primitives
  // alone.
  const size_t first = primitives.size();
  const ParaAttrsIn* attrs = block.attrs ? &*block.attrs : nullptr;
  const BlockIdentity identity = block_identity_of(fragment.box.block_id);
  // Text runs receive this stamp by pointer and it points into the block for the paragraph id, so
  // fill it completely before anything is painted.
  FragmentStamp stamp;
  stamp.fragment_doc_start = fragment.pm_start;
  stamp.fragment_doc_end = fragment.pm_end;
  if (block.para_id) stamp.para_id = &*block.para_id;
  if (stamp_line_range) {
    stamp.from_line = fragment.from_line.value;
    stamp.to_line = fragment.to_line.value;
  }
  if (!block.sdt_groups.empty()) {
    stamp.sdt = sdt_attrs_from_group(block.sdt_groups.back(), block.sdt_groups.size());
    stamp.sdt_path = sdt_path_from_groups(block.sdt_groups);
  }
  // Captures by reference, so the metadata reflects the stamp as it stands at the call, not at
  // this definition.
  auto own_metadata = [&identity, &stamp]() {
    display::PrimitiveMetadata m;
    apply_block_identity(m, identity);
    stamp.apply(m);
    return m;
  };
  const double width = fragment.box.width;
  const double height = fragment.box.height;

  // 1-2: direction and the indents as they fall on the page.
  const bool rtl = paragraph_is_rtl(block);
  const uint8_t paragraph_level = rtl ? 1 : 0;
  double left = 0, right = 0, first_line = 0, hanging = 0;
  if (attrs && attrs->indent) {
    left = non_negative(attrs->indent->left);
    right = non_negative(attrs->indent->right);
    first_line = non_negative(attrs->indent->first_line);
    hanging = non_negative(attrs->indent->hanging);
  }
  // Indents are logical, start and end; in a right-to-left paragraph the left indent falls on the
  // right side of the page.
  const double physical_left = rtl ? right : left;
  const double physical_right = rtl ? left : right;
  // A missing, zero, negative or non-finite default size falls back to 11 pt.
  const double default_size_pt =
      attrs && attrs->default_font_size && std::isfinite(*attrs->default_font_size) && *attrs->default_font_size > 0
          ? *attrs->default_font_size
          : 11;
  const bool marker_visible =
      attrs && attrs->list_marker && !attrs->list_marker->empty() && !flag(attrs->list_marker_hidden);

  // 4-6: the paragraph's own marks.
  const MarkRevision mark = mark_revision(attrs);
  std::optional<display::StructuralRevision> mark_record;
  if (mark.info) {
    mark_record = structural_revision_from(*mark.info, display::StructuralRevisionScope::pmark, mark.kind);
    // The change bar is 2 px wide, starts 10 px left of the fragment and runs its full height, so
    // each fragment of a split paragraph gets its own.
    display::RectPrimitive bar;
    bar.x = display::rounded_display_number(origin_x - 10);
    bar.y = display::rounded_display_number(origin_y);
    bar.w = display::rounded_display_number(2.0);
    bar.h = display::rounded_display_number(height);
    bar.fill = mark.color;
    display::PrimitiveMetadata m = own_metadata();
    m.structuralRevision = *mark_record;
    primitives.push_back(display::Primitive{display::OutOfLine<display::RectPrimitive>(std::move(bar)), std::move(m)});
  }
  if (attrs && attrs->shading) {
    display::RectPrimitive shade;
    // Shading fills the whole fragment box, indents included, and is appended before the borders
    // and the text.
    shade.x = display::rounded_display_number(origin_x);
    shade.y = display::rounded_display_number(origin_y);
    shade.w = display::rounded_display_number(width);
    shade.h = display::rounded_display_number(height);
    shade.fill = *attrs->shading;
    display::PrimitiveMetadata m = own_metadata();
    m.docStart = fragment.pm_start;
    m.docEnd = fragment.pm_end;
    primitives.push_back(display::Primitive{display::OutOfLine<display::RectPrimitive>(std::move(shade)), std::move(m)});
  }
  if (attrs && attrs->borders) {
    paint_borders(primitives, *attrs->borders, previous_borders, next_borders, origin_x, origin_y, width, height,
                  physical_left, physical_right);
  }

  // 7-8: the lines.
  LineSetting setting;
  setting.paragraph_level = paragraph_level;
  setting.default_size_pt = default_size_pt;
  // Clamped at zero because the indents together may exceed the fragment's width.
  setting.rule_room = std::max(width - physical_left - physical_right, 0.0);
  LineContentBuilder lines(block, context, setting);
  InlineItemPainter inline_items(block, lines, context, origin_x, origin_x + physical_left);
  const RunPropertiesIn unstyled;
  const std::string plain_font = font_shorthand(unstyled);
  const bool ends_with_break =
      !block.runs.empty() && std::holds_alternative<build_input::LineBreakRunIn>(block.runs.back());
  const bool justify = attrs && attrs->alignment && *attrs->alignment == "justify";
  // Both spacing switches are on unless the attribute is present and false.
  const bool auto_space_de = !(attrs && attrs->auto_space_de && !*attrs->auto_space_de);
  const bool auto_space_dn = !(attrs && attrs->auto_space_dn && !*attrs->auto_space_dn);
  // Held to the measured lines, so a fragment whose range runs past them cannot index beyond the
  // end.
  const size_t last_line = std::min<uint64_t>(fragment.to_line.value, measure.lines.size());
  double y = origin_y;
  double pen_x = origin_x;
  double baseline = origin_y;
  bool painted_line = false;
  for (size_t i = fragment.from_line.value; i < last_line; ++i) {
    const build_input::LineIn& line = measure.lines[i];
    painted_line = true;
    const LineContent content = lines.prepare(line);

    // A fragment continued from an earlier page or column does not repeat the first-line indent or
    // the list marker.
    const bool first_line_of_paragraph = i == 0 && !flag(fragment.carried_from_prev);
    double indent = physical_left;
    double available = width - physical_left;
    double first_offset = 0;
    if (first_line_of_paragraph) {
      if (physical_left > 0) {
        // With a visible marker the text stays at the indent and the hanging space is left to the
        // marker; without one the line moves back. For left 48 and hanging 24, text starts at 48
        // with a marker and at 24 without. When hanging exceeds the indent, say 36 against 24, the
        // marked line moves on by 12 to 36.
        first_offset = hanging > 0 ? (marker_visible ? std::max(hanging - physical_left, 0.0) : -hanging) : first_line;
      } else if (first_line > 0) {
        // Without a left indent, a first-line indent takes precedence over the hanging space of a
        // marker.
        first_offset = first_line;
      } else if (marker_visible && hanging > 0) {
        first_offset = hanging;
      }
    } else if (!(physical_left > 0) && hanging > 0) {
      // With no left indent to hang from, later lines take the hanging width as their indent,
      // which lines them up with the marked first line's text.
      indent = hanging;
      available = width - hanging;
    }
    const double left_offset = line.left_offset.value_or(0);
    const double right_offset = line.right_offset.value_or(0);
    // A negative first offset gives room back: width 600, left 48 and hanging 24 without a marker
    // leave 552 + 24 = 576.
    available = std::max(available - first_offset - physical_right - left_offset - right_offset, 0.0);
    double align = 0;
    if (attrs && attrs->alignment) {
      if (*attrs->alignment == "right") {
        align = available - content.content_width;
      } else if (*attrs->alignment == "center") {
        align = (available - content.content_width) * 0.5;
      }
    } else if (rtl) {
      // Without an explicit alignment a right-to-left paragraph is set against the right edge.
      align = available - content.content_width;
    }
    // Written as a negated test so that NaN becomes 0 as well; a line wider than its room starts
    // at its normal left edge instead of sticking out before it.
    if (!(align > 0)) align = 0;
    const double line_start = origin_x + indent + first_offset + left_offset;
    pen_x = line_start + align;
    // The skip past a float moves this line down, and the lines after it too, since y continues
    // from this line's bottom.
    const double line_top = y + line.float_skip_before.value_or(0);
    baseline = line_top + line.ascent;
    const double line_bottom = line_top + line.line_height;

    if (first_line_of_paragraph && marker_visible) {
      double size_px = kDefaultSizePx;
      std::optional<double> size_pt = attrs->list_marker_font_size ? attrs->list_marker_font_size
                                                                   : attrs->default_font_size;
      if (size_pt) size_px = *size_pt * kPxPerPt;
      // The marker's box is at least one font size wide: 12 pt is 16 px, so hanging 24 gives a box
      // of 24 and hanging 0 gives 16. NaN is caught first because std::max would return it.
      const double box = std::isnan(size_px) ? hanging : std::max(size_px, hanging);
      RunPropertiesIn marker_run;
      marker_run.font_size = size_pt;
      marker_run.font_family =
          attrs->list_marker_font_family ? attrs->list_marker_font_family : attrs->default_font_family;
      marker_run.bold = attrs->list_marker_bold;
      marker_run.italic = attrs->list_marker_italic;
      std::string_view color = kTextColor;
      // A tracked change of the marker overrides the marker's own colour.
      if (attrs->list_marker_revision == build_input::RevisionKindIn::ins) {
        color = kInsertionColor;
      } else if (attrs->list_marker_revision == build_input::RevisionKindIn::del) {
        color = kDeletionColor;
      } else if (attrs->list_marker_color) {
        color = *attrs->list_marker_color;
      }
      display::PrimitiveMetadata m = own_metadata();
      m.listMarker = true;
      if (attrs->list_marker_revision) {
        m.listMarkerRevision = *attrs->list_marker_revision == build_input::RevisionKindIn::ins
                                   ? display::RevisionKind::ins
                                   : display::RevisionKind::del;
      }
      // The marker follows the aligned content: its box ends where left-to-right text begins, or
      // starts where right-to-left content ends.
      const double marker_x = rtl ? pen_x + content.content_width : pen_x - box;
      display::Primitive marker =
          text_primitive(*attrs->list_marker, marker_x, baseline, box, font_shorthand(marker_run), color, std::move(m));
      if (rtl) std::get<display::OutOfLine<display::TextRunPrimitive>>(marker.kind)->rtl = true;
      primitives.push_back(std::move(marker));
    }

    // Justification: the extra room shared among the line's spaces.
    double per_space = 0;
    display::OptionalNumber word_spacing;
    // Compared with the paragraph's measured lines, not the fragment's, so a fragment's last line
    // is still stretched when the paragraph goes on. The true last line is stretched only if the
    // paragraph ends in a line break.
    const bool last_measured = i + 1 == measure.lines.size();
    if (justify && (!last_measured || ends_with_break) &&
        (!content.estimated || content.estimated_text_width > 0)) {
      const double extra = std::max(available - content.content_width, 0.0);
      size_t spaces = content.spaces;
      // On a measured line only items that are exactly one space count, the same test that widens
      // the advance while painting. With 12 px spare and 4 such spaces, each grows by 3 px.
      if (!content.estimated) {
        spaces = 0;
        for (const LineItem& item : lines.items()) spaces += item.kind == LineItemKind::text && item.text == " ";
      }
      if (extra > 0 && spaces > 0) {
        per_space = extra / static_cast<double>(spaces);
        word_spacing = display::rounded_display_number(per_space);
      }
    }
    // Must come after the share per space is known and before the items are painted.
    lines.finish(content, per_space);

    // Tracks whether the line drew anything that gives it a document position; images do not
    // count.
    bool positioned = false;
    const InlineLine here{&line, line_top, baseline};
    for (const LineItem& item : lines.items()) {
      switch (item.kind) {
        case LineItemKind::text: {
          double advance = item.advance;
          // Has to match the spaces counted above, or the line would miss its right edge.
          if (item.measured && item.text == " ") advance += per_space;
          if (const auto rule = inline_items.paint_rule(primitives, item, pen_x, here)) {
            // The rule may move the pen, and a hidden item then takes no width although it still
            // goes through the text painter.
            pen_x = rule->pen_x;
            if (rule->hidden) advance = 0;
          }
          TextRunItem paint;
          paint.text = item.text;
          paint.run = item.run;
          paint.pm_start = item.pm_start;
          paint.pm_end = item.pm_end;
          paint.word_spacing = word_spacing;
          paint.level = item.level;
          paint.logical_order = item.logical_order;
          paint.start_char = item.start_char;
          paint.end_char = item.end_char;
          paint.measured = item.measured;
          paint.synthetic_fallback = line.synthetic_fallback;
          paint.block = &identity;
          paint.font_chains = context.font_chains;
          paint.auto_space_de = auto_space_de;
          paint.auto_space_dn = auto_space_dn;
          paint.field = item.field;
          paint.stamp = &stamp;
          paint.x = pen_x;
          paint.baseline_y = baseline;
          paint.advance = advance;
          paint.line_top = line_top;
          paint.line_bottom = line_bottom;
          paint_text_run(primitives, paint);
          positioned = true;
          pen_x += advance;
          break;
        }
        case LineItemKind::tab:
          inline_items.paint_tab(primitives, item, pen_x, baseline);
          // A tab without a document position leaves the line in need of the empty run below.
          if (item.pm_start) positioned = true;
          pen_x += item.advance;
          break;
        case LineItemKind::image:
          pen_x += inline_items.paint_image(primitives, item, pen_x, here);
          break;
        case LineItemKind::line_break: break;
      }
    }
    // A line without text or a positioned tab gets an empty, zero-width run, so that it still has
    // a place in the document. Its position is that of the line's first break, else one past the
    // fragment's start: 10 gives 11. With neither, nothing is added.
    if (!positioned) {
      std::optional<int64_t> caret = lines.first_line_break(line);
      if (!caret && fragment.pm_start) caret = position_plus(*fragment.pm_start, 1);
      if (caret) {
        display::PrimitiveMetadata m = own_metadata();
        m.docStart = caret;
        m.docEnd = caret;
        primitives.push_back(text_primitive("", line_start, baseline, 0, plain_font, kTextColor, std::move(m)));
      }
    }
    y = line_bottom;
  }

  // 9: the pilcrow of a revised paragraph mark, after the paragraph's last line.
  if (mark_record && painted_line && !flag(fragment.carried_to_next)) {
    display::PrimitiveMetadata m = own_metadata();
    m.structuralRevision = *mark_record;
    // The metadata is copied here, because a deleted mark's strike reuses it below.
    primitives.push_back(text_primitive("\xC2\xB6", pen_x + 2, baseline, 8, plain_font, mark.color, m));
    if (mark.kind == display::StructuralRevisionKind::del) {
      display::DecorationPrimitive strike;
      strike.deco = display::DecorationKind::strike;
      strike.x = display::rounded_display_number(pen_x + 2);
      // The strike crosses the sign 4 px above the baseline, over the same 8 px width.
      strike.y = display::rounded_display_number(baseline - 4);
      strike.w = display::rounded_display_number(8.0);
      strike.h = display::rounded_display_number(1.0);
      strike.color = kDeletionColor;
      primitives.push_back(
          display::Primitive{display::OutOfLine<display::DecorationPrimitive>(std::move(strike)), std::move(m)});
    }
  }

  // Runs last so that borders, tabs, images and other output of the called painters are covered as
  // well.
  stamp_fragment(primitives, first, stamp);
}

}  // namespace qmd::display_builder
