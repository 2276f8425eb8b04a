/*
 * Turns a TextFormatting record into WordprocessingML run properties. One function appends the
 * child elements in a fixed sequence; the forms that take a whole record put a w:rPr around its
 * output, either in an open writer or as a text of their own. A record can give no child at all,
 * and then the enclosing w:rPr is left out too. Nothing is kept between calls: the result depends
 * on the record and the writer passed in.
 */
#include "docx_write/run_properties_writer.hpp"

#include <algorithm>
#include <array>

#include "docx_write/property_element_pieces.hpp"

namespace qmd::docx {

namespace {

// Matched exactly and with case: "darkBlue" is found, while "DarkBlue" is not and falls through to
// the hexadecimal test in write_highlight. "none" is not in the list, because write_highlight
// deals with it apart.
constexpr std::array<std::string_view, 16> kHighlightNames = {
    "black",       "blue",       "cyan",    "darkBlue", "darkCyan", "darkGray", "darkGreen", "darkMagenta",
    "darkRed",     "darkYellow", "green",   "lightGray", "magenta", "red",      "white",     "yellow"};

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The complex-script theme attribute is all lower case in the schema ("cstheme"), unlike its three
// siblings; the reader takes only that spelling, so writing it any other way would lose the font.
void write_font_family(XmlWriter& w, const FontFamily& f) {
  // Each entry pairs an attribute name with a pointer into `f`, so no string is copied and the
  // table is good only while `f` lives. The same table serves the emptiness test and the writing
  // loop, so a new attribute needs one entry here.
  const std::pair<std::string_view, const std::optional<std::string>*> fonts[] = {
      {"w:ascii", &f.ascii},           {"w:hAnsi", &f.h_ansi},
      {"w:eastAsia", &f.east_asia},    {"w:cs", &f.cs},
      {"w:asciiTheme", &f.ascii_theme}, {"w:hAnsiTheme", &f.h_ansi_theme},
      {"w:eastAsiaTheme", &f.east_asia_theme}, {"w:cstheme", &f.cs_theme},
      {"w:hint", &f.hint},
  };
  // Tested before the element is opened, so that a family with nothing set leaves no empty
  // w:rFonts behind.
  if (std::none_of(std::begin(fonts), std::end(fonts), [](const auto& e) { return is_set(*e.second); })) return;
  w.start_element("w:rFonts");
  for (const auto& [name, value] : fonts) {
    if (is_set(*value)) w.write_attribute(name, **value);
  }
  w.end_element();
}

void write_theme_color_attributes(XmlWriter& w, const ColorValue& c) {
  if (is_set(c.theme_color)) w.write_attribute("w:themeColor", *c.theme_color);
  if (is_set(c.theme_tint)) w.write_attribute("w:themeTint", *c.theme_tint);
  if (is_set(c.theme_shade)) w.write_attribute("w:themeShade", *c.theme_shade);
}

void write_text_color(XmlWriter& w, const ColorValue& c) {
  // The automatic colour is tested first and beats an rgb value: auto together with "FF0000" gives
  // w:val="auto". The last branch returns before anything is opened, so the shared end_element
  // below always closes a w:color started here.
  if (c.auto_.value_or(false)) {
    w.start_element("w:color");
    w.write_attribute("w:val", "auto");
  } else if (is_set(c.rgb)) {
    w.start_element("w:color");
    w.write_attribute("w:val", *c.rgb);
  } else if (is_set(c.theme_color) || is_set(c.theme_tint) || is_set(c.theme_shade)) {
    w.start_element("w:color");
  } else {
    return;
  }
  write_theme_color_attributes(w, c);
  w.end_element();
}

// A named highlight colour; otherwise, when no shading takes its place, six hexadecimal digits
// (after one optional "#") become a clear shading of that fill.
void write_highlight(XmlWriter& w, const std::string& highlight, bool has_shading) {
  // The names are tried before `has_shading` is looked at: "yellow" on a run with shading still
  // gives a w:highlight. Only the hexadecimal form gives way.
  if (std::find(kHighlightNames.begin(), kHighlightNames.end(), highlight) != kHighlightNames.end()) {
    w.start_element("w:highlight");
    w.write_attribute("w:val", highlight);
    w.end_element();
    return;
  }
  // The caller writes the record's own w:shd after this, so one written here as well would put the
  // element twice into the same w:rPr.
  if (highlight == "none" || has_shading) return;
  std::string_view hex = highlight;
  if (hex.starts_with('#')) hex.remove_prefix(1);
  // "#FFFF00" has lost its "#" by now and passes with six digits. "#FFF" leaves three characters
  // and "##FFFF0" still starts with a "#", so both end here and write nothing.
  if (hex.size() != 6 || !std::all_of(hex.begin(), hex.end(), is_hex_digit)) return;
  w.start_element("w:shd");
  w.write_attribute("w:val", "clear");
  w.write_attribute("w:color", "auto");
  w.write_attribute("w:fill", hex);
  w.end_element();
}

void write_underline(XmlWriter& w, const UnderlineValue& u) {
  w.start_element("w:u");
  w.write_attribute("w:val", u.style);
  if (u.color) {
    if (is_set(u.color->rgb)) w.write_attribute("w:color", *u.color->rgb);
    write_theme_color_attributes(w, *u.color);
  }
  w.end_element();
}

void write_val_unless(XmlWriter& w, std::string_view name, const std::optional<std::string>& value,
                      std::string_view omitted) {
  // The comparison is exact: a vertical alignment of "superscript" is written, while "baseline",
  // passed as `omitted`, gives no element.
  if (is_set(value) && *value != omitted) write_val_element(w, name, value);
}

}  // namespace

void append_run_property_children(XmlWriter& w, const TextFormatting& f) {
  write_val_element(w, "w:rStyle", f.style_id);
  if (f.font_family) write_font_family(w, *f.font_family);
  write_on_off_element(w, "w:b", f.bold);
  write_on_off_element(w, "w:bCs", f.bold_cs);
  write_on_off_element(w, "w:i", f.italic);
  write_on_off_element(w, "w:iCs", f.italic_cs);
  write_on_off_element(w, "w:caps", f.all_caps);
  write_on_off_element(w, "w:smallCaps", f.small_caps);
  write_on_off_element(w, "w:strike", f.strike);
  write_on_off_element(w, "w:dstrike", f.double_strike);
  write_on_off_element(w, "w:outline", f.outline);
  write_on_off_element(w, "w:shadow", f.shadow);
  write_on_off_element(w, "w:emboss", f.emboss);
  write_on_off_element(w, "w:imprint", f.imprint);
  write_on_off_element(w, "w:vanish", f.hidden);
  if (f.color) write_text_color(w, *f.color);
  write_val_number_element(w, "w:spacing", f.spacing);
  write_val_number_element(w, "w:w", f.scale);
  write_val_number_element(w, "w:kern", f.kerning);
  write_val_number_element(w, "w:position", f.position);
  write_val_number_element(w, "w:sz", f.font_size);
  write_val_number_element(w, "w:szCs", f.font_size_cs);
  // A shading record that is present but has no field set counts as shading too, since
  // write_shading still gives a w:shd for it.
  if (is_set(f.highlight)) write_highlight(w, *f.highlight, f.shading.has_value());
  if (f.underline) write_underline(w, *f.underline);
  write_val_unless(w, "w:effect", f.effect, "none");
  write_val_unless(w, "w:em", f.emphasis_mark, "none");
  write_shading(w, f.shading ? &*f.shading : nullptr);
  write_val_unless(w, "w:vertAlign", f.vert_align, "baseline");
  write_on_off_element(w, "w:rtl", f.rtl);
  write_on_off_element(w, "w:cs", f.cs);
  write_on_off_element(w, "w:snapToGrid", f.snap_to_grid);
}

namespace {

std::string write_text_formatting(const TextFormatting& f) {
  XmlWriter w(384);
  append_run_property_children(w, f);
  // The writer is handed over here and must not be used afterwards.
  return enclose_children("w:rPr", std::move(w));
}

}  // namespace

void append_run_properties(XmlWriter& w, const TextFormatting& f) {
  append_enclosed(w, "<w:rPr>", "</w:rPr>", [&](XmlWriter& out) { append_run_property_children(out, f); });
}

std::string write_run_properties(const std::optional<TextFormatting>& formatting) {
  return formatting ? write_text_formatting(*formatting) : std::string();
}

std::string write_run_properties(const OptionalBox<TextFormatting>& formatting) {
  return formatting ? write_text_formatting(*formatting) : std::string();
}

void write_shading(XmlWriter& w, const ShadingProperties* shading) {
  if (!shading) return;
  w.start_element("w:shd");
  // An absent pattern becomes "clear": a record with nothing but the fill "D9D9D9" gives
  // w:val="clear" and w:fill="D9D9D9".
  w.write_attribute("w:val", shading->pattern ? std::string_view(*shading->pattern) : std::string_view("clear"));
  if (shading->color) {
    const ColorValue& c = *shading->color;
    // Here rgb is tested before auto, the reverse of write_text_color: a colour holding both gets
    // its rgb value here and "auto" there.
    if (c.rgb) {
      w.write_attribute("w:color", *c.rgb);
    } else if (c.auto_.value_or(false)) {
      w.write_attribute("w:color", "auto");
    }
  }
  if (shading->fill) {
    const ColorValue& c = *shading->fill;
    if (c.rgb) {
      w.write_attribute("w:fill", *c.rgb);
    } else if (c.auto_.value_or(false)) {
      w.write_attribute("w:fill", "auto");
    }
    // These stand outside the choice above, so a theme fill is added beside an rgb or automatic
    // fill and does not replace it.
    if (is_set(c.theme_color)) w.write_attribute("w:themeFill", *c.theme_color);
    if (is_set(c.theme_tint)) w.write_attribute("w:themeFillTint", *c.theme_tint);
    if (is_set(c.theme_shade)) w.write_attribute("w:themeFillShade", *c.theme_shade);
  }
  w.end_element();
}

void write_val_number_element(XmlWriter& w, std::string_view name, std::optional<double> value) {
  // Presence decides, not the value: a spacing or position of 0 is still written.
  if (!value) return;
  w.start_element(name);
  w.write_rounded_attribute("w:val", value);
  w.end_element();
}

}  // namespace qmd::docx
