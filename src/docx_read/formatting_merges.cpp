/*
 * Lays one formatting record over another: what the overlay sets wins, and what it leaves unset
 * falls through to the base. The record merges go through merge_frame, which settles the cases
 * where a side is absent, and then through a function that knows the record's members. Plain
 * members are replaced whole, while fonts, underlines, borders, margins and colours follow rules
 * of their own. The _into forms change the base in place, and the value-returning forms wrap them.
 * The two sides are not interchangeable, so a chain of styles has to be applied from the most
 * general to the most specific.
 */
#include "docx_read/formatting_merges.hpp"

#include <array>
#include <utility>

namespace qmd::docx {


namespace {

// Presence decides, not the value: a bold of false over a bold of true gives false, while an
// absent bold leaves true.
template <class Optional>
void replace(Optional& result, const Optional& overlay) {
  if (overlay) result = overlay;
}

// Members are named one by one. One left out of the call keeps the base's value when both records
// are present, so a new member has to be added to its record's merge.
template <class R, class... M>
void replace_all(R& result, const R& overlay, M R::*... members) {
  (replace(result.*members, overlay.*members), ...);
}

// The common frame; `apply` lays a present overlay over a present base.
template <class Optional, class Apply>
void merge_frame(Optional& base, const Optional& overlay, Apply apply) {
  if (!overlay) return;
  if (!base) {
    // The overlay is copied as it stands and `apply` does not run, so its special rules do not
    // either: a bare automatic text colour, which merge_text would skip, is kept here.
    base = overlay;
    return;
  }
  apply(*base, *overlay);
}

// Start from the base's composite, or an empty one, and replace what the overlay's sets.
template <class Optional, class... M>
void member_by_member(Optional& result, const Optional& overlay, M Optional::value_type::*... members) {
  using C = typename Optional::value_type;
  // Leaves early so that an absent overlay does not create an empty composite in the result.
  if (!overlay) return;
  // The base's composite is moved out, changed and put back below. With latin en-US and bidi ar-SA
  // in the base and latin fr-FR in the overlay, the result has fr-FR and ar-SA.
  C merged = result ? std::move(*result) : C{};
  replace_all(merged, *overlay, members...);
  result = std::move(merged);
}

// The sides that both border merges loop over. Left and start are separate entries, as are right
// and end, so an overlay's start does not displace a base's left.
constexpr std::array<OptionalBox<BorderSpec> Borders::*, 12> kBorderSides{
    &Borders::top,   &Borders::bottom, &Borders::left,  &Borders::right,
    &Borders::inside_h, &Borders::inside_v, &Borders::between, &Borders::bar,
    &Borders::start, &Borders::end,    &Borders::tl2br, &Borders::tr2bl};

// True when the colour says automatic and nothing else; a theme colour or an rgb value beside the
// flag makes it an ordinary colour.
bool is_bare_auto_color(const ColorValue& c) {
  return c.auto_ == true && !c.rgb && !c.theme_color && !c.theme_tint && !c.theme_shade;
}

void merge_text(TextFormatting& r, const TextFormatting& o) {
  using F = TextFormatting;
  replace_all(r, o, &F::bold, &F::bold_cs, &F::italic, &F::italic_cs, &F::strike,
              &F::double_strike, &F::small_caps, &F::all_caps, &F::hidden, &F::emboss, &F::imprint,
              &F::outline, &F::shadow, &F::rtl, &F::cs, &F::snap_to_grid);
  replace_all(r, o, &F::font_size, &F::font_size_cs, &F::spacing, &F::position, &F::scale,
              &F::kerning);
  replace_all(r, o, &F::vert_align, &F::highlight, &F::effect, &F::emphasis_mark, &F::style_id);
  // Replaced as a unit: the effects of the base do not show through those of the overlay.
  replace(r.modern_effects, o.modern_effects);
  if (o.underline) {
    // The style is the overlay's, but a missing colour is filled from the base: a double underline
    // without a colour over a red single one gives a red double one.
    UnderlineValue u{o.underline->style, o.underline->color};
    if (!u.color && r.underline) u.color = r.underline->color;
    r.underline = std::move(u);
  }
  // A bare automatic colour does not override, so FF0000 under it stays FF0000. Any other colour
  // replaces the base's whole, so that an old theme colour does not linger beside a new rgb value.
  if (o.color && !is_bare_auto_color(*o.color)) r.color = o.color;
  // The colour and the fill are each replaced whole here, unlike in merge_shading, which merges
  // inside them.
  member_by_member(r.shading, o.shading, &ShadingProperties::color, &ShadingProperties::fill,
                   &ShadingProperties::pattern);
  if (o.font_family) {
    FontFamily f = r.font_family ? std::move(*r.font_family) : FontFamily{};
    const FontFamily& of = *o.font_family;
    // A font name and its theme counterpart travel together when the overlay sets either. With
    // ascii_theme in the base and ascii "Arial" in the overlay, the result has "Arial" and no
    // ascii_theme; replacing them separately would leave both set.
    auto pair = [&](std::optional<std::string> FontFamily::*name,
                    std::optional<std::string> FontFamily::*theme) {
      if (of.*name || of.*theme) {
        f.*name = of.*name;
        f.*theme = of.*theme;
      }
    };
    pair(&FontFamily::ascii, &FontFamily::ascii_theme);
    pair(&FontFamily::h_ansi, &FontFamily::h_ansi_theme);
    pair(&FontFamily::east_asia, &FontFamily::east_asia_theme);
    pair(&FontFamily::cs, &FontFamily::cs_theme);
    // The hint belongs to no pair and is replaced by itself.
    replace(f.hint, of.hint);
    r.font_family = std::move(f);
  }
  member_by_member(r.language, o.language, &RunLanguage::latin, &RunLanguage::east_asia,
                   &RunLanguage::bidi);
}

// A first-line indent comes with its hanging flag: the overlay's pair wins only when it sets
// the indent, and then whole.
void pair_rule(std::optional<double>& indent, std::optional<bool>& hanging,
               const std::optional<double>& overlay_indent, const std::optional<bool>& overlay_hanging) {
  // With 360 and hanging true in the base, an overlay of 720 without a flag gives 720 and no flag.
  // An overlay that sets just the flag changes nothing.
  if (!overlay_indent) return;
  indent = overlay_indent;
  hanging = overlay_hanging;
}

// Most members are replaced one by one; indents, numbering, borders and run properties are handled
// apart because their parts depend on each other or merge more deeply.
void merge_paragraph(ParagraphFormatting& r, const ParagraphFormatting& o) {
  using P = ParagraphFormatting;
  replace_all(r, o, &P::alignment, &P::line_spacing_rule, &P::style_id);
  replace_all(r, o, &P::bidi, &P::before_autospacing, &P::after_autospacing, &P::keep_next,
              &P::keep_lines, &P::widow_control, &P::page_break_before, &P::contextual_spacing,
              &P::suppress_line_numbers, &P::suppress_auto_hyphens, &P::snap_to_grid,
              &P::auto_space_de, &P::auto_space_dn);
  replace_all(r, o, &P::space_before, &P::space_after, &P::space_before_lines,
              &P::space_after_lines, &P::line_spacing, &P::indent_left, &P::indent_right,
              &P::indent_left_chars, &P::indent_right_chars, &P::outline_level);
  pair_rule(r.indent_first_line, r.hanging_indent, o.indent_first_line, o.hanging_indent);
  // The indent in characters is paired with its own flag, independently of the pair above.
  pair_rule(r.indent_first_line_chars, r.hanging_indent_chars, o.indent_first_line_chars,
            o.hanging_indent_chars);
  // Tabs are replaced as a whole list: the overlay's stops are not added to those of the base.
  replace_all(r, o, &P::spacing_explicit, &P::num_pr_from_style, &P::frame, &P::shading, &P::tabs);
  // An overlay with just a level keeps the base's list: num_id 3 and ilvl 0 under an ilvl of 2
  // give num_id 3 and ilvl 2.
  member_by_member(r.num_pr, o.num_pr, &NumberingProperties::num_id, &NumberingProperties::ilvl);
  if (o.borders) {
    Borders b = r.borders ? std::move(*r.borders) : Borders{};
    // A side is taken whole, unlike in merge_borders: when the overlay's top border has no size,
    // the size of the base's top border is not carried over.
    for (auto side : kBorderSides) replace(b.*side, (*o.borders).*side);
    r.borders = std::move(b);
  }
  // The nested run properties follow the full text rules, so a base's bold survives an overlay
  // that sets just the font size.
  merge_style_formatting_into(r.run_properties, o.run_properties);
}

constexpr auto kMarginSides = std::array{&CellMargins::top,   &CellMargins::bottom,
                                         &CellMargins::left,  &CellMargins::right,
                                         &CellMargins::start, &CellMargins::end};

// Tests both sides for absence itself, so callers pass their members unchecked. An overlay that
// sets just the top margin leaves the other margins of the base in place.
void merge_margins(OptionalBox<CellMargins>& r, const OptionalBox<CellMargins>& o) {
  if (!o) return;
  CellMargins m = r ? std::move(*r) : CellMargins{};
  for (auto side : kMarginSides) replace(m.*side, (*o).*side);
  r = std::move(m);
}

// Borders and shading use the finer merges, which reach inside each border and colour; floating is
// replaced as a unit.
void merge_table(TableFormatting& r, const TableFormatting& o) {
  using T = TableFormatting;
  replace_all(r, o, &T::width, &T::cell_spacing, &T::indent, &T::justification, &T::layout,
              &T::style_id, &T::overlap, &T::bidi, &T::style_row_band_size,
              &T::style_col_band_size, &T::floating);
  // The base's borders are moved into the call and assigned back at once, so r.borders is not left
  // in a moved-from state.
  if (o.borders) r.borders = merge_borders(std::move(r.borders), *o.borders);
  merge_margins(r.cell_margins, o.cell_margins);
  member_by_member(r.look, o.look, &TableLook::first_column, &TableLook::first_row,
                   &TableLook::last_column, &TableLook::last_row, &TableLook::no_h_band,
                   &TableLook::no_v_band, &TableLook::value);
  if (o.shading) r.shading = merge_shading(std::move(r.shading), *o.shading);
}

// The members are independent here: an overlay that sets height alone keeps the base's
// height_rule.
void merge_row(TableRowFormatting& r, const TableRowFormatting& o) {
  using R = TableRowFormatting;
  replace_all(r, o, &R::height, &R::width_before, &R::width_after, &R::height_rule,
              &R::justification, &R::header, &R::cant_split, &R::hidden, &R::grid_before,
              &R::grid_after, &R::conditional_format);
}

// Borders, margins and shading follow the same rules as in merge_table, so a change to one of
// those rules reaches both.
void merge_cell(TableCellFormatting& r, const TableCellFormatting& o) {
  using C = TableCellFormatting;
  replace_all(r, o, &C::width, &C::vertical_align, &C::text_direction, &C::v_merge, &C::grid_span,
              &C::fit_text, &C::no_wrap, &C::hide_mark, &C::conditional_format);
  if (o.borders) r.borders = merge_borders(std::move(r.borders), *o.borders);
  merge_margins(r.margins, o.margins);
  if (o.shading) r.shading = merge_shading(std::move(r.shading), *o.shading);
}

}  // namespace

// The plain and the boxed optional forms run the same templates, so a rule changed in merge_text
// holds for both.
void merge_style_formatting_into(std::optional<TextFormatting>& base, const std::optional<TextFormatting>& overlay) {
  merge_frame(base, overlay, merge_text);
}

void merge_style_formatting_into(OptionalBox<TextFormatting>& base, const OptionalBox<TextFormatting>& overlay) {
  merge_frame(base, overlay, merge_text);
}

void merge_paragraph_formatting_into(OptionalBox<ParagraphFormatting>& base,
                                     const OptionalBox<ParagraphFormatting>& overlay) {
  merge_frame(base, overlay, merge_paragraph);
}

void merge_table_formatting_into(OptionalBox<TableFormatting>& base, const OptionalBox<TableFormatting>& overlay) {
  merge_frame(base, overlay, merge_table);
}

void merge_table_row_formatting_into(OptionalBox<TableRowFormatting>& base,
                                     const OptionalBox<TableRowFormatting>& overlay) {
  merge_frame(base, overlay, merge_row);
}

void merge_table_cell_formatting_into(OptionalBox<TableCellFormatting>& base,
                                      const OptionalBox<TableCellFormatting>& overlay) {
  merge_frame(base, overlay, merge_cell);
}

// Takes the base by value: the caller's copy is untouched unless it is moved in, and an absent
// overlay returns the base as it came.
std::optional<TextFormatting> merge_style_formatting(std::optional<TextFormatting> base, const std::optional<TextFormatting>& overlay) {
  merge_style_formatting_into(base, overlay);
  return base;
}

void merge_paragraph_formatting_into(std::optional<ParagraphFormatting>& base, const std::optional<ParagraphFormatting>& overlay) {
  merge_frame(base, overlay, merge_paragraph);
}

std::optional<ParagraphFormatting> merge_paragraph_formatting(std::optional<ParagraphFormatting> base, const std::optional<ParagraphFormatting>& overlay) {
  merge_paragraph_formatting_into(base, overlay);
  return base;
}

void merge_table_formatting_into(std::optional<TableFormatting>& base, const std::optional<TableFormatting>& overlay) {
  merge_frame(base, overlay, merge_table);
}

std::optional<TableFormatting> merge_table_formatting(std::optional<TableFormatting> base, const std::optional<TableFormatting>& overlay) {
  merge_table_formatting_into(base, overlay);
  return base;
}

void merge_table_row_formatting_into(std::optional<TableRowFormatting>& base, const std::optional<TableRowFormatting>& overlay) {
  merge_frame(base, overlay, merge_row);
}

std::optional<TableRowFormatting> merge_table_row_formatting(std::optional<TableRowFormatting> base, const std::optional<TableRowFormatting>& overlay) {
  merge_table_row_formatting_into(base, overlay);
  return base;
}

void merge_table_cell_formatting_into(std::optional<TableCellFormatting>& base, const std::optional<TableCellFormatting>& overlay) {
  merge_frame(base, overlay, merge_cell);
}

std::optional<TableCellFormatting> merge_table_cell_formatting(std::optional<TableCellFormatting> base, const std::optional<TableCellFormatting>& overlay) {
  merge_table_cell_formatting_into(base, overlay);
  return base;
}

// Merges side by side and, within a side, attribute by attribute. An absent base counts as borders
// with no side set, and sides the overlay lacks stay as they are.
Borders merge_borders(std::optional<Borders> base, const Borders& overlay) {
  Borders result = base ? std::move(*base) : Borders{};
  for (auto side : kBorderSides) {
    const OptionalBox<BorderSpec>& o = overlay.*side;
    if (!o) continue;
    OptionalBox<BorderSpec>& r = result.*side;
    if (!r) {
      r = o;
      // The colour is built anew from an empty one, so it holds just the members that
      // merge_color_value copies.
      if (o->color) r->color = merge_color_value(std::nullopt, *o->color);
      continue;
    }
    // Style is copied without a presence test, while the other attributes fall back to the base: a
    // single border of size 4 under a double one without a size gives a double border of size 4.
    r->style = o->style;
    if (o->color) r->color = merge_color_value(std::move(r->color), *o->color);
    replace(r->size, o->size);
    replace(r->space, o->space);
    replace(r->shadow, o->shadow);
    replace(r->frame, o->frame);
  }
  return result;
}

// A colour or fill present on both sides is merged inside, so an overlay's fill that sets just a
// tint keeps the theme colour of the base's fill.
ShadingProperties merge_shading(std::optional<ShadingProperties> base, const ShadingProperties& overlay) {
  ShadingProperties result = base ? std::move(*base) : ShadingProperties{};
  if (overlay.color) result.color = merge_color_value(std::move(result.color), *overlay.color);
  if (overlay.fill) result.fill = merge_color_value(std::move(result.fill), *overlay.fill);
  replace(result.pattern, overlay.pattern);
  return result;
}

// The members do not displace each other: a base with an rgb value under an overlay with a theme
// colour gives a colour that holds both. An absent base yields the overlay's own members.
ColorValue merge_color_value(std::optional<ColorValue> base, const ColorValue& overlay) {
  ColorValue result = base ? std::move(*base) : ColorValue{};
  replace_all(result, overlay, &ColorValue::rgb, &ColorValue::theme_color, &ColorValue::theme_tint,
              &ColorValue::theme_shade, &ColorValue::auto_);
  return result;
}

}  // namespace qmd::docx
