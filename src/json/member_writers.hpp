// Member writers shared by the hand-written parts of record writers: each puts
// one member into an object, in the value form or in compact text (the comma
// unless first, the quoted key, a colon and the value). The compact ones take
// any sink, so a member is measured exactly as it is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "json/text_writer.hpp"
#include "json/value.hpp"

namespace qmd::json {

using JsonSizeCounter = SizeCounter;
using JsonByteBudget = ByteBudget;

// --- value form ---

inline void put_bool_field_value(Object& o, std::string_view key, bool v) { o.put(std::string(key), Value(v)); }

inline void put_string_array_field_value(Object& o, std::string_view key, const std::vector<std::string>& v) {
  o.put(std::string(key), Codec<std::vector<std::string>>::to_value(v));
}

inline void put_string_list_field_value(Object& o, std::string_view key,
                                        const std::optional<std::vector<std::string>>& v) {
  o.put(std::string(key), v ? Codec<std::vector<std::string>>::to_value(*v) : Value());
}

inline void put_number_list_field_value(Object& o, std::string_view key, const std::optional<std::vector<double>>& v) {
  o.put(std::string(key), v ? Codec<std::vector<double>>::to_value(*v) : Value());
}

inline void put_tag_field_value(Object& o, std::string_view tag_key, std::string_view name) {
  o.put(std::string(tag_key), Value(name));
}

// --- compact text ---

template <class Sink>
bool write_string_field_json(OpenObject<Sink>& o, std::string_view key, std::string_view v) {
  return o.key(key) && write_string(o.sink, v);
}

template <class Sink>
bool write_bool_field_json(OpenObject<Sink>& o, std::string_view key, bool v) {
  return o.key(key) && write_bool(o.sink, v);
}

template <class Sink>
bool write_optional_number_field_json(OpenObject<Sink>& o, std::string_view key, std::optional<double> v) {
  return o.key(key) && (v ? write_double(o.sink, *v, o.sink.exponent) : write_null(o.sink));
}

template <class Sink>
bool write_string_array_field_json(OpenObject<Sink>& o, std::string_view key, const std::vector<std::string>& v) {
  return o.key(key) && Codec<std::vector<std::string>>::write(o.sink, v);
}

template <class Sink>
bool write_string_list_field_json(OpenObject<Sink>& o, std::string_view key,
                                  const std::optional<std::vector<std::string>>& v) {
  return o.key(key) && (v ? Codec<std::vector<std::string>>::write(o.sink, *v) : write_null(o.sink));
}

template <class Sink>
bool write_tag_field_json(OpenObject<Sink>& o, std::string_view key, std::string_view name) {
  return o.key(key) && write_string(o.sink, name);
}

// A string, or null when absent.
template <class Sink>
bool write_string_or_null_field(OpenObject<Sink>& o, std::string_view key, const std::optional<std::string>& v) {
  return o.key(key) && (v ? write_string(o.sink, *v) : write_null(o.sink));
}

template <class Sink>
bool write_u32_field(OpenObject<Sink>& o, std::string_view key, uint32_t v) {
  return o.key(key) && write_u64(o.sink, v);
}

// Any member with a JSON form (a record, union, list, ...), through its codec.
template <class Sink, class T>
bool write_record_field(OpenObject<Sink>& o, std::string_view key, const T& v) {
  return o.key(key) && Codec<T>::write(o.sink, v);
}

// A list member written element by element with `write_element(sink, element)`;
// the first element writer that fails ends the list (what was written stays
// for the caller to drop).
template <class Sink, class T, class WriteElement>
bool write_list_field(OpenObject<Sink>& o, std::string_view key, const std::vector<T>& list,
                      WriteElement&& write_element) {
  if (!o.key(key) || !o.sink.put('[')) return false;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i && !o.sink.put(',')) return false;
    if (!write_element(o.sink, list[i])) return false;
  }
  return o.sink.put(']');
}

// --- byte budget ---

inline bool budget_add_bytes(ByteBudget& b, uint64_t n) { return b.add(n); }
// The closing brace of an object that was not closed at once.
inline bool budget_add_byte(ByteBudget& b, bool not_closed_at_once) { return !not_closed_at_once || b.add(1); }

}  // namespace qmd::json
