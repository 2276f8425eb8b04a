/*
 * Turns table property markup into optional records, where an absent record generally means that
 * nothing usable was found. Tables in stories and table styles go through one common routine; the
 * property source handed down to the smaller readers decides how strict each is and whether a
 * value of off is kept. The public entry points only fix that source, and tracked changes read
 * their earlier state by the story rules. The readers share no state and report no errors: an
 * unusable value leaves its field absent or at a default.
 */
#include "docx_read/table_properties_reader.hpp"

#include <cstdint>

#include "base/ascii.hpp"
#include "docx_read/paragraph_properties_reader.hpp"
#include "docx_read/property_values.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

// The mask of w:tblLook's w:val: an optional sign and "0x", then at most 16
// hexadecimal digits.
std::optional<uint64_t> look_mask(std::string_view text) {
  std::string_view s = trim_white_space(text);
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  uint64_t mask = 0;
  size_t digits = 0;
  // Reading stops at the first character that is not a hexadecimal digit and ignores the rest, so
  // "04A0 x" gives 0x04A0. Sixteen digits of four bits fill the mask exactly, so no bit is shifted
  // out.
  while (digits < s.size() && digits < 16 && hex_digit_value(s[digits]) >= 0) {
    mask = (mask << 4) | static_cast<uint64_t>(hex_digit_value(s[digits]));
    ++digits;
  }
  // No digits at all differs from a mask of zero: "0000" makes the caller set all six flags to
  // false, while "0x" alone leaves them unset.
  if (digits == 0) return std::nullopt;
  return mask;
}

// A named flag of w:tblLook or w:cnfStyle: absent without its attribute.
std::optional<bool> named_flag(const XmlElement& e, std::string_view local) {
  auto v = w_attribute(e, local);
  if (!v) return std::nullopt;
  return on_off_any_case(v);
}

TableLook read_table_look(const XmlElement& e) {
  TableLook look;
  auto val = w_attribute(e, "val");
  // Only the stored text is cut to eight characters; the mask below is parsed from the whole
  // attribute.
  if (val && !val->empty()) look.value = std::string(first_characters(*val, 8));
  if (auto mask = val ? look_mask(*val) : std::nullopt) {
    // A mask sets all six flags, false ones included. 0x04A0 is 0x0400 + 0x0080 + 0x0020, so the
    // first row, the first column and `no_v_band` become true and the other three false.
    look.first_row = (*mask & 0x0020) != 0;
    look.last_row = (*mask & 0x0040) != 0;
    look.first_column = (*mask & 0x0080) != 0;
    look.last_column = (*mask & 0x0100) != 0;
    look.no_h_band = (*mask & 0x0200) != 0;
    look.no_v_band = (*mask & 0x0400) != 0;
  }
  // Runs after the mask so that a named attribute wins over its bit, even when it turns the flag
  // off. Without the attribute the bit's value stays.
  auto override_flag = [&](std::optional<bool>& flag, std::string_view local) {
    if (auto f = named_flag(e, local)) flag = f;
  };
  override_flag(look.first_row, "firstRow");
  override_flag(look.last_row, "lastRow");
  override_flag(look.first_column, "firstColumn");
  override_flag(look.last_column, "lastColumn");
  override_flag(look.no_h_band, "noHBand");
  override_flag(look.no_v_band, "noVBand");
  return look;
}

std::optional<FloatingTableProperties> read_floating(const XmlElement& e) {
  auto anchor = [&](std::string_view local) { return enumerated_attribute(e, local, {"margin", "page", "text"}); };
  auto number = [&](std::string_view local) { return attribute_number(e, "w", local); };
  FloatingTableProperties f{.horz_anchor = anchor("horzAnchor"),
                            .vert_anchor = anchor("vertAnchor"),
                            .tblp_x = number("tblpX"),
                            .tblp_x_spec = text_attribute(e, "tblpXSpec"),
                            .tblp_y = number("tblpY"),
                            .tblp_y_spec = text_attribute(e, "tblpYSpec"),
                            .top_from_text = number("topFromText"),
                            .bottom_from_text = number("bottomFromText"),
                            .left_from_text = number("leftFromText"),
                            .right_from_text = number("rightFromText")};
  // A record equal to the default had no usable attribute, so the table is treated as if it had no
  // floating position at all.
  if (f == FloatingTableProperties{}) return std::nullopt;
  return f;
}

std::optional<double> band_size(const XmlElement& tbl_pr, std::string_view local) {
  auto n = number_child(tbl_pr, local);
  // Zero and negative sizes are dropped, as is anything above 1024; 1024 itself is kept.
  if (n && *n > 0 && *n <= 1024) return n;
  return std::nullopt;
}

// A story table's w:jc also takes "start", as "left"; a style's does not.
std::optional<std::string> table_justification(const XmlElement& tbl_pr, PropertySource source) {
  if (source == PropertySource::style) return enumerated_child_value(tbl_pr, "jc", {"left", "center", "right"});
  auto jc = enumerated_child_value(tbl_pr, "jc", {"left", "right", "center", "start"});
  if (jc == "start") return "left";
  return jc;
}

std::optional<TableFormatting> read_table_formatting(const XmlElement* tbl_pr, PropertySource source) {
  if (!tbl_pr) return std::nullopt;
  const XmlElement& p = *tbl_pr;
  TableFormatting f;
  f.width = read_measurement(property_child(p, "tblW"), source);
  f.justification = table_justification(p, source);
  f.cell_spacing = read_measurement(property_child(p, "tblCellSpacing"), source);
  f.indent = read_measurement(property_child(p, "tblInd"), source);
  f.borders = read_table_borders(property_child(p, "tblBorders"));
  f.cell_margins = read_cell_margins(property_child(p, "tblCellMar"), source);
  f.layout = enumerated_child_attribute(p, "tblLayout", "type", {"fixed", "autofit"});
  f.style_id = text_child(p, "tblStyle");
  f.style_row_band_size = band_size(p, "tblStyleRowBandSize");
  f.style_col_band_size = band_size(p, "tblStyleColBandSize");
  if (const XmlElement* look = property_child(p, "tblLook")) f.look = read_table_look(*look);
  f.shading = read_shading(property_child(p, "shd"), source);
  // Overlap and floating position belong to a placed table, never to a style.
  if (source == PropertySource::story) {
    f.overlap = enumerated_child_attribute(p, "tblOverlap", "val", {"never", "overlap"});
    if (const XmlElement* floating = property_child(p, "tblpPr")) f.floating = read_floating(*floating);
  }
  f.bidi = on_off_child(p, "bidiVisual", source);
  if (f != TableFormatting{}) return f;
  // A style whose w:tblW has no number gets here with an empty record and still returns it. An
  // unreadable w:jc or w:tblLayout is not in the list, so alone it leaves the record absent.
  if (source == PropertySource::style &&
      has_any_child(p, {"tblW", "tblCellSpacing", "tblInd", "tblBorders", "tblCellMar", "tblLook", "shd"}))
    return f;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> enumerated_child_attribute(const XmlElement& parent, std::string_view element,
                                                      std::string_view attribute,
                                                      std::initializer_list<std::string_view> allowed) {
  const XmlElement* e = property_child(parent, element);
  if (!e) return std::nullopt;
  return enumerated_attribute(*e, attribute, allowed);
}

std::optional<bool> on_off_child(const XmlElement& parent, std::string_view local, PropertySource source) {
  auto on = on_off_child(parent, local);
  // An absent optional does not equal false, so a missing child falls through and stays absent.
  // Only an explicit off in a story is turned into absent here.
  if (source == PropertySource::story && on == false) return std::nullopt;
  return on;
}

bool has_any_child(const XmlElement& parent, std::initializer_list<std::string_view> locals) {
  for (std::string_view local : locals)
    if (property_child(parent, local)) return true;
  return false;
}

std::optional<TableMeasurement> read_table_measurement(const XmlElement* e) {
  if (!e) return std::nullopt;
  // Number and unit fall back separately: a number of 50 with an unknown type becomes 50 "dxa",
  // and type "auto" without a number becomes 0 "auto".
  TableMeasurement m{attribute_number(*e, "w", "w").value_or(0), "dxa"};
  auto type = w_attribute(*e, "type");
  if (type && (*type == "dxa" || *type == "nil" || *type == "pct" || *type == "auto")) m.type = std::string(*type);
  return m;
}

std::optional<TableMeasurement> read_style_measurement(const XmlElement* e) {
  if (!e) return std::nullopt;
  auto value = attribute_number(*e, "w", "w");
  auto type = w_attribute(*e, "type");
  // Unlike the story reader, this one fills no gaps and does not check the unit against a list:
  // any non-empty type is kept as written. A width of 0 counts as a number.
  if (!value || !type || type->empty()) return std::nullopt;
  return TableMeasurement{*value, std::string(*type)};
}

std::optional<TableMeasurement> read_measurement(const XmlElement* e, PropertySource source) {
  return source == PropertySource::story ? read_table_measurement(e) : read_style_measurement(e);
}

std::optional<CellMargins> read_cell_margins(const XmlElement* e, PropertySource source) {
  if (!e) return std::nullopt;
  auto side = [&](std::string_view local) { return read_measurement(property_child(*e, local), source); };
  // The values are positional and must follow the order of the fields in CellMargins. Start and
  // end are stored beside left and right, not folded into them.
  CellMargins m{side("top"), side("bottom"), side("left"), side("right"), side("start"), side("end")};
  if (m == CellMargins{}) return std::nullopt;
  return m;
}

std::optional<Borders> read_table_borders(const XmlElement* e) {
  if (!e) return std::nullopt;
  return read_border_sides(*e, {{&Borders::top, "top"},
                                {&Borders::bottom, "bottom"},
                                {&Borders::left, "left"},
                                {&Borders::right, "right"},
                                {&Borders::inside_h, "insideH"},
                                {&Borders::inside_v, "insideV"},
                                {&Borders::start, "start"},
                                {&Borders::end, "end"},
                                {&Borders::tl2br, "tl2br"},
                                {&Borders::tr2bl, "tr2bl"}});
}

std::optional<ConditionalFormatStyle> read_conditional_format_style(const XmlElement* cnf) {
  if (!cnf) return std::nullopt;
  const XmlElement& e = *cnf;
  ConditionalFormatStyle c;
  // Positions in w:val: the vertical bands come before the horizontal ones.
  std::optional<bool>* by_position[12] = {&c.first_row,   &c.last_row,    &c.first_column, &c.last_column,
                                          &c.odd_v_band,  &c.even_v_band, &c.odd_h_band,   &c.even_h_band,
                                          &c.nw_cell,     &c.ne_cell,     &c.sw_cell,      &c.se_cell};
  // Each character of w:val sets one flag, where '1' is true and anything else false.
  // "100000000000" makes `first_row` true and the other eleven false.
  if (auto val = w_attribute(e, "val")) {
    std::vector<bool> ones;
    size_t i = 0;
    // The bound lets a thirteenth character in, so that a longer string can be told from one of
    // exactly twelve without reading it to its end.
    while (i < val->size() && ones.size() <= 12) {
      const unsigned char lead = static_cast<unsigned char>((*val)[i]);
      ones.push_back(lead == '1');
      // Steps over a whole UTF-8 character by its lead byte, so a two-byte letter takes up one
      // position, not two.
      size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      i += width;
    }
    // All or nothing: a string of eleven or thirteen characters sets no flag, since its positions
    // could not be relied on.
    if (ones.size() == 12 && i >= val->size()) {
      for (size_t k = 0; k < 12; ++k) *by_position[k] = ones[k];
    }
  }
  const std::pair<std::optional<bool>*, std::string_view> named[] = {
      {&c.first_row, "firstRow"},        {&c.last_row, "lastRow"},
      {&c.first_column, "firstColumn"},  {&c.last_column, "lastColumn"},
      {&c.odd_h_band, "oddHBand"},       {&c.even_h_band, "evenHBand"},
      {&c.odd_v_band, "oddVBand"},       {&c.even_v_band, "evenVBand"},
      {&c.nw_cell, "firstRowFirstColumn"}, {&c.ne_cell, "firstRowLastColumn"},
      {&c.sw_cell, "lastRowFirstColumn"},  {&c.se_cell, "lastRowLastColumn"}};
  for (const auto& [flag, local] : named) {
    // The named attributes come after w:val and override it one flag at a time; a missing
    // attribute leaves the flag from w:val as it was.
    if (auto f = named_flag(e, local)) *flag = f;
  }
  // Absent and false differ here: twelve zeros give a record with every flag false, which is
  // returned, while an element that set no flag gives none.
  if (c == ConditionalFormatStyle{}) return std::nullopt;
  return c;
}

std::optional<TableFormatting> read_table_properties(const XmlElement* tbl_pr) {
  return read_table_formatting(tbl_pr, PropertySource::story);
}

std::optional<TableFormatting> read_style_table_properties(const XmlElement* tbl_pr) {
  return read_table_formatting(tbl_pr, PropertySource::style);
}

std::optional<std::vector<TablePropertyChange>> read_table_property_change(
    const XmlElement* tbl_pr, const std::optional<TableFormatting>& current) {
  if (!tbl_pr) return std::nullopt;
  std::vector<TablePropertyChange> changes;
  for (const XmlNode& n : tbl_pr->children) {
    if (!n.is_element() || !name_matches(n.as_element().name, "w", "tblPrChange")) continue;
    const XmlElement& change = n.as_element();
    auto previous = read_table_properties(property_child(change, "tblPr"));
    // One side is enough to keep a change. A change without readable earlier properties is
    // recorded with `previous` absent as long as the table has formatting now; each change kept
    // gets its own copy of `current`.
    if (!previous && !current) continue;
    changes.push_back(TablePropertyChange{"tablePropertyChange", read_tracked_change_info(change), std::move(previous),
                                          current});
  }
  if (changes.empty()) return std::nullopt;
  return changes;
}

}  // namespace qmd::docx
