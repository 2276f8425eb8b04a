#include "docx_document/layout_call.hpp"

#include <string>
#include <utility>

#include "layout_input/layout_envelope_io.hpp"
#include "layout_input/layout_result_io.hpp"

namespace qmd::document {

Result<layout::Input, EngineError> read_layout_call_input(std::string_view text) {
  auto input = layout::read_layout_input(text);
  if (!input.ok()) {
    return make_err(EngineError{engine_error::InvalidInput{"invalid layout input: " + input.error().to_string()}});
  }
  return std::move(input).value();
}

EngineError layout_failure_error(const pagination::LayoutFailure& failure) {
  const uint32_t which = failure.kind == pagination::LayoutFailureKind::invalid ? 1 : 2;
  return EngineError{engine_error::LayoutInput{which, failure.message}};
}

Result<pagination::DocumentLayout, EngineError> paginate(layout::Input input) {
  auto laid_out = pagination::layout_document(std::move(input));
  if (!laid_out.ok()) return make_err(layout_failure_error(laid_out.error()));
  return std::move(laid_out).value();
}

LayoutRecord write_layout_record(const layout::LayoutResult& result) {
  return {layout::write_layout_result(result), result.pages.size()};
}

}  // namespace qmd::document
