/*
 * Turns the loose texts of VML attributes into numbers, lengths, fractions, colours and style
 * maps, and finds the shape elements in a drawing. Number texts are scanned or filtered first,
 * then converted by whole_decimal and passed through finite, so infinity and NaN end as absent
 * values. Style text goes through parse_vml_style into VmlStyle, which is then asked for
 * lower-case keys. The collect functions share walk_vml_tree; the namespace-aware one also carries
 * a VmlNamespaceScope down the tree. Returned views and element pointers refer to the input, the
 * style or the tree, which must outlive them.
 */
#include "docx_read/vml_values.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/ascii.hpp"
#include "base/unicode.hpp"
#include "docx_read/property_values.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Counts the digits from `from` on. A start at or past the end gives 0, so callers may pass the
// position after a final "." unchecked.
size_t digit_run(std::string_view s, size_t from) {
  size_t i = from;
  while (i < s.size() && is_digit(s[i])) ++i;
  return i - from;
}

// The whole of `number` ("-1.5e3", no "+") as the nearest double; absent when it is not all one
// number. Overflow gives infinity and underflow zero, as a browser would, so that callers decide
// with isfinite.
std::optional<double> whole_decimal(std::string_view number) {
  double v = 0;
  const char* const end = number.data() + number.size();
  auto r = std::from_chars(number.data(), end, v, std::chars_format::general);
  // from_chars stops at the first character that does not fit, so "1-2" ends early and is refused
  // here. An out-of-range number is still consumed whole and passes on to the next test.
  if (r.ptr != end || number.empty()) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range) {
    const std::string copy(number);  // strtod needs a terminator; the text is already checked
    v = std::strtod(copy.c_str(), nullptr);
  } else if (r.ec != std::errc()) {
    return std::nullopt;
  }
  return v;
}

// Also turns away the "inf" and "nan" spellings that from_chars accepts, not just overflow.
std::optional<double> finite(std::optional<double> v) {
  if (v && std::isfinite(*v)) return v;
  return std::nullopt;
}

// Leading Unicode White_Space; a byte that does not start a whole UTF-8 character ends it.
size_t skip_leading_space(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the expected length; 0 marks a continuation byte, which cannot start a
    // character. The bytes are validated before next_code_point decodes them.
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || find_invalid_utf8(text.substr(i, length)) != std::string_view::npos) break;
    size_t next = i;
    if (!is_unicode_white_space(next_code_point(text, next))) break;
    i = next;
  }
  return i;
}

// Compares exact lower-case spellings, so the key must be lower-cased first; otherwise "__PROTO__"
// would pass here and be stored as "__proto__".
bool is_reserved_key(std::string_view key) {
  return key == "__proto__" || key == "prototype" || key == "constructor";
}

// Kept in lower case because vml_color compares them with lower-cased text.
constexpr std::array<std::string_view, 16> kColorNames = {
    "red",   "gray",  "lime",   "aqua",   "teal",   "blue",   "navy",   "black",
    "white", "olive", "green",  "silver", "maroon", "yellow", "purple", "fuchsia",
};

// Pre-order from `start`, its own level 0, over the levels up to kVmlMaxShapeDepth; each element
// is visited with the state that `enter` derives from its parent's. Frames rather than recursion,
// so no tree can exhaust the stack. Stops once `visit` returns false.
template <class State, class Enter, class Visit>
void walk_vml_tree(const XmlElement& start, Enter enter, Visit visit) {
  struct Frame {
    const XmlElement* element;
    State state;
    size_t next_child;
  };
  std::vector<Frame> stack;
  stack.push_back({&start, enter(State{}, start), 0});
  if (!visit(start, stack.back().state)) return;
  while (!stack.empty()) {
    // This reference is good only until the push_back at the end of the loop, which may move the
    // frames. The child index is therefore advanced, and the child's state derived, before that
    // push.
    Frame& frame = stack.back();
    if (frame.next_child == frame.element->children.size()) {
      stack.pop_back();
      continue;
    }
    const XmlNode& node = frame.element->children[frame.next_child++];
    // The child's level is the number of frames above it.
    if (!node.is_element() || stack.size() > kVmlMaxShapeDepth) continue;
    const XmlElement& child = node.as_element();
    State state = enter(frame.state, child);
    if (!visit(child, state)) return;
    stack.push_back({&child, std::move(state), 0});
  }
}

// State for walks that match on the element name alone and need nothing from the ancestors.
struct NoState {};

template <class Keep>
std::vector<const XmlElement*> collect_named(const XmlElement& start, Keep keep) {
  std::vector<const XmlElement*> found;
  walk_vml_tree<NoState>(
      start, [](NoState, const XmlElement&) { return NoState{}; },
      [&](const XmlElement& e, NoState) {
        // The match is stored before the count is tested, so the walk ends right after the 10000th
        // one.
        if (keep(e)) found.push_back(&e);
        return found.size() < kVmlMaxShapes;
      });
  return found;
}

}  // namespace

// --- Text --------------------------------------------------------------------------------------

std::string_view cut_to_bytes(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // text[cut] is the first byte dropped, and it exists because the text is longer than the limit.
  // For "aé" (61 C3 A9) and a limit of 2 it is A9, a continuation byte, so the cut moves to 1 and
  // "a" remains.
  size_t cut = max_bytes;
  // A UTF-8 character has at most three continuation bytes; the bound also keeps text that is
  // not UTF-8 from walking the cut further back.
  for (int step = 0; step < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++step) --cut;
  return text.substr(0, cut);
}

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// --- Style -------------------------------------------------------------------------------------

std::optional<std::string_view> VmlStyle::find(std::string_view key) const {
  // The match is case-sensitive, so ask with a lower-case key. The view points into items_, and a
  // later put may invalidate it.
  auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  return std::string_view(items_[it->second].second);
}

void VmlStyle::put(std::string key, std::string value) {
  // index_ holds positions in items_, not pointers, so growth of the vector leaves it valid.
  // Entries are not removed, which keeps those positions right.
  auto it = index_.find(key);
  if (it != index_.end()) {
    items_[it->second].second = std::move(value);
    return;
  }
  // The index must take its copy of the key before the next line moves the key away; items_.size()
  // is the slot that line fills.
  index_.emplace(key, items_.size());
  items_.emplace_back(std::move(key), std::move(value));
}

VmlStyle parse_vml_style(std::optional<std::string_view> text) {
  VmlStyle style;
  if (!text) return style;
  const std::string_view whole = cut_to_bytes(*text, kVmlStyleMaxBytes);
  size_t from = 0;
  // Empty pieces count towards the limit too: "a:1;;b:2" uses up three.
  for (size_t pieces = 0; pieces < kVmlStyleMaxPieces; ++pieces) {
    const size_t semicolon = whole.find(';', from);
    const std::string_view piece =
        whole.substr(from, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - from);
    // Only the first colon separates, so "a:b:c" gives key "a" and value "b:c". A piece such as
    // "width:" is kept with an empty value.
    const size_t colon = piece.find(':');
    if (colon != std::string_view::npos) {
      const std::string_view key = trim_white_space(piece.substr(0, colon));
      if (!key.empty() && key.size() <= kVmlStyleMaxKeyBytes) {
        std::string lowered = ascii_lowercase(key);
        if (!is_reserved_key(lowered)) {
          // Trimming comes before the cut, so surrounding white space does not use up the value's
          // byte limit.
          const std::string_view value = cut_to_bytes(trim_white_space(piece.substr(colon + 1)), kVmlStyleMaxValueBytes);
          style.put(std::move(lowered), std::string(value));
        }
      }
    }
    if (semicolon == std::string_view::npos) break;
    from = semicolon + 1;
  }
  return style;
}

// --- Values ------------------------------------------------------------------------------------

std::optional<double> vml_number(std::string_view text) {
  size_t i = skip_leading_space(text);
  const size_t sign = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t integer_digits = digit_run(text, i);
  i += integer_digits;
  size_t fraction_digits = 0;
  if (i < text.size() && text[i] == '.') {
    fraction_digits = digit_run(text, i + 1);
    i += 1 + fraction_digits;
  }
  // At least one digit is needed on either side of the point: ".5" and "5." pass, while "-" and
  // "." do not.
  if (integer_digits == 0 && fraction_digits == 0) return std::nullopt;
  // An exponent counts only when digits follow it. In "2em" the "e" is left as trailing text and
  // the result is 2; "12.5e1pt" gives 125.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    const size_t exponent_digits = digit_run(text, e);
    if (exponent_digits > 0) i = e + exponent_digits;
  }
  std::string_view number = text.substr(sign, i - sign);
  if (number.front() == '+') number.remove_prefix(1);  // from_chars takes no plus sign
  return finite(whole_decimal(number));
}

std::optional<double> vml_length(std::optional<std::string_view> text, bool unitless_points) {
  if (!text) return std::nullopt;
  const std::string_view t = trim_white_space(*text);
  if (t.empty()) return std::nullopt;
  size_t unit_start = t.size();
  // Splits at the first ASCII letter while checking the whole text for white space: "12pt" becomes
  // "12" and "pt", then 12 / 72 * 96 = 16 px. In "1e3" the unit would be "e3", which is refused
  // below.
  for (size_t i = 0; i < t.size(); ++i) {
    if (is_ascii_space(t[i])) return std::nullopt;
    if (unit_start == t.size() && is_ascii_letter(t[i])) unit_start = i;
  }
  const std::string_view number = t.substr(0, unit_start);
  const std::string_view unit = t.substr(unit_start);
  if (number.empty()) return std::nullopt;
  // Refuses "+" and signs such as "%", which is not a letter and so lands in the number part.
  // Misplaced "-" and "." are left for whole_decimal to refuse.
  for (char c : number) {
    if (!is_digit(c) && c != '-' && c != '.') return std::nullopt;
  }
  const std::optional<double> n = finite(whole_decimal(number));
  if (!n) return std::nullopt;
  double px = 0;
  if (unit.empty()) {
    px = unitless_points ? *n * 96 / 72 : *n;
  } else if (unit == "px") {
    px = *n;
  } else if (unit == "pt") {
    px = *n / 72 * 96;
  } else if (unit == "in") {
    px = *n * 96;
  } else if (unit == "cm") {
    px = *n / 2.54 * 96;
  } else if (unit == "mm") {
    px = *n / 25.4 * 96;
  } else if (unit == "pc" && !unitless_points) {
    px = *n / 6 * 96;
  } else {
    return std::nullopt;
  }
  // Negative lengths pass within the same bound. A product that overflowed to infinity fails the
  // comparison and is absent.
  if (!(std::fabs(px) <= kVmlMaxMagnitude)) return std::nullopt;
  return px;
}

std::optional<double> vml_decimal(std::string_view text) {
  std::string_view t = trim_white_space(text);
  if (t.empty()) return 0.0;
  // One "+" is dropped by hand because from_chars takes none. The check after it keeps "+-5" from
  // being read as -5, and a lone "+" ends as absent, not as the 0 of a blank text.
  if (t.front() == '+') {
    t.remove_prefix(1);
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) return std::nullopt;
  }
  return finite(whole_decimal(t));
}

std::optional<double> vml_fraction(std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;
  std::string_view t = trim_white_space(*text);
  // The suffix is noted and removed before parsing, then applied by the division: "32768f" gives
  // 0.5. Clamping comes last, so "131072f" gives 1.
  const bool fixed_point = !t.empty() && (t.back() == 'f' || t.back() == 'F');
  if (fixed_point) t.remove_suffix(1);
  std::optional<double> v = vml_number(t);
  if (!v) return std::nullopt;
  if (fixed_point) *v /= 65536;
  return std::clamp(*v, 0.0, 1.0);
}

std::string vml_color(std::optional<std::string_view> text) {
  if (!text) return std::string(kVmlDefaultColor);
  const std::string_view t = trim_white_space(*text);
  const bool hash = !t.empty() && t.front() == '#';
  const std::string_view digits = hash ? t.substr(1) : t;
  // Three digits without "#" give the default colour, as with "abc". "red" also has three
  // characters, but "r" is not hexadecimal, so it goes on to the names.
  if (digits.size() == 3 || digits.size() == 6) {
    bool all_hex = true;
    for (char c : digits) all_hex = all_hex && is_hex_digit(c);
    if (all_hex) {
      if (hash) return std::string(t);
      if (digits.size() == 6) return "#" + std::string(digits);
      return std::string(kVmlDefaultColor);
    }
  }
  std::string lowered = ascii_lowercase(t);
  for (std::string_view name : kColorNames) {
    if (lowered == name) return lowered;
  }
  return std::string(kVmlDefaultColor);
}

std::optional<double> vml_style_width(const VmlStyle& style) {
  const auto width = style.find("width");
  if (!width) return std::nullopt;
  return vml_length(*width, false);
}

std::optional<double> vml_pixels_to_emu(double pixels) {
  // floor(x + 0.5) sends halves upwards for negative values too, where std::round would go away
  // from zero: 1.5 px is 14287.5 and gives 14288, while -1.5 px gives -14287.
  const double emu = std::floor(pixels * kEmuPerPixel + 0.5);
  // Written as a negated "<=" so that NaN is refused as well. The limit applies after scaling, so
  // a length that vml_length accepts can still be absent here, from about 105 million px.
  if (!(std::fabs(emu) <= kVmlMaxMagnitude)) return std::nullopt;
  return emu;
}

// --- Namespaces --------------------------------------------------------------------------------

std::optional<std::string_view> VmlNamespaceScope::lookup(std::string_view prefix) const {
  // Goes from the innermost frame outwards, so a nearer declaration hides an outer one for the
  // same prefix.
  for (const Frame* frame = top_.get(); frame; frame = frame->parent.get()) {
    auto it = frame->bindings.find(prefix);
    if (it != frame->bindings.end()) return it->second;
  }
  return std::nullopt;
}

VmlNamespaceScope VmlNamespaceScope::entered(const XmlElement& element) const {
  std::map<std::string_view, std::string_view> bindings;
  for (const XmlAttribute& a : element.attributes) {
    const std::string_view name = a.name;
    if (name == "xmlns") {
      bindings[""] = a.value;
    } else if (name.starts_with("xmlns:")) {
      bindings[name.substr(6)] = a.value;
    }
  }
  // Without declarations the parent's frame is shared, so the chain grows only at elements that
  // declare something.
  if (bindings.empty()) return *this;
  VmlNamespaceScope inner;
  // The new frame holds a shared reference to its parent, so a scope copied into a result stays
  // usable after the walk has dropped its own stack.
  inner.top_ = std::make_shared<const Frame>(Frame{top_, std::move(bindings)});
  return inner;
}

std::optional<std::string_view> office_attribute(const XmlAttributes& attributes, const VmlNamespaceScope& scope,
                                                 std::string_view local) {
  for (const XmlAttribute& a : attributes) {
    const std::string_view name = a.name;
    if (name == local) return std::string_view(a.value);
    const auto prefix = qualified_prefix(name);
    if (!prefix || local_name(name) != local) continue;
    // The bare "o" is accepted only while undeclared. Once it is bound to another namespace, "o:"
    // attributes no longer match, whereas a different prefix bound to the office namespace does.
    if ((*prefix == "o" && !scope.lookup("o")) || scope.lookup(*prefix) == kOfficeNamespace) {
      return std::string_view(a.value);
    }
  }
  return std::nullopt;
}

// --- Shapes ------------------------------------------------------------------------------------

std::vector<VmlShapeEntry> collect_vml_shapes_in_scope(const XmlElement& element) {
  std::vector<VmlShapeEntry> found;
  // `enter` runs before `visit`, so a shape that declares its own prefix is recognised by that
  // declaration.
  walk_vml_tree<VmlNamespaceScope>(
      element, [](const VmlNamespaceScope& parent, const XmlElement& e) { return parent.entered(e); },
      [&](const XmlElement& e, const VmlNamespaceScope& scope) {
        const auto prefix = qualified_prefix(e.name);
        // A name without prefix is looked up under the default namespace, so a plain "rect" counts
        // where the default is VML.
        const bool vml =
            (prefix == "v" && !scope.lookup("v")) || scope.lookup(prefix.value_or("")) == kVmlNamespace;
        const std::string_view local = local_name(e.name);
        if (vml && (local == "rect" || local == "oval" || local == "roundrect" || local == "shape")) {
          found.push_back({&e, scope});
        }
        return found.size() < kVmlMaxShapes;
      });
  return found;
}

std::vector<const XmlElement*> collect_vml_shapes(const XmlElement& element) {
  // Compares the written names and ignores declarations; shapes under another prefix bound to the
  // VML namespace are found only by collect_vml_shapes_in_scope.
  return collect_named(element, [](const XmlElement& e) {
    return e.name == "v:rect" || e.name == "v:oval" || e.name == "v:roundrect" || e.name == "v:shape";
  });
}

std::vector<const XmlElement*> collect_v_shapes(const XmlElement& element) {
  return collect_named(element, [](const XmlElement& e) { return e.name == "v:shape"; });
}

bool is_watermark_candidate(const XmlElement& shape, std::string_view lowered_id) {
  // The id is searched as given, so a caller that passes it without lower-casing would miss
  // "WaterMark".
  if (lowered_id.find("watermark") != std::string_view::npos) return true;
  const auto type = attribute_by_name(shape, "type");
  if (type && type->find("_t136") != std::string_view::npos) return true;
  const XmlElement* image_data = child_by_local_name(shape.children, "imagedata");
  if (!image_data) return false;
  // Presence alone decides; the attribute values are not parsed, so a gain of "0" counts too.
  return attribute_value(*image_data, "o", "gain").has_value() ||
         attribute_by_name(*image_data, "blacklevel").has_value();
}

}  // namespace qmd::docx
