// Running counters of one open, compared with its ParseLimits. A limit N allows exactly N units.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "opc/package_error.hpp"
#include "opc/parse_limits.hpp"
#include "xml/xml_budget.hpp"

namespace qmd::opc {

// Limit names as failures print them, beside the XML reader's own.
namespace limit_name {
inline constexpr std::string_view kRelationships = "relationships";
inline constexpr std::string_view kLeafValues = "leafValues";
inline constexpr std::string_view kBlocks = "blocks";
inline constexpr std::string_view kParagraphs = "paragraphs";
inline constexpr std::string_view kTables = "tables";
inline constexpr std::string_view kTableRows = "tableRows";
inline constexpr std::string_view kTableCells = "tableCells";
inline constexpr std::string_view kNotes = "notes";
inline constexpr std::string_view kComments = "comments";
inline constexpr std::string_view kNestingDepth = "nestingDepth";
// Not a caller limit: complex fields nest at most 32 deep whatever the limits say.
inline constexpr std::string_view kFieldDepth = "fieldDepth";
}  // namespace limit_name

// The story readers recurse once per nesting level (content controls, table cells, hyperlinks,
// simple fields, tracked-change wrappers). Whatever max_nesting_depth the caller sets, they stop
// at this depth, so a deep part cannot exhaust the stack.
inline constexpr uint64_t kNestingDepthCeiling = 128;
// A text box holds its blocks a few JSON levels deeper than a table cell holds its own, so text
// boxes inside text boxes stop at this depth whatever the caller sets: the model's JSON forms
// must take every model an open builds.
inline constexpr uint64_t kTextBoxNestingCeiling = 64;

using BudgetStatus = Status<PackageError>;

PackageError limit_error(std::string_view limit, std::string_view part);

// The XML counters come from XmlBudget, so every part of one open draws on the same allowance.
struct ParseBudget : xml::XmlBudget {
  explicit ParseBudget(const ParseLimits& l) : xml::XmlBudget(l), limits(&l) {}

  const ParseLimits* limits;
  uint64_t relationships = 0;
  uint64_t leaf_values = 0;
  uint64_t blocks = 0;
  uint64_t paragraphs = 0;
  uint64_t tables = 0;
  uint64_t table_rows = 0;
  uint64_t table_cells = 0;
  uint64_t notes = 0;
  uint64_t comments = 0;
  bool record_source_ordinals = false;
  // Set when a story reader met a comment range mark, so that an open without any skips the
  // pruning of dangling ones.
  bool comment_ranges_read = false;
  // Set when a story reader read a run text holding an opening brace; an open without any has
  // no template variable and skips the search for them.
  bool braces_read = false;
  // Set when a story reader read a hyperlink inside a hyperlink (read as the outer one's text).
  bool nested_hyperlinks_read = false;

  // Adds `amount` to `counter` unless the total would pass `limit` (or overflow);
  // on failure the counter keeps its old value.
  static BudgetStatus charge(uint64_t& counter, uint64_t amount, uint64_t limit,
                             std::string_view limit_name, std::string_view part);

  BudgetStatus count_xml_bytes(uint64_t n, std::string_view part) {
    return xml::XmlBudget::count_xml_bytes(n, part);
  }
  BudgetStatus count_xml_events(uint64_t n, std::string_view part) {
    return xml::XmlBudget::count_xml_events(n, part);
  }
  BudgetStatus count_xml_text_bytes(uint64_t n, std::string_view part) {
    return xml::XmlBudget::count_xml_text_bytes(n, part);
  }
  BudgetStatus count_relationship(std::string_view part) {
    return charge(relationships, 1, limits->relationships, limit_name::kRelationships, part);
  }
  BudgetStatus count_leaf_value(std::string_view part) {
    return charge(leaf_values, 1, limits->leaf_values, limit_name::kLeafValues, part);
  }
  BudgetStatus count_block(std::string_view part) {
    return charge(blocks, 1, limits->blocks, limit_name::kBlocks, part);
  }
  BudgetStatus count_paragraph(std::string_view part) {
    return charge(paragraphs, 1, limits->paragraphs, limit_name::kParagraphs, part);
  }
  BudgetStatus count_table(std::string_view part) {
    return charge(tables, 1, limits->tables, limit_name::kTables, part);
  }
  BudgetStatus count_table_row(std::string_view part) {
    return charge(table_rows, 1, limits->table_rows, limit_name::kTableRows, part);
  }
  BudgetStatus count_table_cell(std::string_view part) {
    return charge(table_cells, 1, limits->table_cells, limit_name::kTableCells, part);
  }
  BudgetStatus count_note(std::string_view part) {
    return charge(notes, 1, limits->notes, limit_name::kNotes, part);
  }
  BudgetStatus count_comment(std::string_view part) {
    return charge(comments, 1, limits->comments, limit_name::kComments, part);
  }

  // A container at `depth` may be read when the depth is at most the nesting limit and at most
  // kNestingDepthCeiling; otherwise the "nestingDepth" error.
  BudgetStatus check_nesting_depth(uint64_t depth, std::string_view part) const {
    if (depth > limits->nesting_depth || depth > kNestingDepthCeiling)
      return make_err(limit_error(limit_name::kNestingDepth, part));
    return Ok{};
  }
};

}  // namespace qmd::opc
