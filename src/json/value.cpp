/*
 * Builds JSON values and keeps each object's members in one vector, sorted by key_less with one
 * entry per key. Lookups, erasure and out-of-order inserts binary-search that vector, so every
 * path that adds members must preserve the order. Single members enter through put or
 * append_sorted; whole batches are gathered unsorted and go through from_member_buffer, which
 * sorts once. Whichever path is taken, the last value given for a key wins.
 */
#include "json/value.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string>

namespace qmd::json {

Value::Value() = default;
QMD_SPECIAL_MEMBERS_DEFINED(Value)
Value::Value(std::nullptr_t) {}
Value::Value(bool b) : v_(std::in_place_index<1>, b) {}
Value::Value(uint64_t u) : v_(std::in_place_index<2>, u) {}
Value::Value(uint32_t u) : v_(std::in_place_index<2>, uint64_t{u}) {}
Value::Value(int i) : Value(int64_t{i}) {}
Value::Value(std::string s) : v_(std::in_place_index<5>, std::move(s)) {}
Value::Value(std::string_view s) : v_(std::in_place_index<5>, s) {}
Value::Value(const char* s) : v_(std::in_place_index<5>, s) {}
Value::Value(Array a) : v_(std::in_place_index<6>, std::move(a)) {}
Value::Value(Object o) : v_(std::in_place_index<7>, std::move(o)) {}
// The held alternative must match as well as its content: Value(1) and Value(1.0) are unequal.
bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

QMD_SPECIAL_MEMBERS_DEFINED(Object)
bool operator==(const Object& a, const Object& b) { return a.members_ == b.members_; }

Value::Value(int64_t i) {
  // Non-negative numbers go to the unsigned alternative, so 5 compares equal whether it came from
  // a signed or an unsigned type; only negatives stay signed.
  if (i >= 0) {
    v_ = static_cast<uint64_t>(i);
  } else {
    v_ = i;
  }
}

Value::Value(double d) {
  // NaN and infinities leave the value in its default state, the same as Value(nullptr).
  if (std::isfinite(d)) v_ = d;
}

double Value::to_double() const {
  switch (kind()) {
    case Kind::unsigned_integer: return static_cast<double>(as_u64());
    case Kind::signed_integer: return static_cast<double>(as_i64());
    case Kind::floating: return as_f64_exact();
    default: return 0.0;
  }
}

namespace {
constexpr size_t kInsertionSortLimit = 16;

auto lower_bound_key(std::vector<ObjectMember>& members, std::string_view key) {
  return std::lower_bound(members.begin(), members.end(), key,
                          [](const ObjectMember& m, std::string_view k) { return key_less(m.key, k); });
}
}  // namespace

void Object::put(std::string key, Value value) {
  // Keys arriving in ascending order skip the search and append.
  if (members_.empty() || key_less(members_.back().key, key)) {
    members_.push_back(ObjectMember{std::move(key), std::move(value)});
    return;
  }
  auto it = lower_bound_key(members_, key);
  if (it != members_.end() && it->key == key) {
    it->value = std::move(value);
  } else {
    members_.insert(it, ObjectMember{std::move(key), std::move(value)});
  }
}

void Object::append_sorted(std::string key, Value value) {
  // An equal or smaller key falls back to put, which replaces or inserts in place.
  if (!members_.empty() && !key_less(members_.back().key, key)) {
    put(std::move(key), std::move(value));
    return;
  }
  members_.push_back(ObjectMember{std::move(key), std::move(value)});
}

Object Object::from_members(std::vector<ObjectMember> members) { return from_member_buffer(members); }

Object Object::from_member_buffer(std::vector<ObjectMember>& buffer) {
  Object o;
  o.members_.reserve(buffer.size());
  // Checking only the last member taken finds every duplicate, because the input arrives sorted;
  // the later value overwrites the earlier.
  const auto take = [&o](ObjectMember& m) {
    if (!o.members_.empty() && o.members_.back().key == m.key) {
      o.members_.back().value = std::move(m.value);
    } else {
      o.members_.push_back(std::move(m));
    }
  };
  if (buffer.size() <= kInsertionSortLimit) {
    // The few members most objects hold are sorted by position, stably, so that each member
    // moves once, into its place, rather than through every rotation of an insertion sort; a
    // merge sort's buffer would cost more than either.
    std::array<uint8_t, kInsertionSortLimit> order;
    for (size_t i = 0; i < buffer.size(); ++i) {
      size_t j = i;
      // Positions shift only past strictly greater keys, so equal keys keep their input order.
      // Keys c, a, b give order 1, 2, 0.
      for (; j > 0 && key_less(buffer[i].key, buffer[order[j - 1]].key); --j) order[j] = order[j - 1];
      order[j] = static_cast<uint8_t>(i);
    }
    for (size_t i = 0; i < buffer.size(); ++i) take(buffer[order[i]]);
  } else {
    std::stable_sort(buffer.begin(), buffer.end(),
                     [](const ObjectMember& a, const ObjectMember& b) { return key_less(a.key, b.key); });
    for (ObjectMember& m : buffer) take(m);
  }
  // The members are moved-from by now; clearing leaves the caller an empty buffer whose capacity
  // can be reused.
  buffer.clear();
  return o;
}

Value* Object::find_sorted(std::string_view key) {
  auto it = lower_bound_key(members_, key);
  // The pointer is into the vector, so a later insertion or erasure can invalidate it.
  if (it != members_.end() && it->key == key) return &it->value;
  return nullptr;
}

bool Object::erase(std::string_view key) {
  auto it = lower_bound_key(members_, key);
  if (it == members_.end() || it->key != key) return false;
  members_.erase(it);
  return true;
}

Object make_object(std::initializer_list<std::pair<std::string_view, Value>> members) {
  // Gathered, then sorted once: put one at a time, each member out of key order shifted every
  // member placed after it (a content control's properties are fourteen of them).
  std::vector<ObjectMember> buffer;
  buffer.reserve(members.size());
  for (const auto& [k, v] : members) buffer.push_back(ObjectMember{std::string(k), v});
  return Object::from_member_buffer(buffer);
}

}  // namespace qmd::json
