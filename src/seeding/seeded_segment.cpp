#include "seeding/seeded_segment.hpp"

#include <algorithm>

#include "json/script_text.hpp"
#include "json/text_writer.hpp"
#include "json/value_writer.hpp"

namespace qmd::seeding {

json::Array segments_to_json(const std::vector<SeededSegment>& segments) {
  json::Array out;
  out.reserve(segments.size());
  for (const SeededSegment& s : segments) {
    json::Object o;
    o.append_sorted("attributes", json::Value(s.attributes));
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

std::vector<std::string> marks_keys(const std::vector<SeededSegment>& segments) {
  std::vector<std::string> keys;
  keys.reserve(segments.size());
  // Every run asks for its keys, so each entry is written in place into a text kept from the
  // segment before rather than joined from temporaries.
  std::vector<std::string> entries;
  for (const SeededSegment& s : segments) {
    size_t used = 0;
    for (const SeededMark& m : s.marks) {
      if (m.name == "comment" || m.name == "hyperlink") continue;
      if (used == entries.size()) entries.emplace_back();
      std::string& entry = entries[used++];
      entry.assign(m.name);
      entry.push_back(':');
      append_pairs_object(entry, m.attributes);
    }
    // A key is copied out at its own length: a run's record keeps it as long as the document's
    // seeding lasts, and the entry's spare room would go with it.
    if (used == 1) {
      keys.push_back(entries.front());
      continue;
    }
    std::sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(used));
    std::string key;
    for (size_t i = 0; i < used; ++i) {
      if (i) key.push_back('|');
      key += entries[i];
    }
    keys.push_back(std::move(key));
  }
  return keys;
}

std::string write_pairs_object(const std::vector<std::pair<std::string, json::Value>>& pairs) {
  std::string out;
  append_pairs_object(out, pairs);
  return out;
}

std::string formatting_key(const json::Value& record, const FormattingKeyTable& table) {
  json::Value copy = record;
  strip_source_ordinal(copy);
  // The compact writer cannot fail on a value: a value holds no non-finite number.
  if (!table.empty()) {
    if (auto it = table.find(json::value_to_text(copy)); it != table.end()) return it->second;
  }
  return json::write_compact_json(copy);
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
