#include "crdt/value.hpp"

#include <algorithm>
#include <bit>
#include <tuple>

namespace qmd::crdt {

namespace {

auto lower_bound_key(const std::vector<ValueMap::Entry>& entries, std::string_view key) {
  return std::lower_bound(entries.begin(), entries.end(), key,
                          [](const ValueMap::Entry& e, std::string_view k) { return std::string_view(e.first) < k; });
}

uint64_t mix(uint64_t h, uint64_t x) {
  h ^= x + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xBF58476D1CE4E5B9ull;
}

uint64_t hash_bytes(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t f = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < n; ++i) f = (f ^ p[i]) * 0x100000001B3ull;
  return mix(h, f ^ n);
}

template <class Seq, class Same>
bool elementwise(const Seq& a, const Seq& b, Same same) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

}  // namespace

Value::Value() = default;
QMD_SPECIAL_MEMBERS_DEFINED(Value)
Value::Value(std::nullptr_t) {}
Value::Value(Undefined u) : v_(std::in_place_index<1>, u) {}
Value::Value(bool b) : v_(std::in_place_index<2>, b) {}
Value::Value(double d) : v_(std::in_place_index<3>, d) {}
Value::Value(int64_t i) : v_(std::in_place_index<4>, i) {}
Value::Value(int i) : v_(std::in_place_index<4>, int64_t{i}) {}
Value::Value(std::string s) : v_(std::in_place_index<5>, std::move(s)) {}
Value::Value(std::string_view s) : v_(std::in_place_index<5>, s) {}
Value::Value(const char* s) : v_(std::in_place_index<5>, s) {}
Value::Value(Bytes b) : v_(std::in_place_index<6>, std::move(b)) {}
Value::Value(Array a) : v_(std::in_place_index<7>, std::move(a)) {}
Value::Value(ValueMap m) : v_(std::in_place_index<8>, std::move(m)) {}
void Value::set(std::string&& s) { v_.emplace<std::string>(std::move(s)); }
void Value::set(bool b) { v_.emplace<bool>(b); }
void Value::set(ValueMap&& m) { v_.emplace<ValueMap>(std::move(m)); }
void Value::set(Array&& a) { v_.emplace<Array>(std::move(a)); }
QMD_SPECIAL_MEMBERS_DEFINED(ValueMap)

ValueMap::ValueMap(std::initializer_list<std::pair<std::string_view, Value>> entries) {
  for (const auto& [k, v] : entries) put(std::string(k), v);
}

void ValueMap::put(std::string key, Value value) {
  if (entries_.empty() || std::string_view(entries_.back().first) < key) {
    entries_.emplace_back(std::move(key), std::move(value));
    return;
  }
  auto it = lower_bound_key(entries_, key);
  if (it != entries_.end() && it->first == key) {
    entries_[static_cast<size_t>(it - entries_.begin())].second = std::move(value);
  } else {
    entries_.emplace(it, std::move(key), std::move(value));
  }
}

Value& ValueMap::put_slot(std::string key) {
  auto it = entries_.empty() || std::string_view(entries_.back().first) < key ? entries_.end()
                                                                               : lower_bound_key(entries_, key);
  // A key put again starts over from nothing; records seldom hold one twice.
  if (it != entries_.end() && it->first == key) it = entries_.erase(it);
  // Built in place: there is no value to move in.
  return entries_.emplace(it, std::piecewise_construct, std::forward_as_tuple(std::move(key)), std::tuple<>())->second;
}

const Value* ValueMap::find(std::string_view key) const {
  auto it = lower_bound_key(entries_, key);
  return it != entries_.end() && it->first == key ? &it->second : nullptr;
}

bool ValueMap::erase(std::string_view key) {
  auto it = lower_bound_key(entries_, key);
  if (it == entries_.end() || it->first != key) return false;
  entries_.erase(it);
  return true;
}

bool operator==(const ValueMap& a, const ValueMap& b) {
  return elementwise(a.entries_, b.entries_,
                     [](const ValueMap::Entry& x, const ValueMap::Entry& y) { return x == y; });
}

bool operator==(const Value& a, const Value& b) {
  if (a.v_.index() != b.v_.index()) return false;
  // IEEE comparison: NaN differs from itself, −0 equals 0.
  if (a.is_number()) return a.as_number() == b.as_number();
  if (a.is_array()) return a.as_array() == b.as_array();
  if (a.is_map()) return a.as_map() == b.as_map();
  return a.v_ == b.v_;
}

bool identical(const Value& a, const Value& b) {
  if (a.v_.index() != b.v_.index()) return false;
  switch (a.kind()) {
    case Value::Kind::number:
      return std::bit_cast<uint64_t>(a.as_number()) == std::bit_cast<uint64_t>(b.as_number());
    case Value::Kind::array:
      return elementwise(a.as_array(), b.as_array(), [](const Value& x, const Value& y) { return identical(x, y); });
    case Value::Kind::map: return identical(a.as_map(), b.as_map());
    default: return a.v_ == b.v_;
  }
}

bool identical(const ValueMap& a, const ValueMap& b) {
  return elementwise(a, b, [](const ValueMap::Entry& x, const ValueMap::Entry& y) {
    return x.first == y.first && identical(x.second, y.second);
  });
}

uint64_t identity_hash(const Value& v) {
  uint64_t h = mix(0, v.v_.index());
  switch (v.kind()) {
    case Value::Kind::null:
    case Value::Kind::undefined: return h;
    case Value::Kind::boolean: return mix(h, v.as_bool());
    case Value::Kind::number: return mix(h, std::bit_cast<uint64_t>(v.as_number()));
    case Value::Kind::integer: return mix(h, static_cast<uint64_t>(v.as_integer()));
    case Value::Kind::string: return hash_bytes(h, v.as_string().data(), v.as_string().size());
    case Value::Kind::bytes: return hash_bytes(h, v.as_bytes().data(), v.as_bytes().size());
    case Value::Kind::array:
      for (const Value& e : v.as_array()) h = mix(h, identity_hash(e));
      return h;
    case Value::Kind::map: return mix(h, identity_hash(v.as_map()));
  }
  return h;
}

uint64_t identity_hash(const ValueMap& m) {
  uint64_t h = m.size();
  for (const auto& [k, v] : m) h = mix(hash_bytes(h, k.data(), k.size()), identity_hash(v));
  return h;
}

}  // namespace qmd::crdt
