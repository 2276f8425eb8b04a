// Record descriptions: one declaration per record drives every JSON form of it.
//
// A description names the C++ members, their JSON keys and how each may be
// missing; from it come the compact text writer (members in declaration
// order), the value writer (a Value, keys sorted), the exact-size counter and
// the byte-budget writer (the same walk over another sink), and the reader
// (object by key or array by position, with the reader's exact refusals).
// A description is lowered once, at first use, to a table of its members that
// one walker compiled in the json library reads and writes (json/record_engine.hpp).
//
// Describe a record with a function `describe_json` in the type's namespace, found by
// argument-dependent lookup. Descriptions live in headers of their own (`<family>_json.hpp`)
// beside the plain structs, so code that only reads or builds records never parses them:
//
//   struct UnderlineValue {
//     std::string style;                  // required: always written, must be read
//     std::optional<ColorValue> color;    // optional: left out when absent, null reads as absent
//   };
//   template <std::same_as<json::type_tag<UnderlineValue>> Tag>
//   constexpr auto describe_json(Tag) {
//     using U = json::described_t<Tag>;
//     return json::record<U>("UnderlineValue",
//         json::field(&U::style, "style"),
//         json::field(&U::color, "color"));
//   }
//
// A description is a constant (json::kDescription<T>), so `describe_json` is constexpr and may
// call only what a constant may: the lowering then copies each member's entry from a table built
// while compiling instead of compiling the code that builds it.
// The template form keeps a description uncompiled until a codec asks for it: a header of a
// hundred descriptions then costs the units that include it little more than its parse (the plain
// `inline constexpr auto describe_json(json::type_tag<T>)` form works alike, compiled in every
// includer).
// That holds only while the body names its type through the tag (json::described_t<Tag>): a body
// that names the type itself is compiled where it is parsed.
//
// Field modifiers (chain them after json::field):
//   .defaulted()              a missing key keeps the member's initial value (or
//   .defaulted(make)          make()); it may also be left off the end of the array form
//   .may_be_left_off()        an optional member that may be left off the array form's end
//   .null_when_absent()       write null for an absent optional instead of leaving it out
//   .left_out_when_empty()    a list member that writers leave out while it is empty (pair it
//                             with .defaulted() so a missing key reads as the empty list)
//   .left_out_when_false()    a bool member that writers put only while it is true (pair it
//                             with .defaulted() so a missing key reads as false)
// Record modifiers (chain them after json::record): .refusing_unknown_keys(), .counted_in_words(),
// and .keys_matched_by(match), for a record that reads under another record's key table (its
// keys taken with description_of<Other>().key_at(i)).
// json::flatten(&R::member) puts a record's or tagged union's own keys in R's
// object (unknown keys of R are offered to it); R then has no array form. A flattened
// json::Boxed<T> member is empty while R's object carries nothing of T.
//
// A union over std::variant (or a struct deriving from one, to give it a name):
//
//   using RunContent = std::variant<TextItem, TabItem, UnsupportedItem>;
//   inline constexpr auto describe_json(json::type_tag<RunContent>) {
//     return json::tagged_union<RunContent>("RunContent", "type",   // tag key "type" or "kind"
//         json::variant<TextItem>("text"),       // each alternative is a described record,
//         json::variant<TabItem>("tab"),         // listed in the variant's order
//         json::fallback<UnsupportedItem>("unsupported"));  // optional: an unknown tag reads as this
//   // json::variant<PageBreakExtent>("pageBreak").taking_any_body(): the body beside the tag is
//   // taken unread, whatever members or elements it holds
//   // json::variant<json::Boxed<ImageItem>>("image"): a large alternative held out of line, so
//   // that it does not set the size of every value of the union
//   }
//   json::untagged<BlockContent>("BlockContent", json::variant<Paragraph>(), json::variant<Table>())
//       // tried in this order on the same buffered content; writes the variant's own form
//   json::single_key_union<LabelRun>("ChartLabelRun", json::variant<std::string>("text"),
//                                    json::variant<std::string>("field"), json::unit_variant<None>("none"))
//       // {"text": "..."}; a unit alternative is written as its bare name
//
// A string enum (written as its name; read from the name or from {"name": null}; opt-in modes,
// .expected_value_refused_when_direct(), .empty_map_taken_as_unit_when_buffered() and the
// stricter .empty_map_taken_as_unit_in_union_content(), change what a value of another shape
// gives on each path):
//
//   enum class BreakType { line, page, column };
//   inline constexpr auto describe_json(json::type_tag<BreakType>) {
//     return json::string_enum<BreakType>("BreakType",
//         {{BreakType::line, "line"}, {BreakType::page, "page"}, {BreakType::column, "column"}});
//   }
//
// Member types understood: bool, double, the fixed-width integers, json::Usize, std::string,
// json::Value, json::Shared<T>, std::optional<T>, json::Boxed<T> (an optional held out of line),
// std::vector<T>, std::map<std::string, T> and any described record, union or enum. Then:
//   json::to_json_text(r), json::to_json_value(r), json::to_canonical_value(r) (canonical_record.hpp),
//   json::json_size(r), json::write_json_budgeted(r, budget),
//   json::read_json_text<R>(text), json::read_model_json_text<R>(text), json::read_json_value<R>(value),
//   json::read_json_content<R>(content); json::description_of<R>().match(key)
//   gives a key's position in declaration order (the member count for others).
//   json::read_json_text_in_one_pass<R>(text) reads and refuses as read_json_text does, without
//   a parsed tree of the whole text.
// Another member type gets a JSON form by specialising json::Codec<T> with
// expecting(), write(sink, v), to_value(v) and read(content, ctx, out).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cmath>
#include <cstdlib>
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
#include "json/boxed.hpp"
#include "json/content.hpp"
#include "json/json_error.hpp"
#include "json/text_writer.hpp"
#include "json/value.hpp"
#include "json/value_writer.hpp"
#include "json/record_engine.hpp"
#include "json/shared.hpp"
#include "json/usize.hpp"

namespace qmd::json {

// The lookup key of `describe_json`.
template <class T>
struct type_tag {
  using type = T;
};

// The type a description's tag names. A description spells its type through its tag
// (`using P = json::described_t<Tag>;`) so that its body depends on the tag: a body written with
// the type itself is compiled where it is parsed, in every unit that includes it, its records,
// field lists and spliced runs instantiated there although no codec of that unit asks for them.
template <class Tag>
using described_t = typename Tag::type;

// ---------------------------------------------------------------------------
// Codecs: how one C++ type is written and read.

template <class T, class = void>
struct Codec;

template <class T>
concept HasCodec = requires { Codec<T>::expecting(); };

// The table of any member type (defined below, with the lowering).
template <class T>
const TypeCodec& codec_of();

// Some member types are written only (their records are never read back); a list or map of one
// has no reader either.
template <class T>
concept Readable = requires(const Content& c, ReadContext& ctx, T& v) { Codec<T>::read(c, ctx, v); };
// Whether T reads from node N: const Content, or a Value taken apart as it is read. A codec that
// reads content alone reads a value converted to content (json/record_engine.hpp).
template <class T, class N>
concept ReadableFrom = requires(N& c, ReadContext& ctx, T& v) { Codec<T>::read(c, ctx, v); };

namespace detail {
// Whether the byte `skip_ws` gave starts a number.
constexpr bool starts_number(int next) { return next == '-' || (next >= '0' && next <= '9'); }
}  // namespace detail

template <>
struct Codec<bool> {
  static std::string_view expecting() { return messages::expecting_boolean; }
  template <class Sink>
  static bool write(Sink& s, const bool& v) { return write_bool(s, v); }
  static Value to_value(const bool& v) { return Value(v); }
  template <class N>
  static ReadStatus read(N& c, ReadContext& ctx, bool& out) {
    if (detail::cut_short(c)) return detail::interrupted(ctx);
    if (detail::kind_of(c) != Value::Kind::boolean) return detail::type_error(ctx, c, expecting());
    out = detail::bool_of(c);
    return Ok{};
  }
};

template <>
struct Codec<double> {
  static std::string_view expecting() { return "f64"; }
  template <class Sink>
  static bool write(Sink& s, const double& v) { return write_double(s, v, s.exponent); }
  static Value to_value(const double& v) { return Value(v); }
  template <class N>
  static ReadStatus read(N& c, ReadContext& ctx, double& out) {
    if (detail::cut_short(c)) return detail::interrupted(ctx);
    switch (detail::kind_of(c)) {
      case Value::Kind::floating: out = detail::f64_of(c); return Ok{};
      case Value::Kind::unsigned_integer: out = static_cast<double>(detail::u64_of(c)); return Ok{};
      case Value::Kind::signed_integer: out = static_cast<double>(detail::i64_of(c)); return Ok{};
      default: return detail::type_error(ctx, c, expecting());
    }
  }
  // A number is taken from the text without a parsed node; any other value is refused as read.
  static ReadStatus read_text(TextCursor& text, ReadContext& ctx, double& out) {
    TextNumber n;
    if (!detail::starts_number(text.skip_ws())) {
      return read_parsed_text(text, ctx, &out, [](const Content& c, ReadContext& x, void* o) {
        return read(c, x, *static_cast<double*>(o));
      });
    }
    if (std::optional<ReadError> syntax = text.number_value(n)) return Err<ReadError>{std::move(*syntax)};
    switch (n.kind) {
      case Value::Kind::unsigned_integer: out = static_cast<double>(n.u64); break;
      case Value::Kind::signed_integer: out = static_cast<double>(n.i64); break;
      default: out = n.f64; break;
    }
    return Ok{};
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
  template <class N>
  static ReadStatus read(N& c, ReadContext& ctx, I& out) {
    if (detail::cut_short(c)) return detail::interrupted(ctx);
    if (detail::kind_of(c) == Value::Kind::unsigned_integer) {
      const uint64_t u = detail::u64_of(c);
      if (u > static_cast<uint64_t>(std::numeric_limits<I>::max())) return detail::value_error(ctx, c, expecting());
      out = static_cast<I>(u);
      return Ok{};
    }
    if (detail::kind_of(c) == Value::Kind::signed_integer) {
      if constexpr (std::is_signed_v<I>) {
        const int64_t i = detail::i64_of(c);
        if (i >= static_cast<int64_t>(std::numeric_limits<I>::min())) {
          out = static_cast<I>(i);
          return Ok{};
        }
      }
      return detail::value_error(ctx, c, expecting());
    }
    return detail::type_error(ctx, c, expecting());
  }
  // An integer in range is taken from the text without a parsed node; any other value, or a
  // number the type refuses, is read again as parsed content, which refuses it in place.
  static ReadStatus read_text(TextCursor& text, ReadContext& ctx, I& out) {
    const auto read_parsed = [&] {
      return read_parsed_text(text, ctx, &out, [](const Content& c, ReadContext& x, void* o) {
        return read(c, x, *static_cast<I*>(o));
      });
    };
    if (!detail::starts_number(text.skip_ws())) return read_parsed();
    const TextCursor start = text;
    TextNumber n;
    if (std::optional<ReadError> syntax = text.number_value(n)) return Err<ReadError>{std::move(*syntax)};
    if (n.kind == Value::Kind::unsigned_integer && n.u64 <= static_cast<uint64_t>(std::numeric_limits<I>::max())) {
      out = static_cast<I>(n.u64);
      return Ok{};
    }
    if constexpr (std::is_signed_v<I>) {
      if (n.kind == Value::Kind::signed_integer && n.i64 >= static_cast<int64_t>(std::numeric_limits<I>::min())) {
        out = static_cast<I>(n.i64);
        return Ok{};
      }
    }
    text = start;
    return read_parsed();
  }
};

template <>
struct Codec<Usize> {
  static std::string_view expecting() { return "usize"; }
  template <class Sink>
  static bool write(Sink& s, const Usize& v) { return write_u64(s, v.value); }
  static Value to_value(const Usize& v) { return Value(v.value); }
  template <class N>
  static ReadStatus read(N& c, ReadContext& ctx, Usize& out) {
    if (detail::cut_short(c)) return detail::interrupted(ctx);
    if (detail::kind_of(c) == Value::Kind::unsigned_integer) {
      out.value = detail::u64_of(c);
      return Ok{};
    }
    if (detail::kind_of(c) == Value::Kind::signed_integer) return detail::value_error(ctx, c, expecting());
    return detail::type_error(ctx, c, expecting());
  }
};

template <>
struct Codec<std::string> {
  static std::string_view expecting() { return messages::expecting_string; }
  template <class Sink>
  static bool write(Sink& s, const std::string& v) { return write_string(s, v); }
  static Value to_value(const std::string& v) { return Value(v); }
  template <class N>
  static ReadStatus read(N& c, ReadContext& ctx, std::string& out) {
    if (detail::cut_short(c)) return detail::interrupted(ctx);
    if (detail::kind_of(c) != Value::Kind::string) return detail::type_error(ctx, c, expecting());
    out = detail::take_text(c);
    return Ok{};
  }
  // A string is decoded from the text into the member itself.
  static ReadStatus read_text(TextCursor& text, ReadContext& ctx, std::string& out) {
    if (text.skip_ws() != '"') {
      return read_parsed_text(text, ctx, &out, [](const Content& c, ReadContext& x, void* o) {
        return read(c, x, *static_cast<std::string*>(o));
      });
    }
    if (std::optional<ReadError> syntax = text.string_value(out)) return Err<ReadError>{std::move(*syntax)};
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
  static ReadStatus read(Value& v, ReadContext&, Value& out) {
    out = std::move(v);
    return Ok{};
  }
};

namespace detail {
// An element's reader behind a plain function pointer, for the readers compiled once in the engine.
template <class T, class N>
ReadStatus read_as(N& c, ReadContext& ctx, void* out) {
  return Codec<T>::read(c, ctx, *static_cast<T*>(out));
}

template <class Optional>
inline constexpr OptionalOps kOptionalOps{
    [](void* o) { static_cast<Optional*>(o)->reset(); },
    [](void* o) -> void* { return &static_cast<Optional*>(o)->emplace(); }};

template <class List>
inline constexpr ListOps kListOps{
    [](void* l) { static_cast<List*>(l)->clear(); },
    [](void* l, size_t n) { static_cast<List*>(l)->reserve(n); },
    [](void* l) -> void* { return &static_cast<List*>(l)->emplace_back(); }};

template <class Map>
void clear_map(void* m) {
  static_cast<Map*>(m)->clear();
}

template <class Map, class N>
ReadStatus read_map_entry(void* m, std::string_view key, N& c, ReadContext& ctx) {
  typename Map::mapped_type v{};
  QMD_TRY(Codec<typename Map::mapped_type>::read(c, ctx, v));
  static_cast<Map*>(m)->insert_or_assign(std::string(key), std::move(v));
  return Ok{};
}
}  // namespace detail

// Any optional-like holder: absent writes null and null reads as absent.
template <class Optional>
struct OptionalCodec {
  using T = typename Optional::value_type;
  // Spelled out so that asking whether a holder of a record not yet complete has a codec
  // does not need that record's codec.
  static std::string expecting() { return std::string(Codec<T>::expecting()); }
  template <class Sink>
  static bool write(Sink& s, const Optional& v) {
    return v ? Codec<T>::write(s, *v) : write_null(s);
  }
  static Value to_value(const Optional& v) { return v ? Codec<T>::to_value(*v) : Value(); }
  template <class N>
  static ReadStatus read(N& c, ReadContext& ctx, Optional& out)
    requires ReadableFrom<T, N>
  {
    return read_optional(detail::kOptionalOps<Optional>, &detail::read_as<T, N>, c, ctx, &out);
  }
  static ReadStatus read_text(TextCursor& text, ReadContext& ctx, Optional& out)
    requires Readable<T>
  {
    return read_optional_text(detail::kOptionalOps<Optional>, &codec_of<T>, text, ctx, &out);
  }
};

// The holders' codecs that the engine may stand in for, in a record's table, when what they hold
// has a table (json::codec_of): the marker names the shape. A codec specialised for one holder
// type does not carry it, and keeps its own functions.
struct ErasedAsList {};
struct ErasedAsOptional {};

template <class T>
struct Codec<std::optional<T>> : OptionalCodec<std::optional<T>> {
  using erased_as = ErasedAsOptional;
};
template <class T>
struct Codec<Boxed<T>> : OptionalCodec<Boxed<T>> {
  using erased_as = ErasedAsOptional;
};

// A sequence, for std::vector and any list with its size, indexing, clear, reserve and
// emplace_back.
template <class List>
struct ListCodec {
  using T = typename List::value_type;
  static std::string_view expecting() { return messages::expecting_sequence; }
  template <class Sink>
  static bool write(Sink& s, const List& v) {
    if (!s.put('[')) return false;
    for (size_t i = 0; i < v.size(); ++i) {
      if (i && !s.put(',')) return false;
      if (!Codec<T>::write(s, v[i])) return false;
    }
    return s.put(']');
  }
  static Value to_value(const List& v) {
    Array a;
    a.reserve(v.size());
    for (const auto& e : v) a.push_back(Codec<T>::to_value(e));
    return Value(std::move(a));
  }
  template <class N>
  static ReadStatus read(N& c, ReadContext& ctx, List& out)
    requires ReadableFrom<T, N>
  {
    return read_list(detail::kListOps<List>, &detail::read_as<T, N>, c, ctx, &out);
  }
  // The same, element by element as the text is read.
  static ReadStatus read_text(TextCursor& text, ReadContext& ctx, List& out)
    requires Readable<T>
  {
    return read_list_text(detail::kListOps<List>, &codec_of<T>, &detail::read_as<T, const Content>, text, ctx,
                          &out);
  }
};

template <class T>
struct Codec<std::vector<T>> : ListCodec<std::vector<T>> {
  using erased_as = ErasedAsList;
};

template <class T>
struct Codec<std::map<std::string, T>> {
  static std::string_view expecting() { return messages::expecting_map; }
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
  template <class N>
  static ReadStatus read(N& c, ReadContext& ctx, std::map<std::string, T>& out)
    requires ReadableFrom<T, N>
  {
    using Map = std::map<std::string, T>;
    return read_map(&detail::clear_map<Map>, &detail::read_map_entry<Map, N>, c, ctx, &out);
  }
};

// A shared value is written as the value itself and read into a value of its own.
template <class T>
struct Codec<Shared<T>> {
  static std::string expecting() { return std::string(Codec<T>::expecting()); }
  template <class Sink>
  static bool write(Sink& s, const Shared<T>& v) { return Codec<T>::write(s, *v); }
  static Value to_value(const Shared<T>& v) { return Codec<T>::to_value(*v); }
  template <class N>
  static ReadStatus read(N& c, ReadContext& ctx, Shared<T>& out)
    requires ReadableFrom<T, N>
  {
    T value{};
    QMD_TRY(Codec<T>::read(c, ctx, value));
    out = Shared<T>(std::move(value));
    return Ok{};
  }
};

// ---------------------------------------------------------------------------
// Fields and records.

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_optional<Boxed<T>> : std::true_type {};

// What a member or alternative held out of line holds: T for a json::Boxed<T>, else the type.
template <class T>
struct unboxed {
  using type = T;
};
template <class T>
struct unboxed<Boxed<T>> {
  using type = T;
};
template <class T>
using unboxed_t = typename unboxed<T>::type;

namespace detail {
template <class T>
void assign_made_default(void* m, void (*make)());
}  // namespace detail

template <class R, class T>
struct Field : FieldSettings {
  using record_type = R;
  using value_type = T;
  static constexpr bool is_flatten = false;

  T R::*member = nullptr;
  T (*made_by)() = nullptr;  // the maker of .defaulted(make)

  // A missing key keeps the member's initial value, or make() when given; the
  // member may also be left off the end of the array form. Null is still read
  // by the member's type (refused unless the type is optional).
  constexpr Field defaulted() const {
    Field f = *this;
    f.presence = Presence::defaulted;
    f.left_off = true;
    return f;
  }
  // The maker's assignment is named only here: every field's type compiling its assignment for a
  // maker no description gives was a twentieth of the code of a family's codecs.
  // The maker is kept as its own type, so that a description stays a constant: the lowering
  // hands it to the engine as a plain function pointer.
  constexpr Field defaulted(T (*make)()) const {
    Field f = defaulted();
    if (make) {
      f.made_by = make;
      f.assign_default = &detail::assign_made_default<T>;
    }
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
  // Shares the flag of left_out_when_empty: for a bool, false is its empty value.
  constexpr Field left_out_when_false() const {
    static_assert(std::is_same_v<T, bool>, "only a bool member can be left out when false");
    Field f = *this;
    f.omit_empty = true;
    return f;
  }

  bool present(const R& r) const {
    if constexpr (is_optional<T>::value) {
      return (r.*member).has_value();
    } else if constexpr (std::is_same_v<T, bool>) {
      return !omit_empty || r.*member;
    } else if constexpr (requires(const T& v) { v.empty(); }) {
      return !(omit_empty && (r.*member).empty());
    } else {
      return true;
    }
  }
};

// Whether the member's type has a JSON form is checked where the record's table is built, not
// here: a record that holds itself (a field tree's children) is still being described here, and
// asking now would settle the answer as "no" for the rest of the translation unit.
template <class R, class T>
constexpr Field<R, T> field(T R::*member, std::string_view key) {
  Field<R, T> f;
  f.key = key;
  f.presence = is_optional<T>::value ? Presence::optional : Presence::required;
  f.member = member;
  return f;
}

// A member whose own members stand in the parent's object (a record, or a
// union tagged inside its object): the parent's keys that name none of its own
// members are offered to it. A record holding one has no array form.
// Flattening a json::Boxed<T> keeps T out of line: the box stays empty when no offered key
// names one of T's members or when what was read would write nothing, so a parent that
// carries none of T's keys costs one pointer and reads back equal to what it wrote.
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

namespace detail {
template <size_t I, class E>
struct ListSlot {
  E item;
};

template <class Seq, class... E>
struct ListSlots;

template <size_t... I, class... E>
struct ListSlots<std::index_sequence<I...>, E...> : ListSlot<I, E>... {
  constexpr explicit ListSlots(E... items) : ListSlot<I, E>{items}... {}

  template <class Fn>
  constexpr decltype(auto) apply(Fn&& fn) const {
    return fn(static_cast<const ListSlot<I, E>&>(*this).item...);
  }
};
}  // namespace detail

// The fields of a record or the alternatives of a union, held in order. A std::tuple of a couple
// of dozen fields cost every unit that included a description seconds of its constructors'
// constraints; this holds them without any.
template <class... E>
struct DescriptionList : detail::ListSlots<std::index_sequence_for<E...>, E...> {
  using detail::ListSlots<std::index_sequence_for<E...>, E...>::ListSlots;
};

template <size_t I, class E>
constexpr const E& item_at(const detail::ListSlot<I, E>& slot) {
  return slot.item;
}

template <class R, class... F>
struct RecordDescription {
  std::string_view name;
  DescriptionList<F...> fields;
  static constexpr size_t size = sizeof...(F);
  static constexpr bool has_flatten = (F::is_flatten || ...);
  bool refuses_unknown_keys = false;
  bool singular_when_one = false;
  size_t (*matcher)(std::string_view key) = nullptr;

  // A key that names no member is refused ("unknown field `{}`, expected {}") instead of skipped.
  constexpr RecordDescription refusing_unknown_keys() const {
    RecordDescription d = *this;
    d.refuses_unknown_keys = true;
    return d;
  }
  // A one-member record's array form is expected "with 1 element", not "with 1 elements".
  constexpr RecordDescription counted_in_words() const {
    RecordDescription d = *this;
    d.singular_when_one = true;
    return d;
  }

  // The keys are another record's, matched by that record's matcher: a record read in two
  // places under one key table keeps one table. The lowering checks that `match` gives each
  // member's own position.
  constexpr RecordDescription keys_matched_by(size_t (*other)(std::string_view key)) const {
    RecordDescription d = *this;
    d.matcher = other;
    return d;
  }

  // The key of member `i` in declaration order; empty for a flattened member.
  constexpr std::string_view key_at(size_t i) const {
    std::string_view found;
    size_t at = 0;
    fields.apply([&](const auto&... f) { ((at++ == i ? (void)(found = f.key) : (void)0), ...); });
    return found;
  }

  std::string expecting() const { return "struct " + std::string(name); }
  std::string length_expecting() const {
    const bool one = singular_when_one && size == 1;
    return "struct " + std::string(name) + " with " + std::to_string(size) + (one ? " element" : " elements");
  }

  // The position of `key` in declaration order; `size` for a key that names no member.
  size_t match(std::string_view key) const {
    if (matcher) return matcher(key);
    return match_impl(key, std::index_sequence_for<F...>{});
  }

  template <size_t... I>
  size_t match_impl(std::string_view key, std::index_sequence<I...>) const {
    (void)key;  // a record without members never looks at it
    size_t found = size;
    (void)((found == size && !F::is_flatten && item_at<I>(fields).key == key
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
  return RecordDescription<R, F...>{name, DescriptionList<F...>(fields...)};
}

// A type whose family declares its codec (QMD_DECLARE_JSON_CODEC, below) is described without
// asking for its description: `describe_json` deduces its return type, so naming a call of it
// compiles the whole description, and with it every record and field list it spells, in each unit
// that merely reads or writes the type.
template <class T>
concept DeclaresCodec = requires { json_codec(type_tag<T>{}); };
template <class T>
concept Described = DeclaresCodec<T> || requires { describe_json(type_tag<T>{}); };

// The description of T, a constant: every description is built while compiling, so no unit
// that lowers or matches it runs (or compiles) code that builds it at first use.
template <class T>
inline constexpr auto kDescription = describe_json(type_tag<T>{});

template <class T>
constexpr const auto& description_of() {
  return kDescription<T>;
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
  bool expected_value_when_direct = false;
  bool empty_map_as_unit_when_buffered = false;
  bool empty_map_as_unit_only_in_union_content = false;

  // Read straight from the text, a value that is neither a name nor a map of one key (a number,
  // a boolean, an array, an empty map or one of several keys) is refused as the text reader
  // refuses a value it cannot start: "expected value". Content and values keep the type error.
  constexpr EnumDescription expected_value_refused_when_direct() const {
    EnumDescription d = *this;
    d.expected_value_when_direct = true;
    return d;
  }
  // Read from content or a value, {"name": {}} names the kind as {"name": null} does; read
  // straight from the text the empty map is still refused as not a unit.
  constexpr EnumDescription empty_map_taken_as_unit_when_buffered() const {
    EnumDescription d = *this;
    d.empty_map_as_unit_when_buffered = true;
    return d;
  }
  // Stricter: {"name": {}} names the kind only inside content a union took apart; read straight
  // from a value (or the text) the empty map is refused as not a unit.
  constexpr EnumDescription empty_map_taken_as_unit_in_union_content() const {
    EnumDescription d = *this;
    d.empty_map_as_unit_only_in_union_content = true;
    return d;
  }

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
  bool takes_any_body = false;

  // An alternative of an internally tagged union whose body is not read: the members beside the
  // tag, or the elements after it, are taken whatever they hold (well formed, as every value).
  constexpr Alternative taking_any_body() const {
    Alternative a = *this;
    a.takes_any_body = true;
    return a;
  }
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

template <class U, class... A>
struct UnionDescription {
  UnionStyle style;
  std::string_view name;
  std::string_view tag;  // internally tagged: "type" or "kind"
  DescriptionList<A...> alternatives;
  bool names_only_when_direct = false;
  bool names_only = false;
  bool index_past_the_end_falls_back = false;

  // An integer tag past the last alternative reads as the fallback instead of being refused.
  constexpr UnionDescription indexes_past_the_end_fall_back() const {
    UnionDescription d = *this;
    d.index_past_the_end_falls_back = true;
    return d;
  }

  // Where the union is read straight from the text (or a value) rather than from content an
  // enclosing union buffered, its tag must be a name: an integer index is refused as not a
  // variant identifier, and the tag's refusals stand at the tag.
  constexpr UnionDescription tags_by_name_when_direct() const {
    UnionDescription d = *this;
    d.names_only_when_direct = true;
    return d;
  }

  // The tag must be a name wherever the union is read: an integer is refused as not a variant
  // identifier, in content a union buffered too.
  constexpr UnionDescription tags_by_name_only() const {
    UnionDescription d = *this;
    d.names_only = true;
    return d;
  }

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
  static_assert((detail::is_described_record<unboxed_t<typename A::type>>() && ...),
                "every alternative of a tagged union must be a described record (or one held in a json::Boxed)");
  return UnionDescription<U, A...>{UnionStyle::internally_tagged, name, tag, DescriptionList<A...>(alternatives...)};
}

template <class U, class... A>
constexpr UnionDescription<U, A...> untagged(std::string_view name, A... alternatives) {
  static_assert(std::is_same_v<detail::std_variant_of<U>, std::variant<typename A::type...>>,
                "list the alternatives in the order of the variant's types");
  return UnionDescription<U, A...>{UnionStyle::untagged, name, {}, DescriptionList<A...>(alternatives...)};
}

// A union written as an object with one key, the alternative's name, holding
// the alternative's value; unit alternatives are written as their name alone.
template <class U, class... A>
constexpr UnionDescription<U, A...> single_key_union(std::string_view name, A... alternatives) {
  static_assert(std::is_same_v<detail::std_variant_of<U>, std::variant<typename A::type...>>,
                "list the alternatives in the order of the variant's types");
  return UnionDescription<U, A...>{UnionStyle::single_key, name, {}, DescriptionList<A...>(alternatives...)};
}


// ---------------------------------------------------------------------------
// Lowering: a description becomes its table once, at first use.

namespace detail {

template <class T>
bool member_present(const void* m, bool omit_empty) {
  const T& v = *static_cast<const T*>(m);
  if constexpr (is_optional<T>::value) {
    return v.has_value();
  } else if constexpr (std::is_same_v<T, bool>) {
    return !omit_empty || v;
  } else if constexpr (requires { v.empty(); }) {
    return !(omit_empty && v.empty());
  } else {
    (void)omit_empty;
    return true;
  }
}

template <class T>
void assign_made_default(void* m, void (*make)()) {
  *static_cast<T*>(m) = reinterpret_cast<T (*)()>(make)();
}

template <class T>
std::string plain_expecting() {
  return std::string(Codec<T>::expecting());
}

ReadStatus refuse_unreadable(const Content& c, ReadContext& ctx, void* out);

// The table of a member type that is not described: its codec's functions.
template <class T>
constexpr TypeCodec make_plain_codec() {
  TypeCodec t;
  t.kind = TypeCodec::Kind::plain;
  t.expecting = &plain_expecting<T>;
  t.write = [](ByteSink& s, const void* v) { return Codec<T>::write(s, *static_cast<const T*>(v)); };
  t.to_value = [](const void* v) { return Codec<T>::to_value(*static_cast<const T*>(v)); };
  if constexpr (Readable<T>) {
    t.read = [](const Content& c, ReadContext& ctx, void* out) { return Codec<T>::read(c, ctx, *static_cast<T*>(out)); };
    if constexpr (ReadableFrom<T, Value>) {
      t.read_value = [](Value& v, ReadContext& ctx, void* out) { return Codec<T>::read(v, ctx, *static_cast<T*>(out)); };
    } else {
      t.read_value = [](Value& v, ReadContext& ctx, void* out) {
        const Content c = value_to_content(std::move(v));
        return Codec<T>::read(c, ctx, *static_cast<T*>(out));
      };
    }
  } else {
    t.read = &refuse_unreadable;
    t.read_value = [](Value& v, ReadContext& ctx, void*) -> ReadStatus { return type_error(ctx, v, "a readable type"); };
  }
  if constexpr (requires(TextCursor& text, ReadContext& ctx, T& v) { Codec<T>::read_text(text, ctx, v); }) {
    t.read_text = [](TextCursor& text, ReadContext& ctx, void* out) {
      return Codec<T>::read_text(text, ctx, *static_cast<T*>(out));
    };
  }
  return t;
}

template <class T>
inline constexpr TypeCodec kPlainCodec = make_plain_codec<T>();

template <class T, class D = std::remove_cvref_t<decltype(describe_json(type_tag<T>{}))>>
struct LoweredCodec;

template <class T>
constexpr bool has_erased_codec();

// Whether a holder of T may be walked by the engine through T's table (json::codec_of): a
// described type's, an erased holder's, or the functions of any other codec that reads. A holder
// of a type that is written only keeps its own codec, which refuses the holder as a whole.
template <class T>
constexpr bool has_table() {
  if constexpr (Described<T>) {
    return true;
  } else if constexpr (has_erased_codec<T>()) {
    return true;
  } else if constexpr (HasCodec<T>) {
    return Readable<T>;
  } else {
    return false;
  }
}

// A list or optional of a type with a table, whose codec is the engine's walker (ListTable,
// OptionalTable) rather than its own functions.
template <class T>
constexpr bool has_erased_codec() {
  if constexpr (Described<T>) {
    return false;
  } else if constexpr (requires { typename Codec<T>::erased_as; }) {
    return has_table<typename T::value_type>();
  } else {
    return false;
  }
}

template <class List>
inline constexpr ListTable kListTable{
    &codec_of<typename List::value_type>, sizeof(typename List::value_type),
    [](const void* l) -> size_t { return static_cast<const List*>(l)->size(); },
    [](const void* l) -> const void* { return static_cast<const List*>(l)->data(); }, &kListOps<List>};

template <class Optional>
inline constexpr OptionalTable kOptionalTable{
    &codec_of<typename Optional::value_type>,
    [](const void* o) -> const void* {
      const Optional& held = *static_cast<const Optional*>(o);
      return held ? &*held : nullptr;
    },
    &kOptionalOps<Optional>};

template <class T>
constexpr TypeCodec make_erased_codec() {
  TypeCodec t;
  if constexpr (std::is_same_v<typename Codec<T>::erased_as, ErasedAsList>) {
    t.kind = TypeCodec::Kind::list;
    t.list = &kListTable<T>;
  } else {
    t.kind = TypeCodec::Kind::optional;
    t.optional = &kOptionalTable<T>;
  }
  return t;
}

template <class T>
inline constexpr TypeCodec kErasedCodec = make_erased_codec<T>();

}  // namespace detail

// The table of a described type, lowered from its description at first use.
template <class T>
const TypeCodec& lowered_codec() {
  static const detail::LoweredCodec<T> lowered;
  return lowered.codec;
}

// The codec of any member type. A described type whose family declares its codec
// (QMD_DECLARE_JSON_CODEC) is lowered in the family's source file alone; elsewhere it is only
// called, so no translation unit compiles the records nested in the ones it uses.
template <class T>
const TypeCodec& codec_of() {
  if constexpr (Described<T>) {
    if constexpr (DeclaresCodec<T>) {
      return json_codec(type_tag<T>{});
    } else {
      return lowered_codec<T>();
    }
  } else if constexpr (detail::has_erased_codec<T>()) {
    return detail::kErasedCodec<T>;
  } else {
    static_assert(HasCodec<T>, "this member type has no JSON form: describe it with describe_json");
    return detail::kPlainCodec<T>;
  }
}

// The member types most records hold have their tables lowered once, in the json library
// (plain_codecs.cpp), with their members' presence tests and default makers: lowered inline, each
// unit that lowers a family's codecs compiled the same readers and writers of strings, numbers,
// flags and their optionals and lists again.
#define QMD_JSON_PLAIN_CODEC_TYPES(X)                                                             \
  X(bool) X(double) X(uint8_t) X(uint16_t) X(uint32_t) X(uint64_t) X(int32_t) X(int64_t) X(Usize) \
  X(std::string) X(Value)                                                                          \
  X(std::optional<bool>) X(std::optional<double>) X(std::optional<uint8_t>)                       \
  X(std::optional<uint32_t>) X(std::optional<uint64_t>) X(std::optional<int64_t>)                 \
  X(std::optional<Usize>) X(std::optional<std::string>) X(std::optional<Value>)                   \
  X(std::vector<double>) X(std::vector<uint8_t>) X(std::vector<uint32_t>) X(std::vector<uint64_t>) \
  X(std::vector<std::string>) X(std::vector<Value>)
#define QMD_JSON_DECLARE_PLAIN_CODEC(T) \
  template <>                           \
  const TypeCodec& codec_of<T>();
#define QMD_JSON_DECLARE_PLAIN_MEMBER(T)                                     \
  extern template bool detail::member_present<T>(const void*, bool);       \
  extern template void detail::assign_made_default<T>(void*, void (*)());
QMD_JSON_PLAIN_CODEC_TYPES(QMD_JSON_DECLARE_PLAIN_CODEC)
QMD_JSON_PLAIN_CODEC_TYPES(QMD_JSON_DECLARE_PLAIN_MEMBER)
#undef QMD_JSON_DECLARE_PLAIN_CODEC
#undef QMD_JSON_DECLARE_PLAIN_MEMBER

namespace detail {

// A member's place in its record, read from the member pointer itself, which under the Itanium
// ABI that both compilers of this project follow is the member's offset: measured on a default
// record instead, every record's lowering compiled the record's construction and destruction.
template <class R, class T>
size_t member_offset(T R::*member) {
  static_assert(sizeof(member) == sizeof(std::ptrdiff_t), "a data member pointer is its member's offset");
  return static_cast<size_t>(std::bit_cast<std::ptrdiff_t>(member));
}

// A member's entry as far as its description settles it, built while compiling: everything but
// its offset (a member pointer gives its offset only at run time) and its maker.
template <class R, class T>
constexpr FieldEntry seed_entry(const Field<R, T>& f) {
  FieldEntry e{};
  e.key = f.key;
  e.codec = &codec_of<T>;
  e.present = &member_present<T>;
  if (f.made_by) e.assign_default = f.assign_default;
  e.presence = f.presence;
  e.left_off = f.left_off;
  e.absent_as_null = f.absent_as_null;
  e.omit_empty = f.omit_empty;
  return e;
}

template <class R, class T>
constexpr FieldEntry seed_entry(const FlattenField<R, T>& f) {
  using Held = unboxed_t<T>;
  static_assert(is_record_description<std::remove_cvref_t<decltype(describe_json(type_tag<Held>{}))>>::value ||
                    is_union_description<std::remove_cvref_t<decltype(describe_json(type_tag<Held>{}))>>::value,
                "only a record or a tagged union can be flattened");
  FieldEntry e{};
  e.key = f.key;
  e.codec = &codec_of<Held>;
  e.present = &member_present<T>;
  e.presence = Presence::defaulted;
  e.is_flatten = true;
  if constexpr (!std::is_same_v<Held, T>) {
    e.box_get = [](const void* m) -> const void* {
      const T& box = *static_cast<const T*>(m);
      return box ? &*box : nullptr;
    };
    e.box_fill = [](void* m) -> void* { return &static_cast<T*>(m)->emplace(); };
    e.box_empty = [](void* m) { static_cast<T*>(m)->reset(); };
  }
  return e;
}

template <class R, class T>
size_t entry_offset(const Field<R, T>& f) {
  return member_offset(f.member);
}
template <class R, class T>
size_t entry_offset(const FlattenField<R, T>& f) {
  return member_offset(f.member);
}
template <class R, class T>
constexpr auto maker_of(const Field<R, T>& f) {
  return f.made_by;
}
template <class R, class T>
constexpr auto maker_of(const FlattenField<R, T>&) {
  return static_cast<T (*)()>(nullptr);
}

// Every member's seed of T's table, a constant the lowering copies.
template <class T>
inline constexpr auto kFieldSeeds = kDescription<T>.fields.apply(
    [](const auto&... f) { return std::array<FieldEntry, sizeof...(f)>{seed_entry(f)...}; });

template <class T, class R, class... F>
struct LoweredCodec<T, RecordDescription<R, F...>> {
  std::array<FieldEntry, sizeof...(F)> fields = kFieldSeeds<T>;
  std::array<uint16_t, sizeof...(F)> settled{};
  std::string written_keys;  // every member's `,"key":`, which the entries view
  RecordTable table;
  TypeCodec codec;

  // Only the members' offsets and makers are set here; the rest of each entry is the constant
  // seed, and the rest of the table is the engine's work.
  LoweredCodec() {
    static_assert(sizeof...(F) <= UINT16_MAX, "a record's members are counted in 16 bits");
    constexpr const auto& d = kDescription<T>;
    [&]<size_t... I>(std::index_sequence<I...>) {
      ((fields[I].offset = entry_offset(item_at<I>(d.fields))), ...);
      (set_maker<I>(), ...);
    }(std::index_sequence_for<F...>{});
    table.name = d.name;
    table.has_flatten = RecordDescription<R, F...>::has_flatten;
    table.refuses_unknown_keys = d.refuses_unknown_keys;
    table.singular_when_one = d.singular_when_one;
    table.matcher = d.matcher;
    finish_record_table(fields, settled, written_keys, table);
    codec.kind = TypeCodec::Kind::record;
    codec.record = &table;
  }

  template <size_t I>
  void set_maker() {
    constexpr auto make = maker_of(item_at<I>(kDescription<T>.fields));
    if constexpr (make != nullptr) fields[I].make_default = reinterpret_cast<void (*)()>(make);
  }
};

template <class U, size_t I>
void emplace_alternative(U& u, std::variant_alternative_t<I, std_variant_of<U>>&& value) {
  as_std_variant(u).template emplace<I>(std::move(value));
}

// An alternative held out of line (a json::Boxed) is reached through its box; an empty box, which
// only code can make, is written as its content's default.
template <class Alt>
const void* alternative_content(const Alt& a) {
  if constexpr (std::is_same_v<unboxed_t<Alt>, Alt>) {
    return &a;
  } else {
    static const unboxed_t<Alt> empty{};
    return a ? &*a : &empty;
  }
}

template <class U>
const void* union_get(const void* u, size_t index) {
  const auto& v = as_std_variant(*static_cast<const U*>(u));
  return [&]<size_t... I>(std::index_sequence<I...>) {
    const void* p = nullptr;
    (void)((I == index ? (p = alternative_content(std::get<I>(v)), true) : false) || ...);
    return p;
  }(std::make_index_sequence<std::variant_size_v<std_variant_of<U>>>{});
}

template <class U, size_t I>
ReadStatus emplace_read_one(void* u, FillAlternative fill, void* state) {
  using Alt = std::variant_alternative_t<I, std_variant_of<U>>;
  unboxed_t<Alt> value{};
  QMD_TRY(fill(state, &value));
  as_std_variant(*static_cast<U*>(u)).template emplace<I>(Alt(std::move(value)));
  return Ok{};
}

template <class U>
ReadStatus union_emplace_read(void* u, size_t index, FillAlternative fill, void* state) {
  return [&]<size_t... I>(std::index_sequence<I...>) {
    ReadStatus r = Ok{};
    (void)((I == index ? (r = emplace_read_one<U, I>(u, fill, state), true) : false) || ...);
    return r;
  }(std::make_index_sequence<std::variant_size_v<std_variant_of<U>>>{});
}

template <class Alt, class A>
constexpr AlternativeEntry alternative_entry(const A& a) {
  using Held = unboxed_t<Alt>;
  AlternativeEntry e;
  e.name = a.name;
  e.is_fallback = a.is_fallback;
  e.takes_any_body = a.takes_any_body;
  e.is_unit = a.is_unit;
  e.is_record = is_described_record<Held>();
  if constexpr (HasCodec<Held>) e.codec = &codec_of<Held>;
  return e;
}

// Every alternative's entry of T's table, a constant the lowering copies.
template <class T>
inline constexpr auto kAlternativeSeeds = []<size_t... I>(std::index_sequence<I...>) {
  using V = std_variant_of<T>;
  return std::array<AlternativeEntry, sizeof...(I)>{
      alternative_entry<std::variant_alternative_t<I, V>>(item_at<I>(kDescription<T>.alternatives))...};
}(std::make_index_sequence<std::variant_size_v<std_variant_of<T>>>{});

template <class T, class U, class... A>
struct LoweredCodec<T, UnionDescription<U, A...>> {
  std::array<AlternativeEntry, sizeof...(A)> alternatives = kAlternativeSeeds<T>;
  UnionTable table;
  TypeCodec codec;

  LoweredCodec() {
    constexpr const auto& d = kDescription<T>;
    table.style = d.style;
    table.name = d.name;
    table.tag = d.tag;
    table.names_only_when_direct = d.names_only_when_direct;
    table.names_only = d.names_only;
    table.index_past_the_end_falls_back = d.index_past_the_end_falls_back;
    table.alternatives = alternatives;
    table.index = [](const void* u) { return as_std_variant(*static_cast<const T*>(u)).index(); };
    table.get = &union_get<T>;
    table.emplace_read = &union_emplace_read<T>;
    codec.kind = TypeCodec::Kind::union_;
    codec.union_ = &table;
  }
};

// Every name's entry of enum T's table, a constant the lowering copies.
template <class T>
inline constexpr auto kEnumSeeds = [] {
  constexpr const auto& d = kDescription<T>;
  std::array<EnumEntry, d.names.size()> names{};
  for (size_t i = 0; i < names.size(); ++i) names[i] = EnumEntry{static_cast<int64_t>(d.names[i].value), d.names[i].name};
  return names;
}();

template <class T, class E, size_t N>
struct LoweredCodec<T, EnumDescription<E, N>> {
  std::array<EnumEntry, N> names = kEnumSeeds<T>;
  EnumTable table;
  TypeCodec codec;

  LoweredCodec() {
    constexpr const auto& d = kDescription<T>;
    table.name = d.name;
    table.names = names;
    table.expected_value_when_direct = d.expected_value_when_direct;
    table.empty_map_as_unit_when_buffered = d.empty_map_as_unit_when_buffered;
    table.empty_map_as_unit_only_in_union_content = d.empty_map_as_unit_only_in_union_content;
    table.get = [](const void* e) { return static_cast<int64_t>(*static_cast<const E*>(e)); };
    table.set = [](void* e, int64_t v) { *static_cast<E*>(e) = static_cast<E>(v); };
    codec.kind = TypeCodec::Kind::enum_;
    codec.enum_ = &table;
  }
};

}  // namespace detail

// ---------------------------------------------------------------------------
// Codec of every described type: a call into the walker with the type's table.

template <class T>
struct Codec<T, std::enable_if_t<Described<T>>> {
  static std::string expecting() { return codec_expecting(codec_of<T>()); }
  template <class Sink>
  static bool write(Sink& s, const T& v) {
    if constexpr (std::is_same_v<Sink, ByteSink>) {
      return codec_write(codec_of<T>(), s, &v);
    } else {
      ByteSink b(s);
      return codec_write(codec_of<T>(), b, &v);
    }
  }
  static Value to_value(const T& v) { return codec_to_value(codec_of<T>(), &v); }
  static ReadStatus read(const Content& c, ReadContext& ctx, T& out) { return codec_read(codec_of<T>(), c, ctx, &out); }
  static ReadStatus read(Value& v, ReadContext& ctx, T& out) { return codec_read_value(codec_of<T>(), v, ctx, &out); }
};

// ---------------------------------------------------------------------------
// Entry points.

// The compact text form.
template <class T>
void write_json_text(const T& v, std::string& out, ExponentSign exponent = ExponentSign::negative_only) {
  TextSink sink{out, exponent};
  ByteSink bytes(sink);
  Codec<T>::write(bytes, v);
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

// Exact size in bytes of the compact text form.
template <class T>
uint64_t json_size(const T& v, ExponentSign exponent = ExponentSign::negative_only) {
  SizeCounter c{0, exponent};
  ByteSink bytes(c);
  Codec<T>::write(bytes, v);
  return c.count;
}

// Counts the compact text form against the budget; false at the first byte
// past its limit (the budget keeps the count of the failed write).
template <class T>
bool write_json_budgeted(const T& v, ByteBudget& budget) {
  ByteSink bytes(budget);
  return Codec<T>::write(bytes, v);
}

namespace detail {
template <class T>
Result<T, ReadError> read_text_within(std::string_view text, int max_depth) {
  T out{};
  QMD_TRY(read_whole_text(text, max_depth, &read_as<T, const Content>, &out));
  return out;
}
}  // namespace detail

// Reads T from a JSON text from outside; failures carry their position where the text reader
// knows it. Only whitespace may follow the value.
template <class T>
Result<T, ReadError> read_json_text(std::string_view text) {
  return detail::read_text_within<T>(text, kMaxNestingDepth);
}

// Reads T back from a compact text the model's own writers produced, as deep as the model may
// be; everything else as read_json_text.
template <class T>
Result<T, ReadError> read_model_json_text(std::string_view text) {
  return detail::read_text_within<T>(text, kMaxModelNestingDepth);
}

// Reads T from a JSON value that the caller gives up, straight from the value: its strings and
// held values are moved out, and no second tree is built. The depth is checked before anything
// recurses.
template <class T>
Result<T, ReadError> read_json_value(Value&& v) {
  T out{};
  QMD_TRY(read_whole_value(codec_of<T>(), v, &out));
  return out;
}

// Reads T from a JSON value the caller keeps: the model's own form, or one built by code. The
// reader takes a copy apart.
template <class T>
Result<T, ReadError> read_json_value(const Value& v) {
  // Checked before the copy, which recurses as deep as the value goes.
  if (value_deeper_than(v, kMaxModelNestingDepth)) return detail::fail(std::string(messages::recursion_limit));
  return read_json_value<T>(Value(v));
}

// Reads T from buffered content (the members a union has already taken apart), as deep as the
// model may be: content parsed from a text from outside is no deeper than that text.
template <class T>
Result<T, ReadError> read_json_content(const Content& c) {
  T out{};
  QMD_TRY(read_whole_content(c, &detail::read_as<T, const Content>, &out));
  return out;
}

// Reads T from a JSON text as read_json_text does, in one pass: records and lists are built as
// their members and elements are met in the text, and only the values a reader must see whole
// (a union's, a scalar's, an optional's) are parsed first, each on its own. What it reads and
// refuses, and where, is the same; it holds no parsed tree of the whole text.
template <class T>
Result<T, ReadError> read_json_text_in_one_pass(std::string_view text) {
  T out{};
  QMD_TRY(read_whole_text_in_one_pass(codec_of<T>(), text, &out));
  return out;
}

}  // namespace qmd::json

// Every described type declares its codec beside its description (the family's _json.hpp header)
// and lowers it once, in the family's source file, so the translation units that read or
// write them call the tables instead of compiling them again. Each family lists its records
// once, as QMD_<FAMILY>_JSON_RECORDS(X); its header applies the list to QMD_DECLARE_JSON_CODEC,
// and its source file to QMD_DEFINE_JSON_CODEC. Used at global scope with a qualified type.
#define QMD_DECLARE_JSON_CODEC(T) \
  namespace qmd::json {           \
  const TypeCodec& json_codec(type_tag<T>); \
  }
#define QMD_DEFINE_JSON_CODEC(T)                                                 \
  namespace qmd::json {                                                          \
  const TypeCodec& json_codec(type_tag<T>) { return lowered_codec<T>(); }  \
  }
