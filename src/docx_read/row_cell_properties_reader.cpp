/*
 * Turns the property elements of table rows and cells into optional model records. One shared
 * reader for rows and one for cells take a PropertySource, and the public property functions just
 * choose story or style for them. Each fills a default record and then compares it with an
 * untouched one, so that properties which set nothing come back absent. The property-change
 * functions reuse the story readers for the earlier formatting, while the structural-change
 * functions look for insertion, deletion and merge marks themselves. No state is kept between
 * calls.
 */
#include "docx_read/row_cell_properties_reader.hpp"

#include "docx_read/property_values.hpp"
#include "docx_read/table_properties_reader.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

// A row height: the number of w:val when above 0, in twips.
std::optional<TableMeasurement> row_height(const XmlElement* tr_height) {
  if (!tr_height) return std::nullopt;
  auto n = number_value(*tr_height);
  // Written as a negated comparison so that a NaN is refused together with zero and negative
  // numbers.
  if (!n || !(*n > 0)) return std::nullopt;
  return TableMeasurement{*n, "dxa"};
}

// Counts of skipped grid columns; the bound keeps a file from sizing a grid.
std::optional<double> grid_count(const XmlElement& parent, std::string_view local) {
  auto n = number_child(parent, local);
  // A number out of range is dropped, not clamped: 16384 is kept, 16385 and -1 give an absent
  // count, and 0 stays a present value.
  if (n && *n >= 0 && *n <= 16384) return n;
  return std::nullopt;
}

// An element without w:val, or with a value other than "restart", counts as a continuation, so a
// bare w:vMerge gives "continue"; only a missing element gives absent.
std::optional<std::string> vertical_merge(const XmlElement& parent) {
  const XmlElement* e = property_child(parent, "vMerge");
  if (!e) return std::nullopt;
  auto v = w_attribute(*e, "val");
  return std::string(v && *v == "restart" ? "restart" : "continue");
}

// These are the short spellings found in the attributes of w:cellMerge, unlike the "restart" and
// "continue" that vertical_merge gives for a w:vMerge child.
std::optional<std::string> merge_state(const XmlElement& e, std::string_view local) {
  return enumerated_attribute(e, local, {"rest", "cont"});
}

// A story row keeps only the three rules of w:hRule; a style keeps any text.
std::optional<std::string> height_rule(const XmlElement& tr_height, PropertySource source) {
  if (source == PropertySource::story) return enumerated_attribute(tr_height, "hRule", {"auto", "exact", "atLeast"});
  return text_attribute(tr_height, "hRule");
}

std::optional<TableRowFormatting> read_row_formatting(const XmlElement* tr_pr, PropertySource source) {
  if (!tr_pr) return std::nullopt;
  const XmlElement& p = *tr_pr;
  TableRowFormatting f;
  const XmlElement* height = property_child(p, "trHeight");
  f.height = row_height(height);
  // The rule is read whenever the element exists, even if row_height refused its number: a story
  // height of 0 with the rule "exact" gives a record with a rule and no height.
  if (height) f.height_rule = height_rule(*height, source);
  f.header = on_off_child(p, "tblHeader", source);
  f.cant_split = on_off_child(p, "cantSplit", source);
  f.justification = enumerated_child_value(p, "jc", {"left", "center", "right"});
  f.hidden = on_off_child(p, "hidden", source);
  // Conditional-format flags say where a story row sits in its table's style; a style has none.
  if (source == PropertySource::story)
    f.conditional_format = read_conditional_format_style(property_child(p, "cnfStyle"));
  f.grid_before = grid_count(p, "gridBefore");
  f.grid_after = grid_count(p, "gridAfter");
  f.width_before = read_measurement(property_child(p, "wBefore"), source);
  f.width_after = read_measurement(property_child(p, "wAfter"), source);
  // The comparison has to follow the last assignment, and it notices a new field only if the
  // record's equality covers that field.
  if (f != TableRowFormatting{}) return f;
  if (source == PropertySource::style && height) return f;
  return std::nullopt;
}

std::optional<TableCellFormatting> read_cell_formatting(const XmlElement* tc_pr, PropertySource source) {
  if (!tc_pr) return std::nullopt;
  const XmlElement& p = *tc_pr;
  TableCellFormatting f;
  f.width = read_measurement(property_child(p, "tcW"), source);
  f.borders = read_table_borders(property_child(p, "tcBorders"));
  f.margins = read_cell_margins(property_child(p, "tcMar"), source);
  f.shading = read_shading(property_child(p, "shd"), source);
  f.vertical_align = enumerated_child_value(p, "vAlign", {"top", "center", "bottom"});
  f.text_direction = text_child(p, "textDirection");
  // A story cell spans at least two grid columns or none; a style keeps the number as written.
  if (auto span = number_child(p, "gridSpan"); span && (source == PropertySource::style || *span > 1))
    f.grid_span = span;
  f.v_merge = vertical_merge(p);
  f.fit_text = on_off_child(p, "tcFitText", source);
  f.no_wrap = on_off_child(p, "noWrap", source);
  f.hide_mark = on_off_child(p, "hideMark", source);
  if (source == PropertySource::story)
    f.conditional_format = read_conditional_format_style(property_child(p, "cnfStyle"));
  if (f != TableCellFormatting{}) return f;
  // Reached only with an all-default record: in a style, one of these four elements still gives a
  // present but empty record, while a lone w:vAlign with an unknown value gives none.
  if (source == PropertySource::style && has_any_child(p, {"tcW", "tcBorders", "tcMar", "shd"})) return f;
  return std::nullopt;
}

}  // namespace

std::optional<TableRowFormatting> read_row_properties(const XmlElement* tr_pr) {
  return read_row_formatting(tr_pr, PropertySource::story);
}

std::optional<TableRowFormatting> read_style_row_properties(const XmlElement* tr_pr) {
  return read_row_formatting(tr_pr, PropertySource::style);
}

std::optional<TableCellFormatting> read_cell_properties(const XmlElement* tc_pr) {
  return read_cell_formatting(tc_pr, PropertySource::story);
}

std::optional<TableCellFormatting> read_style_cell_properties(const XmlElement* tc_pr) {
  return read_cell_formatting(tc_pr, PropertySource::style);
}

std::optional<TableRowPropertyChange> read_row_property_change(const XmlElement& change,
                                                               const std::optional<TableRowFormatting>& current) {
  auto previous = read_row_properties(property_child(change, "trPr"));
  // Either side is enough: formatting added to a plain row has no previous record, and formatting
  // taken away has no current one.
  if (!previous && !current) return std::nullopt;
  return TableRowPropertyChange{"tableRowPropertyChange", read_tracked_change_info(change), std::move(previous),
                                current};
}

std::optional<TableCellPropertyChange> read_cell_property_change(const XmlElement& change,
                                                                 const std::optional<TableCellFormatting>& current) {
  // The old properties sit in a w:tcPr nested in the change and follow the story rules, so a
  // previous w:gridSpan of 1 is left out.
  auto previous = read_cell_properties(property_child(change, "tcPr"));
  if (!previous && !current) return std::nullopt;
  return TableCellPropertyChange{"tableCellPropertyChange", read_tracked_change_info(change), std::move(previous),
                                 current};
}

std::optional<TableStructuralChangeInfo> read_row_structural_change(const XmlElement* tr_pr) {
  if (!tr_pr) return std::nullopt;
  if (const XmlElement* ins = property_child(*tr_pr, "ins")) {
    // The last two fields are the merge states, which only a w:cellMerge fills.
    return TableStructuralChangeInfo{"tableRowInsertion", read_tracked_change_info(*ins), {}, {}};
  }
  if (const XmlElement* del = property_child(*tr_pr, "del")) {
    return TableStructuralChangeInfo{"tableRowDeletion", read_tracked_change_info(*del), {}, {}};
  }
  return std::nullopt;
}

std::optional<TableStructuralChangeInfo> read_cell_structural_change(const XmlElement* tc_pr) {
  if (!tc_pr) return std::nullopt;
  if (const XmlElement* ins = property_child(*tc_pr, "cellIns")) {
    return TableStructuralChangeInfo{"tableCellInsertion", read_tracked_change_info(*ins), {}, {}};
  }
  if (const XmlElement* del = property_child(*tc_pr, "cellDel")) {
    return TableStructuralChangeInfo{"tableCellDeletion", read_tracked_change_info(*del), {}, {}};
  }
  // Tested last, so a cell that also carries an insertion or deletion mark is reported as that,
  // and its merge states are not read.
  if (const XmlElement* merge = property_child(*tc_pr, "cellMerge")) {
    return TableStructuralChangeInfo{"tableCellMerge", read_tracked_change_info(*merge), merge_state(*merge, "vMerge"),
                                     merge_state(*merge, "vMergeOrig")};
  }
  return std::nullopt;
}

}  // namespace qmd::docx
