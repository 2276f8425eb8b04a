#include "docx_read/row_cell_properties_reader.hpp"

#include "docx_read/property_values.hpp"
#include "docx_read/table_properties_reader.hpp"

namespace qmd::docx_parse {

namespace {

// Story switches: on gives true, off leaves the field absent.
std::optional<bool> true_or_absent(const XmlElement& parent, std::string_view local) {
  if (on_off_child(parent, local) == true) return true;
  return std::nullopt;
}

// A row height: the number of w:val when above 0, in twips.
std::optional<TableMeasurement> row_height(const XmlElement* tr_height) {
  if (!tr_height) return std::nullopt;
  auto n = number_value(*tr_height);
  if (!n || !(*n > 0)) return std::nullopt;
  return TableMeasurement{*n, "dxa"};
}

// Counts of skipped grid columns; the bound keeps a file from sizing a grid.
std::optional<double> grid_count(const XmlElement& parent, std::string_view local) {
  auto n = number_child(parent, local);
  if (n && *n >= 0 && *n <= 16384) return n;
  return std::nullopt;
}

std::optional<std::string> vertical_merge(const XmlElement& parent) {
  const XmlElement* e = property_child(parent, "vMerge");
  if (!e) return std::nullopt;
  auto v = w_attribute(*e, "val");
  return std::string(v && *v == "restart" ? "restart" : "continue");
}

std::optional<std::string> merge_state(const XmlElement& e, std::string_view local) {
  auto v = w_attribute(e, local);
  if (v && (*v == "rest" || *v == "cont")) return std::string(*v);
  return std::nullopt;
}

}  // namespace

std::optional<TableRowFormatting> read_row_properties(const XmlElement* tr_pr) {
  if (!tr_pr) return std::nullopt;
  const XmlElement& p = *tr_pr;
  TableRowFormatting f;
  const XmlElement* height = property_child(p, "trHeight");
  f.height = row_height(height);
  if (height) {
    auto rule = w_attribute(*height, "hRule");
    if (rule && (*rule == "auto" || *rule == "exact" || *rule == "atLeast")) f.height_rule = std::string(*rule);
  }
  f.header = true_or_absent(p, "tblHeader");
  f.cant_split = true_or_absent(p, "cantSplit");
  f.justification = enumerated_child_attribute(p, "jc", "val", {"left", "center", "right"});
  f.hidden = true_or_absent(p, "hidden");
  f.conditional_format = read_conditional_format_style(property_child(p, "cnfStyle"));
  f.grid_before = grid_count(p, "gridBefore");
  f.grid_after = grid_count(p, "gridAfter");
  f.width_before = read_table_measurement(property_child(p, "wBefore"));
  f.width_after = read_table_measurement(property_child(p, "wAfter"));
  if (f == TableRowFormatting{}) return std::nullopt;
  return f;
}

std::optional<TableRowFormatting> read_style_row_properties(const XmlElement* tr_pr) {
  if (!tr_pr) return std::nullopt;
  const XmlElement& p = *tr_pr;
  TableRowFormatting f;
  const XmlElement* height = property_child(p, "trHeight");
  f.height = row_height(height);
  if (height) {
    auto rule = w_attribute(*height, "hRule");
    if (rule && !rule->empty()) f.height_rule = std::string(*rule);
  }
  f.header = on_off_child(p, "tblHeader");
  f.cant_split = on_off_child(p, "cantSplit");
  f.justification = enumerated_child_value(p, "jc", {"left", "center", "right"});
  f.hidden = on_off_child(p, "hidden");
  f.grid_before = grid_count(p, "gridBefore");
  f.grid_after = grid_count(p, "gridAfter");
  f.width_before = read_style_measurement(property_child(p, "wBefore"));
  f.width_after = read_style_measurement(property_child(p, "wAfter"));
  if (f == TableRowFormatting{} && !height) return std::nullopt;
  return f;
}

std::optional<TableCellFormatting> read_cell_properties(const XmlElement* tc_pr) {
  if (!tc_pr) return std::nullopt;
  const XmlElement& p = *tc_pr;
  TableCellFormatting f;
  f.width = read_table_measurement(property_child(p, "tcW"));
  f.borders = read_table_borders(property_child(p, "tcBorders"));
  f.margins = read_cell_margins(property_child(p, "tcMar"));
  f.shading = read_table_shading(property_child(p, "shd"));
  f.vertical_align = enumerated_child_attribute(p, "vAlign", "val", {"top", "center", "bottom"});
  f.text_direction = text_child(p, "textDirection");
  if (auto span = number_child(p, "gridSpan"); span && *span > 1) f.grid_span = span;
  f.v_merge = vertical_merge(p);
  f.fit_text = true_or_absent(p, "tcFitText");
  f.no_wrap = true_or_absent(p, "noWrap");
  f.hide_mark = true_or_absent(p, "hideMark");
  f.conditional_format = read_conditional_format_style(property_child(p, "cnfStyle"));
  if (f == TableCellFormatting{}) return std::nullopt;
  return f;
}

std::optional<TableCellFormatting> read_style_cell_properties(const XmlElement* tc_pr) {
  if (!tc_pr) return std::nullopt;
  const XmlElement& p = *tc_pr;
  TableCellFormatting f;
  f.width = read_style_measurement(property_child(p, "tcW"));
  f.borders = read_style_table_borders(property_child(p, "tcBorders"));
  f.margins = read_style_cell_margins(property_child(p, "tcMar"));
  f.shading = read_shading(property_child(p, "shd"));
  f.vertical_align = enumerated_child_value(p, "vAlign", {"top", "center", "bottom"});
  f.text_direction = text_child(p, "textDirection");
  f.grid_span = number_child(p, "gridSpan");
  f.v_merge = vertical_merge(p);
  f.fit_text = on_off_child(p, "tcFitText");
  f.no_wrap = on_off_child(p, "noWrap");
  f.hide_mark = on_off_child(p, "hideMark");
  if (f == TableCellFormatting{}) {
    for (std::string_view local : {"tcW", "tcBorders", "tcMar", "shd"}) {
      if (property_child(p, local)) return f;
    }
    return std::nullopt;
  }
  return f;
}

std::optional<TableRowPropertyChange> read_row_property_change(const XmlElement& change,
                                                               const std::optional<TableRowFormatting>& current) {
  auto previous = read_row_properties(property_child(change, "trPr"));
  if (!previous && !current) return std::nullopt;
  return TableRowPropertyChange{"tableRowPropertyChange", read_tracked_change_info(change), std::move(previous),
                                current};
}

std::optional<TableCellPropertyChange> read_cell_property_change(const XmlElement& change,
                                                                 const std::optional<TableCellFormatting>& current) {
  auto previous = read_cell_properties(property_child(change, "tcPr"));
  if (!previous && !current) return std::nullopt;
  return TableCellPropertyChange{"tableCellPropertyChange", read_tracked_change_info(change), std::move(previous),
                                 current};
}

std::optional<TableStructuralChangeInfo> read_row_structural_change(const XmlElement* tr_pr) {
  if (!tr_pr) return std::nullopt;
  if (const XmlElement* ins = property_child(*tr_pr, "ins")) {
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
  if (const XmlElement* merge = property_child(*tc_pr, "cellMerge")) {
    return TableStructuralChangeInfo{"tableCellMerge", read_tracked_change_info(*merge), merge_state(*merge, "vMerge"),
                                     merge_state(*merge, "vMergeOrig")};
  }
  return std::nullopt;
}

}  // namespace qmd::docx_parse
