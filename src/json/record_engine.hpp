// The engine behind every record description: the reading context, one byte sink for the three
// compact writers, and the tables a description is lowered to.
//
// A description (json/record.hpp) is turned, once per described type and at first use, into a
// table of its members: {key, offset, flags, the member type's codec}. One walker, compiled once
// here and in record_engine.cpp, reads and writes every record, union and enum from its table,
// so the code a record costs grows with its own members and not with the records nested in it.
// Lists and optionals of a type with a table are walked here too, given the element's table
// (ListTable, OptionalTable); other member types that are not described (scalars, maps, lists of
// scalars) keep their small codec templates and reach the walker through a table of their functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "json/content.hpp"
#include "json/json_error.hpp"
#include "json/text_cursor.hpp"
#include "json/text_writer.hpp"
#include "json/value.hpp"

namespace qmd::json {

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
  // Records, lists and unions nested deeper fail with the depth error: kMaxNestingDepth for a
  // text from outside, kMaxModelNestingDepth for the model's own forms.
  int max_depth = kMaxNestingDepth;
  // Untagged unions retry their alternatives on the same content, and nested
  // ones could multiply that work with every level. Each record and union read
  // is a step; once the steps pass a bound proportional to the content's size,
  // untagged unions stop trying and refuse, so a read stays linear.
  uint64_t steps = 0;
  uint64_t step_limit = UINT64_MAX;
  // The syntax error that ended a text early; reported where the reader
  // reaches the interrupted part of the tree.
  const ReadError* syntax_error = nullptr;

  static ReadContext for_content(ReadMode mode, std::string_view text, const Content& c,
                                 int max_depth = kMaxNestingDepth) {
    ReadContext ctx;
    ctx.mode = mode;
    ctx.text = text;
    ctx.max_depth = max_depth;
    ctx.step_limit = kStepsPerNode * count_content_nodes(c) + kBaseSteps;
    return ctx;
  }
  static ReadContext for_value(const Value& v, int max_depth) {
    ReadContext ctx;
    ctx.mode = ReadMode::value;
    ctx.max_depth = max_depth;
    ctx.step_limit = kStepsPerNode * count_value_nodes(v) + kBaseSteps;
    return ctx;
  }
  static constexpr uint64_t kStepsPerNode = 64;
  static constexpr uint64_t kBaseSteps = 4096;
};

using ReadStatus = Result<Ok, ReadError>;

namespace detail {

// What a reader asks of the node it reads: content parsed from a text (offsets into it, maybe cut
// short by a syntax error) or a value the caller gave up (no offsets, always whole; its strings
// and held values are moved out, so a value is read once).
inline Value::Kind kind_of(const Content& c) { return c.kind; }
inline Value::Kind kind_of(const Value& v) { return v.kind(); }
inline bool cut_short(const Content& c) { return c.incomplete; }
inline bool cut_short(const Value&) { return false; }
inline size_t begin_of(const Content& c) { return c.begin; }
inline size_t begin_of(const Value&) { return 0; }
inline size_t end_of(const Content& c) { return c.end; }
inline size_t end_of(const Value&) { return 0; }
inline bool bool_of(const Content& c) { return c.boolean; }
inline bool bool_of(const Value& v) { return v.as_bool(); }
inline uint64_t u64_of(const Content& c) { return c.u64; }
inline uint64_t u64_of(const Value& v) { return v.as_u64(); }
inline int64_t i64_of(const Content& c) { return c.i64; }
inline int64_t i64_of(const Value& v) { return v.as_i64(); }
inline double f64_of(const Content& c) { return c.f64; }
inline double f64_of(const Value& v) { return v.as_f64_exact(); }
inline std::string_view text_of(const Content& c) { return c.text; }
inline std::string_view text_of(const Value& v) { return v.as_string(); }
inline std::string take_text(const Content& c) { return c.text; }
inline std::string take_text(Value& v) { return std::move(v.as_string()); }
inline const std::vector<Content>& elements_of(const Content& c) { return c.elements; }
inline Array& elements_of(Value& v) { return v.as_array(); }
inline std::span<const ContentMember> members_of(const Content& c) { return c.members; }
inline std::span<ObjectMember> members_of(Value& v) { return {v.as_object().begin(), v.as_object().end()}; }
inline std::string_view key_of(const ContentMember& m) { return m.key; }
inline std::string_view key_of(const ObjectMember& m) { return m.key; }
inline size_t key_end_of(const ContentMember& m) { return m.key_end; }
inline size_t key_end_of(const ObjectMember&) { return 0; }
inline const Content& value_of(const ContentMember& m) { return m.value; }
inline Value& value_of(ObjectMember& m) { return m.value; }
inline Unexpected unexpected_of(const Content& c) { return c.unexpected(); }
Unexpected unexpected_of(const Value& v);

inline Err<ReadError> fail(std::string message) { return Err<ReadError>{ReadError{std::move(message), {}}}; }

inline Err<ReadError> fail_at(const ReadContext& ctx, std::string message, size_t offset) {
  ReadError e{std::move(message), {}};
  if (ctx.mode == ReadMode::text) e.position = position_of_offset(ctx.text, offset);
  return Err<ReadError>{std::move(e)};
}

// Where the reader stands after content `c`: past a scalar that it had to take
// to name it, before an array or object it only looked at.
template <class N>
size_t offset_after_look(const N& c) {
  return (kind_of(c) == Value::Kind::array || kind_of(c) == Value::Kind::object) ? begin_of(c) : end_of(c);
}

template <class N>
bool is_container(const N& c) {
  return kind_of(c) == Value::Kind::array || kind_of(c) == Value::Kind::object;
}

inline Err<ReadError> interrupted(const ReadContext& ctx) {
  if (ctx.syntax_error) return Err<ReadError>{*ctx.syntax_error};
  return Err<ReadError>{ReadError{std::string(messages::eof_value), {}}};
}

template <class N>
Err<ReadError> type_error(const ReadContext& ctx, const N& c, std::string_view expected) {
  return fail_at(ctx, messages::invalid_type(unexpected_of(c), expected), offset_after_look(c));
}

template <class N>
Err<ReadError> value_error(const ReadContext& ctx, const N& c, std::string_view expected) {
  return fail_at(ctx, messages::invalid_value(unexpected_of(c), expected), offset_after_look(c));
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
  bool exceeded() const { return ctx.depth > ctx.max_depth; }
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
// One sink for the three compact writers: appending text, counting the exact size, and counting
// against a byte budget. The walker writes through it, so it is compiled once for all three.
class ByteSink {
 public:
  ExponentSign exponent = ExponentSign::negative_only;

  explicit ByteSink(TextSink& s) : exponent(s.exponent), mode_(Mode::text), text_(&s.out) {}
  explicit ByteSink(SizeCounter& s) : exponent(s.exponent), mode_(Mode::count), count_(&s.count) {}
  explicit ByteSink(ByteBudget& s) : exponent(s.exponent), mode_(Mode::budget), count_(&s.count), limit_(s.limit) {}

  bool put(std::string_view s) {
    switch (mode_) {
      case Mode::text: text_->append(s); return true;
      case Mode::count: *count_ += s.size(); return true;
      case Mode::budget: return add(s.size());
    }
    return false;
  }
  bool put(char c) {
    switch (mode_) {
      case Mode::text: text_->push_back(c); return true;
      case Mode::count: ++*count_; return true;
      case Mode::budget: return add(1);
    }
    return false;
  }
  // The text written to, for a writer that puts several pieces at once; null while counting,
  // where each piece is counted as it is put.
  std::string* text() const { return mode_ == Mode::text ? text_ : nullptr; }

 private:
  enum class Mode : uint8_t { text, count, budget };
  // The byte budget's rule: an empty write never fails; the count saturates and keeps the
  // failed addition.
  bool add(uint64_t n) {
    if (n == 0) return true;
    *count_ = (*count_ > UINT64_MAX - n) ? UINT64_MAX : *count_ + n;
    return *count_ <= limit_;
  }

  Mode mode_;
  std::string* text_ = nullptr;
  uint64_t* count_ = nullptr;
  uint64_t limit_ = 0;
};

// ---------------------------------------------------------------------------
// Tables.

enum class Presence : uint8_t { required, optional, defaulted };
enum class UnionStyle : uint8_t { internally_tagged, untagged, single_key };

struct TypeCodec;
// Child codecs are reached through their getter, so a table never needs the codec of a record
// nested in it to be built (or compiled) first.
using CodecRef = const TypeCodec& (*)();

struct FieldEntry {
  std::string_view key;
  // The text writers' `,"key":` for the member, its comma dropped before a record's first; empty
  // for a flattened member.
  std::string_view written_key;
  size_t offset = 0;  // of the member in the record
  CodecRef codec = nullptr;
  // Whether writers put the member: an optional that holds a value, a list unless it is empty
  // and left out when empty; anything else always.
  bool (*present)(const void* member, bool omit_empty) = nullptr;
  // The default of a defaulted member made by a function: `make` is the description's
  // `T (*)()`, kept as a plain function pointer and called back as its own type.
  void (*assign_default)(void* member, void (*make)()) = nullptr;
  void (*make_default)() = nullptr;
  Presence presence = Presence::required;
  bool left_off = false;
  bool absent_as_null = false;
  bool omit_empty = false;
  bool is_flatten = false;
  // A flattened member held out of line (a json::Boxed): the box is reached through these, and
  // `codec` is its content's. Null for a member held in place.
  const void* (*box_get)(const void* member) = nullptr;  // the content, or null for an empty box
  void* (*box_fill)(void* member) = nullptr;             // a fresh default content
  void (*box_empty)(void* member) = nullptr;
};

// What a described member's entry takes from its description besides its type and place: the part
// of json::Field that is alike for every member type.
struct FieldSettings {
  std::string_view key;
  Presence presence = Presence::required;
  bool left_off = false;        // may be left off the end of the array form
  bool absent_as_null = false;  // writers put null for an absent optional
  bool omit_empty = false;      // writers leave out an empty list (or a false bool)
  // How a default made by a function (json::Field's maker, else the member's initial value) is
  // put in the member.
  void (*assign_default)(void* member, void (*make)()) = nullptr;
};

struct RecordTable {
  std::string_view name;
  std::span<const FieldEntry> fields;
  bool has_flatten = false;
  bool refuses_unknown_keys = false;  // a key naming no member is refused, not skipped
  bool singular_when_one = false;     // a one-member array form is "with 1 element"
  size_t (*matcher)(std::string_view key) = nullptr;  // another record's key table, when shared
  // The members a missing key concerns, in order: the required ones and those defaulted by a
  // function. Reading an object settles only these.
  std::span<const uint16_t> settled;
  // The record's position of `key` in declaration order; fields.size() for a key naming none.
  size_t match(std::string_view key) const;
};

struct AlternativeEntry {
  std::string_view name;  // the tag value or key; unused when untagged
  bool is_fallback = false;
  bool is_unit = false;
  bool takes_any_body = false;  // the body beside the tag is not read (internally tagged unions)
  bool is_record = false;     // a described record (the only kind a tagged union holds)
  CodecRef codec = nullptr;   // null for an alternative with no JSON form (a unit)
};

// Reads into a fresh alternative; the union takes it only when the read succeeds.
using FillAlternative = ReadStatus (*)(void* state, void* alternative);

struct UnionTable {
  UnionStyle style = UnionStyle::untagged;
  std::string_view name;
  std::string_view tag;
  // Read straight from a text or value (not from content a union buffered), the tag must be a
  // name, and its refusals stand at the tag itself.
  bool names_only_when_direct = false;
  // Wherever it is read, the tag must be a name.
  bool names_only = false;
  // An integer tag past the last alternative reads as the fallback.
  bool index_past_the_end_falls_back = false;
  std::span<const AlternativeEntry> alternatives;
  size_t (*index)(const void* u) = nullptr;
  const void* (*get)(const void* u, size_t i) = nullptr;
  // Builds alternative i default-initialised, lets `fill` read into it and, when that
  // succeeds, moves it into the union.
  ReadStatus (*emplace_read)(void* u, size_t i, FillAlternative fill, void* state) = nullptr;
};

struct EnumEntry {
  int64_t value;
  std::string_view name;
};

struct EnumTable {
  std::string_view name;
  std::span<const EnumEntry> names;
  // Opt-in modes of the description (json/record.hpp): read from the text, a number, boolean,
  // array or map of other than one key is "expected value"; read from content or a value, {"name": {}} reads as a unit.
  bool expected_value_when_direct = false;
  bool empty_map_as_unit_when_buffered = false;
  // Only in content a union buffered, {"name": {}} reads as a unit; from a value or the text not.
  bool empty_map_as_unit_only_in_union_content = false;
  int64_t (*get)(const void* e) = nullptr;
  void (*set)(void* e, int64_t v) = nullptr;
};

struct ListOps;
struct OptionalOps;

// A std::vector or an optional holder of a type with a table (a described type, or another such
// holder): one walker writes and reads them all, given the element's table, where each had
// compiled its own loops and readers, a third of the code of a family's codecs.
struct ListTable {
  CodecRef element = nullptr;
  size_t stride = 0;  // of an element
  size_t (*size)(const void* list) = nullptr;
  const void* (*data)(const void* list) = nullptr;
  const ListOps* ops = nullptr;
};

struct OptionalTable {
  CodecRef element = nullptr;
  const void* (*get)(const void* holder) = nullptr;  // the held value, or null while absent
  const OptionalOps* ops = nullptr;
};

// How one type is written and read. Described types carry their table, lists and optionals of
// them theirs; every other member type carries its codec's functions.
struct TypeCodec {
  enum class Kind : uint8_t { plain, record, union_, enum_, list, optional };
  Kind kind = Kind::plain;
  const RecordTable* record = nullptr;
  const UnionTable* union_ = nullptr;
  const EnumTable* enum_ = nullptr;
  const ListTable* list = nullptr;
  const OptionalTable* optional = nullptr;
  std::string (*expecting)() = nullptr;
  bool (*write)(ByteSink& s, const void* v) = nullptr;
  Value (*to_value)(const void* v) = nullptr;
  ReadStatus (*read)(const Content& c, ReadContext& ctx, void* out) = nullptr;
  // Reads a value the caller gave up, taking what it holds; a codec that reads only content
  // reads that node converted to content.
  ReadStatus (*read_value)(Value& v, ReadContext& ctx, void* out) = nullptr;
  // Reads the value at the cursor straight from the text (a list's elements as they come, a
  // present optional as its type reads, a string without a parsed copy), any value it does not
  // take so parsed whole and read as content; null for a type whose value is always parsed whole.
  ReadStatus (*read_text)(TextCursor& text, ReadContext& ctx, void* out) = nullptr;
};

// The walker: every form of every described type.
std::string codec_expecting(const TypeCodec& t);
bool codec_write(const TypeCodec& t, ByteSink& s, const void* v);
Value codec_to_value(const TypeCodec& t, const void* v);
ReadStatus codec_read(const TypeCodec& t, const Content& c, ReadContext& ctx, void* out);
// The same straight from a value (value mode, or buffered inside a union), moving out what it
// takes: no second tree is built.
ReadStatus codec_read_value(const TypeCodec& t, Value& v, ReadContext& ctx, void* out);
// Reads the value at the cursor in one pass (ctx in text mode over the cursor's text): records
// and lists are read as their members and elements are met; every other value is parsed whole
// first and read from that content, which gives the same refusals at the same positions as
// reading the content of the whole text. An internally tagged union whose tag comes first is read
// straight, in the content's mode, and parsed whole only to answer a refusal.
ReadStatus codec_read_text(const TypeCodec& t, TextCursor& text, ReadContext& ctx, void* out);
// The value at the cursor parsed whole, then read by `read` as content of the text: how a codec's
// read_text takes a value it does not read straight.
ReadStatus read_parsed_text(TextCursor& text, ReadContext& ctx, void* out,
                            ReadStatus (*read)(const Content& c, ReadContext& ctx, void* out));

// ---------------------------------------------------------------------------
// Lists, optionals and maps of any element type. Their readers are compiled once here; each
// holder type gives only the few operations below (json/record.hpp builds them), so a unit that
// reads a dozen list types does not compile a dozen copies of the same loop.

// An element's own reader, from content or from a value given up.
using ReadContentFn = ReadStatus (*)(const Content& c, ReadContext& ctx, void* out);
using ReadValueFn = ReadStatus (*)(Value& v, ReadContext& ctx, void* out);

// The entry points' work apart from their type (json/record.hpp's read_json_text and the others),
// compiled once here rather than in every unit that reads a record: a text parsed to content, its
// syntax error kept for the place where `read` reaches it, then the trailing characters checked;
// buffered content read whole; a value given up, its depth checked before anything recurses; a
// text read in one pass by the type's table.
ReadStatus read_whole_text(std::string_view text, int max_depth, ReadContentFn read, void* out);
ReadStatus read_whole_content(const Content& c, ReadContentFn read, void* out);
ReadStatus read_whole_value(const TypeCodec& t, Value& v, void* out);
ReadStatus read_whole_text_in_one_pass(const TypeCodec& t, std::string_view text, void* out);


// Each reader is given only the element reader its path uses (for content, for a value, or the
// element's table for the one-pass reader), so a holder read one way compiles nothing of the others.
struct ListOps {
  void (*clear)(void* list) = nullptr;
  void (*reserve)(void* list, size_t n) = nullptr;
  void* (*append)(void* list) = nullptr;  // a default element put at the end
};

struct OptionalOps {
  void (*reset)(void* holder) = nullptr;
  void* (*emplace)(void* holder) = nullptr;  // a fresh default value held
};

// Reads one value and, when that succeeds, puts it under `key` (the last of a repeated key wins).
using ReadMapEntryFn = ReadStatus (*)(void* map, std::string_view key, const Content& c, ReadContext& ctx);
using ReadMapEntryValueFn = ReadStatus (*)(void* map, std::string_view key, Value& v, ReadContext& ctx);

// An array read element by element; refused as "a sequence".
ReadStatus read_list(const ListOps& ops, ReadContentFn read, const Content& c, ReadContext& ctx, void* out);
ReadStatus read_list(const ListOps& ops, ReadValueFn read, Value& v, ReadContext& ctx, void* out);
// The same, each element read as the text is met by its table; anything but an array is parsed
// whole first and read by `read`.
ReadStatus read_list_text(const ListOps& ops, CodecRef element, ReadContentFn read, TextCursor& text,
                          ReadContext& ctx, void* out);
// Null reads as absent; a failed read leaves the holder empty.
ReadStatus read_optional(const OptionalOps& ops, ReadContentFn read, const Content& c, ReadContext& ctx, void* out);
ReadStatus read_optional(const OptionalOps& ops, ReadValueFn read, Value& v, ReadContext& ctx, void* out);
ReadStatus read_optional_text(const OptionalOps& ops, CodecRef element, TextCursor& text, ReadContext& ctx,
                              void* out);
// An object read member by member; refused as "a map".
ReadStatus read_map(void (*clear)(void* map), ReadMapEntryFn read, const Content& c, ReadContext& ctx, void* out);
ReadStatus read_map(void (*clear)(void* map), ReadMapEntryValueFn read, Value& v, ReadContext& ctx, void* out);

namespace detail {
// The generic part of lowering a record: its members' written keys, the members a missing key
// settles, and the table that views them. `fields` are filled in declaration order.
void finish_record_table(std::span<FieldEntry> fields, std::span<uint16_t> settled, std::string& written_keys,
                         RecordTable& table);
}  // namespace detail

// A record read from some members of an object that another reader holds (those a primitive's
// kind left for its metadata): read in buffered mode as the record's object form, members naming
// none of its keys skipped; a refusal stands at `end`, the holding object's end.
ReadStatus codec_read_members(const TypeCodec& t, std::span<const ContentMember* const> members, size_t end,
                              ReadContext& ctx, void* out);
// A record's members written into an object another writer has opened.
bool codec_write_members(const TypeCodec& t, OpenObject<ByteSink>& o, const void* v);

}  // namespace qmd::json
