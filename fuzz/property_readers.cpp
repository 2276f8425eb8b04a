// Every property reader on every element of an arbitrary XML part: none may crash, and each
// record it builds must read back from its compact JSON text unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "docx_read/note_properties_reader.hpp"
#include "docx_read/paragraph_properties_reader.hpp"
#include "docx_read/row_cell_properties_reader.hpp"
#include "docx_read/section_properties_reader.hpp"
#include "docx_read/table_properties_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "each_element.hpp"
#include "opc/parse_budget.hpp"
#include "docx_model/property_changes_json.hpp"
#include "docx_model/run_property_change_json.hpp"
#include "docx_model/section_properties_json.hpp"
#include "docx_model/theme_json.hpp"
#include "registry.hpp"

namespace qmd::fuzz::property_readers_fuzz {
using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;
namespace json = qmd::json;

namespace {

// A missing record passes, since there is nothing to write. Equality is T's own operator==, so a
// field that comparison leaves out could be lost in the JSON without a failure here.
template <class T>
void check_round_trip(const std::optional<T>& record) {
  if (!record) return;
  auto back = json::read_json_text<T>(json::to_json_text(*record));
  // ok() is tested first, so a text that fails to read back aborts without the empty result being
  // dereferenced.
  if (!back.ok() || !(*back == *record)) std::abort();
}

// The element's name is not checked, so each reader also meets elements it was not meant for.
void read_everything(const XmlElement& e) {
  check_round_trip(read_paragraph_properties(&e, nullptr));
  check_round_trip(read_paragraph_frame(&e));
  check_round_trip(read_spacing_explicit(&e));
  check_round_trip(read_table_properties(&e));
  check_round_trip(read_style_table_properties(&e));
  check_round_trip(read_table_property_change(&e, read_table_properties(&e)));
  check_round_trip(read_row_properties(&e));
  check_round_trip(read_style_row_properties(&e));
  check_round_trip(read_cell_properties(&e));
  check_round_trip(read_style_cell_properties(&e));
  check_round_trip(read_row_property_change(e, read_row_properties(&e)));
  // The change is read with no current cell properties, while the row's change above gets the
  // row's own.
  check_round_trip(read_cell_property_change(e, std::nullopt));
  check_round_trip(read_row_structural_change(&e));
  check_round_trip(read_cell_structural_change(&e));
  check_round_trip(read_conditional_format_style(&e));
  // The check deduces T from an optional, so a plain record has to be wrapped first.
  check_round_trip(std::optional<NoteProperties>(read_note_properties(e, NoteKind::footnote)));
  ParagraphChangeContext context;
  context.read_paragraph_pr_element = [](const XmlElement& ppr) { return read_paragraph_properties(&ppr, nullptr); };
  // Engages the current formatting with a default value, so the change reader finds one present
  // but blank.
  context.current_formatting.emplace();
  check_round_trip(read_paragraph_property_change(context, e));
  // Two equal sections and a default one give the chaining neighbours to work across; the loop
  // comes after it, so the records are checked as chaining left them.
  std::vector<SectionProperties> sections{read_section_properties(e), read_section_properties(e), {}};
  chain_section_references(sections);
  for (const auto& s : sections) check_round_trip(std::optional<SectionProperties>(s));
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  // Limits and budget are made anew for each input, so a run does not depend on what earlier
  // inputs used up.
  ParseLimits limits;
  ParseBudget budget(limits);
  auto parsed = parse_part_tree(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml", budget);
  if (!parsed.ok()) return 0;
  for_each_element(parsed.value(), [](const XmlElement& e) { read_everything(e); });
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::property_readers_fuzz
