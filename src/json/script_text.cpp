/*
 * Writes JSON trees as text and reads text back into a tree. Two recursive writers, one for each
 * tree type, share the number spelling and append to a single string that their entry points
 * create. The scalar functions try bare digits first and hand whatever does not qualify to
 * value_to_text. Reading parses one value, checks what follows it, and only then prunes the tree.
 */
#include "json/script_text.hpp"

#include <cmath>
#include <vector>

#include "json/number_format.hpp"
#include "json/text_writer.hpp"
#include "json/value_writer.hpp"

namespace qmd::json {

namespace {

// The non-finite values are spelled here, so append_ecmascript_double sees finite numbers only.
// These words are not JSON: parse_ordered_json refuses a text that holds one as a value.
void append_script_number(std::string& out, double x) {
  if (std::isnan(x)) {
    out.append("NaN");
  } else if (std::isinf(x)) {
    out.append(x > 0 ? "Infinity" : "-Infinity");
  } else {
    append_ecmascript_double(out, x);
  }
}

void append_script(std::string& out, const Value& v) {
  TextSink sink{out};
  switch (v.kind()) {
    case Value::Kind::null: out.append("null"); return;
    case Value::Kind::boolean: out.append(v.as_bool() ? "true" : "false"); return;
    case Value::Kind::unsigned_integer:
    case Value::Kind::signed_integer:
    case Value::Kind::floating: append_script_number(out, v.to_double()); return;
    case Value::Kind::string: write_string(sink, v.as_string()); return;
    case Value::Kind::array: {
      out.push_back('[');
      bool first = true;
      for (const Value& e : v.as_array()) {
        if (!first) out.push_back(',');
        first = false;
        append_script(out, e);
      }
      out.push_back(']');
      return;
    }
    case Value::Kind::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& m : v.as_object()) {
        if (!first) out.push_back(',');
        first = false;
        write_string(sink, m.key);
        out.push_back(':');
        append_script(out, m.value);
      }
      out.push_back('}');
      return;
    }
  }
}

// An integer beyond 2^53 may round here: 9007199254740993 becomes 9007199254740992.
double content_number(const Content& c) {
  switch (c.kind) {
    case Content::Kind::unsigned_integer: return static_cast<double>(c.u64);
    case Content::Kind::signed_integer: return static_cast<double>(c.i64);
    default: return c.f64;
  }
}

// Members are written as stored, so a key held twice appears twice. Recursion goes one call deeper
// for each nesting level.
void append_script(std::string& out, const Content& c) {
  TextSink sink{out};
  switch (c.kind) {
    case Content::Kind::null: out.append("null"); return;
    case Content::Kind::boolean: out.append(c.boolean ? "true" : "false"); return;
    case Content::Kind::unsigned_integer:
    case Content::Kind::signed_integer:
    case Content::Kind::floating: append_script_number(out, content_number(c)); return;
    case Content::Kind::string: write_string(sink, c.text); return;
    case Content::Kind::array: {
      out.push_back('[');
      for (size_t i = 0; i < c.elements.size(); ++i) {
        if (i) out.push_back(',');
        append_script(out, c.elements[i]);
      }
      out.push_back(']');
      return;
    }
    case Content::Kind::object: {
      out.push_back('{');
      for (size_t i = 0; i < c.members.size(); ++i) {
        if (i) out.push_back(',');
        write_string(sink, c.members[i].key);
        out.push_back(':');
        append_script(out, c.members[i].value);
      }
      out.push_back('}');
      return;
    }
  }
}

// Bare decimal digits of an integral double whose magnitude is at most `bound`
// (a bound below 2^63, so the conversion is exact and defined).
bool append_integral_digits(std::string& out, double x, double bound, bool bound_inclusive) {
  // The finite test is needed because trunc leaves an infinity unchanged, which would pass as
  // integral. Every refusal comes before the first append, so false leaves `out` untouched.
  if (!std::isfinite(x) || std::trunc(x) != x) return false;
  const double mag = std::fabs(x);
  if (bound_inclusive ? mag > bound : mag >= bound) return false;
  // The sign bit, unlike x < 0, also catches negative zero, which gives "-0".
  if (std::signbit(x)) out.push_back('-');
  append_u64(out, static_cast<uint64_t>(mag));
  return true;
}

void drop_source_ordinals(Content& root) {
  std::vector<Content*> pending{&root};
  while (!pending.empty()) {
    Content* c = pending.back();
    pending.pop_back();
    if (c->kind == Content::Kind::object) {
      // Erasing comes before the pointers are taken, because it shifts the later members. A node's
      // vector is not changed again once its children are pending, so their pointers stay valid.
      std::erase_if(c->members, [](const ContentMember& m) { return m.key == "sourceOrdinal"; });
      for (auto& m : c->members) pending.push_back(&m.value);
    } else if (c->kind == Content::Kind::array) {
      for (auto& e : c->elements) pending.push_back(&e);
    }
  }
}

}  // namespace

std::string write_compact_json(const Value& v) {
  std::string out;
  append_script(out, v);
  return out;
}

std::string write_compact_json_value(const Content& c) {
  std::string out;
  append_script(out, c);
  return out;
}

std::string json_scalar_text(const Value& v) {
  if (v.is_string()) return v.as_string();
  std::string out;
  // The inclusive bound keeps digits exact: 9007199254740993 rounds to 2^53, exceeds it and goes
  // to value_to_text, while 3.0 gives "3".
  if (v.is_number() && append_integral_digits(out, v.to_double(), 9007199254740991.0, true)) return out;
  return value_to_text(v);
}

std::string json_number_text(const Value& v) {
  std::string out;
  // The bound is exclusive: 999999999999999 gives bare digits, 1e15 goes to value_to_text.
  if (v.is_number() && append_integral_digits(out, v.to_double(), 1e15, false)) return out;
  return value_to_text(v);
}

Result<Content, ReadError> parse_ordered_json(std::string_view text, int max_depth) {
  size_t consumed = 0;
  QMD_TRY_ASSIGN(Content c, parse_content_prefix(text, consumed, max_depth));
  QMD_TRY(check_trailing(text, consumed));
  // Pruning follows both checks, so a syntax error inside a dropped member still refuses the whole
  // text.
  drop_source_ordinals(c);
  return c;
}

}  // namespace qmd::json
