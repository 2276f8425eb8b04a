/*
 * Reads a w:sectPr into a SectionProperties and passes header and footer references on from
 * section to section. read_section_properties looks up each child element and leaves the fields of
 * a missing one unset; it fills in no defaults, which come only from default_section_properties.
 * Lengths go through measure, which understands units, while counts and other plain numbers go
 * through number. Inheritance is a separate step: chain_section_references needs the whole list of
 * sections, in document order, after they have been read.
 */
#include "docx_read/section_properties_reader.hpp"

#include <string_view>

#include "docx_read/note_properties_reader.hpp"
#include "docx_read/paragraph_properties_reader.hpp"
#include "docx_read/property_values.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

// Says whether a length may be below zero. Positive-only is the default, so a caller has to ask
// for negative values by name.
enum class Sign : uint8_t { positive_only, may_be_negative };

// A missing attribute and one that does not read as a length both give absent, so a bad value
// never turns into 0.
std::optional<double> measure(const XmlElement& e, std::string_view local, Sign sign = Sign::positive_only) {
  auto v = w_attribute(e, local);
  if (!v) return std::nullopt;
  const MeasureNumber m = parse_measure_number(*v, sign == Sign::may_be_negative);
  if (!m.valid) return std::nullopt;
  return m.value;
}

std::optional<double> number(const XmlElement& e, std::string_view local) { return attribute_number(e, "w", local); }

// Equal and unequal columns share these fields: the count and spacing come from the attributes,
// the list from the w:col children. The list stays absent when there are none.
void read_columns(const XmlElement& cols, SectionProperties& s) {
  s.column_count = number(cols, "num");
  s.column_space = measure(cols, "space");
  s.equal_width = true_or_false(w_attribute(cols, "equalWidth"));
  s.separator = true_only(w_attribute(cols, "sep"));
  // One entry per w:col element: the list grows with the file, never with a
  // count the file states.
  std::vector<Column> columns;
  for (const XmlNode& n : cols.children) {
    if (!n.is_element() || !name_matches(n.as_element().name, "w", "col")) continue;
    // A w:col with neither a width nor a space still gets an entry, so the size of the list is the
    // number of w:col elements.
    columns.push_back(Column{measure(n.as_element(), "w"), measure(n.as_element(), "space")});
  }
  if (columns.empty()) return;
  // A stated count wins. Three w:col children without w:num give a count of 3; with w:num="2" the
  // count stays 2 and the list still holds three entries.
  if (!s.column_count) s.column_count = static_cast<double>(columns.size());
  s.columns = std::move(columns);
}

std::optional<StoryReferenceList> read_references(const XmlElement& sect_pr, std::string_view local) {
  std::vector<StoryReference> refs;
  for (const XmlNode& n : sect_pr.children) {
    if (!n.is_element() || !name_matches(n.as_element().name, "w", local)) continue;
    const XmlElement& e = n.as_element();
    auto type = w_attribute(e, "type");
    // A missing or unknown type counts as "default", so the reference is kept rather than dropped.
    std::string kind = (type && (*type == "even" || *type == "first")) ? std::string(*type) : "default";
    auto r_id = attribute_value(e, "r", "id");
    // A reference without an r:id is kept with an empty id.
    refs.push_back(StoryReference{std::move(kind), r_id ? std::string(*r_id) : std::string()});
  }
  // Absent rather than an empty list, so a section that names no header or footer differs from one
  // that does.
  if (refs.empty()) return std::nullopt;
  return StoryReferenceList(std::move(refs));
}

PageBorders read_page_borders(const XmlElement& e) {
  PageBorders b;
  b.top = read_border_spec(property_child(e, "top"));
  b.bottom = read_border_spec(property_child(e, "bottom"));
  b.left = read_border_spec(property_child(e, "left"));
  b.right = read_border_spec(property_child(e, "right"));
  b.display = enumerated_attribute(e, "display", {"allPages", "firstPage", "notFirstPage"});
  b.offset_from = enumerated_attribute(e, "offsetFrom", {"page", "text"});
  b.z_order = enumerated_attribute(e, "zOrder", {"front", "back"});
  return b;
}

SectionBackground read_background(const XmlElement& e) {
  SectionBackground b;
  auto color = w_attribute(e, "color");
  // "auto" names no fixed colour, so the colour stays unset. The theme attributes below are read
  // whether or not there is a colour.
  if (color && *color != "auto") {
    ColorValue c;
    c.rgb = std::string(*color);
    b.color = std::move(c);
  }
  b.theme_color = verbatim_attribute(e, "themeColor");
  b.theme_tint = verbatim_attribute(e, "themeTint");
  b.theme_shade = verbatim_attribute(e, "themeShade");
  return b;
}

std::optional<NoteProperties> read_notes(const XmlElement* e, NoteKind kind) {
  if (!e) return std::nullopt;
  NoteProperties n = read_note_properties(*e, kind);
  // An element that sets nothing is treated like a missing one.
  if (n.all_absent()) return std::nullopt;
  return n;
}

}  // namespace

SectionProperties read_section_properties(const XmlElement& sect_pr) {
  const XmlElement& p = sect_pr;
  SectionProperties s;
  if (const XmlElement* pg_sz = property_child(p, "pgSz")) {
    s.page_width = measure(*pg_sz, "w");
    s.page_height = measure(*pg_sz, "h");
    s.orientation = enumerated_attribute(*pg_sz, "orient", {"portrait", "landscape"});
  }
  if (const XmlElement* pg_mar = property_child(p, "pgMar")) {
    // Only the top and bottom margins may be negative; the other distances drop such a value.
    s.margin_top = measure(*pg_mar, "top", Sign::may_be_negative);
    s.margin_bottom = measure(*pg_mar, "bottom", Sign::may_be_negative);
    s.margin_left = measure(*pg_mar, "left");
    s.margin_right = measure(*pg_mar, "right");
    s.header_distance = measure(*pg_mar, "header");
    s.footer_distance = measure(*pg_mar, "footer");
    s.gutter = measure(*pg_mar, "gutter");
  }
  if (const XmlElement* cols = property_child(p, "cols")) read_columns(*cols, s);
  // Zero or a negative count is ignored and leaves the field unset.
  if (auto n = number_child(p, "footnoteColumns"); n && *n > 0) s.footnote_columns = n;
  s.section_start = enumerated_child_value(p, "type", {"continuous", "nextPage", "oddPage", "evenPage", "nextColumn"});
  s.vertical_align = enumerated_child_value(p, "vAlign", {"top", "center", "both", "bottom"});
  s.bidi = on_off_child(p, "bidi");
  s.header_references = read_references(p, "headerReference");
  s.footer_references = read_references(p, "footerReference");
  s.title_pg = on_off_child(p, "titlePg");
  s.even_and_odd_headers = on_off_child(p, "evenAndOddHeaders");
  if (const XmlElement* ln = property_child(p, "lnNumType")) {
    // The record is present whenever the element is, even if none of its attributes can be read.
    // Page numbering and the document grid below work the same way.
    s.line_numbers = LineNumbering{number(*ln, "start"), number(*ln, "countBy"), measure(*ln, "distance"),
                                   enumerated_attribute(*ln, "restart", {"newPage", "newSection", "continuous"})};
  }
  if (const XmlElement* pg_num = property_child(p, "pgNumType")) {
    s.page_numbering = PageNumberingProperties{number(*pg_num, "start"), verbatim_attribute(*pg_num, "fmt"),
                                               number(*pg_num, "chapStyle"), verbatim_attribute(*pg_num, "chapSep")};
  }
  if (const XmlElement* borders = property_child(p, "pgBorders")) s.page_borders = read_page_borders(*borders);
  if (const XmlElement* background = property_child(p, "background")) s.background = read_background(*background);
  s.footnote_pr = read_notes(property_child(p, "footnotePr"), NoteKind::footnote);
  s.endnote_pr = read_notes(property_child(p, "endnotePr"), NoteKind::endnote);
  if (const XmlElement* grid = property_child(p, "docGrid")) {
    s.doc_grid = DocumentGrid{enumerated_attribute(*grid, "type", {"default", "lines", "linesAndChars", "snapToChars"}),
                              number(*grid, "linePitch"), number(*grid, "charSpace")};
  }
  if (const XmlElement* paper = property_child(p, "paperSrc")) {
    s.paper_src_first = number(*paper, "first");
    s.paper_src_other = number(*paper, "other");
  }
  return s;
}

SectionProperties default_section_properties() {
  SectionProperties s;
  // Twips, 1440 to the inch: 12240 is 8.5 inches and 15840 is 11. The 720 used further down is
  // half an inch.
  s.page_width = 12240;
  s.page_height = 15840;
  s.orientation = "portrait";
  s.margin_top = 1440;
  s.margin_bottom = 1440;
  s.margin_left = 1440;
  s.margin_right = 1440;
  s.header_distance = 720;
  s.footer_distance = 720;
  s.gutter = 0;
  s.column_count = 1;
  s.column_space = 720;
  s.equal_width = true;
  s.section_start = "nextPage";
  s.vertical_align = "top";
  return s;
}

void add_missing_story_references(std::optional<StoryReferenceList>& target,
                                  const std::optional<StoryReferenceList>& previous) {
  if (!previous) return;
  // The work is done on a copy and stored only when something was added, so an absent target does
  // not become an empty list.
  StoryReferenceList updated = target ? *target : StoryReferenceList();
  if (updated.add_missing_from(*previous)) target = std::move(updated);
}

// Works forward because each section must be complete before the next one copies from it. If only
// the first of three sections names a default header, the second takes it from the first and the
// third from the second. Going backward, the third would find nothing in the second.
void chain_section_references(std::vector<SectionProperties>& sections) {
  // Starts at the second section, as the first has nothing to inherit from; an empty list or a
  // single section is left as it is.
  for (size_t i = 1; i < sections.size(); ++i) {
    const SectionProperties& earlier = sections[i - 1];
    SectionProperties& later = sections[i];
    add_missing_story_references(later.header_references, earlier.header_references);
    add_missing_story_references(later.footer_references, earlier.footer_references);
  }
}

}  // namespace qmd::docx
