// The streaming writer that every element and part writer of a save builds its markup with, and
// the escaping and the two number forms through which model values reach attributes and text.
//
// The writer adds nothing of its own: no declaration, no namespace declarations, no white space.
// Element names are the callers' literals and are neither copied nor checked; values and texts
// are escaped; raw text is trusted.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace qmd::docx {

// An ASCII letter or "_": what may begin a name the writers check before writing it.
inline bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// A call sequence that breaks one of the writer's rules: a programming error of the calling
// writer, never a fault of the data written.
struct XmlWriterError {
  std::string_view message;  // one of the fixed texts below
  friend bool operator==(const XmlWriterError&, const XmlWriterError&) = default;
};

namespace xml_writer_message {
inline constexpr std::string_view kEndWithoutStart = "end_element requires a matching start_element";
inline constexpr std::string_view kAttributeOutsideStartTag =
    "XML attributes must immediately follow start_element";
inline constexpr std::string_view kEmptyEndWithoutStart =
    "end_empty_element_with_space requires a matching start_element";
inline constexpr std::string_view kEmptyEndAfterContent =
    "end_empty_element_with_space requires an empty element";
inline constexpr std::string_view kFinishWithOpenElements = "finish requires every XML element to be closed";
}  // namespace xml_writer_message

class XmlWriter {
 public:
  // `capacity` is only a hint for the first allocation.
  explicit XmlWriter(size_t capacity = 0) { buffer_.reserve(capacity); }

  // `name` must outlive the writer: the stack of open elements refers to it.
  void start_element(std::string_view name);
  void write_attribute(std::string_view name, std::string_view value);
  // An attribute whose value is the number form, or the rounded form, of `value`.
  void write_number_attribute(std::string_view name, double value);
  void write_rounded_attribute(std::string_view name, std::optional<double> value);
  void write_text(std::string_view text);
  void write_raw(std::string_view text);
  // Ends the innermost element: "/>" when nothing followed its attributes, else an end tag.
  void end_element();
  // Ends the innermost element, which must still be empty, as " />".
  void end_empty_element_with_space();
  // The text written, or the first rule the calls broke. After a broken rule every later call
  // is ignored, so the error names the first mistake.
  Result<std::string, XmlWriterError> finish() &&;

  const std::optional<XmlWriterError>& error() const { return error_; }

  // The bytes written so far. A writer that wrote raw text which turned out to enclose nothing
  // takes it back with truncate, to a size it read while no start tag was open and before which
  // every element now open was already open.
  size_t size() const { return buffer_.size(); }
  void truncate(size_t size) {
    if (!error_ && size <= buffer_.size() && !start_tag_open_) buffer_.resize(size);
  }

 private:
  void close_start_tag() {
    if (start_tag_open_) {
      buffer_.push_back('>');
      start_tag_open_ = false;
    }
  }
  bool fail(std::string_view message);
  void append_attribute_head(std::string_view name);

  std::string buffer_;
  std::vector<std::string_view> open_elements_;
  bool start_tag_open_ = false;
  std::optional<XmlWriterError> error_;
};

// Appends `text` to `out` with the five characters " & ' < > written as entities; every other
// byte, control characters and non-ASCII included, is copied.
void escape_xml_into(std::string_view text, std::string& out);
std::string escape_xml_string(std::string_view text);

// The shortest ECMAScript Number-to-String text: "0" for either zero, "NaN", "Infinity",
// "-Infinity", plain digits while the exponent allows, else "1e+21", "1e-7".
std::string format_xml_number(double x);
void append_xml_number(std::string& out, double x);
// floor(x + 0.5) in its number form; "0" for an absent or non-finite value and for either zero.
std::string format_rounded_number(std::optional<double> x);
void append_rounded_number(std::string& out, std::optional<double> x);

}  // namespace qmd::docx
