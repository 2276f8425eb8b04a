// Compact text of a JSON value: no whitespace, object members in key order (the
// value keeps them so), integers in full decimal, doubles in the compact form.
#pragma once

#include <string>

#include "json/text_writer.hpp"
#include "json/value.hpp"

namespace qmd::json {

template <class Sink>
bool write_value(Sink& sink, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::null: return write_null(sink);
    case Value::Kind::boolean: return write_bool(sink, v.as_bool());
    case Value::Kind::unsigned_integer: return write_u64(sink, v.as_u64());
    case Value::Kind::signed_integer: return write_i64(sink, v.as_i64());
    case Value::Kind::floating: return write_double(sink, v.as_f64_exact(), sink.exponent);
    case Value::Kind::string: return write_string(sink, v.as_string());
    case Value::Kind::array: {
      if (!sink.put('[')) return false;
      bool first = true;
      for (const Value& e : v.as_array()) {
        if (!first && !sink.put(',')) return false;
        first = false;
        if (!write_value(sink, e)) return false;
      }
      return sink.put(']');
    }
    case Value::Kind::object: {
      if (!sink.put('{')) return false;
      OpenObject<Sink> o{sink};
      for (const auto& m : v.as_object()) {
        if (!o.key(m.key) || !write_value(sink, m.value)) return false;
      }
      return sink.put('}');
    }
  }
  return false;
}

// The compact text of a value (the JSON writer's `json_to_text`).
std::string value_to_text(const Value& v);

}  // namespace qmd::json
