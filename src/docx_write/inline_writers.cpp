/*
 * Writes the inline items of a paragraph as WordprocessingML, appending to a shared XmlWriter.
 * append_inline_node chooses the writer by the type held in the node; structured field results and
 * inline controls call it again for their own nodes, so nesting follows document order. Stored XML
 * is checked first and then copied unchanged. A failure can leave elements open and text half
 * written, so the writer's content must not be used after an error.
 */
#include "docx_write/inline_writers.hpp"

#include "docx_write/property_element_pieces.hpp"
#include "docx_write/run_properties_writer.hpp"
#include "docx_write/run_writer.hpp"
#include "docx_write/xml_fragments.hpp"

namespace qmd::docx {

using opc::PackageError;

namespace {

Status<PackageError> append_simple_field(XmlWriter& w, const SimpleField& field, SerializerContext& ctx) {
  w.start_element("w:fldSimple");
  w.write_attribute("w:instr", field.instruction);
  // Absent and false are treated alike: the attribute is left out.
  if (field.fld_lock.value_or(false)) w.write_attribute("w:fldLock", "true");
  if (field.dirty.value_or(false)) w.write_attribute("w:dirty", "true");
  w.write_raw("");  // never an empty-element tag, also without runs
  for (const Run& run : field.content) QMD_TRY(append_run(w, run, ctx));
  w.end_element();
  return Ok{};
}

// One field-character run, carrying the properties every run of the field's frame repeats.
void append_field_char_run(XmlWriter& w, std::string_view properties, std::string_view char_type, bool locked) {
  // Raw writes do no escaping, so the properties must already be markup and the character type
  // must need no escaping, as holds for the fixed words passed in this file.
  w.write_raw("<w:r>");
  w.write_raw(properties);
  w.write_raw("<w:fldChar w:fldCharType=\"");
  w.write_raw(char_type);
  w.write_raw(locked ? "\" w:fldLock=\"true\"/></w:r>" : "\"/></w:r>");
}

// The frame runs are built here rather than by the run writer, so they never take a paragraph's
// rendered page break: the first code or result run does.
Status<PackageError> append_complex_field(XmlWriter& w, const ComplexField& field, SerializerContext& ctx) {
  // The frame runs take the formatting of the first result run if it has one, else the field's
  // own. This holds even when the structured result is what gets written below.
  const bool result_formatted = !field.field_result.empty() && field.field_result.front().formatting;
  const std::string properties = result_formatted ? write_run_properties(field.field_result.front().formatting)
                                                  : write_run_properties(field.formatting);
  // The lock goes on the begin character only; the separate and end runs pass false.
  append_field_char_run(w, properties, "begin", field.fld_lock.value_or(false));
  // Stored code runs win over the instruction string, which is used only when there are none and
  // then becomes a single run with the frame's properties.
  if (!field.field_code.empty()) {
    for (const Run& run : field.field_code) QMD_TRY(append_run(w, run, ctx));
  } else {
    w.write_raw("<w:r>");
    w.write_raw(properties);
    // Without the attribute, a reader may drop outer spaces, such as those in " PAGE ".
    w.write_raw(wants_preserved_space(field.instruction) ? "<w:instrText xml:space=\"preserve\">" : "<w:instrText>");
    w.write_text(field.instruction);
    w.write_raw("</w:instrText></w:r>");
  }
  append_field_char_run(w, properties, "separate", false);
  const auto& structured = field.structured_result;
  // A structured result counts only when it has inline nodes and no blocks; in the other cases the
  // flat result runs are written.
  if (structured && structured->inline_nodes && !structured->blocks) {
    for (const InlineNode& node : *structured->inline_nodes) QMD_TRY(append_inline_node(w, node, ctx));
  } else {
    for (const Run& run : field.field_result) QMD_TRY(append_run(w, run, ctx));
  }
  // Must come after the whole result, so that a field nested in it is closed before this one.
  append_field_char_run(w, properties, "end", false);
  return Ok{};
}

Status<PackageError> append_inline_control(XmlWriter& w, const InlineSdt& control, SerializerContext& ctx) {
  w.start_element("w:sdt");
  // Relies on the w:sdt start tag still being open, and closes it. Passing false means an inline
  // control gets a w:sdtPr even when it has no identity.
  QMD_TRY(append_control_properties(w, control.properties, false));
  w.start_element("w:sdtContent");
  for (const InlineNode& node : control.content) QMD_TRY(append_inline_node(w, node, ctx));
  w.end_element();
  w.end_element();
  return Ok{};
}

Status<PackageError> append_equation(XmlWriter& w, const MathEquation& equation) {
  // An equation without markup is skipped as a success, before the check could see an empty
  // fragment.
  if (equation.omml_xml.empty()) return Ok{};
  QMD_TRY(validate_math_fragment(equation.omml_xml));
  w.write_raw(equation.omml_xml);
  return Ok{};
}

Status<PackageError> append_raw_inline(XmlWriter& w, const RawInlineXml& raw) {
  // Only the outcome of the replay is used; what gets written is the stored text itself.
  QMD_TRY(replay_xml_fragment(raw.xml));
  w.write_raw(raw.xml);
  return Ok{};
}

// Decides whether the children get a w:hyperlink around them. A history of false counts too,
// because its presence is tested and not its value, and so does href, although it is never written
// as an attribute here.
bool has_target(const Hyperlink& link) {
  return is_set(link.r_id) || is_set(link.anchor) || is_set(link.tooltip) || is_set(link.target) ||
         is_set(link.doc_location) || is_set(link.href) || link.history.has_value();
}

void append_value_child(XmlWriter& w, std::string_view name, std::string_view value) {
  w.start_element(name);
  w.write_attribute("w:val", value);
  w.end_element();
}

void append_list_control(XmlWriter& w, std::string_view name, const SdtProperties& p) {
  w.start_element(name);
  w.write_attribute("w:lastValue", "");
  // A missing list still gives a complete control element, just without items.
  if (p.list_items) {
    for (const SdtListItem& item : *p.list_items) {
      w.start_element("w:listItem");
      w.write_attribute("w:displayText", item.display_text);
      w.write_attribute("w:value", item.value);
      w.end_element();
    }
  }
  w.end_element();
}

// A kind not named below, such as "richText", adds no child, so the control's properties then
// carry no kind.
void append_control_kind(XmlWriter& w, const SdtProperties& p) {
  const std::string& kind = p.sdt_type;
  if (kind == "date") {
    w.start_element("w:date");
    if (is_set(p.date_format)) append_value_child(w, "w:dateFormat", *p.date_format);
    w.end_element();
  } else if (kind == "picture") {
    w.write_raw("<w:picture/>");
  } else if (kind == "comboBox") {
    append_list_control(w, "w:comboBox", p);
  } else if (kind == "dropDownList") {
    append_list_control(w, "w:dropDownList", p);
  } else if (kind == "checkbox") {
    // Written raw with the w14 prefix, which the surrounding part has to declare for the markup to
    // be well-formed with namespaces.
    w.write_raw(p.checked.value_or(false) ? "<w14:checkbox><w14:checked w14:val=\"1\"/>"
                                          : "<w14:checkbox><w14:checked w14:val=\"0\"/>");
    w.write_raw(
        "<w14:checkedState w14:val=\"2612\" w14:font=\"MS Gothic\"/>"
        "<w14:uncheckedState w14:val=\"2610\" w14:font=\"MS Gothic\"/></w14:checkbox>");
  } else if (kind == "plainText") {
    w.start_element("w:text");
    if (p.multi_line.value_or(false)) w.write_attribute("w:multiLine", "1");
    w.end_element();
  }
}

}  // namespace

Status<PackageError> append_inline_node(XmlWriter& w, const InlineNode& node, SerializerContext& ctx) {
  return std::visit(
      [&](const auto& item) -> Status<PackageError> {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, Run>) {
          return append_run(w, item, ctx);
        } else if constexpr (std::is_same_v<T, Boxed<Hyperlink>>) {
          return append_hyperlink(w, *item, ctx);
        } else if constexpr (std::is_same_v<T, BookmarkStart>) {
          append_bookmark_start(w, item);
          return Ok{};
        } else if constexpr (std::is_same_v<T, BookmarkEnd>) {
          append_bookmark_end(w, item.id);
          return Ok{};
        } else if constexpr (std::is_same_v<T, Boxed<SimpleField>>) {
          return append_simple_field(w, *item, ctx);
        } else if constexpr (std::is_same_v<T, Boxed<ComplexField>>) {
          return append_complex_field(w, *item, ctx);
        } else if constexpr (std::is_same_v<T, Boxed<InlineSdt>>) {
          return append_inline_control(w, *item, ctx);
        } else if constexpr (std::is_same_v<T, MathEquation>) {
          return append_equation(w, item);
        } else {
          // A new alternative in InlineNode fails to compile here until it gets a branch of its
          // own, instead of being taken for raw XML.
          static_assert(std::is_same_v<T, Boxed<RawInlineXml>>);
          return append_raw_inline(w, *item);
        }
      },
      static_cast<const InlineNode::variant&>(node));
}

Result<std::string, PackageError> write_inline_node(const InlineNode& node, SerializerContext& ctx) {
  XmlWriter w(256);
  // The status is kept rather than returned at once, so that finished_markup receives the text
  // together with its outcome.
  auto written = append_inline_node(w, node, ctx);
  return finished_markup(std::move(w), std::move(written));
}

// Only runs and bookmarks are written inside a hyperlink: a nested field, control, equation or
// link is lost with a rewrite.
Status<PackageError> append_hyperlink(XmlWriter& w, const Hyperlink& link, SerializerContext& ctx) {
  // Worked out once, so the start and end of the element cannot disagree.
  const bool wrapped = has_target(link);
  if (wrapped) {
    w.start_element("w:hyperlink");
    // Attributes have to be written before the empty raw write below, which closes the start tag.
    if (is_set(link.r_id)) w.write_attribute("r:id", *link.r_id);
    if (is_set(link.anchor)) w.write_attribute("w:anchor", *link.anchor);
    if (is_set(link.tooltip)) w.write_attribute("w:tooltip", *link.tooltip);
    if (is_set(link.target)) w.write_attribute("w:tgtFrame", *link.target);
    if (link.history) w.write_attribute("w:history", *link.history ? "1" : "0");
    if (is_set(link.doc_location)) w.write_attribute("w:docLocation", *link.doc_location);
    w.write_raw("");  // always a separate end tag
  }
  for (const InlineNode& child : link.children) {
    if (const auto* run = std::get_if<Run>(&child)) {
      QMD_TRY(append_run(w, *run, ctx));
    } else if (const auto* start = std::get_if<BookmarkStart>(&child)) {
      append_bookmark_start(w, *start);
    } else if (const auto* end = std::get_if<BookmarkEnd>(&child)) {
      append_bookmark_end(w, end->id);
    }
  }
  if (wrapped) w.end_element();
  return Ok{};
}

Result<std::string, PackageError> write_hyperlink(const Hyperlink& link, SerializerContext& ctx) {
  XmlWriter w(256);
  auto written = append_hyperlink(w, link, ctx);
  return finished_markup(std::move(w), std::move(written));
}

// Start and end are separate empty elements paired by an equal w:id, so the same number must reach
// both functions.
void append_bookmark_start(XmlWriter& w, const BookmarkStart& bookmark) {
  w.start_element("w:bookmarkStart");
  w.write_number_attribute("w:id", bookmark.id);
  w.write_attribute("w:name", bookmark.name);
  if (bookmark.col_first) w.write_number_attribute("w:colFirst", *bookmark.col_first);
  if (bookmark.col_last) w.write_number_attribute("w:colLast", *bookmark.col_last);
  w.end_element();
}

void append_bookmark_end(XmlWriter& w, double id) {
  w.start_element("w:bookmarkEnd");
  w.write_number_attribute("w:id", id);
  w.end_element();
}

namespace {

// A block control of rich text with no identity (absent, not merely empty or false) is written
// without properties.
bool writes_no_properties(const SdtProperties& p) {
  return p.sdt_type == "richText" && !p.id && !p.alias && !p.tag && !p.lock && !p.placeholder && !p.showing_placeholder;
}

}  // namespace

Status<PackageError> append_control_properties(XmlWriter& w, const SdtProperties& p, bool block) {
  // Stored properties win over the modelled ones: while raw_properties_xml is set, a change to the
  // alias, tag or other fields does not show in the output.
  if (p.raw_properties_xml) {
    QMD_TRY(validate_xml_fragment(*p.raw_properties_xml, "w", "sdtPr"));
    w.write_raw(*p.raw_properties_xml);
  } else {
    // Closes the w:sdt start tag even if no properties follow. In the branch above, the stored
    // text's own raw write does this.
    w.write_raw("");
    // A rich text block control without identity gets nothing here, while the same properties on
    // an inline control give an empty w:sdtPr.
    if (!block || !writes_no_properties(p)) append_sdt_properties(w, p);
  }
  // A w:sdtEndPr is never generated; a stored one is checked after the properties, so a bad
  // w:sdtPr is the failure reported when both are bad.
  if (p.raw_end_properties_xml) {
    QMD_TRY(validate_xml_fragment(*p.raw_end_properties_xml, "w", "sdtEndPr"));
    w.write_raw(*p.raw_end_properties_xml);
  }
  return Ok{};
}

void append_sdt_properties(XmlWriter& w, const SdtProperties& p) {
  // Both tags are raw, so a control with no children still has a separate start and end tag.
  w.write_raw("<w:sdtPr>");
  if (is_set(p.alias)) append_value_child(w, "w:alias", *p.alias);
  if (is_set(p.tag)) append_value_child(w, "w:tag", *p.tag);
  if (p.id) {
    w.start_element("w:id");
    w.write_number_attribute("w:val", *p.id);
    w.end_element();
  }
  // "unlocked" is what a missing w:lock already means, so it is not written.
  if (is_set(p.lock) && *p.lock != "unlocked") append_value_child(w, "w:lock", *p.lock);
  if (is_set(p.placeholder)) {
    w.start_element("w:placeholder");
    append_value_child(w, "w:docPart", *p.placeholder);
    w.end_element();
  }
  if (p.showing_placeholder.value_or(false)) w.write_raw("<w:showingPlcHdr/>");
  append_control_kind(w, p);
  w.write_raw("</w:sdtPr>");
}

// Returns plain text and no Result, because append_sdt_properties has no failure to report.
std::string write_sdt_properties(const SdtProperties& properties) {
  XmlWriter w(256);
  append_sdt_properties(w, properties);
  return finished_text(std::move(w));
}

}  // namespace qmd::docx
