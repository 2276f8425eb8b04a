// Values crossing between the engine's JSON values and the plain values the editing document
// stores. The two directions treat numbers differently: integers a double holds exactly are
// stored as doubles and larger ones as 64-bit integers, and a stored double without a fraction
// reads back as an integer, so integers survive the trip either way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "crdt/value.hpp"
#include "json/value.hpp"

namespace qmd::edit {

// Never fails: NaN and the infinities read as null, bytes as arrays of their values, map
// members in key order.
json::Value crdt_value_to_json(const crdt::Value& v);

struct ValueConversionError {
  std::string message;  // "JSON number {} exceeds the signed 64-bit integer range"
};

// Fails only on a non-negative integer above 2^63 - 1, wherever it sits in the value.
Result<crdt::Value, ValueConversionError> json_to_crdt_value(json::Value v);

// Told of every object member at any depth of a value being converted, before the member's
// value is converted (and taken), so that a reader of the members spends no walk of its own.
struct MemberWatch {
  void (*seen)(void* context, std::string_view key, const json::Value& value) = nullptr;
  void* context = nullptr;
  void operator()(std::string_view key, const json::Value& value) const {
    if (seen != nullptr) seen(context, key, value);
  }
};
// The same conversion, telling `watch` of the members it meets; on failure it has been told of
// some of them only.
Result<crdt::Value, ValueConversionError> json_to_crdt_value(json::Value v, MemberWatch watch);
// The same conversion into `out`, taking what it can of `v` (left valid but unspecified); on
// failure `out` is unspecified too.
Status<ValueConversionError> json_to_crdt_value_into(json::Value& v, crdt::Value& out, MemberWatch watch);

// A content control's stored properties fragment without its placeholder flag, so that a
// control reads the same whether or not it shows its placeholder. The fragment comes back
// unchanged when it holds no flag or does not read as XML; no fragment gives the empty text.
std::string strip_sdt_placeholder_flag(std::optional<std::string_view> fragment);
// The same for a fragment the caller gives up: one without the flag comes back as it is, not
// copied.
std::string strip_sdt_placeholder_flag_from(std::string fragment);

}  // namespace qmd::edit
