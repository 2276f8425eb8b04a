// Record descriptions: one declaration per record drives every JSON form of it.
//
// A description names the C++ members, their JSON keys and how each may be
// missing; from it come the compact text writer (members in declaration
// order), the value writer (a Value, keys sorted), the exact-size counter and
// the byte-budget writer (the same walk over another sink), and the reader
// (object by key or array by position, with the reader's exact refusals).
//
// Describe a record with a function `describe_json` next to the type, found by
// argument-dependent lookup:
//
//   struct UnderlineValue {
//     std::string style;                  // required: always written, must be read
//     std::optional<ColorValue> color;    // optional: left out when absent, null reads as absent
//   };
//   inline auto describe_json(json::type_tag<UnderlineValue>) {
//     return json::record<UnderlineValue>("UnderlineValue",
//         json::field(&UnderlineValue::style, "style"),
//         json::field(&UnderlineValue::color, "color"));
//   }
//
// Field modifiers (chain them after json::field):
//   .defaulted()              a missing key keeps the member's initial value (or
//   .defaulted(make)          make()); it may also be left off the end of the array form
//   .may_be_left_off()        an optional member that may be left off the array form's end
//   .null_when_absent()       write null for an absent optional instead of leaving it out
//   .left_out_when_empty()    a list member that writers leave out while it is empty (pair it
//                             with .defaulted() so a missing key reads as the empty list)
// json::flatten(&R::member) puts a record's or tagged union's own keys in R's
// object (unknown keys of R are offered to it); R then has no array form.
//
// A union over std::variant (or a struct deriving from one, to give it a name):
//
//   using RunContent = std::variant<TextItem, TabItem, UnsupportedItem>;
//   inline auto describe_json(json::type_tag<RunContent>) {
//     return json::tagged_union<RunContent>("RunContent", "type",   // tag key "type" or "kind"
//         json::variant<TextItem>("text"),       // each alternative is a described record,
//         json::variant<TabItem>("tab"),         // listed in the variant's order
//         json::fallback<UnsupportedItem>("unsupported"));  // optional: an unknown tag reads as this
//   }
//   json::untagged<BlockContent>("BlockContent", json::variant<Paragraph>(), json::variant<Table>())
//       // tried in this order on the same buffered content; writes the variant's own form
//   json::single_key_union<LabelRun>("ChartLabelRun", json::variant<std::string>("text"),
//                                    json::variant<std::string>("field"), json::unit_variant<None>("none"))
//       // {"text": "..."}; a unit alternative is written as its bare name
//
// A string enum (written as its name; read from the name or from {"name": null}):
//
//   enum class BreakType { line, page, column };
//   inline auto describe_json(json::type_tag<BreakType>) {
//     return json::string_enum<BreakType>("BreakType",
//         {{BreakType::line, "line"}, {BreakType::page, "page"}, {BreakType::column, "column"}});
//   }
//
// Member types understood: bool, double, the fixed-width integers, json::Usize, std::string,
// json::Value, std::optional<T>, std::vector<T>, std::map<std::string, T> and
// any described record, union or enum. Then:
//   json::to_json_text(r), json::to_json_value(r), json::to_canonical_value(r),
//   json::json_size(r), json::write_json_budgeted(r, budget),
//   json::read_json_text<R>(text), json::read_json_value<R>(value),
//   json::read_json_content<R>(content); json::description_of<R>().match(key)
//   gives a key's position in declaration order (the member count for others).
// Another member type gets a JSON form by specialising json::Codec<T> with
// expecting(), write(sink, v), to_value(v) and read(content, ctx, out).
#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "json/canonical.hpp"
#include "json/content.hpp"
#include "json/json_error.hpp"
#include "json/text_writer.hpp"
#include "json/value.hpp"
#include "json/value_writer.hpp"

namespace qmd::json {

// The lookup key of `describe_json`.
template <class T>
struct type_tag {};

// Where the content being read came from. It decides the few places where the
// refusals differ: only text has positions and repeated keys; an array longer
// than its record is refused as "trailing characters" in text, as "fewer
// elements in array" from a value, and as "{n} elements in sequence" inside a
// union's buffered content.
enum class ReadMode : uint8_t { text, value, buffered };

struct ReadContext {
  ReadMode mode = ReadMode::value;
  std::string_view text;  // the source in text mode
  int depth = 0;
  // Untagged unions retry their alternatives on the same content, and nested
  // ones could multiply that work with every level. Each record and union read
  // is a step; once the steps pass a bound proportional to the content's size,
  // untagged unions stop trying and refuse, so a read stays linear.
  uint64_t steps = 0;
  uint64_t step_limit = UINT64_MAX;
  // The syntax error that ended a text early; reported where the reader
  // reaches the interrupted part of the tree.
  const ReadError* syntax_error = nullptr;

  static ReadContext for_content(ReadMode mode, std::string_view text, const Content& c) {
    ReadContext ctx;
    ctx.mode = mode;
    ctx.text = text;
    ctx.step_limit = kStepsPerNode * count_content_nodes(c) + kBaseSteps;
    return ctx;
  }
  static constexpr uint64_t kStepsPerNode = 64;
  static constexpr uint64_t kBaseSteps = 4096;
};

using ReadStatus = Result<Ok, ReadError>;

namespace detail {

inline Err<ReadError> fail(std::string message) { return Err<ReadError>{ReadError{std::move(message), {}}}; }

inline Err<ReadError> fail_at(const ReadContext& ctx, std::string message, size_t offset) {
  ReadError e{std::move(message), {}};
  if (ctx.mode == ReadMode::text) e.position = position_of_offset(ctx.text, offset);
  return Err<ReadError>{std::move(e)};
}

// Where the reader stands after content `c`: past a scalar that it had to take
// to name it, before an array or object it only looked at.
inline size_t offset_after_look(const Content& c) {
  return (c.kind == Content::Kind::array || c.kind == Content::Kind::object) ? c.begin : c.end;
}

inline bool is_container(const Content& c) {
  return c.kind == Content::Kind::array || c.kind == Content::Kind::object;
}

inline Err<ReadError> interrupted(const ReadContext& ctx) {
  if (ctx.syntax_error) return Err<ReadError>{*ctx.syntax_error};
  return Err<ReadError>{ReadError{std::string(messages::eof_value), {}}};
}

inline Err<ReadError> type_error(const ReadContext& ctx, const Content& c, std::string_view expected) {
  return fail_at(ctx, messages::invalid_type(c.unexpected(), expected), offset_after_look(c));
}

inline Err<ReadError> value_error(const ReadContext& ctx, const Content& c, std::string_view expected) {
  return fail_at(ctx, messages::invalid_value(c.unexpected(), expected), offset_after_look(c));
}

inline bool is_text_ws(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

// A failure without a position that leaves an object or array read from text
// gets the position where the reader stands once it has closed that container
// as far as it can: past the closing brace or bracket when only whitespace
// lies before it (past a comma and its whitespace, for an array).
inline ReadError place_after_member(const ReadContext& ctx, ReadError e, size_t offset, char close) {
  if (ctx.mode != ReadMode::text || e.has_position()) return e;
  const auto& t = ctx.text;
  while (offset < t.size() && is_text_ws(t[offset])) ++offset;
  if (offset < t.size()) {
    if (t[offset] == close) {
      ++offset;
    } else if (close == ']' && t[offset] == ',') {
      ++offset;
      while (offset < t.size() && is_text_ws(t[offset])) ++offset;
    }
  }
  e.position = position_of_offset(t, offset);
  return e;
}

// Depth guard of every recursive reader: content built outside the text reader
// gets the same bound.
struct DepthGuard {
  ReadContext& ctx;
  explicit DepthGuard(ReadContext& c) : ctx(c) { ++ctx.depth; }
  ~DepthGuard() { --ctx.depth; }
  bool exceeded() const { return ctx.depth > kMaxNestingDepth; }
};

// Switches to buffered mode for the reads inside a union.
struct BufferedScope {
  ReadContext& ctx;
  ReadMode saved;
  explicit BufferedScope(ReadContext& c) : ctx(c), saved(c.mode) { ctx.mode = ReadMode::buffered; }
  ~BufferedScope() { ctx.mode = saved; }
};

}  // namespace detail

// ---------------------------------------------------------------------------
// Codecs: how one C++ type is written and read.

template <class T, class = void>
struct Codec;

template <class T>
concept HasCodec = requires { Codec<T>::expecting(); };

template <>
struct Codec<bool> {
  static std::string_view expecting() { return "a boolean"; }
  template <class Sink>
  static bool write(Sink& s, const bool& v) { return write_bool(s, v); }
  static Value to_value(const bool& v) { return Value(v); }
  static ReadStatus read(const Content& c, ReadContext& ctx, bool& out) {
    if (c.incomplete) return detail::interrupted(ctx);
    if (c.kind != Content::Kind::boolean) return detail::type_error(ctx, c, expecting());
    out = c.boolean;
    return Ok{};
  }
};

template <>
struct Codec<double> {
  static std::string_view expecting() { return "f64"; }
  template <class Sink>
  static bool write(Sink& s, const double& v) { return write_double(s, v, s.exponent); }
  static Value to_value(const double& v) { return Value(v); }
  static ReadStatus read(const Content& c, ReadContext& ctx, double& out) {
    if (c.incomplete) return detail::interrupted(ctx);
    switch (c.kind) {
      case Content::Kind::floating: out = c.f64; return Ok{};
      case Content::Kind::unsigned_integer: out = static_cast<double>(c.u64); return Ok{};
      case Content::Kind::signed_integer: out = static_cast<double>(c.i64); return Ok{};
      default: return detail::type_error(ctx, c, expecting());
    }
  }
};

namespace detail {
template <class I>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<I, uint8_t>) return "u8";
  else if constexpr (std::is_same_v<I, uint16_t>) return "u16";
  else if constexpr (std::is_same_v<I, uint32_t>) return "u32";
  else if constexpr (std::is_same_v<I, uint64_t>) return "u64";
  else if constexpr (std::is_same_v<I, int8_t>) return "i8";
  else if constexpr (std::is_same_v<I, int16_t>) return "i16";
  else if constexpr (std::is_same_v<I, int32_t>) return "i32";
  else return "i64";
}
}  // namespace detail

// Integers: a JSON integer inside the type's range; a number with a fraction or
// exponent is the wrong type, one out of range the wrong value.
template <class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && (sizeof(I) <= 8)>> {
  static std::string_view expecting() { return detail::integer_name<I>(); }
  template <class Sink>
  static bool write(Sink& s, const I& v) {
    if constexpr (std::is_signed_v<I>) return write_i64(s, v);
    else return write_u64(s, v);
  }
  static Value to_value(const I& v) {
    if constexpr (std::is_signed_v<I>) return Value(static_cast<int64_t>(v));
    else return Value(static_cast<uint64_t>(v));
  }
  static ReadStatus read(const Content& c, ReadContext& ctx, I& out) {
    if (c.incomplete) return detail::interrupted(ctx);
    if (c.kind == Content::Kind::unsigned_integer) {
      if (c.u64 > static_cast<uint64_t>(std::numeric_limits<I>::max())) return detail::value_error(ctx, c, expecting());
      out = static_cast<I>(c.u64);
      return Ok{};
    }
    if (c.kind == Content::Kind::signed_integer) {
      if constexpr (std::is_signed_v<I>) {
        if (c.i64 >= static_cast<int64_t>(std::numeric_limits<I>::min())) {
          out = static_cast<I>(c.i64);
          return Ok{};
        }
      }
      return detail::value_error(ctx, c, expecting());
    }
    return detail::type_error(ctx, c, expecting());
  }
};

// An index-sized unsigned integer: the range of u64, refused under the name
// "usize". Converts to and from uint64_t.
struct Usize {
  uint64_t value = 0;
  constexpr Usize() = default;
  constexpr Usize(uint64_t v) : value(v) {}
  constexpr operator uint64_t() const { return value; }
  friend constexpr bool operator==(Usize, Usize) = default;
};

template <>
struct Codec<Usize> {
  static std::string_view expecting() { return "usize"; }
  template <class Sink>
  static bool write(Sink& s, const Usize& v) { return write_u64(s, v.value); }
  static Value to_value(const Usize& v) { return Value(v.value); }
  static ReadStatus read(const Content& c, ReadContext& ctx, Usize& out) {
    if (c.incomplete) return detail::interrupted(ctx);
    if (c.kind == Content::Kind::unsigned_integer) {
      out.value = c.u64;
      return Ok{};
    }
    if (c.kind == Content::Kind::signed_integer) return detail::value_error(ctx, c, expecting());
    return detail::type_error(ctx, c, expecting());
  }
};

template <>
struct Codec<std::string> {
  static std::string_view expecting() { return "a string"; }
  template <class Sink>
  static bool write(Sink& s, const std::string& v) { return write_string(s, v); }
  static Value to_value(const std::string& v) { return Value(v); }
  static ReadStatus read(const Content& c, ReadContext& ctx, std::string& out) {
    if (c.incomplete) return detail::interrupted(ctx);
    if (c.kind != Content::Kind::string) return detail::type_error(ctx, c, expecting());
    out = c.text;
    return Ok{};
  }
};

// Any JSON value, null included, held unchanged.
template <>
struct Codec<Value> {
  static std::string_view expecting() { return "any valid JSON value"; }
  template <class Sink>
  static bool write(Sink& s, const Value& v) { return write_value(s, v); }
  static Value to_value(const Value& v) { return v; }
  static ReadStatus read(const Content& c, ReadContext& ctx, Value& out) {
    if (c.incomplete) return detail::interrupted(ctx);
    out = content_to_value(c);
    return Ok{};
  }
};

// Any optional-like holder: absent writes null and null reads as absent.
template <class Optional>
struct OptionalCodec {
  using T = typename Optional::value_type;
  static auto expecting() { return Codec<T>::expecting(); }
  template <class Sink>
  static bool write(Sink& s, const Optional& v) {
    return v ? Codec<T>::write(s, *v) : write_null(s);
  }
  static Value to_value(const Optional& v) { return v ? Codec<T>::to_value(*v) : Value(); }
  static ReadStatus read(const Content& c, ReadContext& ctx, Optional& out) {
    if (c.incomplete) return detail::interrupted(ctx);
    if (c.is_null()) {
      out.reset();
      return Ok{};
    }
    T& inner = out.emplace();
    auto r = Codec<T>::read(c, ctx, inner);
    if (!r) out.reset();
    return r;
  }
};

template <class T>
struct Codec<std::optional<T>> : OptionalCodec<std::optional<T>> {};

template <class T>
struct Codec<std::vector<T>> {
  static std::string_view expecting() { return "a sequence"; }
  template <class Sink>
  static bool write(Sink& s, const std::vector<T>& v) {
    if (!s.put('[')) return false;
    for (size_t i = 0; i < v.size(); ++i) {
      if (i && !s.put(',')) return false;
      if (!Codec<T>::write(s, v[i])) return false;
    }
    return s.put(']');
  }
  static Value to_value(const std::vector<T>& v) {
    Array a;
    a.reserve(v.size());
    for (const auto& e : v) a.push_back(Codec<T>::to_value(e));
    return Value(std::move(a));
  }
  static ReadStatus read(const Content& c, ReadContext& ctx, std::vector<T>& out) {
    if (c.incomplete && !detail::is_container(c)) return detail::interrupted(ctx);
    if (c.kind != Content::Kind::array) return detail::type_error(ctx, c, expecting());
    detail::DepthGuard guard(ctx);
    if (guard.exceeded()) return detail::fail_at(ctx, std::string(messages::recursion_limit), c.begin + 1);
    out.clear();
    out.reserve(c.elements.size());
    for (const Content& e : c.elements) {
      auto r = Codec<T>::read(e, ctx, out.emplace_back());
      if (!r) return Err<ReadError>{detail::place_after_member(ctx, std::move(r).error(), e.end, ']')};
    }
    if (c.incomplete) return detail::interrupted(ctx);
    return Ok{};
  }
};

template <class T>
struct Codec<std::map<std::string, T>> {
  static std::string_view expecting() { return "a map"; }
  template <class Sink>
  static bool write(Sink& s, const std::map<std::string, T>& m) {
    if (!s.put('{')) return false;
    OpenObject<Sink> o{s};
    for (const auto& [k, v] : m) {
      if (!o.key(k) || !Codec<T>::write(s, v)) return false;
    }
    return s.put('}');
  }
  static Value to_value(const std::map<std::string, T>& m) {
    Object o;
    for (const auto& [k, v] : m) o.append_sorted(k, Codec<T>::to_value(v));
    return Value(std::move(o));
  }
  static ReadStatus read(const Content& c, ReadContext& ctx, std::map<std::string, T>& out) {
    if (c.incomplete && !detail::is_container(c)) return detail::interrupted(ctx);
    if (c.kind != Content::Kind::object) return detail::type_error(ctx, c, expecting());
    detail::DepthGuard guard(ctx);
    if (guard.exceeded()) return detail::fail_at(ctx, std::string(messages::recursion_limit), c.begin + 1);
    out.clear();
    for (const ContentMember& m : c.members) {
      T v{};
      auto r = Codec<T>::read(m.value, ctx, v);
      if (!r) return Err<ReadError>{detail::place_after_member(ctx, std::move(r).error(), m.value.end, '}')};
      out.insert_or_assign(m.key, std::move(v));
    }
    if (c.incomplete) return detail::interrupted(ctx);
    return Ok{};
  }
};

// ---------------------------------------------------------------------------
// Fields and records.

enum class Presence : uint8_t { required, optional, defaulted };

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class R, class T>
struct Field {
  using record_type = R;
  using value_type = T;
  static constexpr bool is_flatten = false;

  T R::*member;
  std::string_view key;
  Presence presence = is_optional<T>::value ? Presence::optional : Presence::required;
  bool left_off = false;           // may be left off the end of the array form
  bool absent_as_null = false;     // writers put null for an absent optional
  bool omit_empty = false;         // writers leave out an empty list
  T (*make_default)() = nullptr;   // the default of a defaulted member (else its initial value)

  // A missing key keeps the member's initial value, or make() when given; the
  // member may also be left off the end of the array form. Null is still read
  // by the member's type (refused unless the type is optional).
  constexpr Field defaulted(T (*make)() = nullptr) const {
    Field f = *this;
    f.presence = Presence::defaulted;
    f.left_off = true;
    f.make_default = make;
    return f;
  }
  constexpr Field may_be_left_off() const {
    static_assert(is_optional<T>::value, "only an optional or defaulted member may be left off the array form");
    Field f = *this;
    f.left_off = true;
    return f;
  }
  constexpr Field null_when_absent() const {
    static_assert(is_optional<T>::value, "only an optional member can be absent");
    Field f = *this;
    f.absent_as_null = true;
    return f;
  }

  constexpr Field left_out_when_empty() const {
    static_assert(requires(const T& v) { v.empty(); }, "only a list member can be left out when empty");
    Field f = *this;
    f.omit_empty = true;
    return f;
  }

  bool present(const R& r) const {
    if constexpr (is_optional<T>::value) {
      return (r.*member).has_value();
    } else if constexpr (requires(const T& v) { v.empty(); }) {
      return !(omit_empty && (r.*member).empty());
    } else {
      return true;
    }
  }
};

template <class R, class T>
constexpr Field<R, T> field(T R::*member, std::string_view key) {
  static_assert(HasCodec<T>, "this member type has no JSON form: describe it with describe_json");
  return Field<R, T>{member, key};
}

// A member whose own members stand in the parent's object (a record, or a
// union tagged inside its object): the parent's keys that name none of its own
// members are offered to it. A record holding one has no array form.
template <class R, class T>
struct FlattenField {
  using record_type = R;
  using value_type = T;
  static constexpr bool is_flatten = true;

  T R::*member;
  std::string_view key{};
  Presence presence = Presence::defaulted;
  bool left_off = false;
  bool absent_as_null = false;
  T (*make_default)() = nullptr;

  bool present(const R&) const { return true; }
};

template <class R, class T>
constexpr FlattenField<R, T> flatten(T R::*member) {
  return FlattenField<R, T>{member};
}

template <class R, class... F>
struct RecordDescription {
  std::string_view name;
  std::tuple<F...> fields;
  static constexpr size_t size = sizeof...(F);
  static constexpr bool has_flatten = (F::is_flatten || ...);

  std::string expecting() const { return "struct " + std::string(name); }
  std::string length_expecting() const {
    return "struct " + std::string(name) + " with " + std::to_string(size) + " elements";
  }

  // The position of `key` in declaration order; `size` for a key that names no member.
  size_t match(std::string_view key) const {
    return match_impl(key, std::index_sequence_for<F...>{});
  }

  template <size_t... I>
  size_t match_impl(std::string_view key, std::index_sequence<I...>) const {
    (void)key;  // a record without members never looks at it
    size_t found = size;
    (void)((found == size && !std::tuple_element_t<I, std::tuple<F...>>::is_flatten && std::get<I>(fields).key == key
          ? (found = I, true)
          : false) ||
     ...);
    return found;
  }
};

// Declares a record: its name (for the reader's expectation texts) and its
// fields in declaration order.
template <class R, class... F>
constexpr RecordDescription<R, F...> record(std::string_view name, F... fields) {
  static_assert(std::is_default_constructible_v<R>, "a described record must be default-constructible");
  static_assert((std::is_same_v<typename F::record_type, R> && ...), "every field must be a member of the record");
  static_assert((size_t{F::is_flatten} + ... + 0) <= 1, "a record flattens at most one member");
  return RecordDescription<R, F...>{name, std::tuple<F...>(fields...)};
}

template <class T>
concept Described = requires { describe_json(type_tag<T>{}); };

// The description of T, built once.
template <class T>
const auto& description_of() {
  static const auto d = describe_json(type_tag<T>{});
  return d;
}

template <class E, size_t N>
struct EnumDescription;
template <class U, class... A>
struct UnionDescription;

template <class T>
struct is_record_description : std::false_type {};
template <class R, class... F>
struct is_record_description<RecordDescription<R, F...>> : std::true_type {};
template <class T>
struct is_enum_description : std::false_type {};
template <class E, size_t N>
struct is_enum_description<EnumDescription<E, N>> : std::true_type {};
template <class T>
struct is_union_description : std::false_type {};
template <class U, class... A>
struct is_union_description<UnionDescription<U, A...>> : std::true_type {};

namespace detail {

template <class T>
constexpr bool is_described_record() {
  if constexpr (Described<T>) {
    return is_record_description<std::remove_cvref_t<decltype(describe_json(type_tag<T>{}))>>::value;
  } else {
    return false;
  }
}

}  // namespace detail

namespace detail {

template <class Sink, class R, class... F>
bool write_record_fields(OpenObject<Sink>& o, const RecordDescription<R, F...>& d, const R& r) {
  return std::apply(
      [&](const auto&... f) {
        return ([&](const auto& fd) {
          using FD = std::decay_t<decltype(fd)>;
          using T = typename FD::value_type;
          if constexpr (FD::is_flatten) {
            return Codec<T>::write_flat(o, r.*(fd.member));
          }
          if (!fd.present(r)) {
            if (!fd.absent_as_null) return true;
            return o.key(fd.key) && write_null(o.sink);
          }
          if (!o.key(fd.key)) return false;
          if constexpr (is_optional<T>::value) {
            return Codec<typename T::value_type>::write(o.sink, *(r.*(fd.member)));
          } else {
            return Codec<T>::write(o.sink, r.*(fd.member));
          }
        }(f) && ...);
      },
      d.fields);
}

template <class R, class... F>
void put_record_fields(Object& obj, const RecordDescription<R, F...>& d, const R& r) {
  std::apply(
      [&](const auto&... f) {
        (([&](const auto& fd) {
           using FD = std::decay_t<decltype(fd)>;
           using T = typename FD::value_type;
           if constexpr (FD::is_flatten) {
             Codec<T>::put_flat(obj, r.*(fd.member));
             return;
           }
           if (!fd.present(r)) {
             if (fd.absent_as_null) obj.put(std::string(fd.key), Value());
             return;
           }
           obj.put(std::string(fd.key), Codec<T>::to_value(r.*(fd.member)));
         }(f)),
         ...);
      },
      d.fields);
}

template <size_t I, class R, class... F>
ReadStatus read_field(const RecordDescription<R, F...>& d, const Content& c, ReadContext& ctx, R& out) {
  const auto& fd = std::get<I>(d.fields);
  using FD = std::decay_t<decltype(fd)>;
  if constexpr (FD::is_flatten) {
    return Ok{};  // never matched by a key
  } else {
    return Codec<typename FD::value_type>::read(c, ctx, out.*(fd.member));
  }
}

template <class R, class... F, size_t... I>
ReadStatus read_field_at(const RecordDescription<R, F...>& d, size_t index, const Content& c, ReadContext& ctx,
                         R& out, std::index_sequence<I...>) {
  ReadStatus result = Ok{};
  (void)((I == index ? (result = read_field<I>(d, c, ctx, out), true) : false) || ...);
  return result;
}

// Settles the members that were not given: a required one refuses the record,
// a defaulted one takes its default, an optional one stays absent. `seen` says
// which were given; returns the first required member missing, or size.
template <class R, class... F>
size_t settle_missing(const RecordDescription<R, F...>& d, const bool* seen, size_t from, bool array_form, R& out) {
  size_t missing = d.size;
  size_t i = 0;
  std::apply(
      [&](const auto&... f) {
        (([&](const auto& fd) {
           const size_t idx = i++;
           if constexpr (std::decay_t<decltype(fd)>::is_flatten) return;
           if (missing != d.size || seen[idx] || idx < from) return;
           const bool may_be_missing =
               array_form ? fd.left_off : fd.presence != Presence::required;
           if (!may_be_missing) {
             missing = idx;
             return;
           }
           if (fd.presence == Presence::defaulted && fd.make_default) out.*(fd.member) = fd.make_default();
         }(f)),
         ...);
      },
      d.fields);
  return missing;
}

template <class R, class... F>
std::string_view key_at(const RecordDescription<R, F...>& d, size_t index) {
  std::string_view k;
  size_t i = 0;
  std::apply([&](const auto&... f) { (void)((i++ == index ? (k = f.key, true) : false) || ...); }, d.fields);
  return k;
}

// The members of an object as a reader sees them: all of them, or those a
// parent set aside for a flattened member; a union's tag left out.
struct MemberView {
  std::span<const ContentMember> all;
  const std::vector<const ContentMember*>* picked = nullptr;
  std::string_view skip;
  bool incomplete = false;  // the object was cut short by a syntax error

  template <class Fn>
  ReadStatus each(Fn&& fn) const {
    if (picked) {
      for (const ContentMember* m : *picked) {
        if (!skip.empty() && m->key == skip) continue;
        QMD_TRY(fn(*m));
      }
    } else {
      for (const ContentMember& m : all) {
        if (!skip.empty() && m.key == skip) continue;
        QMD_TRY(fn(m));
      }
    }
    return Ok{};
  }
};

inline Err<ReadError> place_at(const ReadContext& ctx, ReadError e, size_t offset) {
  if (ctx.mode == ReadMode::text && !e.has_position()) e.position = position_of_offset(ctx.text, offset);
  return Err<ReadError>{std::move(e)};
}

// Reads the record from object members; `end` is the object's end offset.
template <class R, class... F>
ReadStatus read_record_members(const RecordDescription<R, F...>& d, const MemberView& view, size_t end,
                               ReadContext& ctx, R& out) {
  using Desc = RecordDescription<R, F...>;
  std::array<bool, sizeof...(F) + 1> seen{};
  std::vector<const ContentMember*> rest;
  QMD_TRY(view.each([&](const ContentMember& m) -> ReadStatus {
    const size_t idx = d.match(m.key);
    if (idx == d.size) {
      if (m.value.incomplete) return interrupted(ctx);
      if constexpr (Desc::has_flatten) rest.push_back(&m);
      return Ok{};
    }
    if (seen[idx]) return fail_at(ctx, messages::duplicate_field(m.key), m.key_end);
    seen[idx] = true;
    auto r = read_field_at(d, idx, m.value, ctx, out, std::index_sequence_for<F...>{});
    if (!r) return Err<ReadError>{place_after_member(ctx, std::move(r).error(), m.value.end, '}')};
    return Ok{};
  }));
  if (view.incomplete) return interrupted(ctx);
  const size_t missing = settle_missing(d, seen.data(), 0, false, out);
  if (missing != d.size) return fail_at(ctx, messages::missing_field(key_at(d, missing)), end);
  if constexpr (Desc::has_flatten) {
    ReadStatus result = Ok{};
    std::apply(
        [&](const auto&... f) {
          (([&](const auto& fd) {
             using FD = std::decay_t<decltype(fd)>;
             if constexpr (FD::is_flatten) {
               BufferedScope buffered(ctx);
               result = Codec<typename FD::value_type>::read_flat(MemberView{{}, &rest, {}, false}, end, ctx,
                                                                  out.*(fd.member));
             }
           }(f)),
           ...);
        },
        d.fields);
    if (!result) return place_at(ctx, std::move(result).error(), end);
  }
  return Ok{};
}

// Reads the record from array elements, element i being member i.
template <class R, class... F>
ReadStatus read_record_elements(const RecordDescription<R, F...>& d, std::span<const Content> elements, size_t end,
                                ReadContext& ctx, R& out, bool incomplete = false) {
  if constexpr (RecordDescription<R, F...>::has_flatten) {
    return fail(messages::invalid_type(Unexpected::of(Unexpected::Kind::sequence), d.expecting()));
  }
  const size_t n = std::min(elements.size(), d.size);
  for (size_t i = 0; i < n; ++i) {
    auto r = read_field_at(d, i, elements[i], ctx, out, std::index_sequence_for<F...>{});
    if (!r) return Err<ReadError>{place_after_member(ctx, std::move(r).error(), elements[i].end, ']')};
  }
  if (incomplete && elements.size() <= d.size) return interrupted(ctx);
  if (elements.size() < d.size) {
    std::array<bool, sizeof...(F) + 1> seen{};
    const size_t missing = settle_missing(d, seen.data(), n, true, out);
    if (missing != d.size) return fail_at(ctx, messages::invalid_length(missing, d.length_expecting()), end);
    return Ok{};
  }
  if (elements.size() > d.size) {
    switch (ctx.mode) {
      case ReadMode::text:
        return fail_at(ctx, std::string(messages::trailing_characters), elements[d.size].begin + 1);
      case ReadMode::value:
        return fail(messages::invalid_length(elements.size(), "fewer elements in array"));
      case ReadMode::buffered:
        return fail(messages::invalid_length(elements.size(), messages::elements_in_sequence(d.size)));
    }
  }
  return Ok{};
}

template <class R, class... F>
ReadStatus read_record(const RecordDescription<R, F...>& d, const Content& c, ReadContext& ctx, R& out) {
  ++ctx.steps;
  if (c.incomplete && !is_container(c)) return interrupted(ctx);
  if (c.kind != Content::Kind::object && c.kind != Content::Kind::array) return type_error(ctx, c, d.expecting());
  DepthGuard guard(ctx);
  if (guard.exceeded()) return fail_at(ctx, std::string(messages::recursion_limit), c.begin + 1);
  if (c.kind == Content::Kind::object) {
    return read_record_members(d, MemberView{c.members, nullptr, {}, c.incomplete}, c.end, ctx, out);
  }
  if constexpr (RecordDescription<R, F...>::has_flatten) return type_error(ctx, c, d.expecting());
  return read_record_elements(d, c.elements, c.end, ctx, out, c.incomplete);
}

}  // namespace detail

// ---------------------------------------------------------------------------
// String enums.

template <class E>
struct EnumName {
  E value;
  std::string_view name;
};

template <class E, size_t N>
struct EnumDescription {
  std::string_view name;
  std::array<EnumName<E>, N> names;

  std::string_view name_of(E v) const {
    for (const auto& n : names) {
      if (n.value == v) return n.name;
    }
    return {};
  }
  const E* find(std::string_view s) const {
    for (const auto& n : names) {
      if (n.name == s) return &n.value;
    }
    return nullptr;
  }
  std::string unknown(std::string_view s) const {
    std::array<std::string_view, N> list{};
    for (size_t i = 0; i < N; ++i) list[i] = names[i].name;
    return messages::unknown_variant(s, list.data(), N);
  }
};

template <class E, size_t N>
constexpr EnumDescription<E, N> string_enum(std::string_view name, const EnumName<E> (&names)[N]) {
  static_assert(std::is_enum_v<E>, "string_enum describes an enum type");
  EnumDescription<E, N> d{name, {}};
  for (size_t i = 0; i < N; ++i) d.names[i] = names[i];
  return d;
}

// ---------------------------------------------------------------------------
// Unions.

template <class T>
struct Alternative {
  using type = T;
  std::string_view name;  // the tag value or key; unused when untagged
  bool is_fallback = false;
  bool is_unit = false;
};

template <class T>
constexpr Alternative<T> variant(std::string_view name = {}) {
  return Alternative<T>{name, false};
}
// The alternative an unknown tag reads as; the object's other keys are ignored.
// It is written under `name`.
template <class T>
constexpr Alternative<T> fallback(std::string_view name = {}) {
  return Alternative<T>{name, true, false};
}
// An alternative of a single-key union that carries nothing: written as its
// name alone, read from the name or from {"name": null}.
template <class T>
constexpr Alternative<T> unit_variant(std::string_view name) {
  static_assert(std::is_empty_v<T>, "a unit alternative holds no data");
  return Alternative<T>{name, false, true};
}

namespace detail {
template <class... Ts>
std::variant<Ts...>& as_std_variant(std::variant<Ts...>& v) {
  return v;
}
template <class... Ts>
const std::variant<Ts...>& as_std_variant(const std::variant<Ts...>& v) {
  return v;
}
template <class U>
using std_variant_of = std::remove_cvref_t<decltype(as_std_variant(std::declval<U&>()))>;
}  // namespace detail

enum class UnionStyle : uint8_t { internally_tagged, untagged, single_key };

template <class U, class... A>
struct UnionDescription {
  UnionStyle style;
  std::string_view name;
  std::string_view tag;  // internally tagged: "type" or "kind"
  std::tuple<A...> alternatives;

  std::string expecting() const {
    switch (style) {
      case UnionStyle::internally_tagged: return "internally tagged enum " + std::string(name);
      case UnionStyle::untagged: return "untagged enum " + std::string(name);
      case UnionStyle::single_key: break;
    }
    return "string or map";
  }
};

template <class U, class... A>
constexpr UnionDescription<U, A...> tagged_union(std::string_view name, std::string_view tag, A... alternatives) {
  static_assert(std::is_same_v<detail::std_variant_of<U>, std::variant<typename A::type...>>,
                "list the alternatives in the order of the variant's types");
  static_assert((detail::is_described_record<typename A::type>() && ...),
                "every alternative of a tagged union must be a described record");
  return UnionDescription<U, A...>{UnionStyle::internally_tagged, name, tag, std::tuple<A...>(alternatives...)};
}

template <class U, class... A>
constexpr UnionDescription<U, A...> untagged(std::string_view name, A... alternatives) {
  static_assert(std::is_same_v<detail::std_variant_of<U>, std::variant<typename A::type...>>,
                "list the alternatives in the order of the variant's types");
  return UnionDescription<U, A...>{UnionStyle::untagged, name, {}, std::tuple<A...>(alternatives...)};
}

// A union written as an object with one key, the alternative's name, holding
// the alternative's value; unit alternatives are written as their name alone.
template <class U, class... A>
constexpr UnionDescription<U, A...> single_key_union(std::string_view name, A... alternatives) {
  static_assert(std::is_same_v<detail::std_variant_of<U>, std::variant<typename A::type...>>,
                "list the alternatives in the order of the variant's types");
  return UnionDescription<U, A...>{UnionStyle::single_key, name, {}, std::tuple<A...>(alternatives...)};
}

namespace detail {

// Reads the tag's value: a string naming an alternative, or a whole number
// taken as the alternative's index. Returns the alternative's index, or the
// count for an unknown name that a fallback takes.
template <class U, class... A>
Result<size_t, ReadError> read_tag(const UnionDescription<U, A...>& d, const Content& tag, ReadContext& ctx) {
  constexpr size_t n = sizeof...(A);
  std::array<std::string_view, n> names{};
  std::array<bool, n> fallback{};
  size_t i = 0;
  std::apply([&](const auto&... a) { ((names[i] = a.name, fallback[i] = a.is_fallback, ++i), ...); }, d.alternatives);
  if (tag.kind == Content::Kind::string) {
    for (size_t k = 0; k < n; ++k) {
      if (!fallback[k] && names[k] == tag.text) return k;
    }
    for (size_t k = 0; k < n; ++k) {
      if (fallback[k]) return k;
    }
    std::array<std::string_view, n> listed{};
    size_t count = 0;
    for (size_t k = 0; k < n; ++k) {
      if (!fallback[k]) listed[count++] = names[k];
    }
    return fail(messages::unknown_variant(tag.text, listed.data(), count));
  }
  if (tag.kind == Content::Kind::unsigned_integer) {
    if (tag.u64 < n) return static_cast<size_t>(tag.u64);
    return fail(messages::invalid_value(tag.unexpected(), "variant index 0 <= i < " + std::to_string(n)));
  }
  (void)ctx;
  return fail(messages::invalid_type(tag.unexpected(), "variant identifier"));
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Codec of every described type.

template <class T>
struct Codec<T, std::enable_if_t<Described<T>>> {
  using D = std::remove_cvref_t<decltype(describe_json(type_tag<T>{}))>;

  static std::string expecting() {
    const auto& d = description_of<T>();
    if constexpr (is_record_description<D>::value || is_union_description<D>::value) {
      return d.expecting();
    } else {
      return "string or map";
    }
  }

  template <class Sink>
  static bool write(Sink& s, const T& v) {
    const auto& d = description_of<T>();
    if constexpr (is_record_description<D>::value) {
      if (!s.put('{')) return false;
      OpenObject<Sink> o{s};
      if (!detail::write_record_fields(o, d, v)) return false;
      return s.put('}');
    } else if constexpr (is_enum_description<D>::value) {
      return write_string(s, d.name_of(v));
    } else {
      return write_union(s, d, v);
    }
  }

  static Value to_value(const T& v) {
    const auto& d = description_of<T>();
    if constexpr (is_record_description<D>::value) {
      Object o;
      detail::put_record_fields(o, d, v);
      return Value(std::move(o));
    } else if constexpr (is_enum_description<D>::value) {
      return Value(d.name_of(v));
    } else {
      return union_to_value(d, v);
    }
  }

  static ReadStatus read(const Content& c, ReadContext& ctx, T& out) {
    const auto& d = description_of<T>();
    if constexpr (is_record_description<D>::value) {
      return detail::read_record(d, c, ctx, out);
    } else if constexpr (is_enum_description<D>::value) {
      if (c.incomplete) return detail::interrupted(ctx);
      return read_enum(d, c, ctx, out);
    } else {
      // A union takes its whole value before it looks at it.
      if (c.incomplete) return detail::interrupted(ctx);
      if (d.style != UnionStyle::internally_tagged) {
        // No level of its own: the alternative's reader counts the object.
        detail::BufferedScope buffered(ctx);
        return read_union(d, c, ctx, out);
      }
      detail::DepthGuard guard(ctx);
      if (guard.exceeded()) return detail::fail_at(ctx, std::string(messages::recursion_limit), c.begin + 1);
      detail::BufferedScope buffered(ctx);
      return read_union(d, c, ctx, out);
    }
  }

  // A flattened member: its members written into, and read from, the parent's object.
  template <class Sink>
  static bool write_flat(OpenObject<Sink>& o, const T& v) {
    const auto& d = description_of<T>();
    if constexpr (is_record_description<D>::value) {
      return detail::write_record_fields(o, d, v);
    } else {
      static_assert(is_union_description<D>::value, "only a record or a tagged union can be flattened");
      const size_t index = detail::as_std_variant(v).index();
      return [&]<size_t... I>(std::index_sequence<I...>) {
        bool ok = false;
        (void)((I == index ? (ok = write_flat_alternative<I>(o, d, v), true) : false) || ...);
        return ok;
      }(std::make_index_sequence<std::variant_size_v<detail::std_variant_of<T>>>{});
    }
  }

  static void put_flat(Object& obj, const T& v) {
    const auto& d = description_of<T>();
    if constexpr (is_record_description<D>::value) {
      detail::put_record_fields(obj, d, v);
    } else {
      static_assert(is_union_description<D>::value, "only a record or a tagged union can be flattened");
      Value whole = to_value(v);
      for (auto& m : whole.as_object()) obj.put(std::move(m.key), std::move(m.value));
    }
  }

  static ReadStatus read_flat(const detail::MemberView& view, size_t end, ReadContext& ctx, T& out) {
    const auto& d = description_of<T>();
    if constexpr (is_record_description<D>::value) {
      return detail::read_record_members(d, view, end, ctx, out);
    } else {
      static_assert(is_union_description<D>::value, "only a record or a tagged union can be flattened");
      if (d.style != UnionStyle::internally_tagged) return detail::fail(messages::no_untagged_variant(d.name));
      return read_tagged_members(d, view, end, ctx, out);
    }
  }

 private:
  template <size_t I, class Sink, class... A>
  static bool write_flat_alternative(OpenObject<Sink>& o, const UnionDescription<T, A...>& d, const T& v) {
    using Alt = std::variant_alternative_t<I, detail::std_variant_of<T>>;
    if constexpr (detail::is_described_record<Alt>()) {
      const Alt& alt = std::get<I>(detail::as_std_variant(v));
      return o.key(d.tag) && write_string(o.sink, alternative_name(d, I)) &&
             detail::write_record_fields(o, description_of<Alt>(), alt);
    } else {
      return false;
    }
  }

  template <class E, size_t N>
  static ReadStatus read_enum(const EnumDescription<E, N>& d, const Content& c, ReadContext& ctx, T& out) {
    if (c.kind == Content::Kind::string) {
      const E* e = d.find(c.text);
      if (!e) return detail::fail_at(ctx, d.unknown(c.text), c.end);
      out = *e;
      return Ok{};
    }
    if (c.kind == Content::Kind::object) {
      if (c.members.size() != 1) return detail::fail_at(ctx, messages::invalid_value(c.unexpected(), "map with a single key"), c.end);
      const ContentMember& m = c.members[0];
      const E* e = d.find(m.key);
      if (!e) return detail::fail_at(ctx, d.unknown(m.key), m.key_end);
      if (!m.value.is_null()) return detail::type_error(ctx, m.value, "unit");
      out = *e;
      return Ok{};
    }
    return detail::type_error(ctx, c, "string or map");
  }

  template <class... A>
  static std::string_view alternative_name(const UnionDescription<T, A...>& d, size_t index) {
    std::string_view name;
    size_t k = 0;
    std::apply([&](const auto&... a) { (void)((k++ == index ? (name = a.name, true) : false) || ...); }, d.alternatives);
    return name;
  }

  template <class... A>
  static bool alternative_is_unit(const UnionDescription<T, A...>& d, size_t index) {
    bool unit = false;
    size_t k = 0;
    std::apply([&](const auto&... a) { (void)((k++ == index ? (unit = a.is_unit, true) : false) || ...); }, d.alternatives);
    return unit;
  }

  template <size_t I, class Sink, class... A>
  static bool write_alternative(Sink& s, const UnionDescription<T, A...>& d, const T& v) {
    using Alt = std::variant_alternative_t<I, detail::std_variant_of<T>>;
    const Alt& alt = std::get<I>(detail::as_std_variant(v));
    const std::string_view name = alternative_name(d, I);
    switch (d.style) {
      case UnionStyle::untagged:
        if constexpr (HasCodec<Alt>) return Codec<Alt>::write(s, alt);
        break;
      case UnionStyle::single_key: {
        if (alternative_is_unit(d, I)) return write_string(s, name);
        if constexpr (HasCodec<Alt>) {
          if (!s.put('{')) return false;
          OpenObject<Sink> o{s};
          if (!o.key(name) || !Codec<Alt>::write(s, alt)) return false;
          return s.put('}');
        }
        break;
      }
      case UnionStyle::internally_tagged:
        if constexpr (detail::is_described_record<Alt>()) {
          if (!s.put('{')) return false;
          OpenObject<Sink> o{s};
          if (!o.key(d.tag) || !write_string(s, name)) return false;
          if (!detail::write_record_fields(o, description_of<Alt>(), alt)) return false;
          return s.put('}');
        }
        break;
    }
    return false;
  }

  template <size_t I, class... A>
  static Value alternative_value(const UnionDescription<T, A...>& d, const T& v) {
    using Alt = std::variant_alternative_t<I, detail::std_variant_of<T>>;
    const Alt& alt = std::get<I>(detail::as_std_variant(v));
    const std::string_view name = alternative_name(d, I);
    switch (d.style) {
      case UnionStyle::untagged:
        if constexpr (HasCodec<Alt>) return Codec<Alt>::to_value(alt);
        break;
      case UnionStyle::single_key: {
        if (alternative_is_unit(d, I)) return Value(name);
        if constexpr (HasCodec<Alt>) {
          Object o;
          o.put(std::string(name), Codec<Alt>::to_value(alt));
          return Value(std::move(o));
        }
        break;
      }
      case UnionStyle::internally_tagged:
        if constexpr (detail::is_described_record<Alt>()) {
          Object o;
          detail::put_record_fields(o, description_of<Alt>(), alt);
          o.put(std::string(d.tag), Value(name));
          return Value(std::move(o));
        }
        break;
    }
    return Value();
  }

  template <class Sink, class... A>
  static bool write_union(Sink& s, const UnionDescription<T, A...>& d, const T& v) {
    const size_t index = detail::as_std_variant(v).index();
    return [&]<size_t... I>(std::index_sequence<I...>) {
      bool ok = false;
      (void)((I == index ? (ok = write_alternative<I>(s, d, v), true) : false) || ...);
      return ok;
    }(std::index_sequence_for<A...>{});
  }

  template <class... A>
  static Value union_to_value(const UnionDescription<T, A...>& d, const T& v) {
    const size_t index = detail::as_std_variant(v).index();
    return [&]<size_t... I>(std::index_sequence<I...>) {
      Value out;
      (void)((I == index ? (out = alternative_value<I>(d, v), true) : false) || ...);
      return out;
    }(std::index_sequence_for<A...>{});
  }

  template <size_t I>
  static ReadStatus read_single_key_alternative(const Content& value, bool has_value, ReadContext& ctx, T& out) {
    using Alt = std::variant_alternative_t<I, detail::std_variant_of<T>>;
    Alt alt{};
    if (!has_value) {
      return detail::fail(messages::invalid_type(Unexpected::of(Unexpected::Kind::unit_variant), "newtype variant"));
    }
    if constexpr (HasCodec<Alt>) {
      QMD_TRY(Codec<Alt>::read(value, ctx, alt));
    }
    detail::as_std_variant(out).template emplace<I>(std::move(alt));
    return Ok{};
  }

  // A name alone (a unit alternative) or an object with one key, the
  // alternative's name, whose value the alternative reads.
  template <class... A>
  static ReadStatus read_single_key(const UnionDescription<T, A...>& d, const Content& c, ReadContext& ctx, T& out) {
    constexpr size_t n = sizeof...(A);
    std::string_view name;
    const Content* value = nullptr;
    if (c.kind == Content::Kind::string) {
      name = c.text;
    } else if (c.kind == Content::Kind::object) {
      if (c.members.size() != 1) return detail::fail(messages::invalid_value(c.unexpected(), "map with a single key"));
      name = c.members[0].key;
      value = &c.members[0].value;
    } else {
      return detail::fail(messages::invalid_type(c.unexpected(), "string or map"));
    }
    std::array<std::string_view, n> names{};
    for (size_t k = 0; k < n; ++k) names[k] = alternative_name(d, k);
    size_t index = n;
    for (size_t k = 0; k < n && index == n; ++k) {
      if (names[k] == name) index = k;
    }
    if (index == n) return detail::fail(messages::unknown_variant(name, names.data(), n));
    if (alternative_is_unit(d, index)) {
      if (value && !value->is_null()) return detail::fail(messages::invalid_type(value->unexpected(), "unit"));
      return [&]<size_t... I>(std::index_sequence<I...>) {
        (void)((I == index ? (detail::as_std_variant(out).template emplace<I>(), true) : false) || ...);
        return ReadStatus(Ok{});
      }(std::index_sequence_for<A...>{});
    }
    static const Content kNull{};
    return [&]<size_t... I>(std::index_sequence<I...>) {
      ReadStatus r = Ok{};
      (void)((I == index ? (r = read_single_key_alternative<I>(value ? *value : kNull, value != nullptr, ctx, out), true)
                   : false) ||
       ...);
      return r;
    }(std::index_sequence_for<A...>{});
  }

  template <size_t I, class... A>
  static ReadStatus read_alternative_members(const detail::MemberView& members, size_t end, ReadContext& ctx,
                                             T& out) {
    using Alt = std::variant_alternative_t<I, detail::std_variant_of<T>>;
    const auto& ad = description_of<Alt>();
    Alt value{};
    QMD_TRY(detail::read_record_members(ad, members, end, ctx, value));
    detail::as_std_variant(out).template emplace<I>(std::move(value));
    return Ok{};
  }

  template <size_t I, class... A>
  static ReadStatus read_alternative_elements(std::span<const Content> elements, size_t end, ReadContext& ctx,
                                              T& out) {
    using Alt = std::variant_alternative_t<I, detail::std_variant_of<T>>;
    const auto& ad = description_of<Alt>();
    Alt value{};
    QMD_TRY(detail::read_record_elements(ad, elements, end, ctx, value));
    detail::as_std_variant(out).template emplace<I>(std::move(value));
    return Ok{};
  }

  template <class... A>
  static bool alternative_is_fallback(const UnionDescription<T, A...>& d, size_t index) {
    bool fb = false;
    size_t k = 0;
    std::apply([&](const auto&... a) { (void)((k++ == index ? (fb = a.is_fallback, true) : false) || ...); },
               d.alternatives);
    return fb;
  }

  // The object form: the tag may stand anywhere; the variant reads the other members.
  template <class... A>
  static ReadStatus read_tagged_members(const UnionDescription<T, A...>& d, const detail::MemberView& view,
                                        size_t end, ReadContext& ctx, T& out) {
    const Content* tag = nullptr;
    QMD_TRY(view.each([&](const ContentMember& m) -> ReadStatus {
      if (m.key != d.tag) return Ok{};
      if (tag) return detail::fail(messages::duplicate_field(d.tag));
      tag = &m.value;
      return Ok{};
    }));
    if (!tag) return detail::fail(messages::missing_field(d.tag));
    QMD_TRY_ASSIGN(size_t index, detail::read_tag(d, *tag, ctx));
    if (alternative_is_fallback(d, index)) {
      return [&]<size_t... I>(std::index_sequence<I...>) {
        (void)((I == index ? (detail::as_std_variant(out).template emplace<I>(), true) : false) || ...);
        return ReadStatus(Ok{});
      }(std::index_sequence_for<A...>{});
    }
    detail::MemberView rest = view;
    rest.skip = d.tag;
    return [&]<size_t... I>(std::index_sequence<I...>) {
      ReadStatus result = Ok{};
      (void)((I == index ? (result = read_alternative_members<I, A...>(rest, end, ctx, out), true) : false) || ...);
      return result;
    }(std::index_sequence_for<A...>{});
  }

  // The array form: the tag first, then the variant's array form.
  template <class... A>
  static ReadStatus read_tagged_elements(const UnionDescription<T, A...>& d, const Content& c, ReadContext& ctx,
                                         T& out) {
    if (c.elements.empty()) return detail::fail(messages::missing_field(d.tag));
    QMD_TRY_ASSIGN(size_t index, detail::read_tag(d, c.elements[0], ctx));
    std::span<const Content> rest = std::span<const Content>(c.elements).subspan(1);
    if (alternative_is_fallback(d, index) && !rest.empty()) {
      return detail::fail(messages::invalid_length(rest.size(), messages::elements_in_sequence(0)));
    }
    return [&]<size_t... I>(std::index_sequence<I...>) {
      ReadStatus result = Ok{};
      (void)((I == index ? (result = read_alternative_elements<I, A...>(rest, c.end, ctx, out), true) : false) || ...);
      return result;
    }(std::index_sequence_for<A...>{});
  }

  template <size_t I, class... A>
  static bool try_untagged(const Content& c, ReadContext& ctx, T& out) {
    using Alt = std::variant_alternative_t<I, detail::std_variant_of<T>>;
    Alt value{};
    if (ctx.steps > ctx.step_limit) return false;
    ++ctx.steps;
    if constexpr (!HasCodec<Alt>) return false;
    else if (!Codec<Alt>::read(c, ctx, value)) return false;
    detail::as_std_variant(out).template emplace<I>(std::move(value));
    return true;
  }

  template <class... A>
  static ReadStatus read_union(const UnionDescription<T, A...>& d, const Content& c, ReadContext& ctx, T& out) {
    if (d.style == UnionStyle::untagged) {
      const bool ok = [&]<size_t... I>(std::index_sequence<I...>) {
        return (try_untagged<I, A...>(c, ctx, out) || ...);
      }(std::index_sequence_for<A...>{});
      if (ok) return Ok{};
      return detail::fail(messages::no_untagged_variant(d.name));
    }
    if (d.style == UnionStyle::single_key) return read_single_key(d, c, ctx, out);
    if constexpr ((detail::is_described_record<typename A::type>() && ...)) {
      return read_tagged(d, c, ctx, out);
    } else {
      return Ok{};  // tagged_union() admits records only
    }
  }

  template <class... A>
  static ReadStatus read_tagged(const UnionDescription<T, A...>& d, const Content& c, ReadContext& ctx, T& out) {
    if (c.kind == Content::Kind::object) return read_tagged_members(d, detail::MemberView{c.members, nullptr, {}, false}, c.end, ctx, out);
    if (c.kind == Content::Kind::array) return read_tagged_elements(d, c, ctx, out);
    return detail::fail(messages::invalid_type(c.unexpected(), d.expecting()));
  }
};

// ---------------------------------------------------------------------------
// Entry points.

// The compact text form.
template <class T>
void write_json_text(const T& v, std::string& out, ExponentSign exponent = ExponentSign::negative_only) {
  TextSink sink{out, exponent};
  Codec<T>::write(sink, v);
}

template <class T>
std::string to_json_text(const T& v, ExponentSign exponent = ExponentSign::negative_only) {
  std::string out;
  write_json_text(v, out, exponent);
  return out;
}

// The value form.
template <class T>
Value to_json_value(const T& v) {
  return Codec<T>::to_value(v);
}

// The canonical value: the value form, numbers as doubles.
template <class T>
Result<CanonicalValue, CanonicalError> to_canonical_value(const T& v) {
  return canonical_from_json(Codec<T>::to_value(v));
}

// Exact size in bytes of the compact text form.
template <class T>
uint64_t json_size(const T& v, ExponentSign exponent = ExponentSign::negative_only) {
  SizeCounter c{0, exponent};
  Codec<T>::write(c, v);
  return c.count;
}

// Counts the compact text form against the budget; false at the first byte
// past its limit (the budget keeps the count of the failed write).
template <class T>
bool write_json_budgeted(const T& v, ByteBudget& budget) {
  return Codec<T>::write(budget, v);
}

// Reads T from a JSON text; failures carry their position where the text
// reader knows it. Only whitespace may follow the value.
template <class T>
Result<T, ReadError> read_json_text(std::string_view text) {
  const PartialContent parsed = parse_content_partial(text);
  ReadContext ctx = ReadContext::for_content(ReadMode::text, text, parsed.root);
  if (parsed.error) ctx.syntax_error = &*parsed.error;
  T out{};
  QMD_TRY(Codec<T>::read(parsed.root, ctx, out));
  if (parsed.error) return make_err(*parsed.error);
  QMD_TRY(check_trailing(text, parsed.consumed));
  return out;
}

// Reads T from a JSON value.
template <class T>
Result<T, ReadError> read_json_value(const Value& v) {
  // A value built by code may be deeper than any text the reader accepts.
  if (value_deeper_than(v, kMaxNestingDepth)) return detail::fail(std::string(messages::recursion_limit));
  const Content c = value_to_content(v);
  ReadContext ctx = ReadContext::for_content(ReadMode::value, {}, c);
  T out{};
  QMD_TRY(Codec<T>::read(c, ctx, out));
  return out;
}

// Reads T from a JSON value that the caller gives up: its strings are moved.
template <class T>
Result<T, ReadError> read_json_value(Value&& v) {
  if (value_deeper_than(v, kMaxNestingDepth)) return detail::fail(std::string(messages::recursion_limit));
  const Content c = value_to_content(std::move(v));
  ReadContext ctx = ReadContext::for_content(ReadMode::value, {}, c);
  T out{};
  QMD_TRY(Codec<T>::read(c, ctx, out));
  return out;
}

// Reads T from buffered content (the members a union has already taken apart).
template <class T>
Result<T, ReadError> read_json_content(const Content& c) {
  ReadContext ctx = ReadContext::for_content(ReadMode::buffered, {}, c);
  T out{};
  QMD_TRY(Codec<T>::read(c, ctx, out));
  return out;
}

}  // namespace qmd::json

// The entry points of a record family whose codecs are large (records nested in one another):
// declared extern where the family is declared, and instantiated once in one source file, so
// the translation units that read or write them do not each compile the whole family again.
// Used at global scope, with a fully qualified type. Write-only records take the writers alone.
#define QMD_JSON_WRITERS_(prefix, T)                                                               \
  prefix template void(::qmd::json::write_json_text<T>)(const T&, std::string&,                   \
                                                        ::qmd::json::ExponentSign);               \
  prefix template std::string(::qmd::json::to_json_text<T>)(const T&, ::qmd::json::ExponentSign); \
  prefix template ::qmd::json::Value(::qmd::json::to_json_value<T>)(const T&);                    \
  prefix template ::qmd::Result<::qmd::json::CanonicalValue, ::qmd::json::CanonicalError>(       \
      ::qmd::json::to_canonical_value<T>)(const T&);                                              \
  prefix template uint64_t(::qmd::json::json_size<T>)(const T&, ::qmd::json::ExponentSign);       \
  prefix template bool(::qmd::json::write_json_budgeted<T>)(const T&, ::qmd::json::ByteBudget&)

#define QMD_JSON_READERS_(prefix, T)                                                               \
  prefix template ::qmd::Result<T, ::qmd::json::ReadError>(::qmd::json::read_json_text<T>)(      \
      std::string_view);                                                                          \
  prefix template ::qmd::Result<T, ::qmd::json::ReadError>(::qmd::json::read_json_value<T>)(     \
      const ::qmd::json::Value&);                                                                 \
  prefix template ::qmd::Result<T, ::qmd::json::ReadError>(::qmd::json::read_json_value<T>)(     \
      ::qmd::json::Value&&);                                                                      \
  prefix template ::qmd::Result<T, ::qmd::json::ReadError>(::qmd::json::read_json_content<T>)(   \
      const ::qmd::json::Content&)

// Each family lists its records once, as QMD_<FAMILY>_JSON_RECORDS(X), and its header applies the
// list to a DECLARE macro; record_json.cpp applies it to the matching DEFINE macro.
#define QMD_DECLARE_JSON_WRITERS(T) QMD_JSON_WRITERS_(extern, T);
#define QMD_DEFINE_JSON_WRITERS(T) QMD_JSON_WRITERS_(, T);
#define QMD_DECLARE_JSON_ENTRY_POINTS(T) \
  QMD_JSON_WRITERS_(extern, T);          \
  QMD_JSON_READERS_(extern, T);
#define QMD_DEFINE_JSON_ENTRY_POINTS(T) \
  QMD_JSON_WRITERS_(, T);               \
  QMD_JSON_READERS_(, T);
