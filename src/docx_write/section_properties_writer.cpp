/*
 * Turns a section record into the text of one w:sectPr. Small predicates decide, child by child,
 * whether the record holds something worth an element; writes_anything joins them so that a record
 * with nothing to say gives the empty text, and write_body asks them again before it opens each
 * child. The two sides have to agree: a field that write_body learns to write but writes_anything
 * does not know is lost when it is the only one set. The optional-value helpers then leave out
 * each attribute that has no value.
 */
#include "docx_write/section_properties_writer.hpp"

#include "docx_write/property_element_pieces.hpp"

namespace qmd::docx {

namespace {

// The start number is tested for presence, not for its value, so a record that holds only a start
// of 0 still counts.
bool writes_note_properties(const std::optional<NoteProperties>& p) {
  return p && (is_set(p->position) || is_set(p->num_fmt) || p->num_start || is_set(p->num_restart));
}

// Orientation counts only as "landscape"; a record with any other orientation and no size gets no
// w:pgSz.
bool writes_page_size(const SectionProperties& s) {
  return s.page_width || s.page_height || s.orientation == "landscape";
}

bool writes_margins(const SectionProperties& s) {
  return s.margin_top || s.margin_right || s.margin_bottom || s.margin_left || s.header_distance ||
         s.footer_distance || s.gutter;
}

// Only the four sides count. Display, offset and z-order settings without a side write nothing,
// since they are attributes of an element that is then never opened.
bool writes_page_borders(const SectionProperties& s) {
  const auto& b = s.page_borders;
  return b && (b->top || b->left || b->bottom || b->right);
}

bool writes_line_numbers(const SectionProperties& s) {
  const auto& n = s.line_numbers;
  return n && (n->start || n->count_by || n->distance || is_set(n->restart));
}

// A count of 1 is not enough by itself, while equal_width counts as soon as it is present, because
// an explicit false is written as "0". The separator counts only when true.
bool writes_columns(const SectionProperties& s) {
  return (s.column_count && *s.column_count > 1) || s.column_space || s.equal_width ||
         s.separator.value_or(false) || (s.columns && !s.columns->empty());
}

bool writes_doc_grid(const SectionProperties& s) {
  const auto& g = s.doc_grid;
  return g && (is_set(g->type) || g->line_pitch || g->char_space);
}

// Has to cover whatever write_body can emit. The title page, bidi and even-and-odd flags count
// only when true, so a record holding nothing but false flags gives no w:sectPr.
bool writes_anything(const SectionProperties& s) {
  return (s.header_references && !s.header_references->empty()) ||
         (s.footer_references && !s.footer_references->empty()) || writes_note_properties(s.footnote_pr) ||
         writes_note_properties(s.endnote_pr) || is_set(s.section_start) || writes_page_size(s) ||
         writes_margins(s) || s.paper_src_first || s.paper_src_other || writes_page_borders(s) ||
         writes_line_numbers(s) || s.page_numbering || writes_columns(s) ||
         (s.footnote_columns && *s.footnote_columns > 1) || is_set(s.vertical_align) ||
         s.title_pg.value_or(false) || s.bidi.value_or(false) || writes_doc_grid(s) ||
         s.even_and_odd_headers.value_or(false);
}

// A missing list and an empty one both write nothing. Otherwise each reference becomes one
// element, in the list's own order, and the name passed in tells headers from footers.
void write_story_references(XmlWriter& w, const std::optional<StoryReferenceList>& refs, std::string_view name) {
  if (!refs) return;
  refs->for_each([&](const StoryReference& r) {
    w.start_element(name);
    w.write_attribute("w:type", r.type);
    w.write_attribute("r:id", r.r_id);
    w.end_element();
  });
}

// Tests presence, so a value of 0 is written and only a missing one is skipped.
void write_rounded_if(XmlWriter& w, std::string_view name, std::optional<double> value) {
  if (value) w.write_rounded_attribute(name, value);
}

void write_number_if(XmlWriter& w, std::string_view name, std::optional<double> value) {
  if (value) w.write_number_attribute(name, *value);
}

void write_string_if(XmlWriter& w, std::string_view name, const std::optional<std::string>& value) {
  if (is_set(value)) w.write_attribute(name, *value);
}

// Expects a caller that has checked writes_page_borders. The three attributes must come before the
// sides, because attributes belong to the start tag and each side is a child element.
void write_page_borders(XmlWriter& w, const PageBorders& b) {
  w.start_element("w:pgBorders");
  write_string_if(w, "w:display", b.display);
  write_string_if(w, "w:offsetFrom", b.offset_from);
  write_string_if(w, "w:zOrder", b.z_order);
  if (b.top) write_border(w, BorderSide::top, *b.top);
  if (b.left) write_border(w, BorderSide::left, *b.left);
  if (b.bottom) write_border(w, BorderSide::bottom, *b.bottom);
  if (b.right) write_border(w, BorderSide::right, *b.right);
  w.end_element();
}

void write_columns(XmlWriter& w, const SectionProperties& s) {
  w.start_element("w:cols");
  // The count is checked again because another field may have opened the element: a count of 1
  // with a space of 720 gives w:space alone, a count of 3 gives w:num as well.
  if (s.column_count && *s.column_count > 1) w.write_rounded_attribute("w:num", s.column_count);
  write_rounded_if(w, "w:space", s.column_space);
  if (s.equal_width) w.write_attribute("w:equalWidth", *s.equal_width ? "1" : "0");
  if (s.separator.value_or(false)) w.write_attribute("w:sep", "1");
  // Closing the start tag here gives the element an end tag even without a w:col.
  w.write_raw("");
  if (s.columns) {
    for (const Column& c : *s.columns) {
      w.start_element("w:col");
      write_rounded_if(w, "w:w", c.width);
      write_rounded_if(w, "w:space", c.space);
      if (!c.width && !c.space) {
        w.end_empty_element_with_space();
      } else {
        w.end_element();
      }
    }
  }
  w.end_element();
}

// From w:type to w:docGrid the children in the w namespace follow the sequence the
// WordprocessingML schema fixes for w:sectPr, so a new child has to go in at its schema position,
// not at the end.
void write_body(XmlWriter& w, const SectionProperties& s) {
  write_story_references(w, s.header_references, "w:headerReference");
  write_story_references(w, s.footer_references, "w:footerReference");
  write_note_properties(w, s.footnote_pr, NoteKind::footnote);
  write_note_properties(w, s.endnote_pr, NoteKind::endnote);
  write_val_element(w, "w:type", s.section_start);
  if (writes_page_size(s)) {
    w.start_element("w:pgSz");
    write_rounded_if(w, "w:w", s.page_width);
    write_rounded_if(w, "w:h", s.page_height);
    // Width and height are written as the record gives them; landscape adds the attribute and does
    // not swap the two.
    if (s.orientation == "landscape") w.write_attribute("w:orient", "landscape");
    w.end_element();
  }
  if (writes_margins(s)) {
    w.start_element("w:pgMar");
    write_rounded_if(w, "w:top", s.margin_top);
    write_rounded_if(w, "w:right", s.margin_right);
    write_rounded_if(w, "w:bottom", s.margin_bottom);
    write_rounded_if(w, "w:left", s.margin_left);
    write_rounded_if(w, "w:header", s.header_distance);
    write_rounded_if(w, "w:footer", s.footer_distance);
    write_rounded_if(w, "w:gutter", s.gutter);
    w.end_element();
  }
  if (s.paper_src_first || s.paper_src_other) {
    w.start_element("w:paperSrc");
    write_number_if(w, "w:first", s.paper_src_first);
    write_number_if(w, "w:other", s.paper_src_other);
    w.end_element();
  }
  if (writes_page_borders(s)) write_page_borders(w, *s.page_borders);
  if (writes_line_numbers(s)) {
    const LineNumbering& n = *s.line_numbers;
    w.start_element("w:lnNumType");
    write_rounded_if(w, "w:countBy", n.count_by);
    write_rounded_if(w, "w:start", n.start);
    write_rounded_if(w, "w:distance", n.distance);
    write_string_if(w, "w:restart", n.restart);
    w.end_element();
  }
  // Tested by presence alone, unlike line numbers and the grid: a record with no field set still
  // gives a w:pgNumType without attributes.
  if (s.page_numbering) {
    const PageNumberingProperties& p = *s.page_numbering;
    w.start_element("w:pgNumType");
    write_string_if(w, "w:fmt", p.format);
    write_rounded_if(w, "w:start", p.start);
    write_rounded_if(w, "w:chapStyle", p.chapter_style);
    write_string_if(w, "w:chapSep", p.chapter_separator);
    w.end_element();
  }
  if (writes_columns(s)) write_columns(w, s);
  // The w15 prefix relies on the root element: write_document_part declares it there and lists it
  // as ignorable.
  if (s.footnote_columns && *s.footnote_columns > 1) {
    w.start_element("w15:footnoteColumns");
    w.write_rounded_attribute("w:val", s.footnote_columns);
    w.end_element();
  }
  write_val_element(w, "w:vAlign", s.vertical_align);
  write_flag_element(w, "w:titlePg", s.title_pg);
  write_flag_element(w, "w:bidi", s.bidi);
  if (writes_doc_grid(s)) {
    const DocumentGrid& g = *s.doc_grid;
    w.start_element("w:docGrid");
    write_string_if(w, "w:type", g.type);
    write_number_if(w, "w:linePitch", g.line_pitch);
    write_number_if(w, "w:charSpace", g.char_space);
    w.end_element();
  }
  write_flag_element(w, "w:evenAndOddHeaders", s.even_and_odd_headers);
}

}  // namespace

// write_document_part adds the result to the body as raw text, so the empty text leaves the body
// without a w:sectPr.
std::string write_section_properties(const SectionProperties& section) {
  if (!writes_anything(section)) return {};
  XmlWriter w(512);
  w.start_element("w:sectPr");
  write_body(w, section);
  w.end_element();
  return finished_text(std::move(w));
}

// Checks the record itself, so write_body can pass a missing one. The kind changes only the
// element's name; the children and their order are the same for both.
void write_note_properties(XmlWriter& w, const std::optional<NoteProperties>& properties, NoteKind kind) {
  if (!writes_note_properties(properties)) return;
  const NoteProperties& p = *properties;
  w.start_element(kind == NoteKind::footnote ? "w:footnotePr" : "w:endnotePr");
  write_val_element(w, "w:pos", p.position);
  write_val_element(w, "w:numFmt", p.num_fmt);
  if (p.num_start) {
    w.start_element("w:numStart");
    w.write_number_attribute("w:val", *p.num_start);
    w.end_element();
  }
  write_val_element(w, "w:numRestart", p.num_restart);
  w.end_element();
}

}  // namespace qmd::docx
