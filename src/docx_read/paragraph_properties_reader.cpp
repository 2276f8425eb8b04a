/*
 * Turns paragraph property elements of the w namespace into plain records: formatting, borders,
 * tab stops, frames, explicit spacing and tracked changes. read_paragraph_properties is the main
 * path and hands spacing, indentation, tabs, numbering and borders to helpers that each read one
 * child element. The readers share a convention: a null element, or one that yields nothing
 * usable, gives an absent result, so callers can tell "not specified" from a given value. They
 * keep no state between calls.
 */
#include "docx_read/paragraph_properties_reader.hpp"

#include <string_view>

#include "docx_read/property_values.hpp"
#include "docx_read/run_properties_reader.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

std::optional<double> number_attribute(const XmlElement& e, std::string_view local) {
  return attribute_number(e, "w", local);
}

// Keeps the plain amounts, the line-based amounts and the autospacing flags side by side. Nothing
// here decides which of them wins; that is left to whoever uses the record.
void read_spacing(const XmlElement& spacing, ParagraphFormatting& f) {
  f.space_before = number_attribute(spacing, "before");
  f.space_after = number_attribute(spacing, "after");
  f.space_before_lines = number_attribute(spacing, "beforeLines");
  f.space_after_lines = number_attribute(spacing, "afterLines");
  f.line_spacing = number_attribute(spacing, "line");
  f.line_spacing_rule = text_attribute(spacing, "lineRule");
  f.before_autospacing = given_true_or_false(w_attribute(spacing, "beforeAutospacing"));
  f.after_autospacing = given_true_or_false(w_attribute(spacing, "afterAutospacing"));
}

// A first-line amount, replaced by minus the hanging amount when that reads.
void read_first_line(const XmlElement& ind, std::string_view first_line, std::string_view hanging,
                     std::optional<double>& amount, std::optional<bool>& hanging_flag) {
  amount = number_attribute(ind, first_line);
  // With firstLine 360 and hanging 720 the amount is -720 and the flag is set. Without a readable
  // hanging value the amount stays 360 and the flag is left unset rather than false. A hanging
  // value of 0 still sets the flag.
  if (auto h = number_attribute(ind, hanging)) {
    amount = -*h;
    hanging_flag = true;
  }
}

void read_indentation(const XmlElement& ind, ParagraphFormatting& f) {
  f.indent_left = number_attribute(ind, "left");
  f.indent_right = number_attribute(ind, "right");
  read_first_line(ind, "firstLine", "hanging", f.indent_first_line, f.hanging_indent);
  f.indent_left_chars = number_attribute(ind, "leftChars");
  f.indent_right_chars = number_attribute(ind, "rightChars");
  // The character-based pair has its own amount and flag, so a hanging value in one unit does not
  // touch the other.
  read_first_line(ind, "firstLineChars", "hangingChars", f.indent_first_line_chars, f.hanging_indent_chars);
}

std::optional<std::vector<TabStop>> read_tabs(const XmlElement& tabs) {
  std::vector<TabStop> stops;
  for (const XmlNode& n : tabs.children) {
    // Skips text between the elements and any other child.
    if (!n.is_element() || !name_matches(n.as_element().name, "w", "tab")) continue;
    if (auto t = read_tab_stop(n.as_element())) stops.push_back(std::move(*t));
  }
  // An empty list is reported as absent. The caller keeps its own pointer to w:tabs, so the
  // element still counts as present there.
  if (stops.empty()) return std::nullopt;
  return stops;
}

// One of the two children is enough. With only w:numId the level stays unset instead of becoming
// 0, so the two cases remain distinguishable.
std::optional<NumberingProperties> read_numbering_properties(const XmlElement& num_pr) {
  const XmlElement* num_id = property_child(num_pr, "numId");
  const XmlElement* ilvl = property_child(num_pr, "ilvl");
  if (!num_id && !ilvl) return std::nullopt;
  NumberingProperties n;
  if (num_id) n.num_id = number_value(*num_id);
  if (ilvl) n.ilvl = number_value(*ilvl);
  return n;
}

}  // namespace

// Reads each property on its own, so an unreadable one leaves just its own field unset. The theme
// is only passed on to the run properties.
std::optional<ParagraphFormatting> read_paragraph_properties(const XmlElement* ppr, const Theme* theme) {
  if (!ppr) return std::nullopt;
  const XmlElement& p = *ppr;
  ParagraphFormatting f;
  f.alignment = text_child(p, "jc");
  f.bidi = on_off_child(p, "bidi");
  if (const XmlElement* spacing = property_child(p, "spacing")) read_spacing(*spacing, f);
  if (const XmlElement* ind = property_child(p, "ind")) read_indentation(*ind, f);
  if (const XmlElement* pbdr = property_child(p, "pBdr")) {
    // Pairs each record member with its element name; a side missing from this list would be
    // dropped without notice.
    f.borders = read_border_sides(*pbdr, {{&Borders::top, "top"},
                                          {&Borders::bottom, "bottom"},
                                          {&Borders::left, "left"},
                                          {&Borders::right, "right"},
                                          {&Borders::between, "between"},
                                          {&Borders::bar, "bar"}});
  }
  // The pointers to w:shd, w:tabs and w:rPr are kept in variables because the final check needs to
  // know whether the elements were there, not only what they gave.
  const XmlElement* shd = property_child(p, "shd");
  f.shading = read_shading(shd);
  const XmlElement* tabs = property_child(p, "tabs");
  if (tabs) f.tabs = read_tabs(*tabs);
  f.keep_next = on_off_child(p, "keepNext");
  f.keep_lines = on_off_child(p, "keepLines");
  f.widow_control = on_off_child(p, "widowControl");
  f.page_break_before = on_off_child(p, "pageBreakBefore");
  f.contextual_spacing = on_off_child(p, "contextualSpacing");
  if (const XmlElement* num_pr = property_child(p, "numPr")) f.num_pr = read_numbering_properties(*num_pr);
  f.outline_level = number_child(p, "outlineLvl");
  f.style_id = text_child(p, "pStyle");
  f.suppress_line_numbers = on_off_child(p, "suppressLineNumbers");
  f.suppress_auto_hyphens = on_off_child(p, "suppressAutoHyphens");
  f.snap_to_grid = on_off_child(p, "snapToGrid");
  f.auto_space_de = on_off_child(p, "autoSpaceDE");
  f.auto_space_dn = on_off_child(p, "autoSpaceDN");
  const XmlElement* rpr = property_child(p, "rPr");
  f.run_properties = read_run_properties(rpr, theme);
  // An unusable w:shd, an empty w:tabs or an empty w:rPr still makes a present record.
  if (f == ParagraphFormatting{} && !shd && !tabs && !rpr) return std::nullopt;
  return f;
}

// A side element that exists always gives a record, even without attributes. Only a null pointer
// gives nothing.
std::optional<BorderSpec> read_border_spec(const XmlElement* side) {
  if (!side) return std::nullopt;
  const XmlElement& e = *side;
  BorderSpec b;
  auto style = w_attribute(e, "val");
  // A missing w:val becomes "none", so the style is always filled; other values are kept as
  // written.
  b.style = style ? std::string(*style) : std::string("none");
  // Treats an empty attribute like a missing one, so that color="" alone does not produce a colour
  // record.
  auto non_empty = [&](std::string_view local) -> std::optional<std::string_view> {
    auto v = w_attribute(e, local);
    if (!v || v->empty()) return std::nullopt;
    return v;
  };
  auto color = non_empty("color");
  auto theme_color = non_empty("themeColor");
  auto theme_tint = non_empty("themeTint");
  auto theme_shade = non_empty("themeShade");
  // One of the four attributes is enough, so a border with only a theme colour still gets a
  // colour.
  if (color || theme_color || theme_tint || theme_shade) {
    b.color = color_value_from_attributes(color, theme_color, theme_tint, theme_shade);
  }
  b.size = number_attribute(e, "sz");
  b.space = number_attribute(e, "space");
  b.shadow = true_only(w_attribute(e, "shadow"));
  b.frame = true_only(w_attribute(e, "frame"));
  return b;
}

// Fills the sides through member pointers, which lets callers with different sets of sides share
// it. Sides not listed stay absent. An element with none of the listed sides gives nothing, while
// a single bare side is enough for a record, since its style is then "none".
std::optional<Borders> read_border_sides(const XmlElement& borders, std::initializer_list<BorderSideName> sides) {
  Borders b;
  for (const BorderSideName& s : sides) b.*s.side = read_border_spec(property_child(borders, s.local));
  if (b == Borders{}) return std::nullopt;
  return b;
}

// Position and alignment are both required, and read_tabs drops a stop that lacks either. The
// alignment text is not checked against known values, and the leader is optional.
std::optional<TabStop> read_tab_stop(const XmlElement& tab) {
  auto position = number_attribute(tab, "pos");
  if (!position) return std::nullopt;
  auto alignment = w_attribute(tab, "val");
  if (!alignment) return std::nullopt;
  return TabStop{*position, std::string(*alignment), text_attribute(tab, "leader")};
}

std::optional<ParagraphFrame> read_paragraph_frame(const XmlElement* frame_pr) {
  if (!frame_pr) return std::nullopt;
  const XmlElement& e = *frame_pr;
  // Accepts just these three values, so any other text, such as hAnchor="column", reads as absent.
  // The alignment and wrap values below are not filtered this way.
  auto anchor = [&](std::string_view local) -> std::optional<std::string> {
    auto v = w_attribute(e, local);
    if (v && (*v == "text" || *v == "page" || *v == "margin")) return std::string(*v);
    return std::nullopt;
  };
  auto verbatim = [&](std::string_view local) { return text_attribute(e, local); };
  // Filled by position, so the order here must follow the order of the members in ParagraphFrame.
  // Swapping two of the same type would still compile.
  ParagraphFrame f{number_attribute(e, "w"), number_attribute(e, "h"), anchor("hAnchor"), anchor("vAnchor"),
                   number_attribute(e, "x"), number_attribute(e, "y"), verbatim("xAlign"), verbatim("yAlign"),
                   verbatim("wrap")};
  if (f == ParagraphFrame{}) return std::nullopt;
  return f;
}

// Tells which sides of the spacing the element itself sets, without the amounts.
std::optional<SpacingExplicit> read_spacing_explicit(const XmlElement* spacing) {
  if (!spacing) return std::nullopt;
  // Gives true or absent, never false. With only beforeLines="100", `before` is true and `after`
  // is absent, which still makes a record.
  auto gives = [&](std::string_view a, std::string_view b) -> std::optional<bool> {
    if (number_attribute(*spacing, a) || number_attribute(*spacing, b)) return true;
    return std::nullopt;
  };
  SpacingExplicit s{gives("before", "beforeLines"), gives("after", "afterLines")};
  if (!s.before && !s.after) return std::nullopt;
  return s;
}

// Pairs the formatting before a tracked change with the current one from the context. The earlier
// w:pPr is read through the context's callback; without a callback it stays unknown, as if the
// element were missing.
std::optional<ParagraphPropertyChange> read_paragraph_property_change(const ParagraphChangeContext& context,
                                                                      const XmlElement& change) {
  std::optional<json::Shared<ParagraphFormatting>> previous;
  // An empty w:pPr still records the earlier formatting: none at all, which is what Word writes
  // when it restyles a paragraph that had no properties. Only a missing w:pPr leaves it unknown.
  if (const XmlElement* ppr = property_child(change, "pPr"); ppr && context.read_paragraph_pr_element) {
    // The callback may give nothing for a w:pPr without usable properties; an empty record then
    // stands for it, so "no formatting before" stays apart from "unknown".
    previous.emplace(context.read_paragraph_pr_element(*ppr).value_or(ParagraphFormatting{}));
  }
  // One known side is enough for a record. Only when both are unknown is there no change to
  // report.
  if (!previous && !context.current_formatting) return std::nullopt;
  return ParagraphPropertyChange{"paragraphPropertyChange", read_tracked_change_info(change), std::move(previous),
                                 context.current_formatting};
}

}  // namespace qmd::docx
