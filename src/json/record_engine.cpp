// The one walker over record, union and enum tables (json/record_engine.hpp).
#include "json/record_engine.hpp"
#include "json/record_text_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "base/thread_scratch.hpp"
#include "json/text_writer.hpp"

namespace qmd::json {

namespace {

using namespace detail;

// Keys are short: compared in place a word at a time, the last word overlapping the one before.
bool same_key(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  const auto word_at = [](const char* s, size_t at, auto word) {
    std::memcpy(&word, s + at, sizeof word);
    return word;
  };
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) {
      if (word_at(p, i, uint64_t{}) != word_at(q, i, uint64_t{})) return false;
    }
    return word_at(p, n - 8, uint64_t{}) == word_at(q, n - 8, uint64_t{});
  }
  if (n >= 4) {
    return word_at(p, 0, uint32_t{}) == word_at(q, 0, uint32_t{}) &&
           word_at(p, n - 4, uint32_t{}) == word_at(q, n - 4, uint32_t{});
  }
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != q[i]) return false;
  }
  return true;
}

const void* member_of(const void* record, const FieldEntry& f) {
  return static_cast<const char*>(record) + f.offset;
}
void* member_of(void* record, const FieldEntry& f) { return static_cast<char*>(record) + f.offset; }

// What a flattened member holds: the member itself, or its box's content (null when empty).
const void* flattened_content(const FieldEntry& f, const void* member) {
  return f.box_get ? f.box_get(member) : member;
}

// The members of an object as a reader sees them: all of them, or those a parent set aside for a
// flattened member; a union's tag left out. M is a member of parsed content (const
// ContentMember) or of a value the reader takes apart (ObjectMember).
template <class M>
struct MemberView {
  std::span<M> all;
  const std::span<M* const>* picked = nullptr;
  std::string_view skip;
  bool incomplete = false;  // the object was cut short by a syntax error

  template <class Fn>
  ReadStatus each(Fn&& fn) const {
    if (picked) {
      for (M* m : *picked) {
        if (!skip.empty() && key_of(*m) == skip) continue;
        QMD_TRY(fn(*m));
      }
    } else {
      for (M& m : all) {
        if (!skip.empty() && key_of(m) == skip) continue;
        QMD_TRY(fn(m));
      }
    }
    return Ok{};
  }
};

// The node a member holds: const Content or Value.
template <class M>
using NodeOf = std::remove_reference_t<decltype(value_of(std::declval<M&>()))>;

Err<ReadError> place_at(const ReadContext& ctx, ReadError e, size_t offset) {
  if (ctx.mode == ReadMode::text && !e.has_position()) e.position = position_of_offset(ctx.text, offset);
  return Err<ReadError>{std::move(e)};
}

std::string record_expecting(const RecordTable& r) { return "struct " + std::string(r.name); }
std::string record_length_expecting(const RecordTable& r) {
  const bool one = r.singular_when_one && r.fields.size() == 1;
  return "struct " + std::string(r.name) + " with " + std::to_string(r.fields.size()) + (one ? " element" : " elements");
}

Err<ReadError> unknown_key(const ReadContext& ctx, const RecordTable& r, std::string_view key, size_t key_end) {
  std::vector<std::string_view> keys;
  keys.reserve(r.fields.size());
  for (const FieldEntry& f : r.fields) keys.push_back(f.key);
  return fail_at(ctx, messages::unknown_field(key, keys.data(), keys.size()), key_end);
}

std::string union_expecting(const UnionTable& u) {
  switch (u.style) {
    case UnionStyle::internally_tagged: return "internally tagged enum " + std::string(u.name);
    case UnionStyle::untagged: return "untagged enum " + std::string(u.name);
    case UnionStyle::single_key: break;
  }
  return "string or map";
}

// The members a record sets aside for its flattened member, in order; the few that most records
// set aside need no allocation (runs, the most numerous records, flatten their formatting).
template <class M>
class SetAside {
 public:
  void push_back(M* m) {
    if (size_ < kInline) {
      inline_[size_++] = m;
      return;
    }
    if (heap_.empty()) heap_.assign(inline_, inline_ + kInline);
    heap_.push_back(m);
    ++size_;
  }
  std::span<M* const> members() const {
    return size_ <= kInline ? std::span<M* const>(inline_, size_)
                            : std::span<M* const>(heap_);
  }

 private:
  static constexpr size_t kInline = 16;
  M* inline_[kInline] = {};
  size_t size_ = 0;
  std::vector<M*> heap_;
};

// Which members of a record were given; records of up to 64 members need no allocation.
class SeenSet {
 public:
  explicit SeenSet(size_t n) {
    if (n > kInline) heap_ = std::make_unique<bool[]>(n);
  }
  bool* data() { return heap_ ? heap_.get() : inline_; }

 private:
  static constexpr size_t kInline = 64;
  bool inline_[kInline] = {};
  std::unique_ptr<bool[]> heap_;
};

// ---------------------------------------------------------------------------
// Writers.

// The comma, the key and the colon of a member. Written as text, a key that needs no escape (as
// every described key) goes in one piece.
bool put_key(OpenObject<ByteSink>& o, std::string_view key) {
  std::string* text = o.sink.text();
  if (!text || std::any_of(key.begin(), key.end(), [](char c) { return detail::needs_escape(static_cast<unsigned char>(c)); })) {
    return o.key(key);
  }
  char piece[64];
  if (key.size() > sizeof piece - 4) return o.key(key);
  size_t n = 0;
  if (o.has_member) piece[n++] = ',';
  o.has_member = true;
  piece[n++] = '"';
  std::memcpy(piece + n, key.data(), key.size());
  n += key.size();
  piece[n++] = '"';
  piece[n++] = ':';
  text->append(piece, n);
  return true;
}

bool write_union_flat(OpenObject<ByteSink>& o, const UnionTable& u, const void* v);

// A member's key: its `,"key":` in one piece when writing text; piece by piece when counting,
// where a budget stops at the first byte past it.
bool put_member_key(OpenObject<ByteSink>& o, const FieldEntry& f) {
  if (!o.sink.text() || f.written_key.empty()) return o.key(f.key);
  o.sink.text()->append(f.written_key.substr(o.has_member ? 0 : 1));
  o.has_member = true;
  return true;
}

// The members of a record into an open object.
bool write_record_fields(OpenObject<ByteSink>& o, const RecordTable& r, const void* v) {
  for (const FieldEntry& f : r.fields) {
    const void* m = member_of(v, f);
    if (f.is_flatten) {
      const void* held = flattened_content(f, m);
      if (!held) continue;
      const TypeCodec& codec = f.codec();
      const bool ok = codec.kind == TypeCodec::Kind::record ? write_record_fields(o, *codec.record, held)
                                                            : write_union_flat(o, *codec.union_, held);
      if (!ok) return false;
      continue;
    }
    if (!f.present(m, f.omit_empty)) {
      if (!f.absent_as_null) continue;
      if (!put_member_key(o, f) || !write_null(o.sink)) return false;
      continue;
    }
    if (!put_member_key(o, f) || !codec_write(f.codec(), o.sink, m)) return false;
  }
  return true;
}

bool write_union_flat(OpenObject<ByteSink>& o, const UnionTable& u, const void* v) {
  const size_t i = u.index(v);
  const AlternativeEntry& a = u.alternatives[i];
  if (!a.is_record) return false;
  return put_key(o, u.tag) && write_string(o.sink, a.name) && write_record_fields(o, *a.codec().record, u.get(v, i));
}

bool write_record(ByteSink& s, const RecordTable& r, const void* v) {
  if (!s.put('{')) return false;
  OpenObject<ByteSink> o{s};
  if (!write_record_fields(o, r, v)) return false;
  return s.put('}');
}

bool write_union(ByteSink& s, const UnionTable& u, const void* v) {
  const size_t i = u.index(v);
  const AlternativeEntry& a = u.alternatives[i];
  const void* alt = u.get(v, i);
  switch (u.style) {
    case UnionStyle::untagged:
      return a.codec && codec_write(a.codec(), s, alt);
    case UnionStyle::single_key: {
      if (a.is_unit) return write_string(s, a.name);
      if (!a.codec) return false;
      if (!s.put('{')) return false;
      OpenObject<ByteSink> o{s};
      if (!o.key(a.name) || !codec_write(a.codec(), s, alt)) return false;
      return s.put('}');
    }
    case UnionStyle::internally_tagged: {
      if (!a.is_record) return false;
      if (!s.put('{')) return false;
      OpenObject<ByteSink> o{s};
      if (!put_key(o, u.tag) || !write_string(s, a.name)) return false;
      if (!write_record_fields(o, *a.codec().record, alt)) return false;
      return s.put('}');
    }
  }
  return false;
}

bool write_enum(ByteSink& s, const EnumTable& e, const void* v) {
  const int64_t value = e.get(v);
  for (const EnumEntry& n : e.names) {
    if (n.value == value) return write_string(s, n.name);
  }
  return write_string(s, std::string_view());
}

// ---------------------------------------------------------------------------
// Value form.

Value union_to_value(const UnionTable& u, const void* v);

// The members are gathered in field order and sorted once: putting each into the object would
// grow it step by step and shift its members for every field that sorts before the last.
void gather_record_fields(std::vector<ObjectMember>& out, const RecordTable& r, const void* v) {
  for (const FieldEntry& f : r.fields) {
    const void* m = member_of(v, f);
    const TypeCodec& codec = f.codec();
    if (f.is_flatten) {
      const void* held = flattened_content(f, m);
      if (!held) continue;
      if (codec.kind == TypeCodec::Kind::record) {
        gather_record_fields(out, *codec.record, held);
      } else {
        Value whole = union_to_value(*codec.union_, held);
        for (auto& member : whole.as_object()) out.push_back(std::move(member));
      }
      continue;
    }
    if (!f.present(m, f.omit_empty)) {
      if (f.absent_as_null) out.push_back(ObjectMember{std::string(f.key), Value()});
      continue;
    }
    out.push_back(ObjectMember{std::string(f.key), codec_to_value(codec, m)});
  }
}

// The buffer a record's members are gathered in, one per level of nesting and kept between
// records: a record declares many more fields than most of its values set, and a fresh buffer
// sized for all of them cost an allocation of the whole field list per record written.
class GatherBuffer {
 public:
  GatherBuffer() : levels_(thread_scratch<Levels>()) {
    if (levels_.depth == levels_.buffers.size()) levels_.buffers.emplace_back();
    members_ = &levels_.buffers[levels_.depth++];
  }
  ~GatherBuffer() {
    members_->clear();
    // A deeply nested value leaves no buffer per level behind once it is written.
    if (--levels_.depth == 0 && levels_.buffers.size() > kKeptLevels) levels_.buffers.resize(kKeptLevels);
  }
  GatherBuffer(const GatherBuffer&) = delete;
  GatherBuffer& operator=(const GatherBuffer&) = delete;
  std::vector<ObjectMember>& members() { return *members_; }

 private:
  // Enough for the nesting of ordinary documents, which keep their buffers between values.
  static constexpr size_t kKeptLevels = 32;
  struct Levels {
    // A deque, so that the buffers of the levels still gathering stay where they are when a
    // deeper level is added.
    std::deque<std::vector<ObjectMember>> buffers;
    size_t depth = 0;
  };
  Levels& levels_;  // the thread's
  std::vector<ObjectMember>* members_;
};

// A later member of the same key replaces an earlier one, as putting them in turn would.
Value record_to_value(const RecordTable& r, const void* v, const ObjectMember* tag = nullptr) {
  GatherBuffer buffer;
  gather_record_fields(buffer.members(), r, v);
  if (tag != nullptr) buffer.members().push_back(*tag);
  return Value(Object::from_member_buffer(buffer.members()));
}

Value union_to_value(const UnionTable& u, const void* v) {
  const size_t i = u.index(v);
  const AlternativeEntry& a = u.alternatives[i];
  const void* alt = u.get(v, i);
  switch (u.style) {
    case UnionStyle::untagged:
      if (a.codec) return codec_to_value(a.codec(), alt);
      break;
    case UnionStyle::single_key: {
      if (a.is_unit) return Value(a.name);
      if (a.codec) {
        Object o;
        o.put(std::string(a.name), codec_to_value(a.codec(), alt));
        return Value(std::move(o));
      }
      break;
    }
    case UnionStyle::internally_tagged:
      if (a.is_record) {
        const ObjectMember tag{std::string(u.tag), Value(a.name)};
        return record_to_value(*a.codec().record, alt, &tag);
      }
      break;
  }
  return Value();
}

Value enum_to_value(const EnumTable& e, const void* v) {
  const int64_t value = e.get(v);
  for (const EnumEntry& n : e.names) {
    if (n.value == value) return Value(n.name);
  }
  return Value(std::string_view());
}

// ---------------------------------------------------------------------------
// Readers.

// Every reader below takes its node as N: const Content, read where it stands, or Value, taken
// apart as it is read. The two give the same refusals; only content has offsets and repeated keys.
template <class N>
ReadStatus read_node(const TypeCodec& t, N& c, ReadContext& ctx, void* out);

template <class N, class Read>
ReadStatus read_list_node(const ListOps& ops, Read read, N& c, ReadContext& ctx, void* out) {
  if (cut_short(c) && !is_container(c)) return interrupted(ctx);
  if (kind_of(c) != Value::Kind::array) return type_error(ctx, c, messages::expecting_sequence);
  DepthGuard guard(ctx);
  if (guard.exceeded()) return fail_at(ctx, std::string(messages::recursion_limit), begin_of(c) + 1);
  ops.clear(out);
  auto& elements = elements_of(c);
  ops.reserve(out, elements.size());
  for (auto& e : elements) {
    auto r = read(e, ctx, ops.append(out));
    if (!r) return Err<ReadError>{place_after_member(ctx, std::move(r).error(), end_of(e), ']')};
  }
  if (cut_short(c)) return interrupted(ctx);
  return Ok{};
}

// An array or object cut short by a syntax error is still read as far as it goes, as the
// one-pass reader meets it, so that a refusal earlier in it wins there too.
template <class N, class Read>
ReadStatus read_optional_node(const OptionalOps& ops, Read read, N& c, ReadContext& ctx, void* out) {
  if (cut_short(c) && !is_container(c)) return interrupted(ctx);
  if (kind_of(c) == Value::Kind::null) {
    ops.reset(out);
    return Ok{};
  }
  void* inner = ops.emplace(out);
  auto r = read(c, ctx, inner);
  if (!r) ops.reset(out);
  return r;
}


ReadStatus read_plain(const TypeCodec& t, const Content& c, ReadContext& ctx, void* out) { return t.read(c, ctx, out); }
ReadStatus read_plain(const TypeCodec& t, Value& v, ReadContext& ctx, void* out) { return t.read_value(v, ctx, out); }

template <class N>
ReadStatus read_field_at(const RecordTable& r, size_t index, N& c, ReadContext& ctx, void* out) {
  const FieldEntry& f = r.fields[index];
  if (f.is_flatten) return Ok{};  // never matched by a key
  return read_node(f.codec(), c, ctx, member_of(out, f));
}

// Forward: the one-pass reader of member `index`.
ReadStatus read_field_text(const RecordTable& r, size_t index, TextCursor& text, ReadContext& ctx, void* out);

// Settles the members that were not given: a required one refuses the record, a defaulted one
// takes its default, an optional one stays absent. `seen` says which were given; returns the
// first required member missing, or the member count.
size_t settle_missing(const RecordTable& r, const bool* seen, size_t from, bool array_form, void* out) {
  const size_t n = r.fields.size();
  if (!array_form && from == 0) {
    // Only the members a missing key concerns.
    for (const uint16_t i : r.settled) {
      const FieldEntry& f = r.fields[i];
      if (seen[i]) continue;
      if (f.presence == Presence::required) return i;
      f.assign_default(member_of(out, f), f.make_default);
    }
    return n;
  }
  for (size_t i = 0; i < n; ++i) {
    const FieldEntry& f = r.fields[i];
    if (f.is_flatten || seen[i] || i < from) continue;
    const bool may_be_missing = array_form ? f.left_off : f.presence != Presence::required;
    if (!may_be_missing) return i;
    if (f.presence == Presence::defaulted && f.make_default) f.assign_default(member_of(out, f), f.make_default);
  }
  return n;
}

// The position of `key` in `r`, looked for first from `next` on: writers put a record's members
// in declaration order, so most keys name a member after the one read before.
size_t match_from(const RecordTable& r, std::string_view key, size_t next) {
  const size_t n = r.fields.size();
  if (r.matcher) {
    if (next < n && !r.fields[next].is_flatten && same_key(r.fields[next].key, key)) return next;
    return r.matcher(key);
  }
  for (size_t i = next; i < n; ++i) {
    if (!r.fields[i].is_flatten && same_key(r.fields[i].key, key)) return i;
  }
  for (size_t i = 0; i < next && i < n; ++i) {
    if (!r.fields[i].is_flatten && same_key(r.fields[i].key, key)) return i;
  }
  return n;
}

template <class M>
ReadStatus read_tagged_members(const UnionTable& u, const MemberView<M>& view, size_t end, ReadContext& ctx,
                               void* out);

template <class M>
ReadStatus read_record_members(const RecordTable& r, const MemberView<M>& view, size_t end, ReadContext& ctx,
                               void* out);

// Whether some member names one of the flattened type's keys (any member, for a record that
// flattens a member of its own).
template <class M>
bool names_flattened(const TypeCodec& codec, std::span<M* const> rest) {
  for (M* m : rest) {
    if (codec.kind != TypeCodec::Kind::record) {
      if (key_of(*m) == codec.union_->tag) return true;
    } else if (codec.record->has_flatten || codec.record->match(key_of(*m)) != codec.record->fields.size()) {
      return true;
    }
  }
  return false;
}

// Whether a record's writers would put any member of it.
bool writes_a_member(const RecordTable& r, const void* v) {
  for (const FieldEntry& f : r.fields) {
    const void* m = member_of(v, f);
    if (!f.is_flatten) {
      if (f.absent_as_null || f.present(m, f.omit_empty)) return true;
      continue;
    }
    const void* held = flattened_content(f, m);
    if (!held) continue;
    const TypeCodec& codec = f.codec();
    if (codec.kind != TypeCodec::Kind::record || writes_a_member(*codec.record, held)) return true;
  }
  return false;
}

// Reads the flattened members of a record from the members no key of its own matched, as
// buffered content; a refusal stands at the object's end.
template <class M>
ReadStatus read_flattened(const RecordTable& r, std::span<M* const> rest_span, size_t end, ReadContext& ctx,
                          void* out) {
  for (const FieldEntry& f : r.fields) {
    if (!f.is_flatten) continue;
    const TypeCodec& codec = f.codec();
    void* member = member_of(out, f);
    if (f.box_fill && !names_flattened(codec, rest_span)) {
      f.box_empty(member);
      continue;
    }
    void* held = f.box_fill ? f.box_fill(member) : member;
    ReadStatus result = Ok{};
    {
      BufferedScope buffered(ctx);
      const MemberView<M> picked{{}, &rest_span, {}, false};
      if (codec.kind == TypeCodec::Kind::record) {
        result = read_record_members(*codec.record, picked, end, ctx, held);
      } else if (codec.union_->style != UnionStyle::internally_tagged) {
        result = fail(messages::no_untagged_variant(codec.union_->name));
      } else {
        result = read_tagged_members(*codec.union_, picked, end, ctx, held);
      }
    }
    if (!result) {
      if (f.box_empty) f.box_empty(member);
      return place_at(ctx, std::move(result).error(), end);
    }
    // Keys that were all null leave nothing to hold.
    if (f.box_empty && codec.kind == TypeCodec::Kind::record && !writes_a_member(*codec.record, held)) {
      f.box_empty(member);
    }
  }
  return Ok{};
}

// Reads the record from object members; `end` is the object's end offset.
template <class M>
ReadStatus read_record_members(const RecordTable& r, const MemberView<M>& view, size_t end, ReadContext& ctx,
                               void* out) {
  const size_t n = r.fields.size();
  SeenSet seen_set(n + 1);
  bool* seen = seen_set.data();
  SetAside<M> rest;
  size_t next = 0;
  QMD_TRY(view.each([&](M& m) -> ReadStatus {
    const std::string_view key = key_of(m);
    const size_t idx = match_from(r, key, next);
    next = idx + 1;
    if (idx == n) {
      if (r.refuses_unknown_keys) return unknown_key(ctx, r, key, key_end_of(m));
      if (cut_short(value_of(m))) return interrupted(ctx);
      if (r.has_flatten) rest.push_back(&m);
      return Ok{};
    }
    if (seen[idx]) return fail_at(ctx, messages::duplicate_field(key), key_end_of(m));
    seen[idx] = true;
    auto st = read_field_at(r, idx, value_of(m), ctx, out);
    if (!st) return Err<ReadError>{place_after_member(ctx, std::move(st).error(), end_of(value_of(m)), '}')};
    return Ok{};
  }));
  if (view.incomplete) return interrupted(ctx);
  const size_t missing = settle_missing(r, seen, 0, false, out);
  if (missing != n) return fail_at(ctx, messages::missing_field(r.fields[missing].key), end);
  if (r.has_flatten) return read_flattened(r, rest.members(), end, ctx, out);
  return Ok{};
}

// Reads the record from array elements, element i being member i.
template <class N>
ReadStatus read_record_elements(const RecordTable& r, std::span<N> elements, size_t end, ReadContext& ctx,
                                void* out, bool incomplete = false) {
  if (r.has_flatten) {
    return fail(messages::invalid_type(Unexpected::of(Unexpected::Kind::sequence), record_expecting(r)));
  }
  const size_t size = r.fields.size();
  const size_t n = std::min(elements.size(), size);
  for (size_t i = 0; i < n; ++i) {
    auto st = read_field_at(r, i, elements[i], ctx, out);
    if (!st) return Err<ReadError>{place_after_member(ctx, std::move(st).error(), end_of(elements[i]), ']')};
  }
  if (incomplete && elements.size() <= size) return interrupted(ctx);
  if (elements.size() < size) {
    SeenSet seen(size + 1);
    const size_t missing = settle_missing(r, seen.data(), n, true, out);
    if (missing != size) return fail_at(ctx, messages::invalid_length(missing, record_length_expecting(r)), end);
    return Ok{};
  }
  if (elements.size() > size) {
    switch (ctx.mode) {
      case ReadMode::text:
        return fail_at(ctx, std::string(messages::trailing_characters), begin_of(elements[size]) + 1);
      case ReadMode::value:
        return fail(messages::invalid_length(elements.size(), "fewer elements in array"));
      case ReadMode::buffered:
        return fail(messages::invalid_length(elements.size(), messages::elements_in_sequence(size)));
    }
  }
  return Ok{};
}

template <class N>
ReadStatus read_record(const RecordTable& r, N& c, ReadContext& ctx, void* out) {
  ++ctx.steps;
  if (cut_short(c) && !is_container(c)) return interrupted(ctx);
  if (kind_of(c) != Value::Kind::object && kind_of(c) != Value::Kind::array) {
    return type_error(ctx, c, record_expecting(r));
  }
  DepthGuard guard(ctx);
  if (guard.exceeded()) return fail_at(ctx, std::string(messages::recursion_limit), begin_of(c) + 1);
  if (kind_of(c) == Value::Kind::object) {
    const auto members = members_of(c);
    using M = typename decltype(members)::element_type;
    return read_record_members(r, MemberView<M>{members, nullptr, {}, cut_short(c)}, end_of(c), ctx, out);
  }
  if (r.has_flatten) return type_error(ctx, c, record_expecting(r));
  return read_record_elements(r, std::span(elements_of(c)), end_of(c), ctx, out, cut_short(c));
}

template <class N>
ReadStatus read_enum(const EnumTable& e, N& c, ReadContext& ctx, void* out) {
  auto find = [&](std::string_view s) -> const EnumEntry* {
    for (const EnumEntry& n : e.names) {
      if (n.name == s) return &n;
    }
    return nullptr;
  };
  auto unknown = [&](std::string_view s) {
    std::vector<std::string_view> list;
    list.reserve(e.names.size());
    for (const EnumEntry& n : e.names) list.push_back(n.name);
    return messages::unknown_variant(s, list.data(), list.size());
  };
  if (kind_of(c) == Value::Kind::string) {
    const EnumEntry* found = find(text_of(c));
    if (!found) return fail_at(ctx, unknown(text_of(c)), end_of(c));
    e.set(out, found->value);
    return Ok{};
  }
  const bool expect_value = e.expected_value_when_direct && ctx.mode == ReadMode::text;
  if (kind_of(c) == Value::Kind::object) {
    const auto members = members_of(c);
    if (members.size() != 1) {
      if (expect_value) {
        return fail_at(ctx, std::string(messages::expected_value), members.empty() ? end_of(c) : key_end_of(members[1]));
      }
      return fail_at(ctx, messages::invalid_value(unexpected_of(c), "map with a single key"), end_of(c));
    }
    auto& m = members[0];
    const EnumEntry* found = find(key_of(m));
    if (!found) return fail_at(ctx, unknown(key_of(m)), key_end_of(m));
    auto& value = value_of(m);
    const bool empty_map = kind_of(value) == Value::Kind::object && members_of(value).empty();
    const bool empty_map_unit = (e.empty_map_as_unit_when_buffered && ctx.mode != ReadMode::text) ||
                                (e.empty_map_as_unit_only_in_union_content && ctx.mode == ReadMode::buffered);
    const bool unit = kind_of(value) == Value::Kind::null || (empty_map && empty_map_unit);
    if (!unit) return type_error(ctx, value, "unit");
    e.set(out, found->value);
    return Ok{};
  }
  if (expect_value) return fail_at(ctx, std::string(messages::expected_value), begin_of(c) + 1);
  return type_error(ctx, c, "string or map");
}

// Reads the tag's value: a string naming an alternative, or a whole number taken as the
// alternative's index unless only names are taken. Returns the alternative's index (a
// fallback's for an unknown name).
template <class N>
Result<size_t, ReadError> read_tag(const UnionTable& u, const N& tag, bool names_only = false) {
  const auto& alts = u.alternatives;
  const size_t n = alts.size();
  if (kind_of(tag) == Value::Kind::string) {
    const std::string_view text = text_of(tag);
    for (size_t k = 0; k < n; ++k) {
      if (!alts[k].is_fallback && alts[k].name == text) return k;
    }
    for (size_t k = 0; k < n; ++k) {
      if (alts[k].is_fallback) return k;
    }
    std::vector<std::string_view> listed;
    for (const AlternativeEntry& a : alts) {
      if (!a.is_fallback) listed.push_back(a.name);
    }
    return fail(messages::unknown_variant(text, listed.data(), listed.size()));
  }
  if (kind_of(tag) == Value::Kind::unsigned_integer && !names_only && !u.names_only) {
    if (u64_of(tag) < n) return static_cast<size_t>(u64_of(tag));
    if (u.index_past_the_end_falls_back) {
      for (size_t k = 0; k < n; ++k) {
        if (alts[k].is_fallback) return k;
      }
    }
    return fail(messages::invalid_value(unexpected_of(tag), "variant index 0 <= i < " + std::to_string(n)));
  }
  return fail(messages::invalid_type(unexpected_of(tag), "variant identifier"));
}

ReadStatus emplace_default(const UnionTable& u, size_t i, void* out) {
  return u.emplace_read(out, i, [](void*, void*) -> ReadStatus { return Ok{}; }, nullptr);
}

template <class M>
struct MembersFill {
  const RecordTable* record;
  const MemberView<M>* view;
  size_t end;
  ReadContext* ctx;
  static ReadStatus run(void* state, void* alt) {
    auto* s = static_cast<MembersFill*>(state);
    return read_record_members(*s->record, *s->view, s->end, *s->ctx, alt);
  }
};

template <class N>
struct ElementsFill {
  const RecordTable* record;
  std::span<N> elements;
  size_t end;
  ReadContext* ctx;
  static ReadStatus run(void* state, void* alt) {
    auto* s = static_cast<ElementsFill*>(state);
    return read_record_elements(*s->record, s->elements, s->end, *s->ctx, alt);
  }
};

template <class N>
struct CodecFill {
  const TypeCodec* codec;
  N* content;
  ReadContext* ctx;
  static ReadStatus run(void* state, void* alt) {
    auto* s = static_cast<CodecFill*>(state);
    return read_node(*s->codec, *s->content, *s->ctx, alt);
  }
};

// The object form: the tag may stand anywhere and is read where it stands, so a bad tag is
// refused before a second one is met; the alternative reads the other members.
template <class M>
ReadStatus read_tagged_members(const UnionTable& u, const MemberView<M>& view, size_t end, ReadContext& ctx,
                               void* out) {
  bool tagged = false;
  size_t index = 0;
  QMD_TRY(view.each([&](M& m) -> ReadStatus {
    if (key_of(m) != u.tag) return Ok{};
    if (tagged) return fail(messages::duplicate_field(u.tag));
    QMD_TRY_ASSIGN(index, read_tag(u, value_of(m)));
    tagged = true;
    return Ok{};
  }));
  if (!tagged) return fail(messages::missing_field(u.tag));
  if (u.alternatives[index].is_fallback || u.alternatives[index].takes_any_body) return emplace_default(u, index, out);
  MemberView<M> rest = view;
  rest.skip = u.tag;
  MembersFill<M> fill{u.alternatives[index].codec().record, &rest, end, &ctx};
  return u.emplace_read(out, index, &MembersFill<M>::run, &fill);
}

// The array form: the tag first, then the alternative's array form.
template <class N>
ReadStatus read_tagged_elements(const UnionTable& u, N& c, ReadContext& ctx, void* out) {
  const auto elements = std::span(elements_of(c));
  if (elements.empty()) return fail(messages::missing_field(u.tag));
  QMD_TRY_ASSIGN(size_t index, read_tag(u, elements[0]));
  const auto rest = elements.subspan(1);
  if (u.alternatives[index].takes_any_body) return emplace_default(u, index, out);
  if (u.alternatives[index].is_fallback && !rest.empty()) {
    return fail(messages::invalid_length(rest.size(), messages::elements_in_sequence(0)));
  }
  using E = typename decltype(elements)::element_type;
  ElementsFill<E> fill{u.alternatives[index].codec().record, rest, end_of(c), &ctx};
  return u.emplace_read(out, index, &ElementsFill<E>::run, &fill);
}

// An internally tagged union read straight from the text: the tag is taken where it stands, by
// name only, and a refusal of it (or of the value's shape) is placed there; the alternative is
// then read from the members or elements set aside, as buffered content.
template <class N>
ReadStatus read_tagged_direct(const UnionTable& u, N& c, ReadContext& ctx, void* out) {
  if (cut_short(c) && !is_container(c)) return interrupted(ctx);
  const auto read_tag_at = [&](const auto& tag) -> Result<size_t, ReadError> {
    if (cut_short(tag)) return interrupted(ctx);
    auto index = read_tag(u, tag, true);
    if (!index) return place_at(ctx, std::move(index).error(), offset_after_look(tag));
    return index;
  };
  if (kind_of(c) == Value::Kind::array) {
    const auto elements = std::span(elements_of(c));
    if (elements.empty()) {
      return cut_short(c) ? interrupted(ctx) : fail_at(ctx, messages::missing_field(u.tag), end_of(c));
    }
    QMD_TRY_ASSIGN(size_t index, read_tag_at(elements[0]));
    if (cut_short(c)) return interrupted(ctx);
    const auto rest = elements.subspan(1);
    BufferedScope buffered(ctx);
    if (u.alternatives[index].takes_any_body) return emplace_default(u, index, out);
    if (u.alternatives[index].is_fallback && !rest.empty()) {
      return fail(messages::invalid_length(rest.size(), messages::elements_in_sequence(0)));
    }
    using E = typename decltype(elements)::element_type;
    ElementsFill<E> fill{u.alternatives[index].codec().record, rest, end_of(c), &ctx};
    return u.emplace_read(out, index, &ElementsFill<E>::run, &fill);
  }
  if (kind_of(c) != Value::Kind::object) return type_error(ctx, c, union_expecting(u));
  const auto members = members_of(c);
  using M = typename decltype(members)::element_type;
  size_t index = 0;
  bool tagged = false;
  for (M& m : members) {
    if (key_of(m) != u.tag) {
      if (cut_short(value_of(m))) return interrupted(ctx);
      continue;
    }
    if (tagged) return fail_at(ctx, messages::duplicate_field(u.tag), key_end_of(m));
    QMD_TRY_ASSIGN(index, read_tag_at(value_of(m)));
    tagged = true;
  }
  if (cut_short(c)) return interrupted(ctx);
  if (!tagged) return fail_at(ctx, messages::missing_field(u.tag), end_of(c));
  BufferedScope buffered(ctx);
  if (u.alternatives[index].is_fallback || u.alternatives[index].takes_any_body) {
    return emplace_default(u, index, out);
  }
  const MemberView<M> rest{members, nullptr, u.tag, false};
  MembersFill<M> fill{u.alternatives[index].codec().record, &rest, end_of(c), &ctx};
  return u.emplace_read(out, index, &MembersFill<M>::run, &fill);
}

// A name alone (a unit alternative) or an object with one key, the alternative's name, whose
// value the alternative reads.
template <class N>
ReadStatus read_single_key(const UnionTable& u, N& c, ReadContext& ctx, void* out) {
  std::string_view name;
  N* value = nullptr;
  if (kind_of(c) == Value::Kind::string) {
    name = text_of(c);
  } else if (kind_of(c) == Value::Kind::object) {
    const auto members = members_of(c);
    if (members.size() != 1) return fail(messages::invalid_value(unexpected_of(c), "map with a single key"));
    name = key_of(members[0]);
    value = &value_of(members[0]);
  } else {
    return fail(messages::invalid_type(unexpected_of(c), "string or map"));
  }
  const size_t n = u.alternatives.size();
  std::vector<std::string_view> names;
  names.reserve(n);
  for (const AlternativeEntry& a : u.alternatives) names.push_back(a.name);
  size_t index = n;
  for (size_t k = 0; k < n && index == n; ++k) {
    if (names[k] == name) index = k;
  }
  if (index == n) return fail(messages::unknown_variant(name, names.data(), n));
  const AlternativeEntry& a = u.alternatives[index];
  if (a.is_unit) {
    if (value && kind_of(*value) != Value::Kind::null) {
      return fail(messages::invalid_type(unexpected_of(*value), "unit"));
    }
    return emplace_default(u, index, out);
  }
  if (!value) {
    return fail(messages::invalid_type(Unexpected::of(Unexpected::Kind::unit_variant), "newtype variant"));
  }
  if (!a.codec) return emplace_default(u, index, out);
  CodecFill<N> fill{&a.codec(), value, &ctx};
  return u.emplace_read(out, index, &CodecFill<N>::run, &fill);
}

template <class N>
ReadStatus read_union(const UnionTable& u, N& c, ReadContext& ctx, void* out) {
  if (u.style == UnionStyle::untagged) {
    if constexpr (std::is_same_v<N, Value>) {
      // Each alternative is tried on the same value, which a read would take apart: they try
      // it as content, made once.
      const Content content = value_to_content(std::move(c));
      return read_union(u, content, ctx, out);
    } else {
      for (size_t i = 0; i < u.alternatives.size(); ++i) {
        // Retries stay linear in the input: past the step bound no alternative is tried.
        if (ctx.steps > ctx.step_limit) break;
        ++ctx.steps;
        const AlternativeEntry& a = u.alternatives[i];
        if (!a.codec) continue;
        CodecFill<N> fill{&a.codec(), &c, &ctx};
        if (u.emplace_read(out, i, &CodecFill<N>::run, &fill)) return Ok{};
      }
      return fail(messages::no_untagged_variant(u.name));
    }
  }
  if (u.style == UnionStyle::single_key) return read_single_key(u, c, ctx, out);
  if (kind_of(c) == Value::Kind::object) {
    const auto members = members_of(c);
    using M = typename decltype(members)::element_type;
    return read_tagged_members(u, MemberView<M>{members, nullptr, {}, false}, end_of(c), ctx, out);
  }
  if (kind_of(c) == Value::Kind::array) return read_tagged_elements(u, c, ctx, out);
  return fail(messages::invalid_type(unexpected_of(c), union_expecting(u)));
}

template <class N>
ReadStatus read_node(const TypeCodec& t, N& c, ReadContext& ctx, void* out) {
  switch (t.kind) {
    case TypeCodec::Kind::plain: return read_plain(t, c, ctx, out);
    case TypeCodec::Kind::record: return read_record(*t.record, c, ctx, out);
    case TypeCodec::Kind::list: {
      const TypeCodec& element = t.list->element();
      const auto read = [&element](auto& e, ReadContext& x, void* o) { return read_node(element, e, x, o); };
      return read_list_node(*t.list->ops, read, c, ctx, out);
    }
    case TypeCodec::Kind::optional: {
      const TypeCodec& element = t.optional->element();
      const auto read = [&element](N& e, ReadContext& x, void* o) { return read_node(element, e, x, o); };
      return read_optional_node(*t.optional->ops, read, c, ctx, out);
    }
    case TypeCodec::Kind::enum_:
      if (cut_short(c)) return interrupted(ctx);
      return read_enum(*t.enum_, c, ctx, out);
    case TypeCodec::Kind::union_: {
      if (t.union_->names_only_when_direct && t.union_->style == UnionStyle::internally_tagged &&
          ctx.mode != ReadMode::buffered) {
        // Read as met: a refusal of the tag wins over a syntax error later in the value.
        DepthGuard guard(ctx);
        if (guard.exceeded()) return fail_at(ctx, std::string(messages::recursion_limit), begin_of(c) + 1);
        return read_tagged_direct(*t.union_, c, ctx, out);
      }
      // A union takes its whole value before it looks at it.
      if (cut_short(c)) return interrupted(ctx);
      if (t.union_->style != UnionStyle::internally_tagged) {
        // No level of its own: the alternative's reader counts the object.
        BufferedScope buffered(ctx);
        return read_union(*t.union_, c, ctx, out);
      }
      DepthGuard guard(ctx);
      if (guard.exceeded()) return fail_at(ctx, std::string(messages::recursion_limit), begin_of(c) + 1);
      BufferedScope buffered(ctx);
      return read_union(*t.union_, c, ctx, out);
    }
  }
  return Ok{};
}

}  // namespace

namespace detail {

Unexpected unexpected_of(const Value& v) {
  Unexpected u;
  switch (v.kind()) {
    case Value::Kind::null: u.kind = Unexpected::Kind::null; break;
    case Value::Kind::boolean: u.kind = Unexpected::Kind::boolean; u.b = v.as_bool(); break;
    case Value::Kind::unsigned_integer: u.kind = Unexpected::Kind::unsigned_integer; u.u = v.as_u64(); break;
    case Value::Kind::signed_integer: u.kind = Unexpected::Kind::signed_integer; u.i = v.as_i64(); break;
    case Value::Kind::floating: u.kind = Unexpected::Kind::floating; u.d = v.as_f64_exact(); break;
    case Value::Kind::string: u.kind = Unexpected::Kind::string; u.s = v.as_string(); break;
    case Value::Kind::array: u.kind = Unexpected::Kind::sequence; break;
    case Value::Kind::object: u.kind = Unexpected::Kind::map; break;
  }
  return u;
}

// A member type with a writer alone sits only in records that are never read back.
ReadStatus refuse_unreadable(const Content& c, ReadContext& ctx, void*) {
  return type_error(ctx, c, "a readable type");
}
}  // namespace detail

size_t RecordTable::match(std::string_view key) const {
  if (matcher) return matcher(key);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!fields[i].is_flatten && same_key(fields[i].key, key)) return i;
  }
  return fields.size();
}

std::string codec_expecting(const TypeCodec& t) {
  switch (t.kind) {
    case TypeCodec::Kind::plain: return t.expecting();
    case TypeCodec::Kind::record: return record_expecting(*t.record);
    case TypeCodec::Kind::union_: return union_expecting(*t.union_);
    case TypeCodec::Kind::enum_: break;
    case TypeCodec::Kind::list: return std::string(messages::expecting_sequence);
    case TypeCodec::Kind::optional: return codec_expecting(t.optional->element());
  }
  return "string or map";
}

namespace {

bool write_list(ByteSink& s, const ListTable& l, const void* v) {
  if (!s.put('[')) return false;
  if (const size_t count = l.size(v)) {
    const TypeCodec& element = l.element();
    const char* at = static_cast<const char*>(l.data(v));
    for (size_t i = 0; i < count; ++i, at += l.stride) {
      if (i && !s.put(',')) return false;
      if (!codec_write(element, s, at)) return false;
    }
  }
  return s.put(']');
}

Value list_to_value(const ListTable& l, const void* v) {
  const size_t count = l.size(v);
  Array a;
  a.reserve(count);
  if (count) {
    const TypeCodec& element = l.element();
    const char* at = static_cast<const char*>(l.data(v));
    for (size_t i = 0; i < count; ++i, at += l.stride) a.push_back(codec_to_value(element, at));
  }
  return Value(std::move(a));
}

}  // namespace

bool codec_write(const TypeCodec& t, ByteSink& s, const void* v) {
  switch (t.kind) {
    case TypeCodec::Kind::plain: return t.write(s, v);
    case TypeCodec::Kind::record: return write_record(s, *t.record, v);
    case TypeCodec::Kind::union_: return write_union(s, *t.union_, v);
    case TypeCodec::Kind::enum_: return write_enum(s, *t.enum_, v);
    case TypeCodec::Kind::list: return write_list(s, *t.list, v);
    case TypeCodec::Kind::optional: {
      const void* held = t.optional->get(v);
      return held ? codec_write(t.optional->element(), s, held) : write_null(s);
    }
  }
  return false;
}

Value codec_to_value(const TypeCodec& t, const void* v) {
  switch (t.kind) {
    case TypeCodec::Kind::plain: return t.to_value(v);
    case TypeCodec::Kind::record: return record_to_value(*t.record, v);
    case TypeCodec::Kind::union_: return union_to_value(*t.union_, v);
    case TypeCodec::Kind::enum_: return enum_to_value(*t.enum_, v);
    case TypeCodec::Kind::list: return list_to_value(*t.list, v);
    case TypeCodec::Kind::optional: {
      const void* held = t.optional->get(v);
      return held ? codec_to_value(t.optional->element(), held) : Value();
    }
  }
  return Value();
}

ReadStatus codec_read(const TypeCodec& t, const Content& c, ReadContext& ctx, void* out) {
  return read_node(t, c, ctx, out);
}

ReadStatus codec_read_value(const TypeCodec& t, Value& v, ReadContext& ctx, void* out) {
  return read_node(t, v, ctx, out);
}



// ---------------------------------------------------------------------------
// Reading in one pass over the text. Each step mirrors the reader of content above on the tree
// one parse of the whole text would give, in the same order, so that the refusals and their
// positions are the same; only values that a reader must see whole are parsed before reading.
//
// An internally tagged union's value is one of those, and the most numerous (every block, extent
// and run of a layout input). Its fast twin, read_tagged_in_order, reads a value whose tag comes
// first straight from the text in buffered mode, which accepts and reads what the content's
// reader accepts and reads; any refusal on the way is answered by reading the value again,
// parsed whole, with the exact reader, so the twin's refusals carry no promise of message or
// position and cost no scan for one. Text read in buffered mode is always a fast twin's: a union
// met inside one is read the same way, and its refusal goes up to the union that began, the one
// that reads again, so a value is read at most twice.

namespace {

ReadStatus skip_text_rest(TextCursor& text, bool object, bool first, std::string_view tag = {});

// Takes a value that nothing reads, checked as the text reader checks it but not kept, so that
// an unknown member costs no parsed copy of itself.
ReadStatus skip_text_value(TextCursor& text) {
  const int next = text.skip_ws();
  if (next != '[' && next != '{') {
    Content scalar;
    if (std::optional<ReadError> syntax = text.parse_value(scalar)) return Err<ReadError>{std::move(*syntax)};
    return Ok{};
  }
  QMD_TRY(text.open());
  return skip_text_rest(text, next == '{', true);
}

// The rest of an open object or array taken unread; a union's tag that comes again is refused.
ReadStatus skip_text_rest(TextCursor& text, bool object, bool first, std::string_view tag) {
  std::string room;
  std::string_view key;
  for (;; first = false) {
    QMD_TRY_ASSIGN(const bool more, object ? text.next_key(first, room, key) : text.next_element(first));
    if (!more) return Ok{};
    if (object) {
      if (!tag.empty() && key == tag) return fail(messages::duplicate_field(tag));
      QMD_TRY(text.colon());
    }
    QMD_TRY(skip_text_value(text));
  }
}

// The members a record's own keys do not name, read straight into another record as they are
// met: a flattened record's, in a fast twin, or a primitive's metadata
// (codec_read_split_members_text).
struct RestRecord {
  const RecordTable* table = nullptr;
  void* member = nullptr;                  // the record, or what holds it when `fill` is set
  void* (*fill)(void* member) = nullptr;   // makes the record in its holder when its first key comes
  void (*empty)(void* member) = nullptr;   // empties a holder whose record would write nothing
  bool settled_unmet = false;              // settled even when none of its keys came
  void* into = nullptr;                    // the record being read, once one of its keys came
  size_t next = 0;                         // the member after the last one read
};

// How the members of an object are met: from its first, or after a union's tag (which may not
// come again); those naming none of the record's keys dropped, or read into a rest record.
struct MembersAt {
  bool first = true;
  std::string_view tag;
  RestRecord* rest = nullptr;
};

ReadStatus read_field_text(const RecordTable& r, size_t index, TextCursor& text, ReadContext& ctx, void* out) {
  const FieldEntry& f = r.fields[index];
  return codec_read_text(f.codec(), text, ctx, member_of(out, f));
}

const FieldEntry& flattened_field(const RecordTable& r) {
  size_t i = 0;
  while (!r.fields[i].is_flatten) ++i;
  return r.fields[i];
}

// The place of `key` in a record of many members, looked up in an index of its keys that the
// thread makes the first time it meets the record (kept for the last records met): the members a
// writer leaves out make a search from the last key read a long one in such a record.
size_t indexed_match(const RecordTable& r, std::string_view key, size_t next) {
  const size_t n = r.fields.size();
  if (next < n && !r.fields[next].is_flatten && same_key(r.fields[next].key, key)) return next;
  constexpr size_t kSlots = 256;
  constexpr uint8_t kEmpty = 0xff;
  if (r.matcher || n >= kSlots / 2) return match_from(r, key, next);
  const auto slot_of = [](std::string_view k) {
    size_t h = k.size();
    for (const char c : k) h = h * 31 + static_cast<unsigned char>(c);
    return h % kSlots;
  };
  struct Index {
    const RecordTable* table = nullptr;
    std::array<uint8_t, kSlots> slots{};
  };
  using Indexes = std::array<Index, 4>;
  Indexes& indexes = thread_scratch<Indexes>();
  Index& index = indexes[(reinterpret_cast<uintptr_t>(&r) >> 4) % indexes.size()];
  if (index.table != &r) {
    index.table = &r;
    index.slots.fill(kEmpty);
    for (size_t i = 0; i < n; ++i) {
      if (r.fields[i].is_flatten) continue;
      size_t at = slot_of(r.fields[i].key);
      while (index.slots[at] != kEmpty) at = (at + 1) % kSlots;
      index.slots[at] = static_cast<uint8_t>(i);
    }
  }
  for (size_t at = slot_of(key);; at = (at + 1) % kSlots) {
    const uint8_t i = index.slots[at];
    if (i == kEmpty) return n;
    if (same_key(r.fields[i].key, key)) return i;
  }
}

// `idx` is the key's place in the rest record when the caller found it, else past its end.
ReadStatus read_rest_member(RestRecord& rest, bool* seen, std::string_view key, size_t key_end, TextCursor& text,
                            ReadContext& ctx, size_t found = SIZE_MAX) {
  const RecordTable& e = *rest.table;
  const size_t idx = found < e.fields.size() ? found : match_from(e, key, rest.next);
  rest.next = idx + 1;
  if (idx == e.fields.size()) {
    if (e.refuses_unknown_keys) return unknown_key(ctx, e, key, key_end);
    return skip_text_value(text);
  }
  if (seen[idx]) return fail_at(ctx, messages::duplicate_field(key), key_end);
  seen[idx] = true;
  if (!rest.into) rest.into = rest.fill ? rest.fill(rest.member) : rest.member;
  return read_field_text(e, idx, text, ctx, rest.into);
}

// As read_flattened settles a flattened member once the record's own are settled (a record made
// by `fill` only when one of its keys came).
ReadStatus settle_rest(RestRecord& rest, const bool* seen, size_t end, ReadContext& ctx) {
  if (!rest.into && rest.settled_unmet) rest.into = rest.member;
  if (rest.into) {
    const RecordTable& e = *rest.table;
    const size_t missing = settle_missing(e, seen, 0, false, rest.into);
    if (missing != e.fields.size()) return fail_at(ctx, messages::missing_field(e.fields[missing].key), end);
  }
  // A box holds nothing that would write nothing.
  if (rest.empty && (!rest.into || !writes_a_member(*rest.table, rest.into))) rest.empty(rest.member);
  return Ok{};
}

// Whether no key of `rest` names a member of `own`: then a key that `rest` names is its own,
// found without searching `own` first. Tables live as long as the program; the
// answers for the last pairs met are kept.
bool keys_apart(const RecordTable& own, const RecordTable& rest) {
  struct Pair {
    const RecordTable* own = nullptr;
    const RecordTable* rest = nullptr;
    bool apart = false;
  };
  using Pairs = std::array<Pair, 16>;
  Pairs& pairs = thread_scratch<Pairs>();
  const auto slot = ((reinterpret_cast<uintptr_t>(&own) ^ (reinterpret_cast<uintptr_t>(&rest) >> 3)) >> 3) % pairs.size();
  Pair& p = pairs[slot];
  if (p.own != &own || p.rest != &rest) {
    bool apart = true;
    for (const FieldEntry& f : rest.fields) {
      if (!f.is_flatten && own.match(f.key) != own.fields.size()) apart = false;
    }
    p = Pair{&own, &rest, apart};
  }
  return p.apart;
}

// The members of an object whose opening brace the cursor has taken.
ReadStatus read_record_members_text(const RecordTable& r, TextCursor& text, ReadContext& ctx, void* out,
                                    MembersAt at = {}) {
  const size_t n = r.fields.size();
  SeenSet seen_set(n + 1);
  bool* seen = seen_set.data();
  // A fast twin reads a flattened record's members straight, as they come; the exact reader
  // holds them as parsed values (the only members it holds) and reads them once the record's own
  // are settled, which is what orders its refusals. A flattened union, or a record flattening
  // one of its own, is held in both.
  RestRecord flattened;
  if (r.has_flatten && !at.rest && ctx.mode == ReadMode::buffered) {
    const FieldEntry& f = flattened_field(r);
    const TypeCodec& codec = f.codec();
    if (codec.kind == TypeCodec::Kind::record && !codec.record->has_flatten) {
      flattened = RestRecord{codec.record, member_of(out, f), f.box_fill, f.box_empty, !f.box_fill};
      at.rest = &flattened;
    }
  }
  const bool holds_rest = r.has_flatten && !at.rest;
  SeenSet rest_seen(at.rest ? at.rest->table->fields.size() + 1 : 0);
  std::vector<ContentMember> held;
  std::string room;
  std::string_view key;
  size_t next = 0;
  int rest_apart = -1;  // keys_apart(r, rest), asked when first needed
  for (;; at.first = false) {
    QMD_TRY_ASSIGN(const bool more, text.next_key(at.first, room, key));
    if (!more) break;
    const size_t key_end = text.index();
    if (!at.tag.empty() && same_key(key, at.tag)) return fail_at(ctx, messages::duplicate_field(at.tag), key_end);
    size_t idx = n;
    size_t rest_idx = SIZE_MAX;
    if (next < n && !r.fields[next].is_flatten && same_key(r.fields[next].key, key)) {
      idx = next;
    } else if (at.rest) {
      // When no key of the rest record names one of `r`'s, a key it names is its own, found
      // without searching `r` first.
      if (rest_apart < 0) rest_apart = keys_apart(r, *at.rest->table) ? 1 : 0;
      if (rest_apart) rest_idx = indexed_match(*at.rest->table, key, at.rest->next);
      if (rest_idx >= at.rest->table->fields.size()) idx = match_from(r, key, next);
    } else {
      idx = match_from(r, key, next);
    }
    next = idx + 1;
    if (idx == n) {
      if (r.refuses_unknown_keys) return unknown_key(ctx, r, key, key_end);
      QMD_TRY(text.colon());
      if (at.rest) {
        QMD_TRY(read_rest_member(*at.rest, rest_seen.data(), key, key_end, text, ctx, rest_idx));
      } else if (holds_rest) {
        ContentMember m;
        if (std::optional<ReadError> syntax = text.parse_value(m.value)) return Err<ReadError>{std::move(*syntax)};
        m.key = key;
        m.key_end = key_end;
        held.push_back(std::move(m));
      } else {
        QMD_TRY(skip_text_value(text));
      }
      continue;
    }
    if (seen[idx]) return fail_at(ctx, messages::duplicate_field(key), key_end);
    seen[idx] = true;
    QMD_TRY(text.colon());
    auto st = read_field_text(r, idx, text, ctx, out);
    if (!st) return Err<ReadError>{place_after_member(ctx, std::move(st).error(), text.index(), '}')};
  }
  const size_t end = text.index();
  const size_t missing = settle_missing(r, seen, 0, false, out);
  if (missing != n) return fail_at(ctx, messages::missing_field(r.fields[missing].key), end);
  if (at.rest) return settle_rest(*at.rest, rest_seen.data(), end, ctx);
  if (!holds_rest) return Ok{};
  std::vector<const ContentMember*> rest;
  rest.reserve(held.size());
  for (const ContentMember& m : held) rest.push_back(&m);
  return read_flattened<const ContentMember>(r, rest, end, ctx, out);
}

// The elements of an array whose opening bracket the cursor has taken (and, after a union's tag,
// its first element: `first` false).
ReadStatus read_record_elements_text(const RecordTable& r, TextCursor& text, ReadContext& ctx, void* out,
                                     bool first = true) {
  const size_t size = r.fields.size();
  size_t count = 0;
  for (;; first = false) {
    QMD_TRY_ASSIGN(const bool more, text.next_element(first));
    if (!more) break;
    if (count == size) return fail_at(ctx, std::string(messages::trailing_characters), text.index() + 1);
    auto st = read_field_text(r, count, text, ctx, out);
    if (!st) return Err<ReadError>{place_after_member(ctx, std::move(st).error(), text.index(), ']')};
    ++count;
  }
  if (count < size) {
    SeenSet seen(size + 1);
    const size_t missing = settle_missing(r, seen.data(), count, true, out);
    if (missing != size) {
      return fail_at(ctx, messages::invalid_length(missing, record_length_expecting(r)), text.index());
    }
  }
  return Ok{};
}

ReadStatus read_record_text(const RecordTable& r, TextCursor& text, ReadContext& ctx, void* out) {
  ++ctx.steps;
  const bool object = text.skip_ws() == '{';
  const size_t begin = text.index();
  QMD_TRY(text.open());
  DepthGuard guard(ctx);
  if (guard.exceeded()) return fail_at(ctx, std::string(messages::recursion_limit), begin + 1);
  return object ? read_record_members_text(r, text, ctx, out) : read_record_elements_text(r, text, ctx, out);
}

// An alternative read from the rest of its union's object or array, the tag taken.
struct InOrderFill {
  const RecordTable* record;
  TextCursor* text;
  ReadContext* ctx;
  bool object;
  std::string_view tag;
  static ReadStatus run(void* state, void* alt) {
    auto* s = static_cast<InOrderFill*>(state);
    if (s->object) return read_record_members_text(*s->record, *s->text, *s->ctx, alt, MembersAt{false, s->tag});
    // A record with a flattened member has no array form.
    if (s->record->has_flatten) return fail(std::string(messages::expected_value));
    return read_record_elements_text(*s->record, *s->text, *s->ctx, alt, false);
  }
};

// The fast twin of an internally tagged union read from its parsed value (read in buffered mode;
// see above): `in_order` is false, and the cursor where it stood, unless the value is an object
// whose first key is the tag or an array with a first element.
ReadStatus read_tagged_in_order(const UnionTable& u, TextCursor& text, ReadContext& ctx, void* out, bool names_only,
                                bool& in_order) {
  in_order = false;
  const int next = text.skip_ws();
  if (next != '{' && next != '[') return Ok{};
  const bool object = next == '{';
  const TextCursor start = text;
  QMD_TRY(text.open());
  DepthGuard guard(ctx);
  if (guard.exceeded()) return fail(std::string(messages::recursion_limit));
  if (object) {
    std::string room;
    std::string_view key;
    QMD_TRY_ASSIGN(const bool more, text.next_key(true, room, key));
    if (!more || key != u.tag) {
      text = start;
      return Ok{};
    }
    QMD_TRY(text.colon());
  } else {
    QMD_TRY_ASSIGN(const bool more, text.next_element(true));
    if (!more) {
      text = start;
      return Ok{};
    }
  }
  in_order = true;
  Content tag;
  if (std::optional<ReadError> syntax = text.parse_value(tag)) return Err<ReadError>{std::move(*syntax)};
  QMD_TRY_ASSIGN(const size_t index, read_tag(u, tag, names_only));
  const AlternativeEntry& a = u.alternatives[index];
  if (a.takes_any_body || (a.is_fallback && object)) {
    QMD_TRY(skip_text_rest(text, object, false, u.tag));
    return emplace_default(u, index, out);
  }
  if (a.is_fallback) {
    QMD_TRY_ASSIGN(const bool more, text.next_element(false));
    if (more) return fail(std::string(messages::trailing_characters));
    return emplace_default(u, index, out);
  }
  InOrderFill fill{a.codec().record, &text, &ctx, object, u.tag};
  return u.emplace_read(out, index, &InOrderFill::run, &fill);
}

// An internally tagged union at the cursor: its fast twin first, then, for a value out of order
// or refused, the exact reader on the value parsed whole. Inside a fast twin a refusal goes up.
ReadStatus read_tagged_text(const TypeCodec& t, TextCursor& text, ReadContext& ctx, void* out) {
  const UnionTable& u = *t.union_;
  bool in_order = false;
  if (ctx.mode == ReadMode::buffered) {
    QMD_TRY(read_tagged_in_order(u, text, ctx, out, false, in_order));
    if (in_order) return Ok{};
    return codec_read_parsed_text(t, text, ctx, out);
  }
  TextCursor probe = text;
  const uint64_t steps = ctx.steps;
  ReadStatus fast = Ok{};
  {
    BufferedScope buffered(ctx);
    // Straight from the text the tag must be a name where the union says so, as the exact
    // reader has it.
    fast = read_tagged_in_order(u, probe, ctx, out, u.names_only_when_direct, in_order);
  }
  if (fast && in_order) {
    text = probe;
    return Ok{};
  }
  ctx.steps = steps;
  return codec_read_parsed_text(t, text, ctx, out);
}

}  // namespace

ReadStatus codec_read_members(const TypeCodec& t, std::span<const ContentMember* const> members, size_t end,
                              ReadContext& ctx, void* out) {
  if (t.kind != TypeCodec::Kind::record) {
    return fail(messages::invalid_type(Unexpected::of(Unexpected::Kind::map), codec_expecting(t)));
  }
  ReadStatus result = Ok{};
  {
    BufferedScope buffered(ctx);
    result = read_record_members(*t.record, MemberView<const ContentMember>{{}, &members, {}, false}, end, ctx, out);
  }
  if (!result) return place_at(ctx, std::move(result).error(), end);
  return Ok{};
}

bool codec_write_members(const TypeCodec& t, OpenObject<ByteSink>& o, const void* v) {
  return t.kind == TypeCodec::Kind::record && write_record_fields(o, *t.record, v);
}

namespace {
// A list's elements, each read as the text is met by its table; the cursor stands at its '['.
ReadStatus read_list_elements_text(const ListOps& ops, CodecRef element, TextCursor& text, ReadContext& ctx,
                                   void* out);
}  // namespace

ReadStatus codec_read_text(const TypeCodec& t, TextCursor& text, ReadContext& ctx, void* out) {
  const int next = text.skip_ws();
  switch (t.kind) {
    case TypeCodec::Kind::record:
      // A record with flattened members has no array form: the whole value is refused as one.
      if (next == '{' || (next == '[' && !t.record->has_flatten)) return read_record_text(*t.record, text, ctx, out);
      break;
    case TypeCodec::Kind::plain:
      if (t.read_text) return t.read_text(text, ctx, out);
      break;
    case TypeCodec::Kind::list:
      if (next == '[') return read_list_elements_text(*t.list->ops, t.list->element, text, ctx, out);
      break;
    case TypeCodec::Kind::optional: return read_optional_text(*t.optional->ops, t.optional->element, text, ctx, out);
    case TypeCodec::Kind::union_:
      if (t.union_->style == UnionStyle::internally_tagged && (next == '{' || next == '[')) {
        return read_tagged_text(t, text, ctx, out);
      }
      break;
    case TypeCodec::Kind::enum_:
      // A string naming a value is taken as a slice of the text; any other value is read parsed,
      // with the refusals that reading has.
      if (next == '"') {
        TextCursor probe = text;
        std::string room;
        std::string_view name;
        if (!probe.string_value(room, name)) {
          for (const EnumEntry& entry : t.enum_->names) {
            if (entry.name != name) continue;
            t.enum_->set(out, entry.value);
            text = probe;
            return Ok{};
          }
        }
      }
      break;
  }
  return codec_read_parsed_text(t, text, ctx, out);
}

namespace {

template <class Read>
ReadStatus read_parsed_into(TextCursor& text, ReadContext& ctx, Content& c, Read&& read) {
  const std::optional<ReadError> syntax = text.parse_value(c);
  const ReadError* saved = ctx.syntax_error;
  if (syntax) ctx.syntax_error = &*syntax;
  ReadStatus r = read(c);
  ctx.syntax_error = saved;
  if (r && syntax) return Err<ReadError>{*syntax};
  return r;
}

template <class Read>
ReadStatus read_parsed(TextCursor& text, ReadContext& ctx, Read&& read) {
  const int next = text.skip_ws();
  if (next == '[' || next == '{') {
    Content c;
    return read_parsed_into(text, ctx, c, read);
  }
  // Most values read this way are scalars, every member of every primitive among them: one node
  // per thread serves them all, its text keeping its room from one string to the next. No read
  // of a scalar's content comes back here, so the node is never in use twice.
  constexpr size_t kKeptRoom = 4096;
  Content& scalar = thread_scratch<Content>();
  scalar.kind = Content::Kind::null;
  scalar.incomplete = false;
  ReadStatus r = read_parsed_into(text, ctx, scalar, read);
  if (scalar.text.capacity() > kKeptRoom) std::string().swap(scalar.text);
  return r;
}

}  // namespace

ReadStatus codec_read_parsed_text(const TypeCodec& t, TextCursor& text, ReadContext& ctx, void* out) {
  return read_parsed(text, ctx, [&](const Content& c) { return codec_read(t, c, ctx, out); });
}

ReadStatus read_whole_text(std::string_view text, int max_depth, ReadContentFn read, void* out) {
  const PartialContent parsed = parse_content_partial(text, max_depth);
  ReadContext ctx = ReadContext::for_content(ReadMode::text, text, parsed.root, max_depth);
  if (parsed.error) ctx.syntax_error = &*parsed.error;
  QMD_TRY(read(parsed.root, ctx, out));
  if (parsed.error) return make_err(*parsed.error);
  return check_trailing(text, parsed.consumed);
}

ReadStatus read_whole_content(const Content& c, ReadContentFn read, void* out) {
  ReadContext ctx = ReadContext::for_content(ReadMode::buffered, {}, c, kMaxModelNestingDepth);
  return read(c, ctx, out);
}

ReadStatus read_whole_value(const TypeCodec& t, Value& v, void* out) {
  if (value_deeper_than(v, kMaxModelNestingDepth)) return detail::fail(std::string(messages::recursion_limit));
  ReadContext ctx = ReadContext::for_value(v, kMaxModelNestingDepth);
  return codec_read_value(t, v, ctx, out);
}

ReadStatus read_whole_text_in_one_pass(const TypeCodec& t, std::string_view text, void* out) {
  TextCursor cursor(text);
  ReadContext ctx;
  ctx.mode = ReadMode::text;
  ctx.text = text;
  // A text holds no more values than bytes.
  ctx.step_limit = ReadContext::kStepsPerNode * (text.size() + 1) + ReadContext::kBaseSteps;
  QMD_TRY(codec_read_text(t, cursor, ctx, out));
  return check_trailing(text, cursor.index());
}

ReadStatus read_parsed_text(TextCursor& text, ReadContext& ctx, void* out,
                            ReadStatus (*read)(const Content& c, ReadContext& ctx, void* out)) {
  return read_parsed(text, ctx, [&](const Content& c) { return read(c, ctx, out); });
}

ReadStatus codec_read_split_members_text(TextCursor& text, ReadContext& ctx, std::string_view tag,
                                         const TypeCodec& own, void* own_out, const TypeCodec& extra,
                                         void* extra_holder, void* (*make_extra)(void* holder)) {
  if (own.kind != TypeCodec::Kind::record || extra.kind != TypeCodec::Kind::record) {
    return fail(std::string(messages::expected_value));
  }
  if (own.record->has_flatten || extra.record->has_flatten) return fail(std::string(messages::expected_value));
  RestRecord rest{extra.record, extra_holder, make_extra};
  return read_record_members_text(*own.record, text, ctx, own_out, MembersAt{false, tag, &rest});
}


// ---------------------------------------------------------------------------
// Lists, optionals and maps.

namespace {

template <class N, class Read>
ReadStatus read_map_node(void (*clear)(void*), Read read, N& c, ReadContext& ctx, void* out) {
  if (cut_short(c) && !is_container(c)) return interrupted(ctx);
  if (kind_of(c) != Value::Kind::object) return type_error(ctx, c, messages::expecting_map);
  DepthGuard guard(ctx);
  if (guard.exceeded()) return fail_at(ctx, std::string(messages::recursion_limit), begin_of(c) + 1);
  clear(out);
  for (auto& m : members_of(c)) {
    auto& value = value_of(m);
    auto r = read(out, key_of(m), value, ctx);
    if (!r) return Err<ReadError>{place_after_member(ctx, std::move(r).error(), end_of(value), '}')};
  }
  if (cut_short(c)) return interrupted(ctx);
  return Ok{};
}

}  // namespace

ReadStatus read_list(const ListOps& ops, ReadContentFn read, const Content& c, ReadContext& ctx, void* out) {
  return read_list_node(ops, read, c, ctx, out);
}

ReadStatus read_list(const ListOps& ops, ReadValueFn read, Value& v, ReadContext& ctx, void* out) {
  return read_list_node(ops, read, v, ctx, out);
}

ReadStatus read_list_text(const ListOps& ops, CodecRef element, ReadContentFn read, TextCursor& text,
                          ReadContext& ctx, void* out) {
  if (text.skip_ws() != '[') {
    return read_parsed(text, ctx, [&](const Content& c) { return read_list_node(ops, read, c, ctx, out); });
  }
  return read_list_elements_text(ops, element, text, ctx, out);
}

namespace {

ReadStatus read_list_elements_text(const ListOps& ops, CodecRef element, TextCursor& text, ReadContext& ctx,
                                   void* out) {
  const size_t begin = text.index();
  QMD_TRY(text.open());
  DepthGuard guard(ctx);
  if (guard.exceeded()) return fail_at(ctx, std::string(messages::recursion_limit), begin + 1);
  ops.clear(out);
  for (bool first = true;; first = false) {
    QMD_TRY_ASSIGN(const bool more, text.next_element(first));
    if (!more) return Ok{};
    void* slot = ops.append(out);
    auto r = codec_read_text(element(), text, ctx, slot);
    if (!r) return Err<ReadError>{place_after_member(ctx, std::move(r).error(), text.index(), ']')};
  }
}

}  // namespace

ReadStatus read_optional(const OptionalOps& ops, ReadContentFn read, const Content& c, ReadContext& ctx, void* out) {
  return read_optional_node(ops, read, c, ctx, out);
}

ReadStatus read_optional(const OptionalOps& ops, ReadValueFn read, Value& v, ReadContext& ctx, void* out) {
  return read_optional_node(ops, read, v, ctx, out);
}

// A present value read as its type reads it from the text (a record or list as it is met), not
// parsed whole first.
ReadStatus read_optional_text(const OptionalOps& ops, CodecRef element, TextCursor& text, ReadContext& ctx,
                              void* out) {
  if (text.skip_ws() == 'n') {
    Content null;
    if (std::optional<ReadError> syntax = text.parse_value(null)) return Err<ReadError>{std::move(*syntax)};
    ops.reset(out);
    return Ok{};
  }
  void* inner = ops.emplace(out);
  auto r = codec_read_text(element(), text, ctx, inner);
  if (!r) ops.reset(out);
  return r;
}

ReadStatus read_map(void (*clear)(void* map), ReadMapEntryFn read, const Content& c, ReadContext& ctx, void* out) {
  return read_map_node(clear, read, c, ctx, out);
}

ReadStatus read_map(void (*clear)(void* map), ReadMapEntryValueFn read, Value& v, ReadContext& ctx, void* out) {
  return read_map_node(clear, read, v, ctx, out);
}

namespace detail {

void finish_record_table(std::span<FieldEntry> fields, std::span<uint16_t> settled, std::string& written_keys,
                         RecordTable& table) {
  std::vector<size_t> key_ends(fields.size() + 1, 0);
  for (size_t k = 0; k < fields.size(); ++k) {
    if (!fields[k].is_flatten) {
      written_keys.push_back(',');
      TextSink sink{written_keys};
      write_string(sink, fields[k].key);
      written_keys.push_back(':');
    }
    key_ends[k + 1] = written_keys.size();
  }
  for (size_t k = 0; k < fields.size(); ++k) {
    fields[k].written_key = std::string_view(written_keys).substr(key_ends[k], key_ends[k + 1] - key_ends[k]);
  }
  size_t settled_count = 0;
  for (size_t k = 0; k < fields.size(); ++k) {
    const FieldEntry& f = fields[k];
    if (f.is_flatten) continue;
    if (f.presence == Presence::required || (f.presence == Presence::defaulted && f.make_default)) {
      settled[settled_count++] = static_cast<uint16_t>(k);
    }
  }
  table.fields = fields;
  table.settled = settled.first(settled_count);
  if (table.matcher) {
    for (size_t k = 0; k < fields.size(); ++k) {
      if (!fields[k].is_flatten && table.matcher(fields[k].key) != k) std::abort();  // a table out of step
    }
  }
}

}  // namespace detail

}  // namespace qmd::json
