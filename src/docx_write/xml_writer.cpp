/*
 * Builds markup in one growing string while tracking two things: whether the latest start tag
 * still lacks its closing bracket, and which elements are open. Leaving that bracket off lets
 * attributes follow; a child, text, raw text or finish then adds it, while ending the element at
 * once makes an empty tag instead. The first call out of order is stored and the later ones do
 * nothing, until finish hands over either the string or that error. Escaping and number formatting
 * append straight to the same string.
 */
#include "docx_write/xml_writer.hpp"

#include <cmath>

#include "json/number_format.hpp"

namespace qmd::docx {

namespace msg = xml_writer_message;

bool XmlWriter::fail(std::string_view message) {
  if (!error_) error_ = XmlWriterError{message};
  return false;
}

void XmlWriter::start_element(std::string_view name) {
  if (error_) return;
  // A parent whose start tag is still open gets its bracket here, so starting b right after a
  // gives "<a><b".
  close_start_tag();
  buffer_.push_back('<');
  buffer_.append(name);
  open_elements_.push_back(name);
  start_tag_open_ = true;
}

void XmlWriter::append_attribute_head(std::string_view name) {
  buffer_.push_back(' ');
  buffer_.append(name);
  buffer_.append("=\"");
}

void XmlWriter::write_attribute(std::string_view name, std::string_view value) {
  if (error_) return;
  if (!start_tag_open_) {
    fail(msg::kAttributeOutsideStartTag);
    return;
  }
  append_attribute_head(name);
  escape_xml_into(value, buffer_);
  buffer_.push_back('"');
}

// Number texts hold none of the escaped characters, so they go in directly.
void XmlWriter::write_number_attribute(std::string_view name, double value) {
  if (error_) return;
  if (!start_tag_open_) {
    fail(msg::kAttributeOutsideStartTag);
    return;
  }
  append_attribute_head(name);
  append_xml_number(buffer_, value);
  buffer_.push_back('"');
}

void XmlWriter::write_rounded_attribute(std::string_view name, std::optional<double> value) {
  if (error_) return;
  if (!start_tag_open_) {
    fail(msg::kAttributeOutsideStartTag);
    return;
  }
  append_attribute_head(name);
  append_rounded_number(buffer_, value);
  buffer_.push_back('"');
}

void XmlWriter::write_text(std::string_view text) {
  if (error_) return;
  // This runs even for empty text, so an element given "" ends as "<a></a>" and not as "<a/>".
  close_start_tag();
  escape_xml_into(text, buffer_);
}

void XmlWriter::write_raw(std::string_view text) {
  if (error_) return;
  close_start_tag();
  buffer_.append(text);
}

void XmlWriter::end_element() {
  if (error_) return;
  if (open_elements_.empty()) {
    fail(msg::kEndWithoutStart);
    return;
  }
  // The view is copied before the pop destroys the stack's entry; the characters it refers to
  // belong to the caller.
  const std::string_view name = open_elements_.back();
  open_elements_.pop_back();
  if (start_tag_open_) {
    buffer_.append("/>");
    start_tag_open_ = false;
  } else {
    buffer_.append("</");
    buffer_.append(name);
    buffer_.push_back('>');
  }
}

void XmlWriter::end_empty_element_with_space() {
  if (error_) return;
  if (open_elements_.empty()) {
    fail(msg::kEmptyEndWithoutStart);
    return;
  }
  if (!start_tag_open_) {
    fail(msg::kEmptyEndAfterContent);
    return;
  }
  open_elements_.pop_back();
  buffer_.append(" />");
  start_tag_open_ = false;
}

Result<std::string, XmlWriterError> XmlWriter::finish() && {
  if (!error_) {
    close_start_tag();
    // Checked after the start tag is closed; from here a failure withholds the buffer, however
    // much was written.
    if (!open_elements_.empty()) fail(msg::kFinishWithOpenElements);
  }
  if (error_) return make_err(*error_);
  return std::move(buffer_);
}

namespace {

// The entity of each escaped byte; nullptr for the bytes copied as they are.
const char* entity_of(char c) {
  switch (c) {
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '\'': return "&apos;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return nullptr;
  }
}

}  // namespace

void escape_xml_into(std::string_view text, std::string& out) {
  // Runs between escaped bytes are copied whole: the five are ASCII, so no UTF-8 sequence is
  // ever split.
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* entity = entity_of(text[i]);
    if (!entity) continue;
    // For "a<b" the loop appends "a", then the entity, and sets run to 2; the append after the
    // loop adds "b".
    out.append(text.data() + run, i - run);
    out.append(entity);
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
}

std::string escape_xml_string(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  escape_xml_into(text, out);
  return out;
}

void append_xml_number(std::string& out, double x) { json::append_ecmascript_double(out, x); }

std::string format_xml_number(double x) { return json::ecmascript_double(x); }

void append_rounded_number(std::string& out, std::optional<double> x) {
  if (!x || !std::isfinite(*x)) {
    out.push_back('0');
    return;
  }
  // Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
  const double r = std::floor(*x + 0.5);
  if (r == 0) {
    out.push_back('0');
    return;
  }
  append_xml_number(out, r);
}

std::string format_rounded_number(std::optional<double> x) {
  std::string out;
  append_rounded_number(out, x);
  return out;
}

}  // namespace qmd::docx
