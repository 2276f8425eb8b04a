// Relationships parts as the save edits them: read as records by the package's own reader and
// written out as text whose attribute values the index locates; new elements are appended and
// the part is written back whole, the new elements before the closing tag, only when something
// was added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_write/output_part_table.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

// The relationships part of a package that has none for a part.
inline constexpr std::string_view kEmptyRelationshipsPart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"></Relationships>";
inline constexpr std::string_view kRelationshipsEndTag = "</Relationships>";

// Where one raw attribute value lies: in the loaded text (`element` absent) or in an appended
// element, from `begin` to just before the closing quotation mark.
struct ValueSpan {
  std::optional<size_t> element;
  size_t begin = 0;
  size_t end = 0;
};

struct RelationshipSpans {
  std::optional<ValueSpan> id;
  std::optional<ValueSpan> type;
  std::optional<ValueSpan> target;
  std::optional<ValueSpan> target_mode;
};

class RelsPartIndex {
 public:
  // Takes the text as `load_rels_text` gave it. Never fails: unusual markup only leaves rows or
  // spans out, and an unclosed tag ends the element search.
  explicit RelsPartIndex(std::string part_text);

  const std::string& part_text() const { return part_text_; }
  const std::vector<RelationshipSpans>& rows() const { return rows_; }
  const std::vector<std::string>& appended_elements() const { return appended_; }
  size_t read_count() const { return read_count_; }
  // The number of the next generated id; nothing once an id of 2^64 - 1 has been seen.
  std::optional<uint64_t> next_id_number() const { return next_id_number_; }
  std::string_view value(const ValueSpan& span) const;

  // `id`, `type` and `target` are written as given: the caller escapes them.
  void append_relationship(std::string_view id, std::string_view type, std::string_view target, bool external);

  // The row of the first element carrying the raw Id value.
  std::optional<size_t> find_id(std::string_view id);
  // The raw Id of the first element whose Target has this `target_key`.
  std::optional<std::string> find_target_key(std::string_view key);

 private:
  std::optional<std::string_view> optional_value(const std::optional<ValueSpan>& span) const;
  void add_row_to_tables(size_t row);

  std::string part_text_;
  std::vector<RelationshipSpans> rows_;
  std::vector<std::string> appended_;
  size_t read_count_ = 0;
  std::optional<uint64_t> next_id_number_ = 1;
  // Built on first use, then kept current by appends. Ordered maps: the keys come from the
  // package, and crafted values must not buy hash collisions.
  std::optional<std::map<std::string, size_t, std::less<>>> id_table_;
  std::optional<std::map<std::string, std::string, std::less<>>> target_key_table_;
};

// The relationships part as the save edits it: read with the package's relationships reader
// and written out again as records, each value escaped and in double quotation marks, so that
// the index sees exactly the relationships the package has (none hidden in a comment, none
// missed for its quoting). The empty part when the table lacks it. A part that does not read
// fails with the part's name: an edit must not be dropped without a word.
Result<std::string, opc::PackageError> load_rels_text(const OutputPartTable& table, std::string_view rels_part_name);
Result<RelsPartIndex, opc::PackageError> load_rels_index(const OutputPartTable& table, std::string_view rels_part_name);

// Whether a relationship of the index, read or appended, leads from `base_part` to `part`, the
// names compared without regard to ASCII case. External relationships lead nowhere.
bool relationship_names_part(const RelsPartIndex& index, std::string_view base_part, std::string_view part);

// The next generated id, "rId{next_id_number}"; "no free relationship id in {part}" when the
// numbers are used up.
Result<std::string, opc::PackageError> next_relationship_id(const RelsPartIndex& index, std::string_view rels_part_name);

// Writes the part back whole, with the appended elements after the read ones. Nothing happens
// when nothing was appended.
Status<opc::PackageError> flush_rels_part(OutputPartTable& table, std::string_view rels_part_name,
                                          const RelsPartIndex& index);

// The comparison key of a target: one leading "./" or else one "/" removed, then a leading
// "word/". Nothing else is folded.
std::string_view target_key(std::string_view target);

// The relationships part of the part that a main-part relationship target names.
Result<std::string, opc::PackageError> rels_part_path(const OutputPartTable& table, std::string_view target);

// The part a target names from `base_part`, or nothing when the target cannot be resolved.
std::optional<std::string> resolve_target_or_none(std::string_view base_part, std::string_view target);

}  // namespace qmd::docx
