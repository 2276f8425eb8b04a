// The values of VML drawings (w:pict, w:object, header watermarks): the CSS-like "style"
// attribute and the loose number, length, fraction and colour texts of VML attributes, and the
// walks that find VML shapes in a drawing.
//
// Every function here is a pure function of its input and never fails: a value that does not
// parse is absent (or takes the stated default). The size and count limits bound the work that
// one attribute or one drawing can cause, whatever the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/xml_tree.hpp"

namespace qmd::docx {

// --- Limits ------------------------------------------------------------------------------------

inline constexpr size_t kVmlStyleMaxBytes = 65536;     // a longer style text is cut first
inline constexpr size_t kVmlStyleMaxPieces = 512;      // ";"-separated pieces looked at
inline constexpr size_t kVmlStyleMaxKeyBytes = 128;    // longer keys are dropped
inline constexpr size_t kVmlStyleMaxValueBytes = 4096; // longer values are cut
inline constexpr double kVmlMaxMagnitude = 1e12;       // lengths in px, and EMU values
inline constexpr uint32_t kVmlMaxShapeDepth = 256;     // levels below the walk's start
inline constexpr size_t kVmlMaxShapes = 10000;

inline constexpr std::string_view kVmlDefaultColor = "#C0C0C0";
inline constexpr double kEmuPerPixel = 9525;  // CSS pixels at 96 per inch

// --- Style -------------------------------------------------------------------------------------

// The declarations of a VML style attribute: ASCII-lower-cased keys, values with their case, in
// the order each key first appeared; a repeated key keeps its place and takes the later value.
class VmlStyle {
 public:
  std::optional<std::string_view> find(std::string_view key) const;
  const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  void put(std::string key, std::string value);

 private:
  std::vector<std::pair<std::string, std::string>> items_;
  std::map<std::string, size_t, std::less<>> index_;
};

// "key: value; key: value". Pieces without ":" or with an empty key are skipped, and so are
// keys that a script would take for object internals ("__proto__", "prototype", "constructor"):
// the style map may end up as a JavaScript object downstream.
VmlStyle parse_vml_style(std::optional<std::string_view> text);

// --- Values ------------------------------------------------------------------------------------

// The leading decimal number in the way of a browser's parseFloat: white space, a sign, digits
// with an optional fraction and exponent; whatever follows is ignored. Absent when not finite.
std::optional<double> vml_number(std::string_view text);

// A CSS length in pixels (96 per inch) from a number and one of the units px, pt, in, cm, mm,
// pc (case-sensitive). A number without unit is pixels, or points when `unitless_points` is set
// (which also refuses pc). Absent for any other unit, inner white space, a "+" or an exponent,
// and above 1e12 px.
std::optional<double> vml_length(std::optional<std::string_view> text, bool unitless_points);

// The whole trimmed text as a decimal number (sign, fraction and exponent allowed); a blank text
// is 0.
std::optional<double> vml_decimal(std::string_view text);

// A fraction clamped to 0..1; a trailing "f" marks VML's fixed point (65536f is one).
std::optional<double> vml_fraction(std::optional<std::string_view> text);

// A colour text: "#" with 3 or 6 hexadecimal digits (kept as written), 6 digits without "#"
// (given one), or one of the 16 basic colour names (lower-cased); "#C0C0C0" for anything else.
std::string vml_color(std::optional<std::string_view> text);

// `vml_length` of the style's "width", unitless numbers being pixels.
std::optional<double> vml_style_width(const VmlStyle& style);

// Pixels to EMU, halves rounded up; absent above 1e12 EMU either way.
std::optional<double> vml_pixels_to_emu(double pixels);

// --- Namespaces --------------------------------------------------------------------------------

inline constexpr std::string_view kVmlNamespace = "urn:schemas-microsoft-com:vml";
inline constexpr std::string_view kOfficeNamespace = "urn:schemas-microsoft-com:office:office";

// The namespace bindings in force at an element, from the declarations ("xmlns", "xmlns:p") of
// the element and its ancestors below the start of a walk. Each element that declares something
// adds one frame over its parent's, so a copy costs nothing and a lookup is bounded by the walk's
// depth, however many declarations the file makes. It refers to the tree's attribute texts and
// lives no longer than the tree.
class VmlNamespaceScope {
 public:
  // The namespace bound to `prefix` ("" for the default namespace), or none.
  std::optional<std::string_view> lookup(std::string_view prefix) const;
  // This scope with the declarations of `element` added on top.
  VmlNamespaceScope entered(const xml::XmlElement& element) const;

 private:
  struct Frame {
    std::shared_ptr<const Frame> parent;
    std::map<std::string_view, std::string_view> bindings;
  };
  std::shared_ptr<const Frame> top_;
};

// An attribute of the office namespace by its local name: the first in document order that is
// written without prefix under that name, or with the prefix "o" where no "o" is declared, or
// with a prefix that the scope binds to the office namespace.
std::optional<std::string_view> office_attribute(const xml::XmlAttributes& attributes, const VmlNamespaceScope& scope,
                                                 std::string_view local);

// --- Shapes ------------------------------------------------------------------------------------

struct VmlShapeEntry {
  const xml::XmlElement* shape = nullptr;
  VmlNamespaceScope scope;
};

// The namespace-aware walk, in the same order and under the same limits as the walks below:
// every "rect", "oval", "roundrect" or "shape" element in the VML namespace, or with the prefix
// "v" where no "v" is declared, with the scope in force at it. Declarations on ancestors of
// `element` are not seen.
std::vector<VmlShapeEntry> collect_vml_shapes_in_scope(const xml::XmlElement& element);

// Pre-order from `element` itself, at most 256 levels below it and at most 10000 results: every
// element named exactly "v:rect", "v:oval", "v:roundrect" or "v:shape".
std::vector<const xml::XmlElement*> collect_vml_shapes(const xml::XmlElement& element);
// The same walk, keeping the elements named exactly "v:shape".
std::vector<const xml::XmlElement*> collect_v_shapes(const xml::XmlElement& element);

// A shape that marks itself as a watermark: its lower-cased id holds "watermark", its "type"
// holds "_t136" (the text-path shape type), or its first imagedata child carries a gain ("o:gain",
// else "gain") or a "blacklevel" attribute. `lowered_id` is the shape's "id", ASCII-lower-cased,
// empty when it has none.
bool is_watermark_candidate(const xml::XmlElement& shape, std::string_view lowered_id);

// --- Text --------------------------------------------------------------------------------------

// At most the first `max_bytes` bytes, the cut moved back to the start of a UTF-8 character it
// would split.
std::string_view cut_to_bytes(std::string_view text, size_t max_bytes);

// ASCII A-Z to a-z; every other byte unchanged.
std::string ascii_lowercase(std::string_view text);

}  // namespace qmd::docx
