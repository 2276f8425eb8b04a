/*
 * Draws the items of a text line that are not text: tabs with their leaders and underlines,
 * pictures and shapes in the line, and horizontal rules. The painter works on one paragraph and
 * remembers which runs it has drawn, so a tab or picture run split over several items is drawn
 * once. The tab stops with leaders are collected and sorted at the first need and then reused. The
 * painting calls append to the caller's list, and the pen stays with the caller: a picture returns
 * how far the pen moves, a rule returns where it stands.
 */
#include "display_builder/inline_items.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "display_builder/image_attributes.hpp"
#include "display_builder/paint_numbers.hpp"
#include "display_builder/run_paint_attributes.hpp"
#include "display_builder/shape_painting.hpp"
#include "display_list/rounded_number.hpp"

namespace qmd::display_builder {

namespace {

using build_input::ImageRunIn;
using build_input::RunPropertiesIn;
using build_input::TabRunIn;
using display::rounded_display_number;

// A rule's drawn height is its height less the 0.4 pt its outline takes.
constexpr double kRuleInset = 0.5333333333333333;
// Used for the four lines of a shaded rule; the rule's own colour fills only the unshaded form.
constexpr std::string_view kRuleOutline = "#000000";

// The unconstrained parameter makes this a template, so one helper serves the text, line,
// rectangle, image and decoration kinds.
display::Primitive with_metadata(auto kind, display::PrimitiveMetadata metadata) {
  display::Primitive primitive;
  primitive.kind = std::move(kind);
  primitive.metadata = display::HeldMetadata(std::move(metadata));
  return primitive;
}

// Tab leaders are drawn as underline decorations too; the pattern flags and the height on the line
// set them apart.
display::Primitive decoration(double x, double y, double w, double h, std::string_view color, bool dashed,
                              bool dotted, display::PrimitiveMetadata metadata) {
  display::DecorationPrimitive d;
  d.deco = display::DecorationKind::underline;
  d.x = rounded_display_number(x);
  d.y = rounded_display_number(y);
  d.w = rounded_display_number(w);
  d.h = rounded_display_number(h);
  d.color = color;
  d.dashed = dashed;
  d.dotted = dotted;
  return with_metadata(display::OutOfLine<display::DecorationPrimitive>(std::move(d)), std::move(metadata));
}

display::Primitive rule_line(double x1, double y1, double x2, double y2) {
  display::LinePrimitive line;
  line.x1 = rounded_display_number(x1);
  line.y1 = rounded_display_number(y1);
  line.x2 = rounded_display_number(x2);
  line.y2 = rounded_display_number(y2);
  line.strokeWidth = rounded_display_number(1.0);
  line.color = kRuleOutline;
  return with_metadata(display::OutOfLine<display::LinePrimitive>(std::move(line)), {});
}

// The text of `copies` copies of the glyph, from the pen over the tab's room, with the leader's
// own font, size and colour noted where it gives them.
display::Primitive glyph_leader(const build_input::LeaderGlyphIn& leader, const RunPropertiesIn& run,
                                uint64_t copies, double pen_x, double baseline, double tab_advance) {
  // The glyph and its advance are read without a check here: paint_tab calls this only after
  // testing both.
  const std::string& glyph = *leader.glyph;
  std::string text;
  // The product stays bounded because leader_copies limits the copies by the glyph's length in
  // bytes.
  text.reserve(glyph.size() * copies);
  for (uint64_t i = 0; i < copies; ++i) text += glyph;
  display::TextRunPrimitive t;
  t.text = text;
  t.x = rounded_display_number(pen_x);
  t.baselineY = rounded_display_number(baseline);
  // The whole room of the tab, not the copies times the leader's advance, which may be less.
  t.width = rounded_display_number(tab_advance);
  // The text itself is set in the run's font and colour; the leader's own appear only in the
  // metadata below.
  t.font = font_shorthand(run);
  const std::string color = run_color(run);
  t.color = color;
  if (flag(run.rtl)) t.rtl = true;
  display::LeaderGlyphMetadata noted;
  noted.glyph = glyph;
  noted.count = copies;
  // Copied from the finished text primitive, so the note and the drawn text hold the same rounded
  // numbers.
  noted.x = t.x;
  noted.baselineY = t.baselineY;
  noted.advance = rounded_display_number(*leader.advance);
  noted.width = t.width;
  noted.font = leader.font;
  noted.size = rounded_display_number(leader.font_size);
  noted.color = leader.color;
  noted.rtl = t.rtl;
  display::PrimitiveMetadata metadata;
  metadata.leaderGlyphs = display::OutOfLine<display::LeaderGlyphMetadata>(std::move(noted));
  return with_metadata(display::OutOfLine<display::TextRunPrimitive>(std::move(t)), std::move(metadata));
}

// y offset from the baseline, thickness and pattern of a line leader at size s px.
void paint_built_in_leader(std::vector<display::Primitive>& primitives, BuiltInLeader leader,
                           const RunPropertiesIn& run, double pen_x, double baseline, double advance,
                           const display::PrimitiveMetadata& metadata) {
  // Page y grows downwards, so subtracting goes up. At 16 px the dotted and dashed leaders lie 4
  // px above the baseline, while the solid ones lie below it at the underline's drop.
  const double s = run_font_px(run);
  const double t = text_line_thickness(s);
  const double above = baseline - round_whole(s * 0.25);
  const double below = baseline + underline_drop(s);
  const std::string color = run_color(run);
  switch (leader) {
    // Both names are drawn as the same dotted line at the same height.
    case BuiltInLeader::dot:
    case BuiltInLeader::middle_dot:
      primitives.push_back(decoration(pen_x, above, advance, t, color, false, true, metadata));
      break;
    case BuiltInLeader::hyphen:
      primitives.push_back(decoration(pen_x, above, advance, t, color, true, false, metadata));
      break;
    case BuiltInLeader::underscore:
      primitives.push_back(decoration(pen_x, below, advance, t, color, false, false, metadata));
      break;
    case BuiltInLeader::heavy:
      // The thickness has a floor of 2 px, so small text still gets a heavy line.
      primitives.push_back(decoration(pen_x, below, advance, std::max(t, 2.0), color, false, false, metadata));
      break;
    case BuiltInLeader::none: break;
  }
}

// A run's underline is drawn under its tab too, unless it underlines words only.
bool underlines_tab(const RunPropertiesIn& run) {
  // True does not mean that there is an underline: an absent one passes as well, and
  // run_underline_decoration, which may return nothing, decides in the end.
  if (!run.underline || !run.underline->is_object()) return true;
  const json::Value* style = run.underline->as_object().find("style");
  return !(style && style->is_string() && (style->as_string() == "words" || style->as_string() == "none"));
}

// The box of a picture in the line: its rotated bounds where given, else its own size.
std::pair<double, double> inline_size(const ImageRunIn& image) {
  // Each side falls back to the picture's own size by itself.
  const auto& bounds = image.look.rotation_bounds;
  if (!bounds) return {image.width, image.height};
  return {bounds->width.value_or(image.width), bounds->height.value_or(image.height)};
}

// The shape carried on a picture run, in the picture's box; everything it draws is marked as one
// atom of the line with the run's link and tracked change. False when the shape does not read.
[[gnu::noinline]] bool paint_inline_shape(std::vector<display::Primitive>& primitives, const ImageRunIn& image,
                                          double x, double y, double w, double h, const PagePaintContext& context) {
  auto shape = build_input::read_inline_shape_in(*image.inline_shape);
  // Leaves before anything is appended, so the caller can still paint the run as a plain picture.
  if (!shape.ok()) return false;
  build_input::ShapeFragmentIn fragment;
  fragment.box = build_input::FragmentBoxIn{json::Value(), x, y, w, h};
  fragment.range.pm_start = image.pm_start;
  fragment.range.pm_end = image.pm_end;
  // Marks where the shape's primitives begin. An index stays valid when the vector grows, which a
  // pointer or iterator might not.
  const size_t first = primitives.size();
  paint_shape(primitives, fragment, *shape, context);
  // A run without a link leaves the links of the shape's own text as they are.
  const bool linked = image.hyperlink || image.hlink_href;
  const std::optional<display::Revision> revision = image_run_revision(image);
  for (size_t i = first; i < primitives.size(); ++i) {
    display::edit_metadata(primitives[i], [&](display::PrimitiveMetadata& m) {
      m.inlineShapeAtom = true;
      if (linked) apply_image_hyperlink(m, image.hyperlink, image.hlink_href);
      // A run without a tracked change leaves the revisions set by the shape's own painting as
      // they are.
      if (revision) m.revision = *revision;
    });
  }
  return true;
}

}  // namespace

// Names are matched exactly; an unknown one counts as no leader and draws nothing.
BuiltInLeader built_in_leader(std::string_view name) {
  if (name == "dot") return BuiltInLeader::dot;
  if (name == "middleDot") return BuiltInLeader::middle_dot;
  if (name == "hyphen") return BuiltInLeader::hyphen;
  if (name == "underscore") return BuiltInLeader::underscore;
  if (name == "heavy") return BuiltInLeader::heavy;
  return BuiltInLeader::none;
}

// A tab of 50 with an advance of 6 has room for 8 whole copies, within the two limits. The advance
// must be above 0, which paint_tab checks before calling.
uint64_t leader_copies(std::optional<uint64_t> count, double tab_advance, double advance, size_t glyph_bytes) {
  uint64_t copies = kMaxLeaderCopies;
  // A given count may be 0, and then nothing is drawn, while a count worked out from the room is
  // at least 1.
  if (count) {
    copies = std::min(*count, kMaxLeaderCopies);
  } else {
    const double fits = std::floor(tab_advance / advance);
    // The comparison comes before the cast because converting a double beyond the integer's range
    // is undefined. A quotient that is too large keeps the limit set above.
    if (fits < static_cast<double>(kMaxLeaderCopies)) copies = fits >= 1 ? static_cast<uint64_t>(fits) : 1;
  }
  // The byte limit is turned into whole copies, so a glyph of several bytes is not cut. A glyph
  // longer than the limit gives 0.
  return glyph_bytes == 0 ? 0 : std::min<uint64_t>(copies, kMaxLeaderBytes / glyph_bytes);
}

// Tab stops are measured from origin_x, while a rule alone on its line is aligned from left_edge;
// the two may differ.
InlineItemPainter::InlineItemPainter(const build_input::ParagraphBlockIn& block, LineContentBuilder& lines,
                                     const PagePaintContext& context, double origin_x, double left_edge)
    : block_(block), lines_(lines), context_(context), origin_x_(origin_x), left_edge_(left_edge) {}

bool InlineItemPainter::first_draw(size_t run_index) {
  // Asking also marks the run as drawn, so call this only after the other checks have passed. The
  // index is tested first, and one out of range is not recorded.
  return run_index < block_.runs.size() && drawn_.insert(run_index).second;
}

BuiltInLeader InlineItemPainter::leader_from_stops(double pen_x) {
  if (!block_.attrs || !block_.attrs->tabs) return BuiltInLeader::none;
  if (!stops_ready_) {
    // Set before the charge: when the charge is refused, the stops stay empty, later tabs find no
    // leader, and no second charge is made.
    stops_ready_ = true;
    // Made again for each fragment of the paragraph: what it costs counts with the fragment's text.
    if (!lines_.charge(block_.attrs->tabs->size())) return BuiltInLeader::none;
    for (const build_input::TabStopIn& stop : *block_.attrs->tabs) {
      // A NaN position has no order and would break both the sort and the binary search below.
      if ((stop.val && *stop.val == "clear") || !stop.pos || std::isnan(*stop.pos)) continue;
      // Stops without a leader are not kept, so the search finds the nearest stop that names one.
      if (!stop.leader || *stop.leader == "none") continue;
      // At 96 dpi a pixel is 15 twips, so a stop at 720 becomes 48, in the same unit as the pen.
      stops_.emplace_back(*stop.pos / 15, built_in_leader(*stop.leader));
    }
    // The sort must be stable to keep stops at equal positions in their listed order.
    std::stable_sort(stops_.begin(), stops_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  // The nearest stop beyond the pen, half a pixel on; the first listed of equal ones.
  const double past = (pen_x - origin_x_) + 0.5;
  // With stops at 48 and 96 and the pen 47.8 from the origin, the search starts at 48.3 and finds
  // 96: a pen practically on a stop counts as past it.
  const auto next = std::upper_bound(stops_.begin(), stops_.end(), past,
                                     [](double p, const auto& stop) { return p < stop.first; });
  return next == stops_.end() ? BuiltInLeader::none : next->second;
}

void InlineItemPainter::paint_tab(std::vector<display::Primitive>& primitives, const LineItem& item, double pen_x,
                                  double baseline) {
  const double advance = item.advance;
  // Written as a negation so that a NaN advance is refused as well.
  if (!(advance > 0) || item.run_index >= block_.runs.size()) return;
  const auto* tab = std::get_if<TabRunIn>(&block_.runs[item.run_index]);
  // The run is marked as drawn only once it is known to be a tab.
  if (!tab || !first_draw(item.run_index)) return;
  const RunPropertiesIn& run = tab->properties;
  display::PrimitiveMetadata metadata;
  metadata.docStart = tab->pm_start;
  metadata.docEnd = tab->pm_end;
  // The item's own order wins over the run's. This metadata goes to line leaders and the
  // underline; a glyph leader carries its own.
  metadata.logicalOrder = item.logical_order ? item.logical_order : run.logical_order;
  metadata.bidiLevel = run.bidi_level;

  // A tab that names a glyph does not use the paragraph's stops, even when the glyph turns out not
  // to be drawable.
  const build_input::LeaderGlyphIn* glyphs =
      tab->leader_glyphs && tab->leader_glyphs->glyph ? &*tab->leader_glyphs : nullptr;
  if (glyphs) {
    const std::string& glyph = *glyphs->glyph;
    // Ensures what the two calls below rely on: an advance that is present, finite and above 0 to
    // divide by, and a glyph with text.
    const bool drawable = !glyph.empty() && glyphs->advance && std::isfinite(*glyphs->advance) && *glyphs->advance > 0;
    const uint64_t copies = drawable ? leader_copies(glyphs->count, advance, *glyphs->advance, glyph.size()) : 0;
    if (copies > 0) primitives.push_back(glyph_leader(*glyphs, run, copies, pen_x, baseline, advance));
  } else {
    paint_built_in_leader(primitives, leader_from_stops(pen_x), run, pen_x, baseline, advance, metadata);
  }

  if (!underlines_tab(run)) return;
  const double s = run_font_px(run);
  // Only the underline follows the raised or lowered text; the leader above keeps the line's
  // baseline. At 20 px, superscript moves it up by 8 and subscript down by 4.
  double b = baseline - run.position_px.value_or(0);
  if (flag(run.superscript)) b -= s * 0.4;
  if (flag(run.subscript)) b += s * 0.2;
  if (auto underline = run_underline_decoration(run, metadata, pen_x, b, advance)) {
    primitives.push_back(std::move(*underline));
  }
}

double InlineItemPainter::paint_image(std::vector<display::Primitive>& primitives, const LineItem& item,
                                      double pen_x, const InlineLine& line) {
  const ImageRunIn& image = *item.image;
  // Such pictures do not take up room along the line, so the text after them starts at the same
  // pen.
  const bool keeps_pen = (image.display_mode && *image.display_mode == "block") ||
                         (image.wrap_type && *image.wrap_type == "topAndBottom");
  const auto [w, h] = inline_size(image);
  const double moved = keeps_pen ? 0 : w;
  // A repeated item still reports the full move, so the pen advances the same whether or not the
  // picture is drawn.
  if (!first_draw(item.run_index)) return moved;
  // A picture alone on its line is centred in the line's height: 20 in a line of 40 starts 10
  // below the top, and a taller one starts at the top. Otherwise its bottom edge sits on the
  // baseline.
  const double y = item.alone_on_line ? line.top + std::max((line.line->line_height - h) * 0.5, 0.0)
                                      : line.baseline - h;
  // A shape that cannot be read falls through and is painted as a picture from the same run.
  if (image.inline_shape && paint_inline_shape(primitives, image, pen_x, y, w, h, context_)) return moved;
  display::PrimitiveMetadata metadata;
  transform_list(metadata, image, pen_x, y);
  // The document range comes from the line item, not from the image run.
  metadata.docStart = item.pm_start;
  metadata.docEnd = item.pm_end;
  metadata.logicalOrder = item.logical_order;
  metadata.bidiLevel = item.level;
  display::ImagePrimitive picture = image_run_picture(image, pen_x, y, w, h);
  primitives.push_back(
      with_metadata(display::OutOfLine<display::ImagePrimitive>(std::move(picture)), std::move(metadata)));
  return moved;
}

// Returns nothing for an item that is not a rule. Otherwise the result tells the caller where the
// rule starts and whether it is hidden.
std::optional<InlineItemPainter::RuleStand> InlineItemPainter::paint_rule(std::vector<display::Primitive>& primitives,
                                                                         const LineItem& item, double pen_x,
                                                                         const InlineLine& line) {
  const layout::HorizontalRule* rule = lines_.rule_of(item);
  if (!rule) return std::nullopt;
  RuleStand stand{pen_x, item.run && flag(item.run->hidden)};
  // A hidden rule still returns a stand, at the unmoved pen, but draws nothing.
  if (stand.hidden) return stand;
  const double w = lines_.rule_width(*rule);
  // An item that is a rule must carry its start position, since it is read here without a check.
  if (lines_.rule_alone(*line.line, *item.pm_start)) {
    // The share of the free room left of the rule; alignments other than left and right are
    // centred. With room for 600 and a width of 200, right adds 400 and centre 200.
    const double f = rule->alignment == "right" ? 1 : rule->alignment == "left" ? 0 : 0.5;
    stand.pen_x = left_edge_ + (lines_.rule_room() - w) * f;
  }
  // A rule thinner than the inset gets height 0 instead of a negative one.
  const double drawn = std::max(rule->height - kRuleInset, 0.0);
  if (rule->no_shade) {
    display::RectPrimitive rect;
    rect.x = rounded_display_number(stand.pen_x);
    // The filled form ends exactly on the baseline.
    rect.y = rounded_display_number(line.baseline - drawn);
    rect.w = rounded_display_number(w);
    rect.h = rounded_display_number(drawn);
    rect.fill = rule->color;
    primitives.push_back(with_metadata(display::OutOfLine<display::RectPrimitive>(std::move(rect)), {}));
    return stand;
  }
  // The outlined form starts 1 px to the right of the stand, and the returned pen does not include
  // that pixel.
  const double x0 = stand.pen_x + 1, x1 = x0 + w;
  // The top is measured with the full height, so the lower line ends above the baseline by the
  // inset: a height of 2 runs from 2 to about 0.53 above it.
  const double y0 = line.baseline - rule->height, y1 = y0 + drawn;
  primitives.push_back(rule_line(x0, y0, x1, y0));
  primitives.push_back(rule_line(x0, y1, x1, y1));
  primitives.push_back(rule_line(x0, y0, x0, y1));
  primitives.push_back(rule_line(x1, y0, x1, y1));
  return stand;
}

}  // namespace qmd::display_builder
