/*
 * Converts JSON values into canonical values and writes those as text in which object keys are
 * sorted and numbers take their ECMAScript form. `canonical_from_json` checks the depth and then
 * converts recursively; `write_canonical_json` starts a recursive writer that carries the depth
 * along. The factories check nothing, so repeated keys and non-finite numbers in values built by
 * hand are met when writing. Text is appended as the walk goes, so after a failure `out` may hold
 * the beginning of a value.
 */
#include "json/canonical.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/base64.hpp"
#include "json/content.hpp"
#include "json/number_format.hpp"
#include "json/text_writer.hpp"

namespace qmd::json {

// A default-made value is the null value.
CanonicalValue::CanonicalValue() = default;
CanonicalValue::CanonicalValue(V v) : v_(std::move(v)) {}
QMD_SPECIAL_MEMBERS_DEFINED(CanonicalValue)
bool operator==(const CanonicalValue& a, const CanonicalValue& b) { return a.v_ == b.v_; }
// Compares entries in stored order: objects holding `a`, `b` and `b`, `a` are unequal here
// although they are written as the same text.
bool operator==(const CanonicalValue::Entries& a, const CanonicalValue::Entries& b) { return a.list == b.list; }
bool operator==(const CanonicalValue::MapEntries& a, const CanonicalValue::MapEntries& b) { return a.list == b.list; }

CanonicalValue CanonicalValue::boolean(bool b) { return CanonicalValue(V(b)); }
CanonicalValue CanonicalValue::string(std::string s) { return CanonicalValue(V(std::move(s))); }
CanonicalValue CanonicalValue::number(double d) { return CanonicalValue(V(d)); }
CanonicalValue CanonicalValue::array(std::vector<CanonicalValue> a) { return CanonicalValue(V(std::move(a))); }
CanonicalValue CanonicalValue::object(CanonicalEntries e) { return CanonicalValue(V(Entries{std::move(e)})); }
CanonicalValue CanonicalValue::map(CanonicalEntries e) { return CanonicalValue(V(MapEntries{std::move(e)})); }
CanonicalValue CanonicalValue::bytes(std::string data) { return CanonicalValue(V(Bytes{std::move(data)})); }

// The cast needs the variant's alternatives and the enumerators of `Kind` in the same order;
// change both together.
CanonicalValue::Kind CanonicalValue::kind() const { return static_cast<Kind>(v_.index()); }
// Like the accessors below, throws `std::bad_variant_access` when the value is of another kind, so
// look at `kind()` first.
bool CanonicalValue::as_bool() const { return std::get<bool>(v_); }
const std::string& CanonicalValue::as_string() const { return std::get<std::string>(v_); }
double CanonicalValue::as_number() const { return std::get<double>(v_); }
const std::vector<CanonicalValue>& CanonicalValue::as_array() const { return std::get<std::vector<CanonicalValue>>(v_); }
const CanonicalEntries& CanonicalValue::as_object() const { return std::get<Entries>(v_).list; }
const CanonicalEntries& CanonicalValue::as_map() const { return std::get<MapEntries>(v_).list; }
const std::string& CanonicalValue::as_bytes() const { return std::get<Bytes>(v_).data; }

std::string CanonicalError::message() const {
  switch (kind) {
    case Kind::duplicate_object_key: return "canonical object contains duplicate key " + debug_quoted(detail);
    case Kind::duplicate_map_key: return "canonical map contains duplicate key " + debug_quoted(detail);
    case Kind::non_finite_number: return "canonical JSON cannot encode a non-finite number";
    case Kind::serialization_failed: return "canonical serialization failed: " + detail;
  }
  // Reached just for a kind outside the enum.
  return {};
}

CanonicalError CanonicalError::serialization_failed(const ReadError& e) {
  return CanonicalError{Kind::serialization_failed, e.to_string()};
}

// Appends to `out` without clearing it. Strings, keys and base64 text all pass through here, so
// they share one form of escaping.
void write_json_string(std::string_view text, std::string& out) {
  TextSink sink{out};
  write_string(sink, text);
}

namespace {

Result<CanonicalValue, CanonicalError> canonical_of(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::null: return CanonicalValue();
    case Value::Kind::boolean: return CanonicalValue::boolean(v.as_bool());
    case Value::Kind::string: return CanonicalValue::string(v.as_string());
    case Value::Kind::unsigned_integer:
    case Value::Kind::signed_integer:
    case Value::Kind::floating: {
      // The three number kinds become one double, so integer 1 and floating 1.0 turn into the same
      // value. Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
      const double d = v.to_double();
      if (!std::isfinite(d)) return make_err(CanonicalError{CanonicalError::Kind::non_finite_number, {}});
      return CanonicalValue::number(d);
    }
    case Value::Kind::array: {
      std::vector<CanonicalValue> a;
      a.reserve(v.as_array().size());
      for (const Value& e : v.as_array()) {
        QMD_TRY_ASSIGN(CanonicalValue c, canonical_of(e));
        a.push_back(std::move(c));
      }
      return CanonicalValue::array(std::move(a));
    }
    case Value::Kind::object: {
      CanonicalEntries entries;
      entries.reserve(v.as_object().size());
      // Members keep their stored order here; sorting and the check for repeated keys wait until
      // the value is written.
      for (const auto& m : v.as_object()) {
        QMD_TRY_ASSIGN(CanonicalValue c, canonical_of(m.value));
        entries.emplace_back(m.key, std::move(c));
      }
      return CanonicalValue::object(std::move(entries));
    }
  }
  return CanonicalValue();
}

// Shared by conversion and writing, so both report excessive depth with the same message.
CanonicalError too_deep() {
  return CanonicalError::serialization_failed(ReadError{std::string(messages::recursion_limit), {}});
}

}  // namespace

Result<CanonicalValue, CanonicalError> canonical_from_json(const Value& v) {
  // Checked whole first, without recursing, so the conversion's own recursion stays bounded.
  if (value_deeper_than(v, kMaxModelNestingDepth)) return make_err(too_deep());
  return canonical_of(v);
}

namespace {

// The first key, in stored order, equal to an earlier key; null when none.
const std::string* first_repeated_key(const CanonicalEntries& entries, const std::vector<size_t>& sorted) {
  // `best` starts at the entry count, which stands for no repeat. Sorting puts equal keys side by
  // side, and the smallest later index wins. For stored keys `b`, `a`, `b`, `a` the sorted indexes
  // are 1, 3, 0, 2; repeats are found at 3 and 2, so `b` is returned.
  size_t best = entries.size();
  for (size_t k = 1; k < sorted.size(); ++k) {
    if (entries[sorted[k]].first == entries[sorted[k - 1]].first) best = std::min(best, sorted[k]);
  }
  return best == entries.size() ? nullptr : &entries[best].first;
}

// Sorts indexes and leaves the entries where they are. The sort must be stable: among equal keys
// the earlier entry then comes first, which lets `first_repeated_key` take the second of a pair as
// the repeat.
std::vector<size_t> key_order(const CanonicalEntries& entries) {
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return key_less(entries[a].first, entries[b].first); });
  return order;
}

// Declared ahead because the map writer and this function call each other.
Result<Ok, CanonicalError> write_canonical(const CanonicalValue& v, std::string& out, int depth);

// Map entries keep their stored order, so `b` with 1 and `a` with 2 give
// `{"$map":[["b",1],["a",2]]}`.
Result<Ok, CanonicalError> write_entries_as_map(const CanonicalEntries& entries, std::string& out, int depth) {
  out.append("{\"$map\":[");
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i) out.push_back(',');
    out.push_back('[');
    write_json_string(entries[i].first, out);
    out.push_back(',');
    // A map counts as one level, whatever brackets its text adds.
    QMD_TRY(write_canonical(entries[i].second, out, depth + 1));
    out.push_back(']');
  }
  out.append("]}");
  return Ok{};
}

}  // namespace

Result<Ok, CanonicalError> write_canonical_json(const CanonicalValue& v, std::string& out) {
  return write_canonical(v, out, 0);
}

namespace {

Result<Ok, CanonicalError> write_canonical(const CanonicalValue& v, std::string& out, int depth) {
  const bool container = v.kind() == CanonicalValue::Kind::array || v.kind() == CanonicalValue::Kind::object ||
                         v.kind() == CanonicalValue::Kind::map;
  // Depth starts at 0 and just containers are checked. With a limit of 3, `[[[1]]]` would pass,
  // while a fourth array would be met at depth 3 and fail.
  if (container && depth >= kMaxModelNestingDepth) return make_err(too_deep());
  switch (v.kind()) {
    case CanonicalValue::Kind::null: out.append("null"); return Ok{};
    case CanonicalValue::Kind::boolean: out.append(v.as_bool() ? "true" : "false"); return Ok{};
    case CanonicalValue::Kind::string: write_json_string(v.as_string(), out); return Ok{};
    case CanonicalValue::Kind::number: {
      const double d = v.as_number();
      // Needed again here because a value made directly by `number` has not been through the
      // conversion's check.
      if (!std::isfinite(d)) return make_err(CanonicalError{CanonicalError::Kind::non_finite_number, {}});
      append_ecmascript_double(out, d);
      return Ok{};
    }
    case CanonicalValue::Kind::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& e : v.as_array()) {
        if (!first) out.push_back(',');
        first = false;
        QMD_TRY(write_canonical(e, out, depth + 1));
      }
      out.push_back(']');
      return Ok{};
    }
    case CanonicalValue::Kind::object: {
      const auto& entries = v.as_object();
      const std::vector<size_t> order = key_order(entries);
      // Looked for before the brace is written, so an object with a repeated key adds nothing of
      // its own to `out`.
      if (const std::string* dup = first_repeated_key(entries, order)) {
        return make_err(CanonicalError{CanonicalError::Kind::duplicate_object_key, *dup});
      }
      out.push_back('{');
      for (size_t k = 0; k < order.size(); ++k) {
        if (k) out.push_back(',');
        write_json_string(entries[order[k]].first, out);
        out.push_back(':');
        QMD_TRY(write_canonical(entries[order[k]].second, out, depth + 1));
      }
      out.push_back('}');
      return Ok{};
    }
    case CanonicalValue::Kind::map: {
      const auto& entries = v.as_map();
      // The sorted order serves just this check; the entries themselves are written unsorted.
      if (const std::string* dup = first_repeated_key(entries, key_order(entries))) {
        return make_err(CanonicalError{CanonicalError::Kind::duplicate_map_key, *dup});
      }
      return write_entries_as_map(entries, out, depth);
    }
    case CanonicalValue::Kind::bytes: {
      const auto& data = v.as_bytes();
      out.append("{\"$binary\":{\"base64\":");
      write_json_string(base64_encode(data), out);
      out.append(",\"byteLength\":");
      // Counts the raw bytes, not the encoded characters: the bytes `abc` give
      // `{"$binary":{"base64":"YWJj","byteLength":3}}`.
      append_u64(out, data.size());
      out.append("}}");
      return Ok{};
    }
  }
  return Ok{};
}

}  // namespace

}  // namespace qmd::json
