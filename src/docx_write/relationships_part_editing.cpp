/*
 * Edits relationships parts as text: a part is loaded, indexed, extended with new relationships
 * and written back. Loading parses the part and spells it out again in one fixed form, which lets
 * the index find values by plain substring search. The index stores positions in that text and
 * keeps added relationships as separate elements, visible to lookups at once. Nothing reaches the
 * output table until flush_rels_part splices the added elements in before the end tag. New ids
 * come from a running number that is raised with each appended "rId" id.
 */
#include "docx_write/relationships_part_editing.hpp"

#include <fmt/format.h>

#include <limits>

#include "base/ascii.hpp"
#include "docx_write/hyperlink_relationships.hpp"
#include "docx_write/save_errors.hpp"
#include "docx_write/xml_writer.hpp"
#include "opc/parse_budget.hpp"
#include "opc/parse_limits.hpp"
#include "opc/relationships.hpp"
#include "xml/xml_tag_scanner.hpp"
#include "opc/part_names.hpp"

namespace qmd::docx {

namespace {

// The raw value of `name="..."` in a start tag: a plain substring search, so a value in single
// quotation marks is not found.
std::optional<std::pair<size_t, size_t>> attribute_value(std::string_view tag, std::string_view name) {
  // The equals sign and quotation mark in the needle keep "Target" from matching "TargetMode". In
  // a tag beginning <Relationship Id="rId4", the needle for Id is found at 14, and the value spans
  // 18 to 22.
  std::string needle = fmt::format("{}=\"", name);
  const size_t at = tag.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  const size_t begin = at + needle.size();
  const size_t end = tag.find('"', begin);
  if (end == std::string_view::npos) return std::nullopt;
  return std::pair{begin, end};
}

// Stores offsets, not views, so rows stay valid when the strings they refer to are moved. An
// absent element number means the loaded part text; otherwise it is the position among the
// appended elements.
RelationshipSpans spans_of(std::string_view tag, size_t offset, std::optional<size_t> element) {
  auto span = [&](std::string_view name) -> std::optional<ValueSpan> {
    auto v = attribute_value(tag, name);
    if (!v) return std::nullopt;
    return ValueSpan{element, offset + v->first, offset + v->second};
  };
  return RelationshipSpans{span("Id"), span("Type"), span("Target"), span("TargetMode")};
}

// Tells a Relationship element from the enclosing Relationships, whose name goes on with "s" after
// the same letters.
bool ends_element_name(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>'; }

// The number of an id "rId" followed by ASCII digits that fit 64 bits.
std::optional<uint64_t> id_number(std::string_view digits_onward) {
  return ascii_decimal_u64(leading_ascii_digits(digits_onward));
}

// The largest number has no successor. The empty result stops numbering instead of wrapping round
// to 0.
std::optional<uint64_t> after(uint64_t n) {
  if (n == std::numeric_limits<uint64_t>::max()) return std::nullopt;
  return n + 1;
}

}  // namespace

RelsPartIndex::RelsPartIndex(std::string part_text) : part_text_(std::move(part_text)) {
  const std::string_view text = part_text_;
  constexpr std::string_view kOpen = "<Relationship";
  size_t cursor = 0;
  while (true) {
    const size_t at = text.find(kOpen, cursor);
    if (at == std::string_view::npos) break;
    const size_t name_end = at + kOpen.size();
    if (name_end >= text.size() || !ends_element_name(text[name_end])) {
      cursor = name_end;
      continue;
    }
    const size_t end = xml::find_tag_end(text, at + 1);
    // A tag that is never closed ends the scan, and the rows found before it are kept.
    if (end == std::string_view::npos) break;
    rows_.push_back(spans_of(text.substr(at, end + 1 - at), at, std::nullopt));
    cursor = end + 1;
  }
  // Separates the rows read from the part from those appended later, which go into the same list.
  read_count_ = rows_.size();

  constexpr std::string_view kIdPrefix = "Id=\"rId";
  std::optional<uint64_t> largest;
  // Searches the whole text rather than the rows, so an id outside a recognised row also counts.
  // The worst this does is skip a number. Ids rId2 and rId10 give 11 as the next number, and a
  // part without numbered ids starts at 1.
  for (size_t at = text.find(kIdPrefix); at != std::string_view::npos; at = text.find(kIdPrefix, at + 1)) {
    const auto n = id_number(text.substr(at + kIdPrefix.size()));
    if (n && (!largest || *n > *largest)) largest = n;
  }
  next_id_number_ = largest ? after(*largest) : std::optional<uint64_t>(1);
}

// The result is the raw attribute text, with character references still in place, and it points
// into the index's own strings.
std::string_view RelsPartIndex::value(const ValueSpan& span) const {
  const std::string_view source = span.element ? std::string_view(appended_[*span.element]) : part_text_;
  return source.substr(span.begin, span.end - span.begin);
}

std::optional<std::string_view> RelsPartIndex::optional_value(const std::optional<ValueSpan>& span) const {
  if (!span) return std::nullopt;
  return value(*span);
}

// The id, type and target are inserted unescaped, so the caller must pass them ready for an
// attribute value. An id already present is not refused.
void RelsPartIndex::append_relationship(std::string_view id, std::string_view type, std::string_view target,
                                        bool external) {
  std::string element = fmt::format("<Relationship Id=\"{}\" Type=\"{}\" Target=\"{}\"{}/>", id, type, target,
                                    external ? " TargetMode=\"External\"" : "");
  if (id.starts_with("rId") && next_id_number_) {
    if (const auto n = id_number(id.substr(3))) {
      const auto following = after(*n);
      // The next number only ever rises: if it is 5, appending rId9 makes it 10 and appending rId2
      // leaves it at 5. An id with the largest possible number ends numbering for good.
      if (!following || *following > *next_id_number_) next_id_number_ = following;
    }
  }
  // Taken before the push, so it is the index that the new element is about to get. The spans must
  // also be computed before the element is moved from.
  const size_t position = appended_.size();
  rows_.push_back(spans_of(element, 0, position));
  appended_.push_back(std::move(element));
  add_row_to_tables(rows_.size() - 1);
}

// Updates only the tables that have been built; one built later reads this row from rows_ anyway.
// On a repeated id or target key the earlier row stays, the same rule as when the tables are first
// filled.
void RelsPartIndex::add_row_to_tables(size_t row) {
  const auto id = optional_value(rows_[row].id);
  if (!id) return;
  if (id_table_) id_table_->try_emplace(std::string(*id), row);
  if (target_key_table_) {
    if (const auto target = optional_value(rows_[row].target)) {
      const std::string_view key = target_key(*target);
      if (!target_key_table_->contains(key)) target_key_table_->emplace(std::string(key), std::string(*id));
    }
  }
}

// Builds the id table on the first call and returns the row number. Where an id occurs twice, the
// first row wins.
std::optional<size_t> RelsPartIndex::find_id(std::string_view id) {
  if (!id_table_) {
    id_table_.emplace();
    for (size_t row = 0; row < rows_.size(); ++row) {
      if (const auto v = optional_value(rows_[row].id)) id_table_->try_emplace(std::string(*v), row);
    }
  }
  const auto it = id_table_->find(id);
  if (it == id_table_->end()) return std::nullopt;
  return it->second;
}

// Returns the id of the first relationship with this target. The key must already be in the form
// that target_key gives, such as "media/image1.png" without "word/", or it will not match.
std::optional<std::string> RelsPartIndex::find_target_key(std::string_view key) {
  if (!target_key_table_) {
    target_key_table_.emplace();
    for (size_t row = 0; row < rows_.size(); ++row) {
      const auto id = optional_value(rows_[row].id);
      const auto target = optional_value(rows_[row].target);
      if (!id || !target) continue;
      const std::string_view k = target_key(*target);
      if (!target_key_table_->contains(k)) target_key_table_->emplace(std::string(k), std::string(*id));
    }
  }
  const auto it = target_key_table_->find(key);
  if (it == target_key_table_->end()) return std::nullopt;
  return it->second;
}

// A missing part counts as an empty one, so a first relationship can be added to it. A part that
// does not parse is an error, since rewriting it could lose entries.
Result<std::string, opc::PackageError> load_rels_text(const OutputPartTable& table, std::string_view rels_part_name) {
  const auto bytes = table.find_part(rels_part_name);
  if (!bytes) return std::string(kEmptyRelationshipsPart);
  const std::string_view shown = table.stored_name(rels_part_name).value_or(table.resolve(rels_part_name));
  const opc::ParseLimits limits;
  opc::ParseBudget budget(limits);
  auto read = opc::read_relationships(*bytes, shown, budget);
  if (!read.ok()) {
    return make_err(opc::unsupported_part(
        shown, fmt::format("{} does not read as relationships and cannot be edited: {}", shown,
                           opc::package_error_display(read.error()))));
  }
  // Starts from the empty part without its end tag, which relies on that constant ending in
  // exactly this tag. Rewriting every entry puts all values in double quotation marks, the only
  // form attribute_value finds.
  std::string text(kEmptyRelationshipsPart.substr(0, kEmptyRelationshipsPart.size() - kRelationshipsEndTag.size()));
  for (const opc::Relationship& r : read.value().items()) {
    text.append("<Relationship Id=\"");
    escape_xml_into(r.id, text);
    text.append("\" Type=\"");
    escape_xml_into(r.type, text);
    text.append("\" Target=\"");
    escape_xml_into(r.target, text);
    text.push_back('"');
    // An absent mode stays absent rather than becoming "Internal".
    if (r.target_mode) {
      text.append(" TargetMode=\"").append(*r.target_mode == opc::TargetMode::External ? "External" : "Internal");
      text.push_back('"');
    }
    text.append("/>");
  }
  text.append(kRelationshipsEndTag);
  return text;
}

// Tells whether some internal relationship of base_part leads to part. External targets are
// skipped, as they name nothing in the package, and so are targets that do not resolve. A row
// without a mode counts as internal. Names are compared without regard to ASCII case.
bool relationship_names_part(const RelsPartIndex& index, std::string_view base_part, std::string_view part) {
  for (const RelationshipSpans& row : index.rows()) {
    if (!row.target) continue;
    if (row.target_mode && index.value(*row.target_mode) == "External") continue;
    // The stored value is still escaped, so a target with "&amp;" must be decoded before it can
    // match a part name.
    const auto resolved = resolve_target_or_none(base_part, decode_xml_references(index.value(*row.target)));
    if (resolved && opc::ascii_iequals(*resolved, part)) return true;
  }
  return false;
}

Result<RelsPartIndex, opc::PackageError> load_rels_index(const OutputPartTable& table, std::string_view rels_part_name) {
  QMD_TRY_ASSIGN(std::string text, load_rels_text(table, rels_part_name));
  return RelsPartIndex(std::move(text));
}

// Does not reserve the id: two calls without an append between them return the same one.
Result<std::string, opc::PackageError> next_relationship_id(const RelsPartIndex& index,
                                                            std::string_view rels_part_name) {
  const auto n = index.next_id_number();
  if (!n) return make_err(save_error(fmt::format("no free relationship id in {}", rels_part_name)));
  return fmt::format("rId{}", *n);
}

Status<opc::PackageError> flush_rels_part(OutputPartTable& table, std::string_view rels_part_name,
                                          const RelsPartIndex& index) {
  // With nothing appended the part is not put back, so its bytes stay as they were.
  if (index.appended_elements().empty()) return Ok{};
  std::string joined;
  // Joins all appended elements onto the text as loaded, so a later flush of the same index writes
  // the full set again without doubling the earlier ones.
  for (const std::string& e : index.appended_elements()) joined += e;
  auto text = insert_before_marker(index.part_text(), kRelationshipsEndTag, joined);
  if (!text) return Ok{};
  // Checked before put_part, so that a refusal leaves the table unchanged.
  QMD_TRY(require_editable_text(table.resolve(rels_part_name), index.part_text()));
  table.put_part(rels_part_name, std::move(*text));
  return Ok{};
}

// Brings different spellings of one target to one key: "/word/media/a.png", "./media/a.png" and
// "media/a.png" all give "media/a.png". At most one leading "./" or "/" and then one "word/" are
// removed. The result is a view into the argument.
std::string_view target_key(std::string_view target) {
  if (target.starts_with("./")) {
    target.remove_prefix(2);
  } else if (target.starts_with("/")) {
    target.remove_prefix(1);
  }
  if (target.starts_with("word/")) target.remove_prefix(5);
  return target;
}

Result<std::string, opc::PackageError> rels_part_path(const OutputPartTable& table, std::string_view target) {
  QMD_TRY_ASSIGN(const std::string resolved, opc::resolve_part_target(table.main_part_name(), target));
  // Named after the part as the package spells it, so that a new relationships part sits beside
  // its part under the same spelling.
  return opc::relationships_part_name(table.stored_name(resolved).value_or(resolved));
}

// For callers that pass over a bad target instead of failing: the error is dropped and only its
// absence of a result remains.
std::optional<std::string> resolve_target_or_none(std::string_view base_part, std::string_view target) {
  auto resolved = opc::resolve_part_target(base_part, target);
  if (!resolved.ok()) return std::nullopt;
  return std::move(resolved).value();
}

}  // namespace qmd::docx
