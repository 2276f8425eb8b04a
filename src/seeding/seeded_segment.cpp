#include "seeding/seeded_segment.hpp"

#include <algorithm>
#include <bit>

#include "base/thread_scratch.hpp"
#include "json/script_text.hpp"
#include "json/text_writer.hpp"
#include "json/value_writer.hpp"
#include "seeding/story_insertions.hpp"

namespace qmd::seeding {

json::Array segments_to_json(const std::vector<SeededSegment>& segments) {
  json::Array out;
  out.reserve(segments.size());
  for (const SeededSegment& s : segments) {
    json::Object o;
    o.append_sorted("attributes",
                    json::Value(s.shared_attributes != nullptr ? s.shared_attributes->attributes : s.attributes));
    if (s.is_text()) {
      o.append_sorted("kind", "text");
      o.append_sorted("text", s.text());
    } else {
      o.append_sorted("embedKind", s.embed().kind);
      o.append_sorted("kind", "embed");
      o.append_sorted("payload", json::Value(s.embed().payload));
    }
    out.emplace_back(std::move(o));
  }
  return out;
}

namespace {

constexpr int kMemoDepth = 4;
constexpr size_t kMemoValues = 64;
constexpr size_t kMemoStringBytes = 256;

bool same_values(const json::Value& a, const json::Value& b, int depth);

// Members compared at `depth`: the depth of their values, one below the object's.
bool same_members(const json::Object& x, const json::Object& y, int depth) {
  if (x.size() != y.size()) return false;
  for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
    if (i->key != j->key || !same_values(i->value, j->value, depth)) return false;
  return true;
}

bool same_values(const json::Value& a, const json::Value& b, int depth) {
  using Kind = json::Value::Kind;
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::null: return true;
    case Kind::boolean: return a.as_bool() == b.as_bool();
    case Kind::unsigned_integer: return a.as_u64() == b.as_u64();
    case Kind::signed_integer: return a.as_i64() == b.as_i64();
    case Kind::floating:
      return std::bit_cast<uint64_t>(a.as_f64_exact()) == std::bit_cast<uint64_t>(b.as_f64_exact());
    case Kind::string: return a.as_string() == b.as_string();
    case Kind::array: {
      if (depth == 0 || a.as_array().size() != b.as_array().size()) return false;
      for (size_t i = 0; i < a.as_array().size(); ++i)
        if (!same_values(a.as_array()[i], b.as_array()[i], depth - 1)) return false;
      return true;
    }
    case Kind::object: return depth != 0 && same_members(a.as_object(), b.as_object(), depth - 1);
  }
  return false;
}

bool within_memo_bounds(const json::Value& v, int depth, size_t& values);

// The members' keys and values (at `depth`) within the memo's bounds, counted into `values`.
bool members_within_memo_bounds(const json::Object& object, int depth, size_t& values) {
  for (const json::ObjectMember& m : object)
    if (m.key.size() > kMemoStringBytes || !within_memo_bounds(m.value, depth, values)) return false;
  return true;
}

// Counts the values and checks the strings of `v` against the memo's bounds; false past them.
bool within_memo_bounds(const json::Value& v, int depth, size_t& values) {
  if (++values > kMemoValues) return false;
  if (v.is_string()) return v.as_string().size() <= kMemoStringBytes;
  if (v.is_array()) {
    if (depth == 0) return false;
    for (const json::Value& e : v.as_array())
      if (!within_memo_bounds(e, depth - 1, values)) return false;
  } else if (v.is_object()) {
    if (depth == 0) return false;
    return members_within_memo_bounds(v.as_object(), depth - 1, values);
  }
  return true;
}

}  // namespace

bool identical(const json::Value& a, const json::Value& b) { return same_values(a, b, kMemoDepth); }

bool identical(const json::Value& a, const json::Value& b, int depth) { return same_values(a, b, depth); }

bool identical(const json::Object& a, const json::Object& b) { return same_members(a, b, kMemoDepth); }

bool identical(const SeededMarks& a, const SeededMarks& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const SeededMark& x = a[i];
    const SeededMark& y = b[i];
    if (x.name != y.name || x.attributes.size() != y.attributes.size()) return false;
    for (size_t k = 0; k < x.attributes.size(); ++k) {
      if (x.attributes[k].first != y.attributes[k].first ||
          !same_values(x.attributes[k].second, y.attributes[k].second, kMemoDepth))
        return false;
    }
  }
  return true;
}

bool memo_worthy(const json::Value& value) {
  size_t values = 0;
  return within_memo_bounds(value, kMemoDepth, values);
}

bool memo_worthy(const json::Object& object) {
  size_t values = 0;
  return members_within_memo_bounds(object, kMemoDepth, values);
}

bool memo_worthy(const SeededMarks& marks) {
  if (marks.size() > kMemoValues) return false;
  size_t values = 0;
  for (const SeededMark& m : marks) {
    if (m.name.size() > kMemoStringBytes) return false;
    for (const auto& [key, value] : m.attributes)
      if (key.size() > kMemoStringBytes || !within_memo_bounds(value, kMemoDepth, values)) return false;
  }
  return true;
}

namespace {

// The pairs as write_pairs_object writes them, appended to `out`.
void append_pairs_object(std::string& out, const std::vector<std::pair<std::string, json::Value>>& pairs) {
  out.push_back('{');
  json::TextSink sink{out};
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (i) out.push_back(',');
    json::write_string(sink, pairs[i].first);
    out.push_back(':');
    out += json::write_compact_json(pairs[i].second);
  }
  out.push_back('}');
}

}  // namespace

namespace {

// The key of `marks`, its entries written in place into `entries`, which keeps their texts from
// one call to the next.
std::string marks_key(const SeededMarks& marks, std::vector<std::string>& entries) {
  size_t used = 0;
  for (const SeededMark& m : marks) {
    if (m.name == "comment" || m.name == "hyperlink") continue;
    if (used == entries.size()) entries.emplace_back();
    std::string& entry = entries[used++];
    entry.assign(m.name);
    entry.push_back(':');
    append_pairs_object(entry, m.attributes);
  }
  // A key is copied out at its own length: a run's record keeps it as long as the document's
  // seeding lasts, and the entry's spare room would go with it.
  if (used == 1) return entries.front();
  std::sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(used));
  std::string key;
  for (size_t i = 0; i < used; ++i) {
    if (i) key.push_back('|');
    key += entries[i];
  }
  return key;
}

}  // namespace

std::vector<std::string> marks_keys(const std::vector<SeededSegment>& segments) {
  std::vector<std::string> keys;
  keys.reserve(segments.size());
  // Every run asks for its keys, so each entry is written in place into a text kept from the
  // segment before rather than joined from temporaries.
  std::vector<std::string> entries;
  struct KeysMemo : Memo<SeededMarks, std::string> {};
  KeysMemo& memo = thread_scratch<KeysMemo>();
  for (const SeededSegment& s : segments) {
    if (const std::string* known = memo.find(s.marks)) {
      keys.push_back(*known);
      continue;
    }
    keys.push_back(marks_key(s.marks, entries));
    memo.keep(s.marks, keys.back());
  }
  return keys;
}

std::string marks_key(const SeededMarks& marks) {
  std::vector<std::string> entries;
  return marks_key(marks, entries);
}

std::string write_pairs_object(const std::vector<std::pair<std::string, json::Value>>& pairs) {
  std::string out;
  append_pairs_object(out, pairs);
  return out;
}

namespace {

// Whether a member named "sourceOrdinal" stands anywhere in `root`: most records hold none, and
// then they are written as they are, without a copy to strip.
bool holds_source_ordinal(const json::Value& root) {
  std::vector<const json::Value*> pending{&root};
  while (!pending.empty()) {
    const json::Value* v = pending.back();
    pending.pop_back();
    if (v->is_object()) {
      for (const json::ObjectMember& m : v->as_object()) {
        if (m.key == "sourceOrdinal") return true;
        if (m.value.is_object() || m.value.is_array()) pending.push_back(&m.value);
      }
    } else if (v->is_array()) {
      for (const json::Value& e : v->as_array())
        if (e.is_object() || e.is_array()) pending.push_back(&e);
    }
  }
  return false;
}

}  // namespace

std::string formatting_key(const json::Value& record, const FormattingKeyTable& table) {
  std::optional<json::Value> stripped;
  if (holds_source_ordinal(record)) {
    stripped.emplace(record);
    strip_source_ordinal(*stripped);
  }
  const json::Value& key = stripped ? *stripped : record;
  // The compact writer cannot fail on a value: a value holds no non-finite number.
  if (!table.empty()) {
    if (auto it = table.find(json::value_to_text(key)); it != table.end()) return it->second;
  }
  return json::write_compact_json(key);
}

void strip_source_ordinal(json::Value& root) {
  // An explicit stack: the model nests far deeper than a walk should recurse.
  std::vector<json::Value*> pending{&root};
  while (!pending.empty()) {
    json::Value* v = pending.back();
    pending.pop_back();
    if (v->is_object()) {
      v->as_object().erase("sourceOrdinal");
      for (auto& m : v->as_object()) pending.push_back(&m.value);
    } else if (v->is_array()) {
      for (json::Value& e : v->as_array()) pending.push_back(&e);
    }
  }
}

}  // namespace qmd::seeding
