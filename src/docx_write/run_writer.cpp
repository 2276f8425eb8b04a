/*
 * Writes a run as a w:r element into the writer its caller passes in. The properties go first,
 * then the page breaks still owed in the serializer context, then each content item through a
 * visitor that picks the overload for the item's type. Simple items are built element by element,
 * stored markup is checked and then copied raw, and pictures and shapes are handed on with the
 * same context. The first failing item ends the run, and its error travels up as a Status, which
 * write_run returns in place of a text.
 */
#include "docx_write/run_writer.hpp"

#include "docx_model/chart.hpp"
#include "docx_model/drawing_image.hpp"
#include "docx_model/drawing_shape.hpp"
#include "docx_write/drawing_writer.hpp"
#include "docx_write/property_element_pieces.hpp"
#include "docx_write/run_properties_writer.hpp"
#include "docx_write/xml_fragments.hpp"

namespace qmd::docx {

using opc::PackageError;

namespace {

// Written raw by append_properties when there are tracked changes, because the w:rPr then holds
// more than append_run_properties would put into it.
constexpr std::string_view kPropertiesStart = "<w:rPr>";
constexpr std::string_view kPropertiesEnd = "</w:rPr>";

// Only spaces count: a tab or a line break inside the text never asks for xml:space.
void append_property_change(XmlWriter& w, const RunPropertyChange& change) {
  w.start_element("w:rPrChange");
  const PropertyChangeInfo& info = change.info;
  write_change_attributes(w, info.id, info.author, info.date ? &*info.date : nullptr, true);
  const std::string previous = write_run_properties(change.previous_formatting);
  // The schema requires a w:rPr inside w:rPrChange. write_run_properties gives an empty text when
  // the earlier formatting had nothing to write, so an empty element stands for "no properties
  // before the change".
  if (previous.empty()) {
    w.start_element("w:rPr");
    w.end_element();
  } else {
    w.write_raw(previous);
  }
  w.end_element();
}

// The run's own properties and, inside the same w:rPr, each tracked change of them.
void append_properties(XmlWriter& w, const Run& run) {
  // An empty list counts as no changes. Without this test such a run would take the raw path below
  // and get a w:rPr even with no formatting at all.
  const bool has_changes = run.property_changes && !run.property_changes->empty();
  if (!has_changes) {
    if (run.formatting) append_run_properties(w, *run.formatting);
    return;
  }
  w.write_raw(kPropertiesStart);
  // The schema puts w:rPrChange after the ordinary properties, so the current formatting is
  // written before the loop over the changes.
  if (run.formatting) append_run_property_children(w, *run.formatting);
  for (const RunPropertyChange& change : *run.property_changes) append_property_change(w, change);
  w.write_raw(kPropertiesEnd);
}

// Every paragraph still owing its rendered page break pays it in this run.
void append_owed_page_breaks(XmlWriter& w, SerializerContext& ctx) {
  for (size_t i = 0; i < ctx.pending_page_breaks.size(); ++i) {
    if (!ctx.pending_page_breaks[i]) continue;
    // Cleared as it is paid, so that later content written with the same context does not pay it
    // again. Flags of true, false, true give two elements here and leave all three false.
    ctx.pending_page_breaks[i] = false;
    w.write_raw("<w:lastRenderedPageBreak/>");
  }
}

void append_break(XmlWriter& w, const BreakItem& item) {
  w.start_element("w:br");
  // An absent type, or one not named below, ends as a bare w:br, which WordprocessingML reads as a
  // line break. `clear` is looked at only for "textWrapping": a "column" break with a clear value
  // of "left" keeps just its type.
  const std::string_view type = item.break_type ? std::string_view(*item.break_type) : std::string_view();
  if (type == "page" || type == "column") {
    w.write_attribute("w:type", type);
  } else if (type == "textWrapping") {
    w.write_attribute("w:type", type);
    if (item.clear && !item.clear->empty() && *item.clear != "none") w.write_attribute("w:clear", *item.clear);
  }
  w.end_element();
}

void append_id_element(XmlWriter& w, std::string_view name, double id) {
  w.start_element(name);
  w.write_number_attribute("w:id", id);
  w.end_element();
}

void append_field_char(XmlWriter& w, const FieldCharItem& item) {
  w.start_element("w:fldChar");
  w.write_attribute("w:fldCharType", item.char_type);
  // False and absent are written alike, as no attribute, which the standard reads as false.
  if (item.fld_lock.value_or(false)) w.write_attribute("w:fldLock", "true");
  if (item.dirty.value_or(false)) w.write_attribute("w:dirty", "true");
  w.end_element();
}

void append_text_element(XmlWriter& w, std::string_view name, std::string_view text, bool preserve) {
  w.start_element(name);
  // The item's own flag can ask for the attribute but not prevent it. Field instructions pass
  // false and so depend on their spaces: " PAGE " gets it, "PAGE" does not.
  if (preserve || wants_preserved_space(text)) w.write_attribute("xml:space", "preserve");
  w.write_text(text);
  w.end_element();
}

Status<PackageError> append_replayed(XmlWriter& w, std::string_view xml) {
  // The check comes before the copy, so markup that fails it never reaches the writer.
  QMD_TRY(replay_xml_fragment(xml));
  w.write_raw(xml);
  return Ok{};
}

}  // namespace

void append_text_item(XmlWriter& w, const TextItem& item, const TextElementNames& names) {
  const std::string_view text = item.text;
  const bool preserve = item.preserve_space.value_or(false);
  // XML cannot hold a form feed, and a page break reads back as one: an edited text holding
  // one is written as text pieces around page breaks.
  size_t start = 0;
  // "a\fb" is cut at position 1 into "a", a break and, from position 2, "b". After a form feed at
  // the very end `start` equals the text's length, which substr still accepts, and the last piece
  // is empty.
  for (size_t end = text.find('\f');; end = text.find('\f', start)) {
    const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
    // Empty pieces beside a form feed are skipped, so "\f" gives a break and no text element. An
    // empty text without any form feed still gives one empty element, so the item is not lost.
    if (!piece.empty() || (start == 0 && end == std::string_view::npos)) {
      append_text_element(w, names.text, piece, preserve);
    }
    if (end == std::string_view::npos) break;
    w.start_element(names.page_break);
    w.write_attribute(names.break_type, "page");
    w.end_element();
    start = end + 1;
  }
}

namespace {

// std::visit has to find an overload for each alternative of the run content, so a new item type
// does not compile until it is handled here. Both members are references: the writer and the
// context must outlive this object.
struct ContentWriter {
  XmlWriter& w;
  SerializerContext& ctx;

  Status<PackageError> operator()(const TextItem& item) {
    append_text_item(w, item);
    return Ok{};
  }
  Status<PackageError> operator()(const InstrTextItem& item) {
    append_text_element(w, "w:instrText", item.text, false);
    return Ok{};
  }
  Status<PackageError> operator()(const TabItem&) { return empty("w:tab"); }
  Status<PackageError> operator()(const FootnoteRefMarkItem&) { return empty("w:footnoteRef"); }
  Status<PackageError> operator()(const EndnoteRefMarkItem&) { return empty("w:endnoteRef"); }
  Status<PackageError> operator()(const SeparatorItem&) { return empty("w:separator"); }
  Status<PackageError> operator()(const ContinuationSeparatorItem&) { return empty("w:continuationSeparator"); }
  Status<PackageError> operator()(const SoftHyphenItem&) { return empty("w:softHyphen"); }
  Status<PackageError> operator()(const NoBreakHyphenItem&) { return empty("w:noBreakHyphen"); }
  Status<PackageError> operator()(const BreakItem& item) {
    append_break(w, item);
    return Ok{};
  }
  Status<PackageError> operator()(const SymbolItem& item) {
    w.start_element("w:sym");
    w.write_attribute("w:font", item.font);
    w.write_attribute("w:char", item.char_code);
    w.end_element();
    return Ok{};
  }
  // Whether a custom mark follows is not written.
  Status<PackageError> operator()(const FootnoteRefItem& item) {
    append_id_element(w, "w:footnoteReference", item.id);
    return Ok{};
  }
  Status<PackageError> operator()(const EndnoteRefItem& item) {
    append_id_element(w, "w:endnoteReference", item.id);
    return Ok{};
  }
  Status<PackageError> operator()(const CommentReferenceItem& item) {
    w.start_element("w:commentReference");
    if (item.id) w.write_number_attribute("w:id", *item.id);
    w.end_element();
    return Ok{};
  }
  Status<PackageError> operator()(const FieldCharItem& item) {
    append_field_char(w, item);
    return Ok{};
  }
  // A payload box is empty only in an item made by code and never filled: there is nothing to
  // write for it.
  Status<PackageError> operator()(const DrawingItem& item) {
    if (item.image) append_image_drawing(w, *item.image, ctx);
    return Ok{};
  }
  Status<PackageError> operator()(const ShapeItem& item) {
    if (!item.shape) return Ok{};
    return append_shape_drawing(w, *item.shape, ctx);
  }
  // Only the rule's stored markup is written; a rule without any writes nothing.
  Status<PackageError> operator()(const HorizontalRuleItem& item) {
    // Unlike a chart without its drawing, a rule without markup counts as success and the run goes
    // on.
    if (!item.rule || item.rule->xml.empty()) return Ok{};
    return append_replayed(w, item.rule->xml);
  }
  Status<PackageError> operator()(const ChartRunItem& item) {
    // A missing drawing is an error and not a silent skip, because the chart would otherwise
    // vanish from the saved run.
    if (!item.chart || !item.chart->drawing_xml) {
      return make_err(opc::canonical_encoding(std::string(kChartWithoutDrawing)));
    }
    const std::string& xml = *item.chart->drawing_xml;
    QMD_TRY(validate_xml_fragment(xml, "w", "drawing"));
    w.write_raw(xml);
    return Ok{};
  }
  Status<PackageError> operator()(const OpaqueDrawingItem& item) { return append_replayed(w, item.xml); }

  Status<PackageError> empty(std::string_view name) {
    append_empty(w, name);
    return Ok{};
  }
};

}  // namespace

Status<PackageError> append_run(XmlWriter& w, const Run& run, SerializerContext& ctx) {
  // Raw tags: a run is never an empty-element tag, and the caller's open start tag is closed.
  w.write_raw("<w:r>");
  // The schema wants w:rPr as the first child of w:r, so the properties must precede the page
  // breaks and the content.
  append_properties(w, run);
  append_owed_page_breaks(w, ctx);
  ContentWriter write_item{w, ctx};
  for (const RunContent& item : run.content) {
    // A failure returns from here with the w:r still open; the end tag below is written only when
    // all items succeeded.
    QMD_TRY(std::visit(write_item, static_cast<const RunContent::variant&>(item)));
  }
  w.write_raw("</w:r>");
  return Ok{};
}

Result<std::string, PackageError> finished_markup(XmlWriter&& w, Status<PackageError> written) {
  // The error is taken first: the half-written content of `w` is then never turned into a text.
  if (!written.ok()) return std::move(written).take_error();
  return finished_text(std::move(w));
}

Result<std::string, PackageError> write_run(const Run& run, SerializerContext& ctx) {
  XmlWriter w(256);
  // `ctx` is not rolled back on failure: page breaks this run has already paid stay cleared even
  // though its markup is dropped.
  auto written = append_run(w, run, ctx);
  return finished_markup(std::move(w), std::move(written));
}

}  // namespace qmd::docx
