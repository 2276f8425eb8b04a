/*
 * Turns the formatting records of a table, a row or a cell into the matching WordprocessingML
 * property element. Each element's children go into one XmlWriter in a fixed order: the formatting
 * itself, then for rows and cells the structural change, then the first property change. That
 * order has to hold because the schema prescribes it. A property change carries the earlier
 * formatting, which goes back through the same public function with an empty change list, so the
 * recursion stops one level down. Rows and cells have a string form and an append form over shared
 * child writers, and nothing is kept between calls.
 */
#include "docx_write/table_properties_writer.hpp"

#include "docx_write/property_element_pieces.hpp"
#include "docx_write/run_properties_writer.hpp"

namespace qmd::docx {

namespace {

// The first change, as the element's last child: the previous formatting written by the same
// writer, or the empty element when it gives nothing.
template <class Change, class WriteFormatting>
void write_first_change(XmlWriter& w, std::span<const Change> changes, std::string_view element,
                        std::string_view change_element, WriteFormatting write_formatting) {
  if (changes.empty()) return;
  const Change& change = changes.front();
  // A change without previous formatting passes a null record, which gives the empty text and so
  // takes the fallback on the next line.
  std::string inner = write_formatting(change.previous_formatting ? &*change.previous_formatting : nullptr);
  // The schema requires the old properties element inside the change element, so an empty result
  // still has to leave one behind: for "w:tcPr" the change then holds a bare w:tcPr element.
  if (inner.empty()) inner = "<" + std::string(element) + "/>";
  w.write_raw(write_property_change(change_element, change.info, inner));
}

// write_cnf_style gives finished markup rather than a value, so it goes in raw; escaping it would
// turn the element into plain text.
void write_cnf_style_into(XmlWriter& w, const std::optional<ConditionalFormatStyle>& style) {
  const std::string text = write_cnf_style(style);
  if (!text.empty()) w.write_raw(text);
}

void write_floating(XmlWriter& w, const FloatingTableProperties& f) {
  // These are the same ten fields that are written below. A new field has to be added in both
  // places: one added only below would be lost whenever it is the only one set.
  const bool any = is_set(f.horz_anchor) || is_set(f.vert_anchor) || f.tblp_x || is_set(f.tblp_x_spec) ||
                   f.tblp_y || is_set(f.tblp_y_spec) || f.top_from_text || f.bottom_from_text ||
                   f.left_from_text || f.right_from_text;
  if (!any) return;
  w.start_element("w:tblpPr");
  if (is_set(f.horz_anchor)) w.write_attribute("w:horzAnchor", *f.horz_anchor);
  if (is_set(f.vert_anchor)) w.write_attribute("w:vertAnchor", *f.vert_anchor);
  if (f.tblp_x) w.write_rounded_attribute("w:tblpX", f.tblp_x);
  if (is_set(f.tblp_x_spec)) w.write_attribute("w:tblpXSpec", *f.tblp_x_spec);
  if (f.tblp_y) w.write_rounded_attribute("w:tblpY", f.tblp_y);
  if (is_set(f.tblp_y_spec)) w.write_attribute("w:tblpYSpec", *f.tblp_y_spec);
  if (f.top_from_text) w.write_rounded_attribute("w:topFromText", f.top_from_text);
  if (f.bottom_from_text) w.write_rounded_attribute("w:bottomFromText", f.bottom_from_text);
  if (f.left_from_text) w.write_rounded_attribute("w:leftFromText", f.left_from_text);
  if (f.right_from_text) w.write_rounded_attribute("w:rightFromText", f.right_from_text);
  w.end_element();
}

// Three states are kept apart: true gives "1", false gives "0", and an absent value gives no
// attribute. An explicit w:noHBand="0", which leaves row banding on, thus stays distinct from a
// look that says nothing about banding.
void write_look_switch(XmlWriter& w, std::string_view name, std::optional<bool> value) {
  if (value) w.write_attribute(name, *value ? "1" : "0");
}

// There is no test for an empty record as in write_floating: a look that is present but has
// nothing set still gives a w:tblLook element without attributes.
void write_look(XmlWriter& w, const TableLook& look) {
  w.start_element("w:tblLook");
  if (is_set(look.value)) w.write_attribute("w:val", *look.value);
  write_look_switch(w, "w:firstRow", look.first_row);
  write_look_switch(w, "w:lastRow", look.last_row);
  write_look_switch(w, "w:firstColumn", look.first_column);
  write_look_switch(w, "w:lastColumn", look.last_column);
  write_look_switch(w, "w:noHBand", look.no_h_band);
  write_look_switch(w, "w:noVBand", look.no_v_band);
  w.end_element();
}

// The calls follow the child sequence that the schema fixes for w:tblPr, from w:tblStyle to
// w:tblLook, so a new property belongs at its schema position and not at the end. The tracked
// change is added by the caller afterwards, since it must come last.
void write_table_formatting(XmlWriter& w, const TableFormatting& t) {
  write_val_element(w, "w:tblStyle", t.style_id);
  if (t.floating) write_floating(w, *t.floating);
  write_val_element(w, "w:tblOverlap", t.overlap);
  write_flag_element(w, "w:bidiVisual", t.bidi);
  write_table_measurement(w, t.width, "w:tblW");
  write_val_element(w, "w:jc", t.justification);
  write_table_measurement(w, t.cell_spacing, "w:tblCellSpacing");
  write_table_measurement(w, t.indent, "w:tblInd");
  write_table_border_group(w, t.borders, "w:tblBorders");
  write_shading(w, t.shading ? &*t.shading : nullptr);
  // The layout is held in w:type and not in w:val, so the element is spelled out here instead of
  // going through write_val_element.
  if (is_set(t.layout)) {
    w.start_element("w:tblLayout");
    w.write_attribute("w:type", *t.layout);
    w.end_element();
  }
  write_cell_margins(w, t.cell_margins, "w:tblCellMar");
  if (t.look) write_look(w, *t.look);
}

void write_grid_count(XmlWriter& w, std::string_view name, const std::optional<double>& count) {
  // The test is for presence, not size: a count of 0 is still written, as w:val="0".
  if (!count) return;
  w.start_element(name);
  w.write_rounded_attribute("w:val", count);
  w.end_element();
}

void write_row_formatting(XmlWriter& w, const TableRowFormatting& r) {
  write_cnf_style_into(w, r.conditional_format);
  // The grid columns a row leaves empty before and after its cells place every cell of the row:
  // without them a saved row would slide its cells to the table's start.
  write_grid_count(w, "w:gridBefore", r.grid_before);
  write_grid_count(w, "w:gridAfter", r.grid_after);
  write_table_measurement(w, r.width_before, "w:wBefore");
  write_table_measurement(w, r.width_after, "w:wAfter");
  write_flag_element(w, "w:cantSplit", r.cant_split);
  write_flag_element(w, "w:tblHeader", r.header);
  // The height rule is an attribute of the height element, so a rule without a height is dropped.
  if (r.height) {
    w.start_element("w:trHeight");
    w.write_rounded_attribute("w:val", r.height->value);
    if (is_set(r.height_rule)) w.write_attribute("w:hRule", *r.height_rule);
    w.end_element();
  }
  write_val_element(w, "w:jc", r.justification);
  write_flag_element(w, "w:hidden", r.hidden);
}

void write_cell_formatting(XmlWriter& w, const TableCellFormatting& c) {
  write_cnf_style_into(w, c.conditional_format);
  write_table_measurement(w, c.width, "w:tcW");
  // A cell without w:gridSpan covers one grid column, so a span of 1 needs no element, and 0 or
  // less is left out as well. A span of 3 gives w:val="3".
  if (c.grid_span && *c.grid_span > 1) {
    w.start_element("w:gridSpan");
    w.write_rounded_attribute("w:val", c.grid_span);
    w.end_element();
  }
  // Merged cells need the element in every row of the merge. "restart" opens a merge and is
  // written out; another set value, such as "continue", gives a bare w:vMerge, which by the
  // standard means that the cell continues the one above. Leaving the element out there would
  // split the merge.
  if (is_set(c.v_merge)) {
    w.start_element("w:vMerge");
    if (*c.v_merge == "restart") w.write_attribute("w:val", "restart");
    w.end_element();
  }
  write_table_border_group(w, c.borders, "w:tcBorders");
  write_shading(w, c.shading ? &*c.shading : nullptr);
  write_flag_element(w, "w:noWrap", c.no_wrap);
  write_cell_margins(w, c.margins, "w:tcMar");
  write_val_element(w, "w:textDirection", c.text_direction);
  write_flag_element(w, "w:tcFitText", c.fit_text);
  write_val_element(w, "w:vAlign", c.vertical_align);
  write_flag_element(w, "w:hideMark", c.hide_mark);
}

// The type text picks the mark. A type other than the two row types, such as a cell insertion,
// writes nothing and is not an error.
void write_row_structural_change(XmlWriter& w, const TableStructuralChangeInfo* change) {
  if (!change) return;
  if (change->type == "tableRowInsertion") {
    write_trimmed_change_mark(w, "w:ins", change->info);
  } else if (change->type == "tableRowDeletion") {
    write_trimmed_change_mark(w, "w:del", change->info);
  }
}

void write_cell_structural_change(XmlWriter& w, const TableStructuralChangeInfo* change) {
  if (!change) return;
  if (change->type == "tableCellInsertion") {
    write_trimmed_change_mark(w, "w:cellIns", change->info);
  } else if (change->type == "tableCellDeletion") {
    write_trimmed_change_mark(w, "w:cellDel", change->info);
  } else if (change->type == "tableCellMerge") {
    // A merge records the vertical merge state now and before the change in two further
    // attributes, so it is built by hand here, while the insertion and deletion marks come from
    // the shared helper.
    w.start_element("w:cellMerge");
    write_change_attributes(w, change->info, true);
    if (is_set(change->v_merge)) w.write_attribute("w:vMerge", *change->v_merge);
    if (is_set(change->v_merge_orig)) w.write_attribute("w:vMergeOrig", *change->v_merge_orig);
    w.end_element();
  }
}

}  // namespace

// With a style and one change that has no previous formatting, the result is a w:tblPr holding
// w:tblStyle and then w:tblPrChange, which itself holds an empty w:tblPr. The inner call gets a
// null record and no changes, returns the empty text, and write_first_change puts the bare element
// in its place.
std::string write_table_properties(const TableFormatting* formatting, std::span<const TablePropertyChange> changes) {
  XmlWriter w(512);
  if (formatting) write_table_formatting(w, *formatting);
  write_first_change(w, changes, "w:tblPr", "w:tblPrChange",
                     [](const TableFormatting* previous) { return write_table_properties(previous, {}); });
  return enclose_children("w:tblPr", std::move(w));
}

namespace {

// Both the string form and the append form of the row come through here, so their children cannot
// drift apart. The insertion or deletion mark has to stand after the formatting and before
// w:trPrChange.
void write_row_children(XmlWriter& w, const TableRowFormatting* formatting,
                        std::span<const TableRowPropertyChange> changes,
                        const TableStructuralChangeInfo* structural_change) {
  if (formatting) write_row_formatting(w, *formatting);
  write_row_structural_change(w, structural_change);
  // The previous formatting is written without changes or a structural mark: the old w:trPr inside
  // a change may hold formatting only, and the empty list is what ends the recursion.
  write_first_change(w, changes, "w:trPr", "w:trPrChange", [](const TableRowFormatting* previous) {
    return write_row_properties(previous, {}, nullptr);
  });
}

// The cell's counterpart of write_row_children, with the same three steps: the cellIns, cellDel or
// cellMerge mark goes between the formatting and w:tcPrChange.
void write_cell_children(XmlWriter& w, const TableCellFormatting* formatting,
                         std::span<const TableCellPropertyChange> changes,
                         const TableStructuralChangeInfo* structural_change) {
  if (formatting) write_cell_formatting(w, *formatting);
  write_cell_structural_change(w, structural_change);
  write_first_change(w, changes, "w:tcPr", "w:tcPrChange", [](const TableCellFormatting* previous) {
    return write_cell_properties(previous, {}, nullptr);
  });
}

}  // namespace

std::string write_row_properties(const TableRowFormatting* formatting, std::span<const TableRowPropertyChange> changes,
                                 const TableStructuralChangeInfo* structural_change) {
  XmlWriter w(320);
  write_row_children(w, formatting, changes, structural_change);
  return enclose_children("w:trPr", std::move(w));
}

std::string write_cell_properties(const TableCellFormatting* formatting,
                                  std::span<const TableCellPropertyChange> changes,
                                  const TableStructuralChangeInfo* structural_change) {
  XmlWriter w(384);
  write_cell_children(w, formatting, changes, structural_change);
  return enclose_children("w:tcPr", std::move(w));
}

// The children go into the caller's open writer, which saves a separate string for each row of a
// long table. The previous formatting of a tracked change is still built as a string of its own,
// through write_row_properties.
void append_row_properties(XmlWriter& w, const TableRowFormatting* formatting,
                           std::span<const TableRowPropertyChange> changes,
                           const TableStructuralChangeInfo* structural_change) {
  append_enclosed(w, "<w:trPr>", "</w:trPr>",
                  [&](XmlWriter& out) { write_row_children(out, formatting, changes, structural_change); });
}

void append_cell_properties(XmlWriter& w, const TableCellFormatting* formatting,
                            std::span<const TableCellPropertyChange> changes,
                            const TableStructuralChangeInfo* structural_change) {
  append_enclosed(w, "<w:tcPr>", "</w:tcPr>",
                  [&](XmlWriter& out) { write_cell_children(out, formatting, changes, structural_change); });
}

}  // namespace qmd::docx
