// The canonical JSON form: one byte-exact text for a value whatever order its
// maps were filled in or the form its numbers were stored in. Object keys are
// written in byte order; maps keep their order and are written as {"$map":[...]};
// bytes as {"$binary":{"base64":...,"byteLength":n}}. Numbers use the
// ECMAScript spelling, zero of either sign as 0; a non-finite number is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "json/json_error.hpp"
#include "json/value.hpp"

namespace qmd::json {

struct CanonicalError {
  enum class Kind : uint8_t { duplicate_object_key, duplicate_map_key, non_finite_number, serialization_failed };
  Kind kind;
  std::string detail;  // the key, or the serialiser's failure text

  // "canonical object contains duplicate key {}" and the other three texts.
  std::string message() const;
  // A failure of the model's JSON serialiser, with its position when it has one.
  static CanonicalError serialization_failed(const ReadError& e);
  friend bool operator==(const CanonicalError&, const CanonicalError&) = default;
};

class CanonicalValue;
using CanonicalEntries = std::vector<std::pair<std::string, CanonicalValue>>;

class CanonicalValue {
 public:
  enum class Kind : uint8_t { null, boolean, string, number, array, object, map, bytes };
  struct Bytes {
    std::string data;
    friend bool operator==(const Bytes&, const Bytes&) = default;
  };
  // Equality of these two is defined below the class, which it needs whole.
  struct Entries {
    CanonicalEntries list;
    friend bool operator==(const Entries&, const Entries&);
  };
  struct MapEntries {
    CanonicalEntries list;
    friend bool operator==(const MapEntries&, const MapEntries&);
  };

  CanonicalValue() = default;
  static CanonicalValue boolean(bool b) { return CanonicalValue(V(b)); }
  static CanonicalValue string(std::string s) { return CanonicalValue(V(std::move(s))); }
  static CanonicalValue number(double d) { return CanonicalValue(V(d)); }
  static CanonicalValue array(std::vector<CanonicalValue> a) { return CanonicalValue(V(std::move(a))); }
  static CanonicalValue object(CanonicalEntries e) { return CanonicalValue(V(Entries{std::move(e)})); }
  static CanonicalValue map(CanonicalEntries e) { return CanonicalValue(V(MapEntries{std::move(e)})); }
  static CanonicalValue bytes(std::string data) { return CanonicalValue(V(Bytes{std::move(data)})); }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool as_bool() const { return std::get<bool>(v_); }
  const std::string& as_string() const { return std::get<std::string>(v_); }
  double as_number() const { return std::get<double>(v_); }
  const std::vector<CanonicalValue>& as_array() const { return std::get<std::vector<CanonicalValue>>(v_); }
  const CanonicalEntries& as_object() const { return std::get<Entries>(v_).list; }
  const CanonicalEntries& as_map() const { return std::get<MapEntries>(v_).list; }
  const std::string& as_bytes() const { return std::get<Bytes>(v_).data; }

  friend bool operator==(const CanonicalValue& a, const CanonicalValue& b) { return a.v_ == b.v_; }

 private:
  using V = std::variant<std::monostate, bool, std::string, double, std::vector<CanonicalValue>, Entries, MapEntries,
                         Bytes>;
  explicit CanonicalValue(V v) : v_(std::move(v)) {}
  V v_;
};

inline bool operator==(const CanonicalValue::Entries& a, const CanonicalValue::Entries& b) { return a.list == b.list; }
inline bool operator==(const CanonicalValue::MapEntries& a, const CanonicalValue::MapEntries& b) {
  return a.list == b.list;
}

// The canonical value of a JSON value: integers become the nearest double.
Result<CanonicalValue, CanonicalError> canonical_from_json(const Value& v);

// Appends the canonical text; on failure the caller drops what was appended.
Result<Ok, CanonicalError> write_canonical_json(const CanonicalValue& v, std::string& out);

// A JSON string with the compact escapes (the same bytes as every writer).
void write_json_string(std::string_view text, std::string& out);

}  // namespace qmd::json
