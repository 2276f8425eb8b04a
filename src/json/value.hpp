// The JSON value: what the value form of a record is written into and what the
// generic conversions (attribute entries, canonical form) work on.
//
// Objects hold each key once and keep their members sorted by the key's bytes,
// whatever order they were put in; numbers keep unsigned, signed and floating
// values apart, so an integer written by a record survives a round trip as one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/special_members.hpp"

namespace qmd::json {

class Value;
struct ObjectMember;

using Array = std::vector<Value>;

// Members sorted by key bytes (unsigned comparison; a prefix sorts first).
class Object {
 public:
  // Its special members are defined in value.cpp, with the value's own.
  Object() = default;
  QMD_SPECIAL_MEMBERS_DECLARED(Object);

  // Puts `value` under `key`, replacing the value of a member already there.
  void put(std::string key, Value value);
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool erase(std::string_view key);

  using const_iterator = std::vector<ObjectMember>::const_iterator;
  using iterator = std::vector<ObjectMember>::iterator;
  size_t size() const;
  bool empty() const;
  const_iterator begin() const;
  const_iterator end() const;
  iterator begin();
  iterator end();

  // Appends a member whose key sorts after every key present. Readers that
  // already hold sorted unique keys use it to skip the search.
  void append_sorted(std::string key, Value value);

  // Builds an object from members in any order, in O(n log n); of a key given
  // more than once the last one stays.
  static Object from_members(std::vector<ObjectMember> members);
  // The same from a buffer its caller fills again: the members are moved out and the buffer is
  // left empty with its storage.
  static Object from_member_buffer(std::vector<ObjectMember>& buffer);


 private:
  // Objects past this many members are searched by bisection rather than by a scan.
  static constexpr size_t kLinearFindLimit = 32;
  Value* find_sorted(std::string_view key);

  std::vector<ObjectMember> members_;
};

class Value {
 public:
  enum class Kind : uint8_t { null, boolean, unsigned_integer, signed_integer, floating, string, array, object };

  // Made, copied, moved, compared and destroyed in one unit of its own (value.cpp): the
  // variant's members, instantiated inline, were a large share of every unit that holds a value
  // (a constructor defined inline instantiates the variant's destruction too).
  Value();
  QMD_SPECIAL_MEMBERS_DECLARED(Value);

  Value(std::nullptr_t);
  Value(bool b);
  Value(uint64_t u);
  Value(uint32_t u);
  // A non-negative signed integer is held as unsigned, as the text reader holds it.
  Value(int64_t i);
  Value(int i);
  // A double that is not finite has no JSON form: it becomes null.
  Value(double d);
  Value(std::string s);
  Value(std::string_view s);
  Value(const char* s);
  Value(Array a);
  Value(Object o);

  // Holds the double as it is, even when integral; null when not finite.
  static Value floating(double d) { return Value(d); }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_null() const { return kind() == Kind::null; }
  bool is_bool() const { return kind() == Kind::boolean; }
  bool is_number() const {
    return kind() == Kind::unsigned_integer || kind() == Kind::signed_integer || kind() == Kind::floating;
  }
  bool is_string() const { return kind() == Kind::string; }
  bool is_array() const { return kind() == Kind::array; }
  bool is_object() const { return kind() == Kind::object; }

  bool as_bool() const { return std::get<bool>(v_); }
  uint64_t as_u64() const { return std::get<uint64_t>(v_); }
  int64_t as_i64() const { return std::get<int64_t>(v_); }
  double as_f64_exact() const { return std::get<double>(v_); }
  // Any number as the nearest double.
  double to_double() const;
  const std::string& as_string() const { return std::get<std::string>(v_); }
  std::string& as_string() { return std::get<std::string>(v_); }
  const Array& as_array() const { return std::get<Array>(v_); }
  Array& as_array() { return std::get<Array>(v_); }
  const Object& as_object() const { return std::get<Object>(v_); }
  Object& as_object() { return std::get<Object>(v_); }


 private:
  std::variant<std::monostate, bool, uint64_t, int64_t, double, std::string, Array, Object> v_;
};

struct ObjectMember {
  std::string key;
  Value value;
  friend bool operator==(const ObjectMember& a, const ObjectMember& b) {
    return a.key == b.key && a.value == b.value;
  }
};

inline size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline Object::const_iterator Object::begin() const { return members_.begin(); }
inline Object::const_iterator Object::end() const { return members_.end(); }
inline Object::iterator Object::begin() { return members_.begin(); }
inline Object::iterator Object::end() { return members_.end(); }

// Inline, since the layers above look up literal keys by the million: the key's length is then
// known where the scan compares it. Most objects of the model hold a handful of members whose keys
// differ in length, so comparing lengths first touches the key bytes about once, where a binary
// search compares bytes at every step.
inline Value* Object::find(std::string_view key) {
  if (members_.size() > kLinearFindLimit) return find_sorted(key);
  for (ObjectMember& m : members_)
    if (m.key.size() == key.size() && std::char_traits<char>::compare(m.key.data(), key.data(), key.size()) == 0)
      return &m.value;
  return nullptr;
}
inline const Value* Object::find(std::string_view key) const { return const_cast<Object*>(this)->find(key); }

// Key order of every object: the keys' bytes compared as unsigned bytes.
inline bool key_less(std::string_view a, std::string_view b) { return a < b; }

// Builds an object from (key, value) pairs in any order; a later key replaces an earlier one.
Object make_object(std::initializer_list<std::pair<std::string_view, Value>> members);

}  // namespace qmd::json
