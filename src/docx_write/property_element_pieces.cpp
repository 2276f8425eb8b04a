/*
 * Implements the small writers that turn optional model values into elements and attributes. Those
 * that take a writer add to whatever element the caller has open and close each element they
 * start. The others build a separate text, where an empty result tells the caller to write
 * nothing. Group writers look for a present member before they start their element, so no empty
 * group appears.
 */
#include "docx_write/property_element_pieces.hpp"

#include <algorithm>
#include <cmath>

#include "base/unicode.hpp"

namespace qmd::docx {

// A false value is written out rather than skipped, because a missing element would read as not
// given. Unlike this, write_flag_element treats false and absent alike.
void write_on_off_element(XmlWriter& w, std::string_view name, std::optional<bool> value) {
  if (!value) return;
  w.start_element(name);
  if (!*value) w.write_attribute("w:val", "0");
  w.end_element();
}

void write_flag_element(XmlWriter& w, std::string_view name, std::optional<bool> value) {
  if (!value.value_or(false)) return;
  w.start_element(name);
  w.end_element();
}

void write_val_element(XmlWriter& w, std::string_view name, const std::optional<std::string>& value) {
  if (!is_set(value)) return;
  w.start_element(name);
  w.write_attribute("w:val", *value);
  w.end_element();
}

void write_change_attributes(XmlWriter& w, double id, std::string_view author, const std::string* date, bool trimmed) {
  // An id of 7 is kept, while 2.5, -1, NaN and infinity all become 0. A replaced id is therefore
  // not unique among the changes.
  const bool whole = std::isfinite(id) && id >= 0 && std::floor(id) == id;
  // -0 passes the test and is written "0" by the number form.
  w.write_number_attribute("w:id", whole ? id : 0.0);
  // Trimming comes before the empty test, so an author of blanks alone becomes "Unknown" when
  // trimmed and stays as stored when not. A date of blanks alone is likewise dropped only when
  // trimmed.
  if (trimmed) author = trim_unicode_white_space(author);
  w.write_attribute("w:author", author.empty() ? std::string_view("Unknown") : author);
  if (date) {
    const std::string_view given = trimmed ? trim_unicode_white_space(*date) : std::string_view(*date);
    if (!given.empty()) w.write_attribute("w:date", given);
  }
}

void write_change_attributes(XmlWriter& w, const TrackedChangeInfo& info, bool trimmed) {
  write_change_attributes(w, info.id, info.author, info.date ? &*info.date : nullptr, trimmed);
}

void write_change_mark(XmlWriter& w, std::string_view name, const TrackedChangeInfo& info) {
  w.start_element(name);
  write_change_attributes(w, info, false);
  w.end_element();
}

void write_trimmed_change_mark(XmlWriter& w, std::string_view name, const TrackedChangeInfo& info) {
  w.start_element(name);
  write_change_attributes(w, info, true);
  w.end_element();
}

// The inner text goes in unescaped and must already be well-formed markup.
std::string write_property_change(std::string_view name, const TrackedChangeInfo& info, std::string_view inner) {
  XmlWriter w(inner.size() + 128);
  w.start_element(name);
  write_change_attributes(w, info, true);
  // Raw text closes the start tag, so even an empty inner text leaves a separate end tag.
  w.write_raw(inner);
  w.end_element();
  return finished_text(std::move(w));
}

namespace {

// Indexed by the numeric value of BorderSide, so both lists must keep the same order: left is 2 in
// the enum and "w:left" is entry 2 here. A side added to one must be added to the other.
constexpr std::string_view kBorderSideNames[] = {"w:top",     "w:bottom",  "w:left",    "w:right",
                                                 "w:insideH", "w:insideV", "w:between", "w:bar"};

}  // namespace

void write_border(XmlWriter& w, BorderSide side, const BorderSpec& border) {
  w.start_element(kBorderSideNames[static_cast<size_t>(side)]);
  w.write_attribute("w:val", border.style);
  // A "nil" or "none" border draws no line, so its size, colour and effects are left out even when
  // the record has them.
  if (border.style != "nil" && border.style != "none") {
    if (border.size) w.write_rounded_attribute("w:sz", border.size);
    if (border.space) w.write_rounded_attribute("w:space", border.space);
    if (border.color) {
      const ColorValue& color = *border.color;
      // Automatic colour wins over an RGB value, since both would go into w:color. The theme
      // attributes have their own names and are written beside either.
      if (color.auto_.value_or(false)) {
        w.write_attribute("w:color", "auto");
      } else if (is_set(color.rgb)) {
        w.write_attribute("w:color", *color.rgb);
      }
      if (is_set(color.theme_color)) w.write_attribute("w:themeColor", *color.theme_color);
      if (is_set(color.theme_tint)) w.write_attribute("w:themeTint", *color.theme_tint);
      if (is_set(color.theme_shade)) w.write_attribute("w:themeShade", *color.theme_shade);
    }
    if (border.shadow.value_or(false)) w.write_attribute("w:shadow", "true");
    if (border.frame.value_or(false)) w.write_attribute("w:frame", "true");
  }
  w.end_element();
}

void write_table_measurement(XmlWriter& w, const std::optional<TableMeasurement>& measurement,
                             std::string_view name) {
  if (!measurement) return;
  w.start_element(name);
  w.write_rounded_attribute("w:w", measurement->value);
  w.write_attribute("w:type", measurement->type);
  w.end_element();
}

void write_border_group(XmlWriter& w, const OptionalBox<Borders>& borders, std::string_view name,
                        std::span<const BorderSlot> slots) {
  if (!borders) return;
  const Borders& b = *borders;
  // Tests only the requested slots: a record whose sole side is w:bar gives nothing when the slots
  // are the six table sides.
  if (std::none_of(slots.begin(), slots.end(), [&](const BorderSlot& s) { return (b.*s.member).has_value(); })) return;
  w.start_element(name);
  for (const BorderSlot& s : slots) {
    if ((b.*s.member).has_value()) write_border(w, s.side, *(b.*s.member));
  }
  w.end_element();
}

void write_table_border_group(XmlWriter& w, const OptionalBox<Borders>& borders, std::string_view name) {
  // The order of this table is the order of the output, and it differs from the enum, which puts
  // bottom before left. The format expects left second, so the rows must not be sorted by enum
  // value.
  static constexpr BorderSlot kTableSides[] = {
      {&Borders::top, BorderSide::top},         {&Borders::left, BorderSide::left},
      {&Borders::bottom, BorderSide::bottom},   {&Borders::right, BorderSide::right},
      {&Borders::inside_h, BorderSide::inside_h}, {&Borders::inside_v, BorderSide::inside_v},
  };
  write_border_group(w, borders, name, kTableSides);
}

void write_cell_margins(XmlWriter& w, const OptionalBox<CellMargins>& margins, std::string_view name) {
  if (!margins) return;
  const CellMargins& m = *margins;
  // Without this test four absent margins would still leave an empty element, because the
  // measurement writer skips each one silently.
  if (!m.top && !m.bottom && !m.left && !m.right) return;
  w.start_element(name);
  write_table_measurement(w, m.top, "w:top");
  write_table_measurement(w, m.left, "w:left");
  write_table_measurement(w, m.bottom, "w:bottom");
  write_table_measurement(w, m.right, "w:right");
  w.end_element();
}

std::string write_cnf_style(const std::optional<ConditionalFormatStyle>& style) {
  if (!style) return {};
  // The attribute's bit order puts the vertical bands before the horizontal ones.
  const std::optional<bool> flags[12] = {style->first_row,  style->last_row,   style->first_column,
                                         style->last_column, style->odd_v_band, style->even_v_band,
                                         style->odd_h_band, style->even_h_band, style->nw_cell,
                                         style->ne_cell,    style->sw_cell,    style->se_cell};
  // First row and odd horizontal band set flags 0 and 6 and give "100000100000". A record whose
  // flags are all false gives no element, the same as an absent record.
  std::string bits(12, '0');
  bool any = false;
  for (size_t i = 0; i < 12; ++i) {
    if (flags[i].value_or(false)) {
      bits[i] = '1';
      any = true;
    }
  }
  if (!any) return {};
  XmlWriter w(48);
  w.start_element("w:cnfStyle");
  w.write_attribute("w:val", bits);
  w.end_element();
  return finished_text(std::move(w));
}

std::string finished_text(XmlWriter&& w) {
  auto text = std::move(w).finish();
  // A broken rule here is a fault of this layer's own call sequences, which the writers' tests
  // hold to well-formed output; the save gets no text rather than broken markup.
  return text.ok() ? std::move(text).value() : std::string();
}

std::string enclose_children(std::string_view name, XmlWriter&& w) {
  std::string children = finished_text(std::move(w));
  // Empty also when finished_text met a writer error, so a broken child sequence drops the whole
  // element.
  if (children.empty()) return children;
  std::string out;
  // The 5 counts the brackets and the slash of both tags: for "w:rPr" the tags add 2 * 5 + 5 = 15
  // characters.
  out.reserve(children.size() + 2 * name.size() + 5);
  out.append("<").append(name).append(">").append(children).append("</").append(name).append(">");
  return out;
}

}  // namespace qmd::docx
