// The one number form of every layout-side writer: the compact writers' shortest round-trip
// digits with a signed exponent ("816.0", "1e+16", "1e-6"), a non-finite float as null.
#pragma once

#include <string>

#include "json/record.hpp"

namespace qmd::layout {

inline constexpr json::ExponentSign kLayoutExponent = json::ExponentSign::always;

// Appends the compact text of a described layout record.
template <class T>
void write_layout_json(const T& value, std::string& out) {
  json::write_json_text(value, out, kLayoutExponent);
}

// Appends `"key":` and the compact text of `value`; the enclosing writer places the comma.
template <class T>
void write_layout_member(std::string& out, std::string_view key, const T& value) {
  json::TextSink sink{out, kLayoutExponent};
  json::write_string(sink, key);
  out.push_back(':');
  write_layout_json(value, out);
}

}  // namespace qmd::layout
