/*
 * Builds a paragraph's w:pPr from its formatting, the properties of its mark, its section and its
 * first tracked property change. One function fixes the order of the children and serves both
 * entry points, one returning a string and the other appending to a writer already in use. The
 * order is that of the WordprocessingML schema, so a new property has to go in at its schema
 * position and not at the end. A tracked change calls back into the same code for the previous
 * formatting, with a flag that stops the recursion after one level.
 */
#include "docx_write/paragraph_properties_writer.hpp"

#include <cmath>

#include "docx_write/property_element_pieces.hpp"
#include "docx_write/run_properties_writer.hpp"
#include "docx_write/section_properties_writer.hpp"

namespace qmd::docx {

namespace {

void write_frame(XmlWriter& w, const ParagraphFrame& f) {
  // Tested up front so that a frame with nothing set leaves no bare w:framePr. A new attribute
  // must be added both here and below, or a frame holding only that one would be dropped.
  const bool any = f.width || f.height || is_set(f.h_anchor) || is_set(f.v_anchor) || f.x || f.y ||
                   is_set(f.x_align) || is_set(f.y_align) || is_set(f.wrap);
  if (!any) return;
  w.start_element("w:framePr");
  if (f.width) w.write_rounded_attribute("w:w", f.width);
  if (f.height) w.write_rounded_attribute("w:h", f.height);
  if (is_set(f.h_anchor)) w.write_attribute("w:hAnchor", *f.h_anchor);
  if (is_set(f.v_anchor)) w.write_attribute("w:vAnchor", *f.v_anchor);
  if (f.x) w.write_rounded_attribute("w:x", f.x);
  if (f.y) w.write_rounded_attribute("w:y", f.y);
  if (is_set(f.x_align)) w.write_attribute("w:xAlign", *f.x_align);
  if (is_set(f.y_align)) w.write_attribute("w:yAlign", *f.y_align);
  if (is_set(f.wrap)) w.write_attribute("w:wrap", *f.wrap);
  w.end_element();
}

// Numerically equal when both present, NaN never equal; both absent counts as equal.
bool same_number(std::optional<double> a, std::optional<double> b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

void write_numbering(XmlWriter& w, const ParagraphFormatting& f) {
  if (!f.num_pr) return;
  const NumberingProperties& n = *f.num_pr;
  // Numbering the style already gives is not repeated.
  if (f.num_pr_from_style && same_number(n.num_id, f.num_pr_from_style->num_id) &&
      same_number(n.ilvl, f.num_pr_from_style->ilvl)) {
    // Both numbers have to match before anything is left out. If the style gives list 3 at level 0
    // and the paragraph has list 3 at level 1, the list and the level are both written.
    return;
  }
  if (!n.num_id && !n.ilvl) return;
  w.start_element("w:numPr");
  // The schema puts the level before the list number.
  if (n.ilvl) {
    w.start_element("w:ilvl");
    w.write_rounded_attribute("w:val", n.ilvl);
    w.end_element();
  }
  if (n.num_id) {
    w.start_element("w:numId");
    w.write_rounded_attribute("w:val", n.num_id);
    w.end_element();
  }
  w.end_element();
}

// Of the twelve sides only these six reach a paragraph.
constexpr BorderSlot kParagraphSides[] = {
    {&Borders::top, BorderSide::top},       {&Borders::left, BorderSide::left},
    {&Borders::bottom, BorderSide::bottom}, {&Borders::right, BorderSide::right},
    {&Borders::between, BorderSide::between}, {&Borders::bar, BorderSide::bar},
};

void write_tabs(XmlWriter& w, const std::optional<std::vector<TabStop>>& tabs) {
  // An empty list is treated like an absent one, so no w:tabs element without children is written.
  if (!tabs || tabs->empty()) return;
  w.start_element("w:tabs");
  for (const TabStop& t : *tabs) {
    w.start_element("w:tab");
    w.write_attribute("w:val", t.alignment);
    w.write_rounded_attribute("w:pos", t.position);
    // "none" is what a missing leader means, so it is not spelled out.
    if (is_set(t.leader) && *t.leader != "none") w.write_attribute("w:leader", *t.leader);
    w.end_element();
  }
  w.end_element();
}

// Three states are kept apart: an absent value writes nothing and leaves the style in charge,
// while false writes "0" and so overrides a style that turns the setting on.
void write_autospacing(XmlWriter& w, std::string_view name, std::optional<bool> value) {
  if (value) w.write_attribute(name, *value ? "1" : "0");
}

void write_spacing(XmlWriter& w, const ParagraphFormatting& f) {
  // The same list of fields guards the element and is written below; the two must stay in step.
  const bool any = f.space_before || f.space_after || f.space_before_lines || f.space_after_lines ||
                   f.line_spacing || is_set(f.line_spacing_rule) || f.before_autospacing || f.after_autospacing;
  if (!any) return;
  w.start_element("w:spacing");
  if (f.space_before) w.write_rounded_attribute("w:before", f.space_before);
  if (f.space_after) w.write_rounded_attribute("w:after", f.space_after);
  if (f.space_before_lines) w.write_rounded_attribute("w:beforeLines", f.space_before_lines);
  if (f.space_after_lines) w.write_rounded_attribute("w:afterLines", f.space_after_lines);
  if (f.line_spacing) w.write_rounded_attribute("w:line", f.line_spacing);
  if (is_set(f.line_spacing_rule)) w.write_attribute("w:lineRule", *f.line_spacing_rule);
  write_autospacing(w, "w:beforeAutospacing", f.before_autospacing);
  write_autospacing(w, "w:afterAutospacing", f.after_autospacing);
  w.end_element();
}

void write_indentation(XmlWriter& w, const ParagraphFormatting& f) {
  const bool any = f.indent_left || f.indent_right || f.indent_first_line || f.indent_left_chars ||
                   f.indent_right_chars || f.indent_first_line_chars;
  if (!any) return;
  w.start_element("w:ind");
  if (f.indent_left) w.write_rounded_attribute("w:left", f.indent_left);
  if (f.indent_left_chars) w.write_rounded_attribute("w:leftChars", f.indent_left_chars);
  if (f.indent_right) w.write_rounded_attribute("w:right", f.indent_right);
  if (f.indent_right_chars) w.write_rounded_attribute("w:rightChars", f.indent_right_chars);
  if (f.indent_first_line) {
    // A hanging indent is held as a negative first-line indent.
    if (f.hanging_indent.value_or(false)) {
      // The attribute name carries the direction, so the sign is dropped: -360 with the hanging
      // flag set becomes w:hanging="360".
      w.write_rounded_attribute("w:hanging", std::fabs(*f.indent_first_line));
    } else {
      w.write_rounded_attribute("w:firstLine", f.indent_first_line);
    }
  }
  if (f.indent_first_line_chars) {
    const double y = *f.indent_first_line_chars;
    // An explicit flag wins, and only without one does the sign decide: -150 then gives
    // w:hangingChars="150" and 150 gives w:firstLineChars="150". The sign bit is read rather than
    // compared with zero, so negative zero counts as hanging.
    const bool hanging = f.hanging_indent_chars ? *f.hanging_indent_chars : std::signbit(y);
    w.write_rounded_attribute(hanging ? "w:hangingChars" : "w:firstLineChars", std::fabs(y));
  }
  w.end_element();
}

// The calls follow the schema's sequence for paragraph properties, which Word expects; regrouping
// them by topic would give invalid markup.
void write_formatting(XmlWriter& w, const ParagraphFormatting& f) {
  write_val_element(w, "w:pStyle", f.style_id);
  write_on_off_element(w, "w:keepNext", f.keep_next);
  write_on_off_element(w, "w:keepLines", f.keep_lines);
  write_on_off_element(w, "w:pageBreakBefore", f.page_break_before);
  if (f.frame) write_frame(w, *f.frame);
  write_on_off_element(w, "w:widowControl", f.widow_control);
  write_numbering(w, f);
  write_on_off_element(w, "w:suppressLineNumbers", f.suppress_line_numbers);
  write_border_group(w, f.borders, "w:pBdr", kParagraphSides);
  write_shading(w, f.shading ? &*f.shading : nullptr);
  write_tabs(w, f.tabs);
  write_on_off_element(w, "w:suppressAutoHyphens", f.suppress_auto_hyphens);
  write_on_off_element(w, "w:autoSpaceDE", f.auto_space_de);
  write_on_off_element(w, "w:autoSpaceDN", f.auto_space_dn);
  write_on_off_element(w, "w:bidi", f.bidi);
  write_on_off_element(w, "w:snapToGrid", f.snap_to_grid);
  write_spacing(w, f);
  write_indentation(w, f);
  write_on_off_element(w, "w:contextualSpacing", f.contextual_spacing);
  write_val_element(w, "w:jc", f.alignment);
  if (f.outline_level) {
    w.start_element("w:outlineLvl");
    w.write_number_attribute("w:val", *f.outline_level);
    w.end_element();
  }
}

constexpr std::string_view kRunPropertiesStart = "<w:rPr>";
constexpr std::string_view kRunPropertiesEnd = "</w:rPr>";

// The mark's insertion and deletion come before its formatting children, as the schema orders
// a paragraph mark's run properties.
void write_mark(XmlWriter& w, const ParagraphPropertiesInput& input) {
  // This view points into run_properties below, so that string must stay unchanged until the raw
  // write at the end.
  std::string_view inner;
  std::string run_properties;
  if (input.formatting && input.formatting->run_properties) {
    run_properties = write_run_properties(input.formatting->run_properties);
    const std::string_view text = run_properties;
    // The wrapper is taken off so that the insertion and deletion marks can share one w:rPr with
    // the formatting. The length test asks for at least 7 + 8 = 15 characters, which keeps the
    // subtraction below from wrapping around. Text without this exact wrapper leaves the inner
    // part empty.
    if (text.size() >= kRunPropertiesStart.size() + kRunPropertiesEnd.size() && text.starts_with(kRunPropertiesStart) &&
        text.ends_with(kRunPropertiesEnd)) {
      inner = text.substr(kRunPropertiesStart.size(),
                          text.size() - kRunPropertiesStart.size() - kRunPropertiesEnd.size());
    }
  }
  // A mark with neither a tracked change nor formatting gets no w:rPr at all.
  if (!input.mark_inserted && !input.mark_deleted && inner.empty()) return;
  w.start_element("w:rPr");
  if (input.mark_inserted) write_change_mark(w, "w:ins", *input.mark_inserted);
  if (input.mark_deleted) write_change_mark(w, "w:del", *input.mark_deleted);
  w.write_raw(inner);
  w.end_element();
}

void write_first_change(XmlWriter& w, std::span<const ParagraphPropertyChange> changes) {
  if (changes.empty()) return;
  // Only the first change is written, as the schema allows a single w:pPrChange in a paragraph's
  // properties.
  const ParagraphPropertyChange& change = changes.front();
  ParagraphPropertiesInput previous;
  // The pointer is borrowed from the change, which outlives the call below.
  if (change.previous_formatting) previous.formatting = &change.previous_formatting->get();
  // The previous properties may hold base formatting only. The flag keeps out the mark, the
  // section and further changes, and so also ends the recursion.
  previous.base_only = true;
  std::string inner = write_paragraph_properties(previous);
  // A w:pPrChange must contain a w:pPr. An empty one records that the paragraph had no direct
  // formatting before the change.
  if (inner.empty()) inner = "<w:pPr/>";
  w.write_raw(write_property_change("w:pPrChange", change.info, inner));
}

void write_children(XmlWriter& w, const ParagraphPropertiesInput& input) {
  if (input.formatting) write_formatting(w, *input.formatting);
  // The mark, the section and the change come last, in this order, after all the formatting
  // children.
  if (!input.base_only) {
    write_mark(w, input);
    if (input.section_properties) {
      const std::string section = write_section_properties(*input.section_properties);
      // A section that yields no text adds nothing to the paragraph.
      if (!section.empty()) w.write_raw(section);
    }
    write_first_change(w, input.property_changes);
  }
}

}  // namespace

std::string write_paragraph_properties(const ParagraphPropertiesInput& input) {
  XmlWriter w(512);
  write_children(w, input);
  return enclose_children("w:pPr", std::move(w));
}

// Writes the same children as write_paragraph_properties, but into the caller's writer, without
// returning a separate string for the caller to copy in.
void append_paragraph_properties(XmlWriter& w, const ParagraphPropertiesInput& input) {
  append_enclosed(w, "<w:pPr>", "</w:pPr>", [&](XmlWriter& out) { write_children(out, input); });
}

}  // namespace qmd::docx
