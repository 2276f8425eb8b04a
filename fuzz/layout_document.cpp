// The layout driver over hostile layout inputs: read, laid out and written. A refusal is one
// failure of its kind with one of the known texts; a result keeps the layout invariants (pages
// numbered from 1, every paragraph's lines covered once and in order, table fragments chained,
// one fragment per object) and writes a text whose measure equals it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <utility>

#include "layout_input/layout_envelope_io.hpp"
#include "pagination/layout_document.hpp"
#include "support/layout_invariants.hpp"
#include "registry.hpp"

namespace qmd::fuzz::layout_document_fuzz {
namespace {

using qmd::pagination::LayoutFailure;
using qmd::pagination::LayoutFailureKind;
namespace messages = qmd::pagination::messages;

bool known(const LayoutFailure& failure) {
  const std::string_view invalid[] = {
      messages::kDocumentNoContentArea,     messages::kNoContentArea,           messages::kSectionNoContentArea,
      messages::kFloatingTableWithoutRows,  messages::kExpectedParagraphMeasure, messages::kExpectedTableMeasure,
      messages::kExpectedImageMeasure,      messages::kExpectedShapeMeasure,    messages::kExpectedChartMeasure,
      messages::kExpectedTextBoxMeasure};
  const std::string_view unsupported[] = {messages::kUnknownBlockKind, messages::kUnknownRunKind};
  for (const std::string_view text : failure.kind == LayoutFailureKind::invalid ? std::span<const std::string_view>(invalid)
                                                                                : std::span<const std::string_view>(unsupported)) {
    if (failure.message == text) return true;
  }
  return false;
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  auto input = qmd::layout::read_layout_input(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!input.ok()) return 0;
  auto laid = qmd::pagination::layout_document(std::move(input).value());
  if (!laid.ok()) {
    if (!known(laid.error())) std::abort();
    return 0;
  }
  if (!qmd::layout_invariants::layout_violation(*laid->measured, laid->result).empty()) std::abort();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::layout_document_fuzz
