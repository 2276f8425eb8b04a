/*
 * Reads style definitions into records, then folds into each one the formatting of the styles it
 * is based on. Reading finishes before resolving starts, because a style may name a parent that is
 * defined later. The second pass follows parents through a map from id to position, lays the chain
 * over a copy of its root, and writes the result back in place. The lookup index goes over the
 * finished list, since it holds pointers and string views into it.
 */
#include "docx_read/styles_reader.hpp"

#include <string>
#include <unordered_map>
#include <utility>

#include "docx_read/formatting_merges.hpp"
#include "docx_read/paragraph_properties_reader.hpp"
#include "docx_read/property_values.hpp"
#include "docx_read/row_cell_properties_reader.hpp"
#include "docx_read/run_properties_reader.hpp"
#include "docx_read/table_properties_reader.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {


// The five property records that styles and their regions share.
template <class Holder>
void read_style_formatting(Holder& h, const XmlElement& element, const Theme* theme) {
  h.p_pr = read_paragraph_properties(property_child(element, "pPr"), theme);
  h.r_pr = read_run_properties(property_child(element, "rPr"), theme);
  h.tbl_pr = read_style_table_properties(property_child(element, "tblPr"));
  h.tr_pr = read_style_row_properties(property_child(element, "trPr"));
  h.tc_pr = read_style_cell_properties(property_child(element, "tcPr"));
}

template <class Holder>
void merge_table_parts(Holder& acc, const Holder& overlay) {
  merge_table_formatting_into(acc.tbl_pr, overlay.tbl_pr);
  merge_table_row_formatting_into(acc.tr_pr, overlay.tr_pr);
  merge_table_cell_formatting_into(acc.tc_pr, overlay.tc_pr);
}

Result<std::optional<Style>, PackageError> read_style(const XmlElement& element, const Theme* theme,
                                                      std::string_view part, ParseBudget& budget) {
  QMD_TRY(budget.count_leaf_value(part));
  Style s;
  s.default_ = given_true_or_false(w_attribute(element, "default"));
  s.style_id = std::string(w_attribute(element, "styleId").value_or(""));
  s.type = std::string(w_attribute(element, "type").value_or("paragraph"));
  s.name = verbatim_text_child(element, "name");
  s.based_on = verbatim_text_child(element, "basedOn");
  s.next = verbatim_text_child(element, "next");
  s.link = verbatim_text_child(element, "link");
  s.ui_priority = number_child(element, "uiPriority");
  s.hidden = on_off_child(element, "hidden");
  s.semi_hidden = on_off_child(element, "semiHidden");
  s.unhide_when_used = on_off_child(element, "unhideWhenUsed");
  s.q_format = on_off_child(element, "qFormat");
  s.personal = on_off_child(element, "personal");
  read_style_formatting(s, element, theme);
  QMD_TRY_ASSIGN(s.tbl_style_pr, read_table_style_regions(element, theme, part, budget));
  // A style without an id is dropped, not reported as an error. The check comes after the reads,
  // so the style and its regions have already been charged to the budget.
  if (s.style_id.empty()) return std::optional<Style>{};
  return std::optional<Style>{std::move(s)};
}

// One resolution step: D laid over the accumulated ancestors, in place. D's own members win;
// the formatting merges with the ancestors', the table parts only for a table style.
void resolve_step(Style& acc, const Style& d) {
  // These members are copied even when absent in `d`, so an ancestor's name or hidden flag does
  // not show through. Keeping `based_on` also lets later walks pass through a resolved style along
  // the same path.
  acc.style_id = d.style_id;
  acc.type = d.type;
  acc.name = d.name;
  acc.based_on = d.based_on;
  acc.next = d.next;
  acc.link = d.link;
  acc.ui_priority = d.ui_priority;
  acc.hidden = d.hidden;
  acc.semi_hidden = d.semi_hidden;
  acc.unhide_when_used = d.unhide_when_used;
  acc.q_format = d.q_format;
  acc.default_ = d.default_;
  acc.personal = d.personal;
  merge_paragraph_formatting_into(acc.p_pr, d.p_pr);
  merge_style_formatting_into(acc.r_pr, d.r_pr);
  // Each step looks at the derived style's type alone. With table style C based on paragraph style
  // B based on table style A, B's step replaces A's table parts with B's own, so C merges over B's
  // and gets nothing of A's.
  if (d.type == "table") {
    merge_table_parts(acc, d);
    acc.tbl_style_pr = merge_table_style_regions(std::move(acc.tbl_style_pr), d.tbl_style_pr);
  } else {
    acc.tbl_pr = d.tbl_pr;
    acc.tr_pr = d.tr_pr;
    acc.tc_pr = d.tc_pr;
    acc.tbl_style_pr = d.tbl_style_pr;
  }
}

}  // namespace

Result<std::optional<std::vector<TableStyleConditionalFormatting>>, PackageError>
read_table_style_regions(const XmlElement& style, const Theme* theme, std::string_view part,
                         ParseBudget& budget) {
  std::optional<std::vector<TableStyleConditionalFormatting>> regions;
  for (const XmlNode& node : style.children) {
    if (!node.is_element() || !name_matches(node.as_element().name, kWordPrefix, "tblStylePr")) continue;
    const XmlElement& e = node.as_element();
    // Set before the type check, so a style whose regions all lack a type yields an empty list,
    // not an absent one.
    if (!regions) regions.emplace();
    QMD_TRY(budget.count_leaf_value(part));
    auto type = w_attribute(e, "type");
    if (!type || type->empty()) continue;
    TableStyleConditionalFormatting region;
    region.type = std::string(*type);
    read_style_formatting(region, e, theme);
    regions->push_back(std::move(region));
  }
  return regions;
}

std::optional<std::vector<TableStyleConditionalFormatting>> merge_table_style_regions(
    std::optional<std::vector<TableStyleConditionalFormatting>> base,
    const std::optional<std::vector<TableStyleConditionalFormatting>>& overlay) {
  if (!overlay) return base;
  if (!base) return overlay;
  std::vector<TableStyleConditionalFormatting>& result = *base;
  // The first region of each type, kept current as regions are appended, so a hostile list
  // of many regions merges in one pass.
  std::unordered_map<std::string, size_t> first_of_type;
  first_of_type.reserve(result.size() + overlay->size());
  // emplace keeps an existing key, so when the base repeats a type only its first region takes the
  // overlay. Positions are stored, not pointers, because push_back may move the regions.
  for (size_t i = 0; i < result.size(); ++i) first_of_type.emplace(result[i].type, i);
  for (const TableStyleConditionalFormatting& o : *overlay) {
    auto found = first_of_type.find(o.type);
    if (found == first_of_type.end()) {
      first_of_type.emplace(o.type, result.size());
      result.push_back(o);
      continue;
    }
    TableStyleConditionalFormatting& r = result[found->second];
    merge_paragraph_formatting_into(r.p_pr, o.p_pr);
    merge_style_formatting_into(r.r_pr, o.r_pr);
    merge_table_parts(r, o);
  }
  return base;
}

Result<std::vector<Style>, PackageError> read_styles(const XmlChildren& children, const Theme* theme,
                                                     std::string_view part, ParseBudget& budget) {
  std::vector<Style> styles;
  std::unordered_map<std::string, size_t> index_of_id;
  for (const XmlNode& node : children) {
    if (!node.is_element() || !name_matches(node.as_element().name, kWordPrefix, "style")) continue;
    QMD_TRY_ASSIGN(std::optional<Style> style, read_style(node.as_element(), theme, part, budget));
    if (!style) continue;
    // The size before the push is the position a new style will get. Ids A, B, A leave two styles:
    // the second A at position 0, then B.
    auto [at, inserted] = index_of_id.try_emplace(style->style_id, styles.size());
    if (inserted) styles.push_back(std::move(*style));
    else styles[at->second] = std::move(*style);
  }

  // The walk keeps positions, not copies: a chain costs one merge per step, and at most
  // nestingDepth steps are taken from each style.
  const uint64_t depth_limit = budget.limits->nesting_depth;
  // Holds the number of the last walk that reached each style. Walks count from 1, so 0 means not
  // reached yet, and nothing has to be cleared between walks.
  std::vector<uint64_t> visited_in_walk(styles.size(), 0);
  std::vector<size_t> chain;
  for (size_t k = 0; k < styles.size(); ++k) {
    const uint64_t walk = k + 1;
    chain.clear();
    size_t cur = k;
    uint64_t steps = 0;
    while (true) {
      // With a limit of 2, two parent links pass and a third fails the whole read, not just this
      // style.
      if (steps > depth_limit) return make_err(limit_error(limit_name::kNestingDepth, part));
      // Ends a cycle. For A based on B based on A, the walk from A collects A and B and stops back
      // at A; the result is A, then B, then A again laid over it.
      if (visited_in_walk[cur] == walk) break;
      visited_in_walk[cur] = walk;
      const std::optional<std::string>& based_on = styles[cur].based_on;
      if (!based_on) break;
      auto parent = index_of_id.find(*based_on);
      if (parent == index_of_id.end()) break;
      chain.push_back(cur);
      ++steps;
      cur = parent->second;
    }
    if (chain.empty()) continue;  // nothing to inherit: the style stays as read
    // `cur` is where the walk stopped and is not at the end of `chain`, which runs from the style
    // upwards; the reverse loop therefore applies the farthest ancestor first and the style itself
    // last.
    Style acc = styles[cur];
    for (auto d = chain.rbegin(); d != chain.rend(); ++d) resolve_step(acc, styles[*d]);
    styles[k] = std::move(acc);
  }
  return styles;
}

StyleIndex::StyleIndex(const std::vector<Style>& styles) {
  by_id_.reserve(styles.size());
  for (const Style& style : styles) {
    by_id_.try_emplace(style.style_id, &style);
    // `default_` is optional, so comparing it with true rules out an absent flag as well as a
    // false one.
    if (!default_character_ && style.type == "character" && style.default_ == true) default_character_ = &style;
  }
}

const Style* StyleIndex::find(std::string_view style_id) const {
  const auto at = by_id_.find(style_id);
  return at == by_id_.end() ? nullptr : at->second;
}

}  // namespace qmd::docx
