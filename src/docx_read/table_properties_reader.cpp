#include "docx_read/table_properties_reader.hpp"

#include <cstdint>

#include "docx_read/paragraph_properties_reader.hpp"
#include "docx_read/property_values.hpp"

namespace qmd::docx_parse {

namespace {

std::optional<std::string> non_empty_attribute(const XmlElement& e, std::string_view local) {
  auto v = w_attribute(e, local);
  if (!v || v->empty()) return std::nullopt;
  return std::string(*v);
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// The first `n` characters of UTF-8 text, never split inside one.
std::string first_characters(std::string_view text, size_t n) {
  size_t count = 0;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (count == n) break;
    ++count;
  }
  return std::string(text.substr(0, i));
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The mask of w:tblLook's w:val: an optional sign and "0x", then at most 16
// hexadecimal digits.
std::optional<uint64_t> look_mask(std::string_view text) {
  std::string_view s = trim_white_space(text);
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  uint64_t mask = 0;
  size_t digits = 0;
  while (digits < s.size() && digits < 16 && hex_digit(s[digits]) >= 0) {
    mask = (mask << 4) | static_cast<uint64_t>(hex_digit(s[digits]));
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return mask;
}

std::optional<bool> named_flag(const XmlElement& e, std::string_view local) {
  auto v = w_attribute(e, local);
  if (!v) return std::nullopt;
  return !is_off_value(*v);
}

TableLook read_table_look(const XmlElement& e) {
  TableLook look;
  auto val = w_attribute(e, "val");
  if (val && !val->empty()) look.value = first_characters(*val, 8);
  if (auto mask = val ? look_mask(*val) : std::nullopt) {
    look.first_row = (*mask & 0x0020) != 0;
    look.last_row = (*mask & 0x0040) != 0;
    look.first_column = (*mask & 0x0080) != 0;
    look.last_column = (*mask & 0x0100) != 0;
    look.no_h_band = (*mask & 0x0200) != 0;
    look.no_v_band = (*mask & 0x0400) != 0;
  }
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
  auto anchor = [&](std::string_view local) -> std::optional<std::string> {
    auto v = w_attribute(e, local);
    if (v && (*v == "margin" || *v == "page" || *v == "text")) return std::string(*v);
    return std::nullopt;
  };
  auto number = [&](std::string_view local) { return attribute_number(e, "w", local); };
  FloatingTableProperties f{.horz_anchor = anchor("horzAnchor"),
                            .vert_anchor = anchor("vertAnchor"),
                            .tblp_x = number("tblpX"),
                            .tblp_x_spec = non_empty_attribute(e, "tblpXSpec"),
                            .tblp_y = number("tblpY"),
                            .tblp_y_spec = non_empty_attribute(e, "tblpYSpec"),
                            .top_from_text = number("topFromText"),
                            .bottom_from_text = number("bottomFromText"),
                            .left_from_text = number("leftFromText"),
                            .right_from_text = number("rightFromText")};
  if (f == FloatingTableProperties{}) return std::nullopt;
  return f;
}

std::optional<double> band_size(const XmlElement& tbl_pr, std::string_view local) {
  auto n = number_child(tbl_pr, local);
  if (n && *n > 0 && *n <= 1024) return n;
  return std::nullopt;
}

template <class ReadMeasurement>
std::optional<CellMargins> read_margins(const XmlElement* e, ReadMeasurement measurement) {
  if (!e) return std::nullopt;
  CellMargins m{measurement(property_child(*e, "top")),  measurement(property_child(*e, "bottom")),
                measurement(property_child(*e, "left")), measurement(property_child(*e, "right")),
                measurement(property_child(*e, "start")), measurement(property_child(*e, "end"))};
  if (m == CellMargins{}) return std::nullopt;
  return m;
}

// Fields both readers take by the same rule.
void read_shared_fields(const XmlElement& p, TableFormatting& f) {
  f.layout = enumerated_child_attribute(p, "tblLayout", "type", {"fixed", "autofit"});
  f.style_id = text_child(p, "tblStyle");
  f.style_row_band_size = band_size(p, "tblStyleRowBandSize");
  f.style_col_band_size = band_size(p, "tblStyleColBandSize");
  if (const XmlElement* look = property_child(p, "tblLook")) f.look = read_table_look(*look);
}

}  // namespace

bool is_off_value(std::string_view text) {
  return equals_ignoring_ascii_case(text, "0") || equals_ignoring_ascii_case(text, "false") ||
         equals_ignoring_ascii_case(text, "off");
}

std::optional<std::string> enumerated_child_attribute(const XmlElement& parent, std::string_view element,
                                                      std::string_view attribute,
                                                      std::initializer_list<std::string_view> allowed) {
  const XmlElement* e = property_child(parent, element);
  if (!e) return std::nullopt;
  auto v = w_attribute(*e, attribute);
  if (!v) return std::nullopt;
  for (std::string_view a : allowed) {
    if (*v == a) return std::string(*v);
  }
  return std::nullopt;
}

std::optional<TableMeasurement> read_table_measurement(const XmlElement* e) {
  if (!e) return std::nullopt;
  TableMeasurement m{attribute_number(*e, "w", "w").value_or(0), "dxa"};
  auto type = w_attribute(*e, "type");
  if (type && (*type == "dxa" || *type == "nil" || *type == "pct" || *type == "auto")) m.type = std::string(*type);
  return m;
}

std::optional<TableMeasurement> read_style_measurement(const XmlElement* e) {
  if (!e) return std::nullopt;
  auto value = attribute_number(*e, "w", "w");
  auto type = w_attribute(*e, "type");
  if (!value || !type || type->empty()) return std::nullopt;
  return TableMeasurement{*value, std::string(*type)};
}

std::optional<CellMargins> read_cell_margins(const XmlElement* e) { return read_margins(e, read_table_measurement); }

std::optional<CellMargins> read_style_cell_margins(const XmlElement* e) {
  return read_margins(e, read_style_measurement);
}

std::optional<Borders> read_table_borders(const XmlElement* e) {
  if (!e) return std::nullopt;
  auto side = [&](std::string_view local) { return read_border_spec(property_child(*e, local)); };
  Borders b;
  b.top = side("top");
  b.bottom = side("bottom");
  b.left = side("left");
  b.right = side("right");
  b.inside_h = side("insideH");
  b.inside_v = side("insideV");
  b.start = side("start");
  b.end = side("end");
  b.tl2br = side("tl2br");
  b.tr2bl = side("tr2bl");
  if (b == Borders{}) return std::nullopt;
  return b;
}

std::optional<Borders> read_style_table_borders(const XmlElement* e) { return read_table_borders(e); }

std::optional<ShadingProperties> read_table_shading(const XmlElement* shd) {
  if (!shd) return std::nullopt;
  const XmlElement& e = *shd;
  ShadingProperties s;
  if (auto color = non_empty_attribute(e, "color")) {
    s.color = color_value_from_attributes(*color, std::nullopt, std::nullopt, std::nullopt);
  }
  if (auto theme_color = non_empty_attribute(e, "themeColor")) {
    if (!s.color) s.color.emplace();
    s.color->theme_color = std::move(theme_color);
    auto tint = w_attribute(e, "themeTint");
    s.color->theme_tint = tint ? std::optional<std::string>(std::string(*tint)) : std::nullopt;
    auto shade = w_attribute(e, "themeShade");
    s.color->theme_shade = shade ? std::optional<std::string>(std::string(*shade)) : std::nullopt;
  }
  if (auto fill = non_empty_attribute(e, "fill")) {
    s.fill = color_value_from_attributes(*fill, std::nullopt, std::nullopt, std::nullopt);
  }
  if (auto theme_fill = non_empty_attribute(e, "themeFill")) {
    ColorValue fill;
    fill.theme_color = std::move(theme_fill);
    fill.theme_tint = non_empty_attribute(e, "themeFillTint");
    fill.theme_shade = non_empty_attribute(e, "themeFillShade");
    s.fill = std::move(fill);
  }
  s.pattern = non_empty_attribute(e, "val");
  if (!s.color && !s.fill && !s.pattern) return std::nullopt;
  return s;
}

std::optional<ConditionalFormatStyle> read_conditional_format_style(const XmlElement* cnf) {
  if (!cnf) return std::nullopt;
  const XmlElement& e = *cnf;
  ConditionalFormatStyle c;
  // Positions in w:val: the vertical bands come before the horizontal ones.
  std::optional<bool>* by_position[12] = {&c.first_row,   &c.last_row,    &c.first_column, &c.last_column,
                                          &c.odd_v_band,  &c.even_v_band, &c.odd_h_band,   &c.even_h_band,
                                          &c.nw_cell,     &c.ne_cell,     &c.sw_cell,      &c.se_cell};
  if (auto val = w_attribute(e, "val")) {
    std::vector<bool> ones;
    size_t i = 0;
    while (i < val->size() && ones.size() <= 12) {
      const unsigned char lead = static_cast<unsigned char>((*val)[i]);
      ones.push_back(lead == '1');
      size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      i += width;
    }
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
    if (auto f = named_flag(e, local)) *flag = f;
  }
  if (c == ConditionalFormatStyle{}) return std::nullopt;
  return c;
}

std::optional<TableFormatting> read_table_properties(const XmlElement* tbl_pr) {
  if (!tbl_pr) return std::nullopt;
  const XmlElement& p = *tbl_pr;
  TableFormatting f;
  f.width = read_table_measurement(property_child(p, "tblW"));
  if (auto jc = enumerated_child_value(p, "jc", {"left", "right", "center", "start"})) {
    f.justification = *jc == "start" ? "left" : *jc;
  }
  f.cell_spacing = read_table_measurement(property_child(p, "tblCellSpacing"));
  f.indent = read_table_measurement(property_child(p, "tblInd"));
  f.borders = read_table_borders(property_child(p, "tblBorders"));
  f.cell_margins = read_cell_margins(property_child(p, "tblCellMar"));
  read_shared_fields(p, f);
  f.shading = read_table_shading(property_child(p, "shd"));
  f.overlap = enumerated_child_attribute(p, "tblOverlap", "val", {"never", "overlap"});
  if (const XmlElement* floating = property_child(p, "tblpPr")) f.floating = read_floating(*floating);
  if (on_off_child(p, "bidiVisual") == true) f.bidi = true;
  if (f == TableFormatting{}) return std::nullopt;
  return f;
}

std::optional<TableFormatting> read_style_table_properties(const XmlElement* tbl_pr) {
  if (!tbl_pr) return std::nullopt;
  const XmlElement& p = *tbl_pr;
  TableFormatting f;
  f.width = read_style_measurement(property_child(p, "tblW"));
  f.justification = enumerated_child_value(p, "jc", {"left", "center", "right"});
  f.cell_spacing = read_style_measurement(property_child(p, "tblCellSpacing"));
  f.indent = read_style_measurement(property_child(p, "tblInd"));
  f.borders = read_style_table_borders(property_child(p, "tblBorders"));
  f.cell_margins = read_style_cell_margins(property_child(p, "tblCellMar"));
  read_shared_fields(p, f);
  f.shading = read_shading(property_child(p, "shd"));
  f.bidi = on_off_child(p, "bidiVisual");
  if (f == TableFormatting{}) {
    for (std::string_view local : {"tblW", "tblCellSpacing", "tblInd", "tblBorders", "tblCellMar", "tblLook", "shd"}) {
      if (property_child(p, local)) return f;
    }
    return std::nullopt;
  }
  return f;
}

std::optional<std::vector<TablePropertyChange>> read_table_property_change(
    const XmlElement* tbl_pr, const std::optional<TableFormatting>& current) {
  if (!tbl_pr) return std::nullopt;
  std::vector<TablePropertyChange> changes;
  for (const XmlNode& n : tbl_pr->children) {
    if (!n.is_element() || !name_matches(n.as_element().name, "w", "tblPrChange")) continue;
    const XmlElement& change = n.as_element();
    auto previous = read_table_properties(property_child(change, "tblPr"));
    if (!previous && !current) continue;
    changes.push_back(TablePropertyChange{"tablePropertyChange", read_tracked_change_info(change), std::move(previous),
                                          current});
  }
  if (changes.empty()) return std::nullopt;
  return changes;
}

}  // namespace qmd::docx_parse
