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
#include "base/special_members.hpp"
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

// Its members are defined once in the json library: inline, each unit that included this
// header compiled the variant's copies, comparison, destruction and accessors again.
class CanonicalValue {
 public:
  enum class Kind : uint8_t { null, boolean, string, number, array, object, map, bytes };
  struct Bytes {
    std::string data;
    friend bool operator==(const Bytes&, const Bytes&) = default;
  };
  struct Entries {
    CanonicalEntries list;
    friend bool operator==(const Entries&, const Entries&);
  };
  struct MapEntries {
    CanonicalEntries list;
    friend bool operator==(const MapEntries&, const MapEntries&);
  };

  CanonicalValue();
  QMD_SPECIAL_MEMBERS_DECLARED(CanonicalValue);
  static CanonicalValue boolean(bool b);
  static CanonicalValue string(std::string s);
  static CanonicalValue number(double d);
  static CanonicalValue array(std::vector<CanonicalValue> a);
  static CanonicalValue object(CanonicalEntries e);
  static CanonicalValue map(CanonicalEntries e);
  static CanonicalValue bytes(std::string data);

  Kind kind() const;
  bool as_bool() const;
  const std::string& as_string() const;
  double as_number() const;
  const std::vector<CanonicalValue>& as_array() const;
  const CanonicalEntries& as_object() const;
  const CanonicalEntries& as_map() const;
  const std::string& as_bytes() const;

 private:
  using V = std::variant<std::monostate, bool, std::string, double, std::vector<CanonicalValue>, Entries, MapEntries,
                         Bytes>;
  explicit CanonicalValue(V v);
  V v_;
};

// The canonical value of a JSON value: integers become the nearest double.
Result<CanonicalValue, CanonicalError> canonical_from_json(const Value& v);

// Appends the canonical text; on failure the caller drops what was appended.
Result<Ok, CanonicalError> write_canonical_json(const CanonicalValue& v, std::string& out);

// A JSON string with the compact escapes (the same bytes as every writer).
void write_json_string(std::string_view text, std::string& out);

}  // namespace qmd::json
