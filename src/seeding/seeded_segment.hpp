// What seeding produces: segments of text or embeds, each with the marks of its run and the
// attribute map it will carry in a story, and the text forms that compare and key them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/recent_ring.hpp"
#include "json/value.hpp"

namespace qmd::seeding {

// A formatting mark of a run. Attributes keep their production order; a value the source lacks
// is present as null, and becomes absent only when the marks turn into attributes.
struct SeededMark {
  std::string name;
  std::vector<std::pair<std::string, json::Value>> attributes;
  friend bool operator==(const SeededMark&, const SeededMark&) = default;
};

using SeededMarks = std::vector<SeededMark>;

// A story offset or length; no story reaches 2^32 units, and one that would stops there.
inline uint32_t saturating_units(uint64_t n) { return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n); }

struct ReadyPilcrow;
struct ReadyTable;
struct AttributeShape;

struct SeededEmbed {
  std::string kind;
  json::Object payload;
  // Instead of `payload`, the payload of a pilcrow of plain runs in a story made into its content
  // as it is seeded (story_insertions.hpp): the parts the editing document holds it from.
  std::shared_ptr<ReadyPilcrow> ready = nullptr;
  // Instead of `payload`, a table's or an inline control's payload in such a story, made as the
  // editing document holds it while the table or the control's paragraph was seeded
  // (story_insertions.hpp).
  std::shared_ptr<ReadyTable> ready_table = nullptr;
  friend bool operator==(const SeededEmbed&, const SeededEmbed&) = default;
};

struct SeededSegment {
  SeededMarks marks;
  std::variant<std::string, SeededEmbed> content;
  // The comment range the segment lies in; its comment is anchored to the segment.
  std::optional<std::string> comment_id;
  json::Object attributes;
  // Instead of `attributes`, for a text segment of a story made into its content as it is seeded
  // (story_insertions.hpp): the attributes of its run's look, converted once for every segment
  // that carries them.
  std::shared_ptr<const AttributeShape> shared_attributes = nullptr;
  // Story positions: UTF-16 units of a text, 1 for an embed, 2 for an inline content control.
  uint32_t length = 0;
  // A text segment of a story made into its content as it is seeded whose text is well-formed
  // and `length` units exactly (measure_utf16): joined to others like it, the run needs no
  // measure of its own.
  bool measured = false;
  // Instead of the text `content` holds (left empty), for a text segment of a story made into its
  // content as it is seeded: the text where the model holds it, which outlives the seeding.
  std::string_view borrowed_text;

  bool is_text() const { return content.index() == 0; }
  const std::string& text() const { return std::get<std::string>(content); }
  // The segment's text, its own or borrowed.
  std::string_view text_view() const {
    return borrowed_text.empty() ? std::string_view(std::get<std::string>(content)) : borrowed_text;
  }
  const SeededEmbed& embed() const { return std::get<SeededEmbed>(content); }
  friend bool operator==(const SeededSegment&, const SeededSegment&) = default;
};

// From the compact text of a record the document holds to the script-style text of the same
// record with its members in document order. Ordered by key bytes, so nothing leaks hash order.
using FormattingKeyTable = std::map<std::string, std::string, std::less<>>;

// Whether two mark lists, values or objects are the same down to the bits of every number (-0
// and 0 differ, as their texts do), so that whatever is derived from one stands for the other.
// Values nested deeper than a mark's ordinary attributes never compare the same.
bool identical(const SeededMarks& a, const SeededMarks& b);
bool identical(const json::Value& a, const json::Value& b);
bool identical(const json::Object& a, const json::Object& b);
// The same for a keeper of its own bounds: containers nested deeper than `depth` never compare
// the same.
bool identical(const json::Value& a, const json::Value& b, int depth);

// Whether a key is small enough to be kept by a Memo: its few strings short, its values shallow.
// A run's marks or formatting in a hostile document may be large, and a memo outlives the call.
bool memo_worthy(const SeededMarks& marks);
bool memo_worthy(const json::Value& value);
bool memo_worthy(const json::Object& object);

// What was derived from the last few keys met, kept per thread (thread_scratch) with one type
// per derivation. A document's runs repeat a handful of formattings, and deriving marks,
// attributes or keys from them looks up, sorts, copies and writes every member each time.
template <class Key, class T, size_t N = 8>
class Memo {
 public:
  const T* find(const Key& key) const {
    const auto* known = entries_.find_if([&](const std::pair<Key, T>& e) { return identical(e.first, key); });
    return known != nullptr ? &known->second : nullptr;
  }
  void keep(const Key& key, const T& derived) {
    if (memo_worthy(key)) entries_.keep({key, derived});
  }

 private:
  RecentRing<std::pair<Key, T>, N> entries_;
};

// One object per segment: "kind", "text" or "embedKind" and "payload", and "attributes".
json::Array segments_to_json(const std::vector<SeededSegment>& segments);

// Per segment: its marks other than "comment" and "hyperlink" as "{name}:{attributes}",
// sorted by bytes and joined by "|"; the empty text for none.
std::vector<std::string> marks_keys(const std::vector<SeededSegment>& segments);

// The key marks_keys gives a segment of these marks.
std::string marks_key(const SeededMarks& marks);

// The pairs as an object in list order, each value in the script-style form.
std::string write_pairs_object(const std::vector<std::pair<std::string, json::Value>>& pairs);

// The text a record is known by in an embed: its document member order when the table holds
// it, else its members sorted. "sourceOrdinal" members never count.
std::string formatting_key(const json::Value& record, const FormattingKeyTable& table);

// Removes every member named "sourceOrdinal", at every depth.
void strip_source_ordinal(json::Value& v);

}  // namespace qmd::seeding
