// The property writers over whatever the property readers build from every element of an
// arbitrary XML part: each text written must be one well-formed element of its own name, as the
// stored-fragment check reads it. The input itself also goes through the three fragment checks.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "docx_read/paragraph_properties_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "each_element.hpp"
#include "docx_read/row_cell_properties_reader.hpp"
#include "docx_read/run_properties_reader.hpp"
#include "docx_read/section_properties_reader.hpp"
#include "docx_read/table_properties_reader.hpp"
#include "docx_write/paragraph_properties_writer.hpp"
#include "docx_write/run_properties_writer.hpp"
#include "docx_write/section_properties_writer.hpp"
#include "docx_write/table_properties_writer.hpp"
#include "docx_write/xml_fragments.hpp"
#include "opc/parse_budget.hpp"
#include "registry.hpp"

namespace qmd::fuzz::property_writers_fuzz {
using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;

namespace {

// Empty text passes: a writer may have nothing to write for a record. Anything else must be
// accepted as a single element with prefix w and the given local name, or the run aborts.
void expect_element(const std::string& written, std::string_view local) {
  if (written.empty()) return;
  if (!validate_xml_fragment(written, "w", local).ok()) std::abort();
}

// The result points into the optional's own storage, so the optional has to outlive every use of
// it. That is why the records below are kept in named locals instead of being passed as
// temporaries.
template <class T>
const T* pointer(const std::optional<T>& record) {
  return record ? &*record : nullptr;
}

void write_everything(const XmlElement& e) {
  expect_element(write_run_properties(read_run_properties(&e, nullptr)), "rPr");

  const auto paragraph = read_paragraph_properties(&e, nullptr);
  ParagraphChangeContext context;
  context.read_paragraph_pr_element = [](const XmlElement& ppr) { return read_paragraph_properties(&ppr, nullptr); };
  const auto change = read_paragraph_property_change(context, e);
  const SectionProperties section = read_section_properties(e);
  // The mark and the section are handed over for every element, so the paragraph writer has both
  // to deal with even when the element gave no formatting and no change.
  const TrackedChangeInfo mark{-1, " ", ""};
  ParagraphPropertiesInput input;
  input.formatting = pointer(paragraph);
  // A span of one over the optional's value; without a change the input keeps its default. The
  // input only borrows from paragraph, change, mark and section, so all four must live until the
  // write below.
  if (change) input.property_changes = std::span(&*change, 1);
  input.mark_inserted = &mark;
  input.section_properties = &section;
  expect_element(write_paragraph_properties(input), "pPr");
  expect_element(write_section_properties(section), "sectPr");

  const auto table = read_table_properties(&e);
  const auto table_changes = read_table_property_change(&e, table);
  // The table's change record is itself a list and is spanned whole, whereas the row and cell hold
  // a single change each and get a span of length one.
  expect_element(write_table_properties(pointer(table), table_changes ? std::span(*table_changes)
                                                                       : std::span<const TablePropertyChange>()),
                 "tblPr");
  // The row goes through the style reader, and the same record serves as the current state for its
  // change and as the formatting written.
  const auto row = read_style_row_properties(&e);
  const auto row_change = read_row_property_change(e, row);
  const auto row_structural = read_row_structural_change(&e);
  expect_element(write_row_properties(pointer(row), row_change ? std::span(&*row_change, 1)
                                                               : std::span<const TableRowPropertyChange>(),
                                      pointer(row_structural)),
                 "trPr");
  const auto cell = read_style_cell_properties(&e);
  const auto cell_change = read_cell_property_change(e, cell);
  const auto cell_structural = read_cell_structural_change(&e);
  expect_element(write_cell_properties(pointer(cell), cell_change ? std::span(&*cell_change, 1)
                                                                  : std::span<const TableCellPropertyChange>(),
                                       pointer(cell_structural)),
                 "tcPr");
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  // The fragment checks take the raw bytes before the parse, because input that is no XML part
  // returns early below. Their results are dropped: accepting and refusing are both fine, and only
  // a crash counts.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)validate_xml_fragment(bytes, "w", "sdtPr");
  (void)validate_math_fragment(bytes);
  (void)replay_xml_fragment(bytes);

  ParseLimits limits;
  ParseBudget budget(limits);
  auto parsed = parse_part_tree(bytes, "fuzz.xml", budget);
  // Input that does not parse is an ordinary outcome, not a failure; there are just no elements to
  // write from.
  if (!parsed.ok()) return 0;
  for_each_element(parsed.value(), [](const XmlElement& e) { write_everything(e); });
  return 0;
}

// The name comes from __FILE__ without folder and extension, so this target runs when the program
// is started as fuzz_property_writers; renaming the file renames the target.
QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::property_writers_fuzz
