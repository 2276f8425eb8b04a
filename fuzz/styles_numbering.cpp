// The settings, styles and numbering readers on an arbitrary XML part, under small limits so
// that the leaf-value and nesting-depth refusals are reached: none may crash, the records read
// back from their compact JSON unchanged, and every list rendering agrees with its level lookup.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "docx_read/settings_styles_numbering.hpp"
#include "docx_read/numbering_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_model/document_settings_json.hpp"
#include "docx_model/numbering_json.hpp"
#include "docx_model/style_sheet_json.hpp"
#include "docx_model/theme_json.hpp"
#include "registry.hpp"

namespace qmd::fuzz::styles_numbering_fuzz {
using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;
namespace json = qmd::json;

namespace {

template <class T>
void check_round_trip(const T& record) {
  auto back = json::read_json_text<T>(json::to_json_text(record));
  if (!back.ok() || !(*back == record)) std::abort();
}

void check_renderings(const NumberingDefinitions& defs) {
  NumberingIndex index(defs);
  for (const NumberingInstance& n : defs.nums) {
    for (double ilvl : {0.0, 1.0, 8.0}) {
      auto r = list_rendering(n.num_id, ilvl, index);
      auto level = find_numbering_level(index, n.num_id, ilvl);
      if (r.has_value() != (level.has_value() && n.num_id != 0)) std::abort();
      if (r && (r->level_num_fmts.size() != static_cast<size_t>(ilvl) + 1 || r->num_fmt != level->num_fmt)) {
        std::abort();
      }
      if (r) check_round_trip(*r);
    }
  }
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  ParseLimits limits;
  limits.leaf_values = 400;
  limits.nesting_depth = 8;
  ParseBudget budget(limits);
  auto parsed = parse_part_tree(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml", budget);
  if (!parsed.ok() || parsed->empty()) return 0;
  const XmlElement& root = parsed->front();

  check_round_trip(read_settings_element(root));

  ParseBudget styles_budget(limits);
  const Theme theme = default_theme();
  if (auto sheet = read_styles_element(root, &theme, kStylesPart, styles_budget); sheet.ok()) {
    check_round_trip(*sheet);
  }

  ParseBudget numbering_budget(limits);
  if (auto defs = read_numbering_element(root, kNumberingPart, numbering_budget); defs.ok()) {
    check_round_trip(*defs);
    check_renderings(*defs);
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::styles_numbering_fuzz
