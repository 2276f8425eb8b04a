#include "docx_edit/value_conversion.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "docx_write/sdt_placeholder_filter.hpp"

namespace qmd::edit {

namespace {

constexpr int64_t kMaxSafeInteger = 9007199254740991;  // 2^53 - 1
constexpr double kTwoTo63 = 9223372036854775808.0;

json::Value number_to_json(double x) {
  if (!std::isfinite(x)) return json::Value(nullptr);
  if (std::trunc(x) == x && x >= -kTwoTo63 && x < kTwoTo63) {
    if (x >= 0) return json::Value(static_cast<uint64_t>(x));  // -0 lands here as 0
    return json::Value(static_cast<int64_t>(x));
  }
  return json::Value::floating(x);
}

json::Value scalar_to_json(const crdt::Value& v) {
  using Kind = crdt::Value::Kind;
  switch (v.kind()) {
    case Kind::null:
    case Kind::undefined: return json::Value(nullptr);
    case Kind::boolean: return json::Value(v.as_bool());
    case Kind::number: return number_to_json(v.as_number());
    case Kind::integer: return json::Value(v.as_integer());
    case Kind::string: return json::Value(v.as_string());
    case Kind::bytes: {
      json::Array out;
      out.reserve(v.as_bytes().size());
      for (uint8_t b : v.as_bytes()) out.emplace_back(uint64_t{b});
      return json::Value(std::move(out));
    }
    case Kind::array: return json::Value(json::Array{});
    case Kind::map: return json::Value(json::Object{});
  }
  return json::Value(nullptr);
}

}  // namespace

// Stored values nest as deep as their writers made them, and no walk may spend the call stack on
// that: this one keeps a stack of its own, the other one below its first few levels.
json::Value crdt_value_to_json(const crdt::Value& v) {
  struct Frame {
    const crdt::Value* source;
    json::Value* target;
    size_t next = 0;
  };
  json::Value root = scalar_to_json(v);
  std::vector<Frame> stack;
  if (v.is_array() || v.is_map()) stack.push_back({&v, &root});
  while (!stack.empty()) {
    Frame& f = stack.back();
    const crdt::Value* child = nullptr;
    json::Value* slot = nullptr;
    if (f.source->is_array()) {
      const crdt::Array& a = f.source->as_array();
      json::Array& out = f.target->as_array();
      if (f.next == 0) out.reserve(a.size());
      if (f.next == a.size()) {
        stack.pop_back();
        continue;
      }
      child = &a[f.next++];
      slot = &out.emplace_back(scalar_to_json(*child));
    } else {
      const crdt::ValueMap& m = f.source->as_map();
      if (f.next == m.size()) {
        stack.pop_back();
        continue;
      }
      const auto& [key, value] = *(m.begin() + static_cast<std::ptrdiff_t>(f.next++));
      child = &value;
      json::Object& out = f.target->as_object();
      // Stored maps keep their keys in byte order, the order of JSON objects too.
      out.append_sorted(key, scalar_to_json(value));
      slot = &(out.end() - 1)->value;
    }
    // `slot` stays put: a container's elements are only appended to while it is on top.
    if (child->is_array() || child->is_map()) stack.push_back({child, slot});
  }
  return root;
}

namespace {

Result<crdt::Value, ValueConversionError> scalar_to_crdt(json::Value& v) {
  using Kind = json::Value::Kind;
  switch (v.kind()) {
    case Kind::null: return crdt::Value(nullptr);
    case Kind::boolean: return crdt::Value(v.as_bool());
    case Kind::unsigned_integer: {
      const uint64_t u = v.as_u64();
      if (u > uint64_t{INT64_MAX}) {
        return make_err(ValueConversionError{fmt::format("JSON number {} exceeds the signed 64-bit integer range", u)});
      }
      if (u <= uint64_t{kMaxSafeInteger}) return crdt::Value(static_cast<double>(u));
      return crdt::Value(static_cast<int64_t>(u));
    }
    case Kind::signed_integer: {
      const int64_t i = v.as_i64();
      if (i >= -kMaxSafeInteger && i <= kMaxSafeInteger) return crdt::Value(static_cast<double>(i));
      return crdt::Value(i);
    }
    case Kind::floating: return crdt::Value(v.as_f64_exact());
    case Kind::string: return crdt::Value(std::move(v.as_string()));
    case Kind::array: return crdt::Value(crdt::Array{});
    case Kind::object: return crdt::Value(crdt::ValueMap{});
  }
  return crdt::Value(nullptr);
}

// The explicit stack's road, for what lies below the depth the recursive one takes.
Result<crdt::Value, ValueConversionError> convert_with_stack(json::Value& v, const MemberWatch& watch) {
  // Containers are filled after their elements are converted, innermost first: a stored map
  // is only put into, never changed in place.
  struct Frame {
    json::Value* source;
    size_t next = 0;
    crdt::Array elements;
    crdt::ValueMap members;
    std::string key;  // the member of the parent this frame fills, when the parent is an object
  };
  QMD_TRY_ASSIGN(crdt::Value root, scalar_to_crdt(v));
  if (!v.is_array() && !v.is_object()) return root;
  std::vector<Frame> stack;
  // Room for the nesting of ordinary payloads, so that opening a container seldom moves the
  // frames below it (each holding the containers being filled).
  stack.reserve(8);
  // Each container is sized once, from the value it is converted from.
  auto open = [&stack](json::Value* source, std::string key) {
    Frame& f = stack.emplace_back(Frame{source, 0, {}, {}, std::move(key)});
    if (source->is_array()) {
      f.elements.reserve(source->as_array().size());
    } else {
      f.members.reserve(source->as_object().size());
    }
  };
  open(&v, {});
  while (true) {
    Frame& f = stack.back();
    const size_t count = f.source->is_array() ? f.source->as_array().size() : f.source->as_object().size();
    if (f.next == count) {
      crdt::Value done = f.source->is_array() ? crdt::Value(std::move(f.elements)) : crdt::Value(std::move(f.members));
      std::string key = std::move(f.key);
      stack.pop_back();
      if (stack.empty()) return done;
      Frame& parent = stack.back();
      if (parent.source->is_array()) {
        parent.elements.push_back(std::move(done));
      } else {
        parent.members.put(std::move(key), std::move(done));
      }
      continue;
    }
    json::Value* child = nullptr;
    std::string key;
    if (f.source->is_array()) {
      child = &f.source->as_array()[f.next++];
    } else {
      // The value is ours, so its keys move rather than copy.
      auto member = f.source->as_object().begin() + static_cast<std::ptrdiff_t>(f.next++);
      child = &member->value;
      watch(member->key, member->value);
      key = std::move(member->key);
    }
    if (child->is_array() || child->is_object()) {
      open(child, std::move(key));
      continue;
    }
    QMD_TRY_ASSIGN(crdt::Value converted, scalar_to_crdt(*child));
    if (f.source->is_array()) {
      f.elements.push_back(std::move(converted));
    } else {
      f.members.put(std::move(key), std::move(converted));
    }
  }
}

// A payload's values are shallow: most are scalars, the rest a record or a list of records. Up to
// this depth a container is converted by recursion, which needs no frames of its own; a deeper
// one goes to the explicit stack, so hostile nesting still spends no call stack.
constexpr int kRecursiveDepth = 12;

// A conversion's value into `out`, or its error into `error` (false).
bool take(Result<crdt::Value, ValueConversionError> converted, crdt::Value& out, ValueConversionError& error) {
  if (!converted.ok()) {
    error = std::move(converted.error());
    return false;
  }
  out = std::move(converted.value());
  return true;
}

// A value that is neither array nor object converted into `out`; false with `error` set on a
// number the document cannot hold. Most leaves are texts and flags, which cannot fail: they go
// in without a result around them.
inline bool convert_leaf(json::Value& v, crdt::Value& out, ValueConversionError& error) {
  if (v.is_string()) {
    out.set(std::move(v.as_string()));
    return true;
  }
  if (v.is_bool()) {
    out.set(v.as_bool());
    return true;
  }
  return take(scalar_to_crdt(v), out, error);
}

bool convert_container(json::Value& v, crdt::Value& out, int depth, const MemberWatch& watch,
                       ValueConversionError& error);

// Converts `v` into `out`; false with `error` set on a number the document cannot hold. A
// leaf, the most common child, is converted here rather than by another call.
inline bool convert_into(json::Value& v, crdt::Value& out, int depth, const MemberWatch& watch,
                         ValueConversionError& error) {
  if (v.is_array() || v.is_object()) return convert_container(v, out, depth, watch, error);
  return convert_leaf(v, out, error);
}

bool convert_container(json::Value& v, crdt::Value& out, int depth, const MemberWatch& watch,
                       ValueConversionError& error) {
  if (depth == kRecursiveDepth) return take(convert_with_stack(v, watch), out, error);
  if (v.is_array()) {
    json::Array& source = v.as_array();
    crdt::Array elements;
    elements.reserve(source.size());
    for (json::Value& e : source) {
      if (!convert_into(e, elements.emplace_back(), depth + 1, watch, error)) return false;
    }
    out.set(std::move(elements));
    return true;
  }
  json::Object& source = v.as_object();
  crdt::ValueMap members;
  members.reserve(source.size());
  // Each member converts in place in the map, appended there since the object keeps its keys
  // in the map's order; the value is ours, so its keys move rather than copy.
  for (json::ObjectMember& m : source) {
    watch(m.key, m.value);
    if (!convert_into(m.value, members.append_slot(std::move(m.key)), depth + 1, watch, error)) return false;
  }
  out.set(std::move(members));
  return true;
}

}  // namespace

Result<crdt::Value, ValueConversionError> json_to_crdt_value(json::Value v) { return json_to_crdt_value(std::move(v), {}); }

Result<crdt::Value, ValueConversionError> json_to_crdt_value(json::Value v, MemberWatch watch) {
  crdt::Value out;
  ValueConversionError error;
  if (!convert_into(v, out, 0, watch, error)) return make_err(std::move(error));
  return out;
}

Status<ValueConversionError> json_to_crdt_value_into(json::Value& v, crdt::Value& out, MemberWatch watch) {
  ValueConversionError error;
  if (!convert_into(v, out, 0, watch, error)) return make_err(std::move(error));
  return Ok{};
}

std::string strip_sdt_placeholder_flag(std::optional<std::string_view> fragment) {
  if (!fragment) return {};
  // A name holds no reference, so without the flag's name in its bytes the fragment keeps
  // every byte whether it reads or not; the reader runs only where there may be a flag to cut.
  if (fragment->find(docx::kShowingPlaceholderName) == std::string_view::npos) return std::string(*fragment);
  auto filtered = docx::remove_showing_placeholder(*fragment);
  if (filtered.ok() && filtered.value()) return std::move(*filtered.value());
  return std::string(*fragment);
}

std::string strip_sdt_placeholder_flag_from(std::string fragment) {
  if (fragment.find(docx::kShowingPlaceholderName) == std::string::npos) return fragment;
  return strip_sdt_placeholder_flag(std::string_view(fragment));
}

}  // namespace qmd::edit
